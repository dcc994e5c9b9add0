// The push buttons and the standard dialog buttons; twin of CButtonView.h.
#include "CButtonView.h"

#include "CContainerView.h"
#include "UApplication.h"
#include "UControls.h"
#include "UGraphics.h"
#include "UIcon.h"
#include "UKeyboard.h"
#include "UPixmap.h"
#include "UTimer.h"
#include "UViewTitle.h"

namespace {

// Size of the standard buttons. BuildButton centres one in its rectangle, BuildButtons puts two at
// the left and right edges.
const Int32 kButtonWidth = 80;
const Int32 kButtonHeight = 24;

// Takes mouse and keys: enabled, and in a window that is not blocked behind a modal one.
bool IsLive(const CView& inView)
{
    return inView.mIsEnabled && (inView.mState == viewState_Inactive || inView.mState == viewState_Focus);
}

// Any of the three mouse buttons counts, so a drag with the right one also presses the button
// again in Enter.
bool IsButtonHeld(const CView& inView)
{
    return inView.mIsLeftMouseBtnDown || inView.mIsRightMouseBtnDown || inView.mIsMiddleMouseBtnDown;
}

Uint32 ActivateType(bool inAlt)
{
    return inAlt ? hitType_AltActivate : hitType_Activate;
}

// A depth of 2 gives the low-depth option, a depth of 4 gives 0. The result is combined with the
// other option bits when drawing.
Uint16 LowDepth(Uint32 inDepth)
{
    return inDepth < 4 ? kControlOption_LowDepth : 0;
}

} // namespace

// What the three buttons share; a friend of each, so that it may redraw them and start their timers.
struct SPushButton {
    template <class TButton> static void Redraw(TButton& ioButton) { ioButton.Refresh(ioButton.mBounds); }

    // mIsHilited stands for a press that is still valid. A disabled or blocked button does not get
    // it, so the later Release finds nothing to end and no hit follows.
    template <class TButton> static void Press(TButton& ioButton)
    {
        if (IsLive(ioButton)) {
            ioButton.mIsHilited = 1;
            Redraw(ioButton);
        }
    }

    // A held mouse coming back over the button presses it again.
    template <class TButton> static void Enter(TButton& ioButton)
    {
        if (!ioButton.mIsHilited && IsButtonHeld(ioButton) && IsLive(ioButton)) {
            ioButton.mIsHilited = 1;
            Redraw(ioButton);
        }
    }

    // Dropping the highlight makes a release outside the button harmless; Enter sets it again if
    // the mouse comes back with a button still held.
    template <class TButton> static void Leave(TButton& ioButton)
    {
        if (ioButton.mIsHilited) {
            ioButton.mIsHilited = 0;
            Redraw(ioButton);
        }
    }

    // True when the press ends over the button, which then acts.
    template <class TButton> static bool Release(TButton& ioButton)
    {
        if (!ioButton.mIsHilited)
            return false;
        // The button is back at rest and marked for redrawing before the caller sends the hit, so
        // whatever the hit sets off finds its state settled.
        ioButton.mIsHilited = 0;
        Redraw(ioButton);
        return ioButton.mIsMouseWithin;
    }

    // Shows the button pressed for kButtonFlashMillisecs; the hit comes from FlashEnded when the
    // timer runs out, not from here. A call during a flash does nothing, so one flash gives one
    // hit.
    template <class TButton> static void Flash(TButton& ioButton)
    {
        if (ioButton.mIsFlashHilited)
            return;
        if (ioButton.mFlashTimer) {
            // a cancelled flash's timer still runs: restart it, and drop a tick of the earlier
            // period so that it cannot end the new flash early
            UTimer::Start(ioButton.mFlashTimer, kButtonFlashMillisecs, 0);
            UApplication::FlushMessages(TButton::TimerHandler, &ioButton, ioButton.mFlashTimer);
        } else {
            ioButton.mFlashTimer = UTimer::StartNew(TButton::TimerHandler, &ioButton, kButtonFlashMillisecs, 0);
        }
        ioButton.mIsFlashHilited = 1;
        // Draw shows a press and a flash alike, so a button that is already pressed needs no
        // redrawing.
        if (!ioButton.mIsHilited)
            Redraw(ioButton);
    }

