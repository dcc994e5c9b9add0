// The fake server's login script of FakeLogin.h: replies to 107, 121 and 300, the agreement and the rights after them.
#include "FakeLogin.h"

#include "QuorvelProtocol.h"
#include "UTransact.h"

#include <memory>

namespace {

// Builds the scripted login side of the fake server and the field lists its pushes carry.
// InstallFakeLogin puts one handler each on the login, the agreement answer and the user list
// request, all reading one shared copy of the description, which can also make a step drop the
// connection. The Fake... builders return plain field lists and send nothing, so a caller pushes
// them itself or queues them in the login's pushes. The chat echo keeps no name of its own and
// searches the requests the server has recorded each time a line comes in.
std::string BE16(Uint16 inValue)
{
    char b[2];
    WriteBE16(b, inValue);
    return std::string(b, 2);
}

// Optional fields are left out rather than sent as 0 or empty, so a client can be tested against a
// reply that lacks them. With version 0, no banner and no name the reply has no fields.
SFakeFields LoginReply(const SFakeLogin& inLogin)
{
    SFakeFields fields;
    if (inLogin.version)
        fields.push_back(FakeInteger(kFieldVersion, inLogin.version));
    if (inLogin.communityBannerID)
        fields.push_back(FakeInteger(kFieldCommunityBannerID, inLogin.communityBannerID));
    if (!inLogin.serverName.empty())
        fields.push_back(FakeText(kFieldServerName, inLogin.serverName));
    return fields;
}

}  // namespace

SFakeField FakeUserEntry(const SFakeUser& inUser)
{
    // Four two-byte numbers, then the name without a terminator; the length before it tells the
    // reader where it ends. User 5 with icon 128, flags 0 and the name "Bob" gives 8 + 3 = 11
    // bytes.
    return {kFieldUserListEntry, BE16(inUser.id) + BE16(Uint16(inUser.icon)) + BE16(inUser.flags) +
                                     BE16(Uint16(inUser.name.size())) + inUser.name};
}

void InstallFakeLogin(CFakeServer& ioServer, const SFakeLogin& inLogin)
{
    // The handlers run after this function has returned, so they share a copy on the heap instead
    // of referring to the caller's object. Changes the caller makes to its own login afterwards
    // have no effect.
    auto login = std::make_shared<SFakeLogin>(inLogin);
    // This case replaces the whole script and returns before the other handlers are set. The
    // client's bytes are read first, so the close comes after a complete hello.
    if (login->closeAt == EFakeCloseAt::handshake) {
        ioServer.SetScript([](CFakeConnection& c) {
            char hello[kHandshakeSize];
            c.ReadExactly(hello, sizeof(hello));
            c.Close();
        });
        return;
    }
    ioServer.On(kTranLogin, [login](CFakeConnection& c, const SFakeTransaction& t) {
        if (login->closeAt == EFakeCloseAt::login)
            return c.Close();
        // A refused login ends here: no agreement and no pushes follow. Without a text the reply
        // carries the error code and no fields.
        if (login->error) {
            if (login->errorText.empty())
                c.Reply(t, {}, login->error);
            else
                c.ReplyError(t, login->error, login->errorText);
            return;
        }
        c.Reply(t, LoginReply(*login));
        // The agreement follows the reply, never precedes it. Version 0 also fails this test, so a
        // server that hides its version sends none.
        if (login->version >= 150) {
            // The text field comes first and the extra fields keep their order behind it.
            SFakeFields agreement = {FakeText(kFieldText, login->agreement)};
            agreement.insert(agreement.end(), login->agreementFields.begin(), login->agreementFields.end());
            c.Push(kTranShowAgreement, agreement);
        }
        for (const auto& p : login->pushes)
            c.Push(p.first, p.second);
    });
    ioServer.On(kTranAgreed, [login](CFakeConnection& c, const SFakeTransaction& t) {
        if (login->closeAt == EFakeCloseAt::agreed)
            return c.Close();
        // The rights are pushed only after the empty reply, so the client sees its request
        // answered before they arrive.
        c.Reply(t, {});
        c.Push(kTranUserAccess, FakeUserAccess(login->access));
    });
    ioServer.On(kTranGetOnlineUsers, [login](CFakeConnection& c, const SFakeTransaction& t) {
        if (login->closeAt == EFakeCloseAt::onlineUsers)
            return c.Close();
        SFakeFields users;
        for (const SFakeUser& u : login->users)
            users.push_back(FakeUserEntry(u));
        c.Reply(t, users);
    });
}

SFakeFields FakeServerMsg(const std::string& inText, Uint16 inUserID, Uint16 inKind)
{
    SFakeFields fields = {FakeText(kFieldText, inText)};
    if (inUserID)
        fields.push_back(FakeInteger(kFieldUserID, inUserID));
    if (inKind)
        fields.push_back(FakeInteger(kFieldMsgKind, inKind));
    return fields;
}

