// What the server's replies and pushes about messages, users, accounts and private chats carry, read
// portably (the fuzz build reads them too); their users are QuorvelMessageCommands.cpp and the
// message tasks. Twin: QuorvelMessageReaders.cpp.
#pragma once

#include "QuorvelProtocol.h"
#include "Types.h"

// The longest user name a window keeps.
constexpr Uint32 kMaxShownUserName = 63;

// An account as the reply to 352 gives it: name and login (complemented back) whole as far as
// 255 bytes, whether a password is set, and the rights (zero for a missing field).
struct SMyAccountReply {
    Str255 name;
    Str255 login;
    bool hasPassword;
    SMyUserAccess access;
};

// The head of a private message (104 with a user id).
struct SMyPrivMsgHead {
    Uint16 userID;
    Uint8 userName[64];     // at most 63 characters
    Uint16 options;         // 2 and 3 notices, 4 an automatic response
};

// The chat and the one user of the reply to 112.
struct SMyInviteReply {
    Uint32 chatID;
    Uint16 userID;
    Int16 iconID;
    Uint16 flags;
    Str255 userName;
};

// The head of an invitation (113).
struct SMyChatInvite {
    Uint32 chatID;
    Uint16 userID;
    Str255 userName;
};

class UMyMessages {
public:
    // The account name inside a user's information text: the bytes between "Account:" and
    // four spaces and, after it, a CR, "Address:" and four spaces; at most inMaxSize of them
    // are copied (no length byte). 0 when either marker is missing.
    static Uint32 FindAccountName(const void* inText, Uint32 inSize, void* outName, Uint32 inMaxSize);

    static void ReadAccountReply(TFieldDataObj* inFields, SMyAccountReply& outAccount);
    static void ReadPrivMsgHead(TFieldDataObj* inFields, SMyPrivMsgHead& outHead);
    static void ReadInviteReply(TFieldDataObj* inFields, SMyInviteReply& outReply);
    static void ReadChatInvite(TFieldDataObj* inFields, SMyChatInvite& outInvite);
    // A new handle of exactly the field's size holding its bytes (empty when absent).
    static THdlObj* NewFieldHandle(TFieldDataObj* inFields, Uint16 inID);

    // The default rights of a new account: those of a short list that the creator holds.
    static void DefaultNewAccess(const SMyUserAccess& inCreator, SMyUserAccess& outAccess);
    // The leech rating line's number: downloaded / uploaded when less was uploaded, else
    // -(uploaded / downloaded). Only for both totals non-zero.
    static Int32 LeechRating(Uint32 inDownloaded, Uint32 inUploaded);
};
