// Temporary files: names in the temporary folder, pieces written and read, deletion with the
// object, and encoded files that read back restored and notice changes made by others.
#include "Win32(W).h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CTempFile.h"
#include "UFileSys.h"
#include "UMemory.h"

namespace {

typedef std::vector<Uint8> Bytes;

// The first byte is the length, so the text needs no closing zero.
std::string Text(const Uint8* inPStr)
{
    return std::string(reinterpret_cast<const char*>(inPStr + 1), inPStr[0]);
}

// Holds at most 255 characters: the length has one byte and the array has room for no more.
struct PStr {
    Uint8 s[256];
    PStr(const std::string& inText)
    {
        s[0] = Uint8(inText.size());
        memcpy(s + 1, inText.data(), inText.size());
    }
    // Lets a PStr be passed where a name pointer is wanted. For a temporary the pointer is good
    // until the end of the full statement, so it must not be stored.
    operator const Uint8*() const { return s; }
};

// With seed 1 it starts 1, 38, 75. The i >> 5 term keeps it from repeating after 256 bytes: byte
// 256 is 9, not 1. Different seeds tell two pieces or two files apart.
Bytes Pattern(Uint32 inSize, Uint8 inSeed = 1)
{
    Bytes b(inSize);
    for (Uint32 i = 0; i < inSize; i++)
        b[i] = Uint8(inSeed + i * 37 + (i >> 5));
    return b;
}

// Copies the block and disposes of it, so the handle must not be used afterwards. Null gives an
// empty vector.
Bytes Take(THdlObj* inHdl)
{
    if (!inHdl)
        return Bytes();
    const Uint8* p = static_cast<const Uint8*>(UMemory::Lock(inHdl));
    Bytes b(p, p + UMemory::GetSize(inHdl));
    UMemory::Unlock(inHdl);
    UMemory::Dispose(inHdl);
    return b;
}

bool OnDisk(const std::string& inPath)
{
    return ::GetFileAttributesA(inPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Reads the file directly, past CTempFile, so it shows the bytes as they lie on disk. A file that
// cannot be opened gives an empty vector, as an empty file does.
Bytes Stored(const std::string& inPath)
{
    Bytes b;
    // Sharing for writing as well lets the open succeed while someone else has the file open for
    // writing.
    HANDLE h = ::CreateFileA(inPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return b;
    b.resize(::GetFileSize(h, nullptr));
    DWORD n = 0;
    if (!b.empty())
        ::ReadFile(h, b.data(), DWORD(b.size()), &n, nullptr);
    ::CloseHandle(h);
    // Cuts the vector to what was really read, so a failed read does not pass for zeros.
    b.resize(n);
    return b;
}

// Another program writes the file; a careful one puts the file's dates back afterwards.
void Overwrite(const std::string& inPath, Uint32 inOffset, const Bytes& inData, bool inKeepDates = false)
{
    HANDLE h = ::CreateFileA(inPath.c_str(), GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    // A failed ASSERT leaves this function but not the calling test.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The dates must be taken before the write, which would change them.
    FILETIME created, accessed, written;
    ::GetFileTime(h, &created, &accessed, &written);
    ::SetFilePointer(h, LONG(inOffset), nullptr, FILE_BEGIN);
    DWORD n;
    ::WriteFile(h, inData.data(), DWORD(inData.size()), &n, nullptr);
    // Set after the write and through the same handle, so the write's own change of the date is
    // undone.
    if (inKeepDates)
        ::SetFileTime(h, &created, &accessed, &written);
    ::CloseHandle(h);
}

// Each test gets a temporary folder of its own, so that names are predictable and test
// programs running side by side do not meet.
class TempFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // The path ends in a backslash, so the folder name can be joined on directly. The process
        // id keeps parallel runs apart. Both variables are pointed at the new folder because
        // Windows takes TMP before TEMP when asked for the temporary folder.
        char base[MAX_PATH];
        ::GetTempPathA(sizeof(base), base);
        mFolder = std::string(base) + "qtf" + std::to_string(::GetCurrentProcessId()) + "\\";
        ::CreateDirectoryA(mFolder.c_str(), nullptr);
        ::SetEnvironmentVariableA("TMP", mFolder.c_str());
        ::SetEnvironmentVariableA("TEMP", mFolder.c_str());
    }

    // RemoveDirectory takes only an empty folder, so the files go first. Clearing the variables
    // keeps the next SetUp from making its folder inside this one.
    void TearDown() override
    {
        WIN32_FIND_DATAA found;
        HANDLE h = ::FindFirstFileA((mFolder + "*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            // The pattern also finds "." and "..", on which DeleteFile simply fails.
            do
                ::DeleteFileA((mFolder + found.cFileName).c_str());
            while (::FindNextFileA(h, &found));
            ::FindClose(h);
        }
        ::SetEnvironmentVariableA("TMP", nullptr);
        ::SetEnvironmentVariableA("TEMP", nullptr);
        ::RemoveDirectoryA(mFolder.c_str());
    }

    // CompareFileName fills in the name on disk when the given name matches the one kept. If it
    // does not match the result is empty, so ask before a call that forgets the name.
    std::string PathOf(CTempFile& inFile, const Uint8* inName)
    {
        Uint8 temp[20];
        if (!inFile.CompareFileName(inName, temp))
            return std::string();
        return mFolder + Text(temp);
    }

    // Ends in a backslash, so names are appended without a separator.
    std::string mFolder;
};

// Reaches the check positions an encoded file keeps.
class CheckedTempFile : public CEncodedTempFile {
public:
    // An offset into the stored file; the change table adds a few bytes to it to hit a checked
    // byte.
    Int32 CrcStart() const { return mFileCrcStart; }
    Int32 AdlerStart() const { return mFileAdlerStart; }
};

} // namespace

TEST_F(TempFolder, NamesCountUpAndPassOverTakenOnes)
{
    // All three stay alive to the end, so their files occupy their numbers at the same time.
    CTempFile a, b, c;
    a.SetTempFile(PStr("a"), 'TEXT');
    std::string first = PathOf(a, PStr("a"));
    ASSERT_TRUE(OnDisk(first));
    std::string name = first.substr(mFolder.size());
    // rfind with position 0 tests whether the name starts with the prefix.
    ASSERT_EQ(name.rfind("QRLC", 0), 0u) << name;
    // The first number is read from the name, not assumed, and the later ones are compared
    // relative to it.
    int n = std::stoi(name.substr(4));

    b.SetTempFile(PStr("b"), 'TEXT');
    EXPECT_EQ(PathOf(b, PStr("b")), mFolder + "QRLC" + std::to_string(n + 1));

    // a file left by an earlier run under the next number
    std::string left = mFolder + "QRLC" + std::to_string(n + 2);
    // CREATE_NEW makes a file only if none exists, so the number is taken by a file no object here
    // owns.
    HANDLE h = ::CreateFileA(left.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ::CloseHandle(h);
    c.SetTempFile(PStr("c"), 'TEXT');
    // n + 2 is taken, so the search goes on to the next number.
    EXPECT_EQ(PathOf(c, PStr("c")), mFolder + "QRLC" + std::to_string(n + 3));
    EXPECT_TRUE(OnDisk(left)) << "a file that is not ours is left alone";
}

TEST_F(TempFolder, PiecesAppendAndReadBackByOffset)
{
    CTempFile f;
    // The type code before a file has been set.
    EXPECT_EQ(f.GetVirtualTypeCode(), _FSCodeBytes('BINA'));
    f.SetTempFile(PStr("notes.txt"), _FSCodeBytes('TEXT'));
    EXPECT_EQ(f.GetFileSize(), 0u);
    // A new file without bytes already counts as valid.
    EXPECT_TRUE(f.IsValidFile());

    EXPECT_TRUE(f.WriteFileData("abc", 3));
    EXPECT_TRUE(f.WriteFileData("defg", 4));
    // Writing nothing and writing from null both report failure and leave the size at 7.
    EXPECT_FALSE(f.WriteFileData("x", 0));
    EXPECT_FALSE(f.WriteFileData(nullptr, 4));
    EXPECT_EQ(f.GetFileSize(), 7u);

    char buf[8] = {};
    // Offset 5 of 7 leaves exactly 2 bytes. Asking for 3 fails as a whole instead of giving a
    // shorter piece.
    EXPECT_TRUE(f.ReadFileData(5, buf, 2));
    EXPECT_EQ(std::string(buf, 2), "fg");
    EXPECT_FALSE(f.ReadFileData(5, buf, 3)) << "only 2 bytes are left";
    EXPECT_FALSE(f.ReadFileData(0, nullptr, 3));
    EXPECT_FALSE(f.ReadFileData(0, buf, 0));
    // The form without an offset reads from the file's start, not from where the last read ended.
    EXPECT_TRUE(f.ReadFileData(buf, 7));
    EXPECT_EQ(std::string(buf, 7), "abcdefg");

    Uint32 type = 0;
    // This form returns a new block with the whole file, which Take disposes of.
    Bytes all = Take(f.ReadFileData(&type));
    EXPECT_EQ(std::string(all.begin(), all.end()), "abcdefg");
    EXPECT_EQ(type, _FSCodeBytes('TEXT'));
}

TEST_F(TempFolder, WithoutAFileNothingIsReadOrWritten)
{
    CTempFile f;
    char buf[4];
    EXPECT_FALSE(f.WriteFileData("abc", 3));
    EXPECT_FALSE(f.ReadFileData(0, buf, 1));
    // The pointer for the type may be null when the caller does not want it.
    EXPECT_EQ(f.ReadFileData(static_cast<Uint32*>(nullptr)), nullptr);
    EXPECT_EQ(f.GetFileSize(), 0u);
    EXPECT_FALSE(f.IsValidFile());
    EXPECT_FALSE(f.SaveFileAs());

    f.SetTempFile(PStr("empty"), 'BINA');
    EXPECT_EQ(f.ReadFileData(static_cast<Uint32*>(nullptr)), nullptr) << "an empty file gives no block";
}

TEST_F(TempFolder, CompareFileNameNeedsTheSameBytes)
{
    CTempFile f;
    Uint8 temp[20] = {};
    EXPECT_FALSE(f.CompareFileName(PStr("x"), temp)) << "no name kept yet";
    // An empty name does not match the state of having no name.
    EXPECT_FALSE(f.CompareFileName(PStr(""), nullptr));

    f.SetTempFile(PStr("Banner.gif"), 'GIFf');
    EXPECT_TRUE(f.CompareFileName(PStr("Banner.gif"), nullptr));
    // Case matters here, though Windows file names ignore it, and a shorter name that matches so
    // far is not enough.
    EXPECT_FALSE(f.CompareFileName(PStr("banner.gif"), nullptr));
    EXPECT_FALSE(f.CompareFileName(PStr("Banner.gi"), nullptr));
    EXPECT_FALSE(f.CompareFileName(nullptr, nullptr));
    EXPECT_TRUE(f.CompareFileName(PStr("Banner.gif"), temp));
    EXPECT_EQ(Text(temp).rfind("QRLC", 0), 0u);
}

TEST_F(TempFolder, FileGoesAwayWithTheObjectOrAnEmptyName)
{
    std::string path;
    {
        CTempFile f;
        f.SetTempFile(PStr("x"), 'BINA');
        // The path must be fetched while the object lives; afterwards nothing can tell it.
        path = PathOf(f, PStr("x"));
        ASSERT_TRUE(OnDisk(path));
    }
    EXPECT_FALSE(OnDisk(path)) << "deleted by the destructor";

    CTempFile f;
    f.SetTempFile(PStr("y"), 'TEXT');
    path = PathOf(f, PStr("y"));
    // A null name removes the file but keeps the old name, unlike DeleteFile below, which also
    // forgets the name, type and info.
    f.SetTempFile(nullptr, 0);
    EXPECT_FALSE(OnDisk(path));
    EXPECT_FALSE(f.IsValidFile());
    EXPECT_TRUE(f.CompareFileName(PStr("y"), nullptr)) << "an empty name only takes the file away";

    f.SetTempFile(PStr("z"), 'TEXT');
    f.SetFileInfo(PStr("info"));
    path = PathOf(f, PStr("z"));
    f.DeleteFile();
    EXPECT_FALSE(OnDisk(path));
    EXPECT_FALSE(f.CompareFileName(PStr("z"), nullptr));
    EXPECT_EQ(f.GetVirtualTypeCode(), 0u);
    Uint8 info[64];
    EXPECT_FALSE(f.GetFileInfo(info, sizeof(info)));

    // The object can be given a new file after DeleteFile.
    f.SetTempFile(PStr("w"), 'TEXT');
    f.SetFileInfo(PStr("info"));
    ASSERT_TRUE(f.WriteFileData("abc", 3));
    // Asked before the move, because MoveToTrash forgets the name and PathOf would then return an
    // empty string.
    path = PathOf(f, PStr("w"));
    f.MoveToTrash();
    EXPECT_FALSE(OnDisk(path)) << "moved to the recycle bin";
    EXPECT_FALSE(f.IsValidFile());
    EXPECT_FALSE(f.CompareFileName(PStr("w"), nullptr));
    EXPECT_EQ(f.GetVirtualTypeCode(), 0u);
    EXPECT_FALSE(f.GetFileInfo(info, sizeof(info)));
}

TEST_F(TempFolder, FileInfoIsKeptAndCut)
{
    CTempFile f;
    Uint8 info[80];
    EXPECT_FALSE(f.GetFileInfo(info, sizeof(info)));
    f.SetFileInfo(PStr(std::string(70, 'i')));
    ASSERT_TRUE(f.GetFileInfo(info, sizeof(info)));
    // 70 characters are cut to 63.
    EXPECT_EQ(info[0], 63);
    // An empty or null text does not clear the info; the 63 characters stay.
    f.SetFileInfo(PStr(""));
    f.SetFileInfo(nullptr);
    // 11 bytes hold the length and 10 characters.
    ASSERT_TRUE(f.GetFileInfo(info, 11));
    EXPECT_EQ(Text(info), std::string(10, 'i')) << "cut to the buffer, old text kept";
    EXPECT_FALSE(f.GetFileInfo(nullptr, 10));
    EXPECT_FALSE(f.GetFileInfo(info, 0));
}

TEST_F(TempFolder, EncodedFileReadsBackRestoredAndStoresOtherBytes)
{
    CEncodedTempFile f;
    f.SetTempFile(PStr("banner"), _FSCodeBytes('GIFf'));
    // The copy is compared after the write, since encoding could otherwise change the caller's
    // bytes in place.
    Bytes data = Pattern(1000), copy = data;
    ASSERT_TRUE(f.WriteFileData(data.data(), Uint32(data.size())));
    EXPECT_EQ(data, copy) << "the caller's buffer is left as it was";

    Uint32 type = 0;
    // Reading the whole file as a block restores the original bytes.
    EXPECT_EQ(Take(f.ReadFileData(&type)), data);
    EXPECT_EQ(type, _FSCodeBytes('GIFf'));

    Bytes stored(1000);
    // Reading into a buffer gives the bytes as stored, without restoring them, so the encoding can
    // be seen here.
    ASSERT_TRUE(f.ReadFileData(stored.data(), 1000));
    int differ = 0;
    for (size_t i = 0; i < data.size(); i++)
        differ += stored[i] != data[i];
    // Between 20 and 50 of the 1000 bytes may differ: the encoding touches a small part of the
    // file.
    EXPECT_GE(differ, 20);
    EXPECT_LE(differ, 50);
    EXPECT_TRUE(f.IsValidFile());

    // later pieces are appended as they are
    Bytes more = Pattern(300, 9);
    ASSERT_TRUE(f.WriteFileData(more.data(), Uint32(more.size())));
    Bytes tail(300);
    ASSERT_TRUE(f.ReadFileData(1000, tail.data(), 300));
    EXPECT_EQ(tail, more);
    data.insert(data.end(), more.begin(), more.end());
    // The restore must cover the encoded first piece and leave the 300 appended bytes as they are.
    EXPECT_EQ(Take(f.ReadFileData(static_cast<Uint32*>(nullptr))), data);
    // The file has grown, but through the object itself, so it still counts as unchanged by
    // others.
    EXPECT_TRUE(f.IsValidFile());
}

TEST_F(TempFolder, EncodedFileNoticesChangesByOthers)
{
    // Plain function pointers are enough, as the lambdas capture nothing; the object is passed in
    // for its check positions.
    struct Change {
        const char* what;
        void (*apply)(const std::string&, CheckedTempFile&);
    };
    // Size, dates and contents are attacked one at a time. The rows that keep size and dates can
    // be noticed by the contents alone, and the last such rows change a single byte at a checked
    // position.
    const Change changes[] = {
        {"extended", [](const std::string& p, CheckedTempFile&) { Overwrite(p, 1000, Bytes(1, 7)); }},
        {"rewritten", [](const std::string& p, CheckedTempFile&) { Overwrite(p, 0, Pattern(1000, 99)); }},
        {"rewritten, dates kept", [](const std::string& p, CheckedTempFile&) { Overwrite(p, 0, Pattern(1000, 99), true); }},
        {"checked byte changed", [](const std::string& p, CheckedTempFile& f) {
             // The byte is read first so that the new value surely differs: adding 1 wraps 255 to
             // 0.
             Bytes b = Stored(p);
             Overwrite(p, f.CrcStart() + 7, Bytes(1, Uint8(b[f.CrcStart() + 7] + 1)), true);
         }},
        {"other checked byte changed", [](const std::string& p, CheckedTempFile& f) {
             Bytes b = Stored(p);
             // Flipping the top bit changes the byte whatever it was.
             Overwrite(p, f.AdlerStart() + 19, Bytes(1, Uint8(b[f.AdlerStart() + 19] ^ 0x80)), true);
         }},
        {"cut short", [](const std::string& p, CheckedTempFile&) {
             // Sets the end at 999, one byte less than was written.
             HANDLE h = ::CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             ::SetFilePointer(h, 999, nullptr, FILE_BEGIN);
             ::SetEndOfFile(h);
             ::CloseHandle(h);
         }},
        {"deleted", [](const std::string& p, CheckedTempFile&) { ::DeleteFileA(p.c_str()); }},
    };
    for (const Change& c : changes) {
        CheckedTempFile f;
        f.SetTempFile(PStr("k"), 'JPEG');
        Bytes data = Pattern(1000);
        f.WriteFileData(data.data(), 1000);
        // Without this the check after the change could pass for a file that was never valid.
        ASSERT_TRUE(f.IsValidFile()) << c.what;
        c.apply(PathOf(f, PStr("k")), f);
        EXPECT_FALSE(f.IsValidFile()) << c.what;
    }
}

TEST_F(TempFolder, SmallFirstPiecesAreStoredAsWrittenAndStillChecked)
{
    // plain means the disk holds the bytes as written. GIFf changes over between 19 and 20 bytes,
    // PICT between 512 and 513.
    struct { Uint32 type; Uint32 size; bool plain; } rows[] = {
        {_FSCodeBytes('GIFf'), 1, true},
        {_FSCodeBytes('GIFf'), 19, true},
        {_FSCodeBytes('GIFf'), 20, false},
        {_FSCodeBytes('GIFf'), 21, false},
        {_FSCodeBytes('PICT'), 19, true},
        {_FSCodeBytes('PICT'), 300, true},
        {_FSCodeBytes('PICT'), 512, true},
        {_FSCodeBytes('PICT'), 513, false},
        {_FSCodeBytes('PICT'), 2000, false},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "size " << r.size << (r.type == _FSCodeBytes('PICT') ? " PICT" : ""));
        CEncodedTempFile f;
        f.SetTempFile(PStr("p"), r.type);
        // The seed follows the size, so the rows do not share one beginning.
        Bytes data = Pattern(r.size, Uint8(r.size));
        ASSERT_TRUE(f.WriteFileData(data.data(), r.size));
        EXPECT_EQ(Take(f.ReadFileData(static_cast<Uint32*>(nullptr))), data);
        EXPECT_TRUE(f.IsValidFile());

        std::string path = PathOf(f, PStr("p"));
        Bytes stored = Stored(path);
        if (r.plain) {
            EXPECT_EQ(stored, data);
        } else {
            EXPECT_NE(stored, data);
        }
        // For PICT the encoding starts after the first 512 bytes, which is why a piece of 512 has
        // nothing to encode.
        if (r.type == _FSCodeBytes('PICT') && r.size >= 512) {
            EXPECT_TRUE(std::equal(data.begin(), data.begin() + 512, stored.begin())) << "the header stays readable";
        }

        // a small piece is checked whole: any changed byte is noticed
        if (r.size < 20) {
            // Changes the last byte and keeps size and dates, so the contents check alone can find
            // it.
            Overwrite(path, r.size - 1, Bytes(1, Uint8(stored[r.size - 1] + 1)), true);
            EXPECT_FALSE(f.IsValidFile());
        }
    }
}

TEST_F(TempFolder, ShortFirstPieceFollowedByMoreReadsBackIntact)
{
    // the first piece ends before the last fixed position; later bytes must not be "restored"
    for (Uint32 first : {5u, 20u, 30u, 49u}) {
        CEncodedTempFile f;
        f.SetTempFile(PStr("s"), 'BINA');
        Bytes a = Pattern(first, 3), b = Pattern(200, 5);
        f.WriteFileData(a.data(), first);
        f.WriteFileData(b.data(), 200);
        a.insert(a.end(), b.begin(), b.end());
        EXPECT_EQ(Take(f.ReadFileData(static_cast<Uint32*>(nullptr))), a) << "first piece " << first;
        // The check made for the short first piece must also still hold after the file has grown.
        EXPECT_TRUE(f.IsValidFile());
    }
}

TEST_F(TempFolder, EncodedFileStartsAfreshWithEachFile)
{
    CEncodedTempFile f;
    f.SetTempFile(PStr("one"), 'JPEG');
    Bytes data = Pattern(500);
    f.WriteFileData(data.data(), 500);
    std::string path = PathOf(f, PStr("one"));

    // The empty name takes the file away from an object that has already encoded a first piece.
    f.SetTempFile(PStr(""), 0);
    EXPECT_FALSE(OnDisk(path));
    EXPECT_FALSE(f.IsValidFile());

    f.SetTempFile(PStr("two"), 'JPEG');
    // Another size and seed, so positions or check values kept from the first file would spoil the
    // result.
    Bytes other = Pattern(400, 77);
    f.WriteFileData(other.data(), 400);
    EXPECT_EQ(Take(f.ReadFileData(static_cast<Uint32*>(nullptr))), other);
    // Only a file's first piece is encoded, so a new file must make the next write count as a
    // first one again.
    EXPECT_NE(Stored(PathOf(f, PStr("two"))), other) << "the new file's first piece is encoded too";
    EXPECT_TRUE(f.IsValidFile());

    // The second way to drop a file, and it has to reset the same state as the empty name above.
    f.DeleteFile();
    EXPECT_FALSE(f.IsValidFile());
    f.SetTempFile(PStr("three"), 'JPEG');
    f.WriteFileData(data.data(), 500);
    EXPECT_TRUE(f.IsValidFile());
    EXPECT_EQ(Take(f.ReadFileData(static_cast<Uint32*>(nullptr))), data);

    path = PathOf(f, PStr("three"));
    {
        CEncodedTempFile g;
        g.SetTempFile(PStr("four"), 'JPEG');
        // The path is taken inside the block, since g deletes its file when the block ends.
        path = PathOf(g, PStr("four"));
    }
    EXPECT_FALSE(OnDisk(path)) << "deleted by the destructor";
}
