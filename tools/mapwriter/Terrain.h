// The demo's ground: the terrains a map description's grid names by letter, the tile type of
// each (its tiles.ini section), and which picture of that type shows the terrain alone or with
// its neighbours growing in along which edges. The art generator draws the pictures in this
// order and under these names; the map writer picks a cell's picture from the same table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools::terrain {

// What grows into an edged terrain's cell from the neighbours it does not join.
enum class Fringe { None, Grass, Forest };

struct Terrain {
    char letter;        // in a map description's grid
    int type;           // tiles.ini section
    const char* name;
    const char* prefix; // tiles.ini 前缀
    int first;          // 起始数
    bool pad;           // 补位 "true"
    int plain;          // pictures 0 .. plain - 1: the terrain alone, variants
    Fringe fringe;      // None: no edge pictures; else 46 edge masks and 4 second one-side masks follow
    bool walkable;
    const char* joins;  // letters (its own first) whose cells make no edge toward it
};

inline constexpr int kEdgeMasks = 46;     // the non-zero edge masks (see edgeMasks)
inline constexpr int kSecondSides = 4;    // a second picture of each one-side mask

inline constexpr std::array<Terrain, 8> kTerrains = {{
    {'g', 1, "grass", "g", 1, true, 8, Fringe::None, true, "g"},
    {'f', 2, "forest floor", "f", 1, false, 8, Fringe::None, true, "f"},
    {'d', 3, "dirt road", "r", 1, true, 4, Fringe::Grass, true, "dprt"},
    {'p', 4, "stone paving", "p", 1, false, 6, Fringe::Grass, true, "pdr"},
    {'w', 5, "pond water", "w", 1, true, 4, Fringe::Grass, false, "ws"},
    {'s', 6, "stream water", "s", 101, true, 4, Fringe::Forest, false, "sw"},
    {'t', 7, "forest path", "t", 1, true, 4, Fringe::Forest, true, "td"},
    {'r', 8, "ruin flagstones", "ruin", 1, true, 6, Fringe::Grass, true, "rdp"},
}};

inline const Terrain* find(char letter) {
    for (const Terrain& t : kTerrains)
        if (t.letter == letter) return &t;
    return nullptr;
}

inline int pictureCount(const Terrain& t) {
    return t.plain + (t.fringe == Fringe::None ? 0 : kEdgeMasks + kSecondSides);
}
// tiles.ini 末尾数: the last picture's number.
inline int lastNumber(const Terrain& t) { return t.first + pictureCount(t) - 1; }

// Edge masks. A cell's neighbours that it does not join, as bits: the four sides
// (X - 1, Y - 1, X + 1, Y + 1: the diamond's upper-left, upper-right, lower-right and lower-left
// edges) and the four corners (the diagonal cells at its top, right, bottom and left corners),
// a corner only where neither side beside it is set.
enum : unsigned {
    kSideXm = 1u << 0,
    kSideYm = 1u << 1,
    kSideXp = 1u << 2,
    kSideYp = 1u << 3,
    kCornerTop = 1u << 4,     // (X - 1, Y - 1)
    kCornerRight = 1u << 5,   // (X + 1, Y - 1)
    kCornerBottom = 1u << 6,  // (X + 1, Y + 1)
    kCornerLeft = 1u << 7,    // (X - 1, Y + 1)
};

constexpr bool validMask(unsigned m) {
    if ((m & kCornerTop) && (m & (kSideXm | kSideYm))) return false;
    if ((m & kCornerRight) && (m & (kSideYm | kSideXp))) return false;
    if ((m & kCornerBottom) && (m & (kSideXp | kSideYp))) return false;
    if ((m & kCornerLeft) && (m & (kSideYp | kSideXm))) return false;
    return m < 256;
}

// The 46 non-zero masks in picture order.
inline std::vector<unsigned> edgeMasks() {
    std::vector<unsigned> masks;
    for (unsigned m = 1; m < 256; ++m)
        if (validMask(m)) masks.push_back(m);
    return masks;
}

// The mask of a cell from which of its eight neighbours it does not join: foreign(dx, dy).
template <class Foreign>
unsigned edgeMask(Foreign foreign) {
    unsigned m = 0;
    if (foreign(-1, 0)) m |= kSideXm;
    if (foreign(0, -1)) m |= kSideYm;
    if (foreign(1, 0)) m |= kSideXp;
    if (foreign(0, 1)) m |= kSideYp;
    if (!(m & (kSideXm | kSideYm)) && foreign(-1, -1)) m |= kCornerTop;
    if (!(m & (kSideYm | kSideXp)) && foreign(1, -1)) m |= kCornerRight;
    if (!(m & (kSideXp | kSideYp)) && foreign(1, 1)) m |= kCornerBottom;
    if (!(m & (kSideYp | kSideXm)) && foreign(-1, 1)) m |= kCornerLeft;
    return m;
}

// What picture j of a terrain shows.
struct TilePicture {
    unsigned mask = 0;  // 0: the terrain alone
    int variant = 0;    // among the pictures of that mask
};

inline std::vector<TilePicture> pictures(const Terrain& t) {
    std::vector<TilePicture> out;
    for (int v = 0; v < t.plain; ++v) out.push_back({0, v});
    if (t.fringe == Fringe::None) return out;
    for (unsigned m : edgeMasks()) out.push_back({m, 0});
    for (unsigned side : {kSideXm, kSideYm, kSideXp, kSideYp}) out.push_back({side, 1});
    return out;
}

// How many pictures show a mask.
inline int variantsOf(const Terrain& t, unsigned mask) {
    if (mask == 0) return t.plain;
    if (mask == kSideXm || mask == kSideYm || mask == kSideXp || mask == kSideYp) return 2;
    return 1;
}

// The picture number j for a mask and a variant (taken modulo the mask's variants); -1 for a
// mask the terrain has no picture for.
inline int pictureIndex(const Terrain& t, unsigned mask, int variant) {
    const std::vector<TilePicture> all = pictures(t);
    const int n = variantsOf(t, mask);
    if (n <= 0 || (mask != 0 && t.fringe == Fringe::None)) return -1;
    const int v = ((variant % n) + n) % n;
    for (std::size_t j = 0; j < all.size(); ++j)
        if (all[j].mask == mask && all[j].variant == v) return static_cast<int>(j);
    return -1;
}

// The fixed hash that picks a cell's variant.
inline std::uint32_t cellHash(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

}  // namespace tools::terrain
