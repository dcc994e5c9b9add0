// Rectangle and matrix operations and the named colour table of GrafTypes.h.
#include "GrafTypes.h"
#include "UMath.h"

#include <algorithm>

// Computes unions, overlaps, clamping and placement of integer rectangles, moves arrays of points
// through a 3x3 matrix, and supplies the constants for zero shapes and colours. A rectangle counts
// as empty as soon as its width or height is zero or negative, and union and intersection both
// lean on that test. The centring and aligning methods measure the size first, set left or top,
// then derive right or bottom, so the size survives. A matrix starts out all zeros and needs
// SetIdentity before Rotate; TransformPoints then rewrites the caller's points in place.
const SRect kZeroRect;
const SPoint kZeroPoint;

// --- rectangles

SRect& SRect::operator|=(const SRect& inOther)
{
    // The min and max below would stretch this rectangle to the coordinates even of a rectangle
    // without area.
    if (inOther.IsEmpty())
        return *this;
    // Without this case a default rectangle would drag the union to the origin: joining
    // (20,20,30,30) to it would give (0,0,30,30). When both are empty the test above has already
    // returned, so this one keeps its own coordinates.
    if (IsEmpty()) {
        *this = inOther;
        return *this;
    }
    left = std::min(left, inOther.left);
    top = std::min(top, inOther.top);
    right = std::max(right, inOther.right);
    bottom = std::max(bottom, inOther.bottom);
    return *this;
}

bool SRect::Intersects(const SRect& inOther) const
{
    // The overlap on each axis runs from the larger near edge to the smaller far edge and must be
    // at least one pixel long. Spans 0..10 and 10..20 give 10 < 10, so they fail. An empty
    // rectangle fails on its own collapsed axis.
    return std::max(left, inOther.left) < std::min(right, inOther.right)
        && std::max(top, inOther.top) < std::min(bottom, inOther.bottom);
}

bool SRect::GetIntersection(const SRect& inOther, SRect& outRect) const
{
    // Built in a local, so outRect may be the same object as inOther or this rectangle.
    SRect r(std::max(left, inOther.left), std::max(top, inOther.top),
            std::min(right, inOther.right), std::min(bottom, inOther.bottom));
    // Separate rectangles give crossed edges: (0,0,10,10) and (20,5,30,15) yield (20,5,10,10),
    // which is empty and is replaced by zeros.
    if (r.IsEmpty()) {
        outRect = kZeroRect;
        return false;
    }
    outRect = r;
    return true;
}

void SRect::Constrain(const SRect& inWithin)
{
    // std::clamp requires its lower bound not to exceed the upper one, so an inverted inWithin is
    // treated as having no width or height. A rectangle wholly outside collapses onto the nearest
    // edge: 20..30 within 0..10 becomes 10..10.
    left = std::clamp(left, inWithin.left, std::max(inWithin.left, inWithin.right));
    right = std::clamp(right, inWithin.left, std::max(inWithin.left, inWithin.right));
    top = std::clamp(top, inWithin.top, std::max(inWithin.top, inWithin.bottom));
    bottom = std::clamp(bottom, inWithin.top, std::max(inWithin.top, inWithin.bottom));
}

void SRect::Center(const SRect& inWithin)
{
    CenterHoriz(inWithin);
    CenterVert(inWithin);
}

void SRect::CenterHoriz(const SRect& inWithin)
{
    Int32 w = GetWidth();
    // An odd remainder goes to the right: width 31 within 0..100 gives left 34 and right 65. A
    // wider rectangle hangs out on both sides: width 105 gives (0 + 100 - 105) / 2 = -2, rounded
    // toward zero, and right 103.
    left = (inWithin.left + inWithin.right - w) / 2;
    right = left + w;
}

void SRect::CenterVert(const SRect& inWithin)
{
    Int32 h = GetHeight();
    top = (inWithin.top + inWithin.bottom - h) / 2;
    bottom = top + h;
}

