// Folder listings, file dates, type and creator codes, and shortcut files made at run time.
#include "UFileSysScratch.h"

#include "Win32(W).h"

#include <cstring>
#include <map>

namespace {

// The four bytes are taken in memory order, so a code compares as text whatever number the
// machine's byte order makes of it.
std::string Code(Uint32 inCode)
{
    return std::string(reinterpret_cast<const char*>(&inCode), 4);
}

struct Entry {
    Uint32 type, creator, size, flags;
    SDateTimeStamp created, modified;
};

// Every record of a listing by name.
std::map<std::string, Entry> ReadListing(THdlObj* inListing)
{
    // The record count in the listing is not consulted, and two records with the same name would
    // leave one entry, so a test has to compare both the count and the map's size. A null listing
    // gives an empty map.
    std::map<std::string, Entry> entries;
    Uint32 offset = 0;
    Uint8 name[256];
    Entry e;
    while (UFileSys::GetListNext(inListing, offset, name, &e.type, &e.creator, &e.size, &e.created,
                                 &e.modified, &e.flags))
        entries[std::string((char*)name + 1, name[0])] = e;
    return entries;
}

// The stamp rule of listings: UTC as stored, seconds counted from 0 at the start of 1 January.
SDateTimeStamp StampOf(const SYSTEMTIME& st)
{
    static const Uint32 kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (st.wYear % 4 == 0 && st.wYear % 100 != 0) || st.wYear % 400 == 0;
    // For 1 March 2024: 59 days before March in a common year, plus 1 - 1, plus 1 for the leap
    // day, gives day 60, counted from 0.
    const Uint32 day = kBefore[st.wMonth - 1] + st.wDay - 1 + (leap && st.wMonth > 2 ? 1 : 0);
    return SDateTimeStamp{st.wYear, st.wMilliseconds,
                          day * 86400u + st.wHour * 3600u + st.wMinute * 60u + st.wSecond};
}

void ExpectStamp(const SDateTimeStamp& inActual, const SDateTimeStamp& inExpected)
{
    EXPECT_EQ(inActual.year, inExpected.year);
    EXPECT_EQ(inActual.msecs, inExpected.msecs);
    EXPECT_EQ(inActual.seconds, inExpected.seconds);
}

} // namespace

using FolderListing = ScratchFolder;

TEST_F(FolderListing, ListsFilesFoldersAndShortcuts)
{
    StFileSysRef root(Ref(""));
    EXPECT_EQ(UFileSys::GetListing(root), nullptr) << "an empty folder lists as null";

    MakeFile("f.txt", "0123456789");
    THdlObj* one = UFileSys::GetListing(root);
    ASSERT_NE(one, nullptr);
    // 4 bytes of record count, then 36 fixed bytes, a length byte and the 5 of "f.txt": 42, padded
    // to 44.
    EXPECT_EQ(UMemory::GetSize(one), 4u + 44u);
    EXPECT_EQ(UMemory::ReadLong(one, 0), 1u);
    UMemory::Dispose(one);

    MakeFolder("sub");
    // Two files, because a folder's size field is its item count, expected below as 2.
    MakeFile("sub\\a", "");
    MakeFile("sub\\b", "");
    MakeFile("target.gif", "GIF89a");
    MakeShortcut("to file.lnk", Path("target.gif"));
    MakeShortcut("to folder.lnk", Path("sub"));
    // The target exists while its shortcut is made and is deleted afterwards, which leaves a
    // shortcut that leads nowhere.
    MakeFile("gone.txt");
    MakeShortcut("broken.LNK", Path("gone.txt"));
    ::DeleteFileA(Path("gone.txt").c_str());

    THdlObj* listing = UFileSys::GetListing(root);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(UMemory::ReadLong(listing, 0), 6u);
    auto entries = ReadListing(listing);
    UMemory::Dispose(listing);
    ASSERT_EQ(entries.size(), 6u);

    EXPECT_EQ(Code(entries["f.txt"].type), "TEXT");
    EXPECT_EQ(Code(entries["f.txt"].creator), "ttxt");
    EXPECT_EQ(entries["f.txt"].size, 10u);
    EXPECT_EQ(entries["f.txt"].flags, 0u);
    EXPECT_EQ(Code(entries["sub"].type), "fldr");
    EXPECT_EQ(entries["sub"].creator, 0u);
    EXPECT_EQ(entries["sub"].size, 2u);
    // A working shortcut keeps its own name but takes the codes and size of its target: 6 is the
    // length of "GIF89a", not of the .lnk file.
    EXPECT_EQ(Code(entries["to file.lnk"].type), "GIFf");
    EXPECT_EQ(Code(entries["to file.lnk"].creator), "GKON");
    EXPECT_EQ(entries["to file.lnk"].size, 6u);
    EXPECT_EQ(Code(entries["to folder.lnk"].type), "fldr");
    EXPECT_EQ(entries["to folder.lnk"].size, 2u);
    // With no target to describe, the record gets a type of its own and size 0. The capital
    // extension also shows that case is ignored.
    EXPECT_EQ(Code(entries["broken.LNK"].type), "alis");
    EXPECT_EQ(entries["broken.LNK"].size, 0u);
}

