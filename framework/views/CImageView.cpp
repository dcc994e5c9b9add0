// The still and animated picture views; twin of CImageView.h.
#include "CImageView.h"

#include "CDecompressGif.h"
#include "UEditText.h"
#include "UGraphics.h"
#include "UMemory.h"
#include "UKeyboard.h"
#include "UMouse.h"
#include "UTimer.h"

// --- the still picture

CImageView::CImageView(CViewHandler* inHandler, const SRect& inBounds, CDecompressImage* inDecoder)
    : CView(inHandler, inBounds), mDecompressImage(inDecoder)
{
}

CImageView::~CImageView()
{
    // The view owns the picture and the two texts. The decoder pointer is left alone because the
    // decoder belongs to its owner.
    UGraphics::DisposeImage(mImage);
    UMemory::Dispose(mURL);
    UMemory::Dispose(mComment);
}

void CImageView::PlayImage() {}

void CImageView::StopImage() {}

// Returns false in two cases: the decoder cannot give a size yet, or the bounds already fit. In
// the second case the view is still redrawn, so repeated calls during loading show newly decoded
// rows.
bool CImageView::SetImage(Uint32 inWidth, Uint32 inHeight)
{
    if (inWidth == 0 || inHeight == 0) {
        Uint32 width, height;
        if (!mDecompressImage || !mDecompressImage->GetSize(width, height))
            return false;
        // Only this path records mWidth and mHeight, which Draw takes as the extent of the
        // picture. A size given by the caller changes the bounds alone.
        mWidth = inWidth = width;
        mHeight = inHeight = height;
    }
    if (Uint32(mBounds.GetWidth()) == inWidth && Uint32(mBounds.GetHeight()) == inHeight) {
        Refresh(mBounds);
        return false;
    }
    // The top left corner stays put: with left at 10 and a width of 200, right becomes 210.
    SetBounds(SRect(mBounds.left, mBounds.top, mBounds.left + Int32(inWidth), mBounds.top + Int32(inHeight)));
    Refresh(mBounds);
    return true;
}

bool CImageView::FinishImage()
{
    if (!mDecompressImage || !mDecompressImage->IsComplete())
        return false;
    // The old picture must go before the pointer is overwritten, or it would leak. Clearing
    // mDecompressImage afterwards keeps Draw and later calls away from a decoder its owner may
    // delete.
    UGraphics::DisposeImage(mImage);
    mImage = mDecompressImage->DetachImagePtr();
    mDecompressImage = nullptr;
    mIsComplete = true;
    Refresh(mBounds);
    return true;
}

void CImageView::DetachDecoder()
{
    if (!mDecompressImage)
        return;
    // The same handover as in FinishImage, but without asking whether the decoder is complete.
    // mIsComplete therefore stays false.
    UGraphics::DisposeImage(mImage);
    mImage = mDecompressImage->DetachImagePtr();
    mDecompressImage = nullptr;
    Refresh(mBounds);
}

void CImageView::LaunchURL()
{
    if (!mURL || !gLaunchURLProc)
        return;
    Uint32 start = 0, end = 0;
    // SetURL stores the text without its length byte and without a terminator, so the size has to
    // travel with the pointer.
    StHdlLock url(mURL);
    gLaunchURLProc(url.Data(), UMemory::GetSize(mURL), &start, &end);
}

// Byte 0 of inText is the length and the text starts at byte 1: the bytes 3, 'a', 'b', 'c' store
// three bytes. An existing handle is reused, so ioText changes only when it was null.
static void ReplaceText(THdlObj*& ioText, const Uint8* inText)
{
    if (ioText)
        UMemory::Set(ioText, inText + 1, inText[0]);
    else
        ioText = UMemory::NewHandle(inText + 1, inText[0]);
}

void CImageView::SetURL(const Uint8* inURL, const Uint8* inComment)
{
    const bool hasURL = inURL && inURL[0];
    const bool hasComment = inComment && inComment[0];
    if (hasURL)
        ReplaceText(mURL, inURL);
    if (hasComment)
        ReplaceText(mComment, inComment);
    // The comment is preferred as the tooltip. Without one, inURL is passed on as it came, even
    // when null or empty.
    SetTooltipMsg(hasComment ? inComment : inURL);
}

// --- drawing and the mouse

