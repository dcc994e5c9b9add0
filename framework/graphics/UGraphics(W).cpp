// GDI half of UGraphics.h: start-up, surfaces, origin and clip, ink and primitives
// (twins: UGraphics.cpp; text in UGraphicsText(W).cpp, images in UGraphicsImage(W).cpp).
#include "UGraphics(W).h"
#include "URegion.h"
#include "UError.h"

// Draws lines, rectangles, regions and pixels through GDI on device contexts wrapped as surface
// records, and makes the brushes, pens and palette they share. Init has to run first, since
// releasing a surface and framing a rectangle select the shared null objects. Each surface owns
// its current pen and brush; an ink change replaces both together with the text colour, and the
// primitives draw with them. Callers work in logical coordinates while GDI holds the clip in
// device coordinates, so the origin and clip methods convert between the two.
HBRUSH _NULL_BRUSH;
HPEN _NULL_PEN;
HBRUSH _3DFACE_BRUSH;
HBRUSH _3DDKSHADOW_BRUSH;
HBRUSH _ACTIVECAPTION_BRUSH;
HBRUSH _3DSHADOW_BRUSH;
HPEN _3DHILIGHT_PEN;
HPEN _3DSHADOW_PEN;
HPEN _3DDKSHADOW_PEN;
HPEN _ACTIVECAPTION_PEN;
HBRUSH _HALFTONE_BRUSH;
HPALETTE _MAC_PALETTE;

static TImageObj sDummyImage;

// The wide-open rectangle stands for "no clip" in both directions.
static const SRect kNoClip(-32768, -32768, 32767, 32767);

// A region object is a GDI region handle under another type. The cast transfers no ownership, so
// the caller still disposes of the region.
static HRGN ToRgn(TRegionObj* inRegion)
{
    return reinterpret_cast<HRGN>(CheckObject(inRegion));
}

// --- start-up

static HBRUSH MakeHalftoneBrush()
{
    WORD rows[8];
    // Rows alternate between 0x5555 and 0xAAAA, which makes a checkerboard of single pixels.
    // CreateBitmap expects each row padded to 16 bits, hence one WORD for 8 pixels.
    for (int i = 0; i < 8; i++)
        rows[i] = WORD(0x5555 << (i % 2));
    HBITMAP bits = ::CreateBitmap(8, 8, 1, 1, rows);
    if (!bits)
        return nullptr;
    // The brush keeps its own copy of the pattern, so the bitmap can go at once.
    HBRUSH brush = ::CreatePatternBrush(bits);
    ::DeleteObject(bits);
    return brush;
}

// On a palette display the first system entries, at most 20, lead the table and the standard
// colours are merged in after them, up to 256. On other displays the count is still 0 at the
// merge.
static HPALETTE MakeAppPalette()
{
    Uint32 table[256];
    Uint32 count = 0;

    HDC screen = ::GetDC(nullptr);
    if (screen && (::GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE)) {
        PALETTEENTRY sys[20];
        count = ::GetSystemPaletteEntries(screen, 0, 20, sys);
        for (Uint32 i = 0; i < count; i++)
            table[i] = sys[i].peRed | (sys[i].peGreen << 8) | (sys[i].peBlue << 16);
    }
    if (screen)
        ::ReleaseDC(nullptr, screen);

    Uint32 standard[256];
    _GetStandardColorTable(standard);
    count = UGraphics::MergeColorTable(table, count, 256, standard, 256);

    // LOGPALETTE declares an array of one entry; this has the same layout with room for 256.
    struct {
        WORD version, count;
        PALETTEENTRY entries[256];
    } pal;
    pal.version = 0x300;
    pal.count = WORD(count);
    for (Uint32 i = 0; i < count; i++) {
        pal.entries[i].peRed = BYTE(table[i]);
        pal.entries[i].peGreen = BYTE(table[i] >> 8);
        pal.entries[i].peBlue = BYTE(table[i] >> 16);
        pal.entries[i].peFlags = 0;
    }
    return ::CreatePalette(reinterpret_cast<LOGPALETTE*>(&pal));
}

