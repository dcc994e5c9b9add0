// Handles handed to the system: the clipboard receives a plain global memory block.
#include <windows.h>

#include <gtest/gtest.h>

#include "UMemory.h"

#include <cstring>

TEST(HandleToSystem, ContentsMoveOverThePrefix)
{
    THdlObj* h = UMemory::NewHandle("clip text", 9);
    Uint32 size = 0;
    HGLOBAL sys = static_cast<HGLOBAL>(_HdlToWinHdl(h, size));
    EXPECT_EQ(size, 9u);
    const void* p = ::GlobalLock(sys);
    EXPECT_EQ(std::memcmp(p, "clip text", 9), 0);
    ::GlobalUnlock(sys);
    ::GlobalFree(sys);
}
