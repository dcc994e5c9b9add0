// The program itself with the server's files: each window style driven by keys and clicks on a desktop of its own, a folder down and up, a new folder, a text and a picture viewed, a rename, a delete, a download cut and resumed through box 133, and screenshots of the windows as artefacts.
#include "Win32(W).h"

#include <ole2.h>
#include <shlobj.h>

#include "QuorvelPrefsFile.h"
#include "ClientProcess.h"
#include "FakeFiles.h"
#include "FakeLogin.h"
#include "OwnDesktop.h"
#include "RunLoop.h"
#include "WindowProbe.h"

#include "QuorvelProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kToolbarTitle[] = "Quorvel Connect";
const char kConnectTitle[] = "Connect";
const char kPrefsPath[] = "Data\\Quorvel Prefs";

std::string ReadAll(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& inPath, const std::string& inBytes)
{
    std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
    out.write(inBytes.data(), std::streamsize(inBytes.size()));
}

// Another program's side of a drag: drops once the loop has asked it a few times.
class CDropAfterSource : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inID, void** outObject) override
    {
        if (inID == IID_IUnknown || inID == IID_IDropSource) {
            *outObject = this;
            return S_OK;
        }
        *outObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL inEscape, DWORD) override
    {
        if (inEscape)
            return DRAGDROP_S_CANCEL;
        return ++mAsked < 6 ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

    int mAsked = 0;
};

// The shell's own data object over a file of a folder, as a file manager hands it to a drag.
IDataObject* ShellFileObject(const fs::path& inFolder, const std::string& inName)
{
    IShellFolder* desktop = nullptr;
    IShellFolder* folder = nullptr;
    PIDLIST_RELATIVE folderID = nullptr;
    PIDLIST_RELATIVE item = nullptr;
    IDataObject* data = nullptr;
    const std::wstring folderName = inFolder.wstring();
    const std::wstring itemName(inName.begin(), inName.end());
    if (SUCCEEDED(::SHGetDesktopFolder(&desktop)) &&
        SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(folderName.c_str()), nullptr,
                                            &folderID, nullptr)) &&
        SUCCEEDED(desktop->BindToObject(folderID, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder))) &&
        SUCCEEDED(folder->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(itemName.c_str()), nullptr, &item,
                                           nullptr)))
        folder->GetUIObjectOf(nullptr, 1, const_cast<PCUITEMID_CHILD_ARRAY>(&item), IID_IDataObject, nullptr,
                              reinterpret_cast<void**>(&data));
    ::CoTaskMemFree(item);
    ::CoTaskMemFree(folderID);
    if (folder)
        folder->Release();
    if (desktop)
        desktop->Release();
    return data;
}

