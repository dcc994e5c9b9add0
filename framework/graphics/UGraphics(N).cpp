// Native half of the offscreen images and pixel copies of UGraphics.h for the fuzz build: an
// offscreen image is its size alone, drawing without one goes to a 64 by 64 surface in memory,
// and a copy reads each source row the system would be handed; twin of UGraphicsImage(W).cpp.
#include "UGraphics.h"
#include "UPixmap.h"
#include "UError.h"

#include <cstring>

struct TImageObj {
    Uint32 width, height;
};

namespace {

const Int32 kSurfaceSize = 64;
Uint8 sSurface[kSurfaceSize * kSurfaceSize * 4];
volatile Uint8 sRead;

const SRect kSurfaceBounds(0, 0, kSurfaceSize, kSurfaceSize);

// An image's own rectangle; a null image stands for the surface.
SRect ImageBounds(TImageObj* inImage)
{
    return inImage ? SRect(0, 0, Int32(inImage->width), Int32(inImage->height)) : kSurfaceBounds;
}

SRect PixmapBounds(const SPixmap& inPixmap)
{
    return SRect(0, 0, Int32(inPixmap.width), Int32(inPixmap.height));
}

SRect BlockRect(const SPoint& inPt, Uint32 inWidth, Uint32 inHeight)
{
    Int64 r = Int64(inPt.h) + inWidth, b = Int64(inPt.v) + inHeight;
    return SRect(inPt.h, inPt.v, Int32(r < INT32_MAX ? r : INT32_MAX), Int32(b < INT32_MAX ? b : INT32_MAX));
}

} // namespace

void UGraphics::DrawMissingPicture(TImageObj*, const SRect&)
{
}

// --- offscreen images

TImageObj* UGraphics::NewCompatibleImage(Uint32 inWidth, Uint32 inHeight)
{
    return new TImageObj{inWidth, inHeight};
}

void UGraphics::DisposeImage(TImageObj* inImage)
{
    delete inImage;
}

// Reading the size lets the sanitizer see an image used after it was disposed of.
void UGraphics::LockImage(TImageObj* inImage)
{
    sRead = Uint8(ImageBounds(inImage).right);
}

void UGraphics::UnlockImage(TImageObj* inImage)
{
    sRead = Uint8(ImageBounds(inImage).right);
}

void UGraphics::SetInkColor(TImageObj* inImage, const SColor&)
{
    sRead = Uint8(ImageBounds(inImage).right);
}

void UGraphics::FillRect(TImageObj* inImage, const SRect&)
{
    sRead = Uint8(ImageBounds(inImage).right);
}

// --- pixel copies

void UGraphics::CopyPixels(TImageObj* inDest, const SPoint& inDestPt, TImageObj* inSource, const SPoint& inSourcePt,
                           Uint32 inWidth, Uint32 inHeight, Uint32)
{
    SPoint dst = inDestPt, src = inSourcePt;
    Uint32 w = inWidth, h = inHeight;
    ValidateCopyRects(ImageBounds(inDest), ImageBounds(inSource), dst, src, w, h);
}

void UGraphics::CopyPixels(TImageObj* inDest, const SPoint& inDestPt, const SPixmap& inPixmap,
                           const SPoint& inSourcePt, Uint32 inWidth, Uint32 inHeight, Uint32)
{
    if (!UPixmap::IsValid(inPixmap) || (inPixmap.depth < 8 && inPixmap.rowBytes % 4)) {
        PictureFailed(inDest, BlockRect(inDestPt, inWidth, inHeight), inPixmap.data, SError(kErrBadArgument.type, kErrBadArgument.id));
        return;
    }
    SPoint dst = inDestPt, src = inSourcePt;
    Uint32 w = inWidth, h = inHeight;
    if (!ValidateCopyRects(ImageBounds(inDest), PixmapBounds(inPixmap), dst, src, w, h))
        return;
    const Uint8* rows = static_cast<const Uint8*>(inPixmap.data) + Uint64(src.v) * inPixmap.rowBytes;
    Uint8 sum = 0;
    for (Uint64 i = 0; i < Uint64(h) * inPixmap.rowBytes; i++)
        sum += rows[i];
    for (Uint32 i = 0; i < inPixmap.colorCount && inPixmap.depth <= 8; i++)
        sum += Uint8(inPixmap.colorTab[i]);
    sRead = sum;
}

void UGraphics::CopyPixelsTrans(TImageObj* inDest, const SPoint& inDestPt, const SPixmap& inPixmap,
                                const SPoint& inSourcePt, Uint32 inWidth, Uint32 inHeight,
                                Uint32 inTransColor, Uint32)
{
    if (!UPixmap::IsValid(inPixmap)) {
        PictureFailed(inDest, BlockRect(inDestPt, inWidth, inHeight), inPixmap.data, SError(kErrBadArgument.type, kErrBadArgument.id));
        return;
    }
    SPoint dst = inDestPt, src = inSourcePt;
    Uint32 w = inWidth, h = inHeight;
    if (!ValidateCopyRects(kSurfaceBounds, PixmapBounds(inPixmap), dst, src, w, h) || inPixmap.depth != 8)
        return;
    const Uint8* rows = static_cast<const Uint8*>(inPixmap.data) + Uint64(src.v) * inPixmap.rowBytes + src.h;
    _GRTransCopy8To32(inTransColor, sSurface + (dst.v * kSurfaceSize + dst.h) * 4, kSurfaceSize * 4, rows,
                      inPixmap.rowBytes, w, h, inPixmap.colorTab, inPixmap.colorCount);
}
