// The view base and the handler interface's defaults; twin of CView.h.
#include "CView.h"

#include <cstring>

#include "UApplication.h"
#include "UDragAndDrop.h"
#include "UError.h"
#include "UGraphics.h"
#include "URegion.h"
#include "UTooltip.h"

// --- handler defaults

void CViewHandler::HandleInstall(CView*) {}
// Called from both the view's destructor and SetHandler. In the destructor any derived part of the
// view is already gone, so an override can rely only on the CView part there.
void CViewHandler::HandleRemove(CView*) {}
void CViewHandler::HandleSetBounds(CView*, const SRect&) {}
void CViewHandler::HandleRefresh(CView*, const SRect&) {}
void CViewHandler::HandleSetVisible(CView*, bool) {}
void CViewHandler::HandleHit(CView*, const SHitMsgData&) {}
void CViewHandler::HandleMakeRectVisible(const SRect&, Uint16) {}
void CViewHandler::HandleCaptureMouse(CView*) {}
void CViewHandler::HandleReleaseMouse(CView*) {}

void CViewHandler::HandleGetScreenDelta(CView*, Int32& outH, Int32& outV)
{
    outH = outV = 0;
}

bool CViewHandler::HandleGetVisibleRect(CView* inView, SRect& outRect)
{
    // Without a holder that clips, the whole bounds are given with false, the same answer
    // CView::GetVisibleRect gives when it has no handler.
    outRect = inView->mBounds;
    return false;
}

TWindowObj* CViewHandler::HandleGetOwningWindow()
{
    return nullptr;
}

// --- construction and destruction

CView::CView(CViewHandler* inHandler, const SRect& inBounds)
    : mHandler(nullptr), mBounds(inBounds), mID(0), mCommandID(0), mTooltipMsg1(nullptr), mTooltipMsg2(nullptr),
      mSizing(0), mState(viewState_Hidden), mIsLeftMouseBtnDown(0), mIsRightMouseBtnDown(0),
      mIsMiddleMouseBtnDown(0), mIsMouseWithin(0), mIsDragWithin(0), mIsDragHilited(0), mIsVisible(0),
      mIsEnabled(1), mCanFocus(0), mHasChanged(0), mHasMouseCapture(0), mDrawFailed(0), mDrawFailureShown(0)
{
    // the handler acts on the view while it is only a CView, and before it knows its handler
    if (inHandler) {
        inHandler->HandleInstall(this);
        // Set only after the install has returned, so a SetBounds or Refresh made from within
        // HandleInstall finds no handler and sends nothing back to it.
        mHandler = inHandler;
    }
}

CView::~CView()
{
    // Goes first, because a timer message still queued would reach TimerHandler with a pointer to
    // a destroyed view.
    UApplication::FlushMessages(TimerHandler, this);
    if (mHandler) {
        // The capture is given back while the handler still has the view installed; after
        // HandleRemove it may no longer know it.
        if (mHasMouseCapture)
            mHandler->HandleReleaseMouse(this);
        mHandler->HandleRemove(this);
    }
    UMemory::Dispose(mTooltipMsg1);
    UMemory::Dispose(mTooltipMsg2);
}

// Swaps the handler in two halves, with mHandler null between them. If HandleInstall throws, the
// view is left without a handler rather than with the old one. Setting the present handler again
// does nothing, so there is no second install.
void CView::SetHandler(CViewHandler* inHandler)
{
    if (inHandler == mHandler)
        return;
    if (mHandler) {
        // Must come before the handler is cleared, since Refresh does nothing without one and the
        // area the view leaves would not be redrawn.
        Refresh(mBounds);
        mHandler->HandleRemove(this);
        mHandler = nullptr;
    }
    if (inHandler) {
        inHandler->HandleInstall(this);
        mHandler = inHandler;
        Refresh(mBounds);
    }
}

// --- bounds, visibility and state

SRect BoundsFollowingHolder(const CView* inView, Int32 inDeltaWidth, Int32 inDeltaHeight)
{
    // Each sizing bit moves one edge by the holder's change. With left 10, right 50 and a holder
    // 20 wider, the right bit alone gives 10 to 70, so the view grows; left and right together
    // give 30 to 70, so it moves at the same width; neither bit leaves it in place.
    SRect r = inView->mBounds;
    if (inView->mSizing & sizing_MoveLeft)
        r.left += inDeltaWidth;
    if (inView->mSizing & sizing_MoveRight)
        r.right += inDeltaWidth;
    if (inView->mSizing & sizing_MoveTop)
        r.top += inDeltaHeight;
    if (inView->mSizing & sizing_MoveBottom)
        r.bottom += inDeltaHeight;
    return r;
}