    // Handles a timer tick: frees the timer, ends the flash and sends its hit. A tick from any
    // timer other than the current one is ignored.
    template <class TButton> static void FlashEnded(TButton& ioButton, TTimerObj* inTimer)
    {
        if (!inTimer || inTimer != ioButton.mFlashTimer)
            return;
        // Cleared before the hit, so a handler that calls Flash again starts a new timer instead
        // of reusing the disposed one.
        ioButton.mFlashTimer = nullptr;
        UTimer::Dispose(inTimer);
        // The flash was cancelled while its timer ran on, by a mouse press on the text button or
        // by its being disabled: the timer is freed and no hit is sent.
        if (!ioButton.mIsFlashHilited)
            return;
        ioButton.mIsFlashHilited = 0;
        Redraw(ioButton);
        // The hit comes last, after the timer and the flags are settled, since its handler may
        // call back into the button.
        ioButton.Hit(ActivateType(ioButton.mIsAltHit), 1, 0);
    }

    // Return and keypad Enter flash the button, and Escape too when it takes it.
    template <class TButton> static bool Key(TButton& ioButton, const SKeyMsgData& inMsg, bool inTakesEscape)
    {
        if (!IsLive(ioButton))
            return false;
        const bool enter = inMsg.keyCode == key_Enter || inMsg.keyCode == key_Return;
        if (!enter && !(inMsg.keyCode == key_Escape && inTakesEscape))
            return false;
        // A key repeated during a flash is still taken, so it goes no further, but it changes
        // neither the Alt state nor the running time. Holding Return therefore gives one hit for
        // each completed flash.
        if (!ioButton.mIsFlashHilited) {
            ioButton.mIsAltHit = (inMsg.mods & mod_Alt) != 0;
            ioButton.Flash();
        }
        return true;
    }

    // The disabled look of the icon buttons; a flash under way goes on.
    template <class TButton> static void UpdateDisabledLook(TButton& ioButton)
    {
        // Works from the current mIsEnabled and mState, so it must run after the base class has
        // changed them. A blocked window gives the disabled look even to an enabled button.
        const bool disabled = !ioButton.mIsEnabled || ioButton.mState == viewState_Blocked;
        if (disabled == bool(ioButton.mIsDrawDisabled))
            return;
        ioButton.mIsDrawDisabled = disabled;
        // Ends a press under way: Release then returns false when the mouse goes up, and the
        // button does not act.
        if (disabled)
            ioButton.mIsHilited = 0;
        Redraw(ioButton);
    }
};

// --- the text button

CButtonView::CButtonView(CViewHandler* inHandler, const SRect& inBounds) : CView(inHandler, inBounds)
{
    // The text button can be focused; the two icon buttons leave this flag alone.
    mCanFocus = 1;
}

// The button takes over inFont and disposes it in its destructor, so the caller must not free it
// or share it with another owner. The title is length-prefixed and is kept as a block of the
// button's own.
CButtonView::CButtonView(CViewHandler* inHandler, const SRect& inBounds, Uint32 inCommandID, const Uint8* inTitle,
                         bool inIsDefault, TFontDescObj* inFont)
    : CView(inHandler, inBounds)
{
    mCanFocus = 1;
    mCommandID = inCommandID;
    mFont = inFont;
    mIsDefault = inIsDefault;
    mTitle = NewTitle(inTitle);
}

// Font, title and flash timer belong to the button. The timer may still exist here when the button
// goes in the middle of a flash.
CButtonView::~CButtonView()
{
    UFontDesc::Dispose(mFont);
    UMemory::Dispose(mTitle);
    UTimer::Dispose(mFlashTimer);
}

void CButtonView::SetTitle(const void* inData, Uint32 inSize)
{
    SetTitleData(mTitle, inData, inSize);
    Refresh(mBounds);
}

void CButtonView::SetFont(TFontDescObj* inFont)
{
    if (ReplaceFont(mFont, inFont))
        Refresh(mBounds);
}

void CButtonView::SetDefault(bool inIsDefault)
{
    // Setting the same value again causes no redraw. The flag changes the look alone; the
    // container's mDefaultView is set separately, as in BuildButton.
    if (bool(mIsDefault) == inIsDefault)
        return;
    mIsDefault = inIsDefault;
    Refresh(mBounds);
}