// Waits while this thread's window messages are handled: a drop target of the test's own takes
// the system's calls meanwhile.
void PumpFor(Uint32 inMillisecs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(inMillisecs);
    do {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

// A window of the test's own that takes file drops as a file manager's folder would: on the
// drop it asks for the file list, which makes the client deliver the promised file first.
class CPromiseTarget : public IDropTarget {
public:
    CPromiseTarget()
    {
        WNDCLASSA cls = {};
        cls.lpfnWndProc = ::DefWindowProcA;
        cls.hInstance = ::GetModuleHandleA(nullptr);
        cls.lpszClassName = "QuorvelTestDropFolder";
        cls.hbrBackground = HBRUSH(::GetStockObject(WHITE_BRUSH));
        ::RegisterClassA(&cls);
        mWindow = ::CreateWindowExA(WS_EX_TOPMOST, cls.lpszClassName, "Drop Folder", WS_POPUP | WS_VISIBLE, 40, 500,
                                    200, 150, nullptr, nullptr, cls.hInstance, nullptr);
        ::RegisterDragDrop(mWindow, this);
    }
    ~CPromiseTarget()
    {
        ::RevokeDragDrop(mWindow);
        ::DestroyWindow(mWindow);
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inID, void** outObject) override
    {
        if (inID == IID_IUnknown || inID == IID_IDropTarget) {
            *outObject = this;
            return S_OK;
        }
        *outObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* ioEffect) override
    {
        mEntered++;
        *ioEffect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* ioEffect) override
    {
        *ioEffect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* inData, DWORD, POINTL, DWORD* ioEffect) override
    {
        mDrops++;
        *ioEffect = DROPEFFECT_COPY;
        FORMATETC fmt = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium = {};
        if (FAILED(inData->GetData(&fmt, &medium)))
            return S_OK;
        char path[MAX_PATH] = "";
        if (::DragQueryFileA(HDROP(medium.hGlobal), 0, path, sizeof(path)))
            mDropped = path;
        ::ReleaseStgMedium(&medium);
        return S_OK;
    }

    HWND mWindow = nullptr;
    std::string mDropped;    // the file the drop handed over
    int mEntered = 0, mDrops = 0;
};

// A real JPEG: the program's own banner picture.
std::string SomePicture()
{
    const char* source = std::getenv("QUORVEL_SOURCE_DIR");
    return ReadAll(fs::path(source ? source : "..") / "resources" / "banner.jpg");
}

// The client in a style of the file windows: started once to write its preferences, which
// then take the style, and started again; connected to a fake server that serves a scratch tree.
class Files : public testing::TestWithParam<Uint8> {
protected:
    void SetUp() override
    {
        if (!InOwnDesktop())
            return;
        mRoot = fs::current_path() / "files-scratch";
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
        fs::create_directories(mRoot / "Music");
        WriteAll(mRoot / "notes.txt", "Line one\rLine two\r");
        WriteAll(mRoot / "old.txt", "to be deleted");
        WriteAll(mRoot / "picture.jpg", SomePicture());
        WriteAll(mRoot / "Music" / "song.mp3", std::string(5000, 'm'));
        WriteAll(mRoot / "Music" / "lyrics.txt", "La la la\r");
        mBig.resize(3 * 1024 * 1024);
        for (size_t i = 0; i < mBig.size(); i++)
            mBig[i] = char((i * 7 + i / 4096) & 0xFF);
        WriteAll(mRoot / "big.bin", mBig);
        fs::remove_all("Downloads", ignored);
        mFiles = std::make_unique<CFakeFileServer>(mServer, mRoot.string());

        WritePrefs(GetParam());
        StartClient();

        SFakeLogin login;
        login.version = 149;
        login.users = {{1, 414, 0, "Ada"}};
        InstallFakeLogin(mServer, login);
        ConnectByKeys();
        ASSERT_TRUE(WaitFor([&] { return Received(kTranGetOnlineUsers) >= 1; })) << "the login went no further";
    }
    void TearDown() override
    {
        EndClient();
        mFiles.reset();
    }

    // Preferences of a user who has run the client before, in the style: no first-run wizard.
    static void WritePrefs(Uint8 inStyle)
    {
        SMyPrefsValues values = {};
        values.iconID = 414;
        std::memcpy(values.userName, "\x05" "guest", 6);
        values.options.bQueueTransfers = true;
        values.options.bShowTooltips = true;
        values.options.nFilesWindow = inStyle;
        for (SMyColorInfo* c : {&values.options.ColorPublicChat, &values.options.ColorPrivateChat,
                                &values.options.ColorNews, &values.options.ColorViewText})
            *c = kDefaultColorInfo;
        SMyPrefs record = {};
        UMyPrefsFile::Encode(values, record);
        UMyPrefsFile::SetWinVisible(record, Uint16(1u << kPrefsWinTasks));
        fs::create_directories("Data");
        WriteAll(kPrefsPath, std::string(reinterpret_cast<const char*>(record.bytes), sizeof(record.bytes)));
    }

    void StartClient()
    {
        char command[] = "Quorvel.exe";
        STARTUPINFOA startup = {sizeof(startup)};
        ASSERT_TRUE(::CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                     &mClient));
        ASSERT_TRUE(WaitFor([&] { return (mToolbar = Window(kToolbarTitle)) != nullptr; }))
            << "the client showed no main window";
        // the about box of the start goes by itself after three seconds
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    }
    void EndClient()
    {
        if (!mClient.hProcess)
            return;
        ::TerminateProcess(mClient.hProcess, 0);
        ::WaitForSingleObject(mClient.hProcess, 10000);
        CloseClientHandles();
    }
    void CloseClientHandles()
    {
        ::CloseHandle(mClient.hThread);
        ::CloseHandle(mClient.hProcess);
        mClient = {};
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
    size_t Received(Uint16 inType)
    {
        const std::vector<Uint16> types = mServer.GetReceivedTypes();
        return size_t(std::count(types.begin(), types.end(), inType));
    }

    // The system's own dialogs keep the keys in a control of theirs: in front is enough. The
    // text, then Return.
    void TypeIntoDialog(HWND inDialog, const std::string& inText)
    {
        ASSERT_TRUE(WaitFor([&] {
            if (::GetForegroundWindow() == inDialog)
                return true;
            ::SetForegroundWindow(inDialog);
            return false;
        })) << "the dialog never came to the front";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto key = [](WORD inVK, bool inShift) {
            std::vector<INPUT> keys;
            auto add = [&](WORD inCode, bool inUp) {
                INPUT in = {};
                in.type = INPUT_KEYBOARD;
                in.ki.wVk = inCode;
                in.ki.dwFlags = inUp ? KEYEVENTF_KEYUP : 0;
                keys.push_back(in);
            };
            if (inShift)
                add(VK_SHIFT, false);
            add(inVK, false);
            add(inVK, true);
            if (inShift)
                add(VK_SHIFT, true);
            ::SendInput(UINT(keys.size()), keys.data(), sizeof(INPUT));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        };
        for (char c : inText) {
            const SHORT scan = ::VkKeyScanA(c);
            key(WORD(LOBYTE(scan)), (HIBYTE(scan) & 1) != 0);
        }
        key(VK_RETURN, false);
    }
    // A press on the first window's point, moves to the second's and a release there.
    void Drag(HWND inFrom, POINT inFromPoint, HWND inTo, POINT inToPoint)
    {
        Focus(inFrom);
        POINT a = inFromPoint, b = inToPoint;
        ::ClientToScreen(inFrom, &a);
        ::ClientToScreen(inTo, &b);
        auto mouse = [](DWORD inFlags) {
            INPUT in = {};
            in.type = INPUT_MOUSE;
            in.mi.dwFlags = inFlags;
            ::SendInput(1, &in, sizeof(in));
            PumpFor(40);
        };
        ::SetCursorPos(a.x, a.y);
        mouse(MOUSEEVENTF_LEFTDOWN);
        for (int step = 1; step <= 20; step++) {
            ::SetCursorPos(a.x + (b.x - a.x) * step / 20, a.y + (b.y - a.y) * step / 20);
            mouse(MOUSEEVENTF_MOVE);
        }
        mouse(MOUSEEVENTF_LEFTUP);
    }
    // A button of the file windows' strip, by its left edge (24 wide, y 3 to 27).
    void ClickStrip(HWND inWindow, LONG inLeft) { Click(inWindow, POINT{inLeft + 12, 15}); }
    LONG DeleteLeft(HWND inWindow)
    {
        RECT r;
        ::GetClientRect(inWindow, &r);
        return r.right - 27;
    }

    void ConnectByKeys()
    {
        Press(mToolbar, 'K', false, true);
        HWND connect = AwaitWindow(kConnectTitle);
        ASSERT_TRUE(connect) << "Control+K opened no connect window";
        Type(connect, "127.0.0.1:" + std::to_string(mServer.GetPort()));
        Press(connect, VK_RETURN);
        ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(connect); }));
    }
    // Control+F: the window of the server's top folder, listed.
    HWND OpenFiles()
    {
        const size_t listed = Received(kTranGetFileList);
        Press(mToolbar, 'F', false, true);
        HWND files = AwaitWindow("Files");
        EXPECT_TRUE(files) << "Control+F opened no file window";
        EXPECT_TRUE(WaitFor([&] { return Received(kTranGetFileList) > listed; })) << "the top folder was not listed";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return files;
    }
    // Type-to-search with Return: the row whose name holds the text is selected. A click on
    // the blank below the rows first gives the window the keys (a window closed before keeps
    // them) and chooses the pane of the paned window.
    void Select(HWND inWindow, const std::string& inText, POINT inBlank = POINT{150, 240})
    {
        Click(inWindow, inBlank);
        Type(inWindow, inText);
        Press(inWindow, VK_RETURN);
    }
    const char* StyleName() const
    {
        switch (GetParam()) {
            case 0: return "list";
            case 1: return "tree";
            default: return "paned";
        }
    }

    CFakeServer mServer;
    std::unique_ptr<CFakeFileServer> mFiles;
    fs::path mRoot;
    std::string mBig;
    PROCESS_INFORMATION mClient = {};
    HWND mToolbar = nullptr;
};

