// The program itself against the fake server as an administrator: private messages, user
// information, accounts, private chats, broadcasts, the flat news and a hidden command, given with
// real keys and clicks on a desktop of its own; every request checked as the server received it,
// and each window kept as a picture.
#include "Win32(W).h"

#include "ClientProcess.h"
#include "FakeMessages.h"
#include "OwnDesktop.h"
#include "WindowProbe.h"

#include "QuorvelProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kToolbarTitle[] = "Quorvel Connect";
const char kConnectTitle[] = "Connect";
const char kUsersTitle[] = "Online Users";
const char kSendTitle[] = "Send Message";

void Pause(Uint32 inMillisecs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(inMillisecs));
}

std::string Bytes(std::initializer_list<int> inBytes)
{
    std::string s;
    for (int b : inBytes)
        s += char(b);
    return s;
}

class MessagesEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        if (!InOwnDesktop())
            return;
        ASSERT_TRUE(mClient.Start());
        ASSERT_TRUE(WaitFor([&] { return (mToolbar = Window(kToolbarTitle)) != nullptr; }));
        // the first run's wizard, after the about box, is cancelled
        HWND wizard = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (wizard = Window("Welcome to Quorvel!")) != nullptr; }));
        Press(wizard, VK_ESCAPE);
        ASSERT_TRUE(WaitFor([&] { return !::IsWindow(wizard) || !::IsWindowVisible(wizard); }));
        ASSERT_TRUE(WaitFor([&] { return Windows().size() == 4; })) << "the first run's windows";
        mState = InstallFakeMessages(mServer);
        mState->users = {{7, 128, 0, "Ada"}, {9, 130, 0, "Basil"}};
        mState->infos[7] = FakeUserInfoText("Ada", "adalogin", "10.0.0.7");
        mState->accounts = {{"Ada Lovelace", "adalogin", "secret", std::string(8, '\x0F')}};
        mState->subjects[0x2000] = "tea";
        mState->news = "Welcome to the board.\r";
        SFakeLogin login;
        login.version = 149;        // the flat news, and every right
        login.users = mState->users;
        InstallFakeLogin(mServer, login);
        InstallFakeMessages(mServer, mState);
    }
    std::vector<HWND> Windows() { return mClient.Windows(); }
    HWND Window(const std::string& inTitle, bool inPrefix = false)
    {
        for (HWND w : Windows()) {
            const std::string title = TitleOf(w);
            if (inPrefix ? title.rfind(inTitle, 0) == 0 : title == inTitle)
                return w;
        }
        return nullptr;
    }
    HWND AwaitWindow(const std::string& inTitle, bool inPrefix = false)
    {
        HWND found = nullptr;
        if (WaitFor([&] { return (found = Window(inTitle, inPrefix)) != nullptr; }))
            return found;
        std::string seen;
        for (HWND w : Windows())
            seen += " \"" + TitleOf(w) + "\"";
        std::string types;
        for (Uint16 t : mServer.GetReceivedTypes())
            types += " " + std::to_string(t);
        ADD_FAILURE() << "no window \"" << inTitle << "\"; windows:" << seen << "; received:" << types;
        return nullptr;
    }
    void AwaitGone(HWND inWindow)
    {
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(inWindow) || !::IsWindowVisible(inWindow); }))
            << "\"" << TitleOf(inWindow) << "\" stayed";
    }

    // A click at a point of the window's content, with Control held when asked.
    void Click(HWND inWindow, POINT inClientPoint, bool inControl = false)
    {
        ASSERT_NO_FATAL_FAILURE(Focus(inWindow));
        POINT p = inClientPoint;
        ::ClientToScreen(inWindow, &p);
        ASSERT_TRUE(WaitFor([&] {
            ::SetCursorPos(p.x, p.y);
            return ::WindowFromPoint(p) == inWindow;
        })) << "the point stays covered";
        std::vector<INPUT> in;
        auto key = [&](bool inUp) {
            INPUT k = {};
            k.type = INPUT_KEYBOARD;
            k.ki.wVk = VK_CONTROL;
            k.ki.dwFlags = inUp ? KEYEVENTF_KEYUP : 0;
            in.push_back(k);
        };
        if (inControl)
            key(false);
        INPUT click[2] = {};
        click[0].type = click[1].type = INPUT_MOUSE;
        click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        in.push_back(click[0]);
        in.push_back(click[1]);
        if (inControl)
            key(true);
        ASSERT_EQ(::SendInput(UINT(in.size()), in.data(), sizeof(INPUT)), in.size());
        Pause(60);
    }
    // The Send button of a compose window: the left of the pair along the bottom.
    void ClickSend(HWND inWindow, Int32 inPairLeft = 150)
    {
        RECT r;
        ::GetClientRect(inWindow, &r);
        Click(inWindow, POINT{inPairLeft + 40, r.bottom - 8 - 13});
    }

    void Connect()
    {
        Press(mToolbar, 'K', false, true);
        HWND connect = AwaitWindow(kConnectTitle);
        ASSERT_TRUE(connect);
        Type(connect, "127.0.0.1:" + std::to_string(mServer.GetPort()));
        Press(connect, VK_TAB);
        Type(connect, "admin");
        Press(connect, VK_TAB);
        Type(connect, "pw");
        Press(connect, VK_RETURN);
        ASSERT_TRUE(WaitFor([&] { return mServer.GetReceivedTypes().size() >= 3; })) << "no login";
        mUsers = Window(kUsersTitle);
        ASSERT_TRUE(mUsers);
        // the list's reply was sent; the program fills the window when it has read it, which
        // nothing outside shows: it is given the time
        Pause(1500);
        mBase = mServer.GetReceivedCount();
    }
    // The users window's row clicked: rows of 19 pixels below the 30-pixel bar and the frame.
    void SelectUserRow(Int32 inRow)
    {
        Click(mUsers, POINT{60, 30 + 2 + 19 * (inRow - 1) + 9});
        Pause(100);
    }
    // The row of a name selected by typing its first letters, as a user may.
    void SelectUser(const std::string& inName)
    {
        Type(mUsers, inName);
        Pause(1300);        // the search runs a second after the last letter
    }
    // The n-th request since the login.
    SFakeTransaction Request(size_t inNth)
    {
        EXPECT_TRUE(WaitFor([&] { return mServer.GetReceivedCount() >= mBase + inNth; }))
            << "request " << inNth << " never came";
        std::vector<SFakeTransaction> all = mServer.GetReceived();
        return all.size() >= mBase + inNth ? all[mBase + inNth - 1] : SFakeTransaction();
    }

    CFakeServer mServer;
    std::shared_ptr<SFakeMessageState> mState;
    CClientProcess mClient;
    HWND mToolbar = nullptr;
    HWND mUsers = nullptr;
    size_t mBase = 0;
};

