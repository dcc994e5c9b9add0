// Resource files in memory for the tests of URez and its users: a builder of "LWRZ" bytes and read procedures over them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "RaisedBy.h"
#include "UError.h"
#include "URez.h"
#include "URezFormat.h"

namespace rezfixture {

typedef std::vector<Uint8> Bytes;

struct Item {
    Uint32 id;
    std::string data;
};
struct Group {
    Uint32 type;
    std::vector<Item> items;
};

// A well-formed file: the items' data one after another, then the index in the order given.
inline Bytes MakeRezFile(const std::vector<Group>& inGroups)
{
    Bytes data, index(kRezIndexHeadSize, 0);
    WriteBE32(&index[kRezIndexTypeCount], Uint32(inGroups.size()));
    for (const Group& g : inGroups) {
        Bytes head(kRezTypeHeadSize, 0);
        WriteBE32(&head[kRezTypeCode], g.type);
        WriteBE32(&head[kRezTypeItemCount], Uint32(g.items.size()));
        index.insert(index.end(), head.begin(), head.end());
        for (const Item& it : g.items) {
            Bytes record(kRezItemSize, 0);
            WriteBE32(&record[kRezItemID], it.id);
            WriteBE32(&record[kRezItemDataSize], Uint32(it.data.size()));
            WriteBE32(&record[kRezItemOffset], it.data.empty() ? 0 : kRezHeadSize + Uint32(data.size()));
            index.insert(index.end(), record.begin(), record.end());
            data.insert(data.end(), it.data.begin(), it.data.end());
        }
    }
    WriteBE32(&index[kRezIndexOffset], kRezHeadSize + Uint32(data.size()));

    Bytes file(kRezHeadSize, 0);
    WriteBE32(&file[kRezHeadSig], kRezSignature);
    WriteBE16(&file[kRezHeadVersion], kRezVersion);
    WriteBE32(&file[kRezHeadIndexSize], Uint32(index.size()));
    WriteBE32(&file[kRezHeadDataSize], Uint32(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    file.insert(file.end(), index.begin(), index.end());
    return file;
}

// A resource file's bytes in memory; reads outside them are a fault of the reader.
struct MemFile {
    Bytes bytes;
    int reads = 0;

    static Uint32 Read(void* inRef, Uint32 inOffset, void* outData, Uint32 inSize)
    {
        MemFile* f = static_cast<MemFile*>(inRef);
        f->reads++;
        if (inOffset >= f->bytes.size())
            return 0;
        Uint32 n = std::min<Uint32>(inSize, Uint32(f->bytes.size()) - inOffset);
        std::copy_n(f->bytes.begin() + inOffset, n, static_cast<Uint8*>(outData));
        return n;
    }
    static Uint32 GetSize(void* inRef) { return Uint32(static_cast<MemFile*>(inRef)->bytes.size()); }

    TRezObj* Open() { return URez::New(Read, nullptr, GetSize, nullptr, nullptr, this, false); }
};

// Owns a resource file over its own bytes; disposing takes it out of the chain.
struct OpenRez {
    MemFile file;
    TRezObj* rez = nullptr;

    explicit OpenRez(const std::vector<Group>& inGroups) { file.bytes = MakeRezFile(inGroups); rez = file.Open(); }
    ~OpenRez() { URez::Dispose(rez); }
    OpenRez(const OpenRez&) = delete;
    OpenRez& operator=(const OpenRez&) = delete;
};

inline std::string HdlText(THdlObj* inHdl)
{
    Uint32 n = UMemory::GetSize(inHdl);
    std::string s(n, '\0');
    UMemory::Read(inHdl, 0, s.data(), n);
    return s;
}

} // namespace rezfixture
