// The file tasks against the fake server and its transfer port: listings, administration, downloads and uploads of files and folders, resume after a cut anywhere, hostile names and paths.
#include <windows.h>
#include <shlobj.h>

#include "AppFixture.h"

#include "ModalBoxRecorder.h"

#include "FakeFiles.h"
#include "FlattenedBytes.h"
#include "QuorvelFileTasks.h"
#include "CMyFileInfoWin.h"
#include "CMyViewTextImageWin.h"
#include "CTextView.h"
#include "QuorvelMessages.h"
#include "UEditText.h"
#include "UFileSys.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

// The same seed gives the same bytes in each run, because the generator's sequence is fixed by the
// C++ standard; a failure can thus be repeated. The conversion to char keeps the low 8 bits of
// each number. Tests use a different seed for each file, so mixed-up contents show.
std::string RandomBytes(size_t inSize, Uint32 inSeed)
{
    std::mt19937 gen(inSeed);
    std::string s(inSize, '\0');
    for (char& c : s)
        c = char(gen());
    return s;
}

// A shortcut file made by the system's shell, as a user makes one.
bool MakeShortcut(const std::string& inPath, const std::string& inTarget)
{
    ::CoInitialize(nullptr);
    // Both pointers start as null and are released only in the branch where they were obtained.
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    bool made = false;
    if (::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                           reinterpret_cast<void**>(&link)) == S_OK) {
        link->SetPath(inTarget.c_str());
        // The link object has two faces: one sets the target, the other writes the file. Saving
        // goes through the second, which takes a wide path, hence the conversion.
        if (link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) == S_OK) {
            WCHAR wide[MAX_PATH];
            ::MultiByteToWideChar(CP_ACP, 0, inPath.c_str(), -1, wide, MAX_PATH);
            made = file->Save(wide, TRUE) == S_OK;
            file->Release();
        }
        // Both interfaces are released before COM is shut down for the thread, as COM requires. A
        // failure at any step leaves the result false.
        link->Release();
    }
    ::CoUninitialize();
    return made;
}

// Makes a file reference from a Windows path; the file need not exist yet, as the download targets
// below show. Most callers hand the result to a StFileSysRef.
TFileSysRefObj* RefTo(const std::string& inPath)
{
    return UFileSys::_FSNewRefFromWinPath(inPath.data(), Uint32(inPath.size()));
}

// Runs the tasks against a server that serves a real folder. mRoot is the server's side and
// mDownloads the client's, so a test prepares one, starts a task, waits with RunTask and compares
// the two.
class FileTasks : public CMyAppTest {
protected:
    void SetUp() override
    {
        CMyAppTest::SetUp();
        // The process number in the name keeps test programs running side by side out of each
        // other's folders.
        mRoot = (fs::temp_directory_path() / ("qrsrv-" + std::to_string(_getpid()))).string();
        // A process number can come round again, so whatever an earlier run left under the same
        // name is removed first.
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
        mFiles = std::make_unique<CFakeFileServer>(Server(), mRoot);
        // Transfers use a port of their own beside the main one, so without a pair of ports no
        // test here could run. The assertion stops before the log-in.
        ASSERT_TRUE(mFiles->HasTransferPort()) << "no free pair of ports";
        ASSERT_TRUE(LogIn());
        mDownloads = LocalFolderPath() + "Downloads";
        // Most tests give the tasks a target in this folder directly, so it has to exist before
        // they start.
        fs::create_directories(mDownloads);
    }
    void TearDown() override
    {
        // The client goes first, while the file server is still there; the server is destroyed
        // next, and only then is its folder removed. The error code keeps a file that cannot be
        // deleted from throwing out of the tear-down.
        CMyAppTest::TearDown();
        mFiles.reset();
        std::error_code ec;
        fs::remove_all(mRoot, ec);
    }

    // Creates the missing folders on the way, so a test can name a file several levels down in one
    // call. The path is relative to the server's root and uses backslashes.
    void ServerFile(const std::string& inRelPath, const std::string& inBytes)
    {
        fs::create_directories(fs::path(mRoot + "\\" + inRelPath).parent_path());
        WriteFileBytes(mRoot + "\\" + inRelPath, inBytes);
    }

    // A download of a top-level server file into the download folder, as the command starts it.
    CMyDownloadFileTask* StartDownload(const std::string& inName, bool inResume, bool inQueued = false)
    {
        StFileSysRef target(RefTo(mDownloads + "\\" + inName));
        // A resumed download first has the partial file looked up for its target, as the command
        // does. The expectation does not stop the function, so the task starts even if none is
        // found.
        if (inResume)
            EXPECT_TRUE(CMyApplication::FindResumableFile(target, false));
        const std::string name = P(inName);
        // The task is not owned by the caller: it enters the application's task list, which runs
        // it and removes it when finished. Keep the pointer only for a download that is held back,
        // and delete it then.
        return new CMyDownloadFileTask(nullptr, 0, PS(name), PS(name), target, inResume, inQueued, true, nullptr);
    }

