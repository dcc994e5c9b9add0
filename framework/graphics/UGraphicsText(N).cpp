// Native half of the text measuring of UGraphics.h for the fuzz build: one made-up font whose
// letters differ in width, so that lines wrap at varied places; twin of UGraphicsText(W).cpp.
#include "UGraphics.h"
#include "UError.h"

namespace {

const Uint32 kLineHeight = 13;

// 2 to 9 pixels; a return takes none.
Uint32 CharWidth(Uint8 inChar)
{
    return inChar == '\r' ? 0 : 2 + inChar % 8;
}

} // namespace

TImageObj* UGraphics::GetDummyImage()
{
    static TImageObj* image = NewCompatibleImage(1, 1);
    return image;
}

void UGraphics::SetFont(TImageObj* inImage, TFontDescObj*)
{
    CheckObject(inImage);
}

Uint32 UGraphics::GetFontLineHeight(TImageObj* inImage)
{
    CheckObject(inImage);
    return kLineHeight;
}

Uint32 UGraphics::GetTextWidth(TImageObj* inImage, const void* inText, Uint32 inLength, Uint16)
{
    CheckObject(inImage);
    const Uint8* text = static_cast<const Uint8*>(inText);
    Uint32 width = 0;
    for (Uint32 i = 0; i < inLength; i++)
        width += CharWidth(text[i]);
    return width;
}

Uint32 UGraphics::GetTextLineBreak(TImageObj* inImage, const void* inText, Uint32 inLength, Uint32 inWidth)
{
    CheckObject(inImage);
    const Uint8* text = static_cast<const Uint8*>(inText);
    Uint32 fit = 0, width = 0;
    while (fit < inLength && width + CharWidth(text[fit]) <= inWidth)
        width += CharWidth(text[fit++]);
    return _LineBreakAfterFit(inText, inLength, fit);
}

Uint32 UGraphics::WidthToChar(TImageObj* inImage, const void* inText, Uint32 inLength, Int32 inX, bool* outLeftHalf)
{
    CheckObject(inImage);
    const Uint8* text = static_cast<const Uint8*>(inText);
    Int32 x = 0;
    for (Uint32 i = 0; i < inLength; i++) {
        const Int32 w = Int32(CharWidth(text[i]));
        if (inX < x + w) {
            const bool left = inX < x + w / 2;
            if (outLeftHalf)
                *outLeftHalf = left;
            return left ? i : i + 1;
        }
        x += w;
    }
    if (outLeftHalf)
        *outLeftHalf = inLength == 0;
    return inLength;
}
