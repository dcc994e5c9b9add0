// Views that only draw: the text label, the decorative box, the icon and the picture
// (twin: CStaticViews.cpp).
#pragma once

#include "CView.h"
#include "URez.h"

struct TFontDescObj;
struct TIconObj;
struct SPattern;

class CLabelView : public CView {
public:
    CLabelView(CViewHandler* inHandler, const SRect& inBounds);
    // A copy of the length-prefixed text (may be null); the label owns the font.
    CLabelView(CViewHandler* inHandler, const SRect& inBounds, const Uint8* inText, TFontDescObj* inFont);
    ~CLabelView() override;

    // Size 0 leaves an empty text.
    virtual void SetText(const void* inData, Uint32 inSize);
    // Size 0 does nothing.
    void AppendText(const void* inData, Uint32 inSize);
    // The label owns the descriptor; a locked one survives it.
    void SetFont(TFontDescObj* inFont);
    void SetFont(const Uint8* inFace, const Uint8* inStyle, Uint32 inSize, Uint32 inEffect);

    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;

    THdlObj* mText = nullptr;       // no length byte; CR separates lines
    TFontDescObj* mFont = nullptr;
};

// Box styles; any value not listed is an etched frame.
enum {
    boxStyle_Etched  = 0,     // a group frame, the title set into its top line
    boxStyle_Sunken  = 1,
    boxStyle_Raised  = 2,
    boxStyle_Bar     = 3,
    boxStyle_Raised2 = 4
};

class CBoxView : public CView {
public:
    CBoxView(CViewHandler* inHandler, const SRect& inBounds);
    // A copy of the length-prefixed title (may be null); the box owns the font.
    CBoxView(CViewHandler* inHandler, const SRect& inBounds, Uint16 inStyle, const Uint8* inTitle,
             TFontDescObj* inFont);
    ~CBoxView() override;

    virtual void SetTitle(const void* inData, Uint32 inSize);
    virtual void SetFont(TFontDescObj* inFont);
    virtual void SetStyle(Uint16 inStyle);
    // Boxes are not filled with patterns: stores nothing.
    virtual void SetPattern(Int16 inPattern);

    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;

    THdlObj* mTitle = nullptr;
    TFontDescObj* mFont = nullptr;
    SPattern** mPattern = nullptr;
    Uint16 mStyle = boxStyle_Etched;
};

class CIconView : public CView {
public:
    CIconView(CViewHandler* inHandler, const SRect& inBounds);
    ~CIconView() override;

    // An id without an 'ICON' item leaves the view empty.
    void SetIconID(Int32 inID);
    // The view takes the icon and releases the one it held.
    virtual void SetIcon(TIconObj* inIcon);

    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;

    TIconObj* mIcon = nullptr;
};

class CPictureView : public CView {
public:
    // Nothing loaded: owners may load a picture into mRez themselves.
    CPictureView(CViewHandler* inHandler, const SRect& inBounds);
    // Loads the 'PIXM' item of the id.
    CPictureView(CViewHandler* inHandler, const SRect& inBounds, Int32 inID);

    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;

    StRezLoader mRez;
};
