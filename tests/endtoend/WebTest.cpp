// The program's banners and web pages as a user meets them: the built-in banner, the rotation and its cache, a click on a banner through its redirects to the browser, the server's banner, and quorvel: URLs on the command line.
#include "Win32(W).h"

#include "Artifact.h"
#include "ClientProcess.h"
#include "FakeBanner.h"
#include "FakeLogin.h"
#include "FakeWebServer.h"
#include "OwnDesktop.h"
#include "PictureBuilders.h"

#include "QuorvelProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kToolbarTitle[] = "Quorvel Connect";
const char kConnectTitle[] = "Connect";
// The path the tests route on the fake web server. SetUp points all the banner hosts at that one
// server, so whichever host the rotation picks, its request lands here.
const char kBannerPath[] = "/cgi-bin/network/banner.cgi";

// The window's pixels on the screen.
std::vector<Uint8> Capture(HWND inWindow, int& outWidth, int& outHeight, HDC& outMem, HBITMAP& outBitmap)
{
    // The rectangle is in screen coordinates with the frame included, as the copy is made from the
    // screen itself. Whatever lies over the window is therefore captured too.
    RECT r;
    ::GetWindowRect(inWindow, &r);
    outWidth = r.right - r.left;
    outHeight = r.bottom - r.top;
    HDC screen = ::GetDC(nullptr);
    outMem = ::CreateCompatibleDC(screen);
    // Made from the screen's context, not the memory one: a new memory context holds a monochrome
    // bitmap, and a bitmap compatible with it would have no colours.
    outBitmap = ::CreateCompatibleBitmap(screen, outWidth, outHeight);
    // The old bitmap is put back after the copy, because GetDIBits below needs a bitmap that is
    // not selected into a context.
    HGDIOBJ old = ::SelectObject(outMem, outBitmap);
    ::BitBlt(outMem, 0, 0, outWidth, outHeight, screen, r.left, r.top, SRCCOPY);
    ::SelectObject(outMem, old);
    ::ReleaseDC(nullptr, screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = outWidth;
    info.bmiHeader.biHeight = outHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Each row of a 24-bit bitmap is padded to a multiple of four bytes: a width of 441 gives 1323
    // bytes, and (1323 + 3) & ~3 makes that 1324.
    std::vector<Uint8> pixels(size_t((outWidth * 3 + 3) & ~3) * size_t(outHeight));
    ::GetDIBits(outMem, outBitmap, 0, outHeight, pixels.data(), &info, DIB_RGB_COLORS);
    // The context and the bitmap stay alive for the caller, who saves from them and must then
    // delete both.
    return pixels;
}

// Saves what the screen shows of the window once it has stopped changing: a window just
// resized around a new banner paints a moment after its update region is gone.
void SaveSettledScreenshot(HWND inWindow, const std::string& inName)
{
    // The result is not checked: if the update region does not empty in time, the comparison of
    // captures below still decides when to save.
    WaitFor([&] { return !::GetUpdateRect(inWindow, nullptr, FALSE); }, 3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    int width = 0, height = 0;
    HDC mem = nullptr;
    HBITMAP bitmap = nullptr;
    std::vector<Uint8> last;
    // Two equal captures in a row end the loop. The first is compared with an empty vector, so at
    // least two are made for a visible window. After fifteen the last one is saved even if the
    // window is still changing.
    for (int tries = 0; tries < 15; tries++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Capture overwrites both handles, so the previous pair is freed first. The pair of the
        // last round is left for the save after the loop.
        if (bitmap) {
            ::DeleteObject(bitmap);
            ::DeleteDC(mem);
        }
        std::vector<Uint8> now = Capture(inWindow, width, height, mem, bitmap);
        if (now == last)
            break;
        last = now;
    }
    SaveArtifactBmp(mem, bitmap, width, height, (inName + ".bmp").c_str());
    ::DeleteObject(bitmap);
    ::DeleteDC(mem);
}

// Builds a test picture as a 24-bit BMP in memory. The two colour bytes given are the same in each
// pixel while the middle one rises from left to right, so the banners can be told apart in the
// screenshots.
std::string Bmp(Int32 inWidth, Int32 inHeight, char inBlue, char inGreen)
{
    // Rows are padded with zeros to four bytes: 440 pixels need 1320 bytes and no padding, 50
    // pixels need 150 and get 152.
    const Uint32 rowSize = (Uint32(inWidth) * 3 + 3) & ~3u;
    std::string row(rowSize, '\0');
    for (Int32 x = 0; x < inWidth; x++) {
        row[x * 3] = inBlue;
        // A ramp over the width: at 440 pixels, x = 0 gives 0, x = 220 gives 127 and x = 439 gives
        // 254, so it stays within a byte.
        row[x * 3 + 1] = char(x * 255 / inWidth);
        row[x * 3 + 2] = inGreen;
    }
    // The rows are all alike, so the bottom-up order of a BMP makes no difference here.
    std::string rows;
    for (Int32 y = 0; y < inHeight; y++)
        rows += row;
    return BmpFile(inWidth, inHeight, 24, "", rows);
}

// A file that is missing or cannot be opened reads as an empty string. The tests rely on this when
// they wait for the recorder's file to have content.
std::string ReadFile(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The process ID in the name keeps test runs that go on at the same time from sharing files. The
// folder from GetTempPathA already ends in a backslash.
std::string TempPath(const std::string& inName)
{
    char folder[MAX_PATH];
    ::GetTempPathA(sizeof(folder), folder);
    return std::string(folder) + "qweb-" + std::to_string(::GetCurrentProcessId()) + "-" + inName;
}

// Writes the default value of a key, creating the key and its missing parents. False means that
// the key could not be opened or the value not written.
bool SetRegText(HKEY inRoot, const std::string& inKey, const std::string& inValue)
{
    HKEY key;
    if (::RegCreateKeyExA(inRoot, inKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The null name selects the default value, and the size counts the terminating zero, as REG_SZ
    // data must.
    LONG result = ::RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(inValue.c_str()),
                                   DWORD(inValue.size() + 1));
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// The shell's command for web addresses, which the test points at the recorder for its run.
const char kBrowserKey[] = "http\\shell\\open\\command";

// Reads a key's default value; on failure outValue is left as it was.
bool GetRegText(HKEY inRoot, const std::string& inKey, std::string& outValue)
{
    char value[1024];
    LONG size = sizeof(value);
    if (::RegQueryValueA(inRoot, inKey.c_str(), value, &size) != ERROR_SUCCESS)
        return false;
    // The size returned counts the terminating zero, which is dropped: "abc" comes back as 4 and
    // three characters are kept.
    outValue.assign(value, size > 0 ? size - 1 : 0);
    return true;
}

std::string ProgramFolder()
{
    char path[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string p(path, n);
    // Keeps the last separator, so that file names can be appended directly: "C:\t\a.exe" gives
    // "C:\t\".
    return p.substr(0, p.find_last_of("\\/") + 1);
}

// The client under Wine with its web addresses pointed at the test's web server, and the
// recorder as the browser for web addresses.
class Web : public testing::Test {
protected:
    // Prepares everything the client reads from outside before a test calls Start, because a
    // process gets its copy of the environment when it is created. Servers come first, since the
    // settings need the web server's address.
    void SetUp() override
    {
        if (!InOwnDesktop())
            return;
        ::DeleteFileA("Data\\Quorvel Prefs");
        mServer = NewServerWithTransferPort(mTransfer);
        ASSERT_TRUE(mServer);
        std::string settings;
        for (int i = 0; i < 6; i++)
            settings += "banner" + std::to_string(i) + " " + mWeb.HostAndPort() + "\n";
        settings += "maker " + mWeb.URL("/maker") + "\n";
        mSettingsPath = TempPath("web.txt");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a client can read it.
        std::ofstream(mSettingsPath) << settings;
        ::SetEnvironmentVariableA("QUORVEL_WEB_ADDRESSES", mSettingsPath.c_str());
        // the recorder stands in for the browser: web addresses open it
        mRecordPath = TempPath("opened.txt");
        ::SetEnvironmentVariableA("QUORVEL_RECORDER_OUT", mRecordPath.c_str());
        // The command found here is kept before the next line replaces it, so that TearDown can
        // put it back.
        mHadBrowser = GetRegText(HKEY_CLASSES_ROOT, kBrowserKey, mBrowser);
        // The path is quoted because the folder may contain spaces; the shell puts the address in
        // place of %1.
        ASSERT_TRUE(SetRegText(HKEY_CLASSES_ROOT, kBrowserKey, "\"" + ProgramFolder() + "urlrecorder.exe\" %1"));
    }
    void TearDown() override
    {
        // The structure starts zeroed, so a null handle means that no client was started. The
        // process is ended and waited for before its files are deleted and the registry is
        // restored.
        if (mClient.hProcess) {
            ::TerminateProcess(mClient.hProcess, 0);
            ::WaitForSingleObject(mClient.hProcess, 10000);
            ::CloseHandle(mClient.hThread);
            ::CloseHandle(mClient.hProcess);
        }
        if (InOwnDesktop()) {
            // A command that was there before is written back; where there was none, the key made
            // by SetUp is removed again.
            if (mHadBrowser)
                SetRegText(HKEY_CLASSES_ROOT, kBrowserKey, mBrowser);
            else
                ::RegDeleteTreeA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command");
            ::DeleteFileA(mSettingsPath.c_str());
            ::DeleteFileA(mRecordPath.c_str());
        }
    }

    // The program of the build, or another copy of it in the folder given.
    void Start(const std::string& inArguments = "", const std::string& inFolder = "")
    {
        // inFolder must end in a backslash, since the program's name is appended directly. Empty,
        // it leaves the bare name for Windows to find.
        std::string command = "\"" + inFolder + "Quorvel.exe\"" + (inArguments.empty() ? "" : " " + inArguments);
        STARTUPINFOA startup = {sizeof(startup)};
        // A copy also gets its own folder as current directory, so relative paths such as Data
        // resolve inside it; otherwise the client shares the test's directory.
        ASSERT_TRUE(::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                     inFolder.empty() ? nullptr : inFolder.c_str(), &startup, &mClient));
        ASSERT_TRUE(WaitFor([&] { return (mToolbar = Window(kToolbarTitle)) != nullptr; }))
            << "the client showed no main window";
        // a first run's wizard, after the about box: cancelled as a user who knows the way
        HWND wizard = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (wizard = Window("Welcome to Quorvel!")) != nullptr; }))
            << "a first run showed no wizard";
        Press(wizard, VK_ESCAPE);
        ASSERT_TRUE(WaitFor([&] { return !::IsWindow(wizard) || !::IsWindowVisible(wizard); }));
    }
    std::vector<HWND> Windows()
    {
        return WindowsOf(mClient.dwProcessId);
    }
    HWND Window(const std::string& inTitle)
    {
        return WindowOf(mClient.dwProcessId, inTitle);
    }
    // Returns once the connect window has gone, which says nothing yet about the login; the tests
    // wait for its effects themselves. A failed ASSERT ends only this method, not the test calling
    // it.
    void ConnectByKeys()
    {
        Press(mToolbar, 'K', false, true);
        HWND connect = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (connect = Window(kConnectTitle)) != nullptr; }));
        Type(connect, "127.0.0.1:" + std::to_string(mServer->GetPort()));
        Press(connect, VK_RETURN);
        ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(connect); }));
    }
    // The toolbar's Next Ad button, third from the right end of the row under the banner.
    POINT NextAdButton()
    {
        RECT r;
        ::GetClientRect(mToolbar, &r);
        // Steps over the 5-pixel margin and two buttons of 24 with their gaps of 4, then half a
        // button to the middle. In a client area of 500 by 150 this is 500 - 5 - 56 - 12 = 427 and
        // 150 - 16 - 4 - 12 = 118.
        return POINT{r.right - 5 - 2 * (24 + 4) - 12, r.bottom - 16 - 4 - 12};
    }
    // The tests take a changed width as the sign that another banner is shown, so consecutive
    // banners in a test must differ in width.
    int ToolbarWidth()
    {
        RECT r;
        ::GetWindowRect(mToolbar, &r);
        return r.right - r.left;
    }
    // The lines the recorder wrote: what the "browser" was asked to open.
    std::string Opened() { return ReadFile(mRecordPath); }

    // As members the fake servers are destroyed only after TearDown has ended the client, so it
    // never outlives them.
    CFakeWebServer mWeb;
    CFakeTransferPort mTransfer;
    std::unique_ptr<CFakeServer> mServer;
    std::string mSettingsPath, mRecordPath;
    // Meaningful only while mHadBrowser is true.
    std::string mBrowser;
    bool mHadBrowser = false;
    PROCESS_INFORMATION mClient = {};
    HWND mToolbar = nullptr;
};

