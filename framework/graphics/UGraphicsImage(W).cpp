// GDI half of UGraphics.h for offscreen images and pixel copies: surfaces that own a bitmap,
// and pixmaps turned into device-independent bitmaps (twins: UGraphics.cpp, UPixmap.cpp).
#include "UGraphics(W).h"
#include "UPixmap.h"
#include "UMemory.h"
#include "UError.h"

#include <algorithm>
#include <cstring>
#include <optional>

// --- offscreen images

TImageObj* UGraphics::NewCompatibleImage(Uint32 inWidth, Uint32 inHeight)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    if (!dc) {
        ::ReleaseDC(nullptr, screen);
        __Fail(kErrOutOfMemory);
    }
    if (!::SelectPalette(dc, _MAC_PALETTE, FALSE) || ::RealizePalette(dc) == GDI_ERROR) {
        // Saved at once, because the clean-up calls may change the last error.
        DWORD error = ::GetLastError();
        ::DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
        _FailWinError(Int32(error));
    }
    // Made from the screen, not from dc: a new memory DC holds a one-pixel monochrome bitmap, and
    // a bitmap compatible with it would be monochrome too.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, int(inWidth), int(inHeight));
    ::ReleaseDC(nullptr, screen);
    if (!bitmap) {
        ::DeleteDC(dc);
        __Fail(kErrOutOfMemory);
    }
    ::SelectObject(dc, bitmap);
    ::SetBkMode(dc, TRANSPARENT);

    TImageObj* image = new TImageObj();
    image->dc = dc;
    // A non-null bitmap marks the surface as owning its objects; DisposeImage refuses the others.
    image->bitmap = bitmap;
    image->width = inWidth;
    image->height = inHeight;
    image->nearestColors = ::GetDeviceCaps(dc, BITSPIXEL) == 16;
    return image;
}

void UGraphics::DisposeImage(TImageObj* inImage)
{
    if (!inImage)
        return;
    // window surfaces and the measuring surface belong to others
    if (!inImage->bitmap) {
        DebugBreak("UGraphics - specified image should not be disposed");
        return;
    }
    // The DC goes before the bitmap, since GDI does not delete a bitmap still selected into a DC.
    _ReleaseSurfaceObjects(inImage);
    ::DeleteDC(inImage->dc);
    ::DeleteObject(inImage->bitmap);
    delete inImage;
}

void UGraphics::LockImage(TImageObj* inImage)
{
    CheckObject(inImage);
}

void UGraphics::UnlockImage(TImageObj* inImage)
{
    CheckObject(inImage);
}

// --- copy bounds

// A surface's rectangle in drawing coordinates.
static SRect SurfaceBounds(TImageObj* inImage)
{
    POINT origin = {0, 0};
    ::GetViewportOrgEx(inImage->dc, &origin);
    // Logical 0 lies at the viewport origin, so the surface starts at minus that origin: origin
    // (10, 20) and size 100 by 50 give -10, -20, 90, 30. With the default origin it starts at 0,
    // 0.
    return SRect(-origin.x, -origin.y, Int32(inImage->width) - origin.x, Int32(inImage->height) - origin.y);
}

static SRect PixmapBounds(const SPixmap& inPixmap)
{
    return SRect(0, 0, Int32(inPixmap.width), Int32(inPixmap.height));
}

// The destination block, for the missing-picture mark.
static SRect BlockRect(const SPoint& inPt, Uint32 inWidth, Uint32 inHeight)
{
    Int64 r = std::min<Int64>(Int64(inPt.h) + inWidth, INT32_MAX);
    Int64 b = std::min<Int64>(Int64(inPt.v) + inHeight, INT32_MAX);
    return SRect(inPt.h, inPt.v, Int32(r), Int32(b));
}

