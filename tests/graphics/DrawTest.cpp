// Primitives drawn into an offscreen image and read back: fills, frames, lines, pixels,
// regions, ink modes, origin and clip.
#include "GraphicsFixture.h"
#include "URegion.h"

// Draws shapes through UGraphics into the fixture's image and reads the pixels back through GDI. A
// typical test sets ink and pen with Ink, draws, then checks an exact area with ExpectArea, the
// extent with InkBox or an amount with CountPixels. Ink colour, pen size, ink mode, origin and
// clip stay on the image between calls. Clear is itself a fill that leaves its colour as the ink,
// so Ink has to be called again after it.
class DrawTest : public ImageTest {
protected:
    void Ink(const SColor& inColor, Uint32 inPenSize = 1)
    {
        UGraphics::SetInkColor(mImage, inColor);
        UGraphics::SetPenSize(mImage, inPenSize);
    }

    // Which of the rectangle's pixels hold the colour, compared with the expected area.
    void ExpectArea(const SRect& inArea, COLORREF inColor, const char* inWhat)
    {
        // A pixel is wrong if it is coloured outside the area or not coloured inside it. The first
        // wrong one ends the scan, so a bad shape gives one failure.
        for (Int32 y = 0; y < kHeight; y++)
            for (Int32 x = 0; x < kWidth; x++)
                if ((Pixel(x, y) == inColor) != inArea.IsPointWithin(SPoint(x, y))) {
                    // For a stray pixel the box is all that differs from white. For a missing one
                    // the pixel's own value counts as background, so the box shows what was drawn
                    // around it.
                    SRect box = InkBox(Pixel(x, y) == inColor ? RGB(255, 255, 255) : Pixel(x, y));
                    ADD_FAILURE() << inWhat << ": pixel " << x << "," << y << " is " << std::hex << Pixel(x, y)
                                  << std::dec << "; drawn (" << box.left << "," << box.top << ","
                                  << box.right << "," << box.bottom << ")";
                    return;
                }
    }
};

TEST_F(DrawTest, FillCoversTheRectangleWithoutRightAndBottomEdges)
{
    Ink(color_Red);
    UGraphics::FillRect(mImage, SRect(3, 4, 10, 12));
    ExpectArea(SRect(3, 4, 10, 12), RGB(255, 0, 0), "fill");

    UGraphics::FillRect(mImage, SRect(20, 20, 20, 30));     // empty
    EXPECT_EQ(CountPixels(RGB(255, 0, 0)), 7u * 8u);
}

TEST_F(DrawTest, FrameIsPenSizeThickInsideTheRectangle)
{
    // Pen size 0 is expected to frame like pen size 1, unlike DrawLine, which draws nothing with
    // it unless told to stroke.
    struct { Uint32 pen; SRect r; Int32 band; } rows[] = {
        {1, SRect(10, 10, 20, 18), 1},
        {0, SRect(10, 10, 20, 18), 1},
        {2, SRect(10, 10, 20, 18), 2},
        {3, SRect(10, 10, 20, 18), 3},
        {4, SRect(10, 10, 14, 20), 4},      // as wide as the pen: filled
    };
    const COLORREF blue = RGB(0, 0, 255);
    for (auto& row : rows) {
        Clear(color_White);
        Ink(color_Blue, row.pen);
        UGraphics::FrameRect(mImage, row.r);
        EXPECT_EQ(InkBox(), row.r) << "pen " << row.pen;

        // bands of the pen's thickness across the middle of each side, then the inside
        const SRect& r = row.r;
        Int32 midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
        for (Int32 i = 0; i < row.band; i++) {
            EXPECT_EQ(Pixel(r.left + i, midY), blue) << "pen " << row.pen << " left band " << i;
            EXPECT_EQ(Pixel(r.right - 1 - i, midY), blue) << "pen " << row.pen << " right band " << i;
            EXPECT_EQ(Pixel(midX, r.top + i), blue) << "pen " << row.pen << " top band " << i;
            EXPECT_EQ(Pixel(midX, r.bottom - 1 - i), blue) << "pen " << row.pen << " bottom band " << i;
        }
        // wider pens round the frame's outer corners, as solid pens join round
        if (row.band < 3 && row.band * 2 < r.GetWidth() && row.band * 2 < r.GetHeight()) {
            // The frame's area is the rectangle less its inside: with pen 2, 10 x 8 - 6 x 4 = 56
            // pixels. A pixel too many or too few between the probes above shows up here.
            SRect inside = r;
            inside.Inset(row.band, row.band);
            EXPECT_EQ(CountPixels(blue), Uint32(r.GetWidth() * r.GetHeight() - inside.GetWidth() * inside.GetHeight()))
                << "pen " << row.pen;
        }
    }
}

