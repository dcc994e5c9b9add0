// Windows half of UMemory.h: handles as moveable global memory blocks with a 4-byte size prefix; twin of UMemory.cpp.
#include <windows.h>

#include "UMemory.h"
#include "UError.h"

#include <cstring>

// A handle is the system's moveable global memory block: the logical size (machine order)
// in its first 4 bytes, the data after it. Purgeable handles are never purged here.

namespace {

const Uint32 kPrefix = 4;
const Uint32 kMaxHandleSize = 0x7FFFFFFF;

HGLOBAL Sys(THdlObj* inHdl)
{
    return reinterpret_cast<HGLOBAL>(inHdl);
}

void CheckHandle(THdlObj* inHdl)
{
    if (!inHdl)
        __Fail(1, 2);
}

} // namespace

THdlObj* UMemory::NewHandle(Uint32 inSize, Uint32 /*inOptions*/)
{
    if (inSize > kMaxHandleSize - kPrefix)
        __Fail(3, 101);
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, inSize + kPrefix);
    if (!h)
        __Fail(3, 101);
    Uint32* p = static_cast<Uint32*>(::GlobalLock(h));
    if (!p) {
        ::GlobalFree(h);
        __Fail(3, 101);
    }
    *p = inSize;
    ::GlobalUnlock(h);
    return reinterpret_cast<THdlObj*>(h);
}

void UMemory::Dispose(THdlObj* inHdl)
{
    if (inHdl)
        ::GlobalFree(Sys(inHdl));
}

Uint32 UMemory::GetSize(THdlObj* inHdl)
{
    CheckHandle(inHdl);
    const Uint32* p = static_cast<const Uint32*>(::GlobalLock(Sys(inHdl)));
    if (!p)
        return 0;
    Uint32 size = *p;
    ::GlobalUnlock(Sys(inHdl));
    return size;
}

void UMemory::SetSize(THdlObj* inHdl, Uint32 inSize)
{
    CheckHandle(inHdl);
    if (inSize > kMaxHandleSize - kPrefix)
        __Fail(3, 101);
    // a moveable block keeps its handle when it moves
    if (!::GlobalReAlloc(Sys(inHdl), inSize + kPrefix, GMEM_MOVEABLE))
        __Fail(3, 101);
    Uint32* p = static_cast<Uint32*>(::GlobalLock(Sys(inHdl)));
    if (!p)
        __Fail(3, 101);
    *p = inSize;
    ::GlobalUnlock(Sys(inHdl));
}

void UMemory::Reallocate(THdlObj* inHdl, Uint32 inSize)
{
    ClearDiscardable(inHdl);
    SetSize(inHdl, inSize);
}

void* UMemory::Lock(THdlObj* inHdl)
{
    CheckHandle(inHdl);
    Uint8* p = static_cast<Uint8*>(::GlobalLock(Sys(inHdl)));
    if (!p)
        __Fail(1, 2);
    return p + kPrefix;
}

void UMemory::Unlock(THdlObj* inHdl)
{
    if (inHdl)
        ::GlobalUnlock(Sys(inHdl));
}

void UMemory::SetDiscardable(THdlObj* inHdl)
{
    CheckHandle(inHdl);
}

bool UMemory::ClearDiscardable(THdlObj* inHdl)
{
    CheckHandle(inHdl);
    return false;
}

void* _HdlToWinHdl(THdlObj* inHdl, Uint32& outSize)
{
    CheckHandle(inHdl);
    HGLOBAL h = Sys(inHdl);
    Uint8* p = static_cast<Uint8*>(::GlobalLock(h));
    if (!p)
        __Fail(1, 2);
    Uint32 size;
    std::memcpy(&size, p, kPrefix);
    std::memmove(p, p + kPrefix, size);
    ::GlobalUnlock(h);
    if (size)
        ::GlobalReAlloc(h, size, GMEM_MOVEABLE);
    outSize = size;
    return h;
}
