// The outline list over the caller's records: items indented by depth with disclosure triangles,
// shown as rows of one height; the owner speaks in tree indexes, the item machinery in rows
// (header only: a template).
#pragma once

#include <algorithm>

#include "CItemsView.h"
#include "CPtrTree.h"
#include "UGraphics.h"
#include "UIcon.h"
#include "UMemory.h"
#include "UUserInterface.h"

enum {
    disclosure_None      = 0,    // no triangle
    disclosure_Collapsed = 1,    // closed: children hidden
    disclosure_Disclosed = 2     // open: children shown
};

// The view's own record of one item; the caller's record is never freed by the view.
template <class T>
struct STreeViewItem {
    bool bIsVisible;       // top-level, or the parent is shown and open
    bool bIsSelected;      // only shown items are selected
    Uint8 nDisclosure;
    T* pTreeItem;
};

// Tree indexes are 1-based depth-first positions of every item, shown or not; rows number the
// shown items only. Bad tree indexes and rows never fail: they answer 0, null or false.
// Every walk is a loop, so trees of any depth cost no stack.
template <class T>
class CTreeView : public CSelectableItemsView {
public:
    typedef STreeViewItem<T> SItem;
    // Answers greater than 0 when the record inA must come after inB.
    typedef Int32 (*TCompareProc)(void* inA, void* inB, void* inRef);

    // The icons are the closed and the open triangle; a missing one draws nothing.
    CTreeView(CViewHandler* inHandler, const SRect& inBounds, Int32 inCollapseIconID, Int32 inDiscloseIconID)
        : CSelectableItemsView(inHandler, inBounds)
    {
        mRefreshSelectedOnSetActive = 1;
        mCollapseIcon = UIcon::Load(inCollapseIconID);
        mDiscloseIcon = UIcon::Load(inDiscloseIconID);
    }

    ~CTreeView() override
    {
        FreeItems();
        UMemory::Dispose(mListIndex);
        UIcon::Release(mCollapseIcon);
        UIcon::Release(mDiscloseIcon);
    }

    // --- building the tree

    // The record becomes the parent's last child (parent 0: a top-level item), shown when the
    // parent is shown and open; answers its tree index, 0 when the parent does not exist.
    Uint32 AddTreeItem(Uint32 inParent, T* inRecord, bool inHasChildren)
    {
        if (inParent > mTreeView.GetTreeCount())
            return 0;
        const SItem* parent = mTreeView.GetItem(inParent);
        const bool shown = !parent || (parent->bIsVisible && parent->nDisclosure == disclosure_Disclosed);
        // room first: once the item is in the tree, nothing may fail
        if (shown)
            ReserveRows(mListCount + 1);
        SItem* item = new SItem{shown, false, Uint8(inHasChildren ? disclosure_Collapsed : disclosure_None), inRecord};
        Uint32 index;
        try {
            index = mTreeView.AddItem(inParent, item);
        } catch (...) {
            delete item;
            throw;
        }
        if (!index) {
            delete item;
            return 0;
        }
        const Uint32 row = InsertIntoIndex(index, shown);
        if (shown)
            ItemsInserted(row, 1);
        return index;
    }

    // Removes the item with its subtree and answers its record; null for a bad index. A list
    // given receives the records of every item removed, the item's first, so that the caller
    // can free them all.
    T* RemoveTreeItem(Uint32 inIndex, CPtrList<T>* outRemoved = nullptr)
    {
        SItem* item = mTreeView.GetItem(inIndex);
        if (!item)
            return nullptr;
        const Uint32 row = ConvertTreeToList(inIndex);
        T* record = item->pTreeItem;
        Remove(inIndex, false, row, outRemoved);
        return record;
    }

    // Removes every descendant; the item and its disclosure state stay. False for a bad index
    // or an item without children. A list given receives the removed records.
    bool RemoveChildTree(Uint32 inIndex, CPtrList<T>* outRemoved = nullptr)
    {
        if (mTreeView.GetChildTreeCount(inIndex) == 0 || inIndex == 0)
            return false;
        const Uint32 row = ConvertTreeToList(inIndex);
        Remove(inIndex, true, row ? row + 1 : 0, outRemoved);
        return true;
    }

