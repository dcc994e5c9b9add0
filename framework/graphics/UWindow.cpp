// Portable half of UWindow.h: automatic placement, size limits and the frame hooks; twin of
// UWindow(W).cpp.
#include "UWindow.h"
#include "UWindowObj.h"

#include <algorithm>

namespace {

// Works out content and frame positions by rectangle arithmetic alone, without a native call, and
// holds the one pointer through which snapping is reached. _PlaceBounds chooses a rule by position
// code and works on content bounds, adding the frame margins where a rule needs them;
// _MoveFrameOff takes whole frames, so it needs no margins. The pointer is borrowed: the table
// must outlive its registration, and while it is null EnableSnapWindows does nothing.
const SWindowFrameHooks* sFrameHooks = nullptr;

SRect TopLeft(const SRect& inBounds, const SRect& inScreen, const SAutoBoundsInfo& inInfo)
{
    SRect r = inBounds;
    r.MoveTo(inScreen.left + 10, inScreen.top + inInfo.margins.top + 10);
    return r;
}

SRect Stagger(const SRect& inBounds, const SRect& inScreen, const SAutoBoundsInfo& inInfo)
{
    // Example across: content 600 to 1010, right margin 4, screen ending at 1024. The step gives
    // 620 to 1030, whose frame would end at 1034, so a resizable window is cut to 620 to 1020. A
    // fixed-size window, or one that the cut would take below its minimum, starts over at the top
    // left. That fallback uses inBounds, so a width already cut is restored when the height fails.
    SRect r = inBounds;
    r.Offset(20, 20);
    if (r.right + inInfo.margins.right > inScreen.right) {
        Int32 right = inScreen.right - inInfo.margins.right;
        if (!inInfo.resizable || right - r.left < inInfo.minWidth)
            return TopLeft(inBounds, inScreen, inInfo);
        r.right = right;
    }
    if (r.bottom + inInfo.margins.bottom > inScreen.bottom) {
        Int32 bottom = inScreen.bottom - inInfo.margins.bottom;
        if (!inInfo.resizable || bottom - r.top < inInfo.minHeight)
            return TopLeft(inBounds, inScreen, inInfo);
        r.bottom = bottom;
    }
    return r;
}

// Pulls the frame's span [ioStart, ioEnd) of the content into [inMin, inMax): moved first, then
// cut when it is still too long.
void PullOnto(Int32& ioStart, Int32& ioEnd, Int32 inMarginStart, Int32 inMarginEnd, Int32 inMin, Int32 inMax)
{
    // With margins of 4 and a range of 0 to 1024, the span 900 to 1300 overhangs by 280 and moves
    // to 620 to 1020. The span -20 to 1100 first moves to 4 to 1124, still too long, and is then
    // cut to 4 to 1020.
    if (ioStart - inMarginStart < inMin) {
        Int32 d = inMin - (ioStart - inMarginStart);
        ioStart += d;
        ioEnd += d;
        if (ioEnd + inMarginEnd > inMax)
            ioEnd = inMax - inMarginEnd;
    } else if (ioEnd + inMarginEnd > inMax) {
        Int32 d = ioEnd + inMarginEnd - inMax;
        ioStart -= d;
        ioEnd -= d;
        if (ioStart - inMarginStart < inMin)
            ioStart = inMin + inMarginStart;
    }
}

} // namespace