void CImageView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32)
{
    if (mWidth == 0 || mHeight == 0)
        return;
    // The picture is drawn unscaled from the top left corner of the view, so its rectangle comes
    // from its own size and may differ from mBounds.
    const SRect picture(mBounds.left, mBounds.top, mBounds.left + Int32(mWidth), mBounds.top + Int32(mHeight));
    SRect part;
    if (!picture.GetIntersection(inUpdate, part))
        return;
    // The source point is relative to the picture: with picture.left at 10 and part.left at 25,
    // copying starts at column 15.
    const SPoint source(part.left - picture.left, part.top - picture.top);
    const SPoint dest(part.left, part.top);
    // An image the view holds takes precedence. The decoder is asked to draw only while there is
    // none, which is the loading phase.
    if (mImage)
        UGraphics::CopyPixels(inImage, dest, mImage, source, part.GetWidth(), part.GetHeight());
    else if (mDecompressImage)
        mDecompressImage->Draw(inImage, dest, source, part.GetWidth(), part.GetHeight());
}

void CImageView::MouseUp(const SMouseMsgData& inMsg)
{
    if (inMsg.button == mouseButton_Left)
        LaunchURL();
    CView::MouseUp(inMsg);
}

void CImageView::MouseEnter(const SMouseMsgData& inMsg)
{
    if (mURL)
        UMouse::SetImage(mouseImage_Link);
    CView::MouseEnter(inMsg);
}

void CImageView::MouseMove(const SMouseMsgData& inMsg)
{
    // Covers a URL set while the pointer was already inside, and a pointer image changed since
    // MouseEnter. The comparison avoids setting the same image on each move.
    if (mURL && UMouse::GetImage() != mouseImage_Link)
        UMouse::SetImage(mouseImage_Link);
    CView::MouseMove(inMsg);
}

void CImageView::MouseLeave(const SMouseMsgData& inMsg)
{
    if (mURL)
        UMouse::SetImage(mouseImage_Standard);
    CView::MouseLeave(inMsg);
}

// --- the animated GIF

namespace {

// Masks for the flags byte of a frame's control block. The disposal method is compared in place,
// without shifting: flags of 0x09 give 0x08 under ctrl_DisposalMask, so dispose_BackColor, and bit
// 0x01 also marks the frame as transparent.
enum : Uint8 {
    ctrl_Transparent  = 0x01,
    ctrl_UserInput    = 0x02,
    ctrl_DisposalMask = 0x1C,
    dispose_None      = 0x00,
    dispose_Leave     = 0x04,
    dispose_BackColor = 0x08,
    dispose_Previous  = 0x0C
};
constexpr Uint8 kGlobalColorTable = 0x80;
constexpr Uint32 kDefaultDelay = 80;      // milliseconds, for a frame whose delay is 0

// A null frame counts as dispose_None, so KeptInPlace is true for it as well.
Uint8 Disposal(const SImageInfo* inFrame)
{
    return inFrame ? inFrame->controlBlock.flags & ctrl_DisposalMask : dispose_None;
}

bool KeptInPlace(const SImageInfo* inFrame)
{
    const Uint8 d = Disposal(inFrame);
    return d == dispose_None || d == dispose_Leave;
}

// Either image may be null here: a frame without transparency has no mask, and InitAnimatedGif
// clears image after taking it over.
void DisposeFrame(SImageInfo* inFrame)
{
    UGraphics::DisposeImage(inFrame->image);
    UGraphics::DisposeImage(inFrame->mask);
    UMemory::Dispose(static_cast<TPtrObj*>(inFrame));
}

} // namespace

CAnimatedGifView::CAnimatedGifView(CViewHandler* inHandler, const SRect& inBounds, CDecompressGif* inDecoder)
    : CImageView(inHandler, inBounds, inDecoder)
{
}

CAnimatedGifView::~CAnimatedGifView()
{
    SImageInfo* frame;
    Uint32 cursor = 0;
    while (mImageInfoList.GetNextItem(frame, cursor))
        DisposeFrame(frame);
    mImageInfoList.Clear();
    UGraphics::DisposeImage(mCurrentBackImage);
    UGraphics::DisposeImage(mNewBackImage);
    UGraphics::DisposeImage(mPrevBackImage);
    // The timer carries this view as its context, so it must not outlive the view.
    UTimer::Dispose(mImageTimer);
}

