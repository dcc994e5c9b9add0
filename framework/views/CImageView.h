// Views of a picture that may still be arriving: the still picture and the animated GIF
// (twin: CImageView.cpp).
#pragma once

#include "CPtrList.h"
#include "CView.h"
#include "ImageTypes.h"

class CDecompressImage;
class CDecompressGif;
struct TTimerObj;
struct THdlObj;

// One picture drawn from its incremental decoder while it decodes, then from the finished
// image. The decoder stays its owner's: the owner either hands the picture over (FinishImage
// succeeded) or detaches the decoder (DetachDecoder) before deleting it.
class CImageView : public CView {
public:
    CImageView(CViewHandler* inHandler, const SRect& inBounds, CDecompressImage* inDecoder);
    ~CImageView() override;

    virtual void PlayImage();
    virtual void StopImage();
    // Sizes the view; 0 for either value takes the size from the decoder. True when the
    // bounds changed.
    virtual bool SetImage(Uint32 inWidth, Uint32 inHeight);
    // Takes the finished picture from a complete decoder and forgets the decoder.
    virtual bool FinishImage();
    virtual void LaunchURL();

    // For an owner giving up on a picture that never completed: the view keeps the rows
    // decoded so far and forgets the decoder, which the owner may then delete.
    virtual void DetachDecoder();

    // Length-prefixed texts, each may be null; a null or empty one leaves its text as it was.
    void SetURL(const Uint8* inURL, const Uint8* inComment);
    bool IsURL() const { return mURL != nullptr; }

    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    void MouseEnter(const SMouseMsgData& inMsg) override;
    void MouseMove(const SMouseMsgData& inMsg) override;
    void MouseLeave(const SMouseMsgData& inMsg) override;

    TImageObj* mImage = nullptr;
    CDecompressImage* mDecompressImage;
    Uint32 mWidth = 0;
    Uint32 mHeight = 0;
    bool mIsComplete = false;
    THdlObj* mURL = nullptr;
    THdlObj* mComment = nullptr;
};

// One frame of an animated GIF, in file order.
struct SImageInfo {
    TImageObj* image;       // owned
    TImageObj* mask;        // owned; null without transparency
    IMAGEBLOCK imageBlock;
    CONTROLBLOCK controlBlock;
};

// An animated GIF: every completed frame is collected and shown at once while loading; once
// finished, two or more frames loop for ever on a timer, one frame becomes a still picture.
class CAnimatedGifView : public CImageView {
public:
    CAnimatedGifView(CViewHandler* inHandler, const SRect& inBounds, CDecompressGif* inDecoder);
    ~CAnimatedGifView() override;

    void PlayImage() override;
    void StopImage() override;
    bool SetImage(Uint32 inWidth, Uint32 inHeight) override;
    bool FinishImage() override;
    // The frames collected so far stay; the frame still being decoded is left out.
    void DetachDecoder() override;

    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    void KeyUp(const SKeyMsgData& inMsg) override;

    GifInfo mGifInfo = {};
    CPtrList<SImageInfo> mImageInfoList;
    Uint16 mImageCount = 0;
    bool mAnimatedGif = false;
    TImageObj* mCurrentBackImage = nullptr;
    TImageObj* mNewBackImage = nullptr;
    TImageObj* mPrevBackImage = nullptr;
    bool mBackImage = false;
    bool mBackColor = false;
    TTimerObj* mImageTimer = nullptr;
    bool mStartTimer = false;

protected:
    // Frame 1 to the count; null outside.
    SImageInfo* GetFrame(Uint32 inIndex) const { return mImageInfoList.GetItem(inIndex); }
    void PutImageInList();
    void SaveBackground();
    void RestoreBackground();
    bool DrawImage(TImageObj* inDest, const SRect& inUpdate, const SRect& inDestRect, Uint32 inIndex,
                   TImageObj* inBack);
    void InitAnimatedGif();
    void CheckTimer();
    TImageObj* InitCompatibleImage(TImageObj*& ioCanvas);
    void ComposeInto(TImageObj*& ioCanvas, Uint32 inIndex);
    static void ImageTimer(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize);
};
