// The JPEG library's error manager and memory data source for CDecompressJpeg (portable;
// twins: JpegGlueError.cpp, JpegGlueSource.cpp). The library is C: its error exit jumps back
// to the caller's setjmp and no exception ever passes through its frames.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include "Types.h"

extern "C" {
#include "jpeglib.h"
#include "jerror.h"
}

struct SJpegErrorMgr {
    jpeg_error_mgr pub;     // first: the library sees only this
    std::jmp_buf jump;      // where the error exit returns to
};

// The library's standard messages and warnings, printing nothing; a fatal error jumps to
// the record's jump buffer.
jpeg_error_mgr* jpeg_lw_std_error(SJpegErrorMgr* outError);

// A source over the owner's growing buffer, copied a chunk at a time into a buffer of its own
// (the owner's may move between calls). It suspends the library while the bytes it needs
// have not arrived, keeping the bytes from the library's restart point.
struct SJpegMemorySource {
    jpeg_source_mgr pub;    // first: the library sees only this
    const Uint8* data;      // the owner's bytes as handed to the latest call
    Uint32 total;           // the expected total size
    Uint32 end;             // position in the data just after the bytes put into the chunk
    Uint32 available;       // bytes that have arrived
    Uint32 chunkSize;       // new bytes that must have arrived before the library goes on
    Uint8* chunk;
    Uint32 capacity;        // of the chunk; grows when a unit of the data is larger
    bool startOfFile;       // nothing delivered yet
    bool endFaked;          // the data has ended: an end marker of our own was delivered
    bool refilled;          // the last suspension brought new bytes: the call may be retried at once
};

// Installs the source once (from the library's permanent pool) and resets it.
void jpeg_lw_memory_src(j_decompress_ptr inInfo, Uint16 inChunkSize, Uint32 inTotal);

// Bytes the library has consumed from the data.
Uint32 jpeg_lw_source_offset(j_decompress_ptr inInfo);