TEST_F(MessagesEndToEnd, MessagesUserInformationAndDisconnecting)
{
    RUN_IN_OWN_DESKTOP();
    ASSERT_NO_FATAL_FAILURE(Connect());

    // a message from the users list: the selected user, Control+F9, typed, sent
    SelectUser("Basil");
    Press(mUsers, VK_F9, false, true);
    HWND send = AwaitWindow(kSendTitle);
    ASSERT_TRUE(send);
    Type(send, "hello there");
    SaveScreenshot(send, "win-send-message");
    ClickSend(send);
    SFakeTransaction t = Request(1);
    EXPECT_EQ(t.type, kTranSendPrivMsg);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserID), Bytes({0, 9}));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldOptions), Bytes({0, 1}));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldText), "hello there");
    AwaitGone(send);

    // a pushed message quoting ours, answered with R
    mServer.Push(kTranServerMsg, FakePrivateMessage(7, "Ada", "Did you mean it?", 0, "hello there"));
    HWND received = AwaitWindow("Private message from: Ada");
    ASSERT_TRUE(received);
    SaveScreenshot(received, "win-private-message");
    Pause(600);
    Press(received, 'R');
    HWND reply = AwaitWindow(kSendTitle);
    ASSERT_TRUE(reply);
    Type(reply, "yes");
    SaveScreenshot(reply, "win-send-message-quoted");
    ClickSend(reply);
    t = Request(2);
    EXPECT_EQ(t.type, kTranSendPrivMsg);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserID), Bytes({0, 7}));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldText), "yes");
    EXPECT_EQ(FakeFieldData(t.fields, kFieldQuotedText), "Did you mean it?");
    AwaitGone(received);

    // user information from the users window's button, Ada's row clicked
    SelectUserRow(1);
    Click(mUsers, POINT{69, 15});
    HWND info = AwaitWindow("Ada");
    ASSERT_TRUE(info);
    SaveScreenshot(info, "win-user-info");
    t = Request(3);
    EXPECT_EQ(t.type, kTranGetClientInfo);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserID), Bytes({0, 7}));

    // Open User from its Account line: the account editor of "adalogin"; saved untouched
    RECT r;
    ::GetClientRect(info, &r);
    Click(info, POINT{r.right - 42, 15});
    HWND edit = AwaitWindow("Edit User");
    ASSERT_TRUE(edit);
    t = Request(4);
    EXPECT_EQ(t.type, kTranOpenUser);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserLogin), "adalogin");
    SaveScreenshot(edit, "win-edit-user");
    Click(edit, POINT{262, 363});
    t = Request(5);
    EXPECT_EQ(t.type, kTranSetUser);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserLogin), FakeComplement("adalogin"));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserPassword), std::string(1, '\0'));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserName), "Ada Lovelace");
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserAccess), std::string(8, '\x0F'));
    AwaitGone(edit);

    // Control+W closes the information window
    Press(info, 'W', false, true);
    AwaitGone(info);

    // a disconnection with Control: box 151, then 110 with the ban and the name
    SelectUserRow(2);
    RECT u;
    ::GetClientRect(mUsers, &u);
    Click(mUsers, POINT{u.right - 15, 15}, true);
    HWND box = AwaitWindow("Disconnect User");
    ASSERT_TRUE(box);
    SaveScreenshot(box, "box-151-disconnect-ban");
    Press(box, VK_RETURN);
    t = Request(6);
    EXPECT_EQ(t.type, kTranDisconnectUser);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserID), Bytes({0, 9}));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldOptions), Bytes({0, 2}));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldText), "Basil");
}

