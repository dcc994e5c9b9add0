// The file commands: refusals by privilege, the boxes that confirm and offer resuming, the
// dialogs, what each command sends, moves refused into themselves, opening folders and
// parents, and the partial-upload check that waits for a listing.
#include "AppFixture.h"

#include "FakeFiles.h"

#include "CMyFileExplWin.h"
#include "CMyFileInfoWin.h"
#include "CMyFileListWin.h"
#include "CMyFileTreeWin.h"
#include "CMyViewTextImageWin.h"
#include "CTextView.h"
#include "QuorvelCommands.h"
#include "QuorvelFileTasks.h"
#include "UDragAndDrop.h"
#include "UFieldData.h"
#include "UFileSys.h"
#include "UMemory.h"
#include "UWindow.h"

#include <cstring>
#include <filesystem>

namespace {

// Returns the two bytes of the value with the high one first, the order the client's fields are
// written in here: 11 becomes 00 0B. Both casts to char are needed, since the braces build the
// string from characters and would refuse a narrowing conversion.
std::string BE16(Uint16 inValue)
{
    return {char(inValue >> 8), char(inValue & 0xFF)};
}

// Writes the upper half first, then the lower one; the cast to Uint16 drops the upper bits for the
// second half, so 0x01020304 gives 01 02 03 04.
std::string BE32(Uint32 inValue)
{
    return BE16(Uint16(inValue >> 16)) + BE16(Uint16(inValue));
}

// Builds one row of a listing as the server sends it: type, creator and size, then four and two
// zero bytes, then the length of the name and the name itself. The fixed part is 20 bytes, so the
// entry for "notes.txt" has 29. The name carries no ending zero; its length word alone tells where
// it stops.
std::string Entry(Uint32 inType, Uint32 inCreator, Uint32 inSize, const std::string& inName)
{
    return BE32(inType) + BE32(inCreator) + BE32(inSize) + BE32(0) + BE16(0) + BE16(Uint16(inName.size())) + inName;
}

// Builds a folder path in the protocol's form: a count word, then for each name two zero bytes,
// one length byte and the characters. {"Public"} gives 2 + 2 + 1 + 6 = 11 bytes, the 11 passed
// along with kPublic.data() in the tests below. The length is a single byte, so a name must stay
// within 255 characters.
std::string PathOf(const std::vector<std::string>& inNames)
{
    std::string p = BE16(Uint16(inNames.size()));
    for (const std::string& n : inNames)
        p += std::string("\x00\x00", 2) + char(n.size()) + n;
    return p;
}

// Copies the path into a block of its own for a window to hold. An empty path gives null, the form
// in which the windows keep the top folder.
TPtrObj* NewPath(const std::string& inBytes)
{
    return inBytes.empty() ? nullptr : UMemory::New(inBytes.data(), Uint32(inBytes.size()));
}

// Turns a window's path into a string that can be compared; null gives the empty string, so a
// window at the top folder can be compared without reading through its pointer.
std::string Bytes(const void* inData, Uint32 inSize)
{
    return inData ? std::string(static_cast<const char*>(inData), inSize) : "";
}

// The folder most tests work in. Its 11 bytes are also written as a plain number in many calls, so
// a change of the name must change those too.
const std::string kPublic = PathOf({"Public"});

class FileCommands : public CMyAppTest {
protected:
    // Tests create their list windows with new and mostly leave them open. They are closed here
    // while the application and the rest of the fixture still exist, hence before the base class
    // tears down.
    void TearDown() override
    {
        mApp->DoCloseAllFileWindows();
        CMyAppTest::TearDown();
    }

    // Connected and agreed without a server: enough for what is refused before any request.
    void PretendConnected()
    {
        mApp->mIsConnected = true;
        mApp->mIsAgreed = true;
    }
    // Turns on one privilege in the client's own access bits and clears none, so grants add up
    // until the bits are wiped. The fake server is not told.
    void Grant(Uint32 inPriv) { UMyProtocol::SetPriv(mApp->mMyAccess, inPriv, true); }

