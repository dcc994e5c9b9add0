// The pool allocator: block sizes, chunks of their own, merging, resizing and the overflow near 4 GiB.
#include <gtest/gtest.h>

#include "RaisedBy.h"
#include "UMemory.h"
#include "UMemoryPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace {

// A private pool whose system chunks are counted, so that a test sees exactly what it asked for.
class Pool : public testing::Test {
protected:
    // These counters are static because the pool calls SysAlloc and SysFree as plain functions,
    // with no object to reach them through. SetUp resets them for each test.
    static std::vector<Uint32> sRequests;   // sizes asked of the system
    static int sLive;                        // chunks not yet returned
    static bool sRefuse;

    static void* SysAlloc(Uint32 inSize)
    {
        // The size is noted before a possible refusal, so sRequests also holds requests that were
        // turned down. Sizes above 16 MiB are refused without asking malloc, which keeps the tests
        // of huge sizes independent of the machine.
        sRequests.push_back(inSize);
        if (sRefuse || inSize > 16 * 1024 * 1024)
            return nullptr;
        ++sLive;
        return std::malloc(inSize);
    }

    static void SysFree(void* inMem)
    {
        --sLive;
        std::free(inMem);
    }

    void SetUp() override
    {
        sRequests.clear();
        sLive = 0;
        sRefuse = false;
        _MEInitPool(&mPool, SysAlloc, SysFree);
    }

    void* Alloc(Uint32 inSize) { return _MEPoolAlloc(&mPool, inSize); }
    void Free(void* inPtr) { _MEPoolFree(&mPool, inPtr); }
    void* Realloc(void* inPtr, Uint32 inSize) { return _MEPoolRealloc(&mPool, inPtr, inSize); }

    mem_pool_obj mPool;
};

std::vector<Uint32> Pool::sRequests;
int Pool::sLive;
bool Pool::sRefuse;

} // namespace

