// The base of every window: one native window holding one view, its messages turned into
// virtual calls, its hits routed to the application or a modal loop; and the list of every
// live window (twin: CWindow.cpp).
#pragma once

#include "CPtrList.h"
#include "CViewContainer.h"

// The close box arrives as a hit of type hitType_Close with this id and command.
const Uint32 kWindowCloseHitID = 'wind';

class CWindow : public CSingleViewContainer {
public:
    // Content bounds in screen coordinates; the window starts hidden and joins gWindowList.
    CWindow(const SRect& inBounds, Uint16 inLayer, Uint16 inOptions, Uint16 inStyle);
    ~CWindow() override;

    // --- as the handler of its view
    // Null deletes the view held (SetView(nullptr)).
    void HandleInstall(CView* inView) override;
    void HandleRemove(CView* inView) override;
    void HandleRefresh(CView* inView, const SRect& inRect) override;
    void HandleHit(CView* inView, const SHitMsgData& inHit) override;
    void HandleGetScreenDelta(CView* inView, Int32& outH, Int32& outV) override;
    void HandleCaptureMouse(CView* inView) override;
    void HandleReleaseMouse(CView* inView) override;
    TWindowObj* HandleGetOwningWindow() override;

    // --- the window's own events
    // Content bounds in screen coordinates; the view follows at (0, 0, width, height).
    virtual void SetBounds(const SRect& inBounds);
    virtual void Draw(const SRect& inArea);
    virtual void MouseDown(const SMouseMsgData& inMsg);
    virtual void MouseUp(const SMouseMsgData& inMsg);
    virtual void MouseEnter(const SMouseMsgData& inMsg);
    virtual void MouseMove(const SMouseMsgData& inMsg);
    virtual void MouseLeave(const SMouseMsgData& inMsg);
    virtual void MouseCaptureReleased();
    virtual void KeyDown(const SKeyMsgData& inMsg);
    virtual void KeyUp(const SKeyMsgData& inMsg);
    virtual void KeyRepeat(const SKeyMsgData& inMsg);
    virtual void DragEnter(const SDragMsgData& inMsg);
    virtual void DragMove(const SDragMsgData& inMsg);
    virtual void DragLeave(const SDragMsgData& inMsg);
    // Accepts the drop exactly when the view takes it.
    virtual bool Drop(const SDragMsgData& inMsg);
    virtual void UserClose(const SMouseMsgData& inMsg);
    virtual void UserZoom(const SMouseMsgData& inMsg);
    virtual void BoundsChanged();
    virtual void StateChanged();
    // Queued for a modal loop once ProcessModal has run; else posted to the application.
    virtual void Hit(const SHitMsgData& inHit);
    virtual void HandleMessage(void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize);

    // Context: the window.
    static void MessageHandler(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize);
    // The receiver of msg_WindowHit (context: the window); the application object installs it.
    static void SetWindowHitHandler(TMessageProc inProc);
    static TMessageProc GetWindowHitHandler();

    // Marks the window modal and runs the program, one system message at a time, until a hit
    // is queued; once the application quits, fails with a silent error instead
    // (UApplication::IsQuitting).
    void ProcessModal();
    // Takes the oldest queued hit with at most inMaxData data bytes; false when none.
    bool GetHit(SHitMsgData& outHit, Uint32 inMaxData);
    // A hit record of this window as a message carries it, believed only as far as the message
    // goes; false when too short for a hit. As with GetHit, a view gone from the tree is null.
    bool ReadHit(const void* inData, Uint32 inDataSize, SHitMsgData& outHit);
    // Takes the oldest queued hit; 0 when none.
    Uint32 GetHitID();
    // Moves only when the placement changes the bounds.
    void SetAutoBounds(Uint16 inPosition, Uint16 inScreen);
    void SetLocation(const SPoint& inTopLeft);
    // Never moved outside the usable screen, with snapping on or off, for its whole life.
    void MakeKeepOnScreenWin();
    static CWindow* GetFront(Uint16 inLayer);

    CLinkedList mHitQueue;
    TWindowObj* mWindow;
    Uint16 mType;          // for the owner's use
    Uint8 mIsModal : 1;

private:
    void FreeHits();
    void ForgetGoneView(SHitMsgData& ioHit);
};

// Every live window, in order of creation.
class CWindowList : public CPtrList<CWindow> {
public:
    CWindowList() = default;
    ~CWindowList();
    void AddWindow(CWindow* inWindow);       // null ignored
    void RemoveWindow(CWindow* inWindow);    // null ignored
    // Deletes the first window until none is left.
    void ClearWindowList();
};

extern CWindowList gWindowList;