    // A list window of the folder holding a file "notes.txt", a partial upload "big.zip.qpf"
    // and a folder "Music"; the row of inSelect is selected.
    CMyFileListWin* ListWin(const std::string& inPath, const char* inSelect = nullptr)
    {
        // The window gets its own copy of the path through NewPath; the caller may drop its string
        // afterwards. The window is found again through the application's list of file windows, so
        // callers need not delete it.
        auto* win = new CMyFileListWin(NewPath(inPath), Uint32(inPath.size()), 0);
        StFieldData fields;
        // Fills the window with the same entry fields a listing reply carries, so no request is
        // needed. Each four-letter code has its first letter in the high byte, which BE32 writes
        // first, so the bytes read in the order of the letters.
        for (const std::string& e : {Entry('TEXT', 'ttxt', 10, "notes.txt"), Entry('fldr', 0, 2, "Music"),
                                     Entry('QRft', 'QRLC', 5, "big.zip.qpf")})
            UFieldData::AddField(fields, kFieldFileListEntry, e.data(), Uint32(e.size()));
        win->SetContent(inPath.data(), Uint32(inPath.size()), fields, false);
        // The length-prefixed name is a temporary that lives until the end of this statement, long
        // enough for the call but not for a pointer kept after it.
        if (inSelect)
            win->FileList()->SelectNames(reinterpret_cast<const Uint8*>(P(inSelect).data()));
        return win;
    }

