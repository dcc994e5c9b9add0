// Native half of UFontDesc.h for the fuzz build, as far as the text engine calls it: a
// descriptor keeps its size, and the native text half measures one font whatever it says;
// twin of UFontDesc(W).cpp.
#include "UFontDesc.h"
#include "UGraphics.h"
#include "UError.h"

struct TFontDescObj {
    Uint32 size;
};

TFontDescObj* UFontDesc::New(const Uint8*, const Uint8*, Uint32 inSize, Uint32)
{
    return new TFontDescObj{inSize};
}

void UFontDesc::Dispose(TFontDescObj* inFont)
{
    delete inFont;
}

bool UFontDesc::SetFontSize(TFontDescObj* inFont, Uint32 inSize)
{
    if (CheckObject(inFont)->size == inSize)
        return false;
    inFont->size = inSize;
    return true;
}

Uint32 UFontDesc::GetAlign(TFontDescObj*)
{
    return textAlign_Left;
}

void UFontDesc::SetColor(TFontDescObj* inFont, const SColor&)
{
    CheckObject(inFont);
}
