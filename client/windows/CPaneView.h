// The two-pane splitter: a container of two children side by side or stacked, the gap between
// them dragged to share the space (twin: CPaneView.cpp).
#pragma once

#include "CContainerView.h"

// How the first child lies against the second; read from where the children lie.
enum {
    paneOrient_None      = 0,    // fewer than two children
    paneOrient_LeftOf    = 1,
    paneOrient_RightOf   = 2,
    paneOrient_Above     = 3,
    paneOrient_Below     = 4
};

class CPaneView : public CContainerView {
public:
    CPaneView(CViewHandler* inHandler, const SRect& inBounds);
    ~CPaneView() override;

    // Minimum size of the first or second child; ignored for any other view.
    void SetViewLimits(CView* inView, Int32 inMinWidth, Int32 inMinHeight);

    bool SetBounds(const SRect& inBounds) override;
    void MouseDown(const SMouseMsgData& inMsg) override;
    void MouseMove(const SMouseMsgData& inMsg) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    // A third child fails (1,3) and is not added.
    void HandleInstall(CView* inView) override;
    void HandleSetBounds(CView* inView, const SRect& inNewBounds) override;

    struct SLimit {
        Int32 minWidth;
        Int32 minHeight;
    };

    bool mIgnoreSetBounds = false;    // set while the pane moves its own children
    bool mMoving = false;
    SRect mSliderRect;                // the gap, in the pane's handler space
    SRect mOldSliderRect;
    SRect mOldBounds[2];
    SPoint mDownPt;
    SPoint mOldDPt;
    SLimit mLimit[2] = {};
    Uint32 mOrientation = paneOrient_None;

protected:
    void RecalcSlider();

private:
    bool HasBothChildren() const { return mViewList.mCount >= 2; }
    CView* Child(Uint32 inIndex) const { return mViewList.GetItem(inIndex + 1); }
    void EnforceLimits(SRect& a, SRect& b) const;
    // The drag's offset along the axis, clamped so that neither child goes below its minimum.
    Int32 ClampDrag(Int32 inOffset) const;
    void ApplyBounds(const SRect& inFirst, const SRect& inSecond);
};
