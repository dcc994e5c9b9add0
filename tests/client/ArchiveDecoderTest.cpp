// Tests of the update archive decoder: real archives unpacked into a scratch folder, hostile paths, the client's own archive.
#include "ArchiveScratch.h"
#include "ArchiveWriter.h"

#include "URez.h"

#include <algorithm>

namespace {

using archive::File;
using archive::Folder;

// Bytes of every value, long enough to take several inflate pieces.
std::string Pattern(size_t inSize)
{
    // The factor 7 is odd, so 256 steps of it reach every byte value, and i / 251 shifts the
    // sequence so that it does not simply repeat every 256 bytes. At i = 251 the sum is 1757 + 1 =
    // 1758, which leaves 222 in the low byte instead of 221.
    std::string s(inSize, '\0');
    for (size_t i = 0; i < inSize; i++)
        s[i] = char((i * 7 + i / 251) & 0xFF);
    return s;
}

// One archive with both kinds of item, raw and deflated data, an empty file and reserved blocks.
// The item to launch is counted from 1, so 4 means items[3], which is big.bin.
archive::Archive Sample()
{
    archive::Archive a;
    a.name = "Sample update";
    a.autoLaunch = 4;
    a.rsvd = "head's reserved";
    // Folders stand before what lies in them, because the decoder does not make missing folders on
    // the way to a file: such a path fails with kErrFolderNotFound.
    a.items = {Folder({"Update"}),
               Folder({"Update", "Notes"}),
               File({"Update", "Read Me.txt"}, "Read me first.\r"),
               File({"Update", "Notes", "big.bin"}, Pattern(50000), true),
               File({"Top.txt"}, "", true)};
    // Reserved blocks here and in the head make the decoder step over them by their lengths; an
    // error of one byte would misplace everything after.
    a.items[2].rsvd = "item's reserved";
    return a;
}

// Written in the form that Tree() returns, with a slash after folder names. As a set it says
// nothing about the order of unpacking.
const std::set<std::string> kSampleTree = {"Top.txt", "Update/", "Update/Notes/", "Update/Notes/big.bin",
                                           "Update/Read Me.txt"};

std::string WinPath(TFileSysRefObj* inRef)
{
    char path[1024];
    // The call's result serves as the length, so the string does not depend on a terminator in the
    // buffer.
    return std::string(path, UFileSys::_GetWinPath(inRef, path, sizeof(path)));
}

class ArchiveDecoder : public ArchiveScratch {
protected:
    // Feeds the archive in pieces of the given size (0: whole); returns every result.
    std::vector<Uint32> Feed(CMyArchiveDecoder& ioDecoder, const std::string& inBytes, size_t inPiece)
    {
        std::vector<Uint32> results;
        // For empty input the piece is 0 as well, but the loop below is then not entered, and the
        // list of results stays empty.
        const size_t piece = inPiece ? inPiece : inBytes.size();
        for (size_t at = 0; at < inBytes.size(); at += piece) {
            // The last piece is cut to what is left: 10 bytes in pieces of 7 go in as 7 and 3.
            const size_t n = std::min(piece, inBytes.size() - at);
            results.push_back(ioDecoder.ProcessData(inBytes.data() + at, Uint32(n)));
        }
        return results;
    }

    // Uses a new decoder for each call, because one that has failed answers kErrWrongState from
    // then on and would hide the error of the next archive.
    SErrorCode UnpackFailure(const std::string& inBytes)
    {
        CMyArchiveDecoder decoder(mFolder);
        return RaisedBy([&] { decoder.ProcessData(inBytes.data(), Uint32(inBytes.size())); });
    }
};

TEST_F(ArchiveDecoder, UnpacksTheSameFilesInPiecesOfAnySize)
{
    const std::string bytes = archive::Write(Sample());
    // Single bytes split every field of more than one byte, and 7 lets the cuts drift through the
    // heads and the data. The whole archive and 1024 cover the usual cases.
    for (size_t piece : {size_t(0), size_t(1), size_t(7), size_t(1024)}) {
        // Files left by the round before would satisfy the checks even if this round unpacked
        // nothing.
        Clear();
        CMyArchiveDecoder decoder(mFolder);
        const std::vector<Uint32> results = Feed(decoder, bytes, piece);
        EXPECT_EQ(results.back(), Uint32(CMyArchiveDecoder::result_Done)) << piece;
        EXPECT_EQ(Tree(), kSampleTree) << piece;
        EXPECT_EQ(Contents("Update/Read Me.txt"), "Read me first.\r") << piece;
        EXPECT_EQ(Contents("Update/Notes/big.bin"), Pattern(50000)) << piece;
        EXPECT_EQ(Contents("Top.txt"), "") << piece;
        EXPECT_EQ(WinPath(decoder.mArchive.autoLaunchRef), (Inner() / "Update" / "Notes" / "big.bin").string());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoder.mArchive.name + 1), decoder.mArchive.name[0]),
                  "Sample update");
        // Folders count as well: two of them and three files.
        EXPECT_EQ(decoder.mArchive.fileCount, 5u);
    }
}

