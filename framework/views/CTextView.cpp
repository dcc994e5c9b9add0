// The text field over the text engine, and the scrolled text box (twin: CTextView.h).
#include "CTextView.h"

#include "UError.h"
#include "UText.h"
#include "UTextField.h"
#include "UTimer.h"

// Wraps one text-engine record as a view: edits, mouse, drag and key messages go down to the
// engine, while its redraw and screen-position requests come back through static handlers that
// find the view by the stored ref. Edits that can alter the text's height end in a refit, which
// acts only under sizing_FullHeight. Focus and enabling together decide whether the engine is
// active and whether the caret timer runs. Typing and drops share one flag, so a change is
// announced once until that flag is cleared.
CTextView::CTextView(CViewHandler* inHandler, const SRect& inBounds, Uint16 inMargin)
    : CView(inHandler, inBounds), mText(UEditText::New(inBounds, inMargin))
{
    try {
        UEditText::SetActive(mText, false);
        UEditText::SetRef(mText, this);
        UEditText::SetDrawHandler(mText, TextDrawHandler);
        UEditText::SetScreenDeltaHandler(mText, TextScreenDeltaHandler);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the record has to
        // be freed here.
        UEditText::Dispose(mText);
        throw;
    }
}

CTextView::~CTextView()
{
    // The timer goes first, because its callback blinks the caret in the record freed next.
    UTimer::Dispose(mCaretTimer);
    UEditText::Dispose(mText);
}

// --- the text

void CTextView::FitHeight()
{
    // Without the flag the height stays as the owner set it, so callers can refit after an edit
    // without checking.
    if (mSizing & sizing_FullHeight)
        SetFullHeight();
}

void CTextView::SetText(const void* inData, Uint32 inSize)
{
    UEditText::SetText(mText, inData, inSize);
    FitHeight();
}

void CTextView::SetTextHandle(THdlObj* inHdl)
{
    UEditText::SetTextHandle(mText, inHdl);
    FitHeight();
}

THdlObj* CTextView::DetachTextHandle()
{
    // Kept in a local because the refit, which must see the emptied record, comes before the
    // return.
    THdlObj* hdl = UEditText::DetachTextHandle(mText);
    FitHeight();
    return hdl;
}

void CTextView::InsertText(Uint32 inOffset, const void* inData, Uint32 inSize, bool inCaretAfter)
{
    UEditText::InsertText(mText, inOffset, inData, inSize, inCaretAfter);
    FitHeight();
}

void CTextView::DeleteText(Uint32 inOffset, Uint32 inSize, bool inCaretAfter)
{
    UEditText::DeleteText(mText, inOffset, inSize, inCaretAfter);
    FitHeight();
}

void CTextView::SetFont(TFontDescObj* inFont)
{
    UEditText::SetFont(mText, inFont);
    FitHeight();
}

void CTextView::SetFont(const Uint8* inFace, const Uint8* inStyle, Uint32 inSize, Uint32 inEffect)
{
    UEditText::SetFont(mText, inFace, inStyle, inSize, inEffect);
    FitHeight();
}

void CTextView::SetFontSize(Uint32 inSize)
{
    UEditText::SetFontSize(mText, inSize);
    FitHeight();
}

void CTextView::SetEnterKeyAction(Uint16 inReturnAction, Uint16 inEnterAction)
{
    mReturnKeyAction = inReturnAction;
    mEnterKeyAction = inEnterAction;
}

// --- as a view

bool CTextView::SetBounds(const SRect& inBounds)
{
    // The engine's bounds follow only when the base view reports a change; otherwise both keep
    // what they had.
    if (!CView::SetBounds(inBounds))
        return false;
    UEditText::SetBounds(mText, inBounds);
    return true;
}

// Both SetEnable and ChangeState end here, after storing their new value, since the result is
// computed from those two fields. A focused but disabled view is inactive, and so is an enabled
// one without focus.
void CTextView::UpdateActive()
{
    const bool active = mState == viewState_Focus && mIsEnabled;
    UEditText::SetActive(mText, active);
    // An existing timer is kept, so repeated calls never start a second one. Focused read-only
    // text is active but gets no timer.
    if (active && !mCaretTimer && UEditText::IsEditable(mText))
        mCaretTimer = UTimer::StartNew(TimerHandler, this, UText::GetCaretTime(), true);
    else if (!active) {
        // Inactive is tested again because the first condition also fails for an active view whose
        // timer already runs, and that timer must survive.
        UTimer::Dispose(mCaretTimer);
        // Cleared so that the next activation starts a new timer and the destructor does not
        // dispose of the old one twice.
        mCaretTimer = nullptr;
    }
}

bool CTextView::SetEnable(bool inEnable)
{
    if (bool(mIsEnabled) == inEnable)
        return false;
    mIsEnabled = inEnable;
    UpdateActive();
    return true;
}

bool CTextView::ChangeState(Uint16 inState)
{
    if (mState == inState)
        return false;
    // Stored before the update, which reads it; the other order would act on the previous state.
    mState = Uint8(inState);
    UpdateActive();
    return true;
}

void CTextView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth)
{
    UEditText::Draw(mText, inImage, inUpdate, inDepth);
}

void CTextView::MouseDown(const SMouseMsgData& inMsg)
{
    CView::MouseDown(inMsg);
    UEditText::MouseDown(mText, inMsg);
}

