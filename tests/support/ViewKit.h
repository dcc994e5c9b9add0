// Shared by the view tests: a view and a handler that write what reaches them into a log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CContainerView.h"
#include "UGraphics.h"

// Several views can write into one log, which then shows the order of events across views as well.
typedef std::vector<std::string> TLog;

// Starts with a blank so it can follow an event's name directly: the point 3,4 after "down" gives
// "down 3,4".
inline std::string At(const SPoint& inPt)
{
    return " " + std::to_string(inPt.x) + "," + std::to_string(inPt.y);
}

// The order is left, top, right, bottom, so the last two numbers are edges and not a width and
// height.
inline std::string RectText(const SRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
           + std::to_string(r.bottom);
}

// Logs every event as "name event [details]"; fills its bounds with its colour when drawn.
class CLogView : public CView {
public:
    // The name is copied, but the log is kept by reference and must outlive the view.
    CLogView(CViewHandler* inHandler, const SRect& inBounds, const char* inName, TLog& ioLog)
        : CView(inHandler, inBounds), mName(inName), mLog(ioLog)
    {
    }

    // Fills the whole bounds but logs the update rectangle, so a test can see which part was asked
    // for.
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32) override
    {
        UGraphics::SetInkColor(inImage, mColor);
        UGraphics::FillRect(inImage, mBounds);
        Note("draw " + RectText(inUpdate));
    }
    // In the mouse events CView acts first and the line is written afterwards, so whatever its
    // handling logs stands before this view's own line.
    void MouseDown(const SMouseMsgData& inMsg) override { CView::MouseDown(inMsg); Note("down" + At(inMsg.loc)); }
    void MouseUp(const SMouseMsgData& inMsg) override { CView::MouseUp(inMsg); Note("up" + At(inMsg.loc)); }
    void MouseEnter(const SMouseMsgData& inMsg) override { CView::MouseEnter(inMsg); Note("enter" + At(inMsg.loc)); }
    void MouseMove(const SMouseMsgData& inMsg) override { CView::MouseMove(inMsg); Note("move" + At(inMsg.loc)); }
    void MouseLeave(const SMouseMsgData& inMsg) override { CView::MouseLeave(inMsg); Note("leave" + At(inMsg.loc)); }
    void MouseCaptureReleased() override { CView::MouseCaptureReleased(); Note("capture released"); }
    // Keys are logged whether taken or not, and CView's own handling is not called; mTakesKeys
    // alone decides the answer given to the caller.
    bool KeyDown(const SKeyMsgData& inMsg) override
    {
        Note("keydown " + std::to_string(inMsg.keyCode));
        return mTakesKeys;
    }
    bool KeyRepeat(const SKeyMsgData& inMsg) override
    {
        Note("keyrepeat " + std::to_string(inMsg.keyCode));
        return mTakesKeys;
    }
    void KeyUp(const SKeyMsgData& inMsg) override { Note("keyup " + std::to_string(inMsg.keyCode)); }
    void DragEnter(const SDragMsgData& inMsg) override { CView::DragEnter(inMsg); Note("dragenter" + At(inMsg.loc)); }
    void DragLeave(const SDragMsgData& inMsg) override { CView::DragLeave(inMsg); Note("dragleave"); }
    // A refused drop is logged too, so the log shows that it arrived and the return value what
    // became of it.
    bool Drop(const SDragMsgData& inMsg) override
    {
        Note("drop" + At(inMsg.loc));
        return mTakesDrop;
    }
    // CView decides whether the state really changes. A call that changes nothing leaves no line,
    // and real changes are logged only when a test has turned mLogStates on.
    bool ChangeState(Uint16 inState) override
    {
        const bool changed = CView::ChangeState(inState);
        if (changed && mLogStates)
            Note("state " + std::to_string(inState));
        return changed;
    }

    void Note(const std::string& inText) { mLog.push_back(mName + " " + inText); }

    // Callable from outside for the tests.
    using CView::Refresh;

    std::string mName;
    TLog& mLog;
    SColor mColor = color_Black;
    bool mTakesKeys = true;
    bool mTakesDrop = false;
    bool mLogStates = false;
};

// A handler at the top of a view tree without a window.
class CLogHandler : public CViewHandler {
public:
    // The handler only records: requests stop here, so a refresh leads to no drawing by itself.
    void HandleRefresh(CView*, const SRect& inRect) override { mRefreshes.push_back(inRect); }
    void HandleSetBounds(CView*, const SRect&) override { mSetBounds++; }
    void HandleSetVisible(CView*, bool inVisible) override { mVisibles.push_back(inVisible); }
    void HandleHit(CView*, const SHitMsgData& inHit) override { mHits.push_back(inHit); }
    void HandleCaptureMouse(CView*) override { mCaptures++; }
    void HandleReleaseMouse(CView*) override { mReleases++; }
    // A fixed offset that differs on the two axes, so that a mix-up of horizontal and vertical
    // shows in the numbers.
    void HandleGetScreenDelta(CView*, Int32& outH, Int32& outV) override
    {
        outH = 1000;
        outV = 2000;
    }

    std::vector<SRect> mRefreshes;
    std::vector<bool> mVisibles;
    std::vector<SHitMsgData> mHits;
    // These count calls, so a repeated request with the same values counts again.
    int mSetBounds = 0;
    int mCaptures = 0;
    int mReleases = 0;
};

// The message is zeroed first, so the fields not set here have a known value; the default is a
// plain left button without modifiers.
inline SMouseMsgData Mouse(Int32 x, Int32 y, Uint16 inButton = mouseButton_Left, Uint16 inMods = 0)
{
    SMouseMsgData m = {};
    m.loc = SPoint(x, y);
    m.button = inButton;
    m.mods = inMods;
    return m;
}

// A key code alone leaves the character at 0; tests that need text must pass inChar too.
inline SKeyMsgData Key(Uint16 inCode, Uint16 inChar = 0, Uint16 inMods = 0)
{
    SKeyMsgData k = {};
    k.keyCode = inCode;
    k.keyChar = inChar;
    k.mods = inMods;
    return k;
}

// A root view in the focus state, as a window's active root view is.
inline void Activate(CView& ioRoot)
{
    ioRoot.SetVisible(true);
    ioRoot.ChangeState(viewState_Focus);
}
