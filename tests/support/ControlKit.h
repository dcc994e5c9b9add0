// Shared by the control view tests: offscreen images compared pixel by pixel, and the client's
// resource file on the search chain for icons and pictures.
#pragma once

#include "UGraphics(W).h"

#include "ViewKit.h"

#include <functional>

#include "URez.h"

// An offscreen image cleared to one colour.
class StImage {
public:
    StImage(Int32 inWidth, Int32 inHeight, const SColor& inBack = color_White)
        : mImage(UGraphics::NewCompatibleImage(inWidth, inHeight)), mWidth(inWidth), mHeight(inHeight)
    {
        UGraphics::SetInkColor(mImage, inBack);
        UGraphics::FillRect(mImage, SRect(0, 0, inWidth, inHeight));
        UGraphics::Reset(mImage);
    }
    ~StImage() { UGraphics::DisposeImage(mImage); }
    StImage(const StImage&) = delete;
    StImage& operator=(const StImage&) = delete;

    operator TImageObj*() const { return mImage; }
    COLORREF Pixel(Int32 x, Int32 y) const { return ::GetPixel(_ImageToDC(mImage), x, y) & 0xFFFFFF; }

    // The number of pixels that differ from the other image's.
    int Differences(const StImage& inOther) const
    {
        int n = 0;
        for (Int32 y = 0; y < mHeight; y++)
            for (Int32 x = 0; x < mWidth; x++)
                n += Pixel(x, y) != inOther.Pixel(x, y);
        return n;
    }

private:
    TImageObj* mImage;
    Int32 mWidth, mHeight;
};

inline COLORREF ToRGB(const SColor& c)
{
    return RGB(c.red >> 8, c.green >> 8, c.blue >> 8);
}

// The client's own resource file, holding the icons and pictures the views show by number.
inline void UseClientResources()
{
    if (!URez::SearchChain('ICON', 128))
        URez::AddProgramFileToSearchChain(reinterpret_cast<const Uint8*>("\x11" "Data//quorvel.dat"));
}
