// The random generator, 64-bit helpers and floating-point functions of UMath.h (portable; no Windows half).
#include "UMath.h"

#include <cmath>

#include "UDateTime.h"

Int32 gRandomSeed = 0;

Int32 UMath::CalcRandomSeed()
{
    return Int32(UDateTime::GetMilliseconds());
}

Int32 UMath::GetRandom(Int32 inMin, Int32 inMax)
{
    if (gRandomSeed == 0)
        gRandomSeed = CalcRandomSeed();
    gRandomSeed = Int32(Uint32(gRandomSeed) * 1103515245u + 12345u);

    // f lies in [0, 1): the seed shifted up and divided by 2^32 - 1
    double f = (double(gRandomSeed) + 2147483647.0) * 2.3283064370807974e-10;
    double r = std::floor(inMin + ((inMax + 1.0) - inMin) * f);
    // the lowest seed gives a fraction just below 0
    if (r < inMin || inMax < inMin)
        return inMin;
    if (r > inMax)
        return inMax;
    return Int32(r);
}

void UMath::Add64(const SHuge& inA, const SHuge& inB, SHuge& outSum)
{
    Uint32 lo = inA.lo + inB.lo;
    outSum.hi = inA.hi + inB.hi + (lo < inA.lo ? 1 : 0);
    outSum.lo = lo;
}

void UMath::Mul64U(Uint32 inA, Uint32 inB, SHuge& outProduct)
{
    Uint64 p = Uint64(inA) * inB;
    outProduct.lo = Uint32(p);
    outProduct.hi = Uint32(p >> 32);
}

double UMath::Sine(double inRadians)
{
    return std::sin(inRadians);
}

double UMath::Cosine(double inRadians)
{
    return std::cos(inRadians);
}

double UMath::ArcTangent(double inX)
{
    return std::atan2(inX, 1.0);
}

double UMath::SquareRoot(double inX)
{
    return std::sqrt(inX);
}

// Rejection keeps every value equally likely: draws from the top, incomplete run of 2^32
// values are thrown away.
Int32 UMath::GetSecureRandom(Int32 inMin, Int32 inMax)
{
    if (inMax <= inMin)
        return inMin;
    const Uint32 span = Uint32(inMax) - Uint32(inMin) + 1;
    if (span == 0) {
        Uint32 any;
        GetSecureRandomBytes(&any, sizeof(any));
        return Int32(any);
    }
    const Uint32 limit = 0xFFFFFFFFu - (0xFFFFFFFFu % span + 1) % span;
    Uint32 draw;
    do
        GetSecureRandomBytes(&draw, sizeof(draw));
    while (draw > limit);
    return Int32(Uint32(inMin) + draw % span);
}