    // Finds the first task of one kind that has not finished, or null. GetNextItem takes the
    // position by reference and moves it on, so the loop has no step of its own.
    template <class T>
    T* FindUnfinished()
    {
        CMyTask* task;
        for (Uint32 i = 0; mApp->mTaskList.GetNextItem(task, i);)
            if (T* found = dynamic_cast<T*>(task))
                if (!found->IsFinished())
                    return found;
        return nullptr;
    }
    // Runs until no task of the kind is left unfinished, then lets the finish timer take them.
    template <class T>
    bool RunTask()
    {
        // True means that the tasks ended, not that they succeeded; a failed transfer ends as
        // well. It is also true at once if no such task exists, so start the task first.
        const bool ended = RunLoopUntil([this] { return FindUnfinished<T>() == nullptr; }, 15000);
        // The result is ignored on purpose: a task of another kind may stay in the list, and that
        // must not fail the caller.
        RunLoopUntil([this] { return mApp->mTaskList.mCount == 0; }, 2000);
        return ended;
    }
    // Compares the beginning of each box, as the rest of the text varies. Boxes pile up during a
    // test, so clear ShownBoxes() before a new attempt or an old failure is found again.
    static bool TransferFailed()
    {
        for (const std::string& box : ShownBoxes())
            if (box.rfind("A file transfer stopped", 0) == 0)
                return true;
        return false;
    }
    // The number of modal boxes so far. It keeps growing, so a test compares it with the value
    // noted before its action.
    static int ErrorBoxes() { return ModalBoxRecorder::Last().count; }

    // The folder the fake server serves, outside the client's own folders.
    std::string mRoot;
    std::string mDownloads;
    std::unique_ptr<CFakeFileServer> mFiles;
};

}  // namespace

// --- the shared pieces

TEST(FileTaskPieces, PartialNamesAreCutTo251AndTheEndingComesOffOnlyWhole)
{
    Str255 name;
    name[0] = 255;
    std::memset(name + 1, 'n', 255);
    // The ending needs four of the 255 characters a length byte can count, so the name is cut to
    // 251: 251 + 4 = 255. Without the cut, the length would wrap around.
    MakePartialFileName(name);
    EXPECT_EQ(name[0], 255);
    // The first byte is the length, so the ending begins at index 1 + 251.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name) + 1 + 251, 4), ".qpf");
    EXPECT_TRUE(DropPartialFileSuffix(name));
    EXPECT_EQ(name[0], 251);
    // Three characters without the dot: shorter than the ending, so the check must not look before
    // the start of the name.
    Str255 shortName = {3, 'q', 'p', 'f'};
    EXPECT_FALSE(DropPartialFileSuffix(shortName));
    Str255 upper = {8, 'a', '.', 'Q', 'P', 'F'};
    // Sets the length to the five characters of "a.QPF", so the name does end in the four letters
    // and only their case differs.
    upper[0] = 5;
    EXPECT_FALSE(DropPartialFileSuffix(upper)) << "the ending compares with its case";
}

TEST(FileTaskPieces, ItemHeadersMustHoldExactlyTheirCountOfNames)
{
    struct SCase {
        const char* what;
        std::string header;     // after the length word
        bool good;
    };
    // Two one-letter names as path data. Its first two bytes are the count, which a case below
    // replaces by cutting them off.
    const std::string ab = FakePathData({"a", "b"});
    // Each header starts with a type word, 0 for a file and 1 for a folder, followed by the path
    // data. The bad ones differ from a good one in a single way: a count of 3 over two names, two
    // bytes too many, or one byte too few.
    const SCase cases[] = {
        {"a file two levels down", std::string("\0\0", 2) + ab, true},
        {"a folder", std::string("\0\1", 2) + FakePathData({"x"}), true},
        {"empty", "", false},
        {"type only", std::string("\0\0", 2), false},
        {"no names", std::string("\0\0\0\0", 4) + "xxxx", false},
        {"an empty name", std::string("\0\0", 2) + FakePathData({"a", ""}), false},
        {"count above its names", std::string("\0\0\0\3", 4) + ab.substr(2), false},
        {"bytes after its names", std::string("\0\0", 2) + ab + "zz", false},
        {"a name past the end", std::string("\0\0", 2) + ab.substr(0, ab.size() - 1), false},
    };
    for (const SCase& c : cases) {
        SMyFldrItemHeader item;
        // Null before each call, so a text found afterwards was set by this call. A rejected
        // header must give a reason, since that is what can be shown to the user.
        const char* problem = nullptr;
        EXPECT_EQ(ReadFldrItemHeader(c.header.data(), Uint32(c.header.size()), item, problem), c.good) << c.what;
        if (!c.good)
            EXPECT_NE(problem, nullptr) << c.what;
    }
}

TEST(FileTaskPieces, TheTransferHeaderIsSixteenBytesAndEighteenWithAFirstAction)
{
    Uint8 h[18];
    // Without a first action, the header has four parts of four bytes: the letters QRXF, the
    // reference number, the data size, 77 or 4D here, and a last part that begins with the kind.
    // Numbers are written high byte first.
    ASSERT_EQ(MakeTransferHeader(h, 0x01020304, 77, kXferKind_File), 16u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 16),
              std::string("QRXF\x01\x02\x03\x04\0\0\0\x4D\0\0\0\0", 16));
    ASSERT_EQ(MakeTransferHeader(h, 5, 0, kXferKind_Folder, kFldrAction_Next), 18u);
    // The kind is the word at offset 12, 1 for a folder. The optional first action follows the
    // sixteen bytes as a word at offset 16.
    EXPECT_EQ(ReadBE16(h + 12), 1);
    EXPECT_EQ(ReadBE16(h + 16), 3);
}

TEST(FileTaskPieces, TheStreamIsWholeOnlyWhenItsDataForkHasEnded)
{
    const std::string stream = flattened::Stream("f.txt", "0123456789");
    // Splits the stream at each possible place, including before its first byte. The watcher must
    // keep its state between the two calls, since a network read can end in the middle of a head.
    for (size_t cut = 0; cut < stream.size(); cut++) {
        SMyStreamWatch watch;
        EXPECT_EQ(watch.Take(stream.data(), Uint32(cut)), cut);
        // No prefix counts as whole, not even one that lacks just the last byte. This is what
        // keeps a cut transfer from being taken as complete.
        EXPECT_FALSE(watch.IsWhole()) << cut;
        EXPECT_EQ(watch.Take(stream.data() + cut, Uint32(stream.size() - cut) + 0), stream.size() - cut);
        EXPECT_TRUE(watch.IsWhole()) << cut;
    }
    SMyStreamWatch watch;
    const std::string more = stream + "next item";
    // Take returns how much belongs to this file. Here it leaves the nine bytes of "next item" for
    // whoever reads on, which matters when several items come over one connection.
    EXPECT_EQ(watch.Take(more.data(), Uint32(more.size())), stream.size()) << "what follows is not the file's";
}

