// The banner part of the toolbar and agreement windows (twin: CMyBannerWin.h).
#include "CMyBannerWin.h"

#include "CContainerView.h"
#include "CDecompressBitmap.h"
#include "CDecompressGif.h"
#include "CDecompressJpeg.h"
#include "CDecompressPict.h"
#include "CScrollerView.h"
#include "Quorvel.h"
#include "UMemory.h"
#include "UWindow.h"

#include <memory>

// --- the banner image views

CMyImageView::CMyImageView(CViewHandler* inHandler, const SRect& inBounds, CDecompressImage* inDecoder)
    : CImageView(inHandler, inBounds, inDecoder)
{
}

// A link with a resolve level is followed through its redirects first, by the application.
static void LaunchBannerURL(THdlObj* inURL, Uint8 inResolveLevel)
{
    if (!gApp || !inURL)
        return;
    Uint8 url[256];
    // The number of bytes read becomes the length byte, so an address longer than 255 bytes is
    // cut.
    url[0] = Uint8(UMemory::Read(inURL, 0, url + 1, 255));
    gApp->LaunchUrl(url, inResolveLevel);
}

void CMyImageView::LaunchURL()
{
    if (!IsURL())
        return;
    // Level 0 opens the address through the base class; any other level goes through the
    // application. CMyAnimatedGifView repeats this because the two views share no class that holds
    // the level.
    if (mResolveLevel == 0)
        CImageView::LaunchURL();
    else
        LaunchBannerURL(mURL, mResolveLevel);
}

CMyAnimatedGifView::CMyAnimatedGifView(CViewHandler* inHandler, const SRect& inBounds, CDecompressGif* inDecoder)
    : CAnimatedGifView(inHandler, inBounds, inDecoder)
{
}

void CMyAnimatedGifView::LaunchURL()
{
    if (!IsURL())
        return;
    if (mResolveLevel == 0)
        CAnimatedGifView::LaunchURL();
    else
        LaunchBannerURL(mURL, mResolveLevel);
}

// --- the banner

namespace {

// Picks the decoder by the four-character type; the space in 'BMP ' is part of the code. A null
// result makes SetImage give up before it creates any view.
std::unique_ptr<CDecompressImage> NewDecoder(Uint32 inType, Uint32 inSize)
{
    const bool silent = true;
    switch (inType) {
        case 'JPEG': return std::make_unique<CDecompressJpeg>(inSize, silent);
        case 'GIFf': return std::make_unique<CDecompressGif>(inSize, silent);
        case 'PICT': return std::make_unique<CDecompressPict>(inSize, silent);
        case 'BMP ': return std::make_unique<CDecompressBitmap>(inSize, silent);
        default: return nullptr;
    }
}

// Feeds the whole image once, a GIF until it reports no more frames; false when the decoder
// raised (an incomplete image).
bool Feed(CDecompressImage& ioDecoder, CImageView& ioView, const void* inData, Uint32 inSize, bool inIsGif)
{
    try {
        // Each call gets the same whole data, and a picture that is not a GIF stops after one
        // successful pass. A decoder that returns false at once still ends in true here, so
        // SetImage also asks IsComplete.
        while (ioDecoder.Decompress(inData, inSize)) {
            ioView.SetImage(0, 0);
            if (!inIsGif)
                break;
        }
    } catch (const SError&) {
        return false;
    }
    return true;
}

} // namespace

CMyBannerWin::~CMyBannerWin() = default;

void CMyBannerWin::ClearViews()
{
    // Deletes from the inside out, as the image sits in the container and the container in the
    // scroller. The pointers are then cleared, so a repeated call does nothing and CMyAgreementWin
    // can test for a picture.
    delete mImageView;
    delete mImageContainerView;
    delete mImageScrollerView;
    mImageView = nullptr;
    mImageContainerView = nullptr;
    mImageScrollerView = nullptr;
}

