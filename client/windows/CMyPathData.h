// The server path an item window shows: folder path data with its byte-sum checksum
// (twin: CMyPathData.cpp). The data: a big-endian level count, then per level two zero bytes,
// a length byte and the name, outermost first; the top folder has no path at all.
#pragma once

#include "UMemory.h"

class CMyPathData {
public:
    // Takes the block (may be null); a checksum of 0 is computed from the bytes.
    CMyPathData(TPtrObj* inPath, Uint32 inSize, Uint32 inChecksum);
    virtual ~CMyPathData();
    CMyPathData(const CMyPathData&) = delete;
    CMyPathData& operator=(const CMyPathData&) = delete;

    // Frees the old block and takes this one, as the constructor does.
    void SetPath(TPtrObj* inPath, Uint32 inSize, Uint32 inChecksum);
    // Two empty paths are equal.
    bool IsPathEqual(const void* inPath, Uint32 inSize) const;

    // A new block: the parent's levels (none when null or empty) followed by the level
    // records, its count raised by the levels added. The size goes through outSize when given.
    static TPtrObj* MakePath(const void* inParent, Uint32 inParentSize, const void* inLevels,
                             Uint32 inLevelsSize, Uint16 inLevelsAdded, Uint32* outSize);
    // The checksum callers compare paths by: 0 for no path.
    static Uint32 PathSum(const void* inPath, Uint32 inSize);

    TPtrObj* mPathData = nullptr;
    Uint32 mPathSize = 0;
    Uint32 mPathSum = 0;
};
