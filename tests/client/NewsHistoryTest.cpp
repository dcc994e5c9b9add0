// The news read history: its file byte for byte after each operation, read by the layout; damaged files replaced; lists lent, evicted and written back.
#include "AppFixture.h"

#include "RaisedBy.h"

#include "CMyNewsHistoryFormat.h"
#include "CMyNewsReadHistory.h"
#include "UFileSys.h"

#include <cstring>
#include <filesystem>

namespace {

// Each byte passes through Uint8 first: a plain char may be signed, and 0xFF would then widen to
// 0xFFFFFFFF and spoil the higher bytes. Nothing checks the range, so four bytes must exist from
// inAt on.
Uint32 BE32At(const std::string& inBytes, size_t inAt)
{
    return Uint32(Uint8(inBytes[inAt])) << 24 | Uint32(Uint8(inBytes[inAt + 1])) << 16 |
           Uint32(Uint8(inBytes[inAt + 2])) << 8 | Uint8(inBytes[inAt + 3]);
}

// The file mixes byte orders: the header, the category table and a list's count are big-endian,
// while the article ids in a list are little-endian and are read with this.
Uint32 LE32At(const std::string& inBytes, size_t inAt)
{
    return Uint32(Uint8(inBytes[inAt + 3])) << 24 | Uint32(Uint8(inBytes[inAt + 2])) << 16 |
           Uint32(Uint8(inBytes[inAt + 1])) << 8 | Uint8(inBytes[inAt]);
}

// Overwrites four bytes in place and never lengthens the string, so they must exist already. 439
// is 0x01B7 and is stored as 00 01 B7 after one more leading 00.
void PutBE32(std::string& ioBytes, size_t inAt, Uint32 inValue)
{
    for (int i = 0; i < 4; i++)
        ioBytes[inAt + i] = char(inValue >> (24 - 8 * i));
}

// The braces build the string from four chars, so zero bytes are kept: 12 gives 0C 00 00 00.
// Damage rows join several of these into a run of stored ids.
std::string LE32(Uint32 inValue)
{
    return {char(inValue), char(inValue >> 8), char(inValue >> 16), char(inValue >> 24)};
}

// A GUID whose 16 bytes are all this one, but the last, which may differ.
SGUID Guid(Uint8 inByte, Uint8 inLast = 0)
{
    SGUID guid;
    std::memset(&guid, inByte, sizeof(guid));
    // Zero for inLast means "not given" and repeats inByte, so a differing last byte has to be 1
    // or more.
    reinterpret_cast<Uint8*>(&guid)[15] = inLast ? inLast : inByte;
    return guid;
}

std::string GuidBytes(const SGUID& inGUID)
{
    return std::string(reinterpret_cast<const char*>(&inGUID), 16);
}

// Block n of a file with 32-byte blocks.
constexpr size_t At(Uint32 inBlock)
{
    // Blocks are numbered from 1 and start right behind the 512-byte header: block 441 lies at 512
    // + 440 * 32 = 14,592. Block 0 has no place in the file and would wrap the subtraction.
    return 512 + size_t(inBlock - 1) * 32;
}

// Whether the bitmap of a file (the header's table block and size) marks the block in use.
bool InUse(const std::string& inBytes, Uint32 inBlock)
{
    // The table's place is read from the header each time, so the answer stays right after the
    // bitmap has moved. The highest bit of a byte stands for its lowest block: block 440 is byte
    // 54, mask 0x01.
    const size_t table = At(BE32At(inBytes, 12));
    const size_t byte = (inBlock - 1) / 8;
    return Uint8(inBytes[table + byte]) & (0x80 >> ((inBlock - 1) % 8));
}

// A new file as the layout gives it: the header and a bitmap of 55 bytes 0xFF and 9 of 0.
std::string NewFileBytes()
{
    // The numbers depend on each other. 500 category records of 28 bytes take 14,000 bytes, or 438
    // blocks, so the bitmap starts at block 439. Its two blocks end at 440, and 440 blocks in use
    // fill exactly 55 bytes with ones. The 64 bitmap bytes cover 512 blocks.
    std::string bytes(512, '\0');
    bytes.replace(0, 4, "nzht");
    PutBE32(bytes, 4, 2);
    PutBE32(bytes, 8, 32);
    PutBE32(bytes, 12, 439);
    PutBE32(bytes, 16, 2);
    // The hint counts bitmap bytes from one: 56 is the byte after the 55 full ones, the first with
    // a free block.
    PutBE32(bytes, 20, 56);
    PutBE32(bytes, 24, 1);
    PutBE32(bytes, 28, 500);
    PutBE32(bytes, 32, 0);
    PutBE32(bytes, 36, 1);
    bytes.resize(At(439), '\0');
    bytes += std::string(55, '\xFF') + std::string(9, '\0');
    return bytes;
}

class NewsHistory : public CMyAppTest {
protected:
    std::string Path() const { return LocalFolderPath() + "News History"; }
    std::string Bytes() const { return ReadFileBytes(Path()); }
    std::unique_ptr<CMyNewsReadHistory> Open() const
    {
        // Each call builds a separate history that reads the file anew, which is how the tests
        // check what really reached the disk.
        return std::make_unique<CMyNewsReadHistory>(
            UFileSys::_FSNewRefFromWinPath(Path().data(), Uint32(Path().size())));
    }
};

// The using-declarations make the block allocator callable from a test, so block numbers can be
// checked without going through read lists.
class TestableHistory : public CMyNewsReadHistory {
public:
    using CMyNewsReadHistory::CMyNewsReadHistory;
    using CMyNewsReadHistory::Allocate;
    using CMyNewsReadHistory::Deallocate;
};

} // namespace