void SRect::MoveTo(Int32 inLeft, Int32 inTop)
{
    // Both distances are worked out before Offset changes an edge; all edges then shift together
    // and the size stays.
    Offset(inLeft - left, inTop - top);
}

void SRect::Align(Uint32 inFlags, const SRect& inWithin)
{
    // Measured before any edge moves, because right and bottom are rebuilt from these values.
    Int32 w = GetWidth(), h = GetHeight();

    // The first matching flag in this order wins, so Left beats Right when both are set. With no
    // horizontal flag left stays, and right comes out as it was.
    if (inFlags & align_Left)
        left = inWithin.left;
    else if (inFlags & align_Right)
        left = inWithin.right - w;
    else if (inFlags & align_CenterHoriz)
        left = (inWithin.left + inWithin.right - w) / 2;
    else if (inFlags & align_InsideHoriz) {
        // a rectangle wider than within ends flush left
        if (left < inWithin.left)
            left = inWithin.left;
        else if (left + w > inWithin.right)
            left = std::max(inWithin.right - w, inWithin.left);
    }
    right = left + w;

    // The vertical flags are judged separately, so one of each kind can be combined, such as
    // align_Right with align_CenterVert.
    if (inFlags & align_Top)
        top = inWithin.top;
    else if (inFlags & align_Bottom)
        top = inWithin.bottom - h;
    else if (inFlags & align_CenterVert)
        top = (inWithin.top + inWithin.bottom - h) / 2;
    else if (inFlags & align_InsideVert) {
        // Moves only as far as needed. Within 0..100, top 95 and height 20 end at 115, so top
        // becomes 80; height 120 at top 10 would need -20, and the max holds it at 0, letting the
        // bottom stick out.
        if (top < inWithin.top)
            top = inWithin.top;
        else if (top + h > inWithin.bottom)
            top = std::max(inWithin.bottom - h, inWithin.top);
    }
    bottom = top + h;
}

// --- matrices

void SMatrix3::SetIdentity()
{
    for (double& d : m)
        d = 0.0;
    // The diagonal of a matrix stored row by row: index row * 3 + row.
    m[0] = m[4] = m[8] = 1.0;
}

void SMatrix3::Rotate(double inRadians)
{
    // Multiplies the rotation on the right, so it acts after whatever the matrix already does and
    // turns the translation row too. From identity, a quarter turn sends (1,0) to (0,1); a
    // translation of (10,0) becomes (0,10).
    double c = UMath::Cosine(inRadians), s = UMath::Sine(inRadians);
    for (int row = 0; row < 3; row++) {
        // Both old values are needed for both results, so they are read before either is
        // overwritten.
        double p = m[row * 3], q = m[row * 3 + 1];
        m[row * 3] = p * c - q * s;
        m[row * 3 + 1] = p * s + q * c;
    }
}

void SMatrix3::TransformPoints(SFloatPoint* ioPoints, Uint32 inCount) const
{
    for (Uint32 i = 0; i < inCount; i++) {
        // Copied first, since the new x would otherwise enter the sum for y. The third column
        // plays no part, so there is no perspective division.
        double x = ioPoints[i].x, y = ioPoints[i].y;
        ioPoints[i].x = x * m[0] + y * m[3] + m[6];
        ioPoints[i].y = x * m[1] + y * m[4] + m[7];
    }
}

// --- named colours

static constexpr SColor RGB8(Uint8 r, Uint8 g, Uint8 b)
{
    // Multiplying by 257 repeats the byte in both halves: 127 becomes 0x7F7F and 255 becomes
    // 0xFFFF, so the high byte gives back the original value and full intensity reaches the top of
    // the range.
    return SColor(Uint16(r * 257), Uint16(g * 257), Uint16(b * 257));
}

static constexpr SColor Gray8(Uint8 v) { return RGB8(v, v, v); }

