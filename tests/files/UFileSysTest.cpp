// File references on real files: making references, option checks, names, items on disk and the open file.
#include "UFileSysScratch.h"

#include "Win32(W).h"

#include <cstdlib>
#include <cstring>

namespace {

// The result has no trailing backslash: "C:\dir\t.exe" is cut at its last backslash to "C:\dir",
// so callers add the separator themselves.
std::string ProgramFolderPath()
{
    char path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string s(path, n);
    return s.substr(0, s.rfind('\\'));
}

// GetTempPathA returns the length without the terminator, and its path ends in a backslash. Code
// that appends a name after another separator therefore sees two in a row.
std::string TempPath()
{
    char path[MAX_PATH];
    return std::string(path, ::GetTempPathA(sizeof(path), path));
}

// Under Wine the recycle bin is the desktop's trash folder in the home folder, which Wine
// names in WINEHOMEDIR ("\\??\\Z:\\home\\user"): take the test's file out of it again.
void EmptyTrashOf(const std::string& inName)
{
    const char* home = std::getenv("WINEHOMEDIR");
    // Without the variable, or with a path of another form, nothing is deleted.
    if (!home || std::strncmp(home, "\\??\\", 4) != 0)
        return;
    const std::string trash = std::string(home + 4) + "\\.local\\share\\Trash\\";
    // The trash keeps the item in one folder and a record about it, with a longer file name, in
    // the other. The wildcard after the name catches both.
    for (const char* folder : {"files\\", "info\\"}) {
        WIN32_FIND_DATAA found;
        HANDLE find = ::FindFirstFileA((trash + folder + inName + "*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        // FindFirstFileA has already filled in the first match, so the loop deletes before it asks
        // for the next one.
        do
            ::DeleteFileA((trash + folder + found.cFileName).c_str());
        while (::FindNextFileA(find, &found));
        ::FindClose(find);
    }
}

} // namespace

using FileRefs = ScratchFolder;

TEST_F(FileRefs, BuildsPathsFromParentsFoldersAndNames)
{
    // A carriage return separates folder names. Those at the start and end add no empty element,
    // so "\rData\r" gives just "\Data\".
    StFileSysRef data(UFileSys::New(fsParent_ProgramFolder, PStr("\rData\r"), PStr("x")));
    EXPECT_EQ(RefPath(data), ProgramFolderPath() + "\\Data\\x");

    // The root is followed by a second backslash; a leading dot of the name becomes "-".
    StFileSysRef root(UFileSys::New(fsParent_Root, nullptr, PStr(".cfg")));
    EXPECT_EQ(RefPath(root), "C:\\\\-cfg");

    // The system's temporary path already ends in a backslash and joining adds another, hence the
    // doubled one in the expected path.
    StFileSysRef temp(UFileSys::New(fsParent_TempFolder, nullptr, PStr("t")));
    EXPECT_EQ(RefPath(temp), TempPath() + "\\t");

    StFileSysRef folder(Ref(""));
    // The carriage return splits the folders, while a backslash inside an element is turned into
    // "-". So "a\b", return, "c" becomes "a-b\c", and the name "n\m" becomes "n-m".
    StFileSysRef nested(UFileSys::New(folder, PStr("a\\b\rc"), PStr("n\\m")));
    EXPECT_EQ(RefPath(nested), Path("a-b\\c\\n-m"));

    // The program's own file name is not fixed here, so just the folder and the separator after it
    // are compared.
    StFileSysRef program(UFileSys::_FSGetModuleRef());
    EXPECT_EQ(RefPath(program).substr(0, ProgramFolderPath().size() + 1), ProgramFolderPath() + "\\");

    EXPECT_EQ(RaisedBy([] { UFileSys::New(nullptr, nullptr, PStr("x")); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([] { UFileSys::NewTemp(fsParent_TempFolder); }), kErrNotSupported);
}

// One row of the option table. The nil field counts only where no failure is expected, because a
// raised error leaves no result to look at.
struct OptionCase {
    const char* what;     // "file", "folder", "missing", "orphan" (its folder is missing too)
    Uint32 options;
    int kind;             // -1: not asked
    bool nil;
    SErrorCode failure;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing row,
// instead of dumping the bytes of the structure.
void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << c.what << " 0x" << std::hex << c.options;
}

class FileRefOptions : public ScratchFolder, public testing::WithParamInterface<OptionCase> {};

TEST_P(FileRefOptions, ChecksTheItemAgainstTheOptions)
{
    const OptionCase& c = GetParam();
    // The items on disk carry the same names as the "what" column, so "missing" and "orphan" match
    // nothing.
    MakeFile("file", "x");
    MakeFolder("folder");
    StFileSysRef folder(Ref(""));
    const std::string what = c.what;
    // "nowhere" is not created, which makes the parent folder of an orphan missing as well.
    const std::string sub = what == "orphan" ? "nowhere" : "";
    Uint16 kind = 99;
    TFileSysRefObj* ref = nullptr;
    const auto failure = RaisedBy([&] {
        // The temporary PStr objects live until the end of this full expression, so the pointers
        // taken from them stay valid during the call.
        ref = UFileSys::New(folder, sub.empty() ? nullptr : (const Uint8*)PStr(sub), PStr(what), c.options, &kind);
    });
    // Ownership is taken before the checks, so the reference is released whatever they find. After
    // an error, or where the options ask for no result, it is null.
    StFileSysRef hold(ref);
    EXPECT_EQ(failure, c.failure);
    if (c.failure == kNothingRaised) {
        EXPECT_EQ(ref == nullptr, c.nil);
    }
    // The kind is compared even where an error was raised: "folder" with 0x0A0 fails with
    // kErrNotAFile, yet the kind must already say folder.
    if (c.kind >= 0) {
        EXPECT_EQ(kind, c.kind);
    }
}

// The same item can end in three ways depending on the options. "folder" gives a reference with 0,
// a null reference with 0x008 and kErrNotAFile with 0x0A0. For "missing", 0x020, 0x0A0 and 0x120
// differ just in which not-found error is raised, and 0x022 gives null instead of an error.
INSTANTIATE_TEST_SUITE_P(Table, FileRefOptions, testing::Values(
    OptionCase{"file", 0, fsKind_File, false, kNothingRaised},
    OptionCase{"folder", 0, fsKind_Folder, false, kNothingRaised},
    OptionCase{"missing", 0, fsKind_Missing, false, kNothingRaised},
    OptionCase{"orphan", 0, fsKind_NoParent, false, kNothingRaised},
    OptionCase{"folder", 0x0A0, fsKind_Folder, false, kErrNotAFile},
    OptionCase{"folder", 0x008, fsKind_Folder, true, kNothingRaised},
    OptionCase{"file", 0x010, fsKind_File, true, kNothingRaised},
    OptionCase{"file", 0x100, -1, false, kErrNotAFolder},
    OptionCase{"file", 0x004, -1, true, kNothingRaised},
    OptionCase{"file", 0x040, -1, false, kErrNameExists},
    OptionCase{"missing", 0x022, fsKind_Missing, true, kNothingRaised},
    OptionCase{"missing", 0x001, -1, false, kNothingRaised},
    OptionCase{"orphan", 0x001, -1, true, kNothingRaised},
    OptionCase{"missing", 0x020, -1, false, kErrPathNotFound},
    OptionCase{"missing", 0x0A0, -1, false, kErrFileNotFound},
    OptionCase{"missing", 0x120, -1, false, kErrFolderNotFound},
    OptionCase{"missing", 0x040, -1, false, kNothingRaised}));

TEST_F(FileRefs, ClonesComparesAndRepointsReferences)
{
    StFileSysRef a(Ref("a")), b(Ref("b"));
    // The clone is a reference of its own: repointing it to b further down must leave a as it was.
    StFileSysRef clone(UFileSys::Clone(a));
    EXPECT_TRUE(UFileSys::Equals(a, clone));
    EXPECT_FALSE(UFileSys::Equals(a, b));
    StFileSysRef upper(Ref("A"));
    EXPECT_FALSE(UFileSys::Equals(a, upper)) << "case counts";

    // SetRef copies the path into an existing reference, so clone and b are equal afterwards but
    // remain two objects.
    UFileSys::SetRef(clone, b);
    EXPECT_TRUE(UFileSys::Equals(clone, b));

    // A reference with an open file keeps its path.
    MakeFile("b", "data");
    UFileSys::Open(b, fsPerm_Read);
    // The call is ignored without an error while b is open. Callers that need the new path must
    // close the reference first.
    UFileSys::SetRef(b, a);
    EXPECT_EQ(RefPath(b), Path("b"));
    UFileSys::Close(b);

    EXPECT_EQ(RaisedBy([&] { UFileSys::SetRef(a, nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UFileSys::Equals(nullptr, a); }), kErrBadArgument);
    // Disposing of null is accepted, unlike SetRef and Equals, which raise kErrBadArgument for it.
    UFileSys::Dispose(nullptr);
}

TEST_F(FileRefs, NamesComeFromTheLastPathElement)
{
    StFileSysRef ref(Ref("folder\\name.txt"));
    Uint8 name[256];
    // The script starts at 7 so that the later check for 0 proves GetName wrote it.
    Uint32 script = 7;
    UFileSys::GetName(ref, name, &script);
    // The name is a Pascal string: name[0] holds the length and the characters start at name + 1.
    EXPECT_EQ(std::string((char*)name + 1, name[0]), "name.txt");
    EXPECT_EQ(script, 0u);

    // A path without a separator is a name as a whole. The 5 is the length of "plain".
    StFileSysRef bare(UFileSys::_FSNewRefFromWinPath("plain", 5));
    UFileSys::GetName(bare, name);
    EXPECT_EQ(std::string((char*)name + 1, name[0]), "plain");

    UFileSys::SetRefName(ref, PStr("other"));
    EXPECT_EQ(RefPath(ref), Path("folder\\other"));
    EXPECT_FALSE(Exists("folder")) << "SetRefName touches nothing on disk";
}

TEST_F(FileRefs, RenamesStayWithinTheirFolder)
{
    MakeFile("old.txt", "abc");
    StFileSysRef ref(Ref("old.txt"));
    // SetName renames the item on disk and updates the reference too, so the same reference can be
    // used for the next call.
    UFileSys::SetName(ref, PStr("new.txt"));
    EXPECT_EQ(Contents("new.txt"), "abc");
    EXPECT_FALSE(Exists("old.txt"));
    EXPECT_EQ(RefPath(ref), Path("new.txt"));

    // A name holding a separator or naming a folder would move the item elsewhere.
    for (const char* bad : {"..", ".", "..\\up.txt", "a/b", "c:x", "sub\\x"}) {
        SCOPED_TRACE(bad);
        // Both calls must refuse these names. SetRefName touches no file, but a path changed that
        // way would lead a later file call outside the folder.
        EXPECT_EQ(RaisedBy([&] { UFileSys::SetName(ref, PStr(bad)); }), kErrBadName);
        EXPECT_EQ(RaisedBy([&] { UFileSys::SetRefName(ref, PStr(bad)); }), kErrBadName);
    }
    EXPECT_EQ(Contents("new.txt"), "abc");
    // An empty or null name counts as a bad argument, a different error from a name with forbidden
    // content.
    EXPECT_EQ(RaisedBy([&] { UFileSys::SetName(ref, PStr("")); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UFileSys::SetRefName(ref, nullptr); }), kErrBadArgument);
}

struct NameCase {
    std::string in;
    std::string out;
};

// Long names are cut to 20 characters, which keeps the 300-character row readable in the output.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << Printable(c.in.size() > 20 ? c.in.substr(0, 20) + "..." : c.in);
}

class ValidName : public testing::TestWithParam<NameCase> {};

TEST_P(ValidName, MakesNamesValidInPlace)
{
    std::string name = GetParam().in;
    // The buffer is changed in place and the new length is returned. It can be shorter than the
    // input, so only that many characters are compared: 300 go in and 255 come out.
    const Uint32 size = UFileSys::ValidateFileName(&name[0], Uint32(name.size()));
    EXPECT_EQ(name.substr(0, size), GetParam().out);
}

// In ".a?b. ." the leading dot, the question mark and the three trailing characters each become
// "-". A device name loses its first letter, also before an extension, while COM0, LPT10 and
// CONSOLE are no device names. In "aux " the trailing space is replaced, and the name then needs
// no further change.
INSTANTIATE_TEST_SUITE_P(Table, ValidName, testing::Values(
    NameCase{".a?b. .", "-a-b---"},
    NameCase{"abc", "abc"},
    NameCase{std::string("a\x01\"*/:<>?\\|b"), "a----------b"},
    NameCase{std::string("x\x81\x8D\x8E\x8F\x90\x9D\x9E\xC4y"), "x-------\xC4y"},
    NameCase{"..", "--"},
    NameCase{"CON", "-ON"},
    NameCase{"con.txt", "-on.txt"},
    NameCase{"Nul.tar.gz", "-ul.tar.gz"},
    NameCase{"aux ", "aux-"},
    NameCase{"PRN .x", "-RN .x"},
    NameCase{"COM1", "-OM1"},
    NameCase{"lpt9.doc", "-pt9.doc"},
    NameCase{"COM0", "COM0"},
    NameCase{"CONSOLE", "CONSOLE"},
    NameCase{"LPT10", "LPT10"},
    NameCase{std::string(300, 'n'), std::string(255, 'n')}));

TEST_F(FileRefs, CreatesDeletesAndMovesItems)
{
    StFileSysRef file(Ref("f.txt"));
    UFileSys::CreateFile(file, 'TEXT', 'ttxt');
    // Starting from true shows that Exists really writes false for a file.
    bool isFolder = true;
    EXPECT_TRUE(UFileSys::Exists(file, &isFolder));
    EXPECT_FALSE(isFolder);
    // Creating does not replace what is there; the same holds for folders below.
    EXPECT_EQ(RaisedBy([&] { UFileSys::CreateFile(file, 0, 0); }), kErrNameExists);

    StFileSysRef folder(Ref("dir"));
    UFileSys::CreateFolder(folder);
    EXPECT_TRUE(UFileSys::Exists(folder, &isFolder));
    EXPECT_TRUE(isFolder);
    EXPECT_EQ(RaisedBy([&] { UFileSys::CreateFolder(folder); }), kErrNameExists);

    // Move keeps the name and puts the item inside the folder. The reference follows, so the next
    // call starts from "dir\f.txt".
    UFileSys::Move(file, folder);
    EXPECT_EQ(RefPath(file), Path("dir\\f.txt"));
    EXPECT_TRUE(Exists("dir\\f.txt"));

    StFileSysRef top(Ref(""));
    // With a name given, the second reference is the folder to move into. With a null name, as in
    // the next move, it is the complete new path.
    UFileSys::MoveAndRename(file, top, PStr("g.txt"));
    EXPECT_EQ(RefPath(file), Path("g.txt"));
    StFileSysRef whole(Ref("dir\\h.txt"));
    UFileSys::MoveAndRename(file, whole, nullptr);
    EXPECT_EQ(RefPath(file), Path("dir\\h.txt"));
    EXPECT_TRUE(Exists("dir\\h.txt"));

    // Deleting an open file is refused; missing items are not errors.
    UFileSys::Open(file, fsPerm_Read);
    EXPECT_EQ(RaisedBy([&] { UFileSys::DeleteFile(file); }), kErrFileInUse);
    UFileSys::Close(file);
    UFileSys::DeleteFile(file);
    EXPECT_FALSE(Exists("dir\\h.txt"));
    UFileSys::DeleteFile(file);
    // Here the parent folder is missing too, and that is no error for either kind of deletion.
    StFileSysRef noPath(Ref("none\\none"));
    UFileSys::DeleteFile(noPath);
    UFileSys::DeleteFolder(noPath);

    // The file has left "dir" by now, so the folder is empty when it is deleted.
    UFileSys::DeleteFolder(folder);
    EXPECT_FALSE(UFileSys::Exists(folder));
    EXPECT_FALSE(UFileSys::Exists(nullptr));
}

TEST_F(FileRefs, DeletesFolderTreesAndMovesItemsToTheRecycleBin)
{
    MakeFolder("tree");
    MakeFolder("tree\\sub");
    MakeFile("tree\\sub\\deep.txt", "x");
    StFileSysRef tree(Ref("tree"));
    // Despite its name the call removes the folder itself along with everything below it. Calling
    // it again for the missing folder raises nothing.
    UFileSys::DeleteFolderContents(tree);
    EXPECT_FALSE(Exists("tree"));
    UFileSys::DeleteFolderContents(tree);

    // The process id keeps the name apart from other runs. The bin is shared, and the cleanup at
    // the end deletes whatever starts with this name.
    const std::string name = "fstest-bin-" + std::to_string(::GetCurrentProcessId()) + ".txt";
    MakeFile(name, "to the bin");
    StFileSysRef file(Ref(name));
    UFileSys::MoveToTrash(file);
    EXPECT_FALSE(Exists(name));
    // The file is already gone, and a missing item is no error here either.
    UFileSys::MoveToTrash(file);
    EmptyTrashOf(name);
}

TEST_F(FileRefs, CopiesDataAndSize)
{
    std::string big(600000, '\0');
    for (size_t i = 0; i < big.size(); i++)
        big[i] = char(i * 7);
    MakeFile("src", big);
    MakeFile("dst", std::string(700000, 'z'));
    StFileSysRef src(Ref("src")), dst(Ref("dst")), fresh(Ref("fresh")), missing(Ref("missing"));
    EXPECT_TRUE(UFileSys::Copy(src, dst, 'BINA', 'dosa'));
    EXPECT_EQ(Contents("dst"), big) << "a longer destination is cut to the source's size";
    EXPECT_TRUE(UFileSys::Copy(src, fresh, 'BINA', 'dosa'));
    EXPECT_EQ(Contents("fresh"), big);
    // A missing or null file gives false rather than a raised error, so callers must look at the
    // result.
    EXPECT_FALSE(UFileSys::Copy(missing, dst, 0, 0));
    EXPECT_FALSE(UFileSys::Copy(nullptr, dst, 0, 0));
    EXPECT_FALSE(UFileSys::Copy(src, nullptr, 0, 0));
    // Both end closed.
    UFileSys::Open(src, fsPerm_Read);
    // Open raises kErrWrongState on a reference that is already open. Getting here shows that Copy
    // closed the source again.
    UFileSys::Close(src);
}

TEST_F(FileRefs, CopyLeavesTheCallersOpenFilesOpen)
{
    MakeFile("src", "source data");
    MakeFile("dst", "old contents, longer");
    StFileSysRef src(Ref("src")), dst(Ref("dst"));
    char buffer[6];

    UFileSys::Open(src, fsPerm_Read);
    EXPECT_TRUE(UFileSys::Copy(src, dst, 0, 0));
    EXPECT_EQ(Contents("dst"), "source data");
    // "source data" has 11 bytes, so reading 6 from offset 7 yields the last 4.
    EXPECT_EQ(UFileSys::Read(src, 7, buffer, 6), 4u) << "the caller's source is still open";
    UFileSys::Close(src);

    // Copy has to write through this open file and the check afterwards reads from it, so both
    // permissions are needed.
    UFileSys::Open(dst, fsPerm_ReadWrite);
    MakeFile("src", "new");
    EXPECT_TRUE(UFileSys::Copy(src, dst, 0, 0));
    EXPECT_EQ(UFileSys::Read(dst, 0, buffer, 6), 3u) << "the caller's destination is still open";
    EXPECT_EQ(std::string(buffer, 3), "new");
    UFileSys::Close(dst);

    // a copy that fails on the caller's file leaves it open too
    UFileSys::Open(src, fsPerm_Write);
    // The source is open for writing alone, so Copy cannot read from it. The exact error is left
    // open.
    EXPECT_NE(RaisedBy([&] { UFileSys::Copy(src, dst, 0, 0); }), kNothingRaised);
    // This write works only if the caller's file is still open. It turns "new" into "New".
    EXPECT_EQ(UFileSys::Write(src, 0, "N", 1), 1u);
    UFileSys::Close(src);
    EXPECT_EQ(Contents("src"), "New");
    // Opening dst succeeds only if the failed copy left it closed.
    UFileSys::Open(dst, fsPerm_Read);
    UFileSys::Close(dst);
}

// The low 32 bits of a size may all be ones: the size, whatever error the thread saw before.
TEST_F(FileRefs, SizeOfAllOnesIsNoError)
{
    MakeFile("large");
    StFileSysRef ref(Ref("large"));
    UFileSys::Open(ref, fsPerm_ReadWrite);
    // 0xFFFFFFFF is also what the Win32 call GetFileSize returns on failure, where the thread's
    // last error must tell the two apart. A stale error is therefore planted before both size
    // queries.
    UFileSys::SetSize(ref, 0xFFFFFFFF);
    ::SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(UFileSys::GetSize(ref), 0xFFFFFFFFu);
    UFileSys::Close(ref);
    ::SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(UFileSys::GetSize(ref), 0xFFFFFFFFu) << "sized without being opened";
}

TEST_F(FileRefs, ReadsAndWritesTheOpenFile)
{
    MakeFile("data", std::string(100, 'a'));
    StFileSysRef ref(Ref("data"));
    char buffer[200];
    // Reading and resizing need an open file, but GetSize also works on a closed reference.
    EXPECT_EQ(RaisedBy([&] { UFileSys::Read(ref, 0, buffer, 1); }), kErrWrongState);
    EXPECT_EQ(RaisedBy([&] { UFileSys::SetSize(ref, 1); }), kErrWrongState);
    EXPECT_EQ(UFileSys::GetSize(ref), 100u) << "sized without being opened";

    UFileSys::Open(ref, fsPerm_ReadWrite);
    EXPECT_EQ(RaisedBy([&] { UFileSys::Open(ref, fsPerm_Read); }), kErrWrongState);
    // A read past the end is cut short: from offset 90 of 100 bytes, 10 are left. Starting beyond
    // the end gives 0 and no error.
    EXPECT_EQ(UFileSys::Read(ref, 90, buffer, 100), 10u);
    EXPECT_EQ(UFileSys::Read(ref, 500, buffer, 10), 0u);
    // Three bytes at offset 98 end at 101, so the write makes the file one byte longer.
    EXPECT_EQ(UFileSys::Write(ref, 98, "XYZ", 3), 3u);
    EXPECT_EQ(UFileSys::GetSize(ref), 101u);

    // The size goes in as the wish and comes back as the amount read: 50 are asked for, but 101 -
    // 95 = 6 are there. The caller owns the handle and has to dispose of it.
    Uint32 size = 50;
    THdlObj* hdl = UFileSys::ReadToHdl(ref, 95, size);
    ASSERT_NE(hdl, nullptr);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(UMemory::GetSize(hdl), 6u);
    EXPECT_EQ(std::string((char*)UMemory::Lock(hdl), 6), "aaaXYZ");
    UMemory::Unlock(hdl);
    UMemory::Dispose(hdl);
    size = 5;
    // At the very end there is nothing to read. The result is a null handle and a size of 0, so no
    // handle needs disposing of.
    EXPECT_EQ(UFileSys::ReadToHdl(ref, 101, size), nullptr);
    EXPECT_EQ(size, 0u);

    UFileSys::SetSize(ref, 4);
    UFileSys::Close(ref);
    // Closing a closed reference does nothing.
    UFileSys::Close(ref);
    EXPECT_EQ(Contents("data"), "aaaa");

    StFileSysRef missing(Ref("missing"));
    EXPECT_EQ(RaisedBy([&] { UFileSys::Open(missing, fsPerm_Read); }), kErrFileNotFound);
    EXPECT_EQ(RaisedBy([&] { UFileSys::GetSize(missing); }), kErrFileNotFound);
    EXPECT_EQ(RaisedBy([] { UFileSys::Read(nullptr, 0, nullptr, 0); }), kErrBadArgument);
}

TEST_F(FileRefs, OpensWithTheAskedSharing)
{
    MakeFile("shared", "abc");
    // Two references to the same path have separate open states, so they can stand for two users
    // of the file.
    StFileSysRef first(Ref("shared")), second(Ref("shared"));
    UFileSys::Open(first, fsPerm_Read | fsPerm_DenyWrite);
    UFileSys::Open(second, fsPerm_Read);
    // Without this close the next Open would raise kErrWrongState for the reference itself, and
    // the sharing would not be put to the test.
    UFileSys::Close(second);
    EXPECT_EQ(RaisedBy([&] { UFileSys::Open(second, fsPerm_ReadWrite); }), kErrFileInUse);
    UFileSys::Close(first);
    // Once the reference that denied writing is closed, the same request succeeds.
    UFileSys::Open(second, fsPerm_ReadWrite);
    UFileSys::Close(second);
}

TEST_F(FileRefs, CreatesAndOpensByMode)
{
    StFileSysRef ref(Ref("made"));
    EXPECT_EQ(RaisedBy([&] { UFileSys::CreateFileAndOpen(ref, 0, 0, fsCreate_OpenExisting, fsPerm_Write); }),
              kErrFileNotFound);
    UFileSys::CreateFileAndOpen(ref, 0, 0, fsCreate_New, fsPerm_Write);
    UFileSys::Write(ref, 0, "12345", 5);
    UFileSys::Close(ref);
    EXPECT_EQ(RaisedBy([&] { UFileSys::CreateFileAndOpen(ref, 0, 0, fsCreate_New, fsPerm_Write); }),
              kErrNameExists);
    // An existing file is opened with its contents, so the 5 bytes are still there; the truncating
    // mode below empties it.
    UFileSys::CreateFileAndOpen(ref, 0, 0, fsCreate_OpenOrCreate, fsPerm_ReadWrite);
    EXPECT_EQ(UFileSys::GetSize(ref), 5u);
    UFileSys::Close(ref);
    UFileSys::CreateFileAndOpen(ref, 0, 0, fsCreate_Truncate, fsPerm_Write);
    EXPECT_EQ(UFileSys::GetSize(ref), 0u);
    UFileSys::Close(ref);
}

TEST_F(FileRefs, GivesTheTemporaryFolder)
{
    char path[MAX_PATH];
    const Uint32 n = UFileSys::GetTempPathA(path, sizeof(path));
    EXPECT_EQ(std::string(path, n), TempPath());
    // With a short buffer the result is the number of characters that fit, unlike the Win32
    // function, which reports the length needed.
    EXPECT_EQ(UFileSys::GetTempPathA(path, 3), 3u);
    EXPECT_EQ(RaisedBy([] { UFileSys::GetTempPathA(nullptr, 3); }), kErrBadArgument);
}
