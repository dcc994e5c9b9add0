// GIF decoder (87a and 89a): one image of the file per call that completes it, interlaced
// images shown pass by pass (portable; twin: CDecompressGif.cpp).
#pragma once

#include "CDecompressImage.h"
#include "ImageTypes.h"

class CDecompressGif : public CDecompressImage {
public:
    CDecompressGif(Uint32 inTotalSize, bool inSilent = false);
    ~CDecompressGif() override;

    // After a call that completed an image, the next call starts the following image on an
    // empty pixmap: the owner takes the frame in between.
    bool Decompress(const void* inData, Uint32 inBytesSoFar) override;
    // Two colours, white where the frame's transparent colour is; the caller owns it. None
    // without transparency or before the size is known.
    TImageObj* GetTransMask();

    // Read by the animated picture view after each call.
    GIFHEADER mGifHeader;
    GifInfo mGifInfo;          // the logical screen and its global colour table
    GifInfo mImageInfo;        // the current image and its local colour table
    IMAGEBLOCK mImgBlock;
    CONTROLBLOCK mCtrBlock;    // the latest graphic control extension
    Uint32 mTransColor;
    bool mIsCompleteImage;

protected:
    void ReadMore() override;
    void ReleaseBuffers() override;

private:
    // File machine (mStage):
    //   1 header      reads the 13-byte header                         -> 2
    //   2 screen      reads the global colour table when there is one  -> 3
    //   3 blocks      the block machine below                          -> 4 at the trailer or the end
    //   4 done        the file is complete
    // Block machine (mImageStage):
    //   1 introducer  an image (-> 2), an extension (-> 6), 0 skipped, anything else ends the file
    //   2 descriptor  reads the image block                            -> 3
    //   3 table       reads the local colour table when there is one   -> 4
    //   4 code size   prepares the pixmap                              -> 5
    //   5 data        LZW data sub-blocks; at the image's end          -> 7
    //   6 extension   skips or keeps an extension                      -> 1
    //   7 rest        skips data sub-blocks after the end code up to the terminator -> 1, returns
    enum EStage : Uint8 { stage_Header = 1, stage_Screen, stage_Blocks, stage_Done };
    enum EImageStage : Uint8 {
        image_Introducer = 1, image_Descriptor, image_Table, image_CodeSize, image_Data, image_Extension, image_Rest
    };
    // Extension machine (mExtensionStage): the label, then the fixed first block of known
    // extensions, then sub-blocks skipped up to the terminator.
    enum EExtensionStage : Uint8 { ext_Label = 16, ext_SubBlocks = 17, ext_Done = 18 };

    bool ReadBlocks();
    bool ReadExtension();
    bool ReadImageData();
    bool SubBlockArrived();
    bool SkipSubBlocks();
    bool ReadColorTable(GifInfo& ioInfo);
    void InitPixmap();
    void StartCodes();
    void DecodeBytes(const Uint8* inBytes, Uint32 inCount);
    void EmitString(Uint32 inCode);
    void PutLine();
    void FinishImage();

    Uint8 mStage, mImageStage, mExtensionStage;
    Uint8 mCodeSize;           // LZW minimum code size
    Uint16 mBits2;             // the clear code
    Uint16 mCodeSize1;         // current code length in bits
    Uint16 mCodeSize2;         // the code at which the length grows
    Int16 mNextCode;
    Int16 mOldCode;            // -1 for none
    Uint8 mOldToken;           // first byte of the latest string
    Uint32 mBitBuffer;         // bits read and not yet used, least significant first
    Uint32 mBitCount;
    bool mCodesEnded;          // the end code came: the rest of the data is skipped
    Uint16 mLine, mByte, mPass;
    Uint8* mLineBuffer;
    Uint8 mpReadBuffer[255];
    Uint8 mpFirstCodeStack[kGifMaxCodes];
    Uint8 mpLastCodeStack[kGifMaxCodes];
    Uint16 mpCodeStack[kGifMaxCodes];
};
