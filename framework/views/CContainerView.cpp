// The container view; twin of CContainerView.h.
#include "CContainerView.h"

#include <initializer_list>

#include "UError.h"
#include "UGraphics.h"
#include "UKeyboard.h"
#include "URegion.h"

namespace {

// A key (or button) held down and the child that took its press.
struct SHeldRecord {
    Uint16 code;
    // Not owned; ForgetView takes the records of a child out before the child goes.
    CView* view;
};

// A repeat travels through KeyDown with this mark in its modifiers.
const Uint16 kRepeatMark = 0x8000;
// The framework's command key, never set on this platform.
const Uint16 kCommandMod = 0x10;

// Adds {code, view} unless it is held already: auto-repeats of the system arrive as presses too.
void AddHeld(THdlObj*& ioHdl, Uint16& ioCount, Uint16 inCode, CView* inView)
{
    // Code and view are compared together, so two children may each hold the same code.
    for (Uint16 i = 0; i < ioCount; i++) {
        SHeldRecord r;
        UMemory::Read(ioHdl, i * sizeof(r), &r, sizeof(r));
        if (r.code == inCode && r.view == inView)
            return;
    }
    const SHeldRecord record = {inCode, inView};
    if (!ioHdl)
        ioHdl = UMemory::NewHandle(&record, sizeof(record));
    else
        UMemory::Append(ioHdl, &record, sizeof(record));
    // Counted only once the record is stored, so an exception on the way leaves the count matching
    // the data.
    ioCount++;
}

// Removes every record matching the test, handing each to inTaken (in order) after removal.
template <class TTest, class TTaken>
void RemoveHeld(THdlObj* inHdl, Uint16& ioCount, TTest inTest, TTaken inTaken)
{
    // After a removal the index stays, because the next record has moved into its place: taking B
    // from A, B, C at index 1 leaves C at index 1. The record is a copy and already out of the
    // list when inTaken runs, so the child called from there may itself cause records to be
    // dropped.
    Uint16 i = 0;
    while (i < ioCount) {
        SHeldRecord r;
        UMemory::Read(inHdl, i * sizeof(r), &r, sizeof(r));
        if (!inTest(r)) {
            i++;
            continue;
        }
        UMemory::Remove(inHdl, i * sizeof(r), sizeof(r));
        ioCount--;
        inTaken(r);
    }
}

} // namespace

CContainerView::CContainerView(CViewHandler* inHandler, const SRect& inBounds) : CView(inHandler, inBounds)
{
    mCanFocus = 1;
}

CContainerView::~CContainerView()
{
    // the children first: while they go they may still be named by the records
    DeleteAllViews();
    UMemory::Dispose(mKeyData);
    UMemory::Dispose(mMouseData);
    mKeyData = mMouseData = nullptr;
    mKeyDataCount = mMouseDataCount = 0;
}

// --- coordinates and hit testing

SPoint CContainerView::ToChildren(const SPoint& inPt) const
{
    // Children count from the container's top left corner: with bounds starting at 30, 10 the
    // point 50, 25 becomes 20, 15.
    return SPoint(inPt.x - mBounds.left, inPt.y - mBounds.top);
}

template <class TMsg>
TMsg CContainerView::ToChildren(const TMsg& inMsg) const
{
    // The copy leaves the caller's message in the container's own coordinates.
    TMsg msg = inMsg;
    msg.loc = ToChildren(inMsg.loc);
    return msg;
}

CView* CContainerView::ChildAt(const SPoint& inPt)
{
    // Items count from 1 and later ones are drawn over earlier ones, so the search runs backwards
    // to find the topmost. A disabled child is still found and shields what lies beneath it.
    for (Uint32 i = mViewList.mCount; i >= 1; i--) {
        CView* child = mViewList.GetItem(i);
        if (child->mIsVisible && child->IsPointWithin(inPt))
            return child;
    }
    return nullptr;
}

// --- drawing and sizing

