// The preferences file's record ("Quorvel Prefs"): its offsets, bits and check, shared by the reader, the writer and the tests.
#pragma once

#include "Types.h"

// The file is this record at offset 0, then the server browser's block. Unlike the
// program's other files, every number here is in the machine's order (little-endian).
constexpr Uint32 kPrefsRecordSize = 784;
constexpr Uint32 kPrefsTrackerBlockAt = kPrefsRecordSize;
constexpr Uint16 kPrefsVersion = 7;
constexpr Uint32 kPrefsFileType = 'pref';
constexpr Uint32 kPrefsFileCreator = 'QRLC';

// --- offsets
constexpr Uint32 kPrefsVersionAt = 0;            // u16
constexpr Uint32 kPrefsWinVisAt = 2;             // u16: a kPrefsWin bit per window
constexpr Uint32 kPrefsWinRectAt = 4;            // ten rectangles: left, top, right, bottom as i32
constexpr Uint32 kPrefsSoundAt = 164;            // SMySoundPrefs as held
constexpr Uint32 kPrefsIconIDAt = 184;           // u16, the icon id complemented
constexpr Uint32 kPrefsIconRand1At = 186;        // u16, random
constexpr Uint32 kPrefsIconRand2At = 188;        // u32, random
constexpr Uint32 kPrefsIconCRCAt = 192;          // u32 over the eight bytes from kPrefsIconIDAt
constexpr Uint32 kPrefsTotalUploadedAt = 196;    // u32 each
constexpr Uint32 kPrefsTotalDownloadedAt = 200;
constexpr Uint32 kPrefsTotalOnlineAt = 204;
constexpr Uint32 kPrefsTotalChatAt = 208;
constexpr Uint32 kPrefsOptionBitsAt = 212;       // u32: kPrefsOpt bits
constexpr Uint32 kPrefsAutoResponseAt = 216;     // length-prefixed in kPrefsTextRoom bytes
constexpr Uint32 kPrefsUserNameAt = 344;         // length-prefixed in kPrefsNameRoom bytes
constexpr Uint32 kPrefsTrackerAt = 377;          // 128 bytes, written as zeros, ignored
constexpr Uint32 kPrefsColorsAt = 505;           // four colour sets: public chat, private chat, news, viewer
constexpr Uint32 kPrefsFirewallAt = 561;         // length-prefixed in kPrefsTextRoom bytes: host[:port]
constexpr Uint32 kPrefsReservedAt = 689;         // 64 bytes, written as zeros, ignored
constexpr Uint32 kPrefsMoreBitsAt = 753;         // u8: kPrefsMore bits
constexpr Uint32 kPrefsFilesWindowAt = 754;      // u8: list, tree or paned
constexpr Uint32 kPrefsNewsWindowAt = 755;       // u8
constexpr Uint32 kPrefsRsvdAt = 756;             // 28 zeros to the end

// --- sizes
constexpr Uint32 kPrefsWinRectCount = 10;
constexpr Uint32 kPrefsWinRectSize = 16;
constexpr Uint32 kPrefsSoundSize = 20;
constexpr Uint32 kPrefsIconCheckSize = 8;
constexpr Uint32 kPrefsTextRoom = 128;           // length byte included
constexpr Uint32 kPrefsNameRoom = 33;
constexpr Uint32 kPrefsColorCount = 4;
constexpr Uint32 kPrefsColorSize = 14;           // text red, green, blue, back red, green, blue, size: u16 each
constexpr Uint32 kPrefsColorSizeAt = 12;         // the text size within a colour set

// The icon check's CRC starts from this value; reader and writer must agree on it.
constexpr Uint32 kPrefsIconCheckStart = 0x51524C43;

// --- the windows: their index among the rectangles and their bit in kPrefsWinVisAt
enum {
    kPrefsWinToolbar = 0,
    kPrefsWinTasks = 1,
    kPrefsWinNews = 2,
    kPrefsWinChat = 3,
    kPrefsWinFiles = 4,
    kPrefsWinConnectedUsers = 5,
    kPrefsWinTracker = 6
};

// --- the option bits at kPrefsOptionBitsAt; bits 9 to 31 are zero
enum {
    kPrefsOptShowPrivMsgAtBack = 1u << 0,
    kPrefsOptQueueTransfers = 1u << 1,
    kPrefsOptShowJoinLeave = 1u << 2,
    kPrefsOptShowDateTime = 1u << 3,
    kPrefsOptBrowseFolders = 1u << 4,
    kPrefsOptToolbarButtonsTop = 1u << 5,
    kPrefsOptRefusePrivateMsg = 1u << 6,
    kPrefsOptRefusePrivateChat = 1u << 7,
    kPrefsOptAutomaticResponse = 1u << 8
};

// --- the bits at kPrefsMoreBitsAt; the others are zero
enum {
    kPrefsMoreShowTooltips = 1u << 0,
    kPrefsMoreMagneticWindows = 1u << 1,
    kPrefsMoreUseHttp = 1u << 2
};
