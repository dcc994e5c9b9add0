// The servers and tracker windows of Quorvel.exe, tried as a new user would: real keys and
// clicks on a desktop of its own, a fake tracker and fake servers, screenshots kept.
#include "Win32(W).h"

#include "CMyBookmarkFormat.h"
#include "CMyTrackerData.h"
#include "ClientProcess.h"
#include "FakeLogin.h"
#include "FakeTracker.h"
#include "OwnDesktop.h"
#include "QuorvelBookmarkFile.h"
#include "QuorvelPrefsFile.h"
#include "QuorvelProtocol.h"
#include "UMySecret.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kToolbarTitle[] = "Quorvel Connect";
const char kServersTitle[] = "Servers";
const char kPrefsPath[] = "Data\\Quorvel Prefs";
const char kBookmarkPath[] = "Bookmarks\\Browser Test.qbm";

void Pause(Uint32 inMillisecs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(inMillisecs));
}

std::string ReadBytes(const char* inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const char* inPath, const std::string& inBytes)
{
    std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
    out.write(inBytes.data(), std::streamsize(inBytes.size()));
}

std::string P(const std::string& inText)
{
    return std::string(1, char(inText.size())) + inText;
}

std::string Str(const Uint8* inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

// Preferences of a user who has run the program before: only the main window shown, and the
// tracker block naming these trackers (name, address).
std::string PrefsWithTrackers(const std::vector<std::pair<std::string, std::string>>& inTrackers)
{
    SMyPrefs record;
    std::memset(&record, 0, sizeof(record));
    SMyPrefsValues values = {};
    values.iconID = 414;
    std::memcpy(values.userName, "\x06" "tester", 7);
    values.options = SMyOptions();
    values.options.ColorPublicChat = values.options.ColorPrivateChat = kDefaultColorInfo;
    values.options.ColorNews = values.options.ColorViewText = kDefaultColorInfo;
    values.options.bShowTooltips = true;
    // the toolbar's buttons above its banner, where the tests click them
    values.options.bToolbarButtonsTop = true;
    UMyPrefsFile::Encode(values, record);
    UMyPrefsFile::SetWinVisible(record, 1u << kPrefsWinToolbar);
    std::string block;
    UMyTrackerData::StartBlock(SMyTrackerBlockHead{}, block);
    for (const auto& t : inTrackers) {
        SMyTrackerText text = {};
        std::memcpy(text.name, P(t.first).data(), t.first.size() + 1);
        std::memcpy(text.address, P(t.second).data(), t.second.size() + 1);
        UMyTrackerData::AddBlockRecord(text, block);
    }
    UMyTrackerData::FinishBlock(block);
    return std::string(reinterpret_cast<const char*>(record.bytes), sizeof(record.bytes)) + block;
}

class Browser : public testing::Test {
protected:
    struct StStopClient {
        Browser* test;
        explicit StStopClient(Browser* inTest) : test(inTest) {}
        ~StStopClient() { test->Stop(); }
    };

    void TearDown() override
    {
        Stop();
        if (InOwnDesktop()) {
            ::DeleteFileA(kBookmarkPath);
            ::DeleteFileA(kPrefsPath);
        }
    }

    // The windows a start shows: the main window, and the servers window when it was left open.
    void Start(size_t inWindows = 1)
    {
        char command[] = "Quorvel.exe";
        STARTUPINFOA startup = {sizeof(startup)};
        ASSERT_TRUE(::CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                     &mClient));
        ASSERT_TRUE(WaitFor([&] { return (mToolbar = Window(kToolbarTitle)) != nullptr; }))
            << "the client showed no main window";
        // the about box of the start comes a moment later, holds the program's input while it is
        // shown and goes by itself
        WaitFor([&] { return Windows().size() > inWindows; }, 5000);
        ASSERT_TRUE(WaitFor([&] { return Windows().size() == inWindows; })) << "other windows stay: " << Titles();
    }
    void Stop()
    {
        if (!mClient.hProcess)
            return;
        ::TerminateProcess(mClient.hProcess, 0);
        ::WaitForSingleObject(mClient.hProcess, 10000);
        ::CloseHandle(mClient.hThread);
        ::CloseHandle(mClient.hProcess);
        mClient = {};
    }
    // Control+Q, as a user quits: the preferences are written on the way out.
    void Quit()
    {
        Press(mToolbar, 'Q', false, true);
        EXPECT_EQ(::WaitForSingleObject(mClient.hProcess, 15000), WAIT_OBJECT_0) << "the client did not quit";
        ::CloseHandle(mClient.hThread);
        ::CloseHandle(mClient.hProcess);
        mClient = {};
    }

    std::string Titles()
    {
        std::string titles;
        for (HWND w : Windows())
            titles += "\"" + TitleOf(w) + "\" ";
        return titles;
    }
    std::vector<HWND> Windows()
    {
        return WindowsOf(mClient.dwProcessId);
    }
    HWND Window(const std::string& inTitle)
    {
        return WindowOf(mClient.dwProcessId, inTitle);
    }
    HWND AwaitWindow(const std::string& inTitle)
    {
        HWND found = nullptr;
        WaitFor([&] { return (found = Window(inTitle)) != nullptr; });
        return found;
    }

    // One click, or two in quick succession; Alt held around them when asked.
    void Click(HWND inWindow, POINT inClientPoint, int inClicks = 1, bool inAlt = false)
    {
        POINT p = inClientPoint;
        ::ClientToScreen(inWindow, &p);
        Focus(inWindow);
        ASSERT_TRUE(WaitFor([&] {
            ::SetCursorPos(p.x, p.y);
            return ::WindowFromPoint(p) == inWindow;
        })) << "the point stays covered";
        std::vector<INPUT> in;
        auto add = [&](DWORD inFlags, WORD inKey) {
            INPUT i = {};
            if (inKey) {
                i.type = INPUT_KEYBOARD;
                i.ki.wVk = inKey;
                i.ki.dwFlags = inFlags;
            } else {
                i.type = INPUT_MOUSE;
                i.mi.dwFlags = inFlags;
            }
            in.push_back(i);
        };
        auto send = [&] {
            ASSERT_EQ(::SendInput(UINT(in.size()), in.data(), sizeof(INPUT)), in.size());
            in.clear();
        };
        // a user holds Alt down before the clicks and lets it go after the program has seen them
        if (inAlt) {
            add(0, VK_MENU);
            send();
            Pause(100);
        }
        for (int i = 0; i < inClicks; i++) {
            add(MOUSEEVENTF_LEFTDOWN, 0);
            add(MOUSEEVENTF_LEFTUP, 0);
        }
        send();
        Pause(inAlt ? 500 : 100);
        if (inAlt) {
            add(KEYEVENTF_KEYUP, VK_MENU);
            send();
            Pause(100);
        }
    }

    // The servers window's rows, 19 pixels each below its button row and the tree's frame.
    static POINT Row(int inRow) { return POINT{110, 32 + (inRow - 1) * 19 + 9}; }
    static constexpr POINT kRefreshButton = {69, 15};
    static constexpr POINT kAddTrackerButton = {42, 15};
    static constexpr POINT kSearchBox = {180, 15};
    // the toolbar's Servers button, second of its row
    static constexpr POINT kServersButton = {46, 16};

    PROCESS_INFORMATION mClient = {};
    HWND mToolbar = nullptr;
};

