// Portable half of CDecompressJpeg.h: the stage machine over the JPEG library.
#include "CDecompressJpeg.h"
#include "ImageTypes.h"
#include "JpegGlue.h"


// Rows are decoded straight into the pixmap, this many at most per call.
const Uint32 kRowsPerCall = 16;

// What the library works on. It lives on the heap at a fixed address because info keeps a pointer
// to error, and the row pointers stay outside the stack frame that setjmp returns to.
struct SJpegState {
    jpeg_decompress_struct info;
    SJpegErrorMgr error;
    JSAMPROW rows[kRowsPerCall];
    Uint32 rowCount;
};

namespace {

// The library's calls, each made under one setjmp.
enum ECall : Uint8 {
    call_Create, call_ReadHeader, call_StartDecompress, call_ReadScanlines, call_ConsumeInput,
    call_StartOutput, call_FinishOutput, call_FinishDecompress
};

// Cannot be mistaken for a result: the library calls made here return zero (suspended or no rows)
// or a positive number.
const int kLibraryFailed = -1;

// Returns the call's result, or kLibraryFailed when the library took its error exit. Nothing
// here needs unwinding, so the jump back from the library's frames skips nothing.
int CallLibrary(SJpegState& s, ECall inCall, Uint32 inArg = 0)
{
    // Set anew for each call, since the jump target is good only while this frame is alive. A
    // fatal library error lands here with a non-zero value.
    if (setjmp(s.error.jump))
        return kLibraryFailed;
    switch (inCall) {
        case call_Create:
            // Creating the object clears info except for its error manager, so the source can be
            // installed only afterwards.
            jpeg_create_decompress(&s.info);
            jpeg_lw_memory_src(&s.info, kJpegChunkSize, inArg);
            return 1;
        case call_ReadHeader:
            // TRUE demands an image: a file holding nothing but tables takes the error exit
            // instead of returning a third result.
            return jpeg_read_header(&s.info, TRUE);
        case call_StartDecompress:
            return jpeg_start_decompress(&s.info);
        case call_ReadScanlines:
            // May deliver fewer rows than asked for; zero means the library was suspended.
            return int(jpeg_read_scanlines(&s.info, s.rows, s.rowCount));
        case call_ConsumeInput:
            return jpeg_consume_input(&s.info);
        case call_StartOutput:
            // Asks for the scan the input side has reached, so passes overtaken by newer data are
            // skipped.
            return jpeg_start_output(&s.info, s.info.input_scan_number);
        case call_FinishOutput:
            return jpeg_finish_output(&s.info);
        case call_FinishDecompress:
            return jpeg_finish_decompress(&s.info);
    }
    return kLibraryFailed;
}

// Turns the library's error exit into a C++ exception. The throw happens after CallLibrary has
// returned, so it does not pass through the library's own frames.
int Call(SJpegState& s, ECall inCall, Uint32 inArg = 0)
{
    int result = CallLibrary(s, inCall, inArg);
    if (result == kLibraryFailed)
        throw CErrorMessage(CErrorMessage::kInvalidStructure);
    return result;
}

// The library knows just the public part of the source; the cast relies on that part standing at
// the start of SJpegMemorySource.
SJpegMemorySource& Source(SJpegState& s)
{
    return *reinterpret_cast<SJpegMemorySource*>(s.info.src);
}

} // namespace

CDecompressJpeg::CDecompressJpeg(Uint32 inTotalSize, bool inSilent)
    : CDecompressImage(inTotalSize, inSilent, false), mColorSpace(JCS_RGB), mBuffered(0), mStage(stage_Header),
      mOutputStage(0), mLastScanShown(false), mState(new SJpegState())
{
    // The error manager must be in place before the create call, which already reports its
    // failures through it.
    mState->info.err = jpeg_lw_std_error(&mState->error);
    // CallLibrary rather than Call: a constructor that throws gets no destructor run, so the
    // library object and the state have to be released by hand first.
    if (CallLibrary(*mState, call_Create, inTotalSize) == kLibraryFailed) {
        CErrorMessage error(CErrorMessage::kInvalidStructure);
        DestroyLibrary();
        delete mState;
        if (!inSilent)
            error.DisplayErrorMessage();
        throw error;
    }
}

