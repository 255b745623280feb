// The Park-Miller generator and its clock seeding.
#include <gtest/gtest.h>

#include <cstdint>

#include "Random.h"
#include "plat/headless.h"

namespace {

// The state the clock rule gives for a time value.
int ClockState(std::int64_t seconds) {
    // Seconds are cut to 32 bits and squared with unsigned wrap, then read as signed. For example,
    // 50000² = 2500000000 = 0x9502F900, which is negative as int32 and takes the second branch.
    std::uint32_t s = static_cast<std::uint32_t>(seconds);
    std::int32_t t = static_cast<std::int32_t>(s * s);
    if (t > 0) return static_cast<int>(static_cast<std::uint32_t>(t) ^ 0x5EECE66Du);
    // The mask clears the sign bit, so the resulting state is never negative.
    if (t < 0) return static_cast<int>((static_cast<std::uint32_t>(t) ^ 0xDEECE66Du) & 0x7FFFFFFFu);
    // A square that wraps to exactly 0 (65536² = 2³²) takes this constant.
    return 0x5EECE66D;
}

// 5 × 48271 = 241355.
TEST(Random, SeedFiveThenNextIsTheMultiplierTimesFive) {
    CRandom r;
    r.Seed(5);
    EXPECT_EQ(r.Next(), 241355);
}

// The results match state × 100 / (2³¹ − 1), truncated. 48271 gives 0; 48271² mod (2³¹ − 1) =
// 182605794 gives 8.
TEST(Random, SeedOneThenRandomHundredTwiceGivesZeroAndEight) {
    CRandom r;
    r.Seed(1);
    EXPECT_EQ(r.Random(100), 0);
    EXPECT_EQ(r.GetState(), 48271);
    EXPECT_EQ(r.Random(100), 8);
    EXPECT_EQ(r.GetState(), 182605794);
}

// Both 0 and -7 take the clock path, so each pair of objects must reach the same state.
TEST(Random, NonPositiveSeedsTakeTheClockPath) {
    auto& host = plat::headless::install();
    struct Case {
        std::int64_t seconds;
        int expected;
    };
    // A positive square, a negative square (wrapped) and a zero square.
    const Case cases[] = {
        {3, 9 ^ 0x5EECE66D},
        {50000, static_cast<int>((0x9502F900u ^ 0xDEECE66Du) & 0x7FFFFFFFu)},  // 50000^2 wraps negative
        {1301418309, ClockState(1301418309)},
        {65536, 0x5EECE66D},
    };
    for (const Case& c : cases) {
        host.seconds = c.seconds;
        CRandom a, b;
        a.Seed(0);
        b.Seed(-7);
        EXPECT_EQ(a.GetState(), c.expected) << c.seconds;
        EXPECT_EQ(b.GetState(), c.expected) << c.seconds;
        EXPECT_GE(a.GetState(), 0);
    }
}

TEST(Random, TwoObjectsSeededInTheSameSecondDrawTheSameSequence) {
    plat::headless::install();
    CRandom a, b;
    a.Seed(0);
    b.Seed(0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Random(1000), b.Random(1000));
}

TEST(Random, StaysInRangeAndZeroStateStaysZero) {
    CRandom r;
    r.Seed(123456789);
    for (int i = 0; i < 10000; ++i) {
        int v = r.Random(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
    }
    // A zero state times the multiplier stays zero.
    CRandom zero;  // never seeded: state 0
    EXPECT_EQ(zero.Next(), 0);
    EXPECT_EQ(zero.Next(), 0);
}

}  // namespace
