// The icon chooser: its cells, how a chosen cell is drawn, and choosing (twin: CMyOptIconTab.h).
#include "CMyOptIconTab.h"

#include "CStaticViews.h"
#include "UGraphics.h"
#include "UError.h"
#include "UIcon.h"
#include "UPixmap.h"

namespace {

// The user-list icons offered, each kept complemented as the table has always been stored.
const Uint16 kIconTable[CMyOptIconTab::kCellCount] = {
    Uint16(~414u), Uint16(~128u), Uint16(~129u), Uint16(~130u), Uint16(~131u), Uint16(~132u), Uint16(~133u),
    Uint16(~134u), Uint16(~135u), Uint16(~136u), Uint16(~137u), Uint16(~138u), Uint16(~139u), Uint16(~140u),
    Uint16(~141u), Uint16(~142u), Uint16(~143u), Uint16(~144u), Uint16(~145u), Uint16(~146u), Uint16(~147u),
    Uint16(~148u), Uint16(~149u), Uint16(~150u), Uint16(~151u), Uint16(~152u), Uint16(~153u), Uint16(~154u),
};

const Uint8 kLabel[] = "\x39" "Choose an icon to appear next to your name in user lists:";
// The array holds the length byte, the text and the closing null, so subtracting 2 leaves the 57
// characters of the text. A reworded label with a stale length byte does not compile.
static_assert(sizeof(kLabel) - 2 == 0x39, "the label's length byte");

void FillLine(TImageObj* inImage, Int32 l, Int32 t, Int32 r, Int32 b)
{
    UGraphics::FillRect(inImage, SRect(l, t, r, b));
}

} // namespace

// --- a cell

CMyIconPickView::CMyIconPickView(CViewHandler* inHandler, const SRect& inBounds, Int16 inIconID)
    : CView(inHandler, inBounds), mIconID(inIconID)
{
    try {
        mIcon = UIcon::Load(inIconID);
    } catch (const SError&) {
        // a missing icon leaves an empty cell that can still be chosen by its id
        mIcon = nullptr;
    }
}

CMyIconPickView::~CMyIconPickView()
{
    UIcon::Release(mIcon);
}

void CMyIconPickView::SetMark(bool inMark)
{
    // An unchanged mark causes no redraw, so callers can set a whole row of cells and only those
    // that change are refreshed. The other cells are not touched here; MouseDown and SetIconID
    // keep the choice single.
    if (mMark == inMark)
        return;
    mMark = inMark;
    if (mHandler)
        mHandler->HandleRefresh(this, mBounds);
}

void CMyIconPickView::Draw(TImageObj* inImage, const SRect& /*inUpdate*/, Uint32 /*inDepth*/)
{
    if (mMark) {
        SRect frame = mBounds;
        frame.Inset(1, 1);
        UGraphics::SetPenSize(inImage, 2);
        UGraphics::SetInkColor(inImage, color_GrayD);
        UGraphics::FrameRect(inImage, frame);
        UGraphics::SetPenSize(inImage, 1);

        // Three nested rectangles for the bevel. For a cell from 0 to 32, outer runs from 1 to 31,
        // sunk from 3 to 29 and inner from 4 to 28.
        SRect outer = mBounds, inner = mBounds, sunk = mBounds;
        outer.Inset(1, 1);
        inner.Inset(4, 4);
        sunk.Inset(3, 3);
        // raised outside: light at the top and left, dark at the bottom and right
        UGraphics::SetInkColor(inImage, color_White);
        FillLine(inImage, outer.left, outer.top, outer.right, outer.top + 1);
        FillLine(inImage, outer.left, outer.top, outer.left + 1, outer.bottom);
        // This dark ink serves both the outer bottom and right lines and the sunken top and left
        // lines after them, so the order of these calls matters.
        UGraphics::SetInkColor(inImage, color_Gray8);
        FillLine(inImage, outer.left, outer.bottom - 1, outer.right, outer.bottom);
        FillLine(inImage, outer.right - 1, outer.top, outer.right, outer.bottom);
        // sunken inside: dark at the top and left, light at the bottom and right
        FillLine(inImage, sunk.left, sunk.top, sunk.right, sunk.top + 1);
        FillLine(inImage, sunk.left, sunk.top, sunk.left + 1, sunk.bottom);
        UGraphics::SetInkColor(inImage, color_White);
        FillLine(inImage, inner.left, inner.bottom - 1, inner.right, inner.bottom);
        FillLine(inImage, inner.right - 1, inner.top, inner.right, inner.bottom);
    }
    UIcon::Draw(mIcon, inImage, mBounds, align_CenterHoriz | align_CenterVert, pixmapTransform_None);
}

void CMyIconPickView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    // A click on the chosen cell keeps it chosen, so the user can change the choice but not clear
    // it.
    if (mMark)
        return;
    // The walk ends on returning to this cell, or at null for a cell that was never linked into a
    // ring.
    for (CMyIconPickView* cell = mNext; cell && cell != this; cell = cell->mNext)
        cell->SetMark(false);
    SetMark(true);
}

// --- the tab

CMyOptIconTab::CMyOptIconTab(CViewHandler* inHandler) : CContainerView(inHandler, SRect(0, 0, 340, 230))
{
    auto* label = new CLabelView(this, SRect(40, 15, 300, 50), kLabel, nullptr);
    label->SetVisible(true);
    for (Uint32 i = 0; i < kCellCount; i++) {
        // Seven cells to a row, 35 pixels apart, which leaves 3 between cells of 32. Cell 9 is in
        // row 1, column 2, so its left is 120 and its top 95.
        const Int32 row = Int32(i / 7), col = Int32(i % 7);
        const Int32 left = 50 + 35 * col, top = 60 + 35 * row;
        mIcons[i] = new CMyIconPickView(this, SRect(left, top, left + 32, top + 32), CellIconID(i));
        mIcons[i]->SetVisible(true);
    }
    // A second loop, because a cell can only be linked to one that exists. The remainder closes
    // the ring from cell 27 back to cell 0.
    for (Uint32 i = 0; i < kCellCount; i++)
        mIcons[i]->mNext = mIcons[(i + 1) % kCellCount];
}

CMyOptIconTab::~CMyOptIconTab() = default;

Int16 CMyOptIconTab::CellIconID(Uint32 inIndex)
{
    // Complementing again restores the id: 414 is stored as 65121 and comes back as 414. The inner
    // cast drops the high bits that the promotion to int has set. An index past the table gives 0,
    // the value that also stands for no icon.
    return inIndex < kCellCount ? Int16(Uint16(~kIconTable[inIndex])) : 0;
}

Int16 CMyOptIconTab::GetIconID() const
{
    for (CMyIconPickView* cell : mIcons)
        if (cell->mMark)
            return cell->mIconID;
    return 0;
}

void CMyOptIconTab::SetIconID(Int16 inID)
{
    // Id 0 means no choice, so it clears all the marks without being compared with the cells.
    for (CMyIconPickView* cell : mIcons)
        cell->SetMark(inID != 0 && cell->mIconID == inID);
}
