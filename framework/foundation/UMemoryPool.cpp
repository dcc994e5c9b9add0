// The pool allocator of UMemoryPool.h: next-fit search over one free list, splitting, and merging of neighbours on free.
#include "UMemoryPool.h"

#include <cstring>

static_assert(sizeof(void*) == 4, "the block layout keeps two links in a 16-byte block");

namespace {

const Uint32 kInUse = 1;
const Uint32 kPrevInUse = 2;
const Uint32 kSizeMask = ~Uint32(7);
const Uint32 kMinBlock = 16;
const Uint32 kChunkOverhead = 16;           // two chunk links and the two boundary words
const Uint32 kBoundary = Uint32(-4);
// Free blocks a search looks at before it takes a new chunk instead.
const Uint32 kSearchLimit = 256;
// Larger requests would overflow when rounded up and given their chunk overhead.
const Uint32 kMaxRequest = 0xFFFFFFFF - 4 - 7 - kChunkOverhead;

// --- block words

inline Uint32& Header(Uint8* b) { return *reinterpret_cast<Uint32*>(b); }
inline Uint32 SizeOf(Uint8* b) { return Header(b) & kSizeMask; }
inline bool IsBoundary(Uint8* b) { return Int32(Header(b)) < 0; }
inline bool IsFree(Uint8* b) { return !IsBoundary(b) && !(Header(b) & kInUse); }
inline Uint8*& NextFree(Uint8* b) { return *reinterpret_cast<Uint8**>(b + 4); }
inline Uint8*& PrevFree(Uint8* b) { return *reinterpret_cast<Uint8**>(b + 8); }
inline void WriteFooter(Uint8* b) { *reinterpret_cast<Uint32*>(b + SizeOf(b) - 4) = SizeOf(b); }
inline Uint8* Sentinel(mem_pool_obj* inPool) { return reinterpret_cast<Uint8*>(inPool->sentinel); }

inline void SetPrevInUse(Uint8* b, bool inUsed)
{
    if (!IsBoundary(b))
        Header(b) = inUsed ? (Header(b) | kPrevInUse) : (Header(b) & ~kPrevInUse);
}

inline Uint32 BlockSizeFor(Uint32 inRequest)
{
    Uint32 b = (inRequest + 4 + 7) & kSizeMask;
    return b < kMinBlock ? kMinBlock : b;
}

// --- the free list

void Unlink(mem_pool_obj* inPool, Uint8* b)
{
    Uint8* next = NextFree(b);
    if (inPool->rover == b)
        inPool->rover = next;
    PrevFree(next) = PrevFree(b);
    NextFree(PrevFree(b)) = next;
}

void Append(mem_pool_obj* inPool, Uint8* b)
{
    Uint8* s = Sentinel(inPool);
    Uint8* last = PrevFree(s);
    NextFree(b) = s;
    PrevFree(b) = last;
    NextFree(last) = b;
    PrevFree(s) = b;
}

// --- chunks: next, previous, front boundary, blocks, end boundary

inline Uint8*& ChunkNext(Uint8* c) { return *reinterpret_cast<Uint8**>(c); }
inline Uint8*& ChunkPrev(Uint8* c) { return *reinterpret_cast<Uint8**>(c + 4); }

// A new chunk of inSize bytes whose whole usable area is one block, not on the free list.
Uint8* NewChunkBlock(mem_pool_obj* inPool, Uint32 inSize)
{
    Uint8* c = static_cast<Uint8*>(inPool->sysAlloc(inSize));
    if (!c)
        return nullptr;
    ChunkNext(c) = nullptr;
    ChunkPrev(c) = inPool->lastChunk;
    if (inPool->lastChunk)
        ChunkNext(inPool->lastChunk) = c;
    inPool->lastChunk = c;
    Header(c + 8) = kBoundary;
    Header(c + inSize - 4) = kBoundary;
    Uint8* b = c + 12;
    Header(b) = inSize - kChunkOverhead;   // the front boundary stands for a block in use: never merged
    return b;
}

void ReleaseChunk(mem_pool_obj* inPool, Uint8* c)
{
    if (ChunkNext(c))
        ChunkPrev(ChunkNext(c)) = ChunkPrev(c);
    else
        inPool->lastChunk = ChunkPrev(c);
    if (ChunkPrev(c))
        ChunkNext(ChunkPrev(c)) = ChunkNext(c);
    inPool->sysFree(c);
}

// Cuts block b down to inSize, handing the rest (with a free neighbour after it) to the free
// list; returns that free block, or null when b was kept whole.
Uint8* Split(mem_pool_obj* inPool, Uint8* b, Uint32 inSize)
{
    Uint32 k = SizeOf(b);
    Uint8* next = b + k;
    Uint32 remainder;
    if (IsFree(next)) {
        Unlink(inPool, next);
        remainder = k - inSize + SizeOf(next);
    } else if (k - inSize < kMinBlock) {
        return nullptr;
    } else {
        remainder = k - inSize;
    }
    Header(b) = inSize | (Header(b) & (kInUse | kPrevInUse));
    Uint8* r = b + inSize;
    Header(r) = remainder | ((Header(b) & kInUse) ? kPrevInUse : 0);
    WriteFooter(r);
    SetPrevInUse(r + remainder, false);
    Append(inPool, r);
    return r;
}

// Next fit: the first free block from the rover on that holds inSize, unlinked; the rover
// then stands just past it. The sentinel's size 0 never fits, so it needs no test of its own.
// With a limit, a search that meets only too small blocks gives up after that many and
// leaves the rover where it stopped, so that the next search goes on from there: a growing
// heap leaves a small fragment in every chunk, and walking all of them before each new
// chunk made growing quadratic. Without one (0) the search ends back at its start.
Uint8* TakeFree(mem_pool_obj* inPool, Uint32 inSize, Uint32 inLimit)
{
    Uint8* start = inPool->rover;
    Uint8* f = start;
    Uint32 visited = 0;
    do {
        if (SizeOf(f) >= inSize) {
            inPool->rover = f;
            Unlink(inPool, f);
            return f;
        }
        f = NextFree(f);
        if (++visited == inLimit) {
            inPool->rover = f;
            return nullptr;
        }
    } while (f != start);
    return nullptr;
}

void MarkInUse(Uint8* b)
{
    Header(b) |= kInUse;
    SetPrevInUse(b + SizeOf(b), true);
}

} // namespace