// --- a new file and the first lists

TEST_F(NewsHistory, AMissingFileIsMadeWithTheNewLayout)
{
    Open();
    EXPECT_EQ(Bytes(), NewFileBytes());
}

TEST_F(NewsHistory, ANullReferenceFails)
{
    EXPECT_EQ(RaisedBy([] { CMyNewsReadHistory history(nullptr); }), kErrBadArgument);
}

struct SListSize {
    Uint32 ids;
    Uint32 blocks;
};

class ListSizes : public NewsHistory, public testing::WithParamInterface<SListSize> {};

// The first list goes to block 441 (bitmap byte 55, its top bit) and takes (4n + 4) / 32 blocks, rounded up.
TEST_P(ListSizes, TakeBlocksFrom441)
{
    const SListSize row = GetParam();
    {
        // The inner scope destroys the history before the file is read back. PurgeToDisk has to
        // come first, since it writes the lists.
        auto history = Open();
        CNZReadList* list = history->GetReadList(Guid(7));
        for (Uint32 id = 1; id <= row.ids; id++)
            list->SetRead(id * 3, true);
        history->PurgeToDisk();
    }
    const std::string bytes = Bytes();
    EXPECT_EQ(BE32At(bytes, 32), 1u) << "one category";
    EXPECT_EQ(BE32At(bytes, 36), 2u) << "next serial";
    // A category record is 28 bytes: the GUID, then at 16 the list's block, at 20 the access
    // serial and at 24 the server's add serial.
    EXPECT_EQ(bytes.substr(At(1), 16), GuidBytes(Guid(7)));
    EXPECT_EQ(BE32At(bytes, At(1) + 16), 441u);
    EXPECT_EQ(BE32At(bytes, At(1) + 20), 1u) << "access serial";
    // Stops the test before the loop below would read past the end of a file that came out too
    // short.
    ASSERT_GE(bytes.size(), At(441) + 4 + 4 * row.ids);
    EXPECT_EQ(BE32At(bytes, At(441)), row.ids);
    for (Uint32 i = 0; i < row.ids; i++)
        EXPECT_EQ(LE32At(bytes, At(441) + 4 + 4 * i), (i + 1) * 3);
    for (Uint32 block = 441; block < 441 + row.blocks; block++)
        EXPECT_TRUE(InUse(bytes, block)) << block;
    // The next block must still be free, which shows that the list took no more than it needed.
    EXPECT_FALSE(InUse(bytes, 441 + row.blocks));
}

// The counts sit on both sides of a block boundary: 7 ids with their count fill 32 bytes exactly,
// 8 need 36 and so a second block. Likewise 15 ids make 64 bytes and 16 make 68.
INSTANTIATE_TEST_SUITE_P(Rows, ListSizes, testing::Values(SListSize{1, 1}, SListSize{7, 1}, SListSize{8, 2},
                                                          SListSize{15, 2}, SListSize{16, 3}));