void FollowHolderSize(CView* inView, Int32 inDeltaWidth, Int32 inDeltaHeight)
{
    // A null view is accepted, and one without sizing bits is left alone.
    if (inView && inView->mSizing)
        inView->SetBounds(BoundsFollowingHolder(inView, inDeltaWidth, inDeltaHeight));
}

// Returns true only when the bounds really changed; equal bounds reach neither handler call. If
// the handler throws, the old bounds are put back before the error goes on.
bool CView::SetBounds(const SRect& inBounds)
{
    if (inBounds == mBounds)
        return false;
    const SRect old = mBounds;
    SRect both = old;
    both |= inBounds;
    // Stored before the handler is called, so that a handler reading mBounds sees the new bounds
    // in both calls.
    mBounds = inBounds;
    try {
        // the union: what a shrinking or moving view uncovers is redrawn too
        if (mHandler && mIsVisible && mState != viewState_Hidden && !both.IsEmpty())
            mHandler->HandleRefresh(this, both);
        if (mHandler)
            mHandler->HandleSetBounds(this, inBounds);
    } catch (...) {
        mBounds = old;
        throw;
    }
    return true;
}

bool CView::SetVisible(bool inVisible)
{
    if (bool(mIsVisible) == inVisible)
        return false;
    const bool old = mIsVisible;
    // visible for the moment, so that hiding refreshes the area too
    mIsVisible = true;
    try {
        // Refresh tests mIsVisible, which is why the flag is raised above. A view whose state is
        // hidden still asks for no redraw here.
        Refresh(mBounds);
        if (mHandler)
            mHandler->HandleSetVisible(this, inVisible);
    } catch (...) {
        mIsVisible = old;
        throw;
    }
    // The final value is set only once the handler has accepted the change; until then the handler
    // sees the view as visible, even when it is being hidden.
    mIsVisible = inVisible;
    return true;
}

bool CView::SetEnable(bool inEnable)
{
    if (bool(mIsEnabled) == inEnable)
        return false;
    mIsEnabled = inEnable;
    return true;
}

void CView::SetCanFocus(bool inCanFocus)
{
    mCanFocus = inCanFocus;
}

bool CView::ChangeState(Uint16 inState)
{
    if (mState == inState)
        return false;
    mState = Uint8(inState);
    // A hidden or blocked view must not keep the mouse for a tooltip that is waiting or on screen.
    if (inState == viewState_Hidden || inState == viewState_Blocked)
        ReleaseTooltipCapture();
    return true;
}

void CView::SetHasChanged(bool inChanged)
{
    mHasChanged = inChanged;
}

bool CView::IsPointWithin(const SPoint& inPt)
{
    return mBounds.IsPointWithin(inPt);
}

void CView::GetRegion(TRegionObj* outRegion)
{
    URegion::SetRect(outRegion, mBounds);
}

void CView::Refresh(const SRect& inRect)
{
    // changed content is worth another try
    mDrawFailed = 0;
    // A redraw needs a handler, the visible flag and a state other than hidden. A new view starts
    // with the flag off and the state hidden, so both must change before anything is asked for.
    if (!mHandler || !mIsVisible || mState == viewState_Hidden)
        return;
    SRect r = inRect;
    // Cut down to the view's own bounds; a rectangle wholly outside them becomes empty and is
    // dropped.
    r.Constrain(mBounds);
    if (!r.IsEmpty())
        mHandler->HandleRefresh(this, r);
}

// --- drawing and sizes

void CView::Draw(TImageObj*, const SRect&, Uint32) {}

namespace {

// A view's first failure to draw on its way out of the tree: the views around it pass it on
// without taking it for their own.
struct SViewDrawFailure : SError {
    explicit SViewDrawFailure(const SError& inError) : SError(inError) {}
};

} // namespace

// Draws the view, or a placeholder once drawing has failed. The first failure is thrown to the
// caller; later draws go straight to the placeholder until Refresh clears mDrawFailed. If the next
// try fails as well, mDrawFailureShown is still set, so the placeholder is drawn and nothing is
// thrown. Errors that are not SError pass through unmarked.
void CView::DrawInOwner(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth)
{
    if (!mDrawFailed) {
        try {
            Draw(inImage, inUpdate, inDepth);
            return;
        } catch (const SViewDrawFailure&) {
            // Comes from a view drawn inside this one, which has already marked itself. This
            // handler must stand before the SError one, its base class, or the outer view would be
            // marked as failed too.
            throw;
        } catch (const SError& inError) {
            mDrawFailed = 1;
            if (!mDrawFailureShown) {
                mDrawFailureShown = 1;
                throw SViewDrawFailure(inError);
            }
        }
    }
    UGraphics::DrawMissingPicture(inImage, mBounds);
}

