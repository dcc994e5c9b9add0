// Rectangles, matrices, named colours, thick-line polygons, copy clipping and colour tables.
#include <gtest/gtest.h>

#include "GrafTypes.h"
#include "UGraphics.h"

#include <cmath>

// Checks the arithmetic that drawing rests on, without an image: rectangle edges, rotation, colour
// widening, the corners of thick lines, copy clipping and colour tables. Most tests run rows of
// input and expected result, copying the input first where a call changes its arguments in place.
// Rectangles leave out their right and bottom edges throughout. The two stream operators give
// readable values in failure messages.
std::ostream& operator<<(std::ostream& os, const SRect& r)
{
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

std::ostream& operator<<(std::ostream& os, const SPoint& p)
{
    return os << "(" << p.h << ", " << p.v << ")";
}

TEST(Rect, EmptyWhenAnEdgeDoesNotPassItsPartner)
{
    // An edge that equals or passes its partner makes the rectangle empty, so reversed edges such
    // as left 5, right 0 count as empty and are not swapped.
    struct { SRect r; bool empty; } rows[] = {
        {SRect(0, 0, 1, 1), false}, {SRect(0, 0, 0, 5), true}, {SRect(0, 0, 5, 0), true},
        {SRect(5, 0, 0, 5), true},  {SRect(-5, -5, -4, -4), false}, {kZeroRect, true},
    };
    for (auto& row : rows)
        EXPECT_EQ(row.r.IsEmpty(), row.empty) << row.r;
}

TEST(Rect, UnionIgnoresEmptyRectangles)
{
    // If the zero-width rectangle in the last row counted, the union would be (-5, 0, 30, 40).
    // InkBox relies on this, as it starts from an empty rectangle and adds pixels.
    struct { SRect a, b, expected; } rows[] = {
        {SRect(0, 0, 10, 10), SRect(5, 5, 20, 20), SRect(0, 0, 20, 20)},
        {kZeroRect, SRect(5, 5, 20, 20), SRect(5, 5, 20, 20)},
        {SRect(1, 2, 3, 4), kZeroRect, SRect(1, 2, 3, 4)},
        {SRect(1, 2, 3, 4), SRect(50, 50, 40, 60), SRect(1, 2, 3, 4)},
        {SRect(30, 30, 30, 40), SRect(-5, 0, 5, 5), SRect(-5, 0, 5, 5)},
    };
    for (auto& row : rows) {
        SRect r = row.a;
        r |= row.b;
        EXPECT_EQ(r, row.expected) << row.a << " | " << row.b;
    }
}

TEST(Rect, IntersectionNeedsASharedPixel)
{
    // Ranges 0 to 10 and 10 to 20 touch but share no pixel, since 10 is not part of the first.
    // Starting at 9 shares just pixel (9, 9).
    struct { SRect a, b; bool meets; SRect overlap; } rows[] = {
        {SRect(0, 0, 10, 10), SRect(10, 0, 20, 10), false, kZeroRect},
        {SRect(0, 0, 10, 10), SRect(0, 10, 10, 20), false, kZeroRect},
        {SRect(0, 0, 10, 10), SRect(9, 9, 20, 20), true, SRect(9, 9, 10, 10)},
        {SRect(0, 0, 10, 10), SRect(2, 3, 4, 5), true, SRect(2, 3, 4, 5)},
        {SRect(0, 0, 10, 10), SRect(-5, 2, 5, 30), true, SRect(0, 2, 5, 10)},
        {SRect(0, 0, 10, 10), SRect(3, 3, 3, 8), false, kZeroRect},
    };
    for (auto& row : rows) {
        SRect out(7, 7, 7, 7);
        EXPECT_EQ(row.a.Intersects(row.b), row.meets) << row.a << " & " << row.b;
        EXPECT_EQ(row.a.GetIntersection(row.b, out), row.meets) << row.a << " & " << row.b;
        EXPECT_EQ(out, row.overlap) << row.a << " & " << row.b;
    }
}

TEST(Rect, OffsetInsetMoveAndConstrain)
{
    SRect r(10, 20, 30, 60);
    r.Offset(-5, 5);
    EXPECT_EQ(r, SRect(5, 25, 25, 65));
    r.Inset(2, 3);
    EXPECT_EQ(r, SRect(7, 28, 23, 62));
    r.Inset(-2, -3);
    EXPECT_EQ(r, SRect(5, 25, 25, 65));
    r.MoveTo(0, 0);
    EXPECT_EQ(r, SRect(0, 0, 20, 40));

    SRect c(-10, -10, 50, 50);
    c.Constrain(SRect(0, 0, 20, 20));
    EXPECT_EQ(c, SRect(0, 0, 20, 20));
    SRect inside(5, 6, 7, 8);
    inside.Constrain(SRect(0, 0, 20, 20));
    EXPECT_EQ(inside, SRect(5, 6, 7, 8));

    EXPECT_TRUE(SRect(0, 0, 2, 2).IsPointWithin(SPoint(1, 1)));
    EXPECT_FALSE(SRect(0, 0, 2, 2).IsPointWithin(SPoint(2, 1)));
    EXPECT_FALSE(SRect(0, 0, 2, 2).IsPointWithin(SPoint(1, 2)));
}

TEST(Rect, CentreAndAlignKeepTheSize)
{
    SRect r(0, 0, 10, 10);
    r.Center(SRect(0, 0, 15, 15));
    EXPECT_EQ(r, SRect(2, 2, 12, 12));

    // The inside flags move a rectangle by the least needed: 95 to 105 goes back 5. A width of 200
    // cannot fit in 100, so the left edge is put at 0 and the right one sticks out. An axis
    // without a flag is left alone.
    struct { SRect r; Uint32 flags; SRect within, expected; } rows[] = {
        {SRect(-5, 0, 5, 10), align_InsideHoriz, SRect(0, 0, 100, 100), SRect(0, 0, 10, 10)},
        {SRect(95, 0, 105, 10), align_InsideHoriz, SRect(0, 0, 100, 100), SRect(90, 0, 100, 10)},
        {SRect(50, 0, 250, 10), align_InsideHoriz, SRect(0, 0, 100, 100), SRect(0, 0, 200, 10)},
        {SRect(0, 95, 10, 105), align_InsideVert, SRect(0, 0, 100, 100), SRect(0, 90, 10, 100)},
        {SRect(0, 50, 10, 250), align_InsideVert, SRect(0, 0, 100, 100), SRect(0, 0, 10, 200)},
        {SRect(40, 40, 50, 50), align_Left | align_Bottom, SRect(0, 0, 100, 100), SRect(0, 90, 10, 100)},
        {SRect(40, 40, 50, 50), align_Right | align_Top, SRect(0, 0, 100, 100), SRect(90, 0, 100, 10)},
        // left wins over right and centre; top over bottom
        {SRect(40, 40, 50, 50), align_Left | align_Right | align_CenterHoriz, SRect(10, 0, 100, 100),
         SRect(10, 40, 20, 50)},
        {SRect(0, 0, 10, 10), align_CenterHoriz | align_CenterVert, SRect(0, 0, 15, 15), SRect(2, 2, 12, 12)},
        {SRect(3, 4, 13, 14), 0, SRect(0, 0, 15, 15), SRect(3, 4, 13, 14)},
    };
    for (auto& row : rows) {
        SRect a = row.r;
        a.Align(row.flags, row.within);
        EXPECT_EQ(a, row.expected) << row.r << " flags " << row.flags;
    }
}

TEST(Matrix, RotatesAQuarterTurn)
{
    SMatrix3 m;
    m.SetIdentity();
    m.Rotate(3.14159265358979323846 / 2);
    SFloatPoint p[2] = {{1, 0}, {0, 2}};
    m.TransformPoints(p, 2);
    // A positive angle takes x to y and y to -x. The tolerance is needed because the cosine of the
    // rounded quarter turn is not exactly zero.
    EXPECT_NEAR(p[0].x, 0, 1e-9);
    EXPECT_NEAR(p[0].y, 1, 1e-9);
    EXPECT_NEAR(p[1].x, -2, 1e-9);
    EXPECT_NEAR(p[1].y, 0, 1e-9);
}

TEST(NamedColors, EachChannelIsTheByteTwice)
{
    EXPECT_EQ(color_Gray3, SColor(0x3333, 0x3333, 0x3333));
    EXPECT_EQ(color_Gray, SColor(0x7F7F, 0x7F7F, 0x7F7F));
    EXPECT_EQ(color_GrayF, color_White);
    EXPECT_EQ(color_Orange, SColor(0xFFFF, 0x7F7F, 0));
    EXPECT_EQ(color_cadmium_lemon, SColor(0xFFFF, 0xE3E3, 0x0303));
    EXPECT_EQ(color_moonlight, color_Black);
}

TEST(LinePoly, ThickAxisLinesAreRectangles)
{
    // Corners run clockwise from the top left. The near edge lies half the thickness back, rounded
    // down: 10 - 3 / 2 = 9, and 9 + 3 = 12 is the far edge.
    struct { SPoint a, b; Uint32 t; SPoint poly[4]; } rows[] = {
        // a 3-pixel line: one pixel left or above, two right or below
        {{10, 5}, {10, 20}, 3, {{9, 5}, {12, 5}, {12, 20}, {9, 20}}},
        {{5, 10}, {20, 10}, 3, {{5, 9}, {20, 9}, {20, 12}, {5, 12}}},
        {{10, 5}, {10, 20}, 4, {{8, 5}, {12, 5}, {12, 20}, {8, 20}}},
    };
    for (auto& row : rows) {
        SPoint poly[4];
        UGraphics::GetLinePoly(row.a, row.b, row.t, poly);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(poly[i], row.poly[i]) << "point " << i << " of " << row.a << "-" << row.b;
    }
}

TEST(LinePoly, DiagonalLineIsRotatedAboutItsStart)
{
    SPoint poly[4];
    // Here the corners start at the far end. Half the thickness, 1 pixel at right angles to the
    // diagonal, is 0.71 along each axis and rounds to 1, so (10, 10) gives (9, 11) and (11, 9).
    UGraphics::GetLinePoly(SPoint(0, 0), SPoint(10, 10), 2, poly);
    // length 14.14 along the diagonal, one pixel to each side
    EXPECT_EQ(poly[0], SPoint(9, 11));
    EXPECT_EQ(poly[1], SPoint(-1, 1));
    EXPECT_EQ(poly[2], SPoint(1, -1));
    EXPECT_EQ(poly[3], SPoint(11, 9));

    UGraphics::GetLinePoly(SPoint(10, 10), SPoint(0, 0), 2, poly);    // leftwards: turned by half a turn
    EXPECT_EQ(poly[0], SPoint(1, -1));
    EXPECT_EQ(poly[1], SPoint(11, 9));
}

TEST(CopyRects, ClipsBothBlocksAndMovesBothPoints)
{
    // In the second row 5 columns and 3 rows fall outside, so the source point goes from (10, 10)
    // to (15, 13) and the size to 15 x 17. A copy that misses either block returns false and
    // leaves points and sizes as they were. The largest width, in the last row, must not wrap when
    // added to a position; the source cuts it to 50.
    struct { SRect dstBounds, srcBounds; SPoint dst, src; Uint32 w, h; bool ok; SPoint dstOut, srcOut; Uint32 wOut, hOut; } rows[] = {
        {SRect(0, 0, 100, 100), SRect(0, 0, 50, 50), {10, 10}, {0, 0}, 20, 20, true, {10, 10}, {0, 0}, 20, 20},
        // left of and above the destination: shifted and shortened, both points move by the cut
        {SRect(0, 0, 100, 100), SRect(0, 0, 50, 50), {-5, -3}, {10, 10}, 20, 20, true, {0, 0}, {15, 13}, 15, 17},
        // the source runs out first
        {SRect(0, 0, 100, 100), SRect(0, 0, 50, 50), {0, 0}, {40, 45}, 20, 20, true, {0, 0}, {40, 45}, 10, 5},
        {SRect(0, 0, 100, 100), SRect(0, 0, 50, 50), {100, 0}, {0, 0}, 20, 20, false, {100, 0}, {0, 0}, 20, 20},
        {SRect(0, 0, 100, 100), SRect(0, 0, 50, 50), {0, 0}, {60, 0}, 20, 20, false, {0, 0}, {60, 0}, 20, 20},
        // a surface with its origin moved: bounds in drawing coordinates
        {SRect(-10, -10, 90, 90), SRect(0, 0, 50, 50), {-20, 0}, {0, 0}, 15, 15, true, {-10, 0}, {10, 0}, 5, 15},
        {SRect(0, 0, 100, 100), SRect(0, 0, 50, 50), {10, 10}, {0, 0}, 0xFFFFFFFF, 5, true, {10, 10}, {0, 0}, 50, 5},
    };
    for (auto& row : rows) {
        SPoint dst = row.dst, src = row.src;
        Uint32 w = row.w, h = row.h;
        EXPECT_EQ(UGraphics::ValidateCopyRects(row.dstBounds, row.srcBounds, dst, src, w, h), row.ok) << row.dst;
        EXPECT_EQ(dst, row.dstOut) << row.dst;
        EXPECT_EQ(src, row.srcOut) << row.dst;
        EXPECT_EQ(w, row.wOut) << row.dst;
        EXPECT_EQ(h, row.hOut) << row.dst;
    }
}

// Red sits in the lowest byte: Entry(1, 2, 3) is 0x030201.
static Uint32 Entry(Uint8 r, Uint8 g, Uint8 b) { return r | (g << 8) | (b << 16); }

TEST(ColorTable, MergeAddsEachNewColourOnceUpToTheMaximum)
{
    Uint32 table[6] = {Entry(1, 1, 1), Entry(2, 2, 2)};
    Uint32 source[] = {Entry(2, 2, 2), Entry(3, 3, 3), Entry(3, 3, 3), Entry(4, 4, 4), Entry(5, 5, 5), Entry(6, 6, 6)};
    // Of the six, 2 is already there, the second 3 is a repeat and 6 finds the table full at 5.
    // The result is the new count, and a count already above the maximum comes back as the
    // maximum.
    EXPECT_EQ(UGraphics::MergeColorTable(table, 2, 5, source, 6), 5u);
    EXPECT_EQ(table[2], Entry(3, 3, 3));
    EXPECT_EQ(table[3], Entry(4, 4, 4));
    EXPECT_EQ(table[4], Entry(5, 5, 5));
    EXPECT_EQ(UGraphics::MergeColorTable(table, 5, 5, source, 6), 5u);
    EXPECT_EQ(UGraphics::MergeColorTable(table, 6, 5, source, 6), 5u);
}

TEST(ColorTable, NearestPrefersTheFirstOfEqualDistancesAndExactMatches)
{
    // From (10, 10, 0), entries 1 and 2 both differ by 10 in red and in green, so the lower index
    // wins. An empty table also gives index 0.
    Uint32 table[] = {Entry(200, 200, 200), Entry(20, 0, 0), Entry(0, 20, 0), Entry(10, 10, 30), Entry(10, 10, 30)};
    EXPECT_EQ(UGraphics::GetNearestColor(Entry(10, 10, 0), table, 5), 1u);    // 1 and 2 tie
    EXPECT_EQ(UGraphics::GetNearestColor(Entry(10, 10, 30), table, 5), 3u);
    EXPECT_EQ(UGraphics::GetNearestColor(Entry(250, 0, 0), table, 5), 1u);
    EXPECT_EQ(UGraphics::GetNearestColor(Entry(250, 0, 0), table, 0), 0u);

    // The exact search compares the whole value, top byte included, and sets the index to 0 when
    // it fails.
    Uint32 index = 99;
    EXPECT_TRUE(UGraphics::GetExactColor(Entry(10, 10, 30), table, 5, index));
    EXPECT_EQ(index, 3u);
    EXPECT_FALSE(UGraphics::GetExactColor(Entry(10, 10, 30) | 0x01000000, table, 5, index));
    EXPECT_EQ(index, 0u);
}

TEST(ColorTable, StandardTableIsCubeThenRampsThenBlack)
{
    // The cube has six levels a channel, from 0xFF down in steps of 0x33, with blue changing
    // fastest: index 6 is one step of green. Its black is held back for index 255, leaving 215
    // entries; four ramps of ten, for red, green, blue and grey, fill 215 to 254.
    Uint32 t[256];
    _GetStandardColorTable(t);
    EXPECT_EQ(t[0], Entry(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(t[1], Entry(0xFF, 0xFF, 0xCC));
    EXPECT_EQ(t[6], Entry(0xFF, 0xCC, 0xFF));
    EXPECT_EQ(t[214], Entry(0, 0, 0x33));
    EXPECT_EQ(t[215], Entry(0xEE, 0, 0));
    EXPECT_EQ(t[225], Entry(0, 0xEE, 0));
    EXPECT_EQ(t[235], Entry(0, 0, 0xEE));
    EXPECT_EQ(t[245], Entry(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(t[254], Entry(0x11, 0x11, 0x11));
    EXPECT_EQ(t[255], Entry(0, 0, 0));
}
