// Portable half of UControls.h: scroll bar parts, icon button layout and progress lengths.
#include "UControls.h"
#include "UControls(W).h"
#include "UGraphics.h"
#include "UPixmap.h"
#include "UError.h"

#include <algorithm>

// --- scroll bars

static const Uint32 kBarThickness = 16, kArrowLength = 16, kMinThumb = 16;

// Limits a 64-bit coordinate to the range SRect and the deltas can hold, so a bar near the edge of
// that range is cut short instead of wrapping to the other side.
static Int32 ClampToInt32(Int64 inValue)
{
    return Int32(std::clamp<Int64>(inValue, INT32_MIN, INT32_MAX));
}

// The parts along one axis; parts[i] is part i, empty ones all zero. Arithmetic is 64-bit, so
// that sizes of files of any length neither overflow nor wrap.
static Uint32 CalcBarRects(bool inVertical, const SRect& inRect, Uint32 inThickness, Uint32 inArrowLength,
                           Uint32 inMinThumb, Uint32 inValue, Uint32 inMax, Uint32 inVisible, Uint32 inTotal,
                           SRect* outRects, Uint32 inRectCount)
{
    // Part numbers start at 1, so parts[0] stays unused and outRects[0] receives part 1. At most
    // seven are written, however large inRectCount is.
    SRect parts[8];
    Uint32 written = std::min<Uint32>(inRectCount, 7);
    Int64 lo = inVertical ? inRect.top : inRect.left;
    Int64 hi = inVertical ? inRect.bottom : inRect.right;
    Int64 across = inVertical ? inRect.left : inRect.top;
    Int64 length = hi - lo, a = inArrowLength, t = inMinThumb;

    // Two arrows may share one pixel, so the shortest usable bar is 2 * a - 1 long: 31 with arrows
    // of 16. The outputs are still cleared, so a caller that ignores the result finds empty
    // rectangles.
    if (inRect.IsEmpty() || length < 2 * a - 1) {
        for (Uint32 i = 0; i < written; i++)
            outRects[i] = SRect();
        return kScrollBarNoParts;
    }

    // Builds a rectangle from a range along the bar. Across the bar it starts at the top or left
    // edge and takes inThickness, whatever the width of inRect.
    auto make = [&](Int64 inStart, Int64 inEnd) {
        Int32 s = ClampToInt32(inStart), e = ClampToInt32(inEnd);
        Int32 c0 = ClampToInt32(across), c1 = ClampToInt32(across + inThickness);
        return inVertical ? SRect(c0, s, c1, e) : SRect(s, c0, e, c1);
    };

    Int64 s, e;
    // Neighbouring parts overlap by one pixel to share a border line. With a and t 16, a bar from
    // 0 to 200 gets arrows at 0 to 16 and 184 to 200, inner arrows at 15 to 31 and 169 to 185, and
    // a track s = 30 to e = 170. Bars under 128 have no inner arrows.
    if (length >= 7 * a + t) {
        s = lo + 2 * a - 2;
        e = hi - 2 * a + 2;
        parts[scrollPart_StartFwdArrow] = make(lo + a - 1, lo + 2 * a - 1);
        parts[scrollPart_EndBackArrow] = make(hi - 2 * a + 1, hi - a + 1);
    } else {
        s = lo + a - 1;
        e = hi - a + 1;
    }
    parts[scrollPart_StartArrow] = make(lo, lo + a);
    parts[scrollPart_EndArrow] = make(hi - a, hi);

    Int64 track = e - s;
    // A track under two smallest thumbs gets no thumb: all of it becomes PageBefore, while
    // PageAfter and Thumb stay empty. The functions below recognise this case by the empty thumb.
    if (track < 2 * t)
        parts[scrollPart_PageBefore] = make(s, e);
    else {
        // The tests with >= also keep a total or max of 0 out of the divisions. In the track 30 to
        // 170, visible 50 of 200 gives a thumb of 140 * 50 / 200 = 35, and value 50 of 150 an
        // offset of 105 * 50 / 150 = 35. The thumb lies at 65 to 100, PageBefore at 30 to 66 and
        // PageAfter at 99 to 170.
        Int64 thumb = inVisible >= inTotal ? track : Int64(Uint64(track) * inVisible / inTotal);
        thumb = std::max(thumb, t);
        Int64 offset = inValue >= inMax ? track - thumb : Int64(Uint64(track - thumb) * inValue / inMax);
        parts[scrollPart_Thumb] = make(s + offset, s + offset + thumb);
        parts[scrollPart_PageBefore] = make(s, s + offset + 1);
        parts[scrollPart_PageAfter] = make(s + offset + thumb - 1, e);
    }

    std::copy(parts + 1, parts + 1 + written, outRects);
    return written;
}