// --- listings and administration

TEST_F(FileTasks, ARootListingSendsNoPathAndFillsTheCache)
{
    ServerFile("readme.txt", "hello");
    fs::create_directories(mRoot + "\\Docs");
    mApp->mOptions.nFilesWindow = kWindowStyleTree;
    // Creating the task starts it; the pointer is not kept because the task list takes care of it.
    new CMyGetFileListTask(nullptr, 0);
    ASSERT_TRUE(RunTask<CMyGetFileListTask>());
    const auto received = Server().GetReceived();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().type, kTranGetFileList);
    EXPECT_EQ(FakeFieldData(received.back().fields, kFieldFilePath), "");
    // Null and zero are the key of the top folder in the cache, the same form in which its path is
    // given to the task.
    TFieldDataObj* cached = mApp->SearchCacheFileList(nullptr, 0);
    ASSERT_NE(cached, nullptr);
    // One field for each entry: readme.txt and Docs.
    EXPECT_EQ(UFieldData::GetFieldCount(cached), 2);
}

TEST_F(FileTasks, AdministrationSendsItsFieldsAndMarksTheFoldersChanged)
{
    fs::create_directories(mRoot + "\\A");
    fs::create_directories(mRoot + "\\B");
    ServerFile("A\\f.txt", "data");
    const std::string a = FakePathData({"A"}), b = FakePathData({"B"});
    // Both folders get an empty listing in the cache. It is only a mark: a task that changes a
    // folder must drop its listing, and the checks look for whether it is still there.
    mApp->AddCacheFileList(a.data(), Uint32(a.size()), StFieldData());
    mApp->AddCacheFileList(b.data(), Uint32(b.size()), StFieldData());

    // The empty fourth argument means no new name, so only the comment is sent and the cached
    // listing remains right.
    new CMySetFileInfoTask(a.data(), Uint32(a.size()), PS(P("f.txt")), PS(P("")), PS(P("note")));
    ASSERT_TRUE(RunTask<CMySetFileInfoTask>());
    EXPECT_NE(mApp->SearchCacheFileList(a.data(), Uint32(a.size())), nullptr) << "a comment alone changes no listing";
    auto last = Server().GetReceived().back();
    EXPECT_EQ(FakeFieldData(last.fields, kFieldFileNewName), "");
    EXPECT_EQ(FakeFieldData(last.fields, kFieldFileComment), "note");

    new CMyMoveFileTask(PS(P("f.txt")), a.data(), Uint32(a.size()), b.data(), Uint32(b.size()));
    ASSERT_TRUE(RunTask<CMyMoveFileTask>());
    EXPECT_TRUE(fs::exists(mRoot + "\\B\\f.txt"));
    // A move changes two folders, so both listings must go; one left behind would still show the
    // file where it was, or miss it where it is now.
    EXPECT_EQ(mApp->SearchCacheFileList(a.data(), Uint32(a.size())), nullptr);
    EXPECT_EQ(mApp->SearchCacheFileList(b.data(), Uint32(b.size())), nullptr);

    new CMyNewFolderTask(b.data(), Uint32(b.size()), PS(P("New")));
    ASSERT_TRUE(RunTask<CMyNewFolderTask>());
    EXPECT_TRUE(fs::is_directory(mRoot + "\\B\\New"));
    // The other way round: a new name and an empty comment, which renames the folder on the
    // server.
    new CMySetFileInfoTask(b.data(), Uint32(b.size()), PS(P("New")), PS(P("Renamed")), PS(P("")));
    ASSERT_TRUE(RunTask<CMySetFileInfoTask>());
    EXPECT_TRUE(fs::is_directory(mRoot + "\\B\\Renamed"));
    // The alias is made in the first folder from the file now in the second; the fake server names
    // it with " alias" at the end.
    new CMyMakeFileAliasTask(PS(P("f.txt")), b.data(), Uint32(b.size()), a.data(), Uint32(a.size()));
    ASSERT_TRUE(RunTask<CMyMakeFileAliasTask>());
    EXPECT_TRUE(fs::exists(mRoot + "\\A\\f.txt alias"));
    new CMyDeleteFileTask(b.data(), Uint32(b.size()), PS(P("Renamed")), true);
    ASSERT_TRUE(RunTask<CMyDeleteFileTask>());
    EXPECT_FALSE(fs::exists(mRoot + "\\B\\Renamed"));

    // a refusal is the server's text, and the task goes
    new CMyDeleteFileTask(b.data(), Uint32(b.size()), PS(P("missing")), false);
    // A refused task ends too, so this succeeds. The message may come up a little later, which is
    // why the next line waits for it.
    ASSERT_TRUE(RunTask<CMyDeleteFileTask>());
    ASSERT_TRUE(RunLoopUntil([] { return !ShownBoxes().empty(); }));
    EXPECT_EQ(ShownBoxes().back(), "Cannot delete that.");
}

// --- file downloads

