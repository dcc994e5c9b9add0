// Item views: item drawing and mouse dispatch, and the selection rules; twin of CItemsView.h.
#include "CItemsView.h"

#include <algorithm>

#include "UError.h"
#include "UKeyboard.h"
#include "URegion.h"

namespace {

const Uint16 kAlignInside = align_InsideHoriz | align_InsideVert;
const Uint16 kCarriageReturn = 13;

} // namespace

// --- items

CItemsView::CItemsView(CViewHandler* inHandler, const SRect& inBounds) : CView(inHandler, inBounds) {}

// The region is the plain rectangle from GetItemRect.
void CItemsView::GetItemRegion(Uint32 inItem, TRegionObj* outRegion)
{
    SRect r;
    GetItemRect(inItem, r);
    URegion::SetRect(outRegion, r);
}

// Items are searched in the order of GetNextItem, so where rectangles overlap the earliest item
// wins. The result is 0 when no item contains the point; 0 means no item throughout these classes.
Uint32 CItemsView::PointToItem(const SPoint& inPt)
{
    Uint32 item = 0;
    while (GetNextItem(item)) {
        SRect r;
        GetItemRect(item, r);
        if (r.IsPointWithin(inPt))
            return item;
    }
    return 0;
}

void CItemsView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32)
{
    Uint32 item = 0;
    while (GetNextItem(item)) {
        SRect r;
        GetItemRect(item, r);
        // Items outside the update are skipped. The others get their whole rectangle along with
        // the update, so clipping is left to ItemDraw.
        if (r.Intersects(inUpdate))
            ItemDraw(item, inImage, r, inUpdate, 0);
    }
}

// These hooks do nothing by default, so a derived view defines only the ones it needs.
void CItemsView::ItemDraw(Uint32, TImageObj*, const SRect&, const SRect&, Uint32) {}
void CItemsView::ItemMouseDown(Uint32, const SMouseMsgData&) {}
void CItemsView::ItemMouseUp(Uint32, const SMouseMsgData&) {}
void CItemsView::ItemMouseEnter(Uint32, const SMouseMsgData&) {}
void CItemsView::ItemMouseMove(Uint32, const SMouseMsgData&) {}
void CItemsView::ItemMouseLeave(Uint32, const SMouseMsgData&) {}
void CItemsView::ItemsMoved(Uint32, Uint32, Uint32) {}
void CItemsView::ItemsSwapped(Uint32, Uint32, Uint32) {}

void CItemsView::ItemsInserted(Uint32, Uint32)
{
    RefitSize();
}

void CItemsView::ItemsRemoved(Uint32, Uint32)
{
    RefitSize();
}

void CItemsView::RefitSize()
{
    // With both flags set, one call sizes both directions. With neither, the size stays as it is.
    const bool fullHeight = mSizing & sizing_FullHeight, fullWidth = mSizing & sizing_FullWidth;
    if (fullHeight && fullWidth)
        SetFullSize();
    else if (fullHeight)
        SetFullHeight();
    else if (fullWidth)
        SetFullWidth();
}