void UGraphics::Init()
{
    // The null brush doubles as the mark that Init has run, so a repeated call creates nothing
    // twice.
    if (_NULL_BRUSH)
        return;

    // Stock objects and system colour brushes belong to Windows and must not be deleted. The pens
    // further down are created here.
    _NULL_BRUSH = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    _NULL_PEN = static_cast<HPEN>(::GetStockObject(NULL_PEN));
    _3DFACE_BRUSH = ::GetSysColorBrush(COLOR_3DFACE);
    _3DDKSHADOW_BRUSH = ::GetSysColorBrush(COLOR_3DDKSHADOW);
    _ACTIVECAPTION_BRUSH = ::GetSysColorBrush(COLOR_ACTIVECAPTION);
    _3DSHADOW_BRUSH = ::GetSysColorBrush(COLOR_3DSHADOW);
    _3DHILIGHT_PEN = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DHILIGHT));
    _3DSHADOW_PEN = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DSHADOW));
    _3DDKSHADOW_PEN = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
    _ACTIVECAPTION_PEN = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_ACTIVECAPTION));
    _HALFTONE_BRUSH = MakeHalftoneBrush();

    // An information context answers questions about the display but cannot be drawn on.
    sDummyImage.dc = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    if (!sDummyImage.dc)
        __Fail(kErrOutOfMemory);
    sDummyImage.nearestColors = ::GetDeviceCaps(sDummyImage.dc, BITSPIXEL) == 16;

    _MAC_PALETTE = MakeAppPalette();
    if (!_MAC_PALETTE)
        __Fail(kErrOutOfMemory);
}

TImageObj* UGraphics::GetDummyImage()
{
    return &sDummyImage;
}

// --- window surfaces

TImageObj* _NewDCImage(HDC inDC, Uint32 inWidth, Uint32 inHeight)
{
    HDC dc = CheckObject(inDC);
    // The record starts zeroed, so the first pen and brush that Reset puts in find no older ones
    // to delete.
    TImageObj* image = new TImageObj();
    image->dc = dc;
    image->width = inWidth;
    image->height = inHeight;
    image->nearestColors = ::GetDeviceCaps(dc, BITSPIXEL) == 16;
    ::SetBkMode(dc, TRANSPARENT);
    ::SelectObject(dc, ::GetStockObject(SYSTEM_FONT));
    // Needs the context in place, because it creates the black ink objects and selects them there.
    UGraphics::Reset(image);
    return image;
}

// Stock objects are selected first because GDI does not delete a pen or brush that is still
// selected in a context. Clearing the fields afterwards keeps a later replacement from deleting
// the same handle again.
void _ReleaseSurfaceObjects(TImageObj* inImage)
{
    ::SelectObject(inImage->dc, ::GetStockObject(SYSTEM_FONT));
    ::SelectObject(inImage->dc, _NULL_BRUSH);
    ::SelectObject(inImage->dc, _NULL_PEN);
    if (inImage->font)
        ::DeleteObject(inImage->font);
    if (inImage->brush)
        ::DeleteObject(inImage->brush);
    if (inImage->pen)
        ::DeleteObject(inImage->pen);
    inImage->font = nullptr;
    inImage->brush = nullptr;
    inImage->pen = nullptr;
}

void _DisposeDCImage(TImageObj* inImage)
{
    if (!inImage)
        return;
    _ReleaseSurfaceObjects(inImage);
    delete inImage;
}

HDC _ImageToDC(TImageObj* inImage)
{
    return CheckObject(inImage)->dc;
}

// --- origin and clip