    void ClearTree()
    {
        if (mTreeView.GetTreeCount() == 0)
            return;
        FreeItems();
        UMemory::Dispose(mListIndex);
        mListIndex = nullptr;
        mMaxCount = 0;
        mListFilled = 0;
        const Uint32 rows = mListCount;
        mListCount = 0;
        mTreeView.Clear();
        ItemsRemoved(1, rows);
    }

    // --- looking things up

    T* GetTreeItem(Uint32 inIndex) const
    {
        const SItem* item = mTreeView.GetItem(inIndex);
        return item ? item->pTreeItem : nullptr;
    }

    Uint32 GetTreeItemLevel(Uint32 inIndex) const { return mTreeView.GetItemLevel(inIndex); }

    T* GetParentTreeItem(Uint32 inIndex, Uint32* outParent = nullptr) const
    {
        const SItem* parent = mTreeView.GetParentItem(inIndex, outParent);
        return parent ? parent->pTreeItem : nullptr;
    }

    Uint32 GetParentTreeIndex(Uint32 inIndex) const { return mTreeView.GetParentIndex(inIndex); }
    Uint32 GetChildTreeCount(Uint32 inIndex) const { return mTreeView.GetChildTreeCount(inIndex); }
    Uint32 GetTreeCount() const { return mTreeView.GetTreeCount(); }
    Uint32 GetRootCount() const { return mTreeView.GetRootCount(); }

    bool GetNextTreeItem(T*& outRecord, Uint32& ioIndex, bool inSiblingsOnly) const
    {
        SItem* item;
        if (!mTreeView.GetNext(item, ioIndex, inSiblingsOnly))
            return false;
        outRecord = item->pTreeItem;
        return true;
    }

    // In depth-first order, skipping the items that are not shown.
    bool GetNextVisibleTreeItem(T*& outRecord, Uint32& ioIndex) const
    {
        for (Uint32 i = ioIndex + 1; i <= mTreeView.GetTreeCount(); i++) {
            const SItem* item = mTreeView.GetItem(i);
            if (item->bIsVisible) {
                ioIndex = i;
                outRecord = item->pTreeItem;
                return true;
            }
        }
        return false;
    }

    Uint8 GetDisclosure(Uint32 inIndex) const
    {
        const SItem* item = mTreeView.GetItem(inIndex);
        return item ? item->nDisclosure : disclosure_None;
    }

    // --- selection by tree index

    // False for an item that is not shown; other items keep their marks.
    bool SelectTreeItem(Uint32 inIndex, bool inSelect)
    {
        SItem* item = mTreeView.GetItem(inIndex);
        if (!item || !item->bIsVisible)
            return false;
        if (item->bIsSelected != inSelect) {
            item->bIsSelected = inSelect;
            RefreshTreeItem(inIndex);
            SelectionChanged(inIndex, item->pTreeItem, inSelect);
        }
        return true;
    }

    void DeselectAllTreeItems()
    {
        for (Uint32 i = 1; i <= mTreeView.GetTreeCount(); i++) {
            SItem* item = mTreeView.GetItem(i);
            if (item->bIsVisible && item->bIsSelected) {
                item->bIsSelected = false;
                RefreshTreeItem(i);
                SelectionChanged(i, item->pTreeItem, false);
            }
        }
    }

    Uint32 GetFirstSelectedTreeItem() const
    {
        for (Uint32 i = 1; i <= mTreeView.GetTreeCount(); i++) {
            const SItem* item = mTreeView.GetItem(i);
            if (item->bIsVisible && item->bIsSelected)
                return i;
        }
        return 0;
    }

    Uint32 GetLastSelectedTreeItem() const
    {
        for (Uint32 i = mTreeView.GetTreeCount(); i > 0; i--) {
            const SItem* item = mTreeView.GetItem(i);
            if (item->bIsVisible && item->bIsSelected)
                return i;
        }
        return 0;
    }