void CView::GetFullSize(Uint32& outWidth, Uint32& outHeight)
{
    outWidth = GetFullWidth();
    outHeight = GetFullHeight();
}

// The base answer is the present height, so SetFullHeight leaves the bounds as they are unless a
// derived class reports another size.
Uint32 CView::GetFullHeight()
{
    return mBounds.GetHeight();
}

Uint32 CView::GetFullWidth()
{
    return mBounds.GetWidth();
}

void CView::SetFullSize()
{
    Uint32 w, h;
    GetFullSize(w, h);
    // The top left corner stays fixed and only the right and bottom edges move.
    SetBounds(SRect(mBounds.left, mBounds.top, mBounds.left + Int32(w), mBounds.top + Int32(h)));
}

void CView::SetFullHeight()
{
    SetBounds(SRect(mBounds.left, mBounds.top, mBounds.right, mBounds.top + Int32(GetFullHeight())));
}

void CView::SetFullWidth()
{
    SetBounds(SRect(mBounds.left, mBounds.top, mBounds.left + Int32(GetFullWidth()), mBounds.bottom));
}

// --- mouse and tooltips

void CView::ReleaseTooltipCapture()
{
    const Uint16 tip = UTooltip::GetState();
    // Other tooltip states leave the capture alone, as it may be held for something else, such as
    // a drag of the mouse begun by a derived view.
    if (tip == tooltipState_Waiting || tip == tooltipState_Shown)
        ReleaseMouse();
}

void CView::MouseDown(const SMouseMsgData& inMsg)
{
    switch (inMsg.button) {
        case mouseButton_Left: mIsLeftMouseBtnDown = 1; break;
        case mouseButton_Right: mIsRightMouseBtnDown = 1; break;
        case mouseButton_Middle: mIsMiddleMouseBtnDown = 1; break;
    }
}

void CView::MouseUp(const SMouseMsgData& inMsg)
{
    switch (inMsg.button) {
        case mouseButton_Left: mIsLeftMouseBtnDown = 0; break;
        case mouseButton_Right: mIsRightMouseBtnDown = 0; break;
        case mouseButton_Middle: mIsMiddleMouseBtnDown = 0; break;
    }
    ReleaseTooltipCapture();
}

void CView::MouseEnter(const SMouseMsgData& inMsg)
{
    mIsMouseWithin = 1;
    if (!UTooltip::IsEnabled())
        return;
    // with Control held only the alternative text is shown, never the first instead
    TPtrObj* text = (inMsg.mods & mod_Control) ? mTooltipMsg2 : mTooltipMsg1;
    if (text) {
        // With the mouse captured, the view can go on receiving moves outside its bounds, which is
        // what MouseMove tests for to end the tooltip.
        CaptureMouse();
        UTooltip::Activate(this, static_cast<const Uint8*>(text));
    }
}

void CView::MouseMove(const SMouseMsgData& inMsg)
{
    if (!mBounds.IsPointWithin(inMsg.loc))
        ReleaseTooltipCapture();
}

void CView::MouseLeave(const SMouseMsgData&)
{
    mIsMouseWithin = 0;
    const Uint16 tip = UTooltip::GetState();
    if (tip == tooltipState_Waiting || tip == tooltipState_Shown) {
        UTooltip::Hide();
        ReleaseMouse();
    }
}

void CView::MouseCaptureReleased()
{
    const Uint16 tip = UTooltip::GetState();
    if (tip == tooltipState_Waiting || tip == tooltipState_Shown)
        UTooltip::Hide();
}

void CView::CaptureMouse()
{
    if (mHandler)
        mHandler->HandleCaptureMouse(this);
    // Set after the handler returns, so a capture that throws is not recorded. The destructor
    // relies on this flag to know whether to release.
    mHasMouseCapture = 1;
}

void CView::ReleaseMouse()
{
    if (mHandler)
        mHandler->HandleReleaseMouse(this);
    mHasMouseCapture = 0;
}

