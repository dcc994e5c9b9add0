// Pixmap validity and 8-bit indexed pixel translation of UPixmap.h.
#include "UPixmap.h"
#include "UGraphics.h"

#include <algorithm>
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
