// Portable half of CDecompressGif.h: the file, block, extension and LZW machines.
#include "CDecompressGif.h"
#include "UGraphics.h"
#include "UMemory.h"

#include <cstring>

namespace {

// Interlace passes: first row and step.
const Uint16 kPassStart[4] = {0, 4, 2, 1};
// With a height of 10 the rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
const Uint16 kPassStep[4] = {8, 8, 4, 2};

Uint16 Little16(const Uint8* p)
{
    return Uint16(p[0] | (p[1] << 8));
}

} // namespace

// The false passed to the base means rows fill from the top. mOldCode starts at -1 because 0 is a
// real code.
CDecompressGif::CDecompressGif(Uint32 inTotalSize, bool inSilent)
    : CDecompressImage(inTotalSize, inSilent, false), mGifHeader(), mGifInfo(), mImageInfo(), mImgBlock(),
      mCtrBlock(), mTransColor(0), mIsCompleteImage(false), mStage(stage_Header), mImageStage(0),
      mExtensionStage(0), mCodeSize(0), mBits2(0), mCodeSize1(0), mCodeSize2(0), mNextCode(0), mOldCode(-1),
      mOldToken(0), mBitBuffer(0), mBitCount(0), mCodesEnded(false), mLine(0), mByte(0), mPass(0),
      mLineBuffer(nullptr)
{
}

CDecompressGif::~CDecompressGif()
{
    ReleaseBuffers();
}

// Reached from the destructor, from InitPixmap, from FinishImage and from RunDecoder after an
// error. Clearing the pointer keeps a later call from disposing the same buffer twice.
void CDecompressGif::ReleaseBuffers()
{
    UMemory::Dispose(mLineBuffer);
    mLineBuffer = nullptr;
}

bool CDecompressGif::Decompress(const void* inData, Uint32 inBytesSoFar)
{
    // the finished frame stays until the next image begins, so that the last one is kept
    mIsCompleteImage = false;
    return RunDecoder(inData, inBytesSoFar);
}

void CDecompressGif::ReadMore()
{
    for (;;) {
        switch (mStage) {
            case stage_Header: {
                Uint8 header[kGifHeaderSize];
                // The header is taken whole or not at all, so the local array need not survive a
                // wait.
                if (ReadImage(header, kGifHeaderSize) == kReadWait)
                    return;
                if (std::memcmp(header, "GIF", 3) != 0)
                    throw CErrorMessage("Not a GIF file");
                std::memcpy(mGifHeader.sig, header, 6);
                mGifHeader.screenwidth = Little16(header + 6);
                mGifHeader.screendepth = Little16(header + 8);
                mGifHeader.flags = header[10];
                mGifHeader.background = header[11];
                mGifHeader.aspect = header[12];
                mGifInfo.width = mGifHeader.screenwidth;
                mGifInfo.depth = mGifHeader.screendepth;
                // The low three bits hold the table's size as a power of two less one: 7 gives 8
                // bits, or 256 colours.
                mGifInfo.bits = Uint16((mGifHeader.flags & 7) + 1);
                mGifInfo.flags = mGifHeader.flags;
                mGifInfo.background = mGifHeader.background;
                mStage = stage_Screen;
                break;
            }
            case stage_Screen:
                if ((mGifInfo.flags & kGifColorTableFlag) && !ReadColorTable(mGifInfo))
                    return;
                mStage = stage_Blocks;
                mImageStage = image_Introducer;
                break;
            case stage_Blocks:
                // False ends this call, either to wait for data or because an image was just
                // finished. True means ReadBlocks has set stage_Done, which the next turn of the
                // loop handles.
                if (!ReadBlocks())
                    return;
                break;
            default:
                mIsComplete = true;
                return;
        }
    }
}

bool CDecompressGif::ReadColorTable(GifInfo& ioInfo)
{
    // Three bytes per colour: 2 bits make 3 << 2 = 12 bytes, 8 bits make 768.
    return ReadImage(ioInfo.palette, 3u << ioInfo.bits) != kReadWait;
}

