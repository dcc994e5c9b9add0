// The viewer of a server file while it downloads (twin: CMyViewTextImageWin.h).
#include "CMyViewTextImageWin.h"

#include "CContainerView.h"
#include "CDecompressBitmap.h"
#include "CDecompressGif.h"
#include "CDecompressJpeg.h"
#include "CDecompressPict.h"
#include "CImageView.h"
#include "CScrollerView.h"
#include "CTextView.h"
#include "Quorvel.h"
#include "QuorvelFileTasks.h"
#include "UEditText.h"
#include "UGraphics.h"
#include "UError.h"
#include "UErrorCodes.h"
#include "UKeyboard.h"
#include "UMemory.h"
#include "UText.h"

#include <algorithm>
#include <cstring>

namespace {

const Int32 kTextWidth = 370;
const Int32 kTextHeight = 300;
const Int32 kPictureMargin = 15;
const Int32 kNarrowestPicture = 108;
const Uint16 kViewerOptions = 0x15;
const Uint16 kTextScrollOptions = scrollOpt_VertBar | scrollOpt_PlainFrame | 0x04;
const Uint16 kPictureScrollOptions = scrollOpt_HorizBar | scrollOpt_VertBar | scrollOpt_PlainFrame | 0x04;
// The first byte is the length of the text after it, 0x32 for 50 and 0x49 for 73, so a change to
// the wording must change that byte too. InsertText passes it as the size.
const Uint8 kSeparator[] = "\x32" "\r\r------------------------------------------------";
const Uint8 kNotice[] = "\x49" "\rThis is just a preview.  For the entire text, save or download the file.";

bool IsPicture(Uint32 inType)
{
    return inType == 'JPEG' || inType == 'GIFf' || inType == 'PICT' || inType == 'BMP ';
}

// 'BMP ' lands in the default case, so a type added to IsPicture without a case here would be read
// as a bitmap.
CDecompressImage* NewDecoder(Uint32 inType, Uint32 inTotalSize)
{
    switch (inType) {
        case 'JPEG': return new CDecompressJpeg(inTotalSize);
        case 'GIFf': return new CDecompressGif(inTotalSize);
        case 'PICT': return new CDecompressPict(inTotalSize);
        default: return new CDecompressBitmap(inTotalSize);
    }
}

} // namespace

CMyViewTextImageWin::CMyViewTextImageWin()
    : CWindow(SRect(0, 0, kTextWidth, kTextHeight), windowLayer_Document, kViewerOptions, 0)
{
    _SetWinIcon(mWindow, 417);
    gApp->mViewWinList.AddItem(this);
    mContainerView = new CContainerView(this, SRect(0, 0, kTextWidth, kTextHeight));
    mContainerView->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mContainerView->SetVisible(true);
}

CMyViewTextImageWin::~CMyViewTextImageWin()
{
    ClearViewTextImageWin();
    if (CMyViewFileTask* task = mViewFileTask) {
        // first: the task may call back while it goes
        mViewFileTask = nullptr;
        task->EndViewWin();
        delete task;
    }
    DeleteViews();
    gApp->mViewWinList.RemoveItem(static_cast<CWindow*>(this));
    UMemory::Dispose(mPath);
}

void CMyViewTextImageWin::DeleteViews()
{
    // the picture view draws from the decoder: it goes first
    delete mImageView;
    mImageView = nullptr;
    delete mScrollView;    // with the text view inside
    mScrollView = nullptr;
    mTextView = nullptr;
}

void CMyViewTextImageWin::ClearViewTextImageWin()
{
    // The view must let go of the decoder before the decoder is deleted, or it would be left
    // drawing from freed memory.
    if (mImageView)
        mImageView->DetachDecoder();
    delete mDecompressImage;
    mDecompressImage = nullptr;
    mTempFile.SetTempFile(nullptr, 0);
    UMemory::Dispose(reinterpret_cast<TPtrObj*>(mBuffer));
    mBuffer = nullptr;
    mBufferSize = mBufferOffset = 0;
    mPictureFinished = false;
}

// The old file's state goes first, then the path, name, task and buffer are set, and the views are
// built last to suit the type. A type that is neither text nor picture gets no view: InsertText
// still collects its bytes for the temporary file, while InsertImage returns at once.
void CMyViewTextImageWin::SetViewTextImageWin(CMyViewFileTask* inTask, const void* inPath, Uint32 inPathSize,
                                              const Uint8* inName, Uint32 inType, Uint32 inTotalSize,
                                              bool inNewWindow)
{
    ClearViewTextImageWin();
    DeleteViews();
    UMemory::Dispose(mPath);
    // A null or empty path is stored as no path, and IsThisFileViewed then goes by the name alone.
    mPath = inPath && inPathSize ? UMemory::NewHandle(inPath, inPathSize) : nullptr;
    mTempFile.SetTempFile(inName, inType);

    Uint8 title[256];
    title[0] = Uint8(UText::Format(title + 1, 255, "View: %#s", inName));
    UWindow::SetTitle(mWindow, title);

    mViewFileTask = inTask;
    mNewWindow = inNewWindow;
    mBufferOffset = 0;
    mBufferSize = inTotalSize;
    if (inTotalSize == 0)
        __Fail(kErrBadSize);
    mBuffer = reinterpret_cast<Uint8*>(UMemory::NewClear(inTotalSize));

    if (inType == 'TEXT')
        ShowText(inNewWindow);
    else if (IsPicture(inType))
        ShowPicture(inType, inTotalSize);
}