// Each stage starts from the width the stage before left, so the order matters: built-in 468, web
// 440, server by page 380, server by transfer 420.
TEST_F(Web, BannersFromTheBuiltInOneToTheRotationItsCacheAClickAndTheServersOwn)
{
    RUN_IN_OWN_DESKTOP();
    const std::string web = Bmp(440, 50, char(0xE0), char(0x30));   // the built-in one is 468 wide
    mWeb.Route(kBannerPath,
               CFakeWebServer::Page("<html><a href=\"/click\" resolvelevel=\"2\"><img src=\"/ads/ad.bmp\" "
                                    "alt=\"A web banner\"></a></html>"));
    // A request that carries a date is answered as not modified, without the picture. A second
    // showing thus has to come from the client's cache.
    mWeb.Route("/ads/ad.bmp", [&](const std::string& inHead) {
        if (!CFakeWebServer::Header(inHead, "If-Modified-Since").empty())
            return CFakeWebServer::NotModified();
        return CFakeWebServer::Page(web, "image/bmp", "Last-Modified: Tue, 01 Dec 2026 10:00:00 GMT\r\n");
    });
    // The first redirect is relative and the second absolute, so both forms are followed. The two
    // steps match the link's resolvelevel of 2.
    mWeb.Route("/click", CFakeWebServer::Redirect("/r1"));
    mWeb.Route("/r1", CFakeWebServer::Redirect(mWeb.URL("/landing")));
    mWeb.Route("/landing", CFakeWebServer::Page("<html>never requested</html>"));

    Start();
    // Measured before connecting, while the built-in banner is still the one shown.
    const int builtInWidth = ToolbarWidth();
    SaveSettledScreenshot(mToolbar, "banner-built-in");

    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(*mServer, login);
    ConnectByKeys();
    ASSERT_TRUE(WaitFor([&] { return mWeb.Count("/ads/ad.bmp") == 1; })) << "the rotation fetched no picture";
    ASSERT_TRUE(WaitFor([&] { return ToolbarWidth() != builtInWidth; }, 5000)) << "the web banner was not shown";
    SaveSettledScreenshot(mToolbar, "banner-web");

    // Next Ad: the page again, the picture asked for on its cached date
    Click(mToolbar, NextAdButton());
    ASSERT_TRUE(WaitFor([&] { return mWeb.Count("/ads/ad.bmp") == 2; })) << "Next Ad fetched nothing";
    const std::vector<std::string> heads = mWeb.Heads();
    // The picture is requested after its page, so it is the last head once its count has reached
    // 2. The first 29 characters are exactly the date; anything the client appends to it is
    // ignored.
    EXPECT_EQ(CFakeWebServer::Header(heads.back(), "If-Modified-Since").substr(0, 29), "Tue, 01 Dec 2026 10:00:00 GMT");

    // a click on the banner: two redirects followed, the last address opened unrequested
    Click(mToolbar, POINT{40, 30});
    // The lambda after the message runs only when the wait fails, and lists the paths requested so
    // far to show where the chain of redirects stopped.
    ASSERT_TRUE(WaitFor([&] { return !Opened().empty(); })) << "no browser was started; asked for: " << [&] {
        std::string all;
        for (const std::string& p : mWeb.Paths())
            all += p + " ";
        return all;
    }();
    EXPECT_NE(Opened().find(mWeb.URL("/landing")), std::string::npos) << Opened();
    EXPECT_EQ(mWeb.Count("/click"), 1u);
    EXPECT_EQ(mWeb.Count("/r1"), 1u);
    EXPECT_EQ(mWeb.Count("/landing"), 0u);

    // the server's banner by a page...
    const std::string byPage = Bmp(380, 80, char(0x20), char(0xD0));
    const int webWidth = ToolbarWidth();
    // The picture's address is relative to the page, so /server.html leads to /server.bmp.
    mWeb.Route("/server.html", CFakeWebServer::Page("<img src=\"server.bmp\">"));
    mWeb.Route("/server.bmp", CFakeWebServer::Page(byPage, "image/bmp"));
    mServer->Push(kTranServerBanner, FakeServerBanner("URL ", mWeb.URL("/server.html")));
    ASSERT_TRUE(WaitFor([&] { return mWeb.Count("/server.bmp") == 1; }));
    ASSERT_TRUE(WaitFor([&] { return ToolbarWidth() != webWidth; }, 5000)) << "the server's banner was not shown";
    SaveSettledScreenshot(mToolbar, "banner-server-by-url");

    // ...and by the transfer connection
    const std::string byTransfer = Bmp(420, 40, char(0x90), char(0x90));
    // The reply and the data must be in place before the push below, because the client asks for
    // them as soon as it is told of the banner.
    InstallFakeBannerReply(*mServer, 12, Uint32(byTransfer.size()));
    mTransfer.Serve(2, byTransfer);
    const int before = ToolbarWidth();
    mServer->Push(kTranServerBanner, FakeServerBanner("BMP ", mWeb.URL("/maker")));
    // The banner by page used no transfer connection, so the first header seen belongs to this
    // one.
    ASSERT_TRUE(WaitFor([&] { return mTransfer.Headers().size() == 1; })) << "no transfer connection";
    ASSERT_TRUE(WaitFor([&] { return ToolbarWidth() != before; }, 5000)) << "the server's banner was not shown";
    SaveSettledScreenshot(mToolbar, "banner-server-by-transfer");
}

