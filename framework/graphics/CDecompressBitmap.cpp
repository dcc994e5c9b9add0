// Portable half of CDecompressBitmap.h: headers, colour table and rows of a Windows bitmap.
#include "CDecompressBitmap.h"
#include "ImageTypes.h"

#include <cstring>

namespace {

Uint16 Little16(const Uint8* p)
{
    return Uint16(p[0] | (p[1] << 8));
}

// Each byte is widened to Uint32 before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
Uint32 Little32(const Uint8* p)
{
    return Uint32(p[0]) | (Uint32(p[1]) << 8) | (Uint32(p[2]) << 16) | (Uint32(p[3]) << 24);
}

} // namespace

CDecompressBitmap::CDecompressBitmap(Uint32 inTotalSize, bool inSilent)
    : CDecompressImage(inTotalSize, inSilent, true), mStage(stage_FileHeader), mDataOffset(0), mHeaderSize(0),
      mColorCount(0)
{
}

bool CDecompressBitmap::Decompress(const void* inData, Uint32 inBytesSoFar)
{
    return RunDecoder(inData, inBytesSoFar);
}

// Settles the numbers that later stages use for reads and memory. Once it returns, mHeaderSize is
// at least kBmpInfoHeaderSize, so the subtraction in stage_HeaderRest cannot wrap, and mColorCount
// is at most kColorTableEntries, so the table buffer in stage_Colors is large enough.
void CDecompressBitmap::ReadInfoHeader(const Uint8* inHeader)
{
    mHeaderSize = Little32(inHeader);
    const Int32 width = Int32(Little32(inHeader + 4));
    const Int32 height = Int32(Little32(inHeader + 8));
    const Uint16 bits = Little16(inHeader + 14);
    const Uint32 compression = Little32(inHeader + 16);
    const Uint32 colorsUsed = Little32(inHeader + 32);
    // the 12-byte header of old bitmaps has other fields in these places
    if (mHeaderSize < kBmpInfoHeaderSize || compression != kBmpCompressionNone)
        throw CErrorMessage(CErrorMessage::kUnsupported);
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw CErrorMessage(CErrorMessage::kUnsupported);
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (width < 0 || height == INT32_MIN)
        throw CErrorMessage(CErrorMessage::kNoMemory);
    if (width == 0 || height == 0)
        throw CErrorMessage(CErrorMessage::kInvalidStructure);
    // a negative height stores the top row first
    mBottomTopUpdate = height > 0;
    mPixmap.width = Uint32(width);
    mPixmap.height = Uint32(height > 0 ? height : -height);
    mPixmap.depth = bits;
    // Stored rows are padded to whole groups of four bytes: 3 pixels of 24 bits give (72 + 31) /
    // 32 * 4 = 12 bytes, and 10 pixels of 1 bit give 4.
    const Uint64 rowBytes = (Uint64(bits) * mPixmap.width + 31) / 32 * 4;
    // With both sizes below 2^31 the product still fits 64 bits, so this test sees the true size
    // and the cast to Uint32 further down loses nothing.
    if (rowBytes * mPixmap.height > 0x7FFFFFFF)
        throw CErrorMessage(CErrorMessage::kNoMemory);
    CheckPixelCount(mPixmap.width, mPixmap.height);
    mPixmap.rowBytes = Uint32(rowBytes);
    // deeper pixels carry their colours; a table there only advises, and the data offset passes it
    if (bits <= 8) {
        // A count of zero stands for the full table of the depth, for example 1 << 4 = 16 entries
        // at 4 bits.
        mColorCount = colorsUsed ? colorsUsed : 1u << bits;
        if (mColorCount > kColorTableEntries)
            throw CErrorMessage(CErrorMessage::kInvalidStructure);
    }
}