TEST_F(NewsHistory, ListsComeBackAfterReopening)
{
    {
        auto history = Open();
        // Categories and ids are added in descending order on purpose: GUID 9 before 2, id 5
        // before 3. The sorted results below therefore can't come from the order of insertion.
        history->GetReadList(Guid(9))->SetRead(40, true);
        history->GetReadList(Guid(2))->SetRead(5, true);
        history->GetReadList(Guid(2))->SetRead(3, true);
        history->PurgeToDisk();
    }
    const std::string bytes = Bytes();
    EXPECT_EQ(bytes.substr(At(1), 16), GuidBytes(Guid(2))) << "the table is sorted by GUID";
    EXPECT_EQ(bytes.substr(At(1) + 28, 16), GuidBytes(Guid(9)));
    auto history = Open();
    CNZReadList* list = history->GetReadList(Guid(2));
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->mID[0], 3u);
    EXPECT_EQ(list->mID[1], 5u);
    EXPECT_TRUE(history->GetReadList(Guid(9))->IsRead(40));
    // An all-zero GUID gets no list, so callers must be ready for null.
    EXPECT_EQ(history->GetReadList(SGUID{}), nullptr);
}

TEST_F(NewsHistory, AnUnchangedListKeepsItsBlockAndAddSerial)
{
    {
        auto history = Open();
        CNZReadList* list = history->GetReadList(Guid(1));
        list->SetRead(1, true);
        list->mTotalCount = 1;
        // Called for its side effect, not its answer. With one article in total and that one read,
        // nothing is unread, and the serial 77 is remembered for the category.
        history->IsNewAddSN(Guid(1), 77);
        history->PurgeToDisk();
    }
    std::string before = Bytes();
    EXPECT_EQ(BE32At(before, At(1) + 24), 77u) << "every article read: the server's add serial is kept";
    {
        auto history = Open();
        // The second session loads the list and changes nothing. Writing it back must neither move
        // it to another block nor lose the serial.
        history->GetReadList(Guid(1));
        history->PurgeToDisk();
    }
    const std::string after = Bytes();
    EXPECT_EQ(BE32At(after, At(1) + 16), 441u);
    EXPECT_EQ(BE32At(after, At(1) + 24), 77u);
}

TEST_F(NewsHistory, AddSerialsTellWhetherACategoryHoldsUnreadArticles)
{
    {
        auto history = Open();
        EXPECT_TRUE(history->IsNewAddSN(Guid(4), 10)) << "never seen";
        EXPECT_FALSE(history->IsNewAddSN(SGUID{}, 10));
        CNZReadList* list = history->GetReadList(Guid(4));
        // The total is set by hand here; reading an article list from the server sets it
        // otherwise. Unread articles are found by comparing it with the number of ids read.
        list->mTotalCount = 2;
        list->SetRead(1, true);
        EXPECT_TRUE(history->IsNewAddSN(Guid(4), 10)) << "loaded: one of two read";
        list->SetRead(2, true);
        EXPECT_FALSE(history->IsNewAddSN(Guid(4), 10));
        history->PurgeToDisk();
    }
    auto history = Open();
    // After reopening, the list has not been loaded, so the stored serial decides: 10 is the one
    // remembered, 11 is newer.
    EXPECT_FALSE(history->IsNewAddSN(Guid(4), 10));
    EXPECT_TRUE(history->IsNewAddSN(Guid(4), 11)) << "articles added since";
}

// --- read lists in memory

TEST(NewsReadList, MarksReadSeenAndPurged)
{
    CNZReadList list(nullptr, 0);
    list.SetRead(5, true);
    list.SetRead(5, true);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_TRUE(list.mHasChanged);
    list.mHasChanged = false;
    list.SetRead(6, false);
    EXPECT_FALSE(list.mHasChanged) << "an absent id made unread changes nothing";
    list.SetRead(9, true);
    // Each purge drops the ids not seen since the last one and then clears the marks. This one
    // keeps 5 and 9, both just marked read.
    list.PurgeUnchecked();
    EXPECT_EQ(list.GetCount(), 2u) << "ids just marked read count as seen";
    EXPECT_TRUE(list.CheckRead(5));
    EXPECT_FALSE(list.CheckRead(6));
    // Only 5 was checked since the last purge, so 9 goes.
    list.PurgeUnchecked();
    EXPECT_EQ(list.GetCount(), 1u);
    // IsRead only looks and, unlike CheckRead, does not mark the id as seen. That is why the next
    // purge drops 5 as well.
    EXPECT_TRUE(list.IsRead(5));
    list.PurgeUnchecked();
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(NewsReadList, StoredIdsAreSortedAndMadeUnique)
{
    const Uint32 ids[] = {9, 3, 9, 1, 3};
    // The second argument is a size in bytes: 20 for these five ids.
    CNZReadList list(ids, sizeof(ids));
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.mID, (std::vector<Uint32>{1, 3, 9}));
}

