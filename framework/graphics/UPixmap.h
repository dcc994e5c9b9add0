// Pixel data outside a surface (SPixmap), multi-layer pixmaps of resources drawn at the nearest
// size, and the 8-bit indexed pixel translations that the pixel copies of UGraphics use
// (portable; twin: UPixmap.cpp).
#pragma once

#include "Types.h"

struct THdlObj;
struct TImageObj;
struct SRect;

// Filled by its producer, who owns the rows and the colour table.
struct SPixmap {
    Uint32 width;
    Uint32 height;
    Uint32 depth;          // 1, 2, 4, 8, 16, 24 or 32 bits per pixel
    Uint32 rowBytes;       // from one row to the next
    Uint32 colorCount;     // entries in colorTab
    Uint32 misc;
    void* data;            // rows, top row first
    Uint32* colorTab;      // entries: bytes red, green, blue, flags
};

// How UPixmap::Draw changes the colours of indexed layers.
enum {
    pixmapTransform_None    = 0,
    pixmapTransform_Lighten = 1,         // each colour byte c becomes c / 2 + 128: disabled looks
    pixmapTransform_Darken  = 0x4000     // each colour byte c becomes c / 2: pressed looks
};

// A multi-layer pixmap is the block of a 'PIXM' or 'ICON' resource item: the same picture in
// several sizes and depths, layers numbered from 1.
class UPixmap {
public:
    // Null handle or layer 0: (1,2); a layer above the count: (1,12); a damaged block: (1,8).
    static void GetLayerSize(THdlObj* inPixmap, Uint32 inLayer, Uint32& outWidth, Uint32& outHeight);
    // The first layer whose size is nearest to the rectangle's; 0 when there is none. Null: (1,2).
    static Uint32 GetNearestLayer(THdlObj* inPixmap, TImageObj* inImage, const SRect& inRect);
    // Draws the layer (0 = the nearest) at its own size, aligned in the rectangle (align_...).
    // Raises nothing: a null pixmap or a layer it does not have draws the missing-picture mark,
    // and a damaged layer is drawn as missing once its owner has been told (UGraphics::PictureFailed).
    static void Draw(THdlObj* inPixmap, Uint32 inLayer, TImageObj* inImage, const SRect& inRect,
                     Uint32 inAlign, Uint32 inTransform);

    // True when the depth is known, a row fits in rowBytes, the rows fit in memory at all,
    // and an indexed depth comes with a colour table.
    static bool IsValid(const SPixmap& inPixmap);
    // Bytes that one row of the given width and depth needs; 0 for an unknown depth.
    static Uint64 GetMinRowBytes(Uint32 inWidth, Uint32 inDepth);
};

// Each 8-bit source pixel becomes its colour-table entry in a 32-bit destination (bytes blue,
// green, red, 0); indexes beyond the count read as 0. Pixels whose index is that of the
// transparent colour in the table are left as they were.
void _GRTransCopy8To32(Uint32 inTransColor, void* outDest, Uint32 inDestRowBytes, const void* inSource,
                       Uint32 inSourceRowBytes, Uint32 inWidth, Uint32 inHeight,
                       const Uint32* inColorTab, Uint32 inColorCount);

// Copies indexes between equal tables, else through a map to the nearest destination colour;
// transparent pixels are skipped as above. Counts above 256 count as 256.
void _GRTransCopy8To8(Uint32 inTransColor, void* outDest, Uint32 inDestRowBytes, const void* inSource,
                      Uint32 inSourceRowBytes, Uint32 inWidth, Uint32 inHeight,
                      const Uint32* inSourceTab, Uint32 inSourceCount,
                      const Uint32* inDestTab, Uint32 inDestCount);
