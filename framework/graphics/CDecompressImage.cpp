// Portable half of CDecompressImage.h: reading the owner's growing buffer, the pixmap and its
// offscreen image, and the decoders' error.
#include "CDecompressImage.h"
#include "ImageTypes.h"
#include "UGraphics.h"
#include "UMemory.h"

#include <cstring>

// --- errors

namespace {

// Indexed by the error code less one; SetErrorMessage keeps to 1 to 3.
const char* const kCodeTexts[] = {"Insufficient memory", "Unsupported format", "Invalid file structure"};

SErrorCode CodeError(Uint8 inCode)
{
    switch (inCode) {
        case CErrorMessage::kNoMemory:    return kErrOutOfMemory;
        case CErrorMessage::kUnsupported: return kErrNotSupported;
        default:                          return kErrBadFormat;
    }
}

// The system's warning box with one OK button.
const Uint32 kWarningBoxStyle = 0x30;

// The text starts with its length byte. That is at most 255, so the closing zero still fits the
// array.
void ShowErrorBox(const Uint8* inText)
{
    char text[256];
    std::memcpy(text, inText + 1, inText[0]);
    text[inText[0]] = 0;
    UError::ShowModalBox("Image Error", text, kWarningBoxStyle);
}

// One procedure shared by all decoders.
TImageErrorProc sErrorProc = ShowErrorBox;

} // namespace

CErrorMessage::CErrorMessage(Uint8 inCode, const std::source_location& inWhere)
    : SError(CodeError(inCode).type, CodeError(inCode).id, inWhere.file_name(), inWhere.line(), false, true)
{
    // A code outside 1 to 3 sets no text, so the length must already be zero for the message to be
    // empty.
    mErrorMessage[0] = 0;
    SetErrorMessage(inCode);
}

CErrorMessage::CErrorMessage(const char* inText, const std::source_location& inWhere)
    : SError(kErrBadFormat.type, kErrBadFormat.id, inWhere.file_name(), inWhere.line(), false, true)
{
    SetErrorMessage(inText);
}

// Longer texts are cut to 255 bytes, the most a length byte can tell. No closing zero is stored.
void CErrorMessage::SetErrorMessage(const char* inText)
{
    size_t n = std::strlen(inText);
    if (n > 255)
        n = 255;
    mErrorMessage[0] = Uint8(n);
    std::memcpy(mErrorMessage + 1, inText, n);
}

void CErrorMessage::SetErrorMessage(Uint8 inCode)
{
    if (inCode >= 1 && inCode <= 3)
        SetErrorMessage(kCodeTexts[inCode - 1]);
}

void CErrorMessage::DisplayErrorMessage() const
{
    CDecompressImage::DisplayError(mErrorMessage);
}

void CDecompressImage::SetErrorDisplayProc(TImageErrorProc inProc)
{
    sErrorProc = inProc ? inProc : ShowErrorBox;
}

void CDecompressImage::DisplayError(const Uint8* inText)
{
    sErrorProc(inText);
}

// --- the decoder

CDecompressImage::CDecompressImage(Uint32 inTotalSize, bool inSilent, bool inBottomTop)
    : mBuffer(nullptr), mBufferSize(inTotalSize), mOffset(0), mBytesInBuffer(0), mPixmap(), mImage(nullptr),
      mReadRows(0), mUpdateRows(0), mSilentFail(inSilent), mBottomTopUpdate(inBottomTop), mFullUpdate(false),
      mIsComplete(false), mNewRows(false)
{
}

// A decoder's own buffers must go in its own destructor: by now the derived part is gone and a
// virtual ReleaseBuffers would no longer reach it.
CDecompressImage::~CDecompressImage()
{
    ClearPixmap();
    UGraphics::DisposeImage(mImage);
}