TEST_P(Files, AFolderDownAndUpANewFolderAndAViewedText)
{
    RUN_IN_OWN_DESKTOP();
    HWND files = OpenFiles();
    ASSERT_TRUE(files);
    SaveScreenshot(files, std::string("files-") + StyleName() + "-window");

    // down into Music by the keys, and up again
    Select(files, "mus");
    Press(files, VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return TitleOf(files) == "Music"; })) << "Return did not open the folder in the window";
    if (GetParam() == 0)
        Press(files, VK_BACK);
    else
        Press(files, VK_UP, false, true);
    ASSERT_TRUE(WaitFor([&] { return TitleOf(files) == "Files"; })) << "the parent was not shown";

    // a new folder by the button and the name typed
    ClickStrip(files, 138);
    HWND create = AwaitWindow("Create Folder");
    ASSERT_TRUE(create) << "New Folder asked for no name";
    SaveScreenshot(create, "new-folder-window");
    Type(create, "Fresh");
    Press(create, VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return fs::is_directory(mRoot / "Fresh"); })) << "the folder was not made";

    // a text viewed with the View button
    std::string viewed = "notes.txt";
    POINT pane = {150, 240};
    if (GetParam() == 2) {
        // the paned window lists the folder selected in its tree, in its right pane
        Select(files, "mus");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        pane = POINT{400, 240};
        viewed = "lyrics.txt";
    }
    Select(files, viewed.substr(0, 3), pane);
    ClickStrip(files, 84);
    HWND viewer = AwaitWindow("View: " + viewed);
    std::string shown;
    for (HWND w : Windows())
        shown += "\"" + TitleOf(w) + "\" ";
    ASSERT_TRUE(viewer) << "View showed no viewer; the server received "
                        << testing::PrintToString(mServer.GetReceivedTypes()) << " windows " << shown;
    SaveScreenshot(viewer, std::string("viewer-text-") + StyleName());
}