TEST_F(FileTasks, ADownloadEndsByteIdenticalUnderItsOwnName)
{
    const std::string data = RandomBytes(300000, 1);
    ServerFile("big.bin", data);
    StartDownload("big.bin", false);
    ASSERT_TRUE(RunTask<CMyDownloadFileTask>());
    EXPECT_EQ(ReadFileBytes(mDownloads + "\\big.bin"), data);
    // The data is collected under the name with .qpf and takes its own name at the end, so a
    // finished download leaves no partial file.
    EXPECT_FALSE(fs::exists(mDownloads + "\\big.bin.qpf"));
    const auto headers = mFiles->GetHeaders();
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].magic, "QRXF");
    EXPECT_EQ(headers[0].refNum, mFiles->GetLastRefNum());
    // In a download the client has nothing to send, so its header announces no data. The reference
    // number is the one the server gave in its reply and ties this connection to the request.
    EXPECT_EQ(headers[0].dataSize, 0u);
    EXPECT_EQ(headers[0].kind, kXferKind_File);
    EXPECT_FALSE(TransferFailed());
}

// A transfer cut at each point of the stream, then resumed: nothing lost, nothing twice.
TEST_F(FileTasks, ADownloadCutAnywhereResumesToTheSameBytes)
{
    const std::string data = RandomBytes(70000, 2);
    ServerFile("cut.bin", data);
    // Length of the INFO fork together with its head. It depends on the file's name, so it is
    // computed from the same name the server will use.
    const Uint32 info = kFlatForkHeadSize + Uint32(flattened::Info("cut.bin").size());
    // Offset in the stream of the first byte of file data: the stream head, the INFO fork with its
    // head, then the head of the DATA fork. Cuts are given as stream offsets, while the partial
    // file holds only data, so this number converts between the two.
    const Uint32 dataAt = kFlatHeadSize + info + kFlatForkHeadSize;
    struct SCut {
        const char* where;
        Int64 at;
    };
    // A cut before or at dataAt leaves no data, dataAt + 33333 leaves 33333 bytes, and the last
    // one leaves 69999 of 70000.
    const SCut cuts[] = {
        {"in the stream head", 10},
        {"in the INFO fork", kFlatHeadSize + 20},
        {"in the DATA fork head", dataAt - 6},
        {"just after the DATA fork head", dataAt},
        {"in the data", dataAt + 33333},
        {"one byte short", dataAt + Int64(data.size()) - 1},
    };
    for (const SCut& cut : cuts) {
        SCOPED_TRACE(cut.where);
        // Each cut starts from an empty place; a finished file from the round before would
        // otherwise be in the way of the new one.
        fs::remove(mDownloads + "\\cut.bin");
        fs::remove(mDownloads + "\\cut.bin.qpf");
        // TransferFailed looks through all boxes shown so far, so the failure of the previous cut
        // must be cleared.
        ShownBoxes().clear();
        SFakeSendScript script;
        script.cutAt = cut.at;
        mFiles->SetSendScript(script);
        StartDownload("cut.bin", false);
        ASSERT_TRUE(RunTask<CMyDownloadFileTask>());
        ASSERT_TRUE(RunLoopUntil([] { return TransferFailed(); }));
        EXPECT_FALSE(fs::exists(mDownloads + "\\cut.bin")) << "a cut file never takes the final name";
        // How much of the file itself arrived. Heads and INFO fork do not count: a cut at 10 gives
        // 0, and so does one exactly at dataAt.
        const Int64 held = cut.at > dataAt ? cut.at - dataAt : 0;
        if (held)
            EXPECT_EQ(fs::file_size(mDownloads + "\\cut.bin.qpf"), Uint64(held));
        else
            EXPECT_FALSE(fs::exists(mDownloads + "\\cut.bin.qpf")) << "an empty partial file goes";

        mFiles->SetSendScript(SFakeSendScript());
        // Resumes only if something was kept. With nothing on disk there is no partial file to
        // find, and the download starts from the beginning.
        StartDownload("cut.bin", held != 0);
        ASSERT_TRUE(RunTask<CMyDownloadFileTask>());
        EXPECT_EQ(ReadFileBytes(mDownloads + "\\cut.bin"), data);
        EXPECT_FALSE(fs::exists(mDownloads + "\\cut.bin.qpf"));
        if (held)
            EXPECT_EQ(mFiles->GetResumeOffsets().back(), Uint32(held));
    }
}

TEST_F(FileTasks, AServerClosingRightAfterTheLastByteGivesAWholeFile)
{
    // dribbled, so that the close comes on the heels of the last bytes
    const std::string data = RandomBytes(3000, 3);
    ServerFile("tail.bin", data);
    SFakeSendScript script;
    // The 3000 bytes of data alone need 31 writes of at most 97. The client sees many small reads
    // and must still take what was received before it handles the close.
    script.bytesPerWrite = 97;
    mFiles->SetSendScript(script);
    StartDownload("tail.bin", false);
    ASSERT_TRUE(RunTask<CMyDownloadFileTask>());
    EXPECT_EQ(ReadFileBytes(mDownloads + "\\tail.bin"), data);
    EXPECT_FALSE(TransferFailed());
}

TEST_F(FileTasks, ALowTotalNeverGivesACutFileItsName)
{
    const std::string data = RandomBytes(50000, 4);
    ServerFile("low.bin", data);
    SFakeSendScript script;
    // The announced total is 20000 too low, and the cut at 40000 falls after that total but before
    // the end of a 50000-byte file. A client that trusted the total would give the cut file its
    // final name.
    script.totalDelta = -20000;     // the count reaches the total long before the end
    script.cutAt = 40000;
    mFiles->SetSendScript(script);
    StartDownload("low.bin", false);
    ASSERT_TRUE(RunTask<CMyDownloadFileTask>());
    ASSERT_TRUE(RunLoopUntil([] { return TransferFailed(); }));
    EXPECT_FALSE(fs::exists(mDownloads + "\\low.bin"));
    // The data received is kept, so the download can be resumed.
    EXPECT_TRUE(fs::exists(mDownloads + "\\low.bin.qpf"));

    // a high total with a whole stream ends whole
    fs::remove(mDownloads + "\\low.bin.qpf");
    script = SFakeSendScript();
    // Now 5000 too high: the count stays short of the total, yet the stream is complete. The end
    // of the data fork decides in both cases.
    script.totalDelta = 5000;
    mFiles->SetSendScript(script);
    StartDownload("low.bin", false);
    ASSERT_TRUE(RunTask<CMyDownloadFileTask>());
    EXPECT_EQ(ReadFileBytes(mDownloads + "\\low.bin"), data);
}

