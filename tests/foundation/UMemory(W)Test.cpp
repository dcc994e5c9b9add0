// Handles handed to the system: the clipboard receives a plain global memory block.
#include "Win32(W).h"

#include <gtest/gtest.h>

#include "UMemory.h"
#include "UMemory(W).h"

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

// Large blocks given back are kept for reuse: a new handle must still be exactly its size,
// hold what it is given (or zeros when asked), and share nothing with the others.
TEST(LargeHandles, ReusedBlocksAreExactWholeAndIndependent)
{
    const Uint32 kBig = 1 << 20;
    auto holdsOnly = [](THdlObj* inHdl, char inByte) {
        StHdlLock lock(inHdl);
        const Uint8* p = lock.Data();
        Uint32 size = UMemory::GetSize(inHdl);
        for (Uint32 i = 0; i < size; i++)
            if (p[i] != Uint8(inByte))
                return false;
        return true;
    };
    for (Uint32 next : {kBig, kBig - 1000, kBig / 2, kBig + 4096}) {
        SCOPED_TRACE(next);
        THdlObj* old = UMemory::NewHandle(kBig);
        UMemory::Fill(StHdlLock(old).Data(), kBig, 'o');
        UMemory::Dispose(old);

        THdlObj* a = UMemory::NewHandle(next);
        THdlObj* b = UMemory::NewHandleClear(next);
        EXPECT_EQ(UMemory::GetSize(a), next);
        EXPECT_EQ(::GlobalSize(reinterpret_cast<HGLOBAL>(a)), next + 4);
        EXPECT_TRUE(holdsOnly(b, 0));
        UMemory::Fill(StHdlLock(a).Data(), next, 'a');
        UMemory::Fill(StHdlLock(b).Data(), next, 'b');
        EXPECT_TRUE(holdsOnly(a, 'a'));
        EXPECT_TRUE(holdsOnly(b, 'b'));
        UMemory::Dispose(a);
        UMemory::Dispose(b);
    }
}
