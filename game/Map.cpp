// The map: reading the map file, drawing its tiles and objects, and the cell lookups.
#include "Map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Graph.h"
#include "Ini.h"
#include "Log.h"
#include "plat/file.h"
#include "plat/system.h"
#include "plat/window.h"

namespace {

// 你所选择的.map文件不是本游戏支持的地图文件。
constexpr const char* kWrongMapText =
    "\xC4\xE3\xCB\xF9\xD1\xA1\xD4\xF1\xB5\xC4.map\xCE\xC4\xBC\xFE\xB2\xBB\xCA\xC7\xB1\xBE\xD3\xCE\xCF\xB7\xD6\xA7"
    "\xB3\xD6\xB5\xC4\xB5\xD8\xCD\xBC\xCE\xC4\xBC\xFE\xA1\xA3";

// The comment list and a cell's ids are bytes.
constexpr int kMaxCount = 255;

// Reads exactly n bytes; false when the file ends first.
bool ReadBytes(std::FILE* f, std::vector<unsigned char>& out, std::size_t n) {
    // Resizing first leaves out exactly n bytes long, so callers can index it by record offset;
    // they use the contents only when the call returns true.
    out.resize(n);
    // For n == 0 (a map with no objects or no placements) fread is skipped, so an empty section
    // always reads successfully.
    return n == 0 || std::fread(out.data(), 1, n, f) == n;
}

// One axis of PointToCell: the point's coordinate along the axis in whole pixels, then in whole
// cell edges (both truncated toward zero), one less before the origin.
int AxisCell(double t) {
    // This is the length of a cell edge in pixels. A 64x32 diamond's side runs at slope 1/2, so
    // the edge is 32 / (2 / sqrt 5) = 16 * sqrt 5, about 35.78. Being static, it is computed once.
    static const double kEdge = 32.0 / std::cos(std::atan(0.5));  // 16 * sqrt(5)
    // Worked example: the centre of cell (1, 0) is the layer point (1600, 32), so dx = 32 and dy =
    // 32. The X axis gets t = 96, along = trunc(53.67) = 53, and 53 / 35.78 = 1.48 gives cell 1.
    // The Y axis gets t = 32, along = 17, giving cell 0.
    const double along = std::trunc(t * std::sqrt(5.0) / 4.0);
    int cell = static_cast<int>(std::trunc(along / kEdge));
    // Truncation toward zero would put small negative and small positive distances both in cell 0.
    // Subtracting one for every negative t moves points before the origin to -1 or less (t = -10:
    // along -5, cell 0, then -1), which CellUnder treats as off the grid.
    if (t < 0) --cell;
    return cell;
}

}  // namespace

CMap::CMap() : m_pLog(std::make_unique<CLog>(CLog::kFileName, false)) {}

// This map's log is given an empty name where the default constructor gives CLog::kFileName.
// m_bQuiet keeps Reject from showing its box.
CMap::CMap(SQuiet) : m_bQuiet(true), m_pLog(std::make_unique<CLog>("", false)) {}

bool CMap::Check(const char* path, std::string& why, SMapHeader* header) {
    // The probe map is a throwaway, so the current map's header, cells and objects are never
    // touched. The placements it reads are discarded.
    CMap probe{SQuiet{}};
    std::vector<SNpcPlacement> placements;
    if (!probe.Load(path, placements)) {
        // Load returns false without calling Reject only for a null path or a file that will not
        // open. That leaves m_strRefusal empty, which is the case reported here.
        why = probe.m_strRefusal.empty() ? "it cannot be opened" : probe.m_strRefusal;
        return false;
    }
    // probe.m_header holds the file's header only because Load succeeded.
    if (header) *header = probe.m_header;
    return true;
}

CMap::~CMap() {
    m_pLog.reset();
    Free();
    m_pScripts.reset();
    m_pMaps.reset();
    m_comments.clear();
}

