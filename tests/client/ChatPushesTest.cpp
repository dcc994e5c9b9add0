// Chat and the users online, pushed by the fake server to a logged-in client: the online list,
// joins, changes and leaves, chat lines, invitations, members and subjects, and bad input.
#include "AppFixture.h"

#include "CButtonView.h"
#include "CMyChatInviteWin.h"
#include "CMyChatWin.h"
#include "CMyNewToolbarWin.h"
#include "CMyConnectedInfoView.h"
#include "CMyUserListWin.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "UMemory.h"
#include "UWindow.h"

#include <cstring>

namespace {

// Sizes the buffer from the text's length, then shrinks it to the count GetText reports, so no
// padding zeros reach the comparisons.
std::string Transcript(CTextView* inText)
{
    std::string s(UEditText::GetTextSize(inText->mText), '\0');
    s.resize(UEditText::GetText(inText->mText, s.data(), Uint32(s.size())));
    return s;
}

// A missing handle counts as an empty text. The lock holds the block in place while its bytes are
// copied and lets go on return.
std::string FromText(THdlObj* inText)
{
    if (!inText)
        return "";
    StHdlLock lock(inText);
    return std::string(reinterpret_cast<const char*>(lock.Data()), UMemory::GetSize(inText));
}

// GetTitle returns the length. It has run by the time the string constructor reads the buffer,
// since all arguments are evaluated first.
std::string WindowTitleOf(CWindow* inWin)
{
    char title[256];
    return std::string(title, UWindow::GetTitle(inWin->mWindow, title, sizeof(title)));
}

// Rows count from 1 and names are Pascal strings. A row that is not there gives "(none)" instead
// of a null access.
std::string RowName(CMyUserListView* inList, Uint32 inRow)
{
    const SMyUserListItem* row = inList->mUserList.GetItem(inRow);
    return row ? std::string(reinterpret_cast<const char*>(row->name + 1), row->name[0]) : "(none)";
}

class ChatPushes : public CMyAppTest {
protected:
    void SetUp() override
    {
        CMyAppTest::SetUp();
        mApp->mOptions.bShowDateTime = false;    // the date line's text is the clock's
        const SMyPrefs noPlaces = {};    // automatic places, hidden
        mApp->MakeChatWindow(noPlaces);
        mApp->MakeUsersWindow(noPlaces);
        // Public chat lines are dropped while this window is hidden, so it must be in front before
        // any push arrives.
        UWindow::SetVisible(mApp->mChatWin->mWindow, windowShow_Front);
    }
    void TearDown() override
    {
        // An error from the disconnect is swallowed so that the windows below are still deleted.
        // The disconnect comes first because it empties the user list, which needs its window
        // alive.
        try {
            mApp->DoDisconnect();
        } catch (const SError&) {
        }
        delete mApp->mChatWin;
        delete mApp->mConnectedUsersWin;
        // Cleared before the base class tears down, so nothing there can follow a pointer to a
        // deleted window.
        mApp->mChatWin = nullptr;
        mApp->mConnectedUsersWin = nullptr;
        CMyAppTest::TearDown();
    }

    // Logs in against a fake server with these users online. The ASSERT macros return only from
    // this helper, so after a failure the calling test still runs on.
    void LogInWith(const std::vector<SFakeUser>& inUsers)
    {
        SFakeLogin login;
        login.version = 149;
        login.users = inUsers;
        InstallFakeLogin(Server(), login);
        ASSERT_TRUE(ConnectToServer());
        // The user list can arrive after the login is through, so its rows are waited for
        // separately. With no users the condition holds at once.
        ASSERT_TRUE(RunLoopUntil([&] { return List()->GetItemCount() == inUsers.size(); }));
    }
    // To the server's login as installed; true once connected and agreed.
    bool ConnectToServer()
    {
        // Kept in a local so that the bytes outlive the call that points into them.
        const std::string address = P("127.0.0.1:" + std::to_string(Server().GetPort()));
        mApp->DoConnect(PS(address), nullptr, nullptr, nullptr, false);
        return RunLoopUntil([this] { return mApp->mIsConnected && mApp->mIsAgreed; }, 8000);
    }

    // Pushes, then one marker push of rights whose arrival shows the pushes before it were read.
    void Push(Uint16 inType, const SFakeFields& inFields)
    {
        Server().Push(inType, inFields);
        // Reset so that the marker of an earlier Push cannot end this wait.
        mApp->mMyAccess.bits[7] = 0;
        // Eight bytes of rights, seven 0xFF and then 1, so the last lands in bits[7]. Pushes are
        // read in the order sent, so seeing it means that inType was handled before. The wait also
        // ends when the connection is gone, or a push that drops it would hang until the timeout.
        Server().Push(kTranUserAccess, FakeUserAccess(std::string(7, '\xFF') + "\x01"));
        ASSERT_TRUE(RunLoopUntil([&] { return !mApp->mTpt || mApp->mMyAccess.bits[7] == 1; }));
    }

