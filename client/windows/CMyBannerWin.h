// The banner part shared by the toolbar and the agreement window: an image held in memory,
// decoded into a scroller that the window is sized to, and the banner image views that open
// the banner's web address when clicked (twin: CMyBannerWin.cpp).
#pragma once

#include "CImageView.h"
#include "CWindow.h"

class CContainerView;
class CScrollerView;
class CDecompressImage;
class CDecompressGif;

class CMyImageView : public CImageView {
public:
    CMyImageView(CViewHandler* inHandler, const SRect& inBounds, CDecompressImage* inDecoder);
    void SetResolveLevel(Uint8 inLevel) { mResolveLevel = inLevel; }
    void LaunchURL() override;

    Uint8 mResolveLevel = 0;    // HTTP redirects followed before the address opens
};

class CMyAnimatedGifView : public CAnimatedGifView {
public:
    CMyAnimatedGifView(CViewHandler* inHandler, const SRect& inBounds, CDecompressGif* inDecoder);
    void SetResolveLevel(Uint8 inLevel) { mResolveLevel = inLevel; }
    void LaunchURL() override;

    Uint8 mResolveLevel = 0;
};

class CMyBannerWin : public CWindow {
public:
    using CWindow::CWindow;
    ~CMyBannerWin() override;

    // Shows the image file the handle holds ('JPEG', 'GIFf', 'PICT' or 'BMP ') at margin m and
    // sizes the window to it. The URL and comment are length-prefixed (may be null). False,
    // nothing changed, for another type, no root container, or data that does not decode
    // to a complete image.
    bool SetImage(THdlObj* inImage, Uint32 inType, const Uint8* inURL, const Uint8* inComment, Uint8 inResolveLevel,
                  Int32 inMargin);
    // Deletes the banner's image view, container and scroller.
    void ClearViews();

    CContainerView* mContainerView = nullptr;          // the root; created by the subclass
    CContainerView* mImageContainerView = nullptr;
    CScrollerView* mImageScrollerView = nullptr;
    CImageView* mImageView = nullptr;                  // a CMyImageView or a CMyAnimatedGifView

    // The scroller's first size: a 500 x 150 visible area inside its 2-pixel frame.
    static const Int32 kBannerBoxWidth = 504;
    static const Int32 kBannerBoxHeight = 154;
    static const Int32 kMinWindowWidth = 400;
    static const Int32 kMinImageSize = 30;

private:
    // Sizes the window and the scroller to a decoded image of that size.
    void FitToImage(Int32 inWidth, Int32 inHeight, Int32 inMargin);
};