void CContainerView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth)
{
    SRect update = inUpdate;
    update.Offset(-mBounds.left, -mBounds.top);
    SPoint origin;
    UGraphics::GetOrigin(inImage, origin);
    // With bounds at 30, 10 the clip moves by -30, -10 and the origin by 30, 10, so both are in
    // the children's coordinates.
    UGraphics::MoveClip(inImage, -mBounds.left, -mBounds.top);
    UGraphics::AddOrigin(inImage, mBounds.left, mBounds.top);
    TRegionObj* clip = nullptr;
    try {
        if (mViewList.mCount) {
            clip = URegion::New();
            // Each child's clip is cut from this saved region, not from the one left by the child
            // before it, which would shrink with every child.
            UGraphics::GetClip(inImage, clip);
            for (Uint32 i = 1; i <= mViewList.mCount; i++) {
                CView* child = mViewList.GetItem(i);
                SRect area;
                if (!child->mIsVisible || !update.GetIntersection(child->mBounds, area))
                    continue;
                UGraphics::IntersectClip(inImage, clip, child->mBounds);
                child->DrawInOwner(inImage, area, inDepth);
            }
        }
    } catch (...) {
        // The origin is put back before the exception goes on, or whatever the owner draws next
        // would be shifted.
        URegion::Dispose(clip);
        UGraphics::SetOrigin(inImage, origin);
        throw;
    }
    URegion::Dispose(clip);
    UGraphics::SetOrigin(inImage, origin);
}

bool CContainerView::SetBounds(const SRect& inBounds)
{
    // Taken before the base call replaces mBounds.
    const Int32 oldWidth = mBounds.GetWidth(), oldHeight = mBounds.GetHeight();
    if (!CView::SetBounds(inBounds))
        return false;
    const Int32 dw = mBounds.GetWidth() - oldWidth, dh = mBounds.GetHeight() - oldHeight;
    // A plain move needs no work on the children, whose bounds are relative to the container.
    // Growing from 100 x 50 to 120 x 50 passes 20 and 0 to each.
    if (dw == 0 && dh == 0)
        return true;
    for (Uint32 i = 1; i <= mViewList.mCount; i++)
        FollowHolderSize(mViewList.GetItem(i), dw, dh);
    return true;
}

// --- mouse

void CContainerView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    if (!mIsEnabled || (mState != viewState_Inactive && mState != viewState_Focus))
        return;
    const SMouseMsgData msg = ToChildren(inMsg);
    // A captured view takes the press even when the pointer is over another child.
    CView* target = mMouseCapturedView ? mMouseCapturedView : ChildAt(msg.loc);
    if (target != mMouseWithinView) {
        // The field is cleared before the call, so anything the old child triggers no longer finds
        // it as the view under the pointer.
        if (CView* old = mMouseWithinView) {
            mMouseWithinView = nullptr;
            old->MouseLeave(msg);
        }
        if (target) {
            target->MouseEnter(msg);
            mMouseWithinView = target;
        }
    }
    // A disabled child has had its enter but swallows the press; nothing behind it is asked.
    if (!target || !target->mIsEnabled)
        return;
    // The focus moves only while the container has it itself, and before the press is delivered,
    // so the child handles MouseDown already focused. A child that cannot take the focus leaves it
    // where it was.
    if (mState == viewState_Focus && target->mCanFocus && target != mFocusView) {
        if (mFocusView)
            mFocusView->ChangeState(viewState_Inactive);
        target->ChangeState(viewState_Focus);
        mFocusView = target;
    }
    // Recorded before the call, so that a release arriving or the child being removed during
    // MouseDown finds the record.
    AddHeld(mMouseData, mMouseDataCount, msg.button, target);
    try {
        target->MouseDown(msg);
    } catch (...) {
        // Matches this child as well as the button, so another child holding the same button keeps
        // its record.
        RemoveHeld(mMouseData, mMouseDataCount,
                   [&](const SHeldRecord& r) { return r.code == msg.button && r.view == target; },
                   [](const SHeldRecord&) {});
        throw;
    }
}

void CContainerView::MouseUp(const SMouseMsgData& inMsg)
{
    CView::MouseUp(inMsg);
    // Unlike MouseDown there is no test of the state: a container blocked in mid-press still
    // passes the release on, and no record is left behind.
    const SMouseMsgData msg = ToChildren(inMsg);
    // the release goes to the child that took the press, wherever the pointer is now
    RemoveHeld(mMouseData, mMouseDataCount, [&](const SHeldRecord& r) { return r.code == msg.button; },
               [&](const SHeldRecord& r) { r.view->MouseUp(msg); });
}

void CContainerView::MouseMove(const SMouseMsgData& inMsg)
{
    const SMouseMsgData msg = ToChildren(inMsg);
    CView* under = ChildAt(msg.loc);
    if (under == mMouseWithinView) {
        if (under)
            under->MouseMove(msg);
        return;
    }
    if (CView* old = mMouseWithinView) {
        mMouseWithinView = nullptr;
        old->MouseLeave(msg);
    }
    // During a capture no other child is entered; the captured view gets the moves instead, also
    // when the pointer is over no child at all.
    if (!under || (mMouseCapturedView && under != mMouseCapturedView)) {
        if (mMouseCapturedView)
            mMouseCapturedView->MouseMove(msg);
        return;
    }
    mMouseWithinView = under;
    under->MouseEnter(msg);
}

