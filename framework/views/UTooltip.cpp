// The tip window, its view and its two timers; twin of UTooltip.h.
#include "UTooltip.h"

#include <cstring>

#include "CWindow.h"
#include "UApplication.h"
#include "UError.h"
#include "UFontDesc.h"
#include "UGraphics.h"
#include "UTimer.h"

namespace {

// Shows one shared tip under a view, with a single state that the public calls and two timers move
// along. Activate fills and places the window, then starts the show delay, whose tick brings the
// window up. Hide takes a shown tip down and starts a grace period; an Activate within it skips
// the delay, and its end returns the state to idle. Activate has no effect until Init has made the
// window, and the window's destructor clears the shared pointers again.
const Uint32 kShowDelay = 1000;
const Uint32 kGracePeriod = 1000;

} // namespace

class _TTCToolTipView : public CView {
public:
    _TTCToolTipView(CViewHandler* inHandler, const SRect& inBounds)
        : CView(inHandler, inBounds), mFont(UFontDesc::New(fontName_Default, nullptr, 9, 0))
    {
        UFontDesc::SetColor(mFont, color_Black);
    }
    ~_TTCToolTipView() override { UFontDesc::Dispose(mFont); }

    void Draw(TImageObj* inImage, const SRect&, Uint32) override
    {
        UGraphics::SetFont(inImage, mFont);
        UGraphics::DrawText(inImage, mBounds, mText + 1, mText[0], 0, align_CenterHoriz | align_CenterVert);
    }

    void SetText(const Uint8* inText)
    {
        // The length byte is copied along with the text, so "abc" takes 4 bytes. The longest text,
        // 255 bytes, fills the 256-byte buffer exactly.
        std::memcpy(mText, inText, inText[0] + 1);
        Refresh(mBounds);
    }

    TFontDescObj* mFont;
    Uint8 mText[256] = {};
};

class _TTCToolTipWin : public CWindow {
public:
    _TTCToolTipWin();
    ~_TTCToolTipWin() override;

    // Fits the window to the text, centred under the target rectangle.
    void RecalcDims();

    _TTCToolTipView* mTipView;
    SRect mTarget;
};

TWindowObj* _TTWin = nullptr;

namespace {

Uint16 _TTTooltipState = tooltipState_Idle;
_TTCToolTipWin* _TTToolTipWin = nullptr;
TTimerObj* _TTToolTipTimer = nullptr;
TTimerObj* _TTToolTipTimeoutTimer = nullptr;

void ShowTip()
{
    UWindow::SetVisible(_TTToolTipWin->mWindow, windowShow_Front);
    _TTTooltipState = tooltipState_Shown;
}

void _TTTimerHandler(void*, void* inObject, Uint32 inMsg, const void*, Uint32);

// A tick already queued goes with the delay.
void StopShowTimer()
{
    UTimer::Stop(_TTToolTipTimer);
    if (_TTToolTipTimer)
        UApplication::FlushMessages(_TTTimerHandler, nullptr, _TTToolTipTimer);
}

void _TTTimerHandler(void*, void* inObject, Uint32 inMsg, const void*, Uint32)
{
    if (inMsg != msg_Timer || !_TTToolTipWin)
        return;
    // Each tick counts only in the state its timer was started for, so a late timeout tick cannot
    // turn a tip that is showing again back to idle.
    if (inObject == _TTToolTipTimer && _TTTooltipState == tooltipState_Waiting)
        ShowTip();
    else if (inObject == _TTToolTipTimeoutTimer && _TTTooltipState == tooltipState_JustHidden)
        _TTTooltipState = tooltipState_Idle;
}

} // namespace

_TTCToolTipWin::_TTCToolTipWin()
    : CWindow(SRect(0, 0, 20, 12), windowLayer_Popup, windowOption_Tooltip, windowStyle_Borderless), mTipView(nullptr)
{
    UWindow::SetBackColor(mWindow, color_cadmium_lemon);
    mTipView = new _TTCToolTipView(this, SRect(0, 0, 20, 12));
    mTipView->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mTipView->SetVisible(true);
    _TTWin = mWindow;
}