// The buffer must hold the picture from its first byte on every call, though it may have moved,
// since only mOffset is carried over. The result tells whether rows were added.
bool CDecompressImage::RunDecoder(const void* inData, Uint32 inBytesSoFar)
{
    mBuffer = inData;
    mBytesInBuffer = inBytesSoFar;
    mNewRows = false;
    try {
        ReadMore();
    } catch (CErrorMessage& err) {
        // Only the decoders' own errors are handled here, and they are passed on even after being
        // shown; mSilentFail suppresses just the box.
        ReleaseBuffers();
        if (!mSilentFail)
            err.DisplayErrorMessage();
        throw;
    }
    return mNewRows;
}

Uint32 CDecompressImage::GetAvailable() const
{
    // Bytes past the picture's total do not count: with a total of 1000, 1200 arrived and an
    // offset of 900, 100 are available.
    Uint32 present = mBytesInBuffer < mBufferSize ? mBytesInBuffer : mBufferSize;
    return present > mOffset ? present - mOffset : 0;
}

// Where count bytes from the offset stand: beyond the picture (an error unless it may end
// there), not yet arrived, or present.
Int32 CDecompressImage::CheckAhead(Uint32 inCount, bool inMayEnd) const
{
    // the offset may lie beyond a short total where a container set it
    Uint32 left = mOffset < mBufferSize ? mBufferSize - mOffset : 0;
    // Tested before arrival, because bytes beyond the total would be waited for in vain. With a
    // total of 100, an offset of 90 and 95 arrived, 12 bytes are past the end, 8 must wait and 5
    // are present.
    if (inCount > left) {
        if (inMayEnd)
            return kReadEnd;
        throw CErrorMessage("Unexpected end");
    }
    if (inCount > GetAvailable())
        return kReadWait;
    if (!mBuffer)
        throw CErrorMessage("Reading error");
    return Int32(inCount);
}

Int32 CDecompressImage::SkipImage(Uint32 inCount, bool inMayEnd)
{
    Int32 result = CheckAhead(inCount, inMayEnd);
    // Waiting and the end leave the offset alone, so the same call can be repeated.
    if (result >= 0)
        mOffset += inCount;
    return result;
}

bool CDecompressImage::Arrived(Uint32 inCount)
{
    // Consumes nothing. A count past the picture's total throws instead of returning false.
    return CheckAhead(inCount, false) != kReadWait;
}

// Copies all the bytes or none, which lets a decoder simply retry its stage when more data has
// come.
Int32 CDecompressImage::ReadImage(void* outData, Uint32 inCount, bool inMayEnd)
{
    Int32 result = CheckAhead(inCount, inMayEnd);
    if (result > 0) {
        std::memcpy(outData, GetCurrent(), inCount);
        mOffset += inCount;
    }
    return result;
}

void CDecompressImage::CheckPixelCount(Uint64 inWidth, Uint64 inHeight)
{
    // The product is taken in 64 bits, so two large 32-bit sizes cannot wrap to a small count.
    if (inWidth * inHeight > kMaxImagePixels)
        throw CErrorMessage(CErrorMessage::kNoMemory);
}

void CDecompressImage::AllocatePixmapRows(bool inClear)
{
    Uint64 size = Uint64(mPixmap.rowBytes) * mPixmap.height;
    CheckPixelCount(mPixmap.width, mPixmap.height);
    if (size == 0 || size > 0x7FFFFFFF)
        throw CErrorMessage(CErrorMessage::kNoMemory);
    UMemory::Dispose(mPixmap.data);
    // Cleared before the new request: if that throws, the destructor must not find the old pointer
    // and dispose it again.
    mPixmap.data = nullptr;
    try {
        mPixmap.data = inClear ? UMemory::NewClear(Uint32(size)) : UMemory::New(Uint32(size));
    } catch (const SError&) {
        throw CErrorMessage(CErrorMessage::kNoMemory);
    }
}