void UGraphics::SetOrigin(TImageObj* inImage, const SPoint& inOrigin)
{
    HDC dc = CheckObject(inImage)->dc;
    POINT old;
    ::SetViewportOrgEx(dc, inOrigin.h, inOrigin.v, &old);
    // GDI keeps the clip in device coordinates: it must follow the origin
    if (inOrigin.h != old.x || inOrigin.v != old.y)
        ::OffsetClipRgn(dc, inOrigin.h - old.x, inOrigin.v - old.y);
}

void UGraphics::GetOrigin(TImageObj* inImage, SPoint& outOrigin)
{
    POINT p = {0, 0};
    ::GetViewportOrgEx(CheckObject(inImage)->dc, &p);
    outOrigin = SPoint(p.x, p.y);
}

// The clip moves by the same amount as the origin and so keeps covering the same logical area:
// with a delta of (5, 0), a clip from 10 to 20 in device coordinates becomes 15 to 25.
void UGraphics::AddOrigin(TImageObj* inImage, Int32 inDeltaH, Int32 inDeltaV)
{
    HDC dc = CheckObject(inImage)->dc;
    POINT p = {0, 0};
    ::GetViewportOrgEx(dc, &p);
    ::SetViewportOrgEx(dc, p.x + inDeltaH, p.y + inDeltaV, nullptr);
    if (inDeltaH || inDeltaV)
        ::OffsetClipRgn(dc, inDeltaH, inDeltaV);
}

void UGraphics::SetClip(TImageObj* inImage, TRegionObj* inRegion)
{
    HDC dc = CheckObject(inImage)->dc;
    HRGN rgn = ToRgn(inRegion);

    SRect bounds;
    URegion::GetBounds(inRegion, bounds);
    // A region with the wide-open bounds removes the clip altogether, which matches what GetClip
    // reports for a surface without one.
    if (bounds == kNoClip) {
        ::SelectClipRgn(dc, nullptr);
        return;
    }
    POINT origin = {0, 0};
    ::GetViewportOrgEx(dc, &origin);
    // The shift to device coordinates is made on a copy, so the caller's region keeps its place.
    // With the origin at 20, a region from 0 to 10 clips from 20 to 30. SelectClipRgn takes a copy
    // as well, so this one is deleted afterwards.
    HRGN device = ::CreateRectRgn(0, 0, 0, 0);
    if (!device)
        return;
    ::CombineRgn(device, rgn, nullptr, RGN_COPY);
    ::OffsetRgn(device, origin.x, origin.y);
    ::SelectClipRgn(dc, device);
    ::DeleteObject(device);
}

void UGraphics::GetClip(TImageObj* inImage, TRegionObj* outRegion)
{
    HDC dc = CheckObject(inImage)->dc;
    HRGN rgn = ToRgn(outRegion);
    // GetClipRgn returns 1 only when it has copied a clip into the region; 0 means there is none
    // and -1 an error, and both report the wide-open rectangle.
    if (::GetClipRgn(dc, rgn) != 1) {
        URegion::SetRect(outRegion, kNoClip);
        return;
    }
    POINT origin = {0, 0};
    ::GetViewportOrgEx(dc, &origin);
    ::OffsetRgn(rgn, -origin.x, -origin.y);
}

// IntersectClipRect takes logical coordinates, so the origin needs no handling here.
void UGraphics::IntersectClip(TImageObj* inImage, const SRect& inRect)
{
    ::IntersectClipRect(CheckObject(inImage)->dc, inRect.left, inRect.top, inRect.right, inRect.bottom);
}

// The region cut to the rectangle becomes the new clip. It takes the place of the previous clip,
// unlike the rectangle form above, which narrows it.
void UGraphics::IntersectClip(TImageObj* inImage, TRegionObj* inRegion, const SRect& inRect)
{
    HDC dc = CheckObject(inImage)->dc;
    HRGN rgn = ToRgn(inRegion);

    HRGN clip = ::CreateRectRgn(inRect.left, inRect.top, inRect.right, inRect.bottom);
    if (!clip)
        return;
    // CreateRectRgn puts swapped edges in order, so a rectangle that counts as empty could still
    // cover an area; the region is emptied explicitly.
    if (inRect.IsEmpty())
        ::SetRectRgn(clip, 0, 0, 0, 0);
    ::CombineRgn(clip, clip, rgn, RGN_AND);
    POINT origin = {0, 0};
    ::GetViewportOrgEx(dc, &origin);
    ::OffsetRgn(clip, origin.x, origin.y);
    ::SelectClipRgn(dc, clip);
    ::DeleteObject(clip);
}

