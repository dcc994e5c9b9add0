// The fake server's message, user, account, private chat and flat news handlers of FakeMessages.h.
#include "FakeMessages.h"

#include "QuorvelProtocol.h"

namespace {

// Answers message, user, account, private chat and flat news requests from one state object shared
// by the handlers and the test. InstallFakeMessages makes or takes that state and hands it to four
// installers, one for each group of requests. A handler takes the state's lock, looks up what the
// request names, and replies with data or with the single error code used for every failure here.
// The lock is not recursive and the find helpers do not take it, so their callers must already
// hold it.
const Uint32 kErrNotFound = 1;

std::string Complemented(const std::string& inText)
{
    return FakeComplement(inText);
}

// Returns a pointer into the vector, good only while the lock is held and no account is added or
// erased. The login must be in plain form and match exactly; null means there is none.
SFakeAccount* FindAccount(SFakeMessageState& inState, const std::string& inLogin)
{
    for (SFakeAccount& a : inState.accounts)
        if (a.login == inLogin)
            return &a;
    return nullptr;
}

// Like FindAccount, it needs the lock held, and the pointer must not be kept past it.
const SFakeUser* FindUser(SFakeMessageState& inState, Uint16 inID)
{
    for (const SFakeUser& u : inState.users)
        if (u.id == inID)
            return &u;
    return nullptr;
}

// Reads the bytes as a big-endian number of whatever width was sent: 01 02 gives 1 * 256 + 2 =
// 258. No bytes give 0, and of more than four only the last four count.
Uint32 FieldInteger(const SFakeFields& inFields, Uint16 inID)
{
    const std::string d = FakeFieldData(inFields, inID);
    Uint32 v = 0;
    for (unsigned char ch : d)
        v = (v << 8) | ch;
    return v;
}

// Each handler captures its own copy of this pointer, so the state lives as long as any handler or
// the test still holds it.
typedef std::shared_ptr<SFakeMessageState> TState;

void InstallNews(CFakeServer& ioServer, TState inState)
{
    ioServer.On(kTranGetOldNews, [inState](CFakeConnection& c, const SFakeTransaction& t) {
        std::string news;
        {
            // The news is copied within this block so that the lock is free again before the reply
            // is sent.
            std::lock_guard<std::mutex> hold(inState->lock);
            news = inState->news;
        }
        c.Reply(t, {FakeText(kFieldText, news)});
    });
    ioServer.On(kTranOldPostNews, [inState](CFakeConnection& c, const SFakeTransaction& t) {
        const std::string post = FakeFieldData(t.fields, kFieldText);
        if (post.empty())
            return c.ReplyError(t, kErrNotFound, "Your post was empty.");
        // Lines end in a bare CR. The same framed text is stored and pushed, so a client that puts
        // the push on top of its news matches what a later request returns.
        const std::string shown = "From a user:\r" + post + "\r_________________________________________\r";
        bool echo;
        {
            std::lock_guard<std::mutex> hold(inState->lock);
            // Newest first: the post goes before the existing text. The echo flag is read under
            // the same lock, as the test may change it.
            inState->news = shown + inState->news;
            echo = inState->echoNewsPost;
        }
        c.Reply(t, {});
        if (echo)
            c.Push(kTranNewMsg, FakeNewsPost(shown));
    });
}

void InstallUsers(CFakeServer& ioServer, TState inState)
{
    ioServer.On(kTranSendPrivMsg, [inState](CFakeConnection& c, const SFakeTransaction& t) {
        std::lock_guard<std::mutex> hold(inState->lock);
        // Only the low 16 bits of the number are used as the user id. The message text is not kept
        // in the state; the reply just confirms that the user exists.
        if (!FindUser(*inState, Uint16(FieldInteger(t.fields, kFieldUserID))))
            return c.ReplyError(t, kErrNotFound, "That user is no longer connected.");
        c.Reply(t, {});
    });
    ioServer.On(kTranDisconnectUser, [inState](CFakeConnection& c, const SFakeTransaction& t) {
        std::lock_guard<std::mutex> hold(inState->lock);
        const Uint16 id = Uint16(FieldInteger(t.fields, kFieldUserID));
        if (!FindUser(*inState, id))
            return c.ReplyError(t, kErrNotFound, "That user is no longer connected.");
        c.Reply(t, {});
        // The leave notice goes to the connection that asked, after its reply. The state's user
        // list is left as it is.
        c.Push(kTranNotifyDeleteUser, FakeUserLeave(id));
    });
    ioServer.On(kTranGetClientInfo, [inState](CFakeConnection& c, const SFakeTransaction& t) {
        std::lock_guard<std::mutex> hold(inState->lock);
        const Uint16 id = Uint16(FieldInteger(t.fields, kFieldUserID));
        const SFakeUser* user = FindUser(*inState, id);
        auto info = inState->infos.find(id);
        // Both are needed: a listed user and a text that is not empty. An empty text is how a test
        // makes this request fail for a user who is online.
        if (!user || info == inState->infos.end() || info->second.empty())
            return c.ReplyError(t, kErrNotFound, "No information about that user.");
        c.Reply(t, {FakeText(kFieldText, info->second), FakeText(kFieldUserName, user->name)});
    });
    ioServer.On(kTranUserBroadcast, [inState](CFakeConnection& c, const SFakeTransaction& t) {
        bool echo;
        {
            std::lock_guard<std::mutex> hold(inState->lock);
            echo = inState->echoBroadcast;
        }
        c.Reply(t, {});
        // The broadcast comes back with the text exactly as it was sent, and only after the reply.
        if (echo)
            c.Push(kTranUserBroadcast, FakeBroadcast(FakeFieldData(t.fields, kFieldText)));
    });
}

void InstallAccounts(CFakeServer& ioServer, TState inState)
{
    ioServer.On(kTranNewUser, [inState](CFakeConnection& c, const SFakeTransaction& t) {
        std::lock_guard<std::mutex> hold(inState->lock);
        SFakeAccount account;
        // Login and password arrive complemented and are stored plain, so lookups and error texts
        // use the readable form. Name and access are stored as they come.
        account.login = Complemented(FakeFieldData(t.fields, kFieldUserLogin));
        account.password = Complemented(FakeFieldData(t.fields, kFieldUserPassword));
        account.name = FakeFieldData(t.fields, kFieldUserName);
        account.access = FakeFieldData(t.fields, kFieldUserAccess);
        // An empty login and one already in use are refused alike, which keeps logins unique for
        // FindAccount.
        if (account.login.empty() || FindAccount(*inState, account.login))
            return c.ReplyError(t, kErrNotFound, "Cannot create the account \"" + account.login + "\": it exists.");
        inState->accounts.push_back(account);
        c.Reply(t, {});
    });
    ioServer.On(kTranDeleteUser, [inState](CFakeConnection& c, const SFakeTransaction& t) {
        std::lock_guard<std::mutex> hold(inState->lock);
        const std::string login = Complemented(FakeFieldData(t.fields, kFieldUserLogin));
        for (auto it = inState->accounts.begin(); it != inState->accounts.end(); ++it) {
            if (it->login == login) {
                // Erasing makes the iterator invalid, so the handler returns at once instead of
                // going on with the loop.
                inState->accounts.erase(it);
                return c.Reply(t, {});
            }
        }
        c.ReplyError(t, kErrNotFound, "There is no account \"" + login + "\".");
    });
    // the login as the user typed it
    ioServer.On(kTranOpenUser, [inState](CFakeConnection& c, const SFakeTransaction& t) {
        std::lock_guard<std::mutex> hold(inState->lock);
        const std::string login = FakeFieldData(t.fields, kFieldUserLogin);
        const SFakeAccount* account = FindAccount(*inState, login);
        if (!account)
            return c.ReplyError(t, kErrNotFound, "There is no account \"" + login + "\".");
        // The request's login is plain, but the reply complements login and password again.
        c.Reply(t, FakeAccountReply(*account));
    });
    ioServer.On(kTranSetUser, [inState](CFakeConnection& c, const SFakeTransaction& t) {
        std::lock_guard<std::mutex> hold(inState->lock);
        const std::string login = Complemented(FakeFieldData(t.fields, kFieldUserLogin));
        SFakeAccount* account = FindAccount(*inState, login);
        if (!account)
            return c.ReplyError(t, kErrNotFound, "There is no account \"" + login + "\".");
        const std::string password = FakeFieldData(t.fields, kFieldUserPassword);
        // A single zero byte means the password was not changed and keeps the stored one. Any
        // other value replaces it, and an empty field clears it. The test must look at the raw
        // bytes, because complementing would turn the zero into 0xFF.
        if (password != std::string(1, '\0'))
            account->password = Complemented(password);
        account->name = FakeFieldData(t.fields, kFieldUserName);
        account->access = FakeFieldData(t.fields, kFieldUserAccess);
        c.Reply(t, {});
    });
}

void InstallChats(CFakeServer& ioServer, TState inState)
{
    ioServer.On(kTranInviteNewChat, [inState](CFakeConnection& c, const SFakeTransaction& t) {
        std::lock_guard<std::mutex> hold(inState->lock);
        const SFakeUser* user = FindUser(*inState, Uint16(FieldInteger(t.fields, kFieldUserID)));
        if (!user)
            return c.ReplyError(t, kErrNotFound, "That user is no longer connected.");
        // The number is used and then raised under the lock, so two invitations never share an id.
        // From the default start the first chat is 0x1000 and the next 0x1001.
        const Uint32 chat = inState->nextChatID++;
        c.Reply(t, {FakeInteger(kFieldChatID, chat), FakeInteger(kFieldUserID, user->id),
                    FakeInteger(kFieldIconID, Uint16(user->icon)), FakeInteger(kFieldUserFlags, user->flags),
                    FakeText(kFieldUserName, user->name)});
    });
    ioServer.On(kTranJoinChat, [inState](CFakeConnection& c, const SFakeTransaction& t) {
        std::lock_guard<std::mutex> hold(inState->lock);
        const Uint32 chat = FieldInteger(t.fields, kFieldChatID);
        // A chat can be joined only if it has an entry in the subjects; an empty subject is
        // enough.
        auto subject = inState->subjects.find(chat);
        if (subject == inState->subjects.end())
            return c.ReplyError(t, kErrNotFound, "That chat has ended.");
        SFakeFields fields = {FakeText(kFieldChatSubject, subject->second)};
        // Every user of the state is listed as a member, whichever chat was asked for.
        for (const SFakeUser& u : inState->users)
            fields.push_back(FakeUserEntry(u));
        c.Reply(t, fields);
    });
}

} // namespace