// A new window is laid out at the origin, then centred and shown; one already in use keeps its
// top-left corner but goes back to 370 x 300 and comes to the front.
void CMyViewTextImageWin::ShowText(bool inNewWindow)
{
    SRect r;
    if (inNewWindow)
        r = SRect();
    else
        UWindow::GetBounds(mWindow, r);
    SetBounds(SRect(r.left, r.top, r.left + kTextWidth, r.top + kTextHeight));
    UWindow::SetLimits(mWindow, 300, 100, 0x7fff, 0x7fff);
    mScrollView = MakeTextBoxView(mContainerView, SRect(-2, -2, kTextWidth + 2, kTextHeight + 2), kTextScrollOptions,
                                  &mTextView);
    mScrollView->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mTextView->SetFont(fontName_Fixed, nullptr, 12, 0);
    UEditText::SetEditable(mTextView->mText, false);
    mScrollView->SetVisible(true);
    mContainerView->SetFocusView(mScrollView);
    if (inNewWindow) {
        SetAutoBounds(windowPos_Center, 0);
        SetAutoBounds(windowPos_OnScreen, 0);
        UWindow::SetVisible(mWindow, windowShow_Front);
        mNewWindow = false;
    } else {
        SetAutoBounds(windowPos_OnScreen, 0);
        UWindow::BringToFront(mWindow);
    }
}

// The window is not shown here, since the picture's size is not known before data arrives;
// InsertImage calls SetWindowSize once the view has bounds.
void CMyViewTextImageWin::ShowPicture(Uint32 inType, Uint32 inTotalSize)
{
    SRect r;
    if (!mNewWindow)
        UWindow::GetBounds(mWindow, r);
    const Int32 w = r.GetWidth(), h = r.GetHeight();
    mScrollView = new CScrollerView(mContainerView, SRect(-1, -1, w + 1, h + 1), kPictureScrollOptions, 0);
    mScrollView->mSizing = sizing_MoveRight | sizing_MoveBottom;
    mScrollView->SetVisible(true);
    mDecompressImage = NewDecoder(inType, inTotalSize);
    if (inType == 'GIFf')
        mImageView = new CAnimatedGifView(mScrollView, SRect(), static_cast<CDecompressGif*>(mDecompressImage));
    else
        mImageView = new CImageView(mScrollView, SRect(), mDecompressImage);
    mImageView->SetVisible(true);
    mContainerView->SetFocusView(mScrollView);
}

Uint32 CMyViewTextImageWin::CopyChunk(const void* inData, Uint32 inSize)
{
    // Clipping to the room left keeps the offset from passing the size, so this subtraction cannot
    // wrap. With 100 bytes expected and 90 held, a chunk of 30 adds 10 and returns 10; the next
    // one returns 0.
    const Uint32 n = std::min(inSize, mBufferSize - mBufferOffset);
    if (n)
        std::memcpy(mBuffer + mBufferOffset, inData, n);
    mBufferOffset += n;
    return n;
}

// Shows the text as it comes, but writes the temporary file in one go when the last expected byte
// is in; until then nothing is written from here.
void CMyViewTextImageWin::InsertText(const void* inData, Uint32 inSize)
{
    if (!mBuffer)
        return;
    const Uint32 before = mBufferOffset;
    const Uint32 copied = CopyChunk(inData, inSize);
    if (mTextView && copied) {
        CTextView* text = mTextView;
        // A chunk is shown whole or not at all: at 71000 bytes, one of 1000 would pass the limit
        // of 71680, so the separator and notice go in instead. From then on the offset before a
        // chunk is over the limit as well, which keeps the notice from being added twice.
        if (mBufferOffset <= kTextPreviewLimit)
            text->InsertText(UEditText::GetTextSize(text->mText), inData, copied, false);
        else if (before <= kTextPreviewLimit) {
            text->InsertText(UEditText::GetTextSize(text->mText), kSeparator + 1, kSeparator[0], false);
            text->InsertText(UEditText::GetTextSize(text->mText), kNotice + 1, kNotice[0], false);
        }
    }
    if (mBufferOffset >= mBufferSize) {
        const bool written = mTempFile.WriteFileData(mBuffer, mBufferSize);
        // The buffer goes before the failure is raised, so a failed write does not keep it, and
        // the null pointer makes later calls return at the top.
        UMemory::Dispose(reinterpret_cast<TPtrObj*>(mBuffer));
        mBuffer = nullptr;
        if (!written)
            __Fail(kErrDiskFull);
    }
}