void CMap::LoadLists(const char* mainPack) {
    m_pScripts = std::make_unique<CIni>();
    // A failed open resets the reader to null. GetScriptName and the GetLinkMap lookups test for
    // that before each use.
    if (!m_pScripts->Open("scripts.ini", mainPack)) m_pScripts.reset();
    m_pMaps = std::make_unique<CIni>();
    if (!m_pMaps->Open("maps.ini", mainPack)) m_pMaps.reset();

    // The list is cleared before the maps.ini test, so a call without maps.ini leaves no comments
    // behind.
    m_comments.clear();
    if (!m_pMaps) return;
    int count = m_pMaps->GetInt("count", "count");
    // A link id is one byte, so entries past 255 could never be reached. For example, a count of
    // 300 reads 255 comments and -3 reads none, each with a log line.
    if (count < 0 || count > kMaxCount) {
        const int held = count < 0 ? 0 : kMaxCount;
        m_pLog->Write("maps.ini [count] count %d is outside 0..%d; %d comments are read", count, kMaxCount, held);
        count = held;
    }
    // Key i goes to index i - 1, which is the index GetLinkMapComment uses for link id i.
    for (int i = 1; i <= count; ++i) {
        char* value = m_pMaps->GetString("comment", std::to_string(i).c_str());
        // A missing key stores an empty string, so later entries keep their index.
        m_comments.emplace_back(value ? value : "");
        // The value returned by GetString is freed here with delete[].
        delete[] value;
    }
}

bool CMap::Reject(const SMapHeader& kept, const char* path, const char* why) {
    // A null reason comes only from the magic test in Load; this gives Check a reason to report.
    m_strRefusal = why ? why : "it does not begin with a map file's magic";
    if (!m_bQuiet) plat::messageBox(plat::activeWindow(), kWrongMapText, "ERROR", plat::MB_OK);
    m_pLog->Write("%s", "it is not the correct map file,open failed!");
    if (why) m_pLog->Write("map file %s: %s", path, why);
    // This puts back the header taken at the start of Load, so a refused file leaves the previous
    // map's header.
    m_header = kept;
    return false;
}