void CAnimatedGifView::PlayImage()
{
    if (mStartTimer)
        return;
    // The zero delay moves on to the next frame without waiting out the current one. CheckTimer
    // then sets the delay of each following frame.
    UTimer::Start(mImageTimer, 0, 0);
    mStartTimer = true;
}

void CAnimatedGifView::StopImage()
{
    if (!mStartTimer)
        return;
    // ImageTimer returns at once while mStartTimer is false, so clearing it before the stop makes
    // a late tick harmless to the frame state.
    mStartTimer = false;
    UTimer::Stop(mImageTimer);
}

bool CAnimatedGifView::SetImage(Uint32 inWidth, Uint32 inHeight)
{
    // Tested before a new frame is collected, so the call that adds the first frame leaves the
    // flag unset and Draw goes on using the still picture path. A later call made while the count
    // is 1 switches to frame drawing.
    if (!mAnimatedGif && mImageCount == 1)
        mAnimatedGif = true;
    if (mDecompressImage) {
        CDecompressGif* gif = static_cast<CDecompressGif*>(mDecompressImage);
        // The GIF header is copied once, as soon as the decoder has it. Its depth field is the
        // height of the logical screen.
        if (mGifInfo.width == 0 || mGifInfo.depth == 0) {
            mGifInfo = gif->mGifInfo;
            mWidth = mGifInfo.width;
            mHeight = mGifInfo.depth;
        }
        if (gif->mIsCompleteImage)
            PutImageInList();
    }
    // With no size given, the logical screen is used rather than the size of one frame, which may
    // cover only part of it. If this is still 0, the base class asks the decoder.
    if (inWidth == 0 || inHeight == 0) {
        inWidth = mGifInfo.width;
        inHeight = mGifInfo.depth;
    }
    return CImageView::SetImage(inWidth, inHeight);
}

bool CAnimatedGifView::FinishImage()
{
    // This takes one of three ways: no frames leave nothing set up, one becomes mImage, and two or
    // more start the timer. Completeness is not tested, and the result is true in each case.
    InitAnimatedGif();
    mDecompressImage = nullptr;
    mIsComplete = true;
    return true;
}

void CAnimatedGifView::DetachDecoder()
{
    // Unlike the base version, this takes no partial image. It also creates no timer, and
    // mIsComplete stays false.
    mDecompressImage = nullptr;
    Refresh(mBounds);
}

void CAnimatedGifView::PutImageInList()
{
    CDecompressGif* gif = static_cast<CDecompressGif*>(mDecompressImage);
    // The record starts zeroed, so that if a later step throws, DisposeFrame finds null in the
    // fields not yet filled. Until AddItem succeeds, the frame belongs to this method alone.
    SImageInfo* frame = static_cast<SImageInfo*>(UMemory::NewClear(sizeof(SImageInfo)));
    try {
        frame->image = gif->DetachImagePtr();
        frame->mask = gif->GetTransMask();
        frame->imageBlock = gif->mImgBlock;
        frame->controlBlock = gif->mCtrBlock;
        mImageInfoList.AddItem(frame);
    } catch (...) {
        DisposeFrame(frame);
        throw;
    }
    // A hidden view only counts the frame; no canvas is composed for it.
    if (!mIsVisible) {
        mImageCount++;
        return;
    }
    // mImageCount names the newest frame while loading. When the second arrives it is still 1:
    // SaveBackground composes frame 1, RestoreBackground makes that the current background, the
    // count becomes 2, and the last SaveBackground composes frame 2 over it.
    if (mImageCount == 1)
        SaveBackground();
    if (mImageCount != 0)
        RestoreBackground();
    mImageCount++;
    if (mImageCount > 1)
        SaveBackground();
}

// --- composition over the background canvases

TImageObj* CAnimatedGifView::InitCompatibleImage(TImageObj*& ioCanvas)
{
    // The canvas is created on first use and cleared to white only then. Later calls return it
    // with its contents, and the reference stores it in the caller's member.
    if (!ioCanvas) {
        ioCanvas = UGraphics::NewCompatibleImage(mGifInfo.width, mGifInfo.depth);
        UGraphics::SetInkColor(ioCanvas, color_White);
        UGraphics::FillRect(ioCanvas, SRect(0, 0, mGifInfo.width, mGifInfo.depth));
    }
    return ioCanvas;
}

