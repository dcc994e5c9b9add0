// The resource file's layout ('LWRZ'): its header, index and limits, shared by the reader, the resource tool and the tests.
#pragma once

#include "Types.h"

// Every number is big-endian: the header, the items' data one after another, then the index.

// --- header
constexpr Uint32 kRezSignature = 'LWRZ';
constexpr Uint16 kRezVersion = 1;
constexpr Uint32 kRezHeadSize = 32;
constexpr Uint32 kRezHeadSig = 0;            // four characters
constexpr Uint32 kRezHeadVersion = 4;        // u16, then 18 reserved bytes
constexpr Uint32 kRezHeadIndexSize = 24;     // u32
constexpr Uint32 kRezHeadDataSize = 28;      // u32; the index follows the data

// --- index head, then per type a type head and its item records
constexpr Uint32 kRezIndexHeadSize = 8;
constexpr Uint32 kRezIndexOffset = 0;        // u32: the index's own offset in the file
constexpr Uint32 kRezIndexTypeCount = 4;     // u32

// --- type head
constexpr Uint32 kRezTypeHeadSize = 8;
constexpr Uint32 kRezTypeCode = 0;           // four characters, never 0
constexpr Uint32 kRezTypeItemCount = 4;      // u32

// --- item record
constexpr Uint32 kRezItemSize = 16;
constexpr Uint32 kRezItemID = 0;             // u32, never 0
constexpr Uint32 kRezItemFlags = 4;          // u32
constexpr Uint32 kRezItemDataSize = 8;       // u32
constexpr Uint32 kRezItemOffset = 12;        // u32 from the file's start; 0 for an empty item

// The two top bits of an item's flags are not the file's to set.
constexpr Uint32 kRezFlagsKept = 0x3FFFFFFF;
// The smallest file: the header and an index of no types.
constexpr Uint32 kRezMinFileSize = kRezHeadSize + kRezIndexHeadSize;