TEST_F(FileTasks, AResumedPartialStandingInForTheTargetEndsUnderTheItemsName)
{
    // the target still on the partial file, started afresh: "name.qpf" is not the end
    const std::string data = RandomBytes(5000, 5);
    ServerFile("again.bin", data);
    WriteFileBytes(mDownloads + "\\again.bin.qpf", data.substr(0, 100));
    fs::remove(mDownloads + "\\again.bin.qpf");
    StFileSysRef target(RefTo(mDownloads + "\\again.bin.qpf"));
    // The item is called "again.bin", but the local name and the target carry the partial ending
    // and the download is not a resume. The final name must come from the item, or the file would
    // end as a .qpf.
    new CMyDownloadFileTask(nullptr, 0, PS(P("again.bin")), PS(P("again.bin.qpf")), target, false, false, true,
                            nullptr);
    ASSERT_TRUE(RunTask<CMyDownloadFileTask>());
    EXPECT_EQ(ReadFileBytes(mDownloads + "\\again.bin"), data);
    EXPECT_FALSE(fs::exists(mDownloads + "\\again.bin.qpf"));
}

TEST_F(FileTasks, QueuedDownloadsWaitTheirTurnAndBeginTaskStartsOne)
{
    ServerFile("one.bin", RandomBytes(2000, 6));
    ServerFile("two.bin", RandomBytes(2000, 7));
    SFakeSendScript script;
    script.hold = true;             // the first never ends on its own
    mFiles->SetSendScript(script);
    // The pointers are kept here because the test follows the stages of both tasks, and the first
    // is still running when it is deleted.
    CMyDownloadFileTask* first = StartDownload("one.bin", false);
    CMyDownloadFileTask* second = StartDownload("two.bin", false, true);
    ASSERT_TRUE(RunLoopUntil([&] { return first->GetStage() == 4; }));
    RunLoopFor(200);
    EXPECT_EQ(second->GetStage(), 0) << "a queued transfer waits behind a running one";
    // Takes the hold off for transfers that begin from now on; the first one stays held.
    mFiles->SetSendScript(SFakeSendScript());
    // Starts the queued task by hand although the first is still running, so a user can pull a
    // transfer out of the queue.
    second->Start();
    ASSERT_TRUE(RunLoopUntil([&] { return second->IsFinished(); }));
    EXPECT_EQ(ReadFileBytes(mDownloads + "\\two.bin"), ReadFileBytes(mRoot + "\\two.bin"));
    // It will not end by itself, so the test deletes it instead of leaving it running at the
    // tear-down.
    delete first;
}

TEST_F(FileTasks, QueuePositionsComeWithTheReplyAndBy211)
{
    ServerFile("q.bin", RandomBytes(100, 8));
    SFakeSendScript script;
    script.hold = true;
    mFiles->SetSendScript(script);
    // Makes the reply to the request carry a queue position of 5, so the task is told to wait as
    // soon as it is answered.
    mFiles->SetQueuePosition(5);
    CMyDownloadFileTask* task = StartDownload("q.bin", false);
    // The reference number comes with the reply, so the task must have got that far before a
    // position can be matched to it.
    ASSERT_TRUE(RunLoopUntil([&] { return task->GetStage() >= 3; }));
    const Uint32 ref = mFiles->GetLastRefNum();
    // The returned value tells whether the task was the one meant. A caller with several transfers
    // can thus try each until one accepts.
    EXPECT_FALSE(task->ShowWaitingCount(ref + 1, 2)) << "another transfer's reference";
    EXPECT_TRUE(task->ShowWaitingCount(ref, 3));
    // the push reaches it through the application
    Server().Push(kTranDownloadInfo, {FakeInteger(kFieldRefNum, ref), FakeInteger(kFieldWaitingCount, 1)});
    RunLoopFor(200);
    // Being told its place in the queue must not end the task.
    EXPECT_FALSE(task->IsFinished());
    delete task;
}

// --- folder downloads

