// The server's side of connecting and logging in, as later tests and the demo server reuse it; twin of FakeLogin.cpp.
#pragma once

#include "FakeServer.h"

#include <string>
#include <utility>
#include <vector>

// One user of the online list (field 300): id, icon, flags and name.
struct SFakeUser {
    Uint16 id;
    Int16 icon;
    Uint16 flags;
    std::string name;
};
SFakeField FakeUserEntry(const SFakeUser& inUser);

// The step at which the server drops the connection instead of answering.
enum class EFakeCloseAt {
    never,
    handshake,          // the client's 12 bytes read, no answer
    login,              // 107 recorded, no reply
    agreed,             // 121 recorded, no reply
    onlineUsers         // 300 recorded, no reply
};

struct SFakeLogin {
    // --- the reply to 107
    Uint32 version = 151;               // field 160; 0 leaves the field out
    Uint32 communityBannerID = 0;       // field 161, left out when 0
    std::string serverName;             // field 162, left out when empty
    Uint32 error = 0;                   // a refused login: this error code...
    std::string errorText;              // ...and this text in field 100 when not empty
    // --- 109, pushed after the reply when the version is 150 or more
    std::string agreement = "Welcome. Be kind to each other.";
    // more fields of that 109: a picture (151, 152, 153), no agreement (154)
    SFakeFields agreementFields;
    // --- 354 after the reply to 121: the rights as they travel in field 110
    std::string access = std::string(8, '\xFF');
    // --- the reply to 300
    std::vector<SFakeUser> users;
    // --- pushed after the reply to 107 (and after 109): type and fields, in order
    std::vector<std::pair<Uint16, SFakeFields>> pushes;
    EFakeCloseAt closeAt = EFakeCloseAt::never;
};

// Answers 107, 121 and 300 on the server's next connections as the login describes; the
// handshake is the server's own (SetHandshakeError refuses it).
void InstallFakeLogin(CFakeServer& ioServer, const SFakeLogin& inLogin);

// The fields of the pushes a logged-in client reads.
SFakeFields FakeServerMsg(const std::string& inText, Uint16 inUserID = 0, Uint16 inKind = 0);   // 104
SFakeFields FakeDisconnectMsg(const std::string& inText);                                         // 111
SFakeFields FakeUserAccess(const std::string& inBits);                                            // 354
SFakeFields FakeBroadcast(const std::string& inText);                                             // 355

// --- chat and the users online
SFakeFields FakeChatLine(const std::string& inText, Uint32 inChatID = 0);                     // 106
SFakeFields FakeChatInvite(Uint32 inChatID, Uint16 inUserID, const std::string& inName);       // 113
// 301, or 117 with a chat id
SFakeFields FakeUserChange(const SFakeUser& inUser, Uint32 inChatID = 0);
// 302, or 118 with a chat id
SFakeFields FakeUserLeave(Uint16 inUserID, Uint32 inChatID = 0);
SFakeFields FakeChatSubject(Uint32 inChatID, const std::string& inSubject);                    // 119
// Answers 300 with the users, then pushes the rest, in order: others coming, talking and going.
void InstallFakeUsersThenPushes(CFakeServer& ioServer, const std::vector<SFakeUser>& inUsers,
                                const std::vector<std::pair<Uint16, SFakeFields>>& inPushes);
// --- end of chat and the users online

// Sends every chat line (105) back as the server does (106): a public line as "name:  text"
// after a CR, an action line as "*** name text", a private one with its chat id; the name
// is the last the client gave (304, 121 or 107), "guest" before it gave one.
void InstallFakeChatEcho(CFakeServer& ioServer);

// The login's text fields as the client sends them: every byte complemented.
std::string FakeComplement(const std::string& inText);