CDecompressJpeg::~CDecompressJpeg()
{
    DestroyLibrary();
    delete mState;
}

// The stage doubles as the record of whether the library object exists, so a second call does
// nothing. That lets the normal finish, the error path and the destructor all come through here.
void CDecompressJpeg::DestroyLibrary()
{
    if (mStage != stage_Done)
        jpeg_destroy_decompress(&mState->info);
    mStage = stage_Done;
}

// Runs after a decoding error. It leaves the machine in its done stage, where ReadMore no longer
// touches the library; mState itself lives on until the destructor.
void CDecompressJpeg::ReleaseBuffers()
{
    DestroyLibrary();
}

bool CDecompressJpeg::Decompress(const void* inData, Uint32 inBytesSoFar)
{
    // The source gets the address and count on each call, because the owner's buffer grows and may
    // have moved. After the done stage the library object is gone and its source must not be
    // touched.
    if (mStage != stage_Done) {
        SJpegMemorySource& src = Source(*mState);
        src.data = static_cast<const Uint8*>(inData);
        src.available = inBytesSoFar;
    }
    return RunDecoder(inData, inBytesSoFar);
}

// Meant to be asked right after a call that reported suspension, while the flag still speaks of
// that call.
bool CDecompressJpeg::MustWait() const
{
    return !Source(*mState).refilled;
}

// Needs the output size and component count, which the library settles in jpeg_start_decompress.
// Rows carry no padding: a colour picture 100 pixels wide has depth 24 and 300 bytes per row.
void CDecompressJpeg::StartPixmap()
{
    jpeg_decompress_struct& info = mState->info;
    const Uint32 components = Uint32(info.output_components);
    mPixmap.width = info.output_width;
    mPixmap.height = info.output_height;
    mPixmap.depth = 8 * components;
    mPixmap.rowBytes = info.output_width * components;
    // the library writes each row before it is counted: clearing a large picture first costs
    // a twentieth of its decoding
    AllocatePixmapRows(false);
    if (info.out_color_space == JCS_GRAYSCALE && components == 1) {
        // Grey samples become indexes into a ramp with equal red, green and blue: sample 128 maps
        // to 0x808080.
        AllocateColorTable(kColorTableEntries);
        for (Uint32 i = 0; i < kColorTableEntries; i++)
            mPixmap.colorTab[i] = i | (i << 8) | (i << 16);
    }
}

void CDecompressJpeg::ReadMore()
{
    jpeg_decompress_struct& info = mState->info;
    // Leaving the switch by break runs the loop again, either in the next stage or as a retry of
    // the same call; return gives control back until more bytes arrive.
    for (;;) {
        if (mStage != stage_Done)
            mOffset = jpeg_lw_source_offset(&info);
        switch (mStage) {
            case stage_Header: {
                // The threshold is capped by the file's size; a file shorter than the threshold
                // would otherwise wait for bytes that never come.
                const Uint32 needed = mBufferSize < kJpegStartBytes ? kJpegStartBytesSmall : kJpegStartBytes;
                if (mBytesInBuffer < (needed < mBufferSize ? needed : mBufferSize))
                    return;
                if (Call(*mState, call_ReadHeader) == JPEG_SUSPENDED) {
                    if (MustWait())
                        return;
                    break;
                }
                // Checked before decompression starts, so an oversized picture is refused before
                // the library and the pixmap take memory for it.
                CheckPixelCount(info.image_width, info.image_height);
                // The library's default output is grey or RGB for the usual files; four-component
                // pictures come out as CMYK and are refused here.
                if (info.out_color_space != JCS_GRAYSCALE && info.out_color_space != JCS_RGB)
                    throw CErrorMessage(CErrorMessage::kUnsupported);
                mColorSpace = Uint8(info.out_color_space);
                // Known once the header is read, and buffered_image must be set before
                // jpeg_start_decompress, which acts on it.
                mBuffered = jpeg_has_multiple_scans(&info);
                info.buffered_image = mBuffered ? TRUE : FALSE;
                mStage = stage_Start;
                break;
            }
            case stage_Start:
                // arithmetic decoding cannot be suspended: it starts once all has arrived
                if (info.arith_code && mBytesInBuffer < mBufferSize)
                    return;
                if (!Call(*mState, call_StartDecompress)) {
                    if (MustWait())
                        return;
                    break;
                }
                StartPixmap();
                mOutputStage = output_Consume;
                mStage = stage_Rows;
                break;
            case stage_Rows:
                if (!(mBuffered ? ReadBufferedRows() : ReadRows()))
                    return;
                break;
            case stage_Finish:
                if (!Call(*mState, call_FinishDecompress)) {
                    if (MustWait())
                        return;
                    break;
                }
                // Asked for while the source still exists; a container uses this offset to go on
                // behind the picture.
                mOffset = jpeg_lw_source_offset(&info);
                DestroyLibrary();
                break;
            default:
                mIsComplete = true;
                return;
        }
    }
}

