// The map file of the folder "map\": its four records (header, cell, object, NPC placement),
// one field table each, which the game's map reader (CMap) and the map writer in
// tools/mapwriter both walk; and the tile pictures of tiles.ini: the name of picture j of a
// tile type and its place on the tile surface, shared by the game's tile loader and the writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "RecordLayout.h"
#include "TileNames.h"
#include "plat/bytes.h"

// The file's header, 92 bytes.
struct SMapHeader {
    std::uint32_t m_dwMagic;
    char m_szFileName[20];      // the map's own file name under "map\" (saved games reload it)
    char m_szName[32];          // display name (play screen, save captions, CmpMapName)
    std::int32_t m_nSize;       // N, cells per side
    std::int32_t m_nObjectCount;
    std::int32_t m_nPlacementCount;
    std::int32_t m_nStartX;     // start cell of a map change that names none
    std::int32_t m_nStartY;
    char m_szMusic[16];         // file under "music\"

    static constexpr std::size_t kFileSize = 92;
    static constexpr std::uint32_t kMagic = 0x6D617032;  // the bytes "2pam"
};

// One of the N*N cells, 32 bytes; cell (X, Y) is record N*X + Y.
struct SMapCell {
    std::int32_t m_nTileX;  // the tile picture's top-left corner on the tile surface
    std::int32_t m_nTileY;
    std::int32_t m_nX;      // the cell's 64x32 box on the layers (top-left corner)
    std::int32_t m_nY;
    std::int32_t m_nWalk;   // 0 blocked, any other value walkable
    unsigned char m_byScript;  // key of scripts.ini [name], 0 none
    unsigned char m_byLink;    // key of maps.ini [name] and [comment], 0 none (a portal otherwise)
    unsigned char m_byType;    // tiles.ini section of the cell's tile, 0 none

    static constexpr std::size_t kFileSize = 32;
};

// A 64x32 piece of an object's picture that lies on the ground layer (under the roles): its
// top-left corner on the object surface.
struct SMapPiece {
    std::int32_t m_nU;
    std::int32_t m_nV;
};

// One object (a picture of obj.bmp put on the top layer), 276 bytes, in drawing order.
struct SMapObject {
    static constexpr int kMaxPieces = 30;

    std::int32_t m_nPieceCount;  // 0 to 30
    SMapPiece m_pieces[kMaxPieces];
    std::int32_t m_nSrcX;        // the picture on the object surface
    std::int32_t m_nSrcY;
    std::int32_t m_nX;           // where its top-left corner goes on the layers
    std::int32_t m_nY;
    std::int32_t m_nWidth;
    std::int32_t m_nHeight;

    static constexpr std::size_t kFileSize = 276;
};

// Where an NPC of the NPC file stands on the map, 32 bytes.
struct SNpcPlacement {
    std::int32_t m_nRecord;  // record number in "data\npc.npc", from 1
    std::int32_t m_nX;       // cell
    std::int32_t m_nY;

    static constexpr std::size_t kFileSize = 32;
};

namespace records {

inline constexpr std::array<Field, 9> kMapHeaderFields = {{
    integer("magic", 0, offsetof(SMapHeader, m_dwMagic)),
    text("file", 4, 20, offsetof(SMapHeader, m_szFileName)),
    text("name", 24, 32, offsetof(SMapHeader, m_szName)),
    integer("size", 56, offsetof(SMapHeader, m_nSize)),
    integer("objects", 60, offsetof(SMapHeader, m_nObjectCount)),
    integer("placements", 64, offsetof(SMapHeader, m_nPlacementCount)),
    integer("startx", 68, offsetof(SMapHeader, m_nStartX)),
    integer("starty", 72, offsetof(SMapHeader, m_nStartY)),
    text("music", 76, 16, offsetof(SMapHeader, m_szMusic)),
}};

inline constexpr std::array<Field, 10> kMapCellFields = {{
    pad(0, 8),
    integer("tilex", 8, offsetof(SMapCell, m_nTileX)),
    integer("tiley", 12, offsetof(SMapCell, m_nTileY)),
    integer("x", 16, offsetof(SMapCell, m_nX)),
    integer("y", 20, offsetof(SMapCell, m_nY)),
    integer("walk", 24, offsetof(SMapCell, m_nWalk)),
    byte("script", 28, offsetof(SMapCell, m_byScript)),
    byte("link", 29, offsetof(SMapCell, m_byLink)),
    byte("type", 30, offsetof(SMapCell, m_byType)),
    pad(31, 1),
}};

// The object record: the count, 30 pieces of two values each, the picture's six values.
constexpr std::array<Field, 2 + 2 * SMapObject::kMaxPieces + 6> makeMapObjectFields() {
    std::array<Field, 2 + 2 * SMapObject::kMaxPieces + 6> f{};
    std::size_t n = 0;
    f[n++] = pad(0, 8);
    f[n++] = integer("pieces", 8, offsetof(SMapObject, m_nPieceCount));
    for (std::size_t i = 0; i < SMapObject::kMaxPieces; ++i) {
        const std::size_t member = offsetof(SMapObject, m_pieces) + i * sizeof(SMapPiece);
        f[n++] = integer("u", 12 + 8 * i, member + offsetof(SMapPiece, m_nU));
        f[n++] = integer("v", 16 + 8 * i, member + offsetof(SMapPiece, m_nV));
    }
    f[n++] = integer("srcx", 252, offsetof(SMapObject, m_nSrcX));
    f[n++] = integer("srcy", 256, offsetof(SMapObject, m_nSrcY));
    f[n++] = integer("x", 260, offsetof(SMapObject, m_nX));
    f[n++] = integer("y", 264, offsetof(SMapObject, m_nY));
    f[n++] = integer("width", 268, offsetof(SMapObject, m_nWidth));
    f[n++] = integer("height", 272, offsetof(SMapObject, m_nHeight));
    return f;
}
inline constexpr auto kMapObjectFields = makeMapObjectFields();

inline constexpr std::array<Field, 4> kNpcPlacementFields = {{
    integer("record", 0, offsetof(SNpcPlacement, m_nRecord)),
    pad(4, 20),
    integer("x", 24, offsetof(SNpcPlacement, m_nX)),
    integer("y", 28, offsetof(SNpcPlacement, m_nY)),
}};

static_assert(tiles(kMapHeaderFields, SMapHeader::kFileSize));
static_assert(tiles(kMapCellFields, SMapCell::kFileSize));
static_assert(tiles(kMapObjectFields, SMapObject::kFileSize));
static_assert(tiles(kNpcPlacementFields, SNpcPlacement::kFileSize));

template <>
struct Layout<SMapHeader> {
    static constexpr const auto& fields = kMapHeaderFields;
};
template <>
struct Layout<SMapCell> {
    static constexpr const auto& fields = kMapCellFields;
};
template <>
struct Layout<SMapObject> {
    static constexpr const auto& fields = kMapObjectFields;
};
template <>
struct Layout<SNpcPlacement> {
    static constexpr const auto& fields = kNpcPlacementFields;
};

}  // namespace records

