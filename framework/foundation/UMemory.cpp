// Portable half of UMemory.h: fixed blocks and the handle operations built on the handle primitives; twin of UMemory(W).cpp.
#include "UMemory.h"
#include "UError.h"
#include "UMemoryPool.h"

#include <cstring>
#include <new>

namespace {

// Builds block and handle operations out of a few primitives that each platform's half supplies:
// the pool calls for fixed blocks, and sizing and locking for handles. Edits that change a
// handle's length follow one pattern: read the size, clamp the range, resize, and move bytes under
// a scoped lock. The resize must happen while this code holds no lock, because it may move the
// data; pointers are therefore fetched afresh afterwards. Failures are raised through __Fail,
// whereas out-of-range reads yield 0.
const Uint32 kMaxHandleSize = 0x7FFFFFFF;

// The size of a handle grown by inGrowth, failing (3,101) beyond what a handle can hold.
Uint32 GrownSize(Uint32 inSize, Uint32 inGrowth)
{
    // Comparing with the room left avoids a sum that could wrap: at size 0x7FFFFFF0, a growth of
    // 0x10 exceeds the remaining 0xF and fails.
    if (inGrowth > kMaxHandleSize - inSize)
        __Fail(kErrOutOfMemory);
    return inSize + inGrowth;
}

} // namespace

// --- fixed blocks

TPtrObj* UMemory::New(Uint32 inSize)
{
    // Refused before allocating, so that a null result below can only mean exhausted memory.
    if (inSize == 0)
        __Fail(kErrBadArgument);
    void* p = _MEAlloc(inSize);
    if (!p)
        __Fail(kErrOutOfMemory);
    return p;
}

TPtrObj* UMemory::New(const void* inData, Uint32 inSize)
{
    TPtrObj* p = New(inSize);
    std::memcpy(p, inData, inSize);
    return p;
}

TPtrObj* UMemory::NewClear(Uint32 inSize)
{
    if (inSize == 0)
        __Fail(kErrBadArgument);
    void* p = _MEAllocClear(inSize);
    if (!p)
        __Fail(kErrOutOfMemory);
    return p;
}

TPtrObj* UMemory::Reallocate(TPtrObj* inPtr, Uint32 inSize)
{
    void* p = _MERealloc(inPtr, inSize);
    // Null is the normal result for size 0, where the block was freed; for any other size it is a
    // failure.
    if (!p && inSize)
        __Fail(kErrOutOfMemory);
    return p;
}

void UMemory::Dispose(TPtrObj* inPtr)
{
    _MEFree(inPtr);
}

// --- handles

THdlObj* UMemory::NewHandle(const void* inData, Uint32 inSize, Uint32 inOptions)
{
    THdlObj* h = NewHandle(inSize, inOptions);
    // Without data the handle still gets its full size, but its bytes are left unset.
    if (inSize && inData) {
        StHdlLock lock(h);
        std::memcpy(lock.Data(), inData, inSize);
    }
    return h;
}

THdlObj* UMemory::NewHandleClear(Uint32 inSize, Uint32 inOptions)
{
    THdlObj* h = NewHandle(inSize, inOptions);
    if (inSize) {
        StHdlLock lock(h);
        std::memset(lock.Data(), 0, inSize);
    }
    return h;
}

THdlObj* UMemory::Clone(THdlObj* inHdl)
{
    CheckObject(inHdl);
    StHdlLock lock(inHdl);
    return NewHandle(lock.Data(), GetSize(inHdl));
}

void UMemory::ReallocateClear(THdlObj* inHdl, Uint32 inSize)
{
    // Old contents do not survive: the whole new size is zeroed, not just the added part.
    Reallocate(inHdl, inSize);
    if (inSize) {
        StHdlLock lock(inHdl);
        std::memset(lock.Data(), 0, inSize);
    }
}

void UMemory::Set(THdlObj* inHdl, const void* inData, Uint32 inSize)
{
    SetSize(inHdl, inSize);
    if (inSize && inData) {
        StHdlLock lock(inHdl);
        std::memmove(lock.Data(), inData, inSize);
    }
}

void UMemory::Append(THdlObj* inHdl, const void* inData, Uint32 inSize)
{
    CheckObject(inHdl);
    if (inSize == 0)
        return;
    // The old size, taken before growing, is where the new bytes start.
    Uint32 size = GetSize(inHdl);
    SetSize(inHdl, GrownSize(size, inSize));
    if (inData) {
        StHdlLock lock(inHdl);
        std::memcpy(lock.Data() + size, inData, inSize);
    }
}

