// The server's side of private messages, user information, accounts, private chats, broadcasts and
// the flat news, as the client tests, the end-to-end run and the demo server use it; twin of
// FakeMessages.cpp.
#pragma once

#include "FakeLogin.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// An account as the server keeps it: texts as typed (the wire complements login and password).
struct SFakeAccount {
    std::string name;
    std::string login;
    std::string password;
    std::string access = std::string(8, '\0');     // field 110's 8 bytes
};

// What the handlers answer from, changed by the requests; guarded by its lock, which the test
// takes when it reads it.
struct SFakeMessageState {
    std::mutex lock;
    std::string news;                       // the flat news (101); a post (103) goes on top
    std::vector<SFakeUser> users;           // who 108, 110, 112 and 303 may name
    std::map<Uint16, std::string> infos;    // 303's text per user id ("" gives an error)
    std::vector<SFakeAccount> accounts;     // 350 to 353
    Uint32 nextChatID = 0x1000;             // 112 opens chats from this id on
    std::map<Uint32, std::string> subjects; // 115's subject per chat
    bool echoBroadcast = false;             // 355 also comes back as a push
    bool echoNewsPost = true;               // 103 also comes back as 102
};

// The fields of an account reply (352) as the server sends them.
SFakeFields FakeAccountReply(const SFakeAccount& inAccount);
// The information text of a user (303) with its account and address lines.
std::string FakeUserInfoText(const std::string& inName, const std::string& inLogin, const std::string& inAddress);

// Answers 101, 103, 108, 110, 112, 115, 303 and 350 to 355 from the state (a request naming
// what the state lacks gets an error code and a text); the notices 113, 114, 116, 120 and
// 304 are only recorded.
std::shared_ptr<SFakeMessageState> InstallFakeMessages(CFakeServer& ioServer,
                                                      std::shared_ptr<SFakeMessageState> inState = nullptr);

// --- pushes
SFakeFields FakePrivateMessage(Uint16 inUserID, const std::string& inName, const std::string& inText,
                               Uint16 inOptions = 0, const std::string& inQuote = "");    // 104
SFakeFields FakeNewsPost(const std::string& inText);                                        // 102