TEST_F(DrawTest, ThinLinesLeaveOutTheirEndPoint)
{
    Ink(color_Black, 1);
    // The line covers x 2 to 9. Without x 10, another line can start there and not paint the joint
    // twice.
    UGraphics::DrawLine(mImage, SLine(2, 5, 10, 5));
    ExpectArea(SRect(2, 5, 10, 6), RGB(0, 0, 0), "horizontal line");

    Clear(color_White);
    Ink(color_Black, 0);
    UGraphics::DrawLine(mImage, SLine(2, 5, 10, 5));
    EXPECT_EQ(InkBox(), kZeroRect) << "pen size 0 draws nothing";
    UGraphics::DrawLine(mImage, SLine(2, 5, 10, 5), 0x01);
    ExpectArea(SRect(2, 5, 10, 6), RGB(0, 0, 0), "stroked with pen size 0");
}

TEST_F(DrawTest, ThickLinesAreFilledPolygons)
{
    Ink(color_Black, 3);
    // GetLinePoly gives x 9 and 12 for this line. The fill leaves out its right and bottom edges,
    // so columns 9 to 11 and rows 5 to 19 are black.
    UGraphics::DrawLine(mImage, SLine(10, 5, 10, 20));
    ExpectArea(SRect(9, 5, 12, 20), RGB(0, 0, 0), "vertical 3-pixel line");

    Clear(color_White);
    Ink(color_Black, 3);
    UGraphics::DrawLine(mImage, SLine(5, 10, 30, 10));
    ExpectArea(SRect(5, 9, 30, 12), RGB(0, 0, 0), "horizontal 3-pixel line");

    Clear(color_White);
    Ink(color_Black, 4);
    UGraphics::DrawLine(mImage, SLine(5, 5, 30, 30));
    // Both ends are skipped because their exact pixels depend on how the slanted polygon is
    // rounded.
    for (Int32 i = 6; i < 29; i++)
        EXPECT_EQ(Pixel(i, i), RGB(0, 0, 0)) << "diagonal at " << i;
    EXPECT_EQ(Pixel(30, 5), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(5, 30), RGB(255, 255, 255));
}

TEST_F(DrawTest, InkModesCombineWithTheDestination)
{
    // The channels are chosen to tell the modes apart. For red, 0xF0 under ink 0x3C gives 0x30 for
    // and, 0xFC for or, 0xCC for exclusive or.
    const SColor back(0xF0F0, 0x0F0F, 0xAAAA), ink(0x3C3C, 0x3C3C, 0x5555);
    struct { Uint32 mode; COLORREF result; } rows[] = {
        {inkMode_Copy, RGB(0x3C, 0x3C, 0x55)},
        {inkMode_Mask, RGB(0x30, 0x0C, 0x00)},
        {inkMode_Merge, RGB(0xFC, 0x3F, 0xFF)},
        {inkMode_Invert, RGB(0xCC, 0x33, 0xFF)},
        {11, RGB(0x30, 0x0C, 0x00)},
        {13, RGB(0xCC, 0x33, 0xFF)},
        {4, RGB(0x3C, 0x3C, 0x55)},
    };
    for (auto& row : rows) {
        // Clear fills in the current ink mode, so it relies on the return to inkMode_Copy in the
        // round before.
        Clear(back);
        Ink(ink, 1);
        UGraphics::SetInkMode(mImage, row.mode);
        UGraphics::FillRect(mImage, SRect(0, 0, 10, 10));
        UGraphics::DrawLine(mImage, SLine(0, 20, 10, 20));
        // Pen 3 checks the mode for thick drawing too. The shapes do not overlap, as a second
        // exclusive or would bring the background back.
        Ink(ink, 3);
        UGraphics::DrawLine(mImage, SLine(0, 30, 10, 30));
        UGraphics::FrameRect(mImage, SRect(20, 0, 30, 10));
        UGraphics::SetInkMode(mImage, inkMode_Copy);
        EXPECT_EQ(Pixel(5, 5), row.result) << "fill, mode " << row.mode;
        EXPECT_EQ(Pixel(5, 20), row.result) << "line, mode " << row.mode;
        EXPECT_EQ(Pixel(5, 30), row.result) << "thick line, mode " << row.mode;
        EXPECT_EQ(Pixel(20, 5), row.result) << "frame, mode " << row.mode;
        EXPECT_EQ(Pixel(15, 15), ToRGB(back)) << "outside, mode " << row.mode;
    }
}

