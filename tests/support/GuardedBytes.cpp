// Guarded memory through the system's page protection, and the mutator (twin: GuardedBytes.h).
#include "GuardedBytes.h"

#include "Win32(W).h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Ends the program at once with a sentence, rather than waiting for the system's crash
// handling.
LONG WINAPI ReportOutOfBounds(EXCEPTION_POINTERS* inInfo)
{
    std::fprintf(stderr, "exception %08lx: memory outside the data was touched\n",
                 inInfo->ExceptionRecord->ExceptionCode);
    // TerminateProcess does not flush the C streams, so the sentence has to be pushed out before
    // it.
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

GuardedBytes::GuardedBytes(Uint32 inPages)
{
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    // With 4096-byte pages and inPages 1, the room is 4096 bytes and the guard page starts at
    // mBase + 4096; it is allocated in addition to the room.
    mRoom = inPages * info.dwPageSize;
    mBase = static_cast<Uint8*>(::VirtualAlloc(nullptr, mRoom + info.dwPageSize, MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    ::VirtualProtect(mBase + mRoom, info.dwPageSize, PAGE_NOACCESS, &old);
    // The filter belongs to the whole process. The destructor puts the previous one back, so
    // objects that overlap in time must go in reverse order of creation.
    mPreviousFilter = reinterpret_cast<void*>(::SetUnhandledExceptionFilter(ReportOutOfBounds));
}

GuardedBytes::~GuardedBytes()
{
    ::SetUnhandledExceptionFilter(reinterpret_cast<LPTOP_LEVEL_EXCEPTION_FILTER>(mPreviousFilter));
    ::VirtualFree(mBase, 0, MEM_RELEASE);
}

Uint8* GuardedBytes::Place(const void* inBytes, Uint32 inSize)
{
    Uint8* at = Tail(inSize);
    std::memcpy(at, inBytes, inSize);
    return at;
}

// Each call ends at the same guard page, so a later Place or Tail shares memory with the earlier
// ones. In a room of 4096, Tail(16) gives mBase + 4080; the pointer is only as aligned as the size
// allows.
Uint8* GuardedBytes::Tail(Uint32 inSize)
{
    assert(inSize <= mRoom && "more bytes than the guarded room");
    return mBase + mRoom - inSize;
}

// The same seed with the same sequence of calls repeats the same mutations. Both lists need at
// least one value, since Mutate picks an element without checking.
Mutator::Mutator(Uint32 inSeed, std::vector<Uint32> inSizes32, std::vector<Uint16> inSizes16)
    : mRandom(inSeed), mSizes32(std::move(inSizes32)), mSizes16(std::move(inSizes16))
{
}

std::string Mutator::Mutate(std::string inBytes)
{
    for (Uint32 r = 1 + Below(3); r > 0 && !inBytes.empty(); r--) {
        const Uint32 size = Uint32(inBytes.size());
        switch (Below(4)) {
            case 0:
                // Below(size) is at most size - 1, so this always shortens; a cut to nothing ends
                // the outer loop early.
                inBytes.resize(Below(size));
                break;
            case 1:
                for (Uint32 i = 1 + Below(4); i > 0; i--)
                    inBytes[Below(size)] ^= char(1 << Below(8));
                break;
            case 2:
                if (size >= 4) {
                    // The start runs from 0 to size - 4, so that all four bytes fit: with size 4
                    // it can only be 0. Shorter input uses up the round unchanged.
                    char* at = &inBytes[Below(size - 3)];
                    WriteBE32(at, mSizes32[Below(Uint32(mSizes32.size()))]);
                }
                break;
            default:
                if (size >= 2) {
                    char* at = &inBytes[Below(size - 1)];
                    WriteBE16(at, mSizes16[Below(Uint32(mSizes16.size()))]);
                }
                break;
        }
    }
    return inBytes;
}
