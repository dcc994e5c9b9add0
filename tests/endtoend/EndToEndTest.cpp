// The program itself, Quorvel.exe, against the fake server: real keys and clicks on a desktop of its own, the recorded exchange, and its boxes kept as pictures.
#include "Win32(W).h"

#include "ClientProcess.h"
#include "FakeLogin.h"
#include "OwnDesktop.h"
#include "RunLoop.h"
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

typedef std::vector<Uint16> TTypes;

const char kToolbarTitle[] = "Quorvel Connect";
const char kConnectTitle[] = "Connect";
const char kServerMessageTitle[] = "Server Message";
const char kWizardTitle[] = "Welcome to Quorvel!";

// The toolbar, tasks, public chat and online users windows.
constexpr size_t kFirstRunWindows = 4;

// The client as a user starts it, in the test's own desktop; ended with the test.
class EndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        if (!InOwnDesktop())
            return;
        // every start a first run, whatever an earlier run of the program left
        ::DeleteFileA("Data\\Quorvel Prefs");
        char command[] = "Quorvel.exe";
        STARTUPINFOA startup = {sizeof(startup)};
        ASSERT_TRUE(::CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                     &mClient));
        ASSERT_TRUE(WaitFor([&] { return (mToolbar = Window(kToolbarTitle)) != nullptr; }))
            << "the client showed no main window";
        // a first run shows the tasks, chat and users windows too; the about box of the start
        // goes by itself, and the first-run wizard after it is left with Escape (Cancel); boxes
        // are told apart from them by then
        HWND wizard = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (wizard = Window(kWizardTitle)) != nullptr; }))
            << "a first run shows no wizard";
        Press(wizard, VK_ESCAPE);
        ASSERT_TRUE(WaitFor([&] { return Windows().size() == kFirstRunWindows; }))
            << "the start shows other windows than a first run's";
    }
    void TearDown() override
    {
        if (!mClient.hProcess)
            return;
        ::TerminateProcess(mClient.hProcess, 0);
        ::WaitForSingleObject(mClient.hProcess, 10000);
        ::CloseHandle(mClient.hThread);
        ::CloseHandle(mClient.hProcess);
    }

    std::vector<HWND> Windows()
    {
        return WindowsOf(mClient.dwProcessId);
    }
    HWND Window(const std::string& inTitle)
    {
        return WindowOf(mClient.dwProcessId, inTitle);
    }
    // A window of the client that was not there before.
    HWND AwaitNewWindow(const std::vector<HWND>& inBefore)
    {
        HWND found = nullptr;
        WaitFor([&] {
            for (HWND w : Windows())
                if (std::find(inBefore.begin(), inBefore.end(), w) == inBefore.end())
                    found = w;
            return found != nullptr;
        });
        return found;
    }

    // Control+K, the address (and login and password when given), Return: as a user connects.
    // The connect window, which has gone by then.
    HWND ConnectByKeys(const std::string& inLogin = "", const std::string& inPassword = "")
    {
        Press(mToolbar, 'K', false, true);
        HWND connect = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (connect = Window(kConnectTitle)) != nullptr; }))
            << "Control+K opened no connect window";
        if (!connect)
            return nullptr;
        Type(connect, "127.0.0.1:" + std::to_string(mServer.GetPort()));
        if (!inLogin.empty()) {
            Press(connect, VK_TAB);
            Type(connect, inLogin);
            Press(connect, VK_TAB);
            Type(connect, inPassword);
        }
        Press(connect, VK_RETURN);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(connect); })) << "Return left the connect window open";
        return connect;
    }

    TTypes Received() { return mServer.GetReceivedTypes(); }
    // Closes a box of the client with Return and waits until it has gone.
    void Dismiss(HWND inBox)
    {
        Press(inBox, VK_RETURN);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(inBox) || !::IsWindowVisible(inBox); }));
    }
    // The Disconnect button's middle as the toolbar lays it out: its row of 24-pixel buttons
    // 4 apart ends 16 pixels above the bottom (the connection line), and Disconnect is the
    // fourth button from the right end, 5 pixels in.
    POINT DisconnectButton()
    {
        RECT r;
        ::GetClientRect(mToolbar, &r);
        return POINT{r.right - 5 - 3 * (24 + 4) - 12, r.bottom - 16 - 4 - 12};
    }

    CFakeServer mServer;
    PROCESS_INFORMATION mClient = {};
    HWND mToolbar = nullptr;
};

