// Standard controls drawn by the framework itself in the system's look: push buttons, icon
// buttons, check boxes and radio buttons, scroll bars and progress bars, with the geometry
// that mouse tracking needs (twins: UControls.cpp, UControls(W).cpp).
#pragma once

#include "GrafTypes.h"

struct TImageObj;
struct THdlObj;

// Set by callers that draw at a depth below 4 in the options of the records below; the
// drawing does not look at it.
const Uint16 kControlOption_LowDepth = 0x8000;

struct SButtonInfo {
    const void* title;          // may be null
    Uint32 titleLength;
    Uint16 reserved;            // 0
    Uint16 flags;               // buttonFlag_...
};

enum {
    buttonFlag_Default = 0x0001
};

enum {
    checkBoxStyle_Check = 0,
    checkBoxStyle_Radio = 1     // any other value is a check box
};

struct SCheckBoxInfo {
    Uint16 style;
    Uint16 mark;                // non-zero: marked
    const void* title;          // may be null
    Uint32 titleLength;
    Uint16 reserved;            // 0
    Uint16 options;
};

struct SScrollBarInfo {
    Uint32 value;
    Uint32 max;                 // the value of the last thumb position
    Uint32 visible;             // the amount shown
    Uint32 total;               // the whole amount
    Uint32 options;
};

struct SProgressBarInfo {
    Uint32 val;
    Uint32 max;
    Uint32 options;
};

struct SIconButtonInfo {
    THdlObj* pixmap;            // a multi-layer pixmap (UPixmap), may be null
    Uint32 layer;               // 0: the layer nearest to the button's size
    const void* title;          // may be null
    Uint32 titleLength;
    Uint16 reserved;            // 0
    Uint16 options;             // iconButton_...
};

enum {
    iconButton_IconLeft   = 0x08,     // the icon left of the title
    iconButton_TitleUnder = 0x10      // the title under an icon area of at most 44 x 44
};

// Parts of a scroll bar; "start" is the top or left end.
enum {
    scrollPart_None          = 0,
    scrollPart_StartArrow    = 1,
    scrollPart_EndArrow      = 2,
    scrollPart_EndBackArrow  = 3,     // beside the end arrow, pointing to the start (long bars)
    scrollPart_StartFwdArrow = 4,     // beside the start arrow, pointing to the end (long bars)
    scrollPart_PageBefore    = 5,
    scrollPart_PageAfter     = 6,
    scrollPart_Thumb         = 7
};

// Returned by the CalcRects operations of a bar too short for any part.
const Uint32 kScrollBarNoParts = 0xFFFFFFFF;

class UButton {
public:
    static void Draw(TImageObj* inImage, const SRect& inRect, const SButtonInfo& inInfo);
    static void DrawFocused(TImageObj* inImage, const SRect& inRect, const SButtonInfo& inInfo);
    static void DrawHilited(TImageObj* inImage, const SRect& inRect, const SButtonInfo& inInfo);
    static void DrawDisabled(TImageObj* inImage, const SRect& inRect, const SButtonInfo& inInfo);
};

class UIconButton {
public:
    static void Draw(TImageObj* inImage, const SRect& inRect, const SIconButtonInfo& inInfo);
    static void DrawHilited(TImageObj* inImage, const SRect& inRect, const SIconButtonInfo& inInfo);
    static void DrawDisabled(TImageObj* inImage, const SRect& inRect, const SIconButtonInfo& inInfo);
    // Face, title and icon rectangles; each output may be null. The title height is the
    // image's font height.
    static void CalcRects(TImageObj* inImage, const SRect& inRect, const SIconButtonInfo& inInfo,
                          SRect* outFace, SRect* outTitle, SRect* outIcon);
};

class UCheckBox {
public:
    static void Draw(TImageObj* inImage, const SRect& inRect, const SCheckBoxInfo& inInfo);
    static void DrawFocused(TImageObj* inImage, const SRect& inRect, const SCheckBoxInfo& inInfo);
    static void DrawHilited(TImageObj* inImage, const SRect& inRect, const SCheckBoxInfo& inInfo);
    static void DrawDisabled(TImageObj* inImage, const SRect& inRect, const SCheckBoxInfo& inInfo);
};

// A bar is horizontal when its rectangle is wider than high; its thickness, arrows and
// smallest thumb are 16 pixels.
class UScrollBar {
public:
    static void Draw(TImageObj* inImage, const SRect& inRect, const SScrollBarInfo& inInfo, Uint32 inPressedPart);
    static void DrawDisabled(TImageObj* inImage, const SRect& inRect, const SScrollBarInfo& inInfo);

    // Writes the first min(count, 7) part rectangles in part order and returns that number,
    // or kScrollBarNoParts (all of them empty) when the bar is too short for its arrows.
    static Uint32 CalcVertRects(const SRect& inRect, Uint32 inThickness, Uint32 inArrowLength, Uint32 inMinThumb,
                                Uint32 inValue, Uint32 inMax, Uint32 inVisible, Uint32 inTotal,
                                SRect* outRects, Uint32 inRectCount);
    static Uint32 CalcHorizRects(const SRect& inRect, Uint32 inThickness, Uint32 inArrowLength, Uint32 inMinThumb,
                                 Uint32 inValue, Uint32 inMax, Uint32 inVisible, Uint32 inTotal,
                                 SRect* outRects, Uint32 inRectCount);

    static Uint32 PointToPart(const SRect& inRect, const SScrollBarInfo& inInfo, const SPoint& inPoint);
    // Empty for a part outside 1 to 7.
    static void GetPartRect(const SRect& inRect, const SScrollBarInfo& inInfo, Uint32 inPart, SRect& outRect);
    // The point's distance from the thumb's start along the bar.
    static Int32 GetThumbDelta(const SRect& inRect, const SScrollBarInfo& inInfo, const SPoint& inPoint);
    // The value 0 to max that puts the thumb's start at the point less the delta.
    static Uint32 GetThumbValue(const SRect& inRect, const SScrollBarInfo& inInfo, const SPoint& inPoint,
                                Int32 inDelta);
};

class UProgressBar {
public:
    static void Draw(TImageObj* inImage, const SRect& inRect, const SProgressBarInfo& inInfo);
    // The filled length of a bar whose inside is the given width.
    static Uint32 GetBarLength(Uint32 inWidth, const SProgressBarInfo& inInfo);
};