// Shifts the clip alone; the origin stays, so the clip then covers a different logical area.
void UGraphics::MoveClip(TImageObj* inImage, Int32 inDeltaH, Int32 inDeltaV)
{
    HDC dc = CheckObject(inImage)->dc;
    if (inDeltaH || inDeltaV)
        ::OffsetClipRgn(dc, inDeltaH, inDeltaV);
}

// --- ink

COLORREF _ColorToDevice(TImageObj* inImage, const SColor& inColor)
{
    // Only the high byte of each 16-bit channel is used: 0x80FF becomes 0x80.
    COLORREF c = PALETTERGB(inColor.red >> 8, inColor.green >> 8, inColor.blue >> 8);
    if (inImage->nearestColors)
        c = ::GetNearestColor(inImage->dc, c);
    return c;
}

// The new pen is selected before the old one is deleted, since a selected pen cannot be deleted.
// If creation failed, the old pen stays in use.
static void ReplacePen(TImageObj* inImage, HPEN inPen)
{
    if (!inPen)
        return;
    ::SelectObject(inImage->dc, inPen);
    if (inImage->pen)
        ::DeleteObject(inImage->pen);
    inImage->pen = inPen;
}

static void ReplaceBrush(TImageObj* inImage, HBRUSH inBrush)
{
    if (!inBrush)
        return;
    ::SelectObject(inImage->dc, inBrush);
    if (inImage->brush)
        ::DeleteObject(inImage->brush);
    inImage->brush = inBrush;
}

// The pen is made at the recorded size, so penSize must be set before this is called, as Reset
// does.
void _SetInkDevice(TImageObj* inImage, COLORREF inColor)
{
    ReplacePen(inImage, ::CreatePen(PS_SOLID, int(inImage->penSize), inColor));
    ReplaceBrush(inImage, ::CreateSolidBrush(inColor));
    ::SetTextColor(inImage->dc, inColor);
    inImage->ink = inColor;
}

void UGraphics::Reset(TImageObj* inImage)
{
    CheckObject(inImage);
    inImage->penSize = 1;
    _SetInkDevice(inImage, RGB(0, 0, 0));
    ::SetROP2(inImage->dc, R2_COPYPEN);
}

void UGraphics::SetPenSize(TImageObj* inImage, Uint32 inSize)
{
    CheckObject(inImage);
    // A GDI pen has a fixed width, so a new size needs a new pen, made from the recorded ink.
    ReplacePen(inImage, ::CreatePen(PS_SOLID, int(inSize), inImage->ink));
    inImage->penSize = inSize;
}

void UGraphics::SetInkColor(TImageObj* inImage, const SColor& inColor)
{
    CheckObject(inImage);
    _SetInkDevice(inImage, _ColorToDevice(inImage, inColor));
}

void UGraphics::GetInkColor(TImageObj* inImage, SColor& outColor)
{
    COLORREF c = CheckObject(inImage)->ink;
    // Multiplying by 257 repeats the byte in both halves: 0xFF gives 0xFFFF and 0x80 gives 0x8080.
    // The result comes from the device value, so it can differ from the colour that was set.
    outColor = SColor(Uint16(GetRValue(c) * 257), Uint16(GetGValue(c) * 257), Uint16(GetBValue(c) * 257));
}