TEST_F(FolderListing, ReadsOnlyWholeRecords)
{
    // One record of 36 fixed bytes and the name "name", then a record cut inside its name.
    THdlObj* listing = UMemory::NewHandleClear(4 + 44 + 40);
    // The handle is 88 bytes. The second record starts at 48, its length byte is at 84, and only
    // bytes 85 to 87 remain for a name said to be 200 long.
    Uint8* p = (Uint8*)UMemory::Lock(listing);
    // The count promises two records, yet the walk must stop after one: the handle's size decides.
    p[0] = 2;
    p[4 + 36] = 4;
    std::memcpy(p + 4 + 37, "name", 4);
    p[4 + 44 + 36] = 200;
    UMemory::Unlock(listing);

    Uint32 offset = 0;
    Uint8 name[256];
    ASSERT_TRUE(UFileSys::GetListNext(listing, offset, name, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr));
    EXPECT_EQ(offset, 48u);
    EXPECT_EQ(std::string((char*)name + 1, name[0]), "name");
    EXPECT_FALSE(UFileSys::GetListNext(listing, offset, name, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr)) << "the name would run past the listing";
    // A refused record leaves the offset where it was, so the caller does not skip ahead.
    EXPECT_EQ(offset, 48u);

    // Exactly the fixed part left, without the name's length byte.
    UMemory::SetSize(listing, 48 + 36);
    EXPECT_FALSE(UFileSys::GetListNext(listing, offset, name, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr));
    // Adding the 36 fixed bytes to this offset wraps to 20 in 32 bits, so a bounds check by plain
    // addition would let it through.
    offset = 0xFFFFFFF0;
    EXPECT_FALSE(UFileSys::GetListNext(listing, offset, name, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr));
    UMemory::Dispose(listing);
    offset = 0;
    EXPECT_FALSE(UFileSys::GetListNext(nullptr, offset, name, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr));
}