bool CMap::Load(const char* path, std::vector<SNpcPlacement>& placements) {
    // The reason is cleared first, so Check sees an empty reason when the file cannot be opened.
    m_strRefusal.clear();
    if (!path) return false;
    std::FILE* f = plat::openFile(path, "rb");
    if (!f) return false;
    // Closer closes the file on every return, including each Reject after this point.
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};

    const SMapHeader kept = m_header;
    std::vector<unsigned char> bytes;
    if (!ReadBytes(f, bytes, SMapHeader::kFileSize))
        return Reject(kept, path, ("shorter than its " + std::to_string(SMapHeader::kFileSize) + "-byte header").c_str());
    SMapHeader header;
    // decode returns the number of text fields that lacked their NUL and were cut; it is logged
    // only once the file is accepted.
    const int cutTexts = mapfile::decode(bytes.data(), header);
    unsigned char headerBytes[SMapHeader::kFileSize];
    // The raw header bytes are copied out before the buffer is reused for the cells. They are
    // stored only on success.
    std::copy(bytes.begin(), bytes.begin() + SMapHeader::kFileSize, headerBytes);
    if (header.m_dwMagic != SMapHeader::kMagic) return Reject(kept, path, nullptr);
    // Negative values are refused before the uint64 casts below, where -1 would become 2^64 - 1.
    if (header.m_nSize < 0 || header.m_nObjectCount < 0 || header.m_nPlacementCount < 0)
        return Reject(kept, path, "a negative size or count in the header");
    if (header.m_nSize > mapfile::kMaxSide || header.m_nObjectCount > mapfile::kMaxObjects ||
        header.m_nPlacementCount > mapfile::kMaxPlacements) {
        const std::string why = std::to_string(header.m_nSize) + " cells a side, " +
                                std::to_string(header.m_nObjectCount) + " objects and " +
                                std::to_string(header.m_nPlacementCount) + " NPC placements; a map holds at most " +
                                std::to_string(mapfile::kMaxSide) + ", " + std::to_string(mapfile::kMaxObjects) +
                                " and " + std::to_string(mapfile::kMaxPlacements);
        return Reject(kept, path, why.c_str());
    }
    // The start cell places the player whenever a change names no cell (a portal, a load):
    // off the grid it has no place on the layers.
    if (header.m_nStartX < 0 || header.m_nStartY < 0 || header.m_nStartX >= header.m_nSize ||
        header.m_nStartY >= header.m_nSize) {
        const std::string why = "its start cell (" + std::to_string(header.m_nStartX) + ", " +
                                std::to_string(header.m_nStartY) + ") is not on its " +
                                std::to_string(header.m_nSize) + "x" + std::to_string(header.m_nSize) + " grid";
        return Reject(kept, path, why.c_str());
    }

    // The bytes the counts ask for, without overflow: a file holds fewer than 2^63.
    std::uint64_t need = SMapHeader::kFileSize, part = 0;
    const std::uint64_t n = static_cast<std::uint64_t>(header.m_nSize);
    bool overflow = __builtin_mul_overflow(n, n, &part) || __builtin_mul_overflow(part, SMapCell::kFileSize, &part) ||
                    __builtin_add_overflow(need, part, &need);
    overflow = overflow || __builtin_mul_overflow(static_cast<std::uint64_t>(header.m_nObjectCount),
                                                  SMapObject::kFileSize, &part) ||
               __builtin_add_overflow(need, part, &need);
    overflow = overflow || __builtin_mul_overflow(static_cast<std::uint64_t>(header.m_nPlacementCount),
                                                  SNpcPlacement::kFileSize, &part) ||
               __builtin_add_overflow(need, part, &need);
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // The seek to the end moved the read position, so this seeks back to byte 92, where the cells
    // begin.
    if (size < 0 || std::fseek(f, static_cast<long>(SMapHeader::kFileSize), SEEK_SET) != 0)
        return Reject(kept, path, "its length cannot be read");
    // The file's real length is checked before any list is sized. A header cannot make Load
    // allocate records the file does not contain.
    if (overflow || need > static_cast<std::uint64_t>(size))
        return Reject(kept, path, "shorter than its header's size and counts ask for");

    m_pLog->Write("%s", "Open map file ok,start to load it!");
    if (cutTexts > 0)
        m_pLog->Write("map file %s: %d header text field(s) without an end, cut at the field width", path, cutTexts);

    // Everything is read into new lists, so that a read that fails leaves the old map whole.
    std::vector<SMapCell> cells(static_cast<std::size_t>(n * n));
    std::vector<SMapObject> objects(static_cast<std::size_t>(header.m_nObjectCount));
    std::vector<SNpcPlacement> read(static_cast<std::size_t>(header.m_nPlacementCount));
    // All cells are read in one call and then decoded from the buffer at offset i * 32.
    if (!ReadBytes(f, bytes, cells.size() * SMapCell::kFileSize)) return Reject(kept, path, "the cells cannot be read");
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SMapCell& c = cells[i];
        mapfile::decode(bytes.data() + i * SMapCell::kFileSize, c);
        // A box must have a pixel on the layers: whatever stands on it (tiles, roles, items)
        // is then placed in numbers far from the int range's ends.
        if (c.m_nX <= -mapfile::kCellWidth || c.m_nX >= mapfile::kLayerWidth || c.m_nY <= -mapfile::kCellHeight ||
            c.m_nY >= mapfile::kLayerHeight) {
            // Record i is cell (i / n, i % n), following the N*X + Y order.
            const std::string why = "cell (" + std::to_string(i / n) + ", " + std::to_string(i % n) +
                                    ") has its box at (" + std::to_string(c.m_nX) + ", " + std::to_string(c.m_nY) +
                                    "), off the " + std::to_string(mapfile::kLayerWidth) + "x" +
                                    std::to_string(mapfile::kLayerHeight) + " layers";
            return Reject(kept, path, why.c_str());
        }
    }
    if (!ReadBytes(f, bytes, objects.size() * SMapObject::kFileSize))
        return Reject(kept, path, "the objects cannot be read");
    // The sums use long long because 8192 objects of up to 3200 * 1600 pixels each pass the int
    // range.
    long long pieces = 0, pixels = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SMapObject& o = objects[i];
        mapfile::decode(bytes.data() + i * SMapObject::kFileSize, o);
        // A bad piece count is held to 0..30 and logged rather than refused, since m_pieces has 30
        // slots and DrawObjects loops up to the count.
        if (o.m_nPieceCount < 0 || o.m_nPieceCount > SMapObject::kMaxPieces) {
            const int held = o.m_nPieceCount < 0 ? 0 : SMapObject::kMaxPieces;
            m_pLog->Write("map file %s: object %zu has %d pieces; %d are drawn", path, i + 1, o.m_nPieceCount, held);
            o.m_nPieceCount = held;
        }
        pieces += o.m_nPieceCount;
        // objectPixels counts only the part on the layers, so an object wholly off them adds 0.
        pixels += mapfile::objectPixels(o);
    }
    if (pieces > mapfile::kMaxPieces || pixels > mapfile::kMaxObjectPixels) {
        const std::string why = "its objects have " + std::to_string(pieces) + " pieces and cover " +
                                std::to_string(pixels) + " pixels of the layers; a map's objects have at most " +
                                std::to_string(mapfile::kMaxPieces) + " pieces and cover at most " +
                                std::to_string(mapfile::kMaxObjectPixels) + " pixels";
        return Reject(kept, path, why.c_str());
    }
    if (!ReadBytes(f, bytes, read.size() * SNpcPlacement::kFileSize))
        return Reject(kept, path, "the placements cannot be read");
    // Placements are decoded without any range checks here.
    for (std::size_t i = 0; i < read.size(); ++i) mapfile::decode(bytes.data() + i * SNpcPlacement::kFileSize, read[i]);

    // Every member is assigned only after every check has passed. The caller's placements are
    // likewise replaced only on success.
    m_header = header;
    std::copy(headerBytes, headerBytes + SMapHeader::kFileSize, m_headerBytes.begin());
    m_cells = std::move(cells);
    m_objects = std::move(objects);
    placements = std::move(read);
    return true;
}

