// Titles and fonts that views own: a text handle replaced in place, a lock that also takes no
// title, and a font descriptor replaced only by a different one (portable, header only).
#pragma once

#include "UFontDesc.h"
#include "UMemory.h"

// Replaces the handle's bytes with a copy of the data, creating the handle when there is none.
inline void SetTitleData(THdlObj*& ioTitle, const void* inData, Uint32 inSize)
{
    if (ioTitle)
        UMemory::Set(ioTitle, inData, inSize);
    else
        ioTitle = UMemory::NewHandle(inData, inSize);
}

// A copy of a length-prefixed text, null for none.
inline THdlObj* NewTitle(const Uint8* inText)
{
    return inText ? UMemory::NewHandle(inText + 1, inText[0]) : nullptr;
}

// Holds a view's title locked while it is drawn; no title gives null and 0.
class StTitleLock {
public:
    explicit StTitleLock(THdlObj* inTitle)
        : mTitle(inTitle), mData(inTitle ? UMemory::Lock(inTitle) : nullptr),
          mSize(inTitle ? UMemory::GetSize(inTitle) : 0)
    {
    }
    ~StTitleLock() { UMemory::Unlock(mTitle); }
    StTitleLock(const StTitleLock&) = delete;
    StTitleLock& operator=(const StTitleLock&) = delete;

    const void* Data() const { return mData; }
    Uint32 Size() const { return mSize; }

private:
    THdlObj* mTitle;
    const void* mData;
    Uint32 mSize;
};

// Disposes the held descriptor and keeps the new one; false, touching nothing, when the new
// one is the one held (disposing it would leave the view with a freed descriptor).
inline bool ReplaceFont(TFontDescObj*& ioFont, TFontDescObj* inFont)
{
    if (inFont == ioFont)
        return false;
    UFontDesc::Dispose(ioFont);
    ioFont = inFont;
    return true;
}
