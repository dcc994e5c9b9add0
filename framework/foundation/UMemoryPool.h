// The pool allocator behind UMemory's fixed blocks and object creation: 8-byte granules carved from 32 KB system chunks.
#pragma once

#include "Types.h"

typedef void* (*TPoolSysAllocProc)(Uint32 inSize);   // null when the system has no memory
typedef void (*TPoolSysFreeProc)(void* inMem);

// Blocks are (request + 4) rounded up to 8 bytes, at least 16, with a 4-byte header word:
// the block size, bit 0 set when in use, bit 1 set when the block before is in use; a
// negative word is a chunk boundary. A free block holds next-free and previous-free links
// after its header and repeats its size in its last word, so that its neighbour can find it.
struct mem_pool_obj {
    Uint8* rover;                  // free block where the next search starts (next fit)
    Uint32 sentinel[3];            // header 0, next-free, previous-free: the circular free list
    TPoolSysAllocProc sysAlloc;
    TPoolSysFreeProc sysFree;
    Uint32 chunkSize;              // usable bytes of an ordinary chunk
    bool noLargeChunks;            // when set, large requests share ordinary chunks (never set)
    Uint8* lastChunk;              // tail of the list of chunks taken from the system
};

// Sets up a pool; the system procedures may be null (no chunks then, or none returned).
void _MEInitPool(mem_pool_obj* inPool, TPoolSysAllocProc inAlloc, TPoolSysFreeProc inFree);

// These return null when the pool cannot serve the request (size 0, too large, no memory).
void* _MEPoolAlloc(mem_pool_obj* inPool, Uint32 inSize);
void* _MEPoolAllocClear(mem_pool_obj* inPool, Uint32 inSize);
// Null gets a new block; size 0 frees and returns null; on failure the block is unchanged.
void* _MEPoolRealloc(mem_pool_obj* inPool, void* inPtr, Uint32 inSize);
void _MEPoolFree(mem_pool_obj* inPool, void* inPtr);

// The size of the block holding a pointer of the pool, header included.
Uint32 _MEPoolBlockSize(const void* inPtr);

// The process's one pool, inside the allocator lock; set up on first use.
void* _MEAlloc(Uint32 inSize);
void* _MEAllocClear(Uint32 inSize);
void* _MERealloc(void* inPtr, Uint32 inSize);
void _MEFree(void* inPtr);