_TTCToolTipWin::~_TTCToolTipWin()
{
    // first: the window may be deleted with the others at the end of the program
    UTimer::Dispose(_TTToolTipTimer);
    UTimer::Dispose(_TTToolTipTimeoutTimer);
    _TTToolTipTimer = _TTToolTipTimeoutTimer = nullptr;
    _TTToolTipWin = nullptr;
    _TTWin = nullptr;
    // Disabled outlives the window, so tips that were turned off stay off if Init makes a new one.
    if (_TTTooltipState != tooltipState_Disabled)
        _TTTooltipState = tooltipState_Idle;
}

void _TTCToolTipWin::RecalcDims()
{
    TImageObj* measure = UGraphics::GetDummyImage();
    UGraphics::SetFont(measure, mTipView->mFont);
    const Int32 width = Int32(UGraphics::GetTextWidth(measure, mTipView->mText + 1, mTipView->mText[0])) + 7;
    const Int32 height = Int32(UGraphics::GetFontHeight(measure)) + 3;
    // A target from 100 to 200 and a tip 60 wide give left = 100 + 40 / 2 = 120. When the tip is
    // the wider one the difference is negative, and it overhangs both sides.
    const Int32 left = mTarget.left + (mTarget.GetWidth() - width) / 2;
    const Int32 top = mTarget.bottom + 3;
    SetBounds(SRect(left, top, left + width, top + height));
    UWindow::Refresh(mWindow);
}

void UTooltip::Init()
{
    if (_TTToolTipWin)
        return;
    _TTCToolTipWin* win = new _TTCToolTipWin;
    try {
        _TTToolTipTimer = UTimer::New(_TTTimerHandler, nullptr);
        _TTToolTipTimeoutTimer = UTimer::New(_TTTimerHandler, nullptr);
    } catch (...) {
        // The destructor disposes of the timers and clears their pointers, so a failed Init can be
        // tried again.
        delete win;
        throw;
    }
    _TTToolTipWin = win;
}

bool UTooltip::IsEnabled()
{
    return _TTTooltipState != tooltipState_Disabled;
}

Uint16 UTooltip::GetState()
{
    return _TTTooltipState;
}

void UTooltip::Activate(CView* inView, const Uint8* inText)
{
    if (!inText || !inText[0] || _TTTooltipState == tooltipState_Disabled || !_TTToolTipWin)
        return;
    CheckObject(inView);
    Int32 dh, dv;
    inView->GetScreenDelta(dh, dv);
    // The view's bounds are moved by its screen delta, because the tip is a window of its own and
    // is placed in screen coordinates.
    SRect target = inView->mBounds;
    target.Offset(dh, dv);
    _TTToolTipWin->mTarget = target;
    _TTToolTipWin->mTipView->SetText(inText);
    // Measures the text just set and centres on the target just stored, so it has to follow both.
    _TTToolTipWin->RecalcDims();

    if (_TTTooltipState == tooltipState_Shown || _TTTooltipState == tooltipState_JustHidden) {
        UTimer::Stop(_TTToolTipTimeoutTimer);
        ShowTip();
        return;
    }
    // Moving to another view while waiting starts the full delay afresh.
    StopShowTimer();
    _TTTooltipState = tooltipState_Waiting;
    UTimer::Start(_TTToolTipTimer, kShowDelay, 0);
}

void UTooltip::Hide()
{
    StopShowTimer();
    if (_TTTooltipState != tooltipState_Shown || !_TTToolTipWin)
        return;
    _TTTooltipState = tooltipState_JustHidden;
    UWindow::SetVisible(_TTToolTipWin->mWindow, windowShow_Hide);
    UTimer::Start(_TTToolTipTimeoutTimer, kGracePeriod, 0);
}

void UTooltip::SetEnable(bool inEnable)
{
    if (inEnable) {
        if (_TTTooltipState == tooltipState_Disabled)
            _TTTooltipState = tooltipState_Idle;
        return;
    }
    // a running delay must not show a tip once tips are off
    Hide();
    // Hide has just started the grace timer if a tip was shown. The state becomes disabled only
    // afterwards, because Hide takes the window down only while the state is shown.
    UTimer::Stop(_TTToolTipTimeoutTimer);
    _TTTooltipState = tooltipState_Disabled;
}
