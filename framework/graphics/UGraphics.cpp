// Portable half of UGraphics.h: thick-line polygons, copy clipping, colour tables and the
// reporting of pictures that cannot be drawn (twin: UGraphics(W).cpp).
#include "UGraphics.h"
#include "UError.h"
#include "UMath.h"

// --- lines

static Int32 RoundAway(double inValue)
{
    return Int32(inValue < 0 ? inValue - 0.5 : inValue + 0.5);
}

void UGraphics::GetLinePoly(const SPoint& inStart, const SPoint& inEnd, Uint32 inThickness, SPoint outPoly[4])
{
    Int32 dx = inEnd.h - inStart.h, dy = inEnd.v - inStart.v;
    Int32 half = Int32(inThickness / 2);
    // The odd pixel goes to one side: thickness 5 gives half 2 and halfUp 3, together 5, while
    // thickness 4 gives 2 and 2.
    Int32 halfUp = (inThickness & 1) ? half + 1 : half;

    // Must come before the general case, which divides by dx; a line of no length also ends here,
    // with a polygon of no height.
    if (dx == 0) {
        outPoly[0] = SPoint(inStart.h - half, inStart.v);
        outPoly[1] = SPoint(inStart.h + halfUp, inStart.v);
        outPoly[2] = SPoint(inStart.h + halfUp, inEnd.v);
        outPoly[3] = SPoint(inStart.h - half, inEnd.v);
        return;
    }
    if (dy == 0) {
        outPoly[0] = SPoint(inStart.h, inStart.v - half);
        outPoly[1] = SPoint(inEnd.h, inStart.v - half);
        outPoly[2] = SPoint(inEnd.h, inStart.v + halfUp);
        outPoly[3] = SPoint(inStart.h, inStart.v + halfUp);
        return;
    }

    double length = UMath::SquareRoot(double(dx) * dx + double(dy) * dy);
    double angle = UMath::ArcTangent(double(dy) / double(dx));
    // The arctangent of a quotient covers only the right half plane, so a leftward line needs half
    // a turn more: dx -3 and dy 3 give -45 degrees, then 135.
    if (dx < 0)
        angle += 3.14159265358979323846;

    // The line is laid along the x axis with its start at the origin, so that turning it leaves
    // the start in place; corners are rounded only after the turn.
    SFloatPoint pts[4] = {{length, double(halfUp)}, {0, double(halfUp)}, {0, double(-half)}, {length, double(-half)}};
    SMatrix3 m;
    m.SetIdentity();
    m.Rotate(angle);
    m.TransformPoints(pts, 4);
    for (int i = 0; i < 4; i++)
        outPoly[i] = SPoint(inStart.h + RoundAway(pts[i].x), inStart.v + RoundAway(pts[i].y));
}

// --- copies