namespace mapfile {

// One record's file bytes by its field table: texts up to their NUL (within width - 1),
// padding and unread fields zero. The map writer and the save code write records with it.
template <class R>
std::string encode(const R& r) {
    std::string bytes(R::kFileSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    for (const records::Field& f : records::Layout<R>::fields) {
        switch (f.kind) {
        case records::Kind::Text: {
            const char* t = records::textMember(r, f);
            std::size_t n = 0;
            while (n + 1 < f.width && t[n] != '\0') ++n;
            for (std::size_t i = 0; i < n; ++i) p[f.offset + i] = static_cast<unsigned char>(t[i]);
            break;
        }
        case records::Kind::Int:
            plat::le::put32(p + f.offset, static_cast<std::uint32_t>(records::intMember(r, f)));
            break;
        case records::Kind::Byte:
            p[f.offset] = static_cast<unsigned char>(records::byteMember(r, f));
            break;
        case records::Kind::Pad:
            break;
        }
    }
    return bytes;
}

// Reads one record from its file bytes (exactly R::kFileSize of them); returns the number of
// text fields that lacked their NUL and were cut on a character boundary.
template <class R>
int decode(const unsigned char* bytes, R& r) {
    r = R{};
    return records::decode(records::Layout<R>::fields, bytes, r);
}

// The grid's geometry: cells are 64x32 diamonds; the top corner of the grid lies at (1568, 0)
// of the 3200x1600 layers; one step in X moves a cell by (+32, +16), one in Y by (-32, +16).
inline constexpr int kCellWidth = 64;
inline constexpr int kCellHeight = 32;
inline constexpr int kOriginX = 1568;
inline constexpr int kOriginY = 0;
inline constexpr int kLayerWidth = 3200;
inline constexpr int kLayerHeight = 1600;

// The most a map may hold: what entering it costs grows with its cells, its objects' pieces,
// the pixels its objects' pictures cover on the layers (the blits that draw them) and its
// NPCs, so the reader refuses a map past any of these. Each lies far above what a map needs:
// no point of the layers lies in a cell of X or Y above 75, a map of one object per cell of
// the layers has about 2,500, a layer is covered once by 5.1 million pixels, and a map places
// tens of NPCs. The demo's largest map has 49 cells a side, 452 objects and 7 NPCs.
inline constexpr int kMaxSide = 256;                                          // cells a side
inline constexpr int kMaxObjects = 8192;
inline constexpr long long kMaxPieces = 65536;                                // of all objects
inline constexpr long long kMaxObjectPixels = 64LL * kLayerWidth * kLayerHeight;  // on the layers
inline constexpr int kMaxPlacements = 4096;

// The pixels of the layers an object's picture is drawn on: its rectangle cut at the layers'
// edges, as the clipped blit cuts it (what kMaxObjectPixels counts).
constexpr long long objectPixels(const SMapObject& o) {
    const long long left = o.m_nX > 0 ? o.m_nX : 0, top = o.m_nY > 0 ? o.m_nY : 0;
    const long long r = static_cast<long long>(o.m_nX) + o.m_nWidth, b = static_cast<long long>(o.m_nY) + o.m_nHeight;
    const long long right = r < kLayerWidth ? r : kLayerWidth, bottom = b < kLayerHeight ? b : kLayerHeight;
    return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

// The top-left corner of the box of cell (X, Y) in a map whose stored boxes follow the grid.
constexpr int boxX(int x, int y) { return kOriginX - kCellWidth / 2 + 32 * (x - y); }
constexpr int boxY(int x, int y) { return kOriginY + 16 * (x + y); }

}  // namespace mapfile