SRect _PlaceBounds(Uint16 inPosition, const SRect& inBounds, const SRect& inScreen, const SAutoBoundsInfo& inInfo)
{
    SRect r = inBounds;
    const Int32 w = r.GetWidth(), h = r.GetHeight();
    const SRect& m = inInfo.margins;
    switch (inPosition) {
        case windowPos_Center:
            r.Center(inScreen);
            break;
        case windowPos_CenterH:
            r.CenterHoriz(inScreen);
            break;
        case windowPos_CenterV:
            r.CenterVert(inScreen);
            break;
        case windowPos_Alert:
            r.CenterHoriz(inScreen);
            // A third of the spare height goes above: on a screen from 0 to 768, a height of 168
            // puts the top at 200 and leaves 400 below.
            r.MoveTo(r.left, (inScreen.top + inScreen.bottom - h) / 3);
            break;
        case windowPos_TopLeft:
            r = TopLeft(r, inScreen, inInfo);
            break;
        case windowPos_TopRight:
            r.MoveTo(inScreen.right - 10 - w, inScreen.top + m.top + 10);
            break;
        case windowPos_BottomLeft:
            r.MoveTo(inScreen.left + 10, inScreen.bottom - 10 - h);
            break;
        case windowPos_BottomRight:
            r.MoveTo(inScreen.right - 10 - w, inScreen.bottom - 10 - h);
            break;
        case windowPos_Stagger:
            r = Stagger(r, inScreen, inInfo);
            break;
        default:
            PullOnto(r.left, r.right, m.left, m.right, inScreen.left, inScreen.right);
            PullOnto(r.top, r.bottom, m.top, m.bottom, inScreen.top, inScreen.bottom);
            break;
    }
    return r;
}

SRect _MoveFrameOff(const SRect& inFrame, const SRect& inOther, const SRect& inScreen)
{
    const SRect& f = inFrame;
    const SRect& o = inOther;
    const Int32 w = f.GetWidth(), h = f.GetHeight();
    const bool fitsAbove = h <= o.top - inScreen.top;
    const bool fitsBelow = h <= inScreen.bottom - o.bottom;
    const bool fitsLeft = w <= o.left - inScreen.left;
    const bool fitsRight = w <= inScreen.right - o.right;
    // Compares the two ways out of the overlap and prefers the shorter, ties going up. With the
    // other frame at 100 to 300 and this one at 80 to 180, going up takes 80 and going down 220,
    // so up is tried first.
    const bool towardTop = o.bottom - f.top >= f.bottom - o.top;
    const bool towardLeft = o.right - f.left >= f.right - o.left;

    auto moved = [&](Int32 inLeft, Int32 inTop) {
        SRect r = f;
        r.MoveTo(inLeft, inTop);
        return r;
    };
    auto vertical = [&](SRect& outFrame) {
        // The preferred side is used when the frame fits there, otherwise the opposite one. When
        // neither fits, outFrame stays untouched, so the second axis starts from the original
        // frame.
        if ((towardTop && fitsAbove) || (!fitsBelow && fitsAbove))
            outFrame = moved(f.left, o.top - h);
        else if (fitsBelow)
            outFrame = moved(f.left, o.bottom);
        else
            return false;
        return true;
    };
    auto horizontal = [&](SRect& outFrame) {
        if ((towardLeft && fitsLeft) || (!fitsRight && fitsLeft))
            outFrame = moved(o.left - w, f.top);
        else if (fitsRight)
            outFrame = moved(o.right, f.top);
        else
            return false;
        return true;
    };

    SRect r = f;
    // A wide obstacle is passed above or below first, a tall or square one sideways; the other
    // axis is the fallback.
    if (o.GetWidth() > o.GetHeight()) {
        if (!vertical(r))
            horizontal(r);
    } else if (!horizontal(r)) {
        vertical(r);
    }
    return r;
}

void _ClampLimits(Int32& ioMinWidth, Int32& ioMinHeight, Int32& ioMaxWidth, Int32& ioMaxHeight)
{
    ioMinWidth = std::max<Int32>(ioMinWidth, 16);
    ioMinHeight = std::max<Int32>(ioMinHeight, 16);
    // Minimums must be settled first, because each maximum is raised to its minimum last: a
    // minimum of 200 with a maximum of 150 gives 200 for both.
    ioMaxWidth = std::max(std::min<Int32>(ioMaxWidth, 30000), ioMinWidth);
    ioMaxHeight = std::max(std::min<Int32>(ioMaxHeight, 30000), ioMinHeight);
}

// --- frame hooks

void _SetWindowFrameHooks(const SWindowFrameHooks* inHooks)
{
    sFrameHooks = inHooks;
}

const SWindowFrameHooks* _GetWindowFrameHooks()
{
    return sFrameHooks;
}

void UWindow::EnableSnapWindows(bool inOn, Uint32 inSnapSound, Uint32 inUnsnapSound)
{
    if (sFrameHooks)
        sFrameHooks->enable(inOn, inSnapSound, inUnsnapSound);
}
