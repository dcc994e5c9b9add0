// The servers window's layout and the server tree's rows (twin: CMyServerWin.h).
#include "CMyServerWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CMyButtonBar.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "QuorvelCommands.h"
#include "QuorvelFonts.h"
#include "QuorvelMessages.h"
#include "UApplication.h"
#include "UEditText.h"
#include "UGraphics.h"
#include "UIcon.h"
#include "UText.h"
#include "UUserInterface.h"
#include "UWindow.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds the servers window and draws the rows of its tree. The constructor lays out the buttons,
// the search box and the count label, then a scroller with the tree inside; the controls carry
// command numbers by which their hits are told apart. The tree holds pointers to rows that the
// tracker makes and frees, and writes nothing into them but the User column's text. Root rows
// stand at level 1 and are told apart by Flags, server rows below them. Drawing a row can also
// widen the view, since the description column follows the longest description noted so far.
const Int32 kWidth = 330;
const Int32 kHeight = 334;
const Uint16 kWinOptions = windowOption_Resizable;
const Uint16 kTreeScrollOptions = scrollOpt_HorizBar | scrollOpt_VertBar | scrollOpt_StandardBox |
                                  scrollOpt_NoFocusRing | scrollOpt_NoContentFill;
const Uint16 kTreeBehaviour = itemBehav_SelectOne | itemBehav_OpenHit | itemBehav_TrackDeselects;
const Int32 kCollapsedIcon = 240;
const Int32 kDisclosedIcon = 241;
const Uint32 kIconAlign = align_CenterHoriz | align_CenterVert;
const Uint32 kSelectedTransform = 0x4000;
const Uint8 kTitle[] = "\x07" "Servers";

const Int32 kNameWidth = 220;
const Int32 kRootNameWidth = 206;
const Int32 kUserWidth = 50;

SColor SysColor(Uint32 inID)
{
    SColor c;
    UUserInterface::GetSysColor(inID, c);
    return c;
}

void AddLabel(CContainerView* inRoot, const SRect& inBounds, const Uint8* inText, CLabelView** outLabel = nullptr)
{
    auto* label = new CLabelView(inRoot, inBounds, inText, nullptr);
    label->SetFont(fontName_Default, nullptr, 9, 0);
    label->SetVisible(true);
    if (outLabel)
        *outLabel = label;
}

} // namespace

// --- the tree

CMyServerTreeView::CMyServerTreeView(CViewHandler* inHandler, const SRect& inBounds, CMyServerWindow* inWin)
    : CTreeView<SMyServerInfo>(inHandler, inBounds, kCollapsedIcon, kDisclosedIcon), mServerWin(inWin)
{
}

// The rows belong to the tracker.
CMyServerTreeView::~CMyServerTreeView() = default;

SMyServerInfo* CMyServerTreeView::GetSelectedServInfo(bool& outIsBookmark)
{
    outIsBookmark = false;
    const Uint32 index = GetFirstSelectedTreeItem();
    // Index 0 means that nothing is selected, as the view's indices start at 1. Level 1 is a
    // tracker or the Bookmarks row, which cannot be connected to.
    if (!index || GetTreeItemLevel(index) < 2)
        return nullptr;
    const SMyServerInfo* parent = GetParentTreeItem(index);
    // Server rows carry Flags 0 just as the Bookmarks row does, so the parent has to be asked and
    // not the row itself.
    outIsBookmark = parent && parent->Flags == 0;
    return GetTreeItem(index);
}

Uint32 CMyServerTreeView::GetRootIndex(Uint16 inTrackerID)
{
    SMyServerInfo* row;
    // GetNextTreeItem moves i to the index of the row it hands out, so i is already the answer
    // when the number matches.
    for (Uint32 i = 0; GetNextTreeItem(row, i, true);)
        if (row->Flags == inTrackerID)
            return i;
    return 0;
}

void CMyServerTreeView::SetStatusMsg(Uint16 inTrackerID, const Uint8* inText)
{
    const Uint32 index = GetRootIndex(inTrackerID);
    if (!index)
        return;
    SMyServerInfo* row = GetTreeItem(index);
    // User has 50 bytes, the first of them the length: a text of 60 characters is cut to 49, and a
    // null text empties the column. The text stays visible while the root row's Address is 0; with
    // listed servers, ItemDraw writes the counts over it.
    const Uint32 n = std::min<Uint32>(inText ? inText[0] : 0, kMaxUserColumnText);
    row->User[0] = Uint8(n);
    if (n)
        std::memcpy(row->User + 1, inText + 1, n);
    RefreshTreeItem(index);
}

void CMyServerTreeView::NoteDescription(const Uint8* inDesc)
{
    // Compares lengths in characters; ItemDraw measures the kept text in pixels. The kept text is
    // replaced by a longer one and does not shrink when rows go.
    if (inDesc && inDesc[0] > mBigDesc[0])
        std::memcpy(mBigDesc, inDesc, inDesc[0] + 1);
}