    // Runs the client until the server has received a request of the type since the count.
    std::vector<SFakeTransaction> AwaitSent(Uint16 inType, size_t inSince)
    {
        // Gives up after 250 turns of RunLoopFor(20) and then returns an empty vector, so callers
        // check the size before they use an element. It stops at the first match; a second request
        // of the same type sent later is not waited for.
        for (int i = 0; i < 250 && Sent(inType, inSince).empty(); i++)
            RunLoopFor(20);
        return Sent(inType, inSince);
    }
    // What the server received since the count, of one type.
    std::vector<SFakeTransaction> Sent(Uint16 inType, size_t inSince)
    {
        // The count taken before an action is also the index of the first request after it, which
        // is why the search can start right at inSince. Requests of other types in between are
        // skipped.
        std::vector<SFakeTransaction> found;
        // One copy is taken and searched, so requests that arrive during the loop do not change
        // what it walks over.
        const std::vector<SFakeTransaction> all = Server().GetReceived();
        for (size_t i = inSince; i < all.size(); i++)
            if (all[i].type == inType)
                found.push_back(all[i]);
        return found;
    }
};

// --- refusals

struct SRefusalRow {
    const char* what;
    Uint32 grant;       // a privilege that does not help; 0 none
    // Runs the command; the rows either use the window's selected row or pass name and path
    // themselves, so both ways into a command are covered.
    std::function<void(CMyApplication*, CMyFileListWin*)> act;
    const char* text;
};

// Runs each command without the privilege it needs and expects exactly one box with its text, no
// new task and no file dialog. Where a row grants a privilege, it is a neighbouring one: deleting
// a file is tried with the right to delete folders, and the other way round, which catches a
// command that tests the wrong bit.
TEST_F(FileCommands, RefusalsShowTheirTextAndStartNothing)
{
    PretendConnected();
    CMyFileListWin* win = ListWin(kPublic, "notes.txt");
    // A literal, so the pointer stays valid for all lambdas that capture it. The first byte is the
    // length, 9.
    const Uint8* name = reinterpret_cast<const Uint8*>("\x09" "notes.txt");
    const SRefusalRow rows[] = {
        {"view", kPrivUploadFiles,
         [&](CMyApplication* a, CMyFileListWin* w) { a->DoFileView(w, 0); }, "You are not allowed to view files."},
        {"download", 0, [&](CMyApplication* a, CMyFileListWin* w) { a->DoFileDownload(w, 0); },
         "You are not allowed to download files."},
        {"download at the top", 0,
         [&](CMyApplication* a, CMyFileListWin*) { a->DoFileDownload(name, nullptr, 0, 'TEXT', false, 0); },
         "You are not allowed to download this root folder."},
        {"upload", kPrivDownloadFiles, [&](CMyApplication* a, CMyFileListWin* w) { a->DoFileUpload(w, 0); },
         "You are not allowed to upload files."},
        {"delete a file", kPrivDeleteFolders, [&](CMyApplication* a, CMyFileListWin* w) { a->DoFileDelete(w); },
         "You are not allowed to delete files."},
        {"delete a folder", kPrivDeleteFiles,
         [&](CMyApplication* a, CMyFileListWin*) { a->DoFileDelete(PS(P("Music")), kPublic.data(), 11, true); },
         "You are not allowed to delete folders."},
        {"new folder", 0, [&](CMyApplication* a, CMyFileListWin* w) { a->DoFileNewFolder(w); },
         "You are not allowed to create folders."},
        {"alias", 0,
         [&](CMyApplication* a, CMyFileListWin*) {
             // The destination lives inside the lambda, so it exists while the call reads it. Alt
             // with Control turns the move into making an alias, which has a privilege of its own.
             const std::string dest = PathOf({"Other"});
             a->DoFileMove(mod_Alt | mod_Control, name, kPublic.data(), 11, dest.data(), Uint32(dest.size()));
         },
         "You are not allowed to make aliases."},
    };
    for (const SRefusalRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Wipes all access bits, so a grant from the row before cannot let this command through.
        std::memset(&mApp->mMyAccess, 0, sizeof(mApp->mMyAccess));
        if (row.grant)
            Grant(row.grant);
        ShownBoxes().clear();
        // The count is compared rather than expected to be zero: what matters is that this row
        // adds no task.
        const Uint32 tasks = mApp->mTaskList.mCount;
        row.act(mApp, win);
        // Stops here if no box came, because the next line reads the first element.
        ASSERT_EQ(ShownBoxes().size(), 1u);
        EXPECT_EQ(ShownBoxes()[0], row.text);
        EXPECT_EQ(mApp->mTaskList.mCount, tasks);
        // The dialogs are not cleared between rows, so one opened by an earlier row would make the
        // later rows fail as well.
        EXPECT_TRUE(FileDialogsSeen().empty()) << "no dialog before the privilege";
    }
}

TEST_F(FileCommands, SavingInformationNeedsTheCommentRightOfItsKind)
{
    PretendConnected();
    for (bool folder : {true, false}) {
        // The flag decides whether the window stands for a folder or a file, and with it which of
        // the two comment privileges the save must ask for.
        auto* info = new CMyFileInfoWin(folder);
        info->SetInfo(PS(P("item")), PS(P("")), PS(P("x")), 401);
        ShownBoxes().clear();
        mApp->DoFileSaveInfo(info);
        ASSERT_EQ(ShownBoxes().size(), 1u);
        EXPECT_EQ(ShownBoxes()[0], folder ? "You are not allowed set comments for folders."
                                          : "You are not allowed set comments for files.");
        // A refused save leaves the window open, so the test deletes it. After a save that goes
        // through, the command itself deletes the window, as a later test relies on.
        delete info;
    }
}

TEST_F(FileCommands, DroppedFilesRefusedAreForgotten)
{
    PretendConnected();
    CMyFileListWin* win = ListWin(kPublic);
    const std::string local = LocalFolderPath() + "dropped.txt";
    WriteFileBytes(local, "data");
    // Puts the file into the list a drop fills, without a real drag. The file has to exist on disk
    // first, as a dropped one would.
    win->FileList()->mUploadList.AddItem(UFileSys::_FSNewRefFromWinPath(local.data(), Uint32(local.size())));
    mApp->DoFileUploadFromDrop(win, false);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0], "You are not allowed to upload files.");
    // The list belongs to the window's file view and outlives the command; entries left in it
    // after a refusal would still be there when the next drop adds its own.
    EXPECT_EQ(win->FileList()->mUploadList.mCount, 0u);
}

TEST_F(FileCommands, NothingHappensUntilConnectedAndAgreed)
{
    CMyFileListWin* win = ListWin(kPublic, "notes.txt");
    // Only half of the state is set, so a command that checks the connection alone would go on.
    mApp->mIsConnected = true;    // not agreed yet
    for (Uint32 cmd : {kCmdView, kCmdDownload, kCmdUpload, kCmdDelete, kCmdGetInfo, kCmdNewFolder}) {
        // Zeroed apart from the command number, so the commands see no modifier keys or other
        // data.
        SHitMsgData hit = {};
        hit.id = cmd;
        mApp->WindowHit(win, hit);
    }
    // No privilege is granted here either. A command that got past the check would therefore show
    // its refusal, so the missing boxes prove that the connection state is asked first.
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_TRUE(FileDialogsSeen().empty());
    EXPECT_EQ(mApp->mTaskList.mCount, 0u);
}

// --- viewing

