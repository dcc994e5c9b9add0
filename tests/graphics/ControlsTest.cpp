// Boxes and standard controls drawn into offscreen images and read back: what the framework
// draws itself pixel by pixel, the system's frame controls by their place; and the geometry of
// scroll bars, progress bars and icon buttons.
#include "GraphicsFixture.h"
#include "PixmapBlock.h"
#include "UControls.h"
#include "UPixmap.h"
#include "UUserInterface.h"

// Controls are drawn into the fixture's image and judged by single pixels, by the box that a
// colour or any ink occupies, or by comparing whole snapshots; the geometry functions are checked
// by the rectangles and values they return. Tables of rows hold inputs beside expected results.
// Expected system colours are read from the running system through Sys, so the checks follow its
// colour scheme. Rectangles leave out their right and bottom edges: one from 10 to 30 has its last
// pixel at 29. Drawings pile up on one image, so a test clears it wherever earlier pixels could be
// taken for new ones.
static COLORREF Sys(int inIndex) { return ::GetSysColor(inIndex) & 0xFFFFFF; }

class ControlsTest : public ImageTest {
protected:
    // The box of pixels of one colour inside a rectangle.
    SRect ColorBox(COLORREF inColor, const SRect& inWithin) const
    {
        // Starts empty and grows by one-pixel rectangles, so it stays empty if the colour is
        // absent. Pixels at (12, 12) and (61, 21) alone give (12, 12, 62, 22).
        SRect box;
        for (Int32 y = inWithin.top; y < inWithin.bottom; y++)
            for (Int32 x = inWithin.left; x < inWithin.right; x++)
                if (Pixel(x, y) == inColor)
                    box |= SRect(x, y, x + 1, y + 1);
        return box;
    }
    bool Differs(const std::vector<COLORREF>& inBefore) const
    {
        return Snapshot() != inBefore;
    }
};

// --- system colours

TEST_F(ControlsTest, SystemColoursByTheFrameworksIds)
{
    SColor c;
    EXPECT_TRUE(UUserInterface::GetSysColor(sysColor_White, c));
    EXPECT_EQ(c, SColor(0xFFFF, 0xFFFF, 0xFFFF));
    EXPECT_TRUE(UUserInterface::GetSysColor(sysColor_ButtonShadow, c));
    EXPECT_EQ(ToRGB(c), Sys(COLOR_3DSHADOW));
    // A byte of 0x80 becomes 0x8080, which fills the 16-bit channel evenly; a plain shift by 8
    // would fail here.
    EXPECT_EQ(c.red % 257, 0) << "channels are the system's bytes times 257";
    EXPECT_TRUE(UUserInterface::GetSysColor(7, c));
    EXPECT_EQ(ToRGB(c), Sys(COLOR_BTNTEXT));
    for (Uint32 unknown : {0u, 10u, 0xFFFFFFFFu}) {
        // A colour unlike the default, so the check below proves that a failed call resets the
        // output and does not just leave it.
        c = SColor(1, 2, 3);
        EXPECT_FALSE(UUserInterface::GetSysColor(unknown, c)) << unknown;
        EXPECT_EQ(c, SColor()) << unknown;
    }

    SColor back, text;
    UUserInterface::GetHighlightColor(&back, &text);
    EXPECT_EQ(ToRGB(back), Sys(COLOR_HIGHLIGHT));
    EXPECT_EQ(ToRGB(text), Sys(COLOR_HIGHLIGHTTEXT));
    // Both outputs are optional; the call just has to return.
    UUserInterface::GetHighlightColor(nullptr, nullptr);
}

// --- boxes

TEST_F(ControlsTest, SunkenAndRaisedEdgesLeaveTheirCornersAlone)
{
    const SRect r(10, 10, 30, 20);
    Clear(color_Gray);
    // Without a colour just the edges are drawn, so the gray ground must show inside.
    UUserInterface::DrawSunkenBox(mImage, r, nullptr);
    const COLORREF gray = ToRGB(color_Gray);
    EXPECT_EQ(Pixel(10, 10), Sys(COLOR_3DSHADOW));
    // Each shadow line stops one pixel short of its far end: the top one at x = 28, the left one
    // at y = 18. The highlight lines start one pixel in, at x = 11 and y = 11. So neither colour
    // claims the bottom left and top right corners.
    EXPECT_EQ(Pixel(28, 10), Sys(COLOR_3DSHADOW));
    EXPECT_EQ(Pixel(10, 18), Sys(COLOR_3DSHADOW));
    EXPECT_EQ(Pixel(11, 19), Sys(COLOR_3DHILIGHT));
    EXPECT_EQ(Pixel(29, 11), Sys(COLOR_3DHILIGHT));
    EXPECT_EQ(Pixel(10, 19), gray) << "corner";
    EXPECT_EQ(Pixel(29, 10), gray) << "corner";
    EXPECT_EQ(Pixel(20, 15), gray) << "not filled";

    Clear(color_Gray);
    UUserInterface::DrawRaisedBox(mImage, r, nullptr);
    // The same lines with the two colours exchanged.
    EXPECT_EQ(Pixel(10, 10), Sys(COLOR_3DHILIGHT));
    EXPECT_EQ(Pixel(29, 11), Sys(COLOR_3DSHADOW));
}

// A colour in bytes with the edge shades expected for it: each channel 51 lower for dark and 51
// higher for light, held within 0 to 255. So 100 gives 49 and 151, 50 gives 0 and 101, and 205
// gives 154 and 255.
struct ShadeRow {
    Uint8 r, g, b;
    COLORREF dark, light;
};

