// Pixmap validity, multi-layer pixmaps and 8-bit indexed pixel translation of UPixmap.h.
#include "UPixmap.h"
#include "UGraphics.h"
#include "UMemory.h"
#include "UError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

Uint64 UPixmap::GetMinRowBytes(Uint32 inWidth, Uint32 inDepth)
{
    Uint64 w = inWidth;
    switch (inDepth) {
        case 1:  return (w + 7) / 8;
        case 2:  return (w + 3) / 4;
        case 4:  return (w + 1) / 2;
        case 8:  return w;
        case 16: return 2 * w;
        case 24: return 3 * w;
        case 32: return 4 * w;
        default: return 0;
    }
}

bool UPixmap::IsValid(const SPixmap& inPixmap)
{
    // only the seven depths have a row size
    if (GetMinRowBytes(1, inPixmap.depth) == 0)
        return false;
    if (inPixmap.rowBytes < GetMinRowBytes(inPixmap.width, inPixmap.depth))
        return false;
    // sizes the device bitmap header and the address space can hold
    if (inPixmap.width > 0x7FFFFFFF || inPixmap.height > 0x7FFFFFFF
        || Uint64(inPixmap.rowBytes) * inPixmap.height > 0x7FFFFFFF)
        return false;
    if (!inPixmap.data && inPixmap.width && inPixmap.height)
        return false;
    if (inPixmap.depth <= 8 && (inPixmap.colorCount == 0 || !inPixmap.colorTab))
        return false;
    return true;
}

// --- multi-layer pixmaps
//
// Big-endian block: 14 header bytes, the layer count (u16), one 48-byte record per layer, then
// the data area that the records' offsets count from. A record: width, height, row bytes (u32
// at 0, 4, 8), colour table and pixel data offsets (u32 at 16, 20), the transparent colour as
// a colour-table entry (28), colour count (u16 at 34), depth (byte 40), flags (byte 45, bit 0:
// the transparent colour applies).

static const Uint32 kLayerCountOffset = 14;
static const Uint32 kLayersOffset = 16;
static const Uint32 kLayerSize = 48;

// The pixmap's block, locked for the length of one call.
class StPixmapBlock {
public:
    explicit StPixmapBlock(THdlObj* inPixmap)
        : mLock(inPixmap), mData(mLock.Data()), mSize(UMemory::GetSize(inPixmap)) {}

    // The count as stored; 0 for a block too short to hold one.
    Uint32 GetLayerCount() const
        { return mData && mSize >= kLayersOffset ? ReadBE16(mData + kLayerCountOffset) : 0; }
    // The records that the block really holds.
    Uint32 GetRecordCount() const
    {
        Uint32 n = GetLayerCount();
        return n ? std::min<Uint32>(n, (mSize - kLayersOffset) / kLayerSize) : 0;
    }
    const Uint8* GetRecord(Uint32 inLayer) const { return mData + kLayersOffset + (inLayer - 1) * kLayerSize; }

    StHdlLock mLock;
    const Uint8* mData;
    Uint32 mSize;
};

// The layer, whose record must lie in the block, as a pixmap whose colour table is copied into
// outColors; false when its data lie outside the block or do not make a valid pixmap.
static bool ReadLayer(const StPixmapBlock& inBlock, Uint32 inLayer, SPixmap& outPixmap, Uint32 outColors[256],
                      Uint32& outTransColor, bool& outHasTrans)
{
    const Uint8* rec = inBlock.GetRecord(inLayer);
    Uint64 dataStart = kLayersOffset + Uint64(inBlock.GetLayerCount()) * kLayerSize;
    if (dataStart > inBlock.mSize)
        return false;
    Uint64 dataSize = inBlock.mSize - dataStart;

    outPixmap.width = ReadBE32(rec);
    outPixmap.height = ReadBE32(rec + 4);
    outPixmap.rowBytes = ReadBE32(rec + 8);
    outPixmap.depth = rec[40];
    outPixmap.colorCount = ReadBE16(rec + 34);
    outPixmap.misc = 0;
    Uint32 colorOffset = ReadBE32(rec + 16), pixelOffset = ReadBE32(rec + 20);

    if (pixelOffset + Uint64(outPixmap.rowBytes) * outPixmap.height > dataSize)
        return false;
    outPixmap.data = const_cast<Uint8*>(inBlock.mData + dataStart + pixelOffset);

    std::memset(outColors, 0, 256 * sizeof(Uint32));
    outPixmap.colorTab = outColors;
    if (outPixmap.depth <= 8) {
        if (outPixmap.colorCount > 256 || colorOffset + Uint64(outPixmap.colorCount) * 4 > dataSize)
            return false;
        // copied: the stored table need not be aligned, and transforms change the copy only
        std::memcpy(outColors, inBlock.mData + dataStart + colorOffset, outPixmap.colorCount * 4);
    }
    std::memcpy(&outTransColor, rec + 28, 4);
    outHasTrans = rec[45] & 1;
    return UPixmap::IsValid(outPixmap);
}

