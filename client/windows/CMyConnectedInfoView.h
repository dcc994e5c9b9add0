// The toolbar's connection line: a one-line text in a sunken box that shows an alternate text
// for two seconds when clicked (twin: CMyConnectedInfoView.cpp).
#pragma once

#include "CView.h"

struct TFontDescObj;
struct TTimerObj;

class CMyConnectedInfoView : public CView {
public:
    // The text is length-prefixed or null; the font stays the caller's.
    CMyConnectedInfoView(CViewHandler* inHandler, const SRect& inBounds, const Uint8* inText, TFontDescObj* inFont);
    ~CMyConnectedInfoView() override;

    // Null data or size 0 clears. Not redrawn while the alternate text shows: it comes back
    // when that ends.
    void SetText(const void* inData, Uint32 inSize);
    void SetAltText(const void* inData, Uint32 inSize);
    // Shows the alternate text for two seconds; while it shows, ends it at once.
    void ShowAltText();
    bool IsAltTextShown() const { return mTimer != nullptr; }

    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseDown(const SMouseMsgData& inMsg) override;
    void Timer(TTimerObj* inTimer) override;

    TPtrObj* mText = nullptr;        // Macintosh Roman, no length byte
    Uint32 mTextSize = 0;
    TPtrObj* mAltText = nullptr;
    Uint32 mAltTextSize = 0;
    TFontDescObj* mFont;             // not owned
    TTimerObj* mTimer = nullptr;     // exists exactly while the alternate text shows

    static const Uint32 kAltTextMillisecs = 2000;
};
