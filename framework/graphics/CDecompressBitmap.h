// BMP decoder for uncompressed Windows bitmaps, bottom-up or top-down (portable; twin:
// CDecompressBitmap.cpp).
#pragma once

#include "CDecompressImage.h"

class CDecompressBitmap : public CDecompressImage {
public:
    CDecompressBitmap(Uint32 inTotalSize, bool inSilent = false);

    bool Decompress(const void* inData, Uint32 inBytesSoFar) override;

protected:
    void ReadMore() override;

private:
    // Machine (mStage):
    //   1 file header   "BM" and the data offset                        -> 2
    //   2 info header   the first 40 bytes: size, depth, colours        -> 3
    //   3 header rest   skips what a longer header holds beyond them    -> 4
    //   4 colours       the colour table (depths up to 8)               -> 5
    //   5 gap           skips to a data offset past the table; rows made -> 6
    //   6 rows          whole rows as they arrive                        -> 7
    //   7 done
    enum EStage : Uint8 {
        stage_FileHeader = 1, stage_InfoHeader, stage_HeaderRest, stage_Colors, stage_Gap, stage_Rows, stage_Done
    };

    void ReadInfoHeader(const Uint8* inHeader);
    void ConvertRow(Uint8* ioRow) const;

    Uint8 mStage;
    Uint32 mDataOffset;       // from the file's start
    Uint32 mHeaderSize;
    Uint32 mColorCount;       // entries stored in the file
};
