// The about box: a borderless window of one picture, with an optional line of text over its
// top, closed by a click on the picture (twin: CMyAboutWin.cpp).
#pragma once

#include "CStaticViews.h"
#include "CWindow.h"

// A picture that reports a click as an activate hit, part 1.
class CMyClickPicView : public CPictureView {
public:
    using CPictureView::CPictureView;
    ~CMyClickPicView() override;
    void MouseUp(const SMouseMsgData& inMsg) override;
};

// A hidden modal window of the bounds' size showing the picture of the id, with the
// length-prefixed text (may be null) in white over its top 16 pixels.
CWindow* MakeClickPicWin(const SRect& inBounds, Int32 inPictureID, const Uint8* inText);
