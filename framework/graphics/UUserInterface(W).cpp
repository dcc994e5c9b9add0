// GDI half of UUserInterface.h: boxes and system colours (twin: UUserInterface.cpp), and the
// drawing helpers of UUserInterface(W).h.
#include "UUserInterface(W).h"
#include "UError.h"

#include <algorithm>

// --- drawing helpers

StControlDraw::StControlDraw(TImageObj* inImage)
    : mDC(CheckObject(inImage)->dc), mSaved(::SaveDC(mDC))
{
    ::SetROP2(mDC, R2_COPYPEN);
    ::SetBkMode(mDC, TRANSPARENT);
}

// The pens from MakePen are deleted here, so a handle taken from it is dead once the scope ends.
StControlDraw::~StControlDraw()
{
    // first: the context lets go of the pens
    ::RestoreDC(mDC, mSaved);
    for (Uint32 i = 0; i < mPenCount; i++)
        ::DeleteObject(mPens[i]);
}

// The pen stays owned by this object, so callers don't delete it. There is room for four; a fifth
// request, or a failed CreatePen, gets the stock black pen.
HPEN StControlDraw::MakePen(COLORREF inColor)
{
    HPEN pen = ::CreatePen(PS_SOLID, 1, inColor);
    if (pen && mPenCount < sizeof(mPens) / sizeof(mPens[0]))
        mPens[mPenCount++] = pen;
    else if (pen) {
        ::DeleteObject(pen);
        // Cleared so that the return picks the stock pen and not the handle just deleted. A stock
        // pen needs no deleting and so stays out of mPens.
        pen = nullptr;
    }
    return pen ? pen : static_cast<HPEN>(::GetStockObject(BLACK_PEN));
}

// Needs at least one point, since the first is read before the loop. The pen stays selected
// afterwards; RestoreDC in StControlDraw's destructor takes it out again.
void _DrawLines(HDC inDC, HPEN inPen, std::initializer_list<POINT> inPoints)
{
    ::SelectObject(inDC, inPen);
    const POINT* p = inPoints.begin();
    ::MoveToEx(inDC, p->x, p->y, nullptr);
    // LineTo leaves out its end pixel, which the next segment paints as its start. Callers
    // therefore give a last point one pixel beyond the last one they want painted.
    for (++p; p != inPoints.end(); ++p)
        ::LineTo(inDC, p->x, p->y);
}

// For a box (0, 0, 10, 5) the dark line paints row 0 from x = 8 to 0 and column 0 down to y = 3.
// The light one paints row 4 from x = 1 to 8 and column 9 from y = 4 up to 1. That leaves (0, 4)
// and (9, 0) to the caller.
void _DrawEdge(HDC inDC, const SRect& r, HPEN inDark, HPEN inLight)
{
    _DrawLines(inDC, inDark, {{r.right - 2, r.top}, {r.left, r.top}, {r.left, r.bottom - 1}});
    _DrawLines(inDC, inLight, {{r.left + 1, r.bottom - 1}, {r.right - 1, r.bottom - 1}, {r.right - 1, r.top}});
}

void _FillRect(HDC inDC, const SRect& inRect, HBRUSH inBrush)
{
    RECT rc = _ToRECT(inRect);
    ::FillRect(inDC, &rc, inBrush);
}

void _FrameRect(HDC inDC, const SRect& inRect, HBRUSH inBrush)
{
    RECT rc = _ToRECT(inRect);
    ::FrameRect(inDC, &rc, inBrush);
}

void _DrawRaisedFace(HDC inDC, const SRect& inRect)
{
    SRect r = inRect;
    _FrameRect(inDC, r, _3DDKSHADOW_BRUSH);
    r.Inset(1, 1);
    _DrawEdge(inDC, r, _3DHILIGHT_PEN, _3DSHADOW_PEN);
    // _DrawEdge skips the two corners where light meets dark, so they are set to the face colour
    // here.
    COLORREF face = ::GetSysColor(COLOR_3DFACE);
    ::SetPixelV(inDC, r.left, r.bottom - 1, face);
    ::SetPixelV(inDC, r.right - 1, r.top, face);
    r.Inset(1, 1);
    _FillRect(inDC, r, _3DFACE_BRUSH);
}

