// Resource files of URez.h: the index reader and its checks, loading and use counts, the search chain.
#include <gtest/gtest.h>

#include <functional>

#include "RezFixture.h"

using namespace rezfixture;

namespace {

// The two codes differ only in their last byte, so a lookup that compared less than the whole code
// would mix up their items.
const Uint32 kTypeA = 'TSTa';
const Uint32 kTypeB = 'TSTb';

// --- reading the index

TEST(URezIndex, LoadsEachItemWithItsBytes)
{
    // Type B is passed before A and id 7 before 2, so a lookup must not depend on the items being
    // given in ascending order.
    OpenRez f({{kTypeB, {{7, "seven"}, {2, "two"}}}, {kTypeA, {{1, "one"}, {3, ""}}}});
    struct {
        Uint32 type;
        Int32 id;
        const char* text;
    } rows[] = {{kTypeA, 1, "one"}, {kTypeA, 3, ""}, {kTypeB, 2, "two"}, {kTypeB, 7, "seven"}};
    // Item 3 of type A has no bytes, yet its load must give a handle: nullptr is the answer for a
    // missing item, not for an empty one.
    for (const auto& row : rows) {
        THdlObj* h = URez::LoadItem(f.rez, row.type, row.id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(HdlText(h), row.text);
        URez::ReleaseItem(f.rez, row.type, row.id);
    }
}

TEST(URezIndex, MissingItemsAndNullFiles)
{
    OpenRez f({{kTypeA, {{1, "one"}}}});
    // With the last argument true a missing item gives nullptr; without it, as further down, the
    // same load raises kErrRezNotFound.
    EXPECT_EQ(URez::LoadItem(f.rez, kTypeA, 2, true), nullptr);
    EXPECT_EQ(URez::LoadItem(f.rez, kTypeB, 1, true), nullptr);
    EXPECT_EQ(URez::LoadItem(f.rez, kTypeA, 0, true), nullptr);
    EXPECT_EQ(URez::LoadItem(nullptr, kTypeA, 1, true), nullptr);
    EXPECT_EQ(RaisedBy([&] { URez::LoadItem(f.rez, kTypeA, 2); }), kErrRezNotFound);
    // A null file raises an error of its own, so a caller can tell a bad argument from a missing
    // item.
    EXPECT_EQ(RaisedBy([&] { URez::LoadItem(nullptr, kTypeA, 1); }), kErrBadArgument);
    // Releasing from a null file, or an item that is not there, does nothing; an error raised here
    // would fail the test.
    URez::ReleaseItem(nullptr, kTypeA, 1);
    URez::ReleaseItem(f.rez, kTypeA, 2);
}

TEST(URezIndex, EmptyFilesHoldNoItems)
{
    // A file of no bytes at all opens as one without items, unlike a file that is too short.
    MemFile none;
    TRezObj* rez = none.Open();
    EXPECT_EQ(URez::LoadItem(rez, kTypeA, 1, true), nullptr);
    URez::Dispose(rez);

    MemFile minimal;
    minimal.bytes = MakeRezFile({});
    // The 32-byte header and an 8-byte index head with no types after it.
    ASSERT_EQ(minimal.bytes.size(), 40u);
    rez = minimal.Open();
    EXPECT_EQ(URez::LoadItem(rez, kTypeA, 1, true), nullptr);
    URez::Dispose(rez);

    // At 39 bytes the file is neither empty nor complete, so opening must fail.
    minimal.bytes.pop_back();
    EXPECT_EQ(RaisedBy([&] { minimal.Open(); }), kErrRezDamaged);
}

TEST(URezIndex, LaterDuplicateRecordWins)
{
    // Type A comes twice with type B between, and id 5 is in both groups; the record read last has
    // to be the one found.
    OpenRez f({{kTypeA, {{5, "first"}}}, {kTypeB, {{1, "x"}}}, {kTypeA, {{5, "second"}}}});
    EXPECT_EQ(HdlText(URez::LoadItem(f.rez, kTypeA, 5)), "second");
    URez::ReleaseItem(f.rez, kTypeA, 5);
}

// Base file: header, data "abc" "defg" at 32, the index at 39 (48 bytes): offset, type
// count 1, type, item count 2, records {1, 0, 3, 32} at 55 and {2, 0, 4, 35} at 71.
const Uint32 kIndexAt = kRezHeadSize + 7;
// 39 + 8 = 47; the item records start another 8 bytes on, at 55, and are 16 bytes apart.
const Uint32 kTypeAt = kIndexAt + kRezIndexHeadSize;
const Uint32 kItem1At = kTypeAt + kRezTypeHeadSize;
const Uint32 kItem2At = kItem1At + kRezItemSize;

// Builds new bytes on each call, so one damage case cannot leak into the next. The offsets above
// hold for exactly these two texts: a longer text would move the index.
Bytes BaseFile()
{
    return MakeRezFile({{kTypeA, {{1, "abc"}, {2, "defg"}}}});
}

// One way to spoil the base file: a label for the failure trace, the edit made in place, and the
// error that opening must then raise.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    SErrorCode error;
};

TEST(URezIndex, DamagedFilesFailWithTheirError)
{
    // 32 + 7 + 48 bytes. A changed layout stops the test here, before the edits below write to the
    // wrong fields.
    ASSERT_EQ(BaseFile().size(), 87u);
    // Values sit just past a limit or wrap in 32 bits. The index at 39 with 49 bytes would end at
    // 88 of 87. Five bare type heads would fill the index exactly (8 + 5 * 8 = 48), so the count
    // is 6. An item count of 0x10000002 times 16 wraps to 32, the true size of the two records. A
    // data size of 0xFFFFFFF8 makes 32 + size + 48 wrap to 72, which seems to fit. Item 2 with 5
    // bytes at 35 would end at 40, inside the index.
    const Damage cases[] = {
        {"magic", [](Bytes& b) { b[0] = 'X'; }, kErrBadFormat},
        {"version", [](Bytes& b) { WriteBE16(&b[kRezHeadVersion], 2); }, kErrBadVersion},
        {"index beyond the end", [](Bytes& b) { WriteBE32(&b[kRezHeadIndexSize], 49); }, kErrRezDamaged},
        {"index size below 8",
         [](Bytes& b) {
             b.resize(kRezMinFileSize);
             WriteBE32(&b[kRezHeadIndexSize], 4);
             // The old data size must not count towards a file that was just cut, or the index
             // size would not be the value at fault.
             WriteBE32(&b[kRezHeadDataSize], 0);
         },
         kErrRezDamaged},
        {"sizes that wrap around", [](Bytes& b) { WriteBE32(&b[kRezHeadDataSize], 0xFFFFFFF8); }, kErrRezDamaged},
        {"index offset", [](Bytes& b) { WriteBE32(&b[kIndexAt + kRezIndexOffset], 40); }, kErrRezDamaged},
        {"type count", [](Bytes& b) { WriteBE32(&b[kIndexAt + kRezIndexTypeCount], 6); }, kErrRezDamaged},
        {"type code 0", [](Bytes& b) { WriteBE32(&b[kTypeAt + kRezTypeCode], 0); }, kErrRezDamaged},
        {"item count", [](Bytes& b) { WriteBE32(&b[kTypeAt + kRezTypeItemCount], 3); }, kErrRezDamaged},
        {"item count that wraps", [](Bytes& b) { WriteBE32(&b[kTypeAt + kRezTypeItemCount], 0x10000002); },
         kErrRezDamaged},
        {"id 0", [](Bytes& b) { WriteBE32(&b[kItem1At + kRezItemID], 0); }, kErrRezDamaged},
        {"data over the index", [](Bytes& b) { WriteBE32(&b[kItem2At + kRezItemDataSize], 5); }, kErrRezDamaged},
        {"data at the index", [](Bytes& b) { WriteBE32(&b[kItem1At + kRezItemOffset], kIndexAt); }, kErrRezDamaged},
        {"offset and size that wrap",
         [](Bytes& b) {
             // 33 + 0xFFFFFFFF wraps to 32, the start of the data, so a check of the 32-bit sum
             // alone would let it pass.
             WriteBE32(&b[kItem1At + kRezItemOffset], 33);
             WriteBE32(&b[kItem1At + kRezItemDataSize], 0xFFFFFFFF);
         },
         kErrRezDamaged},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        MemFile f;
        f.bytes = BaseFile();
        c.apply(f.bytes);
        EXPECT_EQ(RaisedBy([&] { f.Open(); }), c.error);
    }
}

TEST(URezIndex, FileCutShortAfterOpeningFailsTheLoad)
{
    OpenRez f({{kTypeA, {{1, "abc"}, {2, "defg"}}}});
    // The index was read and checked while the file was whole. Now "abc" at 32 to 34 is still
    // there, but just one byte of "defg" at 35 is left, so the fault shows at the load.
    f.file.bytes.resize(36);
    EXPECT_EQ(RaisedBy([&] { URez::LoadItem(f.rez, kTypeA, 2); }), kErrRezDamaged);
    // A failed load must leave the open file usable for its other items.
    EXPECT_EQ(HdlText(URez::LoadItem(f.rez, kTypeA, 1)), "abc");
    // The failed load must not leave a use behind that nobody would release.
    EXPECT_EQ(URez::GetUseCount(f.rez, kTypeA, 2), 0u);
}

// Cut, bit-flipped and size-inflated files: each either opens, and then every load ends
// well or in (6,102), or fails opening with the defined errors; the read procedure is
// never asked for bytes outside the file.
TEST(URezIndex, MalformedFilesNeverReadOutside)
{
    const Bytes base = BaseFile();
    std::vector<Bytes> variants;
    // Starts at one byte, since an empty file is valid and has its own test.
    for (size_t n = 1; n < base.size(); n++)
        variants.emplace_back(base.begin(), base.begin() + n);
    // Counts through all bits of the file: bit 13, for example, is value 0x20 in byte 1.
    for (size_t bit = 0; bit < base.size() * 8; bit++) {
        variants.push_back(base);
        variants.back()[bit / 8] ^= Uint8(1u << (bit % 8));
    }
    // Values around the signed and unsigned limits, one that gives 0 when multiplied by the
    // 16-byte record size, and the file size and one more.
    const Uint32 inflated[] = {0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x10000000, 87, 88};
    for (size_t at = kRezHeadIndexSize; at + 4 <= base.size(); at += 4)
        for (Uint32 v : inflated) {
            variants.push_back(base);
            WriteBE32(&variants.back()[at], v);
        }

    for (const Bytes& v : variants) {
        MemFile f;
        f.bytes = v;
        TRezObj* rez = nullptr;
        const SErrorCode opened = RaisedBy([&] { rez = f.Open(); });
        if (opened != kNothingRaised) {
            EXPECT_TRUE(opened == kErrRezDamaged || opened == kErrBadVersion || opened == kErrBadFormat)
                << testing::PrintToString(opened);
            // Opening raised, so rez is still null and there is nothing to load from or dispose
            // of.
            continue;
        }
        // Besides the true code, two that a single flipped bit makes of it. Likewise id 3 is not
        // in the base file, but one flipped bit turns 1 or 2 into it.
        for (Uint32 type : {kTypeA, kTypeA ^ 1, kTypeA ^ 0x100}) {
            for (Int32 id = 1; id <= 3; id++) {
                const SErrorCode loaded = RaisedBy([&] {
                    // Missing items come back as nullptr here, so an error that is raised means
                    // damage. What did load is released again before the file is disposed of.
                    if (URez::LoadItem(rez, type, id, true))
                        URez::ReleaseItem(rez, type, id);
                });
                EXPECT_TRUE(loaded == kNothingRaised || loaded == kErrRezDamaged) << testing::PrintToString(loaded);
            }
        }
        URez::Dispose(rez);
    }
}

// --- use counts

TEST(URezUse, CountsPairedLoadsAndReleases)
{
    OpenRez f({{kTypeA, {{1, "abc"}}}});
    THdlObj* first = URez::LoadItem(f.rez, kTypeA, 1);
    // Taken after the first load, which has to read the bytes; the second load must add nothing to
    // it.
    int readsAfterFirst = f.file.reads;
    EXPECT_EQ(URez::LoadItem(f.rez, kTypeA, 1), first);
    EXPECT_EQ(f.file.reads, readsAfterFirst);           // loaded once, shared
    EXPECT_EQ(URez::GetUseCount(f.rez, kTypeA, 1), 2u);
    URez::ReleaseItem(f.rez, kTypeA, 1);
    EXPECT_EQ(URez::GetUseCount(f.rez, kTypeA, 1), 1u);
    URez::ReleaseItem(f.rez, kTypeA, 1);
    // One release more than there were loads: the count has to stay at 0 and not wrap to a huge
    // number.
    URez::ReleaseItem(f.rez, kTypeA, 1);
    EXPECT_EQ(URez::GetUseCount(f.rez, kTypeA, 1), 0u);
    EXPECT_EQ(URez::LoadItem(f.rez, kTypeA, 1), first);  // a block not purged is used again
    EXPECT_EQ(URez::GetUseCount(f.rez, kTypeA, 1), 1u);
}

// --- the search chain

TEST(URezChain, FirstFileAddedWins)
{
    MemFile empty;
    TRezObj* none = empty.Open();
    // A file without items stands first in the chain, so every search below has to pass over it.
    URez::AddSearchChainEnd(none);
    OpenRez a({{kTypeA, {{128, "from a"}}}});
    OpenRez b({{kTypeA, {{128, "from b"}, {129, "only b"}}}});
    URez::AddSearchChainEnd(a.rez);
    URez::AddSearchChainEnd(b.rez);

    // Both files hold 128 and the earlier one wins; 129 is found behind it, and 130 in neither
    // gives nullptr, not an error.
    EXPECT_EQ(URez::SearchChain(kTypeA, 128), a.rez);
    EXPECT_EQ(URez::SearchChain(kTypeA, 129), b.rez);
    EXPECT_EQ(URez::SearchChain(kTypeA, 130), nullptr);

    URez::AddSearchChainEnd(a.rez);                     // moves it behind b
    EXPECT_EQ(URez::SearchChain(kTypeA, 128), b.rez);
    URez::Dispose(b.rez);
    // Disposed of by hand above, so the fixture must not keep the pointer.
    b.rez = nullptr;
    // Disposing of b also took it out of the chain, so the search reaches a again.
    EXPECT_EQ(URez::SearchChain(kTypeA, 128), a.rez);
    // This file was opened without an OpenRez. The chain is shared by all callers, so a file left
    // in it would be searched by later tests too.
    URez::Dispose(none);
    EXPECT_EQ(RaisedBy([] { URez::AddSearchChainEnd(nullptr); }), kErrBadArgument);
}

TEST(URezChain, ReloadSwapsTheItemAStubHolds)
{
    OpenRez a({{kTypeA, {{200, "two hundred"}, {202, "a's"}}}});
    OpenRez b({{kTypeA, {{202, "b's"}, {203, "b only"}}}});
    URez::AddSearchChainEnd(a.rez);
    URez::AddSearchChainEnd(b.rez);

    // Starts zeroed, meaning it holds nothing: Reload gives up whatever the stub holds before or
    // after taking the new item.
    SRezStub stub{};
    EXPECT_EQ(HdlText(URez::Reload(stub, kTypeA, 203)), "b only");
    EXPECT_EQ(stub.rez, b.rez);
    // Both files have 202 and a comes first, so the stub moves from b to a, and the use of 203 in
    // b must end.
    EXPECT_EQ(HdlText(URez::Reload(stub, kTypeA, 202)), "a's");
    EXPECT_EQ(URez::GetUseCount(b.rez, kTypeA, 203), 0u);

    URez::Reload(stub, kTypeA, 202);                    // the same item: still one use
    EXPECT_EQ(URez::GetUseCount(a.rez, kTypeA, 202), 1u);

    // No file has 201. The stub still gives up 202 and is cleared, so it never names an item it no
    // longer uses.
    EXPECT_EQ(URez::Reload(stub, kTypeA, 201), nullptr);
    EXPECT_EQ(URez::GetUseCount(a.rez, kTypeA, 202), 0u);
    EXPECT_EQ(stub.rez, nullptr);
    EXPECT_EQ(stub.hdl, nullptr);
    EXPECT_EQ(stub.type, 0u);
    EXPECT_EQ(stub.id, 0);

    {
        // Takes no file, so the item comes from the chain. The use lasts as long as the object,
        // and the end of the block gives it back.
        StRezLoader loader(kTypeA, 200);
        EXPECT_EQ(HdlText(loader.Get()), "two hundred");
        EXPECT_EQ(URez::GetUseCount(a.rez, kTypeA, 200), 1u);
    }
    EXPECT_EQ(URez::GetUseCount(a.rez, kTypeA, 200), 0u);
}

} // namespace