TEST_F(ArchiveDecoder, AsksForMoreUntilTheHeadIsComplete)
{
    const std::string bytes = archive::Write(Sample());
    CMyArchiveDecoder decoder(mFolder);
    // One byte short of a full head. The next call passes only the missing byte, so the decoder
    // must have kept the earlier ones itself.
    EXPECT_EQ(decoder.ProcessData(bytes.data(), kArcHeadSize - 1), Uint32(CMyArchiveDecoder::result_NeedHead));
    EXPECT_EQ(decoder.ProcessData(bytes.data() + kArcHeadSize - 1, 1), Uint32(CMyArchiveDecoder::result_More));
    // Stops one byte before the end of the archive. The last item is stored deflated although its
    // file is empty, so that byte still belongs to data the decoder is waiting for.
    EXPECT_EQ(decoder.ProcessData(bytes.data() + kArcHeadSize, Uint32(bytes.size() - kArcHeadSize - 1)),
              Uint32(CMyArchiveDecoder::result_More));
    EXPECT_EQ(decoder.ProcessData(bytes.data() + bytes.size() - 1, 1), Uint32(CMyArchiveDecoder::result_Done));
    // Bytes after the end are left alone.
    EXPECT_EQ(decoder.ProcessData("more", 4), Uint32(CMyArchiveDecoder::result_Done));
}

// Items that take no data of their own still end the archive: none at all, or a folder last.
TEST_F(ArchiveDecoder, ArchivesEndingWithoutDataAreDone)
{
    archive::Archive empty;
    archive::Archive folderLast;
    folderLast.items = {Folder({"Last"})};
    // Both archives go into the same folder without clearing it. The first has no items and adds
    // nothing, so the tree checked at the end is the second one's.
    for (const archive::Archive& a : {empty, folderLast}) {
        const std::string bytes = archive::Write(a);
        CMyArchiveDecoder decoder(mFolder);
        EXPECT_EQ(decoder.ProcessData(bytes.data(), Uint32(bytes.size())), Uint32(CMyArchiveDecoder::result_Done));
    }
    EXPECT_EQ(Tree(), std::set<std::string>{"Last/"});
}

TEST_F(ArchiveDecoder, NoItemToLaunchUnlessOneIsNamed)
{
    archive::Archive a = Sample();
    // 0 names no item and 9 lies beyond the five there are; both leave the reference null without
    // failing the archive.
    for (Uint32 launch : {0u, 9u}) {
        a.autoLaunch = launch;
        const std::string bytes = archive::Write(a);
        CMyArchiveDecoder decoder(mFolder);
        decoder.ProcessData(bytes.data(), Uint32(bytes.size()));
        EXPECT_EQ(decoder.mArchive.autoLaunchRef, nullptr) << launch;
    }
    // Item 2 is a folder, which can be named for launching just as a file can.
    a.autoLaunch = 2;
    const std::string bytes = archive::Write(a);
    CMyArchiveDecoder decoder(mFolder);
    decoder.ProcessData(bytes.data(), Uint32(bytes.size()));
    EXPECT_EQ(WinPath(decoder.mArchive.autoLaunchRef), (Inner() / "Update" / "Notes").string());
}

TEST_F(ArchiveDecoder, AFileReplacesTheOneThereAndAFolderThereStays)
{
    std::filesystem::create_directory(Inner() / "Keep");
    std::ofstream(Inner() / "Keep" / "mine.txt") << "mine";
    // Longer than the new contents on purpose: if the decoder wrote over the file without
    // shortening it, the old tail would remain after "new".
    std::ofstream(Inner() / "old.txt") << "a much longer text that was there before";
    archive::Archive a;
    a.items = {Folder({"Keep"}), File({"old.txt"}, "new")};
    const std::string bytes = archive::Write(a);
    CMyArchiveDecoder decoder(mFolder);
    EXPECT_EQ(decoder.ProcessData(bytes.data(), Uint32(bytes.size())), Uint32(CMyArchiveDecoder::result_Done));
    EXPECT_EQ(Contents("old.txt"), "new");
    EXPECT_EQ(Contents("Keep/mine.txt"), "mine");
}

