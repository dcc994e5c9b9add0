// Object creation of UMemory.h: every form of the global operators new and delete takes its
// blocks from the pool through UMemory; a file of its own, so that the native fuzz build
// keeps the sanitizer's operators.
#include "UMemory.h"
#include "UMemoryPool.h"

#include <new>

void* operator new(std::size_t inSize)
{
    return UMemory::New(Uint32(inSize));
}

void* operator new[](std::size_t inSize)
{
    return UMemory::New(Uint32(inSize));
}

void* operator new(std::size_t inSize, const std::nothrow_t&) noexcept
{
    return _MEAlloc(Uint32(inSize));
}

void* operator new[](std::size_t inSize, const std::nothrow_t&) noexcept
{
    return _MEAlloc(Uint32(inSize));
}

void operator delete(void* inPtr) noexcept
{
    _MEFree(inPtr);
}

void operator delete[](void* inPtr) noexcept
{
    _MEFree(inPtr);
}

void operator delete(void* inPtr, std::size_t) noexcept
{
    _MEFree(inPtr);
}

void operator delete[](void* inPtr, std::size_t) noexcept
{
    _MEFree(inPtr);
}

void operator delete(void* inPtr, const std::nothrow_t&) noexcept
{
    _MEFree(inPtr);
}

void operator delete[](void* inPtr, const std::nothrow_t&) noexcept
{
    _MEFree(inPtr);
}
