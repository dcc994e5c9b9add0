// The colour well; twin of CColorView.h.
#include "CColorView.h"

#include "UGraphics.h"
#include "UUserInterface.h"

namespace {

bool IsLive(const CView& inView)
{
    return inView.mIsEnabled && (inView.mState == viewState_Inactive || inView.mState == viewState_Focus);
}

// A rectangle 0, 0, 40, 20 inset by 4 becomes 4, 4, 36, 16.
SRect Inset(const SRect& inRect, Int32 inBy)
{
    return SRect(inRect.left + inBy, inRect.top + inBy, inRect.right - inBy, inRect.bottom - inBy);
}

} // namespace

CColorView::CColorView(CViewHandler* inHandler, const SRect& inBounds) : CView(inHandler, inBounds) {}

void CColorView::SetColor(const SColor& inColor)
{
    if (inColor == mColor)
        return;
    mColor = inColor;
    Refresh(mBounds);
}

void CColorView::Draw(TImageObj* inImage, const SRect&, Uint32)
{
    UUserInterface::DrawStandardBox(inImage, mBounds, nullptr, false, false, false);
    // The layers go from outside in: the box, a white frame at inset 2, then the colour at inset
    // 4. The pen returns to 1 before the pressed frame is drawn.
    UGraphics::SetPenSize(inImage, 2);
    UGraphics::SetInkColor(inImage, color_White);
    UGraphics::FrameRect(inImage, Inset(mBounds, 2));
    UGraphics::SetPenSize(inImage, 1);
    UGraphics::SetInkColor(inImage, mColor);
    UGraphics::FillRect(inImage, Inset(mBounds, 4));
    if (mIsHilited) {
        UGraphics::SetInkColor(inImage, color_Black);
        UGraphics::FrameRect(inImage, Inset(mBounds, 2));
    }
}

void CColorView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    if (IsLive(*this)) {
        mIsHilited = 1;
        Refresh(mBounds);
    }
}

void CColorView::MouseEnter(const SMouseMsgData& inMsg)
{
    CView::MouseEnter(inMsg);
    const bool held = mIsLeftMouseBtnDown || mIsRightMouseBtnDown || mIsMiddleMouseBtnDown;
    // Coming back with the button still held restores the pressed look that MouseLeave took away.
    if (!mIsHilited && held && IsLive(*this)) {
        mIsHilited = 1;
        Refresh(mBounds);
    }
}

void CColorView::MouseLeave(const SMouseMsgData& inMsg)
{
    CView::MouseLeave(inMsg);
    if (mIsHilited) {
        mIsHilited = 0;
        Refresh(mBounds);
    }
}

void CColorView::MouseUp(const SMouseMsgData& inMsg)
{
    CView::MouseUp(inMsg);
    // Without the pressed look the press was abandoned or never valid, so no chooser opens.
    if (!mIsHilited)
        return;
    mIsHilited = 0;
    Refresh(mBounds);
    // The chooser writes straight into mColor, bypassing SetColor, hence the refresh below. When
    // it returns false no hit is sent; when it returns true the hit goes out without a check that
    // the colour differs.
    if (!mIsMouseWithin || !UGraphics::UserSelectColor(mColor))
        return;
    Refresh(mBounds);
    Hit(hitType_Activate, 1, 0);
}

bool CColorView::ChangeState(Uint16 inState)
{
    if (!CView::ChangeState(inState))
        return false;
    // Dropping the pressed look here makes a later release end early in MouseUp.
    if (mIsHilited && inState != viewState_Inactive && inState != viewState_Focus) {
        mIsHilited = 0;
        Refresh(mBounds);
    }
    return true;
}

bool CColorView::SetEnable(bool inEnable)
{
    if (!CView::SetEnable(inEnable))
        return false;
    // Cleared in both directions, so a press begun before the switch cannot open the chooser.
    mIsHilited = 0;
    Refresh(mBounds);
    return true;
}