TEST_F(Web, AQuorvelURLOnTheCommandLineConnects)
{
    RUN_IN_OWN_DESKTOP();
    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(*mServer, login);
    // The login is installed before the start, since the client connects from its command line
    // without any keys pressed.
    Start("quorvel://guest:pw@127.0.0.1:" + std::to_string(mServer->GetPort()) + "/Files/Uploads");
    ASSERT_TRUE(WaitFor([&] { return !mServer->GetReceived().empty(); })) << "the URL connected nowhere";
    SFakeTransaction sent = mServer->GetReceived()[0];
    EXPECT_EQ(sent.type, kTranLogin);
    // Login and password travel complemented, so the expected texts are put through the same
    // change before comparing.
    EXPECT_EQ(FakeFieldData(sent.fields, kFieldUserLogin), FakeComplement("guest"));
    EXPECT_EQ(FakeFieldData(sent.fields, kFieldUserPassword), FakeComplement("pw"));
}

TEST_F(Web, ANewVersionIsOfferedOnceAndCancelStartsNothing)
{
    RUN_IN_OWN_DESKTOP();
    mWeb.Route(kBannerPath, CFakeWebServer::Page("<html><UPDATE_QUORVEL_VERSION></html>"));
    Start();
    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(*mServer, login);
    ConnectByKeys();
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = Window("New Version Available")) != nullptr; }))
        << "the announcement was not offered";
    SaveSettledScreenshot(box, "box-new-version");
    Press(box, VK_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }));
    // nothing was unpacked or started, and the client goes on
    EXPECT_EQ(::GetFileAttributesA("Quorvel Update"), INVALID_FILE_ATTRIBUTES);
    // A wait of zero only asks for the state: a timeout means that the process is still running.
    EXPECT_EQ(::WaitForSingleObject(mClient.hProcess, 0), DWORD(WAIT_TIMEOUT));
    // the next page says it again: not asked twice in a run
    const size_t pages = mWeb.Count(kBannerPath);
    Click(mToolbar, NextAdButton());
    ASSERT_TRUE(WaitFor([&] { return mWeb.Count(kBannerPath) > pages; }));
    // That no box appears cannot be waited for, so the client gets half a second after the page
    // request to show one.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Window("New Version Available"), nullptr);
}

