// The still and animated picture views; twin of CImageView.h.
#include "CImageView.h"

#include "CDecompressImage.h"
#include "UEditText.h"
#include "UGraphics.h"
#include "UMemory.h"
#include "UMouse.h"

// --- the still picture

CImageView::CImageView(CViewHandler* inHandler, const SRect& inBounds, CDecompressImage* inDecoder)
    : CView(inHandler, inBounds), mDecompressImage(inDecoder)
{
}

CImageView::~CImageView()
{
    UGraphics::DisposeImage(mImage);
    UMemory::Dispose(mURL);
    UMemory::Dispose(mComment);
}

void CImageView::PlayImage() {}

void CImageView::StopImage() {}

bool CImageView::SetImage(Uint32 inWidth, Uint32 inHeight)
{
    if (inWidth == 0 || inHeight == 0) {
        Uint32 width, height;
        if (!mDecompressImage || !mDecompressImage->GetSize(width, height))
            return false;
        mWidth = inWidth = width;
        mHeight = inHeight = height;
    }
    if (Uint32(mBounds.GetWidth()) == inWidth && Uint32(mBounds.GetHeight()) == inHeight) {
        Refresh(mBounds);
        return false;
    }
    SetBounds(SRect(mBounds.left, mBounds.top, mBounds.left + Int32(inWidth), mBounds.top + Int32(inHeight)));
    Refresh(mBounds);
    return true;
}

bool CImageView::FinishImage()
{
    if (!mDecompressImage || !mDecompressImage->IsComplete())
        return false;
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
    StHdlLock url(mURL);
    gLaunchURLProc(url.Data(), UMemory::GetSize(mURL), &start, &end);
}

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
    SetTooltipMsg(hasComment ? inComment : inURL);
}

// --- drawing and the mouse

void CImageView::Draw(TImageObj* inImage, const SRect& inUpdate, Uint32)
{
    if (mWidth == 0 || mHeight == 0)
        return;
    const SRect picture(mBounds.left, mBounds.top, mBounds.left + Int32(mWidth), mBounds.top + Int32(mHeight));
    SRect part;
    if (!picture.GetIntersection(inUpdate, part))
        return;
    const SPoint source(part.left - picture.left, part.top - picture.top);
    const SPoint dest(part.left, part.top);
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