TEST_F(DrawTest, InvertingTwiceRestoresThePixels)
{
    Ink(color_Orange);
    // The orange block ends at x = 32 and every shape below crosses that edge, so both orange and
    // white pixels are inverted.
    UGraphics::FillRect(mImage, SRect(0, 0, 32, 48));
    UGraphics::SetInkMode(mImage, inkMode_Invert);
    Ink(color_Slate, 1);
    // Exclusive or with the same ink undoes itself, but only if both passes touch exactly the same
    // pixels. Overlaps between the shapes cancel as well.
    for (int pass = 0; pass < 2; pass++) {
        UGraphics::FillRect(mImage, SRect(16, 8, 48, 20));
        UGraphics::FrameRect(mImage, SRect(10, 25, 50, 40));
        UGraphics::DrawLine(mImage, SLine(2, 44, 60, 30));
    }
    ExpectArea(SRect(0, 0, 32, 48), ToRGB(color_Orange), "after two inverted passes");
}

TEST_F(DrawTest, PixelsIgnoreTheInk)
{
    Ink(color_Red);
    UGraphics::SetInkMode(mImage, inkMode_Invert);
    UGraphics::SetPixel(mImage, SPoint(7, 9), color_Green);
    UGraphics::SetPixel(mImage, SPoint(8, 9), SColor(0x12FF, 0x3400, 0x56AB));
    EXPECT_EQ(Pixel(7, 9), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(8, 9), RGB(0x12, 0x34, 0x56));      // the high byte of each channel
    EXPECT_EQ(CountPixels(RGB(255, 255, 255)), Uint32(kWidth * kHeight - 2));
}

TEST_F(DrawTest, InkColourReadsBackWidened)
{
    // The image keeps eight bits a channel, and reading widens the byte by repeating it: 0x12FF is
    // kept as 0x12 and comes back as 0x1212.
    UGraphics::SetInkColor(mImage, SColor(0x12FF, 0x3400, 0xFFFF));
    SColor c;
    UGraphics::GetInkColor(mImage, c);
    EXPECT_EQ(c, SColor(0x1212, 0x3434, 0xFFFF));

    UGraphics::Reset(mImage);
    UGraphics::GetInkColor(mImage, c);
    EXPECT_EQ(c, color_Black);
    UGraphics::FillRect(mImage, SRect(0, 0, 2, 2));
    EXPECT_EQ(Pixel(1, 1), RGB(0, 0, 0));
}

TEST_F(DrawTest, RegionsAreFramedOrPainted)
{
    TRegionObj* rgn = URegion::New();
    URegion::SetRect(rgn, SRect(10, 10, 20, 20));
    URegion::AddRect(rgn, SRect(20, 15, 30, 20));
    Ink(color_Blue, 1);

    // Neither flags of 0 nor a null region draws or raises; a null region is thus allowed here,
    // unlike in SetClip.
    UGraphics::DrawRegion(mImage, rgn, 0);
    UGraphics::DrawRegion(mImage, nullptr, 3);
    EXPECT_EQ(InkBox(), kZeroRect);

    UGraphics::DrawRegion(mImage, rgn, 1);
    EXPECT_EQ(InkBox(), SRect(10, 10, 30, 20));
    EXPECT_EQ(Pixel(15, 12), RGB(255, 255, 255)) << "a frame leaves the inside";

    Clear(color_White);
    Ink(color_Blue, 1);
    UGraphics::DrawRegion(mImage, rgn, 3);
    EXPECT_EQ(CountPixels(RGB(0, 0, 255)), 100u + 50u);
    URegion::Dispose(rgn);
}

TEST_F(DrawTest, OriginMovesDrawingAndTheClipWithIt)
{
    TRegionObj* clip = URegion::New();
    URegion::SetRect(clip, SRect(0, 0, 10, 10));
    UGraphics::SetClip(mImage, clip);

    UGraphics::SetOrigin(mImage, SPoint(20, 5));
    SPoint origin;
    UGraphics::GetOrigin(mImage, origin);
    EXPECT_EQ(origin, SPoint(20, 5));

    // the clip still covers drawing coordinates (0,0)-(10,10)
    Ink(color_Red);
    // On the surface this is 0 to 64 by 0 to 48. It reaches past the clip on each side, so only
    // the clip shapes the result.
    UGraphics::FillRect(mImage, SRect(-20, -5, 44, 43));

    TRegionObj* out = URegion::New();
    SRect bounds;
    UGraphics::GetClip(mImage, out);
    URegion::GetBounds(out, bounds);
    EXPECT_EQ(bounds, SRect(0, 0, 10, 10));
    UGraphics::AddOrigin(mImage, 3, 4);
    UGraphics::GetClip(mImage, out);
    URegion::GetBounds(out, bounds);
    EXPECT_EQ(bounds, SRect(0, 0, 10, 10));

    UGraphics::SetOrigin(mImage, SPoint(0, 0));
    ExpectArea(SRect(20, 5, 30, 15), RGB(255, 0, 0), "clip after a new origin");
    URegion::Dispose(out);
    URegion::Dispose(clip);
}

