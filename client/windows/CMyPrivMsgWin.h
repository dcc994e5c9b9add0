// A received private message: the text, the user's own earlier message when this one answers it,
// and buttons to chat with, inspect, answer and dismiss the sender (twin: CMyPrivMsgWin.cpp).
#pragma once

#include "CWindow.h"

class CButtonView;
class CIconButtonView;
class CLabelView;
class CScrollerView;
class CTextView;

class CMyPrivMsgWin : public CWindow {
public:
    // Built hidden; without Reply for an automatic response.
    explicit CMyPrivMsgWin(bool inWithoutReply);
    ~CMyPrivMsgWin() override;

    // Private Chat with the chat rights, Get Client Info with the information right.
    void SetAccess();
    // The message view takes the block and the window grows to fit it (at most 250 pixels of
    // text); on failure the block is detached again and stays the caller's.
    void SetTextHandle(THdlObj* inText);
    // The quote view takes the block; the window grows by 100 pixels to show it with its labels.
    void SetQuotHandle(THdlObj* inText);

    // Return and Enter do nothing in the first 500 ms; R answers; Escape closes.
    void KeyDown(const SKeyMsgData& inMsg) override;

    struct SViews {
        CScrollerView* msgScroll;
        CScrollerView* quotScroll;
        CTextView* msgText;
        CTextView* quotText;
        CLabelView* quotLabel;
        CLabelView* msgLabel;
        CIconButtonView* chatBtn;
        CIconButtonView* infoBtn;
        CButtonView* replyBtn;      // null without Reply
    } mViews = {};
    Uint16 mUserID = 0;
    Uint8 mUserName[64] = {};
    Uint32 nStartTime = 0;
};
