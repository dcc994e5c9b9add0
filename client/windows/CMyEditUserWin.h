// The account editor: name, login, password and the rights as a scrolling list of check boxes in
// six groups, for a new account or one opened from the server (twin: CMyEditUserWin.cpp).
#pragma once

#include "CCheckBoxView.h"
#include "CWindow.h"
#include "QuorvelProtocol.h"

class CButtonView;
class CContainerView;
class CPasswordTextView;
class CScrollerView;
class CTextView;

// A check box standing for one privilege bit.
class CMyAccessCheckBoxView : public CCheckBoxView {
public:
    CMyAccessCheckBoxView(CViewHandler* inHandler, const SRect& inBounds, Uint32 inAccessID);
    ~CMyAccessCheckBoxView() override;

    Uint32 mAccessID;
};

class CMyEditUserWin : public CWindow {
public:
    static constexpr Uint32 kBoxCount = 33;
    static constexpr Uint32 kGroupCount = 6;

    // Built hidden and centred: a plain password box for a new account, a masked one else.
    explicit CMyEditUserWin(bool inIsNewUser);
    ~CMyEditUserWin() override;

    // Each box marked exactly when its bit is set; the bitmap is kept for the bits without a box.
    void SetAccess(const SMyUserAccess& inAccess);
    // The bitmap given to SetAccess (zero before), with the bit of each box as it is marked.
    void GetAccess(SMyUserAccess& outAccess);
    // Length-prefixed texts, each may be null (that box unchanged).
    void SetInfo(const Uint8* inName, const Uint8* inLogin, const Uint8* inPassword);
    // Length-prefixed outputs of at most inMaxLength characters, each may be null; the
    // password is the masked box's real text when there is one.
    void GetInfo(Uint8* outName, Uint8* outLogin, Uint8* outPassword, Uint32 inMaxLength = 31);
    // True while the masked password box holds only the dummy text.
    bool IsPasswordDummy() const;

    struct SViews {
        CTextView* nameText;
        CTextView* loginText;
        CTextView* passText;
        CButtonView* deleteBtn;
        CContainerView* accessContainer;
        CPasswordTextView* bulletPassText;
    } mViews = {};
    CMyAccessCheckBoxView* mAccessChecks[kBoxCount] = {};
    bool mIsNewUser;
    // An opened account as the server gave it: the login is sent back as it came, and so is a
    // name the user left alone.
    Str255 mReceivedName = {};
    Str255 mReceivedLogin = {};

private:
    SMyUserAccess mAccess = {};
};

// One row of the rights list: a group title (kind 1) or a box (kind 2) for a bit.
struct SMyAccessRow {
    Int16 kind;
    Uint16 bit;
    const char* label;
};
extern const SMyAccessRow kMyAccessRows[39];

class CMyOpenUserWin : public CWindow {
public:
    // Built hidden, modal and centred: Open is hit 1 (disabled while the box is empty),
    // Cancel 2, a change in the login box 3.
    CMyOpenUserWin();
    ~CMyOpenUserWin() override;

    void UpdateOpenButton();
    // The typed login, length-prefixed, at most inMaxLength characters.
    void GetLogin(Uint8* outLogin, Uint32 inMaxLength = 31);

    struct SViews {
        CTextView* loginText;
        CButtonView* openBtn;
    } mViews = {};
};
