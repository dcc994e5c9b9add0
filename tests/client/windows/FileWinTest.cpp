// The file windows and their views: rows from listings, icons, sorting, searching, partial
// marks, the tree's paths, buttons by privilege, type-to-search, drops, and the information,
// new folder and viewer windows.
#include "ClientWindowKit.h"

#include "UDragAndDropOle(W).h"

#include "CButtonView.h"
#include "CMyFileExplWin.h"
#include "CMyFileInfoWin.h"
#include "CMyFileListWin.h"
#include "CMyFileTreeWin.h"
#include "CMyNewFolderWin.h"
#include "CMyViewTextImageWin.h"
#include "CImageView.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "QuorvelCommands.h"
#include "UDragAndDrop.h"
#include "UEditText.h"
#include "UFieldData.h"
#include "UMemory.h"

#include <fstream>
#include <iterator>

namespace {

// Numbers in listings and paths are stored high byte first, so 100 becomes the bytes 0x00 0x64.
std::string BE16(Uint16 inValue)
{
    return {char(inValue >> 8), char(inValue & 0xFF)};
}

std::string BE32(Uint32 inValue)
{
    return BE16(Uint16(inValue >> 16)) + BE16(Uint16(inValue));
}

// A listing entry as the server sends it; the declared name size may differ from the bytes.
std::string Entry(Uint32 inType, Uint32 inCreator, Uint32 inSize, const std::string& inName, int inDeclared = -1)
{
    // Twenty bytes come before the name: type, creator and size of four bytes each, six zero bytes
    // and the two-byte name length. A negative inDeclared takes the length from the name itself;
    // File("beta") is thus 24 bytes long.
    return BE32(inType) + BE32(inCreator) + BE32(inSize) + BE32(0) + BE16(0) +
           BE16(Uint16(inDeclared < 0 ? inName.size() : inDeclared)) + inName;
}

// For a folder the size field carries its item count. The creator stays 0, which matters: 'fldr'
// with a creator is treated as a file when selected or looked up.
std::string Folder(const std::string& inName, Uint32 inCount = 0)
{
    return Entry('fldr', 0, inCount, inName);
}

std::string File(const std::string& inName, Uint32 inType = 'TEXT', Uint32 inSize = 100)
{
    return Entry(inType, 'ttxt', inSize, inName);
}

void Fill(TFieldDataObj* ioFields, const std::vector<std::string>& inEntries)
{
    for (const std::string& e : inEntries)
        UFieldData::AddField(ioFields, kFieldFileListEntry, e.data(), Uint32(e.size()));
}

// Folder path data of the names, outermost first.
std::string PathOf(const std::vector<std::string>& inNames)
{
    // A two-byte level count, then for each level two zero bytes, a length byte and the name:
    // {"Public"} gives 11 bytes. The zero bytes need an explicit length, since a plain literal
    // would end at the first one.
    std::string p = BE16(Uint16(inNames.size()));
    for (const std::string& n : inNames)
        p += std::string("\x00\x00", 2) + char(n.size()) + n;
    return p;
}

// An empty path becomes null. The tests pass the block on to a window's constructor and do not
// dispose it themselves.
TPtrObj* NewPath(const std::string& inBytes)
{
    return inBytes.empty() ? nullptr : UMemory::New(inBytes.data(), Uint32(inBytes.size()));
}

std::string Name(const SMyFileItem* inRow)
{
    return std::string(reinterpret_cast<const char*>(inRow->name + 1), inRow->name[0]);
}

std::string Bytes(const void* inData, Uint32 inSize)
{
    return inData ? std::string(static_cast<const char*>(inData), inSize) : "";
}

class FileWins : public testing::Test {
protected:
    FileWins()
    {
        // A fixture is built for each test, but the resource file is to be loaded once per
        // process, so the static flag outlives the fixtures. mApp is a member and exists before
        // this body runs.
        static bool sLoaded = false;
        if (!sLoaded)
            mApp->LoadRezFile();
        sLoaded = true;
    }

    std::vector<std::string> ListNames(CMyFileListView* inList)
    {
        std::vector<std::string> names;
        for (Uint32 i = 1; i <= inList->GetItemCount(); i++)
            names.push_back(Name(inList->GetRow(i)));
        return names;
    }
    // Walks the rows that are on show; those inside a closed folder are passed over. Each name is
    // indented by one space for each level below the top, so a file inside Music reads "
    // song.mp3".
    std::vector<std::string> ShownTreeNames(CMyFileTreeView* inTree)
    {
        std::vector<std::string> names;
        SMyFileItem* row;
        Uint32 i = 0;
        while (inTree->GetNextVisibleTreeItem(row, i))
            names.push_back(std::string(inTree->GetTreeItemLevel(i) - 1, ' ') + Name(row));
        return names;
    }
    void Type(CWindow& ioWin, const char* inKeys)
    {
        // Sends each character straight to the window's KeyDown with the other key data left at
        // zero. A carriage return in the text is the Return key and ends a search.
        for (const char* p = inKeys; *p; p++) {
            SKeyMsgData key = {};
            key.keyChar = Uint8(*p);
            ioWin.KeyDown(key);
        }
    }