    // --- showing and disclosure

    bool RefreshTreeItem(Uint32 inIndex)
    {
        const Uint32 row = ConvertTreeToList(inIndex);
        if (!row)
            return false;
        RefreshItem(row);
        return true;
    }

    bool MakeTreeItemVisibleInList(Uint32 inIndex, Uint16 inAlign)
    {
        const Uint32 row = ConvertTreeToList(inIndex);
        if (!row)
            return false;
        MakeItemVisible(row, inAlign);
        return true;
    }

    // Opens the ancestors, nearest first, until the item is shown.
    bool MakeTreeItemVisible(Uint32 inIndex)
    {
        SItem* item = mTreeView.GetItem(inIndex);
        if (!item)
            return false;
        for (Uint32 ancestor = inIndex; !item->bIsVisible;) {
            ancestor = mTreeView.GetParentIndex(ancestor);
            if (!ancestor)
                return false;
            SetDisclosure(ancestor, disclosure_Disclosed);
        }
        return true;
    }

    // Opens a shown, closed item; false otherwise.
    bool Disclose(Uint32 inIndex)
    {
        SItem* item = mTreeView.GetItem(inIndex);
        if (!item || !item->bIsVisible || item->nDisclosure != disclosure_Collapsed)
            return false;
        Toggle(inIndex, item, disclosure_Disclosed);
        return true;
    }

    // A hidden item only stores the state; its children show when it is shown.
    bool SetDisclosure(Uint32 inIndex, Uint8 inState)
    {
        SItem* item = mTreeView.GetItem(inIndex);
        if (!item)
            return false;
        if (item->nDisclosure == inState)
            return true;
        if (!item->bIsVisible) {
            item->nDisclosure = inState;
            return true;
        }
        Toggle(inIndex, item, inState);
        return true;
    }

    // Closes every shown open item, the deepest first.
    void CollapseAllTreeItems()
    {
        SItem* item;
        Uint32 i = mTreeView.GetTreeCount() + 1;
        while (mTreeView.GetPrev(item, i, false))
            if (item->bIsVisible && item->nDisclosure == disclosure_Disclosed)
                Toggle(i, item, disclosure_Collapsed);
    }

    // Opens every shown closed item; children just shown are reached later in the same walk.
    void DiscloseAllTreeItems()
    {
        SItem* item;
        Uint32 i = 0;
        while (mTreeView.GetNext(item, i, false))
            if (item->bIsVisible && item->nDisclosure == disclosure_Collapsed)
                Toggle(i, item, disclosure_Disclosed);
    }

    // --- ordering

    // Orders the item's direct children (0: the top-level items), each with its subtree.
    void Sort(Uint32 inIndex, TCompareProc inCompare, void* inRef)
    {
        mCompareProc = inCompare;
        mCompareRef = inRef;
        try {
            mTreeView.Sort(inIndex, CompareItemsProc, this);
        } catch (...) {
            EndSort();
            throw;
        }
        EndSort();
    }

    // --- geometry

    // The item's content rectangle (right of its triangle); false, all zeros, when not shown.
    bool GetTreeItemRect(Uint32 inIndex, SRect& outRect)
    {
        const Uint32 row = ConvertTreeToList(inIndex);
        if (!row) {
            outRect = kZeroRect;
            return false;
        }
        outRect = ContentRect(row, mTreeView.GetItemLevel(inIndex));
        return true;
    }

    // The content rectangle of the first shown, selected item; false, untouched, when none.
    bool GetSelectedTreeItemsRect(SRect& outRect)
    {
        const Uint32 first = GetFirstSelectedTreeItem();
        return first && GetTreeItemRect(first, outRect);
    }

    Uint32 PointToTreeItem(const SPoint& inPt) { return ConvertListToTree(PointToItem(inPt)); }

