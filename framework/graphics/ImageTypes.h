// The picture formats the decoders read: GIF records, BMP headers, PICT opcodes and JPEG
// start-up sizes, each named once for the decoders and their tests (portable; no twin).
#pragma once

#include "Types.h"

// No picture of more pixels is decoded: checked before any row is allocated.
inline constexpr Uint64 kMaxImagePixels = Uint64(1) << 25;

// Every indexed colour table is held with this many entries, those beyond the picture's
// own count zero, so no pixel value can index past it.
inline constexpr Uint32 kColorTableEntries = 256;

// --- GIF (numbers little-endian)

inline constexpr Uint32 kGifHeaderSize = 13;
inline constexpr Uint32 kGifImageBlockSize = 9;
inline constexpr Uint8 kGifImageIntroducer = 0x2C;
inline constexpr Uint8 kGifExtensionIntroducer = 0x21;
inline constexpr Uint8 kGifControlLabel = 0xF9;
inline constexpr Uint8 kGifColorTableFlag = 0x80;      // screen and image flags
inline constexpr Uint8 kGifInterlacedFlag = 0x40;      // image flags
inline constexpr Uint8 kGifTransparentFlag = 0x01;     // control block flags
inline constexpr Uint32 kGifMaxCodes = 4096;

#pragma pack(push, 1)
struct GIFHEADER {
    Uint8 sig[6];
    Uint16 screenwidth;
    Uint16 screendepth;
    Uint8 flags;
    Uint8 background;
    Uint8 aspect;
};

struct IMAGEBLOCK {
    Uint16 left;
    Uint16 top;
    Uint16 width;
    Uint16 depth;
    Uint8 flags;
};

struct CONTROLBLOCK {
    Uint8 blocksize;
    Uint8 flags;
    Uint16 delay;              // hundredths of a second
    Uint8 transparent_colour;
    Uint8 terminator;
};

// Copied whole by the animated picture view: 777 bytes.
struct GifInfo {
    Uint16 width;
    Uint16 depth;
    Uint16 bits;
    Uint8 flags;
    Uint16 background;
    Uint8 palette[768];
};
#pragma pack(pop)

static_assert(sizeof(GIFHEADER) == kGifHeaderSize);
static_assert(sizeof(IMAGEBLOCK) == kGifImageBlockSize);
static_assert(sizeof(CONTROLBLOCK) == 6);
static_assert(sizeof(GifInfo) == 777);

// --- BMP (numbers little-endian)

inline constexpr Uint32 kBmpFileHeaderSize = 14;
inline constexpr Uint32 kBmpInfoHeaderSize = 40;       // the part read; longer headers are skipped
inline constexpr Uint32 kBmpDataOffsetAt = 10;         // in the file header
inline constexpr Uint32 kBmpCompressionNone = 0;

// --- PICT (numbers big-endian)

inline constexpr Uint32 kPictFileHeaderSize = 512;
inline constexpr Uint32 kPictPixMapSize = 44;          // after the row-bytes word
inline constexpr Uint16 kPictPixMapFlag = 0x8000;      // in the row-bytes word
inline constexpr Uint8 kPictVersionOp = 0x11;

enum : Uint16 {
    pictOp_Clip              = 0x0001,
    pictOp_BkPixPat          = 0x0012,
    pictOp_PnPixPat          = 0x0013,
    pictOp_FillPixPat        = 0x0014,
    pictOp_LongText          = 0x0028,
    pictOp_DHText            = 0x0029,
    pictOp_DVText            = 0x002A,
    pictOp_DHDVText          = 0x002B,
    pictOp_FramePoly         = 0x0070,
    pictOp_FrameRgn          = 0x0080,
    pictOp_BitsRect          = 0x0090,
    pictOp_BitsRgn           = 0x0091,
    pictOp_PackBitsRect      = 0x0098,
    pictOp_PackBitsRgn       = 0x0099,
    pictOp_DirectBitsRect    = 0x009A,
    pictOp_DirectBitsRgn     = 0x009B,
    pictOp_LongComment       = 0x00A1,
    pictOp_OpEndPic          = 0x00FF,
    pictOp_HeaderOp          = 0x0C00,
    pictOp_CompressedQuickTime = 0x8200,
    pictOp_OpEndPicV2        = 0xFFFF
};

// --- JPEG

// The library is started only once this much has arrived (the smaller figure for small
// files, or the whole file when it is smaller still).
inline constexpr Uint32 kJpegStartBytes = 12288;
inline constexpr Uint32 kJpegStartBytesSmall = 7168;
inline constexpr Uint32 kJpegChunkSize = 2048;