// The mode is kept only in the context, where pens obey it and PatternRop reads it back for fills.
// Reset returns it to plain copying. The colour argument has no effect.
void UGraphics::SetInkMode(TImageObj* inImage, Uint32 inMode, const SColor*)
{
    int rop;
    switch (inMode) {
        case 8: case 11:  rop = R2_MASKPEN; break;
        case 9: case 12:  rop = R2_MERGEPEN; break;
        case 10: case 13: rop = R2_XORPEN; break;
        default:          rop = R2_COPYPEN; break;
    }
    ::SetROP2(CheckObject(inImage)->dc, rop);
}

// --- primitives

// Fills honour the ink mode like pens do (the caret is drawn inverted), so a pattern block
// transfer stands in for the plain fill.
static DWORD PatternRop(HDC inDC)
{
    switch (::GetROP2(inDC)) {
        case R2_MASKPEN:  return 0x00A000C9;    // destination AND pattern
        case R2_MERGEPEN: return 0x00FA0089;    // destination OR pattern
        case R2_XORPEN:   return PATINVERT;
        default:          return PATCOPY;
    }
}

static void FillBlock(TImageObj* inImage, Int32 inLeft, Int32 inTop, Int32 inWidth, Int32 inHeight, DWORD inRop)
{
    // FrameRect relies on this test: its side bands have height h - 2, which is 0 or less for low
    // rectangles, and PatBlt would draw a negative extent in the other direction.
    if (inWidth > 0 && inHeight > 0)
        ::PatBlt(inImage->dc, inLeft, inTop, inWidth, inHeight, inRop);
}

// Other drawing may have left a different brush in the context, so the ink brush is put back
// before a fill. False means the surface has no brush and the caller draws nothing.
static bool SelectInkBrush(TImageObj* inImage)
{
    if (!inImage->brush)
        return false;
    if (::GetCurrentObject(inImage->dc, OBJ_BRUSH) != inImage->brush)
        ::SelectObject(inImage->dc, inImage->brush);
    return true;
}

void UGraphics::DrawLine(TImageObj* inImage, const SLine& inLine, Uint32 inOptions)
{
    HDC dc = CheckObject(inImage)->dc;
    Uint32 s = inImage->penSize;
    SPoint a = inLine.start, b = inLine.end;

    if ((inOptions & 0x01) || s == 1) {
        // Odd pens wider than 5 move by one pixel both ways: at size 7, a line from (10, 10) to
        // (20, 10) is drawn from (11, 11) to (21, 11).
        if ((inOptions & 0x01) && s > 5 && (s & 1)) {
            a = SPoint(a.h + 1, a.v + 1);
            b = SPoint(b.h + 1, b.v + 1);
        }
        ::MoveToEx(dc, a.h, a.v, nullptr);
        ::LineTo(dc, b.h, b.v);
        return;
    }
    if (s == 0 || !SelectInkBrush(inImage))
        return;

    // The thick line is filled as a path of four corners. Calling Polygon directly would also
    // stroke the outline with the wide pen and make the line thicker.
    SPoint poly[4];
    GetLinePoly(a, b, s, poly);
    POINT pts[4];
    for (int i = 0; i < 4; i++)
        pts[i] = POINT{poly[i].h, poly[i].v};
    ::BeginPath(dc);
    ::Polygon(dc, pts, 4);
    ::EndPath(dc);
    ::FillPath(dc);
}

void UGraphics::FillRect(TImageObj* inImage, const SRect& inRect)
{
    CheckObject(inImage);
    if (inRect.IsEmpty() || !SelectInkBrush(inImage))
        return;
    FillBlock(inImage, inRect.left, inRect.top, inRect.GetWidth(), inRect.GetHeight(), PatternRop(inImage->dc));
}

