// Portable half of CDecompressPict.h: the opcode walk, the raster rows and the embedded JPEG bands.
#include "CDecompressPict.h"
#include "CDecompressJpeg.h"
#include "ImageTypes.h"
#include "UGraphics.h"
#include "UMemory.h"

#include <cstring>

namespace {

// Data lengths of the opcodes up to 0xA1 that are not read on their own; -1: a length word
// follows the opcode.
const Int8 kOpLength[0xA2] = {
    // 0x00
    0, 0, 8, 2, 1, 2, 4, 4, 2, 8, 8, 4, 4, 2, 4, 4,
    // 0x10
    8, 1, 0, 0, 0, 2, 2, 0, 0, 0, 6, 6, 0, 6, 0, 6,
    // 0x20
    8, 4, 6, 2, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1,
    // 0x30
    8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x40
    8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x50
    8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x60
    12, 12, 12, 12, 12, 12, 12, 12, 4, 4, 4, 4, 4, 4, 4, 4,
    // 0x70
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x90
    0, 0, -1, -1, -1, -1, -1, -1, 0, 0, 0, -1, -1, -1, -1, -1,
    // 0xA0
    2, 0
};

// Coordinates are signed big-endian words: 0xFFF6 reads as -10.
Int16 Signed(const Uint8* p)
{
    return Int16(ReadBE16(p));
}

} // namespace

CDecompressPict::CDecompressPict(Uint32 inTotalSize, bool inSilent)
    : CDecompressImage(inTotalSize, inSilent, false), mStage(stage_Size), mReadOpcode(true), mVersion(0),
      mOpcode(0), mOpcodeData(0), mRowBytes(0), mPack(0), mPackType(0), mPixelSize(0), mAlpha(false),
      mUnpacked(false), mRow(nullptr), mRowSize(0), mColors(), mColorCount(0), mJpeg(nullptr), mJpegStart(0),
      mRowsBefore(0), mFirstBand(true), mNewBand(true)
{
    // The file header is passed over unread, and offsets count from the start of the file, header
    // included.
    mOffset = kPictFileHeaderSize;
}

CDecompressPict::~CDecompressPict()
{
    delete mJpeg;
    UMemory::Dispose(mRow);
}

bool CDecompressPict::Decompress(const void* inData, Uint32 inBytesSoFar)
{
    return RunDecoder(inData, inBytesSoFar);
}

// Consumes nothing when it returns false, so the caller can simply try again. Arrived raises an
// error when the word would lie beyond the picture's end.
bool CDecompressPict::ReadWord(Uint16& outValue)
{
    if (!Arrived(2))
        return false;
    outValue = ReadBE16(GetCurrent());
    mOffset += 2;
    return true;
}

bool CDecompressPict::ReadDWord(Uint32& outValue)
{
    if (!Arrived(4))
        return false;
    outValue = ReadBE32(GetCurrent());
    mOffset += 4;
    return true;
}

// A stage moves on only after its bytes were taken, so returning to wait leaves the machine ready
// to repeat the same step. The loop ends by waiting, by an exception or in the done stage.
void CDecompressPict::ReadMore()
{
    for (;;) {
        switch (mStage) {
            case stage_Size:
                // Neither this size word nor the frame after it is used: the dimensions come from
                // the raster's bounds or from the embedded JPEG.
                if (SkipImage(2) == kReadWait)
                    return;
                mStage = stage_Frame;
                break;
            case stage_Frame:
                if (SkipImage(8) == kReadWait)
                    return;
                mStage = stage_VersionOp;
                break;
            case stage_VersionOp: {
                Uint8 byte;
                // Zero bytes before the version opcode are consumed one by one, so a wait in the
                // middle of a run does not start it over.
                do {
                    if (ReadImage(&byte, 1) == kReadWait)
                        return;
                } while (byte == 0);
                if (byte != kPictVersionOp)
                    throw CErrorMessage("Version number missing");
                mStage = stage_Version;
                break;
            }
            case stage_Version: {
                if (!Arrived(2))
                    return;
                const Uint8* p = GetCurrent();
                // Version 1 is the single byte 1, version 2 the pair 2 and 0xFF. Two bytes must
                // have arrived in either case before the first is judged.
                if (p[0] == 1)
                    SkipImage(1);
                else if (p[0] == 2 && p[1] == 0xFF)
                    SkipImage(2);
                else
                    throw CErrorMessage("Illegal version number");
                mVersion = p[0];
                mStage = stage_Opcodes;
                break;
            }
            case stage_Opcodes:
                // Steps other than a wait need no distinction here, because an opcode that opens a
                // raster has already changed mStage.
                if (ReadOpcode() == step_Wait)
                    return;
                break;
            case stage_Rows32:
            case stage_Rows8:
            case stage_RowsOther:
                if (!ReadRows())
                    return;
                // The first raster is the picture: opcodes behind it are not walked.
                mStage = stage_Done;
                break;
            case stage_JpegSearch:
                if (!SearchJpeg())
                    return;
                break;
            case stage_JpegBand:
                if (!FeedJpeg())
                    return;
                break;
            default:
                mIsComplete = true;
                return;
        }
    }
}

