// The check box and radio button, radio buttons grouped in a ring (twin: CCheckBoxView.cpp).
#pragma once

#include "CView.h"

struct TFontDescObj;

class CCheckBoxView : public CView {
public:
    // A focusable check box that marks itself when clicked.
    CCheckBoxView(CViewHandler* inHandler, const SRect& inBounds);
    ~CCheckBoxView() override;

    virtual void SetTitle(const void* inData, Uint32 inSize);
    // The box owns the descriptor.
    virtual void SetFont(TFontDescObj* inFont);
    // checkBoxStyle_... (UControls.h); the low byte is kept.
    virtual void SetStyle(Uint16 inStyle);
    // A different mark sets the has-changed flag.
    virtual void SetMark(Uint16 inMark);

    bool SetEnable(bool inEnable) override;
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseDown(const SMouseMsgData& inMsg) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    void MouseEnter(const SMouseMsgData& inMsg) override;
    void MouseLeave(const SMouseMsgData& inMsg) override;
    bool KeyDown(const SKeyMsgData& inMsg) override;
    bool ChangeState(Uint16 inState) override;

    THdlObj* mTitle = nullptr;
    TFontDescObj* mFont = nullptr;
    // The next member of this radio button's group, the last pointing back to the first; the
    // window that builds the group links it. Null: not in a group.
    CCheckBoxView* mNext = nullptr;
    Uint8 mStyle = 0;
    Uint8 mMark = 0;
    Uint8 mIsAutoMark : 1 = 1;
    Uint8 mIsFocused : 1 = 0;
    Uint8 mIsHilited : 1 = 0;
    Uint8 mIsDrawDisabled : 1 = 0;

protected:
    // Redraws only the mark box.
    virtual void RefreshBox();

private:
    void Toggle(bool inMouseWithin);
    void UpdateActive();
};
