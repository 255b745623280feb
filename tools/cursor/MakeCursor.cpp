// make_cursor <file>: draws the demo game's pointer, a gilded arrow with a ruby set in it, and
// writes it as an animated cursor. A glint runs along its edge now and then and the ruby
// twinkles after it; the rest of the time the arrow rests.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "CursorWriter.h"

namespace {

constexpr int kSide = 32;
constexpr int kSamples = 4;  // per axis, for smooth edges

struct Vec {
    double x = 0, y = 0;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double length(Vec a) { return std::sqrt(dot(a, a)); }

// Premultiplied colour, components 0..1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};
Rgba opaque(double r, double g, double b) { return {r, g, b, 1}; }
Rgba over(Rgba top, Rgba bottom) {
    double k = 1 - top.a;
    return {top.r + bottom.r * k, top.g + bottom.g * k, top.b + bottom.b * k, top.a + bottom.a * k};
}
Rgba mix(Rgba a, Rgba b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Rgba hex(unsigned rgb) {
    return opaque(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// The arrow, its tip on the hotspot pixel, listed clockwise on screen.
const std::array<Vec, 7> kArrow = {{{0.6, 0.5}, {18.6, 17.9}, {11.0, 17.9}, {14.9, 26.6}, {11.0, 28.3},
                                    {7.0, 19.4}, {0.6, 25.0}}};
const Vec kGem{5.6, 14.2};
constexpr double kGemRadius = 2.3;
const Vec kLight = Vec{-1, -1.3} * (1 / length(Vec{-1, -1.3}));  // light from the upper left

struct EdgeHit {
    double distance = 1e9;  // to the nearest edge
    Vec outward;            // that edge's outward normal
    bool inside = false;
};

EdgeHit probe(Vec p, Vec shift = {}) {
    EdgeHit hit;
    bool inside = false;
    for (std::size_t i = 0; i < kArrow.size(); ++i) {
        Vec a = kArrow[i] + shift, b = kArrow[(i + 1) % kArrow.size()] + shift;
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        Vec ab = b - a;
        double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
        double d = length(p - (a + ab * t));
        if (d < hit.distance) {
            hit.distance = d;
            // Clockwise on screen (y down): the outward side is to the left of a->b.
            hit.outward = Vec{ab.y, -ab.x} * (1 / length(ab));
        }
    }
    hit.inside = inside;
    return hit;
}

// The gilded body at one sample point: a dark rim, a bevel lit from the upper left, and a
// gold face shaded along the arrow.
Rgba body(Vec p, const EdgeHit& hit) {
    const Rgba rim = hex(0x3A2106);
    const Rgba light = hex(0xFFF1B8), gold = hex(0xE0A828), deep = hex(0x8C5A0E);
    if (hit.distance < 1.05) return rim;
    if (hit.distance < 2.4) {
        double facing = -dot(hit.outward, kLight);  // 1 where the edge faces the light
        return facing > 0 ? mix(gold, light, facing) : mix(gold, deep, -facing * 0.9);
    }
    double along = (p.x + p.y) / 40.0;
    return along < 0.5 ? mix(light, gold, along * 2) : mix(gold, deep, (along - 0.5) * 1.6);
}

Rgba gem(Vec p) {
    Vec d = p - kGem;
    double r = length(d);
    if (r > kGemRadius) return {};
    if (r > kGemRadius - 0.7) return hex(0x4A0A0E);  // its gold-dark setting
    double shade = std::clamp(0.5 - dot(d * (1 / kGemRadius), kLight) * 0.6, 0.0, 1.0);
    Rgba c = mix(hex(0xFF5A5A), hex(0x7A0010), shade);
    if (length(d - Vec{-0.6, -0.7}) < 0.55) c = hex(0xFFE0E0);  // the spark of light on it
    return c;
}

Rgba sample(Vec p) {
    Rgba out;
    // A soft shadow below and to the right.
    EdgeHit shadow = probe(p, Vec{1.3, 1.6});
    if (shadow.inside) out = Rgba{0, 0, 0, 0.38 * std::clamp(shadow.distance / 1.2, 0.35, 1.0)};
    EdgeHit hit = probe(p);
    if (hit.inside) {
        out = over(body(p, hit), out);
        Rgba g = gem(p);
        if (g.a > 0) out = over(g, out);
    }
    return out;
}

// A four-pointed sparkle: the light it adds at p (0..1).
double sparkle(Vec p, Vec centre, double size) {
    if (size <= 0) return 0;
    Vec d = p - centre;
    double ax = std::abs(d.x), ay = std::abs(d.y);
    double rays = std::max(std::max(0.0, 1 - ax / size) * std::max(0.0, 1 - ay / 0.7),
                           std::max(0.0, 1 - ay / size) * std::max(0.0, 1 - ax / 0.7));
    double core = std::exp(-dot(d, d) / (2 * 0.9 * 0.9));
    return std::clamp(std::max(rays, core), 0.0, 1.0);
}

struct Glint {
    Vec at;
    double size = 0;
};

tools::CursorImage drawFrame(const Glint& glint) {
    tools::CursorImage image;
    image.width = kSide;
    image.height = kSide;
    image.hotX = 1;
    image.hotY = 1;
    image.argb.resize(kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            Rgba sum;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    Rgba s = sample(Vec{x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples});
                    sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b, sum.a + s.a};
                }
            double n = kSamples * kSamples;
            Rgba c{sum.r / n, sum.g / n, sum.b / n, sum.a / n};
            double shine = sparkle(Vec{x + 0.5, y + 0.5}, glint.at, glint.size);
            if (shine > 0) c = over(Rgba{shine, shine, shine * 0.85, shine}, c);
            double a = std::clamp(c.a, 0.0, 1.0);
            auto channel = [a](double v) {
                return a > 0 ? static_cast<unsigned>(std::lround(std::clamp(v / a, 0.0, 1.0) * 255)) : 0u;
            };
            unsigned alpha = static_cast<unsigned>(std::lround(a * 255));
            image.argb[static_cast<std::size_t>(y * kSide + x)] =
                alpha == 0 ? 0u : (alpha << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cursor <file.ani>\n");
        return 2;
    }
    std::vector<tools::CursorImage> frames;
    std::vector<std::uint32_t> rates;
    // At rest for a second and a half.
    frames.push_back(drawFrame(Glint{}));
    rates.push_back(90);
    // The glint runs down the upper edge from the tip to the wing, swelling and fading.
    constexpr int kRun = 6;
    const Vec from = kArrow[0] + Vec{0.8, 1.6}, to = kArrow[1] + Vec{-2.2, -0.6};
    for (int i = 0; i < kRun; ++i) {
        double t = (i + 0.5) / kRun;
        frames.push_back(drawFrame(Glint{from + (to - from) * t, 2.0 + 3.0 * std::sin(3.14159265 * t)}));
        rates.push_back(4);
    }
    // Then the ruby twinkles.
    frames.push_back(drawFrame(Glint{kGem + Vec{-0.6, -0.7}, 3.0}));
    rates.push_back(8);

    if (!tools::writeAniFile(argv[1], frames, 6, rates)) {
        std::fprintf(stderr, "make_cursor: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