void _MEInitPool(mem_pool_obj* inPool, TPoolSysAllocProc inAlloc, TPoolSysFreeProc inFree)
{
    Uint8* s = Sentinel(inPool);
    Header(s) = 0;
    NextFree(s) = s;
    PrevFree(s) = s;
    inPool->rover = s;
    inPool->sysAlloc = inAlloc;
    inPool->sysFree = inFree;
    inPool->chunkSize = 32768;
    inPool->noLargeChunks = false;
    inPool->lastChunk = nullptr;
}

void* _MEPoolAlloc(mem_pool_obj* inPool, Uint32 inSize)
{
    if (inSize == 0 || inSize > kMaxRequest)
        return nullptr;
    Uint32 size = BlockSizeFor(inSize);

    if (size >= inPool->chunkSize && !inPool->noLargeChunks) {
        if (!inPool->sysAlloc)
            return nullptr;
        Uint8* b = NewChunkBlock(inPool, size + kChunkOverhead);
        if (!b)
            return nullptr;
        MarkInUse(b);
        return b + 4;
    }

    Uint8* b = TakeFree(inPool, size, inPool->sysAlloc ? kSearchLimit : 0);
    if (!b) {
        if (!inPool->sysAlloc)
            return nullptr;
        Uint32 usable = size > inPool->chunkSize ? size : inPool->chunkSize;
        b = NewChunkBlock(inPool, usable + kChunkOverhead);
        // the system has nothing more: every free block counts before giving up
        if (!b && !(b = TakeFree(inPool, size, 0)))
            return nullptr;
    }
    // A search that would start over at the head of the list starts at the rest of this
    // block instead: blocks taken one after another from the newest chunk then come out of
    // the same free space, rather than every search walking the older fragments first.
    Uint8* rest = Split(inPool, b, size);
    if (rest && inPool->rover == Sentinel(inPool))
        inPool->rover = rest;
    MarkInUse(b);
    return b + 4;
}

void* _MEPoolAllocClear(mem_pool_obj* inPool, Uint32 inSize)
{
    if (inSize > kMaxRequest)
        return nullptr;
    Uint32 size = (inSize + 7) & kSizeMask;
    void* p = _MEPoolAlloc(inPool, size);
    if (p)
        std::memset(p, 0, size);
    return p;
}

void _MEPoolFree(mem_pool_obj* inPool, void* inPtr)
{
    if (!inPtr)
        return;
    Uint8* b = static_cast<Uint8*>(inPtr) - 4;
    Header(b) &= ~kInUse;
    Uint8* next = b + SizeOf(b);
    SetPrevInUse(next, false);

    if (IsFree(next)) {
        Unlink(inPool, next);
        Header(b) += SizeOf(next);
    }
    if (!(Header(b) & kPrevInUse)) {
        Int32 footer = *reinterpret_cast<Int32*>(b - 4);
        if (footer >= 0) {
            Uint8* prev = b - footer;
            Unlink(inPool, prev);
            Header(prev) += SizeOf(b);
            b = prev;
        }
    }
    WriteFooter(b);

    // A block with the front boundary before it and the end boundary after it is a whole chunk.
    if (inPool->sysFree && !(Header(b) & kPrevInUse) && *reinterpret_cast<Int32*>(b - 4) < 0
        && IsBoundary(b + SizeOf(b))) {
        ReleaseChunk(inPool, b - 12);
        return;
    }
    Append(inPool, b);
}

void* _MEPoolRealloc(mem_pool_obj* inPool, void* inPtr, Uint32 inSize)
{
    if (!inPtr)
        return _MEPoolAlloc(inPool, inSize);
    if (inSize == 0) {
        _MEPoolFree(inPool, inPtr);
        return nullptr;
    }
    if (inSize > kMaxRequest)
        return nullptr;

    Uint8* b = static_cast<Uint8*>(inPtr) - 4;
    Uint32 size = BlockSizeFor(inSize);
    Uint32 k = SizeOf(b);
    if (size == k)
        return inPtr;
    if (size < k) {
        Split(inPool, b, size);
        return inPtr;
    }

    Uint8* next = b + k;
    if (IsFree(next) && k + SizeOf(next) >= size) {
        Unlink(inPool, next);
        Header(b) += SizeOf(next);
        SetPrevInUse(b + SizeOf(b), true);
        Split(inPool, b, size);
        return inPtr;
    }

    void* moved = _MEPoolAlloc(inPool, size - 4);
    if (!moved)
        return nullptr;
    std::memcpy(moved, inPtr, k - 4);
    _MEPoolFree(inPool, inPtr);
    return moved;
}

Uint32 _MEPoolBlockSize(const void* inPtr)
{
    return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(inPtr) - 4) & kSizeMask;
}