void CItemsView::GetFullSize(Uint32& outWidth, Uint32& outHeight)
{
    // Measuring starts from the present bounds, so the result is at least the current size, and a
    // view without items reports just that. With bounds from 0 to 100, an item ending at 140 gives
    // 140 and one ending at 60 gives 100.
    Int32 right = mBounds.right, bottom = mBounds.bottom;
    Uint32 item = 0;
    while (GetNextItem(item)) {
        SRect r;
        GetItemRect(item, r);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    outWidth = Uint32(right - mBounds.left);
    outHeight = Uint32(bottom - mBounds.top);
}

Uint32 CItemsView::GetFullHeight()
{
    Uint32 w, h;
    // The qualified call measures with this class's GetFullSize even where a derived view
    // overrides it. GetFullWidth does the same.
    CItemsView::GetFullSize(w, h);
    return h;
}

Uint32 CItemsView::GetFullWidth()
{
    Uint32 w, h;
    CItemsView::GetFullSize(w, h);
    return w;
}

void CItemsView::RefreshItem(Uint32 inItem)
{
    SRect r;
    GetItemRect(inItem, r);
    Refresh(r);
}

void CItemsView::MakeItemVisible(Uint32 inItem, Uint16 inAlign)
{
    if (!IsValidItem(inItem))
        return;
    SRect r;
    GetItemRect(inItem, r);
    MakeRectVisible(r, inAlign);
}

// --- mouse dispatch

void CItemsView::TrackWithin(Uint32 inItem, const SMouseMsgData& inMsg)
{
    // Moving from item 3 to item 5 calls leave for 3, then enter for 5. mMouseWithinItem is
    // updated before each hook, so during the leave call it is 0 and during the enter call it is
    // already 5.
    if (inItem == mMouseWithinItem)
        return;
    if (const Uint32 old = mMouseWithinItem) {
        mMouseWithinItem = 0;
        ItemMouseLeave(old, inMsg);
    }
    if (inItem) {
        mMouseWithinItem = inItem;
        ItemMouseEnter(inItem, inMsg);
    }
}

void CItemsView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    // a second button while one press is under way reaches no item
    if (mMouseDownItem)
        return;
    const Uint32 item = PointToItem(inMsg.loc);
    // Entering comes before the press, so an item gets ItemMouseEnter ahead of ItemMouseDown even
    // if no move was reported first.
    TrackWithin(item, inMsg);
    if (item) {
        // Stored before the hook runs, so a press arriving from within the hook is already held
        // off by the test above.
        mMouseDownItem = item;
        ItemMouseDown(item, inMsg);
    }
}

void CItemsView::MouseUp(const SMouseMsgData& inMsg)
{
    CView::MouseUp(inMsg);
    // The release goes to the item that took the press, wherever the pointer is now. The field is
    // cleared first, so the hook may see another press start.
    if (const Uint32 item = mMouseDownItem) {
        mMouseDownItem = 0;
        ItemMouseUp(item, inMsg);
    }
}

void CItemsView::MouseMove(const SMouseMsgData& inMsg)
{
    CView::MouseMove(inMsg);
    const Uint32 item = PointToItem(inMsg.loc);
    // A change of item produces leave and enter calls but no ItemMouseMove for the same message.
    // Movement between items, with 0 on both sides, reaches no hook.
    if (item == mMouseWithinItem) {
        if (item)
            ItemMouseMove(item, inMsg);
    } else {
        TrackWithin(item, inMsg);
    }
}

void CItemsView::MouseEnter(const SMouseMsgData& inMsg)
{
    CView::MouseEnter(inMsg);
    // Entering the view counts as a move, so the item beneath the pointer is entered at once. The
    // qualified name keeps an overriding MouseMove from running here.
    CItemsView::MouseMove(inMsg);
}

void CItemsView::MouseLeave(const SMouseMsgData& inMsg)
{
    CView::MouseLeave(inMsg);
    // Only the hover state ends here. mMouseDownItem is kept, so a press still gets its release
    // after the pointer has left the view.
    if (const Uint32 old = mMouseWithinItem) {
        mMouseWithinItem = 0;
        ItemMouseLeave(old, inMsg);
    }
}

// --- selection

CSelectableItemsView::CSelectableItemsView(CViewHandler* inHandler, const SRect& inBounds)
    : CItemsView(inHandler, inBounds)
{
}

// Iteration uses 0 as the position outside the list: GetNextItem from 0 gives the first item and
// GetPrevItem from 0 gives the last. Both helpers return 0 for an empty view.
Uint32 CSelectableItemsView::FirstItem()
{
    Uint32 item = 0;
    return GetNextItem(item) ? item : 0;
}

Uint32 CSelectableItemsView::LastItem()
{
    Uint32 item = 0;
    return GetPrevItem(item) ? item : 0;
}

