// Native half of UMemory.h for the fuzz build: fixed blocks and handles straight from the C
// heap, so that the address sanitizer sees every block; twin of UMemory(W).cpp.
#include "UMemory.h"
#include "UMemoryPool.h"
#include "UError.h"

#include <cstdlib>
#include <cstring>

void* _MEAlloc(Uint32 inSize)
{
    return inSize ? std::malloc(inSize) : nullptr;
}

void* _MEAllocClear(Uint32 inSize)
{
    return inSize ? std::calloc(1, inSize) : nullptr;
}

void* _MERealloc(void* inPtr, Uint32 inSize)
{
    if (inSize == 0) {
        std::free(inPtr);
        return nullptr;
    }
    return std::realloc(inPtr, inSize);
}

void _MEFree(void* inPtr)
{
    std::free(inPtr);
}

// --- handles: a record with the data in a block of exactly the logical size, which moves on
// every resize so that a pointer kept across one is caught

struct THdlObj {
    Uint8* data;
    Uint32 size;
    Uint32 locks;
};

namespace {

const Uint32 kMaxHandleSize = 0x7FFFFFFF;

THdlObj* CheckHandle(THdlObj* inHdl)
{
    if (!inHdl)
        __Fail(kErrBadArgument);
    return inHdl;
}

} // namespace

THdlObj* UMemory::NewHandle(Uint32 inSize, Uint32 /*inOptions*/)
{
    if (inSize > kMaxHandleSize)
        __Fail(kErrOutOfMemory);
    THdlObj* h = static_cast<THdlObj*>(std::calloc(1, sizeof(THdlObj)));
    Uint8* data = static_cast<Uint8*>(std::malloc(inSize ? inSize : 1));
    if (!h || !data) {
        std::free(h);
        std::free(data);
        __Fail(kErrOutOfMemory);
    }
    h->data = data;
    h->size = inSize;
    return h;
}

void UMemory::Dispose(THdlObj* inHdl)
{
    if (inHdl) {
        std::free(inHdl->data);
        std::free(inHdl);
    }
}

Uint32 UMemory::GetSize(THdlObj* inHdl)
{
    return CheckHandle(inHdl)->size;
}

void UMemory::SetSize(THdlObj* inHdl, Uint32 inSize)
{
    CheckHandle(inHdl);
    if (inSize > kMaxHandleSize)
        __Fail(kErrOutOfMemory);
    Uint8* data = static_cast<Uint8*>(std::malloc(inSize ? inSize : 1));
    if (!data)
        __Fail(kErrOutOfMemory);
    std::memcpy(data, inHdl->data, inSize < inHdl->size ? inSize : inHdl->size);
    std::free(inHdl->data);
    inHdl->data = data;
    inHdl->size = inSize;
}

void UMemory::Reallocate(THdlObj* inHdl, Uint32 inSize)
{
    SetSize(inHdl, inSize);
}

void* UMemory::Lock(THdlObj* inHdl)
{
    CheckHandle(inHdl)->locks++;
    return inHdl->data;
}

void UMemory::Unlock(THdlObj* inHdl)
{
    if (inHdl && inHdl->locks)
        inHdl->locks--;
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