TEST_F(ControlsTest, ColouredBoxesAreShadedAndFilled)
{
    const ShadeRow rows[] = {
        {100, 150, 200, RGB(49, 99, 149), RGB(151, 201, 251)},
        {50, 51, 205, RGB(0, 0, 154), RGB(101, 102, 255)},
        {0, 255, 204, RGB(0, 204, 153), RGB(51, 255, 255)},
    };
    const SRect r(10, 10, 30, 20);
    for (const ShadeRow& row : rows) {
        // Times 257 turns a byte into the same level in 16 bits: 100 becomes 25700, or 0x6464.
        const SColor color(row.r * 257, row.g * 257, row.b * 257);
        for (bool sunken : {true, false}) {
            Clear(color_White);
            if (sunken)
                UUserInterface::DrawSunkenBox(mImage, r, &color);
            else
                UUserInterface::DrawRaisedBox(mImage, r, &color);
            // Sunken has the dark shade at the top left, raised has it at the bottom right.
            COLORREF topLeft = sunken ? row.dark : row.light, bottomRight = sunken ? row.light : row.dark;
            EXPECT_EQ(Pixel(10, 12), topLeft) << int(row.r) << " sunken " << sunken;
            EXPECT_EQ(Pixel(12, 10), topLeft);
            EXPECT_EQ(Pixel(12, 19), bottomRight);
            EXPECT_EQ(Pixel(29, 12), bottomRight);
            EXPECT_EQ(Pixel(10, 19), RGB(row.r, row.g, row.b)) << "corner in the colour itself";
            EXPECT_EQ(Pixel(29, 10), RGB(row.r, row.g, row.b));
            // The box is 20 x 10; without its one-pixel frame 18 x 8 = 144 pixels remain, and the
            // two free corners make it 146.
            EXPECT_EQ(CountPixels(RGB(row.r, row.g, row.b)), Uint32(18 * 8 + 2)) << "inside filled";
            // Nothing may be drawn outside the rectangle, and the fill leaves no white along its
            // border.
            EXPECT_EQ(InkBox(), r);
        }
    }
}

// Pixels along the left edge, from the outside in: which ring holds what.
struct StandardBoxRow {
    // The focus ring needs focusable and focused set and inactive clear. A focusable box without
    // the ring still keeps its outermost pixel free, so its frame does not move when the focus
    // comes. A box that is not focusable ignores focused and starts its frame at the very edge.
    bool focusable, focused, inactive;
    COLORREF ring[4];       // at left + 0 .. 3 on the middle row
};

TEST_F(ControlsTest, StandardBoxRingsFromTheOutsideIn)
{
    const COLORREF white = RGB(255, 255, 255), fill = RGB(255, 255, 0);
    const COLORREF caption = Sys(COLOR_ACTIVECAPTION), shadow = Sys(COLOR_3DSHADOW), dark = Sys(COLOR_3DDKSHADOW);
    // With the ring, the caption colour takes two pixels: the free outer one and the one that
    // otherwise holds the shadow. The dark line and the fill stay where they are in the three
    // focusable rows; in the last row both lie one pixel further out.
    const StandardBoxRow rows[] = {
        {true, true, false, {caption, caption, dark, fill}},
        {true, true, true, {white, shadow, dark, fill}},
        {true, false, false, {white, shadow, dark, fill}},
        {false, true, false, {shadow, dark, fill, fill}},
    };
    const SColor yellow(0xFFFF, 0xFFFF, 0);
    for (const StandardBoxRow& row : rows) {
        Clear(color_White);
        // The call takes inactive before focusable and focused, unlike the order of the row's
        // fields.
        UUserInterface::DrawStandardBox(mImage, SRect(10, 10, 40, 30), &yellow, row.inactive, row.focusable,
                                        row.focused);
        for (Int32 i = 0; i < 4; i++)
            EXPECT_EQ(Pixel(10 + i, 20), row.ring[i])
                << "focusable " << row.focusable << ", focused " << row.focused << ", inactive " << row.inactive
                << ": ring " << i;
    }
    // the focus ring's outer corners stay free
    Clear(color_White);
    UUserInterface::DrawStandardBox(mImage, SRect(10, 10, 40, 30), nullptr, false, true, true);
    EXPECT_EQ(Pixel(10, 10), white);
    EXPECT_EQ(Pixel(39, 29), white);
    // The ring's top line begins one pixel in from the corner.
    EXPECT_EQ(Pixel(11, 10), caption);
    EXPECT_EQ(Pixel(20, 20), white) << "no fill colour, no fill";
}

TEST_F(ControlsTest, EtchedBoxOpensItsTopLineForATitleOnlyWhenWideEnough)
{
    static const char kTitle[] = "Group";
    const SRect narrow(10, 4, 64, 40);
    // The untitled frame is the reference; the titled one must match it in every pixel, so the
    // image is cleared between the two.
    UUserInterface::DrawEtchedBox(mImage, narrow, nullptr, 0);
    std::vector<COLORREF> untitled = Snapshot();
    Clear(color_White);
    UUserInterface::DrawEtchedBox(mImage, narrow, kTitle, 5);
    EXPECT_FALSE(Differs(untitled)) << "54 pixels wide: the untitled frame";
    EXPECT_EQ(Pixel(10, 4), Sys(COLOR_3DSHADOW));
    // The highlight runs one pixel to the right of and below the shadow, which makes the line look
    // engraved.
    EXPECT_EQ(Pixel(11, 5), Sys(COLOR_3DHILIGHT));
    EXPECT_EQ(Pixel(63, 39), Sys(COLOR_3DHILIGHT));

    Clear(color_White);
    const SRect wide(10, 4, 120, 40);
    UUserInterface::DrawEtchedBox(mImage, wide, kTitle, 5);
    TEXTMETRICA tm;
    ::GetTextMetricsA(DC(), &tm);
    // With a title, the top line drops to about the middle of the capitals: an ascent of 13 gives
    // 4 + 6 - 1 = 9. The ascent comes from the image's current font, so the row follows the font
    // in use.
    Int32 y = 4 + tm.tmAscent / 2 - 1;
    EXPECT_EQ(Pixel(15, y), Sys(COLOR_3DSHADOW)) << "the line before the title";
    EXPECT_EQ(Pixel(23, y), RGB(255, 255, 255)) << "the gap under the title's start";
    EXPECT_EQ(Pixel(115, y), Sys(COLOR_3DSHADOW)) << "the line after the title";
    // The search starts at x = 26, to the right of the gap pixel checked above, and covers the
    // height of the ascent.
    EXPECT_FALSE(ColorBox(Sys(COLOR_BTNTEXT), SRect(26, 4, 100, 4 + tm.tmAscent)).IsEmpty()) << "the title";
}