void CMyServerTreeView::ItemDraw(Uint32 inIndex, Uint32 inLevel, SMyServerInfo* inRow, SItem* inItem,
                                 TImageObj* inImage, const SRect& inBounds, const SRect&, Uint32)
{
    if (!inRow)
        return;
    if (fd_Default9)
        UGraphics::SetFont(inImage, fd_Default9);
    const SRect r(inBounds.left + 1, inBounds.top + 1, inBounds.right - 1, inBounds.bottom);
    const bool selectedLook = inItem->bIsSelected && mIsEnabled && mState == viewState_Focus;
    UGraphics::SetInkColor(inImage, SysColor(selectedLook ? sysColor_SelectionText : sysColor_ButtonText));

    const bool isRoot = inLevel == 1;
    // A root row's Address is the number of servers listed, and the view's child count is how many
    // of them passed the filter: 3 shown of 120 reads "3/120". At 0 the User text is left alone,
    // so that a status such as "Connecting..." can show.
    if (isRoot && inRow->Address) {
        const Uint32 n = UText::Format(inRow->User + 1, kMaxUserColumnText, "%lu/%lu",
                                       static_cast<unsigned long>(GetChildTreeCount(inIndex)),
                                       static_cast<unsigned long>(inRow->Address));
        inRow->User[0] = Uint8(n);
    }

    const SRect icon(r.left + 4, r.top + 2, r.left + 20, r.top + 18);
    UIcon::Draw(inRow->Icon, inImage, icon, kIconAlign, selectedLook ? kSelectedTransform : 0);

    const Int32 nameLeft = icon.right + 10;
    const Int32 nameRight = nameLeft + (isRoot ? kRootNameWidth : kNameWidth);
    UGraphics::SetFontEffect(inImage, 1);
    if (inRow->Name)
        UGraphics::DrawTruncText(inImage, SRect(nameLeft, r.top, nameRight, r.bottom), inRow->Name + 1,
                                 inRow->Name[0], 0, align_Left | align_CenterVert);
    UGraphics::SetFontEffect(inImage, 0);

    const Int32 userLeft = nameRight + 12;
    // Makes the user column end at the same place on both levels when a server row is indented by
    // mLevelWidth: 206 + 12 + 50 + 14 = 282 plus mLevelWidth past a root's nameLeft, and 220 + 12
    // + 50 = 282 past a server row's.
    const Int32 userRight = userLeft + kUserWidth + (isRoot ? mLevelWidth + 14 : 0);
    const SMyServerInfo* parent = isRoot ? nullptr : GetParentTreeItem(inIndex);
    const bool isBookmark = parent && parent->Flags == 0;
    // Bookmarks are added with a user count of 0, which says nothing about the server, so their
    // column stays blank.
    if (!isBookmark)
        UGraphics::DrawTruncText(inImage, SRect(userLeft, r.top, userRight, r.bottom), inRow->User + 1,
                                 inRow->User[0], 0, align_Right | align_CenterVert);

    // Measured here because the width depends on the font set in this image.
    const Uint32 bigWidth = UGraphics::GetTextWidth(inImage, mBigDesc + 1, mBigDesc[0]);
    SRect bounds = mBounds;
    bool resize = false;
    // The column grows and does not shrink: a text 190 wide makes mMaxWidth 200 and puts the
    // view's right edge at userRight + 204.
    if (bigWidth + 10 > mMaxWidth) {
        mMaxWidth = bigWidth + 10;
        bounds.right = userRight + Int32(mMaxWidth) + 4;
        resize = true;
    }
    if (auto* scroller = dynamic_cast<CScrollerView*>(mHandler)) {
        const Int32 visible = scroller->GetVisibleContentWidth();
        // The view is kept at least as wide as the scroller's visible part.
        if (bounds.GetWidth() < visible) {
            bounds.right = bounds.left + visible;
            resize = true;
        }
    }
    // Without the comparison, drawing would set the same bounds again for row after row.
    if (resize && !(bounds == mBounds))
        SetBounds(bounds);

    if (inRow->Desc)
        UGraphics::DrawTruncText(inImage, SRect(userRight + 14, r.top, userRight + 14 + Int32(mMaxWidth), r.bottom),
                                 inRow->Desc + 1, inRow->Desc[0], 0, align_Left | align_CenterVert);
}

void CMyServerTreeView::SelectionChanged(Uint32, SMyServerInfo* inRow, bool inSelected)
{
    // A deselection leaves the Delete button as it is; the selection that follows decides. The
    // level comes from the first selected row and Flags from inRow, which agree because the tree
    // selects one row at a time.
    if (!inSelected || !mServerWin || !mServerWin->mTrash)
        return;
    const Uint32 index = GetFirstSelectedTreeItem();
    const bool isTracker = index && GetTreeItemLevel(index) == 1 && inRow && inRow->Flags != 0;
    mServerWin->mTrash->SetEnable(isTracker);
}

