// The password field: one '*' shown for every byte of a password kept apart, at most 31 bytes as
// accounts hold; and the field inside a scroller (twin: CPasswordTextView.cpp).
#pragma once

#include "CView.h"
#include "UEditText.h"

class CScrollerView;

// The longest password an account holds.
const Uint32 kMaxPasswordSize = 31;

class CPasswordTextView : public CView {
public:
    CPasswordTextView(CViewHandler* inHandler, const SRect& inBounds);
    ~CPasswordTextView() override;

    // Cut to kMaxPasswordSize bytes.
    void SetText(const void* inData, Uint32 inSize);
    bool IsEmpty();
    // As many stars as fit the width, standing for a password the program does not have.
    void SetDummyPassword();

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
    void Timer(TTimerObj* inTimer) override;
    bool ChangeState(Uint16 inState) override;
    bool TabFocusNext() override;
    bool TabFocusPrev() override;

    static void TextDrawHandler(SEditText* inText, const SRect& inRect);

    SEditText* mEditText;
    TTimerObj* mCaretTimer = nullptr;
    THdlObj* mPassword;        // the real bytes, no length byte; wiped before it is freed
    bool mIsDummy = false;

private:
    // The password becomes these bytes (cut to the maximum) and the field as many stars.
    void SetPassword(const void* inData, Uint32 inSize);
    bool Paste();
    void UpdateActive();
    void SelectAllStars();
};

// A focusable scroller (margin 2) holding a focusable, visible password field. The caller shows
// and places the scroller.
CScrollerView* MakePasswordBoxView(CViewHandler* inHandler, const SRect& inBounds, Uint16 inOptions,
                                   CPasswordTextView** outView = nullptr);