// --- opcodes

CDecompressPict::EStep CDecompressPict::ReadOpcode()
{
    // False when an earlier call read the opcode but had to wait for its data; the opcode must not
    // be read a second time then.
    if (mReadOpcode) {
        if (mVersion == 2) {
            // version 2 opcodes are words at even offsets
            if ((mOffset & 1) && SkipImage(1) == kReadWait)
                return step_Wait;
            if (!ReadWord(mOpcode))
                return step_Wait;
        } else {
            Uint8 op;
            if (ReadImage(&op, 1) == kReadWait)
                return step_Wait;
            // Version 1 ends with a one-byte 0xFF, mapped here so that ReadOpcodeData sees the
            // same code for the end of either version.
            mOpcode = op == 0xFF ? pictOp_OpEndPic : op;
        }
        mReadOpcode = false;
        // The place to return to. Handlers may consume part of their data before finding that the
        // rest is missing, so each must be able to run again from here without harm.
        mOpcodeData = mOffset;
    }
    EStep step = ReadOpcodeData();
    if (step == step_Wait) {
        // tried again from its data once more has arrived
        mOffset = mOpcodeData;
        return step_Wait;
    }
    mReadOpcode = true;
    return step;
}

// A region, polygon or other shape: a size word that counts itself, then its data.
CDecompressPict::EStep CDecompressPict::SkipRegion()
{
    Uint16 size;
    if (!ReadWord(size))
        return step_Wait;
    // The size includes its own two bytes: a size of 10 leaves 8 to skip. Below 2 the subtraction
    // would wrap to a huge count.
    if (size < 2)
        throw CErrorMessage(CErrorMessage::kInvalidStructure);
    return SkipImage(size - 2u) == kReadWait ? step_Wait : step_Next;
}

// A length of the given size (2 or 4 bytes), then that many bytes.
CDecompressPict::EStep CDecompressPict::SkipSized(Uint32 inSizeBytes)
{
    // Unlike a region's size, this length does not count itself.
    Uint32 length;
    if (inSizeBytes == 2) {
        Uint16 word;
        if (!ReadWord(word))
            return step_Wait;
        length = word;
    } else if (!ReadDWord(length)) {
        return step_Wait;
    }
    return SkipImage(length) == kReadWait ? step_Wait : step_Next;
}

