// The base of every view and the interface through which a view talks to its owner (twin: CView.cpp).
#pragma once

#include <cstddef>

#include "GrafTypes.h"
#include "UMemory.h"
#include "UWindow.h"

struct TImageObj;
struct TRegionObj;
struct TTimerObj;
struct TDragObj;
class CView;

// The window's state passed down the view tree; a container gives 4 only to its focus view.
enum {
    viewState_Hidden   = 1,    // refresh requests are ignored
    viewState_Blocked  = 2,    // behind a visible modal window
    viewState_Inactive = 3,
    viewState_Focus    = 4
};

// How a view follows its container's size change (dw, dh); with both move bits of an axis it
// moves, with the right or bottom bit alone it stretches.
enum {
    sizing_MoveLeft   = 0x01,
    sizing_MoveTop    = 0x02,
    sizing_MoveRight  = 0x04,
    sizing_MoveBottom = 0x08,
    sizing_FullHeight = 0x10,
    sizing_FullWidth  = 0x20
};

enum {
    hitType_Activate    = 1,
    hitType_AltActivate = 2,
    hitType_Change      = 3,
    hitType_Drop        = 4,
    hitType_Close       = 20     // the window's close box
};

// Hit data beyond this fails; the window's message carries at most this much.
const Uint16 kMaxHitData = 256;

// One user action; it climbs the handler chain unchanged. A copy is the header (up to data)
// plus dataSize bytes.
struct SHitMsgData {
    // The view that reported it, good only during the call that hands the record over: the
    // view may be deleted while its hit waits in a queue, so receivers dispatch by id. A window
    // reading a hit gives null for a view no longer in its tree.
    CView* view;
    Uint32 id;         // that view's mID
    Uint32 cmd;        // that view's mCommandID
    Uint32 type;       // hitType_...
    Uint32 part;       // view-specific
    Uint32 param;      // view-specific
    Uint16 dataSize;
    Uint8 data[kMaxHitData];
};

// 26 bytes: the part of a hit record before its data.
const Uint32 kHitHeaderSize = offsetof(SHitMsgData, data);

// The owner of views. A view calls only these; each owner decides what they mean.
class CViewHandler {
public:
    virtual void HandleInstall(CView* inView);
    virtual void HandleRemove(CView* inView);
    virtual void HandleSetBounds(CView* inView, const SRect& inNewBounds);
    virtual void HandleRefresh(CView* inView, const SRect& inRect);
    virtual void HandleSetVisible(CView* inView, bool inVisible);
    virtual void HandleHit(CView* inView, const SHitMsgData& inHit);
    virtual void HandleGetScreenDelta(CView* inView, Int32& outH, Int32& outV);
    // The default: the view's bounds and false.
    virtual bool HandleGetVisibleRect(CView* inView, SRect& outRect);
    virtual void HandleMakeRectVisible(const SRect& inRect, Uint16 inAlign);
    virtual void HandleCaptureMouse(CView* inView);
    virtual void HandleReleaseMouse(CView* inView);
    virtual TWindowObj* HandleGetOwningWindow();

protected:
    // Handlers are never deleted through this interface.
    ~CViewHandler() = default;
};

