// The threaded news as a new user meets it: Quorvel.exe against the fake server's news, opened, browsed by keys and clicks, articles read, stepped, answered, written and deleted, a category made; the windows kept as pictures.
#include "Win32(W).h"

#include "ClientProcess.h"
#include "FakeLogin.h"
#include "FakeNews.h"
#include "OwnDesktop.h"
#include "RunLoop.h"
#include "WindowProbe.h"

#include "QuorvelProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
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

// The client as a user starts it, in the test's own desktop, with a news store; ended with the test.
class NewsEndToEnd : public testing::Test {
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
        // the about box of the start goes by itself; then the first run's wizard, which these
        // tests cancel with Escape
        HWND wizard = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (wizard = Window(kWizardTitle)) != nullptr; }))
            << "a first run showed no wizard";
        Press(wizard, VK_ESCAPE);
        ASSERT_TRUE(WaitFor([&] { return !::IsWindow(wizard) || !::IsWindowVisible(wizard); }))
            << "Escape left the wizard open";
        // a first run shows the tasks, chat and users windows too; boxes are told apart from
        // them by then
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
    CFakeNewsStore mNews;
    PROCESS_INFORMATION mClient = {};
    HWND mToolbar = nullptr;
};


SFakeArticle Article(Uint32 inID, Uint32 inParent, const std::string& inTitle, const std::string& inText)
{
    SFakeArticle art;
    art.id = inID;
    art.parent = inParent;
    art.title = inTitle;
    art.poster = "Ada";
    art.flavors = {{"text/plain", inText}};
    return art;
}

// The requests of a type the server received, in order.
std::vector<SFakeTransaction> OfType(CFakeServer& inServer, Uint16 inType)
{
    std::vector<SFakeTransaction> found;
    for (const SFakeTransaction& t : inServer.GetReceived())
        if (t.type == inType)
            found.push_back(t);
    return found;
}