void UGraphics::CopyPixels(TImageObj* inDest, const SPoint& inDestPt, TImageObj* inSource, const SPoint& inSourcePt,
                           Uint32 inWidth, Uint32 inHeight, Uint32)
{
    CheckObject(inDest);
    CheckObject(inSource);
    // Working copies, which ValidateCopyRects clips to both surfaces; a block with nothing in
    // common draws nothing and raises nothing.
    SPoint dst = inDestPt, src = inSourcePt;
    Uint32 w = inWidth, h = inHeight;
    if (!ValidateCopyRects(SurfaceBounds(inDest), SurfaceBounds(inSource), dst, src, w, h))
        return;
    ::BitBlt(inDest->dc, dst.h, dst.v, int(w), int(h), inSource->dc, src.h, src.v, SRCCOPY);
}

// --- pixmaps

// A device-independent bitmap header with room for 256 colours.
struct SDIBHeader {
    BITMAPINFOHEADER header;
    // Must follow the header directly, because the struct is passed as a BITMAPINFO, whose own
    // table is declared with one entry.
    RGBQUAD colors[256];
};

// Colours of an indexed pixmap: as many entries as the depth can index, those the table lacks
// left zero, so no pixel value makes the system read beyond the table.
static void FillHeader(SDIBHeader& outInfo, const SPixmap& inPixmap, Int32 inWidth, Uint32 inHeight, Uint16 inBits)
{
    std::memset(&outInfo, 0, sizeof(outInfo));
    outInfo.header.biSize = sizeof(BITMAPINFOHEADER);
    outInfo.header.biWidth = inWidth;
    outInfo.header.biHeight = -Int32(inHeight);     // rows top-down
    outInfo.header.biPlanes = 1;
    outInfo.header.biBitCount = inBits;
    outInfo.header.biCompression = BI_RGB;
    if (inBits <= 8) {
        Uint32 slots = 1u << inBits;
        // Limited both ways: a 4-bit pixmap with 10 colours fills 10 of 16 slots and leaves the
        // rest black, one with 300 fills 16.
        Uint32 n = std::min(inPixmap.colorCount, slots);
        outInfo.header.biClrUsed = slots;
        for (Uint32 i = 0; i < n; i++) {
            const Uint8* e = reinterpret_cast<const Uint8*>(&inPixmap.colorTab[i]);
            // Table entries start with red, RGBQUAD with blue, so the outer two are swapped.
            outInfo.colors[i] = RGBQUAD{e[2], e[1], e[0], e[3]};
        }
    }
}

static Uint32 Padded4(Uint64 inBytes)
{
    // Rows of a device-independent bitmap start on 4-byte boundaries: 10 pixels of 24 bits are 30
    // bytes, padded to 32, while 32 stays 32.
    return Uint32((inBytes + 3) & ~Uint64(3));
}

// Rows of the block converted to the device-independent layout of the depth (2-bit indexes,
// which the system cannot draw, become 8-bit ones).
static void ConvertBlock(const SPixmap& inPixmap, const SPoint& inSrc, Uint32 inWidth, Uint32 inHeight,
                         Uint8* outRows, Uint32 inRowBytes)
{
    for (Uint32 y = 0; y < inHeight; y++) {
        const Uint8* s = static_cast<const Uint8*>(inPixmap.data) + Uint64(inSrc.v + y) * inPixmap.rowBytes;
        Uint8* d = outRows + Uint64(y) * inRowBytes;
        Uint32 x0 = Uint32(inSrc.h);
        switch (inPixmap.depth) {
            case 2:
                for (Uint32 x = 0; x < inWidth; x++) {
                    Uint32 px = x0 + x;
                    // The leftmost pixel sits in the top two bits: byte 0xE4 gives 3, 2, 1, 0.
                    // Pixel 5 is in byte 1, shifted down by 4.
                    d[x] = Uint8((s[px / 4] >> (6 - 2 * (px % 4))) & 3);
                }
                break;
            case 8:
                std::memcpy(d, s + x0, inWidth);
                break;
            case 16:
                for (Uint32 x = 0; x < inWidth; x++) {
                    Uint16 v;
                    std::memcpy(&v, s + 2 * (x0 + x), 2);
                    v = Uint16((v << 1) | (v >> 15));
                    std::memcpy(d + 2 * x, &v, 2);
                }
                break;
            case 24:
                for (Uint32 x = 0; x < inWidth; x++) {
                    const Uint8* p = s + 3 * (x0 + x);
                    d[3 * x] = p[2];
                    d[3 * x + 1] = p[1];
                    d[3 * x + 2] = p[0];
                }
                break;
            case 32:
                for (Uint32 x = 0; x < inWidth; x++) {
                    const Uint8* p = s + 4 * (x0 + x);
                    d[4 * x] = p[2];
                    d[4 * x + 1] = p[1];
                    d[4 * x + 2] = p[0];
                    d[4 * x + 3] = p[3];
                }
                break;
        }
    }
}