// Rows of the current pass; false when the machine must wait.
bool CDecompressJpeg::ReadRows()
{
    // mReadRows survives between calls, so a pass that had to wait resumes at the first missing
    // row.
    Uint8* rows = static_cast<Uint8*>(mPixmap.data);
    while (mReadRows < mPixmap.height) {
        const Uint32 left = mPixmap.height - mReadRows;
        // The last group is cut to what is left: with 100 rows and 96 read, four pointers are set.
        // They are rebuilt each time because the library may return fewer rows than asked.
        mState->rowCount = left < kRowsPerCall ? left : kRowsPerCall;
        for (Uint32 i = 0; i < mState->rowCount; i++)
            mState->rows[i] = rows + (mReadRows + i) * mPixmap.rowBytes;
        const int read = Call(*mState, call_ReadScanlines);
        if (read == 0) {
            if (MustWait())
                return false;
            continue;
        }
        mReadRows += Uint32(read);
        mNewRows = true;
    }
    // With several scans the end of the rows ends one pass, not the picture, and ReadBufferedRows
    // chooses what follows.
    if (!mBuffered)
        mStage = stage_Finish;
    return true;
}

// Alternates between taking in data and showing passes. True means the picture is finished and the
// stage moved on; false means wait, with mOutputStage keeping the place.
bool CDecompressJpeg::ReadBufferedRows()
{
    jpeg_decompress_struct& info = mState->info;
    for (;;) {
        switch (mOutputStage) {
            case output_Consume:
                switch (Call(*mState, call_ConsumeInput)) {
                    case JPEG_SUSPENDED:
                        if (MustWait())
                            return false;
                        break;
                    case JPEG_SCAN_COMPLETED:
                        // With the whole file here the scans are read on to its end in this same
                        // call, and no one sees a picture before the last: only that is output.
                        if (mBytesInBuffer < mBufferSize)
                            mOutputStage = output_Start;
                        break;
                    case JPEG_REACHED_EOI:
                        // The file has ended: if the pass already shown was of the last scan,
                        // another would repeat the same picture, so the machine finishes.
                        // Otherwise one more pass starts.
                        if (mLastScanShown && info.output_scan_number == info.input_scan_number) {
                            mStage = stage_Finish;
                            return true;
                        }
                        mOutputStage = output_Start;
                        break;
                    default:
                        break;
                }
                break;
            case output_Start:
                if (!Call(*mState, call_StartOutput)) {
                    if (MustWait())
                        return false;
                    break;
                }
                // Each pass writes the whole picture again from the top, over the rows of the pass
                // before.
                mReadRows = 0;
                mOutputStage = output_Rows;
                break;
            case output_Rows:
                if (!ReadRows())
                    return false;
                mOutputStage = output_End;
                break;
            default:
                // Ending a pass makes the library read on to the next scan or the end of the file,
                // so this too can be suspended.
                if (!Call(*mState, call_FinishOutput)) {
                    if (MustWait())
                        return false;
                    break;
                }
                // All rows may have changed, including those copied out after an earlier pass.
                mFullUpdate = true;
                mOutputStage = output_Consume;
                if (jpeg_input_complete(&info)) {
                    mStage = stage_Finish;
                    return true;
                }
                mLastScanShown = info.output_scan_number == info.input_scan_number;
                break;
        }
    }
}
