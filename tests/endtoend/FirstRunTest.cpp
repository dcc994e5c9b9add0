// The program's first run and the runs after it, as a user meets them: real keys and clicks on a
// desktop of its own, against the fake server; what it writes and what the next start reads.
#include "Win32(W).h"

#include "ClientProcess.h"
#include "FakeLogin.h"
#include "OwnDesktop.h"

#include "QuorvelProtocol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

typedef std::vector<Uint16> TTypes;

const char kToolbarTitle[] = "Quorvel Connect";
const char kConnectTitle[] = "Connect";
const char kChatTitle[] = "Chat";

class FirstRun : public testing::Test {
protected:
    // Started and taken as up once its toolbar and first windows are shown.
    HWND StartClient(size_t inWindows, const std::string& inArguments = "")
    {
        EXPECT_TRUE(mClient.Start(inArguments));
        HWND toolbar = mClient.AwaitWindow(kToolbarTitle);
        EXPECT_TRUE(toolbar) << "the client showed no main window";
        EXPECT_TRUE(WaitFor([&] { return mClient.Windows().size() == inWindows; }))
            << "the start shows other windows than expected";
        return toolbar;
    }

    CFakeServer mServer;
    CClientProcess mClient;
};

TEST_F(FirstRun, ControlKAfterABoxClosedOpensTheConnectWindow)
{
    RUN_IN_OWN_DESKTOP();
    mServer.SetHandshakeError(1);
    HWND toolbar = StartClient(4);
    for (int round = 0; round < 5; ++round) {
        Press(toolbar, 'K', false, true);
        HWND connect = mClient.AwaitWindow(kConnectTitle, 5000);
        ASSERT_TRUE(connect) << "Control+K opened no connect window in round " << round;
        Type(connect, "127.0.0.1:" + std::to_string(mServer.GetPort()));
        std::vector<HWND> before = mClient.Windows();
        Press(connect, VK_RETURN);
        ASSERT_TRUE(mClient.AwaitGone(connect));
        HWND box = mClient.AwaitNewWindow(before);
        ASSERT_TRUE(box);
        Press(box, VK_RETURN);
        ASSERT_TRUE(mClient.AwaitGone(box));
    }
}

TEST_F(FirstRun, ControlQWritesThePreferencesAndQuits)
{
    RUN_IN_OWN_DESKTOP();
    HWND toolbar = StartClient(4);
    Press(toolbar, 'Q', false, true);
    EXPECT_TRUE(mClient.WaitForExit()) << "Control+Q left the program running";
    EXPECT_TRUE(std::filesystem::exists(mClient.DataPath("Quorvel Prefs")));
}

TEST_F(FirstRun, ControlQInTheConnectWindowQuits)
{
    RUN_IN_OWN_DESKTOP();
    HWND toolbar = StartClient(4);
    Press(toolbar, 'K', false, true);
    HWND connect = mClient.AwaitWindow(kConnectTitle);
    ASSERT_TRUE(connect);
    Press(connect, 'Q', false, true);
    EXPECT_TRUE(mClient.WaitForExit()) << "Control+Q left the program running";
    EXPECT_TRUE(std::filesystem::exists(mClient.DataPath("Quorvel Prefs")));
}

