// The server path an item window shows, and building child paths (twin: CMyPathData.h).
#include "CMyPathData.h"

#include <cstring>

// Keeps one owned path block together with its size and checksum, and builds child paths as new,
// separate blocks. The constructor hands its block to SetPath, so both follow the same ownership
// and checksum rules, and the destructor frees whatever is held last.
CMyPathData::CMyPathData(TPtrObj* inPath, Uint32 inSize, Uint32 inChecksum)
{
    SetPath(inPath, inSize, inChecksum);
}

CMyPathData::~CMyPathData()
{
    UMemory::Dispose(mPathData);
}

void CMyPathData::SetPath(TPtrObj* inPath, Uint32 inSize, Uint32 inChecksum)
{
    // Passing the block already held must not free it; only its size and checksum are then
    // renewed.
    if (mPathData != inPath)
        UMemory::Dispose(mPathData);
    mPathData = inPath;
    mPathSize = inPath ? inSize : 0;
    mPathSum = inPath ? (inChecksum ? inChecksum : PathSum(inPath, inSize)) : 0;
}

bool CMyPathData::IsPathEqual(const void* inPath, Uint32 inSize) const
{
    if (inSize != mPathSize)
        return false;
    // Empty paths match on size alone, so neither pointer is read.
    return inSize == 0 || UMemory::Equal(inPath, mPathData, inSize);
}

Uint32 CMyPathData::PathSum(const void* inPath, Uint32 inSize)
{
    return inPath && inSize ? UMemory::Checksum(inPath, inSize) : 0;
}

TPtrObj* CMyPathData::MakePath(const void* inParent, Uint32 inParentSize, const void* inLevels,
                               Uint32 inLevelsSize, Uint16 inLevelsAdded, Uint32* outSize)
{
    const bool hasParent = inParent && inParentSize;
    const Uint32 headSize = hasParent ? inParentSize : 2;
    const Uint32 size = headSize + inLevelsSize;
    Uint8* path = static_cast<Uint8*>(UMemory::New(size));
    if (hasParent)
        std::memcpy(path, inParent, inParentSize);
    else
        WriteBE16(path, 0);
    std::memcpy(path + headSize, inLevels, inLevelsSize);
    // A top-level parent with one added level named by 5 letters gives 2 + 8 = 10 bytes and the
    // count 0 + 1.
    WriteBE16(path, Uint16(ReadBE16(path) + inLevelsAdded));
    if (outSize)
        *outSize = size;
    return path;
}