// An account without a password sends no password field, so the client can tell the two cases
// apart. The access bytes go out as stored.
SFakeFields FakeAccountReply(const SFakeAccount& inAccount)
{
    SFakeFields fields = {FakeText(kFieldUserName, inAccount.name),
                          FakeText(kFieldUserLogin, FakeComplement(inAccount.login))};
    if (!inAccount.password.empty())
        fields.push_back(FakeText(kFieldUserPassword, FakeComplement(inAccount.password)));
    fields.push_back(FakeText(kFieldUserAccess, inAccount.access));
    return fields;
}

std::string FakeUserInfoText(const std::string& inName, const std::string& inLogin, const std::string& inAddress)
{
    return "Name:       " + inName + "\rAccount:    " + inLogin + "\rAddress:    " + inAddress +
           "\r\r-------- File Downloads ---------\r\rNo file downloads in progress.\r";
}

std::shared_ptr<SFakeMessageState> InstallFakeMessages(CFakeServer& ioServer, std::shared_ptr<SFakeMessageState> inState)
{
    // A test can pass a state filled beforehand, or pass none and fill the returned one, whose
    // lists start empty. Either way the returned pointer is the one the handlers use.
    TState state = inState ? inState : std::make_shared<SFakeMessageState>();
    InstallNews(ioServer, state);
    InstallUsers(ioServer, state);
    InstallAccounts(ioServer, state);
    InstallChats(ioServer, state);
    return state;
}

// Options of 0 and an empty quote leave their fields out, so a plain message has just the sender's
// id, name and text.
SFakeFields FakePrivateMessage(Uint16 inUserID, const std::string& inName, const std::string& inText,
                               Uint16 inOptions, const std::string& inQuote)
{
    SFakeFields fields = {FakeInteger(kFieldUserID, inUserID), FakeText(kFieldUserName, inName),
                          FakeText(kFieldText, inText)};
    if (inOptions)
        fields.push_back(FakeInteger(kFieldOptions, inOptions));
    if (!inQuote.empty())
        fields.push_back(FakeText(kFieldQuotedText, inQuote));
    return fields;
}

SFakeFields FakeNewsPost(const std::string& inText)
{
    return {FakeText(kFieldText, inText)};
}