class CView {
public:
    // Installs itself in the handler (which may hide it and set its state); starts hidden.
    CView(CViewHandler* inHandler, const SRect& inBounds);
    virtual ~CView();
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    virtual void SetHandler(CViewHandler* inHandler);
    // Each returns false when nothing changed.
    virtual bool SetBounds(const SRect& inBounds);
    virtual bool SetVisible(bool inVisible);
    virtual bool SetEnable(bool inEnable);
    virtual void SetCanFocus(bool inCanFocus);
    // The update rectangle is in the handler's space; depth is the window's colour depth.
    virtual void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth);
    // How an owner draws the view. A view that failed to draw shows the missing-picture mark
    // over its bounds until it refreshes itself; only its first failure reaches the caller.
    void DrawInOwner(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth);
    virtual void MouseDown(const SMouseMsgData& inMsg);
    virtual void MouseUp(const SMouseMsgData& inMsg);
    virtual void MouseEnter(const SMouseMsgData& inMsg);
    virtual void MouseMove(const SMouseMsgData& inMsg);
    virtual void MouseLeave(const SMouseMsgData& inMsg);
    virtual void MouseCaptureReleased();
    // True when the key was taken.
    virtual bool KeyDown(const SKeyMsgData& inMsg);
    virtual void KeyUp(const SKeyMsgData& inMsg);
    virtual bool KeyRepeat(const SKeyMsgData& inMsg);
    virtual bool IsSelfDrag(TDragObj* inDrag);
    virtual void DragEnter(const SDragMsgData& inMsg);
    virtual void DragMove(const SDragMsgData& inMsg);
    virtual void DragLeave(const SDragMsgData& inMsg);
    virtual bool Drop(const SDragMsgData& inMsg);
    virtual void Timer(TTimerObj* inTimer);
    virtual void GetFullSize(Uint32& outWidth, Uint32& outHeight);
    virtual Uint32 GetFullHeight();
    virtual Uint32 GetFullWidth();
    virtual bool ChangeState(Uint16 inState);
    // True when the view took the focus; a view holding it gives it up and answers false.
    virtual bool TabFocusNext();
    virtual bool TabFocusPrev();
    virtual void SetHasChanged(bool inChanged);
    virtual bool IsPointWithin(const SPoint& inPt);
    virtual void GetRegion(TRegionObj* outRegion);

    // Reports a user action to the handler; more than kMaxHitData bytes fails (1,2).
    void Hit(Uint32 inType, Uint32 inPart = 0, Uint32 inParam = 0, const void* inData = nullptr,
             Uint32 inDataSize = 0);
    void CaptureMouse();
    void ReleaseMouse();
    void SetFullSize();
    void SetFullHeight();
    void SetFullWidth();
    // From the view's bounds space to screen coordinates.
    void GetScreenDelta(Int32& outH, Int32& outV);
    // Align holds SRect::Align bits, plus 0x200 to scroll only when not already fully visible.
    void MakeRectVisible(const SRect& inRect, Uint16 inAlign);
    // Private copies of length-prefixed texts; null or empty clears. The second shows while
    // Control is held.
    void SetTooltipMsg(const Uint8* inMsg, const Uint8* inAltMsg = nullptr);
    TWindowObj* GetOwningWindow();

    CViewHandler* mHandler;
    SRect mBounds;
    Uint32 mID;
    Uint32 mCommandID;
    TPtrObj* mTooltipMsg1;
    TPtrObj* mTooltipMsg2;
    Uint8 mSizing;
    Uint8 mState;
    Uint8 mIsLeftMouseBtnDown : 1;
    Uint8 mIsRightMouseBtnDown : 1;
    Uint8 mIsMiddleMouseBtnDown : 1;
    Uint8 mIsMouseWithin : 1;
    Uint8 mIsDragWithin : 1;
    Uint8 mIsDragHilited : 1;
    Uint8 mIsVisible : 1;
    Uint8 mIsEnabled : 1;
    Uint8 mCanFocus : 1;
    Uint8 mHasChanged : 1;
    Uint8 mHasMouseCapture : 1;
    Uint8 mDrawFailed : 1;         // drawn as the missing-picture mark
    Uint8 mDrawFailureShown : 1;   // a failure to draw has been reported once

protected:
    // Asks the handler to redraw the part of the view within the rectangle (handler space).
    virtual void Refresh(const SRect& inRect);
    bool GetVisibleRect(SRect& outRect);
    // For view timers: the context is the view, the object the timer.
    static void TimerHandler(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize);

private:
    void ReleaseTooltipCapture();
};

// The view's bounds with the edges that its sizing bits name moved by its holder's change in
// size; FollowHolderSize sets them.
SRect BoundsFollowingHolder(const CView* inView, Int32 inDeltaWidth, Int32 inDeltaHeight);
void FollowHolderSize(CView* inView, Int32 inDeltaWidth, Int32 inDeltaHeight);
