// The flattened-file stream ('FILP') and its resume record ('RFLT'): heads, codes and limits, shared by the file unit, the resource tool and the tests.
#pragma once

#include "Types.h"

// Every number is big-endian; the parts follow one another without gaps:
//   stream head, then per fork a fork head and its data (INFO first, DATA last as written).

// --- stream head
constexpr Uint32 kFlatSignature = 'FILP';
constexpr Uint16 kFlatVersion = 1;
constexpr Uint32 kFlatHeadSize = 24;
constexpr Uint32 kFlatHeadSig = 0;           // four characters
constexpr Uint32 kFlatHeadVersion = 4;       // u16, then 16 reserved bytes
constexpr Uint32 kFlatHeadForkCount = 22;    // u16
constexpr Uint16 kFlatForkCount = 2;         // as written: INFO and DATA

// --- fork head, then dataSize bytes of the fork
constexpr Uint32 kFlatForkHeadSize = 16;
constexpr Uint32 kFlatForkType = 0;          // four characters
constexpr Uint32 kFlatForkCompression = 4;   // u32, 0: none (nothing else is read)
constexpr Uint32 kFlatForkDataSize = 12;     // u32, after 4 reserved bytes
constexpr Uint32 kFlatForkInfo = 'INFO';
constexpr Uint32 kFlatForkData = 'DATA';

// --- the INFO fork's data
constexpr Uint32 kFlatInfoPlatform = 0;      // four characters
constexpr Uint32 kFlatInfoType = 4;          // four characters
constexpr Uint32 kFlatInfoCreator = 8;       // four characters, then 58 reserved bytes
constexpr Uint32 kFlatInfoNameLength = 70;   // u16
constexpr Uint32 kFlatInfoName = 72;         // the name, then a u16 comment length and the comment
constexpr Uint32 kFlatInfoFixedSize = 74;    // without the name and the comment
constexpr Uint32 kFlatInfoMaxName = 63;      // a longer name is cut when written
constexpr Uint32 kFlatInfoKept = 592;        // INFO bytes a receiver keeps
constexpr Uint32 kFlatPlatformWindows = 'MWIN';

// --- resume record: what a receiver has, sent back so the sender goes on from there
constexpr Uint32 kFlatResumeSignature = 'RFLT';
constexpr Uint16 kFlatResumeVersion = 1;
constexpr Uint32 kFlatResumeSig = 0;         // four characters
constexpr Uint32 kFlatResumeVersionAt = 4;   // u16, then 34 reserved bytes
constexpr Uint32 kFlatResumeForkCount = 40;  // u16
constexpr Uint32 kFlatResumeEntries = 42;    // the entries; a record is at least this long
constexpr Uint32 kFlatResumeEntrySize = 16;
constexpr Uint32 kFlatResumeEntryFork = 0;   // four characters
constexpr Uint32 kFlatResumeEntryHave = 4;   // u32: the bytes of the fork already there; 8 reserved follow
// As written: one entry, although the count says 2.
constexpr Uint32 kFlatResumeWrittenSize = kFlatResumeEntries + kFlatResumeEntrySize;
