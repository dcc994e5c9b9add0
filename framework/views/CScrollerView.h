// A view that shows one content view through a visible area of its own, with an optional frame,
// scroll bars, margin and background, scrolled by the bars, the scrolling keys or the program
// (twin: CScrollerView.cpp).
#pragma once

#include "CViewContainer.h"

struct SScrollBarInfo;

// Option bits; 4 is reserved and changes nothing.
enum {
    scrollOpt_HorizBar      = 0x01,    // along the bottom
    scrollOpt_VertBar       = 0x02,    // along the right
    scrollOpt_StandardBox   = 0x08,    // the sunken 2-pixel box, with a focus look
    scrollOpt_PlainFrame    = 0x10,    // a black 1-pixel frame, when the box is not asked for
    scrollOpt_NoFocusRing   = 0x20,
    scrollOpt_NoContentFill = 0x40
};

const Uint16 kDefaultScrollOptions = scrollOpt_VertBar | scrollOpt_StandardBox;

// The content's point p lies at p + mDestRect's top-left in the scroller's handler space;
// scrolling moves only that translation, never the content's own bounds.
class CScrollerView : public CView, public CSingleViewContainer {
public:
    CScrollerView(CViewHandler* inHandler, const SRect& inBounds);
    CScrollerView(CViewHandler* inHandler, const SRect& inBounds, Uint32 inOptions, Uint16 inMargin);
    ~CScrollerView() override;

    // --- as a view
    bool SetBounds(const SRect& inBounds) override;
    bool SetEnable(bool inEnable) override;
    void SetCanFocus(bool inCanFocus) override;
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseDown(const SMouseMsgData& inMsg) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    void MouseEnter(const SMouseMsgData& inMsg) override;
    void MouseMove(const SMouseMsgData& inMsg) override;
    void MouseLeave(const SMouseMsgData& inMsg) override;
    bool KeyDown(const SKeyMsgData& inMsg) override;
    void KeyUp(const SKeyMsgData& inMsg) override;
    bool KeyRepeat(const SKeyMsgData& inMsg) override;
    void DragEnter(const SDragMsgData& inMsg) override;
    void DragMove(const SDragMsgData& inMsg) override;
    void DragLeave(const SDragMsgData& inMsg) override;
    bool Drop(const SDragMsgData& inMsg) override;
    void Timer(TTimerObj* inTimer) override;
    bool ChangeState(Uint16 inState) override;

    // --- as the content's handler
    void HandleInstall(CView* inView) override;
    void HandleRemove(CView* inView) override;
    void HandleSetBounds(CView* inView, const SRect& inNewBounds) override;
    void HandleRefresh(CView* inView, const SRect& inRect) override;
    void HandleHit(CView* inView, const SHitMsgData& inHit) override;
    void HandleGetScreenDelta(CView* inView, Int32& outH, Int32& outV) override;
    bool HandleGetVisibleRect(CView* inView, SRect& outRect) override;
    void HandleMakeRectVisible(const SRect& inRect, Uint16 inAlign) override;
    void HandleCaptureMouse(CView* inView) override;
    void HandleReleaseMouse(CView* inView) override;
    TWindowObj* HandleGetOwningWindow() override;

    virtual void SetOptions(Uint16 inOptions);
    virtual void SetMargin(Uint16 inMargin);
    // Positions beyond the end land at the end; an axis that does not scroll stays at 0.
    virtual void SetScroll(Uint32 inH, Uint32 inV);
    virtual void IntCalcRects();
    virtual void IntCalcValues();

    Uint16 GetOptions() const { return mOptions; }
    void SetContentColor(const SColor& inColor);
    Int32 GetVisibleContentWidth();
    Int32 GetVisibleContentHeight();
    void GetScroll(Uint32& outH, Uint32& outV);
    void ScrollToTop();
    void ScrollToBottom();
    // The rectangle is in content space; align takes SRect::Align bits, plus 0x200 to do
    // nothing while the rectangle is wholly visible. Pulling inside is always the fall-back.
    void ScrollToRect(const SRect& inRect, Uint16 inAlign);
    // From the values as they are: true at the bottom and when the content just fits.
    bool IsScrolledToBottom() const { return mVScrollVal >= mVScrollMax; }

    SRect mDestRect;           // the whole content, in the handler's space
    SRect mContentRect;        // the visible content area
    SRect mHScrollRect;
    SRect mVScrollRect;
    Uint32 mHScrollVal = 0;    // mContentRect.left - mDestRect.left
    Uint32 mVScrollVal = 0;
    Uint32 mHScrollMax = 0;    // content extent - visible extent, as an unsigned difference
    Uint32 mVScrollMax = 0;
    Uint16 mHScrollPart = 0;   // the pressed part of the bar (scrollPart_...), 0 when none
    Uint16 mVScrollPart = 0;
    Int32 mThumbDelta = 0;     // where the thumb was grabbed, from its start
    TTimerObj* mScrollTimer = nullptr;
    Uint16 mOptions;
    Uint16 mMargin;
    Uint8 mRectsValid : 1 = 0;
    Uint8 mValuesValid : 1 = 0;
    Uint8 mHScrollEnabled : 1 = 0;
    Uint8 mVScrollEnabled : 1 = 0;
    Uint8 mScrollTimerWentOff : 1 = 0;     // a held page area has paged during this press
    Uint8 mIsDrawDisabled : 1 = 0;
    Uint8 mIsDrawFocus : 1 = 0;
    SColor mContentColor = color_White;

protected:
    void CalcRects();
    void CalcValues();
    // After a size change: redraws the bars whose values changed and pulls a scrolled
    // content back so that no empty space shows below or right of it.
    void CalcValuesAndRefresh();
    void UpdateActive();

private:
    bool HasFocusRoom() const;
    void Invalidate();
    // SetScroll once the values are up to date.
    void ScrollTo(Uint32 inH, Uint32 inV);
    // Scrolls along one axis by a signed amount, stopping at 0.
    void ScrollBy(bool inVertical, Int64 inDelta);
    SScrollBarInfo BarInfo(bool inVertical, Uint32 inDepth) const;
    void PressBar(bool inVertical, const SPoint& inPt);
    void ReleaseBar(bool inVertical);
    void RepeatBar(bool inVertical);
    bool ScrollKey(const SKeyMsgData& inMsg);
    SRect HiliteRect() const;
    template <class TMsg> TMsg ToContent(const TMsg& inMsg) const;
};