// A copy of the program whose resource file carries an update that starts the recorder: the
// client's own resource sources, with the archive's item replaced, made by the build's tool.
std::string MakeScratchProgram()
{
    namespace fs = std::filesystem;
    // Without this variable the sources cannot be found; the empty result then fails the test's
    // assertion.
    const char* source = std::getenv("QUORVEL_SOURCE_DIR");
    if (!source)
        return "";
    std::string unixSource = source;
    for (char& c : unixSource)
        if (c == '/')
            c = '\\';
    // Wine maps drive Z: to the root of the Unix file system, so "/src/q" becomes
    // "Z:\src\q\resources".
    const fs::path resources = fs::path("Z:" + unixSource) / "resources";
    const fs::path scratch = fs::path(TempPath("scratch"));
    std::error_code ignored;
    // Remains of an earlier scratch folder go first, as copy_file fails on a target that exists.
    // The error code keeps a failed removal from throwing.
    fs::remove_all(scratch, ignored);
    fs::create_directories(scratch / "Data");
    fs::copy(resources, scratch / "resources", fs::copy_options::recursive);
    fs::copy_file(ProgramFolder() + "urlrecorder.exe", scratch / "resources" / "update" / "recorder.exe");
    // Overwrites the archive list that came with the copied resources. It names recorder.exe,
    // copied beside it above, and the path under which the test later looks for the unpacked
    // program.
    std::ofstream(scratch / "resources" / "update" / "archive.txt", std::ios::trunc)
        << "name \"Quorvel Update\"\nfolder \"Quorvel Update\"\n"
           "file \"Quorvel Update/Recorder.exe\" recorder.exe raw launch\n";
    fs::copy_file(ProgramFolder() + "Quorvel.exe", scratch / "Quorvel.exe");
    std::string command = "\"" + ProgramFolder() + "..\\tools\\rezbuild.exe\" \"" +
                          (scratch / "resources" / "manifest.txt").string() + "\" \"" +
                          (scratch / "Data" / "quorvel.dat").string() + "\"";
    STARTUPINFOA startup = {sizeof(startup)};
    PROCESS_INFORMATION tool = {};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &tool))
        return "";
    ::WaitForSingleObject(tool.hProcess, 60000);
    // Starts as a failure in case the exit code cannot be read. A tool still running after the 60
    // seconds reports STILL_ACTIVE, which is not 0 and so counts as failed too.
    DWORD code = 1;
    ::GetExitCodeProcess(tool.hProcess, &code);
    ::CloseHandle(tool.hThread);
    ::CloseHandle(tool.hProcess);
    // The trailing backslash is what Start needs to append the program's name.
    return code == 0 ? scratch.string() + "\\" : "";
}