SFakeFields FakeDisconnectMsg(const std::string& inText)
{
    return {FakeText(kFieldText, inText)};
}

SFakeFields FakeUserAccess(const std::string& inBits)
{
    return {FakeText(kFieldUserAccess, inBits)};
}

SFakeFields FakeBroadcast(const std::string& inText)
{
    return {FakeText(kFieldText, inText)};
}

// --- chat and the users online

SFakeFields FakeChatLine(const std::string& inText, Uint32 inChatID)
{
    SFakeFields fields = {FakeText(kFieldText, inText)};
    if (inChatID)
        fields.push_back(FakeInteger(kFieldChatID, inChatID));
    return fields;
}

SFakeFields FakeChatInvite(Uint32 inChatID, Uint16 inUserID, const std::string& inName)
{
    return {FakeInteger(kFieldChatID, inChatID), FakeInteger(kFieldUserID, inUserID),
            FakeText(kFieldUserName, inName)};
}

SFakeFields FakeUserChange(const SFakeUser& inUser, Uint32 inChatID)
{
    // The icon is signed; the cast keeps a negative one within 16 bits, so -1 travels as 65535. A
    // chat id of 0 means the change is not tied to a private chat, and the field is then left out.
    SFakeFields fields = {FakeInteger(kFieldUserID, inUser.id), FakeInteger(kFieldIconID, Uint16(inUser.icon)),
                          FakeInteger(kFieldUserFlags, inUser.flags), FakeText(kFieldUserName, inUser.name)};
    if (inChatID)
        fields.push_back(FakeInteger(kFieldChatID, inChatID));
    return fields;
}

SFakeFields FakeUserLeave(Uint16 inUserID, Uint32 inChatID)
{
    SFakeFields fields = {FakeInteger(kFieldUserID, inUserID)};
    if (inChatID)
        fields.push_back(FakeInteger(kFieldChatID, inChatID));
    return fields;
}

SFakeFields FakeChatSubject(Uint32 inChatID, const std::string& inSubject)
{
    return {FakeInteger(kFieldChatID, inChatID), FakeText(kFieldChatSubject, inSubject)};
}

void InstallFakeUsersThenPushes(CFakeServer& ioServer, const std::vector<SFakeUser>& inUsers,
                                const std::vector<std::pair<Uint16, SFakeFields>>& inPushes)
{
    // Both lists are captured by value, as the handler outlives the caller's arguments. The reply
    // goes out before the pushes, so a client has the full list before it reads of changes to it.
    ioServer.On(kTranGetOnlineUsers, [inUsers, inPushes](CFakeConnection& c, const SFakeTransaction& t) {
        SFakeFields users;
        for (const SFakeUser& u : inUsers)
            users.push_back(FakeUserEntry(u));
        c.Reply(t, users);
        for (const auto& p : inPushes)
            c.Push(p.first, p.second);
    });
}

// The operation is its own inverse, so the same call encodes and decodes: 'a' is 0x61, becomes
// 0x9E, and comes back as 0x61. The length stays the same and an empty text stays empty.
std::string FakeComplement(const std::string& inText)
{
    std::string out = inText;
    for (char& ch : out)
        ch = char(~ch);
    return out;
}

// --- chat sent back

namespace {

std::string LastUserName(CFakeServer& inServer)
{
    std::string name = "guest";
    // Later requests overwrite earlier ones, so the last name given wins. An empty name is passed
    // over and does not reset an earlier one.
    for (const SFakeTransaction& t : inServer.GetReceived()) {
        const std::string given = FakeFieldData(t.fields, kFieldUserName);
        if (!given.empty() && (t.type == kTranClientUserInfo || t.type == kTranLogin || t.type == kTranAgreed))
            name = given;
    }
    return name;
}

}  // namespace

void InstallFakeChatEcho(CFakeServer& ioServer)
{
    // The handler keeps a plain pointer to the server, so the server must outlive it.
    CFakeServer* server = &ioServer;
    ioServer.On(kTranChatSend, [server](CFakeConnection& c, const SFakeTransaction& t) {
        const std::string name = LastUserName(*server);
        const std::string text = FakeFieldData(t.fields, kFieldText);
        // The length is given because the text starts with a zero byte, where a plain C string
        // would end. The field must be exactly these two bytes to count as an action.
        const bool action = FakeFieldData(t.fields, kFieldMsgKind) == std::string("\0\1", 2);
        SFakeFields fields = {FakeText(kFieldText, action ? "\r *** " + name + " " + text : "\r" + name + ":  " + text)};
        const std::string chat = FakeFieldData(t.fields, kFieldChatID);
        // The chat id is passed on as raw bytes, so it returns in the width the client used.
        if (!chat.empty())
            fields.push_back({kFieldChatID, chat});
        c.Push(kTranChatMsg, fields);
    });
}