// False when the machine must wait or return; true when the file's blocks have ended.
bool CDecompressGif::ReadBlocks()
{
    for (;;) {
        switch (mImageStage) {
            case image_Introducer: {
                Uint8 kind;
                // This is the one read allowed to meet the end of the data, so a file without a
                // trailer still completes. kind is unset after kReadEnd, which is why that result
                // is tested before kind is looked at.
                Int32 got = ReadImage(&kind, 1, true);
                if (got == kReadWait)
                    return false;
                if (got == kReadEnd || (kind != kGifImageIntroducer && kind != kGifExtensionIntroducer && kind != 0)) {
                    mStage = stage_Done;
                    return true;
                }
                if (kind == kGifImageIntroducer)
                    mImageStage = image_Descriptor;
                else if (kind == kGifExtensionIntroducer) {
                    mImageStage = image_Extension;
                    mExtensionStage = ext_Label;
                }
                break;
            }
            case image_Descriptor: {
                Uint8 block[kGifImageBlockSize];
                if (ReadImage(block, kGifImageBlockSize) == kReadWait)
                    return false;
                mImgBlock.left = Little16(block);
                mImgBlock.top = Little16(block + 2);
                mImgBlock.width = Little16(block + 4);
                mImgBlock.depth = Little16(block + 6);
                mImgBlock.flags = block[8];
                if (mImgBlock.width == 0 || mImgBlock.depth == 0)
                    throw CErrorMessage(CErrorMessage::kInvalidStructure);
                // Checked as soon as the size is known, before a table is read or any memory is
                // taken for the frame.
                CheckPixelCount(mImgBlock.width, mImgBlock.depth);
                mImageInfo.width = mImgBlock.width;
                mImageInfo.depth = mImgBlock.depth;
                mImageInfo.bits = Uint16((mImgBlock.flags & 7) + 1);
                mImageInfo.flags = mImgBlock.flags;
                mImageStage = image_Table;
                break;
            }
            case image_Table:
                if ((mImageInfo.flags & kGifColorTableFlag) && !ReadColorTable(mImageInfo))
                    return false;
                mImageStage = image_CodeSize;
                break;
            case image_CodeSize:
                if (ReadImage(&mCodeSize, 1) == kReadWait)
                    return false;
                // The upper limit keeps each root code within one byte of an 8-bit pixel. The
                // lower one gives the grey ramp in InitPixmap at least four steps, so its divisor
                // is never zero.
                if (mCodeSize < 2 || mCodeSize > 8)
                    throw CErrorMessage("Bad symbol size");
                // The order matters: InitPixmap sets the sizes that the other two allocate by, and
                // it releases the line buffer that StartCodes then makes anew.
                InitPixmap();
                AllocatePixmapRows();
                StartCodes();
                mImageStage = image_Data;
                break;
            case image_Data:
                if (!ReadImageData())
                    return false;
                // one image per call: the owner takes the frame before the next begins
                mImageStage = mCodesEnded ? image_Rest : image_Introducer;
                return false;
            case image_Rest:
                if (!SkipSubBlocks())
                    return false;
                mImageStage = image_Introducer;
                break;
            default:
                if (!ReadExtension())
                    return false;
                mImageStage = image_Introducer;
                break;
        }
    }
}

// True once the next sub-block (its size byte and its bytes) has arrived.
bool CDecompressGif::SubBlockArrived()
{
    // The first test makes the size byte readable for the second: a size of 255 asks for 256 bytes
    // in all. Nothing is consumed, so callers can test again on the next call.
    return Arrived(1) && Arrived(1u + GetCurrent()[0]);
}

