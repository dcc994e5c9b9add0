// The program's first run and the runs after it, as a user meets them: real keys and clicks on a
// desktop of its own, against the fake server; what it sends, what it writes and what the next
// start reads back.
#include "Win32(W).h"

#include "ClientProcess.h"
#include "CMyPrefsFormat.h"
#include "FakeLogin.h"
#include "OwnDesktop.h"

#include "QuorvelProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

typedef std::vector<Uint16> TTypes;

const char kToolbarTitle[] = "Quorvel Connect";
const char kTasksTitle[] = "Tasks";
const char kChatTitle[] = "Chat";
const char kUsersTitle[] = "Online Users";
const char kConnectTitle[] = "Connect";
const char kWizardTitle[] = "Welcome to Quorvel!";
const char kAgreementTitle[] = "Agreement";
const char kOptionsTitle[] = "Options";
const char kPrefsFile[] = "Quorvel Prefs";

// The four windows every start shows.
const char* const kMainTitles[] = {kToolbarTitle, kTasksTitle, kChatTitle, kUsersTitle};

std::string ReadFile(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pixels of the window's client area as the screen shows them, one 0xRRGGBB a pixel.
std::vector<COLORREF> ClientPixels(HWND inWindow, int* outWidth = nullptr)
{
    RECT r = ClientAreaOf(inWindow);
    const int width = r.right - r.left, height = r.bottom - r.top;
    std::vector<COLORREF> pixels;
    HDC screen = ::GetDC(nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(::GetPixel(screen, r.left + x, r.top + y));
    ::ReleaseDC(nullptr, screen);
    if (outWidth)
        *outWidth = width;
    return pixels;
}

// Until the window shows the same picture twice in a row: laid out and painted.
bool AwaitSettled(HWND inWindow)
{
    std::vector<COLORREF> shown = ClientPixels(inWindow);
    return WaitFor([&] {
        std::vector<COLORREF> now = ClientPixels(inWindow);
        const bool same = now == shown;
        shown = now;
        return same;
    });
}

size_t CountChanged(const std::vector<COLORREF>& inBefore, const std::vector<COLORREF>& inAfter)
{
    size_t changed = inBefore.size() == inAfter.size() ? 0 : std::max(inBefore.size(), inAfter.size());
    for (size_t i = 0; i < std::min(inBefore.size(), inAfter.size()); ++i)
        changed += inBefore[i] != inAfter[i];
    return changed;
}

class FirstRun : public testing::Test {
protected:
    void SetUp() override
    {
        if (!InOwnDesktop())
            return;
        // the community server the wizard connects to is a setting: here, the fake server
        const std::string address = "127.0.0.1:" + std::to_string(mServer.GetPort());
        ::SetEnvironmentVariableA("QUORVEL_COMMUNITY_SERVER", address.c_str());
    }

    // Started and taken as up once the four main windows are shown; the about box of the start
    // and, on a first run, the wizard are other windows.
    HWND Start(const std::string& inArguments = "")
    {
        EXPECT_TRUE(mClient.Start(inArguments));
        HWND toolbar = mClient.AwaitWindow(kToolbarTitle);
        EXPECT_TRUE(toolbar) << "the client showed no main window";
        for (const char* title : kMainTitles)
            EXPECT_TRUE(mClient.AwaitWindow(title)) << "the start shows no window \"" << title << "\"";
        return toolbar;
    }
    // The about box of the start: the window that is none of the four.
    HWND AboutBox()
    {
        HWND about = nullptr;
        WaitFor([&] {
            for (HWND w : mClient.Windows())
                if (std::none_of(std::begin(kMainTitles), std::end(kMainTitles),
                                 [&](const char* t) { return TitleOf(w) == t; }))
                    about = w;
            return about != nullptr;
        }, 5000);
        return about;
    }
    // A first run up to its wizard, which is left with Escape (Cancel).
    HWND StartPastTheWizard()
    {
        HWND toolbar = Start();
        HWND wizard = mClient.AwaitWindow(kWizardTitle);
        EXPECT_TRUE(wizard) << "a first run shows no wizard";
        if (wizard) {
            Press(wizard, VK_ESCAPE);
            EXPECT_TRUE(mClient.AwaitGone(wizard));
        }
        return toolbar;
    }
    // Control+Q; true when the program ended by itself.
    bool Quit(HWND inToolbar)
    {
        Press(inToolbar, 'Q', false, true);
        return mClient.WaitForExit();
    }

    TTypes Received() { return mServer.GetReceivedTypes(); }
    bool AwaitReceived(Uint16 inType)
    {
        return WaitFor([&] {
            TTypes types = Received();
            return std::find(types.begin(), types.end(), inType) != types.end();
        });
    }
    SFakeTransaction LastReceived(Uint16 inType)
    {
        SFakeTransaction found = {};
        for (const SFakeTransaction& t : mServer.GetReceived())
            if (t.type == inType)
                found = t;
        return found;
    }

    // The Agree button below a short agreement's text: the first run of the buttons' face
    // colour (neither the text's white nor black) down a line through its left part, above
    // the Disagree button.
    static POINT AgreeButton(HWND inAgreement)
    {
        int width = 0;
        const std::vector<COLORREF> pixels = ClientPixels(inAgreement, &width);
        const int height = int(pixels.size()) / std::max(width, 1);
        const int x = width / 2 - 25;
        int run = 0;
        for (int y = 62; y < height - 50; ++y) {
            const COLORREF c = pixels[size_t(y) * width + x];
            run = c != RGB(255, 255, 255) && c != 0 && (run == 0 || c == pixels[size_t(y - 1) * width + x]) ? run + 1 : 0;
            if (run == 10)
                return POINT{x + 25, y};
        }
        return POINT{0, 0};
    }
    // Next and Finish: the right button of the row along the window's bottom.
    static POINT NextButton(HWND inWizard)
    {
        RECT client;
        ::GetClientRect(inWizard, &client);
        return POINT{client.right - 50, client.bottom - 16};
    }
    // Acts, then waits until the window's pane (all but its row of buttons) shows something else.
    void Step(HWND inWindow, const std::function<void()>& inAct)
    {
        auto pane = [&] {
            std::vector<COLORREF> pixels = ClientPixels(inWindow);
            RECT client;
            ::GetClientRect(inWindow, &client);
            pixels.resize(std::min(pixels.size(), size_t(client.right) * size_t(std::max<LONG>(client.bottom - 34, 0))));
            return pixels;
        };
        const std::vector<COLORREF> before = pane();
        inAct();
        EXPECT_TRUE(WaitFor([&] { return CountChanged(before, pane()) > 0; })) << "the pane stayed";
    }

    CFakeServer mServer;
    CClientProcess mClient;
};

// --- the first run

// The wizard's icon cell in column 2 of row 1 (icon 136), in the pane's place in the window.
const POINT kWizardIconCell = {50 + 35 * 2 + 16, 60 + 35 * 1 + 16};
const Int16 kWizardIcon = 136;

TEST_F(FirstRun, TheWizardConnectsAChatGoesOnAndTheNextRunRemembers)
{
    RUN_IN_OWN_DESKTOP();
    SFakeLogin login;
    login.version = 151;
    login.users = {{1, 414, 0, "Ada"}, {2, 128, 0, "Basil"}, {3, 131, 0, "Cyrus"}};
    InstallFakeLogin(mServer, login);
    InstallFakeChatEcho(mServer);

    HWND toolbar = Start();
    // the users window where no dialog of the run comes: its list is read off the screen
    std::vector<HWND> mainWindows;
    for (const char* title : kMainTitles)
        mainWindows.push_back(mClient.Window(title));
    HWND users = mClient.Window(kUsersTitle);
    HWND chat = mClient.Window(kChatTitle);
    RECT usersFrame = FrameOf(users);
    ::SetWindowPos(users, nullptr, ::GetSystemMetrics(SM_CXSCREEN) - (usersFrame.right - usersFrame.left) - 5, 5, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND about = AboutBox();
    ASSERT_TRUE(about) << "no about box at the start";
    SaveScreenshot(about, "firstrun-about");
    // the wizard comes once the about box has gone by itself
    HWND wizard = mClient.AwaitWindow(kWizardTitle);
    ASSERT_TRUE(wizard) << "a first run shows no wizard";
    EXPECT_FALSE(::IsWindowVisible(about));
    SaveScreenshot(wizard, "firstrun-wizard-welcome");
    const std::vector<COLORREF> emptyList = ClientPixels(users);

    // each pane is there before the next keys: a user sees it first
    Step(wizard, [&] { Press(wizard, VK_RETURN); });     // Next
    Type(wizard, "Zoe Quill");    // over the name given, which is selected
    SaveScreenshot(wizard, "firstrun-wizard-name");
    Step(wizard, [&] { Click(wizard, NextButton(wizard)); });
    Click(wizard, kWizardIconCell);
    SaveScreenshot(wizard, "firstrun-wizard-icon");
    Step(wizard, [&] { Press(wizard, VK_RETURN); });
    SaveScreenshot(wizard, "firstrun-wizard-ready");
    Click(wizard, NextButton(wizard));     // Finish, in the same place
    ASSERT_TRUE(mClient.AwaitGone(wizard));

    // the community server's agreement, agreed to with a click
    HWND agreement = mClient.AwaitWindow(kAgreementTitle);
    ASSERT_TRUE(agreement) << "the community server's agreement was not shown";
    SaveScreenshot(agreement, "firstrun-agreement");
    EXPECT_EQ(Received(), TTypes({kTranLogin})) << "nothing but the login before the agreement";
    // read off the screen once the window has settled
    ASSERT_TRUE(AwaitSettled(agreement));
    POINT agree = AgreeButton(agreement);
    ASSERT_GT(agree.y, 0) << "no Agree button in the agreement's text";
    Click(agreement, agree);
    ASSERT_TRUE(AwaitReceived(kTranAgreed)) << "Agree clicked at " << agree.x << "," << agree.y << " sent no 121";
    const SFakeTransaction agreed = LastReceived(kTranAgreed);
    EXPECT_EQ(FakeFieldData(agreed.fields, kFieldUserName), "Zoe Quill");
    EXPECT_EQ(FakeFieldData(agreed.fields, kFieldIconID), std::string("\0\x88", 2)) << "icon " << kWizardIcon;
    EXPECT_FALSE(FakeFieldData(agreed.fields, kFieldOptions).empty()) << "121 without field 113";
    ASSERT_TRUE(AwaitReceived(kTranGetOnlineUsers));
    EXPECT_TRUE(WaitFor([&] { return CountChanged(emptyList, ClientPixels(users)) > 200; }))
        << "the users list stays empty";
    SaveScreenshot(users, "firstrun-users");

    // a line typed into the chat window and sent with Return; the server's echo comes back
    std::vector<COLORREF> chatBefore = ClientPixels(chat);
    Type(chat, "Hello, all");
    Press(chat, VK_RETURN);
    ASSERT_TRUE(AwaitReceived(kTranChatSend)) << "Return sent no chat line";
    EXPECT_EQ(FakeFieldData(LastReceived(kTranChatSend).fields, kFieldText), "Hello, all");
    EXPECT_TRUE(WaitFor([&] { return CountChanged(chatBefore, ClientPixels(chat)) > 50; }))
        << "the echoed line never showed";

    // what others say, who comes and who goes
    chatBefore = ClientPixels(chat);
    std::vector<COLORREF> listBefore = ClientPixels(users);
    mServer.Push(kTranChatMsg, FakeChatLine("\rBasil:  Welcome, Zoe!"));
    mServer.Push(kTranNotifyChangeUser, FakeUserChange({4, 140, 0, "Dora"}));
    mServer.Push(kTranNotifyDeleteUser, FakeUserLeave(3));
    EXPECT_TRUE(WaitFor([&] { return CountChanged(chatBefore, ClientPixels(chat)) > 100; }))
        << "the pushed line, join and leave never showed in the chat";
    EXPECT_TRUE(WaitFor([&] { return CountChanged(listBefore, ClientPixels(users)) > 100; }))
        << "the users list did not follow the join and the leave";
    SaveScreenshot(chat, "firstrun-chat");
    SaveScreenshot(users, "firstrun-users-changed");

    // the options: a new name, saved, goes to the server as 304
    Press(toolbar, VK_F1, false, true);
    HWND options = mClient.AwaitWindow(kOptionsTitle);
    ASSERT_TRUE(options) << "Control+F1 opened no options window";
    SaveScreenshot(options, "firstrun-options");
    // the name has the focus, the caret before it
    Type(options, "Dr ");
    Press(options, VK_RETURN);     // Save
    ASSERT_TRUE(mClient.AwaitGone(options));
    ASSERT_TRUE(AwaitReceived(kTranClientUserInfo)) << "the changed options sent no 304";
    EXPECT_EQ(FakeFieldData(LastReceived(kTranClientUserInfo).fields, kFieldUserName), "Dr Zoe Quill");

    // Control+Q writes the preferences and ends the program
    // by the windows found at the start: a connected program's titles tell more
    std::vector<RECT> frames;
    for (HWND w : mainWindows)
        frames.push_back(FrameOf(w));
    ASSERT_TRUE(Quit(toolbar)) << "Control+Q left the program running";
    const std::string prefs = ReadFile(mClient.DataPath(kPrefsFile));
    // the record, then the trackers' block
    ASSERT_GT(prefs.size(), kPrefsRecordSize);
    EXPECT_EQ(prefs.substr(344, 13), "\x0C" "Dr Zoe Quill");

    // the next run: no wizard, the same name, the windows where they were
    Start();
    about = AboutBox();
    ASSERT_TRUE(about);
    ASSERT_TRUE(mClient.AwaitGone(about));
    EXPECT_FALSE(mClient.AwaitWindow(kWizardTitle, 2000)) << "a second run shows the wizard";
    for (size_t k = 0; k < std::size(kMainTitles); ++k) {
        RECT frame = FrameOf(mClient.Window(kMainTitles[k]));
        EXPECT_TRUE(::EqualRect(&frame, &frames[k]))
            << kMainTitles[k] << " left at " << frames[k].left << "," << frames[k].top << " " << frames[k].right << ","
            << frames[k].bottom << ", back at " << frame.left << "," << frame.top << " " << frame.right << ","
            << frame.bottom;
    }
    ASSERT_TRUE(Quit(mClient.Window(kToolbarTitle)));
    EXPECT_EQ(ReadFile(mClient.DataPath(kPrefsFile)).substr(344, 13), "\x0C" "Dr Zoe Quill");
}

// Disagree ends the session: no 121, the connection closed.
TEST_F(FirstRun, DisagreeEndsTheSessionWithoutAgreeing)
{
    RUN_IN_OWN_DESKTOP();
    SFakeLogin login;
    login.version = 151;
    InstallFakeLogin(mServer, login);
    Start();
    HWND wizard = mClient.AwaitWindow(kWizardTitle);
    ASSERT_TRUE(wizard);
    for (int pane = 0; pane < 3; ++pane)
        Step(wizard, [&] { Click(wizard, NextButton(wizard)); });
    Click(wizard, NextButton(wizard));     // Finish
    HWND agreement = mClient.AwaitWindow(kAgreementTitle);
    ASSERT_TRUE(agreement);
    // clicked once the window has settled, as for Agree
    ASSERT_TRUE(AwaitSettled(agreement));
    RECT client;
    ::GetClientRect(agreement, &client);
    Click(agreement, POINT{client.right / 2, client.bottom - 24});     // Disagree
    EXPECT_TRUE(mClient.AwaitGone(agreement));
    EXPECT_TRUE(WaitFor([&] { return mServer.GetOpenConnectionCount() == 0; })) << "the session went on";
    EXPECT_EQ(Received(), TTypes({kTranLogin}));
}

// A bookmark saved from the connect window (through the system's save dialog), given on the
// command line, connects with its login and password.
TEST_F(FirstRun, ABookmarkSavedFromTheConnectWindowConnectsWithItsLogin)
{
    RUN_IN_OWN_DESKTOP();
    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(mServer, login);
    HWND toolbar = StartPastTheWizard();
    Press(toolbar, 'K', false, true);
    HWND connect = mClient.AwaitWindow(kConnectTitle);
    ASSERT_TRUE(connect);
    Type(connect, "127.0.0.1:" + std::to_string(mServer.GetPort()));
    Press(connect, VK_TAB);
    Type(connect, "zq");
    Press(connect, VK_TAB);
    Type(connect, "secret");
    SaveScreenshot(connect, "firstrun-connect-bookmark");
    std::vector<HWND> before = mClient.Windows();
    Click(connect, POINT{45, 203});     // Save...
    HWND save = mClient.AwaitNewWindow(before);
    ASSERT_TRUE(save) << "Save... showed no save dialog";
    SaveScreenshot(save, "firstrun-save-bookmark");
    const std::string path = mClient.Folder() + "\\Zoe.qbm";
    Press(save, VK_HOME);
    Press(save, VK_END, true);
    Type(save, path);
    Press(save, VK_RETURN);
    ASSERT_TRUE(mClient.AwaitGone(save));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(path); })) << "no bookmark file";
    EXPECT_EQ(std::filesystem::file_size(path), 460u);
    Press(connect, VK_ESCAPE);
    ASSERT_TRUE(mClient.AwaitGone(connect));
    EXPECT_TRUE(Received().empty());
    ASSERT_TRUE(Quit(toolbar));

    Start("\"" + path + "\"");
    ASSERT_TRUE(AwaitReceived(kTranLogin)) << "the bookmark did not connect";
    const SFakeTransaction sent = LastReceived(kTranLogin);
    EXPECT_EQ(FakeFieldData(sent.fields, kFieldUserLogin), FakeComplement("zq"));
    EXPECT_EQ(FakeFieldData(sent.fields, kFieldUserPassword), FakeComplement("secret"));
}

