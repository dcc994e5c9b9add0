// Plain value types of all drawing and window code: points, rectangles, lines, matrices, colours.
#pragma once

#include "Types.h"

// x is also called h, y also v; both names read the same field.
struct SPoint {
    union { Int32 x; Int32 h; };
    union { Int32 y; Int32 v; };

    constexpr SPoint() : x(0), y(0) {}
    constexpr SPoint(Int32 inX, Int32 inY) : x(inX), y(inY) {}

    bool operator==(const SPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const SPoint& o) const { return !(*this == o); }
};

struct SFloatPoint {
    double x = 0.0;
    double y = 0.0;
};

// Rectangle alignment (SRect::Align); the first six also align text.
enum {
    align_Left         = 0x01,
    align_Right        = 0x02,
    align_Top          = 0x08,
    align_Bottom       = 0x10,
    align_CenterHoriz  = 0x20,
    align_CenterVert   = 0x40,
    align_InsideHoriz  = 0x80,
    align_InsideVert   = 0x100
};

// Right and bottom lie just outside the rectangle: width = right - left.
struct SRect {
    Int32 left, top, right, bottom;

    constexpr SRect() : left(0), top(0), right(0), bottom(0) {}
    constexpr SRect(Int32 l, Int32 t, Int32 r, Int32 b) : left(l), top(t), right(r), bottom(b) {}

    bool operator==(const SRect& o) const
        { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
    bool operator!=(const SRect& o) const { return !(*this == o); }

    bool IsEmpty() const { return left >= right || top >= bottom; }
    Int32 GetWidth() const { return right - left; }
    Int32 GetHeight() const { return bottom - top; }
    SPoint GetTopLeft() const { return SPoint(left, top); }

    // Right and bottom edges are outside.
    bool IsPointWithin(const SPoint& inPt) const
        { return inPt.x >= left && inPt.x < right && inPt.y >= top && inPt.y < bottom; }

    void Offset(Int32 dx, Int32 dy) { left += dx; right += dx; top += dy; bottom += dy; }
    // Positive values shrink the rectangle on both sides.
    void Inset(Int32 dx, Int32 dy) { left += dx; right -= dx; top += dy; bottom -= dy; }

    // Union; an empty other changes nothing and an empty this becomes the other.
    SRect& operator|=(const SRect& inOther);

    // Touching rectangles do not intersect.
    bool Intersects(const SRect& inOther) const;
    // False with out all zeros when the rectangles share no pixel.
    bool GetIntersection(const SRect& inOther, SRect& outRect) const;

    // Clamps each edge into within's span, so the rectangle may shrink.
    void Constrain(const SRect& inWithin);
    void Center(const SRect& inWithin);
    void CenterHoriz(const SRect& inWithin);
    void CenterVert(const SRect& inWithin);
    void MoveTo(Int32 inLeft, Int32 inTop);
    void Align(Uint32 inFlags, const SRect& inWithin);
};

struct SLine {
    SPoint start, end;

    constexpr SLine() {}
    constexpr SLine(const SPoint& inStart, const SPoint& inEnd) : start(inStart), end(inEnd) {}
    constexpr SLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2) : start(x1, y1), end(x2, y2) {}
};

// Points are row vectors [x, y, 1] multiplied on the left: the translation sits in m[6], m[7].
struct SMatrix3 {
    double m[9] = {};

    void SetIdentity();
    void Rotate(double inRadians);
    void TransformPoints(SFloatPoint* ioPoints, Uint32 inCount) const;
};

// Each channel 0..65535; devices use the high byte.
struct SColor {
    Uint16 red, green, blue;

    constexpr SColor() : red(0), green(0), blue(0) {}
    constexpr SColor(Uint16 r, Uint16 g, Uint16 b) : red(r), green(g), blue(b) {}

    bool operator==(const SColor& o) const { return red == o.red && green == o.green && blue == o.blue; }
    bool operator!=(const SColor& o) const { return !(*this == o); }
};

extern const SRect kZeroRect;
extern const SPoint kZeroPoint;

// --- named colours (each 8-bit channel v stored as v * 257)
extern const SColor color_Aqua, color_Black, color_Blue, color_Brown, color_Chartreuse, color_Cyan,
    color_Gray, color_Gray0, color_Gray1, color_Gray2, color_Gray3, color_Gray4, color_Gray5,
    color_Gray6, color_Gray7, color_Gray8, color_Gray9, color_GrayA, color_GrayB, color_GrayC,
    color_GrayD, color_GrayE, color_GrayF, color_Green, color_Magenta, color_Maroon, color_Orange,
    color_Pink, color_Purple, color_Red, color_Slate, color_Turquoise, color_White, color_Yellow;

extern const SColor color_afternoon, color_alizarin_crimson, color_antique_copper,
    color_antique_silver, color_aureoline_yellow, color_brass, color_bronze, color_brown_madder,
    color_brown_ochre, color_burnt_sienna, color_burnt_umber, color_cadmium_deep_red,
    color_cadmium_deep_yellow, color_cadmium_lemon, color_cadmium_light_red,
    color_cadmium_light_yellow, color_cadmium_orange, color_cadmium_yellow, color_cerulean_blue,
    color_chrome, color_chromium_oxide_green, color_cinnabar_green, color_cobalt_blue,
    color_cobalt_deep_violet, color_cobalt_green, color_cold_grey, color_copper, color_dawn,
    color_daylight, color_deep_ochre, color_dusk, color_emerald_green, color_english_red,
    color_flesh, color_flesh_ochre, color_fluorescent_blue, color_fluorescent_green,
    color_fluorescent_pink, color_geranium_lake, color_gold, color_gold_ochre, color_green_gold,
    color_greenish_umber, color_incadescent_high, color_incadescent_low, color_indian_red,
    color_indigo, color_iron, color_ivory_black, color_lamp_black, color_lead,
    color_madder_deep_lake, color_manganese_blue, color_mars_orange, color_mars_yellow,
    color_moonlight, color_naples_deep_yellow, color_old_gold, color_oxidized_copper,
    color_pale_gold, color_permanent_green, color_permanent_red_violet, color_pink_gold,
    color_platinum, color_purple_gray, color_raw_sienna, color_raw_umber, color_rose_madder,
    color_royal_blue, color_rusted_iron, color_sap_green, color_sepia, color_silver, color_sodium,
    color_steel, color_terre_verte, color_titanium_white, color_turquoise_blue,
    color_ultramarine_blue, color_ultramarine_violet, color_van_dyck_brown, color_venetian_red,
    color_viridian_light, color_warm_grey, color_white_gold, color_yellow_gold, color_yellow_ochre,
    color_zinc_white;
