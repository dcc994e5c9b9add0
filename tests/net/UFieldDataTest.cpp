// Tests of field lists: exact wire bytes, readers of both integer widths, lookups, limits and hostile data.
#include "UFieldData.h"
#include "RaisedBy.h"
#include "UError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks field lists from both ends: lists built through UFieldData are compared byte for byte
// with the wire form, and raw bytes wrapped by ListOf are read back through the lookups. The wire
// form is a 2-byte count, then for each field a 2-byte id, a 2-byte size and the data, high byte
// first. StList owns the list in a test, and a block belongs to its list until DetachDataHandle
// passes it to the test, which must then dispose it. The last tests feed damaged bytes and compare
// the result with a separate walk, ReferenceFields.
typedef std::vector<Uint8> Bytes;

// Copies the block and leaves its ownership alone, so a detached handle still has to be disposed
// by the test afterwards.
Bytes BytesOf(THdlObj* inHdl)
{
    Bytes b(UMemory::GetSize(inHdl));
    UMemory::Read(inHdl, 0, b.data(), Uint32(b.size()));
    return b;
}

// A list over a copy of raw received bytes.
TFieldDataObj* ListOf(const Bytes& inBytes, Uint32 inBase = 0)
{
    // The new block passes to the list, which is why no test disposes it separately. inBase is the
    // number of bytes that stand before the list's count word.
    return UFieldData::New(UMemory::NewHandle(inBytes.data(), Uint32(inBytes.size())), inBase);
}

// Disposes the list at the end of a test, whatever it asserts.
struct StList {
    // Held as a plain pointer and disposed in the destructor, so an StList must not be copied:
    // both copies would dispose the same list.
    TFieldDataObj* list;
    // The default argument is evaluated at each construction, so every plain "StList list;" gets a
    // new list of its own.
    explicit StList(TFieldDataObj* inList = UFieldData::New()) : list(inList) {}
    ~StList() { UFieldData::Dispose(list); }
    // Lets the tests pass an StList straight to UFieldData calls; ownership stays with the StList.
    operator TFieldDataObj*() const { return list; }
};

// Writes one field as it stands on the wire: Field(7, {'x'}) gives 0, 7, 0, 1, 'x'. The size word
// has 16 bits, so inData must stay at or below 65535 bytes.
Bytes Field(Uint16 inID, const Bytes& inData)
{
    Bytes b = {Uint8(inID >> 8), Uint8(inID), Uint8(inData.size() >> 8), Uint8(inData.size())};
    b.insert(b.end(), inData.begin(), inData.end());
    return b;
}