void CTextView::MouseUp(const SMouseMsgData& inMsg)
{
    CView::MouseUp(inMsg);
    UEditText::MouseUp(mText, inMsg);
}

void CTextView::MouseEnter(const SMouseMsgData& inMsg)
{
    CView::MouseEnter(inMsg);
    UEditText::MouseEnter(mText, inMsg);
}

void CTextView::MouseMove(const SMouseMsgData& inMsg)
{
    CView::MouseMove(inMsg);
    UEditText::MouseMove(mText, inMsg);
}

void CTextView::MouseLeave(const SMouseMsgData& inMsg)
{
    CView::MouseLeave(inMsg);
    UEditText::MouseLeave(mText, inMsg);
}

// The result tells the caller whether the key was used: the engine's answer for an insert, true
// for a hit, false for any other action.
bool CTextView::KeyAction(Uint16 inAction, const SKeyMsgData& inMsg)
{
    switch (inAction) {
        case keyAction_Insert:
            return UEditText::KeyChar(mText, inMsg);
        case keyAction_Hit:
            Hit(inMsg.mods & mod_Alt ? hitType_AltActivate : hitType_Activate, 1);
            return true;
        default:
            return false;
    }
}

bool CTextView::KeyDown(const SKeyMsgData& inMsg)
{
    if (inMsg.keyCode == key_Return)
        return KeyAction(mReturnKeyAction, inMsg);
    if (inMsg.keyCode == key_Enter)
        return KeyAction(mEnterKeyAction, inMsg);

    const bool used = UEditText::KeyChar(mText, inMsg);
    // The height is refitted before the caret is located, so that scrolling works with the grown
    // or shrunken view.
    FitHeight();
    SRect caret;
    // With no caret rectangle to show, nothing scrolls.
    if (UEditText::GetCaretRect(mText, caret))
        MakeRectVisible(caret, align_InsideHoriz | align_InsideVert);
    if (!mHasChanged && UEditText::IsEditable(mText)) {
        // Set before the hit goes out, so a handler that causes further input from inside it gets
        // no second change hit.
        mHasChanged = true;
        Hit(hitType_Change, 1);
    }
    return used;
}

void CTextView::KeyUp(const SKeyMsgData&) {}

bool CTextView::KeyRepeat(const SKeyMsgData& inMsg)
{
    // A held key acts like repeated presses, so a held Return set to keyAction_Hit sends a hit for
    // each repeat.
    return KeyDown(inMsg);
}

bool CTextView::IsSelfDrag(TDragObj* inDrag)
{
    return UEditText::IsSelfDrag(mText, inDrag);
}

// The view's handler refuses the drag and keeps the drag-within flag; the engine then sets the
// action it accepts.
void CTextView::DragEnter(const SDragMsgData& inMsg)
{
    CView::DragEnter(inMsg);
    UEditText::DragEnter(mText, inMsg);
}

void CTextView::DragMove(const SDragMsgData& inMsg)
{
    CView::DragMove(inMsg);
    UEditText::DragMove(mText, inMsg);
}

void CTextView::DragLeave(const SDragMsgData& inMsg)
{
    CView::DragLeave(inMsg);
    UEditText::DragLeave(mText, inMsg);
}

bool CTextView::Drop(const SDragMsgData& inMsg)
{
    // A drop the engine refuses leaves the height and the change flag alone.
    if (!UEditText::Drop(mText, inMsg))
        return false;
    FitHeight();
    if (!mHasChanged) {
        mHasChanged = true;
        Hit(hitType_Change, 1);
    }
    return true;
}

void CTextView::Timer(TTimerObj*)
{
    UEditText::BlinkCaret(mText);
}

Uint32 CTextView::GetFullHeight()
{
    return UEditText::GetFullHeight(mText);
}

bool CTextView::TabFocusNext()
{
    if (!CView::TabFocusNext())
        return false;
    // Tabbing in selects from 0 to the largest 32-bit value, which covers text of any length, so
    // typing can replace it all.
    UEditText::SetSelect(mText, 0, 0xFFFFFFFF);
    return true;
}

bool CTextView::TabFocusPrev()
{
    if (!CView::TabFocusPrev())
        return false;
    UEditText::SetSelect(mText, 0, 0xFFFFFFFF);
    return true;
}

// --- the engine's handlers

void CTextView::TextDrawHandler(SEditText* inText, const SRect& inRect)
{
    // The cast is valid because the constructor stored this same CTextView pointer as the ref,
    // before installing the handlers.
    static_cast<CTextView*>(UEditText::GetRef(inText))->Refresh(inRect);
}

void CTextView::TextScreenDeltaHandler(SEditText* inText, Int32& outH, Int32& outV)
{
    static_cast<CTextView*>(UEditText::GetRef(inText))->GetScreenDelta(outH, outV);
}

// --- the text box

CScrollerView* MakeTextBoxView(CViewHandler* inHandler, const SRect& inBounds, Uint16 inOptions,
                               CTextView** outView)
{
    return MakeFieldBox(inHandler, inBounds, inOptions, outView, [](CScrollerView* inScroller, const SRect& inContent) {
        CTextView* view = new CTextView(inScroller, inContent, 0);
        // Set after construction, so refits start with the first edit made through the view; the
        // constructor itself does none.
        view->mSizing = sizing_MoveRight | sizing_FullHeight;
        return view;
    });
}