void CContainerView::MouseEnter(const SMouseMsgData& inMsg)
{
    CView::MouseEnter(inMsg);
    // The move finds the child under the pointer and enters it, as MouseLeave has left no child
    // recorded.
    MouseMove(inMsg);
}

void CContainerView::MouseLeave(const SMouseMsgData& inMsg)
{
    CView::MouseLeave(inMsg);
    if (CView* old = mMouseWithinView) {
        mMouseWithinView = nullptr;
        old->MouseLeave(ToChildren(inMsg));
    }
}

void CContainerView::MouseCaptureReleased()
{
    CView::MouseCaptureReleased();
    if (CView* captured = mMouseCapturedView) {
        // Cleared before the child is told, so a new capture it starts in response is not wiped
        // out afterwards.
        mMouseCapturedView = nullptr;
        captured->MouseCaptureReleased();
    }
}

void CContainerView::HandleCaptureMouse(CView* inView)
{
    // up first: the window tells the child that held the capture before this one is recorded
    if (mHandler)
        mHandler->HandleCaptureMouse(this);
    // Only the direct child is recorded; the handler above sees this container as the holder. Set
    // any earlier, the field would be cleared by the MouseCaptureReleased that the handler's call
    // can bring.
    mMouseCapturedView = inView;
}

void CContainerView::HandleReleaseMouse(CView* inView)
{
    // Only the current holder can let go. The field stays set here and is cleared in
    // MouseCaptureReleased.
    if (inView == mMouseCapturedView && mHandler)
        mHandler->HandleReleaseMouse(this);
}

// --- keys

bool CContainerView::KeyToChild(CView* inChild, const SKeyMsgData& inMsg, bool inRepeat)
{
    // A repeat adds no record, since the press before it has already made one if the child took
    // it.
    if (inRepeat)
        return inChild->KeyRepeat(inMsg);
    if (!inChild->KeyDown(inMsg))
        return false;
    AddHeld(mKeyData, mKeyDataCount, inMsg.keyCode, inChild);
    return true;
}

bool CContainerView::KeyDown(const SKeyMsgData& inMsg)
{
    if (!mIsEnabled || mState != viewState_Focus)
        return false;
    const bool repeat = inMsg.mods & kRepeatMark;
    // Tested before the focus view, so with tab navigation on the children do not get the tab key
    // through here. It returns false when neither walk finds a taker.
    if (mIsTabKeyNav && inMsg.keyChar == '\t') {
        // a first call that runs off the end clears the focus; the second starts again
        if (inMsg.mods & mod_Shift)
            return TabFocusPrev() || TabFocusPrev();
        return TabFocusNext() || TabFocusNext();
    }
    auto ready = [](CView* v) { return v && v->mIsVisible && v->mIsEnabled; };
    // A focus view that refuses the key lets it go on to the default or cancel view, so Return
    // still reaches the default button from a check box, which takes only the space key.
    if (ready(mFocusView) && KeyToChild(mFocusView, inMsg, repeat))
        return true;
    if (mDefaultView && (inMsg.keyCode == key_Enter || inMsg.keyCode == key_Return) && ready(mDefaultView))
        return KeyToChild(mDefaultView, inMsg, repeat);
    const bool isCancel = inMsg.keyCode == key_Escape || (inMsg.keyChar == '.' && (inMsg.mods & kCommandMod));
    if (mCancelView && isCancel && ready(mCancelView))
        return KeyToChild(mCancelView, inMsg, repeat);
    return false;
}

bool CContainerView::KeyRepeat(const SKeyMsgData& inMsg)
{
    // Marking a copy lets repeats share the routing of KeyDown, where the mark selects KeyRepeat
    // for the child.
    SKeyMsgData msg = inMsg;
    msg.mods |= kRepeatMark;
    return KeyDown(msg);
}

void CContainerView::KeyUp(const SKeyMsgData& inMsg)
{
    // The release goes to whichever children took the press, even if the focus has moved since.
    RemoveHeld(mKeyData, mKeyDataCount, [&](const SHeldRecord& r) { return r.code == inMsg.keyCode; },
               [&](const SHeldRecord& r) { r.view->KeyUp(inMsg); });
}