// Skips data sub-blocks up to and with the terminator; false while they have not arrived.
bool CDecompressGif::SkipSubBlocks()
{
    while (SubBlockArrived()) {
        Uint32 size = GetCurrent()[0];
        // The result needs no check, as SubBlockArrived has just found these bytes present. Blocks
        // already skipped stay skipped when a later one makes the caller wait.
        SkipImage(1 + size);
        if (size == 0)
            return true;
    }
    return false;
}

bool CDecompressGif::ReadExtension()
{
    if (mExtensionStage == ext_Label) {
        Uint8 label;
        if (ReadImage(&label, 1) == kReadWait)
            return false;
        mExtensionStage = label;
    }
    switch (mExtensionStage) {
        case kGifControlLabel: {
            // the first sub-block holds the control block; more are skipped as any other
            if (!SubBlockArrived())
                return false;
            Uint8 block[256];
            Uint8 size = GetCurrent()[0];
            // The size byte is read along with its data, so fields start at block[1], and the
            // largest sub-block, 1 + 255 bytes, exactly fills the array.
            ReadImage(block, 1 + size);
            // Clearing the tail makes the fields missing from a short block read as zero instead
            // of leftover stack bytes.
            std::memset(block + 1 + size, 0, sizeof(block) - 1 - size);
            mCtrBlock.blocksize = size;
            mCtrBlock.flags = block[1];
            mCtrBlock.delay = Little16(block + 2);
            mCtrBlock.transparent_colour = block[4];
            mCtrBlock.terminator = 0;
            mExtensionStage = ext_SubBlocks;
            break;
        }
        case ext_SubBlocks:
            break;
        case ext_Done:
            return true;
        default:
            // plain text, comment, application and unknown labels: every sub-block is skipped
            mExtensionStage = ext_SubBlocks;
            break;
    }
    if (!SkipSubBlocks())
        return false;
    mExtensionStage = ext_Done;
    return true;
}

void CDecompressGif::InitPixmap()
{
    // the finished frame before this one gives way
    ClearPixmap();
    ReleaseBuffers();
    mPixmap.width = mImgBlock.width;
    mPixmap.height = mImgBlock.depth;
    mPixmap.depth = 8;
    // Rows have no padding here, which PutLine relies on when it finds a row at row * width.
    mPixmap.rowBytes = mImgBlock.width;
    const GifInfo* info = nullptr;
    // The image's own table goes before the global one.
    if (mImageInfo.flags & kGifColorTableFlag)
        info = &mImageInfo;
    else if (mGifInfo.flags & kGifColorTableFlag)
        info = &mGifInfo;
    // without a table, one grey for each root code
    Uint32 count = 1u << (info ? info->bits : mCodeSize);
    AllocateColorTable(count);
    for (Uint32 i = 0; i < count; i++) {
        Uint8* entry = reinterpret_cast<Uint8*>(mPixmap.colorTab + i);
        if (info) {
            entry[0] = info->palette[3 * i];
            entry[1] = info->palette[3 * i + 1];
            entry[2] = info->palette[3 * i + 2];
        } else {
            // Spreads the greys evenly from black to white: four entries become 0, 85, 170 and
            // 255.
            entry[0] = entry[1] = entry[2] = Uint8(i * 255 / (count - 1));
        }
    }
    mLine = mByte = mPass = 0;
}

// Sets the decoder to the state it also has after a clear code. With a code size of 2, the clear
// code is 4, the end code 5, the first free code 6, and codes are 3 bits long until mNextCode
// reaches 8.
void CDecompressGif::StartCodes()
{
    mBits2 = Uint16(1u << mCodeSize);
    mNextCode = Int16(mBits2 + 2);
    mCodeSize1 = Uint16(mCodeSize + 1);
    mCodeSize2 = Uint16(1u << mCodeSize1);
    mOldCode = -1;
    mBitBuffer = 0;
    mBitCount = 0;
    mCodesEnded = false;
    try {
        mLineBuffer = static_cast<Uint8*>(UMemory::NewClear(mPixmap.width));
    } catch (const SError&) {
        throw CErrorMessage(CErrorMessage::kNoMemory);
    }
}

