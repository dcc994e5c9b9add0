// The news read history file's layout ("News History"): header offsets, sizes and the values of a new file, shared by the reader, the writer and the tests.
#pragma once

#include "Types.h"

// A 512-byte big-endian header, then blocks: block n (n >= 1) starts at
// kNzHistHeaderSize + (n - 1) * block size; block 0 means "none".
constexpr Uint32 kNzHistHeaderSize = 512;
constexpr Uint32 kNzHistMagic = 'nzht';
constexpr Uint32 kNzHistVersion = 2;
constexpr Uint32 kNzHistFileType = 'nzht';
constexpr Uint32 kNzHistFileCreator = 'QRLC';

// --- header offsets (u32 each)
constexpr Uint32 kNzHistMagicAt = 0;
constexpr Uint32 kNzHistVersionAt = 4;
constexpr Uint32 kNzHistBlockSizeAt = 8;
constexpr Uint32 kNzHistAllocTabAt = 12;        // first block of the allocation bitmap
constexpr Uint32 kNzHistAllocSizeAt = 16;       // its size in blocks
constexpr Uint32 kNzHistFirstFreeAt = 20;       // 1 + index of the first bitmap byte that may hold a free bit
constexpr Uint32 kNzHistCatTabAt = 24;          // first block of the category table
constexpr Uint32 kNzHistCatMaxAt = 28;
constexpr Uint32 kNzHistCatCountAt = 32;
constexpr Uint32 kNzHistNextSNAt = 36;
constexpr Uint32 kNzHistHeaderUsed = 40;        // the rest of the header is zero

// --- a category table entry (28 bytes): GUID, first block of the read list, access and add serials
constexpr Uint32 kNzHistCatEntrySize = 28;
constexpr Uint32 kNzHistCatGuidAt = 0;
constexpr Uint32 kNzHistCatOffsetAt = 16;
constexpr Uint32 kNzHistCatAccessAt = 20;
constexpr Uint32 kNzHistCatAddAt = 24;

// A read list: a big-endian u32 count, then the ids as u32 in little-endian order, ascending.
constexpr Uint32 kNzHistMaxListCount = 65536;

// --- a new file
constexpr Uint32 kNzHistNewBlockSize = 32;
constexpr Uint32 kNzHistNewAllocTab = 439;
constexpr Uint32 kNzHistNewAllocSize = 2;
constexpr Uint32 kNzHistNewFirstFree = 56;
constexpr Uint32 kNzHistNewCatTab = 1;
constexpr Uint32 kNzHistNewCatMax = 500;
constexpr Uint32 kNzHistNewNextSN = 1;
constexpr Uint32 kNzHistNewBitmapSize = 64;     // written at the new table's block
constexpr Uint32 kNzHistNewBitmapUsed = 55;     // bytes of 0xFF: blocks 1 to 440 in use

// Categories evicted at once when the table is full; the most one eviction takes.
constexpr Uint32 kNzHistEvictCount = 15;
constexpr Uint32 kNzHistEvictMax = 32;
