// The user information window: the server's text about one connected user, with buttons to chat,
// write, refresh, open the user's account and disconnect the user (twin: CMyUserInfoWin.cpp).
#pragma once

#include "CWindow.h"
#include "UFieldData.h"

class CBoxView;
class CIconButtonView;
class CScrollerView;
class CTextView;

class CMyUserInfoWin : public CWindow {
public:
    // Built hidden; it joins the application's list of information windows.
    CMyUserInfoWin();
    ~CMyUserInfoWin() override;

    // The user (the name at most 63 characters), the title from field 102 ("Unnamed User"
    // without one) and the text from field 101; with inResize the window fits the text.
    void SetContent(Uint16 inUserID, const Uint8* inUserName, TFieldDataObj* inFields, bool inResize);
    // The buttons by the rights of the user running the client.
    void SetAccess();
    // The account name the information text names (see UMyMessages::FindAccountName).
    Uint32 GetAccountName(void* outName, Uint32 inMaxSize);

    struct SViews {
        CScrollerView* textScroll;
        CBoxView* box;
        CIconButtonView* chatBtn;
        CIconButtonView* msgBtn;
        CIconButtonView* refreshBtn;
        CIconButtonView* openUserBtn;
        CIconButtonView* discBtn;
        CTextView* infoText;
    } mViews = {};
    Uint16 mUserID = 0;
    Uint8 mUserName[64] = {};
};