void CMyServerTreeView::DisclosureChanged(Uint32 inIndex, SMyServerInfo* inRow, Uint8 inState)
{
    // Opening a row asks for its listing if it has no rows in view. While mQuietDisclosure is set,
    // the tracker is opening the row and starts the listing itself; a message here would ask for a
    // second one.
    if (inState != disclosure_Disclosed || !inRow || GetChildTreeCount(inIndex) != 0 || mQuietDisclosure)
        return;
    const Uint16 number = inRow->Flags;
    UApplication::PostMessage(kMsgRefreshTracker, &number, sizeof(number), 0);
}

// --- the window

CMyServerWindow::CMyServerWindow() : CWindow(SRect(0, 0, kWidth, kHeight), windowLayer_Document, kWinOptions, 0)
{
    UWindow::SetTitle(mWindow, kTitle);
    UWindow::SetLimits(mWindow, 300, 150, 32767, 32767);
    SetAutoBounds(windowPos_Center, 0);

    auto* root = new CContainerView(this, SRect(0, 0, kWidth, kHeight));
    root->SetVisible(true);

    AddLabel(root, SRect(88, 8, 135, 24), reinterpret_cast<const Uint8*>("\x07" "Search:"));
    AddLabel(root, SRect(230, 8, 300, 24), reinterpret_cast<const Uint8*>("\x03" "0/0"), &mServerNumLabl);
    mServerNumLabl->mSizing = sizing_MoveLeft | sizing_MoveRight;

    CScrollerView* box = MakeTextBoxView(root, SRect(140, 2, 222, 28), scrollOpt_StandardBox, &mFilterText);
    mFilterText->SetEnterKeyAction(keyAction_Hit, keyAction_None);
    mFilterText->mID = kCmdServerSearch;
    mFilterText->mCommandID = kCmdServerSearch;
    mFilterText->mSizing |= sizing_MoveRight;
    box->mSizing = sizing_MoveRight;
    box->SetVisible(true);

    // The command and the ID are given apart: Add Tracker has its command but the ID 0.
    auto button = [&](const SRect& inBounds, Int32 inIcon, const char* inTip, Uint32 inCmd, Uint32 inID) {
        CIconButtonView* btn = MakeBarButton(root, inBounds, inIcon, inTip, inID);
        btn->mCommandID = inCmd;
        return btn;
    };
    button(SRect(3, 3, 27, 27), 411, "Connect to Server", kCmdConnect, kCmdConnect);
    button(SRect(30, 3, 54, 27), 232, "Add Tracker", kCmdAddTracker, 0);
    button(SRect(57, 3, 81, 27), 205, "Refresh", kCmdRefresh, kCmdRefresh);
    mTrash = button(SRect(303, 3, 327, 27), 212, "Delete", kCmdDelete, kCmdDelete);
    mTrash->mSizing = sizing_MoveLeft | sizing_MoveRight;
    // Nothing is selected yet; SelectionChanged enables the button once a tracker's row is chosen.
    mTrash->SetEnable(false);

    // Reaches 2 past the 330 by 334 window on the left, right and bottom, so that the box's frame
    // falls outside the window's edges.
    mScrChatz = new CScrollerView(root, SRect(-2, 30, 332, 336), kTreeScrollOptions, 0);
    mScrChatz->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mScrChatz->SetCanFocus(true);
    const SRect content(0, 0, mScrChatz->GetVisibleContentWidth(), mScrChatz->GetVisibleContentHeight());
    mServerTreeView = new CMyServerTreeView(mScrChatz, content, this);
    mServerTreeView->SetBehaviour(kTreeBehaviour);
    mServerTreeView->SetCanFocus(true);
    mServerTreeView->mSizing = sizing_FullHeight | sizing_FullWidth;
    mServerTreeView->mID = kCmdServerTree;
    mServerTreeView->mCommandID = kCmdServerTree;
    mServerTreeView->SetVisible(true);
    mScrChatz->SetVisible(true);
    root->SetFocusView(mScrChatz);
}

CMyServerWindow::~CMyServerWindow() = default;

void CMyServerWindow::UserZoom(const SMouseMsgData&)
{
    Uint32 width, height;
    mServerTreeView->GetFullSize(width, height);
    SRect bounds;
    UWindow::GetBounds(mWindow, bounds);
    // The ideal window fits the tree's full size plus 15 across and 46 down, 30 of the latter
    // being the strip of buttons above the scroller. The top-left corner is kept.
    const SRect ideal(bounds.left, bounds.top, bounds.left + Int32(width) + 15, bounds.top + Int32(height) + 46);
    SRect zoomed;
    if (UWindow::GetZoomBounds(mWindow, ideal, zoomed))
        SetBounds(zoomed);
}

void CMyServerWindow::GetFilterText(Uint8* outText)
{
    // outText needs 256 bytes: the length byte and up to 255 characters, the largest count that
    // byte can hold.
    outText[0] = Uint8(UEditText::GetText(mFilterText->mText, outText + 1, 255));
}