TEST_F(MessagesEndToEnd, AccountsCreatedAndDeleted)
{
    RUN_IN_OWN_DESKTOP();
    ASSERT_NO_FATAL_FAILURE(Connect());

    // Control+M: a new account with its drawn password
    Press(mToolbar, 'M', false, true);
    HWND created = AwaitWindow("New User");
    ASSERT_TRUE(created);
    Type(created, "Eve");
    Press(created, VK_TAB);
    Type(created, "eve");
    SaveScreenshot(created, "win-new-user");
    Click(created, POINT{262, 363});
    SFakeTransaction t = Request(1);
    EXPECT_EQ(t.type, kTranNewUser);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserLogin), FakeComplement("eve"));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserName), "Eve");
    const std::string password = FakeComplement(FakeFieldData(t.fields, kFieldUserPassword));
    EXPECT_EQ(password.size(), 20u);
    AwaitGone(created);

    // Control+O: the login as typed, then Delete and its box
    Press(mToolbar, 'O', false, true);
    HWND open = AwaitWindow("Open User");
    ASSERT_TRUE(open);
    Type(open, "eve");
    SaveScreenshot(open, "win-open-user");
    Press(open, VK_RETURN);
    t = Request(2);
    EXPECT_EQ(t.type, kTranOpenUser);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserLogin), "eve");
    HWND edit = AwaitWindow("Edit User");
    ASSERT_TRUE(edit);
    Click(edit, POINT{45, 363});
    HWND box = AwaitWindow("Delete Account");
    ASSERT_TRUE(box);
    SaveScreenshot(box, "box-144-delete-account");
    Press(box, VK_RETURN);
    t = Request(3);
    EXPECT_EQ(t.type, kTranDeleteUser);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserLogin), FakeComplement("eve"));
    std::lock_guard<std::mutex> hold(mState->lock);
    EXPECT_EQ(mState->accounts.size(), 1u);
}

