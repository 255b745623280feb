// The painter's kit of the ground: noise that repeats exactly once per map cell (so that any
// tile of a terrain meets any other without a seam), the light from the upper left on a
// height field, and the lattice coordinates of the 64x32 diamond of a tile. Used by the tiles
// of the tiles package (Tiles.cpp) and by the objects' ground patches (Objects.cpp).
#pragma once

#include <cmath>
#include <cstdint>

#include "Paint.h"

namespace tools::art::ground {

// Lattice coordinates of a point of a tile picture: (0, 0) is the diamond's top corner, a runs
// toward its right corner (the grid's X), b toward its left corner (Y); the diamond is
// 0 < a, b < 1.
struct Lat {
    double a, b;
};
inline Lat latticeOf(double px, double py) {
    const double cx = px - 32.0, cy = py;
    return {(cx / 32.0 + cy / 16.0) / 2.0, (cy / 16.0 - cx / 32.0) / 2.0};
}
inline double tileX(double a, double b) { return 32.0 + 32.0 * (a - b); }
inline double tileY(double a, double b) { return 16.0 * (a + b); }
// Pixel (x, y) belongs to the tile's diamond: its centre lies inside. The diamonds of a grid
// cover every pixel exactly once.
inline bool inDiamond(int x, int y) {
    const Lat l = latticeOf(x + 0.5, y + 0.5);
    return l.a > 0 && l.a < 1 && l.b > 0 && l.b < 1;
}

inline int wrap(int i, int n) { return ((i % n) + n) % n; }

// Value noise on a lattice of integer points that repeats every pi in p and pj in q.
inline double pnoise(double p, double q, int pi, int pj, std::uint32_t seed) {
    const double fp = std::floor(p), fq = std::floor(q);
    const int ip = static_cast<int>(fp), iq = static_cast<int>(fq);
    const double tp = p - fp, tq = q - fq;
    const double sp = tp * tp * (3 - 2 * tp), sq = tq * tq * (3 - 2 * tq);
    const double v00 = hashUnit(wrap(ip, pi), wrap(iq, pj), seed), v10 = hashUnit(wrap(ip + 1, pi), wrap(iq, pj), seed);
    const double v01 = hashUnit(wrap(ip, pi), wrap(iq + 1, pj), seed);
    const double v11 = hashUnit(wrap(ip + 1, pi), wrap(iq + 1, pj), seed);
    return (v00 + (v10 - v00) * sp) + ((v01 + (v11 - v01) * sp) - (v00 + (v10 - v00) * sp)) * sq;
}

// Fractal noise over the cell torus: octaves of base, 2 base, 4 base ... points per cell.
inline double cellFbm(double a, double b, int base, int octaves, std::uint32_t seed) {
    double sum = 0, amp = 0.5, norm = 0;
    int f = base;
    for (int i = 0; i < octaves; ++i, f *= 2, amp *= 0.5) {
        sum += amp * pnoise(a * f, b * f, f, f, seed + 31u * static_cast<std::uint32_t>(i));
        norm += amp;
    }
    return sum / norm;
}

// Noise stretched along the screen: k1 points per cell across the screen's x (a - b), k2
// along its y (a + b). Still repeats once per cell.
inline double screenNoise(double a, double b, int k1, int k2, std::uint32_t seed) {
    return pnoise(k1 * (a - b), k2 * (a + b), k1, k2, seed);
}

// The nearest and second nearest of g x g jittered points per cell (repeating per cell).
struct Cells {
    double f1 = 9, f2 = 9;  // distances, in cell units
    std::uint32_t id = 0;   // of the nearest point
    double cx = 0, cy = 0;  // the nearest point
};
inline Cells voronoi(double a, double b, int g, double jitter, std::uint32_t seed) {
    Cells out;
    const double pa = a * g, pb = b * g;
    const int ia = static_cast<int>(std::floor(pa)), ib = static_cast<int>(std::floor(pb));
    for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) {
            const int i = ia + di, j = ib + dj;
            const int wi = wrap(i, g), wj = wrap(j, g);
            const double ja = 0.5 + jitter * (hashUnit(wi, wj, seed) - 0.5);
            const double jb = 0.5 + jitter * (hashUnit(wi, wj, seed + 7) - 0.5);
            const double x = (i + ja) / g, y = (j + jb) / g;
            const double d = std::hypot(a - x, b - y);
            if (d < out.f1) {
                out.f2 = out.f1;
                out.f1 = d;
                out.id = hash(wi, wj, seed + 13);
                out.cx = x;
                out.cy = y;
            } else if (d < out.f2) {
                out.f2 = d;
            }
        }
    return out;
}

// The light from the upper left of the screen, high: in ground coordinates (a, b, up).
struct Light {
    double x = -0.62, y = -0.30, z = 0.72;
};
// Brightness of a height field's slope (dh/da, dh/db, in cell units) under the light: 1 on
// flat ground, more facing the light, less away from it.
inline double lit(double dha, double dhb) {
    const Light l;
    const double nx = -dha, ny = -dhb, nz = 1.0;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    return (nx * l.x + ny * l.y + nz * l.z) / len / l.z;
}

}  // namespace tools::art::ground