TEST_F(FirstRun, EveryWindowComesBackWhereItWasLeft)
{
    RUN_IN_OWN_DESKTOP();
    HWND toolbar = StartClient(4);
    std::vector<HWND> windows = mClient.Windows();
    std::vector<std::string> titles;
    std::vector<RECT> frames;
    int i = 0;
    for (HWND w : windows) {
        titles.push_back(TitleOf(w));
        ::SetWindowPos(w, nullptr, 300 * i, i * 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ++i;
    }
    Sleep(1000);
    for (HWND w : windows) {
        frames.push_back(FrameOf(w));
        printf("%s at %ld,%ld\n", TitleOf(w).c_str(), FrameOf(w).left, FrameOf(w).top);
    }
    Press(toolbar, 'Q', false, true);
    ASSERT_TRUE(mClient.WaitForExit());
    StartClient(4);
    for (size_t k = 0; k < titles.size(); ++k) {
        HWND w = mClient.Window(titles[k]);
        ASSERT_TRUE(w);
        RECT back = FrameOf(w);
        printf("%s back at %ld,%ld\n", titles[k].c_str(), back.left, back.top);
        EXPECT_TRUE(::EqualRect(&back, &frames[k])) << titles[k];
    }
}

TEST_F(FirstRun, AWindowComesBackWhereItWasLeft)
{
    RUN_IN_OWN_DESKTOP();
    HWND toolbar = StartClient(4);
    HWND chat = mClient.Window(kChatTitle);
    ASSERT_TRUE(chat);
    RECT frame = FrameOf(chat);
    ::SetWindowPos(chat, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitFor([&] { return FrameOf(chat).left == 0 && FrameOf(chat).top == 0; }));
    RECT left = FrameOf(chat), leftClient = ClientAreaOf(chat);
    printf("frame before %ld,%ld moved %ld,%ld %ld,%ld client %ld,%ld %ld,%ld\n", frame.left, frame.top, left.left,
           left.top, left.right, left.bottom, leftClient.left, leftClient.top, leftClient.right, leftClient.bottom);
    Press(toolbar, 'Q', false, true);
    ASSERT_TRUE(mClient.WaitForExit());

    StartClient(4);
    chat = mClient.Window(kChatTitle);
    ASSERT_TRUE(chat);
    RECT back = FrameOf(chat), backClient = ClientAreaOf(chat);
    printf("back %ld,%ld %ld,%ld client %ld,%ld %ld,%ld\n", back.left, back.top, back.right, back.bottom,
           backClient.left, backClient.top, backClient.right, backClient.bottom);
    EXPECT_TRUE(::EqualRect(&back, &left));
    EXPECT_TRUE(::EqualRect(&backClient, &leftClient));
}

TEST_F(FirstRun, ADraggedWindowComesBackWhereItWasLeft)
{
    RUN_IN_OWN_DESKTOP();
    HWND toolbar = StartClient(4);
    HWND chat = mClient.Window(kChatTitle);
    ASSERT_TRUE(chat);
    RECT frame = FrameOf(chat), client = ClientAreaOf(chat);
    POINT grip = {(client.left + client.right) / 2, (frame.top + client.top) / 2};
    ::SetCursorPos(grip.x, grip.y);
    INPUT in[4] = {};
    for (auto& i : in)
        i.type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_MOVE;
    in[1].mi.dx = 150;
    in[1].mi.dy = 120;
    in[2].mi.dwFlags = MOUSEEVENTF_MOVE;
    in[2].mi.dx = 50;
    in[2].mi.dy = 80;
    in[3].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    for (auto& i : in) {
        ::SendInput(1, &i, sizeof(INPUT));
        Sleep(200);
    }
    Sleep(500);
    RECT left = FrameOf(chat), leftClient = ClientAreaOf(chat);
    printf("frame before %ld,%ld moved %ld,%ld %ld,%ld client %ld,%ld %ld,%ld\n", frame.left, frame.top, left.left,
           left.top, left.right, left.bottom, leftClient.left, leftClient.top, leftClient.right, leftClient.bottom);
    Press(toolbar, 'Q', false, true);
    ASSERT_TRUE(mClient.WaitForExit());

    StartClient(4);
    chat = mClient.Window(kChatTitle);
    ASSERT_TRUE(chat);
    RECT back = FrameOf(chat), backClient = ClientAreaOf(chat);
    printf("back %ld,%ld %ld,%ld client %ld,%ld %ld,%ld\n", back.left, back.top, back.right, back.bottom,
           backClient.left, backClient.top, backClient.right, backClient.bottom);
    EXPECT_TRUE(::EqualRect(&back, &left));
    EXPECT_TRUE(::EqualRect(&backClient, &leftClient));
}

}  // namespace