void CMap::Free() {
    m_cells.clear();
    // shrink_to_fit releases the memory as well as the elements. The header and its bytes stay.
    m_cells.shrink_to_fit();
    m_objects.clear();
    m_objects.shrink_to_fit();
}

bool CMap::DrawTiles(plat::Surface* target, plat::Surface* tiles, int type) {
    // A missing surface draws nothing but still returns true.
    if (!target || !tiles) return true;
    for (const SMapCell& c : m_cells) {
        // Only cells of the given type are drawn, so drawing every tile takes one call per type.
        if (c.m_byType != type) continue;
        // The source rectangle is computed in long long; a tile whose right or bottom edge would
        // pass INT32_MAX is skipped.
        const long long right = static_cast<long long>(c.m_nTileX) + mapfile::kCellWidth;
        const long long bottom = static_cast<long long>(c.m_nTileY) + mapfile::kCellHeight;
        if (right > INT32_MAX || bottom > INT32_MAX) continue;
        target->bltFast(c.m_nX, c.m_nY, *tiles,
                        plat::Rect{c.m_nTileX, c.m_nTileY, static_cast<int>(right), static_cast<int>(bottom)},
                        plat::kBltSrcColourKey);
    }
    return true;
}

bool CMap::DrawObjects(plat::Surface* top, plat::Surface* objects, plat::Surface* ground, std::uint32_t pixelFormat) {
    if (!top) return true;
    // Both values set the red and blue bits and clear the green bits in their format.
    const std::uint16_t key = pixelFormat == PIXEL_MASK_565 ? 0xF81F : 0x7C1F;
    // The whole layer starts as the key, so anything no object covers stays transparent.
    top->fill(nullptr, key);
    const unsigned flags = plat::kBltSrcColourKey;
    for (const SMapObject& o : m_objects) {
        // Without an object surface no pictures are drawn, but the pieces' holes are still filled
        // below.
        if (objects)
            BltFastClipped(top, top->width(), top->height(), objects, flags, o.m_nX, o.m_nY, o.m_nSrcX, o.m_nSrcY,
                           o.m_nWidth, o.m_nHeight);
        for (int i = 0; i < o.m_nPieceCount; ++i) {
            const SMapPiece& p = o.m_pieces[i];
            // A piece's place is its offset inside the picture moved to the object's place.
            // Example: srcX 100, object x 500, piece u 164 gives x = 564.
            const long long px = static_cast<long long>(p.m_nU) - o.m_nSrcX + o.m_nX;
            const long long py = static_cast<long long>(p.m_nV) - o.m_nSrcY + o.m_nY;
            if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) continue;
            const int x = static_cast<int>(px), y = static_cast<int>(py);
            if (ground && objects)
                BltFastClipped(ground, ground->width(), ground->height(), objects, flags, x, y, p.m_nU, p.m_nV,
                               mapfile::kCellWidth, mapfile::kCellHeight);
            // The piece's place on the top layer, clipped like the piece.
            const SClippedBlt clip =
                ClipBlt(top->width(), top->height(), x, y, 0, 0, mapfile::kCellWidth, mapfile::kCellHeight);
            if (!clip.source.empty()) {
                const plat::Rect hole{clip.x, clip.y, clip.x + clip.source.width(), clip.y + clip.source.height()};
                top->fill(&hole, key);
            }
        }
    }
    m_pLog->Write("%s", "draw objects...ok!");
    return true;
}

