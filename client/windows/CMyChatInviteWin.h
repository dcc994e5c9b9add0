// The small windows around a private chat: the invitation and the subject dialog (twin: CMyChatInviteWin.cpp).
#pragma once

#include "CWindow.h"

class CLabelView;
class CTextView;

class CMyChatInviteWin : public CWindow {
public:
    // Built hidden and centred; the application fills it and shows it.
    CMyChatInviteWin();
    ~CMyChatInviteWin() override;

    CLabelView* mNameLabel = nullptr;
    Uint32 mChatID = 0;
};

class CMyChatSubjectWin : public CWindow {
public:
    // Built hidden and centred, to be run modally: "Set" is hit 1, "Cancel" 2.
    CMyChatSubjectWin();
    ~CMyChatSubjectWin() override;

    CTextView* mTextView = nullptr;
};