TEST_F(FileCommands, ViewingDecidesTheKindAndRaisesAViewerAlreadyShowingTheFile)
{
    PretendConnected();
    // Viewing goes by the download privilege; without this grant both calls would end at the
    // refusal and say nothing about the type or the open viewer.
    Grant(kPrivDownloadFiles);
    // The type code decides, not the ending of the name: 'SIT!' is none that can be shown, so a
    // box comes up and no task starts.
    mApp->DoFileView(PS(P("archive.sit")), kPublic.data(), 11, 'SIT!', 0);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0], "Viewing is not implementeted for files of this type.");
    EXPECT_EQ(mApp->mTaskList.mCount, 0u);

    auto* viewer = new CMyViewTextImageWin;
    // Gives the viewer the same path and name that the next call asks for; these are what it can
    // be recognised by. No task is attached to it.
    viewer->SetViewTextImageWin(nullptr, kPublic.data(), 11, PS(P("notes.txt")), 'TEXT', 4, true);
    ShownBoxes().clear();
    mApp->DoFileView(PS(P("notes.txt")), kPublic.data(), 11, 'TEXT', 0);
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_EQ(mApp->mTaskList.mCount, 0u) << "the open viewer comes to the front instead";
    // The viewer is not a file window, so the fixture's closing of file windows is not relied on
    // for it.
    delete viewer;
}

// --- opening folders and parents

TEST_F(FileCommands, OpeningAFolderReusesTheWindowOrOpensAnotherByAltAndTheOption)
{
    ASSERT_TRUE(LogIn());    // the windows list what they show
    CMyFileListWin* win = ListWin(kPublic, "Music");
    const std::string music = PathOf({"Public", "Music"});
    // GetTitle fills the buffer and returns the length. Both arguments are evaluated before the
    // string is built, so it reads the filled buffer.
    auto title = [](CWindow* inWin) {
        char text[64];
        return std::string(text, UWindow::GetTitle(inWin->mWindow, text, sizeof(text)));
    };
    // With the option off and no modifier key, a double click moves the window itself to the
    // folder; Alt opens a second one.
    mApp->mOptions.bBrowseFolders = false;
    mApp->DoFileDoubleClick(win, 0, false);
    EXPECT_EQ(mApp->mFileWinList.mCount, 1u);
    EXPECT_EQ(Bytes(win->mPathData, win->mPathSize), music) << "no Alt, not browsing: the window goes along";
    EXPECT_EQ(title(win), "Music");

    // Takes the last name off the path: Public and Music become Public alone, and the title
    // follows the last name left.
    mApp->DoFileOpenParent(win, 0);
    EXPECT_EQ(Bytes(win->mPathData, win->mPathSize), kPublic);
    EXPECT_EQ(title(win), "Public");

    // The first window has moved on to other listings. A new one has the Music row selected again,
    // which the double click needs.
    delete win;
    win = ListWin(kPublic, "Music");
    mApp->DoFileDoubleClick(win, mod_Alt, false);
    ASSERT_EQ(mApp->mFileWinList.mCount, 2u) << "Alt opens a new window";
    // Looks the new window up by its path, which also shows that it was registered under the
    // folder it displays.
    CMyItemsWin* opened = mApp->GetFolderWinByPath(music.data(), Uint32(music.size()), 0);
    ASSERT_NE(opened, nullptr);
    // The cast brings both pointers to the same base class, so they compare as the same kind of
    // object.
    EXPECT_NE(opened, static_cast<CMyItemsWin*>(win));
    EXPECT_EQ(title(opened), "Music");

    // the same folder again only raises its window
    mApp->DoFileDoubleClick(win, mod_Alt, false);
    EXPECT_EQ(mApp->mFileWinList.mCount, 2u);

    // the top folder's parent: the window drops its path and shows "Files"
    mApp->DoFileOpenParent(win, 0);
    // The top folder has no name and no path bytes; null here has to match what NewPath gives for
    // an empty path.
    EXPECT_EQ(win->mPathData, nullptr);
    EXPECT_EQ(title(win), "Files");
    // each folder shown is listed: Music, Public again, then the top
    for (int i = 0; i < 250 && Sent(kTranGetFileList, 0).size() < 3; i++)
        RunLoopFor(20);
    EXPECT_GE(Sent(kTranGetFileList, 0).size(), 3u) << "each folder shown is listed";
}