TEST_F(Pool, BlockSizeIsRequestPlusHeaderInEightsAtLeastSixteen)
{
    // The block is (request + 4 + 7) & ~7, but at least 16. So 12 gives 16, while 13 needs 17 and
    // gets 24; 1 would come to 8 and is raised to 16.
    const struct { Uint32 request, block; } cases[] = {
        {1, 16}, {12, 16}, {13, 24}, {20, 24}, {21, 32}, {100, 104}, {4092, 4096}, {32748, 32752}};
    for (const auto& c : cases) {
        void* p = Alloc(c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(_MEPoolBlockSize(p), c.block) << c.request;
        EXPECT_EQ(reinterpret_cast<Uint32>(p) % 8, 0u) << c.request;
        Free(p);
    }
    // An ordinary chunk is 32,768 bytes for blocks plus 16 of its own. Each block was freed before
    // the next request, so no chunk may remain at the end.
    EXPECT_EQ(sRequests.front(), 32784u);
    EXPECT_EQ(sLive, 0);
}

TEST_F(Pool, ZeroAndOversizedRequestsGetNothing)
{
    EXPECT_EQ(Alloc(0), nullptr);
    // The sizes wrap at different steps: 0xFFFFFFF5 + 11 is already 0 in 32 bits, while 0xFFFFFFF4
    // rounds to 0xFFFFFFF8 and would wrap to 8 only when the chunk's 16 bytes are added.
    // 0x80000000 does not wrap and is left to the system to refuse.
    for (Uint32 n : {0xFFFFFFF4u, 0xFFFFFFF5u, 0xFFFFFFFCu, 0xFFFFFFFFu, 0x80000000u}) {
        EXPECT_EQ(Alloc(n), nullptr) << n;
        EXPECT_EQ(_MEPoolAllocClear(&mPool, n), nullptr) << n;
    }
    // rounding must never wrap round to a small request of the system
    for (Uint32 size : sRequests)
        EXPECT_GE(size, 0x80000000u);
}

TEST_F(Pool, LargeRequestGetsAChunkOfItsOwnReturnedOnFree)
{
    void* small = Alloc(100);
    // 32,757 + 4 rounds up to 32,768, the whole room of an ordinary chunk. The first chunk already
    // holds the small block, so a second one is needed.
    void* large = Alloc(32757);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(_MEPoolBlockSize(large), 32768u);
    ASSERT_EQ(sRequests.size(), 2u);
    EXPECT_EQ(sRequests[1], 32784u);
    EXPECT_EQ(sLive, 2);
    Free(large);
    EXPECT_EQ(sLive, 1);

    void* big = Alloc(100000);
    // 100,000 + 4 rounds up to 100,008, and with the chunk's 16 bytes the request is 100,024.
    EXPECT_EQ(sRequests.back(), ((100000u + 4 + 7) & ~7u) + 16);
    Free(big);
    Free(small);
    EXPECT_EQ(sLive, 0);
}

TEST_F(Pool, SystemRefusalGivesNull)
{
    // The two requests take different ways, one through an ordinary chunk and one through a chunk
    // made to measure; both must pass the refusal on as null.
    sRefuse = true;
    EXPECT_EQ(Alloc(10), nullptr);
    EXPECT_EQ(Alloc(50000), nullptr);
}

// Fills one chunk exactly with blocks a (1024), b (1024) and c (the rest), so that reuse shows merging.
class PoolMerge : public Pool {
protected:
    // With their headers the blocks take 1024 + 1024 + 30,720 = 32,768 bytes, so nothing is left
    // over and a later request without a new chunk must be met from freed blocks. The assertions
    // stop the test here if the pool lays the blocks out differently.
    void SetUp() override
    {
        Pool::SetUp();
        a = Alloc(1020);
        b = Alloc(1020);
        c = Alloc(32768 - 2048 - 4);
        ASSERT_EQ(sRequests.size(), 1u);
        ASSERT_EQ(static_cast<Uint8*>(b), static_cast<Uint8*>(a) + 1024);
        ASSERT_EQ(static_cast<Uint8*>(c), static_cast<Uint8*>(b) + 1024);
    }

    void* a;
    void* b;
    void* c;
};

TEST_F(PoolMerge, NeighboursFreedInEitherOrderMerge)
{
    // Freeing a first makes b merge with the block before it; freeing b first makes a merge with
    // the block after it. The request for 2,044 bytes needs all 2,048 and so fits only if they
    // became one.
    for (bool aFirst : {true, false}) {
        Free(aFirst ? a : b);
        Free(aFirst ? b : a);
        void* ab = Alloc(2044);
        EXPECT_EQ(ab, a) << (aFirst ? "a then b" : "b then a");
        EXPECT_EQ(sRequests.size(), 1u);
        EXPECT_EQ(_MEPoolBlockSize(ab), 2048u);
        Free(ab);
        // Puts the layout back for the second round. The chunk has survived because c is still in
        // use.
        a = Alloc(1020);
        b = Alloc(1020);
    }
}

TEST_F(PoolMerge, FreeingEveryBlockReturnsTheChunk)
{
    // The blocks freed first are not neighbours, and b between them keeps the chunk. Freeing b has
    // to join it on both sides before the chunk is whole and goes back.
    Free(a);
    Free(c);
    EXPECT_EQ(sLive, 1);
    Free(b);
    EXPECT_EQ(sLive, 0);
}

TEST_F(PoolMerge, SmallRemainderStaysWithTheBlock)
{
    Free(a);
    void* p = Alloc(1008);   // 1016 of 1024: a remainder of 8 is no block
    EXPECT_EQ(p, a);
    // The size reported includes the 8 spare bytes, not just what was asked for.
    EXPECT_EQ(_MEPoolBlockSize(p), 1024u);
}

TEST_F(PoolMerge, ReallocateShrinksInPlaceAndGrowsIntoAFreeNeighbour)
{
    std::memset(a, 0x5A, 1020);
    // 500 + 4 = 504 bytes stay in use and 520 become a free block. Growing to 1,008 then takes 504
    // of them and leaves 16, the smallest block there is.
    EXPECT_EQ(Realloc(a, 500), a);
    EXPECT_EQ(_MEPoolBlockSize(a), 504u);
    EXPECT_EQ(Realloc(a, 1000), a);       // back into the 520 bytes it just gave up
    EXPECT_EQ(_MEPoolBlockSize(a), 1008u);
    // Byte 499 is the last one the shrunken block still owned; the contents beyond it are not
    // promised after growing again.
    EXPECT_EQ(static_cast<Uint8*>(a)[499], 0x5A);

    // The free 16 bytes behind a and the 1,024 of b must merge: 1008 + 16 + 1024 = 2048, exactly
    // what 2,044 bytes and the header need.
    Free(b);
    void* grown = Realloc(a, 2044);
    EXPECT_EQ(grown, a);
    EXPECT_EQ(_MEPoolBlockSize(grown), 2048u);
    EXPECT_EQ(static_cast<Uint8*>(grown)[0], 0x5A);
    EXPECT_EQ(sRequests.size(), 1u);
}

TEST_F(PoolMerge, ReallocateMovesIntactWhenItCannotGrow)
{
    for (Uint32 i = 0; i < 1020; ++i)
        static_cast<Uint8*>(b)[i] = Uint8(i * 7);
    // The neighbours a and c are in use and the chunk is full, so b can neither grow nor find room
    // in it and has to move to a second chunk.
    void* moved = Realloc(b, 3000);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, b);
    for (Uint32 i = 0; i < 1020; ++i)
        ASSERT_EQ(static_cast<Uint8*>(moved)[i], Uint8(i * 7)) << i;

    sRefuse = true;
    // A null result does not release the old block: the caller still owns c and must go on using
    // the old pointer.
    EXPECT_EQ(Realloc(c, 40000), nullptr);   // failure leaves the block as it was
    EXPECT_EQ(_MEPoolBlockSize(c), 32768u - 2048);
}

