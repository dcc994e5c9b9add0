// The list view: row geometry, drawing, the selection flags; twin of CListView.h.
#include "CListView.h"

#include <algorithm>

#include "UError.h"

// Turns row numbers into rectangles and points into rows by arithmetic on a single cell height,
// and keeps a selection flag for each row. Drawing asks RowsToDraw for the span that the update
// rectangle meets and hands those rows to ItemDraw. Reports of changed rows edit the flags and
// redraw the affected band; inserts and removals then go on to the base class. The row count is
// asked for afresh through GetItemCount, so subclasses report a change once their count already
// reflects it.
CListView::CListView(CViewHandler* inHandler, const SRect& inBounds) : CSelectableItemsView(inHandler, inBounds) {}

// --- rows

bool CListView::IsValidItem(Uint32 inItem)
{
    return inItem != 0 && inItem <= GetItemCount();
}

bool CListView::GetNextItem(Uint32& ioItem)
{
    // With 5 rows, 0 steps to 1, and 5 steps to 6 and returns false, leaving the invalid 6 in
    // ioItem.
    ioItem++;
    return ioItem <= GetItemCount();
}

bool CListView::GetPrevItem(Uint32& ioItem)
{
    const Uint32 count = GetItemCount();
    if (ioItem == 0) {
        ioItem = count;
        return count != 0;
    }
    // From row 1 this reaches 0 and ends the walk. A stale number is refused while it still lies
    // past the count: with 5 rows, 7 becomes 6 and fails.
    ioItem--;
    return ioItem != 0 && ioItem <= count;
}

void CListView::GetItemRect(Uint32 inItem, SRect& outRect)
{
    // The subtraction is done in 64 bits so that row 0 gives a position one row above the view
    // instead of wrapping. With top 100 and height 20, row 3 spans 140 to 160.
    const Int32 top = mBounds.top + Int32((Int64(inItem) - 1) * mCellHeight);
    outRect = SRect(mBounds.left, top, mBounds.right, top + mCellHeight);
}

Uint32 CListView::PointToItem(const SPoint& inPt)
{
    const Uint32 count = GetItemCount();
    // a list that has no row height yet has no row under any point
    if (count == 0 || mCellHeight == 0)
        return 0;
    const Int64 d = Int64(inPt.y) - mBounds.top;
    // With height 20, an offset of 45 gives 45 / 20 + 1 = row 3, the inverse of GetItemRect.
    // Offsets of 0 or less give row 1.
    const Int64 row = d > 0 ? d / mCellHeight + 1 : 1;
    return Uint32(std::min<Int64>(row, count));
}

bool CListView::RowsToDraw(const SRect& inUpdate, Uint32 inCount, Uint32& outFirst, Uint32& outLast) const
{
    // Leaving here on a zero height also protects the divisions below.
    if (inCount == 0 || mCellHeight == 0)
        return false;
    Int64 first = 1;
    if (inUpdate.top > mBounds.top) {
        first = (Int64(inUpdate.top) - mBounds.top) / mCellHeight + 1;
        if (first > inCount)
            return false;
    }
    const Int64 y = std::min(inUpdate.bottom, mBounds.bottom);
    const Int64 last = std::min<Int64>((y - mBounds.top) / mCellHeight + 1, inCount);
    // An update rectangle ending well above the view lands here: at offset -50 and height 20 the
    // last row comes out as -1, below first. The outputs are written only on success.
    if (last < first)
        return false;
    outFirst = Uint32(first);
    outLast = Uint32(last);
    return true;
}

void CListView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32)
{
    Uint32 first, last;
    if (!RowsToDraw(inUpdate, GetItemCount(), first, last))
        return;
    for (Uint32 row = first; row <= last; row++) {
        SRect r;
        GetItemRect(row, r);
        ItemDraw(row, inImage, r, inUpdate, 0);
    }
}

void CListView::DragEnter(const SDragMsgData& inMsg)
{
    CView::DragEnter(inMsg);
}

void CListView::DragLeave(const SDragMsgData& inMsg)
{
    CView::DragLeave(inMsg);
}

Uint32 CListView::GetFullHeight()
{
    return GetItemCount() * mCellHeight;
}

Uint32 CListView::GetFullWidth()
{
    return Uint32(mBounds.GetWidth());
}

void CListView::GetFullSize(Uint32& outWidth, Uint32& outHeight)
{
    outWidth = GetFullWidth();
    outHeight = GetItemCount() * mCellHeight;
}