void CButtonView::Flash()
{
    SPushButton::Flash(*this);
}

void CButtonView::Timer(TTimerObj* inTimer)
{
    SPushButton::FlashEnded(*this, inTimer);
}

void CButtonView::Draw(TImageObj* inImage, const SRect&, Uint32 inDepth)
{
    UGraphics::SetFont(inImage, mFont);
    // The info below points into the title, so the lock has to last until the drawing is done.
    StTitleLock title(mTitle);
    const SButtonInfo info = {title.Data(), title.Size(), 0,
                              Uint16((mIsDefault ? buttonFlag_Default : 0) | LowDepth(inDepth))};
    // The order decides when several flags are set: disabled hides a press or a flash, and those
    // hide the focus.
    if (mIsDrawDisabled)
        UButton::DrawDisabled(inImage, mBounds, info);
    else if (mIsHilited || mIsFlashHilited)
        UButton::DrawHilited(inImage, mBounds, info);
    else if (mIsFocused)
        UButton::DrawFocused(inImage, mBounds, info);
    else
        UButton::Draw(inImage, mBounds, info);
}

void CButtonView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    // A mouse press takes over from a keyboard flash. Clearing the flag lets FlashEnded drop the
    // timer without a hit, so the flash and the click do not both fire.
    if (IsLive(*this))
        mIsFlashHilited = 0;
    SPushButton::Press(*this);
}

void CButtonView::MouseEnter(const SMouseMsgData& inMsg)
{
    CView::MouseEnter(inMsg);
    SPushButton::Enter(*this);
}

void CButtonView::MouseLeave(const SMouseMsgData& inMsg)
{
    CView::MouseLeave(inMsg);
    SPushButton::Leave(*this);
}

void CButtonView::MouseUp(const SMouseMsgData& inMsg)
{
    CView::MouseUp(inMsg);
    // Alt is expressed by the hit type alone; the other two arguments are the same 1 and 0 that
    // the end of a flash sends.
    if (SPushButton::Release(*this))
        Hit(ActivateType(inMsg.mods & mod_Alt), 1, 0);
}

// The handler need not be a container: the cast then gives null and the button counts as no cancel
// view.
bool CButtonView::IsCancelView()
{
    auto* container = dynamic_cast<CContainerView*>(mHandler);
    return container && container->mCancelView == this;
}

// Return and Enter work with or without the focus. An unfocused button takes Escape whenever the
// key reaches it, a focused one only as its container's cancel view.
bool CButtonView::KeyDown(const SKeyMsgData& inMsg)
{
    // a focused button leaves Escape to the cancel view: Escape must never fire OK or Delete
    return SPushButton::Key(*this, inMsg, !mIsFocused || IsCancelView());
}

// When the base class reports no change, the look stays as it is. Otherwise UpdateActive runs
// afterwards, because it reads the new mIsEnabled.
bool CButtonView::SetEnable(bool inEnable)
{
    if (!CView::SetEnable(inEnable))
        return false;
    UpdateActive();
    return true;
}

bool CButtonView::ChangeState(Uint16 inState)
{
    if (!CView::ChangeState(inState))
        return false;
    UpdateActive();
    return true;
}

// Brings the focused and disabled looks in line with mIsEnabled and mState, and refreshes once
// even when both change.
void CButtonView::UpdateActive()
{
    bool changed = false;
    const bool focused = mIsEnabled && mState == viewState_Focus;
    if (focused != bool(mIsFocused)) {
        mIsFocused = focused;
        // Gaining the focus starts from a clean look and cancels a press or flash. Going from
        // blocked to focused clears mIsDrawDisabled here, so the check below finds no difference.
        if (focused)
            mIsFlashHilited = mIsHilited = mIsDrawDisabled = 0;
        changed = true;
    }
    const bool disabled = !mIsEnabled || mState == viewState_Blocked;
    if (disabled != bool(mIsDrawDisabled)) {
        mIsDrawDisabled = disabled;
        // Unlike the icon buttons, a disabled text button also cancels its flash, so the pending
        // hit does not come.
        if (disabled)
            mIsFlashHilited = mIsHilited = 0;
        changed = true;
    }
    if (changed)
        Refresh(mBounds);
}

