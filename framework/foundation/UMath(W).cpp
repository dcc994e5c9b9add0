// Windows half of UMath.h: the system's cryptographic random source; twin of UMath.cpp.
#include "Win32(W).h"

#include "UError.h"
#include "UMath.h"

// advapi32's generator (RtlGenRandom), present since Windows XP and in Wine.
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID outBuffer, ULONG inLength);

void UMath::GetSecureRandomBytes(void* outData, Uint32 inSize)
{
    if (inSize && !SystemFunction036(outData, inSize))
        __Fail(kErrFailed);
}
