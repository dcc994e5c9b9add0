// The list: rows of one height stacked from the view's top, with one selection flag per row
// that follows every change of the rows (twin: CListView.cpp).
#pragma once

#include "CItemsView.h"
#include "CPtrList.h"

// Subclasses give the row count and draw each row; they set the row height before the list is
// drawn or hit-tested, and report every change of their rows.
class CListView : public CSelectableItemsView {
public:
    CListView(CViewHandler* inHandler, const SRect& inBounds);

    // Only the rows that meet the update rectangle; nothing below the last row.
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void DragEnter(const SDragMsgData& inMsg) override;
    void DragLeave(const SDragMsgData& inMsg) override;
    void GetFullSize(Uint32& outWidth, Uint32& outHeight) override;
    Uint32 GetFullHeight() override;
    Uint32 GetFullWidth() override;

    bool IsValidItem(Uint32 inItem) override;
    bool GetNextItem(Uint32& ioItem) override;
    bool GetPrevItem(Uint32& ioItem) override;
    // For any row number, valid or not.
    void GetItemRect(Uint32 inItem, SRect& outRect) override;
    // By the vertical position alone: above the list row 1, below it the last row; 0 when empty.
    Uint32 PointToItem(const SPoint& inPt) override;
    void ItemsInserted(Uint32 inFirst, Uint32 inCount) override;
    void ItemsRemoved(Uint32 inFirst, Uint32 inCount) override;
    void ItemsMoved(Uint32 inA, Uint32 inB, Uint32 inCount) override;
    void ItemsSwapped(Uint32 inA, Uint32 inB, Uint32 inCount) override;

    // An invalid row fails (1,2). Range changes call it for every row they change.
    void SetItemSelect(Uint32 inItem, bool inSelect) override;
    bool IsItemSelected(Uint32 inItem) override;
    Uint32 GetFirstSelectedItem() override;
    Uint32 GetLastSelectedItem() override;
    // Exchanged when reversed, cut to the rows; the changed rows are redrawn at once.
    void SetItemRangeSelect(Uint32 inFirst, Uint32 inLast, bool inSelect) override;
    // Whole rows from the first selected to the last.
    void GetSelectedItemsRect(SRect& outRect) override;

    CBoolArray mSelectData;        // row n at flag n
    Uint16 mCellHeight = 0;

protected:
    // The first and last row meeting the update rectangle; false when none does.
    bool RowsToDraw(const SRect& inUpdate, Uint32 inCount, Uint32& outFirst, Uint32& outLast) const;
    // From the top of the row to the view's bottom.
    void RefreshFromRow(Uint32 inRow);
    // Rows from the smaller number to the larger plus count.
    void RefreshRows(Uint32 inA, Uint32 inB, Uint32 inCount);
};