// --- building the standard buttons

namespace {

// The id goes to mCommandID or to mID, depending on btnOpt_CommandID. The button is not shown yet:
// the caller first sets its role, then calls ShowStandardButton.
CButtonView* NewStandardButton(CContainerView* inContainer, const SRect& inBounds, const SButtons& inDesc)
{
    auto* button = new CButtonView(inContainer, inBounds);
    if (inDesc.options & btnOpt_CommandID)
        button->mCommandID = inDesc.id;
    else
        button->mID = inDesc.id;
    button->SetTitle(inDesc.title + 1, inDesc.title[0]);
    return button;
}

// Last step of building: by now the button has its title and role, so the caller's outBtn receives
// a finished button.
void ShowStandardButton(CButtonView* inButton, const SButtons& inDesc)
{
    inButton->SetVisible(true);
    if (inDesc.outBtn)
        *inDesc.outBtn = inButton;
}

// Half the room left around a button, never negative.
Int32 Offset(Int32 inRoom, Int32 inSize)
{
    // A room of 100 and a size of 80 give 10. A room of 60 gives -10, raised to 0, so the button
    // starts at the edge and sticks out by 20 at the far side.
    const Int32 d = (inRoom - inSize) / 2;
    return d < 0 ? 0 : d;
}

} // namespace

bool CButtonView::BuildButton(CContainerView* inContainer, const SRect& inRect, const SButtons* inDesc)
{
    // At least one of the three kinds must be set; otherwise the call returns before creating
    // anything.
    if (!inContainer || !inDesc || !(inDesc->options & (btnOpt_Normal | btnOpt_Default | btnOpt_Cancel)))
        return false;
    // In a rectangle 200 wide the button starts 60 from its left edge, leaving 60 on the right.
    const Int32 left = inRect.left + Offset(inRect.GetWidth(), kButtonWidth);
    const Int32 top = inRect.top + Offset(inRect.GetHeight(), kButtonHeight);
    CButtonView* button =
        NewStandardButton(inContainer, SRect(left, top, left + kButtonWidth, top + kButtonHeight), *inDesc);
    // Default wins when both options are set, and the container's cancel view then stays as it
    // was. A normal button gets neither role.
    if (inDesc->options & btnOpt_Default) {
        button->SetDefault(true);
        inContainer->mDefaultView = button;
    } else if (inDesc->options & btnOpt_Cancel) {
        inContainer->mCancelView = button;
    }
    ShowStandardButton(button, *inDesc);
    return true;
}

// Builds a default and a cancel button from a pair given in either order. The default one goes to
// the left edge and the cancel one to the right edge, whatever their order in the pair.
bool CButtonView::BuildButtons(CContainerView* inContainer, const SRect& inRect, const SButtons* inPair)
{
    if (!inContainer || !inPair)
        return false;
    const SButtons* def;
    const SButtons* cancel;
    // Tested first, so if both entries carry both options, entry 0 becomes the default button.
    if ((inPair[0].options & btnOpt_Default) && (inPair[1].options & btnOpt_Cancel)) {
        def = &inPair[0];
        cancel = &inPair[1];
    } else if ((inPair[0].options & btnOpt_Cancel) && (inPair[1].options & btnOpt_Default)) {
        def = &inPair[1];
        cancel = &inPair[0];
    } else {
        // Two entries without one default and one cancel role are refused before any button
        // exists.
        return false;
    }
    const Int32 top = inRect.top + Offset(inRect.GetHeight(), kButtonHeight);
    CButtonView* first =
        NewStandardButton(inContainer, SRect(inRect.left, top, inRect.left + kButtonWidth, top + kButtonHeight), *def);
    first->SetDefault(true);
    inContainer->mDefaultView = first;
    ShowStandardButton(first, *def);

    // Placed from the right edge inwards: the rectangle must be at least 160 wide for the two
    // buttons not to overlap.
    CButtonView* second = NewStandardButton(
        inContainer, SRect(inRect.right - kButtonWidth, top, inRect.right, top + kButtonHeight), *cancel);
    inContainer->mCancelView = second;
    ShowStandardButton(second, *cancel);
    return true;
}

// --- the icon button

CIconButtonView::CIconButtonView(CViewHandler* inHandler, const SRect& inBounds) : CView(inHandler, inBounds) {}

