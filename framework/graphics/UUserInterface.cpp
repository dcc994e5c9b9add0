// Portable half of UUserInterface.h: selection colours and the shades of coloured boxes.
#include "UUserInterface.h"

void UUserInterface::GetHighlightColor(SColor* outBack, SColor* outText)
{
    if (outBack)
        GetSysColor(sysColor_SelectionBack, *outBack);
    if (outText)
        GetSysColor(sysColor_SelectionText, *outText);
}

// Shades are reckoned on the 8-bit channels the device shows.
static Uint16 Shade(Uint16 inChannel, Int32 inDelta)
{
    Int32 v = (inChannel >> 8) + inDelta;
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    return Uint16(v * 257);
}

SColor UUserInterface::GetDarkerShade(const SColor& inColor)
{
    return SColor(Shade(inColor.red, -51), Shade(inColor.green, -51), Shade(inColor.blue, -51));
}

SColor UUserInterface::GetLighterShade(const SColor& inColor)
{
    return SColor(Shade(inColor.red, 51), Shade(inColor.green, 51), Shade(inColor.blue, 51));
}