    // --- as a view

    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32) override
    {
        if (mListCount == 0 || mCellHeight == 0)
            return;
        Int64 first = 1;
        if (inUpdate.top > mBounds.top) {
            first = (Int64(inUpdate.top) - mBounds.top) / mCellHeight + 1;
            if (first > mListCount)
                return;
        }
        const Int64 y = std::min(inUpdate.bottom, mBounds.bottom);
        const Int64 last = std::min<Int64>((y - mBounds.top) / mCellHeight + 1, mListCount);
        for (Int64 row = first; row <= last; row++) {
            SRect r;
            GetItemRect(Uint32(row), r);
            ItemDraw(Uint32(row), inImage, r, inUpdate, 0);
        }
    }

    // A press on an open or closed item's triangle only toggles it.
    void MouseDown(const SMouseMsgData& inMsg) override
    {
        Uint32 index;
        const Uint32 row = PointToItem(inMsg.loc);
        SItem* item = GetListItem(row, &index);
        if (item && item->nDisclosure != disclosure_None) {
            const Int64 x = Int64(inMsg.loc.x) - mBounds.left;
            const Int64 zone = Int64(mLevelWidth) * (mTreeView.GetItemLevel(index) - 1);
            if (x >= zone && x <= zone + kTriangleZoneWidth) {
                Toggle(index, item, item->nDisclosure == disclosure_Collapsed ? disclosure_Disclosed
                                                                              : disclosure_Collapsed);
                return;
            }
        }
        CItemsView::MouseDown(inMsg);
    }

    // Left closes and Right opens the first selected item; Shift-Up and Shift-Down close and
    // open everything.
    bool KeyDown(const SKeyMsgData& inMsg) override
    {
        if (inMsg.keyCode == key_Left || inMsg.keyCode == key_Right) {
            const Uint32 index = GetFirstSelectedTreeItem();
            SItem* item = mTreeView.GetItem(index);
            const Uint8 from = inMsg.keyCode == key_Left ? disclosure_Disclosed : disclosure_Collapsed;
            if (item && item->nDisclosure == from) {
                Toggle(index, item, from == disclosure_Disclosed ? disclosure_Collapsed : disclosure_Disclosed);
                return true;
            }
        } else if ((inMsg.mods & mod_Shift) && inMsg.keyCode == key_Up) {
            CollapseAllTreeItems();
            return true;
        } else if ((inMsg.mods & mod_Shift) && inMsg.keyCode == key_Down) {
            DiscloseAllTreeItems();
            return true;
        }
        return CSelectableItemsView::KeyDown(inMsg);
    }

    void DragEnter(const SDragMsgData& inMsg) override { CView::DragEnter(inMsg); }
    void DragLeave(const SDragMsgData& inMsg) override { CView::DragLeave(inMsg); }
    Uint32 GetFullHeight() override { return mListCount * mCellHeight; }
    Uint32 GetFullWidth() override { return Uint32(mBounds.GetWidth()); }
    void GetFullSize(Uint32& outWidth, Uint32& outHeight) override
    {
        outWidth = GetFullWidth();
        outHeight = mListCount * mCellHeight;
    }

    // --- hooks

    virtual void VisibilityChanged(Uint32, T*, bool) {}
    virtual void SelectionChanged(Uint32, T*, bool) {}
    virtual void DisclosureChanged(Uint32, T*, Uint8) {}

    CPtrTree<SItem> mTreeView;
    Uint32 mListCount = 0;          // rows: the shown items
    Uint32 mMaxCount = 0;           // capacity of mListIndex
    Uint32* mListIndex = nullptr;   // row n at n - 1: the tree index of the n-th shown item
    Uint16 mCellHeight = 19;
    Uint16 mLevelWidth = 10;        // indent per level
    TIconObj* mCollapseIcon = nullptr;
    TIconObj* mDiscloseIcon = nullptr;
    TCompareProc mCompareProc = nullptr;    // only while sorting
    void* mCompareRef = nullptr;

