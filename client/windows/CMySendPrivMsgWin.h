// The modal "Send Message" window of a private message, with the message answered above it when
// there is one (twin: CMySendPrivMsgWin.cpp).
#pragma once

#include "CWindow.h"

class CButtonView;
class CLabelView;
class CScrollerView;
class CTextView;

class CMySendPrivMsgWin : public CWindow {
public:
    // Built hidden, modal and centred: Send is hit 1, Cancel 2.
    CMySendPrivMsgWin();
    ~CMySendPrivMsgWin() override;

    // The quote view takes the block; the window grows by 70 pixels to show it above the message.
    void SetQuotHandle(THdlObj* inText);

    struct SViews {
        CScrollerView* msgScroll;
        CScrollerView* quotScroll;
        CTextView* msgText;
        CTextView* quotText;
        CLabelView* toText;
        CButtonView* sendBtn;       // never set
    } mViews = {};
};
