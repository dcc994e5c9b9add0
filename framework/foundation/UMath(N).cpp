// Native half of UMath.h: the system's cryptographic random source; twin of UMath.cpp.
#include "UError.h"
#include "UMath.h"

#include <cstdio>

void UMath::GetSecureRandomBytes(void* outData, Uint32 inSize)
{
    if (!inSize)
        return;
    FILE* f = std::fopen("/dev/urandom", "rb");
    const size_t got = f ? std::fread(outData, 1, inSize, f) : 0;
    if (f)
        std::fclose(f);
    if (got != inSize)
        __Fail(kErrFailed);
}