TEST_F(EndToEnd, AnOlderServerLogsInWithTheUsersKeysAndDisconnectsOnAClick)
{
    RUN_IN_OWN_DESKTOP();
    SFakeLogin login;
    login.version = 149;
    login.users = {{1, 414, 0, "Ada"}, {2, 128, 0, "Basil"}};
    InstallFakeLogin(mServer, login);
    ConnectByKeys("ab", "pw");
    ASSERT_TRUE(WaitFor([&] { return Received().size() >= 3; })) << "the login went no further";

    // the handshake: 'TRTP', 'QUOR', version 1, sub-version 2
    EXPECT_EQ(mServer.GetHandshake(), std::string("TRTPQUOR\0\1\0\2", 12));
    EXPECT_EQ(Received(), TTypes({kTranLogin, kTranClientUserInfo, kTranGetOnlineUsers}));
    SFakeTransaction sent = mServer.GetReceived()[0];
    EXPECT_EQ(FakeFieldData(sent.fields, kFieldUserLogin), FakeComplement("ab"));
    EXPECT_EQ(FakeFieldData(sent.fields, kFieldUserPassword), FakeComplement("pw"));
    EXPECT_EQ(FakeFieldData(sent.fields, kFieldVersion), std::string("\x00\x97", 2));
    SaveScreenshot(mToolbar, "toolbar-connected");

    Click(mToolbar, DisconnectButton());
    EXPECT_TRUE(WaitFor([&] { return mServer.GetOpenConnectionCount() == 0; })) << "the click did not disconnect";
}

TEST_F(EndToEnd, ANewerServersLoginWaitsForTheAgreement)
{
    RUN_IN_OWN_DESKTOP();
    SFakeLogin login;
    login.version = 151;
    // a server message after the agreement: once its box is up, the reply before it was read
    login.pushes = {{kTranServerMsg, FakeServerMsg("Welcome aboard.", 0, 1)}};
    InstallFakeLogin(mServer, login);
    ConnectByKeys();
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = Window(kServerMessageTitle)) != nullptr; }))
        << "the server's message was never shown";
    SaveScreenshot(box, "box-server-message");
    Dismiss(box);

    // a guest sends no login or password, and nothing follows before the agreement
    EXPECT_EQ(Received(), TTypes({kTranLogin}));
    SFakeTransaction sent = mServer.GetReceived()[0];
    ASSERT_EQ(sent.fields.size(), 1u);
    EXPECT_EQ(sent.fields[0].id, kFieldVersion);
    EXPECT_EQ(mServer.GetOpenConnectionCount(), 1u);
}

TEST_F(EndToEnd, ALostConnectionShowsItsBox)
{
    RUN_IN_OWN_DESKTOP();
    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(mServer, login);
    ConnectByKeys();
    ASSERT_TRUE(WaitFor([&] { return Received().size() >= 3; }));
    std::vector<HWND> before = Windows();
    mServer.CloseConnection();
    HWND box = AwaitNewWindow(before);
    ASSERT_TRUE(box) << "no box told of the lost connection";
    EXPECT_EQ(TitleOf(box), "Connection Lost");     // box 131's
    SaveScreenshot(box, "box-131-connection-lost");
    Dismiss(box);
}

TEST_F(EndToEnd, ARefusedVersionShowsItsBox)
{
    RUN_IN_OWN_DESKTOP();
    mServer.SetHandshakeError(1);
    std::vector<HWND> before = Windows();
    before.push_back(ConnectByKeys());
    HWND box = AwaitNewWindow(before);
    ASSERT_TRUE(box) << "no box told of the refused version";
    EXPECT_EQ(TitleOf(box), "Connect");     // box 146's
    SaveScreenshot(box, "box-146-version-refused");
    Dismiss(box);
    EXPECT_TRUE(Received().empty());
}

}  // namespace