// Takes over inFont just as the text button does. mCanFocus is not set, which is why there is no
// focused look and no focus handling below.
CIconButtonView::CIconButtonView(CViewHandler* inHandler, const SRect& inBounds, Uint32 inCommandID,
                                 const Uint8* inTitle, Int32 inIconID, Uint16 inOptions, TFontDescObj* inFont)
    : CView(inHandler, inBounds)
{
    mCommandID = inCommandID;
    mOptions = inOptions;
    mFont = inFont;
    mTitle = NewTitle(inTitle);
    mRez.Reload('ICON', inIconID);
}

// Frees what the button owns through plain pointers, including a flash timer that has not yet run
// out.
CIconButtonView::~CIconButtonView()
{
    UFontDesc::Dispose(mFont);
    UMemory::Dispose(mTitle);
    UTimer::Dispose(mFlashTimer);
}

void CIconButtonView::SetTitle(const void* inData, Uint32 inSize)
{
    SetTitleData(mTitle, inData, inSize);
    Refresh(mBounds);
}

void CIconButtonView::SetFont(TFontDescObj* inFont)
{
    if (ReplaceFont(mFont, inFont))
        Refresh(mBounds);
}

void CIconButtonView::SetOptions(Uint16 inOptions)
{
    // Compares the caller's options alone: the low-depth bit is added while drawing and is not
    // stored in mOptions.
    if (inOptions == mOptions)
        return;
    mOptions = inOptions;
    Refresh(mBounds);
}

void CIconButtonView::Flash()
{
    SPushButton::Flash(*this);
}

void CIconButtonView::Timer(TTimerObj* inTimer)
{
    SPushButton::FlashEnded(*this, inTimer);
}

void CIconButtonView::Draw(TImageObj* inImage, const SRect&, Uint32 inDepth)
{
    UGraphics::SetFont(inImage, mFont);
    StTitleLock title(mTitle);
    // The title pointer is valid while the lock above lives, so the info must not be kept beyond
    // this call.
    const SIconButtonInfo info = {mRez.Get(), 0, title.Data(), title.Size(), 0, Uint16(mOptions | LowDepth(inDepth))};
    if (mIsDrawDisabled)
        UIconButton::DrawDisabled(inImage, mBounds, info);
    else if (mIsHilited || mIsFlashHilited)
        UIconButton::DrawHilited(inImage, mBounds, info);
    else
        UIconButton::Draw(inImage, mBounds, info);
}

void CIconButtonView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    SPushButton::Press(*this);
}

void CIconButtonView::MouseEnter(const SMouseMsgData& inMsg)
{
    CView::MouseEnter(inMsg);
    SPushButton::Enter(*this);
}

void CIconButtonView::MouseLeave(const SMouseMsgData& inMsg)
{
    CView::MouseLeave(inMsg);
    SPushButton::Leave(*this);
}

void CIconButtonView::MouseUp(const SMouseMsgData& inMsg)
{
    CView::MouseUp(inMsg);
    // Passes on the actual mouse button and modifiers with a plain activate hit, where the text
    // button turns Alt into a different hit type. A handler shared by both kinds must allow for
    // this.
    if (SPushButton::Release(*this))
        Hit(hitType_Activate, inMsg.button, inMsg.mods);
}

bool CIconButtonView::KeyDown(const SKeyMsgData& inMsg)
{
    // never focused: keys reach it only as its container's default or cancel view
    return SPushButton::Key(*this, inMsg, true);
}

// The disabled look follows a change that the base class accepted, and an ineffective call causes
// no redraw.
bool CIconButtonView::SetEnable(bool inEnable)
{
    if (!CView::SetEnable(inEnable))
        return false;
    UpdateActive();
    return true;
}

bool CIconButtonView::ChangeState(Uint16 inState)
{
    if (!CView::ChangeState(inState))
        return false;
    UpdateActive();
    return true;
}

// The shared update is enough here: without a focus there is just the disabled look to keep.
void CIconButtonView::UpdateActive()
{
    SPushButton::UpdateDisabledLook(*this);
}

// --- the three-icon button

CSimpleIconButtonView::CSimpleIconButtonView(CViewHandler* inHandler, const SRect& inBounds)
    : CView(inHandler, inBounds)
{
}

