// Base of the incremental picture decoders and their error (portable; twin: CDecompressImage.cpp).
// The owner keeps one growing buffer of the bytes received so far and calls Decompress each
// time more has arrived; rows go into a pixmap and from there into an offscreen image.
#pragma once

#include <source_location>

#include "UError.h"
#include "UPixmap.h"

struct SPoint;
struct TImageObj;

// A decoding error: the framework error of its kind (out of memory, not supported, bad
// format) carrying the text shown to the user. It is always silent for the application:
// the decoder has shown it already, or was asked not to.
class CErrorMessage : public SError {
public:
    enum {
        kNoMemory        = 1,     // "Insufficient memory"
        kUnsupported     = 2,     // "Unsupported format"
        kInvalidStructure = 3     // "Invalid file structure"
    };

    explicit CErrorMessage(Uint8 inCode, const std::source_location& inWhere = std::source_location::current());
    // A text of the decoder's own: the data is not what it should be.
    explicit CErrorMessage(const char* inText, const std::source_location& inWhere = std::source_location::current());

    void SetErrorMessage(const char* inText);
    // Codes 1 to 3 set their text; others leave the text as it is.
    void SetErrorMessage(Uint8 inCode);
    void DisplayErrorMessage() const;

    Str255 mErrorMessage;
};

// Shows a decoder's error text (length-prefixed) to the user. Higher layers put their own
// window here; the default is a plain box titled "Image Error".
typedef void (*TImageErrorProc)(const Uint8* inText);

class CDecompressImage {
public:
    CDecompressImage(Uint32 inTotalSize, bool inSilent, bool inBottomTop);
    virtual ~CDecompressImage();
    CDecompressImage(const CDecompressImage&) = delete;
    CDecompressImage& operator=(const CDecompressImage&) = delete;

    // Decodes as far as the bytes so far allow; true when a row was added during the call.
    virtual bool Decompress(const void* inData, Uint32 inBytesSoFar) = 0;
    virtual void Draw(TImageObj* inDest, const SPoint& inDestPt, const SPoint& inSourcePt,
                      Uint32 inWidth, Uint32 inHeight, Uint32 inOptions = 0);

    bool GetSize(Uint32& outWidth, Uint32& outHeight) const;
    bool IsComplete() const { return mIsComplete; }
    // The image stays the decoder's.
    TImageObj* GetImagePtr();
    // The caller owns the image; the decoder forgets it.
    TImageObj* DetachImagePtr();

    static void SetErrorDisplayProc(TImageErrorProc inProc);
    static void DisplayError(const Uint8* inText);

protected:
    // ReadImage and SkipImage results besides the count.
    enum : Int32 {
        kReadEnd  = -1,     // the picture ends before (only where the caller allows it)
        kReadWait = -2      // the bytes have not arrived yet: nothing consumed
    };

    void InitCompatibleImage();
    void UpdateImage();
    void ClearPixmap();

    // Takes count bytes from the buffer; beyond the picture's end "Unexpected end" unless
    // the caller may end there.
    Int32 ReadImage(void* outData, Uint32 inCount, bool inMayEnd = false);
    // As ReadImage without a copy: the one checked way over bytes.
    Int32 SkipImage(Uint32 inCount, bool inMayEnd = false);
    // True when count bytes beyond the offset have arrived, false while they have not;
    // "Unexpected end" when they lie beyond the picture.
    bool Arrived(Uint32 inCount);
    Int32 CheckAhead(Uint32 inCount, bool inMayEnd) const;
    // Bytes that have arrived beyond the offset and lie within the picture.
    Uint32 GetAvailable() const;
    const Uint8* GetCurrent() const { return static_cast<const Uint8*>(mBuffer) + mOffset; }

    // Rows of the pixmap, cleared unless the decoder writes every row before it counts it (only
    // counted rows are ever copied out); error 1 when the size cannot be had.
    void AllocatePixmapRows(bool inClear = true);
    // A zeroed colour table of kColorTableEntries entries for the pixmap.
    void AllocateColorTable(Uint32 inCount);
    // Error 1 when the picture has more pixels than are ever decoded.
    static void CheckPixelCount(Uint64 inWidth, Uint64 inHeight);

    // Records the data, runs the format's machine, and on a decoding error frees the
    // format's buffers, shows the error unless silent and raises it on.
    bool RunDecoder(const void* inData, Uint32 inBytesSoFar);
    virtual void ReadMore() = 0;
    virtual void ReleaseBuffers() {}

    const void* mBuffer;
    Uint32 mBufferSize;
    Uint32 mOffset;
    Uint32 mBytesInBuffer;
    SPixmap mPixmap;
    TImageObj* mImage;
    Uint32 mReadRows;
    Uint32 mUpdateRows;
    bool mSilentFail;
    bool mBottomTopUpdate;
    bool mFullUpdate;
    bool mIsComplete;
    bool mNewRows;          // a row was stored during the current call
};