// --- focus and state

bool CContainerView::SetFocusView(CView* inView)
{
    // Null is allowed and clears the focus; false means nothing was changed.
    if (inView == mFocusView || (inView && !inView->mCanFocus))
        return false;
    // Without the focus the container only notes the view; ChangeState hands the focus on when the
    // container gets it.
    if (mState == viewState_Focus) {
        if (CView* old = mFocusView) {
            mFocusView = nullptr;
            old->ChangeState(viewState_Inactive);
        }
        if (inView)
            inView->ChangeState(viewState_Focus);
    }
    mFocusView = inView;
    return true;
}

bool CContainerView::ChangeState(Uint16 inState)
{
    const Uint16 old = mState;
    if (old == inState)
        return false;
    mState = Uint8(inState);
    if (inState == viewState_Focus) {
        // Children follow an inactive container already, but coming from another state, such as
        // blocked, they have to be brought back. The focus view is left out because it goes
        // straight to focus below.
        if (old != viewState_Inactive)
            for (Uint32 i = 1; i <= mViewList.mCount; i++)
                if (CView* child = mViewList.GetItem(i); child != mFocusView)
                    child->ChangeState(viewState_Inactive);
        if (mFocusView)
            mFocusView->ChangeState(viewState_Focus);
    } else if (old == viewState_Focus && inState == viewState_Inactive) {
        // The other children are inactive already. mFocusView is kept, so the same child gets the
        // focus back later.
        if (mFocusView)
            mFocusView->ChangeState(viewState_Inactive);
    } else {
        // The remaining changes, such as blocking or unblocking, reach every child.
        for (Uint32 i = 1; i <= mViewList.mCount; i++)
            mViewList.GetItem(i)->ChangeState(inState);
    }
    return true;
}

bool CContainerView::TabFocus(bool inForward)
{
    if (!mIsTabKeyNav || !mCanFocus || !mIsVisible || !mIsEnabled || mViewList.mCount == 0)
        return false;
    const Uint32 count = mViewList.mCount;
    // The walk begins at the focus view itself, not after it, so a nested container can first move
    // the focus among its own children.
    Uint32 i = mFocusView ? mViewList.GetItemIndex(mFocusView) : 0;
    if (i == 0)
        i = inForward ? 1 : count;
    // with no focus view the end child is asked, then the walk starts at that same end
    bool firstAsk = !mFocusView;
    // Going backwards from item 1 gives 0, which ends the loop. With no focus and three children
    // that all refuse, the forward order is 1, 1, 2, 3.
    while (i >= 1 && i <= count) {
        CView* candidate = mViewList.GetItem(i);
        if (inForward ? candidate->TabFocusNext() : candidate->TabFocusPrev()) {
            if (candidate != mFocusView) {
                if (mFocusView)
                    mFocusView->ChangeState(viewState_Inactive);
                mFocusView = candidate;
            }
            // a container's own walk focuses only its child: it enters the focus here, or keys stop at it
            if (mState == viewState_Focus)
                candidate->ChangeState(viewState_Focus);
            return true;
        }
        if (firstAsk) {
            firstAsk = false;
            continue;
        }
        i = inForward ? i + 1 : i - 1;
    }
    // Running off the end gives up the focus and returns false, which tells an outer container's
    // walk to go on to its next child.
    if (CView* old = mFocusView) {
        mFocusView = nullptr;
        old->ChangeState(viewState_Inactive);
    }
    return false;
}

bool CContainerView::TabFocusNext()
{
    return TabFocus(true);
}

bool CContainerView::TabFocusPrev()
{
    return TabFocus(false);
}

// Only looks for the view; unlike TabFocus it moves no focus.
CView* CContainerView::GetNextTabView()
{
    auto qualifies = [](CView* v) {
        return v->mCanFocus && v->mIsEnabled && v->mIsVisible
               && (v->mState == viewState_Inactive || v->mState == viewState_Focus);
    };
    const Uint32 count = mViewList.mCount;
    const Uint32 focus = mFocusView ? mViewList.GetItemIndex(mFocusView) : 0;
    // With four children and the focus on 2 the order is 3, 4, 1, 2; with no focus it is 1, 2, 3,
    // 4.
    for (Uint32 n = 1; n <= count; n++) {
        // from the child after the focus view round to the focus view itself
        CView* v = mViewList.GetItem((focus + n - 1) % count + 1);
        if (qualifies(v))
            return v;
    }
    return nullptr;
}