// --- the faults of real input

// Keys typed right after a box closed reach the program: each round shows the connect window
// on a key of another of its windows, after the box of a refused connection.
TEST_F(FirstRun, ControlKAfterABoxClosedOpensTheConnectWindow)
{
    RUN_IN_OWN_DESKTOP();
    mServer.SetHandshakeError(1);
    StartPastTheWizard();
    std::vector<HWND> windows;
    for (const char* title : kMainTitles)
        windows.push_back(mClient.Window(title));
    for (size_t round = 0; round < windows.size(); ++round) {
        Press(windows[round % windows.size()], 'K', false, true);
        HWND connect = mClient.AwaitWindow(kConnectTitle, 5000);
        ASSERT_TRUE(connect) << "Control+K opened no connect window in round " << round;
        Type(connect, "127.0.0.1:" + std::to_string(mServer.GetPort()));
        std::vector<HWND> before = mClient.Windows();
        Press(connect, VK_RETURN);
        ASSERT_TRUE(mClient.AwaitGone(connect));
        HWND box = mClient.AwaitNewWindow(before);
        ASSERT_TRUE(box) << "no box told of the refused connection";
        Press(box, VK_RETURN);
        ASSERT_TRUE(mClient.AwaitGone(box));
    }
}

// A quit given while a dialog runs ends the program all the same, with its preferences.
TEST_F(FirstRun, ControlQInTheConnectWindowQuits)
{
    RUN_IN_OWN_DESKTOP();
    HWND toolbar = StartPastTheWizard();
    Press(toolbar, 'K', false, true);
    HWND connect = mClient.AwaitWindow(kConnectTitle);
    ASSERT_TRUE(connect);
    Press(connect, 'Q', false, true);
    EXPECT_TRUE(mClient.WaitForExit()) << "Control+Q left the program running";
    // the record, then the trackers' block
    EXPECT_GT(ReadFile(mClient.DataPath(kPrefsFile)).size(), kPrefsRecordSize);
}

