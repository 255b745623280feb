// The numbers of roles in action, apart from the role object: the hit roll and its outcome,
// damage against defence, the experience of the next level, facing a point in eight
// directions, the steps of walking and running, the step point that the game tests for
// collisions, the camera origin, detours and random walk targets. CRole applies them
// (world/RoleActions.cpp, world/RoleAttributes.cpp); each is tested on its own.
#pragma once

#include <climits>

#include "plat/base.h"

namespace rolerules {

// ---- saturating integers ----------------------------------------------------------------

// a + b held to the int range: levels, money, experience and limits read from saves or
// raised by keys and scripts stop at the ends instead of wrapping.
constexpr int addSat(int a, long long b) {
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}
// A double truncated toward zero and held to the int range.
int truncSat(double v);

// ---- fighting ---------------------------------------------------------------------------

// The roll of a skill's resolution from the raw draw 0..99 of a clock-seeded CRandom: an NPC
// (role number above 0) rolls raw x raw mod 100.
constexpr int hitRoll(int raw, int roleNumber) { return roleNumber > 0 ? raw * raw % 100 : raw; }
// A miss: a hit rate of at most 90 and a roll above 90.
constexpr bool isMiss(int hitRate, int roll) { return hitRate <= 90 && roll > 90; }
// A hit's power: halved (truncated) when the roll is above the hit rate.
constexpr int hitPower(int power, int roll, int hitRate) { return roll > hitRate ? power / 2 : power; }
// What a blow of that amount takes off a role with that defence: the amount up to 5, else the
// amount less the defence but at least 5. An amount below 0 counts as 0.
constexpr int damage(int amount, int defence) {
    if (amount < 0) amount = 0;
    if (amount <= 5) return amount;
    const long long d = static_cast<long long>(amount) - defence;
    return d < 5 ? 5 : d > INT_MAX ? INT_MAX : static_cast<int>(d);
}

// ---- levels -----------------------------------------------------------------------------

// The experience needed at that level: ((level + 15) x level - 6) x 10, held to the int range
// (100, 280, 480, 700, 940 for levels 1 to 5).
constexpr int nextLevelExp(int level) {
    // Beyond this size the product passes the int range in either direction.
    if (level > 20000 || level < -20000) return INT_MAX;
    const long long v = ((static_cast<long long>(level) + 15) * level - 6) * 10;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// ---- facing and steps -------------------------------------------------------------------

// The bounds between straight and diagonal directions, 15 and 75 degrees with pi as 3.1415926.
inline constexpr double kStraightBound = 3.1415926 / 12;
inline constexpr double kDiagonalBound = 5 * 3.1415926 / 12;

// The direction (1 up, clockwise to 8 up-left; screen y grows downward) from (x, y) toward
// (tx, ty): straight within 15 degrees of an axis, diagonal between, straight up or down
// beyond 75. A point exactly at 75 degrees, or the role's own point, keeps `current`.
int faceDirection(double x, double y, double tx, double ty, int current);

// Pixels per frame: walking 3, running 6.
inline constexpr int kWalkStep = 3;
inline constexpr int kRunStep = 6;

// Arrived: the destination lies within `step` pixels on both axes.
bool hasArrived(int x, int y, int destX, int destY, int step);
// One step of `step` pixels from (x, y) toward the destination, truncated; a way shorter than
// 0.1 pixels leaves the point.
plat::Point stepToward(int x, int y, int destX, int destY, int step);
// The point the game tests before a walking or running role moves: 6 pixels toward the
// destination and 32 lower, near the feet; (x, y + 32) on the destination itself.
plat::Point nextStepPoint(int x, int y, int destX, int destY);

// The camera origin of a view of 640x480 centred on the player, held inside the 3200x1600
// layers.
plat::Point viewOrigin(int x, int y);

// Where a chasing NPC that is blocked walks instead: 100 pixels to the left of its heading.
// False for a direction outside 1..8.
bool detour(int direction, int x, int y, plat::Point& out);

// A random walk target in the 1400 x 1400 box from (x - 200, y - 1199) to (x + 1199, y + 200),
// from two draws of the C library's generator taken in the order r1, r2.
plat::Point randomPoint(int x, int y, int r1, int r2);

// The running player's MP cost: the shared walk counter after its raise; 1 MP at every
// multiple of 40, after which the counter stands at 40.
inline constexpr int kRunCostSteps = 40;
constexpr bool paysRunCost(int walkCount) { return walkCount % kRunCostSteps == 0; }

}  // namespace rolerules
