// The numbers of roles in action on their own: the hit roll and its outcome, damage against
// defence, the experience of each level, facing a point, the steps of walking and running,
// the step point, the camera origin, detours, random walk targets and the saturating sums.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>

#include "RoleRules.h"

namespace plat {
// Lets gtest print a failing Point as "(x, y)"; it has to sit in plat, the namespace of Point, for
// gtest to find it.
void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace plat

namespace {

using namespace rolerules;

// For a role number of 1 or more the expected roll is the raw draw squared, modulo 100: 14 gives
// 196, so 96, and 99 gives 9801, so 1. A role number of 0 or below keeps the raw draw as it is.
TEST(RoleRules, TheRollOfAnNpcIsSquaredAndAMissNeedsAHitRateOfAtMost90) {
    const struct {
        int raw, roleNumber, roll;
    } rolls[] = {
        {14, 0, 14}, {91, 0, 91}, {14, 1, 96}, {36, 2, 96}, {64, 1, 96}, {86, 7, 96},
        {6, 1, 36},  {99, 1, 1},  {0, 1, 0},   {10, 1, 0},  {50, -1, 50},  // a number below 1 is no NPC
    };
    for (const auto& c : rolls) EXPECT_EQ(hitRoll(c.raw, c.roleNumber), c.roll) << c.raw << " by " << c.roleNumber;

    // Every raw draw an NPC can make: it misses only on the four that square to 96.
    int npcMisses = 0;
    // Of the squares modulo 100, 96 is the only one above 90. Only 14, 36, 64 and 86 give it, so a
    // hit rate of 90 misses on exactly four of the hundred draws.
    for (int raw = 0; raw < 100; ++raw) npcMisses += isMiss(90, hitRoll(raw, 1)) ? 1 : 0;
    EXPECT_EQ(npcMisses, 4);

    // Each case pairs isMiss with hitPower. A miss needs a roll above the hit rate and a hit rate
    // of 90 or less. The power is the full 41 only when the roll is at most the hit rate and 20
    // otherwise, even for a hit rate of 91, which cannot miss.
    const struct {
        int hitRate, roll;
        bool miss;
        int power;  // of a power of 41
    } hits[] = {
        {90, 91, true, 20},   {90, 99, true, 20},   {90, 90, false, 41}, {91, 99, false, 20},
        {100, 99, false, 41}, {30, 30, false, 41},  {30, 31, false, 20}, {30, 96, true, 20},
        {10, 0, false, 41},   {10, 91, true, 20},   {30, 36, false, 20},
    };
    for (const auto& c : hits) {
        SCOPED_TRACE(::testing::Message() << "hit rate " << c.hitRate << ", roll " << c.roll);
        EXPECT_EQ(isMiss(c.hitRate, c.roll), c.miss);
        EXPECT_EQ(hitPower(41, c.roll, c.hitRate), c.power);
    }
}

// The cases trace one rule. An amount up to 5 is kept, but never below 0. A larger one loses the
// defence yet keeps at least 5: 20 against 3 gives 17, 8 against 10 gives 5, and 6 against -10
// gives 16. INT_MAX against a negative defence saturates instead of wrapping.
TEST(RoleRules, DamageIsTheAmountUpTo5ElseLessTheDefenceButAtLeast5) {
    const struct {
        int amount, defence, damage;
    } cases[] = {
        {5, 10, 5},   {8, 10, 5},   {20, 3, 17},  {3, 0, 3},           {3, 1000, 3},
        {6, 0, 6},    {11, 5, 6},   {10, 5, 5},   {0, 10, 0},          {-7, 0, 0},
        {-7, -100, 0}, {6, -10, 16}, {INT_MAX, -10, INT_MAX}, {INT_MAX, INT_MIN, INT_MAX}, {INT_MIN, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(damage(c.amount, c.defence), c.damage) << c.amount << " against " << c.defence;
}

// The expected values fit 10L² + 150L − 60: level 2 gives 40 + 300 − 60 = 280, and level 0 gives
// −60. Level 20001 would pass INT_MAX and saturates, as does INT_MIN, whose square is positive.
TEST(RoleRules, TheNextLevelsExperience) {
    const struct {
        int level, exp;
    } cases[] = {{1, 100}, {2, 280}, {3, 480}, {4, 700}, {5, 940}, {0, -60},
                 {14000, 1962099940}, {20001, INT_MAX}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    for (const auto& c : cases) EXPECT_EQ(nextLevelExp(c.level), c.exp) << c.level;
}

// Seen from (1000, 800), directions run clockwise from 1, toward smaller y, through 3 to the right
// and 5 toward larger y, to 8 at the upper left.
TEST(RoleRules, FacingAPointTakesTheNearestOfEightDirections) {
    const struct {
        double tx, ty;
        int direction;
    } cases[] = {
        {1100, 790, 3}, {1100, 700, 2}, {1005, 700, 1}, {900, 900, 6}, {1000, 700, 1}, {1000, 900, 5},
        {1100, 900, 4}, {900, 700, 8},  {900, 800, 7},  {1100, 800, 3},
        // Both sides of 15 degrees (tan 15 = 0.2679...) and of 75 degrees (tan 75 = 3.7320...).
        {2000, 533, 3}, {2000, 532, 2}, {0, 1067, 7}, {0, 1068, 6},
        {1100, 427, 2}, {1100, 426, 1}, {900, 1173, 6}, {900, 1174, 5},
        // Points a fraction away: doubles, not rounded to pixels.
        {1000.5, 800.1, 3}, {999.9, 799.0, 1},
    };
    // The boundary pairs show that a point within 15 degrees of an axis takes that axis. 267
    // pixels up over 1000 across is just under 15 degrees and gives 3, while 268 gives 2. The axis
    // sectors are therefore 30 degrees wide and the diagonal ones 60.
    for (const auto& c : cases)
        EXPECT_EQ(faceDirection(1000, 800, c.tx, c.ty, 4), c.direction) << c.tx << "," << c.ty;
    // The role's own point has no direction: the current one stays, whatever it is.
    for (int current : {1, 5, 8}) EXPECT_EQ(faceDirection(1000, 800, 1000, 800, current), current);
}

// A step is step pixels along the straight line to the destination, each axis truncated toward
// zero. Toward (1003, 804), 5 away, a step of 3 moves 1.8 and 2.4, giving (1001, 802). Arrival
// means both axis distances are at most the step, which (1003, 797) meets and (1004, 800) does
// not. stepToward still moves even on arrival.
TEST(RoleRules, StepsMoveByTruncatedFractionsAndArriveWithinAStep) {
    const struct {
        int x, y, destX, destY, step;
        plat::Point to;
        bool arrived;
    } cases[] = {
        {1000, 800, 1100, 800, 3, {1003, 800}, false},
        {1000, 800, 1100, 800, 6, {1006, 800}, false},
        {1000, 800, 1003, 804, 3, {1001, 802}, false},  // 1001.8, 802.4
        {1000, 800, 997, 796, 3, {998, 797}, false},    // 998.2, 797.6
        {1000, 800, 1003, 797, 3, {1002, 797}, true},   // within 3 on both axes: 1002.1, 797.9
        {1000, 800, 1004, 800, 3, {1003, 800}, false},
        {1000, 800, 1006, 1006, 6, {1000, 805}, false},  // 1000.17, 805.997
        {0, 0, -10, -10, 6, {-4, -4}, false},           // -4.24 truncates toward zero
        {1000, 800, 1000, 800, 3, {1000, 800}, true},   // no way to go: the point stays
        {INT_MAX, 0, INT_MIN, 0, 6, {INT_MAX - 6, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " to " << c.destX << "," << c.destY);
        // The INT_MAX case checks that the step comes out exact although the distance to INT_MIN
        // is beyond the int range.
        EXPECT_EQ(stepToward(c.x, c.y, c.destX, c.destY, c.step), c.to);
        EXPECT_EQ(hasArrived(c.x, c.y, c.destX, c.destY, c.step), c.arrived);
    }
    EXPECT_EQ(kWalkStep, 3);
    EXPECT_EQ(kRunStep, 6);
}

// The expected point is 6 pixels toward the destination, plus 32 in y. Toward (997, 796) the
// heading (−0.6, −0.8) gives (996.4, 795.2); adding 32 to y gives 827.2, truncated to (996, 827).
// INT_MAX plus 32 saturates.
TEST(RoleRules, TheStepPointLiesSixPixelsAheadAndThirtyTwoLower) {
    const struct {
        int x, y, destX, destY;
        plat::Point p;
    } cases[] = {
        {1000, 800, 1100, 800, {1006, 832}},
        {1000, 800, 997, 796, {996, 827}},   // 996.4, 827.2
        {1000, 800, 1000, 700, {1000, 826}},
        {1000, 800, 1000, 800, {1000, 832}},  // on the destination: under the feet
        {0, 0, -100, 0, {-6, 32}},
        {5, INT_MAX, 5, INT_MAX, {5, INT_MAX}},
    };
    for (const auto& c : cases) EXPECT_EQ(nextStepPoint(c.x, c.y, c.destX, c.destY), c.p) << c.destX << "," << c.destY;
}

// The expected origins are the position less (320, 240), held to 0..2560 across and 0..1120 down.
// (1000, 800) gives (680, 560), and (2881, 1361) stops at (2560, 1120).
TEST(RoleRules, TheViewOriginStaysInsideTheLayers) {
    const struct {
        int x, y;
        plat::Point origin;
    } cases[] = {
        {100, 100, {0, 0}},        {3100, 1550, {2560, 1120}}, {1000, 800, {680, 560}},
        {2880, 1360, {2560, 1120}}, {2881, 1361, {2560, 1120}}, {2879, 1359, {2559, 1119}},
        {320, 240, {0, 0}},        {INT_MIN, INT_MAX, {0, 1120}},
    };
    for (const auto& c : cases) EXPECT_EQ(viewOrigin(c.x, c.y), c.origin) << c.x << "," << c.y;
}

// The expected points turn the heading a quarter turn counterclockwise: heading 1 goes to smaller
// x at (900, 800), and heading 3 goes to smaller y at (1000, 700).
TEST(RoleRules, ADetourGoesOneHundredPixelsToTheLeftOfTheHeading) {
    const plat::Point expected[8] = {{900, 800}, {900, 700},   {1000, 700}, {1100, 700},
                                     {1100, 800}, {1100, 900}, {1000, 900}, {900, 900}};
    for (int d = 1; d <= 8; ++d) {
        plat::Point p{-1, -1};
        EXPECT_TRUE(detour(d, 1000, 800, p)) << d;
        EXPECT_EQ(p, expected[d - 1]) << d;
    }
    // A heading outside 1..8 returns false and has to leave the output point untouched, which the
    // preset (7, 7) checks.
    for (int d : {0, 9, -1, INT_MAX}) {
        plat::Point p{7, 7};
        EXPECT_FALSE(detour(d, 1000, 800, p)) << d;
        EXPECT_EQ(p, (plat::Point{7, 7}));
    }
}

// The expected points fit x = x0 − 200 + r2 % 1400 and y = y0 + 200 − r1 % 1400. An r2 of 32767
// leaves 567, so x is 1367; an r1 of 1399 gives y = 1000 − 1399 = −399.
TEST(RoleRules, ARandomPointLiesInTheBoxFromTwoDraws) {
    const struct {
        int r1, r2;
        plat::Point p;
    } cases[] = {
        {0, 0, {800, 1000}},         {1399, 1399, {2199, -399}}, {1400, 1400, {800, 1000}},
        {32767, 0, {800, 433}},      {0, 32767, {1367, 1000}},   {41, 18467, {1067, 959}},
    };
    for (const auto& c : cases) EXPECT_EQ(randomPoint(1000, 800, c.r1, c.r2), c.p) << c.r1 << "," << c.r2;
    // Near the ends of the range, INT_MAX − 200 + 1399 saturates to INT_MAX, while INT_MIN + 200
    // fits.
    EXPECT_EQ(randomPoint(INT_MAX, INT_MIN, 0, 1399), (plat::Point{INT_MAX, INT_MIN + 200}));
}

// Only counts that are multiples of 40 pay.
TEST(RoleRules, TheRunCostFallsDueEveryFortySteps) {
    EXPECT_TRUE(paysRunCost(40));
    EXPECT_TRUE(paysRunCost(80));
    EXPECT_FALSE(paysRunCost(41));
    EXPECT_FALSE(paysRunCost(79));
    EXPECT_FALSE(paysRunCost(INT_MAX));  // a saturated counter pays no more
}

// addSat takes a long long as its second term, so INT_MAX plus INT_MIN is exactly −1. truncSat
// rounds toward zero, saturates doubles outside the int range and turns NaN into 0.
TEST(RoleRules, SumsAndTruncationsStopAtTheEndsOfTheIntRange) {
    EXPECT_EQ(addSat(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(addSat(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(addSat(5, -7), -2);
    EXPECT_EQ(addSat(INT_MAX, static_cast<long long>(INT_MIN)), -1);
    EXPECT_EQ(truncSat(1e12), INT_MAX);
    EXPECT_EQ(truncSat(-1e12), INT_MIN);
    EXPECT_EQ(truncSat(-4.7), -4);
    EXPECT_EQ(truncSat(4.7), 4);
    EXPECT_EQ(truncSat(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