TEST_F(ControlsTest, EmptyRectanglesDrawNothing)
{
    const SColor red(0xFFFF, 0, 0);
    // Two ways to be empty: no width at all, and a bottom that lies above the top.
    for (const SRect& r : {SRect(10, 10, 10, 30), SRect(10, 10, 30, 5)}) {
        UUserInterface::DrawStandardBox(mImage, r, &red, false, true, true);
        UUserInterface::DrawSunkenBox(mImage, r, &red);
        UUserInterface::DrawEtchedBox(mImage, r, "Title", 5);
        UUserInterface::DrawBarBox(mImage, r);
        UProgressBar::Draw(mImage, r, SProgressBarInfo{1, 2, 0});
        UScrollBar::Draw(mImage, r, SScrollBarInfo{0, 10, 1, 10, 0}, 0);
        UButton::Draw(mImage, r, SButtonInfo{"OK", 2, 0, 0});
    }
    // One check at the end suffices, since a mark left by any of the calls would still be there.
    EXPECT_TRUE(InkBox().IsEmpty());
}

// --- progress bars

struct ProgressRow {
    Uint32 width, val, max, length;
};

TEST_F(ControlsTest, ProgressBarLengthAlsoForFileSizes)
{
    // The length is width x val / max rounded down, held to the width when val exceeds max, and 0
    // when max is 0. 100 x 3000000000 / 4000000000 gives 75, but the product needs more than 32
    // bits. The last row falls short of 1000 by a fraction and must give 999, as a bar is full
    // when val reaches max and not before.
    const ProgressRow rows[] = {
        {100, 50, 100, 50},
        {100, 100, 100, 100},
        {100, 250, 100, 100},
        {100, 0, 0, 0},
        {100, 0, 100, 0},
        {100, 99, 100, 99},
        {100, 3000000000u, 4000000000u, 75},     // width x val overflows 32 bits
        {1000, 4294967294u, 4294967295u, 999},
    };
    for (const ProgressRow& row : rows)
        EXPECT_EQ(UProgressBar::GetBarLength(row.width, SProgressBarInfo{row.val, row.max, 0}), row.length)
            << row.val << " of " << row.max;
}

TEST_F(ControlsTest, ProgressBarDrawsItsEdgeAndFill)
{
    UProgressBar::Draw(mImage, SRect(10, 10, 114, 24), SProgressBarInfo{50, 100, 0});
    // The edge takes two pixels on each side, so the 104 x 14 bar has 100 x 10 inside, from (12,
    // 12). Half of that ends at x = 62, which is the first pixel of the rest.
    EXPECT_EQ(ColorBox(Sys(COLOR_ACTIVECAPTION), SRect(0, 0, kWidth, kHeight)), SRect(12, 12, 62, 22));
    EXPECT_EQ(Pixel(62, 15), Sys(COLOR_3DFACE)) << "the rest in button face";
    EXPECT_EQ(Pixel(111, 15), Sys(COLOR_3DFACE));
    EXPECT_EQ(Pixel(10, 10), Sys(COLOR_3DSHADOW));
    // Unlike the sunken box, the right line here includes the top right corner.
    EXPECT_EQ(Pixel(113, 10), Sys(COLOR_3DHILIGHT)) << "the highlight reaches the top row";
    EXPECT_EQ(Pixel(10, 23), RGB(255, 255, 255)) << "the corner stays";

    Clear(color_White);
    UProgressBar::Draw(mImage, SRect(10, 10, 114, 24), SProgressBarInfo{7, 7, 0});
    // Equal val and max fill the inside to its last column, 111, without touching the edge.
    EXPECT_EQ(ColorBox(Sys(COLOR_ACTIVECAPTION), SRect(0, 0, kWidth, kHeight)), SRect(12, 12, 112, 22));
}

// --- scroll bars

static const Uint32 kAllOnes = 0xFFFFFFFF;

// One bar with its scroll state and the expected outcome. Entry i of parts is part i + 1: start
// arrow, end arrow, the second arrow beside the end, the second arrow beside the start, the area
// before the thumb, the area after it, and the thumb. A part that the bar lacks is an empty
// rectangle.
struct BarRow {
    const char* what;
    SRect bar;
    Uint32 value, max, visible, total;
    // The number of rectangles written, or kAllOnes when the bar has no room for its two arrows.
    Uint32 result;
    SRect parts[7];
};

TEST_F(ControlsTest, ScrollBarPartsShortLongTooShortAndHuge)
{
    // Neighbouring parts share one pixel line. In the short bar the track is 15 to 85, 70 long; 70
    // x 10 / 110 = 6 is raised to the minimum thumb of 16, giving 15 to 31. The long bar's track
    // is 140 long and its thumb 140 x 50 / 150 = 46, at 124 when the value is at its maximum. For
    // file sizes the thumb is 70 / 4 = 17 long, and three quarters of the 53 pixels left to move
    // in is 39, so it starts at 54.
    const BarRow rows[] = {
        {"short bar", SRect(0, 0, 16, 100), 0, 100, 10, 110, 7,
         {SRect(0, 0, 16, 16), SRect(0, 84, 16, 100), SRect(), SRect(), SRect(0, 15, 16, 16),
          SRect(0, 30, 16, 85), SRect(0, 15, 16, 31)}},
        {"long bar", SRect(0, 0, 16, 200), 100, 100, 50, 150, 7,
         {SRect(0, 0, 16, 16), SRect(0, 184, 16, 200), SRect(0, 169, 16, 185), SRect(0, 15, 16, 31),
          SRect(0, 30, 16, 125), SRect(0, 169, 16, 170), SRect(0, 124, 16, 170)}},
        {"no room for a thumb", SRect(0, 0, 16, 60), 5, 10, 1, 10, 7,
         {SRect(0, 0, 16, 16), SRect(0, 44, 16, 60), SRect(), SRect(), SRect(0, 15, 16, 45), SRect(), SRect()}},
        {"too short for arrows", SRect(0, 0, 16, 30), 0, 10, 1, 10, kAllOnes, {}},
        {"inverted", SRect(0, 100, 16, 0), 0, 10, 1, 10, kAllOnes, {}},
        {"file sizes", SRect(0, 0, 16, 100), 3000000000u, 4000000000u, 1000000000u, 4000000000u, 7,
         {SRect(0, 0, 16, 16), SRect(0, 84, 16, 100), SRect(), SRect(), SRect(0, 15, 16, 55),
          SRect(0, 70, 16, 85), SRect(0, 54, 16, 71)}},
        {"everything visible", SRect(0, 0, 16, 100), 0, 0, 10, 10, 7,
         {SRect(0, 0, 16, 16), SRect(0, 84, 16, 100), SRect(), SRect(), SRect(0, 15, 16, 16),
          SRect(0, 84, 16, 85), SRect(0, 15, 16, 85)}},
    };
    for (const BarRow& row : rows) {
        SRect parts[7];
        // Filled with a rectangle that is not empty, so a missing part passes only if the call
        // really wrote an empty one.
        std::fill(parts, parts + 7, SRect(1, 1, 2, 2));
        EXPECT_EQ(UScrollBar::CalcVertRects(row.bar, 16, 16, 16, row.value, row.max, row.visible, row.total, parts, 7),
                  row.result) << row.what;
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(parts[i], row.parts[i]) << row.what << ": part " << i + 1;

        // the same bar lying down
        SRect horiz(row.bar.top, row.bar.left, row.bar.bottom, row.bar.right);
        UScrollBar::CalcHorizRects(horiz, 16, 16, 16, row.value, row.max, row.visible, row.total, parts, 7);
        for (int i = 0; i < 7; i++) {
            const SRect& v = row.parts[i];
            // Lying down, each part must have its x and y exchanged and its number unchanged. The
            // array still holds the upright results, so they must be overwritten.
            EXPECT_EQ(parts[i], v.IsEmpty() ? SRect() : SRect(v.top, v.left, v.bottom, v.right))
                << row.what << ", horizontal: part " << i + 1;
        }
    }
}