TEST_F(FolderListing, DatesAreTheStoredTimesCountedFromTheYearsStart)
{
    MakeFile("dated", "x");
    // 1 March 2024 12:34:56.789 UTC: the day after 29 February of a leap year.
    SYSTEMTIME st = {2024, 3, 5, 1, 12, 34, 56, 789};
    FILETIME ft;
    ASSERT_TRUE(::SystemTimeToFileTime(&st, &ft));
    HANDLE h = ::CreateFileA(Path("dated").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Sets the creation and last-write times; the null leaves the access time alone.
    ASSERT_TRUE(::SetFileTime(h, &ft, nullptr, &ft));
    ::CloseHandle(h);
    MakeFile("now", "y");

    StFileSysRef root(Ref(""));
    THdlObj* listing = UFileSys::GetListing(root);
    auto entries = ReadListing(listing);
    UMemory::Dispose(listing);
    // The 60 days are January's 31 and February's 29, and 45296 is 12 * 3600 + 34 * 60 + 56. The
    // numbers are written out instead of taken from StampOf, so they also hold if that helper is
    // wrong.
    ExpectStamp(entries["dated"].modified, SDateTimeStamp{2024, 789, 60 * 86400 + 45296});
    ExpectStamp(entries["dated"].created, SDateTimeStamp{2024, 789, 60 * 86400 + 45296});

    // A file as the system reports its times.
    WIN32_FILE_ATTRIBUTE_DATA info;
    // The moment of creation is not known in advance, so the expected stamps come from the times
    // the system reports for the file.
    ASSERT_TRUE(::GetFileAttributesExA(Path("now").c_str(), GetFileExInfoStandard, &info));
    SYSTEMTIME written, made;
    ::FileTimeToSystemTime(&info.ftLastWriteTime, &written);
    ::FileTimeToSystemTime(&info.ftCreationTime, &made);
    ExpectStamp(entries["now"].modified, StampOf(written));
    ExpectStamp(entries["now"].created, StampOf(made));

    StFileSysRef now(Ref("now"));
    SDateTimeStamp modified = {}, created = {};
    UFileSys::GetDateStamp(now, &modified, &created);
    ExpectStamp(modified, StampOf(written));
    ExpectStamp(created, StampOf(made));
    UFileSys::Open(now, fsPerm_Read);
    // Cleared so that the result from the closed file cannot pass for the one read while the file
    // is open.
    modified = {};
    UFileSys::GetDateStamp(now, &modified, nullptr);
    ExpectStamp(modified, StampOf(written));
    UFileSys::Close(now);

    StFileSysRef missing(Ref("missing"));
    EXPECT_EQ(RaisedBy([&] { UFileSys::GetDateStamp(missing, &modified, nullptr); }), kErrPathNotFound);
}

struct CodeCase {
    const char* name;
    const char* type;
    const char* creator;
};

void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypeAndCreator : public testing::TestWithParam<CodeCase> {};

TEST_P(TypeAndCreator, ComeFromTheExtension)
{
    // The folder's own ".txt" must not count: "readme" has no extension and has to come out as
    // "BINA", not "TEXT". The test creates no such file, so the codes have to come from the path
    // alone.
    const std::string path = std::string("C:\\dir.txt\\") + GetParam().name;
    StFileSysRef ref(UFileSys::_FSNewRefFromWinPath(path.data(), Uint32(path.size())));
    Uint32 type, creator;
    UFileSys::GetTypeAndCreatorCode(ref, &type, &creator);
    EXPECT_EQ(Code(type), GetParam().type);
    EXPECT_EQ(Code(creator), GetParam().creator);
}

// Unlisted, empty and absent extensions all yield "BINA" and "dosa". Codes are four characters
// long, filled up with a space where the text is shorter, as in "AVI ".
INSTANTIATE_TEST_SUITE_P(Table, TypeAndCreator, testing::Values(
    CodeCase{"report.TXT", "TEXT", "ttxt"}, CodeCase{"report.txt", "TEXT", "ttxt"},
    CodeCase{"REPORT.Txt", "TEXT", "ttxt"}, CodeCase{"archive.tar.gz", "BINA", "dosa"},
    CodeCase{"readme", "BINA", "dosa"}, CodeCase{"page.html", "BINA", "dosa"},
    CodeCase{"trailing.", "BINA", "dosa"}, CodeCase{"x.ra", "RAE ", "REAL"},
    CodeCase{"x.rae", "RAE ", "REAL"}, CodeCase{"x.h", "TEXT", "CWIE"},
    CodeCase{"x.qbm", "QRbm", "QRLC"}, CodeCase{"x.qpf", "QRft", "QRLC"},
    CodeCase{"clip.avi", "AVI ", "TVOD"}, CodeCase{"song.mp3", "MP3 ", "MAmp"},
    CodeCase{"a.zip", "ZIP ", "ZIP "}, CodeCase{"d.dat", "BINA", "hDmp"}));

using Shortcuts = ScratchFolder;

TEST_F(Shortcuts, AreFollowedOnlyWhenAsked)
{
    MakeFile("real.txt", "r");
    MakeFolder("dir");
    MakeShortcut("file.lnk", Path("real.txt"));
    MakeShortcut("chain.lnk", Path("file.lnk"));
    MakeShortcut("dir.lnk", Path("dir"));
    MakeFile("gone");
    MakeShortcut("broken.lnk", Path("gone"));
    ::DeleteFileA(Path("gone").c_str());
    StFileSysRef root(Ref(""));

    // Option 0x200 asks for shortcuts to be followed. With it, kind and path are those of the
    // final target, even through the two links of chain.lnk; with 0 they describe the .lnk file
    // itself.
    struct { const char* name; Uint32 options; int kind; const char* path; } rows[] = {
        {"file.lnk", 0x200, fsKind_File, "real.txt"},
        {"chain.lnk", 0x200, fsKind_File, "real.txt"},
        {"dir.lnk", 0x200, fsKind_Folder, "dir"},
        {"file.lnk", 0, fsKind_FileAlias, "file.lnk"},
        {"dir.lnk", 0, fsKind_FolderAlias, "dir.lnk"},
        {"broken.lnk", 0, fsKind_BrokenAlias, "broken.lnk"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Uint16 kind = 99;
        StFileSysRef ref(UFileSys::New(root, nullptr, PStr(row.name), row.options, &kind));
        EXPECT_EQ(kind, row.kind);
        EXPECT_EQ(RefPath(ref), Path(row.path));
    }

    Uint16 kind = 99;
    // The kind is stored even though the call raises, so it can be read afterwards.
    EXPECT_EQ(RaisedBy([&] { UFileSys::New(root, nullptr, PStr("broken.lnk"), 0x200, &kind); }),
              kErrShortcutTarget);
    EXPECT_EQ(kind, fsKind_BrokenAlias);
    // The extra 0x002 turns the error into a null result.
    EXPECT_EQ(UFileSys::New(root, nullptr, PStr("broken.lnk"), 0x202, &kind), nullptr);
}

TEST_F(Shortcuts, AChainLongerThanTenOrACycleCountsAsBroken)
{
    MakeFile("end.txt", "e");
    std::string target = Path("end.txt");
    // link1 points at end.txt and each later link at the one before, so linkN takes N steps:
    // link10 reaches the file on the tenth, while link11 would need an eleventh.
    for (int i = 1; i <= 11; i++) {
        const std::string name = "link" + std::to_string(i) + ".lnk";
        MakeShortcut(name, target);
        target = Path(name);
    }
    StFileSysRef root(Ref(""));
    Uint16 kind = 99;
    StFileSysRef ten(UFileSys::New(root, nullptr, PStr("link10.lnk"), 0x200, &kind));
    EXPECT_EQ(kind, fsKind_File);
    EXPECT_EQ(RefPath(ten), Path("end.txt"));
    EXPECT_EQ(UFileSys::New(root, nullptr, PStr("link11.lnk"), 0x202, &kind), nullptr);
    EXPECT_EQ(kind, fsKind_BrokenAlias);

    // Two shortcuts that point at each other.
    MakeFile("ping.lnk");
    // The empty ping.lnk gives pong.lnk an existing target; the next call then overwrites it with
    // a real shortcut back to pong.lnk.
    MakeShortcut("pong.lnk", Path("ping.lnk"));
    MakeShortcut("ping.lnk", Path("pong.lnk"));
    EXPECT_EQ(UFileSys::New(root, nullptr, PStr("ping.lnk"), 0x202, &kind), nullptr);
    EXPECT_EQ(kind, fsKind_BrokenAlias);
}

TEST_F(Shortcuts, StandInForFoldersWithinAPath)
{
    MakeFolder("a");
    MakeFolder("elsewhere");
    MakeFile("elsewhere\\c", "content");
    MakeShortcut("a\\b.lnk", Path("elsewhere"));
    StFileSysRef root(Ref(""));
    Uint16 kind = 99;
    // The carriage return separates folder names in the path. No entry is called plain "b", so the
    // step through it has to find "b.lnk" and go on inside "elsewhere".
    StFileSysRef ref(UFileSys::New(root, PStr("a\rb"), PStr("c"), 0x200, &kind));
    EXPECT_EQ(kind, fsKind_File);
    EXPECT_EQ(RefPath(ref), Path("elsewhere\\c"));

    // Without the option the path stays as given and counts as missing.
    StFileSysRef plain(UFileSys::New(root, PStr("a\rb"), PStr("c"), 0, &kind));
    EXPECT_EQ(kind, fsKind_NoParent);
    EXPECT_EQ(RefPath(plain), Path("a\\b\\c"));
}