Uint32 UScrollBar::CalcVertRects(const SRect& inRect, Uint32 inThickness, Uint32 inArrowLength, Uint32 inMinThumb,
                                 Uint32 inValue, Uint32 inMax, Uint32 inVisible, Uint32 inTotal,
                                 SRect* outRects, Uint32 inRectCount)
{
    return CalcBarRects(true, inRect, inThickness, inArrowLength, inMinThumb, inValue, inMax, inVisible, inTotal,
                        outRects, inRectCount);
}

Uint32 UScrollBar::CalcHorizRects(const SRect& inRect, Uint32 inThickness, Uint32 inArrowLength, Uint32 inMinThumb,
                                  Uint32 inValue, Uint32 inMax, Uint32 inVisible, Uint32 inTotal,
                                  SRect* outRects, Uint32 inRectCount)
{
    return CalcBarRects(false, inRect, inThickness, inArrowLength, inMinThumb, inValue, inMax, inVisible, inTotal,
                        outRects, inRectCount);
}

// A square rectangle counts as vertical.
static bool IsHorizontal(const SRect& inRect)
{
    return inRect.GetWidth() > inRect.GetHeight();
}

// outParts[i] is part i (index 0 unused); all seven are always asked for.
void _GetScrollBarParts(const SRect& inRect, const SScrollBarInfo& inInfo, SRect outParts[8])
{
    outParts[0] = SRect();
    // The result can be ignored: a bar that is too short leaves all seven rectangles empty.
    CalcBarRects(!IsHorizontal(inRect), inRect, kBarThickness, kArrowLength, kMinThumb, inInfo.value, inInfo.max,
                 inInfo.visible, inInfo.total, outParts + 1, 7);
}

Uint32 UScrollBar::PointToPart(const SRect& inRect, const SScrollBarInfo& inInfo, const SPoint& inPoint)
{
    SRect parts[8];
    _GetScrollBarParts(inRect, inInfo, parts);
    // Parts overlap by a pixel, and the first match wins: an outer arrow before the inner one
    // beside it, and the page areas before the thumb.
    static const Uint32 kOrder[] = {scrollPart_StartArrow, scrollPart_EndArrow, scrollPart_EndBackArrow,
                                    scrollPart_StartFwdArrow, scrollPart_PageBefore, scrollPart_PageAfter,
                                    scrollPart_Thumb};
    bool hasThumb = !parts[scrollPart_Thumb].IsEmpty();
    for (Uint32 part : kOrder) {
        // The track parts stand last in kOrder, so stopping here skips only them. A track without
        // a thumb therefore answers scrollPart_None, although PageBefore has a rectangle.
        if (part >= scrollPart_PageBefore && !hasThumb)
            break;
        if (parts[part].IsPointWithin(inPoint))
            return part;
    }
    return scrollPart_None;
}

void UScrollBar::GetPartRect(const SRect& inRect, const SScrollBarInfo& inInfo, Uint32 inPart, SRect& outRect)
{
    SRect parts[8];
    _GetScrollBarParts(inRect, inInfo, parts);
    outRect = inPart >= scrollPart_StartArrow && inPart <= scrollPart_Thumb ? parts[inPart] : SRect();
}

// Start and end of a part along the bar.
static Int64 Start(const SRect& inPart, bool inHoriz) { return inHoriz ? inPart.left : inPart.top; }
static Int64 End(const SRect& inPart, bool inHoriz) { return inHoriz ? inPart.right : inPart.bottom; }

// Gives the delta that GetThumbValue expects. With the thumb at 65 to 100, a point at 70 gives 5;
// it is negative for a point before the thumb.
Int32 UScrollBar::GetThumbDelta(const SRect& inRect, const SScrollBarInfo& inInfo, const SPoint& inPoint)
{
    SRect parts[8];
    _GetScrollBarParts(inRect, inInfo, parts);
    bool horiz = IsHorizontal(inRect);
    // without a thumb, from where it would start
    const SRect& from = parts[scrollPart_Thumb].IsEmpty() ? parts[scrollPart_PageBefore] : parts[scrollPart_Thumb];
    return ClampToInt32((horiz ? inPoint.h : inPoint.v) - Start(from, horiz));
}

