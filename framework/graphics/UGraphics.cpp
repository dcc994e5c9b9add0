// Portable half of UGraphics.h: thick-line polygons, copy clipping, colour tables, the character
// map and the reporting of pictures that cannot be drawn (twin: UGraphics(W).cpp).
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
    Int32 halfUp = (inThickness & 1) ? half + 1 : half;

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
    if (dx < 0)
        angle += 3.14159265358979323846;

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
        if (!GetExactColor(inSource[i], ioTable, inCount, index))
            ioTable[inCount++] = inSource[i];
    }
    return inCount;
}

Uint32 UGraphics::GetNearestColor(Uint32 inColor, const Uint32* inTable, Uint32 inCount, Uint32)
{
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

// --- text

const Uint8 _UTCharMap_LWToPC[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0xC4, 0xC2, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFB,
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0x00, 0x00, 0x00, 0xC6, 0xD8,
    0x00, 0xB1, 0x00, 0x00, 0xA5, 0xB5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0x00, 0x83, 0x00, 0x00, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0x96, 0x97, 0xAB, 0xBB, 0x91, 0x92, 0x93, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00
};

void _ConvertTextToPC(const void* inText, Uint32 inLength, Uint8* outText)
{
    const Uint8* s = static_cast<const Uint8*>(inText);
    for (Uint32 i = 0; i < inLength; i++)
        outText[i] = _UTCharMap_LWToPC[s[i]];
}

// --- pictures that cannot be drawn

static TPictureErrorProc sPictureErrorProc = nullptr;
static void* sPictureErrorRef = nullptr;

// Pictures whose owner has been told, newest overwriting oldest: a bounded memory, so a long
// run with many bad pictures tells each owner again at worst, never grows.
static const Uint32 kToldPictures = 64;
static const void* sToldPictures[kToldPictures];
static Uint32 sToldCount = 0;

void UGraphics::SetPictureErrorProc(TPictureErrorProc inProc, void* inRef)
{
    sPictureErrorProc = inProc;
    sPictureErrorRef = inRef;
    sToldCount = 0;
}

void UGraphics::PictureFailed(TImageObj* inImage, const SRect& inRect, const void* inPicture, const SError& inError)
{
    DrawMissingPicture(inImage, inRect);

    Uint32 known = sToldCount < kToldPictures ? sToldCount : kToldPictures;
    for (Uint32 i = 0; i < known; i++)
        if (sToldPictures[i] == inPicture)
            return;
    sToldPictures[sToldCount++ % kToldPictures] = inPicture;

    if (sPictureErrorProc)
        sPictureErrorProc(inError, inPicture, sPictureErrorRef);
    else
        throw inError;
}