TEST_F(Web, ANewVersionAcceptedUnpacksTheProgramsOwnUpdateStartsItAndQuits)
{
    RUN_IN_OWN_DESKTOP();
    const std::string scratch = MakeScratchProgram();
    ASSERT_FALSE(scratch.empty()) << "the scratch copy of the program could not be made";
    mWeb.Route(kBannerPath, CFakeWebServer::Page("<html><UPDATE_QUORVEL_VERSION></html>"));
    Start("", scratch);
    SFakeLogin login;
    login.version = 149;
    InstallFakeLogin(*mServer, login);
    ConnectByKeys();
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = Window("New Version Available")) != nullptr; }));
    Press(box, VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return !Opened().empty(); })) << "the update's program was not started";
    // the archive's item, unpacked inside the program's folder, started with no argument
    const std::string line = Opened();
    // The tab right after the name shows that the recorded program path ends there.
    EXPECT_NE(line.find("Quorvel Update\\Recorder.exe\t"), std::string::npos) << line;
    EXPECT_EQ(::GetFileAttributesA((scratch + "Quorvel Update\\Recorder.exe").c_str()) == INVALID_FILE_ATTRIBUTES,
              false);
    EXPECT_TRUE(WaitFor([&] { return ::WaitForSingleObject(mClient.hProcess, 0) == WAIT_OBJECT_0; }))
        << "the client did not quit";
}

}  // namespace
