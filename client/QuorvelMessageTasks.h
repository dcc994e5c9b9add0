// The tasks of private messages, broadcasts, flat news, user information, account administration and
// private chats: each sends its request at construction and finishes on the reply. Twin:
// QuorvelMessageTasks.cpp.
#pragma once

#include "QuorvelProtocol.h"
#include "QuorvelTasks.h"

// Every task here has one stage: it waits for the reply to the request it sent.

// 110: field 103 the user, 113 the ban option (only when not 0), 101 the name (only with
// option 2 and a name).
class CMyDisconnectUserTask : public CMyTransactTask {
public:
    CMyDisconnectUserTask(Uint16 inUserID, const Uint8* inName, Uint16 inBanOptions);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

private:
    Str255 mName;
};

// 303: field 103; the reply goes to the user's information window.
class CMyGetClientInfoTask : public CMyTransactTask {
public:
    CMyGetClientInfoTask(Uint16 inUserID, const Uint8* inUserName);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

private:
    Uint16 mUserID;
    Uint8 mUserName[64];
};

// 350 and 353: 105 complemented login, 106 complemented password (in 353 a password of the
// one byte 0 goes as that byte: unchanged), 102 name, 110 rights.
class CMyNewUserTask : public CMyTransactTask {
public:
    CMyNewUserTask(const Uint8* inName, const Uint8* inLogin, const Uint8* inPass, const SMyUserAccess& inAccess);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

private:
    Str255 mName;       // the login
};

class CMySetUserTask : public CMyTransactTask {
public:
    CMySetUserTask(const Uint8* inName, const Uint8* inLogin, const Uint8* inPass, const SMyUserAccess& inAccess);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

private:
    Str255 mName;
};

// 351: 105 complemented login.
class CMyDeleteUserTask : public CMyTransactTask {
public:
    explicit CMyDeleteUserTask(const Uint8* inLogin);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

private:
    Str255 mName;
};

// 352: 105 the login as typed; the reply opens the account editor.
class CMyOpenUserTask : public CMyTransactTask {
public:
    explicit CMyOpenUserTask(const Uint8* inLogin);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

private:
    Str255 mName;
};

// 108: 103 the recipient, 113 the options, 101 the text and 214 the quote when given.
class CMySendPrivMsgTask : public CMyTransactTask {
public:
    CMySendPrivMsgTask(Uint16 inUserID, const void* inText, Uint32 inTextSize, Uint16 inOptions,
                       const void* inQuote, Uint32 inQuoteSize);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
};

// 355: 101 the message.
class CMyBroadcastTask : public CMyTransactTask {
public:
    CMyBroadcastTask(const void* inText, Uint32 inSize);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
};

// 101 with no fields, a long reply time-out; the reply's text fills the flat news window.
class CMyGetOldNewsTask : public CMyTransactTask {
public:
    CMyGetOldNewsTask();
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
    // The reply time-out of the request while it waits; 0 once the reply is in.
    Uint32 GetReplyTimeout() const;
};

// 112: one 103 per user, in order; the reply opens the chat's window.
class CMyInviteNewChatTask : public CMyTransactTask {
public:
    CMyInviteNewChatTask(const Uint16* inUserIDs, Uint32 inCount);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;
};

// 115: 114 the chat; the reply fills the chat's window when it is still open.
class CMyJoinChatTask : public CMyTransactTask {
public:
    explicit CMyJoinChatTask(Uint32 inChatID);
    void Process() override;
    Uint32 GetShortDesc(void* outText, Uint32 inMaxSize) override;

    Uint32 mChatID;
};
