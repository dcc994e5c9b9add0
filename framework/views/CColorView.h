// The colour well: a framed patch of one colour that a click lets the user choose through the
// system colour chooser (twin: CColorView.cpp).
#pragma once

#include "CView.h"

class CColorView : public CView {
public:
    // White, not focusable.
    CColorView(CViewHandler* inHandler, const SRect& inBounds);

    virtual void SetColor(const SColor& inColor);

    bool SetEnable(bool inEnable) override;
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseDown(const SMouseMsgData& inMsg) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    void MouseEnter(const SMouseMsgData& inMsg) override;
    void MouseLeave(const SMouseMsgData& inMsg) override;
    bool ChangeState(Uint16 inState) override;

    // Windows read the chosen colour here.
    SColor mColor = color_White;
    Uint8 mIsHilited : 1 = 0;
};