// One chunk filled exactly: 300 free 16-byte blocks kept apart by blocks in use, then one
// free block of 2,008 bytes; the free list holds them in that order.
static void* FragmentOneChunk(mem_pool_obj* inPool)
{
    // Each pair of 12-byte requests takes 32 bytes, so the pairs need 9,600 and the large block
    // 2,008; the last request takes the remaining 21,160, header included. The second block of
    // each pair stays in use and keeps the freed ones from merging.
    std::vector<void*> small;
    for (int i = 0; i < 300; ++i) {
        small.push_back(_MEPoolAlloc(inPool, 12));
        _MEPoolAlloc(inPool, 12);
    }
    void* large = _MEPoolAlloc(inPool, 2004);
    _MEPoolAlloc(inPool, 32768 - 300 * 32 - 2008 - 4);
    // The order of freeing matters: the large block goes last, so that a search meets the 300
    // small ones before it.
    for (void* p : small)
        _MEPoolFree(inPool, p);
    _MEPoolFree(inPool, large);
    return large;
}

TEST_F(Pool, ASearchPastManySmallBlocksTakesANewChunkAndGoesOnFromThereNextTime)
{
    void* large = FragmentOneChunk(&mPool);
    ASSERT_EQ(sRequests.size(), 1u);
    // The large block would fit, but the search gives up among the small ones and a new chunk is
    // taken. The next request resumes where that search stopped and reaches the large block
    // without asking the system again.
    void* first = Alloc(2004);
    EXPECT_NE(first, large);
    EXPECT_EQ(sRequests.size(), 2u);
    EXPECT_EQ(Alloc(2004), large);
    EXPECT_EQ(sRequests.size(), 2u);

    // a system without memory: every free block is searched before the pool gives up
    _MEInitPool(&mPool, SysAlloc, SysFree);
    large = FragmentOneChunk(&mPool);
    sRefuse = true;
    EXPECT_EQ(Alloc(2004), large);
    // The large block is taken by now and the free 16-byte blocks are too small, so the full
    // search ends with null.
    EXPECT_EQ(Alloc(2004), nullptr);
}

TEST_F(Pool, ReallocateOfNullAndToZero)
{
    // Without a block, reallocating acts as allocating, and size 0 gives null.
    EXPECT_EQ(Realloc(nullptr, 0), nullptr);
    void* p = Realloc(nullptr, 40);
    ASSERT_NE(p, nullptr);
    // Null here means that the block was released, not that the call failed; the count of live
    // chunks tells the two apart.
    EXPECT_EQ(Realloc(p, 0), nullptr);
    EXPECT_EQ(sLive, 0);
}