// The view holds one reference to each of its icons and gives it back here.
CSimpleIconButtonView::~CSimpleIconButtonView()
{
    UIcon::Release(mEnabledIcon);
    UIcon::Release(mDisabledIcon);
    UIcon::Release(mHilitedIcon);
}

// Takes over one reference to each icon from the caller. The old ones are released first, so an
// icon the view already holds must come with a new reference of its own if it is passed in again.
void CSimpleIconButtonView::SetIcons(TIconObj* inEnabled, TIconObj* inDisabled, TIconObj* inHilited)
{
    UIcon::Release(mEnabledIcon);
    UIcon::Release(mDisabledIcon);
    UIcon::Release(mHilitedIcon);
    mEnabledIcon = inEnabled;
    mDisabledIcon = inDisabled;
    mHilitedIcon = inHilited;
    Refresh(mBounds);
}

// Loads all three before touching the view: if one load throws, the icons loaded so far are
// released, the exception goes on and the view keeps its old icons.
void CSimpleIconButtonView::SetIconIDs(Int32 inEnabledID, Int32 inDisabledID, Int32 inHilitedID)
{
    TIconObj* enabled = UIcon::Load(inEnabledID);
    // Null until loaded, so that the catch block can tell nothing was obtained: if the second load
    // throws, neither pointer holds an indeterminate value.
    TIconObj* disabled = nullptr;
    TIconObj* hilited = nullptr;
    try {
        disabled = UIcon::Load(inDisabledID);
        hilited = UIcon::Load(inHilitedID);
    } catch (...) {
        UIcon::Release(enabled);
        UIcon::Release(disabled);
        throw;
    }
    SetIcons(enabled, disabled, hilited);
}

void CSimpleIconButtonView::Draw(TImageObj* inImage, const SRect&, Uint32)
{
    // The enabled icon is the fallback for both other looks: lightened when there is no disabled
    // icon, darkened when there is no pressed one. An icon supplied for a look is drawn unchanged.
    TIconObj* icon = mEnabledIcon;
    Uint32 transform = pixmapTransform_None;
    // Disabled is tested before pressed, so it wins if both flags are set.
    if (mIsDrawDisabled) {
        if (mDisabledIcon)
            icon = mDisabledIcon;
        else
            transform = pixmapTransform_Lighten;
    } else if (mIsHilited) {
        if (mHilitedIcon)
            icon = mHilitedIcon;
        else
            transform = pixmapTransform_Darken;
    }
    UIcon::Draw(icon, inImage, mBounds, align_CenterHoriz | align_CenterVert, transform);
}

// The base class handles the message first in all the mouse methods here, since the shared code
// reads the mouse flags of the view.
void CSimpleIconButtonView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    SPushButton::Press(*this);
}

void CSimpleIconButtonView::MouseEnter(const SMouseMsgData& inMsg)
{
    CView::MouseEnter(inMsg);
    SPushButton::Enter(*this);
}

void CSimpleIconButtonView::MouseLeave(const SMouseMsgData& inMsg)
{
    CView::MouseLeave(inMsg);
    SPushButton::Leave(*this);
}

void CSimpleIconButtonView::MouseUp(const SMouseMsgData& inMsg)
{
    CView::MouseUp(inMsg);
    // Alt selects the hit type as in the text button. This button has no key handling or flash, so
    // the mouse is the one source of hits in this class.
    if (SPushButton::Release(*this))
        Hit(ActivateType(inMsg.mods & mod_Alt), 1, 0);
}

bool CSimpleIconButtonView::SetEnable(bool inEnable)
{
    if (!CView::SetEnable(inEnable))
        return false;
    UpdateActive();
    return true;
}

// A window that becomes blocked changes mState without touching mIsEnabled, so the look has to be
// worked out here as well as in SetEnable.
bool CSimpleIconButtonView::ChangeState(Uint16 inState)
{
    if (!CView::ChangeState(inState))
        return false;
    UpdateActive();
    return true;
}

// Disabling or blocking in the middle of a press also clears the highlight, so letting go of the
// mouse afterwards sends no hit.
void CSimpleIconButtonView::UpdateActive()
{
    SPushButton::UpdateDisabledLook(*this);
}
