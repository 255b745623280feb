// The ground tiles of the tiles package: 64x32 diamonds, keyed outside, one folder per tile type
// (tools/mapwriter/Terrain.h names them and says which picture shows what). Every terrain is
// a painted surface over the cell torus: its colours and relief repeat once per cell, so that
// a tile meets any tile of its terrain without a seam; the plain variants add their own details
// away from the edges. Edge pictures let the neighbouring grass or forest floor grow in along
// the cell's foreign sides and corners, by the exact distance to those cells, so that edge
// tiles meet each other and the plain tiles of both terrains seamlessly too.
// Each tile is painted at twice its size, lit from the upper left through its height field,
// and reduced.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Ground.h"
#include "Paint.h"
#include "Recipes.h"
#include "Terrain.h"
#include "TileNames.h"

namespace tools::art {

namespace {

using namespace ground;
namespace tr = tools::terrain;

constexpr int kScale = 2;
constexpr int kW = 64 * kScale, kH = 32 * kScale;
constexpr int kMargin = 1;  // extra painted pixels around the picture for the slopes

// What a material gives at a point: its colour before the light, and its height (cell units).
struct Surf {
    Col albedo;
    double h = 0;
    double wet = 0;  // 1 for water: glints where the ripples face the light
};

Col lerp3(const Col& dark, const Col& mid, const Col& light, double t) {
    return t < 0.5 ? mix(dark, mid, t * 2) : mix(mid, light, t * 2 - 1);
}

// How far into the cell's interior a point lies (0 at the edges).
double edgeDist(double a, double b) { return std::min(std::min(a, 1 - a), std::min(b, 1 - b)); }

// --- Materials --------------------------------------------------------------------------

// Blades of grass: short strokes standing up from g x g scattered feet per cell, leaning a
// little, dark at the foot and sunlit at the tip; the frontmost stroke over a point shows.
// Returns the blade's light (0 foot .. 1 tip), or -1 where no blade stands.
double blades(double a, double b, int g, std::uint32_t seed, std::uint32_t& which) {
    const double px = tileX(a, b) * kScale, py = tileY(a, b) * kScale;
    const int ia = static_cast<int>(std::floor(a * g)), ib = static_cast<int>(std::floor(b * g));
    double best = -1, bestFoot = -1e9;
    // Strokes rise up the screen, toward smaller a and b: look at feet below and beside.
    for (int dj = -1; dj <= 3; ++dj)
        for (int di = -1; di <= 3; ++di) {
            const int i = ia + di, j = ib + dj;
            const int wi = wrap(i, g), wj = wrap(j, g);
            const std::uint32_t h = hash(wi, wj, seed);
            const double fa = (i + (h & 0xFF) / 255.0) / g, fb = (j + (h >> 8 & 0xFF) / 255.0) / g;
            const double fx = tileX(fa, fb) * kScale, fy = tileY(fa, fb) * kScale;
            const double len = (5.0 + 6.0 * ((h >> 16 & 0xFF) / 255.0)) * kScale / 2;
            const double lean = ((h >> 24) / 255.0 - 0.5) * 0.9;
            const double t = (fy - py) / len;
            if (t < 0 || t > 1 || fy < bestFoot) continue;
            const double bx = fx + lean * len * t;
            const double w = (0.9 * (1 - t) + 0.35) * kScale / 2;
            if (std::abs(px - bx) < w) {
                best = t;
                bestFoot = fy;
                which = h;
            }
        }
    return best;
}

Surf grass(double a, double b, std::uint32_t seed) {
    // Fine grain only: what repeats in every cell must not show as a pattern.
    const double mott = screenNoise(a, b, 6, 4, seed + 1);
    const double fine = screenNoise(a, b, 18, 10, seed + 2);
    Col c = lerp3(rgb(46, 70, 28), rgb(78, 108, 40), rgb(110, 138, 52), smoothstep(0.1, 0.9, 0.5 * mott + 0.5 * fine));
    double h = 0.015 * fine;
    std::uint32_t which = 0;
    const double t = blades(a, b, 11, seed + 3, which);
    if (t >= 0) {
        const double tone = (which & 0xFFF) / 4095.0;
        const Col foot = mix(rgb(54, 80, 30), rgb(76, 104, 38), tone);
        const Col tip = mix(rgb(132, 158, 60), rgb(176, 184, 88), tone);
        c = mix(foot, tip, t);
        h += 0.03 * t;
    }
    return {c, h};
}

Surf forestFloor(double a, double b, std::uint32_t seed) {
    const double mott = screenNoise(a, b, 7, 5, seed + 1);
    const double fine = screenNoise(a, b, 20, 12, seed + 2);
    Col c = lerp3(rgb(42, 38, 24), rgb(68, 60, 36), rgb(92, 82, 50), smoothstep(0.15, 0.85, 0.5 * mott + 0.5 * fine));
    double h = 0.03 * fine;
    // Fallen leaves: one on most of 8 x 8 places per cell, each a small lit oval.
    const Cells v = voronoi(a, b, 8, 0.9, seed + 4);
    if ((v.id & 0xFF) < 190) {
        const double ang = (v.id >> 8 & 0xFF) / 255.0 * M_PI;
        const double ca = std::cos(ang), sa = std::sin(ang);
        const double du = (a - v.cx) * ca + (b - v.cy) * sa, dv = -(a - v.cx) * sa + (b - v.cy) * ca;
        const double r = std::hypot(du / 0.05, dv / 0.026);
        if (r < 1) {
            static const Col leaves[] = {rgb(164, 110, 44), rgb(136, 70, 34), rgb(112, 82, 44), rgb(150, 128, 60),
                                         rgb(96, 58, 30)};
            Col leaf = leaves[(v.id >> 16) % 5];
            leaf = scale(leaf, 0.9 + 0.2 * ((v.id >> 24) / 255.0));
            c = mix(c, leaf, smoothstep(1.0, 0.75, r));
            h += 0.02 * std::sqrt(std::max(0.0, 1 - r * r));
        }
    }
    return {c, h};
}

Surf dirt(double a, double b, std::uint32_t seed) {
    const double mott = cellFbm(a, b, 3, 3, seed + 1);
    const double fine = cellFbm(a, b, 12, 2, seed + 2);
    const double grit = hashUnit(wrap(static_cast<int>(std::floor(a * 96)), 96), wrap(static_cast<int>(std::floor(b * 96)), 96),
                                 seed + 5);
    Col c = lerp3(rgb(120, 88, 54), rgb(152, 114, 70), rgb(180, 142, 92), smoothstep(0.2, 0.85, 0.45 * mott + 0.55 * fine));
    c = scale(c, 0.94 + 0.12 * grit);
    double h = 0.03 * fine + 0.015 * mott;
    // Pebbles: a few small domes, greyer than the earth.
    const Cells v = voronoi(a, b, 6, 0.9, seed + 3);
    const double r = 0.022 + 0.03 * ((v.id & 0xFF) / 255.0);
    if ((v.id >> 8 & 0xFF) < 70 && v.f1 < r) {
        const double k = v.f1 / r;
        const Col stone = mix(rgb(156, 140, 116), rgb(116, 104, 88), (v.id >> 16 & 0xFF) / 255.0);
        c = mix(c, stone, smoothstep(1.0, 0.75, k));
        h += 0.035 * std::sqrt(1 - k * k);
    }
    return {c, h};
}

// Rectangular flagstones in four courses per cell, each course offset by half a stone.
Surf squareStones(double a, double b, std::uint32_t seed) {
    const int rows = 4;
    const double rb = b * rows;
    const int row = static_cast<int>(std::floor(rb));
    const double off = (wrap(row, 2) ? 0.25 : 0.0);
    const double ra = (a + off) * 2;
    const int col = static_cast<int>(std::floor(ra));
    const double fa = ra - col, fb = rb - row;
    const std::uint32_t id = hash(wrap(col, 2), wrap(row, rows), seed);
    const double tone = (id & 0xFF) / 255.0;
    const double grain = cellFbm(a, b, 12, 2, seed + 2);
    Col c = mix(rgb(128, 118, 102), rgb(186, 172, 146), 0.2 + 0.55 * tone + 0.25 * grain);
    // Distance to the stone's joints in cell units, for the bevel and the grout.
    const double ja = std::min(fa, 1 - fa) / 2, jb = std::min(fb, 1 - fb) / rows;
    const double edge = std::min(ja, jb);
    const double joint = 0.012;
    double h = 0.04 * smoothstep(0.0, 0.06, edge) + 0.01 * grain;
    const double crack = std::abs(cellFbm(a, b, 5, 2, seed + 3) - 0.5);
    if ((id >> 8 & 0xFF) < 60 && crack < 0.018) {
        c = scale(c, 0.74);
        h -= 0.008;
    }
    const double gap = smoothstep(joint, joint * 0.3, edge);
    c = mix(c, rgb(86, 78, 64), gap);
    return {c, h - 0.02 * gap};
}

// Flagstones on a jittered grid of g x g per cell, grouted; older ones cracked.
Surf flagstones(double a, double b, std::uint32_t seed, int g, const Col& light, const Col& dark, const Col& grout,
                double mossy) {
    const Cells v = voronoi(a, b, g, 0.9, seed + 1);
    const double edge = v.f2 - v.f1;
    const double tone = (v.id & 0xFF) / 255.0;
    const double grain = cellFbm(a, b, 12, 2, seed + 2);
    Col c = mix(dark, light, 0.25 + 0.5 * tone + 0.25 * grain);
    // A stone is a low dome, bevelled toward its joints.
    const double joint = 0.05 / g * 3;
    double h = 0.05 * smoothstep(0.0, joint * 2.2, edge) + 0.01 * grain;
    const double crack = std::abs(cellFbm(a, b, 6, 2, seed + 3) - 0.5);
    if ((v.id >> 8 & 0xFF) < 90 && crack < 0.02) {
        c = scale(c, 0.72);
        h -= 0.01;
    }
    const double moss = mossy * smoothstep(0.55, 0.75, cellFbm(a, b, 4, 2, seed + 4));
    c = mix(c, rgb(84, 104, 48), 0.6 * moss);
    const double gap = smoothstep(joint, joint * 0.4, edge);
    c = mix(c, mix(grout, rgb(70, 92, 40), mossy * 0.7), gap);
    return {c, h - 0.03 * gap};
}

Surf paving(double a, double b, std::uint32_t seed) { return squareStones(a, b, seed); }

// Old irregular flagstones, grass in their joints, now and then one missing.
Surf ruin(double a, double b, std::uint32_t seed) {
    Surf s = flagstones(a, b, seed, 3, rgb(160, 156, 144), rgb(106, 104, 98), rgb(62, 70, 44), 0.8);
    const Cells v = voronoi(a, b, 3, 0.9, seed + 1);
    if ((v.id >> 20 & 0xFF) < 36) {
        Surf g = grass(a, b, 100);
        g.albedo = mix(g.albedo, rgb(92, 76, 50), 0.35);
        return g;
    }
    s.albedo = mix(s.albedo, rgb(120, 112, 96), 0.2);
    return s;
}

// Water of a given depth (0 at the bank, 1 deep): ripples across the screen, brighter and
// browner in the shallows.
Surf water(double a, double b, std::uint32_t seed, double depth, const Col& deep, const Col& mid, const Col& shallow,
           int flow) {
    // Ripples: long across the screen, a few pixels apart down it (finer would alias at the
    // picture's pixels). A flowing stream's ripples lean with the current: sheared by whole
    // cells, so that they still repeat once per cell.
    const int rows = flow ? 4 : 6;
    const double r1 = screenNoise(a + flow * b, b, 5, rows, seed + 1);
    const double r2 = screenNoise(a, b + flow * a, 9, rows + 2, seed + 2);
    const double mott = cellFbm(a, b, 2, 3, seed + 3);
    Col c = depth < 0.5 ? mix(shallow, mid, depth * 2) : mix(mid, deep, depth * 2 - 1);
    c = scale(c, 0.92 + 0.16 * mott);
    return {c, 0.035 * r1 + 0.02 * r2, 1.0};
}

Surf pond(double a, double b, std::uint32_t seed, double depth) {
    return water(a, b, seed, depth, rgb(26, 58, 84), rgb(44, 92, 112), rgb(104, 130, 110), 0);
}
Surf stream(double a, double b, std::uint32_t seed, double depth) {
    return water(a, b, seed, depth, rgb(30, 62, 78), rgb(52, 98, 110), rgb(110, 124, 96), 1.0);
}

// --- Edges ------------------------------------------------------------------------------

// A gentle swell of a foreign side's edge, zero at the cell's corners so that edges of
// neighbouring cells meet.
double bulge(double t, double amount) { return amount * std::sin(M_PI * t); }

// The distance from a point of the cell to the nearest foreign neighbour cell of the mask
// (sides and corners), each side's edge bent by its own swell.
// A smooth minimum: rounds the corner where two foreign sides meet.
double smin(double x, double y, double k) {
    const double h = std::max(k - std::abs(x - y), 0.0) / k;
    return std::min(x, y) - h * h * k / 4;
}

// The distance from a point of the cell to the nearest foreign neighbour cell of the mask
// (sides and corners), each side's edge bent by its own swell, and rounded where two foreign
// sides meet. The rounding stays within 0.1 of the plain distance and only where both sides
// are near, so that it never reaches a neighbour's edge short of full depth.
double foreignDistance(unsigned mask, double a, double b, const double swell[4]) {
    const double none = 9;
    const double side[4] = {
        (mask & tr::kSideXm) ? a - bulge(b, swell[0]) : none,
        (mask & tr::kSideYm) ? b - bulge(a, swell[1]) : none,
        (mask & tr::kSideXp) ? 1 - a - bulge(b, swell[2]) : none,
        (mask & tr::kSideYp) ? 1 - b - bulge(a, swell[3]) : none,
    };
    double d = std::min(std::min(side[0], side[1]), std::min(side[2], side[3]));
    for (int i = 0; i < 4; ++i)
        if (side[i] < none && side[(i + 1) % 4] < none) d = std::min(d, smin(side[i], side[(i + 1) % 4], 0.4));
    if (mask & tr::kCornerTop) d = std::min(d, std::hypot(a, b));
    if (mask & tr::kCornerRight) d = std::min(d, std::hypot(1 - a, b));
    if (mask & tr::kCornerBottom) d = std::min(d, std::hypot(1 - a, 1 - b));
    if (mask & tr::kCornerLeft) d = std::min(d, std::hypot(a, 1 - b));
    return d;
}

// --- Details of the plain variants (inside the cell, clear of its edges) -----------------

struct Detail {
    enum Kind { Tuft, Flower, Pebble, Leaf, Moss, Crack, Lily, Rock, Twig } kind;
    double a, b;  // centre
    double size;  // in tile pixels (of the painting)
    double angle;
    Col colour;
};

std::vector<Detail> details(const tr::Terrain& t, int variant) {
    std::vector<Detail> out;
    const std::uint32_t seed = 7000u + static_cast<std::uint32_t>(t.type) * 131u + static_cast<std::uint32_t>(variant) * 17u;
    auto rnd = [&, n = 0u]() mutable { return hashUnit(static_cast<int>(n++), variant, seed); };
    auto place = [&](Detail::Kind kind, int count, double sizeLo, double sizeHi, const std::vector<Col>& colours) {
        for (int i = 0; i < count; ++i) {
            Detail d{kind, 0.3 + 0.4 * rnd(), 0.3 + 0.4 * rnd(), sizeLo + (sizeHi - sizeLo) * rnd(), rnd() * M_PI,
                     colours[static_cast<std::size_t>(rnd() * colours.size()) % colours.size()]};
            out.push_back(d);
        }
    };
    switch (t.letter) {
    case 'g':
        place(Detail::Tuft, 2 + variant % 3, 6, 9, {rgb(120, 150, 56)});
        if (variant == 1) place(Detail::Flower, 3, 2.2, 3.0, {rgb(236, 226, 190), rgb(232, 196, 70)});
        if (variant == 5) place(Detail::Flower, 2, 2.2, 3.0, {rgb(196, 120, 170), rgb(236, 226, 190)});
        if (variant == 6) place(Detail::Pebble, 2, 3, 4.5, {rgb(150, 142, 124)});
        break;
    case 'f':
        if (variant % 2 == 0) place(Detail::Leaf, 1 + variant % 3, 2.5, 3.5, {rgb(150, 96, 40), rgb(128, 104, 50), rgb(108, 56, 30)});
        if (variant == 3) place(Detail::Twig, 1, 12, 16, {rgb(70, 52, 32)});
        if (variant == 1 || variant == 5) place(Detail::Moss, 1 + variant / 4, 5, 8, {rgb(66, 88, 36)});
        if (variant == 7) place(Detail::Pebble, 2, 2.5, 3.5, {rgb(112, 108, 96)});
        break;
    case 'd':
    case 't':
        place(Detail::Pebble, 2 + variant % 3, 2.5, 4.5, {rgb(150, 136, 112), rgb(128, 118, 100)});
        break;
    case 'p':
        if (variant % 2 == 1) place(Detail::Crack, 1, 12, 18, {rgb(80, 74, 64)});
        if (variant >= 4) place(Detail::Moss, 1, 5, 7, {rgb(90, 110, 50)});
        break;
    case 'r':
        place(Detail::Crack, 1 + variant % 2, 14, 22, {rgb(60, 60, 54)});
        place(Detail::Moss, 1 + variant % 3, 6, 10, {rgb(80, 104, 44)});
        if (variant % 3 == 2) place(Detail::Tuft, 2, 6, 8, {rgb(110, 140, 54)});
        break;
    case 'w':
        if (variant >= 2) place(Detail::Lily, variant == 2 ? 1 : 2, 6, 8, {rgb(70, 120, 50)});
        break;
    case 's':
        if (variant == 3) place(Detail::Rock, 1, 5, 6, {rgb(104, 102, 92)});
        break;
    default:
        break;
    }
    return out;
}

// A detail's effect at a painting pixel (px, py): it may replace the colour and raise the
// surface. Returns false where the detail does not reach.
bool applyDetail(const Detail& d, double px, double py, Surf& s) {
    const double cx = tileX(d.a, d.b) * kScale, cy = tileY(d.a, d.b) * kScale;
    const double sz = d.size * kScale;
    const double dx = px - cx, dy = py - cy;
    switch (d.kind) {
    case Detail::Tuft: {
        // Five blades fanning up from a foot, lit on their left.
        if (dy > 1.5 || dy < -sz * 1.1 || std::abs(dx) > sz) return false;
        for (int i = 0; i < 5; ++i) {
            const double lean = (i - 2) * 0.22 + 0.1 * std::sin(d.angle + i);
            const double len = sz * (0.75 + 0.25 * std::cos(i * 1.7 + d.angle));
            const double t = std::clamp(-dy / len, 0.0, 1.0);
            const double bx = lean * len * t;
            const double w = 1.3 * (1 - t) + 0.3;
            if (-dy <= len && std::abs(dx - bx) < w) {
                s.albedo = mix(scale(d.colour, 0.6), mix(d.colour, rgb(196, 200, 110), 0.5), t);
                if (dx - bx < 0) s.albedo = scale(s.albedo, 1.12);
                s.h += 0.03 * t;
                return true;
            }
        }
        return false;
    }
    case Detail::Flower: {
        const double r = std::hypot(dx, dy * 1.4);
        if (r > sz) return false;
        s.albedo = r < sz * 0.35 ? rgb(226, 170, 40) : d.colour;
        if (dx + dy < -sz * 0.4) s.albedo = mix(s.albedo, rgb(255, 250, 230), 0.4);
        s.h += 0.02;
        return true;
    }
    case Detail::Pebble:
    case Detail::Rock: {
        const double wob = 1 + 0.18 * std::sin(std::atan2(dy, dx) * 3 + d.angle * 4);
        const double r = std::hypot(dx, dy * 1.6) / (sz * wob);
        if (r > 1) return false;
        s.albedo = mix(d.colour, scale(d.colour, 0.8), hashUnit(static_cast<int>(px), static_cast<int>(py), 5) * 0.4);
        s.h += (d.kind == Detail::Rock ? 0.05 : 0.035) * std::sqrt(1 - r * r);
        s.wet = 0;
        if (r > 0.8) s.albedo = scale(s.albedo, 0.6);
        return true;
    }
    case Detail::Leaf: {
        const double ca = std::cos(d.angle), sa = std::sin(d.angle);
        const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
        const double r = std::hypot(u / sz, v / (sz * 0.45));
        if (r > 1) return false;
        s.albedo = std::abs(v) < 0.5 ? scale(d.colour, 0.8) : d.colour;
        s.h += 0.02 * std::sqrt(1 - r * r);
        return true;
    }
    case Detail::Moss: {
        const double r = std::hypot(dx, dy * 1.7) / sz;
        const double n = fbm(px / 5.0, py / 5.0, 2, static_cast<std::uint32_t>(d.angle * 1000));
        if (r > 0.7 + 0.5 * n) return false;
        s.albedo = mix(s.albedo, mix(d.colour, rgb(100, 118, 52), n), 0.55);
        s.h += 0.01;
        return true;
    }
    case Detail::Crack: {
        // A jagged line across the stone, darker, its lower lip catching the light.
        const double ca = std::cos(d.angle), sa = std::sin(d.angle);
        const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
        if (std::abs(u) > sz) return false;
        const double wob = 2.2 * std::sin(u * 0.7 + d.angle * 5) + 1.2 * std::sin(u * 1.9);
        const double w = 1.1 * (1 - std::abs(u) / sz) + 0.3;
        if (std::abs(v - wob) > w) return false;
        s.albedo = mix(s.albedo, d.colour, 0.85);
        s.h -= 0.03;
        return true;
    }
    case Detail::Lily: {
        const double r = std::hypot(dx, dy * 1.8) / sz;
        if (r > 1) return false;
        const double ang = std::atan2(dy * 1.8, dx) - d.angle;
        if (std::cos(ang) > 0.93) return false;  // the pad's notch
        s.albedo = mix(d.colour, rgb(110, 150, 64), 0.5 * (1 - r));
        s.wet = 0;
        s.h = 0.02 * std::sqrt(1 - r * r) + 0.05;
        return true;
    }
    case Detail::Twig: {
        const double ca = std::cos(d.angle * 0.5 - 0.3), sa = std::sin(d.angle * 0.5 - 0.3);
        const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
        if (std::abs(u) > sz * 0.5 || std::abs(v - 0.08 * u) > 1.2) return false;
        s.albedo = v < 0 ? scale(d.colour, 1.25) : d.colour;
        s.h += 0.02;
        return true;
    }
    }
    return false;
}

// --- Painting a tile --------------------------------------------------------------------

// The surface of picture `pic` of terrain t at lattice point (a, b), painting pixel (px, py).
Surf surfaceAt(const tr::Terrain& t, const tr::TilePicture& pic, const std::vector<Detail>& extra, const double swell[4],
               double a, double b, double px, double py) {
    const std::uint32_t seed = 100u * static_cast<std::uint32_t>(t.type);
    // The plain variants vary their relief a little inside the cell.
    const double inner = pic.mask == 0 ? smoothstep(0.08, 0.3, edgeDist(a, b)) : 0.0;
    auto withVariant = [&](Surf s) {
        if (inner > 0) {
            const double n = fbm(a * 2.5 + 3.1 * pic.variant, b * 2.5, 3, 900u + seed + static_cast<std::uint32_t>(pic.variant));
            s.albedo = scale(s.albedo, 1.0 + inner * 0.22 * (n - 0.5));
            for (const Detail& d : extra) applyDetail(d, px, py, s);
        }
        return s;
    };
    // The distance to the foreign neighbours, roughened by noise that also repeats per cell.
    const double rough = cellFbm(a, b, 5, 2, seed + 77) - 0.5;
    const double d = pic.mask ? foreignDistance(pic.mask, a, b, swell) : 9.0;

    switch (t.letter) {
    case 'g':
        return withVariant(grass(a, b, 100));
    case 'f':
        return withVariant(forestFloor(a, b, 200));
    case 'd':
    case 't': {
        const bool forest = t.letter == 't';
        Surf s = forest ? dirt(a, b, 700) : dirt(a, b, 300);
        if (forest) s.albedo = mix(s.albedo, rgb(84, 66, 40), 0.45);
        s = withVariant(s);
        if (!pic.mask) return s;
        const double edge = d + 0.07 * rough;
        const double w = 0.17;
        // A soft dark rim where the verge overhangs the road.
        s.albedo = scale(s.albedo, 1.0 - 0.32 * std::exp(-std::max(0.0, edge - w) / 0.04));
        if (edge < w) {
            Surf g = forest ? forestFloor(a, b, 200) : grass(a, b, 100);
            const double k = smoothstep(w, w - 0.035, edge);
            g.albedo = mix(s.albedo, g.albedo, k);
            g.h = g.h * k + s.h * (1 - k) + 0.02 * k;
            return g;
        }
        return s;
    }
    case 'p':
    case 'r': {
        const bool old = t.letter == 'r';
        Surf s = withVariant(old ? ruin(a, b, 800) : paving(a, b, 400));
        if (!pic.mask) return s;
        const double edge = d + (old ? 0.14 : 0.05) * rough;
        const double w = old ? 0.2 : 0.13;
        if (edge < w) {
            Surf g = grass(a, b, 100);
            const double k = smoothstep(w, w - 0.04, edge);
            g.albedo = mix(s.albedo, g.albedo, k);
            g.h = g.h * k + s.h * (1 - k) + 0.02 * k;
            return g;
        }
        // Moss creeping over the stones nearest the verge.
        s.albedo = mix(s.albedo, rgb(88, 108, 48), 0.35 * std::exp(-(edge - w) / 0.06));
        return s;
    }
    case 'w':
    case 's': {
        const bool forest = t.letter == 's';
        const double edge = d + 0.08 * rough;
        const double bank = forest ? 0.13 : 0.15, mud = bank + 0.08;
        if (edge < bank) {
            Surf g = forest ? forestFloor(a, b, 200) : grass(a, b, 100);
            g.albedo = mix(g.albedo, rgb(70, 58, 36), 0.5 * smoothstep(bank - 0.05, bank, edge));
            return g;
        }
        if (edge < mud) {
            // The earth of the bank, a dark, wet strip sloping down to the water.
            const double k = (edge - bank) / (mud - bank);
            const double n = cellFbm(a, b, 10, 2, 610);
            Col c = mix(rgb(104, 82, 52), rgb(58, 46, 32), k);
            c = scale(c, 0.9 + 0.2 * n);
            return {c, 0.03 * (1 - k) + 0.02 * n};
        }
        const double depth = smoothstep(mud, 0.64, edge);
        Surf s = forest ? stream(a, b, 620, depth) : pond(a, b, 520, depth);
        return withVariant(s);
    }
    default:
        return {rgb(128, 128, 128), 0};
    }
}

Picture paintTile(const tr::Terrain& t, const tr::TilePicture& pic) {
    const std::vector<Detail> extra = pic.mask == 0 ? details(t, pic.variant) : std::vector<Detail>{};
    // Each foreign side swells its own way; the second one-side pictures the other way.
    double swell[4];
    for (int i = 0; i < 4; ++i) {
        const double u = hashUnit(static_cast<int>(pic.mask), i, 4242u + static_cast<std::uint32_t>(t.type));
        swell[i] = (pic.variant ? -1 : 1) * (0.02 + 0.05 * u);
    }
    const int pw = kW + 2 * kMargin, ph = kH + 2 * kMargin;
    std::vector<Surf> s(static_cast<std::size_t>(pw * ph));
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const double px = x - kMargin + 0.5, py = y - kMargin + 0.5;
            const Lat l = latticeOf(px / kScale, py / kScale);
            s[static_cast<std::size_t>(y * pw + x)] = surfaceAt(t, pic, extra, swell, l.a, l.b, px, py);
        }
    // Light: the slope from the height field's neighbours (in painting pixels), turned into
    // lattice slopes (a pixel across is 1/(64 k) of a cell in a and -1/(64 k) in b, a pixel down
    // 1/(32 k) in both).
    std::vector<Col> shaded(static_cast<std::size_t>(kW * kH));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            auto at = [&](int dx, int dy) -> const Surf& {
                return s[static_cast<std::size_t>((y + kMargin + dy) * pw + (x + kMargin + dx))];
            };
            const double hx = (at(1, 0).h - at(-1, 0).h) / 2, hy = (at(0, 1).h - at(0, -1).h) / 2;
            const double dha = 32.0 * kScale * hx + 16.0 * kScale * hy;
            const double dhb = -32.0 * kScale * hx + 16.0 * kScale * hy;
            const Surf& here = at(0, 0);
            const double l = ground::lit(dha, dhb);
            Col c = scale(here.albedo, 0.35 + 0.65 * l);
            if (here.wet > 0 && l > 1.18) c = mix(c, rgb(214, 230, 232), here.wet * std::min(1.0, (l - 1.18) * 4));
            shaded[static_cast<std::size_t>(y * kW + x)] = c;
        }
    Picture p;
    p.width = 64;
    p.height = 32;
    p.rgb.resize(64 * 32 * 3);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* out = &p.rgb[static_cast<std::size_t>((y * 64 + x) * 3)];
            if (!inDiamond(x, y)) {
                out[0] = kKeyR, out[1] = kKeyG, out[2] = kKeyB;
                continue;
            }
            Col sum;
            for (int j = 0; j < kScale; ++j)
                for (int i = 0; i < kScale; ++i) {
                    const Col& c = shaded[static_cast<std::size_t>((y * kScale + j) * kW + x * kScale + i)];
                    sum.r += c.r, sum.g += c.g, sum.b += c.b;
                }
            const double n = kScale * kScale;
            auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            out[0] = byte(sum.r / n), out[1] = byte(sum.g / n), out[2] = byte(sum.b / n);
            if (isKeyIn565(out[0], out[1], out[2])) out[1] = 4;
        }
    return p;
}

}  // namespace

std::vector<Recipe> tileRecipes() {
    std::vector<Recipe> out;
    for (const tr::Terrain& t : tr::kTerrains) {
        const std::vector<tr::TilePicture> pics = tr::pictures(t);
        for (std::size_t j = 0; j < pics.size(); ++j) {
            std::string name = mapfile::tilePictureName(t.type, t.prefix, t.first, tr::lastNumber(t), t.pad,
                                                        static_cast<int>(j));
            std::replace(name.begin(), name.end(), '\\', '/');
            const tr::Terrain* terrain = &t;
            const tr::TilePicture pic = pics[j];
            out.push_back({name, [terrain, pic] { return paintTile(*terrain, pic); }});
        }
    }
    return out;
}

}  // namespace tools::art