    StClientApp mApp;
    StHitRecorder mHits;
};

// --- rows

TEST_F(FileWins, ListingsBecomeSortedRowsWithTheirIconsAndCutNames)
{
    CMyFileListWin win(nullptr, 0, 0);
    StFieldData fields;
    const std::string longName(300, 'z');
    // Eleven entries go in and ten rows come out: the one of three bytes is too short to be an
    // entry and is dropped. The file name field added after them is of another kind and makes no
    // row.
    Fill(fields, {File("beta"), Folder("Drop Box for all", 3), File("alpha", 'JPEG'),
                  std::string("\0\0\0", 3), Entry('TEXT', 0, 1, longName), Folder("UPLOADS"),
                  Entry('fldr', 'odd ', 5, "odd folder"), File("short", 'TEXT', 1) + "", File("ab"), File("abc"),
                  File("ABD")});
    UFieldData::AddPString(fields, kFieldFileName, SPText("not an entry"));
    ASSERT_TRUE(win.FileList()->AddListFromFields(fields));
    // Case does not count in the order, and a name comes before the longer ones it begins: ab,
    // abc, ABD, alpha.
    EXPECT_EQ(ListNames(win.FileList()),
              (std::vector<std::string>{"ab", "abc", "ABD", "alpha", "beta", "Drop Box for all", "odd folder", "short",
                                        "UPLOADS", longName.substr(0, 255)}));
    CMyFileListView* list = win.FileList();
    // Ten rows of 19 and one more pixel: 191.
    EXPECT_EQ(list->GetFullHeight(), 10u * 19 + 1);
    struct {
        const char* name;
        Int16 icon;
    } icons[] = {{"alpha", 406}, {"beta", 404}, {"Drop Box for all", 421}, {"UPLOADS", 421}, {"odd folder", 401}};
    for (auto& c : icons) {
        for (Uint32 i = 1; i <= list->GetItemCount(); i++) {
            if (Name(list->GetRow(i)) == c.name) {
                EXPECT_EQ(UIcon::GetID(list->GetRow(i)->icon), c.icon) << c.name;
            }
        }
    }

    StFieldData none;
    UFieldData::AddPString(none, kFieldFileName, SPText("x"));
    list->DeleteAll();
    EXPECT_FALSE(list->AddListFromFields(none));
    EXPECT_EQ(list->GetItemCount(), 0u);
}

TEST(FileIcons, TypesAndFoldersFollowTheTable)
{
    const struct {
        Uint32 type;
        Int16 icon;
    } rows[] = {{'QRft', 402}, {'SIT5', 403}, {'TEXT', 404}, {'ttro', 405}, {'GIFf', 406}, {'APPL', 407},
                {'QRbm', 408}, {'SegN', 409}, {'alis', 422}, {'dImg', 423}, {'mp3!', 424}, {'MooV', 425},
                {'ZIP ', 426}, {'abcd', 400}, {'fldr', 401}};
    for (auto& r : rows)
        EXPECT_EQ(QuorvelFileTypeToIcon(r.type), r.icon) << std::hex << r.type;
    // Names that contain "upload" or "drop box", in capitals or not, get 421; "dropbox" without
    // the space stays a plain folder.
    EXPECT_EQ(QuorvelFolderIcon(SPText("My uploads")), 421);
    EXPECT_EQ(QuorvelFolderIcon(SPText("DROP BOX")), 421);
    EXPECT_EQ(QuorvelFolderIcon(SPText("dropbox")), 401);
}

TEST_F(FileWins, PartialMarksSearchAndSelection)
{
    CMyFileListWin win(nullptr, 0, 0);
    StFieldData fields;
    Fill(fields, {Entry('QRft', 'QRLC', 10, "report.qpf"), Entry('QRft', 'QRLC', 10, "upper.QPF"),
                  File("plain"), File("Report Two"), Folder("docs"), Entry('fldr', 'odd ', 0, "odd")});
    win.FileList()->AddListFromFields(fields);
    CMyFileListView* list = win.FileList();
    // A query gives the final name. For a file it must match a row named with ".qpf" added, letter
    // case included: "report" finds report.qpf, while "Report" and "upper" find nothing, and
    // neither does a complete file such as plain. For a folder a real folder of that name is
    // enough, so docs matches and odd, which has a creator, does not.
    const struct {
        const char* name;
        bool folder, expected;
    } rows[] = {{"report", false, true},  {"Report", false, false}, {"upper", false, false},
                {"plain", false, false},  {"docs", true, true},     {"docs", false, false},
                {"odd", true, false},     {"report.qpf", false, false}};
    for (auto& r : rows)
        EXPECT_EQ(list->HasPartialFile(SPText(r.name), r.folder), r.expected) << r.name << " " << r.folder;

    // The search ignores case and looks inside names: "EPORT T" is found in Report Two, while
    // report.qpf lacks the space and the T.
    EXPECT_EQ(Name(list->GetRow(list->SearchNames(SPText("EPORT T")))), "Report Two");
    EXPECT_EQ(list->GetFirstSelectedItem(), 0u) << "searching selects nothing";
    const Uint32 row = list->SelectNames(SPText("PLAIN"));
    ASSERT_NE(row, 0u);
    EXPECT_EQ(list->GetFirstSelectedItem(), row);
    Uint8 name[256];
    Uint32 type = 0;
    // The return value tells whether the row is a folder; the name and type are filled either way.
    // Null leaves out the last value.
    EXPECT_FALSE(list->GetSelectedItemName(name, &type, nullptr));
    EXPECT_EQ(FromPText(name), "plain");
    EXPECT_EQ(type, Uint32('TEXT'));
    list->SelectNames(SPText("odd"));
    EXPECT_FALSE(list->GetSelectedItemName(name, &type, nullptr)) << "'fldr' with a creator is drawn as a file";
    list->SelectNames(SPText("docs"));
    EXPECT_TRUE(list->GetSelectedItemName(name, &type, nullptr));
}

// --- the tree

TEST_F(FileWins, TheTreeAddsListingsUnderTheirFoldersAndBuildsTheirPaths)
{
    // The window shows Public, so the paths given to it start with that level, and the rows at its
    // top are the contents of Public.
    const std::string own = PathOf({"Public"});
    CMyFileTreeWin win(NewPath(own), Uint32(own.size()), 0);
    CMyFileTreeView* tree = win.FileTree();
    StFieldData top, sub;
    Fill(top, {File("readme"), Folder("Music", 1), Folder("art", 2)});
    Fill(sub, {File("song.mp3", 'MP3 '), Folder("Live")});
    win.SetContent(own.data(), Uint32(own.size()), top, false);
    EXPECT_EQ(ShownTreeNames(tree), (std::vector<std::string>{"art", "Music", "readme"}));

    const std::string music = PathOf({"Public", "Music"});
    // Goes under the Music row made by the first listing, so that listing must come first.
    win.SetContent(music.data(), Uint32(music.size()), sub, false);
    Uint32 index = 0;
    ASSERT_TRUE(tree->GetFolderIndex(music.data(), Uint32(music.size()), index));
    tree->SetDisclosure(index, disclosure_Disclosed);
    EXPECT_EQ(ShownTreeNames(tree), (std::vector<std::string>{"art", "Music", " Live", " song.mp3", "readme"}));

    // the path of a folder, of a file (its folder's) and of the top level
    Uint32 size = 0, live = index + 1;
    // The path comes back as a new block that the caller disposes, with its length in size.
    TPtrObj* path = tree->GetFolderPath(live, size);
    EXPECT_EQ(Bytes(path, size), PathOf({"Public", "Music", "Live"}));
    UMemory::Dispose(path);
    Uint32 song = index + 2;
    path = tree->GetFolderPath(song, size);
    EXPECT_EQ(Bytes(path, size), music);
    // The index goes in and out: asked about a file, the tree moves it to the folder whose path it
    // gives, here from the song's row to Music's.
    EXPECT_EQ(song, index);
    UMemory::Dispose(path);
    Uint32 readme = 5;
    path = tree->GetFolderPath(readme, size);
    EXPECT_EQ(Bytes(path, size), own) << "a file at the top gives the window's own path";
    UMemory::Dispose(path);

    // malformed paths name no folder
    const struct {
        const char* what;
        std::string path;
    } bad[] = {{"short", std::string("\x00\x01\x00", 3)},
               {"outside the window", PathOf({"Other", "Music"})},
               {"empty name", std::string("\x00\x02\x00\x00\x06Public\x00\x00\x00", 14)},
               {"runs past its end", std::string("\x00\x02\x00\x00\x06Public\x00\x00\x09Mu", 16)},
               {"no such child", PathOf({"Public", "Nope"})}};
    // Each path breaks one rule. "short" claims one level but ends after one more byte; the second
    // starts at Other instead of the window's Public; the third has a level with length 0; the
    // fourth claims a name of 9 bytes and holds 2; the last is well formed but names a folder that
    // is not in the tree.
    for (auto& b : bad)
        EXPECT_FALSE(tree->GetFolderIndex(b.path.data(), Uint32(b.path.size()), index)) << b.what;
    EXPECT_FALSE(tree->AddListFromFields(bad[4].path.data(), Uint32(bad[4].path.size()), sub));

    // Removes what was listed under Music and keeps the Music row itself.
    tree->DeletePath(music.data(), Uint32(music.size()));
    EXPECT_EQ(ShownTreeNames(tree), (std::vector<std::string>{"art", "Music", "readme"}));
}

TEST_F(FileWins, ThePanedTreeHoldsFoldersAndItsListFollowsTheSelection)
{
    CMyFileExplWin win(nullptr, 0, 0);
    StFieldData top;
    Fill(top, {File("readme"), Folder("Music", 1), Folder("art")});
    win.SetContent(nullptr, 0, top, false);
    EXPECT_EQ(ShownTreeNames(win.FileTree()), (std::vector<std::string>{"art", "Music"}));
    EXPECT_EQ(win.mFileListView->mStatus, Uint32(kStatusEmpty)) << "no folder selected";

    // a cached listing of the selected folder fills the list at once
    StFieldData music;
    Fill(music, {File("song.mp3", 'MP3 ')});
    const std::string path = PathOf({"Music"});
    // The cache is found by the folder's path, so the listing must be stored under the same path
    // bytes before the row is selected.
    mApp->AddCacheFileList(path.data(), Uint32(path.size()), music);
    win.FileTree()->SelectTreeItem(2, true);
    EXPECT_EQ(ListNames(win.mFileListView), (std::vector<std::string>{"song.mp3"}));

    // keyboard browsing waits half a second
    win.FileTree()->mKeyDownTime = UDateTime::GetMilliseconds();
    win.FileTree()->DeselectAllTreeItems();
    win.FileTree()->SelectTreeItem(1, true);
    // The fresh key time makes the selection count as browsing by key, so the list still shows
    // Music's row. The wait of 700 then goes past the half second, after which art's listing is
    // asked for.
    EXPECT_EQ(ListNames(win.mFileListView), (std::vector<std::string>{"song.mp3"}));
    Settle(700);
    EXPECT_TRUE(ListNames(win.mFileListView).empty());
    EXPECT_EQ(win.mFileListView->mStatus, Uint32(kStatusLoading)) << "art is not cached: it is being listed";
}

// --- the window

TEST_F(FileWins, TheLayoutAndTheButtonsByPrivilege)
{
    const std::string own = PathOf({"Public"});
    CMyFileListWin win(NewPath(own), Uint32(own.size()), 0);
    const CMyFileWin::SViews& v = win.mViews;
    EXPECT_EQ(RectText(ContentBounds(win)), "0,0,300,260");
    EXPECT_EQ(WindowTitle(win), "Files");
    EXPECT_EQ(RectText(v.parentFolder->mBounds), "3,3,27,27");
    EXPECT_EQ(RectText(v.newfolderBtn->mBounds), "138,3,162,27");
    EXPECT_EQ(RectText(v.deleteBtn->mBounds), "273,3,297,27");
    EXPECT_EQ(RectText(v.searchText->mBounds), "194,10,268,24");
    EXPECT_EQ(RectText(win.mScroller->mBounds), "-1,30,301,261");
    EXPECT_EQ(win.FileList()->mID, kCmdFileList);
    EXPECT_EQ(win.FileList()->mBehaviour, 0x161);

    StFieldData fields;
    Fill(fields, {File("a file"), Folder("a folder")});
    win.SetContent(own.data(), Uint32(own.size()), fields, false);
    EXPECT_TRUE(v.parentFolder->mIsEnabled);

    // Info needs a selection but no privilege. Download works for files and folders alike with
    // kPrivDownloadFiles, view for files alone. Delete asks for the privilege of the selected
    // kind: kPrivDeleteFiles does not show it for a folder, kPrivDeleteFolders does. The upload
    // and new folder buttons follow their own privileges.
    struct {
        const char* select;
        std::vector<Uint32> grants;
        bool download, upload, view, info, newFolder, deleteShown;
    } rows[] = {
        {nullptr, {}, false, false, false, false, false, false},
        {"a file", {}, false, false, false, true, false, false},
        {"a file", {kPrivDownloadFiles, kPrivDeleteFiles, kPrivUploadFiles}, true, true, true, true, false, true},
        {"a folder", {kPrivDownloadFiles, kPrivDeleteFiles, kPrivCreateFolders}, true, false, false, true, true,
         false},
        {"a folder", {kPrivDeleteFolders}, false, false, false, true, false, true},
    };
    for (auto& r : rows) {
        // All privileges are cleared first, or one row's grants would still count in the next.
        std::memset(&mApp->mMyAccess, 0, sizeof(mApp->mMyAccess));
        for (Uint32 p : r.grants)
            mApp.Grant(p);
        win.FileList()->DeselectAll();
        if (r.select)
            win.FileList()->SelectNames(SPText(r.select));
        // The buttons are worked out from the selection and the privileges, so both have to be set
        // before this call.
        win.SetAccess();
        const std::string what = r.select ? r.select : "nothing";
        EXPECT_EQ(bool(v.downloadBtn->mIsEnabled), r.download) << what;
        EXPECT_EQ(bool(v.uploadBtn->mIsEnabled), r.upload) << what;
        EXPECT_EQ(bool(v.viewBtn->mIsEnabled), r.view) << what;
        EXPECT_EQ(bool(v.infoBtn->mIsEnabled), r.info) << what;
        EXPECT_EQ(bool(v.newfolderBtn->mIsEnabled), r.newFolder) << what;
        EXPECT_EQ(bool(v.deleteBtn->mIsVisible), r.deleteShown) << what;
    }

    CMyFileListWin top(nullptr, 0, 0);
    mApp.Grant(kPrivUploadFiles);
    top.SetContent(nullptr, 0, fields, false);
    EXPECT_FALSE(top.mViews.uploadBtn->mIsEnabled) << "the top folder takes no uploads from the button";
    EXPECT_FALSE(top.mViews.parentFolder->mIsEnabled);
}

TEST_F(FileWins, TypedLettersSelectAfterASecondOrAtReturn)
{
    CMyFileTreeWin win(nullptr, 0, 0);
    StFieldData fields;
    Fill(fields, {File("alpha"), File("Report"), Folder("zeta")});
    win.SetContent(nullptr, 0, fields, false);
    // The letters match inside a name whatever their case, so "PO" can find Report. Nothing is
    // selected until the pause is over.
    Type(win, "PO");
    EXPECT_EQ(win.FileTree()->GetFirstSelectedTreeItem(), 0u) << "not before the pause";
    Settle(1300);
    EXPECT_EQ(Name(win.FileTree()->GetTreeItem(win.FileTree()->GetFirstSelectedTreeItem())), "Report");
    // Return ends the search without the pause. The letters start anew after a finished search:
    // "et" finds zeta, where "POet" would find nothing.
    Type(win, "et\r");
    EXPECT_EQ(Name(win.FileTree()->GetTreeItem(win.FileTree()->GetFirstSelectedTreeItem())), "zeta");
    Type(win, "qq\r");
    EXPECT_EQ(win.FileTree()->GetFirstSelectedTreeItem(), 0u) << "nothing found deselects";
}

TEST_F(FileWins, RowsDrawTheirNamesAndSizes)
{
    CMyFileListWin win(nullptr, 0, 0);
    win.SetBounds(SRect(100, 100, 400, 360));
    StFieldData fields;
    Fill(fields, {File("a file", 'TEXT', 2048), Folder("a folder", 12), Entry('alis', 0, 0, "an alias")});
    win.SetContent(nullptr, 0, fields, false);
    CProbeView* probe = ShowWithProbe(win, win.mVC);
    ASSERT_GE(probe->mDraws, 1);
    probe->SaveArtifact("file-list-window.bmp");
    for (Uint32 i = 1; i <= 3; i++)
        EXPECT_GT(win.FileList()->GetRow(i)->nameSize, 0u) << "drawn rows know their name's width";
    // each row shows dark text in its name and its size columns
    for (int row = 0; row < 3; row++) {
        const Int32 top = 30 + 19 * row;
        // The background is read at x 150 of the same row, between the name and size columns, so a
        // row may have its own back colour without counting as text.
        EXPECT_GT(PixelsOtherThan(*probe, SRect(36, top + 2, 120, top + 17), probe->Pixel(150, top + 10)), 10) << row;
        EXPECT_GT(PixelsOtherThan(*probe, SRect(220, top + 2, 288, top + 17), probe->Pixel(150, top + 10)), 3) << row;
    }
}

// --- drops

class FileDrops : public FileWins {
protected:
    void Show(CWindow& ioWin)
    {
        // Placed at 100,100 on the screen, which DropAt relies on when it turns window points into
        // screen points.
        ioWin.SetBounds(SRect(100, 100, 400, 360));
        UWindow::SetVisible(ioWin.mWindow, windowShow_Front);
        Settle();
        mTarget = _DDNewDropTarget(ioWin.mWindow);
    }
    void TearDown() override
    {
        if (mTarget)
            mTarget->Release();
        // The drag state is global and would go on pointing at a drag the test has disposed.
        _gDDData = SDragState{true};
        Settle();
    }
    DWORD DropAt(TDragObj* inDrag, LONG inX, LONG inY, DWORD inKeys = 0)
    {
        _gDDData.running = inDrag;
        _gDDData.source = true;
        IDataObject* data = _DDNewDataObject(inDrag);
        const POINTL at = {100 + inX, 100 + inY};
        // Goes in as all the effects the source allows; DragEnter replaces it with the one it
        // picks.
        DWORD over = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        mTarget->DragEnter(data, MK_LBUTTON | inKeys, at, &over);
        DWORD dropped = over;
        mTarget->Drop(data, inKeys, at, &dropped);
        data->Release();
        Settle();
        // The answer is DragEnter's. What the drop itself did is seen in the recorded hits.
        return over;
    }
    static TDragObj* ItemDrag(const std::string& inName, const std::string& inPath)
    {
        // All flavours belong to item 1. The folder flag is a single zero byte, and an item of the
        // top folder has no path flavour at all. The caller disposes the drag.
        TDragObj* drag = UDragAndDrop::New();
        UDragAndDrop::AddFlavor(drag, 1, kFileNameFlavor, inName.data(), Uint32(inName.size()));
        UDragAndDrop::AddFlavor(drag, 1, kFileIsFolderFlavor, "\0", 1);
        UDragAndDrop::AddFlavor(drag, 1, kFileTypeFlavor, "TEXT", 4);
        if (!inPath.empty())
            UDragAndDrop::AddFlavor(drag, 1, kFilePathFlavor, inPath.data(), Uint32(inPath.size()));
        return drag;
    }