const SColor color_Black = RGB8(0, 0, 0);
const SColor color_White = RGB8(255, 255, 255);
const SColor color_Red = RGB8(255, 0, 0);
const SColor color_Green = RGB8(0, 255, 0);
const SColor color_Blue = RGB8(0, 0, 255);
const SColor color_Yellow = RGB8(255, 255, 0);
const SColor color_Cyan = RGB8(0, 255, 255);
const SColor color_Magenta = RGB8(255, 0, 255);
// From here to color_Maroon come the six arrangements of one channel at 255, one at 127 and one at
// 0.
const SColor color_Orange = RGB8(255, 127, 0);
const SColor color_Chartreuse = RGB8(127, 255, 0);
const SColor color_Aqua = RGB8(0, 255, 127);
const SColor color_Slate = RGB8(0, 127, 255);
const SColor color_Purple = RGB8(127, 0, 255);
const SColor color_Maroon = RGB8(255, 0, 127);
const SColor color_Turquoise = RGB8(0, 255, 223);
const SColor color_Pink = RGB8(255, 159, 175);
const SColor color_Brown = RGB8(95, 63, 0);
const SColor color_Gray = Gray8(127);

// Step n is n * 0x11, evenly spaced from black to white. color_Gray, at 127, falls between
// color_Gray7 (119) and color_Gray8 (136).
const SColor color_Gray0 = Gray8(0x00), color_Gray1 = Gray8(0x11), color_Gray2 = Gray8(0x22),
    color_Gray3 = Gray8(0x33), color_Gray4 = Gray8(0x44), color_Gray5 = Gray8(0x55),
    color_Gray6 = Gray8(0x66), color_Gray7 = Gray8(0x77), color_Gray8 = Gray8(0x88),
    color_Gray9 = Gray8(0x99), color_GrayA = Gray8(0xAA), color_GrayB = Gray8(0xBB),
    color_GrayC = Gray8(0xCC), color_GrayD = Gray8(0xDD), color_GrayE = Gray8(0xEE),
    color_GrayF = Gray8(0xFF);

// Lighting names that were never given a value: they stay black.
const SColor color_afternoon, color_dawn, color_daylight, color_dusk, color_fluorescent_blue,
    color_incadescent_high, color_incadescent_low, color_moonlight, color_purple_gray, color_sodium;