// An item that is neither file nor folder is passed over by the low 16 bits of its size.
TEST_F(ArchiveDecoder, OtherItemsSkipSixteenBitsOfData)
{
    archive::Archive a;
    archive::Item other{"note", archive::PathData({"note"}), "12345"};
    // The low 16 bits of 0x10005 are 5, exactly the length of "12345", so reading resumes at the
    // head of the next item. The full size of 65,541 would run far beyond the end of this archive.
    other.compressedSize = 0x10005;
    a.items = {other, File({"after.txt"}, "after")};
    const std::string bytes = archive::Write(a);
    CMyArchiveDecoder decoder(mFolder);
    EXPECT_EQ(decoder.ProcessData(bytes.data(), Uint32(bytes.size())), Uint32(CMyArchiveDecoder::result_Done));
    // The file after the skipped item shows that the decoder found the next head, and the skipped
    // item itself leaves nothing in the folder.
    EXPECT_EQ(Tree(), std::set<std::string>{"after.txt"});
}

TEST_F(ArchiveDecoder, MalformedArchivesFailAndStayFailed)
{
    archive::Archive badSig = Sample(), badVersion = Sample(), badCompression = Sample(), badStream = Sample();
    badSig.sig = "QARC";
    badVersion.version = 2;
    badCompression.items[2].compression = "gzip";
    // Item 2 is stored raw, so its data begins with the flattened stream itself and the change
    // reaches the decoder as it is. In a deflated item the same edit would break the zlib stream
    // first.
    badStream.items[2].data.replace(0, 4, "FILQ");
    archive::Archive badZlib;
    badZlib.items = {File({"z.bin"}, Pattern(3000), true)};
    // An exclusive or with a value other than 0 is sure to change the byte, and offset 20 lies
    // behind the two-byte zlib header, within the compressed data.
    badZlib.items[0].data[20] ^= 0x55;
    archive::Archive longPath;
    longPath.items = {File({std::string(200, 'n')}, "x")};
    // Twelve names take 2 + 12 * (2 + 1 + 200) = 2438 bytes, over the limit of 2,048. Only the
    // path is replaced; the file's data stays well formed.
    longPath.items[0].path = archive::PathData(std::vector<std::string>(12, std::string(200, 'n')));
    const struct {
        const char* what;
        archive::Archive archive;
        SErrorCode failure;
    } rows[] = {
        {"signature", badSig, kErrBadFormat},
        {"version", badVersion, kErrBadVersion},
        {"compression type", badCompression, kErrBadFormat},
        {"flattened stream", badStream, kErrBadFormat},
        {"deflate stream", badZlib, kErrBadFormat},
        {"path over 2,048 bytes", longPath, kErrBadSize},
    };
    for (const auto& row : rows) {
        const std::string bytes = archive::Write(row.archive);
        CMyArchiveDecoder decoder(mFolder);
        EXPECT_EQ(RaisedBy([&] { decoder.ProcessData(bytes.data(), Uint32(bytes.size())); }), row.failure)
            << row.what;
        // A single further byte to the same decoder: it reports the wrong state, not the first
        // error again, whatever the first error was.
        EXPECT_EQ(RaisedBy([&] { decoder.ProcessData(bytes.data(), 1); }), kErrWrongState) << row.what;
    }
}

// --- paths from the archive

struct HostilePath {
    // Shown in the test's name too, so two entries must not have the same text here.
    const char* what;
    std::string path;
    SErrorCode failure;
};

class ArchiveHostilePath : public ArchiveDecoder, public testing::WithParamInterface<HostilePath> {};

TEST_P(ArchiveHostilePath, IsRefusedAndNothingLeavesTheFolder)
{
    // Gives the paths that go down first a real folder to enter, and is the only entry the tree
    // may hold afterwards.
    std::filesystem::create_directory(Inner() / "sub");
    for (const char* type : {"file", "fldr"}) {
        archive::Archive a;
        // A well-formed file whose type and path are then replaced, so that the path is what gets
        // refused.
        archive::Item item = File({"x"}, "escaped");
        item.type = type;
        item.path = GetParam().path;
        a.items = {item};
        EXPECT_EQ(UnpackFailure(archive::Write(a)), GetParam().failure) << type;
        // The folder is not cleared between the two types, so anything the first one left behind
        // would show up here too.
        EXPECT_EQ(Tree(), std::set<std::string>{"sub/"}) << type;
        EXPECT_TRUE(NothingEscaped()) << type;
    }
}

// Path data that promises a number of names and holds none of them.
std::string CountOnly(Uint32 inCount)
{
    std::string s;
    archive::Put16(s, inCount);
    return s;
}