// The decoder is handed the whole buffer so far, not just the new chunk, and the view is updated
// after each call that made progress. Unlike text, a picture goes to the temporary file chunk by
// chunk, and this goes on after the decoder is complete.
void CMyViewTextImageWin::InsertImage(const void* inData, Uint32 inSize)
{
    if (!mBuffer || !mImageView)
        return;
    const Uint8* chunk = static_cast<const Uint8*>(inData);
    const Uint32 copied = CopyChunk(inData, inSize);
    if (mDecompressImage && !mPictureFinished) {
        try {
            const bool isGif = mTempFile.GetVirtualTypeCode() == 'GIFf';
            bool progress = mDecompressImage->Decompress(mBuffer, mBufferOffset);
            // A GIF is decoded again until it reports no more progress; the other types get one
            // call per chunk.
            while (progress) {
                mImageView->SetImage(0, 0);
                progress = isGif && mDecompressImage->Decompress(mBuffer, mBufferOffset);
            }
        } catch (...) {
            // the picture view keeps drawing what came: the decoder stays with it
            mPictureFinished = true;
            // Without the buffer later calls return at the top, so a decoder that failed is not
            // run again.
            UMemory::Dispose(reinterpret_cast<TPtrObj*>(mBuffer));
            mBuffer = nullptr;
            throw;
        }
        if (mBufferOffset >= mBufferSize || mDecompressImage->IsComplete()) {
            mPictureFinished = true;
            // The decoder is deleted here when the view reports true; otherwise it lives on until
            // ClearViewTextImageWin.
            if (mImageView->FinishImage()) {
                delete mDecompressImage;
                mDecompressImage = nullptr;
            }
        }
        const SRect& b = mImageView->mBounds;
        // The window is sized when the picture first has bounds and again when they change. The
        // comparison is with the last picture size, not the window's own, so a size the user has
        // chosen stays while the picture's does.
        if (!b.IsEmpty() && (!UWindow::IsVisible(mWindow) || b.GetWidth() != mWinBounds.right ||
                             b.GetHeight() != mWinBounds.bottom)) {
            SetWindowSize(b);
            mWinBounds = SRect(0, 0, b.GetWidth(), b.GetHeight());
        }
    }
    // every chunk up to the total goes to the file that Control+S saves
    if (copied && !mTempFile.WriteFileData(chunk, copied))
        __Fail(kErrDiskFull);
    if (mBufferOffset >= mBufferSize) {
        UMemory::Dispose(reinterpret_cast<TPtrObj*>(mBuffer));
        mBuffer = nullptr;
    }
}

void CMyViewTextImageWin::SetWindowSize(const SRect& inPicture)
{
    SRect origin;
    if (!mNewWindow)
        UWindow::GetBounds(mWindow, origin);
    // A picture 80 wide gives 95, raised to 108; one of 200 gives 215. The same values become the
    // window's upper limits, so it cannot be made larger than the picture and its margin.
    const Int32 w = std::max<Int32>(inPicture.GetWidth() + kPictureMargin, kNarrowestPicture);
    const Int32 h = inPicture.GetHeight() + kPictureMargin;
    UWindow::SetLimits(mWindow, 10, 10, w, h);
    SetBounds(SRect(origin.left, origin.top, origin.left + w, origin.top + h));
    if (mNewWindow) {
        SetAutoBounds(windowPos_Center, 0);
        SetAutoBounds(windowPos_OnScreen, 0);
        UWindow::SetVisible(mWindow, windowShow_Front);
        // Later size changes then keep the window's corner instead of centring it again.
        mNewWindow = false;
    } else {
        SetAutoBounds(windowPos_OnScreen, 0);
        UWindow::BringToFront(mWindow);
    }
}

void CMyViewTextImageWin::SetTextColor(const SMyColorInfo& inColors)
{
    if (!mTextView)
        return;
    mScrollView->SetContentColor(inColors.backColor);
    UEditText::SetColor(mTextView->mText, inColors.textColor);
    mTextView->SetFontSize(inColors.textSize);
}

bool CMyViewTextImageWin::IsThisFileViewed(const void* inPath, Uint32 inPathSize, const Uint8* inName)
{
    if (mPath && inPath && inPathSize) {
        const Uint32 size = UMemory::GetSize(mPath);
        StHdlLock lock(mPath);
        if (size != inPathSize || UMemory::Compare(lock.Data(), inPath, size) != 0)
            return false;
    }
    return mTempFile.CompareFileName(inName, nullptr);
}

void CMyViewTextImageWin::KeyDown(const SKeyMsgData& inMsg)
{
    // The character is lowered in a copy, so a capital S matches too, but a further modifier
    // beside Control does not. The key goes on to the base class either way.
    Uint8 c = Uint8(inMsg.keyChar);
    UText::MakeLowercase(&c, 1);
    if (c == 's' && inMsg.mods == mod_Control)
        mTempFile.SaveFileAs();
    CWindow::KeyDown(inMsg);
}

void CMyViewTextImageWin::KeyUp(const SKeyMsgData& inMsg)
{
    if (mImageView)
        mImageView->KeyUp(inMsg);
    CWindow::KeyUp(inMsg);
}