// --- damaged files

struct SDamage {
    // GoogleTest builds the test's name from this, so it may hold only letters, digits and
    // underscores and must be unique among the rows.
    const char* name;
    std::function<void(std::string&)> damage;
};

class DamagedFiles : public NewsHistory, public testing::WithParamInterface<SDamage> {};

// A file whose header or table cannot be trusted goes to the recycle bin; a new one takes its place.
TEST_P(DamagedFiles, AreReplacedByANewFile)
{
    {
        auto history = Open();
        history->GetReadList(Guid(1))->SetRead(1, true);
        history->GetReadList(Guid(2))->SetRead(2, true);
        history->PurgeToDisk();
    }
    std::string bytes = Bytes();
    GetParam().damage(bytes);
    WriteFileBytes(Path(), bytes);
    auto history = Open();
    // Nothing is salvaged: both categories are gone and the file equals a new one byte for byte.
    EXPECT_EQ(history->GetCategoryCount(), 0u);
    EXPECT_EQ(Bytes(), NewFileBytes());
}

// Each row harms a sound file holding two categories. The limits are met closely: 39 bytes is one
// short of the last header field, which ends at 40, and hint 65 is one past the 64 bitmap bytes. A
// maximum of 1 is below the two categories stored. GUID 3 in the first record breaks the order,
// because GUID 2 follows.
const SDamage kDamage[] = {
    {"short_header", [](std::string& b) { b.resize(39); }},
    {"other_magic", [](std::string& b) { b[0] = 'N'; }},
    {"version_3", [](std::string& b) { PutBE32(b, 4, 3); }},
    {"block_size_0", [](std::string& b) { PutBE32(b, 8, 0); }},
    {"block_size_7", [](std::string& b) { PutBE32(b, 8, 7); }},
    {"bitmap_size_0", [](std::string& b) { PutBE32(b, 16, 0); }},
    {"bitmap_block_0", [](std::string& b) { PutBE32(b, 12, 0); }},
    {"bitmap_past_the_end", [](std::string& b) { PutBE32(b, 12, 500); }},
    {"hint_0", [](std::string& b) { PutBE32(b, 20, 0); }},
    {"hint_past_the_bitmap", [](std::string& b) { PutBE32(b, 20, 65); }},
    {"category_block_0", [](std::string& b) { PutBE32(b, 24, 0); }},
    {"maximum_0", [](std::string& b) { PutBE32(b, 28, 0); }},
    {"count_above_maximum", [](std::string& b) { PutBE32(b, 28, 1); }},
    {"maximum_beyond_the_bitmap", [](std::string& b) { PutBE32(b, 28, 0x10000000); }},
    {"unsorted_table", [](std::string& b) { b.replace(At(1), 16, GuidBytes(Guid(3))); }},
    {"duplicate_guid", [](std::string& b) { b.replace(At(1) + 28, 16, GuidBytes(Guid(1))); }},
    {"bitmap_cut", [](std::string& b) { b.resize(At(439) + 10); }},
};

INSTANTIATE_TEST_SUITE_P(Rows, DamagedFiles, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<SDamage>& inInfo) { return inInfo.param.name; });

// GoogleTest finds this through the argument's type, so it belongs in the same namespace as
// SDamage. Without it a failure would print the row as raw bytes.
void PrintTo(const SDamage& inRow, std::ostream* outStream)
{
    *outStream << inRow.name;
}

struct SStoredList {
    const char* name;
    std::function<void(std::string&)> damage;
    // The ids expected after the damage, sorted and without duplicates.
    std::vector<Uint32> ids;
};

class StoredLists : public NewsHistory, public testing::WithParamInterface<SStoredList> {};