// Joins the parts in the order given. An inner list such as {0, 1} becomes two bytes, which is how
// the tests put a count word before their fields.
Bytes Concat(std::initializer_list<Bytes> inParts)
{
    Bytes b;
    for (const Bytes& p : inParts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// A Pascal string: the first byte is the length, 3, and there is no terminator. kEmpty is the same
// form with length 0.
const Uint8 kABC[] = {3, 'a', 'b', 'c'};
const Uint8 kEmpty[] = {0};

// --- building: exact bytes

struct SBuildCase {
    // name becomes the test's name, build fills a new list, and expected is the whole block, count
    // word included.
    const char* name;
    std::function<void(TFieldDataObj*)> build;
    Bytes expected;
};

// googletest finds this function by overload and prints the case name in place of the object's raw
// bytes.
void PrintTo(const SBuildCase& inCase, std::ostream* os)
{
    *os << inCase.name;
}

class BuildBytes : public testing::TestWithParam<SBuildCase> {};

TEST_P(BuildBytes, WritesTheWireForm)
{
    StList list;
    GetParam().build(list);
    // Detaching makes the block the test's own, so it is disposed below while StList still
    // disposes the list itself.
    THdlObj* data = UFieldData::DetachDataHandle(list);
    EXPECT_EQ(BytesOf(data), GetParam().expected);
    UMemory::Dispose(data);
}

// 65535 is the largest value that fits two bytes; 65536 needs four, 0, 1, 0, 0. -1 also takes
// four, because a 2-byte 0xFFFF reads back as 65535. Id 300 shows both id bytes in use: 0x01,
// 0x2C. The last argument builds test names from the case names, which googletest requires to be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(FieldLists, BuildBytes, testing::Values(
    SBuildCase{"Integer65535TakesTwoBytes", [](TFieldDataObj* l) { UFieldData::AddInteger(l, 101, 65535); },
               {0, 1, 0, 101, 0, 2, 0xFF, 0xFF}},
    SBuildCase{"Integer65536TakesFour", [](TFieldDataObj* l) { UFieldData::AddInteger(l, 101, 65536); },
               {0, 1, 0, 101, 0, 4, 0, 1, 0, 0}},
    SBuildCase{"NegativeIntegerTakesFour", [](TFieldDataObj* l) { UFieldData::AddInteger(l, 101, -1); },
               {0, 1, 0, 101, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF}},
    SBuildCase{"ZeroIsWritten", [](TFieldDataObj* l) { UFieldData::AddInteger(l, 0x1234, 0); },
               {0, 1, 0x12, 0x34, 0, 2, 0, 0}},
    SBuildCase{"TextsWithoutLengthOrTerminator",
               [](TFieldDataObj* l) { UFieldData::AddPString(l, 102, kABC); UFieldData::AddCString(l, 300, "hi"); },
               {0, 2, 0, 102, 0, 3, 'a', 'b', 'c', 0x01, 0x2C, 0, 2, 'h', 'i'}},
    SBuildCase{"EmptyValuesAddNothing",
               [](TFieldDataObj* l) {
                   // An empty and a null text are treated alike: no field is added and the count
                   // stays 0, so a reader can't tell an empty value from one that was left out.
                   UFieldData::AddPString(l, 1, kEmpty);
                   UFieldData::AddPString(l, 1, nullptr);
                   UFieldData::AddCString(l, 1, "");
                   UFieldData::AddCString(l, 1, nullptr);
                   // A size of 0 adds nothing even when a data pointer is given.
                   UFieldData::AddField(l, 1, "x", 0);
               },
               {0, 0}},
    SBuildCase{"FieldsKeepTheirOrder",
               [](TFieldDataObj* l) {
                   // Id 202 is added twice with another field between: ids may repeat, and the
                   // second is neither merged with the first nor moved next to it.
                   UFieldData::AddField(l, 202, "\x01\x02", 2);
                   UFieldData::AddInteger(l, 107, 0x12345678);
                   UFieldData::AddField(l, 202, "z", 1);
               },
               {0, 3, 0, 202, 0, 2, 1, 2, 0, 107, 0, 4, 0x12, 0x34, 0x56, 0x78, 0, 202, 0, 1, 'z'}}),
    [](const testing::TestParamInfo<SBuildCase>& info) { return std::string(info.param.name); });

TEST(FieldData, BaseOffsetLeavesTheOwnersBytes)
{
    // The owner's 3 bytes stand before the list; adding appends after whatever the block holds.
    StList list(ListOf({0xAA, 0xBB, 0xCC, 0, 1, 0, 5, 0, 1, 'q'}, 3));
    // The count word sits at offset 3 and goes from 1 to 2. The new field takes 6 bytes at the
    // end, 4 of head and 2 of data.
    UFieldData::AddInteger(list, 6, 7);
    EXPECT_EQ(BytesOf(UFieldData::GetDataHandle(list)),
              (Bytes{0xAA, 0xBB, 0xCC, 0, 2, 0, 5, 0, 1, 'q', 0, 6, 0, 2, 0, 7}));
    // Field 5 holds the single byte 'q', which reads as the integer 113.
    EXPECT_EQ(UFieldData::GetInteger(list, 5), 'q');
    EXPECT_EQ(UFieldData::GetInteger(list, 6), 7);

    // With no block given, the list makes one itself: 4 zero bytes up to the base, then the count
    // word and the field.
    StList fresh(UFieldData::New(nullptr, 4));
    UFieldData::AddField(fresh, 9, "ab", 2);
    EXPECT_EQ(BytesOf(UFieldData::GetDataHandle(fresh)), (Bytes{0, 0, 0, 0, 0, 1, 0, 9, 0, 2, 'a', 'b'}));
}