CView* CContainerView::GetPrevTabView()
{
    auto qualifies = [](CView* v) {
        return v->mCanFocus && v->mIsEnabled && v->mIsVisible
               && (v->mState == viewState_Inactive || v->mState == viewState_Focus);
    };
    const Uint32 count = mViewList.mCount;
    // Without a focus view the search starts as if from one past the end, so the last child comes
    // first.
    const Uint32 focus = mFocusView ? mViewList.GetItemIndex(mFocusView) : count + 1;
    // With four children and the focus on 2 the order is 1, 4, 3, 2. The added 2 * count keeps the
    // unsigned difference from passing below zero.
    for (Uint32 n = 1; n <= count; n++) {
        // from the child before the focus view round to the focus view itself
        CView* v = mViewList.GetItem((focus + 2 * count - n - 1) % count + 1);
        if (qualifies(v))
            return v;
    }
    return nullptr;
}

// --- drags

void CContainerView::DragEnter(const SDragMsgData& inMsg)
{
    CView::DragEnter(inMsg);
    // The drag may already be over a child when it comes in, and the move enters that child at
    // once.
    DragMove(inMsg);
}

void CContainerView::DragMove(const SDragMsgData& inMsg)
{
    CView::DragMove(inMsg);
    const SDragMsgData msg = ToChildren(inMsg);
    CView* under = ChildAt(msg.loc);
    if (under == mDragWithinView) {
        if (under)
            under->DragMove(msg);
        return;
    }
    if (CView* old = mDragWithinView) {
        mDragWithinView = nullptr;
        old->DragLeave(msg);
    }
    if (under) {
        under->DragEnter(msg);
        mDragWithinView = under;
    }
}

void CContainerView::DragLeave(const SDragMsgData& inMsg)
{
    CView::DragLeave(inMsg);
    if (CView* old = mDragWithinView) {
        mDragWithinView = nullptr;
        old->DragLeave(ToChildren(inMsg));
    }
}

bool CContainerView::Drop(const SDragMsgData& inMsg)
{
    // The drop goes to the child last entered by the drag, with no new hit test; with none it is
    // refused.
    return mDragWithinView && mDragWithinView->Drop(ToChildren(inMsg));
}

// --- the children's handler

void CContainerView::HandleInstall(CView* inView)
{
    CheckObject(inView)->SetVisible(false);
    // Only the focus view may be in the focus state, so a newcomer to a focused container starts
    // inactive. Any other state is passed on as it is, and a child added to a blocked container is
    // blocked too.
    inView->ChangeState(mState == viewState_Focus ? viewState_Inactive : mState);
    CMultiViewContainer::HandleInstall(inView);
}

void CContainerView::ForgetView(CView* inView)
{
    // One child can fill several of these roles, so the loop does not stop at the first match.
    for (CView** p : {&mFocusView, &mDefaultView, &mCancelView, &mMouseWithinView, &mDragWithinView,
                      &mMouseCapturedView})
        if (*p == inView)
            *p = nullptr;
    auto names = [&](const SHeldRecord& r) { return r.view == inView; };
    // The records go silently: the departing child gets no KeyUp or MouseUp for what it still
    // held.
    auto drop = [](const SHeldRecord&) {};
    RemoveHeld(mKeyData, mKeyDataCount, names, drop);
    RemoveHeld(mMouseData, mMouseDataCount, names, drop);
}

void CContainerView::HandleRemove(CView* inView)
{
    if (!inView)
        return;
    // also while destructing: a child going away is never named afterwards
    ForgetView(inView);
    CMultiViewContainer::HandleRemove(inView);
}

void CContainerView::HandleRefresh(CView*, const SRect& inRect)
{
    // The reverse of ToChildren: in a container at 30, 10 the child area 0, 0, 20, 10 becomes 30,
    // 10, 50, 20.
    SRect r = inRect;
    r.Offset(mBounds.left, mBounds.top);
    Refresh(r);
}

void CContainerView::HandleHit(CView* inView, const SHitMsgData& inHit)
{
    if (mHandler)
        mHandler->HandleHit(inView, inHit);
}

void CContainerView::HandleGetScreenDelta(CView*, Int32& outH, Int32& outV)
{
    GetScreenDelta(outH, outV);
    // Children count from the container's corner, so its left and top come on top of the
    // container's own delta.
    outH += mBounds.left;
    outV += mBounds.top;
}

TWindowObj* CContainerView::HandleGetOwningWindow()
{
    return GetOwningWindow();
}