// The error that keeps a pixmap from being drawn, if any.
static std::optional<SErrorCode> PixmapFault(const SPixmap& inPixmap)
{
    if (!UPixmap::IsValid(inPixmap)) {
        DebugBreak("UGraphics::CopyPixels - invalid source pixmap");
        return kErrBadArgument;
    }
    // An 8-bit pixmap with rowBytes 6 is repacked by ConvertBlock, a 1-bit one with 6 is refused
    // here.
    if (inPixmap.depth < 8 && inPixmap.rowBytes % 4) {
        DebugBreak("UGraphics::CopyPixels - this version can only handle 4-byte aligned rowBytes");
        return kErrNotSupported;
    }
    return std::nullopt;
}

void UGraphics::CopyPixels(TImageObj* inDest, const SPoint& inDestPt, const SPixmap& inPixmap,
                           const SPoint& inSourcePt, Uint32 inWidth, Uint32 inHeight, Uint32)
{
    CheckObject(inDest);
    if (std::optional<SErrorCode> fault = PixmapFault(inPixmap)) {
        // The block is passed unclipped, and the pixel address stands for the picture. This call
        // may throw, so it comes before any buffer exists.
        PictureFailed(inDest, BlockRect(inDestPt, inWidth, inHeight), inPixmap.data, SError(*fault));
        return;
    }

    SPoint dst = inDestPt, src = inSourcePt;
    Uint32 w = inWidth, h = inHeight;
    if (!ValidateCopyRects(SurfaceBounds(inDest), PixmapBounds(inPixmap), dst, src, w, h))
        return;

    SDIBHeader info;
    Uint32 depth = inPixmap.depth;
    // With 12 bytes per row at 4 bits this is 24, so a pixmap 21 wide is described as 24 wide and
    // the system steps 12 bytes per row.
    Uint64 rowPixels = Uint64(inPixmap.rowBytes) * 8 / depth;
    // Depths of 16 and more go through ConvertBlock, and so do 2-bit ones; the last test keeps the
    // width within the signed header field.
    if (depth != 2 && depth <= 8 && inPixmap.rowBytes % 4 == 0 && rowPixels <= INT32_MAX) {
        // straight from the rows: a header as wide as rowBytes keeps the system's row stride ours
        FillHeader(info, inPixmap, Int32(rowPixels), h, Uint16(depth));
        // The pointer already stands on the first wanted row and the header is h rows high, so the
        // call passes 0 as its source row but keeps src.h.
        const Uint8* rows = static_cast<const Uint8*>(inPixmap.data) + Uint64(src.v) * inPixmap.rowBytes;
        ::SetDIBitsToDevice(inDest->dc, dst.h, dst.v, w, h, src.h, 0, 0, h, rows,
                            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
        return;
    }

    Uint16 bits = Uint16(depth == 2 ? 8 : depth);
    Uint32 rowBytes = Padded4(Uint64(w) * bits / 8);
    Uint8* buffer = static_cast<Uint8*>(UMemory::New(rowBytes * h));
    ConvertBlock(inPixmap, src, w, h, buffer, rowBytes);
    // The buffer holds only the clipped block, so the header is w wide and the source position is
    // 0, 0. For 2-bit pixmaps the header first declares 256 colours, then 4, as converted indexes
    // reach only 3.
    FillHeader(info, inPixmap, Int32(w), h, bits);
    if (depth == 2)
        info.header.biClrUsed = 4;
    ::SetDIBitsToDevice(inDest->dc, dst.h, dst.v, w, h, 0, 0, 0, h, buffer,
                        reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    UMemory::Dispose(buffer);
}

void UGraphics::CopyPixelsMasked(TImageObj* inDest, const SPoint& inDestPt, TImageObj* inSource,
                                 const SPoint& inSourcePt, Uint32 inWidth, Uint32 inHeight,
                                 TImageObj* inMask, Uint32)
{
    CheckObject(inDest);
    CheckObject(inSource);
    CheckObject(inMask);
    // The mask is read at the source's coordinates, so both must have the same size; otherwise
    // nothing is copied.
    if (inSource->width != inMask->width || inSource->height != inMask->height)
        return;

    SPoint dst = inDestPt, src = inSourcePt;
    Uint32 w = inWidth, h = inHeight;
    if (!ValidateCopyRects(SurfaceBounds(inDest), SurfaceBounds(inSource), dst, src, w, h))
        return;

    // a two-colour copy of the mask block: white becomes 1, every other colour 0
    HDC maskDC = ::CreateCompatibleDC(inMask->dc);
    HBITMAP maskBits = ::CreateBitmap(int(w), int(h), 1, 1, nullptr);
    if (maskDC && maskBits) {
        HGDIOBJ oldBits = ::SelectObject(maskDC, maskBits);
        // When GDI turns colour into one bit, pixels equal to the source DC's background colour
        // become 1; hence white is set on the mask's DC and the old colour put back afterwards.
        COLORREF oldBack = ::SetBkColor(inMask->dc, RGB(255, 255, 255));
        ::BitBlt(maskDC, 0, 0, int(w), int(h), inMask->dc, src.h, src.v, SRCCOPY);
        ::SetBkColor(inMask->dc, oldBack);
        ::SelectObject(maskDC, oldBits);

        // where the mask holds 1 the destination stays, elsewhere the source is copied
        const DWORD kKeepDest = 0x00AA0029;
        ::MaskBlt(inDest->dc, dst.h, dst.v, int(w), int(h), inSource->dc, src.h, src.v, maskBits, 0, 0,
                  MAKEROP4(kKeepDest, SRCCOPY));
    }
    if (maskBits)
        ::DeleteObject(maskBits);
    if (maskDC)
        ::DeleteDC(maskDC);
}

// --- transparent copies

// A top-down section of the block in the destination's format, released with the scope.
class StWorkSection {
public:
    StWorkSection(HDC inDest, Uint32 inWidth, Uint32 inHeight, bool inIndexed)
    {
        SDIBHeader info = {};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = Int32(inWidth);
        // Top-down, so that mBits points at the top row, in step with the pixmap rows.
        info.header.biHeight = -Int32(inHeight);
        info.header.biPlanes = 1;
        info.header.biBitCount = inIndexed ? 8 : 32;
        info.header.biCompression = BI_RGB;
        if (inIndexed) {
            PALETTEENTRY entries[256];
            HPALETTE pal = static_cast<HPALETTE>(::GetCurrentObject(inDest, OBJ_PAL));
            mColorCount = pal ? ::GetPaletteEntries(pal, 0, 256, entries) : 0;
            for (Uint32 i = 0; i < mColorCount; i++) {
                // The same colour is kept twice: blue first for the system, red in the low byte
                // for the transfer routine.
                info.colors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
                mColorTab[i] = entries[i].peRed | (entries[i].peGreen << 8) | (entries[i].peBlue << 16);
            }
            info.header.biClrUsed = mColorCount;
        }
        // Must equal the stride the system gives the section, since the pixels are written
        // directly: width 10 takes 12 bytes at 8 bits and 40 at 32.
        mRowBytes = Padded4(Uint64(inWidth) * info.header.biBitCount / 8);
        mDC = ::CreateCompatibleDC(inDest);
        mSection = ::CreateDIBSection(inDest, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &mBits,
                                      nullptr, 0);
        // mOldBits is set only when both objects exist and the selection worked, so it alone tells
        // IsReady whether the section can be used.
        if (mDC && mSection)
            mOldBits = ::SelectObject(mDC, mSection);
    }
    ~StWorkSection()
    {
        // The section must be out of the DC before it can be deleted.
        if (mOldBits)
            ::SelectObject(mDC, mOldBits);
        if (mSection)
            ::DeleteObject(mSection);
        if (mDC)
            ::DeleteDC(mDC);
    }
    StWorkSection(const StWorkSection&) = delete;
    StWorkSection& operator=(const StWorkSection&) = delete;

    bool IsReady() const { return mOldBits != nullptr; }

    HDC mDC = nullptr;
    HBITMAP mSection = nullptr;
    HGDIOBJ mOldBits = nullptr;
    // Belongs to mSection and goes with it; not to be freed separately.
    void* mBits = nullptr;
    Uint32 mRowBytes = 0;
    Uint32 mColorTab[256] = {};
    Uint32 mColorCount = 0;
};

void UGraphics::CopyPixelsTrans(TImageObj* inDest, const SPoint& inDestPt, const SPixmap& inPixmap,
                                const SPoint& inSourcePt, Uint32 inWidth, Uint32 inHeight,
                                Uint32 inTransColor, Uint32)
{
    CheckObject(inDest);
    if (!UPixmap::IsValid(inPixmap)) {
        DebugBreak("UGraphics::CopyPixels - invalid source pixmap");
        PictureFailed(inDest, BlockRect(inDestPt, inWidth, inHeight), inPixmap.data, SError(kErrBadArgument));
        return;
    }

    SPoint dst = inDestPt, src = inSourcePt;
    Uint32 w = inWidth, h = inHeight;
    if (!ValidateCopyRects(SurfaceBounds(inDest), PixmapBounds(inPixmap), dst, src, w, h))
        return;
    // Unlike an invalid pixmap, a wrong depth draws no missing-picture mark and is not reported to
    // the owner.
    if (inPixmap.depth != 8) {
        DebugBreak("UGraphics::CopyPixelsTrans - only 8-bit source implemented");
        return;
    }

    bool indexed = ::GetDeviceCaps(inDest->dc, BITSPIXEL) <= 8;
    // The section first takes the present destination block, then the opaque pixels are written
    // over it and the whole goes back, so left-out pixels keep what was there. GdiFlush is needed
    // after the first copy because GDI may batch calls and the pixels are then touched directly.
    StWorkSection work(inDest->dc, w, h, indexed);
    if (!work.IsReady())
        return;
    ::GdiFlush();
    ::BitBlt(work.mDC, 0, 0, int(w), int(h), inDest->dc, dst.h, dst.v, SRCCOPY);
    ::GdiFlush();

    const Uint8* rows = static_cast<const Uint8*>(inPixmap.data) + Uint64(src.v) * inPixmap.rowBytes + src.h;
    // An indexed destination needs the section's own table too, to turn pixmap colours into its
    // indexes; with 32 bits the pixmap's table is enough.
    if (indexed)
        _GRTransCopy8To8(inTransColor, work.mBits, work.mRowBytes, rows, inPixmap.rowBytes, w, h,
                         inPixmap.colorTab, inPixmap.colorCount, work.mColorTab, work.mColorCount);
    else
        _GRTransCopy8To32(inTransColor, work.mBits, work.mRowBytes, rows, inPixmap.rowBytes, w, h,
                          inPixmap.colorTab, inPixmap.colorCount);

    ::BitBlt(inDest->dc, dst.h, dst.v, int(w), int(h), work.mDC, 0, 0, SRCCOPY);
}