// A list's count is not trusted: past the file's end or above 65,536 the list reads as empty.
TEST_P(StoredLists, ReadWithinTheFile)
{
    {
        auto history = Open();
        CNZReadList* list = history->GetReadList(Guid(1));
        for (Uint32 id : {4, 8, 12})
            list->SetRead(id, true);
        history->PurgeToDisk();
    }
    std::string bytes = Bytes();
    GetParam().damage(bytes);
    WriteFileBytes(Path(), bytes);
    auto history = Open();
    CNZReadList* list = history->GetReadList(Guid(1));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mID, GetParam().ids);
    EXPECT_EQ(history->GetReadList(Guid(1)), list) << "the same list every time, no failure later";
}

// The stored list takes 16 bytes: the count and three ids. A count of 5 would need 24. 0x40000001
// times four is 4 in 32 bits, so a size worked out that way would seem to fit. The row with 65,537
// lengthens the file until the ids do fit, which leaves only the upper limit to refuse them.
const SStoredList kStoredLists[] = {
    {"sound", [](std::string&) {}, {4, 8, 12}},
    {"count_past_the_end", [](std::string& b) { PutBE32(b, At(441), 5); }, {}},
    {"count_wraps", [](std::string& b) { PutBE32(b, At(441), 0x40000001); }, {}},
    {"count_above_65536", [](std::string& b) { PutBE32(b, At(441), 65537); b.resize(At(441) + 4 + 4 * 65537); }, {}},
    {"cut_file", [](std::string& b) { b.resize(At(441) + 6); }, {}},
    {"unsorted_with_duplicates",
     [](std::string& b) { b.replace(At(441) + 4, 12, LE32(12) + LE32(4) + LE32(12)); }, {4, 12}},
    {"block_beyond_the_bitmap", [](std::string& b) { PutBE32(b, At(1) + 16, 0x7FFFFFFF); }, {}},
};

INSTANTIATE_TEST_SUITE_P(Rows, StoredLists, testing::ValuesIn(kStoredLists),
                         [](const testing::TestParamInfo<SStoredList>& inInfo) { return inInfo.param.name; });

void PrintTo(const SStoredList& inRow, std::ostream* outStream)
{
    *outStream << inRow.name;
}

TEST_F(NewsHistory, AHistoryThatCannotBeMadeRaises)
{
    // The missing folder makes creating the file fail. Any raised error will do; the test does not
    // settle which one.
    const std::string path = LocalFolderPath() + "no such folder\\News History";
    EXPECT_NE(RaisedBy([&] {
                  CMyNewsReadHistory history(UFileSys::_FSNewRefFromWinPath(path.data(), Uint32(path.size())));
              }),
              kNothingRaised);
}

// --- long lists and the bitmap

// About 2,000 ids span more than 32 bitmap bytes: shrinking, growing and moving them frees every block.
TEST_F(NewsHistory, LongListsAreRewrittenAndFreed)
{
    auto history = Open();
    CNZReadList* big = history->GetReadList(Guid(1));
    for (Uint32 id = 1; id <= 3000; id++)
        big->SetRead(id, true);
    history->PurgeToDisk();
    std::string bytes = Bytes();
    // The block is read from the table and not assumed: a list of 376 blocks does not fit into the
    // 512 that the first bitmap covers, so the bitmap has to grow on the way.
    const Uint32 bigBlock = BE32At(bytes, At(1) + 16);
    const Uint32 bigBlocks = (4 * 3000 + 4 + 31) / 32;
    EXPECT_EQ(BE32At(bytes, At(bigBlock)), 3000u);

    big = history->GetReadList(Guid(1));
    // Leaves ids 1 to 10. With the count they take 44 bytes, so two blocks stay and everything
    // from bigBlock + 2 on is freed.
    for (Uint32 id = 11; id <= 3000; id++)
        big->SetRead(id, false);
    history->GetReadList(Guid(2))->SetRead(1, true);
    history->PurgeToDisk();
    bytes = Bytes();
    EXPECT_EQ(BE32At(bytes, At(1) + 16), bigBlock) << "shrunk in place";
    EXPECT_EQ(BE32At(bytes, At(bigBlock)), 10u);
    // the second category's new list takes the first block freed
    EXPECT_EQ(BE32At(bytes, At(1) + 28 + 16), bigBlock + 2);
    for (Uint32 block = bigBlock + 3; block < bigBlock + bigBlocks; block++)
        ASSERT_FALSE(InUse(bytes, block)) << block;

    big = history->GetReadList(Guid(1));
    // 5,000 ids need 20,004 bytes, or 626 blocks. The second category's list now sits right behind
    // the two blocks in use, so the list can't grow where it is.
    for (Uint32 id = 11; id <= 5000; id++)
        big->SetRead(id, true);
    history->PurgeToDisk();
    bytes = Bytes();
    const Uint32 moved = BE32At(bytes, At(1) + 16);
    EXPECT_EQ(BE32At(bytes, At(moved)), 5000u);
    for (Uint32 block = moved; block < moved + (4 * 5000 + 4 + 31) / 32; block++)
        ASSERT_TRUE(InUse(bytes, block)) << block;
    EXPECT_GT(BE32At(bytes, 16), 2u) << "the bitmap grew";

    // The first history is still open; the second one sees only what was written to the file.
    auto reopened = Open();
    EXPECT_EQ(reopened->GetReadList(Guid(1))->GetCount(), 5000u);
}