INSTANTIATE_TEST_SUITE_P(Styles, Files, testing::Values(Uint8(0), Uint8(1), Uint8(2)),
                         [](const testing::TestParamInfo<Uint8>& inInfo) {
                             return std::string(inInfo.param == 0 ? "List" : inInfo.param == 1 ? "Tree" : "Paned");
                         });

class FilesInList : public Files {};

TEST_P(FilesInList, APictureARenameADeleteAndADownloadCutAndResumed)
{
    RUN_IN_OWN_DESKTOP();
    HWND files = OpenFiles();
    ASSERT_TRUE(files);

    Select(files, "picture");
    ClickStrip(files, 84);
    HWND picture = AwaitWindow("View: picture.jpg");
    ASSERT_TRUE(picture) << "the picture was not viewed";
    SaveScreenshot(picture, "viewer-picture");

    // a rename through the information window
    Select(files, "notes");
    ClickStrip(files, 111);
    HWND info = AwaitWindow("notes.txt");
    ASSERT_TRUE(info) << "Get Info showed no information window";
    SaveScreenshot(info, "file-info-window");
    // a click puts the keys in the name box; typing enables Save
    Click(info, POINT{250, 23});
    Press(info, VK_END);
    Type(info, "2");
    Click(info, POINT{239, 220});
    EXPECT_TRUE(WaitFor([&] { return fs::exists(mRoot / "notes.txt2"); })) << "the rename did not reach the server";

    // a delete confirmed in box 140
    Select(files, "old");
    ClickStrip(files, DeleteLeft(files));
    HWND confirm = AwaitWindow("Delete File");
    ASSERT_TRUE(confirm) << "Delete asked nothing";
    SaveScreenshot(confirm, "box-140-delete-file");
    Click(confirm, POINT{5, 5});
    Press(confirm, VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(mRoot / "old.txt"); })) << "the file was not deleted";

    // a download cut halfway, then resumed through box 133
    SFakeSendScript cut;
    cut.cutAt = 1024 * 1024;
    cut.bytesPerWrite = 8 * 1024;
    mFiles->SetSendScript(cut);
    Select(files, "big");
    ClickStrip(files, 30);
    HWND tasks = nullptr;
    for (HWND w : Windows())
        if (TitleOf(w).rfind("Tasks", 0) == 0)
            tasks = w;
    if (tasks && WaitFor([&] { return fs::exists(fs::path("Downloads") / "big.bin.qpf"); }, 5000)) {
        // whole on the screen for its picture, then back where it was
        RECT was;
        ::GetWindowRect(tasks, &was);
        ::SetWindowPos(tasks, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        SaveScreenshot(tasks, "tasks-window-mid-transfer");
        ::SetWindowPos(tasks, HWND_BOTTOM, was.left, was.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    }
    HWND failed = AwaitWindow("Transfer Failed");
    ASSERT_TRUE(failed) << "the cut transfer showed no box 128";
    Click(failed, POINT{5, 5});
    Press(failed, VK_RETURN);
    mFiles->SetSendScript(SFakeSendScript());
    ClickStrip(files, 30);
    HWND resume = AwaitWindow("Download");
    ASSERT_TRUE(resume) << "the partial download offered no resume";
    SaveScreenshot(resume, "box-133-resume-download");
    Click(resume, POINT{5, 5});
    Press(resume, VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return ReadAll(fs::path("Downloads") / "big.bin") == mBig; }, 30000))
        << "the resumed download is not the server's file byte for byte";
    EXPECT_FALSE(fs::exists(fs::path("Downloads") / "big.bin.qpf"));
    ASSERT_FALSE(mFiles->GetResumeOffsets().empty());
    EXPECT_GT(mFiles->GetResumeOffsets().back(), 0u) << "the second request resumed";

    // an upload chosen in the system's open dialog, into Music (the top folder takes none)
    Select(files, "mus");
    Press(files, VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return TitleOf(files) == "Music"; }));
    const fs::path local = fs::current_path() / "upload me.txt";
    WriteAll(local, "uploaded bytes");
    ClickStrip(files, 57);
    HWND open = AwaitWindow("Open");
    ASSERT_TRUE(open) << "Upload showed no open dialog";
    SaveScreenshot(open, "upload-open-dialog");
    TypeIntoDialog(open, local.string());
    EXPECT_TRUE(WaitFor([&] { return ReadAll(mRoot / "Music" / "upload me.txt") == "uploaded bytes"; }))
        << "the chosen file did not reach the server";

    // a move by dragging a row of the top folder's window into the Music window
    Press(mToolbar, 'F', false, true);
    HWND top = AwaitWindow("Files");
    ASSERT_TRUE(top) << "Control+F opened no window of the top folder";
    ::SetWindowPos(files, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    ::SetWindowPos(top, HWND_TOP, 420, 40, 0, 0, SWP_NOSIZE);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Drag(top, POINT{18, 30 + 19 * 2 + 9}, files, POINT{150, 220});    // the third row: notes.txt2
    EXPECT_TRUE(WaitFor([&] { return fs::exists(mRoot / "Music" / "notes.txt2"); }))
        << "the dragged file was not moved on the server";

    // a row dragged out to a folder of another program: its file is downloaded there first
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    {
        CPromiseTarget target;
        PumpFor(300);
        Drag(files, POINT{18, 30 + 9}, target.mWindow, POINT{100, 75});    // Music's first row: lyrics.txt
        PumpFor(500);
        ASSERT_NE(target.mDropped.find("lyrics.txt"), std::string::npos)
            << "the drop got no file: entered " << target.mEntered << ", dropped " << target.mDrops;
        EXPECT_EQ(ReadAll(target.mDropped), "La la la\r") << "the promised file is not the server's";
    }
    ::OleUninitialize();

    // a local file dropped by another program uploads into the window's folder
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    const fs::path dropFolder = fs::current_path() / "to drop";
    fs::create_directories(dropFolder);
    WriteAll(dropFolder / "dropped.txt", "dropped bytes");
    IDataObject* data = ShellFileObject(dropFolder, "dropped.txt");
    ASSERT_NE(data, nullptr) << "the shell made no data object for the file";
    POINT at = {150, 220};
    ::ClientToScreen(files, &at);
    ::SetCursorPos(at.x, at.y);
    CDropAfterSource source;
    DWORD effect = DROPEFFECT_NONE;
    EXPECT_EQ(::DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect),
              DRAGDROP_S_DROP);
    data->Release();
    EXPECT_TRUE(WaitFor([&] { return ReadAll(mRoot / "Music" / "dropped.txt") == "dropped bytes"; }))
        << "the dropped file did not reach the server";
    EXPECT_EQ(ReadAll(dropFolder / "dropped.txt"), "dropped bytes") << "the source keeps its file";
    ::OleUninitialize();
}

INSTANTIATE_TEST_SUITE_P(Styles, FilesInList, testing::Values(Uint8(0)),
                         [](const testing::TestParamInfo<Uint8>&) { return std::string("List"); });

}  // namespace