TEST_F(NewsEndToEnd, ANewUserReadsAnswersWritesAndDeletesArticles)
{
    RUN_IN_OWN_DESKTOP();
    mNews.AddBundle("", "Lounge");
    mNews.AddCategory("Lounge", "Talk", 0x11);
    mNews.AddArticle("Lounge/Talk", Article(1, 0, "First", "the first article"));
    mNews.AddArticle("Lounge/Talk", Article(2, 1, "Re: First", "an answer"));
    mNews.AddArticle("Lounge/Talk", Article(3, 0, "Second", "the second article"));
    mNews.AddCategory("", "Top", 0x22);
    mNews.Install(mServer);
    SFakeLogin login;
    login.version = 151;
    // a server without an agreement text: agreed at once
    login.agreement = "";
    InstallFakeLogin(mServer, login);
    ConnectByKeys();
    ASSERT_TRUE(WaitFor([&] { return !OfType(mServer, kTranAgreed).empty(); })) << "the agreement was not accepted";

    // Control+N: the news, in the explorer flavour a first run chooses
    Press(mToolbar, 'N', false, true);
    HWND news = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (news = Window("News")) != nullptr; })) << "Control+N opened no news window";
    ASSERT_TRUE(WaitFor([&] { return !OfType(mServer, kTranGetNewsCatList).empty(); }));
    EXPECT_TRUE(OfType(mServer, kTranGetNewsCatList)[0].fields.empty()) << "the top bundle has no path";
    // the reply reaches the window a moment after the server has the request
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // the bundle opened with the keys: Down selects it, Right opens it and lists it
    Click(news, POINT{60, 40});
    Press(news, VK_RIGHT);
    ASSERT_TRUE(WaitFor([&] { return OfType(mServer, kTranGetNewsCatList).size() >= 2; })) << "Right listed nothing";
    EXPECT_EQ(FakeFieldData(OfType(mServer, kTranGetNewsCatList)[1].fields, kFieldNewsPath),
              CFakeNewsStore::MakePath("Lounge"));
    // Down to the category inside, once the bundle's rows are in: its articles are listed
    // once the keys rest
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Press(news, VK_DOWN);
    ASSERT_TRUE(WaitFor([&] { return !OfType(mServer, kTranGetNewsArtList).empty(); })) << "no article list asked";
    EXPECT_EQ(FakeFieldData(OfType(mServer, kTranGetNewsArtList)[0].fields, kFieldNewsPath),
              CFakeNewsStore::MakePath("Lounge/Talk"));
    // the first article clicked in the article pane: its text is fetched
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Click(news, POINT{420, 40});
    ASSERT_TRUE(WaitFor([&] { return !OfType(mServer, kTranGetNewsArticleData).empty(); })) << "no article fetched";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SaveScreenshot(news, "news-explorer");

    // Return opens it in a window of its own
    const std::vector<HWND> before = Windows();
    Press(news, VK_RETURN);
    HWND reading = AwaitNewWindow(before);
    ASSERT_TRUE(reading) << "Return opened no article window";
    ASSERT_TRUE(WaitFor([&] { return TitleOf(reading) == "First"; }));
    // its own fetch, unless the pane's was still under way; the reply fills it
    WaitFor([&] { return OfType(mServer, kTranGetNewsArticleData).size() >= 2; }, 2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SaveScreenshot(reading, "news-article-reading");
    // Control+Down steps to the next article of its level
    const size_t fetched = OfType(mServer, kTranGetNewsArticleData).size();
    Press(reading, VK_DOWN, false, true);
    ASSERT_TRUE(WaitFor([&] { return OfType(mServer, kTranGetNewsArticleData).size() > fetched; }))
        << "Control+Down stepped nowhere";
    EXPECT_EQ(FakeFieldData(OfType(mServer, kTranGetNewsArticleData).back().fields, kFieldNewsArticleID),
              std::string("\0\3", 2));
    ASSERT_TRUE(WaitFor([&] { return TitleOf(reading) == "Second"; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // R answers it: a composing window titled "Re: Second"; the text typed and sent
    const std::vector<HWND> beforeReply = Windows();
    Press(reading, 'R');
    HWND reply = AwaitNewWindow(beforeReply);
    ASSERT_TRUE(reply) << "R opened no reply";
    EXPECT_EQ(TitleOf(reply), "Re: Second");
    Type(reply, "i agree");
    SaveScreenshot(reply, "news-article-composing");
    Click(reply, POINT{15, 15});
    ASSERT_TRUE(WaitFor([&] { return !OfType(mServer, kTranPostNewsTextArticle).empty(); })) << "Send sent nothing";
    const SFakeTransaction posted = OfType(mServer, kTranPostNewsTextArticle)[0];
    EXPECT_EQ(FakeFieldData(posted.fields, kFieldNewsArticleID), std::string("\0\3", 2));
    EXPECT_EQ(FakeFieldData(posted.fields, kFieldNewsArticleTitle), "Re: Second");
    EXPECT_EQ(FakeFieldData(posted.fields, kFieldNewsArticleData), "i agree");
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(reply); })) << "sending left the window open";
    // Control+W closes the reading window, which lay over the news window
    Press(reading, 'W', false, true);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(reading); })) << "Control+W left the article open";

    // an article deleted through its box: its row clicked, then Delete, box 163's first button
    Click(news, POINT{420, 40});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<HWND> beforeBox = Windows();
    Click(news, POINT{625, 15});
    HWND box = AwaitNewWindow(beforeBox);
    ASSERT_TRUE(box) << "Delete asked nothing";
    EXPECT_EQ(TitleOf(box), "Delete Article");
    SaveScreenshot(box, "news-box-163-delete-article");
    Dismiss(box);
    ASSERT_TRUE(WaitFor([&] { return !OfType(mServer, kTranNewsDeleteArtic).empty(); })) << "nothing deleted";
    EXPECT_EQ(FakeFieldData(OfType(mServer, kTranNewsDeleteArtic)[0].fields, kFieldNewsDeleteReplies),
              std::string("\0\0", 2));

    // a category made in the bundle: a category in it clicked (the top holds no categories),
    // then Create New Category, a name typed
    Click(news, POINT{80, 59});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    beforeBox = Windows();
    Click(news, POINT{42, 15});
    HWND dialog = AwaitNewWindow(beforeBox);
    ASSERT_TRUE(dialog) << "Create New Category opened no dialog";
    EXPECT_EQ(TitleOf(dialog), "Create News Category");
    Type(dialog, "ideas");
    SaveScreenshot(dialog, "news-create-category");
    Press(dialog, VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return !OfType(mServer, kTranNewNewsCat).empty(); })) << "no category made";
    const SFakeTransaction made = OfType(mServer, kTranNewNewsCat)[0];
    EXPECT_EQ(FakeFieldData(made.fields, kFieldNewsCatName), "ideas");
    EXPECT_EQ(FakeFieldData(made.fields, kFieldNewsPath), CFakeNewsStore::MakePath("Lounge"));

    // the bundle deleted through box 160
    Click(news, POINT{60, 40});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    beforeBox = Windows();
    Click(news, POINT{625, 15});
    box = AwaitNewWindow(beforeBox);
    ASSERT_TRUE(box) << "Delete asked nothing for the bundle";
    EXPECT_EQ(TitleOf(box), "Delete News");
    Dismiss(box);
    ASSERT_TRUE(WaitFor([&] { return !OfType(mServer, kTranDeleteNewsFldrItem).empty(); }));
    EXPECT_EQ(FakeFieldData(OfType(mServer, kTranDeleteNewsFldrItem)[0].fields, kFieldNewsPath),
              CFakeNewsStore::MakePath("Lounge"));

    // quitting ends the connection: the read marks are in the history for the next run
    Press(mToolbar, 'Q', false, true);
    ASSERT_TRUE(WaitFor([&] { return ::WaitForSingleObject(mClient.hProcess, 0) == WAIT_OBJECT_0; }))
        << "Control+Q did not quit";
    std::ifstream in("Data\\News History", std::ios::binary);
    const std::string history((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(history.size(), 512u + 440 * 32 + 8);
    EXPECT_EQ(history.substr(512, 16), std::string(15, '\x11') + char(0x11 ^ 0x5A)) << "the category's GUID";
    EXPECT_NE(history.substr(512 + 16, 4), std::string(4, '\0')) << "its read list was written";
}

} // namespace
