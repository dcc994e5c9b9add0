// The agreement window: the server's agreement after login, a picture (with a web address
// behind it), a text, or both, with "Agree" (hit 1) and "Disagree" (hit 2); the Agree button of
// a text agreement sits at the end of the text, so the user scrolls to reach it
// (twin: CMyAgreementWin.cpp).
#pragma once

#include "CMyBannerWin.h"

class CButtonView;
class CScrollerView;
class CTextView;

enum {
    kAgreementAgreeHit = 1,
    kAgreementDisagreeHit = 2
};

class CMyAgreementWin : public CMyBannerWin {
public:
    // Hidden, modal, 400 x 10, titled "Agreement": it takes its height from the parts added.
    CMyAgreementWin();
    ~CMyAgreementWin() override;

    // The picture at the top, the window fitted to it, both buttons under it. False, nothing
    // changed, when the picture cannot be shown.
    bool SetImageHdl(THdlObj* inImage, Uint32 inType, const Uint8* inURL, const Uint8* inComment,
                     Uint8 inResolveLevel);
    // The window takes the handle. Lays the text out below the picture, if any; the window
    // grows to at most 400 pixels and a longer text scrolls.
    void SetTextHdl(THdlObj* inText);

    CScrollerView* mTextScrollerView = nullptr;
    CTextView* mTextView = nullptr;
    CButtonView* mAgreeBtn = nullptr;
    CButtonView* mDisagreeBtn = nullptr;

    static const Int32 kWidth = 400;
    static const Int32 kMaxHeight = 400;
};
