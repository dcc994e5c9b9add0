// Shared by the graphics tests: multi-layer pixmap blocks as resource items hold them.
#pragma once

#include "UMemory.h"

#include <cstring>
#include <vector>

inline Uint32 Entry(Uint8 r, Uint8 g, Uint8 b) { return r | (g << 8) | (b << 16); }

struct TestLayer {
    Uint32 width, height, depth, rowBytes;
    std::vector<Uint32> colors;       // entries as stored: bytes red, green, blue, flags
    std::vector<Uint8> pixels;        // height rows of rowBytes
    bool hasTrans = false;
    Uint32 transColor = 0;

    // Every pixel index 0 of a one-colour table (rows padded to 4 bytes).
    static TestLayer Solid8(Uint32 inWidth, Uint32 inHeight, Uint32 inColor)
    {
        Uint32 rowBytes = (inWidth + 3) & ~3u;
        return TestLayer{inWidth, inHeight, 8, rowBytes, {inColor}, std::vector<Uint8>(rowBytes * inHeight, 0)};
    }
    // Every pixel the colour, bytes red, green, blue, 0.
    static TestLayer Solid32(Uint32 inWidth, Uint32 inHeight, Uint32 inColor)
    {
        TestLayer layer{inWidth, inHeight, 32, inWidth * 4, {}, std::vector<Uint8>(inWidth * 4 * inHeight)};
        for (Uint32 i = 0; i < inWidth * inHeight; i++)
            std::memcpy(&layer.pixels[i * 4], &inColor, 4);
        return layer;
    }
    void Put8(Uint32 x, Uint32 y, Uint8 inIndex) { pixels[y * rowBytes + x] = inIndex; }
};

// The block of a 'PIXM' or 'ICON' item: header, layer records, then colour tables and pixels.
inline std::vector<Uint8> PixmapBytes(const std::vector<TestLayer>& inLayers)
{
    std::vector<Uint8> out(16 + 48 * inLayers.size(), 0);
    std::memcpy(out.data(), "LWPX", 4);
    WriteBE16(&out[14], Uint16(inLayers.size()));
    std::vector<Uint8> data;
    for (size_t i = 0; i < inLayers.size(); i++) {
        const TestLayer& l = inLayers[i];
        Uint8* rec = &out[16 + 48 * i];
        WriteBE32(rec, l.width);
        WriteBE32(rec + 4, l.height);
        WriteBE32(rec + 8, l.rowBytes);
        WriteBE32(rec + 16, Uint32(data.size()));
        data.insert(data.end(), reinterpret_cast<const Uint8*>(l.colors.data()),
                    reinterpret_cast<const Uint8*>(l.colors.data() + l.colors.size()));
        WriteBE32(rec + 20, Uint32(data.size()));
        data.insert(data.end(), l.pixels.begin(), l.pixels.end());
        std::memcpy(rec + 28, &l.transColor, 4);
        WriteBE16(rec + 34, Uint16(l.colors.size()));
        rec[40] = Uint8(l.depth);
        rec[45] = l.hasTrans ? 1 : 0;
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Owns the handle of a pixmap block.
class StPixmapHdl {
public:
    explicit StPixmapHdl(const std::vector<Uint8>& inBytes)
        : mHdl(UMemory::NewHandle(inBytes.data(), Uint32(inBytes.size()))) {}
    explicit StPixmapHdl(const std::vector<TestLayer>& inLayers) : StPixmapHdl(PixmapBytes(inLayers)) {}
    ~StPixmapHdl() { UMemory::Dispose(mHdl); }
    StPixmapHdl(const StPixmapHdl&) = delete;
    StPixmapHdl& operator=(const StPixmapHdl&) = delete;

    operator THdlObj*() const { return mHdl; }

private:
    THdlObj* mHdl;
};
