// Boxes and system colours in the system's 3-D look, drawn by the framework itself
// (twins: UUserInterface.cpp, UUserInterface(W).cpp).
#pragma once

#include "GrafTypes.h"

struct TImageObj;

// Ids of UUserInterface::GetSysColor.
enum {
    sysColor_WindowBack     = 1,
    sysColor_White          = 2,     // not asked of the system
    sysColor_ButtonHilite   = 3,
    sysColor_ButtonShadow   = 4,
    sysColor_DarkShadow     = 5,
    sysColor_ButtonText     = 6,
    sysColor_ButtonText2    = 7,
    sysColor_SelectionBack  = 8,
    sysColor_SelectionText  = 9
};

class UUserInterface {
public:
    // The framework's sunken box: a focus ring (or room for one when focusable), a sunken edge,
    // a dark frame, then the fill when given.
    static void DrawStandardBox(TImageObj* inImage, const SRect& inRect, const SColor* inFill,
                                bool inInactive, bool inFocusable, bool inFocused);
    // A group frame with the title set into its top line when the box is wider than 54 pixels.
    static void DrawEtchedBox(TImageObj* inImage, const SRect& inRect, const void* inTitle, Uint32 inTitleLength);
    // A 1-pixel edge; with a colour its edges are shades of it and the inside is filled with it.
    static void DrawSunkenBox(TImageObj* inImage, const SRect& inRect, const SColor* inColor);
    static void DrawRaisedBox(TImageObj* inImage, const SRect& inRect, const SColor* inColor);
    static void DrawBarBox(TImageObj* inImage, const SRect& inRect);

    // Either output may be null.
    static void GetHighlightColor(SColor* outBack, SColor* outText);
    // False, with black, for an unknown id.
    static bool GetSysColor(Uint32 inID, SColor& outColor);

    // The edges of a coloured sunken or raised box: each 8-bit channel 51 lower or higher.
    static SColor GetDarkerShade(const SColor& inColor);
    static SColor GetLighterShade(const SColor& inColor);
};