Uint32 UMemory::Insert(THdlObj* inHdl, Uint32 inOffset, const void* inData, Uint32 inSize)
{
    CheckObject(inHdl);
    if (inSize == 0)
        return inOffset;
    Uint32 size = GetSize(inHdl);
    if (inOffset > size)
        inOffset = size;
    SetSize(inHdl, GrownSize(size, inSize));
    StHdlLock lock(inHdl);
    Uint8* p = lock.Data();
    // Source and destination may overlap, hence memmove. Inserting 3 bytes at offset 4 of 10 moves
    // 6 bytes from 4 to 7.
    std::memmove(p + inOffset + inSize, p + inOffset, size - inOffset);
    if (inData)
        std::memcpy(p + inOffset, inData, inSize);
    return inOffset;
}

Uint32 UMemory::Remove(THdlObj* inHdl, Uint32 inOffset, Uint32 inSize)
{
    CheckObject(inHdl);
    if (inSize == 0)
        return inOffset;
    Uint32 size = GetSize(inHdl);
    if (inOffset >= size)
        return size;
    if (inSize > size - inOffset)
        inSize = size - inOffset;
    {
        // The inner scope drops the lock before the shrink. Removing 4 bytes at offset 3 of 10
        // moves the last 3 down from 7, then cuts the size to 6.
        StHdlLock lock(inHdl);
        Uint8* p = lock.Data();
        std::memmove(p + inOffset, p + inOffset + inSize, size - inOffset - inSize);
    }
    SetSize(inHdl, size - inSize);
    return inOffset;
}

Uint32 UMemory::Replace(THdlObj* inHdl, Uint32 inOffset, Uint32 inOldSize, const void* inData, Uint32 inNewSize)
{
    CheckObject(inHdl);
    Uint32 size = GetSize(inHdl);
    if (inOffset > size)
        inOffset = size;
    if (inOldSize > size - inOffset)
        inOldSize = size - inOffset;
    // Bytes after the replaced range. Replacing 3 bytes at offset 2 of 10 with 5 leaves a tail of
    // 5, which moves from 5 to 7 once the size is 12.
    Uint32 tail = size - inOffset - inOldSize;

    if (inNewSize > inOldSize) {
        // grow first, then open the gap
        SetSize(inHdl, GrownSize(size, inNewSize - inOldSize));
        StHdlLock lock(inHdl);
        Uint8* p = lock.Data();
        std::memmove(p + inOffset + inNewSize, p + inOffset + inOldSize, tail);
    } else if (inNewSize < inOldSize) {
        // close the gap first, then shrink
        {
            StHdlLock lock(inHdl);
            Uint8* p = lock.Data();
            std::memmove(p + inOffset + inNewSize, p + inOffset + inOldSize, tail);
        }
        SetSize(inHdl, size - (inOldSize - inNewSize));
    }
    // With null data the range is resized, but its bytes are not filled in.
    if (inData && inNewSize) {
        StHdlLock lock(inHdl);
        std::memcpy(lock.Data() + inOffset, inData, inNewSize);
    }
    return inOffset;
}

Uint32 UMemory::Read(THdlObj* inHdl, Uint32 inOffset, void* outData, Uint32 inSize)
{
    if (!inHdl)
        return 0;
    Uint32 size = GetSize(inHdl);
    if (inOffset >= size)
        return 0;
    if (inSize > size - inOffset)
        inSize = size - inOffset;
    if (inSize) {
        StHdlLock lock(inHdl);
        std::memcpy(outData, lock.Data() + inOffset, inSize);
    }
    return inSize;
}

namespace {

// A machine-order value when all its bytes lie inside the contents, else 0.
template <typename T>
T ReadValue(THdlObj* inHdl, Uint32 inOffset)
{
    T value = 0;
    if (inHdl) {
        Uint32 size = UMemory::GetSize(inHdl);
        // Unlike Read, never returns a partial value: 4 bytes at offset 7 of 10 give 0. Testing
        // the offset first keeps the subtraction from wrapping.
        if (inOffset <= size && size - inOffset >= sizeof(T))
            UMemory::Read(inHdl, inOffset, &value, sizeof(T));
    }
    return value;
}

} // namespace

Uint32 UMemory::ReadLong(THdlObj* inHdl, Uint32 inOffset)
{
    return ReadValue<Uint32>(inHdl, inOffset);
}

Uint16 UMemory::ReadWord(THdlObj* inHdl, Uint32 inOffset)
{
    return ReadValue<Uint16>(inHdl, inOffset);
}

void UMemory::WriteLong(THdlObj* inHdl, Uint32 inOffset, Uint32 inValue)
{
    CheckObject(inHdl);
    Uint32 size = GetSize(inHdl);
    // A value that would not fit entirely is dropped silently; the handle is never grown.
    if (inOffset <= size && size - inOffset >= 4) {
        StHdlLock lock(inHdl);
        std::memcpy(lock.Data() + inOffset, &inValue, 4);
    }
}

void UMemory::Init()
{
}