// The reverse of the offset calculation in CalcBarRects. The thumb's length and the track's ends
// do not depend on inInfo.value, so the old value has no effect on the result.
Uint32 UScrollBar::GetThumbValue(const SRect& inRect, const SScrollBarInfo& inInfo, const SPoint& inPoint,
                                 Int32 inDelta)
{
    SRect parts[8];
    _GetScrollBarParts(inRect, inInfo, parts);
    bool horiz = IsHorizontal(inRect);
    const SRect& thumb = parts[scrollPart_Thumb];
    if (thumb.IsEmpty())
        return 0;

    // first and last are the lowest and highest starts of the thumb: 30 and 170 - 35 = 135 in the
    // example above.
    Int64 first = Start(parts[scrollPart_PageBefore], horiz);
    Int64 last = End(parts[scrollPart_PageAfter], horiz) - (End(thumb, horiz) - Start(thumb, horiz));
    if (last <= first)
        return 0;       // the thumb fills the track: no range to move in
    // A point beyond either end gives 0 or max. Point 70 with delta 5 gives at = 65, and (65 - 30)
    // * 150 / 105 = 50. The division rounds down.
    Int64 at = std::clamp(Int64(horiz ? inPoint.h : inPoint.v) - inDelta, first, last);
    return Uint32(Uint64(at - first) * inInfo.max / Uint64(last - first));
}

// --- progress bars

Uint32 UProgressBar::GetBarLength(Uint32 inWidth, const SProgressBarInfo& inInfo)
{
    // val below max means that max is not 0, so the division is defined. A width of 200 at 1 of 3
    // gives 66.
    if (inInfo.val < inInfo.max)
        return Uint32(Uint64(inWidth) * inInfo.val / inInfo.max);
    // A val at or above max fills the bar, but 0 of 0 leaves it empty.
    return inInfo.val ? inWidth : 0;
}

// --- icon buttons

static bool HasTitle(const SIconButtonInfo& inInfo)
{
    return inInfo.title && inInfo.titleLength;
}

// The layer drawn: the given one, or the one nearest to the whole button's size.
Uint32 _GetIconButtonLayer(TImageObj* inImage, const SRect& inRect, const SIconButtonInfo& inInfo)
{
    // With no pixmap there are no layers to compare, so a layer of 0 is returned as it is.
    if (inInfo.layer || !inInfo.pixmap)
        return inInfo.layer;
    return UPixmap::GetNearestLayer(inInfo.pixmap, inImage, inRect);
}

// Three layouts: icon left of the title, icon area above the title, or icon filling the button
// above the title. IconLeft wins if both options are set. Only TitleUnder makes the face smaller
// than the button.
void UIconButton::CalcRects(TImageObj* inImage, const SRect& inRect, const SIconButtonInfo& inInfo,
                            SRect* outFace, SRect* outTitle, SRect* outIcon)
{
    const SRect& r = inRect;
    SRect face = r, title, icon;

    if (inInfo.options & iconButton_IconLeft) {
        Uint32 w = 16, h;
        if (inInfo.pixmap) {
            // a layer the pixmap lacks is drawn as missing, at the size of no pixmap
            try {
                UPixmap::GetLayerSize(inInfo.pixmap, _GetIconButtonLayer(inImage, r, inInfo), w, h);
            } catch (const SError&) {
                // The failed call may already have changed w, so the default is set again.
                w = 16;
            }
        }
        // The cap keeps a huge width from turning negative in the cast. A width of 16 puts the
        // icon at 6 to 22 and the title from 26, measured from the left edge.
        Int32 iw = Int32(std::min<Uint32>(w, 0x10000));
        title = SRect(r.left + iw + 10, r.top, r.right, r.bottom);
        icon = SRect(r.left + 6, r.top + 4, r.left + iw + 6, r.bottom - 4);
    } else {
        // Without a title the height is 0, so the icon area takes the title's space as well.
        Int32 a = HasTitle(inInfo) ? Int32(UGraphics::GetFontHeight(inImage)) : 0;
        if (inInfo.options & iconButton_TitleUnder) {
            if (a)
                title = SRect(r.left, r.bottom - a, r.right, r.bottom);
            Int32 above = r.GetHeight() - a;
            SRect area(r.left, r.top, r.right, r.bottom - a);
            // Each direction is centred and limited to 44 on its own. A button 100 wide and 80
            // high with a title height of 12 gives 28 to 72 across and, in the 68 above the title,
            // 12 to 56 down.
            if (r.GetWidth() > 44) {
                area.left = r.left + (r.GetWidth() - 44) / 2;
                area.right = area.left + 44;
            }
            if (above > 44) {
                area.top = r.top + (above - 44) / 2;
                area.bottom = area.top + 44;
            }
            face = icon = area;
        } else {
            if (a)
                title = SRect(r.left, r.bottom - a - 4, r.right, r.bottom - 4);
            icon = SRect(r.left, r.top + 4, r.right, r.bottom - a - 4);
        }
    }

    // Outputs are stored only after all reading is done, so one of them may be inRect itself, and
    // an exception above leaves them unchanged.
    if (outFace)
        *outFace = face;
    if (outTitle)
        *outTitle = title;
    if (outIcon)
        *outIcon = icon;
}
