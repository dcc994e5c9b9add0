// The windows of server listings: the frame every listing window shares (twin: CMyItemsWin.h).
#include "CMyItemsWin.h"

#include "UWindow.h"

namespace {

const Uint16 kItemsWinOptions = 7;

} // namespace

CMyItemsWin::CMyItemsWin(const SRect& inBounds, TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum)
    : CWindow(inBounds, windowLayer_Document, kItemsWinOptions, 0), CMyPathData(inPath, inPathSize, inChecksum)
{
    const SRect content(0, 0, inBounds.GetWidth(), inBounds.GetHeight());
    mVC = new CContainerView(this, content);
    mVC->SetVisible(true);
    // Using right as the width relies on bounds that start at 0, 0.
    mBoxView = new CBoxView(mVC, SRect(0, 0, inBounds.right, kStripHeight), boxStyle_Raised, nullptr, nullptr);
    mBoxView->mSizing = sizing_MoveRight;
    mBoxView->SetVisible(true);
}

CMyItemsWin::~CMyItemsWin() = default;

void CMyItemsWin::ZoomToContent(bool inHasView, Uint32 inFullHeight)
{
    SRect bounds;
    UWindow::GetBounds(mWindow, bounds);
    SRect ideal = bounds;
    // Only the bottom edge moves. With the top at 100 and 400 of content, it becomes 100 + 400 +
    // 30 + 1 = 531; without a view the window is asked to be 60 high.
    ideal.bottom = bounds.top + (inHasView ? Int32(inFullHeight) + kStripHeight + 1 : 60);
    SRect zoomed;
    if (UWindow::GetZoomBounds(mWindow, ideal, zoomed))
        SetBounds(zoomed);
}

CMyItemsWin* CMyItemsWin::FindInList(const CVoidPtrList& inList, const void* inPath, Uint32 inSize,
                                     Uint32 inChecksum)
{
    // A checksum of 0 means the caller has none, so it is worked out once here, before the loop.
    const Uint32 sum = inChecksum ? inChecksum : PathSum(inPath, inSize);
    for (Uint32 i = 0; i < inList.mCount; i++) {
        // The entries are untyped, so they must have been stored as CMyItemsWin pointers; with
        // several base classes, another base's address would be misread.
        auto* win = static_cast<CMyItemsWin*>(inList.mData[i]);
        // The sum is a quick filter; different paths can share one, so the full comparison
        // decides.
        if (win->mPathSum == sum && win->IsPathEqual(inPath, inSize))
            return win;
    }
    return nullptr;
}

CMyItemsListWin::CMyItemsListWin(const SRect& inBounds, TPtrObj* inPath, Uint32 inPathSize, Uint32 inChecksum)
    : CMyItemsWin(inBounds, inPath, inPathSize, inChecksum)
{
}

void CMyItemsListWin::SetStatus(Uint32 inStatus)
{
    // The view stays null until the subclass creates it, and a status set before then is dropped.
    if (mListView)
        mListView->SetStatus(inStatus);
}

void CMyItemsListWin::UserZoom(const SMouseMsgData&)
{
    ZoomToContent(mListView != nullptr, mListView ? mListView->GetFullHeight() : 0);
}

CMyItemsListWin* CMyItemsListWin::FindWindowByPath(const CVoidPtrList& inList, const void* inPath, Uint32 inSize,
                                                   Uint32 inChecksum)
{
    // The downcast is unchecked, so a list that also holds tree windows must go through FindInList
    // instead. A null result stays null.
    return static_cast<CMyItemsListWin*>(FindInList(inList, inPath, inSize, inChecksum));
}
