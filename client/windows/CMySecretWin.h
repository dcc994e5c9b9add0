// The command window: two one-line boxes, a word and its value, and "Execute" (hit 1); it only
// collects the texts, which the application interprets (twin: CMySecretWin.cpp).
#pragma once

#include "CWindow.h"

class CContainerView;
class CTextView;
class CButtonView;

enum {
    kSecretExecuteHit = 1
};

class CMySecretWin : public CWindow {
public:
    // Hidden, modal and centred; the word's box has the focus.
    CMySecretWin();
    ~CMySecretWin() override;

    // Length-prefixed, each at most 31 bytes (32-byte buffers); either may be null.
    void GetInfo(Uint8* outCode, Uint8* outValue);

    struct SViews {
        CContainerView* container;
        CTextView* codeText;
        CTextView* valText;
        CButtonView* executeBtn;
    } mViews = {};
};