// The error tells which part of the path was refused. A bad last name, or no name at all, gives
// kErrBadName; a folder before it that cannot be entered gives kErrFolderNotFound. So ".." alone
// is a bad name, but ".." before "x" is a folder not found.
INSTANTIATE_TEST_SUITE_P(Paths, ArchiveHostilePath, testing::Values(
    HostilePath{"parent", archive::PathData({".."}), kErrBadName},
    HostilePath{"self", archive::PathData({"."}), kErrBadName},
    HostilePath{"empty name", archive::PathData({""}), kErrBadName},
    HostilePath{"parents inside a name", archive::PathData({"..\\..\\x"}), kErrBadName},
    HostilePath{"drive inside a name", archive::PathData({"C:\\x"}), kErrBadName},
    HostilePath{"slash inside a name", archive::PathData({"a/b"}), kErrBadName},
    HostilePath{"through the parent", archive::PathData({"..", "x"}), kErrFolderNotFound},
    HostilePath{"down and out", archive::PathData({"sub", "..", "..", "x"}), kErrFolderNotFound},
    HostilePath{"empty folder name", archive::PathData({"sub", "", "x"}), kErrFolderNotFound},
    HostilePath{"missing folder", archive::PathData({"none", "x"}), kErrFolderNotFound},
    HostilePath{"no elements", CountOnly(0), kErrBadName},
    HostilePath{"no data", "", kErrBadName},
    HostilePath{"count beyond the data", CountOnly(3) + archive::PathData({"x"}).substr(2), kErrFolderNotFound}),
    [](const testing::TestParamInfo<HostilePath>& inInfo) {
        // Test names may hold only letters, digits and underscores, so "down and out" becomes
        // "down_and_out".
        std::string name = inInfo.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), ',', '_');
        return name;
    });

// Names a folder would not take as they stand are made valid and stay inside it, as a
// download's are.
TEST_F(ArchiveDecoder, UnfitNamesAreMadeValidInsideTheFolder)
{
    // A device name loses its first letter to a dash, with or without an extension. A dot and a
    // space at the end each become a dash, so "name. " keeps its length as "name--".
    const struct {
        std::vector<std::string> path;
        std::string unpacked;
    } rows[] = {
        {{"CON"}, "-ON"},
        {{"aux.txt"}, "-ux.txt"},
        {{"name. "}, "name--"},
    };
    for (const auto& row : rows) {
        Clear();
        archive::Archive a;
        a.items = {File(row.path, "kept")};
        const std::string bytes = archive::Write(a);
        CMyArchiveDecoder decoder(mFolder);
        EXPECT_EQ(decoder.ProcessData(bytes.data(), Uint32(bytes.size())), Uint32(CMyArchiveDecoder::result_Done))
            << row.unpacked;
        EXPECT_EQ(Tree(), std::set<std::string>{row.unpacked});
        EXPECT_EQ(Contents(row.unpacked), "kept");
        EXPECT_TRUE(NothingEscaped());
    }
}

// --- the client's resource file

class ClientArchive : public ArchiveScratch {
protected:
    void SetUp() override
    {
        ArchiveScratch::SetUp();
        // The first byte is the length, 0x11 = 17 characters. The literal is split in two because
        // D and a are hex digits and would otherwise be read as part of the escape.
        URez::AddProgramFileToSearchChain(reinterpret_cast<const Uint8*>("\x11" "Data//quorvel.dat"));
        mRez = URez::SearchChain('qarc', 128);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use mRez
        // without checking it.
        ASSERT_NE(mRez, nullptr);
    }
    void TearDown() override
    {
        URez::Dispose(mRez);
        ArchiveScratch::TearDown();
    }

    // Copies the item into a string before releasing it, so the bytes stay valid after the handle
    // is given back.
    std::string Item(Uint32 inType)
    {
        THdlObj* h = URez::LoadItem(mRez, inType, 128);
        std::string bytes(UMemory::GetSize(h), '\0');
        UMemory::Read(h, 0, bytes.data(), Uint32(bytes.size()));
        URez::ReleaseItem(mRez, inType, 128);
        return bytes;
    }

    TRezObj* mRez = nullptr;
};

TEST_F(ClientArchive, UnpacksItsUpdateWithAnItemToLaunch)
{
    const std::string bytes = Item('qarc');
    CMyArchiveDecoder decoder(mFolder);
    EXPECT_EQ(decoder.ProcessData(bytes.data(), Uint32(bytes.size())), Uint32(CMyArchiveDecoder::result_Done));
    const std::set<std::string> tree = Tree();
    EXPECT_TRUE(tree.count("Quorvel Update/"));
    // A lower bound, so that the packed update may gain files without a change here.
    EXPECT_GE(tree.size(), 3u);
    ASSERT_NE(decoder.mArchive.autoLaunchRef, nullptr);
    EXPECT_TRUE(std::filesystem::is_regular_file(WinPath(decoder.mArchive.autoLaunchRef)));
    EXPECT_TRUE(NothingEscaped());
}

TEST_F(ClientArchive, HoldsTheBannerPicture)
{
    const std::string jpeg = Item('JPEG');
    // Checked first because the size minus 2 below would wrap round for shorter data.
    ASSERT_GT(jpeg.size(), 4u);
    // A JPEG opens with its start marker FF D8, followed by the FF of the next marker, and closes
    // with the end marker FF D9.
    EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
}

} // namespace