TEST_F(Pool, ManyBlocksKeepTheirContentsAndAllChunksComeBack)
{
    // Each live block is filled to its full size with its own byte, so blocks that overlap, or
    // bookkeeping written into one, show up as a wrong byte in check.
    struct SBlock {
        Uint8* p;
        Uint32 size;
        Uint8 fill;
    };
    std::vector<SBlock> live;
    Uint32 seed = 12345;
    // Advances the seed, then returns it without its low 8 bits, which repeat too soon to be of
    // use. The fixed seed makes a failing round repeatable.
    auto next = [&seed] { return seed = seed * 1103515245 + 12345, seed >> 8; };
    auto check = [](const SBlock& b) {
        for (Uint32 i = 0; i < b.size; ++i) {
            if (b.p[i] != b.fill)
                return false;
        }
        return true;
    };

    for (int round = 0; round < 20000; ++round) {
        Uint32 op = next() % 10;
        if (op < 5 || live.empty()) {
            // When op is 0 the size goes up to 40,000, past what an ordinary chunk can hold;
            // otherwise it stays within 600. The 1 added keeps it from being 0, for which the pool
            // returns null.
            Uint32 size = 1 + next() % (op == 0 ? 40000 : 600);
            SBlock b{static_cast<Uint8*>(Alloc(size)), size, Uint8(next())};
            ASSERT_NE(b.p, nullptr);
            std::memset(b.p, b.fill, size);
            live.push_back(b);
        } else if (op < 8) {
            size_t i = next() % live.size();
            ASSERT_TRUE(check(live[i])) << "round " << round;
            Free(live[i].p);
            // The last entry fills the gap, so removal moves nothing else; the order of the list
            // does not matter.
            live[i] = live.back();
            live.pop_back();
        } else {
            SBlock& b = live[next() % live.size()];
            ASSERT_TRUE(check(b)) << "round " << round;
            Uint32 size = 1 + next() % 2000;
            b.p = static_cast<Uint8*>(Realloc(b.p, size));
            ASSERT_NE(b.p, nullptr);
            // Filled again over the new size, because bytes gained by growing have no promised
            // contents.
            std::memset(b.p, b.fill, size);
            b.size = size;
        }
    }
    for (const SBlock& b : live) {
        ASSERT_TRUE(check(b));
        Free(b.p);
    }
    // Holds only if all neighbours merged, whatever the order of freeing, since a chunk goes back
    // when it is one free block again.
    EXPECT_EQ(sLive, 0);
}

// --- the process's pool behind UMemory and object creation

TEST(FixedBlocks, NewFailures)
{
    // Where the pool returns null in both cases, UMemory raises an error and tells a size of 0
    // from a lack of memory.
    EXPECT_EQ(RaisedBy([&] { UMemory::New(0); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMemory::NewClear(0); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UMemory::New(0xFFFFFFF4); }), kErrOutOfMemory);
    EXPECT_EQ(RaisedBy([&] { UMemory::New(0xFFFFFFFF); }), kErrOutOfMemory);
    EXPECT_EQ(RaisedBy([&] { UMemory::NewClear(0xFFFFFFFC); }), kErrOutOfMemory);
    // This size wraps at no step, so the error has to come from a refused request and not from the
    // overflow check.
    EXPECT_EQ(RaisedBy([&] { UMemory::New(0x7FFFFFF0); }), kErrOutOfMemory);
}

