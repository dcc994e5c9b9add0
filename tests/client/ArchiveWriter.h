// The tests' own writer of update archives and path data, so that it checks the decoder's reading.
#pragma once

#include "CMyArchiveFormat.h"
#include "FlattenedBytes.h"

#include <zlib.h>

#include <string>
#include <vector>

namespace archive {

inline void Put16(std::string& ioBytes, Uint32 inValue)
{
    ioBytes += char(inValue >> 8);
    ioBytes += char(inValue);
}

inline void Put32(std::string& ioBytes, Uint32 inValue)
{
    Put16(ioBytes, inValue >> 16);
    Put16(ioBytes, inValue);
}

// Path data: the count, then per name a zero value, the name's length and the name.
inline std::string PathData(const std::vector<std::string>& inNames)
{
    std::string out;
    Put16(out, Uint32(inNames.size()));
    for (const std::string& name : inNames) {
        Put16(out, 0);
        out += char(name.size());
        out += name;
    }
    return out;
}

inline std::string Deflated(const std::string& inData)
{
    uLongf size = compressBound(uLong(inData.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(inData.data()),
              uLong(inData.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

struct Item {
    std::string type;                // "file", "fldr" or anything else
    std::string path;                // path data (PathData)
    std::string data;                // the item's data as stored
    std::string compression = "raw ";
    std::string rsvd;                // the item's reserved block
    Uint32 decompressedSize = 0;
    Uint32 compressedSize = 0xFFFFFFFF;   // the data's size unless given
};

inline Item Folder(const std::vector<std::string>& inNames)
{
    return {"fldr", PathData(inNames), ""};
}

// A file item holding the bytes as a flattened file, deflated when asked.
inline Item File(const std::vector<std::string>& inNames, const std::string& inContents, bool inZlib = false)
{
    std::string flat = flattened::Stream(inNames.empty() ? "" : inNames.back(), inContents);
    Item item{"file", PathData(inNames), inZlib ? Deflated(flat) : flat};
    item.compression = inZlib ? "zlib" : "raw ";
    item.decompressedSize = Uint32(flat.size());
    return item;
}

struct Archive {
    std::string name = "Test archive";
    Uint32 autoLaunch = 0;
    std::string rsvd;                // the head's reserved block
    std::vector<Item> items;
    std::string sig = "qarc";
    Uint32 version = kArcVersion;
};

inline std::string Write(const Archive& inArchive)
{
    std::string items;
    for (const Item& item : inArchive.items) {
        items += item.type;
        Put32(items, 0);
        Put16(items, Uint32(item.path.size()));
        items += item.path;
        Put16(items, Uint32(item.rsvd.size()));
        items += item.rsvd;
        items += item.compression;
        Put32(items, item.decompressedSize);
        Put32(items, item.compressedSize == 0xFFFFFFFF ? Uint32(item.data.size()) : item.compressedSize);
        items += item.data;
    }
    std::string out = inArchive.sig;
    Put32(out, inArchive.version);
    Put32(out, Uint32(kArcHeadSize + inArchive.rsvd.size() + items.size()));
    out.resize(kArcHeadName, '\0');
    out += char(inArchive.name.size());
    out += inArchive.name;
    out.resize(kArcHeadFileCount, '\0');
    Put16(out, Uint32(inArchive.items.size()));
    Put16(out, inArchive.autoLaunch);
    Put16(out, Uint32(inArchive.rsvd.size()));
    return out + inArchive.rsvd + items;
}

} // namespace archive