void UGraphics::FrameRect(TImageObj* inImage, const SRect& inRect)
{
    HDC dc = CheckObject(inImage)->dc;
    Int32 s = Int32(inImage->penSize), w = inRect.GetWidth(), h = inRect.GetHeight();
    if (inRect.IsEmpty())
        return;

    if (s == 1) {
        if (!SelectInkBrush(inImage))
            return;
        // four bands that never overlap, so an inverting ink frames cleanly
        DWORD rop = PatternRop(dc);
        FillBlock(inImage, inRect.left, inRect.top, w, 1, rop);
        // At height 1 the bottom band would be the top band again, and a second inverting pass
        // would undo the first. The width test below does the same for the right side.
        if (h > 1)
            FillBlock(inImage, inRect.left, inRect.bottom - 1, w, 1, rop);
        FillBlock(inImage, inRect.left, inRect.top + 1, 1, h - 2, rop);
        if (w > 1)
            FillBlock(inImage, inRect.right - 1, inRect.top + 1, 1, h - 2, rop);
        return;
    }
    // Rectangle draws its far edges one pixel inside the coordinates given, so even pens need one
    // more there. For a square from 0 to 10, size 2 passes 1 and 10 and size 3 passes 1 and 9;
    // both cover the outline exactly.
    if (s < w && s < h) {
        // the pen is centred on the outline: pull it in by half its width
        Int32 farEdge = (s > 0 && s % 2 == 0) ? 1 : 0;
        HGDIOBJ oldBrush = ::SelectObject(dc, _NULL_BRUSH);
        ::Rectangle(dc, inRect.left + s / 2, inRect.top + s / 2,
                    inRect.right - s / 2 + farEdge, inRect.bottom - s / 2 + farEdge);
        ::SelectObject(dc, oldBrush);
        return;
    }
    // A pen at least as wide or as high as the rectangle leaves no interior, so the whole area is
    // filled.
    FillRect(inImage, inRect);
}

void UGraphics::DrawRegion(TImageObj* inImage, TRegionObj* inRegion, Uint32 inMode)
{
    CheckObject(inImage);
    // A null region draws nothing here, while the clip methods check theirs. PaintRgn uses the
    // selected brush, so the ink brush must be in place.
    if (inMode == 0 || !inRegion || !SelectInkBrush(inImage))
        return;
    HRGN rgn = reinterpret_cast<HRGN>(inRegion);
    // Modes 1 and 2 draw a border as thick as the pen; other nonzero modes fill the region.
    if (inMode == 1 || inMode == 2)
        ::FrameRgn(inImage->dc, rgn, inImage->brush, int(inImage->penSize), int(inImage->penSize));
    else
        ::PaintRgn(inImage->dc, rgn);
}

void UGraphics::SetPixel(TImageObj* inImage, const SPoint& inPt, const SColor& inColor)
{
    HDC dc = CheckObject(inImage)->dc;
    // some systems mix single pixels with the ink mode as well
    int oldRop = ::SetROP2(dc, R2_COPYPEN);
    ::SetPixelV(dc, inPt.h, inPt.v, _ColorToDevice(inImage, inColor));
    ::SetROP2(dc, oldRop);
}

// Draws a one-pixel frame with both diagonals. LineTo leaves out its end point, so each diagonal
// aims one step past the corner: in a square from 0 to 10 the second runs from (9, 0) towards (-1,
// 10) and last paints (0, 9).
void UGraphics::DrawMissingPicture(TImageObj* inImage, const SRect& inRect)
{
    HDC dc = CheckObject(inImage)->dc;
    if (inRect.IsEmpty())
        return;
    HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    if (!pen)
        return;
    // The old objects and mode are kept so that the surface's ink is back in place afterwards; the
    // temporary pen can be deleted only once it is deselected.
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, _NULL_BRUSH);
    int oldRop = ::SetROP2(dc, R2_COPYPEN);

    ::Rectangle(dc, inRect.left, inRect.top, inRect.right, inRect.bottom);
    ::MoveToEx(dc, inRect.left, inRect.top, nullptr);
    ::LineTo(dc, inRect.right, inRect.bottom);
    ::MoveToEx(dc, inRect.right - 1, inRect.top, nullptr);
    ::LineTo(dc, inRect.left - 1, inRect.bottom);

    ::SetROP2(dc, oldRop);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
}