Uint32 CSelectableItemsView::GetFirstSelectedItem()
{
    Uint32 item = 0;
    return GetNextSelectedItem(item) ? item : 0;
}

Uint32 CSelectableItemsView::GetLastSelectedItem()
{
    Uint32 item = 0;
    while (GetPrevItem(item))
        if (IsItemSelected(item))
            return item;
    return 0;
}

bool CSelectableItemsView::GetNextSelectedItem(Uint32& ioItem)
{
    // Works on a copy, so ioItem keeps its value when no further selected item exists. Start with
    // 0 to find the first.
    Uint32 item = ioItem;
    while (GetNextItem(item)) {
        if (IsItemSelected(item)) {
            ioItem = item;
            return true;
        }
    }
    return false;
}

// Both ends are included: 2 to 4 changes 2, 3 and 4. inFirst must be a real item, as it is changed
// before any test. If inLast does not come at or after inFirst, the run continues to the end of
// the list.
void CSelectableItemsView::SetItemRangeSelect(Uint32 inFirst, Uint32 inLast, bool inSelect)
{
    Uint32 item = inFirst;
    for (;;) {
        SetItemSelect(item, inSelect);
        if (item == inLast || !GetNextItem(item))
            break;
    }
}

void CSelectableItemsView::SetBehaviour(Uint16 inBehaviour)
{
    mBehaviour = inBehaviour;
}

void CSelectableItemsView::GetSelectedItemsRect(SRect& outRect)
{
    // With nothing selected, the result stays kZeroRect.
    outRect = kZeroRect;
    Uint32 item = 0;
    while (GetNextSelectedItem(item)) {
        SRect r;
        GetItemRect(item, r);
        outRect |= r;
    }
}

void CSelectableItemsView::GetSelectedItemsRegion(TRegionObj* outRegion)
{
    URegion::SetEmpty(outRegion);
    // One scratch region serves all items. It is disposed of on both the normal and the exception
    // path, while outRegion stays the caller's.
    TRegionObj* one = URegion::New();
    try {
        Uint32 item = 0;
        while (GetNextSelectedItem(item)) {
            GetItemRegion(item, one);
            URegion::Add(outRegion, one);
        }
    } catch (...) {
        URegion::Dispose(one);
        throw;
    }
    URegion::Dispose(one);
}

TImageObj* CSelectableItemsView::GetSelectedItemsImage(SPoint&)
{
    // There is no general way to picture the items, so a view that needs this must supply its own
    // version.
    __Fail(kErrNotSupported);
}

void CSelectableItemsView::DeselectAll()
{
    const Uint32 first = FirstItem();
    // An empty view has first at 0, which must not reach SetItemRangeSelect as an item.
    if (first)
        SetItemRangeSelect(first, LastItem(), false);
}

void CSelectableItemsView::DeselectOthers(Uint32 inItem)
{
    // Clears the ranges on both sides and leaves inItem itself untouched, so a selected item is
    // not switched off and on again. For item 3 of 5 these are 1 to 2 and 4 to 5; at either end,
    // the side without items is skipped.
    Uint32 before = inItem, after = inItem;
    if (GetPrevItem(before))
        SetItemRangeSelect(FirstItem(), before, false);
    if (GetNextItem(after))
        SetItemRangeSelect(after, LastItem(), false);
}

bool CSelectableItemsView::ChangeState(Uint16 inState)
{
    if (!CView::ChangeState(inState))
        return false;
    // The selection may look different in the new state, so the rectangle around the selected
    // items is redrawn; a view being hidden needs none of this.
    if (mRefreshSelectedOnSetActive && inState != viewState_Hidden) {
        SRect r;
        GetSelectedItemsRect(r);
        Refresh(r);
    }
    return true;
}

// --- presses, moves and drags

