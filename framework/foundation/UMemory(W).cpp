// Windows half of UMemory.h: the pool's system chunks and lock, and handles as moveable global memory blocks; twin of UMemory.cpp.
#include "Win32(W).h"

#include "UMemory.h"
#include "UMemory(W).h"
#include "UMemoryPool.h"
#include "UError.h"

#include <cassert>
#include <cstring>

// --- the process's pool

namespace {

mem_pool_obj sPool;                    // zero until the first allocation sets it up
bool sPoolReady;
CRITICAL_SECTION __malloc_pool_access;
// The pool lock's steps: none before the first allocation; being set up by the first
// thread to allocate, while any other waits; then ready for good.
enum : LONG { kLockNone, kLockSettingUp, kLockReady };
volatile LONG sLockState;              // kLockNone until the first allocation

void* SysAllocChunk(Uint32 inSize)
{
    return ::GlobalAlloc(GMEM_FIXED, inSize);
}

void SysFreeChunk(void* inMem)
{
    ::GlobalFree(inMem);
}

// Objects may be created by static constructors of any file, before this file's own run:
// the lock is set up by whoever comes first.
void EnterPool()
{
    if (sLockState != kLockReady) {
        if (::InterlockedCompareExchange(&sLockState, kLockSettingUp, kLockNone) == kLockNone) {
            ::InitializeCriticalSection(&__malloc_pool_access);
            ::InterlockedExchange(&sLockState, kLockReady);
        } else {
            while (sLockState != kLockReady)
                ::Sleep(0);
        }
    }
    ::EnterCriticalSection(&__malloc_pool_access);
    if (!sPoolReady) {
        _MEInitPool(&sPool, SysAllocChunk, SysFreeChunk);
        sPoolReady = true;
    }
}

// Releases the lock when the scope ends.
class StPoolAccess {
public:
    StPoolAccess() { EnterPool(); }
    ~StPoolAccess() { ::LeaveCriticalSection(&__malloc_pool_access); }
};

} // namespace

void* _MEAlloc(Uint32 inSize)
{
    StPoolAccess access;
    return _MEPoolAlloc(&sPool, inSize);
}

void* _MEAllocClear(Uint32 inSize)
{
    StPoolAccess access;
    return _MEPoolAllocClear(&sPool, inSize);
}

void* _MERealloc(void* inPtr, Uint32 inSize)
{
    StPoolAccess access;
    return _MEPoolRealloc(&sPool, inPtr, inSize);
}

void _MEFree(void* inPtr)
{
    // nothing can have come from the pool before its first allocation
    if (!inPtr || sLockState != kLockReady)
        return;
    StPoolAccess access;
    _MEPoolFree(&sPool, inPtr);
}

// --- handles

// A handle is the system's moveable global memory block: the logical size (machine order)
// in its first 4 bytes, the data after it. Purgeable handles are never purged here.

namespace {

const Uint32 kPrefix = 4;
const Uint32 kMaxHandleSize = 0x7FFFFFFF;

// The system maps a large block afresh for every new handle, and each page then costs a
// fault at its first write; a stream of large transfers disposes one such block as it makes
// the next. So the last blocks given back are kept, at most 64 and 16 MB between them, for
// new handles of about their size: one read of a busy connection can bring dozens of blocks'
// worth, which are given back together. Guarded by the pool's lock.
const SIZE_T kSpareMin = 64 * 1024;
const SIZE_T kSpareTotal = 16 * 1024 * 1024 + kPrefix;
const int kSpareCount = 64;
// newest first, each with its size, so that a look through them asks the system nothing
struct SSpare {
    HGLOBAL block;
    SIZE_T size;
};
SSpare sSpares[kSpareCount];

HGLOBAL Sys(THdlObj* inHdl)
{
    return reinterpret_cast<HGLOBAL>(inHdl);
}

// Keeps an unlocked large block for reuse, freeing the older ones it pushes out; false when
// the block is not one to keep.
bool KeepSpare(HGLOBAL inBlock)
{
    SIZE_T size = ::GlobalSize(inBlock);
    if (size < kSpareMin || size > kSpareTotal || (::GlobalFlags(inBlock) & (GMEM_LOCKCOUNT | GMEM_DISCARDED)))
        return false;
    HGLOBAL dropped[kSpareCount] = {};
    {
        StPoolAccess access;
        SIZE_T total = size;
        SSpare kept = {inBlock, size};
        for (int i = 0; i < kSpareCount; i++) {
            SSpare older = sSpares[i];
            sSpares[i] = kept;
            kept = {};
            if (!older.block)
                break;
            total += older.size;
            if (total > kSpareTotal || i + 1 == kSpareCount)
                dropped[i] = older.block;
            else
                kept = older;
        }
    }
    for (HGLOBAL block : dropped)
        if (block)
            ::GlobalFree(block);
    return true;
}

// A kept block that held the size with at most a quarter to spare, cut to exactly the size
// (which leaves its pages in place); else null.
HGLOBAL TakeSpare(SIZE_T inSize)
{
    if (inSize < kSpareMin)
        return nullptr;
    HGLOBAL block = nullptr;
    {
        StPoolAccess access;
        for (int i = 0; i < kSpareCount && sSpares[i].block; i++) {
            SIZE_T size = sSpares[i].size;
            if (size >= inSize && size - inSize <= inSize / 4) {
                block = sSpares[i].block;
                for (int j = i; j + 1 < kSpareCount; j++)
                    sSpares[j] = sSpares[j + 1];
                sSpares[kSpareCount - 1] = {};
                break;
            }
        }
    }
    if (block && ::GlobalSize(block) != inSize && !::GlobalReAlloc(block, inSize, GMEM_MOVEABLE)) {
        ::GlobalFree(block);
        block = nullptr;
    }
    return block;
}

} // namespace