TEST_F(FileCommands, TheTearDownClosesFileAndInformationWindows)
{
    ListWin(kPublic);
    // The windows are not kept in variables: the application and the global window list hold them,
    // and closing must find them there. This one shows the top folder, hence null and zero.
    new CMyFileTreeWin(nullptr, 0, 0);
    EXPECT_TRUE(mApp->DoCloseWindow(new CMyFileInfoWin(true))) << "an information window closes";
    new CMyFileInfoWin(false);
    mApp->CloseFileWindows();
    EXPECT_EQ(mApp->mFileWinList.mCount, 0u);
    // The list counts from 1. An information window is not in the list of file windows, so the
    // whole window list is searched for one left over.
    for (Uint32 i = 1; i <= gWindowList.mCount; i++)
        EXPECT_EQ(dynamic_cast<CMyFileInfoWin*>(gWindowList.GetItem(i)), nullptr);
}

// --- moves

TEST_F(FileCommands, MovesIntoTheirOwnFolderOrBelowThemselvesDoNothing)
{
    PretendConnected();
    // Kept in a variable because the pointer on the next line leads into it and is used in each
    // round of the loop.
    const std::string music = P("Music");
    const Uint8* name = PS(music);
    const std::string inside = PathOf({"Public", "Music", "Live"});
    // Claims five names but holds one: 00 05, then 00 00 01 and the letter P. The length is given
    // because the bytes contain zeros.
    const std::string badPath("\x00\x05\x00\x00\x01P", 6);
    const struct {
        const char* what;
        std::string from, to;
    } rows[] = {{"same folder", kPublic, kPublic},
                {"into itself", kPublic, PathOf({"Public", "Music"})},
                {"below itself", kPublic, inside},
                {"a malformed source", badPath, kPublic},
                {"a malformed destination", kPublic, badPath}};
    for (auto& r : rows) {
        mApp->DoFileMove(0, name, r.from.data(), Uint32(r.from.size()), r.to.data(), Uint32(r.to.size()));
        EXPECT_EQ(mApp->mTaskList.mCount, 0u) << r.what;
    }
    // These moves end silently: a malformed path or a drop onto the same place brings up no
    // message.
    EXPECT_TRUE(ShownBoxes().empty());
}

// --- with the server

TEST_F(FileCommands, ADeleteAsksFirstAndSendsTheItemAndItsFolder)
{
    ASSERT_TRUE(LogIn());
    Grant(kPrivDeleteFiles);
    CMyFileListWin* win = ListWin(kPublic, "notes.txt");
    // Taken before the first attempt, so the search further down covers both calls to the delete
    // command.
    const size_t before = Server().GetReceivedCount();
    // Answers the box with its second button, so this attempt must send nothing.
    BoxAnswer() = 2;
    mApp->DoFileDelete(win);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    // The quotation marks are the single bytes D2 and D3, the curly quotes of the Mac Roman
    // character set.
    EXPECT_EQ(ShownBoxes()[0], "Delete the file \xD2notes.txt\xD3 from the server? This cannot be undone.");
    BoxAnswer() = 1;
    mApp->DoFileDelete(win);
    const std::vector<SFakeTransaction> sent = AwaitSent(kTranDeleteFile, before);
    // One request for two attempts: the declined box sent none and the confirmed one sent exactly
    // one.
    ASSERT_EQ(sent.size(), 1u) << "only the first button deletes";
    EXPECT_EQ(FakeFieldData(sent[0].fields, kFieldFileName), "notes.txt");
    EXPECT_EQ(FakeFieldData(sent[0].fields, kFieldFilePath), kPublic);
}

TEST_F(FileCommands, AMoveSendsTheItemsFolderAndTheDestination)
{
    ASSERT_TRUE(LogIn());
    const std::string dest = PathOf({"Other"});
    const size_t before = Server().GetReceivedCount();
    // No modifier key, so this is a plain move. Source folder and destination are separate fields,
    // and mixing them up would show in the two checks below.
    mApp->DoFileMove(0, PS(P("notes.txt")), kPublic.data(), 11, dest.data(), Uint32(dest.size()));
    const std::vector<SFakeTransaction> sent = AwaitSent(kTranMoveFile, before);
    ASSERT_EQ(sent.size(), 1u) << ::testing::PrintToString(Server().GetReceivedTypes());
    EXPECT_EQ(FakeFieldData(sent[0].fields, kFieldFilePath), kPublic);
    EXPECT_EQ(FakeFieldData(sent[0].fields, kFieldFileNewPath), dest);
}