    IDropTarget* mTarget = nullptr;
};

TEST_F(FileDrops, AServerItemDroppedOnAListIsAMoveHitWithItsNameAndPath)
{
    CMyFileListWin win(nullptr, 0, 0);
    Show(win);
    const std::string from = PathOf({"Public", "Music"});
    TDragObj* drag = ItemDrag("song.mp3", from);
    EXPECT_EQ(DropAt(drag, 100, 100), DWORD(DROPEFFECT_MOVE));
    UDragAndDrop::Dispose(drag);
    ASSERT_EQ(mHits.mHits.size(), 1u);
    const SHitMsgData& hit = mHits.mHits[0];
    EXPECT_EQ(hit.id, kCmdFileList);
    EXPECT_EQ(hit.type, Uint32(hitType_Drop));
    EXPECT_EQ(hit.param, kFileNameFlavor);
    Uint8 name[256];
    const Uint8* path;
    Uint32 pathSize;
    ASSERT_TRUE(ReadItemDropData(hit.data, hit.dataSize, name, path, pathSize));
    EXPECT_EQ(FromPText(name), "song.mp3");
    EXPECT_EQ(Bytes(path, pathSize), from);
}

TEST_F(FileDrops, AnItemTooLongForAHitAndTheListsOwnDragAreRefused)
{
    CMyFileListWin win(nullptr, 0, 0);
    Show(win);
    // Eight levels of 3 + 40 bytes and the two bytes of the count make the 346.
    std::vector<std::string> deep(8, std::string(40, 'd'));
    TDragObj* tooLong = ItemDrag("x", PathOf(deep));
    DropAt(tooLong, 100, 100);
    UDragAndDrop::Dispose(tooLong);
    EXPECT_TRUE(mHits.mHits.empty()) << "a path of 346 bytes does not fit a hit of 256";

    TDragObj* own = ItemDrag("mine", "");
    win.mCurrentDrag = own;    // as while the window runs its own drag
    EXPECT_EQ(DropAt(own, 100, 100), DWORD(DROPEFFECT_NONE));
    // Taken back before the drag is disposed, so the window is not left with a pointer to it.
    win.mCurrentDrag = nullptr;
    UDragAndDrop::Dispose(own);
    EXPECT_TRUE(mHits.mHits.empty());
}

TEST_F(FileDrops, ControlAndAltAskForALink)
{
    CMyFileListWin win(nullptr, 0, 0);
    Show(win);
    TDragObj* drag = ItemDrag("song.mp3", "");
    EXPECT_EQ(DropAt(drag, 100, 100, MK_CONTROL | MK_ALT), DWORD(DROPEFFECT_LINK));
    UDragAndDrop::Dispose(drag);
    ASSERT_EQ(mHits.mHits.size(), 1u);
    EXPECT_EQ(mHits.mHits[0].part & (mod_Alt | mod_Control), Uint32(mod_Alt | mod_Control));
}

struct SDropDataCase {
    // Also becomes the name of the test instance, for which googletest takes letters, digits and
    // underscores but no spaces.
    const char* what;
    std::string data;
    bool good;
};

// googletest finds this by the namespace of the type and prints the case by name instead of
// dumping its bytes.
void PrintTo(const SDropDataCase& inCase, std::ostream* ioOut)
{
    *ioOut << inCase.what;
}

class DropData : public testing::TestWithParam<SDropDataCase> {};

TEST_P(DropData, ReadsOnlyWhatItsLengthsAndPathHold)
{
    const SDropDataCase& c = GetParam();
    Uint8 name[256];
    const Uint8* path;
    Uint32 size;
    EXPECT_EQ(ReadItemDropData(c.data.data(), Uint32(c.data.size()), name, path, size), c.good);
}

std::string Drop(const std::string& inName, const std::string& inPath)
{
    // The path length is copied as it lies in memory, in the machine's own byte order, unlike the
    // high-byte-first numbers inside the path.
    const Uint16 n = Uint16(inPath.size());
    // Length byte, name, path length, path: "a" in Public takes 1 + 1 + 2 + 11 = 15 bytes.
    return char(inName.size()) + inName + std::string(reinterpret_cast<const char*>(&n), 2) + inPath;
}

// Cut to 10 bytes, the fifth case still claims a path of 11 but has 6 left. The name in the fourth
// claims 9 and has 2; its literal is split because the letters a and b would otherwise be read as
// more hex digits. In the next to last a level count of 2 is followed by one level, and the last
// has a 1 where a level starts with two zero bytes.
INSTANTIATE_TEST_SUITE_P(Hits, DropData, testing::Values(
    SDropDataCase{"TopFolder", Drop("a", ""), true},
    SDropDataCase{"InAFolder", Drop("a", PathOf({"Public"})), true},
    SDropDataCase{"EmptyName", Drop("", ""), false},
    SDropDataCase{"NameLongerThanTheData", std::string("\x09" "ab", 3), false},
    SDropDataCase{"PathLongerThanTheData", Drop("a", PathOf({"Public"})).substr(0, 10), false},
    SDropDataCase{"BytesAfterThePath", Drop("a", PathOf({"Public"})) + "x", false},
    SDropDataCase{"LevelCountTooHigh", Drop("a", std::string("\x00\x02\x00\x00\x01P", 6)), false},
    SDropDataCase{"LevelWithoutZeroBytes", Drop("a", std::string("\x00\x01\x01\x00\x01P", 6)), false}),
    [](const testing::TestParamInfo<SDropDataCase>& inInfo) { return std::string(inInfo.param.what); });

// --- the small windows

TEST_F(FileWins, NewFolderCreateFollowsTheNameBox)
{
    CMyNewFolderWin win(SPText("Enter a name for the new folder:"));
    EXPECT_EQ(ContentBounds(win).GetWidth(), 300);
    EXPECT_EQ(ContentBounds(win).GetHeight(), 146);
    EXPECT_FALSE(win.mViews.createBtn->mIsEnabled);
    win.mViews.nameText->SetText("N", 1);
    // Setting the text is followed by this call, which enables the button once there is a name,
    // even of one letter, and leaves mHasChanged off.
    win.UpdateCreateButton();
    EXPECT_TRUE(win.mViews.createBtn->mIsEnabled);
    EXPECT_FALSE(win.mViews.nameText->mHasChanged);
    Uint8 name[256];
    win.GetName(name);
    EXPECT_EQ(FromPText(name), "N");
    win.mViews.nameText->SetText(nullptr, 0);
    win.UpdateCreateButton();
    EXPECT_FALSE(win.mViews.createBtn->mIsEnabled);
}

TEST_F(FileWins, TheInformationWindowShowsAndGivesBackItsTexts)
{
    CMyFileInfoWin win(true);
    win.SetInfo(SPText("Music"), SPText("tunes"), SPText("Folder\rn/a\rn/a\rtoday\rtoday"), 401);
    EXPECT_FALSE(win.mViews.saveBtn->mIsEnabled);
    EXPECT_FALSE(win.NameChanged());
    EXPECT_FALSE(win.CommentChanged());
    Uint8 name[256], comment[256];
    // Null skips a text, so name and comment can be read separately.
    win.GetInfo(name, nullptr);
    EXPECT_EQ(FromPText(name), "Music");
    win.GetInfo(nullptr, comment);
    EXPECT_EQ(FromPText(comment), "tunes");
    win.EnableSave();
    EXPECT_TRUE(win.mViews.saveBtn->mIsEnabled);
    CProbeView* probe = ShowWithProbe(win, static_cast<CContainerView*>(win.mViews.saveBtn->mHandler));
    probe->SaveArtifact("file-info-window.bmp");
}

// --- the viewer

class Viewer : public FileWins {
protected:
    std::string ShownText()
    {
        const Uint32 n = UEditText::GetTextSize(mWin->mTextView->mText);
        std::string text(n, '\0');
        UEditText::GetText(mWin->mTextView->mText, text.data(), n);
        return text;
    }
    std::string TempBytes()
    {
        std::string bytes(mWin->mTempFile.GetFileSize(), '\0');
        if (!bytes.empty())
            mWin->mTempFile.ReadFileData(0, bytes.data(), Uint32(bytes.size()));
        return bytes;
    }