TEST_F(MessagesEndToEnd, ChatsBroadcastsTheFlatNewsAndAHiddenCommand)
{
    RUN_IN_OWN_DESKTOP();
    ASSERT_NO_FATAL_FAILURE(Connect());

    // a private chat opened from the users window
    SelectUserRow(1);
    Click(mUsers, POINT{15, 15});
    SFakeTransaction t = Request(1);
    EXPECT_EQ(t.type, kTranInviteNewChat);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserID), Bytes({0, 7}));
    HWND chat = AwaitWindow("Private Chat");
    ASSERT_TRUE(chat);
    SaveScreenshot(chat, "win-private-chat-opened");
    // left with Control+W
    Press(chat, 'W', false, true);
    t = Request(2);
    EXPECT_EQ(t.type, kTranClosePrivateChat);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldChatID), Bytes({0x10, 0}));
    AwaitGone(chat);

    // an invitation accepted with Return: the window, then the join with the subject
    mServer.Push(kTranInviteToChat, FakeChatInvite(0x2000, 9, "Basil"));
    HWND invite = AwaitWindow("Chat Invitation");
    ASSERT_TRUE(invite);
    SaveScreenshot(invite, "win-chat-invitation");
    Press(invite, VK_RETURN);
    t = Request(3);
    EXPECT_EQ(t.type, kTranJoinChat);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldChatID), Bytes({0x20, 0}));
    HWND joined = AwaitWindow("Private Chat:  tea");
    ASSERT_TRUE(joined);

    // the subject line clicked, a subject typed
    RECT r;
    ::GetClientRect(joined, &r);
    Click(joined, POINT{100, r.bottom - 8});
    HWND subject = AwaitWindow("Chat Subject");
    ASSERT_TRUE(subject);
    Type(subject, "biscuits");
    Press(subject, VK_RETURN);
    t = Request(4);
    EXPECT_EQ(t.type, kTranSetChatSubject);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldChatID), Bytes({0x20, 0}));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldChatSubject), "biscuits");

    // Control+W leaves the chat in front
    Press(joined, 'W', false, true);
    t = Request(5);
    EXPECT_EQ(t.type, kTranClosePrivateChat);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldChatID), Bytes({0x20, 0}));
    AwaitGone(joined);

    // a broadcast out (Control+B) and one in
    Press(mToolbar, 'B', false, true);
    HWND broadcast = AwaitWindow("Broadcast");
    ASSERT_TRUE(broadcast);
    Type(broadcast, "all hands");
    SaveScreenshot(broadcast, "win-broadcast");
    ClickSend(broadcast);
    t = Request(6);
    EXPECT_EQ(t.type, kTranUserBroadcast);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldText), "all hands");
    mServer.Push(kTranUserBroadcast, FakeBroadcast("Server restarts at noon."));
    HWND admin = AwaitWindow("Administrator Message");
    ASSERT_TRUE(admin);
    SaveScreenshot(admin, "box-administrator-message");
    Press(admin, VK_RETURN);
    AwaitGone(admin);

    // the flat news (F2 on a server below 150), read and posted to
    Press(mToolbar, VK_F2);
    t = Request(7);
    EXPECT_EQ(t.type, kTranGetOldNews);
    EXPECT_TRUE(t.fields.empty());
    HWND news = AwaitWindow("News (", true);
    ASSERT_TRUE(news);
    SaveScreenshot(news, "win-flat-news");
    Click(news, POINT{15, 15});
    HWND post = AwaitWindow("Post Message");
    ASSERT_TRUE(post);
    Type(post, "fresh news");
    SaveScreenshot(post, "win-post-message");
    ClickSend(post, 228);
    t = Request(8);
    EXPECT_EQ(t.type, kTranOldPostNews);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldText), "fresh news");
    // the server's push of the post (102) goes on top of the news
    Pause(1500);
    SaveScreenshot(news, "win-flat-news-posted");

    // a hidden command (Control+F12): the joke identity goes out as 304 with icon 154
    Press(mToolbar, VK_F12, false, true);
    HWND secret = AwaitWindow("Secret");
    ASSERT_TRUE(secret);
    Type(secret, "JoKe");
    SaveScreenshot(secret, "win-secret-command");
    Press(secret, VK_RETURN);
    t = Request(9);
    EXPECT_EQ(t.type, kTranClientUserInfo);
    EXPECT_EQ(FakeFieldData(t.fields, kFieldIconID), Bytes({0, 154}));
    EXPECT_EQ(FakeFieldData(t.fields, kFieldUserName), "Sir Oinksalot");
    AwaitGone(secret);
}

}  // namespace