TEST_F(FileTasks, AFolderComesDownWholeAndAgainOnlyWhatIsMissing)
{
    ServerFile("Tree\\a.txt", RandomBytes(1000, 9));
    ServerFile("Tree\\Sub\\b.bin", RandomBytes(150000, 10));
    ServerFile("Tree\\Sub\\Deeper\\c.bin", RandomBytes(20, 11));
    // A folder without files has no stream to carry it; it must still be created from its item
    // header.
    fs::create_directories(mRoot + "\\Tree\\Empty");
    StFileSysRef target(RefTo(mDownloads + "\\Tree"));
    new CMyDownloadFldrTask(nullptr, 0, PS(P("Tree")), target, false, false, true, nullptr);
    ASSERT_TRUE(RunTask<CMyDownloadFldrTask>());
    for (const char* f : {"a.txt", "Sub\\b.bin", "Sub\\Deeper\\c.bin"})
        EXPECT_EQ(ReadFileBytes(mDownloads + "\\Tree\\" + f), ReadFileBytes(mRoot + "\\Tree\\" + f)) << f;
    // Checks that the empty folder arrived, which comparing files would not show.
    EXPECT_TRUE(fs::is_directory(mDownloads + "\\Tree\\Empty"));
    EXPECT_EQ(mFiles->GetHeaders().back().kind, kXferKind_Folder);

    // one file whole, one partial, one missing: skipped, resumed, sent
    const std::string b = ReadFileBytes(mRoot + "\\Tree\\Sub\\b.bin");
    fs::remove(mDownloads + "\\Tree\\Sub\\b.bin");
    // The first 60000 of 150000 bytes under the partial name; the complete file was removed above,
    // so this item has to be resumed. a.txt stays as it is and stands for the item already whole.
    WriteFileBytes(mDownloads + "\\Tree\\Sub\\b.bin.qpf", b.substr(0, 60000));
    fs::remove(mDownloads + "\\Tree\\Sub\\Deeper\\c.bin");
    // The same target again, now with resuming on, so existing items are compared with what the
    // server offers.
    new CMyDownloadFldrTask(nullptr, 0, PS(P("Tree")), target, true, false, true, nullptr);
    ASSERT_TRUE(RunTask<CMyDownloadFldrTask>());
    EXPECT_EQ(ReadFileBytes(mDownloads + "\\Tree\\Sub\\b.bin"), b);
    EXPECT_EQ(ReadFileBytes(mDownloads + "\\Tree\\Sub\\Deeper\\c.bin"), ReadFileBytes(mRoot + "\\Tree\\Sub\\Deeper\\c.bin"));
    // The offset in the folder transfer is the size of the partial file, as for a single file.
    EXPECT_EQ(mFiles->GetResumeOffsets().back(), 60000u);
    EXPECT_FALSE(fs::exists(mDownloads + "\\Tree\\Sub\\b.bin.qpf"));
}

TEST_F(FileTasks, AFolderItemCountAbove65535IsKept)
{
    SFakeFolderItem item;
    item.isFolder = true;
    item.header = FakeItemHeader(true, FakePathData({"x"}));
    // The same header 65536 times. The items need not make sense as a tree, since the transfer is
    // held and only the announced count is of interest.
    mFiles->SetFolderItems(std::vector<SFakeFolderItem>(65536, item));
    SFakeSendScript script;
    script.hold = true;
    mFiles->SetSendScript(script);
    StFileSysRef target(RefTo(mDownloads + "\\Many"));
    CMyDownloadFldrTask* task = new CMyDownloadFldrTask(nullptr, 0, PS(P("Many")), target, false, false, true, nullptr);
    ASSERT_TRUE(RunLoopUntil([&] { return task->GetStage() >= 3; }));
    // One more than 16 bits can hold: kept in a Uint16, the count would become 0.
    EXPECT_EQ(task->GetTotalItems(), 65536u);
    delete task;
}

// Hostile names and item paths end the folder download with a message, or land inside the
// folder under a harmless name; nothing is written anywhere else.
TEST_F(FileTasks, HostileItemsNeverLeaveTheDownloadFolder)
{
    // Serves as part of the file names and as the content of each file, so a stray can be
    // recognised by its name outside the folder and the item by its bytes inside.
    const std::string marker = "qvhostile";
    // Builds an item whose header is well formed and whose names alone are hostile.
    auto file = [&](std::vector<std::string> inNames) {
        SFakeFolderItem item;
        item.header = FakeItemHeader(false, FakePathData(inNames));
        item.stream = flattened::Stream("x", marker);
        return item;
    };
    // Takes the header bytes as they are, for lengths and counts that FakePathData would not
    // produce.
    auto raw = [&](const std::string& inHeader) {
        SFakeFolderItem item;
        item.header = inHeader;
        item.stream = flattened::Stream("x", marker);
        return item;
    };
    struct SCase {
        const char* what;
        SFakeFolderItem item;
    };
    const std::string longName(255, 'L');
    // The list mixes names that climb out of the folder, absolute paths, device names of Windows
    // and broken headers. In the last one, the count word at offset 4, after the length and type
    // words, is changed to 7 although one name follows.
    const SCase cases[] = {
        {"dot dot", file({"..", marker + "1"})},
        {"dot dot alone", file({".."})},
        {"backslashes", file({"..\\..\\" + marker + "2"})},
        {"slashes", file({"../../" + marker + "3"})},
        {"a drive", file({"C:\\" + marker + "4"})},
        {"a share", file({"\\\\host\\share\\" + marker + "5"})},
        {"a device", file({"CON"})},
        {"a device with an ending", file({"NUL.txt"})},
        {"a port device", file({"COM1"})},
        {"a 255-byte name", file({longName})},
        {"300 bytes over two levels", file({"..", longName.substr(0, 44)})},
        {"an empty name", file({""})},
        {"header length 0", raw(std::string("\0\0", 2))},
        {"header shorter than its path", raw(std::string("\0\x08\0\0\0\x01\0\0\x20", 9) + "abc")},
        {"a count beyond its names", raw(FakeItemHeader(false, FakePathData({"a"})).replace(4, 2, std::string("\0\x07", 2)))},
    };
    // where an escape from the download folder would land: the drive's top, and every folder
    // around the test's own (two levels above the temporary folder, all the way down)
    auto strays = [&] {
        std::vector<std::string> found;
        std::error_code ec;
        auto look = [&](const fs::path& inPath) {
            const std::string path = inPath.string();
            // Keeps a path that contains the marker unless it lies under the download folder or
            // the server's root, the two places where such files belong.
            if (path.find(marker) != std::string::npos && path.find(mDownloads) != 0 && path.find(mRoot) != 0)
                found.push_back(path);
        };
        const fs::path temp = fs::temp_directory_path();
        // These folders are read one level deep, because walking the whole drive would take too
        // long; the temporary folder is walked in full below.
        for (const fs::path& top : {fs::path("C:\\"), fs::path("C:\\windows"), temp.parent_path(),
                                    temp.parent_path().parent_path()})
            for (auto& e : fs::directory_iterator(top, fs::directory_options::skip_permission_denied, ec))
                look(e.path());
        // Other programs use this folder too, so entries can vanish or be locked during the walk.
        // Errors go into the code instead of being thrown, and end the walk.
        for (auto it = fs::recursive_directory_iterator(temp, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            look(it->path());
        }
        return found;
    };
    // Compared with the state afterwards, so files that were lying there before do not count
    // against this run.
    const auto before = strays();
    int n = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each case, H0, H1 and so on, so that a file found inside can
        // only come from this case.
        const std::string folder = "H" + std::to_string(n++);
        mFiles->SetFolderItems({c.item});
        // The message can come as a modal box or as a transfer failure, so the box count is noted
        // and the list cleared before the task starts.
        const int boxesBefore = ErrorBoxes();
        ShownBoxes().clear();
        StFileSysRef target(RefTo(mDownloads + "\\" + folder));
        new CMyDownloadFldrTask(nullptr, 0, PS(P(folder)), target, false, false, true, nullptr);
        ASSERT_TRUE(RunTask<CMyDownloadFldrTask>());
        // ended with a message, or the item is inside the folder
        bool inside = false;
        // The target folder may not exist if the item was refused early; with the error code, the
        // walk is then simply empty.
        std::error_code ec;
        for (auto& e : fs::recursive_directory_iterator(mDownloads + "\\" + folder, ec))
            inside = inside || (e.is_regular_file() && ReadFileBytes(e.path().string()) == marker);
        // Either outcome is accepted, but a silent end without the file is not: the user must
        // learn that something was left out.
        EXPECT_TRUE(inside || ErrorBoxes() > boxesBefore || TransferFailed());
    }
    // Checked once after all cases, so a failure here does not tell which item caused it.
    EXPECT_EQ(strays(), before);
}