// Handles the opcodes with a layout of their own first, then the rest by number range. The order
// of the range tests matters, as each relies on the ones before it having returned. Skipped
// opcodes have no effect on the picture; the walk just looks for the first raster.
CDecompressPict::EStep CDecompressPict::ReadOpcodeData()
{
    const Uint16 op = mOpcode;
    switch (op) {
        case pictOp_OpEndPic:
        case pictOp_OpEndPicV2:
            // A raster or an embedded picture would have left the opcode stage before this, so
            // reaching the end means nothing was found that can be decoded.
            throw CErrorMessage("PICT contained only vector data");
        case pictOp_Clip:
            return SkipRegion();
        case pictOp_BkPixPat:
        case pictOp_PnPixPat:
        case pictOp_FillPixPat:
            return SkipPixPat();
        case pictOp_LongText:
        case pictOp_DHText:
        case pictOp_DVText:
        case pictOp_DHDVText: {
            // the position (a point, or one or two offsets), then a length-prefixed text
            const Uint32 before = op == pictOp_LongText ? 4 : op == pictOp_DHDVText ? 2 : 1;
            if (!Arrived(before + 1))
                return step_Wait;
            return SkipImage(before + 1 + GetCurrent()[before]) == kReadWait ? step_Wait : step_Next;
        }
        case pictOp_BitsRect:
        case pictOp_BitsRgn:
        case pictOp_PackBitsRect:
        case pictOp_PackBitsRgn:
        case pictOp_DirectBitsRect:
        case pictOp_DirectBitsRgn:
            return ReadRaster();
        case pictOp_LongComment: {
            if (!Arrived(4))
                return step_Wait;
            // A kind word, then the size word at offset 2, then that many bytes of comment.
            return SkipImage(4 + ReadBE16(GetCurrent() + 2)) == kReadWait ? step_Wait : step_Next;
        }
        case pictOp_HeaderOp:
            return SkipImage(24) == kReadWait ? step_Wait : step_Next;
        case pictOp_CompressedQuickTime:
            // The opcode's data is not parsed. The search for a JPEG start begins right at it.
            mStage = stage_JpegSearch;
            return step_Raster;
        default:
            break;
    }
    // Tested before the table, so that these shapes are measured by their own size word.
    if ((op >= pictOp_FramePoly && op <= pictOp_FramePoly + 7) || (op >= pictOp_FrameRgn && op <= pictOp_FrameRgn + 7))
        return SkipRegion();
    if (op < 0xA2) {
        const Int8 length = kOpLength[op];
        if (length < 0)
            return SkipSized(2);
        return SkipImage(Uint32(length)) == kReadWait ? step_Wait : step_Next;
    }
    // Reached from 0xA2 upwards, the codes below having gone through the table.
    if (op <= 0xAF)
        return SkipSized(2);
    // 0xB0 to 0xCF and 0x8000 to 0x80FF carry no data at all.
    if (op <= 0xCF || (op >= 0x8000 && op <= 0x80FF))
        return step_Next;
    // 0xD0 to 0xFE and everything from 0x8100 have a four-byte length. What remains derives its
    // length from the opcode: 0x0300 is followed by 6 bytes.
    if (op <= 0xFE || op >= 0x8100)
        return SkipSized(4);
    // 0x0100 to 0x7FFF: twice the high byte
    return SkipImage(2u * (op >> 8)) == kReadWait ? step_Wait : step_Next;
}

// Reads a table into mColors, or returns false with nothing consumed until the whole table has
// arrived. Used for rasters and, to get past their tables, for patterns.
bool CDecompressPict::ReadColourTable()
{
    if (!Arrived(8))
        return false;
    const Uint16 flags = ReadBE16(GetCurrent() + 4);
    // The table stores its entry count less one: 255 means 256 entries, which with the 8-byte head
    // take 2056 bytes.
    const Uint32 count = Uint32(ReadBE16(GetCurrent() + 6)) + 1;
    if (!Arrived(8 + 8 * count))
        return false;
    const Uint8* entry = GetCurrent() + 8;
    std::memset(mColors, 0, sizeof(mColors));
    for (Uint32 i = 0; i < count; i++, entry += 8) {
        // With the top flag bit set the entries are numbered by position; otherwise each names its
        // own index. Components are 16 bits wide and the high byte of each is kept, red in the
        // lowest byte of the result.
        const Uint32 index = (flags & 0x8000) ? i : ReadBE16(entry);
        if (index >= count)
            throw CErrorMessage("Pixel value greater than colour table size");
        // pixels of 8 bits or fewer index only the first 256
        if (index < 256)
            mColors[index] = Uint32(entry[2]) | (Uint32(entry[4]) << 8) | (Uint32(entry[6]) << 16);
    }
    // Matches what was stored, since entries beyond 256 are checked but dropped.
    mColorCount = count < 256 ? count : 256;
    // Cannot wait, as the same number of bytes was found to have arrived above.
    SkipImage(8 + 8 * count);
    return true;
}