// Allocation takes the first free run from the hint; a full bitmap grows into the blocks just beyond it.
TEST_F(NewsHistory, TheBitmapGrowsBeyondWhatItCovers)
{
    const std::string path = Path();
    TestableHistory history(UFileSys::_FSNewRefFromWinPath(path.data(), Uint32(path.size())));
    // Allocate works on the history's file directly, so the test opens it here and closes it
    // before reading the bytes.
    UFileSys::Open(history.mFile.ref, fsPerm_ReadWrite);
    EXPECT_EQ(history.Allocate(1), 441u);
    EXPECT_EQ(history.Allocate(71), 442u) << "up to block 512, the last the table covers";
    // All 512 bits are set, so the bitmap needs a third block and moves to 513 to 515. That frees
    // 439 and 440, and the request is met from the first of them.
    EXPECT_EQ(history.Allocate(1), 439u) << "the bitmap moved to 513 and its old blocks are free again";
    UFileSys::Close(history.mFile.ref);
    const std::string bytes = Bytes();
    EXPECT_EQ(BE32At(bytes, 12), 513u);
    EXPECT_EQ(BE32At(bytes, 16), 3u);
    EXPECT_EQ(BE32At(bytes, 20), 55u) << "the hint moves down to the old table's last byte";
    for (Uint32 block : {438, 439, 512, 513, 514, 515})
        EXPECT_TRUE(InUse(bytes, block)) << block;
    // Of the two blocks the old bitmap left, only 439 was taken again.
    EXPECT_FALSE(InUse(bytes, 440));
    EXPECT_FALSE(InUse(bytes, 516));
}

// --- eviction

TEST_F(NewsHistory, The501stCategoryEvictsThe15LeastUsed)
{
    auto history = Open();
    CNZReadList* held = nullptr;
    for (Uint32 i = 0; i < 500; i++) {
        // Gives 500 different GUIDs, created in sorted order, so table order and access serials
        // agree. The last byte runs from 1 to 250 because Guid takes 0 as "not given".
        CNZReadList* list = history->GetReadList(Guid(Uint8(i / 250 + 1), Uint8(i % 250 + 1)));
        if (i == 0)
            held = list;
    }
    held->SetRead(42, true);
    // The table is full at 500, so this request evicts 15 before it adds one: 500 - 15 + 1 = 486.
    history->GetReadList(Guid(9));
    EXPECT_EQ(history->GetCategoryCount(), 486u);
    // a window may still hold an evicted category's list: it lives on, unsaved
    held->SetRead(43, true);
    EXPECT_EQ(held->GetCount(), 2u);
    history->PurgeToDisk();
    const std::string bytes = Bytes();
    EXPECT_EQ(BE32At(bytes, 32), 486u);
    // The first record left is the sixteenth created, where i was 15.
    EXPECT_EQ(bytes.substr(At(1), 16), GuidBytes(Guid(1, 16))) << "serials 1 to 15 went";
    // GUID 9 sorts behind all the others and so takes the last of the 486 records, at index 485.
    EXPECT_EQ(bytes.substr(At(1) + 485 * 28, 16), GuidBytes(Guid(9)));
    for (Uint32 i = 0; i < 486; i++)
        ASSERT_EQ(BE32At(bytes, At(1) + i * 28 + 16), 0u) << "no list was written, the evicted one included";
}
