// The list view of server listings with its status line (twin: CMyStatusViews.h).
#include "CMyStatusViews.h"

#include <algorithm>

// Shows a line of status text in a list view for as long as the list has no items. Both SetStatus
// forms store the state and ask for a refresh; Draw then has the status turned into
// length-prefixed text here and paints it, or paints none when the result is null.
const Uint8* StatusText(Uint32 inStatus, const TPtrObj* inCustom)
{
    switch (inStatus) {
        case kStatusLoading: return reinterpret_cast<const Uint8*>("\x0A" "Loading...");
        case kStatusEmpty: return reinterpret_cast<const Uint8*>("\x0F" "0 items in list");
        case kStatusCustom: return static_cast<const Uint8*>(inCustom);
        default: return nullptr;
    }
}

void SelectListFont(TImageObj* inImage)
{
    UGraphics::SetFont(inImage, fontName_Default, nullptr, 9, 0);
}

// The text must not be null, since its length byte is read at once; Draw tests for that first.
void DrawStatusText(TImageObj* inImage, const SRect& inBounds, const SRect& inUpdate, const Uint8* inText)
{
    SRect box = inBounds;
    box.Inset(4, 4);
    UGraphics::SetInkColor(inImage, color_Gray);
    UGraphics::DrawTextBox(inImage, box, inUpdate, inText + 1, inText[0], 0, textAlign_Left);
}

CMyListStatusView::CMyListStatusView(CViewHandler* inHandler, const SRect& inBounds) : CListView(inHandler, inBounds)
{
    mCellHeight = 19;
    mRefreshSelectedOnSetActive = 1;
}

CMyListStatusView::~CMyListStatusView()
{
    UMemory::Dispose(mCustStatMsg);
}

void CMyListStatusView::SetStatus(Uint32 inStatus)
{
    // An earlier custom text is kept, so going back to kStatusCustom shows it again.
    mStatus = inStatus;
    Refresh(mBounds);
}

void CMyListStatusView::SetStatus(const Uint8* inText)
{
    // Copying before freeing lets inText be the very message held now. The extra byte is the
    // length prefix.
    TPtrObj* copy = UMemory::New(inText, Uint32(inText[0]) + 1);
    UMemory::Dispose(mCustStatMsg);
    mCustStatMsg = copy;
    mStatus = kStatusCustom;
    Refresh(mBounds);
}

void CMyListStatusView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth)
{
    SelectListFont(inImage);
    if (GetItemCount() == 0)
        if (const Uint8* text = StatusText(mStatus, mCustStatMsg))
            DrawStatusText(inImage, mBounds, inUpdate, text);
    CListView::Draw(inImage, inUpdate, inDepth);
}

void CMyListStatusView::GetFullSize(Uint32& outWidth, Uint32& outHeight)
{
    outWidth = GetFullWidth();
    outHeight = GetFullHeight();
}

Uint32 CMyListStatusView::GetFullHeight()
{
    // An empty list reports the visible height instead, so the status line has an area to be drawn
    // in.
    if (GetItemCount())
        return CListView::GetFullHeight() + 1;
    if (!mHandler)
        return 0;
    SRect visible;
    mHandler->HandleGetVisibleRect(this, visible);
    // Clamped while still signed, because a negative height would turn into a huge unsigned one.
    return Uint32(std::max<Int32>(visible.GetHeight(), 0));
}