TEST(FieldData, NullDataReservesRoomFilledThroughTheHandle)
{
    StList list;
    UFieldData::AddField(list, 203, nullptr, 3);
    THdlObj* h = UFieldData::GetDataHandle(list);
    // 2 bytes of count, 4 of head and 3 reserved make 9. The check is an ASSERT because the copy
    // below writes up to the ninth byte.
    ASSERT_EQ(UMemory::GetSize(h), 9u);
    Uint8* p = static_cast<Uint8*>(UMemory::Lock(h));
    // The first field's data starts at offset 6, after the count word and its head. The block is
    // unlocked again before the list reads it.
    std::memcpy(p + 6, "xyz", 3);
    UMemory::Unlock(h);
    char text[8];
    UFieldData::GetCString(list, 203, text, sizeof(text));
    EXPECT_STREQ(text, "xyz");
}

// --- reading

TEST(FieldData, IntegerReadersAcceptEveryWidth)
{
    struct SCase { Bytes data; Int32 expected; };
    const SCase cases[] = {
        {{0x80}, 128},
        {{0xFF, 0xFF}, 65535},                      // a 2-byte field is never negative
        {{0x00, 0x01, 0x00, 0x00}, 65536},
        {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {{1, 2, 3}, 0},                             // 3 bytes is no integer
        {{0, 0, 0, 1, 9, 9}, 1},                    // the first 4 bytes of a longer field
    };
    for (const SCase& c : cases) {
        StList list;
        // AddField stores the bytes as given, so the reader also meets widths such as 1, 3 and 6
        // bytes, for which AddInteger is of no use.
        UFieldData::AddField(list, 160, c.data.data(), Uint32(c.data.size()));
        EXPECT_EQ(UFieldData::GetInteger(list, 160), c.expected) << "field of " << c.data.size() << " bytes";
        // A missing field reads as 0, just like a stored 0 or a 3-byte field. A caller who must
        // know the difference has to ask for the field's size.
        EXPECT_EQ(UFieldData::GetInteger(list, 161), 0) << "missing field";
    }
    StList list;
    // Round trips through the writer: -1 and 65535 share their low 16 bits and are told apart by
    // the width written, four bytes against two.
    UFieldData::AddInteger(list, 1, -1);
    UFieldData::AddInteger(list, 2, 65535);
    UFieldData::AddInteger(list, 3, -70000);
    EXPECT_EQ(UFieldData::GetInteger(list, 1), -1);
    EXPECT_EQ(UFieldData::GetInteger(list, 2), 65535);
    EXPECT_EQ(UFieldData::GetInteger(list, 3), -70000);
}

TEST(FieldData, RepeatedIdsReadByPosition)
{
    StList list;
    UFieldData::AddField(list, 101, "one", 3);
    UFieldData::AddField(list, 102, "two!", 4);
    UFieldData::AddField(list, 101, "three", 5);

    EXPECT_EQ(UFieldData::GetFieldCount(list), 3);
    // Positions count from 1, so the last field's index equals the count.
    EXPECT_EQ(UFieldData::GetFieldID(list, 1), 101);
    EXPECT_EQ(UFieldData::GetFieldID(list, 2), 102);
    EXPECT_EQ(UFieldData::GetFieldID(list, 3), 101);
    EXPECT_EQ(UFieldData::GetFieldSizeByIndex(list, 3), 5u);
    EXPECT_EQ(UFieldData::GetFieldSize(list, 102), 4u);

    char buf[8] = {};
    EXPECT_EQ(UFieldData::GetFieldByIndex(list, 3, buf, sizeof(buf)), 5u);
    EXPECT_EQ(std::string(buf, 5), "three");
    // Offset 2 into "three" with room for two bytes gives "re".
    EXPECT_EQ(UFieldData::ReadFieldByIndex(list, 3, 2, buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "re");
    // Which of two fields with the same id a lookup finds is left open. Code that needs a
    // particular one has to go by position.
    Uint32 size101 = UFieldData::GetFieldSize(list, 101);
    EXPECT_TRUE(size101 == 3 || size101 == 5);

    // One below the first index, one past the last, and 65537, which would turn into 1 and hit the
    // first field if it were cut to 16 bits.
    for (Uint32 bad : {0u, 4u, 65536u + 1}) {
        buf[0] = '#';
        EXPECT_EQ(UFieldData::GetFieldID(list, bad), 0) << bad;
        EXPECT_EQ(UFieldData::GetFieldSizeByIndex(list, bad), 0u) << bad;
        EXPECT_EQ(UFieldData::GetFieldByIndex(list, bad, buf, sizeof(buf)), 0u) << bad;
        EXPECT_EQ(UFieldData::ReadFieldByIndex(list, bad, 0, buf, sizeof(buf)), 0u) << bad;
        EXPECT_EQ(buf[0], '#') << "nothing copied for index " << bad;
    }
}

TEST(FieldData, LookupFindsEveryIdAmongMany)
{
    // Ids scattered over the whole 16-bit range, some above 0x8000, added out of order.
    StList list;
    // 40503 and 65535 are both multiples of 3, so each id is one more than a multiple of 3: 1,
    // 40504, 15472 and so on. Repeats would begin only after 21845 steps, so these 300 ids are
    // distinct, and neither 0 nor 65535 is among them.
    std::vector<Uint16> ids;
    for (Uint32 i = 0; i < 300; i++)
        ids.push_back(Uint16((i * 40503u) % 65535u + 1));
    // The value is derived from the id, so a lookup that lands on a neighbouring field shows up as
    // a wrong number.
    for (Uint16 id : ids)
        UFieldData::AddInteger(list, id, id ^ 0x5A5A);
    for (Uint16 id : ids) {
        EXPECT_EQ(UFieldData::GetInteger(list, id), id ^ 0x5A5A) << id;
        EXPECT_EQ(UFieldData::GetInteger(list, id), id ^ 0x5A5A) << "again, through the cache: " << id;
    }
    EXPECT_EQ(UFieldData::GetFieldSize(list, 0), 0u);
    EXPECT_EQ(UFieldData::GetFieldSize(list, 65535), 0u);

    // A change after a lookup must not leave a stale cache behind.
    UFieldData::AddInteger(list, 65535, 4);
    // The lookup of 65535 above found nothing. The same id must be found now, which fails if the
    // index built for that lookup is still in use.
    EXPECT_EQ(UFieldData::GetInteger(list, 65535), 4);
    EXPECT_EQ(UFieldData::GetFieldCount(list), 301);
}

TEST(FieldData, ReadsAreCutToTheBufferAndOffset)
{
    StList list;
    UFieldData::AddField(list, 101, "abcdef", 6);
    char buf[8];
    std::memset(buf, '#', sizeof(buf));
    // The result is the number of bytes copied, not the field's size. The '#' in the fifth place
    // shows that nothing is written beyond it, not even a terminator.
    EXPECT_EQ(UFieldData::GetField(list, 101, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 5), "abcd#");
    EXPECT_EQ(UFieldData::ReadField(list, 101, 4, buf, 8), 2u);
    EXPECT_EQ(std::string(buf, 2), "ef");
    // An offset equal to the size leaves nothing to read. The next offset, 0xFFFFFFFF, would wrap
    // to 7 if 8 were added to it in 32 bits, and must still give 0.
    EXPECT_EQ(UFieldData::ReadField(list, 101, 6, buf, 8), 0u);
    EXPECT_EQ(UFieldData::ReadField(list, 101, 0xFFFFFFFF, buf, 8), 0u);
    EXPECT_EQ(UFieldData::GetField(list, 999, buf, 8), 0u);
}

TEST(FieldData, TextReadersCutAndTerminate)
{
    StList list;
    std::string hundred(100, 'h');
    std::string long300(300, 'L');
    UFieldData::AddCString(list, 101, hundred.c_str());
    UFieldData::AddCString(list, 102, long300.c_str());

    Uint8 p[400];
    // The length byte counts as part of the buffer, so 64 bytes hold 63 characters.
    UFieldData::GetPString(list, 101, p, 64);
    EXPECT_EQ(p[0], 63);

    // A buffer above 256 bytes still holds one length byte: 255 characters, nothing beyond.
    std::memset(p, '#', sizeof(p));
    UFieldData::GetPString(list, 102, p, sizeof(p));
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[255], 'L');
    EXPECT_EQ(p[256], '#');

    UFieldData::GetPString(list, 103, p, sizeof(p));
    EXPECT_EQ(p[0], 0);
    // Preset to 9 so that the 0 must really be written. A buffer of one byte has room for the
    // length alone.
    p[0] = 9;
    UFieldData::GetPString(list, 101, p, 1);
    EXPECT_EQ(p[0], 0);

    char c[8];
    // Five bytes take four characters and the terminator. The calls after it show that a missing
    // field and a null list still leave a terminated, empty text.
    UFieldData::GetCString(list, 101, c, 5);
    EXPECT_STREQ(c, "hhhh");
    UFieldData::GetCString(list, 103, c, 5);
    EXPECT_STREQ(c, "");
    UFieldData::GetCString(nullptr, 101, c, 5);
    EXPECT_STREQ(c, "");
}

// --- ownership and failures

TEST(FieldData, DataHandleOwnership)
{
    StList list;
    // Detaching from a list without fields still gives a valid block, a count word of 0. The list
    // stays usable and reads as empty.
    THdlObj* empty = UFieldData::DetachDataHandle(list);
    EXPECT_EQ(BytesOf(empty), (Bytes{0, 0}));
    UMemory::Dispose(empty);
    EXPECT_EQ(UFieldData::GetFieldCount(list), 0);

    // GetDataHandle lends the block: the same handle comes back on each call here, and the test
    // must not dispose it.
    THdlObj* kept = UFieldData::GetDataHandle(list);
    EXPECT_EQ(UFieldData::GetDataHandle(list), kept);
    EXPECT_EQ(BytesOf(kept), (Bytes{0, 0}));

    UFieldData::AddInteger(list, 5, 1);
    // 2 bytes of count and 5 of field make 7. The joined bytes are a temporary that lasts to the
    // end of this statement, so NewHandle has to take its copy within the call.
    THdlObj* adopted = UMemory::NewHandle(Concat({{0, 1}, Field(7, {'x'})}).data(), 7);
    // The list now reads the new block alone; field 5, added just before, is gone with the old
    // one.
    UFieldData::SetDataHandle(list, adopted, 0);
    EXPECT_EQ(UFieldData::GetFieldSize(list, 5), 0u);
    EXPECT_EQ(UFieldData::GetInteger(list, 7), 'x');

    // Adopting its own block again keeps it alive.
    UFieldData::SetDataHandle(list, adopted, 0);
    EXPECT_EQ(UFieldData::GetInteger(list, 7), 'x');

    THdlObj* taken = UFieldData::DetachDataHandle(list);
    // The very handle that was adopted comes back, not a copy, and from here on the test has to
    // dispose it.
    EXPECT_EQ(taken, adopted);
    EXPECT_EQ(UFieldData::GetFieldCount(list), 0);
    UMemory::Dispose(taken);

    UFieldData::AddInteger(list, 5, 1);
    UFieldData::DeleteAllFields(list);
    EXPECT_EQ(UFieldData::GetFieldCount(list), 0);
    EXPECT_EQ(UFieldData::GetFieldSize(list, 5), 0u);
}

TEST(FieldData, FailuresLeaveTheListUnchanged)
{
    StList list;
    UFieldData::AddInteger(list, 1, 1);
    // One byte more than a 16-bit size can state; the same buffer cut to 65535 bytes is accepted
    // further down.
    std::vector<Uint8> big(65536, 'b');

    EXPECT_EQ(RaisedBy([&] { UFieldData::AddField(list, 2, big.data(), 65536); }), kErrValueTooLarge);
    EXPECT_EQ(RaisedBy([&] { UFieldData::AddField(list, 0, "a", 1); }), kErrBadArgument);
    // SetDataHandle refuses a null block, unlike New, which takes null and starts an empty list.
    EXPECT_EQ(RaisedBy([&] { UFieldData::SetDataHandle(list, nullptr, 0); }), kErrBadArgument);
    EXPECT_EQ(UFieldData::GetFieldCount(list), 1);
    // Still 2 + 4 + 2 bytes: the refused calls must not leave a half-written head or a raised
    // count behind.
    EXPECT_EQ(UMemory::GetSize(UFieldData::GetDataHandle(list)), 8u);

    EXPECT_EQ(RaisedBy([&] { UFieldData::AddField(list, 2, big.data(), 65535); }), kNothingRaised);
    EXPECT_EQ(UFieldData::GetFieldSize(list, 2), 65535u);

    // Calls that change a list or hand out its block raise an error for a null list. Dispose
    // ignores it, and the readers below answer 0.
    for (auto call : std::vector<std::function<void()>>{
             [] { UFieldData::AddField(nullptr, 1, "a", 1); },
             [] { UFieldData::AddInteger(nullptr, 1, 1); },
             [] { UFieldData::AddPString(nullptr, 1, kABC); },
             [] { UFieldData::AddCString(nullptr, 1, "a"); },
             [] { UFieldData::DeleteAllFields(nullptr); },
             [] { UFieldData::GetDataHandle(nullptr); },
             [] { UFieldData::DetachDataHandle(nullptr); },
             [] { UFieldData::SetDataHandle(nullptr, nullptr, 0); }})
        EXPECT_EQ(RaisedBy(call), kErrBadArgument);

    UFieldData::Dispose(nullptr);
    EXPECT_EQ(UFieldData::GetFieldCount(nullptr), 0);
    EXPECT_EQ(UFieldData::GetFieldSize(nullptr, 1), 0u);
    EXPECT_EQ(UFieldData::GetInteger(nullptr, 1), 0);
    EXPECT_EQ(UFieldData::GetFieldID(nullptr, 1), 0);
}

TEST(FieldData, CountStopsAt65535Fields)
{
    // 65,535 empty fields, as a peer may send them; the count word is full.
    Bytes raw = {0xFF, 0xFF};
    // Each field is a bare head with size 0. The bytes are written directly because AddField adds
    // nothing for size 0.
    for (Uint32 i = 0; i < 65535; i++)
        raw.insert(raw.end(), {0, 1, 0, 0});
    StList list(ListOf(raw));
    EXPECT_EQ(UFieldData::GetFieldCount(list), 65535);
    EXPECT_EQ(UFieldData::GetFieldID(list, 65535), 1);

    // One more field would carry the 16-bit count from 65535 to 0, so it is refused, and the block
    // must stay the same to the last byte.
    EXPECT_EQ(RaisedBy([&] { UFieldData::AddInteger(list, 2, 1); }), kErrValueTooLarge);
    EXPECT_EQ(UFieldData::GetFieldCount(list), 65535);
    EXPECT_EQ(BytesOf(UFieldData::GetDataHandle(list)), raw);
}

// --- hostile data

TEST(FieldData, MalformedListsReadAsTheWholeFields)
{
    // Takes 5 + 6 + 4 bytes. The empty third field still counts as a whole field, as it needs no
    // more than its head.
    const Bytes three = Concat({Field(1, {'a'}), Field(2, {'b', 'b'}), Field(3, {})});
    struct SCase { const char* what; Bytes raw; Uint32 base; Uint16 count; };
    // The expected count is the smaller of what the count word says and how many fields lie wholly
    // inside the data. In the first row the fourth field claims 9 bytes and has one, so 3 remain.
    const SCase cases[] = {
        {"count says 5, three fields and part of a fourth", Concat({{0, 5}, three, {0, 4, 0, 9, 'x'}}), 0, 3},
        {"size overruns the data", Concat({{0, 2}, Field(1, {'a'}), {0, 2, 0xFF, 0xFF, 'z'}}), 0, 1},
        {"head cut short", Concat({{0, 2}, Field(1, {'a'}), {0, 2, 0}}), 0, 1},
        {"count 0 with data after it", Concat({{0, 0}, three}), 0, 0},
        {"count of 0xFFFF over three fields", Concat({{0xFF, 0xFF}, three}), 0, 3},
        {"count only", {0, 3}, 0, 0},
        {"a single byte", {7}, 0, 0},
        {"no bytes at all", {}, 0, 0},
        {"base offset beyond the end", Concat({{0, 3}, three}), 100, 0},
        {"base offset inside", Concat({{9, 9, 9}, {0, 3}, three}), 3, 3},
    };
    for (const SCase& c : cases) {
        StList list(ListOf(c.raw, c.base));
        EXPECT_EQ(UFieldData::GetFieldCount(list), c.count) << c.what;
        EXPECT_EQ(UFieldData::GetFieldID(list, c.count + 1), 0) << c.what;
        EXPECT_EQ(UFieldData::GetFieldSize(list, 9), 0u) << c.what;
        // Field 2 is the one with two bytes; finding that size shows the walk began at the right
        // base.
        if (c.count >= 2) {
            EXPECT_EQ(UFieldData::GetFieldSize(list, 2), 2u) << c.what;
        }
    }
}

TEST(FieldData, BlockFilledThroughTheHandleIsReadAfresh)
{
    StList list;
    // Reading the count first gives the list a chance to index the empty block. The contents are
    // then replaced behind its back, and the next read must notice.
    EXPECT_EQ(UFieldData::GetFieldCount(list), 0);
    THdlObj* h = UFieldData::GetDataHandle(list);
    const Bytes received = Concat({{0, 1}, Field(103, {0, 7})});
    UMemory::Set(h, received.data(), Uint32(received.size()));
    EXPECT_EQ(UFieldData::GetInteger(list, 103), 7);
}

TEST(FieldData, ShrunkenBlockReadsAsMissing)
{
    // A caller holding the block may resize it after the index was built.
    StList list;
    UFieldData::AddField(list, 1, "abcdef", 6);
    UFieldData::AddField(list, 2, "gh", 2);
    THdlObj* h = UFieldData::GetDataHandle(list);
    EXPECT_EQ(UFieldData::GetFieldCount(list), 2);
    // Field 1 has its data at bytes 6 to 11 and field 2 begins at 12, so 8 bytes leave neither
    // whole. Both must read as missing, without handing out the 2 bytes left of field 1.
    UMemory::SetSize(h, 8);
    char buf[8];
    EXPECT_EQ(UFieldData::GetField(list, 1, buf, sizeof(buf)), 0u);
    EXPECT_EQ(UFieldData::GetFieldByIndex(list, 2, buf, sizeof(buf)), 0u);
}

TEST(FieldData, AddingToABlockTooShortForItsCount)
{
    // One byte can't hold a count word, so the list starts anew at the base and 0xEE is
    // overwritten.
    StList list(ListOf({0xEE}, 0));
    UFieldData::AddField(list, 4, "k", 1);
    EXPECT_EQ(BytesOf(UFieldData::GetDataHandle(list)), (Bytes{0, 1, 0, 4, 0, 1, 'k'}));

    // Here 0xEE lies before the base and belongs to the owner. It stays, and zeros fill the gap up
    // to offset 3, where the count word goes.
    StList based(ListOf({0xEE}, 3));
    UFieldData::AddField(based, 4, "k", 1);
    EXPECT_EQ(BytesOf(UFieldData::GetDataHandle(based)), (Bytes{0xEE, 0, 0, 0, 1, 0, 4, 0, 1, 'k'}));
}

// The fields an independent walk finds wholly inside the data, each as (id, data).
std::vector<std::pair<Uint16, Bytes>> ReferenceFields(const Bytes& inRaw)
{
    std::vector<std::pair<Uint16, Bytes>> fields;
    // Fewer than 3 bytes can't hold a field, and returning here also keeps the two count bytes
    // below from being read out of range.
    if (inRaw.size() < 3)
        return fields;
    size_t count = size_t(inRaw[0]) << 8 | inRaw[1];
    size_t pos = 2;
    // Stops at the stated count or when less than a 4-byte head is left. A head whose data would
    // run past the end stops the walk too.
    while (fields.size() < count && pos + 4 <= inRaw.size()) {
        size_t size = size_t(inRaw[pos + 2]) << 8 | inRaw[pos + 3];
        if (pos + 4 + size > inRaw.size())
            break;
        fields.push_back({Uint16(inRaw[pos] << 8 | inRaw[pos + 1]),
                          Bytes(inRaw.begin() + pos + 4, inRaw.begin() + pos + 4 + size)});
        pos += 4 + size;
    }
    return fields;
}

TEST(FieldData, FuzzedListsMatchAnIndependentWalk)
{
    // A fixed seed gives the same 3000 lists on every run, so the round number in a failure
    // message is enough to find its list again.
    std::mt19937 rng(20240601);
    auto next = [&](Uint32 n) { return Uint32(rng() % n); };

    for (int round = 0; round < 3000; round++) {
        // A well-formed list of a few fields, then damaged in one of several ways.
        Bytes raw = {0, 0};
        Uint32 n = next(8);
        for (Uint32 i = 0; i < n; i++) {
            Bytes data(next(40));
            for (Uint8& b : data)
                b = Uint8(rng());
            // Three times out of four the id is one of 100 to 105, so that ids repeat often;
            // otherwise it is any 16-bit value, 0 included.
            Uint16 id = next(4) ? Uint16(next(6) + 100) : Uint16(rng());
            raw = Concat({raw, Field(id, data)});
        }
        WriteBE16(raw.data(), Uint16(n));
        // Four kinds of damage, and a fifth draw that leaves the list well formed.
        switch (next(5)) {
        case 0: raw.resize(next(Uint32(raw.size()) + 1)); break;                  // truncated
        case 1: if (raw.size() >= 2) WriteBE16(raw.data(), Uint16(rng())); break;  // inflated count
        case 2: for (int k = 0; k < 3 && !raw.empty(); k++)                        // flipped bytes
                    raw[next(Uint32(raw.size()))] = Uint8(rng());
                break;
        case 3: raw.resize(next(64)); for (Uint8& b : raw) b = Uint8(rng()); break; // noise
        default: break;
        }

        const auto expected = ReferenceFields(raw);
        StList list(ListOf(raw));
        ASSERT_EQ(UFieldData::GetFieldCount(list), expected.size()) << "round " << round;
        Uint8 buf[64];
        // Runs from 0 to one past the last index, so both ends just outside the list are checked
        // for giving nothing.
        for (Uint32 i = 0; i <= expected.size() + 1; i++) {
            bool present = i >= 1 && i <= expected.size();
            Bytes want = present ? expected[i - 1].second : Bytes();
            EXPECT_EQ(UFieldData::GetFieldID(list, i), present ? expected[i - 1].first : 0) << round;
            EXPECT_EQ(UFieldData::GetFieldSizeByIndex(list, i), want.size()) << round;
            Uint32 got = UFieldData::GetFieldByIndex(list, i, buf, sizeof(buf));
            EXPECT_EQ(Bytes(buf, buf + got), want) << "round " << round << " index " << i;
        }
        // Lookup by id may return any field with that id, so the data need only match one of them.
        // A field with id 0 can be read by position but is not found by id.
        for (const auto& f : expected) {
            Uint32 got = UFieldData::GetField(list, f.first, buf, sizeof(buf));
            bool matchesOne = false;
            for (const auto& g : expected)
                matchesOne |= g.first == f.first && g.second == Bytes(buf, buf + got);
            EXPECT_TRUE(f.first == 0 ? got == 0 : matchesOne) << "round " << round << " id " << f.first;
        }
    }
}

} // namespace
