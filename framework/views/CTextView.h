// The text field: a view over one text-engine record, with the caret blink, key actions, hits
// and a height that can follow the text; and the standard scrolled text box (twin: CTextView.cpp).
#pragma once

#include "CView.h"
#include "UEditText.h"

class CScrollerView;

// What Return and keypad Enter do in a text view; any other value leaves the key unhandled.
enum {
    keyAction_None   = 0,    // the container passes it to its default view
    keyAction_Insert = 1,    // typed into the text as a line break
    keyAction_Hit    = 2     // an activate hit (alternative with Alt), part 1
};

class CTextView : public CView {
public:
    CTextView(CViewHandler* inHandler, const SRect& inBounds, Uint16 inMargin);
    ~CTextView() override;

    // --- the text: each refits the height when the view has sizing_FullHeight
    void SetText(const void* inData, Uint32 inSize);
    // The view takes the handle.
    void SetTextHandle(THdlObj* inHdl);
    // The caller takes the handle; null when there was none.
    THdlObj* DetachTextHandle();
    void InsertText(Uint32 inOffset, const void* inData, Uint32 inSize, bool inCaretAfter);
    void DeleteText(Uint32 inOffset, Uint32 inSize, bool inCaretAfter);
    // The record takes the descriptor.
    void SetFont(TFontDescObj* inFont);
    void SetFont(const Uint8* inFace, const Uint8* inStyle, Uint32 inSize, Uint32 inEffect);
    void SetFontSize(Uint32 inSize);
    void SetEnterKeyAction(Uint16 inReturnAction, Uint16 inEnterAction);

    // --- as a view
    bool SetBounds(const SRect& inBounds) override;
    bool SetEnable(bool inEnable) override;
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseDown(const SMouseMsgData& inMsg) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    void MouseEnter(const SMouseMsgData& inMsg) override;
    void MouseMove(const SMouseMsgData& inMsg) override;
    void MouseLeave(const SMouseMsgData& inMsg) override;
    bool KeyDown(const SKeyMsgData& inMsg) override;
    void KeyUp(const SKeyMsgData& inMsg) override;
    bool KeyRepeat(const SKeyMsgData& inMsg) override;
    bool IsSelfDrag(TDragObj* inDrag) override;
    void DragEnter(const SDragMsgData& inMsg) override;
    void DragMove(const SDragMsgData& inMsg) override;
    void DragLeave(const SDragMsgData& inMsg) override;
    bool Drop(const SDragMsgData& inMsg) override;
    void Timer(TTimerObj* inTimer) override;
    Uint32 GetFullHeight() override;
    bool ChangeState(Uint16 inState) override;
    bool TabFocusNext() override;
    bool TabFocusPrev() override;

    // The engine's handlers: a redraw request becomes a refresh of the view.
    static void TextDrawHandler(SEditText* inText, const SRect& inRect);
    static void TextScreenDeltaHandler(SEditText* inText, Int32& outH, Int32& outV);

    SEditText* mText;
    TTimerObj* mCaretTimer = nullptr;
    Uint16 mReturnKeyAction = keyAction_Insert;
    Uint16 mEnterKeyAction = keyAction_None;

private:
    void FitHeight();
    // Focused and enabled; the blink timer runs while active and editable.
    void UpdateActive();
    bool KeyAction(Uint16 inAction, const SKeyMsgData& inMsg);
};

// A scroller (margin 2, focusable) holding a text view as its content: the text view follows the
// scroller's width and keeps the height of its text. The caller shows and places the scroller.
CScrollerView* MakeTextBoxView(CViewHandler* inHandler, const SRect& inBounds, Uint16 inOptions,
                               CTextView** outView = nullptr);