TEST_F(DrawTest, WideOpenRegionMeansNoClip)
{
    TRegionObj* rgn = URegion::New();
    // With no clip set, GetClip fills the region with this widest rectangle. Handing it back to
    // SetClip takes the clip off, so a saved clip can be restored without a special case.
    UGraphics::GetClip(mImage, rgn);
    SRect bounds;
    URegion::GetBounds(rgn, bounds);
    EXPECT_EQ(bounds, SRect(-32768, -32768, 32767, 32767));

    UGraphics::IntersectClip(mImage, SRect(0, 0, 5, 5));
    UGraphics::SetClip(mImage, rgn);
    Ink(color_Red);
    UGraphics::FillRect(mImage, SRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(CountPixels(RGB(255, 0, 0)), Uint32(kWidth * kHeight));
    URegion::Dispose(rgn);
}

TEST_F(DrawTest, IntersectAndMoveTheClip)
{
    Ink(color_Red);
    UGraphics::IntersectClip(mImage, SRect(0, 0, 30, 30));
    UGraphics::IntersectClip(mImage, SRect(10, 10, 50, 50));
    UGraphics::FillRect(mImage, SRect(0, 0, kWidth, kHeight));
    ExpectArea(SRect(10, 10, 30, 30), RGB(255, 0, 0), "two narrowed clips");

    // region and rectangle replace the old clip
    Clear(color_White);
    TRegionObj* rgn = URegion::New();
    URegion::SetRect(rgn, SRect(40, 0, 60, 20));
    // The region and rectangle meet in (45, 5)-(60, 20). Had the old clip of 10 to 30 still
    // counted, nothing would be left. MoveClip then shifts the result down by 10.
    UGraphics::IntersectClip(mImage, rgn, SRect(45, 5, 100, 100));
    UGraphics::MoveClip(mImage, 0, 10);
    Ink(color_Red);
    UGraphics::FillRect(mImage, SRect(0, 0, kWidth, kHeight));
    ExpectArea(SRect(45, 15, 60, 30), RGB(255, 0, 0), "region and rectangle, moved");
    URegion::Dispose(rgn);
}

TEST_F(DrawTest, NullSurfaceOrRegionIsABadArgument)
{
    TRegionObj* rgn = URegion::New();
    EXPECT_EQ(RaisedBy([&] { UGraphics::FillRect(nullptr, SRect(0, 0, 1, 1)); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UGraphics::SetClip(mImage, nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UGraphics::GetClip(nullptr, rgn); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UGraphics::IntersectClip(mImage, nullptr, SRect(0, 0, 1, 1)); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UGraphics::LockImage(nullptr); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UGraphics::UnlockImage(nullptr); }), kErrBadArgument);
    URegion::Dispose(rgn);
    UGraphics::DisposeImage(nullptr);
    UGraphics::DisposeImage(UGraphics::GetDummyImage());       // not ours to free: left alone
    EXPECT_GT(UGraphics::GetFontLineHeight(UGraphics::GetDummyImage()), 0u);
}

TEST_F(DrawTest, WindowSurfaceWrapsAContextItDoesNotOwn)
{
    HDC dc = ::CreateCompatibleDC(DC());
    // A new memory context holds a one-pixel monochrome bitmap, so the colour format is taken from
    // the fixture's context instead.
    HBITMAP bits = ::CreateCompatibleBitmap(DC(), 8, 8);
    // The old bitmap is kept to be selected back at the end: GDI does not delete a bitmap while a
    // context holds it.
    HGDIOBJ oldBits = ::SelectObject(dc, bits);

    TImageObj* surface = _NewDCImage(dc, 8, 8);
    SColor ink;
    UGraphics::GetInkColor(surface, ink);
    EXPECT_EQ(ink, color_Black);
    UGraphics::FillRect(surface, SRect(0, 0, 4, 4));           // starts with a black brush
    UGraphics::SetInkColor(surface, color_Red);
    UGraphics::SetPenSize(surface, 2);
    UGraphics::FillRect(surface, SRect(4, 4, 8, 8));
    _DisposeDCImage(surface);
    _DisposeDCImage(nullptr);

    EXPECT_EQ(::GetPixel(dc, 1, 1) & 0xFFFFFF, RGB(0, 0, 0));
    EXPECT_EQ(::GetPixel(dc, 5, 5) & 0xFFFFFF, RGB(255, 0, 0));
    EXPECT_TRUE(::PatBlt(dc, 0, 0, 8, 8, WHITENESS)) << "the context stays usable";
    ::SelectObject(dc, oldBits);
    ::DeleteObject(bits);
    ::DeleteDC(dc);
}