// Finds the end of a pixel pattern, whose length is not stored and follows from its contents. A
// wait at any point sends ReadOpcode back to the opcode's data, and the pattern is walked again
// from its start.
CDecompressPict::EStep CDecompressPict::SkipPixPat()
{
    Uint16 type;
    if (!ReadWord(type))
        return step_Wait;
    if (type == 2)
        return SkipImage(13) == kReadWait ? step_Wait : step_Next;
    if (type != 1)
        throw CErrorMessage("Unknown pattern type");
    Uint16 rowBytes;
    // The calls must stay in this order, since each moves the offset for the next: the 8-byte
    // plain pattern, the row length, then the pixel map.
    if (SkipImage(8) == kReadWait || !ReadWord(rowBytes) || !Arrived(kPictPixMapSize))
        return step_Wait;
    const Uint8* map = GetCurrent();
    // Bounds are stored as top, left, bottom, right, at offsets 0, 2, 4 and 6.
    const Int32 width = Signed(map + 6) - Signed(map + 2);
    const Int32 height = Signed(map + 4) - Signed(map);
    const Uint16 pixelSize = ReadBE16(map + 26);
    SkipImage(kPictPixMapSize);
    if (!ReadColourTable())
        return step_Wait;
    // A negative height would turn into a huge byte count in the conversion below.
    if (width < 0 || height < 0)
        throw CErrorMessage(CErrorMessage::kInvalidStructure);
    // The top bit of the row length is a flag, not part of the length.
    Uint32 bytes = rowBytes & 0x7FFF;
    if (bytes == 0)
        bytes = Uint32(width) * (pixelSize == 16 ? 2 : 1);
    // Rows shorter than 8 bytes are stored unpacked, without counts: 8 rows of 4 bytes are 32
    // bytes.
    if (bytes < 8)
        return SkipImage(Uint32(height) * bytes) == kReadWait ? step_Wait : step_Next;
    // Packed rows carry their own byte count, a word when the unpacked row exceeds 250 bytes and a
    // single byte otherwise. The same rule holds in UnpackRow.
    const Uint32 countSize = bytes > 250 ? 2 : 1;
    for (Int32 row = 0; row < height; row++) {
        if (!Arrived(countSize))
            return step_Wait;
        const Uint32 count = countSize == 2 ? ReadBE16(GetCurrent()) : GetCurrent()[0];
        if (SkipImage(countSize + count) == kReadWait)
            return step_Wait;
    }
    return step_Next;
}

// --- rasters

CDecompressPict::EStep CDecompressPict::ReadRaster()
{
    // Reads everything in front of the pixels and starts the raster last, once it has all arrived.
    // Until then a wait may repeat the whole header, so nothing is allocated earlier.
    const Uint16 op = mOpcode;
    const bool direct = op == pictOp_DirectBitsRect || op == pictOp_DirectBitsRgn;
    // Direct pixels are preceded by a four-byte base address, which has no use in a file.
    if (direct && SkipImage(4) == kReadWait)
        return step_Wait;
    if (!ReadWord(mRowBytes))
        return step_Wait;
    // The flag in the row length tells a pixel map from a plain bitmap. A bitmap has just bounds
    // and keeps the one bit per pixel set below.
    const bool pixmap = direct || (mRowBytes & kPictPixMapFlag);
    Int16 bounds[4];
    Uint16 pixelSize = 1, components = 1;
    mPackType = 0;
    if (pixmap) {
        if (!Arrived(kPictPixMapSize))
            return step_Wait;
        const Uint8* map = GetCurrent();
        for (int i = 0; i < 4; i++)
            bounds[i] = Signed(map + 2 * i);
        mPackType = ReadBE16(map + 10);
        pixelSize = ReadBE16(map + 26);
        components = ReadBE16(map + 28);
        SkipImage(kPictPixMapSize);
        // A pattern skipped earlier may have left its count here, and a direct raster reads no
        // table that would replace it.
        mColorCount = 0;
        if (!direct && !ReadColourTable())
            return step_Wait;
    } else {
        if (!Arrived(8))
            return step_Wait;
        for (int i = 0; i < 4; i++)
            bounds[i] = Signed(GetCurrent() + 2 * i);
        SkipImage(8);
    }
    // source and destination rectangles and the transfer mode
    if (SkipImage(18) == kReadWait)
        return step_Wait;
    // These forms carry a mask region as well. It is passed over and not applied, so the full
    // rectangle is decoded.
    if (op == pictOp_BitsRgn || op == pictOp_PackBitsRgn || op == pictOp_DirectBitsRgn) {
        if (SkipRegion() == step_Wait)
            return step_Wait;
    }
    // rows of BitsRect and BitsRgn are stored as they are; pack types 1 and 2 too
    mUnpacked = op == pictOp_BitsRect || op == pictOp_BitsRgn || mPackType == 1 || mPackType == 2;
    // For 32 bits what matters is the number of components, three or four, which tells how many
    // planes a packed row holds.
    mPack = pixelSize == 32 ? components : pixelSize;
    StartRaster(bounds[0], bounds[1], bounds[2], bounds[3], pixelSize, !pixmap);
    return step_Raster;
}