void CSelectableItemsView::ItemMouseDown(Uint32 inItem, const SMouseMsgData& inMsg)
{
    const bool changeHit = mBehaviour & itemBehav_ChangeHit;
    if (inMsg.mods & mod_Shift) {
        // Toggling wins when both Shift behaviours are set. With neither, a Shift press falls
        // through to the ordinary handling below, without the double-click test.
        if (mBehaviour & itemBehav_ShiftToggles) {
            SetItemSelect(inItem, !IsItemSelected(inItem));
            if (changeHit)
                Hit(hitType_Change, 1);
            return;
        }
        if (mBehaviour & itemBehav_ShiftExtends) {
            // With 3 to 6 selected, a press on 8 gives 3 to 8, one on 1 gives 1 to 6, and one on 4
            // gives 3 to 4 with everything after it cleared. Gaps inside the range are filled.
            const Uint32 first = GetFirstSelectedItem(), last = GetLastSelectedItem();
            if (!first) {
                SetItemSelect(inItem, true);
            } else if (inItem >= last) {
                SetItemRangeSelect(first, inItem, true);
            } else if (inItem < first) {
                SetItemRangeSelect(inItem, last, true);
            } else {
                SetItemRangeSelect(first, inItem, true);
                Uint32 next = inItem;
                if (GetNextItem(next))
                    SetItemRangeSelect(next, LastItem(), false);
            }
            if (changeHit)
                Hit(hitType_Change, 1);
            return;
        }
    } else if ((inMsg.mods & mod_DoubleClick) && (mBehaviour & itemBehav_OpenHit)) {
        // Opening returns early, so this press leaves the selection alone and starts neither
        // tracking nor a drag.
        Hit(hitType_Activate, 0, inMsg.mods);
        return;
    }

    if (mBehaviour & itemBehav_ClickToggles) {
        SetItemSelect(inItem, !IsItemSelected(inItem));
    } else if (mBehaviour & itemBehav_DragArrange) {
        // The press changes no selection and records no item for tracking or dragging.
        return;
    } else if (mBehaviour & itemBehav_DragItems) {
        // a selected item keeps the whole selection, so that several items drag together
        if (!IsItemSelected(inItem)) {
            if (mBehaviour & itemBehav_SelectOne)
                DeselectOthers(inItem);
            SetItemSelect(inItem, true);
        }
        // A press alone starts no drag. TrackMouse begins it on a later enter or move message
        // while a button is down, using this place and item.
        mDragMouseLoc = inMsg.loc;
        mDragItem = inItem;
    } else {
        // Without itemBehav_SelectOne, the press adds to the selection instead of replacing it.
        if (mBehaviour & itemBehav_SelectOne)
            DeselectOthers(inItem);
        SetItemSelect(inItem, true);
        if (changeHit)
            Hit(hitType_Change, 1);
        mTrackedItem = inItem;
    }
}

void CSelectableItemsView::ItemMouseUp(Uint32, const SMouseMsgData&)
{
    // The tracked item can differ from the pressed one: after a press on 2 and a move to 5, the
    // hit reports 5. Presses that toggled or prepared a drag leave it 0 and send no hit.
    const Uint32 tracked = mTrackedItem;
    mTrackedItem = 0;
    mDragItem = 0;
    if (tracked && (mBehaviour & itemBehav_HitOnMouseUp))
        Hit(hitType_Activate, tracked);
}

void CSelectableItemsView::ItemMouseEnter(Uint32 inItem, const SMouseMsgData& inMsg)
{
    TrackMouse(inItem, inMsg);
}

void CSelectableItemsView::ItemMouseMove(Uint32 inItem, const SMouseMsgData& inMsg)
{
    TrackMouse(inItem, inMsg);
}

void CSelectableItemsView::ItemMouseLeave(Uint32, const SMouseMsgData&) {}

