// Views of a picture that may still be arriving: the still picture and the animated GIF
// (twin: CImageView.cpp).
#pragma once

#include "CView.h"

class CDecompressImage;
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
