// The shared font descriptions of QuorvelFonts.h.
#include "QuorvelFonts.h"
#include "UFontDesc.h"
#include "UGraphics.h"

// Builds the client's set of font descriptions and keeps them in globals. MakeSharedFonts fills
// each pointer through MakeLocked, which creates a description, sets its alignment and only then
// locks it.
TFontDescObj* fd_Default9 = nullptr;
TFontDescObj* fd_Default9Right = nullptr;
TFontDescObj* fd_Default9Bold = nullptr;
TFontDescObj* fd_Default9BoldRight = nullptr;
TFontDescObj* fd_Default9BoldCtr = nullptr;
TFontDescObj* fd_Default10 = nullptr;
TFontDescObj* fd_Fixed9 = nullptr;
TFontDescObj* fd_Default9BoldCenter = nullptr;

static TFontDescObj* MakeLocked(const Uint8* inFace, Uint32 inSize, Uint32 inEffect, Uint32 inAlign)
{
    TFontDescObj* font = UFontDesc::New(inFace, nullptr, inSize, inEffect);
    UFontDesc::SetAlign(font, inAlign);
    UFontDesc::SetLock(font, true);
    return font;
}

void MakeSharedFonts()
{
    // The first pointer stands for the whole set, so it alone is tested. Without this test a
    // second call would put new descriptions in the globals while views may still hold the earlier
    // ones.
    if (fd_Default9)
        return;
    fd_Default9 = MakeLocked(fontName_Default, 9, 0, textAlign_Left);
    fd_Default9Right = MakeLocked(fontName_Default, 9, 0, textAlign_Right);
    fd_Default9Bold = MakeLocked(fontName_Default, 9, fontEffect_Bold, textAlign_Left);
    fd_Default9BoldRight = MakeLocked(fontName_Default, 9, fontEffect_Bold, textAlign_Right);
    fd_Default9BoldCtr = MakeLocked(fontName_Default, 9, fontEffect_Bold, textAlign_Center);
    fd_Default10 = MakeLocked(fontName_Default, 10, 0, textAlign_Left);
    fd_Fixed9 = MakeLocked(fontName_Fixed, 12, 0, textAlign_Left);
    fd_Default9BoldCenter = MakeLocked(fontName_SansSerif, 9, fontEffect_Bold, textAlign_Center);
}