// Each window comes back where it was left, to the pixel, its frame as its client area.
TEST_F(FirstRun, EveryWindowComesBackWhereItWasLeft)
{
    RUN_IN_OWN_DESKTOP();
    HWND toolbar = StartPastTheWizard();
    std::vector<RECT> frames, clients;
    int i = 0;
    for (const char* title : kMainTitles) {
        HWND w = mClient.Window(title);
        ASSERT_TRUE(w) << title;
        // the first at the corner of the screen, the others spread over it
        ::SetWindowPos(w, nullptr, 250 * i, 90 * i, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(WaitFor([&] { return FrameOf(w).left == 250 * i && FrameOf(w).top == 90 * i; })) << title;
        ++i;
    }
    for (const char* title : kMainTitles) {
        frames.push_back(FrameOf(mClient.Window(title)));
        clients.push_back(ClientAreaOf(mClient.Window(title)));
    }
    ASSERT_TRUE(Quit(toolbar));

    Start();
    for (size_t k = 0; k < std::size(kMainTitles); ++k) {
        HWND w = mClient.Window(kMainTitles[k]);
        RECT frame = FrameOf(w), client = ClientAreaOf(w);
        EXPECT_TRUE(::EqualRect(&frame, &frames[k]))
            << kMainTitles[k] << " left at " << frames[k].left << "," << frames[k].top << ", back at " << frame.left
            << "," << frame.top;
        EXPECT_TRUE(::EqualRect(&client, &clients[k])) << kMainTitles[k];
    }
    EXPECT_FALSE(mClient.AwaitWindow(kWizardTitle, 1000)) << "a second run shows the wizard";
}

}  // namespace