// Checks the geometry, prepares the pixmap, its colours and the buffer for one unpacked row, then
// selects the row stage. Bitmaps and indexed pixels keep one byte per pixel; 16 and 32 bits become
// four bytes, red, green, blue, alpha.
void CDecompressPict::StartRaster(Int16 inTop, Int16 inLeft, Int16 inBottom, Int16 inRight, Uint16 inPixelSize,
                                  bool inBitmap)
{
    // Reversed bounds must be refused before the subtraction, whose negative result would become a
    // huge unsigned size. Empty bounds pass.
    if (inRight < inLeft || inBottom < inTop)
        throw CErrorMessage(CErrorMessage::kNoMemory);
    // The difference is taken as int, so even -32768 to 32767 gives 65535 without overflow.
    const Uint32 width = Uint32(inRight - inLeft), height = Uint32(inBottom - inTop);
    mPixelSize = inPixelSize;
    if (inPixelSize == 32) {
        if (mPack != 3 && mPack != 4)
            throw CErrorMessage("Unknown format");
    } else if (inPixelSize != 1 && inPixelSize != 2 && inPixelSize != 4 && inPixelSize != 8 && inPixelSize != 16) {
        throw CErrorMessage("Unknown format");
    }
    const Uint32 depth = inPixelSize > 8 ? 32 : 8;
    mPixmap.width = width;
    mPixmap.height = height;
    mPixmap.depth = depth;
    // 100 pixels of 16 bits take 400 bytes here, since they are widened to four bytes each.
    mPixmap.rowBytes = width * (depth / 8);
    // StoreRow uses this both for the alpha value and to find where the colour planes begin.
    mAlpha = inPixelSize == 32 && mPack == 4;
    AllocatePixmapRows();
    if (inBitmap) {
        AllocateColorTable(2);
        mPixmap.colorTab[0] = 0x00FFFFFF;      // white; index 1 black
    } else if (depth == 8) {
        AllocateColorTable(mColorCount ? mColorCount : kColorTableEntries);
        std::memcpy(mPixmap.colorTab, mColors, sizeof(mColors));
    }
    // the unpacked row: as stored, and never less than the pixels need
    Uint64 needed = inPixelSize == 32 ? Uint64(width) * 4 : (Uint64(width) * inPixelSize + 7) / 8;
    Uint32 stored = mRowBytes & 0x7FFF;
    // StoreRow reads by width, so the buffer must cover the pixels even if the file states a
    // shorter row. Ten pixels of 4 bits need 5 bytes: a stated 4 gives 5, a stated 6 gives 6.
    mRowSize = Uint32(needed > stored ? needed : stored);
    UMemory::Dispose(mRow);
    // Cleared before allocating: should that throw, the destructor must not dispose the old row
    // again.
    mRow = nullptr;
    try {
        // An empty row still gets one byte, so no allocation of size zero is asked for.
        mRow = static_cast<Uint8*>(UMemory::NewClear(mRowSize ? mRowSize : 1));
    } catch (const SError&) {
        throw CErrorMessage(CErrorMessage::kNoMemory);
    }
    // All three stages run the same ReadRows; the conversion is chosen by mPixelSize.
    mStage = inPixelSize == 32 ? stage_Rows32 : inPixelSize == 8 ? stage_Rows8 : stage_RowsOther;
}