TEST(FixedBlocks, ContentsAndResizing)
{
    const char text[] = "pool block";
    // The size includes the closing zero: 11 bytes and the header make 15, rounded up to 16.
    char* p = static_cast<char*>(UMemory::New(text, sizeof(text)));
    EXPECT_STREQ(p, text);
    EXPECT_EQ(_MEPoolBlockSize(p), 16u);
    p = static_cast<char*>(UMemory::Reallocate(p, 5000));
    EXPECT_STREQ(p, text);
    TPtrObj* same = p;
    // The failing call raises before p is assigned, and the old block must remain valid with its
    // contents, as same shows.
    EXPECT_EQ(RaisedBy([&] { UMemory::Reallocate(p, 0xFFFFFFF8); }), kErrOutOfMemory);
    EXPECT_STREQ(static_cast<char*>(same), text);
    EXPECT_EQ(UMemory::Reallocate(p, 0), nullptr);

    Uint8* z = static_cast<Uint8*>(UMemory::NewClear(33));
    for (int i = 0; i < 40; ++i)   // rounded up to whole granules, all cleared
        EXPECT_EQ(z[i], 0) << i;
    UMemory::Dispose(z);
    // The cast picks the overload for fixed blocks, as there is one for handles too. Disposing
    // null does nothing.
    UMemory::Dispose(static_cast<TPtrObj*>(nullptr));
}

TEST(FixedBlocks, ObjectsComeFromThePool)
{
    int* one = new int(7);
    // Asking the pool for the size of this block makes sense only because operator new takes its
    // memory from there.
    EXPECT_EQ(_MEPoolBlockSize(one), 16u);
    delete one;
    // a free block whose remainder is too small to split is handed out whole, so the size
    // depends on what the process allocated before (its path, its arguments)
    char* many = new char[100];
    // 100 + 4 gives 104. A remainder below 16 bytes stays with the block, so the size must lie
    // below 120.
    EXPECT_GE(_MEPoolBlockSize(many), 104u);
    EXPECT_LT(_MEPoolBlockSize(many), 104u + 16u);
    delete[] many;
    // The standard allocator goes through the global operator new and so reaches the pool as well:
    // 8000 + 4 rounds up to 8,008.
    std::vector<double> v(1000, 1.5);
    EXPECT_GE(_MEPoolBlockSize(v.data()), 8008u);
    EXPECT_LT(_MEPoolBlockSize(v.data()), 8008u + 16u);
}

TEST(FixedBlocks, ObjectCreationNeverReturnsNull)
{
    // Volatile hides the sizes from the compiler, which could otherwise judge the calls by their
    // constant arguments.
    volatile std::size_t zero = 0, huge = 0xFFFFFFF0;
    // kept, so that the compiler cannot leave an unused allocation out
    void* volatile kept = nullptr;
    EXPECT_EQ(RaisedBy([&] { kept = ::operator new(zero); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { kept = ::operator new[](huge); }), kErrOutOfMemory);
    // The nothrow form reports the same lack of memory by returning null, so the error must not
    // escape from it.
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
}

TEST(FixedBlocks, ThreadsShareThePoolSafely)
{
    // Each thread fills its blocks with a byte of its own. If the pool gave the same memory to two
    // threads, one would find the other's byte before disposing.
    auto work = [](Uint8 inFill, bool* outIntact) {
        std::vector<Uint8*> blocks;
        Uint32 seed = inFill;
        *outIntact = true;
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 1664525 + 1013904223;
            // Below 64 blocks the thread allocates; from there on the top bit of the seed chooses,
            // so the number stays around 64 and both operations keep mixing.
            if (blocks.size() < 64 || (seed >> 31)) {
                Uint32 size = 1 + (seed >> 8) % 3000;
                Uint8* p = static_cast<Uint8*>(UMemory::New(size));
                // Fills all the block can hold, its size less the 4-byte header, and not just the
                // size asked for, so spare bytes are checked too.
                std::memset(p, inFill, _MEPoolBlockSize(p) - 4);
                blocks.push_back(p);
            } else {
                Uint8* p = blocks[(seed >> 8) % blocks.size()];
                Uint32 usable = _MEPoolBlockSize(p) - 4;
                for (Uint32 j = 0; j < usable; ++j)
                    *outIntact = *outIntact && p[j] == inFill;
                UMemory::Dispose(p);
                blocks.erase(std::find(blocks.begin(), blocks.end(), p));
            }
        }
        for (Uint8* p : blocks)
            UMemory::Dispose(p);
    };
    // Each thread writes its own element, and they are read after all have been joined, so the
    // results need no lock.
    bool intact[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, Uint8(0x10 + t), &intact[t]);
    for (std::thread& t : threads)
        t.join();
    for (bool ok : intact)
        EXPECT_TRUE(ok);
}