protected:
    // Draws the item into its content rectangle; the row around it is drawn already.
    virtual void ItemDraw(Uint32, Uint32, T*, SItem*, TImageObj*, const SRect&, const SRect&, Uint32) {}
    virtual void TreeItemMouseDown(Uint32, const SMouseMsgData&) {}
    virtual void TreeItemMouseUp(Uint32, const SMouseMsgData&) {}
    virtual void TreeItemMouseEnter(Uint32, const SMouseMsgData&) {}
    virtual void TreeItemMouseMove(Uint32, const SMouseMsgData&) {}
    virtual void TreeItemMouseLeave(Uint32, const SMouseMsgData&) {}

    // The row's item, null for 0 or a row beyond those the index holds.
    SItem* GetListItem(Uint32 inRow, Uint32* outIndex = nullptr) const
    {
        const Uint32 index = ConvertListToTree(inRow);
        if (index && outIndex)
            *outIndex = index;
        return mTreeView.GetItem(index);
    }

    // While a disclosure or collapse notifies, the row count runs ahead of the index: only
    // the part of the index that is filled is read.
    Uint32 ConvertListToTree(Uint32 inRow) const
    {
        return inRow && inRow <= std::min(mListCount, mListFilled) ? mListIndex[inRow - 1] : 0;
    }

    Uint32 ConvertTreeToList(Uint32 inIndex) const
    {
        const Uint32 filled = std::min(mListCount, mListFilled);
        if (!inIndex || !filled)
            return 0;
        // rows follow the depth-first order, so the index is sorted
        const Uint32* at = std::lower_bound(mListIndex, mListIndex + filled, inIndex);
        return at != mListIndex + filled && *at == inIndex ? Uint32(at - mListIndex) + 1 : 0;
    }

    // Writes the tree index of every shown item, in order, into the row index.
    void ComposeListIndex()
    {
        ReserveRows(mListCount);
        Uint32 row = 0;
        for (Uint32 i = 1; i <= mTreeView.GetTreeCount() && row < mListCount; i++)
            if (mTreeView.GetItem(i)->bIsVisible)
                mListIndex[row++] = i;
        mListFilled = row;
    }

    // Shows the children of an open item, and theirs when open, from the row after its own.
    void Disclose(Uint32 inIndex, Uint32& ioRow, SItem*)
    {
        WalkShown(inIndex, [&](Uint32 inChild, SItem* inItem) {
            inItem->bIsVisible = true;
            VisibilityChanged(inChild, inItem->pTreeItem, true);
            mListCount++;
            ItemsInserted(ioRow, 1);
            ioRow++;
        });
        ComposeListIndex();
    }

    // Hides the shown descendants; each removed row lets the next move up into it.
    void Collapse(Uint32 inIndex, Uint32 inRow, SItem*)
    {
        WalkShown(inIndex, [&](Uint32 inChild, SItem* inItem) {
            inItem->bIsVisible = false;
            VisibilityChanged(inChild, inItem->pTreeItem, false);
            if (inItem->bIsSelected) {
                inItem->bIsSelected = false;
                SelectionChanged(inChild, inItem->pTreeItem, false);
            }
            mListCount--;
            ItemsRemoved(inRow, 1);
        });
        ComposeListIndex();
    }