// False while the next sub-block has not arrived; true once the image has ended.
bool CDecompressGif::ReadImageData()
{
    for (;;) {
        if (!SubBlockArrived())
            return false;
        Uint32 size = GetCurrent()[0];
        if (size == 0) {
            // the terminator without an end code: fine once every row is out
            if (mLine < mPixmap.height)
                throw CErrorMessage(CErrorMessage::kInvalidStructure);
            SkipImage(1);
            FinishImage();
            return true;
        }
        SkipImage(1);
        ReadImage(mpReadBuffer, size);
        // Codes may straddle sub-blocks: the unused bits wait in mBitBuffer for the next block,
        // even across calls.
        DecodeBytes(mpReadBuffer, size);
        if (mCodesEnded) {
            FinishImage();
            return true;
        }
    }
}

void CDecompressGif::DecodeBytes(const Uint8* inBytes, Uint32 inCount)
{
    const Uint32 endCode = mBits2 + 1u;
    for (Uint32 i = 0; i < inCount; i++) {
        // Fewer than 12 bits are left over before a byte is added, so at most 19 are held and the
        // 32-bit buffer cannot overflow.
        mBitBuffer |= Uint32(inBytes[i]) << mBitCount;
        mBitCount += 8;
        while (mBitCount >= mCodeSize1) {
            // Codes come from the low end. At 3 bits, the byte 0x8C (binary 10001100) yields 4,
            // then 1, and leaves the bits 10 for the next byte.
            Uint32 code = mBitBuffer & ((1u << mCodeSize1) - 1);
            mBitBuffer >>= mCodeSize1;
            mBitCount -= mCodeSize1;
            if (code == mBits2) {
                mNextCode = Int16(mBits2 + 2);
                mCodeSize1 = Uint16(mCodeSize + 1);
                mCodeSize2 = Uint16(1u << mCodeSize1);
                mOldCode = -1;
                continue;
            }
            if (code == endCode) {
                mCodesEnded = true;
                return;
            }
            // A code may be known already or be the very next one, which needs a previous string
            // to build on. After a clear this leaves only root codes, so EmitString never follows
            // table entries that have not been set.
            if (code > Uint32(mNextCode) || (code == Uint32(mNextCode) && mOldCode < 0))
                throw CErrorMessage(CErrorMessage::kInvalidStructure);
            EmitString(code);
        }
    }
}

// Unwinds the code's string onto a stack, last byte first, pops it into the line buffer in reading
// order, then records a new entry made of the previous string plus this one's first byte.
void CDecompressGif::EmitString(Uint32 inCode)
{
    Uint8* sp = mpFirstCodeStack;
    Uint32 c = inCode;
    // The code is the entry about to be made, so its string is the previous one followed by that
    // string's own first byte. After codes 4 and 1 at code size 2, code 6 stands for the bytes 1,
    // 1.
    if (c == Uint32(mNextCode)) {
        *sp++ = mOldToken;
        c = Uint32(mOldCode);
    }
    // Each link leads to a lower code, so the walk ends at a root.
    while (c >= mBits2) {
        *sp++ = mpLastCodeStack[c];
        c = mpCodeStack[c];
    }
    const Uint8 first = Uint8(c);
    *sp++ = first;
    const Uint32 width = mPixmap.width;
    while (sp > mpFirstCodeStack) {
        mLineBuffer[mByte++] = *--sp;
        if (mByte >= width) {
            PutLine();
            mByte = 0;
        }
    }
    // The first code after a clear has no predecessor and adds no entry. A full table stays as it
    // is until the next clear code.
    if (mNextCode < Int16(kGifMaxCodes) && mOldCode >= 0) {
        mpCodeStack[mNextCode] = Uint16(mOldCode);
        mpLastCodeStack[mNextCode] = first;
        // The length grows as soon as the next free code no longer fits: at 3 bits, adding entry 7
        // makes mNextCode 8 and later codes 4 bits long. It stops at 12 bits.
        if (++mNextCode >= Int16(mCodeSize2) && mCodeSize1 < 12) {
            mCodeSize1++;
            mCodeSize2 = Uint16(mCodeSize2 << 1);
        }
    }
    mOldCode = Int16(inCode);
    mOldToken = first;
}