void UPixmap::GetLayerSize(THdlObj* inPixmap, Uint32 inLayer, Uint32& outWidth, Uint32& outHeight)
{
    if (!inPixmap || inLayer == 0)
        __Fail(kErrBadArgument);
    StPixmapBlock block(inPixmap);
    if (inLayer > block.GetLayerCount())
        __Fail(kErrOutOfBounds);
    if (inLayer > block.GetRecordCount())
        __Fail(kErrBadFormat);
    outWidth = ReadBE32(block.GetRecord(inLayer));
    outHeight = ReadBE32(block.GetRecord(inLayer) + 4);
}

static Uint32 NearestLayer(const StPixmapBlock& inBlock, const SRect& inRect)
{
    Uint32 n = inBlock.GetRecordCount();
    if (n <= 1)
        return n;
    Uint32 best = 0;
    Uint64 bestDistance = ~Uint64(0);
    for (Uint32 i = 1; i <= n; i++) {
        const Uint8* rec = inBlock.GetRecord(i);
        Uint64 distance = Uint64(std::llabs(Int64(ReadBE32(rec)) - inRect.GetWidth()))
                          + Uint64(std::llabs(Int64(ReadBE32(rec + 4)) - inRect.GetHeight()));
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

Uint32 UPixmap::GetNearestLayer(THdlObj* inPixmap, TImageObj*, const SRect& inRect)
{
    CheckObject(inPixmap);
    StPixmapBlock block(inPixmap);
    return NearestLayer(block, inRect);
}

static Uint32 TransformEntry(Uint32 inEntry, Uint32 inTransform)
{
    Uint8 b[4];
    std::memcpy(b, &inEntry, 4);
    for (Uint8& c : b)
        c = inTransform == pixmapTransform_Lighten ? Uint8(c / 2 + 128) : Uint8(c / 2);
    std::memcpy(&inEntry, b, 4);
    return inEntry;
}

void UPixmap::Draw(THdlObj* inPixmap, Uint32 inLayer, TImageObj* inImage, const SRect& inRect,
                   Uint32 inAlign, Uint32 inTransform)
{
    if (!inPixmap) {
        UGraphics::DrawMissingPicture(inImage, inRect);
        return;
    }
    StPixmapBlock block(inPixmap);
    // a layer the pixmap does not have is no fault of the picture: the mark, and no report
    if (block.GetLayerCount() == 0 || inLayer > block.GetLayerCount()) {
        UGraphics::DrawMissingPicture(inImage, inRect);
        return;
    }

    Uint32 layer = inLayer ? inLayer : NearestLayer(block, inRect);
    SPixmap pm;
    Uint32 colors[256];
    Uint32 transColor;
    bool hasTrans;
    if (layer == 0 || layer > block.GetRecordCount()
        || !ReadLayer(block, layer, pm, colors, transColor, hasTrans)) {
        UGraphics::PictureFailed(inImage, inRect, inPixmap, SError(kErrBadFormat));
        return;
    }

    if (pm.depth <= 8 && (inTransform == pixmapTransform_Lighten || inTransform == pixmapTransform_Darken)) {
        for (Uint32 i = 0; i < pm.colorCount; i++)
            colors[i] = TransformEntry(colors[i], inTransform);
        transColor = TransformEntry(transColor, inTransform);
    }

    SRect dest(inRect.left, inRect.top, Int32(std::min<Int64>(Int64(inRect.left) + pm.width, INT32_MAX)),
               Int32(std::min<Int64>(Int64(inRect.top) + pm.height, INT32_MAX)));
    dest.Align(inAlign, inRect);
    if (hasTrans)
        UGraphics::CopyPixelsTrans(inImage, dest.GetTopLeft(), pm, SPoint(), pm.width, pm.height, transColor);
    else
        UGraphics::CopyPixels(inImage, dest.GetTopLeft(), pm, SPoint(), pm.width, pm.height);
}

// --- indexed pixel translation

// The table as 256 entries, zeros past its end, so that no index reads beyond it.
static void PadTable(const Uint32* inTab, Uint32 inCount, Uint32 outTab[256])
{
    Uint32 n = std::min<Uint32>(inCount, 256);
    std::memset(outTab, 0, 256 * sizeof(Uint32));
    if (inTab && n)
        std::memcpy(outTab, inTab, n * sizeof(Uint32));
}

// The index of the transparent colour, or -1 when it is not in the table.
static Int32 TransIndex(Uint32 inTransColor, const Uint32* inTab, Uint32 inCount)
{
    Uint32 index;
    if (inTab && UGraphics::GetExactColor(inTransColor, inTab, std::min<Uint32>(inCount, 256), index))
        return Int32(index);
    return -1;
}

void _GRTransCopy8To32(Uint32 inTransColor, void* outDest, Uint32 inDestRowBytes, const void* inSource,
                       Uint32 inSourceRowBytes, Uint32 inWidth, Uint32 inHeight,
                       const Uint32* inColorTab, Uint32 inColorCount)
{
    Uint32 tab[256];
    PadTable(inColorTab, inColorCount, tab);
    Int32 trans = TransIndex(inTransColor, inColorTab, inColorCount);

    for (Uint32 y = 0; y < inHeight; y++) {
        const Uint8* s = static_cast<const Uint8*>(inSource) + Uint64(y) * inSourceRowBytes;
        Uint8* d = static_cast<Uint8*>(outDest) + Uint64(y) * inDestRowBytes;
        for (Uint32 x = 0; x < inWidth; x++, d += 4) {
            Uint8 index = s[x];
            if (index == trans)
                continue;
            const Uint8* e = reinterpret_cast<const Uint8*>(&tab[index]);
            d[0] = e[2];
            d[1] = e[1];
            d[2] = e[0];
            d[3] = 0;
        }
    }
}

void _GRTransCopy8To8(Uint32 inTransColor, void* outDest, Uint32 inDestRowBytes, const void* inSource,
                      Uint32 inSourceRowBytes, Uint32 inWidth, Uint32 inHeight,
                      const Uint32* inSourceTab, Uint32 inSourceCount,
                      const Uint32* inDestTab, Uint32 inDestCount)
{
    Uint32 srcCount = std::min<Uint32>(inSourceCount, 256), dstCount = std::min<Uint32>(inDestCount, 256);
    Uint32 srcTab[256];
    PadTable(inSourceTab, srcCount, srcTab);
    Int32 trans = TransIndex(inTransColor, inSourceTab, srcCount);

    Uint8 map[256];
    bool same = srcCount == dstCount && inDestTab
                && std::memcmp(srcTab, inDestTab, srcCount * sizeof(Uint32)) == 0;
    for (Uint32 i = 0; i < 256; i++)
        map[i] = same ? Uint8(i) : Uint8(UGraphics::GetNearestColor(srcTab[i], inDestTab, inDestTab ? dstCount : 0));

    for (Uint32 y = 0; y < inHeight; y++) {
        const Uint8* s = static_cast<const Uint8*>(inSource) + Uint64(y) * inSourceRowBytes;
        Uint8* d = static_cast<Uint8*>(outDest) + Uint64(y) * inDestRowBytes;
        for (Uint32 x = 0; x < inWidth; x++) {
            if (s[x] != trans)
                d[x] = map[s[x]];
        }
    }
}