TEST_F(Browser, AUserListsATrackerSearchesAndConnectsFromTheRows)
{
    RUN_IN_OWN_DESKTOP();
    CFakeServer alpha, beta;
    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(alpha, login);
    InstallFakeLogin(beta, login);
    CFakeTracker tracker;
    tracker.AddServerList(2, {{{127, 0, 0, 1}, alpha.GetPort(), 3, "Alpha Place", "the first"},
                              {{127, 0, 0, 1}, beta.GetPort(), 5, "Beta Place", "the second"}});
    // the client goes before the fakes it may still be connected to
    StStopClient stop(this);
    WriteBytes(kPrefsPath, PrefsWithTrackers({{"Fake Tracker", tracker.GetAddress()}}));
    ::CreateDirectoryA("Bookmarks", nullptr);
    Uint8 bookmark[kBookmarkSize];
    UMyBookmarkFile::Encode(reinterpret_cast<const Uint8*>(P("127.0.0.1:" + std::to_string(alpha.GetPort())).c_str()),
                            reinterpret_cast<const Uint8*>("\x02" "bm"), reinterpret_cast<const Uint8*>("\x02" "pw"),
                            bookmark);
    WriteBytes(kBookmarkPath, std::string(reinterpret_cast<const char*>(bookmark), kBookmarkSize));
    Start();

    // Control+R shows the servers window: the Bookmarks row open with the bookmark, then the tracker
    Press(mToolbar, 'R', false, true);
    HWND servers = AwaitWindow(kServersTitle);
    ASSERT_TRUE(servers) << "Control+R showed no servers window";
    Click(servers, kRefreshButton);
    ASSERT_TRUE(WaitFor([&] { return tracker.GetConnectionCount() == 1 && tracker.GetOpenConnectionCount() == 0; }))
        << "Refresh listed nothing";
    EXPECT_EQ(tracker.GetRequests().front(), std::string("QRRK\0\1", 6));
    Pause(300);
    SaveScreenshot(servers, "servers-window");

    // a search typed with real keys lets Beta alone through (the bookmark too is filtered out):
    // it is the row below the tracker's
    Click(servers, kSearchBox);
    Type(servers, "beta");
    Pause(1500);
    SaveScreenshot(servers, "servers-window-searched");
    Click(servers, Row(3), 2);
    ASSERT_TRUE(WaitFor([&] { return beta.GetReceivedCount() >= 1; })) << "the double click connected nowhere";
    EXPECT_EQ(beta.GetHandshake().substr(0, 4), "TRTP");
    EXPECT_EQ(beta.GetReceivedTypes().front(), kTranLogin);
    EXPECT_EQ(alpha.GetConnectionCount(), 0u);

    // Alt and a double click fill the connect window instead; Return there connects
    Click(servers, Row(3), 2, true);
    HWND connect = AwaitWindow("Connect");
    ASSERT_TRUE(connect) << "Alt and a double click showed no connect window";
    SaveScreenshot(connect, "connect-filled-from-servers");
    Press(connect, VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return beta.GetConnectionCount() >= 2; })) << "the filled window did not connect";

    // the search cleared (Return filters at once), the bookmark row connects with its own login
    Click(servers, kSearchBox);
    for (int i = 0; i < 4; i++)
        Press(servers, VK_BACK);
    Press(servers, VK_RETURN);
    Pause(300);
    Click(servers, Row(2), 2);
    ASSERT_TRUE(WaitFor([&] { return alpha.GetReceivedCount() >= 1; })) << "the bookmark row connected nowhere";
    std::vector<SFakeTransaction> sent = alpha.GetReceived();
    EXPECT_EQ(FakeFieldData(sent.front().fields, kFieldUserLogin), FakeComplement("bm"));
    EXPECT_EQ(FakeFieldData(sent.front().fields, kFieldUserPassword), FakeComplement("pw"));
    Stop();
}

