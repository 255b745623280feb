// The rune stone of Kestrune, relit: a grey standing stone on its shadow with a glowing rune of
// a staff and two branches, the sign the launcher's icon bears too. Drawn with 4x4 samples per
// pixel from a few shapes, so that its edges are smooth at any size the desktop shows it.
#include "GameIcon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kSize = 64;
constexpr int kSamples = 4;

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

// src over dst, both premultiplied.
void Over(Rgba& dst, double r, double g, double b, double a) {
    dst.r = r * a + dst.r * (1 - a);
    dst.g = g * a + dst.g * (1 - a);
    dst.b = b * a + dst.b * (1 - a);
    dst.a = a + dst.a * (1 - a);
}

// The stone: a slab that widens toward the ground, its top rounded.
double HalfWidth(double y) { return 11.0 + (y - 18.0) * 0.14; }
bool InStone(double x, double y) {
    if (y > 57.0) return false;
    if (y >= 18.0) return std::fabs(x - 32.0) <= HalfWidth(y);
    const double dx = (x - 32.0) / 11.0, dy = (y - 18.0) / 12.0;
    return dx * dx + dy * dy <= 1.0;
}

// The distance from a point to a segment.
double ToSegment(double x, double y, double x0, double y0, double x1, double y1) {
    const double vx = x1 - x0, vy = y1 - y0;
    const double t = std::clamp(((x - x0) * vx + (y - y0) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    const double dx = x - (x0 + t * vx), dy = y - (y0 + t * vy);
    return std::sqrt(dx * dx + dy * dy);
}

// The rune cut into the face: a staff and two branches to its right.
double ToRune(double x, double y) {
    return std::min({ToSegment(x, y, 28, 22, 28, 48), ToSegment(x, y, 28, 34, 37, 25),
                     ToSegment(x, y, 28, 34, 37, 43)});
}

// A grain for the stone's face: a fixed value in [0, 1) per cell of two units.
double Grain(double x, double y) {
    std::uint32_t h = static_cast<std::uint32_t>(static_cast<int>(x / 2.0)) * 73856093u ^
                      static_cast<std::uint32_t>(static_cast<int>(y / 2.0)) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<double>(h & 0xFFFF) / 65536.0;
}

Rgba Sample(double x, double y) {
    Rgba c;
    // The shadow on the ground.
    const double sx = (x - 32.0) / 22.0, sy = (y - 57.5) / 4.5;
    if (sx * sx + sy * sy <= 1.0) Over(c, 0.0, 0.0, 0.0, 0.45);
    if (InStone(x, y)) {
        // Lit from the upper left: lighter at the top and toward the left edge; a dark rim.
        const bool rim = !InStone(x - 2, y) || !InStone(x + 2, y) || !InStone(x, y - 2) || !InStone(x, y + 2);
        if (rim) {
            Over(c, 0.07, 0.09, 0.11, 1.0);
        } else {
            const double down = std::clamp((y - 8.0) / 50.0, 0.0, 1.0);
            const double left = std::clamp((32.0 - x) / 16.0, -1.0, 1.0);
            // A bevel of light along the left edge, and the grain of the stone.
            const bool bevel = !InStone(x - 5, y) && InStone(x + 5, y);
            const double light = (1.0 - 0.45 * down + 0.12 * left + (bevel ? 0.18 : 0.0)) * (0.93 + 0.12 * Grain(x, y));
            Over(c, 0.40 * light, 0.46 * light, 0.52 * light, 1.0);
            // Moss where the stone meets the ground.
            const double mx = (x - 24.0) / 9.0, my = (y - 56.0) / 5.0;
            if (mx * mx + my * my <= 1.0 && Grain(x + 1, y) > 0.35) Over(c, 0.30, 0.42, 0.20, 0.85);
        }
    }
    // The rune's light: a halo, then the stroke itself.
    const double d = ToRune(x, y);
    if (d < 7.0) {
        const double fall = 1.0 - d / 7.0;
        Over(c, 0.47, 0.86, 1.0, 0.55 * fall * fall);
    }
    if (d <= 2.1) Over(c, 0.70, 0.95, 1.0, 1.0);
    return c;
}

plat::Icon Draw() {
    plat::Icon icon;
    icon.width = kSize;
    icon.height = kSize;
    icon.argb.resize(static_cast<std::size_t>(kSize) * kSize);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            Rgba sum;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba s = Sample(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples);
                    sum.r += s.r;
                    sum.g += s.g;
                    sum.b += s.b;
                    sum.a += s.a;
                }
            constexpr double n = kSamples * kSamples;
            const double a = sum.a / n;
            auto channel = [a](double premultiplied) {
                const double v = a > 0 ? premultiplied / a : 0.0;
                return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
            };
            const std::uint32_t alpha = static_cast<std::uint32_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255.0));
            icon.argb[static_cast<std::size_t>(py) * kSize + static_cast<std::size_t>(px)] =
                alpha == 0 ? 0u
                           : (alpha << 24) | (channel(sum.r / n) << 16) | (channel(sum.g / n) << 8) | channel(sum.b / n);
        }
    return icon;
}

}  // namespace

const plat::Icon& GameIcon() {
    static const plat::Icon icon = Draw();
    return icon;
}