plat::Point CMap::GetCellPos(int x, int y) const {
    const int n = m_header.m_nSize;
    // The m_cells test also covers a map after Free, when the header's size remains but the cells
    // are gone.
    if (x < 0 || y < 0 || x >= n || y >= n || m_cells.empty()) return plat::Point{-1, -1};
    // This returns the stored box, which may differ from mapfile::boxX and boxY.
    const SMapCell& c = m_cells[static_cast<std::size_t>(n) * static_cast<std::size_t>(x) + static_cast<std::size_t>(y)];
    return plat::Point{c.m_nX, c.m_nY};
}

plat::Point CMap::PointToCell(int x, int y) const {
    // The differences are taken in double, so extreme ints cannot overflow when 2 * dy is formed.
    const double dx = static_cast<double>(x) - m_ptOrigin.x;
    const double dy = static_cast<double>(y) - m_ptOrigin.y;
    return plat::Point{AxisCell(dx + 2 * dy), AxisCell(2 * dy - dx)};
}

const SMapCell* CMap::CellUnder(int x, int y) const {
    const plat::Point cell = PointToCell(x, y);
    const int n = m_header.m_nSize;
    if (cell.x < 0 || cell.y < 0 || cell.x >= n || cell.y >= n || m_cells.empty()) return nullptr;
    return &m_cells[static_cast<std::size_t>(n) * static_cast<std::size_t>(cell.x) + static_cast<std::size_t>(cell.y)];
}

int CMap::GetCellFlag(int x, int y) const {
    // Only -1 marks "no point"; other negative x values go through CellUnder and give 0 off the
    // grid.
    if (x == -1) return 0;
    const SMapCell* c = CellUnder(x, y);
    return c ? c->m_nWalk : 0;
}

std::optional<std::string> CMap::GetScriptName(int x, int y) const {
    if (x < 0 || y < 0) return std::nullopt;
    const SMapCell* c = CellUnder(x, y);
    if (!c || c->m_byScript == 0) return std::nullopt;
    // The id is traced before the scripts.ini test, so it appears even when no name can be looked
    // up.
    plat::trace(("script id:" + std::to_string(c->m_byScript) + "\n").c_str());
    if (!m_pScripts) return std::nullopt;
    // The key is the id in decimal; id 7, for example, reads [name] 7.
    char* value = m_pScripts->GetString("name", std::to_string(c->m_byScript).c_str());
    std::string name = value ? value : "";
    delete[] value;
    return name;
}

std::optional<std::string> CMap::GetLinkMapName(int x, int y) const {
    if (x < 0 || y < 0) return std::nullopt;
    const SMapCell* c = CellUnder(x, y);
    if (!c || c->m_byLink == 0 || !m_pMaps) return std::nullopt;
    char* value = m_pMaps->GetString("name", std::to_string(c->m_byLink).c_str());
    std::string name = value ? value : "";
    delete[] value;
    return name;
}

std::optional<std::string> CMap::GetLinkMapComment(int x, int y) const {
    if (x < 0 || y < 0) return std::nullopt;
    const SMapCell* c = CellUnder(x, y);
    if (!c || c->m_byLink == 0 || !m_pMaps) return std::nullopt;
    // A link id is 1 to 255 here, so link id 1 reads entry 0.
    const std::size_t entry = static_cast<std::size_t>(c->m_byLink) - 1;
    // A link id above maps.ini's comment count gives no comment, even when [name] has that key.
    if (entry >= m_comments.size()) return std::nullopt;
    return m_comments[entry];
}

plat::SurfaceStatus BltFastClipped(plat::Surface* target, int targetWidth, int targetHeight, plat::Surface* source,
                                   unsigned flags, int x, int y, int sourceX, int sourceY, int width, int height) {
    // A null surface fails without any blit.
    if (!target || !source) return plat::kSurfaceFailed;
    // ClipBlt moves the destination and the source rectangle together, so the part that is kept
    // still lines up with the picture.
    const SClippedBlt clip = ClipBlt(targetWidth, targetHeight, x, y, sourceX, sourceY, width, height);
    return target->bltFast(clip.x, clip.y, *source, clip.source, flags);
}