// --- uploads

TEST_F(FileTasks, AFileGoesUpWholeAndACutOneResumes)
{
    const std::string data = RandomBytes(400000, 12);
    const std::string local = LocalFolderPath() + "up.bin";
    WriteFileBytes(local, data);
    StFileSysRef file(RefTo(local));
    new CMyUploadFileTask(nullptr, 0, file, false, false);
    ASSERT_TRUE(RunTask<CMyUploadFileTask>());
    EXPECT_EQ(ReadFileBytes(mRoot + "\\up.bin"), data);
    const auto header = mFiles->GetHeaders().back();
    EXPECT_EQ(header.kind, kXferKind_File);
    // The upload announces the length of the whole stream, which includes the heads and the INFO
    // fork around the data.
    EXPECT_GT(header.dataSize, data.size()) << "the flattened size";

    // the server holds a part; the resumed upload sends the rest
    fs::remove(mRoot + "\\up.bin");
    // The fake server keeps an unfinished upload under the ending .part. The complete file was
    // removed first, so only these 123456 bytes are there to go on from.
    WriteFileBytes(mRoot + "\\up.bin.part", data.substr(0, 123456));
    new CMyUploadFileTask(nullptr, 0, file, true, false);
    ASSERT_TRUE(RunTask<CMyUploadFileTask>());
    EXPECT_EQ(ReadFileBytes(mRoot + "\\up.bin"), data);
    // The rest is 400000 - 123456 = 276544 bytes; 200 more are allowed for the heads. Sending the
    // file from the start again would go well over that.
    EXPECT_LT(mFiles->GetHeaders().back().dataSize, data.size() - 123456 + 200);
}

TEST_F(FileTasks, AFolderGoesUpWithItsTreeAndAnEmptyOneNeedsNoTransfer)
{
    const std::string local = LocalFolderPath() + "Up";
    fs::create_directories(local + "\\In\\Deep");
    fs::create_directories(local + "\\Nothing");
    WriteFileBytes(local + "\\top.txt", "top");
    WriteFileBytes(local + "\\In\\mid.bin", RandomBytes(250000, 13));
    WriteFileBytes(local + "\\In\\Deep\\low.bin", RandomBytes(10, 14));
    StFileSysRef folder(RefTo(local));
    CMyUploadFldrTask* task = new CMyUploadFldrTask(nullptr, 0, folder, false, false);
    // Three folders and three files; the uploaded folder itself is not counted. The number is
    // right before the loop has run, so the tree is walked when the task is created.
    EXPECT_EQ(task->GetTotalItems(), 6u);
    ASSERT_TRUE(RunTask<CMyUploadFldrTask>());
    for (const char* f : {"top.txt", "In\\mid.bin", "In\\Deep\\low.bin"})
        EXPECT_EQ(ReadFileBytes(mRoot + "\\Up\\" + f), ReadFileBytes(local + "\\" + f)) << f;
    EXPECT_TRUE(fs::is_directory(mRoot + "\\Up\\Nothing"));
    // The whole tree counts as one completed transfer, not one for each file.
    EXPECT_EQ(mFiles->GetCompletedCount(), 1u);

    // Noted before the empty folder goes up, to show that it opens no further transfer connection.
    // Its creation is a plain request.
    const size_t headers = mFiles->GetHeaders().size();
    const std::string empty = LocalFolderPath() + "Empty";
    fs::create_directories(empty);
    StFileSysRef none(RefTo(empty));
    new CMyUploadFldrTask(nullptr, 0, none, false, false);
    ASSERT_TRUE(RunTask<CMyUploadFldrTask>());
    EXPECT_EQ(mFiles->GetHeaders().size(), headers) << "no transfer connection";
}