void CDecompressGif::PutLine()
{
    const Uint32 height = mPixmap.height;
    const Uint32 row = mLine;
    // Pixels beyond the last row are dropped; without this the copy would run past the pixmap.
    if (row >= height)
        return;
    const Uint32 width = mPixmap.width;
    Uint8* rows = static_cast<Uint8*>(mPixmap.data);
    std::memcpy(rows + row * width, mLineBuffer, width);
    mNewRows = true;
    if (!(mImageInfo.flags & kGifInterlacedFlag)) {
        mReadRows = row + 1;
        mLine++;
        return;
    }
    // until its own pass comes, each row below shows the row above it
    Uint32 copies = row % 8 == 0 ? 7 : row % 8 == 4 ? 3 : row % 4 == 2 ? 1 : 0;
    Uint32 end = row + 1 + copies < height ? row + 1 + copies : height;
    for (Uint32 r = row + 1; r < end; r++)
        std::memcpy(rows + r * width, mLineBuffer, width);
    // In interlaced images this can fall when a pass begins higher up, from 16 to 8 at row 4 of a
    // 16-row image. UpdateImage expects that.
    mReadRows = end;
    // The last odd row ends the last pass. Rows filled in above those already shown may not have
    // reached the offscreen image, so the whole frame is copied once more.
    if (row % 2 == 1 && row + 2 >= height) {
        mReadRows = height;
        mFullUpdate = true;
    }
    // the next row of this pass, else the first of the next pass that has rows
    Uint32 next = row + kPassStep[mPass];
    // Short images skip empty passes: with a height of 3, row 0 is followed by 8 and 4, both too
    // far, and then by row 2 of the third pass.
    while (next >= height && mPass < 3) {
        mPass++;
        next = kPassStart[mPass];
    }
    mLine = Uint16(next < height ? next : height);
}

void CDecompressGif::FinishImage()
{
    ReleaseBuffers();
    mIsCompleteImage = true;
}

TImageObj* CDecompressGif::GetTransMask()
{
    if (!(mCtrBlock.flags & kGifTransparentFlag) || !mPixmap.width || !mPixmap.height || !mPixmap.data)
        return nullptr;
    const Uint32 size = mPixmap.rowBytes * mPixmap.height;
    Uint32 colors[2] = {0, 0x00FFFFFF};     // black, white: bytes red, green, blue, flags
    // The copy shares the frame's size and row layout; replacing its table and data pointers
    // leaves mPixmap itself untouched.
    SPixmap mask = mPixmap;
    mask.colorCount = 2;
    mask.colorTab = colors;
    Uint8* bits;
    try {
        bits = static_cast<Uint8*>(UMemory::New(size));
    } catch (const SError&) {
        throw CErrorMessage(CErrorMessage::kNoMemory);
    }
    const Uint8* source = static_cast<const Uint8*>(mPixmap.data);
    // The comparison gives 1 or 0, which serves directly as an index into the two colours above.
    for (Uint32 i = 0; i < size; i++)
        bits[i] = source[i] == mCtrBlock.transparent_colour;
    mask.data = bits;
    TImageObj* image = nullptr;
    try {
        image = UGraphics::NewCompatibleImage(mPixmap.width, mPixmap.height);
        UGraphics::CopyPixels(image, SPoint(), mask, SPoint(), mPixmap.width, mPixmap.height);
    } catch (...) {
        UGraphics::DisposeImage(image);
        UMemory::Dispose(bits);
        throw;
    }
    UMemory::Dispose(bits);
    return image;
}