// Draws one frame over the current background in logical screen coordinates, with the origin at 0,
// 0. It depends on mBackImage and mBackColor as they stand at the call.
void CAnimatedGifView::ComposeInto(TImageObj*& ioCanvas, Uint32 inIndex)
{
    const SRect screen(0, 0, mGifInfo.width, mGifInfo.depth);
    DrawImage(InitCompatibleImage(ioCanvas), screen, screen, inIndex, mCurrentBackImage);
}

void CAnimatedGifView::SaveBackground()
{
    // The last frame is followed by the first: of three frames, 2 leads to 3 and 3 leads to 1.
    const Uint32 next = mImageCount >= mImageInfoList.mCount ? 1 : mImageCount + 1U;
    if (KeptInPlace(GetFrame(mImageCount)))
        ComposeInto(mNewBackImage, mImageCount);
    // A following frame with dispose_Previous must later be undone, so the screen as it looks
    // before that frame is kept in a canvas of its own.
    if (Disposal(GetFrame(next)) == dispose_Previous)
        ComposeInto(mPrevBackImage, mImageCount);
}

// Applies the disposal of the frame that is leaving, so it must run before mImageCount moves on.
// It leaves the canvas in mCurrentBackImage and the two flags that tell DrawImage what to paint
// beneath the next frame.
void CAnimatedGifView::RestoreBackground()
{
    const SImageInfo* frame = GetFrame(mImageCount);
    const SPoint origin(0, 0);
    mBackImage = false;
    if (KeptInPlace(frame) && mNewBackImage) {
        UGraphics::CopyPixels(InitCompatibleImage(mCurrentBackImage), origin, mNewBackImage, origin,
                              mGifInfo.width, mGifInfo.depth);
        mBackImage = true;
    }
    mBackColor = Disposal(frame) == dispose_BackColor && (mGifInfo.flags & kGlobalColorTable);
    if (Disposal(frame) == dispose_Previous && mPrevBackImage) {
        UGraphics::CopyPixels(InitCompatibleImage(mCurrentBackImage), origin, mPrevBackImage, origin,
                              mGifInfo.width, mGifInfo.depth);
        mBackImage = true;
    }
}

// Paints in layers: the background canvas, the background colour, then the frame. inDestRect gives
// only the origin of the logical screen, and inUpdate limits what is painted. False means that a
// needed canvas or the frame's image is absent.
bool CAnimatedGifView::DrawImage(TImageObj* inDest, const SRect& inUpdate, const SRect& inDestRect,
                                 Uint32 inIndex, TImageObj* inBack)
{
    SRect part;
    if (mBackImage) {
        if (!inBack)
            return false;
        const SRect canvas(inDestRect.left, inDestRect.top, inDestRect.left + mGifInfo.width,
                           inDestRect.top + mGifInfo.depth);
        if (canvas.GetIntersection(inUpdate, part))
            UGraphics::CopyPixels(inDest, part.GetTopLeft(), inBack,
                                  SPoint(part.left - canvas.left, part.top - canvas.top), part.GetWidth(),
                                  part.GetHeight());
    }
    if (mBackColor) {
        // A palette entry takes three bytes, so index 2 starts at offset 6. Multiplying by 256
        // widens 8-bit components to 16 bits: 255 becomes 65280.
        const Uint8* rgb = mGifInfo.palette + 3 * (mGifInfo.background & 0xFF);
        UGraphics::SetInkColor(inDest, SColor(rgb[0] * 256, rgb[1] * 256, rgb[2] * 256));
        UGraphics::FillRect(inDest, inUpdate);
    }
    const SImageInfo* frame = GetFrame(inIndex);
    if (!frame || !frame->image)
        return false;
    const IMAGEBLOCK& b = frame->imageBlock;
    // A frame may cover just part of the logical screen. With inDestRect.left at 10, b.left at 5
    // and a width of 20, it spans 15 to 35.
    const SRect rect(inDestRect.left + b.left, inDestRect.top + b.top, inDestRect.left + b.left + b.width,
                     inDestRect.top + b.top + b.depth);
    if (rect.GetIntersection(inUpdate, part)) {
        const SPoint source(part.left - rect.left, part.top - rect.top);
        if ((frame->controlBlock.flags & ctrl_Transparent) && frame->mask)
            UGraphics::CopyPixelsMasked(inDest, part.GetTopLeft(), frame->image, source, part.GetWidth(),
                                        part.GetHeight(), frame->mask);
        else
            UGraphics::CopyPixels(inDest, part.GetTopLeft(), frame->image, source, part.GetWidth(),
                                  part.GetHeight());
    }
    // A frame lying wholly outside the update still counts as drawn.
    return true;
}

