// Shared by the graphics tests: an offscreen image to draw into, read back pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include "RaisedBy.h"
#include "UGraphics.h"
#include "UGraphics(W).h"
#include "UError.h"

#include <vector>

// Gives each test its own white image of 128 by 48 pixels: SetUpTestSuite starts UGraphics once,
// SetUp makes mImage and TearDown frees it. Drawing goes through UGraphics, while the checks read
// pixels straight from the image's device context. Colours are compared as COLORREF, so ToRGB
// keeps just the high byte of a 16-bit channel.
inline COLORREF ToRGB(const SColor& c)
{
    return RGB(c.red >> 8, c.green >> 8, c.blue >> 8);
}

class ImageTest : public testing::Test {
protected:
    static constexpr Int32 kWidth = 128;
    static constexpr Int32 kHeight = 48;

    static void SetUpTestSuite() { UGraphics::Init(); }

    void SetUp() override
    {
        mImage = UGraphics::NewCompatibleImage(kWidth, kHeight);
        Clear(color_White);
    }

    void TearDown() override
    {
        // The procedure's pointer may lead to a member or local of this test, so it must not stay
        // set for the next one.
        UGraphics::SetPictureErrorProc(nullptr, nullptr);
        UGraphics::DisposeImage(mImage);
    }

    // The fill obeys the current ink mode, clip and origin, and its colour stays set as the ink.
    void Clear(const SColor& inColor)
    {
        UGraphics::SetInkColor(mImage, inColor);
        UGraphics::FillRect(mImage, SRect(0, 0, kWidth, kHeight));
    }

    HDC DC() const { return _ImageToDC(mImage); }

    // In drawing coordinates, as everything else.
    COLORREF Pixel(Int32 x, Int32 y) const { return ::GetPixel(DC(), x, y) & 0xFFFFFF; }

    // The smallest rectangle holding every pixel that differs from the background.
    SRect InkBox(COLORREF inBackground = RGB(255, 255, 255)) const
    {
        SRect box;
        for (Int32 y = 0; y < kHeight; y++)
            for (Int32 x = 0; x < kWidth; x++)
                if (Pixel(x, y) != inBackground)
                    box |= SRect(x, y, x + 1, y + 1);
        return box;
    }

    std::vector<COLORREF> Snapshot() const
    {
        std::vector<COLORREF> pixels;
        for (Int32 y = 0; y < kHeight; y++)
            for (Int32 x = 0; x < kWidth; x++)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }

    Uint32 CountPixels(COLORREF inColor) const
    {
        Uint32 n = 0;
        for (Int32 y = 0; y < kHeight; y++)
            for (Int32 x = 0; x < kWidth; x++)
                n += Pixel(x, y) == inColor;
        return n;
    }

    TImageObj* mImage = nullptr;
};
