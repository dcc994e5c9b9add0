// Font descriptors: face, size, effect, alignment and colour of text (twins: UFontDesc.cpp, UFontDesc(W).cpp).
#pragma once

#include "GrafTypes.h"

struct TFontDescObj;

class UFontDesc {
public:
    // Face: a length-prefixed name or a fontName_ value (UGraphics.h); the style is not used.
    static TFontDescObj* New(const Uint8* inFace, const Uint8* inStyle, Uint32 inSize, Uint32 inEffect);
    // Null and locked descriptors are left alone.
    static void Dispose(TFontDescObj* inFont);
    // A locked descriptor clones locked.
    static TFontDescObj* Clone(TFontDescObj* inFont);
    static void SetLock(TFontDescObj* inFont, bool inLock);

    // Changes of a locked descriptor fail (1,14). False when the size is already that.
    static bool SetFontSize(TFontDescObj* inFont, Uint32 inSize);
    static void SetAlign(TFontDescObj* inFont, Uint32 inAlign);
    // The default record's code (textAlign_Left) for null.
    static Uint32 GetAlign(TFontDescObj* inFont);
    static void SetColor(TFontDescObj* inFont, const SColor& inColor);
};
