// Fixed memory blocks from the pool allocator, relocatable handles, and the byte-range utilities and checksums.
#pragma once

#include "Types.h"

// A fixed block: plain memory the caller casts to what it holds.
typedef void TPtrObj;

// A relocatable block ("handle"): resizable, lockable, optionally purgeable.
struct THdlObj;

class UMemory {
public:
    static void Init();

    // --- fixed blocks: size 0 fails (1,2), exhausted memory (3,101)
    static TPtrObj* New(Uint32 inSize);
    static TPtrObj* New(const void* inData, Uint32 inSize);
    static TPtrObj* NewClear(Uint32 inSize);
    // Keeps the contents up to the smaller size; null gets a new block, size 0 frees and
    // returns null. On failure the old block is unchanged.
    static TPtrObj* Reallocate(TPtrObj* inPtr, Uint32 inSize);
    static void Dispose(TPtrObj* inPtr);

    // --- handles: sizes of 2^31 or more and system failures fail (3,101); a null handle
    // fails (1,2) except where noted; the options are ignored on this platform
    static THdlObj* NewHandle(Uint32 inSize, Uint32 inOptions = 0);
    static THdlObj* NewHandle(const void* inData, Uint32 inSize, Uint32 inOptions = 0);
    static THdlObj* NewHandleClear(Uint32 inSize, Uint32 inOptions = 0);
    static THdlObj* Clone(THdlObj* inHdl);
    static void Dispose(THdlObj* inHdl);                 // null ignored

    static Uint32 GetSize(THdlObj* inHdl);               // 0 when purged
    static void SetSize(THdlObj* inHdl, Uint32 inSize);  // keeps the contents up to the smaller size
    // Clears the purgeable mark, then as SetSize (contents kept).
    static void Reallocate(THdlObj* inHdl, Uint32 inSize);
    static void ReallocateClear(THdlObj* inHdl, Uint32 inSize);

    // Locks nest; the pointer stays valid until the matching Unlock.
    static void* Lock(THdlObj* inHdl);
    static void Unlock(THdlObj* inHdl);                  // null ignored
    static void SetDiscardable(THdlObj* inHdl);
    // True when the storage was purged meanwhile (the contents must be rebuilt after Reallocate).
    static bool ClearDiscardable(THdlObj* inHdl);

    static void Set(THdlObj* inHdl, const void* inData, Uint32 inSize);
    static void Append(THdlObj* inHdl, const void* inData, Uint32 inSize);
    // Offset clamped to the end; null data leaves the gap undefined. Returns the offset used.
    static Uint32 Insert(THdlObj* inHdl, Uint32 inOffset, const void* inData, Uint32 inSize);
    // Returns the offset, or the current size when the offset is at or beyond the end.
    static Uint32 Remove(THdlObj* inHdl, Uint32 inOffset, Uint32 inSize);
    // The old bytes at the offset (both clamped) give way to the new ones. Returns the offset used.
    static Uint32 Replace(THdlObj* inHdl, Uint32 inOffset, Uint32 inOldSize,
                          const void* inData, Uint32 inNewSize);

    // Reads are lenient: a null handle or a range outside the contents reads nothing (0).
    static Uint32 Read(THdlObj* inHdl, Uint32 inOffset, void* outData, Uint32 inSize);
    static Uint32 ReadLong(THdlObj* inHdl, Uint32 inOffset);   // machine order
    static Uint16 ReadWord(THdlObj* inHdl, Uint32 inOffset);
    static void WriteLong(THdlObj* inHdl, Uint32 inOffset, Uint32 inValue);

    // --- byte ranges (bytes compare as unsigned)
    static Uint32 Copy(void* outDest, const void* inSource, Uint32 inSize);   // ranges may overlap
    static void Fill(void* outDest, Uint32 inSize, Uint8 inByte);
    static void Clear(void* outDest, Uint32 inSize);
    static bool Equal(const void* inA, const void* inB, Uint32 inSize);
    static Int32 Compare(const void* inA, const void* inB, Uint32 inSize);
    // The shorter range is less whatever its bytes.
    static Int32 Compare(const void* inA, Uint32 inSizeA, const void* inB, Uint32 inSizeB);

    static void* Search(const void* inPattern, Uint32 inPatternSize, const void* inData, Uint32 inDataSize);
    static void* SearchByte(Uint8 inByte, const void* inData, Uint32 inSize);
    static void* SearchByteBackwards(Uint8 inByte, const void* inData, Uint32 inSize);
    static Uint32* SearchLongArray(Uint32 inValue, const Uint32* inArray, Uint32 inCount);
    // Replaces every occurrence from the offset on; returns the number of replacements.
    static Uint32 SearchAndReplaceAll(THdlObj* inHdl, Uint32 inOffset, const void* inSearch, Uint32 inSearchSize,
                                      const void* inReplace, Uint32 inReplaceSize);
    // The next token after ioOffset + ioLength (both 0 at first); inDelimiters is a
    // zero-terminated set. False at the end (offset = size, length 0).
    static bool Token(const void* inData, Uint32 inSize, const char* inDelimiters,
                      Uint32& ioOffset, Uint32& ioLength);
    // Decodes hexadecimal digits into bytes, skipping other characters; returns the count written.
    static Uint32 HexToData(const void* inText, Uint32 inTextSize, void* outData, Uint32 inMaxSize);

    // --- checksums
    static Uint32 Checksum(const void* inData, Uint32 inSize);              // byte sum modulo 2^32
    // CRC-32, polynomial 0x04C11DB7, most significant bit first, no final inversion;
    // pass the previous result as the start to continue over several pieces.
    static Uint32 CRC(const void* inData, Uint32 inSize, Uint32 inStart);
    static Uint32 AdlerSum(const void* inData, Uint32 inSize, Uint32 inStart);  // a fresh sum starts at 1
};

// Keeps a handle locked for a scope, so that a raised error never leaves it locked.
class StHdlLock {
public:
    explicit StHdlLock(THdlObj* inHdl) : mHdl(inHdl), mData(static_cast<Uint8*>(UMemory::Lock(inHdl))) {}
    ~StHdlLock() { UMemory::Unlock(mHdl); }
    StHdlLock(const StHdlLock&) = delete;
    StHdlLock& operator=(const StHdlLock&) = delete;

    Uint8* Data() const { return mData; }

private:
    THdlObj* mHdl;
    Uint8* mData;
};