void CAnimatedGifView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth)
{
    if (inUpdate.IsEmpty())
        return;
    // a single frame has become the still picture: frame 0 does not exist
    if (!mAnimatedGif || !GetFrame(mImageCount)) {
        CImageView::Draw(inImage, inUpdate, inDepth);
        return;
    }
    if (!DrawImage(inImage, inUpdate, mBounds, mImageCount, mCurrentBackImage))
        UGraphics::Reset(inImage);
}

// --- the animation

void CAnimatedGifView::InitAnimatedGif()
{
    const Uint32 count = mImageInfoList.mCount;
    if (count == 0)
        return;
    if (count == 1) {
        // The image moves to mImage, and the frame's pointer is cleared so that DisposeFrame does
        // not free it. A count of 0 makes GetFrame return null, which sends Draw to the base
        // class.
        SImageInfo* frame = mImageInfoList.RemoveItem(Uint32(1));
        UGraphics::DisposeImage(mImage);
        mImage = frame->image;
        frame->image = nullptr;
        DisposeFrame(frame);
        mImageCount = 0;
        return;
    }
    mImageCount = 1;
    SaveBackground();
    // In the loop frame 1 follows the last frame, so the last frame's disposal decides whether the
    // background colour lies beneath it.
    if (Disposal(GetFrame(count)) == dispose_BackColor && (mGifInfo.flags & kGlobalColorTable))
        mBackColor = true;
    if (!mImageTimer)
        mImageTimer = UTimer::New(ImageTimer, this);
    CheckTimer();
}

void CAnimatedGifView::CheckTimer()
{
    const SImageInfo* frame = GetFrame(mImageCount);
    if (!mImageTimer || !frame)
        return;
    // A frame that waits for the user arms no timer; MouseUp or the space bar sets the animation
    // going again.
    if (frame->controlBlock.flags & ctrl_UserInput) {
        mStartTimer = false;
        return;
    }
    const Uint32 delay = frame->controlBlock.delay;
    // GIF delays are in hundredths of a second: 5 becomes 50 milliseconds, while 0 uses the
    // default of 80.
    UTimer::Start(mImageTimer, delay ? delay * 10 : kDefaultDelay, 0);
    mStartTimer = true;
}

void CAnimatedGifView::ImageTimer(void* inContext, void*, Uint32, const void*, Uint32)
{
    CAnimatedGifView* view = static_cast<CAnimatedGifView*>(inContext);
    if (!view->mStartTimer)
        return;
    // The order matters: the background is restored while mImageCount still names the old frame,
    // then the count advances or wraps to 1, and only then is the new frame composed and its delay
    // armed.
    view->RestoreBackground();
    view->mImageCount = view->mImageCount >= view->mImageInfoList.mCount ? 1 : view->mImageCount + 1;
    view->SaveBackground();
    view->CheckTimer();
    view->Refresh(view->mBounds);
}

void CAnimatedGifView::MouseUp(const SMouseMsgData& inMsg)
{
    // A click resumes only a frame that waits for user input, not an animation paused on another
    // frame. The base class then handles the same click, so a URL is launched too.
    if (mImageTimer && inMsg.button == mouseButton_Left && !mStartTimer) {
        const SImageInfo* frame = GetFrame(mImageCount);
        if (frame && (frame->controlBlock.flags & ctrl_UserInput)) {
            UTimer::Start(mImageTimer, 0, 0);
            mStartTimer = true;
        }
    }
    CImageView::MouseUp(inMsg);
}

void CAnimatedGifView::KeyUp(const SKeyMsgData& inMsg)
{
    // The timer exists only once loading has finished with two or more frames; before that, the
    // space bar does nothing here.
    if (mImageTimer && inMsg.keyCode == key_Space) {
        if (mStartTimer)
            StopImage();
        else
            PlayImage();
    }
    CView::KeyUp(inMsg);
}