// Folders whose shortcuts lead into each other, and one to the walked folder itself: every
// folder is walked once, and the walk ends.
TEST_F(FileTasks, TheWalkerTakesEachFolderOnceWhateverShortcutsLeadBack)
{
    const std::string local = LocalFolderPath() + "Loop";
    fs::create_directories(local + "\\A");
    fs::create_directories(local + "\\B");
    WriteFileBytes(local + "\\A\\a.txt", "a");
    WriteFileBytes(local + "\\B\\b.txt", "b");
    ASSERT_TRUE(MakeShortcut(local + "\\A\\to B.lnk", local + "\\B"));
    ASSERT_TRUE(MakeShortcut(local + "\\B\\to A.lnk", local + "\\A"));
    ASSERT_TRUE(MakeShortcut(local + "\\self.lnk", local));
    // Uses the walker directly, without a task or the server, since only the order and number of
    // its items matter here.
    CMyDLFldr walker(RefTo(local), nullptr);
    // the folder, A, B (once, through A or on its own), a.txt and b.txt
    EXPECT_EQ(walker.GetTotalItems(), 5u);
    // Counted while walking and compared with the total announced beforehand; if the two differed,
    // a transfer would end early or wait for an item that does not come.
    Uint32 items = 0;
    for (;; items++) {
        Uint8 buf[1024];
        // Starts at the end of the buffer: the path is written from back to front, from the item
        // up to the top folder. The call moves start back to the first byte and reduces room by
        // what it used.
        Uint8* start = buf + sizeof(buf);
        Int16 room = Int16(sizeof(buf));
        Uint16 levels = 0;
        bool isFolder = false;
        // More than 50 items means the walk goes round in circles. The loop then stops, and the
        // check of the count fails instead of the test hanging.
        if (!walker.GetNextItem(start, room, levels, isFolder) || items > 50)
            break;
        // A negative value would mean that the path was written past the front of the buffer.
        ASSERT_GE(room, 0);
        // Each name is two zero bytes, a length byte and the characters, so the first name's
        // length is at index 2 and its text begins at 3.
        EXPECT_EQ(ReadBE16(start + 0), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(start) + 3, start[2]), "Loop") << "every path starts with the folder";
    }
    EXPECT_EQ(items, 5u);
}

// --- windows the tasks open

TEST_F(FileTasks, AViewedTextReachesItsViewerAndAnEmptyFileOnlyABox)
{
    ServerFile("notes.txt", "line one\rline two\r");
    // The last argument asks for a new viewer window; the second view further down passes false.
    new CMyViewFileTask(nullptr, 0, PS(P("notes.txt")), 'TEXT', false, true);
    ASSERT_TRUE(RunTask<CMyViewFileTask>());
    ASSERT_EQ(mApp->mViewWinList.mCount, 1u);
    auto* viewer = dynamic_cast<CMyViewTextImageWin*>(mApp->mViewWinList.GetItem(1));
    ASSERT_NE(viewer, nullptr);
    // The task has let go of the viewer, which is what makes the window free for another file.
    EXPECT_TRUE(viewer->IsEndViewFileTask());
    ASSERT_NE(viewer->mTextView, nullptr);
    // The size is asked first and the string made that long, because GetText writes straight into
    // it.
    std::string text(UEditText::GetTextSize(viewer->mTextView->mText), '\0');
    UEditText::GetText(viewer->mTextView->mText, text.data(), Uint32(text.size()));
    // Two lines of nine bytes each, with their carriage returns. Only the beginning is compared,
    // so text added by the viewer after it does not matter.
    EXPECT_EQ(text.substr(0, 18), "line one\rline two\r");
    const auto request = Server().GetReceived().back();
    EXPECT_EQ(FakeFieldData(request.fields, kFieldTransferOptions), std::string("\0\2", 2));

    // a second view without a new window reuses the viewer that has no task
    new CMyViewFileTask(nullptr, 0, PS(P("notes.txt")), 'TEXT', false, false);
    ASSERT_TRUE(RunTask<CMyViewFileTask>());
    // Still one window: the viewer was reused, not joined by a second.
    EXPECT_EQ(mApp->mViewWinList.mCount, 1u);

    ServerFile("empty.txt", "");
    // Noted so that the empty file can be shown to end at the reply, before a transfer connection
    // is made.
    const size_t headers = mFiles->GetHeaders().size();
    new CMyViewFileTask(nullptr, 0, PS(P("empty.txt")), 'TEXT', false, true);
    ASSERT_TRUE(RunTask<CMyViewFileTask>());
    // The box can come up after the task has ended, so it is waited for.
    ASSERT_TRUE(RunLoopUntil([] { return !ShownBoxes().empty(); }));
    EXPECT_EQ(ShownBoxes().back(), "empty.txt is empty");
    EXPECT_EQ(mFiles->GetHeaders().size(), headers) << "no transfer connection";
    // viewers outlive the connection: they go with the application
    while (CWindow* win = mApp->mViewWinList.GetItem(1))
        delete win;
}

TEST_F(FileTasks, FileInformationOpensItsWindowWithTheFolderIcon)
{
    fs::create_directories(mRoot + "\\My Uploads");
    new CMyGetFileInfoTask(nullptr, 0, PS(P("My Uploads")));
    ASSERT_TRUE(RunTask<CMyGetFileInfoTask>());
    CMyFileInfoWin* found = nullptr;
    // The task hands out no pointer to its window, so the global list is searched, counting from
    // 1.
    for (Uint32 i = 1; i <= gWindowList.mCount; i++)
        if (auto* win = dynamic_cast<CMyFileInfoWin*>(gWindowList.GetItem(i)))
            found = win;
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->mIsFolder);
    // The name is kept with its length in the first byte, so the text starts one byte later.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(found->mOrigName) + 1, found->mOrigName[0]), "My Uploads");
    // The information window stays open after its task has gone, so the test deletes it.
    delete found;
}