TEST_F(FileCommands, SavedInformationSendsOnlyWhatChangedAndAnEmptyCommentAsOneZero)
{
    ASSERT_TRUE(LogIn());
    Grant(kPrivCommentFiles);
    auto* info = new CMyFileInfoWin(false);
    info->mPathData = NewPath(kPublic);
    info->mPathSize = 11;
    // Ten bytes: the length byte and nine characters. The original name is kept apart from the
    // editable one, so that the server can be told which item is meant even after a rename.
    std::memcpy(info->mOrigName, "\x09" "notes.txt", 10);
    info->SetInfo(PS(P("notes.txt")), PS(P("old")), PS(P("x")), 404);
    // The comment goes from "old" to empty and is marked as changed, as after an edit by the user,
    // while the name stays equal to the original.
    info->mViews.commentText->SetText(nullptr, 0);
    info->mViews.commentText->SetHasChanged(true);
    const size_t before = Server().GetReceivedCount();
    mApp->DoFileSaveInfo(info);    // deletes the window
    const std::vector<SFakeTransaction> sent = AwaitSent(kTranSetFileInfo, before);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FakeFieldData(sent[0].fields, kFieldFileName), "notes.txt");
    // A single zero byte stands for the emptied comment, which keeps it apart from a request that
    // carries no comment at all.
    EXPECT_EQ(FakeFieldData(sent[0].fields, kFieldFileComment), std::string(1, '\0'));
    // Looks at the field numbers themselves, because an empty value alone would not prove that the
    // field is absent.
    for (const SFakeField& f : sent[0].fields)
        EXPECT_NE(f.id, kFieldFileNewName) << "the name was not changed";
}

TEST_F(FileCommands, ADownloadWhoseNameExistsAsksWhereAndAPartialOffersResuming)
{
    ASSERT_TRUE(LogIn());
    Grant(kPrivDownloadFiles);
    StFileSysRef folder(mApp->GetDownloadFolder());
    const std::string downloads = LocalFolderPath() + "Downloads\\";
    WriteFileBytes(downloads + "notes.txt", "old");
    const Uint32 tasks = mApp->mTaskList.mCount;
    // A complete file of that name is in the way, so the command asks for another place instead of
    // overwriting it. The dialog ends cancelled in this test, so no task is added.
    mApp->DoFileDownload(PS(P("notes.txt")), kPublic.data(), 11, 'TEXT', false, 0);
    ASSERT_EQ(FileDialogsSeen().size(), 1u);
    EXPECT_EQ(FileDialogsSeen()[0].prompt, "Save File As:");
    EXPECT_EQ(mApp->mTaskList.mCount, tasks) << "cancelled";

    WriteFileBytes(downloads + "song.mp3.qpf", "part");
    // The third answer neither resumes nor replaces: no task starts and the partial file keeps its
    // bytes.
    BoxAnswer() = 3;
    mApp->DoFileDownload(PS(P("song.mp3")), kPublic.data(), 11, 'MP3 ', false, 0);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_NE(ShownBoxes()[0].find("song.mp3"), std::string::npos);
    EXPECT_EQ(mApp->mTaskList.mCount, tasks);
    EXPECT_EQ(ReadFileBytes(downloads + "song.mp3.qpf"), "part");

    BoxAnswer() = 2;    // Replace: the partial goes, a new download starts
    const size_t before = Server().GetReceivedCount();
    mApp->DoFileDownload(PS(P("song.mp3")), kPublic.data(), 11, 'MP3 ', false, 0);
    // Read right after the command, so the old partial must already be out of the way by the time
    // it returns.
    EXPECT_NE(ReadFileBytes(downloads + "song.mp3.qpf"), "part");
    EXPECT_EQ(AwaitSent(kTranDownloadFile, before).size(), 1u);
}

