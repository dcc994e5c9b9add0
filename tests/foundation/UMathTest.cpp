// The random generator and the 64-bit helpers of UMath.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "UMath.h"

namespace {

// Seeds whose next state is the given one (found by inverting the generator's step).
const Int32 kSeedBeforeLowestPlusOne = Int32(0x6B3191E8);   // next state -2,147,483,647
const Int32 kSeedBeforeLowest = Int32(0x7C77A683);          // next state -2,147,483,648
const Int32 kSeedBeforeHighest = Int32(0x8DBDBB1E);         // next state 2,147,483,647

// The seed is global. Restoring it in the destructor also covers a test that an ASSERT ends early,
// so tests cannot disturb each other's sequence.
struct SeedScope {
    Int32 saved = gRandomSeed;
    ~SeedScope() { gRandomSeed = saved; }
};

} // namespace

TEST(Random, StaysWithinItsRangeAndReachesBothEnds)
{
    SeedScope scope;
    std::set<Int32> dice, negatives;
    // With a fair draw, the chance that one of six values is missing after 2000 tries is
    // negligible, so a missing one means that the range is cut short.
    for (int i = 0; i < 2000; i++) {
        Int32 d = UMath::GetRandom(1, 6);
        ASSERT_GE(d, 1);
        ASSERT_LE(d, 6);
        dice.insert(d);
        Int32 n = UMath::GetRandom(-6, -1);
        ASSERT_GE(n, -6);
        ASSERT_LE(n, -1);
        negatives.insert(n);
    }
    EXPECT_EQ(dice.size(), 6u);
    EXPECT_EQ(negatives.size(), 6u);
    EXPECT_EQ(UMath::GetRandom(7, 7), 7);
    EXPECT_EQ(UMath::GetRandom(0, -5), 0) << "an empty range gives its minimum";
}

TEST(Random, ExtremeStatesGiveTheEndsOfTheRange)
{
    SeedScope scope;
    // The fraction is (state + 2^31 - 1) / (2^32 - 1). The lowest state gives -1 / (2^32 - 1),
    // which must not lead to a result below the minimum. The range from INT_MIN to INT_MAX has
    // 2^32 values, one more than a 32-bit count can hold.
    struct { Int32 seed; Int32 min, max, expected; } rows[] = {
        {kSeedBeforeLowestPlusOne, 1, 6, 1},        // fraction exactly 0
        {kSeedBeforeLowest, 1, 6, 1},               // fraction just below 0
        {kSeedBeforeHighest, 1, 6, 6},              // fraction just below 1
        {kSeedBeforeLowest, INT_MIN, INT_MAX, INT_MIN},
        {kSeedBeforeLowestPlusOne, -10, 10, -10},
    };
    for (auto& r : rows) {
        gRandomSeed = r.seed;
        EXPECT_EQ(UMath::GetRandom(r.min, r.max), r.expected) << r.min << ".." << r.max;
    }
}

TEST(Random, SameSeedSameSequence)
{
    SeedScope scope;
    auto draw = [] {
        gRandomSeed = 12345;
        std::vector<Int32> v;
        for (int i = 0; i < 8; i++)
            v.push_back(UMath::GetRandom(0, 1000000));
        return v;
    };
    EXPECT_EQ(draw(), draw());

    // one step by hand: seed 1 becomes 1,103,527,590
    gRandomSeed = 1;
    // The range has 1000 values: 0.7569 * 1000 is 756.9, and the fraction is dropped.
    EXPECT_EQ(UMath::GetRandom(0, 999), 756);   // (1,103,527,590 + 2^31 - 1) / (2^32 - 1) = 0.7569...
    EXPECT_EQ(gRandomSeed, 1103527590);
}

TEST(Random, UnseededGeneratorSeedsItself)
{
    SeedScope scope;
    gRandomSeed = 0;
    UMath::GetRandom(0, 10);
    EXPECT_NE(gRandomSeed, 0);
}

TEST(Huge, AddCarriesAndWraps)
{
    // The low half comes first. In the last row the low halves add up to 2^32 and carry 1, and
    // only that carry pushes 5 + 0xFFFFFFFA over the top, so both halves end at 0.
    struct { SHuge a, b, sum; } rows[] = {
        {{1, 2}, {3, 4}, {4, 6}},
        {{0xFFFFFFFF, 0}, {1, 0}, {0, 1}},
        {{0xFFFFFFFF, 0xFFFFFFFF}, {1, 0}, {0, 0}},
        {{0x80000000, 5}, {0x80000000, 0xFFFFFFFA}, {0, 0}},
    };
    for (auto& r : rows) {
        SHuge out;
        UMath::Add64(r.a, r.b, out);
        EXPECT_EQ(out.lo, r.sum.lo);
        EXPECT_EQ(out.hi, r.sum.hi);
    }
    SHuge a = {0xFFFFFFFF, 1};
    // The carry must be worked out before an input is lost: the low halves give 0xFFFFFFFE and
    // carry 1, and the high half becomes 1 + 1 + 1 = 3.
    UMath::Add64(a, a, a);
    EXPECT_EQ(a.lo, 0xFFFFFFFEu);
    EXPECT_EQ(a.hi, 3u) << "the output may be an input";
}

TEST(Huge, MultiplyGivesTheFullProduct)
{
    SHuge out;
    // (2^32 - 1) squared is 2^64 - 2^33 + 1, the largest product there is; it still fits the two
    // halves.
    UMath::Mul64U(0xFFFFFFFF, 0xFFFFFFFF, out);
    EXPECT_EQ(out.hi, 0xFFFFFFFEu);
    EXPECT_EQ(out.lo, 1u);
    UMath::Mul64U(0x10000, 0x10000, out);
    EXPECT_EQ(out.hi, 1u);
    EXPECT_EQ(out.lo, 0u);
}

TEST(FloatingPoint, ReducesLargeArguments)
{
    const double pi = 3.14159265358979323846;
    // A million times pi is 500,000 full turns, so only pi / 2 counts and the sine is 1. Doubles
    // of this size are about 5e-10 apart, hence the wider tolerance.
    EXPECT_NEAR(UMath::Sine(1e6 * pi + pi / 2), 1.0, 1e-6);
    EXPECT_NEAR(UMath::Cosine(-1e6 * pi), 1.0, 1e-6);
    EXPECT_NEAR(UMath::ArcTangent(1.0), pi / 4, 1e-12);
    EXPECT_DOUBLE_EQ(UMath::SquareRoot(2.25), 1.5);
}