// --- changes of the rows

void CListView::RefreshFromRow(Uint32 inRow)
{
    SRect r;
    GetItemRect(inRow, r);
    r.bottom = mBounds.bottom;
    Refresh(r);
}

void CListView::RefreshRows(Uint32 inA, Uint32 inB, Uint32 inCount)
{
    const Uint32 lo = std::min(inA, inB);
    // One past the last affected row. Moving between rows 2 and 5 with count 1 gives lo 2 and hi
    // 6, so the band runs from the top of row 2 to the bottom of row 5.
    const Int64 hi = Int64(std::max(inA, inB)) + inCount;
    const Int32 top = mBounds.top + Int32((Int64(lo) - 1) * mCellHeight);
    const Int32 bottom = mBounds.top + Int32((hi - 1) * mCellHeight);
    Refresh(SRect(mBounds.left, top, mBounds.right, bottom));
}

void CListView::ItemsInserted(Uint32 inFirst, Uint32 inCount)
{
    // New rows start deselected, and the flags after them shift so that each old row keeps its
    // own.
    mSelectData.InsertItems(inFirst, inCount, false);
    RefreshFromRow(inFirst);
    CItemsView::ItemsInserted(inFirst, inCount);
}

void CListView::ItemsRemoved(Uint32 inFirst, Uint32 inCount)
{
    mSelectData.RemoveItems(inFirst, inCount);
    // Done before the base class refits the view, so the band still reaches the old bottom and
    // covers the space the removed rows gave up.
    RefreshFromRow(inFirst);
    CItemsView::ItemsRemoved(inFirst, inCount);
}

void CListView::ItemsMoved(Uint32 inA, Uint32 inB, Uint32 inCount)
{
    // redrawn first: the rows have moved whether or not their flags can follow
    RefreshRows(inA, inB, inCount);
    mSelectData.MoveItems(inA, inB, inCount);
}

void CListView::ItemsSwapped(Uint32 inA, Uint32 inB, Uint32 inCount)
{
    mSelectData.SwapItems(inA, inB, inCount);
    RefreshRows(inA, inB, inCount);
}

// --- selection

void CListView::SetItemSelect(Uint32 inItem, bool inSelect)
{
    if (!IsValidItem(inItem))
        __Fail(kErrBadArgument);
    // An unchanged flag costs no redraw.
    if (mSelectData.GetItem(inItem) == inSelect)
        return;
    mSelectData.SetItem(inItem, inSelect);
    RefreshItem(inItem);
}

bool CListView::IsItemSelected(Uint32 inItem)
{
    return mSelectData.GetItem(inItem);
}

Uint32 CListView::GetFirstSelectedItem()
{
    return mSelectData.GetFirstSet();
}

Uint32 CListView::GetLastSelectedItem()
{
    return mSelectData.GetLastSet();
}

void CListView::SetItemRangeSelect(Uint32 inFirst, Uint32 inLast, bool inSelect)
{
    const Uint32 count = GetItemCount();
    if (inLast < inFirst)
        std::swap(inFirst, inLast);
    if (count == 0)
        return;
    // With 5 rows, a request for 0 to 9 becomes 1 to 5. A range wholly past the end leaves first
    // above last, and the loop does not run.
    inFirst = std::max<Uint32>(inFirst, 1);
    inLast = std::min(inLast, count);
    SRect changed;
    for (Uint32 row = inFirst; row <= inLast; row++) {
        if (mSelectData.GetItem(row) == inSelect)
            continue;
        // Setting the flag first makes the base version of SetItemSelect return early, so the rows
        // are redrawn together after the loop and not one by one.
        mSelectData.SetItem(row, inSelect);
        // a subclass hears of every row; here it finds nothing left to do
        SetItemSelect(row, inSelect);
        SRect r;
        GetItemRect(row, r);
        changed |= r;
    }
    Refresh(changed);
}

void CListView::GetSelectedItemsRect(SRect& outRect)
{
    const Uint32 first = mSelectData.GetFirstSet();
    if (!first) {
        outRect = kZeroRect;
        return;
    }
    SRect last;
    // Rows share their left and right edges, so only the bottom has to be taken from the last
    // selected row. Unselected rows in between are included.
    GetItemRect(first, outRect);
    GetItemRect(mSelectData.GetLastSet(), last);
    outRect.bottom = last.bottom;
}