    CMyUserListView* List() const { return mApp->mConnectedUsersWin->mViews.list; }
    std::string Public() const { return Transcript(mApp->mChatWin->mViews.allText); }

    // A private chat window bound to a chat, as the private chat commands make it.
    CMyChatWin* OpenPrivateChat(Uint32 inChatID)
    {
        // Not deleted by the tests: private chat windows go when the connection ends, at the
        // latest in TearDown. The pointer is dead after that.
        auto* win = new CMyChatWin;
        win->mChatID = inChatID;
        return win;
    }
};

TEST_F(ChatPushes, TheUsersReplyFillsTheListAndTheConnectionLineCountsThem)
{
    std::vector<SFakeUser> users;
    // Ids up to 300 need both bytes of the id field. Every third user has icon 0, and the flags
    // run through 0 to 15, so user 1 has flags 1.
    for (Uint16 i = 1; i <= 300; i++)
        users.push_back({i, Int16(i % 3 ? 128 : 0), Uint16(i % 16), "user " + std::to_string(i)});
    LogInWith(users);
    EXPECT_EQ(RowName(List(), 300), "user 300");
    EXPECT_EQ(List()->mUserList.GetItem(1)->flags, 1);
    // This toolbar exists only for the one check. TearDown does not know of it, so it is deleted
    // and its pointer cleared by hand before the disconnect.
    mApp->mToolsWin = new CMyNewToolbarWin;
    mApp->mToolsWin->UpdateInfoBar();
    CMyConnectedInfoView* info = mApp->mToolsWin->mViews.connectInfo;
    const std::string line(static_cast<const char*>(info->mText), info->mTextSize);
    EXPECT_NE(line.find("300 Users Online"), std::string::npos) << line;
    delete mApp->mToolsWin;
    mApp->mToolsWin = nullptr;

    mApp->DoDisconnect();
    // The disconnect clears the rows but keeps the window, which is why the list can still be read
    // here.
    EXPECT_EQ(List()->GetItemCount(), 0u) << "the list goes with the connection";
    EXPECT_EQ(List()->mStatus, Uint32(kStatusCustom));
    EXPECT_FALSE(mApp->mConnectedUsersWin->mViews.chatBtn->mIsEnabled);
}

TEST_F(ChatPushes, JoinsChangesAndLeavesReachTheListAndThePublicChat)
{
    // anna comes with the login's list, so she gets no "has joined" line; the transcript starts
    // with bob.
    LogInWith({{1, 128, 0, "anna"}});
    Push(kTranNotifyChangeUser, FakeUserChange({2, 130, 0, "bob"}));
    Push(kTranNotifyChangeUser, FakeUserChange({2, 131, 2, "bob"}));       // a new icon: no line
    Push(kTranNotifyChangeUser, FakeUserChange({2, 131, 2, "robert"}));
    Push(kTranNotifyChangeUser, FakeUserChange({2, 131, 2, "robert"}));    // the same: no line
    Push(kTranNotifyDeleteUser, FakeUserLeave(1));
    Push(kTranNotifyDeleteUser, FakeUserLeave(77));                         // never listed: nothing

    ASSERT_EQ(List()->GetItemCount(), 1u);
    // User 2 ends as robert with flags 2. The changes updated his row in place, and only the join
    // and the new name made a line.
    EXPECT_EQ(RowName(List(), 1), "robert");
    EXPECT_EQ(List()->mUserList.GetItem(1)->flags, 2);
    // Every line but the first begins with a carriage return, which separates it from the one
    // before.
    EXPECT_EQ(Public(), " <<<   bob has joined   >>>"
                        "\r <<< bob is now known as robert >>>"
                        "\r <<<   anna has left   >>>");
}

TEST_F(ChatPushes, ALongNameIsComparedWholeAndLeavesWithAllItsKeptBytes)
{
    // Longer than 31 bytes but within the 63 a row keeps, so an unchanged name must compare equal
    // over its full length.
    const std::string longName(40, 'n');
    LogInWith({{5, 128, 0, longName}});
    Push(kTranNotifyChangeUser, FakeUserChange({5, 129, 4, longName}));    // only the flags change
    EXPECT_EQ(Public(), "") << "no rename for a name longer than 31 bytes";

    const std::string over(80, 'o');
    Push(kTranNotifyChangeUser, FakeUserChange({5, 129, 0, over}));
    // Both names begin with 80 times "o", so their first 63 bytes are alike. The comparison uses
    // the kept part only, and the "tail" makes no second rename line.
    Push(kTranNotifyChangeUser, FakeUserChange({5, 130, 0, over + "tail"}));    // the same 63 bytes kept
    // The rename line shows the new name as sent, all 80 bytes, while the row below holds 63.
    EXPECT_EQ(Public(), " <<< " + longName + " is now known as " + over + " >>>");
    EXPECT_EQ(RowName(List(), 1), over.substr(0, 63));

    Push(kTranNotifyDeleteUser, FakeUserLeave(5));
    // Only the kept name is left by the time the user goes, so this line has 63 bytes where the
    // rename line had 80.
    EXPECT_NE(Public().find(" <<<   " + over.substr(0, 63) + " has left   >>>"), std::string::npos);
}

TEST_F(ChatPushes, PublicLinesShowOnlyWhileTheWindowIsShown)
{
    LogInWith({});
    Push(kTranChatMsg, FakeChatLine("\r first"));
    Push(kTranChatMsg, FakeChatLine(""));
    // While hidden, the window gets neither chat lines nor join lines, and they are not made up
    // for when it is shown again.
    UWindow::SetVisible(mApp->mChatWin->mWindow, windowShow_Hide);
    Push(kTranChatMsg, FakeChatLine("\r lost"));
    Push(kTranNotifyChangeUser, FakeUserChange({3, 128, 0, "quiet"}));
    UWindow::SetVisible(mApp->mChatWin->mWindow, windowShow_Front);
    Push(kTranChatMsg, FakeChatLine("\r second"));
    EXPECT_EQ(Public(), " first\r second") << "the first line loses its CR";
    // The user list does not depend on the chat window: "quiet" is listed although the join line
    // was dropped.
    EXPECT_EQ(List()->GetItemCount(), 1u);
}

TEST_F(ChatPushes, APrivateChatGetsItsLinesMembersAndSubject)
{
    LogInWith({});
    // Bound to chat 7; the pushes below reach it only through that id.
    CMyChatWin* chat = OpenPrivateChat(7);
    Push(kTranChatMsg, FakeChatLine("\r hello", 7));
    Push(kTranChatMsg, FakeChatLine("\r elsewhere", 8));       // no window: dropped
    Push(kTranNotifyChatChangeUser, FakeUserChange({4, 128, 0, "carol"}, 7));
    Push(kTranNotifyChatChangeUser, FakeUserChange({4, 128, 0, "caroline"}, 7));
    Push(kTranNotifyChatChangeUser, FakeUserChange({9, 128, 0, "dave"}, 7));
    Push(kTranNotifyChatDeleteUser, FakeUserLeave(9, 7));
    Push(kTranNotifyChatSubject, FakeChatSubject(7, "plans"));
    // a change seen in the online list renames the member too
    Push(kTranNotifyChangeUser, FakeUserChange({4, 128, 0, "carol"}));
    // User 4 was not in the online list, so the push of "carol" above only adds that row and
    // leaves the member as "caroline". This one renames the online row, and the chat follows with
    // a line that uses its own old name: caroline becomes cee, not carol.
    Push(kTranNotifyChangeUser, FakeUserChange({4, 128, 0, "cee"}));

    EXPECT_EQ(Transcript(chat->mViews.allText), " hello"
                                                 "\r <<< carol has joined the chat >>>"
                                                 "\r <<< carol is now known as caroline >>>"
                                                 "\r <<< dave has joined the chat >>>"
                                                 "\r <<<  dave has left the chat  >>>"
                                                 "\r <<< caroline is now known as cee >>>");
    // dave joined and left again, so only user 4 remains.
    ASSERT_EQ(chat->mViews.list->GetItemCount(), 1u);
    EXPECT_EQ(RowName(chat->mViews.list, 1), "cee");
    EXPECT_EQ(WindowTitleOf(chat), "Private Chat:  plans");

    mApp->DoDisconnect();
    // The chat pointer must not be used after this.
    EXPECT_EQ(gList.mHead, nullptr) << "private chats end with the connection";
}

TEST_F(ChatPushes, AnInvitationOpensItsWindowUnlessAnOldServerLeavesTheRefusalToTheClient)
{
    LogInWith({});
    Push(kTranInviteToChat, FakeChatInvite(12, 3, "erin"));
    // Invitation windows are kept in no member of the application, so the list of open windows is
    // searched for one.
    CMyChatInviteWin* invite = nullptr;
    for (Uint32 i = 1; i <= gWindowList.mCount; i++)
        if (auto* w = dynamic_cast<CMyChatInviteWin*>(gWindowList.GetItem(i)))
            invite = w;
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->mChatID, 12u);
    EXPECT_EQ(FromText(invite->mNameLabel->mText), "erin");
    EXPECT_TRUE(UWindow::IsVisible(invite->mWindow));
    // Removed by hand, so the search at the end can only find a window opened by the second
    // invitation.
    delete invite;

