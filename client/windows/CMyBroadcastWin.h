// The modal "Broadcast" window: a message to every connected user (twin: CMyBroadcastWin.cpp).
#pragma once

#include "CWindow.h"

class CTextView;

class CMyBroadcastWin : public CWindow {
public:
    // Built hidden, modal and centred: Send is hit 1, Cancel 2.
    CMyBroadcastWin();
    ~CMyBroadcastWin() override;

    struct SViews {
        CTextView* msgText;
    } mViews = {};
};