private:
    // The triangle press zone's width beyond its start, both ends included.
    static constexpr Int32 kTriangleZoneWidth = 24;
    static constexpr Int32 kContentIndent = 24;
    static constexpr Int32 kTriangleLeft = 4;
    static constexpr Int32 kTriangleTop = 2;
    static constexpr Int32 kTriangleSize = 16;
    static constexpr Uint32 kDarken = 0x4000;

    // --- rows as items

    bool IsValidItem(Uint32 inRow) override { return inRow != 0 && inRow <= mListCount; }
    Uint32 GetItemCount() override { return mListCount; }

    bool GetNextItem(Uint32& ioRow) override
    {
        ioRow++;
        return ioRow <= mListCount;
    }

    bool GetPrevItem(Uint32& ioRow) override
    {
        if (ioRow == 0) {
            ioRow = mListCount;
            return mListCount != 0;
        }
        ioRow--;
        return ioRow != 0 && ioRow <= mListCount;
    }

    void GetItemRect(Uint32 inRow, SRect& outRect) override
    {
        const Int32 top = mBounds.top + Int32((Int64(inRow) - 1) * mCellHeight);
        outRect = SRect(mBounds.left, top, mBounds.right, top + mCellHeight);
    }

    // Below the last row there is no item.
    Uint32 PointToItem(const SPoint& inPt) override
    {
        if (mCellHeight == 0)
            return 0;
        const Int64 d = Int64(inPt.y) - mBounds.top;
        const Int64 row = d > 0 ? d / mCellHeight + 1 : 1;
        return row > mListCount ? 0 : Uint32(row);
    }

    void ItemDraw(Uint32 inRow, TImageObj* inImage, const SRect& inRowRect, const SRect& inUpdate,
                  Uint32 inDepth) override
    {
        Uint32 index;
        SItem* item = GetListItem(inRow, &index);
        if (!item)
            return;
        const bool active = mState == viewState_Focus && mIsEnabled;
        UGraphics::SetPenSize(inImage, 1);
        SColor ink;
        if (item->bIsSelected) {
            UUserInterface::GetHighlightColor(&ink, nullptr);
            UGraphics::SetInkColor(inImage, ink);
            const SRect selected(inRowRect.left + 1, inRowRect.top + 1, inRowRect.right - 1, inRowRect.bottom);
            if (active)
                UGraphics::FillRect(inImage, selected);
            else
                UGraphics::FrameRect(inImage, selected);
        }
        UUserInterface::GetSysColor(sysColor_ButtonHilite, ink);
        UGraphics::SetInkColor(inImage, ink);
        UGraphics::FrameRect(inImage, SRect(inRowRect.left, inRowRect.top, inRowRect.right, inRowRect.bottom + 1));
        const Uint32 level = mTreeView.GetItemLevel(index);
        if (item->nDisclosure != disclosure_None) {
            const Int32 left = inRowRect.left + kTriangleLeft + Int32(mLevelWidth * (level - 1));
            const Int32 top = inRowRect.top + kTriangleTop;
            UIcon::Draw(item->nDisclosure == disclosure_Collapsed ? mCollapseIcon : mDiscloseIcon, inImage,
                        SRect(left, top, left + kTriangleSize, top + kTriangleSize),
                        align_CenterHoriz | align_CenterVert, item->bIsSelected && active ? kDarken : 0);
        }
        ItemDraw(index, level, item->pTreeItem, item, inImage, ContentRect(inRow, level), inUpdate, inDepth);
    }

    void ItemMouseDown(Uint32 inRow, const SMouseMsgData& inMsg) override
    {
        CSelectableItemsView::ItemMouseDown(inRow, inMsg);
        TreeItemMouseDown(ConvertListToTree(inRow), inMsg);
    }

    void ItemMouseUp(Uint32 inRow, const SMouseMsgData& inMsg) override
    {
        CSelectableItemsView::ItemMouseUp(inRow, inMsg);
        TreeItemMouseUp(ConvertListToTree(inRow), inMsg);
    }

    void ItemMouseEnter(Uint32 inRow, const SMouseMsgData& inMsg) override
    {
        CSelectableItemsView::ItemMouseEnter(inRow, inMsg);
        TreeItemMouseEnter(ConvertListToTree(inRow), inMsg);
    }

    void ItemMouseMove(Uint32 inRow, const SMouseMsgData& inMsg) override
    {
        CSelectableItemsView::ItemMouseMove(inRow, inMsg);
        TreeItemMouseMove(ConvertListToTree(inRow), inMsg);
    }

    void ItemMouseLeave(Uint32 inRow, const SMouseMsgData& inMsg) override
    {
        CSelectableItemsView::ItemMouseLeave(inRow, inMsg);
        TreeItemMouseLeave(ConvertListToTree(inRow), inMsg);
    }

    void ItemsInserted(Uint32 inRow, Uint32 inCount) override
    {
        RefreshFromRow(inRow);
        CItemsView::ItemsInserted(inRow, inCount);
    }

    void ItemsRemoved(Uint32 inRow, Uint32 inCount) override
    {
        RefreshFromRow(inRow);
        CItemsView::ItemsRemoved(inRow, inCount);
    }

    // No failure: a row without item is left alone.
    void SetItemSelect(Uint32 inRow, bool inSelect) override
    {
        Uint32 index;
        SItem* item = GetListItem(inRow, &index);
        if (!item || item->bIsSelected == inSelect)
            return;
        item->bIsSelected = inSelect;
        RefreshItem(inRow);
        SelectionChanged(index, item->pTreeItem, inSelect);
    }

    bool IsItemSelected(Uint32 inRow) override
    {
        const SItem* item = GetListItem(inRow);
        return item && item->bIsSelected;
    }

    Uint32 GetFirstSelectedItem() override { return ConvertTreeToList(GetFirstSelectedTreeItem()); }
    Uint32 GetLastSelectedItem() override { return ConvertTreeToList(GetLastSelectedTreeItem()); }

    // Marks only: the owner hears nothing of range changes.
    void SetItemRangeSelect(Uint32 inFirst, Uint32 inLast, bool inSelect) override
    {
        if (inLast < inFirst)
            std::swap(inFirst, inLast);
        if (mListCount == 0)
            return;
        inFirst = std::max<Uint32>(inFirst, 1);
        inLast = std::min(inLast, mListCount);
        SRect changed;
        for (Uint32 row = inFirst; row <= inLast; row++) {
            SItem* item = GetListItem(row);
            if (!item || item->bIsSelected == inSelect)
                continue;
            item->bIsSelected = inSelect;
            SRect r;
            GetItemRect(row, r);
            changed |= r;
        }
        Refresh(changed);
    }

    void GetSelectedItemsRect(SRect& outRect) override
    {
        const Uint32 first = GetFirstSelectedItem();
        if (!first) {
            outRect = kZeroRect;
            return;
        }
        SRect last;
        GetItemRect(first, outRect);
        GetItemRect(GetLastSelectedItem(), last);
        outRect.bottom = last.bottom;
    }

    // --- inside

    SRect ContentRect(Uint32 inRow, Uint32 inLevel)
    {
        SRect r;
        GetItemRect(inRow, r);
        r.left += kContentIndent + Int32(mLevelWidth * (inLevel - 1));
        r.right = std::max(r.right, r.left);
        return r;
    }

    void RefreshFromRow(Uint32 inRow)
    {
        SRect r;
        GetItemRect(inRow, r);
        r.bottom = mBounds.bottom;
        Refresh(r);
    }

    // Room for that many rows, by the rule: grown when full, shrunk when more than 32 are free.
    void ReserveRows(Uint32 inRows)
    {
        if (inRows == 0) {
            UMemory::Dispose(mListIndex);
            mListIndex = nullptr;
            mMaxCount = 0;
            mListFilled = 0;
            return;
        }
        if (inRows < mMaxCount && mMaxCount - inRows <= 32)
            return;
        const Uint32 room = (inRows + 15) & ~7u;
        if (Uint64(room) * sizeof(Uint32) > 0x7FFFFFFF)
            __Fail(kErrOutOfMemory);
        const Uint32 bytes = room * Uint32(sizeof(Uint32));
        mListIndex = static_cast<Uint32*>(mListIndex ? UMemory::Reallocate(mListIndex, bytes) : UMemory::New(bytes));
        mMaxCount = room;
        mListFilled = std::min(mListFilled, room);
    }

    // After an item went into the tree at the index: later tree indexes moved up by one, and a
    // shown item takes its row (answered; 0 for a hidden one). Room is reserved beforehand.
    Uint32 InsertIntoIndex(Uint32 inIndex, bool inShown)
    {
        Uint32* end = mListIndex + mListFilled;
        Uint32* at = std::lower_bound(mListIndex, end, inIndex);
        for (Uint32* p = at; p != end; p++)
            (*p)++;
        if (!inShown)
            return 0;
        UMemory::Copy(at + 1, at, Uint32(end - at) * Uint32(sizeof(Uint32)));
        *at = inIndex;
        mListFilled++;
        mListCount++;
        return Uint32(at - mListIndex) + 1;
    }

    // Takes the item's subtree (or only its descendants) out of the tree and frees the view's
    // records of them; inRow is the first row that went, 0 when none was shown.
    void Remove(Uint32 inIndex, bool inChildrenOnly, Uint32 inRow, CPtrList<T>* outRemoved)
    {
        CPtrList<SItem> removed;
        if (inChildrenOnly)
            mTreeView.RemoveChildTree(inIndex, &removed);
        else
            mTreeView.RemoveItem(inIndex, &removed);
        Uint32 rowsLost = 0;
        for (Uint32 i = 1; i <= removed.mCount; i++)
            rowsLost += removed.GetItem(i)->bIsVisible;
        if (outRemoved) {
            try {
                outRemoved->Preallocate(removed.mCount);
                for (Uint32 i = 1; i <= removed.mCount; i++)
                    if (T* record = removed.GetItem(i)->pTreeItem)
                        outRemoved->AddItem(record);
            } catch (...) {
                // the items are out of the tree either way: the view must not keep their rows
                FinishRemove(removed, rowsLost, inRow);
                throw;
            }
        }
        FinishRemove(removed, rowsLost, inRow);
    }

    void FinishRemove(CPtrList<SItem>& ioRemoved, Uint32 inRowsLost, Uint32 inRow)
    {
        for (Uint32 i = 1; i <= ioRemoved.mCount; i++)
            delete ioRemoved.GetItem(i);
        ioRemoved.Clear();
        mListCount -= inRowsLost;
        ComposeListIndex();
        if (inRowsLost)
            ItemsRemoved(inRow, inRowsLost);
    }

    void FreeItems()
    {
        for (Uint32 i = 1; i <= mTreeView.GetTreeCount(); i++)
            delete mTreeView.GetItem(i);
    }

    // Each item of the subtree, in depth-first order, that is reached by passing only open
    // items: the ones an opening shows and a closing hides.
    template <class F>
    void WalkShown(Uint32 inIndex, F&& inVisit)
    {
        const Uint32 level = mTreeView.GetItemLevel(inIndex);
        Uint32 skipBelow = 0;       // the level of a closed item whose subtree stays as it is
        for (Uint32 i = inIndex + 1; i <= mTreeView.GetTreeCount(); i++) {
            const Uint32 l = mTreeView.GetItemLevel(i);
            if (l <= level)
                break;
            if (skipBelow && l > skipBelow)
                continue;
            SItem* item = mTreeView.GetItem(i);
            skipBelow = item->nDisclosure == disclosure_Disclosed ? 0 : l;
            inVisit(i, item);
        }
    }

    // A shown item changes state: its children shown or hidden, the owner told, its row redrawn.
    void Toggle(Uint32 inIndex, SItem* ioItem, Uint8 inState)
    {
        const Uint8 old = ioItem->nDisclosure;
        ioItem->nDisclosure = inState;
        const Uint32 row = ConvertTreeToList(inIndex);
        Uint32 next = row + 1;
        if (inState == disclosure_Disclosed)
            Disclose(inIndex, next, ioItem);
        else if (old == disclosure_Disclosed)
            Collapse(inIndex, row + 1, ioItem);
        DisclosureChanged(inIndex, ioItem->pTreeItem, inState);
        RefreshItem(row);
    }

    void EndSort()
    {
        mCompareProc = nullptr;
        mCompareRef = nullptr;
        ComposeListIndex();
        Refresh(mBounds);
    }

    static Int32 CompareItemsProc(void* inA, void* inB, void* inRef)
    {
        const CTreeView* view = static_cast<const CTreeView*>(inRef);
        T* a = static_cast<SItem*>(inA)->pTreeItem;
        T* b = static_cast<SItem*>(inB)->pTreeItem;
        if (!view->mCompareProc || !a || !b)
            return 0;
        return view->mCompareProc(a, b, view->mCompareRef);
    }

    Uint32 mListFilled = 0;     // rows of the index written since its last change
};