TEST_F(ControlsTest, ScrollBarWritesOnlyTheRectanglesAskedFor)
{
    SRect parts[7];
    const SRect untouched(1, 2, 3, 4);
    std::fill(parts, parts + 7, untouched);
    // The last argument is how many rectangles the caller has room for; the result is then that
    // number, not 7.
    EXPECT_EQ(UScrollBar::CalcVertRects(SRect(0, 0, 16, 100), 16, 16, 16, 0, 10, 1, 10, parts, 2), 2u);
    EXPECT_EQ(parts[1], SRect(0, 84, 16, 100));
    EXPECT_EQ(parts[2], untouched);

    // A bar too short for its arrows still empties the three entries asked for, so a caller that
    // ignores the result finds no stale rectangles, and it leaves the fourth alone.
    EXPECT_EQ(UScrollBar::CalcVertRects(SRect(0, 0, 16, 20), 16, 16, 16, 0, 10, 1, 10, parts, 3), kAllOnes);
    EXPECT_EQ(parts[2], SRect());
    EXPECT_EQ(parts[3], untouched);
    // There are seven parts, so asking for 50 gives 7. The array has just seven entries, so
    // writing more would overrun it.
    EXPECT_EQ(UScrollBar::CalcVertRects(SRect(0, 0, 16, 100), 16, 16, 16, 0, 10, 1, 10, parts, 50), 7u);
}

struct PointRow {
    SPoint point;
    Uint32 part;
};

TEST_F(ControlsTest, PointToPartInPartOrder)
{
    const SRect bar(0, 0, 16, 200);
    // 140 x 50 / 150 gives the 46, and value 0 puts the thumb at the start of the track.
    const SScrollBarInfo info{0, 100, 50, 150, 0};     // thumb 46 long at 30
    // Where parts share a pixel the lowest number wins. Point 15 lies in parts 1 and 4 and gives
    // 1; point 30 lies in 4, 5 and 7 and gives 4; point 75 lies in the thumb and in the area after
    // it and gives 6. The first point the thumb gets is therefore 31. The last two points lie just
    // outside the bar: x = 16 is its excluded right edge.
    const PointRow rows[] = {
        {SPoint(8, 0), 1}, {SPoint(8, 15), 1}, {SPoint(8, 16), 4}, {SPoint(8, 199), 2}, {SPoint(8, 170), 3},
        {SPoint(8, 30), 4}, {SPoint(8, 31), 7}, {SPoint(8, 75), 6}, {SPoint(8, 100), 6},
        {SPoint(16, 100), 0}, {SPoint(-1, 8), 0},
    };
    for (const PointRow& row : rows)
        EXPECT_EQ(UScrollBar::PointToPart(bar, info, row.point), row.part) << row.point.h << ", " << row.point.v;

    const SRect noThumb(0, 0, 16, 60);
    // CalcVertRects gives this bar's whole track to part 5, yet a point in it counts as no part.
    // The arrows still answer, as the next check shows.
    EXPECT_EQ(UScrollBar::PointToPart(noThumb, info, SPoint(8, 30)), 0u) << "track of a bar too short for a thumb";
    EXPECT_EQ(UScrollBar::PointToPart(noThumb, info, SPoint(8, 50)), 2u);

    SRect r;
    UScrollBar::GetPartRect(bar, info, 7, r);
    EXPECT_EQ(r, SRect(0, 30, 16, 76));
    for (Uint32 part : {0u, 8u}) {
        // r still holds the thumb when part 0 is asked for, so an unknown part has to clear it.
        UScrollBar::GetPartRect(bar, info, part, r);
        EXPECT_TRUE(r.IsEmpty()) << part;
    }
}

// Where the thumb's start is dragged to, in pixels along the bar, and the value expected for the
// given maximum.
struct ThumbRow {
    Int32 at;
    Uint32 max, value;
};

TEST_F(ControlsTest, ThumbValueFromThePointerAlsoForFileSizes)
{
    // track 30..170 (long bar), thumb at least 16: last thumb start 154
    const SRect bar(0, 0, 16, 200);
    // The thumb's start can move 154 - 30 = 124 pixels, so 92 is 62 pixels in, exactly half.
    // Starts of 10 and 190 lie outside the track and are held to 0 and to the maximum. With a
    // maximum of 4000000000 the product 62 x max no longer fits in 32 bits.
    const ThumbRow rows[] = {
        {10, 100, 0}, {30, 100, 0}, {92, 100, 50}, {154, 100, 100}, {190, 100, 100},
        {92, 4000000000u, 2000000000u}, {154, 4294967295u, 4294967295u},
    };
    for (const ThumbRow& row : rows) {
        SScrollBarInfo info{0, row.max, 1, 4000000000u, 0};
        // The distance from the thumb's start to the pointer when the drag begins: 35 - 30 = 5.
        // GetThumbValue takes it off again, so the thumb does not jump to the pointer.
        Int32 delta = UScrollBar::GetThumbDelta(bar, info, SPoint(8, 35));
        EXPECT_EQ(delta, 5);
        EXPECT_EQ(UScrollBar::GetThumbValue(bar, info, SPoint(8, row.at + delta), delta), row.value)
            << "thumb start " << row.at << ", max " << row.max;
    }

    SScrollBarInfo horiz{0, 100, 1, 100, 0};
    // The direction follows from the bar's shape, here wider than high. The y of 300 is far
    // outside the bar and must not matter.
    EXPECT_EQ(UScrollBar::GetThumbValue(SRect(0, 0, 200, 16), horiz, SPoint(92, 300), 0), 50u) << "along x";
    // A thumb as long as the track leaves no distance to divide by. The check asks for no
    // particular value, just one within the maximum.
    EXPECT_LE(UScrollBar::GetThumbValue(bar, SScrollBarInfo{0, 100, 10, 10, 0}, SPoint(8, 50), 0), 100u)
        << "a thumb filling the track";
}

