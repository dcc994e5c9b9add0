// The modal "Post Message" window of the flat news (twin: CMyEnterMsgWin.cpp).
#pragma once

#include "CWindow.h"

class CButtonView;
class CTextView;

class CMyEnterMsgWin : public CWindow {
public:
    // Built hidden, modal and centred: Send is hit 1, Cancel 2.
    CMyEnterMsgWin();
    ~CMyEnterMsgWin() override;

    struct SViews {
        CTextView* msgText;
        CButtonView* sendBtn;       // never set
    } mViews = {};
};