void _DrawTitle(HDC inDC, const SRect& inRect, const void* inTitle, Uint32 inLength, COLORREF inColor,
                UINT inFormat)
{
    if (!inTitle || !inLength)
        return;
    // DrawTextA takes a signed length in which -1 means "up to the terminator", so a huge unsigned
    // length is capped before the cast. DT_NOPREFIX shows an ampersand as itself.
    RECT rc = _ToRECT(inRect);
    ::SetTextColor(inDC, inColor);
    ::DrawTextA(inDC, StPCText(inTitle, inLength).Get(), int(std::min<Uint32>(inLength, INT32_MAX)), &rc,
                inFormat | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
}

void _DrawEmbossedTitle(HDC inDC, const SRect& inRect, const void* inTitle, Uint32 inLength, UINT inFormat)
{
    // The highlight copy goes first so that the shadow copy covers it where they overlap. This
    // needs the transparent text background that StControlDraw sets; an opaque one would wipe out
    // the first copy.
    SRect moved = inRect;
    moved.Offset(1, 1);
    _DrawTitle(inDC, moved, inTitle, inLength, ::GetSysColor(COLOR_3DHILIGHT), inFormat);
    _DrawTitle(inDC, inRect, inTitle, inLength, ::GetSysColor(COLOR_3DSHADOW), inFormat);
}

// Measured in the font selected in the context, so it fits only text drawn with that same font.
Uint32 _GetTitleWidth(HDC inDC, const void* inTitle, Uint32 inLength)
{
    SIZE size = {0, 0};
    if (inTitle && inLength)
        ::GetTextExtentPoint32A(inDC, StPCText(inTitle, inLength).Get(), int(std::min<Uint32>(inLength, INT32_MAX)),
                                &size);
    return Uint32(size.cx);
}

// --- system colours

bool UUserInterface::GetSysColor(Uint32 inID, SColor& outColor)
{
    // Indexed by the sysColor ids. The zeros at 0 and 2 are place holders and must not be looked
    // up, since 0 is a real system colour index; the two tests below catch both ids.
    static const int kSystemIndex[] = {
        0, COLOR_WINDOW, 0, COLOR_3DHILIGHT, COLOR_3DSHADOW, COLOR_3DDKSHADOW, COLOR_BTNTEXT, COLOR_BTNTEXT,
        COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT
    };
    if (inID == sysColor_White) {
        outColor = SColor(0xFFFF, 0xFFFF, 0xFFFF);
        return true;
    }
    if (inID == 0 || inID >= sizeof(kSystemIndex) / sizeof(kSystemIndex[0])) {
        outColor = SColor();
        return false;
    }
    COLORREF c = ::GetSysColor(kSystemIndex[inID]);
    // Multiplying by 257 repeats the byte in both halves of the channel: 0x80 becomes 0x8080 and
    // 0xFF becomes 0xFFFF. Shifting right by 8 gives the byte back.
    outColor = SColor(Uint16(GetRValue(c) * 257), Uint16(GetGValue(c) * 257), Uint16(GetBValue(c) * 257));
    return true;
}

// --- boxes

void UUserInterface::DrawStandardBox(TImageObj* inImage, const SRect& inRect, const SColor* inFill,
                                     bool inInactive, bool inFocusable, bool inFocused)
{
    CheckObject(inImage);
    if (inRect.IsEmpty())
        return;
    StControlDraw draw(inImage);
    HDC dc = draw.mDC;
    SRect r = inRect;

    // An inactive box gets no ring even when it has the focus.
    if (inFocusable && inFocused && !inInactive) {
        // the outer ring without its corner pixels, then a full frame inside it
        _DrawLines(dc, _ACTIVECAPTION_PEN, {{r.left + 1, r.top}, {r.right - 1, r.top}});
        _DrawLines(dc, _ACTIVECAPTION_PEN, {{r.left + 1, r.bottom - 1}, {r.right - 1, r.bottom - 1}});
        _DrawLines(dc, _ACTIVECAPTION_PEN, {{r.left, r.top + 1}, {r.left, r.bottom - 1}});
        _DrawLines(dc, _ACTIVECAPTION_PEN, {{r.right - 1, r.top + 1}, {r.right - 1, r.bottom - 1}});
        r.Inset(1, 1);
        _FrameRect(dc, r, _ACTIVECAPTION_BRUSH);
    } else {
        // The room for the ring keeps the inner parts still when the focus comes and goes: in both
        // cases the dark frame lies 2 pixels in and the fill 3. The outer pixels are not painted
        // here. A box that isn't focusable has them at 1 and 2.
        if (inFocusable)
            r.Inset(1, 1);
        _DrawEdge(dc, r, _3DSHADOW_PEN, _3DHILIGHT_PEN);
    }

    r.Inset(1, 1);
    _FrameRect(dc, r, _3DDKSHADOW_BRUSH);

    if (inFill) {
        r.Inset(1, 1);
        HBRUSH brush = ::CreateSolidBrush(_ColorToDevice(inImage, *inFill));
        if (brush) {
            _FillRect(dc, r, brush);
            ::DeleteObject(brush);
        }
    }
}

// Sunken (raised) edge of a box, in the system's shadow and highlight or in shades of a colour
// that then fills the inside.
static void DrawColorBox(TImageObj* inImage, const SRect& inRect, const SColor* inColor, bool inSunken)
{
    CheckObject(inImage);
    if (inRect.IsEmpty())
        return;
    StControlDraw draw(inImage);
    HDC dc = draw.mDC;
    // Without a colour only the edge is drawn; the inside and two corners keep what was there.
    if (!inColor) {
        if (inSunken)
            _DrawEdge(dc, inRect, _3DSHADOW_PEN, _3DHILIGHT_PEN);
        else
            _DrawEdge(dc, inRect, _3DHILIGHT_PEN, _3DSHADOW_PEN);
        return;
    }

    // An 8-bit channel of 128 gives 77 for the dark pen and 179 for the light one. Both pens
    // belong to the drawing scope, unlike the brush below, which is deleted by hand.
    HPEN dark = draw.MakePen(_ColorToDevice(inImage, UUserInterface::GetDarkerShade(*inColor)));
    HPEN light = draw.MakePen(_ColorToDevice(inImage, UUserInterface::GetLighterShade(*inColor)));
    if (inSunken)
        _DrawEdge(dc, inRect, dark, light);
    else
        _DrawEdge(dc, inRect, light, dark);

    COLORREF color = _ColorToDevice(inImage, *inColor);
    ::SetPixelV(dc, inRect.left, inRect.bottom - 1, color);
    ::SetPixelV(dc, inRect.right - 1, inRect.top, color);
    SRect inside = inRect;
    inside.Inset(1, 1);
    HBRUSH brush = ::CreateSolidBrush(color);
    if (brush) {
        _FillRect(dc, inside, brush);
        ::DeleteObject(brush);
    }
}

void UUserInterface::DrawSunkenBox(TImageObj* inImage, const SRect& inRect, const SColor* inColor)
{
    DrawColorBox(inImage, inRect, inColor, true);
}

void UUserInterface::DrawRaisedBox(TImageObj* inImage, const SRect& inRect, const SColor* inColor)
{
    DrawColorBox(inImage, inRect, inColor, false);
}

void UUserInterface::DrawEtchedBox(TImageObj* inImage, const SRect& inRect, const void* inTitle, Uint32 inTitleLength)
{
    CheckObject(inImage);
    if (inRect.IsEmpty())
        return;
    StControlDraw draw(inImage);
    HDC dc = draw.mDC;
    const SRect& r = inRect;

    if (!inTitle || !inTitleLength || r.GetWidth() <= 54) {
        // One pixel short at right and bottom, which leaves room for the highlight lines there.
        // Shadow and highlight side by side make the groove.
        SRect frame(r.left, r.top, r.right - 1, r.bottom - 1);
        _FrameRect(dc, frame, _3DSHADOW_BRUSH);
        _DrawLines(dc, _3DHILIGHT_PEN, {{r.left + 1, r.top + 1}, {r.right - 2, r.top + 1}});
        _DrawLines(dc, _3DHILIGHT_PEN, {{r.left + 1, r.top + 1}, {r.left + 1, r.bottom - 2}});
        _DrawLines(dc, _3DHILIGHT_PEN, {{r.left, r.bottom - 1}, {r.right, r.bottom - 1}});
        _DrawLines(dc, _3DHILIGHT_PEN, {{r.right - 1, r.top}, {r.right - 1, r.bottom - 1}});
        return;
    }

    TEXTMETRICA tm = {};
    ::GetTextMetricsA(dc, &tm);
    // The cap keeps a piece of the top line to the right of a long title. At the least width of 55
    // it is 23, so the text ends at 39, and the line resumes at 43 and runs to 52.
    Int32 tw = Int32(std::min<Uint32>(_GetTitleWidth(dc, inTitle, inTitleLength), Uint32(r.GetWidth() - 32)));
    // Puts the two-pixel groove across the middle of the text: an ascent of 13 gives rows 5 and 6
    // below the top.
    Int32 y = r.top + tm.tmAscent / 2 - 1;

    _DrawLines(dc, _3DSHADOW_PEN, {{r.left, y}, {r.left, r.bottom - 2}});
    _DrawLines(dc, _3DSHADOW_PEN, {{r.left, r.bottom - 2}, {r.right - 1, r.bottom - 2}});
    _DrawLines(dc, _3DSHADOW_PEN, {{r.right - 2, y}, {r.right - 2, r.bottom - 2}});
    _DrawLines(dc, _3DSHADOW_PEN, {{r.left, y}, {r.left + 12, y}});
    _DrawLines(dc, _3DSHADOW_PEN, {{r.left + tw + 20, y}, {r.right - 2, y}});

    _DrawLines(dc, _3DHILIGHT_PEN, {{r.left + 1, y + 1}, {r.left + 1, r.bottom - 2}});
    _DrawLines(dc, _3DHILIGHT_PEN, {{r.left, r.bottom - 1}, {r.right, r.bottom - 1}});
    _DrawLines(dc, _3DHILIGHT_PEN, {{r.right - 1, y}, {r.right - 1, r.bottom - 1}});
    _DrawLines(dc, _3DHILIGHT_PEN, {{r.left + 2, y + 1}, {r.left + 12, y + 1}});
    _DrawLines(dc, _3DHILIGHT_PEN, {{r.left + tw + 20, y + 1}, {r.right - 2, y + 1}});

    // The text starts 4 pixels after the left piece of line and ends 4 before the right one. A
    // title wider than the cap is shortened with an ellipsis.
    SRect titleRect(r.left + 16, r.top, r.left + 16 + tw, r.top + tm.tmAscent);
    _DrawTitle(dc, titleRect, inTitle, inTitleLength, ::GetSysColor(COLOR_BTNTEXT),
               DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
}

void UUserInterface::DrawBarBox(TImageObj* inImage, const SRect& inRect)
{
    CheckObject(inImage);
    if (inRect.IsEmpty())
        return;
    StControlDraw draw(inImage);
    HDC dc = draw.mDC;
    // A raised outer edge and, 3 pixels further in, a sunken one, so the band between them stands
    // out. The inside is not filled, and the corners where light meets shadow are left alone.
    const SRect& r = inRect;
    _DrawLines(dc, _3DHILIGHT_PEN, {{r.left, r.top}, {r.right - 1, r.top}});
    _DrawLines(dc, _3DHILIGHT_PEN, {{r.left, r.top}, {r.left, r.bottom - 1}});
    _DrawLines(dc, _3DHILIGHT_PEN, {{r.left + 4, r.bottom - 4}, {r.right - 3, r.bottom - 4}});
    _DrawLines(dc, _3DHILIGHT_PEN, {{r.right - 4, r.top + 4}, {r.right - 4, r.bottom - 4}});
    _DrawLines(dc, _3DSHADOW_PEN, {{r.left + 3, r.top + 3}, {r.right - 4, r.top + 3}});
    _DrawLines(dc, _3DSHADOW_PEN, {{r.left + 3, r.top + 4}, {r.left + 3, r.bottom - 4}});
    _DrawLines(dc, _3DSHADOW_PEN, {{r.left + 1, r.bottom - 1}, {r.right, r.bottom - 1}});
    _DrawLines(dc, _3DSHADOW_PEN, {{r.right - 1, r.top + 1}, {r.right - 1, r.bottom - 1}});
}