// With a button down, this moves the tracked selection or starts a drag; with no button down, it
// can select whatever lies beneath the pointer.
void CSelectableItemsView::TrackMouse(Uint32 inItem, const SMouseMsgData& inMsg)
{
    if (mIsLeftMouseBtnDown || mIsRightMouseBtnDown || mIsMiddleMouseBtnDown) {
        if (mTrackedItem) {
            // The item may have been removed during the press; tracking then ends rather than
            // changing an item that no longer exists.
            if (!IsValidItem(mTrackedItem)) {
                mTrackedItem = 0;
                return;
            }
            if (inItem == 0 || inItem == mTrackedItem)
                return;
            // With this flag the selection follows the pointer. Without it, each item passed over
            // stays selected.
            if (mBehaviour & itemBehav_TrackDeselects)
                SetItemSelect(mTrackedItem, false);
            SetItemSelect(inItem, true);
            mTrackedItem = inItem;
        } else if (mDragItem && (mBehaviour & itemBehav_DragItems)) {
            const Uint32 item = mDragItem;
            // Cleared before the drag begins, so further moves in the same press do not start a
            // second one.
            mDragItem = 0;
            // the drag starts where the press was, not where the pointer is now
            SMouseMsgData msg = inMsg;
            msg.loc = mDragMouseLoc;
            ItemDrag(item, msg);
        }
    } else if (mBehaviour & itemBehav_HoverSelect) {
        // Clearing first keeps just the hovered item selected; otherwise items gather as the
        // pointer passes over them.
        if (mBehaviour & itemBehav_TrackDeselects)
            DeselectAll();
        SetItemSelect(inItem, true);
    }
}

void CSelectableItemsView::ItemDrag(Uint32, const SMouseMsgData& inMsg)
{
    if (mDragAndDropHandler)
        mDragAndDropHandler->HandleDrag(this, inMsg);
}

bool CSelectableItemsView::Drop(const SDragMsgData& inMsg)
{
    // Without a handler the drop is refused.
    return mDragAndDropHandler && mDragAndDropHandler->HandleDrop(this, inMsg);
}

// --- keys

bool CSelectableItemsView::NavigateKey(const SKeyMsgData& inMsg)
{
    // Movement starts from the first selected item, even when several are selected: with 2 and 4
    // selected, Down selects 3 alone.
    const Uint32 selected = GetFirstSelectedItem();
    Uint32 target = 0;
    bool found;
    switch (inMsg.keyCode) {
        case key_Up:
        case key_Left:
            target = selected;
            // With nothing selected, Up and Left choose the first item, as Down and Right do,
            // instead of stepping back from 0 to the last.
            found = selected ? GetPrevItem(target) : GetNextItem(target);
            break;
        case key_Down:
        case key_Right:
            target = selected;
            found = GetNextItem(target);
            break;
        case key_Home:
            found = GetNextItem(target);
            break;
        case key_End:
            // target is still 0 here, so stepping back yields the last item, just as stepping
            // forward for Home yields the first.
            found = GetPrevItem(target);
            break;
        default:
            return false;
    }
    // At the end of the list or in an empty view, the key still counts as handled and the
    // selection stays as it was.
    if (!found)
        return true;
    DeselectAll();
    SetItemSelect(target, true);
    if (IsValidItem(target)) {
        SRect r;
        GetItemRect(target, r);
        MakeRectVisible(r, kAlignInside);
    }
    if (mBehaviour & itemBehav_ChangeHit)
        Hit(hitType_Change, 1);
    return true;
}

bool CSelectableItemsView::KeyDown(const SKeyMsgData& inMsg)
{
    if (NavigateKey(inMsg))
        return true;
    if (inMsg.keyChar == kCarriageReturn || inMsg.keyCode == key_Enter) {
        if (mBehaviour & itemBehav_OpenHit)
            Hit(hitType_Activate, 1);
        // Return and Enter are consumed even when itemBehav_OpenHit is off and no hit is sent.
        return true;
    }
    return false;
}

bool CSelectableItemsView::KeyRepeat(const SKeyMsgData& inMsg)
{
    // A held key acts as if pressed again, so arrows keep moving. The qualified call bypasses a
    // KeyDown override in a derived view.
    return CSelectableItemsView::KeyDown(inMsg);
}

void CSelectableItemsView::KeyUp(const SKeyMsgData&) {}
