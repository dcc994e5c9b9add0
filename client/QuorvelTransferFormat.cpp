// The transfer connection's formats of QuorvelTransferFormat.h.
#include "QuorvelTransferFormat.h"

#include "UFlattenFormat.h"

#include <algorithm>
#include <cstring>

// --- partial files

void MakePartialFileName(Uint8* ioName)
{
    const Uint32 suffix = Uint32(std::strlen(kPartialFileSuffix));
    // The length must stay within its one byte: a name of 253 characters is cut to 251, and the
    // four of the suffix make 255. The caller's buffer therefore needs all 256 bytes.
    if (ioName[0] > 255 - suffix)
        ioName[0] = Uint8(255 - suffix);
    std::memcpy(ioName + 1 + ioName[0], kPartialFileSuffix, suffix);
    ioName[0] = Uint8(ioName[0] + suffix);
}

bool DropPartialFileSuffix(Uint8* ioName)
{
    const Uint32 suffix = Uint32(std::strlen(kPartialFileSuffix));
    // The length is tested first, so the comparison cannot start before the name. A name that is
    // just the suffix passes and becomes empty.
    if (ioName[0] < suffix || std::memcmp(ioName + 1 + ioName[0] - suffix, kPartialFileSuffix, suffix) != 0)
        return false;
    ioName[0] = Uint8(ioName[0] - suffix);
    return true;
}

// --- the transfer connection

Uint32 MakeTransferHeader(Uint8* outHeader, Uint32 inRefNum, Uint32 inDataSize, Uint16 inKind, Uint16 inFirstAction)
{
    std::memcpy(outHeader, "QRXF", 4);
    WriteBE32(outHeader + 4, inRefNum);
    WriteBE32(outHeader + 8, inDataSize);
    WriteBE16(outHeader + 12, inKind);
    WriteBE16(outHeader + 14, 0);
    // Without a first action 16 bytes are written; with one, outHeader must have room for 18.
    if (!inFirstAction)
        return kXferHeaderSize;
    WriteBE16(outHeader + 16, inFirstAction);
    return kXferHeaderSize + 2;
}

bool ReadFldrItemHeader(const void* inData, Uint32 inSize, SMyFldrItemHeader& outItem, const char*& outError)
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    // the type, a count and one name of at least a character
    if (!p || inSize < 2 + 2 + 4) {
        outError = "item header too short";
        return false;
    }
    if (inSize > kMaxFldrItemHeader) {
        outError = "item header too long";
        return false;
    }
    outItem.isFolder = (ReadBE16(p) & 1) != 0;
    // The path is not copied: it points into inData, which must outlive outItem. On a refusal
    // outItem may be half filled.
    outItem.path = p + 2;
    outItem.pathSize = inSize - 2;
    outItem.levels = ReadBE16(outItem.path);
    if (outItem.levels == 0) {
        outError = "item path without a name";
        return false;
    }
    Uint32 at = 2;
    for (Uint32 i = 0; i < outItem.levels; i++) {
        // Each level takes two bytes that are not examined, a length byte and the name, and the
        // length byte must lie inside the path before it is read. For the names "a" and "bc", at
        // goes from 2 to 6 to 11, which must equal pathSize.
        if (at + 3 > outItem.pathSize) {
            outError = "item path shorter than its count";
            return false;
        }
        const Uint8 length = outItem.path[at + 2];
        if (length == 0) {
            outError = "item path with an empty name";
            return false;
        }
        at += 3 + length;
        if (at > outItem.pathSize) {
            outError = "item path shorter than its count";
            return false;
        }
    }
    if (at != outItem.pathSize) {
        outError = "item path longer than its count";
        return false;
    }
    return true;
}

// --- SMyStreamWatch

Uint32 SMyStreamWatch::Take(const void* inData, Uint32 inSize)
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    Uint32 used = 0;
    while (!mWhole && used < inSize) {
        if (mStage == 0 || mStage == 1) {
            const Uint32 need = mStage == 0 ? kFlatHeadSize : kFlatForkHeadSize;
            const Uint32 n = std::min(need - mGot, inSize - used);
            // Only a fork head is kept, since its type and size are needed; adding at mGot joins a
            // head split over two chunks. The stream head is merely counted.
            if (mStage == 1)
                std::memcpy(mHead + mGot, p + used, n);
            mGot += n;
            used += n;
            if (mGot < need)
                break;
            mGot = 0;
            if (mStage == 1) {
                mForkType = ReadBE32(mHead + kFlatForkType);
                mForkSize = ReadBE32(mHead + kFlatForkDataSize);
            }
            mStage = mStage == 0 ? 1 : 2;
        } else {
            const Uint32 n = std::min(mForkSize - mGot, inSize - used);
            mGot += n;
            used += n;
        }
        // Tested after either branch, so a fork of size 0 ends right after its head. A fork other
        // than DATA leads back to the next fork head.
        if (mStage == 2 && mGot == mForkSize) {
            mWhole = mForkType == kFlatForkData;
            mStage = 1;
            mGot = 0;
        }
    }
    return used;
}


Uint32 SMyStreamWatch::BytesToCome() const
{
    if (mWhole)
        return 0;
    // Only the part under way is counted, so this is a lower bound: 30 bytes into a fork of 100 it
    // gives 70, whatever follows.
    const Uint32 need = mStage == 0 ? kFlatHeadSize : mStage == 1 ? kFlatForkHeadSize : mForkSize;
    // after a fork that is not the data, another fork head at least
    return need > mGot ? need - mGot : 1;
}
