// GDI half of UFontDesc.h: descriptors hold a logical-font request (twin: UFontDesc.cpp).
#include "UGraphics(W).h"
#include "UFontDesc.h"
#include "UFontDesc(W).h"
#include "UError.h"

#include <cstring>

// The default face is a raster face on Windows, which gives a request below its smallest
// size (8 points: letters 11 pixels high) that size; a scalable stand-in would shrink instead.
static const char kRasterFace[] = "MS Sans Serif";
static const Uint32 kRasterFaceSmallest = 11;

// A negative lfHeight asks GDI for a character height, where a positive one would be the cell
// height. The raster face at size 8 gives -11 and at size 12 gives -12, while Arial at size 8
// stays -8.
static LONG RequestHeight(const char* inFace, Uint32 inSize)
{
    if (inSize < kRasterFaceSmallest && std::strcmp(inFace, kRasterFace) == 0)
        inSize = kRasterFaceSmallest;
    return -LONG(inSize);
}

// Built during static initialisation. Its size stays 8 although the height becomes -11, and the
// lock keeps Dispose and the setters away from this shared record.
TFontDescObj _DefaultFontDesc = [] {
    TFontDescObj d = {};
    std::strcpy(d.request.lfFaceName, kRasterFace);
    d.request.lfHeight = RequestHeight(d.request.lfFaceName, 8);
    d.request.lfWeight = 400;
    d.size = 8;
    d.effect = fontEffect_Bold;      // kept as recorded; the weight stays normal
    d.align = textAlign_Left;
    d.locked = true;
    return d;
}();

// The face name has to be filled in before the height, because RequestHeight compares it with the
// raster face. Without bold the weight is 0, which leaves the choice to GDI.
void _MakeFontRequest(const Uint8* inFace, Uint32 inSize, Uint32 inEffect, LOGFONTA& outRequest)
{
    outRequest = LOGFONTA();
    _GetFontFaceName(inFace, outRequest.lfFaceName);
    outRequest.lfHeight = RequestHeight(outRequest.lfFaceName, inSize);
    outRequest.lfWeight = (inEffect & fontEffect_Bold) ? 700 : 0;
    outRequest.lfItalic = (inEffect & fontEffect_Italic) ? 1 : 0;
    outRequest.lfUnderline = (inEffect & fontEffect_Underline) ? 1 : 0;
    outRequest.lfStrikeOut = (inEffect & fontEffect_StrikeOut) ? 1 : 0;
}

static TFontDescObj* Check(TFontDescObj* inFont)
{
    CheckObject(inFont);
    return inFont;
}

// Setters call this before their first write, so the lock is tested while the record is still
// unchanged. SetLock uses the plain Check instead, or a locked descriptor could never be unlocked.
static TFontDescObj* CheckChangeable(TFontDescObj* inFont)
{
    if (Check(inFont)->locked)
        __Fail(kErrLocked);
    return inFont;
}

TFontDescObj* UFontDesc::New(const Uint8* inFace, const Uint8*, Uint32 inSize, Uint32 inEffect)
{
    TFontDescObj* font = new TFontDescObj();
    _MakeFontRequest(inFace, inSize, inEffect, font->request);
    font->size = inSize;
    font->effect = inEffect;
    font->align = textAlign_Left;
    return font;
}

void UFontDesc::Dispose(TFontDescObj* inFont)
{
    if (inFont && !inFont->locked)
        delete inFont;
}

TFontDescObj* UFontDesc::Clone(TFontDescObj* inFont)
{
    // The request is held inside the record, so the copy shares nothing with its source. A clone
    // of a locked descriptor needs SetLock with false before it can be changed or disposed of.
    return new TFontDescObj(*Check(inFont));
}

void UFontDesc::SetLock(TFontDescObj* inFont, bool inLock)
{
    Check(inFont)->locked = inLock;
}

bool UFontDesc::SetFontSize(TFontDescObj* inFont, Uint32 inSize)
{
    CheckChangeable(inFont);
    // Compares the size asked for, not the height. Going from 8 to 9 in the raster face returns
    // true, though the height is -11 both times.
    if (inFont->size == inSize)
        return false;
    inFont->size = inSize;
    inFont->request.lfHeight = RequestHeight(inFont->request.lfFaceName, inSize);
    return true;
}

void UFontDesc::SetAlign(TFontDescObj* inFont, Uint32 inAlign)
{
    CheckChangeable(inFont)->align = inAlign;
}

Uint32 UFontDesc::GetAlign(TFontDescObj* inFont)
{
    return inFont ? inFont->align : _DefaultFontDesc.align;
}

void UFontDesc::SetColor(TFontDescObj* inFont, const SColor& inColor)
{
    CheckChangeable(inFont)->color = inColor;
}