// PackBits in units of one or two bytes, kept inside the packed bytes and the row alike.
static void UnpackBits(const Uint8* inData, Uint32 inCount, Uint8* outRow, Uint32 inRowSize, Uint32 inUnit)
{
    // The loop ends when either side is used up. A row left short keeps the zeros UnpackRow put
    // there.
    const Uint8* end = inData + inCount;
    Uint32 out = 0;
    while (inData < end && out < inRowSize) {
        const Uint8 header = *inData++;
        if (header < 0x80) {
            // Below 0x80 the header is followed by header + 1 units to copy: header 2 with
            // two-byte units means 6 bytes.
            Uint32 n = (header + 1u) * inUnit;
            if (n > Uint32(end - inData))
                n = Uint32(end - inData);
            const Uint32 copy = n < inRowSize - out ? n : inRowSize - out;
            std::memcpy(outRow + out, inData, copy);
            inData += n;
            // May step past the row's end when the copy was cut; the loop condition then stops
            // before the remaining room is computed again.
            out += n;
        } else if (header > 0x80) {
            // A run needs one complete unit to repeat; a truncated one ends the row.
            if (Uint32(end - inData) < inUnit)
                break;
            // Above 0x80 the next unit is repeated 257 - header times: 0xFE gives three copies.
            // The header 0x80 itself falls between the two cases and yields nothing.
            for (Uint32 r = 257u - header; r > 0 && out < inRowSize; r--)
                for (Uint32 b = 0; b < inUnit && out < inRowSize; b++)
                    outRow[out++] = inData[b];
            inData += inUnit;
        }
    }
}

// One stored row into mRow; false, with the offset where it was, while it has not all arrived.
bool CDecompressPict::UnpackRow(Uint32 inRowBytes, Uint32 inUnit, bool inPacked)
{
    // Keeps pixels of the previous row from showing through where this one is short.
    std::memset(mRow, 0, mRowSize);
    // Packing is not used for rows under 8 bytes, even in a packed raster.
    if (!inPacked || inRowBytes < 8) {
        if (!Arrived(inRowBytes))
            return false;
        // The copy is limited to the buffer, while the skip below takes the whole stored row so
        // that the next one starts at the right place.
        std::memcpy(mRow, GetCurrent(), inRowBytes < mRowSize ? inRowBytes : mRowSize);
        SkipImage(inRowBytes);
        return true;
    }
    const Uint32 countSize = inRowBytes > 250 ? 2 : 1;
    if (!Arrived(countSize))
        return false;
    const Uint32 count = countSize == 2 ? ReadBE16(GetCurrent()) : GetCurrent()[0];
    // Count and data are checked together before anything is consumed, so a retry finds the count
    // again.
    if (!Arrived(countSize + count))
        return false;
    UnpackBits(GetCurrent() + countSize, count, mRow, mRowSize, inUnit);
    SkipImage(countSize + count);
    return true;
}

bool CDecompressPict::ReadRows()
{
    // Continues at mReadRows, which survives between calls. False means the next row has not fully
    // arrived.
    const Uint32 width = mPixmap.width;
    Uint32 rowBytes = mRowBytes & 0x7FFF;
    // With no stated row length the rows are taken as tightly filled: 10 pixels of 1 bit take 2
    // bytes.
    if (rowBytes == 0)
        rowBytes = mPixelSize == 32 ? width * mPack : Uint32((Uint64(width) * mPixelSize + 7) / 8);
    Uint32 stored = rowBytes;
    // 32-bit pixels without their pad byte: three bytes each, as they are
    if (mPixelSize == 32 && mPackType == 2)
        stored = width * 3;
    Uint8* rows = static_cast<Uint8*>(mPixmap.data);
    while (mReadRows < mPixmap.height) {
        // 16-bit rows are packed in whole pixels, so runs repeat two bytes; all other depths are
        // packed by single bytes.
        if (!UnpackRow(stored, mPixelSize == 16 ? 2 : 1, !mUnpacked))
            return false;
        StoreRow(rows + Uint64(mReadRows) * mPixmap.rowBytes);
        mReadRows++;
        mNewRows = true;
    }
    UMemory::Dispose(mRow);
    // The destructor disposes mRow too, so the pointer must not keep the freed address.
    mRow = nullptr;
    return true;
}