// Artists' pigments and metals.
const SColor color_alizarin_crimson = RGB8(227, 38, 54);
const SColor color_antique_copper = RGB8(126, 89, 67);
const SColor color_antique_silver = RGB8(176, 176, 176);
const SColor color_aureoline_yellow = RGB8(255, 168, 36);
const SColor color_brass = RGB8(181, 166, 66);
const SColor color_bronze = RGB8(140, 120, 83);
const SColor color_brown_madder = RGB8(219, 41, 41);
const SColor color_brown_ochre = RGB8(135, 66, 31);
const SColor color_burnt_sienna = RGB8(138, 54, 15);
const SColor color_burnt_umber = RGB8(138, 51, 36);
const SColor color_cadmium_deep_red = RGB8(227, 23, 13);
const SColor color_cadmium_deep_yellow = RGB8(255, 153, 18);
const SColor color_cadmium_lemon = RGB8(255, 227, 3);
const SColor color_cadmium_light_red = RGB8(255, 3, 13);
const SColor color_cadmium_light_yellow = RGB8(255, 176, 15);
const SColor color_cadmium_orange = RGB8(255, 97, 3);
// Equal to color_cadmium_deep_yellow, so a comparison cannot tell the two names apart.
const SColor color_cadmium_yellow = RGB8(255, 153, 18);
const SColor color_cerulean_blue = RGB8(5, 184, 204);
const SColor color_chrome = RGB8(204, 204, 204);
const SColor color_chromium_oxide_green = RGB8(102, 128, 20);
const SColor color_cinnabar_green = RGB8(97, 179, 41);
const SColor color_cobalt_blue = RGB8(61, 89, 171);
const SColor color_cobalt_deep_violet = RGB8(145, 33, 158);
const SColor color_cobalt_green = RGB8(61, 145, 64);
const SColor color_cold_grey = RGB8(128, 138, 135);
const SColor color_copper = RGB8(184, 115, 51);
const SColor color_deep_ochre = RGB8(115, 61, 26);
const SColor color_emerald_green = RGB8(0, 201, 87);
const SColor color_english_red = RGB8(212, 61, 26);
const SColor color_flesh = RGB8(255, 125, 64);
const SColor color_flesh_ochre = RGB8(255, 87, 33);
const SColor color_fluorescent_green = RGB8(0, 255, 102);
const SColor color_fluorescent_pink = RGB8(255, 20, 147);
const SColor color_geranium_lake = RGB8(227, 18, 48);
const SColor color_gold = RGB8(255, 215, 0);
const SColor color_gold_ochre = RGB8(199, 120, 38);
const SColor color_green_gold = RGB8(201, 199, 92);
const SColor color_greenish_umber = RGB8(255, 61, 13);
const SColor color_indian_red = RGB8(176, 23, 31);
const SColor color_indigo = RGB8(8, 46, 84);
const SColor color_iron = RGB8(110, 110, 115);
const SColor color_ivory_black = RGB8(41, 36, 33);
const SColor color_lamp_black = RGB8(46, 71, 59);
const SColor color_lead = RGB8(84, 89, 102);
const SColor color_madder_deep_lake = RGB8(227, 46, 48);
const SColor color_manganese_blue = RGB8(3, 168, 158);
const SColor color_mars_orange = RGB8(150, 69, 20);
const SColor color_mars_yellow = RGB8(227, 112, 26);
const SColor color_naples_deep_yellow = RGB8(255, 168, 18);
const SColor color_old_gold = RGB8(207, 181, 59);
const SColor color_oxidized_copper = RGB8(74, 156, 128);
const SColor color_pale_gold = RGB8(230, 190, 138);
const SColor color_permanent_green = RGB8(10, 201, 43);
const SColor color_permanent_red_violet = RGB8(219, 38, 69);
const SColor color_pink_gold = RGB8(236, 179, 160);
const SColor color_platinum = RGB8(229, 228, 226);
const SColor color_raw_sienna = RGB8(199, 97, 20);
const SColor color_raw_umber = RGB8(115, 74, 18);
const SColor color_rose_madder = RGB8(227, 54, 56);
const SColor color_royal_blue = RGB8(65, 105, 225);
const SColor color_rusted_iron = RGB8(140, 70, 40);
const SColor color_sap_green = RGB8(48, 128, 20);
const SColor color_sepia = RGB8(94, 38, 18);
const SColor color_silver = RGB8(192, 192, 192);
const SColor color_steel = RGB8(125, 135, 145);
const SColor color_terre_verte = RGB8(56, 94, 15);
// Slightly tinted, so it does not compare equal to color_White; the same goes for
// color_zinc_white.
const SColor color_titanium_white = RGB8(252, 255, 240);
const SColor color_turquoise_blue = RGB8(0, 199, 140);
const SColor color_ultramarine_blue = RGB8(18, 10, 143);
const SColor color_ultramarine_violet = RGB8(92, 36, 110);
const SColor color_van_dyck_brown = RGB8(94, 38, 5);
const SColor color_venetian_red = RGB8(212, 26, 31);
const SColor color_viridian_light = RGB8(110, 255, 112);
const SColor color_warm_grey = RGB8(128, 128, 105);
const SColor color_white_gold = RGB8(238, 232, 205);
const SColor color_yellow_gold = RGB8(255, 200, 40);
const SColor color_yellow_ochre = RGB8(227, 130, 23);
const SColor color_zinc_white = RGB8(253, 248, 255);
