// Native half of UDateTime.h for the fuzz build: the one clock the portable code asks for;
// twin of UDateTime(W).cpp.
#include "UDateTime.h"

#include <ctime>

Uint32 UDateTime::GetMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Uint32(Uint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}
