// The toolbar's connection line (twin: CMyConnectedInfoView.h).
#include "CMyConnectedInfoView.h"

#include "UFontDesc.h"
#include "UGraphics.h"
#include "UTimer.h"
#include "UUserInterface.h"

namespace {

// Replaces a private copy; null data or size 0 leaves none.
void ReplaceCopy(TPtrObj*& ioText, Uint32& ioSize, const void* inData, Uint32 inSize)
{
    // The copy is made before the old text is disposed, so the new data may even point into the
    // old text.
    TPtrObj* copy = inData && inSize ? UMemory::New(inData, inSize) : nullptr;
    UMemory::Dispose(ioText);
    ioText = copy;
    // The size follows the copy, not the request, so a null text never has a nonzero size.
    ioSize = copy ? inSize : 0;
}

} // namespace

CMyConnectedInfoView::CMyConnectedInfoView(CViewHandler* inHandler, const SRect& inBounds, const Uint8* inText,
                                           TFontDescObj* inFont)
    : CView(inHandler, inBounds), mFont(inFont)
{
    if (inText)
        ReplaceCopy(mText, mTextSize, inText + 1, inText[0]);
}

CMyConnectedInfoView::~CMyConnectedInfoView()
{
    // The timer goes first, so it cannot call back into a view that is being destroyed.
    UTimer::Dispose(mTimer);
    UMemory::Dispose(mText);
    UMemory::Dispose(mAltText);
}

void CMyConnectedInfoView::SetText(const void* inData, Uint32 inSize)
{
    ReplaceCopy(mText, mTextSize, inData, inSize);
    // A running timer means the alternate text is on screen; Timer redraws with the new text
    // later.
    if (!mTimer)
        Refresh(mBounds);
}

void CMyConnectedInfoView::SetAltText(const void* inData, Uint32 inSize)
{
    // No redraw here: a change made while the alternate text shows appears at the next draw.
    ReplaceCopy(mAltText, mAltTextSize, inData, inSize);
}

void CMyConnectedInfoView::ShowAltText()
{
    if (!mAltText)
        return;
    if (mTimer) {
        // Fires the timer early, so the return to the normal text goes through Timer as usual.
        UTimer::Simulate(mTimer);
        return;
    }
    mTimer = UTimer::StartNew(CView::TimerHandler, this, kAltTextMillisecs, 0);
    Refresh(mBounds);
}

void CMyConnectedInfoView::Timer(TTimerObj* inTimer)
{
    // Ignores a timer other than the current one.
    if (inTimer != mTimer || !mTimer)
        return;
    UTimer::Dispose(mTimer);
    // Cleared before the redraw, because Draw chooses between the texts by mTimer.
    mTimer = nullptr;
    Refresh(mBounds);
}

void CMyConnectedInfoView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    // A click only reports a hit; the alternate text appears when ShowAltText is called.
    Hit(hitType_Activate, 1, 0);
}

void CMyConnectedInfoView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth)
{
    CView::Draw(inImage, inUpdate, inDepth);
    UUserInterface::DrawSunkenBox(inImage, mBounds, nullptr);
    const TPtrObj* text = mTimer ? mAltText : mText;
    const Uint32 size = mTimer ? mAltTextSize : mTextSize;
    // The sunken box is already drawn, so a line without text still shows as an empty box.
    if (!text)
        return;
    SRect box(mBounds.left + 3, mBounds.top + 1, mBounds.right - 3, mBounds.bottom - 1);
    // the font brings its colour; without one, the default font
    UGraphics::SetFont(inImage, mFont);
    UGraphics::DrawTextBox(inImage, box, inUpdate, text, size, 0, mFont ? UFontDesc::GetAlign(mFont) : textAlign_Left);
}