    // Made after the base class has set up the application and its resources, and destroyed before
    // the application is.
    std::unique_ptr<CMyViewTextImageWin> mWin = std::make_unique<CMyViewTextImageWin>();
};

TEST_F(Viewer, ATextIsShownUpToThePreviewLimitAndKeptWhole)
{
    const Uint32 limit = CMyViewTextImageWin::kTextPreviewLimit;
    const std::string notice = std::string("\r\r") + std::string(48, '-') +
                               "\rThis is just a preview.  For the entire text, save or download the file.";
    for (Uint32 total : {limit, limit + 1}) {
        const std::string text(total, 'a');
        mWin->SetViewTextImageWin(nullptr, nullptr, 0, SPText("notes.txt"), 'TEXT', total, true);
        EXPECT_EQ(WindowTitle(*mWin), "View: notes.txt");
        for (Uint32 at = 0; at < total; at += 10000)
            mWin->InsertText(text.data() + at, std::min<Uint32>(10000, total - at));
        // Chunks are shown whole or not at all: the one that starts at 70000 would pass the limit,
        // so the text stops there and the notice follows.
        const std::string expected = total == limit ? text : text.substr(0, 70000) + notice;
        EXPECT_TRUE(ShownText() == expected) << total << ": shown " << ShownText().size() << " bytes, "
                                             << "chunks up to the last whole one, then the notice";
        EXPECT_TRUE(TempBytes() == text) << "the whole text waits for Control+S";
        EXPECT_EQ(mWin->mBuffer, nullptr);
    }

    // a first chunk past the limit shows only the notice; bytes past the total are not kept
    mWin->SetViewTextImageWin(nullptr, nullptr, 0, SPText("big.txt"), 'TEXT', limit + 10, false);
    const std::string big(limit + 50, 'b');
    // One chunk of limit + 50 bytes for a total of limit + 10: the file keeps the total and drops
    // the other 40.
    mWin->InsertText(big.data(), Uint32(big.size()));
    EXPECT_EQ(ShownText(), notice);
    EXPECT_EQ(TempBytes().size(), size_t(limit + 10));
}

TEST_F(Viewer, APictureSizesItsWindowAndEveryChunkReachesTheFile)
{
    const std::string folder = std::getenv("QUORVEL_SOURCE_DIR") ? std::getenv("QUORVEL_SOURCE_DIR") : ".";
    std::ifstream in(folder + "/resources/banner.jpg", std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(jpeg.size(), 100u);
    const std::string trailing(300, 'T');    // bytes after the picture's end
    // The total counts the added bytes as well, so the transfer goes on after the picture has
    // ended.
    const std::string file = jpeg + trailing;
    mWin->SetViewTextImageWin(nullptr, nullptr, 0, SPText("banner.jpg"), 'JPEG', Uint32(file.size()), true);
    for (size_t at = 0; at < file.size(); at += 700)
        mWin->InsertImage(file.data() + at, Uint32(std::min<size_t>(700, file.size() - at)));
    ASSERT_NE(mWin->mImageView, nullptr);
    const SRect picture = mWin->mImageView->mBounds;
    ASSERT_FALSE(picture.IsEmpty());
    const SRect b = ContentBounds(*mWin);
    // The window is 15 larger than the picture both ways, but no narrower than 108.
    EXPECT_EQ(b.GetWidth(), std::max<Int32>(picture.GetWidth() + 15, 108));
    EXPECT_EQ(b.GetHeight(), picture.GetHeight() + 15);
    EXPECT_TRUE(UWindow::IsVisible(mWin->mWindow));
    EXPECT_EQ(TempBytes(), file) << "chunks after the picture completed are saved too";
    EXPECT_TRUE(mWin->IsThisFileViewed(nullptr, 0, SPText("banner.jpg")));
    EXPECT_FALSE(mWin->IsThisFileViewed(nullptr, 0, SPText("banner.jp")));
    CProbeView* probe = ShowWithProbe(*mWin, mWin->mContainerView);
    Redraw(*mWin);
    probe->SaveArtifact("viewer-picture-window.bmp");
}

TEST_F(Viewer, TheViewedTextColoursAreTheOptionsAndFollowThem)
{
    mWin->SetViewTextImageWin(nullptr, nullptr, 0, SPText("notes.txt"), 'TEXT', 3, true);
    const SMyColorInfo dark = {SColor(0xFFFF, 0xFFFF, 0), SColor(0, 0, 0x8000), 80};
    // Set through the application, not the window: the open viewer takes the new colour at once.
    // The size of 80 is cut to 50 on the way.
    mApp->SetViewTextColor(dark);
    EXPECT_EQ(mWin->mScrollView->mContentColor, SColor(0, 0, 0x8000));
    EXPECT_EQ(mApp->mOptions.ColorViewText.textSize, 50) << "sizes are kept within 4 to 50";
    mWin->InsertText("abc", 3);
    // the window is shown already: the probe waits for a drawing of its own
    CProbeView* probe = ShowWithProbe(*mWin, mWin->mContainerView);
    Redraw(*mWin);
    ASSERT_GE(probe->mDraws, 1);
    // 0x8000 in a 16-bit colour part is 0x80 in eight bits; the point is far from the three
    // letters.
    EXPECT_EQ(probe->Pixel(200, 200), RGB(0, 0, 0x80)) << "the text box's back is the viewer colour";
    probe->SaveArtifact("viewer-text-window.bmp");
}

TEST_F(Viewer, AZeroTotalFailsAndTheSamePathIsRequired)
{
    EXPECT_THROW(mWin->SetViewTextImageWin(nullptr, nullptr, 0, SPText("x.txt"), 'TEXT', 0, true), SError);
    const std::string path = PathOf({"Public"});
    mWin->SetViewTextImageWin(nullptr, path.data(), Uint32(path.size()), SPText("x.txt"), 'TEXT', 5, true);
    EXPECT_TRUE(mWin->IsThisFileViewed(path.data(), Uint32(path.size()), SPText("x.txt")));
    const std::string other = PathOf({"Other"});
    EXPECT_FALSE(mWin->IsThisFileViewed(other.data(), Uint32(other.size()), SPText("x.txt")));
    EXPECT_TRUE(mWin->IsThisFileViewed(nullptr, 0, SPText("x.txt"))) << "without a path the name decides";
}

} // namespace