// Converts the unpacked row in mRow into one pixmap row; the layout read depends on pixel size,
// pack type and mUnpacked. Where no alpha is stored it is set to 255, opaque.
void CDecompressPict::StoreRow(Uint8* outRow) const
{
    const Uint32 width = mPixmap.width;
    const Uint8* in = mRow;
    switch (mPixelSize) {
        case 32:
            for (Uint32 x = 0; x < width; x++, outRow += 4) {
                if (mPackType == 2) {
                    outRow[0] = in[3 * x];
                    outRow[1] = in[3 * x + 1];
                    outRow[2] = in[3 * x + 2];
                    outRow[3] = 255;
                } else if (mUnpacked) {
                    // as in memory: pad or alpha, red, green, blue
                    outRow[0] = in[4 * x + 1];
                    outRow[1] = in[4 * x + 2];
                    outRow[2] = in[4 * x + 3];
                    outRow[3] = mAlpha ? in[4 * x] : 255;
                } else {
                    // one plane per component, alpha first when there are four
                    const Uint8* plane = in + (mAlpha ? width : 0);
                    // For width 100 with alpha the planes start at 0 for alpha, 100 for red, 200
                    // for green and 300 for blue.
                    outRow[0] = plane[x];
                    outRow[1] = plane[width + x];
                    outRow[2] = plane[2 * width + x];
                    outRow[3] = mAlpha ? in[x] : 255;
                }
            }
            break;
        case 16:
            for (Uint32 x = 0; x < width; x++, outRow += 4) {
                // Five bits per component with the top bit ignored. Each is shifted up by three,
                // so 0x7FFF becomes 248, 248, 248.
                const Uint16 v = ReadBE16(in + 2 * x);
                outRow[0] = Uint8(((v >> 10) & 31) << 3);
                outRow[1] = Uint8(((v >> 5) & 31) << 3);
                outRow[2] = Uint8((v & 31) << 3);
                outRow[3] = 255;
            }
            break;
        case 8:
            std::memcpy(outRow, in, width);
            break;
        default: {
            // Pixels are packed from the high bits down. At 2 bits, pixel 5 is the second in byte
            // 1: the shift is 8 - 2 * 2 = 4, and the mask 3 leaves an index of 0 to 3.
            const Uint32 bits = mPixelSize, perByte = 8 / bits, mask = (1u << bits) - 1;
            for (Uint32 x = 0; x < width; x++) {
                const Uint32 shift = 8 - bits * (x % perByte + 1);
                outRow[x] = Uint8((in[x / perByte] >> shift) & mask);
            }
            break;
        }
    }
}

// --- embedded JPEG bands

