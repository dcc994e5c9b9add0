// What the Windows halves of UGraphics and the control drawing share: text in the system's
// character set, window surfaces, the surface record, the shared GDI objects and colour
// conversion.
#pragma once

#include "Win32(W).h"

#include "UGraphics.h"
#include "UMemory.h"
#include "UText.h"

// --- the system's character set

// Text as the system reads it: converted from Macintosh Roman for the length of a scope, in a
// block of its own only when long.
class StPCText {
public:
    StPCText(const void* inText, Uint32 inLength)
        : mText(inLength < sizeof(mLocal) ? mLocal : static_cast<char*>(UMemory::New(inLength + 1)))
    {
        UText::MacToWindows(inText, inLength, mText);
        mText[inLength] = 0;
    }
    ~StPCText()
    {
        if (mText != mLocal)
            UMemory::Dispose(mText);
    }
    StPCText(const StPCText&) = delete;
    StPCText& operator=(const StPCText&) = delete;

    char* Get() const { return mText; }

private:
    char mLocal[256];
    char* mText;
};

// --- window surfaces

// A window's back-buffer context wrapped as a surface; the context stays the window's.
TImageObj* _NewDCImage(HDC inDC, Uint32 inWidth, Uint32 inHeight);
void _DisposeDCImage(TImageObj* inImage);
HDC _ImageToDC(TImageObj* inImage);

// --- the surface record and what the drawing shares

struct TImageObj {
    HDC dc;
    COLORREF ink;          // device value of the ink
    Uint32 penSize;
    Uint32 fontSize;
    Uint32 fontEffect;
    HBRUSH brush;          // solid brush of the ink
    HBITMAP bitmap;        // offscreen images only
    Uint32 width;
    Uint32 height;
    // Selected into the context and owned by the surface: whatever replaces one deletes it.
    HPEN pen;
    HFONT font;
    bool nearestColors;    // a 16-bit device shows the nearest colour it has
};

extern HBRUSH _NULL_BRUSH;
extern HPEN _NULL_PEN;
extern HBRUSH _3DFACE_BRUSH;
extern HBRUSH _3DDKSHADOW_BRUSH;
extern HBRUSH _ACTIVECAPTION_BRUSH;
extern HBRUSH _3DSHADOW_BRUSH;
extern HPEN _3DHILIGHT_PEN;
extern HPEN _3DSHADOW_PEN;
extern HPEN _3DDKSHADOW_PEN;
extern HPEN _ACTIVECAPTION_PEN;
extern HBRUSH _HALFTONE_BRUSH;
extern HPALETTE _MAC_PALETTE;

// The palette-relative device value of a colour.
COLORREF _ColorToDevice(TImageObj* inImage, const SColor& inColor);

// Makes the colour the ink of pen (at the current size), brush and text.
void _SetInkDevice(TImageObj* inImage, COLORREF inColor);

// Gives the surface's own objects back to the context's defaults and deletes them.
void _ReleaseSurfaceObjects(TImageObj* inImage);

// --- font descriptors (UFontDesc)

struct TFontDescObj {
    LOGFONTA request;
    Uint32 size;           // the size the height was made from
    Uint32 effect;
    Uint32 align;          // textAlign_...
    Uint32 reserved;
    SColor color;
    bool locked;           // neither changed nor disposed
};

// Used wherever a null descriptor is given.
extern TFontDescObj _DefaultFontDesc;

// The request of a face (name or special value), size and effect bits.
void _MakeFontRequest(const Uint8* inFace, Uint32 inSize, Uint32 inEffect, LOGFONTA& outRequest);