TEST_F(Browser, ATrackerAddedWithAnAccountSurvivesARestart)
{
    RUN_IN_OWN_DESKTOP();
    CFakeTracker tracker;
    tracker.AddServerList(1, {{{127, 0, 0, 1}, 5500, 1, "Only", "one"}});
    StStopClient stop(this);
    WriteBytes(kPrefsPath, PrefsWithTrackers({}));
    Start();

    Click(mToolbar, kServersButton);
    HWND servers = AwaitWindow(kServersTitle);
    ASSERT_TRUE(servers) << "the toolbar's Servers button showed no servers window";
    Click(servers, kAddTrackerButton);
    HWND win = AwaitWindow("New Account");
    ASSERT_TRUE(win) << "Add Tracker opened no tracker window";
    Type(win, "My Tracker");
    Press(win, VK_TAB);
    Type(win, tracker.GetAddress());
    Click(win, POINT{16, 97});                      // the disclosure button
    Pause(200);
    Click(win, POINT{40, 164});                     // Account
    Click(win, POINT{170, 196});                    // Login
    Type(win, "me");
    Click(win, POINT{170, 226});                    // Password
    Type(win, "pw123");
    SaveScreenshot(win, "tracker-window");
    Press(win, VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(win) || !::IsWindowVisible(win); })) << "Return did not save";
    Quit();

    // the block holds the tracker, the password protected, never as typed
    const std::string file = ReadBytes(kPrefsPath);
    ASSERT_GT(file.size(), 784u + kTrackerBlockHeadSize);
    EXPECT_EQ(file.find("pw123"), std::string::npos);
    std::vector<SMyTrackerText> read;
    SMyTrackerBlockHead head;
    bool complete = false;
    UMyTrackerData::ReadBlock(file.data() + 784, Uint32(file.size() - 784), head, complete,
                              [&](const SMyTrackerText& t) { read.push_back(t); });
    ASSERT_TRUE(complete);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(Str(read[0].name), "My Tracker");
    EXPECT_EQ(Str(read[0].address), tracker.GetAddress());
    EXPECT_EQ(Str(read[0].login), "me");
    EXPECT_EQ(read[0].hasAccount, 1);
    EXPECT_TRUE(UMyTrackerData::IsProtectedPass(read[0].pass));
    Uint8 pass[256];
    UMySecret::UnprotectPass(read[0].pass, pass);
    EXPECT_EQ(Str(pass), "pw123");
    EXPECT_TRUE(head.visible) << "the servers window was open at the quit";

    // started again, the servers window is back and the tracker is there to list
    Start(2);
    servers = AwaitWindow(kServersTitle);
    ASSERT_TRUE(servers) << "the servers window did not come back open";
    Click(servers, kRefreshButton);
    EXPECT_TRUE(WaitFor([&] { return tracker.GetConnectionCount() == 1; })) << "the tracker did not survive";
    Stop();
}

}  // namespace
