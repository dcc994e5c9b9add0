// Zlib decompression: one inflate stream fed in pieces of any size, each piece's output as a new fixed block.
#pragma once

#include "Types.h"
#include "UMemory.h"

// One inflate stream with its running totals.
struct TZDecompressObj;

class UZlibDecompress {
public:
    // Out of memory: (3,101); a stream the library cannot start: (1,1).
    static TZDecompressObj* New();

    // Feeds the bytes; returns a new block holding exactly the bytes they produced (the
    // caller frees it with UMemory::Dispose), or null with size 0 when nothing came out.
    // Corrupt data, bytes after the end of the stream, or a stream that stops making
    // progress: (1,8); the library running out of memory: (3,101).
    static TPtrObj* Decompress(TZDecompressObj* inZ, const void* inData, Uint32 inSize, Uint32& outSize);

    // Ends the stream and frees it; null fails (1,2).
    static void Dispose(TZDecompressObj* inZ);
};

// For tests: the library's next this many allocations fail.
extern Uint32 _gZLFailAllocations;