bool CDecompressPict::SearchJpeg()
{
    // Set only after DropBand, as a finished band resets it to zero. Starting again at the same
    // place would find the same band forever.
    if (mJpegStart) {
        // a dropped band: search on a little inside it
        mOffset = mJpegStart + 100 < mBufferSize ? mJpegStart + 100 : mBufferSize;
        // Reset at once, so that a wait during the search does not jump back on the next call.
        mJpegStart = 0;
    }
    for (;;) {
        // Fewer than three bytes cannot hold a start mark. This is the normal end after the last
        // band; without any image so far it is an error.
        if (mOffset >= mBufferSize || mBufferSize - mOffset < 3) {
            if (mPixmap.width && mImage) {
                mStage = stage_Done;
                return true;
            }
            throw CErrorMessage("PICT file contains unrecognized quicktime data");
        }
        // Cannot raise, since the three bytes were just found to lie within the picture. On a wait
        // the offset stays, and bytes already searched are not searched again.
        if (!Arrived(3))
            return false;
        const Uint8* p = GetCurrent();
        // The JPEG start marker followed by the first byte of the next marker; the third byte
        // makes chance matches rarer.
        if (p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
            break;
        mOffset++;
    }
    mJpegStart = mOffset;
    // The rows of the bands finished so far, and so the row at which the new band begins.
    mRowsBefore = mReadRows;
    mNewBand = true;
    delete mJpeg;
    // Cleared before the new decoder is made, whose constructor may throw; the destructor would
    // otherwise delete the old one twice.
    mJpeg = nullptr;
    // The band's own length is not known here, so the decoder is offered everything up to the
    // picture's end and stops at the end of its JPEG.
    mJpeg = new CDecompressJpeg(mBufferSize - mJpegStart, mSilentFail);
    mStage = stage_JpegBand;
    return true;
}

// Gives up the current band but leaves mJpegStart set, which tells SearchJpeg to resume inside it.
void CDecompressPict::DropBand()
{
    delete mJpeg;
    mJpeg = nullptr;
    mStage = stage_JpegSearch;
}

// The picture's image belongs to the picture alone: each band's rows are copied into it.
bool CDecompressPict::FeedJpeg()
{
    // Bytes beyond the picture's declared size are not passed on.
    const Uint32 present = mBytesInBuffer < mBufferSize ? mBytesInBuffer : mBufferSize;
    bool rows;
    try {
        // The address is formed anew on each call because the owner's buffer may have moved; the
        // count runs from the band's start, not from the last call.
        rows = mJpeg->Decompress(static_cast<const Uint8*>(mBuffer) + mJpegStart, present - mJpegStart);
    } catch (const CErrorMessage&) {
        delete mJpeg;
        mJpeg = nullptr;
        // Replaces the band's own error with one that speaks of the picture.
        throw CErrorMessage("PICT contained a corrupt JPEG image");
    }
    Uint32 width, height;
    // The size is unknown until the band's header has been decoded; the setup below then runs once
    // for the band.
    if (mNewBand && mJpeg->GetSize(width, height)) {
        // The first band sets the width that later ones must match to be stacked below it.
        if (mFirstBand) {
            CheckPixelCount(width, height);
            mPixmap.width = width;
            mPixmap.height = height;
            InitCompatibleImage();
        } else if (width != mPixmap.width) {
            DropBand();
            return true;
        } else {
            // Checks the height of all bands together, summed in 64 bits so that it cannot wrap.
            CheckPixelCount(width, Uint64(mPixmap.height) + height);
            TImageObj* old = mImage;
            // With no image set, InitCompatibleImage makes one of the new height. The old one is
            // held aside and put back if that fails, so it keeps its owner.
            mImage = nullptr;
            mPixmap.height += height;
            try {
                InitCompatibleImage();
            } catch (...) {
                mImage = old;
                throw;
            }
            if (old)
                UGraphics::CopyPixels(mImage, SPoint(), old, SPoint(), width, mRowsBefore);
            UGraphics::DisposeImage(old);
        }
        mNewBand = false;
    }
    // A band also counts as complete when the whole picture is here and nothing more can come, so
    // a truncated JPEG contributes the rows it has.
    const bool complete = mJpeg->IsComplete() || present >= mBufferSize;
    if (!mNewBand && (rows || complete)) {
        // Fetched again, since the setup above ran during the band's first sized call and these
        // locals are otherwise unset.
        mJpeg->GetSize(width, height);
        // made anew when the owner took the picture's image
        InitCompatibleImage();
        // The whole band is copied, not just its new rows, as a JPEG of several scans rewrites
        // rows already shown.
        UGraphics::CopyPixels(mImage, SPoint(0, Int32(mRowsBefore)), mJpeg->GetImagePtr(), SPoint(), width, height);
        mReadRows = mRowsBefore + mJpeg->mReadRows;
        mNewRows = true;
    }
    // For a finished band this is where SearchJpeg looks for the next one.
    mOffset = mJpegStart + mJpeg->mOffset;
    if (!complete)
        return false;
    mFirstBand = false;
    // Zero marks the band as used rather than dropped, so the search continues from mOffset.
    mJpegStart = 0;
    delete mJpeg;
    mJpeg = nullptr;
    mStage = stage_JpegSearch;
    return true;
}