TEST_F(ControlsTest, ScrollBarTooShortIsOneRaisedFace)
{
    // 30 pixels high, less than the 32 that two arrows need, so the geometry fails and the bar is
    // drawn as one plain face.
    const SRect bar(10, 10, 26, 40);
    UScrollBar::Draw(mImage, bar, SScrollBarInfo{0, 10, 1, 10, 0}, 0);
    EXPECT_EQ(InkBox(), bar);
    // From the left: dark shadow outside, highlight inside it, then the face, and on the far side
    // shadow at x = 24 within the outer line at 25.
    EXPECT_EQ(Pixel(10, 25), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(Pixel(11, 25), Sys(COLOR_3DHILIGHT));
    EXPECT_EQ(Pixel(24, 25), Sys(COLOR_3DSHADOW));
    EXPECT_EQ(Pixel(11, 38), Sys(COLOR_3DFACE)) << "corner in button face";
    EXPECT_EQ(Pixel(18, 25), Sys(COLOR_3DFACE));
}

TEST_F(ControlsTest, ScrollBarDrawsArrowsPagesAndThumb)
{
    const SRect bar(10, 0, 26, 48);            // short: arrows 0..16 and 32..48, track 15..33
    const SScrollBarInfo info{0, 10, 1, 10, 0};
    // a 48-pixel bar has a track too short for a thumb: the page area fills it
    UScrollBar::Draw(mImage, bar, info, 0);
    // The bar starts at x = 10, so the pixel columns below are written as 10 plus the column
    // within the arrow.
    EXPECT_EQ(Pixel(10, 0), Sys(COLOR_3DDKSHADOW));
    // the up arrow's mark: 2 long at the top, 8 long at the bottom, centred in 16 x 16
    EXPECT_EQ(Pixel(10 + 7, 6), Sys(COLOR_3DDKSHADOW));
    // The top row of the mark covers columns 7 and 8, so column 6 is still the arrow's face; the
    // bottom row reaches from 4 to 11.
    EXPECT_EQ(Pixel(10 + 6, 6), Sys(COLOR_3DFACE));
    EXPECT_EQ(Pixel(10 + 4, 9), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(Pixel(10 + 11, 9), Sys(COLOR_3DDKSHADOW));
    // the down arrow's mark upside down
    EXPECT_EQ(Pixel(10 + 4, 32 + 6), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(Pixel(10 + 7, 32 + 9), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(Pixel(10 + 6, 32 + 9), Sys(COLOR_3DFACE));
    // the page area: the pattern in both its colours
    SRect track(11, 16, 25, 32);
    // The track rectangle leaves out the side lines and the rows shared with the arrows, so both
    // colours must come from the pattern itself.
    EXPECT_FALSE(ColorBox(RGB(255, 255, 255), track).IsEmpty());
    EXPECT_FALSE(ColorBox(Sys(COLOR_SCROLLBAR), track).IsEmpty());

    Clear(color_Gray);
    // Without a thumb the area before it fills the track, so pressing that part changes the look
    // of all of it.
    UScrollBar::Draw(mImage, bar, info, scrollPart_PageBefore);
    EXPECT_FALSE(ColorBox(RGB(0, 0, 0), track).IsEmpty()) << "pressed: shadow on black";
    EXPECT_FALSE(ColorBox(Sys(COLOR_3DSHADOW), track).IsEmpty());

    Clear(color_Gray);
    UScrollBar::Draw(mImage, bar, info, scrollPart_StartArrow);
    // The point lies inside the arrow's frame and away from its mark.
    EXPECT_EQ(Pixel(12, 2), Sys(COLOR_3DSHADOW)) << "a pressed arrow is filled with button shadow";
}

TEST_F(ControlsTest, DisabledScrollBarHasNoThumbAndGreyMarks)
{
    const SRect bar(0, 0, 100, 16);        // lying down: thumb 42..58
    // The track is 15 to 85 and the thumb has the minimum of 16, leaving 54 pixels to move in.
    // Value 5 of 10 moves it by 27, to 42.
    const SScrollBarInfo info{5, 10, 1, 10, 0};
    UScrollBar::Draw(mImage, bar, info, 0);
    SRect thumb;
    UScrollBar::GetPartRect(bar, info, scrollPart_Thumb, thumb);
    EXPECT_EQ(thumb, SRect(42, 0, 58, 16));
    // Shows that the enabled bar does have button face at the thumb, so its absence below means
    // something.
    EXPECT_EQ(Pixel(50, 8), Sys(COLOR_3DFACE));

    Clear(color_White);
    UScrollBar::DrawDisabled(mImage, bar, info);
    // Two pixels in on each side, to judge the thumb's inside without its frame. The geometry
    // still reports a thumb here; it is the disabled drawing that leaves it out.
    SRect inThumb(thumb.left + 2, thumb.top + 2, thumb.right - 2, thumb.bottom - 2);
    EXPECT_TRUE(ColorBox(Sys(COLOR_3DFACE), inThumb).IsEmpty()) << "no thumb: the page pattern instead";
    EXPECT_EQ(Pixel(9, 6), Sys(COLOR_3DSHADOW)) << "arrow marks in button shadow";
    EXPECT_TRUE(ColorBox(Sys(COLOR_3DDKSHADOW), SRect(3, 3, 13, 13)).IsEmpty());
}

// --- push buttons and check boxes: the system's frames, the framework's titles and looks

TEST_F(ControlsTest, ButtonLooksByPlace)
{
    // inner stays 4 pixels inside the button, so that frame lines in the text's colour are not
    // taken for the title.
    const SRect r(10, 10, 90, 36), inner(14, 14, 86, 32);
    const COLORREF text = Sys(COLOR_BTNTEXT);
    const SButtonInfo info{"Save", 4, 0, 0};

    UButton::Draw(mImage, r, info);
    EXPECT_EQ(InkBox(), r);
    SRect title = ColorBox(text, inner);
    EXPECT_FALSE(title.IsEmpty());
    // Comparing the sums of the edges avoids halves; a difference of 2 is one pixel off centre,
    // which rounding may cause.
    EXPECT_LE(std::abs((title.left + title.right) - (r.left + r.right)), 2) << "centred";
    std::vector<COLORREF> normal = Snapshot();

    Clear(color_White);
    UButton::DrawFocused(mImage, r, info);
    EXPECT_TRUE(Differs(normal)) << "a focus rectangle";
    EXPECT_EQ(InkBox(), r);

    Clear(color_White);
    UButton::DrawHilited(mImage, r, info);
    SRect moved = title;
    moved.Offset(1, 1);
    // The area is the old title grown by one pixel right and down, so it covers both places. A
    // title that had not moved would still have ink in the first row or column.
    EXPECT_EQ(ColorBox(text, SRect(title.left, title.top, title.right + 1, title.bottom + 1)), moved);

    Clear(color_White);
    UButton::DrawDisabled(mImage, r, info);
    // In a colour scheme where text and shadow are the same colour the shadowed title would count
    // as plain, so that case is let through.
    EXPECT_TRUE(ColorBox(text, inner).IsEmpty() || text == Sys(COLOR_3DSHADOW)) << "no plain title";
    SRect shadowed = ColorBox(Sys(COLOR_3DSHADOW), title);
    EXPECT_FALSE(shadowed.IsEmpty()) << "the title in shadow";
    // The highlight copy lies one pixel right and down of the shadow copy, hence the search in
    // moved.
    EXPECT_FALSE(ColorBox(Sys(COLOR_3DHILIGHT), moved).IsEmpty()) << "and in highlight below right";
}

// "café" in Macintosh Roman, and as the system must be given it.
const char kMacCafe[] = "caf\x8E";
// The same letter is 0x8E in Macintosh Roman and 0xE9 in the Western Windows set, so a title
// passed on unconverted would show a different character.
const char kWindowsCafe[] = "caf\xE9";

struct STitledControl {
    const char* what;
    // A null title draws the control without one. A plain function pointer is enough because the
    // lambdas below capture nothing.
    void (*draw)(TImageObj* inImage, const SRect& inRect, const char* inTitle);
    SRect titleRect;     // where the control puts its title within (10, 10, 120, 36)
    UINT format;
};

TEST_F(ControlsTest, TitlesAreDrawnInTheSystemsCharacterSet)
{
    const SRect r(10, 10, 120, 36);
    const STitledControl controls[] = {
        {"push button",
         [](TImageObj* inImage, const SRect& inRect, const char* inTitle) {
             // The length goes in separately: 4 for the test word, 0 when there is no title.
             UButton::Draw(inImage, inRect, SButtonInfo{inTitle, inTitle ? 4u : 0u, 0, 0});
         },
         r, DT_CENTER | DT_VCENTER},
        {"check box",
         [](TImageObj* inImage, const SRect& inRect, const char* inTitle) {
             UCheckBox::Draw(inImage, inRect, SCheckBoxInfo{checkBoxStyle_Check, 0, inTitle, inTitle ? 4u : 0u, 0, 0});
         },
         SRect(r.left + 19, r.top, r.right, r.bottom), DT_LEFT | DT_VCENTER},
        {"radio button",
         [](TImageObj* inImage, const SRect& inRect, const char* inTitle) {
             UCheckBox::Draw(inImage, inRect, SCheckBoxInfo{checkBoxStyle_Radio, 1, inTitle, inTitle ? 4u : 0u, 0, 0});
         },
         SRect(r.left + 19, r.top, r.right, r.bottom), DT_LEFT | DT_VCENTER},
    };
    for (const STitledControl& c : controls) {
        Clear(color_White);
        // This image must equal the one built below from the untitled control and the system's own
        // text. Comparing them whole checks letters, place and colour at once, without depending
        // on a particular font.
        c.draw(mImage, r, kMacCafe);
        const std::vector<COLORREF> drawn = Snapshot();

        // the same control untitled, and the title drawn by the system from its own letters
        Clear(color_White);
        c.draw(mImage, r, nullptr);
        // The text mode and colour are set for this one call and restored, so the next control is
        // drawn with the image's own settings.
        const int saved = ::SaveDC(DC());
        ::SetBkMode(DC(), TRANSPARENT);
        ::SetTextColor(DC(), ::GetSysColor(COLOR_BTNTEXT));
        // The titles of check boxes and radio buttons start 19 pixels in, after the box; a push
        // button centres its title in the full rectangle.
        RECT rc = {c.titleRect.left, c.titleRect.top, c.titleRect.right, c.titleRect.bottom};
        ::DrawTextA(DC(), kWindowsCafe, 4, &rc, c.format | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
        ::RestoreDC(DC(), saved);
        EXPECT_TRUE(drawn == Snapshot()) << c.what;
    }

    // the box's title stands in a gap of its top line measured in the same letters
    Clear(color_White);
    UUserInterface::DrawEtchedBox(mImage, SRect(10, 4, 120, 44), kMacCafe, 4);
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(DC(), &tm);
    // Measured from the Windows letters: a gap sized by the unconverted byte could come out wider
    // or narrower.
    SIZE size = {};
    ::GetTextExtentPoint32A(DC(), kWindowsCafe, 4, &size);
    const Int32 y = 4 + tm.tmAscent / 2 - 1;
    // For a text 24 wide the gap's last pixel is 10 + 24 + 19 = 53, and the line goes on at 54.
    EXPECT_EQ(Pixel(10 + size.cx + 19, y), RGB(255, 255, 255)) << "the gap's last pixel";
    EXPECT_EQ(Pixel(10 + size.cx + 20, y), Sys(COLOR_3DSHADOW)) << "the line after the title";
}

TEST_F(ControlsTest, DefaultButtonFrameIsTheFrameworks)
{
    const SRect r(10, 10, 90, 36);
    // No title, so no letters can cover the pixels checked in the middle.
    const SButtonInfo info{nullptr, 0, 0, buttonFlag_Default};
    for (bool focused : {false, true}) {
        Clear(color_White);
        if (focused)
            UButton::DrawFocused(mImage, r, info);
        else
            UButton::Draw(mImage, r, info);
        // A dark line runs around the whole button, and the raised button lies one pixel inside it
        // with a dark line of its own at the right and bottom, at x = 88 and y = 34. The left
        // highlight therefore ends at y = 33, and the shadow lies at x = 87 and y = 33.
        EXPECT_EQ(Pixel(10, 10), Sys(COLOR_3DDKSHADOW));
        EXPECT_EQ(Pixel(89, 35), Sys(COLOR_3DDKSHADOW));
        EXPECT_EQ(Pixel(11, 11), Sys(COLOR_3DHILIGHT));
        EXPECT_EQ(Pixel(11, 33), Sys(COLOR_3DHILIGHT));
        EXPECT_EQ(Pixel(11, 34), Sys(COLOR_3DDKSHADOW));
        EXPECT_EQ(Pixel(88, 12), Sys(COLOR_3DDKSHADOW));
        EXPECT_EQ(Pixel(87, 20), Sys(COLOR_3DSHADOW));
        EXPECT_EQ(Pixel(40, 33), Sys(COLOR_3DSHADOW));
        EXPECT_EQ(Pixel(40, 20), Sys(COLOR_3DFACE));
        // The focus line is dotted, so one of two neighbouring pixels may be blank. Comparing with
        // focused also checks that the line is absent on an unfocused button.
        EXPECT_EQ(Pixel(40, 13) != Sys(COLOR_3DFACE) || Pixel(41, 13) != Sys(COLOR_3DFACE), focused)
            << "the dotted focus rectangle 3 inside";
    }
}

TEST_F(ControlsTest, CheckBoxPlacesItsBoxTitleAndFocus)
{
    const SRect r(10, 10, 120, 30);
    // For this rectangle: left 10 + 2 = 12 and top 10 + 20 / 2 - 6 = 14.
    const SRect box(12, 14, 25, 27);       // 13 x 13 at left + 2, top + height / 2 - 6
    const COLORREF text = Sys(COLOR_BTNTEXT);

    UCheckBox::Draw(mImage, r, SCheckBoxInfo{checkBoxStyle_Check, 0, nullptr, 0, 0, 0});
    SRect ink = InkBox();
    EXPECT_FALSE(ink.IsEmpty());
    // Joining the ink with the box leaves the box unchanged just when the ink lies within it, so
    // the system may draw a smaller frame but not a larger one.
    ink |= box;
    EXPECT_EQ(ink, box) << "the frame stays in its 13 x 13 box";
    std::vector<COLORREF> unmarked = Snapshot();

    Clear(color_White);
    UCheckBox::Draw(mImage, r, SCheckBoxInfo{checkBoxStyle_Check, 1, nullptr, 0, 0, 0});
    // The mark's shape is the system's, so the check is merely that the picture changes.
    EXPECT_TRUE(Differs(unmarked)) << "marked";
    Clear(color_White);
    UCheckBox::Draw(mImage, r, SCheckBoxInfo{checkBoxStyle_Radio, 0, nullptr, 0, 0, 0});
    EXPECT_TRUE(Differs(unmarked)) << "a radio button";

    Clear(color_White);
    const SCheckBoxInfo titled{checkBoxStyle_Check, 0, "Sound", 5, 0, 0};
    UCheckBox::Draw(mImage, r, titled);
    // The search starts one pixel to the right of the box, which ends at 25, so text colour in the
    // box cannot count as title.
    SRect title = ColorBox(text, SRect(26, 10, 120, 30));
    EXPECT_GE(title.left, 29) << "from left + 19";
    // The focus rectangle depends on the title's width, so the width is measured in the same image
    // and font.
    Uint32 width = UGraphics::GetTextWidth(mImage, "Sound", 5);

    Clear(color_White);
    UCheckBox::DrawFocused(mImage, r, titled);
    EXPECT_NE(Pixel(27, 20), RGB(255, 255, 255)) << "focus at left + 17";
    // The right edge is excluded, so the last focus pixel is at left + width + 22: for a width of
    // 30 that is 62, and 64 must be blank.
    EXPECT_NE(Pixel(Int32(10 + width + 22), 20), RGB(255, 255, 255)) << "to left + title width + 23";
    EXPECT_EQ(Pixel(Int32(10 + width + 24), 20), RGB(255, 255, 255));

    Clear(color_White);
    UCheckBox::DrawDisabled(mImage, r, titled);
    // Starts one column further right than the shadow search below, as the highlight copy is
    // shifted by one pixel.
    EXPECT_FALSE(ColorBox(Sys(COLOR_3DHILIGHT), SRect(30, 10, 120, 30)).IsEmpty());
    EXPECT_FALSE(ColorBox(Sys(COLOR_3DSHADOW), SRect(29, 10, 120, 30)).IsEmpty());
}

// --- icon buttons

struct IconRectsRow {
    const char* what;
    Uint16 options;
    bool title;
    SRect face, titleRect, icon;     // for a 100 x 80 button at the origin, font height a
};

TEST_F(ControlsTest, IconButtonRectangles)
{
    // Two layers of different size: the 32-pixel icon width expected below is that of the wider
    // one.
    StPixmapHdl pixmap({TestLayer::Solid8(16, 16, Entry(1, 2, 3)), TestLayer::Solid8(32, 24, Entry(1, 2, 3))});
    const Int32 a = Int32(UGraphics::GetFontHeight(mImage));
    const SRect r(0, 0, 100, 80);
    // The title-under face is 44 x 44 and centred in what the title leaves: across, (100 - 44) / 2
    // = 28; down, with a font height of 16, (80 - 16 - 44) / 2 = 10. With the icon at the left the
    // icon ends at 6 + 32 = 38 and the title starts 4 later. With the icon above, both keep 4
    // pixels from the button's edge: at height 16 the icon is 4 to 60 and the title 60 to 76.
    const IconRectsRow rows[] = {
        {"title under", iconButton_TitleUnder, true, SRect(28, (80 - a - 44) / 2, 72, (80 - a - 44) / 2 + 44),
         SRect(0, 80 - a, 100, 80), SRect(28, (80 - a - 44) / 2, 72, (80 - a - 44) / 2 + 44)},
        {"title under, none given", iconButton_TitleUnder, false, SRect(28, 18, 72, 62), SRect(), SRect(28, 18, 72, 62)},
        {"icon left", iconButton_IconLeft, true, r, SRect(42, 0, 100, 80), SRect(6, 4, 38, 76)},
        {"icon above", 0, true, r, SRect(0, 80 - a - 4, 100, 76), SRect(0, 4, 100, 76 - a)},
        {"icon above, no title", 0, false, r, SRect(), SRect(0, 4, 100, 76)},
    };
    for (const IconRectsRow& row : rows) {
        SIconButtonInfo info{pixmap, 0, row.title ? "Files" : nullptr, row.title ? 5u : 0u, 0, row.options};
        SRect face, title, icon;
        UIconButton::CalcRects(mImage, r, info, &face, &title, &icon);
        EXPECT_EQ(face, row.face) << row.what;
        // An absent title may come back as any empty rectangle, so it is reduced to the default
        // one before comparing.
        EXPECT_EQ(title.IsEmpty() ? SRect() : title, row.titleRect) << row.what;
        EXPECT_EQ(icon, row.icon) << row.what;
    }

    SIconButtonInfo small{pixmap, 0, nullptr, 0, 0, iconButton_TitleUnder};
    SRect icon;
    // The outputs are optional; here only the icon is asked for.
    UIconButton::CalcRects(mImage, SRect(0, 0, 30, 20), small, nullptr, nullptr, &icon);
    // The 44 x 44 face is cut down to the button in both directions, so it does not reach outside.
    EXPECT_EQ(icon, SRect(0, 0, 30, 20)) << "a button smaller than 44 x 44";
    for (THdlObj* none : {static_cast<THdlObj*>(nullptr), static_cast<THdlObj*>(pixmap)}) {
        // A null handle and a valid one with an unknown layer must fall back alike: 22 - 6 = 16
        // pixels.
        SIconButtonInfo left{none, none ? 9u : 0u, nullptr, 0, 0, iconButton_IconLeft};
        UIconButton::CalcRects(mImage, r, left, nullptr, nullptr, &icon);
        EXPECT_EQ(icon, SRect(6, 4, 22, 76)) << "no pixmap, or no such layer: 16 wide";
    }
}

TEST_F(ControlsTest, IconButtonLooksDarkenAndLightenTheIcon)
{
    const Uint32 color = Entry(100, 60, 200);
    StPixmapHdl pixmap({TestLayer::Solid8(16, 16, color)});
    const SRect r(10, 4, 34, 28);          // 24 x 24: icon rectangle (10, 8, 34, 24)
    SIconButtonInfo info{pixmap, 0, nullptr, 0, 0, 0};

    UIconButton::Draw(mImage, r, info);
    // The 16 x 16 icon is centred in the 24 x 16 icon rectangle: 10 + (24 - 16) / 2 = 14.
    EXPECT_EQ(ColorBox(RGB(100, 60, 200), r), SRect(14, 8, 30, 24));
    UIconButton::DrawHilited(mImage, r, info);
    // Each channel is halved: 100, 60, 200 become 50, 30, 100. No clearing is needed between the
    // looks, as each is searched for by its own colour.
    EXPECT_EQ(ColorBox(RGB(50, 30, 100), r), SRect(15, 9, 31, 25)) << "moved and darkened";
    UIconButton::DrawDisabled(mImage, r, info);
    // Each channel goes halfway to 255, rounded up: 100 gives 177.5 and so 178, 60 gives 158 and
    // 200 gives 228. The icon is back in its unmoved place.
    EXPECT_EQ(ColorBox(RGB(178, 158, 228), r), SRect(14, 8, 30, 24)) << "lightened";
}

TEST_F(ControlsTest, IconButtonWithAMissingLayerShowsTheMarkWithoutAReport)
{
    struct Told {
        int count = 0;
    } told;
    // The procedure captures nothing and gets the counter through its reference argument; any
    // report made while drawing would raise the count.
    UGraphics::SetPictureErrorProc([](const SError&, const void*, void* inRef) { static_cast<Told*>(inRef)->count++; },
                                   &told);
    StPixmapHdl pixmap({TestLayer::Solid8(16, 16, Entry(1, 2, 3))});
    SIconButtonInfo info{pixmap, 3, nullptr, 0, 0, 0};
    // Drawn repeatedly, because a button is repainted often and an error raised or reported each
    // time would repeat with it.
    for (int repaint = 0; repaint < 3; repaint++)
        EXPECT_NO_THROW(UIconButton::Draw(mImage, SRect(10, 4, 34, 28), info));
    EXPECT_EQ(Pixel(10, 8), Sys(COLOR_BTNTEXT)) << "the mark over the icon rectangle";

    SIconButtonInfo none{nullptr, 0, nullptr, 0, 0, 0};
    Clear(color_White);
    UIconButton::Draw(mImage, SRect(10, 4, 34, 28), none);
    EXPECT_EQ(Pixel(10, 8), Sys(COLOR_BTNTEXT)) << "a missing icon resource shows the mark";
    // Covers both cases above: the missing layer and the missing pixmap.
    EXPECT_EQ(told.count, 0);
}

// The check comes before anything else: an empty rectangle does not hide a null image.
TEST_F(ControlsTest, NullImageIsABadArgumentEvenForAnEmptyRectangle)
{
    // No width, so drawing would have nothing to do. A function that looked at the rectangle first
    // would return without raising and fail here.
    const SRect r(10, 10, 10, 30);
    const SColor red(0xFFFF, 0, 0);
    // The remaining arguments are well formed or optional, so the null image is what the error
    // must come from.
    const SButtonInfo button{"OK", 2, 0, 0};
    const SCheckBoxInfo check{0, 1, "On", 2, 0, 0};
    const SIconButtonInfo icon{nullptr, 0, nullptr, 0, 0, 0};
    EXPECT_EQ(RaisedBy([&] { UUserInterface::DrawStandardBox(nullptr, r, &red, false, true, true); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UUserInterface::DrawSunkenBox(nullptr, r, &red); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UUserInterface::DrawEtchedBox(nullptr, r, "Title", 5); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UUserInterface::DrawBarBox(nullptr, r); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UButton::Draw(nullptr, r, button); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UIconButton::Draw(nullptr, r, icon); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UCheckBox::Draw(nullptr, r, check); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UScrollBar::Draw(nullptr, r, SScrollBarInfo{0, 10, 1, 10, 0}, 0); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { UProgressBar::Draw(nullptr, r, SProgressBarInfo{1, 2, 0}); }), kErrBadArgument);
}
