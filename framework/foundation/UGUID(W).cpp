// Windows half of UGUID.h: new identifiers from the system's generator; twin of UGUID.cpp.
#include "Win32(W).h"
#include <objbase.h>

#include "UError.h"
#include "UGUID.h"

void UGUID::Generate(SGUID& outGUID)
{
    GUID g;
    if (::CoCreateGuid(&g) != S_OK)
        __Fail(kErrFailed);
    static_assert(sizeof(g) == sizeof(outGUID), "the system's GUID has the same layout");
    outGUID.time_low = g.Data1;
    outGUID.time_mid = g.Data2;
    outGUID.time_hi_and_version = g.Data3;
    outGUID.clock_seq_hi_and_reserved = g.Data4[0];
    outGUID.clock_seq_low = g.Data4[1];
    for (int i = 0; i < 6; i++)
        outGUID.node[i] = g.Data4[2 + i];
}
