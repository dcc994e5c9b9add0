// Native half of UGUID.h for the fuzz build: numbers that differ from one another and repeat
// from run to run, so that an input replays the same; twin of UGUID(W).cpp.
#include "UGUID.h"

#include <cstring>

void UGUID::Generate(SGUID& outGUID)
{
    static Uint32 sCount;
    std::memset(&outGUID, 0, sizeof(outGUID));
    outGUID.time_low = ++sCount;
    outGUID.time_hi_and_version = 0x4000;
    outGUID.clock_seq_hi_and_reserved = 0x80;
}
