// The program's first run and the runs after it, as a user meets them: real keys and clicks on a
// desktop of its own, against the fake server; what it sends, what it writes and what the next
// start reads back.
#include "Win32(W).h"

#include "ClientProcess.h"
#include "FakeLogin.h"
#include "OwnDesktop.h"

#include "QuorvelProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

    CFakeServer mServer;
    CClientProcess mClient;
};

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
    for (size_t round = 0; round < 8; ++round) {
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
    EXPECT_EQ(ReadFile(mClient.DataPath(kPrefsFile)).size(), 784u);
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
