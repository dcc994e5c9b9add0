// The pseudo-random generator, 64-bit arithmetic on pairs of 32-bit words, and floating-point helpers.
#pragma once

#include "Types.h"

// An unsigned 64-bit value as two 32-bit words, low word first.
struct SHuge {
    Uint32 lo;
    Uint32 hi;
};

// The generator's state; 0 until first used, when it is taken from the clock. Setting it
// replays a sequence.
extern Int32 gRandomSeed;

class UMath {
public:
    // From inMin to inMax inclusive; inMin when inMax is below it.
    static Int32 GetRandom(Int32 inMin, Int32 inMax);
    static Int32 CalcRandomSeed();
    // From the system's cryptographic source, for secrets: uniform from inMin to inMax
    // inclusive (inMin when inMax is below it). Fails (1,1) when the source fails.
    static Int32 GetSecureRandom(Int32 inMin, Int32 inMax);
    static void GetSecureRandomBytes(void* outData, Uint32 inSize);

    static void Add64(const SHuge& inA, const SHuge& inB, SHuge& outSum);   // modulo 2^64
    static void Mul64U(Uint32 inA, Uint32 inB, SHuge& outProduct);

    static double Sine(double inRadians);
    static double Cosine(double inRadians);
    static double ArcTangent(double inX);
    static double SquareRoot(double inX);
};