THdlObj* UMemory::NewHandle(Uint32 inSize, Uint32 /*inOptions*/)
{
    if (inSize > kMaxHandleSize - kPrefix)
        __Fail(kErrOutOfMemory);
    HGLOBAL h = TakeSpare(inSize + kPrefix);
    if (!h)
        h = ::GlobalAlloc(GMEM_MOVEABLE, inSize + kPrefix);
    if (!h)
        __Fail(kErrOutOfMemory);
    Uint32* p = static_cast<Uint32*>(::GlobalLock(h));
    if (!p) {
        ::GlobalFree(h);
        __Fail(kErrOutOfMemory);
    }
    *p = inSize;
    ::GlobalUnlock(h);
    return reinterpret_cast<THdlObj*>(h);
}

void UMemory::Dispose(THdlObj* inHdl)
{
    if (inHdl && !KeepSpare(Sys(inHdl)))
        ::GlobalFree(Sys(inHdl));
}

Uint32 UMemory::GetSize(THdlObj* inHdl)
{
    CheckObject(inHdl);
    const Uint32* p = static_cast<const Uint32*>(::GlobalLock(Sys(inHdl)));
    if (!p)
        return 0;
    Uint32 size = *p;
    ::GlobalUnlock(Sys(inHdl));
    return size;
}

void UMemory::SetSize(THdlObj* inHdl, Uint32 inSize)
{
    CheckObject(inHdl);
    if (inSize > kMaxHandleSize - kPrefix)
        __Fail(kErrOutOfMemory);
    // a moveable block keeps its handle when it moves
    if (!::GlobalReAlloc(Sys(inHdl), inSize + kPrefix, GMEM_MOVEABLE))
        __Fail(kErrOutOfMemory);
    Uint32* p = static_cast<Uint32*>(::GlobalLock(Sys(inHdl)));
    if (!p)
        __Fail(kErrOutOfMemory);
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
    CheckObject(inHdl);
    Uint8* p = static_cast<Uint8*>(::GlobalLock(Sys(inHdl)));
    if (!p)
        __Fail(kErrBadArgument);
    return p + kPrefix;
}

void UMemory::Unlock(THdlObj* inHdl)
{
    if (inHdl && !::GlobalUnlock(Sys(inHdl)))
        assert(::GetLastError() != ERROR_NOT_LOCKED && "handle unlocked more often than locked");
}

void UMemory::SetDiscardable(THdlObj* inHdl)
{
    CheckObject(inHdl);
}

bool UMemory::ClearDiscardable(THdlObj* inHdl)
{
    CheckObject(inHdl);
    return false;
}

HGLOBAL _HdlToWinHdl(THdlObj* inHdl, Uint32& outSize)
{
    CheckObject(inHdl);
    HGLOBAL h = Sys(inHdl);
    Uint8* p = static_cast<Uint8*>(::GlobalLock(h));
    if (!p)
        __Fail(kErrBadArgument);
    Uint32 size;
    std::memcpy(&size, p, kPrefix);
    std::memmove(p, p + kPrefix, size);
    ::GlobalUnlock(h);
    if (size)
        ::GlobalReAlloc(h, size, GMEM_MOVEABLE);
    outSize = size;
    return h;
}