void CView::SetTooltipMsg(const Uint8* inMsg, const Uint8* inAltMsg)
{
    auto copy = [](const Uint8* inText) -> TPtrObj* {
        // The first byte is the text's length, so a text of 4 characters is copied as 5 bytes.
        // Null or empty text becomes a null pointer, which MouseEnter takes as no tooltip.
        return inText && inText[0] ? UMemory::New(inText, inText[0] + 1) : nullptr;
    };
    // Both copies are made before the old texts are disposed of. If the second fails, the first is
    // freed and the view keeps its former texts; it also lets a caller pass in a text the view
    // itself holds.
    TPtrObj* first = copy(inMsg);
    TPtrObj* second;
    try {
        second = copy(inAltMsg);
    } catch (...) {
        UMemory::Dispose(first);
        throw;
    }
    UMemory::Dispose(mTooltipMsg1);
    UMemory::Dispose(mTooltipMsg2);
    mTooltipMsg1 = first;
    mTooltipMsg2 = second;
}

// --- keys, drags and timers

bool CView::KeyDown(const SKeyMsgData&)
{
    return false;
}

void CView::KeyUp(const SKeyMsgData&) {}

bool CView::KeyRepeat(const SKeyMsgData&)
{
    return false;
}

bool CView::IsSelfDrag(TDragObj*)
{
    return false;
}

void CView::DragEnter(const SDragMsgData& inMsg)
{
    // The base view refuses drags: it sets no action on entry and on each move, and Drop returns
    // false. A derived view that accepts them has to override all three.
    UDragAndDrop::SetDragAction(inMsg.drag, dragAction_None);
    mIsDragWithin = 1;
}

void CView::DragMove(const SDragMsgData& inMsg)
{
    UDragAndDrop::SetDragAction(inMsg.drag, dragAction_None);
}

void CView::DragLeave(const SDragMsgData&)
{
    mIsDragWithin = 0;
}

bool CView::Drop(const SDragMsgData&)
{
    return false;
}

void CView::Timer(TTimerObj*) {}

void CView::TimerHandler(void* inContext, void* inObject, Uint32, const void*, Uint32)
{
    // The context must be the CView pointer itself, because it passes through void*; a pointer to
    // another base of a derived class would be misread. The destructor flushes with the same
    // handler and context.
    static_cast<CView*>(inContext)->Timer(static_cast<TTimerObj*>(inObject));
}

// --- focus

bool CView::TabFocusNext()
{
    // True means the view took the focus and the search can stop. A focused view gives it up and
    // returns false, so the caller goes on to the next one. Views in other states return false
    // unchanged.
    if (!mCanFocus || !mIsVisible || !mIsEnabled)
        return false;
    if (mState == viewState_Inactive) {
        ChangeState(viewState_Focus);
        return true;
    }
    if (mState == viewState_Focus)
        ChangeState(viewState_Inactive);
    return false;
}

bool CView::TabFocusPrev()
{
    // A single view has only one stop, so both directions act alike. The qualified call runs the
    // base version even where a derived class overrides TabFocusNext.
    return CView::TabFocusNext();
}

// --- hits and questions to the handler

void CView::Hit(Uint32 inType, Uint32 inPart, Uint32 inParam, const void* inData, Uint32 inDataSize)
{
    if (!mHandler)
        return;
    // Checked before the size is narrowed to 16 bits and before the copy, which relies on the data
    // fitting the fixed buffer in the message.
    if (inDataSize > kMaxHitData) {
        DebugBreak("CView - hit data cannot exceed 256 bytes");
        __Fail(kErrBadArgument);
    }
    SHitMsgData hit;
    hit.view = this;
    hit.id = mID;
    hit.cmd = mCommandID;
    hit.type = inType;
    hit.part = inPart;
    hit.param = inParam;
    hit.dataSize = Uint16(inDataSize);
    if (inData && inDataSize)
        std::memcpy(hit.data, inData, inDataSize);
    // The message lives on this stack frame, so a handler that needs it after returning must copy
    // it.
    mHandler->HandleHit(this, hit);
}

void CView::GetScreenDelta(Int32& outH, Int32& outV)
{
    // Zeroed first, so the caller gets defined values when there is no handler.
    outH = outV = 0;
    if (mHandler)
        mHandler->HandleGetScreenDelta(this, outH, outV);
}

bool CView::GetVisibleRect(SRect& outRect)
{
    if (mHandler)
        return mHandler->HandleGetVisibleRect(this, outRect);
    outRect = mBounds;
    return false;
}

void CView::MakeRectVisible(const SRect& inRect, Uint16 inAlign)
{
    if (mHandler)
        mHandler->HandleMakeRectVisible(inRect, inAlign);
}

TWindowObj* CView::GetOwningWindow()
{
    return mHandler ? mHandler->HandleGetOwningWindow() : nullptr;
}
