// The connect window: a modal dialog for a server address, a login and a password, which the
// application runs until Connect or Cancel (twin: CMyLoginWin.cpp).
//
// The model for the client's windows: built hidden in its constructor with fixed rectangles,
// its views in one public record `mViews` that the application reads, values moved in and
// out by methods, and every user action a hit whose id the application dispatches.
#pragma once

#include "CWindow.h"

class CContainerView;
class CTextView;
class CPasswordTextView;
class CScrollerView;
class CButtonView;

// The hit ids the application's modal loop reads.
enum {
    kLoginConnectHit = 1,    // the default button, Return
    kLoginCancelHit  = 2,    // the cancel button, Escape
    kLoginSaveHit    = 3,
    kLoginAddressHit = 10    // a change in the Server box
};

class CMyLoginWin : public CWindow {
public:
    CMyLoginWin();
    ~CMyLoginWin() override;

    // Length-prefixed copies, each output may be null: the address up to 255 bytes, the login
    // and the password up to 32 (the buffers hold 33).
    void GetInfo(Uint8* outAddress, Uint8* outLogin, Uint8* outPassword);
    // Length-prefixed texts, each may be null; a null or empty one leaves its box as it was.
    // The focus goes to the first empty box, else to the Server box.
    void SetInfo(const Uint8* inAddress, const Uint8* inLogin, const Uint8* inPassword);
    // Connect and Save... are enabled exactly while the Server box holds text.
    void UpdateButtons();

    struct SViews {
        CContainerView* container;
        CTextView* addressText;
        CTextView* nameText;
        CPasswordTextView* passwordText;
        CScrollerView* addressScr;
        CScrollerView* nameScr;
        CScrollerView* passwordScr;
        CButtonView* connectBtn;
        CButtonView* saveBtn;
    } mViews = {};

    static const Uint32 kMaxAddressSize = 255;
    static const Uint32 kMaxLoginSize = 32;
};
