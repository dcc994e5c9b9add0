// Pointer lists, flag arrays, bit strings and linked lists of CPtrList.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "CPtrList.h"
#include "RaisedBy.h"
#include "UError.h"
#include "UMemory.h"

namespace {

// --- pointer lists

int gItems[100];

// Walks the list with a cursor that starts at 0 and is advanced by GetNextItem, which returns
// false after the last item.
std::vector<int*> Items(const CPtrList<int>& inList)
{
    std::vector<int*> items;
    int* item;
    for (Uint32 cursor = 0; inList.GetNextItem(item, cursor); ) items.push_back(item);
    return items;
}

TEST(CPtrList, RoomGrowsByEightAndShrinksWhenSparse)
{
    CPtrList<int> list;
    // An empty list holds no storage; the first item brings it.
    EXPECT_EQ(list.mData, nullptr);
    // Positions count from 1, which leaves 0 free to mean "no such item".
    EXPECT_EQ(list.AddItem(&gItems[0]), 1u);
    EXPECT_EQ(list.mMaxCount, 8u);
    // Room is added when the next item does not fit: the ninth item takes it from 8 to 16, the
    // seventeenth to 24.
    for (int i = 1; i < 9; i++) list.AddItem(&gItems[i]);
    EXPECT_EQ(list.mMaxCount, 16u);
    for (int i = 9; i < 17; i++) list.AddItem(&gItems[i]);
    EXPECT_EQ(list.mMaxCount, 24u);

    list.Clear();
    EXPECT_EQ(list.mData, nullptr);
    EXPECT_EQ(list.mCount, 0u);
    EXPECT_EQ(list.mMaxCount, 0u);

    list.Preallocate(64);
    EXPECT_EQ(list.mMaxCount, 64u);
    for (int i = 0; i < 64; i++) list.AddItem(&gItems[i]);
    while (list.mCount > 32) list.RemoveItem(list.mCount);
    EXPECT_EQ(list.mMaxCount, 64u) << "32 free slots are kept";
    // Now 31 items leave 33 of 64 slots free, one more than is tolerated, and the room drops to
    // 32. The item removed is the first, so the others move down by one.
    list.RemoveItem(&gItems[0]);
    EXPECT_EQ(list.mMaxCount, 32u);
    EXPECT_EQ(list.GetItem(1), &gItems[1]) << "the items survive the shrinking";
    EXPECT_EQ(list.GetItem(31), &gItems[31]);
    // Removing the last items gives the storage back completely, just as Clear does.
    list.Truncate(0);
    EXPECT_EQ(list.mData, nullptr);
    EXPECT_EQ(list.mMaxCount, 0u);
}

TEST(CPtrList, PreallocateAndTruncate)
{
    CPtrList<int> list;
    for (int i = 0; i < 3; i++) list.AddItem(&gItems[i]);
    // The number asked for is free slots, not total room. With 3 items in 8 slots, 5 are free and
    // nothing changes; asking for 6 needs 9 slots, which rounds up to 16.
    list.Preallocate(5);
    EXPECT_EQ(list.mMaxCount, 8u) << "5 slots are already free";
    list.Preallocate(6);
    EXPECT_EQ(list.mMaxCount, 16u);
    EXPECT_EQ(list.mCount, 3u);

    // Truncating to the present count or above leaves the list alone; it cannot lengthen it.
    list.Truncate(3);
    list.Truncate(7);
    EXPECT_EQ(list.mCount, 3u);
    list.Truncate(1);
    EXPECT_EQ(Items(list), std::vector<int*>({&gItems[0]}));
}

TEST(CPtrList, InsertAtFirstMiddleAndBeyondTheEnd)
{
    int *p = &gItems[0], *q = &gItems[1], *r = &gItems[2], *s = &gItems[3];
    CPtrList<int> list;
    list.AddItem(q);
    list.AddItem(r);
    // Index 0 is taken as the first position, and an index beyond the end appends. The result is
    // the position really used: 9 becomes 4 in a list of three.
    EXPECT_EQ(list.InsertItem(0, p), 1u);
    EXPECT_EQ(Items(list), std::vector<int*>({p, q, r}));
    EXPECT_EQ(list.InsertItem(9, s), 4u);
    // Inserting at 2 moves q and r up by one. The same pointer may be in the list more than once.
    EXPECT_EQ(list.InsertItem(2, s), 2u);
    EXPECT_EQ(Items(list), std::vector<int*>({p, s, q, r, s}));
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(list.GetItem(6), nullptr);
    EXPECT_EQ(list.GetItemIndex(r), 4u);
    EXPECT_EQ(list.GetItemIndex(&gItems[50]), 0u);

    // Null is refused because GetItem returns null for "no such item". The count of 5 shows that
    // the failed calls added nothing.
    EXPECT_EQ(RaisedBy([&] { list.AddItem(nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { list.InsertItem(1, nullptr); }), kErrBadArgument);
    EXPECT_EQ(list.mCount, 5u);
}

TEST(CPtrList, RemoveByItemAndByIndex)
{
    int *p = &gItems[0], *q = &gItems[1], *r = &gItems[2];
    CPtrList<int> list;
    // The "u" picks the overload that takes an index and returns the item. With a pointer, the
    // item is searched for and its index returned. A plain 0 would fit both.
    EXPECT_EQ(list.RemoveItem(1u), nullptr) << "empty list";
    for (int* item : {q, p, r, p}) list.AddItem(item);

    // From q, p, r, p the first p goes, and the later one stays at the end.
    EXPECT_EQ(list.RemoveItem(p), 2u) << "only the first occurrence";
    EXPECT_EQ(Items(list), std::vector<int*>({q, r, p}));
    EXPECT_EQ(list.RemoveItem(&gItems[50]), 0u);
    EXPECT_EQ(list.RemoveItem(static_cast<int*>(nullptr)), 0u);

    EXPECT_EQ(list.RemoveItem(0u), nullptr);
    // The list has three items, so 4 is out of range; like 0 it gives null and removes nothing.
    EXPECT_EQ(list.RemoveItem(4u), nullptr);
    EXPECT_EQ(list.RemoveItem(3u), p);
    EXPECT_EQ(list.RemoveItem(1u), q);
    EXPECT_EQ(Items(list), std::vector<int*>({r}));
}

// Orders by the values pointed to and counts its calls through the reference argument. The values
// in these tests are small, so the difference cannot overflow.
Int32 Ascending(int* inA, int* inB, void* inCalls)
{
    ++*static_cast<int*>(inCalls);
    return *inA - *inB;
}

TEST(CPtrList, SortsAscending)
{
    int values[] = {3, 1, 2};
    CPtrList<int> list;
    for (int& v : values) list.AddItem(&v);
    int calls = 0;
    list.Sort(Ascending, &calls);
    // The pointers are rearranged, not the numbers: values 1, 2 and 3 are found at places 1, 2 and
    // 0 of the array.
    EXPECT_EQ(Items(list), std::vector<int*>({&values[1], &values[2], &values[0]}));
    EXPECT_GT(calls, 0) << "the reference reaches the compare procedure";

    // Many items with repeats, against the standard sort.
    std::mt19937 random(7);
    std::vector<int> many(257);
    for (int& v : many) v = int(random() % 50);
    CPtrList<int> big;
    for (int& v : many) big.AddItem(&v);
    big.Sort(Ascending, &calls);
    std::vector<int> sorted;
    // The numbers are copied out before "many" is sorted. The list points into that vector, and
    // sorting it first would change what the pointers see.
    for (int* item : Items(big)) sorted.push_back(*item);
    std::sort(many.begin(), many.end());
    EXPECT_EQ(sorted, many);

    CPtrList<int> one;
    one.AddItem(&values[0]);
    calls = 0;
    one.Sort(Ascending, &calls);
    // A single item needs no comparison, but a null procedure is refused even then.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(RaisedBy([&] { one.Sort(nullptr, nullptr); }), kErrBadArgument);
}

// --- bit strings

TEST(UBitString, NumbersBitsFromTheLeastSignificant)
{
    Uint8 bits[2] = {0, 0};
    // Bit 9 is bit 1 of the second byte, since 9 = 8 + 1, which makes that byte 0x02. Bits 0 and 7
    // together make 0x81 in the first.
    UBitString::Set(bits, 9, true);
    EXPECT_EQ(bits[0], 0x00);
    EXPECT_EQ(bits[1], 0x02);
    UBitString::Set(bits, 0, true);
    UBitString::Set(bits, 7, true);
    EXPECT_EQ(bits[0], 0x81);
    EXPECT_TRUE(UBitString::Get(bits, 7));
    EXPECT_FALSE(UBitString::Get(bits, 8));
    UBitString::Set(bits, 9, false);
    EXPECT_EQ(bits[1], 0x00);

    Uint32 n = 99;
    EXPECT_TRUE(UBitString::GetFirstSet(bits, 16, n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(UBitString::GetLastSet(bits, 16, n));
    EXPECT_EQ(n, 7u);
    // A count of 7 covers bits 0 to 6, so bit 7 is left out and bit 0 is the last one found.
    EXPECT_TRUE(UBitString::GetLastSet(bits, 7, n));
    EXPECT_EQ(n, 0u) << "only bits below the count";
    EXPECT_FALSE(UBitString::GetLastSet(bits, 0, n));
    // 0x10 in the third byte is bit 2 * 8 + 4 = 20. A count of 20 ends just before it; 21 includes
    // it.
    const Uint8 empty[3] = {0, 0, 0x10};
    EXPECT_FALSE(UBitString::GetFirstSet(empty, 20, n));
    EXPECT_TRUE(UBitString::GetFirstSet(empty, 21, n));
    EXPECT_EQ(n, 20u);
}

TEST(UBitString, CopyHandlesOverlapInBothDirections)
{
    const Uint8 pattern[4] = {0xA5, 0x3C, 0x0F, 0xF0};
    // The largest start is 12, and 12 + 17 = 29 bits stay within the 32 of the array.
    for (Uint32 dest : {0u, 3u, 5u, 12u}) {
        for (Uint32 source : {0u, 2u, 5u, 9u}) {
            Uint8 bits[4];
            std::copy(pattern, pattern + 4, bits);
            std::vector<bool> model;
            for (Uint32 i = 0; i < 32; i++) model.push_back(UBitString::Get(pattern, i));
            std::vector<bool> expected = model;
            // The expected bits are read from the unchanged model, as if the source had been set
            // aside first. An overlapping copy in the wrong direction would read bits it had
            // already overwritten.
            for (Uint32 i = 0; i < 17; i++) expected[dest + i] = model[source + i];

            UBitString::Copy(bits, dest, source, 17);
            // All 32 bits are compared, so a write outside the 17 target bits is noticed as well.
            for (Uint32 i = 0; i < 32; i++)
                ASSERT_EQ(UBitString::Get(bits, i), expected[i]) << dest << " <- " << source << " bit " << i;
        }
    }
}

// --- flag arrays

std::vector<bool> Flags(const CBoolArray& inArray)
{
    std::vector<bool> flags;
    // Flags are numbered from 1, while the bits of UBitString are numbered from 0.
    for (Uint32 i = 1; i <= inArray.mCount; i++) flags.push_back(inArray.GetItem(i));
    return flags;
}

TEST(CBoolArray, StorageFollowsTheCount)
{
    CBoolArray flags;
    EXPECT_EQ(flags.mData, nullptr);
    // Index 0 is taken as 1. Storage is the count divided by 8, plus one byte: 9 flags need 9 / 8
    // + 1 = 2.
    EXPECT_EQ(flags.InsertItems(0, 9, false), 1u);
    EXPECT_EQ(flags.mDataSize, 2u);
    EXPECT_EQ(UMemory::GetSize(flags.mData), 2u);
    EXPECT_FALSE(flags.GetItem(10));
    EXPECT_FALSE(flags.GetItem(0));
    // Reading outside the count gives false and writing there is dropped, so neither changes the
    // array.
    flags.SetItem(10, true);
    flags.SetItem(0, true);
    EXPECT_EQ(flags.GetFirstSet(), 0u);
    EXPECT_EQ(flags.mCount, 9u);

    // Now there are 17 flags: 17 / 8 + 1 = 3 bytes.
    flags.InsertItems(1, 8, false);
    EXPECT_EQ(flags.mDataSize, 3u);
    flags.RemoveItems(1, 9);
    EXPECT_EQ(flags.mDataSize, 2u) << "8 flags keep 2 bytes";
    // Going from 8 flags to 7 crosses the boundary, and the second byte is given back.
    flags.RemoveItem(1);
    EXPECT_EQ(flags.mDataSize, 1u);
    EXPECT_EQ(UMemory::GetSize(flags.mData), 1u);
    // The number to remove is cut at the end of the array. With no flags left the storage goes
    // too.
    flags.RemoveItems(1, 100);
    EXPECT_EQ(flags.mData, nullptr);
    EXPECT_EQ(flags.mDataSize, 0u);
    EXPECT_EQ(flags.mCount, 0u);
}

TEST(CBoolArray, InsertAndRemoveAtTheEdges)
{
    CBoolArray flags;
    flags.InsertItems(1, 2, false);
    EXPECT_EQ(flags.InsertItems(1, 3, true), 1u);
    EXPECT_EQ(Flags(flags), std::vector<bool>({true, true, true, false, false}));
    // An index behind the end appends, here at 6. Inserting nothing still returns the position, 3.
    EXPECT_EQ(flags.InsertItems(99, 1, true), 6u);
    EXPECT_EQ(flags.InsertItems(3, 0, true), 3u);
    EXPECT_EQ(flags.InsertItem(0, false), 1u);
    EXPECT_EQ(Flags(flags), std::vector<bool>({false, true, true, true, false, false, true}));

    flags.RemoveItems(8, 1);
    flags.RemoveItem(0);
    flags.RemoveItems(2, 0);
    EXPECT_EQ(flags.mCount, 7u) << "out of range or empty removals change nothing";
    // RemoveItems treats index 0 as 1 and takes the first flag, whereas RemoveItem(0) above
    // changed nothing.
    flags.RemoveItems(0, 1);
    EXPECT_EQ(Flags(flags), std::vector<bool>({true, true, true, false, false, true}));
    // From the third flag on there are fewer than 100, so all of them go and two remain.
    flags.RemoveItems(3, 100);
    EXPECT_EQ(Flags(flags), std::vector<bool>({true, true}));
}

TEST(CBoolArray, FirstAndLastSetLookOnlyAtTheFlags)
{
    CBoolArray flags;
    EXPECT_EQ(flags.GetFirstSet(), 0u);
    EXPECT_EQ(flags.GetLastSet(), 0u);
    flags.InsertItems(1, 20, false);
    flags.SetItem(3, true);
    flags.SetItem(17, true);
    EXPECT_EQ(flags.GetFirstSet(), 3u);
    EXPECT_EQ(flags.GetLastSet(), 17u);

    flags.SetItem(3, false);
    flags.RemoveItems(17, 1);       // the bit behind the last flag is not cleared
    // 19 flags still take 19 / 8 + 1 = 3 bytes, so the search has to stop at the count and not at
    // the end of the storage.
    EXPECT_EQ(flags.mDataSize, 3u);
    EXPECT_EQ(flags.GetFirstSet(), 0u);
    EXPECT_EQ(flags.GetLastSet(), 0u);
    flags.InsertItem(99, false);
    EXPECT_EQ(flags.GetLastSet(), 0u) << "an inserted flag takes the value given";
}

TEST(CBoolArray, MoveOneFlag)
{
    // Each call makes a fresh array of true, false, false, so the cases do not build on one
    // another.
    auto xyz = [] {
        auto flags = std::make_unique<CBoolArray>();
        flags->InsertItem(1, true);
        flags->InsertItem(2, false);
        flags->InsertItem(3, false);
        return flags;
    };
    auto flags = xyz();
    flags->SetItem(3, true);
    flags->SetItem(1, false);
    // The arguments are destination, source and count. The flag leaves its place and the ones
    // between shift by one, so the destination is its final position.
    flags->MoveItems(1, 3, 1);      // x y z -> z x y with x = false, z = true
    EXPECT_EQ(Flags(*flags), std::vector<bool>({true, false, false}));

    flags = xyz();
    flags->MoveItems(3, 1, 1);      // x y z -> y z x with x = true
    EXPECT_EQ(Flags(*flags), std::vector<bool>({false, false, true}));

    flags = xyz();
    // These are a count of 0, an index of 0, an index behind the third flag, and a source equal to
    // the destination. The last two rows ask for more than one flag and still raise nothing, so
    // these conditions are checked before the count.
    for (auto [dest, source, count] : {std::tuple{1u, 3u, 0u}, {0u, 2u, 1u}, {2u, 0u, 1u}, {4u, 1u, 1u},
                                       {1u, 4u, 1u}, {2u, 2u, 1u}, {2u, 2u, 5u}, {1u, 9u, 2u}})
        flags->MoveItems(dest, source, count);
    EXPECT_EQ(Flags(*flags), std::vector<bool>({true, false, false})) << "moves that do nothing";

    // For a real move more than one flag is refused, and the array stays as it was.
    EXPECT_EQ(RaisedBy([&] { flags->MoveItems(1, 3, 2); }), kErrNotSupported);
    EXPECT_EQ(Flags(*flags), std::vector<bool>({true, false, false}));
}

TEST(CBoolArray, SwapTwoFlags)
{
    CBoolArray flags;
    flags.InsertItems(1, 3, false);
    flags.SetItem(1, true);
    flags.SwapItems(1, 3, 1);
    EXPECT_EQ(Flags(flags), std::vector<bool>({false, false, true}));
    flags.SwapItems(1, 3, 0);
    // A swap of two flags is ignored without an error, unlike a move of two.
    flags.SwapItems(1, 3, 2);
    EXPECT_EQ(Flags(flags), std::vector<bool>({false, false, true}));
    // Flag 3 was true. It takes the false read from index 9, and its own value is lost because
    // nothing is written behind the count.
    flags.SwapItems(3, 9, 1);
    EXPECT_EQ(Flags(flags), std::vector<bool>({false, false, false})) << "beyond the count reads as false";
}

// Random insertions, removals, moves and swaps against a plain vector of flags.
TEST(CBoolArray, FollowsAModelAcrossByteBoundaries)
{
    std::mt19937 random(11);
    CBoolArray flags;
    std::vector<bool> model;
    for (int step = 0; step < 2000; step++) {
        const Uint32 n = Uint32(model.size());
        // The index runs from 0 to n + 2 and the other from 0 to n + 1, so both also hit the
        // places outside the array. The added constants keep the divisor above zero when the model
        // is empty.
        const Uint32 index = random() % (n + 3);
        const Uint32 other = random() % (n + 2);
        const Uint32 op = random() % 5;
        SCOPED_TRACE(testing::Message() << "op " << op << " index " << index << " other " << other << " n " << n);
        switch (op) {
            case 0:
            // Two of the five operations insert, which lets the array grow over many byte
            // boundaries instead of staying near empty.
            case 1: {
                const Uint32 count = random() % 12;
                const bool value = random() & 1;
                // Follows the array's rule: 0 means 1, and anything beyond the end means n + 1.
                // With 5 flags, index 7 becomes 6.
                const Uint32 at = index == 0 ? 1 : std::min(index, n + 1);
                EXPECT_EQ(flags.InsertItems(index, count, value), at);
                model.insert(model.begin() + (at - 1), count, value);
                break;
            }
            case 2: {
                const Uint32 count = random() % 10;
                const Uint32 at = index == 0 ? 1 : index;
                flags.RemoveItems(index, count);
                // Removal starting behind the end does nothing, and a count that reaches too far
                // is cut at n.
                if (at <= n) model.erase(model.begin() + (at - 1), model.begin() + std::min(n, at - 1 + count));
                break;
            }
            case 3:
                flags.MoveItems(index, other, 1);
                // Mirrors the moves that are ignored: an index outside the array, or a source
                // equal to the destination.
                if (index && other && index <= n && other <= n && index != other) {
                    bool moved = model[other - 1];
                    model.erase(model.begin() + (other - 1));
                    // The flag is taken out before it is put back, so the index means its place in
                    // the finished array.
                    model.insert(model.begin() + (index - 1), moved);
                }
                break;
            case 4:
            {
                flags.SwapItems(index, other, 1);
                auto inRange = [n](Uint32 i) { return i != 0 && i <= n; };
                // Both values are read before either is written. An index outside the array reads
                // as false, and the write to it is left out below.
                const bool a = inRange(index) && model[index - 1];
                const bool b = inRange(other) && model[other - 1];
                if (inRange(index)) model[index - 1] = b;
                if (inRange(other)) model[other - 1] = a;
                break;
            }
        }
        // Stops at the first difference, since later steps would only repeat it. The trace names
        // the operation and its arguments.
        ASSERT_EQ(Flags(flags), model) << "step " << step;
        if (model.empty()) {
            ASSERT_EQ(flags.mData, nullptr);
            ASSERT_EQ(flags.mDataSize, 0u);
        } else {
            // The size is checked as a lower bound, but it must agree with what the memory block
            // really holds.
            ASSERT_GE(flags.mDataSize, model.size() / 8 + 1);
            ASSERT_EQ(UMemory::GetSize(flags.mData), flags.mDataSize);
        }
    }
}

// --- linked lists

struct SNode : CLink {
    int value;
    explicit SNode(int inValue) : value(inValue) {}
};

// Follows the links from the head until null. The cast is valid because the tests add nothing but
// SNode objects to these lists.
std::vector<int> Values(const CLinkedList& inList)
{
    std::vector<int> values;
    for (CLink* link = inList.mHead; link; link = link->mNext) values.push_back(static_cast<SNode*>(link)->value);
    return values;
}

TEST(CLinkedList, AddAndRemove)
{
    // The nodes are on the stack: the list links them but does not own them. They are declared
    // before it and so outlive it.
    SNode a(1), b(2), c(3), d(4);
    CLinkedList list;
    EXPECT_EQ(list.RemoveFirst(), nullptr);
    list.AddFirst(nullptr);
    list.AddLast(nullptr);
    EXPECT_EQ(list.mHead, nullptr);

    d.mNext = &a;                   // a stale link is dropped by AddLast
    list.AddLast(&b);
    // This puts a in front of b, which was already there, so the order is by place and not by time
    // of adding.
    list.AddFirst(&a);
    list.AddLast(&c);
    list.AddLast(&d);
    EXPECT_EQ(Values(list), std::vector<int>({1, 2, 3, 4}));

    SNode outsider(9);
    // A link that is not in the list is searched for in vain, and the list stays unchanged.
    EXPECT_FALSE(list.RemoveLink(&outsider));
    EXPECT_FALSE(list.RemoveLink(nullptr));
    EXPECT_EQ(Values(list), std::vector<int>({1, 2, 3, 4}));

    EXPECT_TRUE(list.RemoveLink(&c));
    // A removed link has its pointer cleared, so it no longer leads into the list it came from.
    EXPECT_EQ(c.mNext, nullptr);
    // Removing the last link must end the list at b; the values below show that.
    EXPECT_TRUE(list.RemoveLink(&d));
    EXPECT_EQ(Values(list), std::vector<int>({1, 2}));
    EXPECT_EQ(list.RemoveFirst(), &a);
    EXPECT_EQ(a.mNext, nullptr);
    // b is the only link left, so the head becomes null.
    EXPECT_TRUE(list.RemoveLink(&b));
    EXPECT_EQ(list.mHead, nullptr);
}

// A link in its list twice would loop the list or cut it short: the program stops there.
TEST(CLinkedListDeathTest, AddingALinkTwiceStops)
{
    SNode a(1), b(2);
    CLinkedList list;
    list.AddLast(&a);
    list.AddLast(&b);
    // EXPECT_DEATH runs the statement in a child process, which is why the list here still holds
    // 1, 2 afterwards. One case adds the first link again at the end, the other the last link at
    // the front.
    EXPECT_DEATH(list.AddLast(&a), "link added to its list twice");
    EXPECT_DEATH(list.AddFirst(&b), "link added to its list twice");
    EXPECT_EQ(Values(list), std::vector<int>({1, 2}));
}

}  // namespace
