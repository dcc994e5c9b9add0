// The bookmark file's layout (".qbm"): offsets, rooms and codes, shared by the reader, the writer and the tests.
#pragma once

#include "Types.h"

// Exactly this many bytes; every number is big-endian. The format is shared with other
// clients, so the password stays in it as the user typed it.
constexpr Uint32 kBookmarkSize = 460;
constexpr Uint32 kBookmarkMagic = 'QRsc';
constexpr Uint16 kBookmarkVersion = 1;
constexpr Uint32 kBookmarkFileType = 'QRbm';
constexpr Uint32 kBookmarkFileCreator = 'QRLC';

// --- offsets
constexpr Uint32 kBookmarkMagicAt = 0;           // four characters
constexpr Uint32 kBookmarkVersionAt = 4;         // u16
constexpr Uint32 kBookmarkHeadSize = 6;          // read first: magic and version
constexpr Uint32 kBookmarkReservedAt = 6;        // 128 zeros
constexpr Uint32 kBookmarkLoginLengthAt = 134;   // u16, of which the low byte counts when read
constexpr Uint32 kBookmarkLoginAt = 136;
constexpr Uint32 kBookmarkPasswordLengthAt = 168;
constexpr Uint32 kBookmarkPasswordAt = 170;
constexpr Uint32 kBookmarkAddressLengthAt = 202;
constexpr Uint32 kBookmarkAddressAt = 204;

// --- rooms: each text padded with zeros to its room
constexpr Uint32 kBookmarkLoginRoom = 32;
constexpr Uint32 kBookmarkPasswordRoom = 32;
constexpr Uint32 kBookmarkAddressRoom = 256;
