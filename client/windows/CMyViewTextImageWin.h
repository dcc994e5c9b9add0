// The viewer of a server file while it downloads: a text's first 70 KB or a picture drawn as it
// arrives, kept in a temporary file that Control+S saves (twin: CMyViewTextImageWin.cpp).
#pragma once

#include "CTempFile.h"
#include "CWindow.h"
#include "QuorvelOptions.h"

class CContainerView;
class CScrollerView;
class CTextView;
class CImageView;
class CDecompressImage;
class CMyViewFileTask;

class CMyViewTextImageWin : public CWindow {
public:
    // Built hidden and listed among the application's viewers.
    CMyViewTextImageWin();
    ~CMyViewTextImageWin() override;

    // Prepares the window for a new file of that type and total size; raises when the
    // buffer cannot be made (a total of 0 among them).
    void SetViewTextImageWin(CMyViewFileTask* inTask, const void* inPath, Uint32 inPathSize, const Uint8* inName,
                             Uint32 inType, Uint32 inTotalSize, bool inNewWindow);
    void InsertText(const void* inData, Uint32 inSize);
    void InsertImage(const void* inData, Uint32 inSize);
    void SetTextColor(const SMyColorInfo& inColors);
    void EndViewFileTask() { mViewFileTask = nullptr; }
    bool IsEndViewFileTask() const { return mViewFileTask == nullptr; }
    // The full name is compared; a path is compared only when both sides have one.
    bool IsThisFileViewed(const void* inPath, Uint32 inPathSize, const Uint8* inName);

    void KeyDown(const SKeyMsgData& inMsg) override;
    void KeyUp(const SKeyMsgData& inMsg) override;

    static const Uint32 kTextPreviewLimit = 70 * 1024;

    CContainerView* mContainerView = nullptr;
    CScrollerView* mScrollView = nullptr;
    CTextView* mTextView = nullptr;
    CImageView* mImageView = nullptr;
    CDecompressImage* mDecompressImage = nullptr;
    CTempFile mTempFile;
    THdlObj* mPath = nullptr;
    CMyViewFileTask* mViewFileTask = nullptr;
    Uint8* mBuffer = nullptr;
    Uint32 mBufferSize = 0;
    Uint32 mBufferOffset = 0;
    bool mNewWindow = true;
    bool mPictureFinished = false;    // later chunks only go to the temporary file
    SRect mWinBounds;

private:
    void ClearViewTextImageWin();
    void DeleteViews();
    void SetWindowSize(const SRect& inPicture);
    void ShowText(bool inNewWindow);
    void ShowPicture(Uint32 inType, Uint32 inTotalSize);
    // Bytes of the chunk that still fit the buffer, copied in.
    Uint32 CopyChunk(const void* inData, Uint32 inSize);
};