void CDecompressImage::AllocateColorTable(Uint32 inCount)
{
    UMemory::Dispose(mPixmap.colorTab);
    mPixmap.colorTab = nullptr;
    mPixmap.colorCount = 0;
    try {
        // The full table is made whatever the count, so an index beyond colorCount but within
        // kColorTableEntries finds a zero entry, not foreign memory.
        mPixmap.colorTab = static_cast<Uint32*>(UMemory::NewClear(kColorTableEntries * sizeof(Uint32)));
    } catch (const SError&) {
        throw CErrorMessage(CErrorMessage::kNoMemory);
    }
    mPixmap.colorCount = inCount < kColorTableEntries ? inCount : kColorTableEntries;
}

// The offscreen image is not touched; only the decoded rows, the colours and the progress counts
// go.
void CDecompressImage::ClearPixmap()
{
    UMemory::Dispose(mPixmap.data);
    UMemory::Dispose(mPixmap.colorTab);
    mPixmap = SPixmap();
    mReadRows = 0;
    mUpdateRows = 0;
}

// --- the offscreen image

void CDecompressImage::InitCompatibleImage()
{
    if (mImage || !mPixmap.width || !mPixmap.height)
        return;
    mImage = UGraphics::NewCompatibleImage(mPixmap.width, mPixmap.height);
    if (!mImage)
        throw CErrorMessage(CErrorMessage::kNoMemory);
    // Rows that have not arrived yet show as white.
    UGraphics::SetInkColor(mImage, color_White);
    UGraphics::FillRect(mImage, SRect(0, 0, Int32(mPixmap.width), Int32(mPixmap.height)));
}

// Copies just the rows gained since the last update from the pixmap to the offscreen image,
// creating the image once the size is known.
void CDecompressImage::UpdateImage()
{
    InitCompatibleImage();
    if (!mImage || !mPixmap.data || !mReadRows)
        return;
    Uint32 first, count;
    if (mFullUpdate) {
        first = mBottomTopUpdate ? mPixmap.height - mReadRows : 0;
        count = mReadRows;
        mFullUpdate = false;
    } else if (mReadRows > mUpdateRows) {
        // Bottom-up rows grow towards the top: with a height of 100, 20 rows shown and 50 read,
        // the new band is rows 50 to 79.
        first = mBottomTopUpdate ? mPixmap.height - mReadRows : mUpdateRows;
        count = mReadRows - mUpdateRows;
    } else {
        // nothing new, or a new interlace pass began above the rows shown
        mUpdateRows = mReadRows;
        return;
    }
    UGraphics::LockImage(mImage);
    SPoint at(0, Int32(first));
    UGraphics::CopyPixels(mImage, at, mPixmap, at, mPixmap.width, count);
    UGraphics::UnlockImage(mImage);
    mUpdateRows = mReadRows;
}

void CDecompressImage::Draw(TImageObj* inDest, const SPoint& inDestPt, const SPoint& inSourcePt,
                            Uint32 inWidth, Uint32 inHeight, Uint32 inOptions)
{
    UpdateImage();
    if (mImage) {
        UGraphics::CopyPixels(inDest, inDestPt, mImage, inSourcePt, inWidth, inHeight, inOptions);
        return;
    }
    // Without a size there is no image yet, so the target area is painted white.
    UGraphics::SetInkColor(inDest, color_White);
    UGraphics::FillRect(inDest, SRect(inDestPt.h, inDestPt.v, inDestPt.h + Int32(inWidth),
                                      inDestPt.v + Int32(inHeight)));
}

bool CDecompressImage::GetSize(Uint32& outWidth, Uint32& outHeight) const
{
    // The outputs are left unset when the size is not known.
    if (!mPixmap.width || !mPixmap.height)
        return false;
    outWidth = mPixmap.width;
    outHeight = mPixmap.height;
    return true;
}

// The decoder keeps ownership. The result is null while the size is unknown.
TImageObj* CDecompressImage::GetImagePtr()
{
    UpdateImage();
    return mImage;
}

TImageObj* CDecompressImage::DetachImagePtr()
{
    UpdateImage();
    TImageObj* image = mImage;
    // Ownership passes to the caller; clearing the member keeps the destructor from disposing the
    // image.
    mImage = nullptr;
    return image;
}