TEST_F(FileCommands, ThePartialUploadCheckEndsWhenTheConnectionDrops)
{
    // The handler closes the connection instead of replying, so the listing that the check waits
    // for cannot come.
    Server().On(kTranGetFileList, [](CFakeConnection& inConn, const SFakeTransaction&) { inConn.Close(); });
    ASSERT_TRUE(LogIn());
    CMyFileListWin* win = ListWin(kPublic);
    // A folder other than the one the window shows, so the rows in the window cannot answer the
    // question and a request is needed.
    const std::string other = PathOf({"Elsewhere"});
    // The wait must notice the lost connection and return false; if it waited for the reply alone,
    // this call would not return.
    EXPECT_FALSE(win->HasPartialFile(PS(P("big.zip")), other.data(), Uint32(other.size()), false));
    EXPECT_FALSE(mApp->mIsConnected);
}

TEST_F(FileCommands, ThePartialUploadCheckReadsTheListingItWaitedFor)
{
    Server().On(kTranGetFileList, [](CFakeConnection& inConn, const SFakeTransaction& inRequest) {
        inConn.Reply(inRequest, {SFakeField{kFieldFileListEntry, Entry('QRft', 'QRLC', 5, "big.zip.qpf")}});
    });
    ASSERT_TRUE(LogIn());
    // This window is given no content, unlike those from ListWin, so the answer has to come from
    // the reply.
    auto* win = new CMyFileListWin(NewPath(kPublic), 11, 0);
    // Asked for "big.zip", it must find the entry "big.zip.qpf": the ending is added to the wanted
    // name before comparing.
    EXPECT_TRUE(win->HasPartialFile(PS(P("big.zip")), kPublic.data(), 11, false));
    EXPECT_FALSE(win->HasPartialFile(PS(P("other.zip")), kPublic.data(), 11, false));
}

// --- the promised file of a drag out

TEST_F(FileCommands, APromisedFileIsDownloadedIntoTheDropFolderOnce)
{
    const std::string root = LocalFolderPath() + "served";
    std::filesystem::create_directories(root);
    WriteFileBytes(root + "\\promised.txt", "promised bytes");
    // Serves files from the folder through the fake server; it is set up before the log-in so that
    // its handlers are in place for the first request.
    CFakeFileServer files(Server(), root);
    ASSERT_TRUE(LogIn());
    char temp[260];
    std::string dropFolder(temp, UFileSys::GetTempPathA(temp, sizeof(temp)));
    if (dropFolder.back() != '\\')
        dropFolder += '\\';
    // The drop folder is the system's temporary folder, which outlives the test. A file left by an
    // earlier run would be taken as already complete, and nothing would be downloaded.
    std::remove((dropFolder + "promised.txt").c_str());
    std::remove((dropFolder + "promised.txt.qpf").c_str());

    TDragObj* drag = UDragAndDrop::New();
    SMyPromisedItem item = {};
    // Thirteen bytes: the length byte 12 and the name. The rest of the item stays zero, so it has
    // no path and means a file at the top.
    std::memcpy(item.name, "\x0C" "promised.txt", 13);
    bool done = false;
    // The flag is passed by reference and is set later, while the loop below runs. It must
    // therefore stay alive until the download has ended.
    CMyFileWin::DownloadDragSendProc(drag, 1, 0, &item, done);
    for (int i = 0; i < 250 && !done; i++)
        RunLoopFor(20);
    EXPECT_TRUE(done) << "the download ended and released the drop";
    EXPECT_EQ(ReadFileBytes(dropFolder + "promised.txt"), "promised bytes");

    // a second drop takes the complete file as it is
    const size_t sent = Server().GetReceivedCount();
    done = false;
    CMyFileWin::DownloadDragSendProc(drag, 1, 0, &item, done);
    // Checked without running the loop: the file is already there, so the drop is released within
    // the call.
    EXPECT_TRUE(done);
    // Gives a request sent by mistake time to arrive before the counts are compared.
    RunLoopFor(100);
    EXPECT_EQ(Server().GetReceivedCount(), sent);

    // not connected: nothing starts, the drop is released at once
    mApp->DoDisconnect();
    // With the complete file gone, the drop cannot be satisfied from disk, so the missing
    // connection is what decides.
    std::remove((dropFolder + "promised.txt").c_str());
    done = false;
    CMyFileWin::DownloadDragSendProc(drag, 1, 0, &item, done);
    EXPECT_TRUE(done);
    EXPECT_EQ(ReadFileBytes(dropFolder + "promised.txt"), "");
    UDragAndDrop::Dispose(drag);
}

} // namespace
