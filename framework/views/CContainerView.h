// A view holding child views in its own space: drawing, event routing, keyboard focus, default
// and cancel views, and sizing (twin: CContainerView.cpp).
#pragma once

#include "CViewContainer.h"

struct THdlObj;

class CContainerView : public CView, public CMultiViewContainer {
public:
    // Empty, focusable, with Tab navigation; installed in the handler and hidden.
    CContainerView(CViewHandler* inHandler, const SRect& inBounds);
    ~CContainerView() override;

    // --- as a view
    bool SetBounds(const SRect& inBounds) override;
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseDown(const SMouseMsgData& inMsg) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    void MouseEnter(const SMouseMsgData& inMsg) override;
    void MouseMove(const SMouseMsgData& inMsg) override;
    void MouseLeave(const SMouseMsgData& inMsg) override;
    void MouseCaptureReleased() override;
    bool KeyDown(const SKeyMsgData& inMsg) override;
    void KeyUp(const SKeyMsgData& inMsg) override;
    bool KeyRepeat(const SKeyMsgData& inMsg) override;
    void DragEnter(const SDragMsgData& inMsg) override;
    void DragMove(const SDragMsgData& inMsg) override;
    void DragLeave(const SDragMsgData& inMsg) override;
    bool Drop(const SDragMsgData& inMsg) override;
    bool ChangeState(Uint16 inState) override;
    bool TabFocusNext() override;
    bool TabFocusPrev() override;

    // --- as the children's handler
    void HandleInstall(CView* inView) override;
    void HandleRemove(CView* inView) override;
    void HandleRefresh(CView* inView, const SRect& inRect) override;
    void HandleHit(CView* inView, const SHitMsgData& inHit) override;
    void HandleGetScreenDelta(CView* inView, Int32& outH, Int32& outV) override;
    void HandleCaptureMouse(CView* inView) override;
    void HandleReleaseMouse(CView* inView) override;
    TWindowObj* HandleGetOwningWindow() override;

    // False when the view already has the focus or cannot take it.
    virtual bool SetFocusView(CView* inView);
    // The child Tab (Shift-Tab) would focus next, or null; nothing changes.
    virtual CView* GetNextTabView();
    virtual CView* GetPrevTabView();

    CView* mFocusView = nullptr;
    CView* mDefaultView = nullptr;       // takes Return and keypad Enter
    CView* mCancelView = nullptr;        // takes Escape
    CView* mMouseWithinView = nullptr;
    CView* mDragWithinView = nullptr;
    CView* mMouseCapturedView = nullptr;
    // Records {key or button, view}: the child that took each key or button still held.
    THdlObj* mKeyData = nullptr;
    THdlObj* mMouseData = nullptr;
    Uint16 mKeyDataCount = 0;
    Uint16 mMouseDataCount = 0;
    Uint8 mIsTabKeyNav : 1 = 1;

private:
    // A point or rectangle of this view's handler space in the children's space.
    SPoint ToChildren(const SPoint& inPt) const;
    template <class TMsg> TMsg ToChildren(const TMsg& inMsg) const;
    CView* ChildAt(const SPoint& inPt);
    bool KeyToChild(CView* inChild, const SKeyMsgData& inMsg, bool inRepeat);
    bool TabFocus(bool inForward);
    void ForgetView(CView* inView);
};
