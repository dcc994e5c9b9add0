// The list and tree views of server listings that show a status line while they hold no rows
// (twin: CMyStatusViews.cpp; the tree's template is here whole).
#pragma once

#include "CListView.h"
#include "CTreeView.h"
#include "UGraphics.h"

// What an empty listing view says; any other code draws nothing.
enum {
    kStatusLoading = 0,      // "Loading..."
    kStatusNone    = 1,      // nothing
    kStatusEmpty   = 2,      // "0 items in list"
    kStatusCustom  = 100     // the custom text, nothing without one
};

// The status text to draw for an empty view: null when there is none.
const Uint8* StatusText(Uint32 inStatus, const TPtrObj* inCustom);
// Draws the status text in grey, word-wrapped inside the bounds inset by 4, in the default font.
void DrawStatusText(TImageObj* inImage, const SRect& inBounds, const SRect& inUpdate, const Uint8* inText);
// The default face at 9 points, plain: what the listing views draw in.
void SelectListFont(TImageObj* inImage);

class CMyListStatusView : public CListView {
public:
    CMyListStatusView(CViewHandler* inHandler, const SRect& inBounds);
    ~CMyListStatusView() override;

    void SetStatus(Uint32 inStatus);
    // Code kStatusCustom with a copy of the length-prefixed text.
    void SetStatus(const Uint8* inText);

    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void GetFullSize(Uint32& outWidth, Uint32& outHeight) override;
    // With no rows, the visible height its handler reports, so that the status text has room.
    Uint32 GetFullHeight() override;

    Uint32 mStatus = kStatusLoading;
    TPtrObj* mCustStatMsg = nullptr;    // the length byte and the text
};

template <class T>
class CMyTreeStatusView : public CTreeView<T> {
public:
    CMyTreeStatusView(CViewHandler* inHandler, const SRect& inBounds)
        : CTreeView<T>(inHandler, inBounds, kCollapsedIconID, kDisclosedIconID)
    {
        this->mLevelWidth = 20;
    }
    ~CMyTreeStatusView() override { UMemory::Dispose(mCustStatMsg); }

    // Only the strip of the first row is redrawn.
    void SetStatus(Uint32 inStatus)
    {
        mStatus = inStatus;
        this->Refresh(SRect(4, 3, this->mBounds.right - this->mBounds.left, 19));
    }

    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override
    {
        SelectListFont(inImage);
        if (this->GetTreeCount() == 0)
            if (const Uint8* text = StatusText(mStatus, mCustStatMsg))
                DrawStatusText(inImage, this->mBounds, inUpdate, text);
        CTreeView<T>::Draw(inImage, inUpdate, inDepth);
    }

    static const Int32 kCollapsedIconID = 240;
    static const Int32 kDisclosedIconID = 241;

    Uint32 mStatus = kStatusLoading;
    TPtrObj* mCustStatMsg = nullptr;    // no operation sets it: always null
};
