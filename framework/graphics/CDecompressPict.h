// PICT decoder (versions 1 and 2): the first raster picture of the opcode stream, or the
// JPEG bands of QuickTime-compressed data (portable; twin: CDecompressPict.cpp).
#pragma once

#include "CDecompressImage.h"

class CDecompressJpeg;

class CDecompressPict : public CDecompressImage {
public:
    CDecompressPict(Uint32 inTotalSize, bool inSilent = false);
    ~CDecompressPict() override;

    bool Decompress(const void* inData, Uint32 inBytesSoFar) override;

protected:
    void ReadMore() override;

private:
    // Machine (mStage):
    //   1 size        the picture size word                                  -> 2
    //   2 frame       the frame rectangle                                    -> 3
    //   3 version op  zero bytes skipped up to 0x11                          -> 4
    //   4 version     1, or 2 followed by 0xFF                               -> 5
    //   5 opcodes     drawing opcodes skipped; a raster opcode               -> 6, 7 or 8;
    //                 QuickTime data                                         -> 9
    //   6 rows of 32-bit pixels, 7 rows of 8-bit indexes, 8 rows of other sizes -> 11
    //   9 search      the next embedded JPEG                                 -> 10, or 11 at the end
    //  10 band        the embedded JPEG fed as it arrives                    -> 9
    //  11 done
    enum EStage : Uint8 {
        stage_Size = 1, stage_Frame, stage_VersionOp, stage_Version, stage_Opcodes, stage_Rows32, stage_Rows8,
        stage_RowsOther, stage_JpegSearch, stage_JpegBand, stage_Done
    };
    // What an opcode step did.
    enum EStep { step_Wait, step_Next, step_Raster };

    EStep ReadOpcode();
    EStep ReadOpcodeData();
    EStep SkipRegion();
    EStep SkipSized(Uint32 inSizeBytes);
    EStep SkipPixPat();
    EStep ReadRaster();
    bool ReadWord(Uint16& outValue);
    bool ReadDWord(Uint32& outValue);
    bool ReadColourTable();
    void StartRaster(Int16 inTop, Int16 inLeft, Int16 inBottom, Int16 inRight, Uint16 inPixelSize, bool inBitmap);
    bool ReadRows();
    bool UnpackRow(Uint32 inRowBytes, Uint32 inUnit, bool inPacked);
    void StoreRow(Uint8* outRow) const;
    bool SearchJpeg();
    bool FeedJpeg();
    void DropBand();

    Uint8 mStage;
    bool mReadOpcode;
    Uint8 mVersion;
    Uint16 mOpcode;
    Uint32 mOpcodeData;       // where the current opcode's data starts
    Uint16 mRowBytes;         // the row-bytes word (high bit: pixmap)
    Uint16 mPack;             // component count at 32 bits, pixel size at stage 8
    Uint16 mPackType;
    Uint16 mPixelSize;
    bool mAlpha;
    bool mUnpacked;           // rows stored as they are, not packed
    Uint8* mRow;              // one unpacked row
    Uint32 mRowSize;
    // the colour table read with the pixmap: 256 entries at most are usable by indexes
    Uint32 mColors[256];
    Uint32 mColorCount;
    CDecompressJpeg* mJpeg;
    Uint32 mJpegStart;
    Uint32 mRowsBefore;
    bool mFirstBand;
    bool mNewBand;
};
