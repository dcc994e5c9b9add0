// Views of numbered items: drawing and hit-testing per item, the mouse turned into item events,
// and a selection with its press, key and hover rules (twin: CItemsView.cpp).
#pragma once

#include "CDragAndDroppable.h"
#include "CView.h"

// Behaviour bits of a selectable items view.
enum {
    itemBehav_SelectOne       = 0x001,    // a plain press deselects every other item
    itemBehav_ClickToggles    = 0x002,    // a plain press only toggles the item
    itemBehav_ShiftExtends    = 0x004,    // Shift-press extends the selection as a range
    itemBehav_ShiftToggles    = 0x008,    // Shift-press toggles the item (wins over extending)
    itemBehav_OpenHit         = 0x020,    // Return, keypad Enter and a double click activate
    itemBehav_TrackDeselects  = 0x040,    // tracking deselects the item it leaves
    itemBehav_DragArrange     = 0x080,    // rearranging by dragging: not provided, a press does nothing
    itemBehav_DragItems       = 0x100,    // a press arms a drag of the selection
    itemBehav_HitOnMouseUp    = 0x200,    // the release after a tracked press activates
    itemBehav_ChangeHit       = 0x400,    // selection changes by keys and presses report a change
    itemBehav_HoverSelect     = 0x800     // the item under the pointer is selected with no button held
};

// Items are numbered from 1; 0 is no item. Rectangles and points are in the view's bounds space.
class CItemsView : public CView {
public:
    CItemsView(CViewHandler* inHandler, const SRect& inBounds);

    // Every item whose rectangle meets the update rectangle, in item order.
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseDown(const SMouseMsgData& inMsg) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    void MouseEnter(const SMouseMsgData& inMsg) override;
    void MouseMove(const SMouseMsgData& inMsg) override;
    void MouseLeave(const SMouseMsgData& inMsg) override;
    // Never smaller than the view: grown to the farthest item edges.
    void GetFullSize(Uint32& outWidth, Uint32& outHeight) override;
    Uint32 GetFullHeight() override;
    Uint32 GetFullWidth() override;

    virtual bool IsValidItem(Uint32 inItem) = 0;
    // From 0 the first item; false when there is no next one.
    virtual bool GetNextItem(Uint32& ioItem) = 0;
    // From 0 the last item; false when there is no previous one.
    virtual bool GetPrevItem(Uint32& ioItem) = 0;
    virtual Uint32 GetItemCount() = 0;
    virtual void GetItemRect(Uint32 inItem, SRect& outRect) = 0;
    virtual void GetItemRegion(Uint32 inItem, TRegionObj* outRegion);
    // 0 when the point is over no item.
    virtual Uint32 PointToItem(const SPoint& inPt);
    virtual void ItemDraw(Uint32 inItem, TImageObj* inImage, const SRect& inItemRect, const SRect& inUpdate,
                          Uint32 inDepth);
    virtual void ItemMouseDown(Uint32 inItem, const SMouseMsgData& inMsg);
    virtual void ItemMouseUp(Uint32 inItem, const SMouseMsgData& inMsg);
    virtual void ItemMouseEnter(Uint32 inItem, const SMouseMsgData& inMsg);
    virtual void ItemMouseMove(Uint32 inItem, const SMouseMsgData& inMsg);
    virtual void ItemMouseLeave(Uint32 inItem, const SMouseMsgData& inMsg);
    // What subclasses report after changing their items; the first two refit the view's size.
    virtual void ItemsInserted(Uint32 inFirst, Uint32 inCount);
    virtual void ItemsRemoved(Uint32 inFirst, Uint32 inCount);
    // The item at b moved to a, those between shifting by one.
    virtual void ItemsMoved(Uint32 inA, Uint32 inB, Uint32 inCount);
    virtual void ItemsSwapped(Uint32 inA, Uint32 inB, Uint32 inCount);

    void RefreshItem(Uint32 inItem);
    // Has the enclosing scroller show the item; an invalid item does nothing.
    void MakeItemVisible(Uint32 inItem, Uint16 inAlign);

    Uint32 mMouseDownItem = 0;     // the press under way began on it
    Uint32 mMouseWithinItem = 0;

protected:
    // Follows the sizing bits that ask for the full height or width.
    void RefitSize();

private:
    // Leaves the item the pointer was over and enters the new one, when they differ.
    void TrackWithin(Uint32 inItem, const SMouseMsgData& inMsg);
};

class CSelectableItemsView : public CItemsView, public CDragAndDroppable {
public:
    CSelectableItemsView(CViewHandler* inHandler, const SRect& inBounds);

    bool KeyDown(const SKeyMsgData& inMsg) override;
    void KeyUp(const SKeyMsgData& inMsg) override;
    bool KeyRepeat(const SKeyMsgData& inMsg) override;
    bool Drop(const SDragMsgData& inMsg) override;
    // Redraws the selection when asked to show it in its new look.
    bool ChangeState(Uint16 inState) override;
    void ItemMouseDown(Uint32 inItem, const SMouseMsgData& inMsg) override;
    void ItemMouseUp(Uint32 inItem, const SMouseMsgData& inMsg) override;
    void ItemMouseEnter(Uint32 inItem, const SMouseMsgData& inMsg) override;
    void ItemMouseMove(Uint32 inItem, const SMouseMsgData& inMsg) override;
    void ItemMouseLeave(Uint32 inItem, const SMouseMsgData& inMsg) override;

    // Redraws what it changes.
    virtual void SetItemSelect(Uint32 inItem, bool inSelect) = 0;
    virtual bool IsItemSelected(Uint32 inItem) = 0;
    virtual Uint32 GetFirstSelectedItem();
    virtual Uint32 GetLastSelectedItem();
    // Both ends included, in item order.
    virtual void SetItemRangeSelect(Uint32 inFirst, Uint32 inLast, bool inSelect);
    virtual void SetBehaviour(Uint16 inBehaviour);
    virtual bool GetNextSelectedItem(Uint32& ioItem);
    virtual void GetSelectedItemsRegion(TRegionObj* outRegion);
    // All zeros when nothing is selected.
    virtual void GetSelectedItemsRect(SRect& outRect);
    // Not supported by these views: fails (1,4).
    virtual TImageObj* GetSelectedItemsImage(SPoint& outOffset);
    // Hands the drag to the drag-and-drop handler, which asks for the selection itself.
    virtual void ItemDrag(Uint32 inItem, const SMouseMsgData& inMsg);

    void DeselectAll();

    Uint16 mBehaviour = 0;
    Uint32 mTrackedItem = 0;       // the selection follows the mouse from it
    Uint32 mDragItem = 0;          // a move with a button held drags from it
    SPoint mDragMouseLoc;
    Uint8 mRefreshSelectedOnSetActive : 1 = 0;

protected:
    // Deselects every item but this one, before it and after it as two ranges.
    void DeselectOthers(Uint32 inItem);
    void TrackMouse(Uint32 inItem, const SMouseMsgData& inMsg);
    bool NavigateKey(const SKeyMsgData& inMsg);
    Uint32 FirstItem();
    Uint32 LastItem();
};
