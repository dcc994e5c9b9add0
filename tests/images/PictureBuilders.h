// Small pictures built byte by byte for the decoders' edge cases: GIF files with codes written
// plainly (a clear code before the table would grow), BMP headers with chosen fields.
#pragma once

#include "Types.h"

#include <string>
#include <vector>

inline void PutLittle16(std::string& ioBytes, Uint32 inValue)
{
    ioBytes += char(inValue & 0xFF);
    ioBytes += char((inValue >> 8) & 0xFF);
}

inline void PutLittle32(std::string& ioBytes, Uint32 inValue)
{
    PutLittle16(ioBytes, inValue & 0xFFFF);
    PutLittle16(ioBytes, inValue >> 16);
}

// LZW data of the indexes at a fixed code length: every code is a root, and a clear code comes
// before the decoder's table would make the codes longer. As sub-blocks, with the terminator.
inline std::string GifImageData(const std::vector<Uint8>& inIndexes, Uint8 inCodeSize, bool inEndCode = true,
                                size_t inSubBlock = 255)
{
    const Uint32 clear = 1u << inCodeSize, width = inCodeSize + 1u;
    std::vector<Uint32> codes{clear};
    Uint32 sinceClear = 0;
    for (Uint8 index : inIndexes) {
        // the decoder adds an entry per code after the first; the length grows at 2^width
        if (sinceClear >= (1u << width) - clear - 2) {
            codes.push_back(clear);
            sinceClear = 0;
        }
        codes.push_back(index);
        sinceClear++;
    }
    if (inEndCode)
        codes.push_back(clear + 1);
    std::string packed;
    Uint32 bits = 0, count = 0;
    for (Uint32 code : codes) {
        bits |= code << count;
        count += width;
        while (count >= 8) {
            packed += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count)
        packed += char(bits & 0xFF);
    std::string out(1, char(inCodeSize));
    for (size_t at = 0; at < packed.size(); at += inSubBlock) {
        size_t n = packed.size() - at < inSubBlock ? packed.size() - at : inSubBlock;
        out += char(n);
        out += packed.substr(at, n);
    }
    out += '\0';
    return out;
}

inline std::string GifHeader(Uint32 inWidth, Uint32 inHeight, const std::string& inGlobalTable = "")
{
    std::string out = "GIF89a";
    PutLittle16(out, inWidth);
    PutLittle16(out, inHeight);
    Uint8 flags = 0;
    if (!inGlobalTable.empty()) {
        Uint32 bits = 1;
        while ((3u << bits) < inGlobalTable.size())
            bits++;
        flags = Uint8(0x80 | (bits - 1));
    }
    out += char(flags);
    out += '\0';
    out += '\0';
    return out + inGlobalTable;
}

inline std::string GifImage(Uint32 inWidth, Uint32 inHeight, const std::vector<Uint8>& inIndexes,
                            bool inInterlaced = false, Uint8 inCodeSize = 2)
{
    std::string out(1, '\x2C');
    PutLittle16(out, 0);
    PutLittle16(out, 0);
    PutLittle16(out, inWidth);
    PutLittle16(out, inHeight);
    out += char(inInterlaced ? 0x40 : 0);
    return out + GifImageData(inIndexes, inCodeSize);
}

// A whole file: header with a table of the given colours (bytes red, green, blue), one image.
inline std::string GifFile(Uint32 inWidth, Uint32 inHeight, const std::vector<Uint8>& inIndexes,
                           const std::string& inTable = std::string("\0\0\0\xFF\xFF\xFF", 6),
                           bool inInterlaced = false)
{
    return GifHeader(inWidth, inHeight, inTable) + GifImage(inWidth, inHeight, inIndexes, inInterlaced) + ";";
}

// A BMP of the given header fields and rows (each already padded), table entries blue, green,
// red, 0. The data offset points just past the table unless given.
inline std::string BmpFile(Int32 inWidth, Int32 inHeight, Uint16 inBits, const std::string& inTable,
                           const std::string& inRows, Uint32 inColorsUsed = 0, Uint32 inCompression = 0,
                           Uint32 inHeaderSize = 40)
{
    std::string info;
    PutLittle32(info, inHeaderSize);
    PutLittle32(info, Uint32(inWidth));
    PutLittle32(info, Uint32(inHeight));
    PutLittle16(info, 1);
    PutLittle16(info, inBits);
    PutLittle32(info, inCompression);
    PutLittle32(info, Uint32(inRows.size()));
    PutLittle32(info, 2835);
    PutLittle32(info, 2835);
    PutLittle32(info, inColorsUsed);
    PutLittle32(info, 0);
    std::string out = "BM";
    PutLittle32(out, Uint32(14 + info.size() + inTable.size() + inRows.size()));
    PutLittle32(out, 0);
    PutLittle32(out, Uint32(14 + info.size() + inTable.size()));
    return out + info + inTable + inRows;
}
