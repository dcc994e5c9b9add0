// Speed of the pool allocator against the C runtime's malloc/free on the same mixed workload of 16 to 4,096-byte blocks.
#include "UMemory.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Both allocators run through the same function pointers with the same seeds, so they meet
// identical requests. main hands each SAllocator to Measure, which repeats two workloads: Mixed,
// where blocks come and go in a table of slots, and Batch, where the heap grows first and is then
// emptied out of order. Each pass frees what it allocated before the next begins, and the best
// rates go back to main for the ratios.
const Uint32 kSlots = 8192;
const Uint32 kMixedSteps = 4000000;
const Uint32 kBatch = 100000;
const int kRounds = 5;

struct SAllocator {
    const char* name;
    void* (*alloc)(Uint32);
    void (*free)(void*);
};

void* PoolAlloc(Uint32 inSize) { return UMemory::New(inSize); }
void PoolFree(void* inPtr) { UMemory::Dispose(inPtr); }
void* RuntimeAlloc(Uint32 inSize) { return std::malloc(inSize); }
void RuntimeFree(void* inPtr) { std::free(inPtr); }

// The same pseudo-random sequence for every allocator.
struct SRandom {
    Uint32 state;
    // The product wraps modulo 2^32. The low bits of such a generator repeat after few steps, so
    // the lowest eight are dropped.
    Uint32 Next() { return state = state * 1664525 + 1013904223, state >> 8; }
    // The remainder by 4081 runs from 0 to 4080, so sizes run from 16 to 4096, both included.
    Uint32 Size() { return 16 + Next() % (4096 - 16 + 1); }
};

double Seconds(std::chrono::steady_clock::duration inTime)
{
    return std::chrono::duration<double>(inTime).count();
}

// Random slots: an empty slot gets a block of random size, a full one is freed.
double Mixed(const SAllocator& inAlloc, Uint32& outAllocs, Uint32& outFrees)
{
    std::vector<Uint8*> slots(kSlots, nullptr);
    SRandom rnd{42};
    outAllocs = outFrees = 0;
    auto start = std::chrono::steady_clock::now();
    for (Uint32 i = 0; i < kMixedSteps; ++i) {
        // Once settled, about half the slots are full, some 4,096 live blocks. A size is drawn
        // only for an empty slot, yet both allocators see one sequence, as it depends on nothing
        // they return.
        Uint8*& slot = slots[rnd.Next() % kSlots];
        if (slot) {
            inAlloc.free(slot);
            slot = nullptr;
            ++outFrees;
        } else {
            slot = static_cast<Uint8*>(inAlloc.alloc(rnd.Size()));
            slot[0] = 1;
            ++outAllocs;
        }
    }
    // The leftovers are freed inside the timed span and counted, so frees end equal to allocs.
    for (Uint8* p : slots) {
        if (p) {
            inAlloc.free(p);
            ++outFrees;
        }
    }
    return Seconds(std::chrono::steady_clock::now() - start);
}

// Many blocks at once, then all freed in a shuffled order: allocations and frees timed apart.
void Batch(const SAllocator& inAlloc, double& outAllocTime, double& outFreeTime)
{
    std::vector<Uint8*> blocks(kBatch);
    SRandom rnd{7};
    auto start = std::chrono::steady_clock::now();
    for (Uint8*& p : blocks) {
        p = static_cast<Uint8*>(inAlloc.alloc(rnd.Size()));
        p[0] = 1;
    }
    auto mid = std::chrono::steady_clock::now();
    // A Fisher-Yates shuffle; its time falls between mid and shuffled and is charged to neither
    // figure.
    for (Uint32 i = kBatch - 1; i > 0; --i)
        std::swap(blocks[i], blocks[rnd.Next() % (i + 1)]);
    auto shuffled = std::chrono::steady_clock::now();
    for (Uint8* p : blocks)
        inAlloc.free(p);
    auto end = std::chrono::steady_clock::now();
    outAllocTime = Seconds(mid - start);
    outFreeTime = Seconds(end - shuffled);
}

struct SFigures {
    double mixedOps = 0, batchAllocs = 0, batchFrees = 0;
};


// Each figure keeps its own best, so the three may come from different rounds.
SFigures Measure(const SAllocator& inAlloc)
{
    SFigures best;
    for (int round = 0; round < kRounds; ++round) {
        Uint32 allocs, frees;
        double t = Mixed(inAlloc, allocs, frees);
        double ops = (allocs + frees) / t;
        double allocTime, freeTime;
        Batch(inAlloc, allocTime, freeTime);
        if (ops > best.mixedOps)
            best.mixedOps = ops;
        if (kBatch / allocTime > best.batchAllocs)
            best.batchAllocs = kBatch / allocTime;
        if (kBatch / freeTime > best.batchFrees)
            best.batchFrees = kBatch / freeTime;
    }
    return best;
}

} // namespace

int main()
{
    const SAllocator pool{"pool", PoolAlloc, PoolFree};
    const SAllocator runtime{"malloc", RuntimeAlloc, RuntimeFree};
    SFigures p = Measure(pool);
    SFigures r = Measure(runtime);

    std::printf("blocks of 16 to 4096 bytes, best of %d rounds (millions per second)\n", kRounds);
    std::printf("%-8s %16s %16s %16s\n", "", "mixed alloc+free", "batch allocs", "batch frees");
    std::printf("%-8s %16.2f %16.2f %16.2f\n", pool.name, p.mixedOps / 1e6, p.batchAllocs / 1e6, p.batchFrees / 1e6);
    std::printf("%-8s %16.2f %16.2f %16.2f\n", runtime.name, r.mixedOps / 1e6, r.batchAllocs / 1e6, r.batchFrees / 1e6);
    // Rates are the inverse of times, hence malloc's rate on top: 30 against the pool's 20 gives
    // 1.50.
    std::printf("pool time / malloc time: mixed %.2f (goal: at most 1.5)\n", r.mixedOps / p.mixedOps);
    std::printf("  growing heap: batch allocs %.2f, batch frees %.2f\n",
                r.batchAllocs / p.batchAllocs, r.batchFrees / p.batchFrees);
    return 0;
}
