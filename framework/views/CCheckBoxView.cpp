// The check box and radio button; twin of CCheckBoxView.h.
#include "CCheckBoxView.h"

#include "UControls.h"
#include "UGraphics.h"
#include "UKeyboard.h"
#include "UViewTitle.h"

namespace {

// The mark box: 12 pixels square from the left + 2, centred vertically.
const Int32 kBoxLeft = 2;
const Int32 kBoxSize = 12;

// A disabled or blocked box takes neither presses nor keys; being without the focus does not stop
// it.
bool IsLive(const CView& inView)
{
    return inView.mIsEnabled && (inView.mState == viewState_Inactive || inView.mState == viewState_Focus);
}

} // namespace

CCheckBoxView::CCheckBoxView(CViewHandler* inHandler, const SRect& inBounds) : CView(inHandler, inBounds)
{
    mCanFocus = 1;
}

CCheckBoxView::~CCheckBoxView()
{
    UFontDesc::Dispose(mFont);
    UMemory::Dispose(mTitle);
}

void CCheckBoxView::SetTitle(const void* inData, Uint32 inSize)
{
    SetTitleData(mTitle, inData, inSize);
    Refresh(mBounds);
}

void CCheckBoxView::SetFont(TFontDescObj* inFont)
{
    if (ReplaceFont(mFont, inFont))
        Refresh(mBounds);
}

void CCheckBoxView::SetStyle(Uint16 inStyle)
{
    // Only the low byte counts, so a style that differs in the high byte alone neither changes nor
    // redraws anything.
    if (Uint8(inStyle) == mStyle)
        return;
    mStyle = Uint8(inStyle);
    RefreshBox();
}

// The has-changed flag and the redraw follow a real change only. The hit is left to Toggle, so
// marks set by code are not reported from here.
void CCheckBoxView::SetMark(Uint16 inMark)
{
    if (inMark == mMark)
        return;
    mMark = Uint8(inMark);
    SetHasChanged(true);
    RefreshBox();
}

void CCheckBoxView::RefreshBox()
{
    // With top 10 and height 20 the box starts at 10 + 10 - 6 = 14 and ends at 26, centred on 20.
    const Int32 top = mBounds.top + mBounds.GetHeight() / 2 - kBoxSize / 2;
    Refresh(SRect(mBounds.left + kBoxLeft, top, mBounds.left + kBoxLeft + kBoxSize, top + kBoxSize));
}

void CCheckBoxView::Toggle(bool inMouseWithin)
{
    // A marked group member stays marked and sends no hit, so a click cannot leave the group
    // empty. Otherwise the others are cleared before this one is marked, and two marks never stand
    // together. A ring of one points to itself, skips the loop and just marks itself.
    if (mNext) {
        if (mMark)
            return;
        for (CCheckBoxView* member = mNext; member && member != this; member = member->mNext)
            member->SetMark(0);
        SetMark(1);
    } else {
        if (!mIsAutoMark || !inMouseWithin)
            return;
        SetMark(mMark ? 0 : 1);
    }
    // Sent after the marks are settled, so a receiver that reads them finds the new choice.
    Hit(hitType_Change, 1, 0);
}

// --- drawing

void CCheckBoxView::Draw(TImageObj* inImage, const SRect&, Uint32 inDepth)
{
    UGraphics::SetFont(inImage, mFont);
    StTitleLock title(mTitle);
    const SCheckBoxInfo info = {mStyle, mMark, title.Data(), title.Size(), 0,
                                Uint16(inDepth < 4 ? kControlOption_LowDepth : 0)};
    // The first match wins: a focused box that is being pressed gets the pressed look.
    if (mIsDrawDisabled)
        UCheckBox::DrawDisabled(inImage, mBounds, info);
    else if (mIsHilited)
        UCheckBox::DrawHilited(inImage, mBounds, info);
    else if (mIsFocused)
        UCheckBox::DrawFocused(inImage, mBounds, info);
    else
        UCheckBox::Draw(inImage, mBounds, info);
}

// --- mouse and keys

void CCheckBoxView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    if (IsLive(*this)) {
        mIsHilited = 1;
        RefreshBox();
    }
}

void CCheckBoxView::MouseEnter(const SMouseMsgData& inMsg)
{
    CView::MouseEnter(inMsg);
    const bool held = mIsLeftMouseBtnDown || mIsRightMouseBtnDown || mIsMiddleMouseBtnDown;
    if (!mIsHilited && held && IsLive(*this)) {
        mIsHilited = 1;
        Refresh(mBounds);
    }
}

void CCheckBoxView::MouseLeave(const SMouseMsgData& inMsg)
{
    CView::MouseLeave(inMsg);
    if (mIsHilited) {
        mIsHilited = 0;
        RefreshBox();
    }
}

void CCheckBoxView::MouseUp(const SMouseMsgData& inMsg)
{
    CView::MouseUp(inMsg);
    // The pressed look doubles as the record of a valid press: leaving the box, disabling or
    // blocking it clears the look, and the release then does nothing.
    if (!mIsHilited)
        return;
    mIsHilited = 0;
    RefreshBox();
    Toggle(mIsMouseWithin);
}

bool CCheckBoxView::KeyDown(const SKeyMsgData& inMsg)
{
    if (!IsLive(*this) || inMsg.keyCode != key_Space)
        return false;
    // A key has no pointer position, so the box counts as hit. Returning true makes the container
    // remember this box for the key's release.
    Toggle(true);
    return true;
}

// --- states

bool CCheckBoxView::SetEnable(bool inEnable)
{
    if (!CView::SetEnable(inEnable))
        return false;
    UpdateActive();
    return true;
}

bool CCheckBoxView::ChangeState(Uint16 inState)
{
    if (!CView::ChangeState(inState))
        return false;
    UpdateActive();
    return true;
}

void CCheckBoxView::UpdateActive()
{
    bool changed = false;
    // A disabled box does not look focused even while its state is focus; enabling it brings the
    // look back.
    const bool focused = mIsEnabled && mState == viewState_Focus;
    if (focused != bool(mIsFocused)) {
        mIsFocused = focused;
        // Focused implies enabled and not blocked, so the disabled test below agrees with the bit
        // cleared here.
        if (focused)
            mIsHilited = mIsDrawDisabled = 0;
        changed = true;
    }
    const bool disabled = !mIsEnabled || mState == viewState_Blocked;
    if (disabled != bool(mIsDrawDisabled)) {
        mIsDrawDisabled = disabled;
        if (disabled)
            mIsHilited = 0;
        changed = true;
    }
    if (changed)
        Refresh(mBounds);
}