    mApp->mOptions.bRefusePrivateChat = true;    // the server (149) leaves refusing to the client
    // Counted before the push, so that the two replies sit at exactly this index and the next.
    const size_t before = Server().GetReceivedCount();
    Push(kTranInviteToChat, FakeChatInvite(13, 3, "erin"));
    // the refusal's notice to the inviter first (108, options 3), then the decline
    ASSERT_TRUE(AwaitReceived(Server(), before + 2));
    const SFakeTransaction notice = Server().GetReceived()[before];
    EXPECT_EQ(notice.type, kTranSendPrivMsg);
    EXPECT_EQ(FakeFieldData(notice.fields, kFieldOptions), std::string("\x00\x03", 2));
    const SFakeTransaction reject = Server().GetReceived()[before + 1];
    EXPECT_EQ(reject.type, kTranRejectChatInvite);
    // Chat 13 is 0x0D, sent as two bytes with the high one first.
    EXPECT_EQ(FakeFieldData(reject.fields, kFieldChatID), std::string("\x00\x0D", 2));
    for (Uint32 i = 1; i <= gWindowList.mCount; i++)
        EXPECT_EQ(dynamic_cast<CMyChatInviteWin*>(gWindowList.GetItem(i)), nullptr);
}

// Every push with its fields missing, and user entries too short or too long: nothing breaks.
TEST_F(ChatPushes, PushesWithoutTheirFieldsAndBadEntriesAreDroppedOrShownPlainly)
{
    const std::string big(400, 'x');
    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(Server(), login);
    // Set after InstallFakeLogin, so that this handler answers the request for users. An entry has
    // an eight-byte head whose last two bytes are the name's length. The three-byte entry is
    // dropped. The second claims 0x50 = 80 bytes but carries 2, so its name is "ab". The third is
    // cut from 400 to 63 bytes, and the last field is no entry at all. Two rows remain.
    Server().On(kTranGetOnlineUsers, [&](CFakeConnection& c, const SFakeTransaction& t) {
        c.Reply(t, {{kFieldUserListEntry, std::string("\x00\x01\x00", 3)},                        // short head
                    {kFieldUserListEntry, std::string("\x00\x02\x00\x00\x00\x00\x00\x50", 8) + "ab"},  // says 80
                    FakeUserEntry({3, 0, 0, big}),
                    FakeText(kFieldUserName, "not an entry")});
    });
    ASSERT_TRUE(ConnectToServer());
    ASSERT_TRUE(RunLoopUntil([&] { return List()->GetItemCount() == 2; }));
    EXPECT_EQ(RowName(List(), 1), "ab");
    EXPECT_EQ(RowName(List(), 2), big.substr(0, 63));

    // A push without a chat id is taken as chat 0, so this window receives those pushes.
    CMyChatWin* chat = OpenPrivateChat(0);
    // The order matters: each change comes before the matching delete, so user 0 joins and then
    // leaves both the chat and the online list.
    for (Uint16 type : {kTranChatMsg, kTranInviteToChat, kTranNotifyChatChangeUser, kTranNotifyChatDeleteUser,
                        kTranNotifyChatSubject, kTranNotifyChangeUser, kTranNotifyDeleteUser})
        Push(type, {});
    // Still connected: none of the empty pushes made the client hang up.
    EXPECT_NE(mApp->mTpt, nullptr);
    // without ids everything lands on id 0: a nameless user and a chat window of id 0
    EXPECT_EQ(List()->GetItemCount(), 2u) << "the nameless user 0 joined and left";
    EXPECT_EQ(chat->mViews.list->GetItemCount(), 0u);
    // The empty invitation opened a window too. Deleting takes windows out of this list, so the
    // walk goes from the end, where a removal does not shift the places still to be visited.
    for (Uint32 i = gWindowList.mCount; i >= 1; i--)
        if (auto* w = dynamic_cast<CMyChatInviteWin*>(gWindowList.GetItem(i)))
            delete w;
}

} // namespace
