// The update archive's layout ('qarc'): its heads, codes and limits, shared by the decoder, the resource tool and the tests.
#pragma once

#include "Types.h"

// Every number is big-endian; items follow one another without gaps:
//   archive head, reserved block,
//   per item: path head, path data, u16 reserved size, reserved block, file head, data.

// --- archive head
constexpr Uint32 kArcSignature = 'qarc';
constexpr Uint32 kArcVersion = 1;
constexpr Uint32 kArcHeadSize = 98;
constexpr Uint32 kArcHeadSig = 0;            // four characters
constexpr Uint32 kArcHeadVersion = 4;        // u32
constexpr Uint32 kArcHeadTotalSize = 8;      // u32, kept, not checked
constexpr Uint32 kArcHeadName = 28;          // length-prefixed, 64 bytes
constexpr Uint32 kArcHeadFileCount = 92;     // u16
constexpr Uint32 kArcHeadAutoLaunch = 94;    // u16, 1-based; 0 for none
constexpr Uint32 kArcHeadRsvdSize = 96;      // u16
constexpr Uint32 kArcNameRoom = 64;          // the name's field, length byte included

// --- item path head, then pathSize bytes of folder path data
constexpr Uint32 kArcPathHeadSize = 10;
constexpr Uint32 kArcPathHeadType = 0;       // four characters
constexpr Uint32 kArcPathHeadPathSize = 8;   // u16
constexpr Uint32 kArcItemFile = 'file';
constexpr Uint32 kArcItemFolder = 'fldr';
// Folder path data longer than this is refused before it is collected.
constexpr Uint32 kArcMaxPathSize = 2048;

// --- the item's reserved size (u16), then its reserved block
constexpr Uint32 kArcRsvdHeadSize = 2;

// --- file head, then compressedSize bytes of data
constexpr Uint32 kArcFileHeadSize = 12;
constexpr Uint32 kArcFileHeadCompression = 0;       // four characters
constexpr Uint32 kArcFileHeadDecompressed = 4;      // u32, not used
constexpr Uint32 kArcFileHeadCompressed = 8;        // u32
constexpr Uint32 kArcCompressZlib = 'zlib';
constexpr Uint32 kArcCompressRaw = 'raw ';
