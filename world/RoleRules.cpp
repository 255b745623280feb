/*
 * Carries out the role rules that need the math library: facing, arrival, one step, the step point
 * tested for collisions, the camera origin, detours and random targets. Each is a pure function of
 * its arguments, and results pass through truncSat or addSat so they stay in the int range.
 */
#include "RoleRules.h"

#include <cmath>
#include <cstdlib>

namespace rolerules {

int truncSat(double v) {
    // Casting NaN to int is undefined, so NaN counts as 0.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

int faceDirection(double x, double y, double tx, double ty, int current) {
    const double dx = tx - x, dy = ty - y;
    // The angle to the horizontal axis; straight up or down when dx is 0. The role's own
    // point has no direction at all.
    double a;
    if (dx == 0.0) {
        if (dy == 0.0) return current;
        a = 3.1415926 / 2;
    } else {
        a = std::fabs(std::atan(dy / dx));
    }
    // From (0, 0) toward (10, -1): a = atan(0.1), about 0.0997, which is within the 15 degree
    // bound, and tx > x gives 3.
    if (a <= kStraightBound) return tx > x ? 3 : 7;
    if (a < kDiagonalBound) {
        if (tx > x) return ty < y ? 2 : 4;
        return ty > y ? 6 : 8;
    }
    if (a > kDiagonalBound) return ty < y ? 1 : 5;
    return current;
}

bool hasArrived(int x, int y, int destX, int destY, int step) {
    return std::llabs(static_cast<long long>(destX) - x) <= step &&
           std::llabs(static_cast<long long>(destY) - y) <= step;
}

plat::Point stepToward(int x, int y, int destX, int destY, int step) {
    const double dx = static_cast<double>(destX) - x, dy = static_cast<double>(destY) - y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // From (0, 0) toward (30, 40) with step 3: d is 50, so the new point is (1.8, 2.4), truncated
    // to (1, 2).
    if (d < 0.1) return {x, y};
    return {truncSat(x + dx * step / d), truncSat(y + dy * step / d)};
}

plat::Point nextStepPoint(int x, int y, int destX, int destY) {
    const double dx = static_cast<double>(destX) - x, dy = static_cast<double>(destY) - y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // On the destination there is no heading: the point under the feet.
    if (d == 0.0) return {x, addSat(y, 32)};
    // From (0, 0) toward (3, 4): d is 5, giving (3.6, 4.8 + 32), truncated to (3, 36).
    return {truncSat(x + 6 * dx / d), truncSat(y + 6 * dy / d + 32)};
}

plat::Point viewOrigin(int x, int y) {
    int ox = addSat(x, -320), oy = addSat(y, -240);
    if (ox < 0) ox = 0;
    if (oy < 0) oy = 0;
    // Past 2560 the 640-wide view would reach beyond the 3200-pixel layer; x = 3100 gives 2780,
    // held to 2560.
    if (ox > 3200 - 640) ox = 3200 - 640;
    if (oy > 1600 - 480) oy = 1600 - 480;
    return {ox, oy};
}

bool detour(int direction, int x, int y, plat::Point& out) {
    // Indexed by direction - 1, so direction 1 (up) shifts by (-100, 0).
    static constexpr int kLeftOf[8][2] = {{-100, 0}, {-100, -100}, {0, -100}, {100, -100},
                                          {100, 0},  {100, 100},   {0, 100},  {-100, 100}};
    if (direction < 1 || direction > 8) return false;
    out = {addSat(x, kLeftOf[direction - 1][0]), addSat(y, kLeftOf[direction - 1][1])};
    return true;
}

plat::Point randomPoint(int x, int y, int r1, int r2) {
    // With r1 = 1500 and r2 = 300, the offsets are 300 - 200 and 200 - 100, giving (x + 100, y +
    // 100).
    return {addSat(x, static_cast<long long>(r2 % 1400) - 200), addSat(y, 200 - static_cast<long long>(r1 % 1400))};
}

}  // namespace rolerules