bool CMyBannerWin::SetImage(THdlObj* inImage, Uint32 inType, const Uint8* inURL, const Uint8* inComment,
                            Uint8 inResolveLevel, Int32 m)
{
    if (!mContainerView || !inImage)
        return false;
    const Uint32 size = UMemory::GetSize(inImage);
    std::unique_ptr<CDecompressImage> decoder = NewDecoder(inType, size);
    if (!decoder)
        return false;

    // The new views are built beside the old banner, which is replaced only after the decoding
    // succeeds; until then a failure leaves the members as they were.
    auto* scroller = new CScrollerView(mContainerView, SRect(m, m, m + kBannerBoxWidth, m + kBannerBoxHeight));
    scroller->SetOptions(scrollOpt_StandardBox);
    const Int32 vw = scroller->GetVisibleContentWidth(), vh = scroller->GetVisibleContentHeight();
    auto* container = new CContainerView(scroller, SRect(0, 0, vw, vh));
    const bool isGif = inType == 'GIFf';
    CImageView* view;
    if (isGif) {
        // The cast holds because NewDecoder makes a CDecompressGif for exactly this type.
        auto* gifView = new CMyAnimatedGifView(container, SRect(), static_cast<CDecompressGif*>(decoder.get()));
        view = gifView;
    } else {
        view = new CMyImageView(container, SRect(), decoder.get());
    }

    bool complete;
    {
        // The data pointer is used only inside this block, while the handle is locked.
        StHdlLock lock(inImage);
        complete = Feed(*decoder, *view, lock.Data(), size, isGif) && decoder->IsComplete();
    }
    if (complete) {
        view->FinishImage();
        view->SetURL(inURL, inComment);
        // SetResolveLevel is declared separately in both view classes, so this cast has to follow
        // the same isGif choice that created the view.
        if (isGif)
            static_cast<CMyAnimatedGifView*>(view)->SetResolveLevel(inResolveLevel);
        else
            static_cast<CMyImageView*>(view)->SetResolveLevel(inResolveLevel);
    } else {
        view->DetachDecoder();
    }
    // The view was built with a pointer to the decoder, so FinishImage or DetachDecoder must have
    // run before the decoder is destroyed.
    decoder.reset();
    if (!complete) {
        delete view;
        delete container;
        delete scroller;
        return false;
    }

    ClearViews();
    // FitToImage works on these members, so they are set before it is called.
    mImageView = view;
    mImageContainerView = container;
    mImageScrollerView = scroller;
    FitToImage(std::max<Int32>(view->mBounds.GetWidth(), kMinImageSize),
               std::max<Int32>(view->mBounds.GetHeight(), kMinImageSize), m);
    scroller->SetVisible(true);
    container->SetVisible(true);
    view->SetVisible(true);
    return true;
}

void CMyBannerWin::FitToImage(Int32 iw, Int32 ih, Int32 m)
{
    CScrollerView* scroller = mImageScrollerView;
    CContainerView* container = mImageContainerView;
    const Int32 vw = scroller->GetVisibleContentWidth(), vh = scroller->GetVisibleContentHeight();

    // The width around the image: both margins plus the frame. A margin of 10 gives 24, or 22 in a
    // floating window.
    const Int32 e = UWindow::GetLayer(mWindow) == windowLayer_Floating ? 2 * m + 2 : 2 * m + 4;
    const Int32 w0 = Uint16(iw + e);
    // With e = 24 and a visible width of 500, an image 300 wide gives the minimum of 400, one of
    // 450 gives 474, and one of 800 is held to 524.
    const Int32 w = w0 > e + vw ? e + vw : (w0 < kMinWindowWidth ? kMinWindowWidth : w0);
    SRect bounds;
    UWindow::GetBounds(mWindow, bounds);
    bounds.right = bounds.left + w;
    SetBounds(bounds);

    SRect box = scroller->mBounds;
    SRect inside = container->mBounds;
    Uint16 options = scroller->GetOptions();
    // An image wider than the visible area keeps the box at full width and gets a horizontal bar;
    // the container takes the image's width so that there is something to scroll.
    if (iw > vw) {
        options |= scrollOpt_HorizBar;
        inside = SRect(0, 0, iw, vh);
    } else {
        inside.left = 0;
        inside.right = iw;
        if (w0 >= kMinWindowWidth) {
            box.left = m;
            box.right = m + iw + 4;
        } else {
            // The window is wider than the image needs, so the box is centred: a width of 300 in a
            // window of 400 runs from 48 to 352, the image plus 2 pixels of frame on each side.
            box.left = w / 2 - iw / 2 - 2;
            box.right = w / 2 + iw / 2 + 2;
        }
    }
    inside.top = 0;
    inside.bottom = ih;
    // A taller image keeps the full box height and scrolls; a lower one shrinks the box, so a
    // height of 60 gives a box of 64. CMyAgreementWin places its buttons by the resulting bottom
    // edge.
    if (ih > vh)
        options |= scrollOpt_VertBar;
    else
        box.bottom = box.top + ih + 4;
    scroller->SetOptions(options);
    scroller->SetBounds(box);
    container->SetBounds(inside);
}