void CDecompressBitmap::ReadMore()
{
    // Runs through as many stages as the arrived bytes allow. A stage that must wait returns with
    // mStage and mOffset unchanged, so the next call repeats the same read with more data behind
    // it.
    for (;;) {
        switch (mStage) {
            case stage_FileHeader: {
                Uint8 header[kBmpFileHeaderSize];
                if (ReadImage(header, kBmpFileHeaderSize) == kReadWait)
                    return;
                if (header[0] != 'B' || header[1] != 'M')
                    throw CErrorMessage("Not a BITMAP file");
                mDataOffset = Little32(header + kBmpDataOffsetAt);
                mStage = stage_InfoHeader;
                break;
            }
            case stage_InfoHeader: {
                Uint8 header[kBmpInfoHeaderSize];
                if (ReadImage(header, kBmpInfoHeaderSize) == kReadWait)
                    return;
                ReadInfoHeader(header);
                mStage = stage_HeaderRest;
                break;
            }
            case stage_HeaderRest:
                if (SkipImage(mHeaderSize - kBmpInfoHeaderSize) == kReadWait)
                    return;
                mStage = stage_Colors;
                break;
            case stage_Colors:
                if (mColorCount) {
                    Uint8 table[4 * kColorTableEntries];
                    if (ReadImage(table, 4 * mColorCount) == kReadWait)
                        return;
                    AllocateColorTable(mColorCount);
                    for (Uint32 i = 0; i < mColorCount; i++) {
                        Uint8* entry = reinterpret_cast<Uint8*>(mPixmap.colorTab + i);
                        // The file stores blue, green, red; the pixmap's entry wants red first.
                        // The fourth byte keeps the zero that AllocateColorTable put there.
                        entry[0] = table[4 * i + 2];
                        entry[1] = table[4 * i + 1];
                        entry[2] = table[4 * i];
                    }
                }
                mStage = stage_Gap;
                break;
            case stage_Gap:
                // an offset into the headers or the table is a writer's slip: the rows follow the table
                if (mDataOffset > mOffset && SkipImage(mDataOffset - mOffset) == kReadWait)
                    return;
                AllocatePixmapRows();
                mStage = stage_Rows;
                break;
            case stage_Rows: {
                Uint8* rows = static_cast<Uint8*>(mPixmap.data);
                while (mReadRows < mPixmap.height) {
                    // In a bottom-up file the first row to arrive is the lowest: with a height of
                    // 10, row 0 of the file goes to row 9 of the pixmap. mReadRows counts rows in
                    // order of arrival in both cases.
                    Uint32 row = mBottomTopUpdate ? mPixmap.height - mReadRows - 1 : mReadRows;
                    Uint8* at = rows + Uint64(row) * mPixmap.rowBytes;
                    if (ReadImage(at, mPixmap.rowBytes) == kReadWait)
                        return;
                    // Converting in place is right only once per row. That holds because ReadImage
                    // copies a whole row or nothing, and mReadRows moves on straight afterwards.
                    ConvertRow(at);
                    mReadRows++;
                    mNewRows = true;
                }
                mStage = stage_Done;
                break;
            }
            default:
                mIsComplete = true;
                return;
        }
    }
}

// Into the pixmap's layouts: 16 bits rotated right by one, blue and red swapped at 24 and 32.
void CDecompressBitmap::ConvertRow(Uint8* ioRow) const
{
    const Uint32 width = mPixmap.width;
    switch (mPixmap.depth) {
        case 16:
            for (Uint32 x = 0; x < width; x++) {
                Uint16 v = Little16(ioRow + 2 * x);
                // The lowest bit moves to the top: 0x7C01 becomes 0x3E00 | 0x8000 = 0xBE00.
                Uint16 rotated = Uint16((v >> 1) | (v << 15));
                std::memcpy(ioRow + 2 * x, &rotated, 2);
            }
            break;
        case 24:
            // The loop ends at the last pixel, so the padding up to rowBytes stays as read.
            for (Uint8* p = ioRow; p < ioRow + 3 * width; p += 3) {
                Uint8 blue = p[0];
                p[0] = p[2];
                p[2] = blue;
            }
            break;
        case 32:
            for (Uint8* p = ioRow; p < ioRow + 4 * width; p += 4) {
                Uint8 blue = p[0];
                p[0] = p[2];
                p[2] = blue;
            }
            break;
        // Depths up to 8 hold indexes into the colour table, whose entries were reordered when it
        // was read.
        default:
            break;
    }
}
