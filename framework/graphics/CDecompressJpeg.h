// JPEG decoder over the JPEG library, fed as data arrives; files of several scans are shown
// whole after each scan (portable; twin: CDecompressJpeg.cpp).
#pragma once

#include "CDecompressImage.h"

struct SJpegState;

class CDecompressJpeg : public CDecompressImage {
public:
    // A library that cannot be set up raises here (shown unless silent).
    CDecompressJpeg(Uint32 inTotalSize, bool inSilent = false);
    ~CDecompressJpeg() override;

    bool Decompress(const void* inData, Uint32 inBytesSoFar) override;

protected:
    void ReadMore() override;
    void ReleaseBuffers() override;

private:
    // a container follows its bands' rows and offsets
    friend class CDecompressPict;

    // Machine (mStage), each step waiting while the library is suspended:
    //   1 header   once enough has arrived: reads the header; several scans: buffered mode -> 2
    //   2 start    starts decompressing (arithmetic coding: once all has arrived); the pixmap -> 3
    //   3 rows     straight into the pixmap; in buffered mode the output steps below  -> 4
    //   4 finish   finishes, takes the offset reached, frees the library object        -> 5
    //   5 done     (the library object is gone)
    // Output steps of buffered mode (mOutputStage):
    //   1 consume  input until a scan completes (-> 2) or the file ends (-> 2, or stage 4
    //              when the last scan has been shown)
    //   2 start    an output pass of the latest scan                                    -> 3
    //   3 rows     as a single scan                                                     -> 4
    //   4 end      ends the pass; the whole picture is copied at the next update        -> 1,
    //              or stage 4 once the input is complete
    enum EStage : Uint8 { stage_Header = 1, stage_Start, stage_Rows, stage_Finish, stage_Done };
    enum EOutputStage : Uint8 { output_Consume = 1, output_Start, output_Rows, output_End };

    bool ReadRows();
    bool ReadBufferedRows();
    void StartPixmap();
    void DestroyLibrary();
    // Whether a call the library suspended should stop the machine (no new bytes) or be
    // tried again at once.
    bool MustWait() const;

    Uint8 mColorSpace;
    Uint8 mBuffered;
    Uint8 mStage;
    Uint8 mOutputStage;
    bool mLastScanShown;      // the latest output pass showed the final scan
    SJpegState* mState;
};