bool UGraphics::ValidateCopyRects(const SRect& inDestBounds, const SRect& inSourceBounds, SPoint& ioDestPt,
                                  SPoint& ioSourcePt, Uint32& ioWidth, Uint32& ioHeight)
{
    // in 64 bits: a width near 2^32 must not wrap around the coordinate range
    auto clampToInt = [](Int64 v) { return Int32(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    Int32 dh = ioDestPt.h - ioSourcePt.h, dv = ioDestPt.v - ioSourcePt.v;

    SRect block(ioDestPt.h, ioDestPt.v, clampToInt(Int64(ioDestPt.h) + ioWidth),
                clampToInt(Int64(ioDestPt.v) + ioHeight));
    // Clipping happens in destination coordinates. Copying 20 pixels from h 0 to h -5, with source
    // bounds 0 to 100 and destination bounds 0 to 50, gives block -5 to 15, cut to 0 to 15:
    // destination 0, source 5, width 15.
    SRect source = inSourceBounds;
    source.Offset(dh, dv);

    SRect r;
    if (!block.GetIntersection(source, r) || !r.GetIntersection(inDestBounds, r))
        return false;

    ioDestPt = r.GetTopLeft();
    ioSourcePt = SPoint(r.left - dh, r.top - dv);
    ioWidth = Uint32(r.GetWidth());
    ioHeight = Uint32(r.GetHeight());
    return true;
}

// --- colour tables

static inline Uint8 Channel(Uint32 inEntry, int inShift) { return Uint8(inEntry >> inShift); }

Uint32 UGraphics::MergeColorTable(Uint32* ioTable, Uint32 inCount, Uint32 inMaxCount,
                                  const Uint32* inSource, Uint32 inSourceCount)
{
    if (inCount >= inMaxCount)
        return inMaxCount;
    for (Uint32 i = 0; i < inSourceCount && inCount < inMaxCount; i++) {
        Uint32 index;
        // The search includes entries just appended, so a colour repeated in the source is added
        // once. With A, B and room for 4, the source B, C, C, D, E appends C and D, returns 4 and
        // drops E.
        if (!GetExactColor(inSource[i], ioTable, inCount, index))
            ioTable[inCount++] = inSource[i];
    }
    return inCount;
}

Uint32 UGraphics::GetNearestColor(Uint32 inColor, const Uint32* inTable, Uint32 inCount, Uint32)
{
    // The largest distance is 3 * 255 * 255 = 195075, so entry 0 replaces the start value. Equal
    // distances keep the lower index, the flags byte takes no part, and an empty table gives 0.
    Uint32 best = 0, bestDistance = 0xFFFFFFFF;
    for (Uint32 i = 0; i < inCount; i++) {
        Int32 dr = Int32(Channel(inColor, 0)) - Channel(inTable[i], 0);
        Int32 dg = Int32(Channel(inColor, 8)) - Channel(inTable[i], 8);
        Int32 db = Int32(Channel(inColor, 16)) - Channel(inTable[i], 16);
        Uint32 distance = Uint32(dr * dr + dg * dg + db * db);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

bool UGraphics::GetExactColor(Uint32 inColor, const Uint32* inTable, Uint32 inCount, Uint32& outIndex)
{
    for (Uint32 i = 0; i < inCount; i++) {
        if (inTable[i] == inColor) {
            outIndex = i;
            return true;
        }
    }
    outIndex = 0;
    return false;
}

static constexpr Uint32 Entry(Uint32 r, Uint32 g, Uint32 b) { return r | (g << 8) | (b << 16); }

void _GetStandardColorTable(Uint32 outTable[256])
{
    static const Uint8 kCube[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
    static const Uint8 kRamp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    // The cube's last combination, black, is left out: 215 cube entries and four ramps of 10 fill
    // 0 to 254, and black takes 255.
    Uint32 n = 0;
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++)
                if (n < 215)
                    outTable[n++] = Entry(kCube[r], kCube[g], kCube[b]);
    for (Uint8 v : kRamp) outTable[n++] = Entry(v, 0, 0);
    for (Uint8 v : kRamp) outTable[n++] = Entry(0, v, 0);
    for (Uint8 v : kRamp) outTable[n++] = Entry(0, 0, v);
    for (Uint8 v : kRamp) outTable[n++] = Entry(v, v, v);
    outTable[n] = Entry(0, 0, 0);
}

// --- pictures that cannot be drawn

static TPictureErrorProc sPictureErrorProc = nullptr;
static void* sPictureErrorRef = nullptr;

// Pictures whose owner has been told, newest overwriting oldest: a bounded memory, so a long
// run with many bad pictures tells each owner again at worst, never grows.
static const Uint32 kToldPictures = 64;
static const void* sToldPictures[kToldPictures];
static Uint32 sToldCount = 0;

Uint32 _LineBreakAfterFit(const void* inText, Uint32 inLength, Uint32 inFit)
{
    if (!inLength)
        return 0;
    // Even when nothing fits one byte is taken, so a caller breaking line after line moves on.
    if (inFit == 0)
        return 1;
    const Uint8* text = static_cast<const Uint8*>(inText);
    for (Uint32 i = 0; i < inFit; i++)
        if (text[i] == '\r')
            return i + 1;
    if (inFit >= inLength)
        return inLength;
    // In "to be or" with inFit 7 the last blank among the fitting bytes is at 5, so the line takes
    // 6 bytes and the blank stays with it.
    for (Uint32 i = inFit; i-- > 0;)
        if (text[i] == ' ')
            return i + 1;
    return inFit;
}

void UGraphics::SetPictureErrorProc(TPictureErrorProc inProc, void* inRef)
{
    sPictureErrorProc = inProc;
    sPictureErrorRef = inRef;
    // Forgets the pictures told so far, so the new procedure hears of each failing one afresh.
    sToldCount = 0;
}

void UGraphics::PictureFailed(TImageObj* inImage, const SRect& inRect, const void* inPicture, const SError& inError)
{
    DrawMissingPicture(inImage, inRect);

    Uint32 known = sToldCount < kToldPictures ? sToldCount : kToldPictures;
    for (Uint32 i = 0; i < known; i++)
        if (sToldPictures[i] == inPicture)
            return;
    // Noted before the owner is told, since the throw below leaves the function; the 65th picture
    // overwrites slot 0.
    sToldPictures[sToldCount++ % kToldPictures] = inPicture;

    if (sPictureErrorProc)
        sPictureErrorProc(inError, inPicture, sPictureErrorRef);
    else
        throw inError;
}
