/*
 * Turns a map description into map file records. parseDescription only reads the statements into a
 * Description and checks that each required one is present. buildMap then checks them against
 * Resources (tiles.ini, the tile pictures on disk, the atlas, the size of obj.bmp, maps.ini,
 * scripts.ini and the NPC lookup) and fills a MapFile. Its order matters: terrain cells come
 * first, then objects, which overwrite the walk flags of their cells, then walk statements and
 * portal and script ids. The standing checks for start and NPCs, the totals and the header follow.
 * encodeMap writes header, cells, objects and placements.
 */
#include "MapWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

#include "Ini.h"
#include "Terrain.h"
#include "plat/file.h"
#include "plat/gbk.h"

namespace tools::maps {
namespace {

// The grid is at most 49 cells a side; parseDescription and buildMap both refuse a larger size.
constexpr int kMaxSize = 49;
// Names fit their header field with one byte left for the terminator that copyText writes.
constexpr std::size_t kMaxFile = sizeof(SMapHeader::m_szFileName) - 1;
constexpr std::size_t kMaxName = 26;  // what the save slots' captions show whole
constexpr std::size_t kMaxMusic = sizeof(SMapHeader::m_szMusic) - 1;

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Eleven characters hold "-2147483648"; values beyond 32 bits are refused after strtoll.
bool number(const std::string& w, int& v) {
    if (w.empty() || w.size() > 11) return false;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(w.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < INT32_MIN || n > INT32_MAX) return false;
    v = static_cast<int>(n);
    return true;
}

std::string trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

// A comment starts at a '#' at the line's start or after a blank.
std::string_view stripComment(std::string_view line) {
    // So "tree#2" keeps its '#', while "tree #2" ends at the blank.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

// The buffer GetString returns is freed here with delete[]. A null ini and a null result both give
// an empty string, which the id checks read as a missing key.
std::string iniString(CIni* ini, const char* section, const char* key) {
    if (!ini) return {};
    char* v = ini->GetString(section, key);
    std::string s = v ? v : "";
    delete[] v;
    return s;
}

std::string lineText(int line) { return "line " + std::to_string(line) + ": "; }

// Zero-fills the field and copies at most width - 1 bytes, so the last byte is always zero;
// buildMap checks each length before copying.
void copyText(char* field, std::size_t width, const std::string& text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

// A tile type as tiles.ini describes it.
struct TileType {
    // read marks a type whose tiles.ini entries have been looked up, so each type is read once;
    // types past typecount keep count 0.
    bool read = false;
    int count = 0;
    std::string prefix;
    int first = 0, last = 0;
    bool pad = false;
};

// Footprint bounds of a placed object, for the drawing order.
struct Placed {
    int minX, minY, maxX, maxY;
    // line is the description line, the last tie-break of the drawing order.
    int line;
    std::vector<SMapObject> records;
};

// Inclusive ranges: 0..2 and 2..5 overlap, 0..1 and 2..5 do not.
bool overlaps(int a0, int a1, int b0, int b1) { return a0 <= b1 && b0 <= a1; }

// a is drawn before b: its cells lie wholly behind b's along one axis where the other axis
// ranges meet.
bool behind(const Placed& a, const Placed& b) {
    // Example: a spans x 0..1, y 3..3 and b spans x 2..4, y 2..5; a.maxX 1 < b.minX 2 and the y
    // ranges meet, so a is drawn first.
    return (a.maxX < b.minX && overlaps(a.minY, a.maxY, b.minY, b.maxY)) ||
           (a.maxY < b.minY && overlaps(a.minX, a.maxX, b.minX, b.maxX));
}

// A topological sort over the behind relation. after[i] lists the objects that must follow i, and
// before[j] counts the unplaced objects that must precede j. The pair test runs over every ordered
// pair.
std::vector<const Placed*> drawingOrder(const std::vector<Placed>& placed) {
    const std::size_t n = placed.size();
    std::vector<std::vector<std::size_t>> after(n);
    std::vector<int> before(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (i != j && behind(placed[i], placed[j])) {
                after[i].push_back(j);
                ++before[j];
            }
    auto key = [&](std::size_t i) {
        // Ties go to the smaller maxX + maxY, then the smaller maxX - maxY, then the earlier line;
        // an object reaching x 3, y 5 has key (8, -2, line).
        return std::make_tuple(placed[i].maxX + placed[i].maxY, placed[i].maxX - placed[i].maxY, placed[i].line);
    };
    std::vector<bool> done(n, false);
    std::vector<const Placed*> order;
    for (std::size_t k = 0; k < n; ++k) {
        // The frontmost-last rule: of the objects nothing is still waiting for, the one farthest
        // back; a cycle (objects that share cells) is broken the same way.
        std::size_t best = n;
        for (std::size_t i = 0; i < n; ++i)
            if (!done[i] && before[i] == 0 && (best == n || key(i) < key(best))) best = i;
        // No object is free only when the remaining ones form a cycle. The one with the smallest
        // key is taken anyway, and its followers' counts drop as usual.
        if (best == n)
            for (std::size_t i = 0; i < n; ++i)
                if (!done[i] && (best == n || key(i) < key(best))) best = i;
        done[best] = true;
        order.push_back(&placed[best]);
        for (std::size_t j : after[best]) --before[j];
    }
    return order;
}

}  // namespace

// Counts live only in the header, so the sections follow each other with no separators; the cells
// go in the order cell() in buildMap stores them.
std::string encodeMap(const MapFile& map) {
    std::string out = mapfile::encode(map.header);
    for (const SMapCell& c : map.cells) out += mapfile::encode(c);
    for (const SMapObject& o : map.objects) out += mapfile::encode(o);
    for (const SNpcPlacement& p : map.placements) out += mapfile::encode(p);
    return out;
}

bool parseDescription(std::string_view text, Description& out, std::string& error) {
    out = Description{};
    int lineNo = 0;
    std::size_t pos = 0;
    // -1 before the grid. After a grid statement, the next size lines are rows read raw: comments
    // are not stripped and blanks are not skipped, so a blank line inside the grid fails the width
    // test.
    int gridRows = -1;  // rows still to read after "grid"
    bool haveStart = false;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view raw = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const std::string where = lineText(lineNo);
        if (gridRows > 0) {
            const std::string row = trim(raw);
            if (static_cast<int>(row.size()) != out.size)
                return error = where + "a grid row of " + std::to_string(row.size()) + " letters; the map is " +
                               std::to_string(out.size) + " cells wide",
                       false;
            out.grid.push_back(row);
            --gridRows;
            continue;
        }
        const std::vector<std::string> w = words(stripComment(raw));
        if (w.empty()) continue;
        const std::string& what = w[0];
        if (what == "name") {
            // The name is the rest of the raw line, so it keeps inner blanks and any '#'. The
            // first "name" found is the keyword, since only blanks can come before it.
            const std::size_t at = raw.find("name");
            out.name = trim(raw.substr(at + 4));
            out.nameLine = lineNo;
            continue;
        }
        if (what == "npc") {
            int x = 0, y = 0;
            if (w.size() < 4 || !number(w[1], x) || !number(w[2], y))
                return error = where + "an NPC placement is \"npc X Y NAME\"", false;
            std::string name = w[3];
            // Later words are joined by one space each, so runs of blanks in an NPC name collapse.
            for (std::size_t i = 4; i < w.size(); ++i) name += " " + w[i];
            out.npcs.push_back({x, y, 0, name, lineNo});
            continue;
        }
        std::vector<int> v;
        // object NAME X Y has its name in the second word, so its numbers start at the third.
        const std::size_t firstNumber = what == "object" ? 2 : 1;
        if (what == "file" || what == "music") {
            if (w.size() != 2) return error = where + what + " takes one name", false;
            (what == "file" ? out.file : out.music) = w[1];
            (what == "file" ? out.fileLine : out.musicLine) = lineNo;
            continue;
        }
        for (std::size_t i = firstNumber; i < w.size(); ++i) {
            int n = 0;
            if (!number(w[i], n)) return error = where + "\"" + w[i] + "\" is not a number", false;
            v.push_back(n);
        }
        if (what == "size" && v.size() == 1) {
            out.size = v[0];
            out.sizeLine = lineNo;
        } else if (what == "start" && v.size() == 2) {
            // At holds x, y, a value, a name and the line. Repeated statements overwrite, so the
            // last size, start, file, music or name wins.
            out.start = Description::At{v[0], v[1], 0, {}, lineNo};
            haveStart = true;
        } else if (what == "grid" && v.empty()) {
            // size must come first because each grid row's width is checked against it as the row
            // is read. It is range-checked here so the grid never waits for more than 49 rows.
            if (out.sizeLine == 0) return error = where + "the grid comes before the size", false;
            if (!out.grid.empty()) return error = where + "a second grid", false;
            if (out.size < 1 || out.size > kMaxSize)
                return error = lineText(out.sizeLine) + "size " + std::to_string(out.size) + " is outside 1.." +
                               std::to_string(kMaxSize),
                       false;
            out.gridLine = lineNo;
            gridRows = out.size;
        } else if (what == "object" && w.size() == 4 && v.size() == 2) {
            out.objects.push_back({v[0], v[1], 0, w[1], lineNo});
        } else if (what == "walk" && v.size() == 3) {
            if (v[2] != 0 && v[2] != 1) return error = where + "a walk flag is 0 or 1", false;
            out.walks.push_back({v[0], v[1], v[2], {}, lineNo});
        } else if ((what == "portal" || what == "script") && v.size() == 3) {
            auto& list = what == "portal" ? out.portals : out.scripts;
            // portal and script are written ID X Y, so the first number becomes the value.
            list.push_back({v[1], v[2], v[0], {}, lineNo});
        } else {
            return error = where + "cannot read \"" + trim(raw) + "\"", false;
        }
    }
    // The text ended before all grid rows came.
    if (gridRows > 0)
        return error = lineText(out.gridLine) + "the grid has " + std::to_string(out.grid.size()) + " of its " +
                       std::to_string(out.size) + " rows",
               false;
    if (out.sizeLine == 0) return error = "no size", false;
    if (out.fileLine == 0) return error = "no file", false;
    if (out.nameLine == 0) return error = "no name", false;
    if (out.musicLine == 0) return error = "no music", false;
    if (!haveStart) return error = "no start", false;
    if (out.gridLine == 0) return error = "no grid", false;
    return true;
}

bool buildMap(const Description& d, const Resources& r, MapFile& out, std::string& error) {
    out = MapFile{};
    auto fail = [&](int line, const std::string& message) {
        error = lineText(line) + message;
        return false;
    };
    const int n = d.size;
    if (n < 1 || n > kMaxSize) return fail(d.sizeLine, "size " + std::to_string(n) + " is outside 1..49");
    if (d.file.empty() || d.file.size() > kMaxFile || !plat::isContainedName(d.file) ||
        d.file.find_first_of("/\\") != std::string::npos)
        return fail(d.fileLine, "the file name \"" + d.file + "\" is not a plain name of 1 to 19 bytes");
    // The name is stored in GBK; converting back and comparing refuses any name the conversion
    // changed.
    const std::string gbkName = plat::utf8ToGbk(d.name);
    if (plat::gbkToUtf8(gbkName) != d.name) return fail(d.nameLine, "the name is not text that GBK can hold");
    // The limit counts GBK bytes, so 26 bytes is 26 ASCII letters or 13 two-byte characters.
    if (gbkName.empty() || gbkName.size() > kMaxName)
        return fail(d.nameLine, "the name takes " + std::to_string(gbkName.size()) + " bytes in GBK; 1 to 26 fit");
    if (d.music.empty() || d.music.size() > kMaxMusic || !plat::isContainedName(d.music) ||
        d.music.find_first_of("/\\") != std::string::npos)
        return fail(d.musicLine, "the music \"" + d.music + "\" is not a plain name of 1 to 15 bytes");
    if (static_cast<int>(d.grid.size()) != n) return fail(d.gridLine, "the grid does not have N rows");

    auto inside = [n](int x, int y) { return x >= 0 && y >= 0 && x < n && y < n; };
    auto letterAt = [&](int x, int y) { return d.grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]; };

    // The tile types the grid uses, as tiles.ini gives them.
    std::map<int, TileType> types;
    // Types above typecount are never read from tiles.ini, so their count stays 0 and every
    // picture of theirs is reported missing.
    const int typeCount = r.tilesIni ? r.tilesIni->GetInt("typecount", "count") : 0;
    // Looks each type up once and caches it in types; the returned reference stays valid because
    // std::map never moves its elements.
    auto tileType = [&](const terrain::Terrain& t) -> const TileType& {
        TileType& tt = types[t.type];
        if (!tt.read && r.tilesIni && t.type <= typeCount) {
            const std::string section = std::to_string(t.type);
            tt.count = std::clamp(r.tilesIni->GetInt(section.c_str(), "piccount"), 0, mapfile::kMaxTilePictures);
            tt.prefix = iniString(r.tilesIni, section.c_str(), mapfile::kTileKeyPrefix);
            tt.first = r.tilesIni->GetInt(section.c_str(), mapfile::kTileKeyFirst);
            tt.last = r.tilesIni->GetInt(section.c_str(), mapfile::kTileKeyLast);
            tt.pad = iniString(r.tilesIni, section.c_str(), mapfile::kTileKeyPad) == "true";
        }
        tt.read = true;
        return tt;
    };
    std::map<std::string, bool> pictureExists;

    out.cells.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    // Cells are stored column by column at index n * x + y, so with n = 3, cell (1, 2) is element
    // 5.
    auto cell = [&](int x, int y) -> SMapCell& {
        return out.cells[static_cast<std::size_t>(n) * static_cast<std::size_t>(x) + static_cast<std::size_t>(y)];
    };
    for (int y = 0; y < n; ++y) {
        const int line = d.gridLine + 1 + y;
        for (int x = 0; x < n; ++x) {
            const terrain::Terrain* t = terrain::find(letterAt(x, y));
            if (!t) return fail(line, std::string("unknown terrain '") + letterAt(x, y) + "' at " + std::to_string(x));
            unsigned mask = 0;
            if (t->fringe != terrain::Fringe::None)
                mask = terrain::edgeMask([&](int dx, int dy) {
                    const int nx = x + dx, ny = y + dy;
                    return inside(nx, ny) && std::strchr(t->joins, letterAt(nx, ny)) == nullptr;
                });
            const int variants = terrain::variantsOf(*t, mask);
            // The variant is picked by cellHash(x, y) modulo the count of variants for this mask.
            const int j = terrain::pictureIndex(*t, mask, static_cast<int>(terrain::cellHash(x, y) % variants));
            const TileType& tt = tileType(*t);
            const std::string entry = mapfile::tilePictureName(t->type, tt.prefix, tt.first, tt.last, tt.pad, j);
            // Each picture name is checked on disk once. A picture index outside 0..count-1 counts
            // as missing even if the file exists. The entry's backslashes become '/' for the path.
            auto known = pictureExists.find(entry);
            if (known == pictureExists.end()) {
                std::string path = entry;
                std::replace(path.begin(), path.end(), '\\', '/');
                const bool exists = j >= 0 && j < tt.count && std::filesystem::is_regular_file(r.tilesDir + "/" + path);
                known = pictureExists.emplace(entry, exists).first;
            }
            if (!known->second)
                return fail(line, "the tile picture " + entry + " of " + t->name + " (tiles.ini type " +
                                      std::to_string(t->type) + ", picture " + std::to_string(j) + ") is missing");
            SMapCell& c = cell(x, y);
            c.m_nTileX = mapfile::tilePlaceX(j);
            c.m_nTileY = mapfile::tilePlaceY(j);
            c.m_nX = mapfile::boxX(x, y);
            c.m_nY = mapfile::boxY(x, y);
            c.m_nWalk = t->walkable ? 1 : 0;
            c.m_byType = static_cast<unsigned char>(t->type);
        }
    }

    std::vector<Placed> placed;
    for (const Description::At& o : d.objects) {
        const AtlasObject* a = r.atlas.find(o.name);
        if (!a) return fail(o.line, "no object \"" + o.name + "\" in the atlas");
        if (!inside(o.x, o.y)) return fail(o.line, "the object's cell lies outside the grid");
        // The footprint starts at the origin cell and grows with every atlas cell. All of its
        // cells are checked against the grid before any walk flag changes.
        Placed p{o.x, o.y, o.x, o.y, o.line, {}};
        for (const AtlasCell& c : a->cells) {
            const int x = o.x + c.dx, y = o.y + c.dy;
            if (!inside(x, y))
                return fail(o.line, "object " + o.name + " stands on cell " + std::to_string(x) + " " +
                                        std::to_string(y) + " outside the grid");
            p.minX = std::min(p.minX, x), p.maxX = std::max(p.maxX, x);
            p.minY = std::min(p.minY, y), p.maxY = std::max(p.maxY, y);
        }
        // An object's cells override the terrain's walk flag; where objects share cells, the later
        // one in the description wins.
        for (const AtlasCell& c : a->cells) cell(o.x + c.dx, o.y + c.dy).m_nWalk = c.walkable ? 1 : 0;
        for (const AtlasPart& part : a->parts) {
            if (part.pieces.size() > static_cast<std::size_t>(SMapObject::kMaxPieces))
                return fail(o.line, "object " + o.name + " has a part of " + std::to_string(part.pieces.size()) +
                                        " pieces; a record holds 30");
            // Summing in long long keeps x + w from overflowing int.
            auto onPicture = [&](long long x, long long y, long long w, long long h) {
                return w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= r.objectWidth && y + h <= r.objectHeight;
            };
            if (!onPicture(part.x, part.y, part.width, part.height))
                return fail(o.line, "object " + o.name + " lies outside obj.bmp (" + std::to_string(r.objectWidth) +
                                        "x" + std::to_string(r.objectHeight) + ")");
            SMapObject rec{};
            rec.m_nPieceCount = static_cast<int>(part.pieces.size());
            for (std::size_t i = 0; i < part.pieces.size(); ++i) {
                if (!onPicture(part.pieces[i].u, part.pieces[i].v, mapfile::kCellWidth, mapfile::kCellHeight))
                    return fail(o.line, "a ground piece of object " + o.name + " lies outside obj.bmp");
                rec.m_pieces[i] = SMapPiece{part.pieces[i].u, part.pieces[i].v};
            }
            rec.m_nSrcX = part.x;
            rec.m_nSrcY = part.y;
            // Subtracting the anchor puts the part's anchor point on the top-left corner of the
            // origin cell's box.
            rec.m_nX = mapfile::boxX(o.x, o.y) - part.anchorX;
            rec.m_nY = mapfile::boxY(o.x, o.y) - part.anchorY;
            rec.m_nWidth = part.width;
            rec.m_nHeight = part.height;
            p.records.push_back(rec);
        }
        placed.push_back(std::move(p));
    }
    // Objects go out in drawing order, each with its parts in atlas order.
    for (const Placed* p : drawingOrder(placed))
        out.objects.insert(out.objects.end(), p->records.begin(), p->records.end());

    // walk statements come after objects, so they override both terrain and objects.
    for (const Description::At& w : d.walks) {
        if (!inside(w.x, w.y)) return fail(w.line, "the cell lies outside the grid");
        cell(w.x, w.y).m_nWalk = w.value;
    }
    auto ids = [&](const std::vector<Description::At>& list, CIni* ini, const char* file, bool link) {
        for (const Description::At& a : list) {
            if (!inside(a.x, a.y)) return fail(a.line, "the cell lies outside the grid");
            // Ids are stored in one byte and 0 is refused; each id must also be a key of the
            // [name] section in its ini file.
            if (a.value < 1 || a.value > 255) return fail(a.line, "an id is 1 to 255");
            if (iniString(ini, "name", std::to_string(a.value).c_str()).empty())
                return fail(a.line, "id " + std::to_string(a.value) + " has no key in " + file + " [name]");
            SMapCell& c = cell(a.x, a.y);
            (link ? c.m_byLink : c.m_byScript) = static_cast<unsigned char>(a.value);
        }
        return true;
    };
    if (!ids(d.portals, r.mapsIni, "maps.ini", true) || !ids(d.scripts, r.scriptsIni, "scripts.ini", false))
        return false;

    // Standing is checked after every walk change, so the start or an NPC may stand on a cell that
    // a walk statement opened.
    auto standable = [&](const Description::At& a, const char* what) {
        if (!inside(a.x, a.y)) return fail(a.line, std::string("the ") + what + " cell lies outside the grid");
        if (cell(a.x, a.y).m_nWalk == 0) return fail(a.line, std::string("the ") + what + " cell is blocked");
        return true;
    };
    if (!standable(d.start, "start")) return false;
    for (const Description::At& p : d.npcs) {
        const std::string gbk = plat::utf8ToGbk(p.name);
        // The lookup gets the GBK name, and only when the name survives the round trip; a result
        // below 1 means no such NPC.
        const int record = r.npcRecord && plat::gbkToUtf8(gbk) == p.name ? r.npcRecord(gbk) : 0;
        if (record < 1) return fail(p.line, "no NPC named \"" + p.name + "\" in the NPC file");
        if (!standable(p, "placement")) return false;
        out.placements.push_back(SNpcPlacement{record, p.x, p.y});
    }

    // What the game's map reader would refuse.
    long long pieces = 0, pixels = 0;
    // Totals are summed in long long, so many large objects cannot overflow before the comparison.
    for (const SMapObject& o : out.objects) {
        pieces += o.m_nPieceCount;
        pixels += mapfile::objectPixels(o);
    }
    if (out.objects.size() > static_cast<std::size_t>(mapfile::kMaxObjects) || pieces > mapfile::kMaxPieces ||
        pixels > mapfile::kMaxObjectPixels || out.placements.size() > static_cast<std::size_t>(mapfile::kMaxPlacements))
        return error = "the map has " + std::to_string(out.objects.size()) + " objects with " + std::to_string(pieces) +
                       " pieces covering " + std::to_string(pixels) + " pixels and " +
                       std::to_string(out.placements.size()) + " NPC placements; a map holds at most " +
                       std::to_string(mapfile::kMaxObjects) + " objects with " + std::to_string(mapfile::kMaxPieces) +
                       " pieces covering " + std::to_string(mapfile::kMaxObjectPixels) + " pixels and " +
                       std::to_string(mapfile::kMaxPlacements) + " NPC placements",
               false;

    SMapHeader& h = out.header;
    h.m_dwMagic = SMapHeader::kMagic;
    // The header takes the file and music names as written and the name in GBK; the counts come
    // from the finished lists.
    copyText(h.m_szFileName, sizeof h.m_szFileName, d.file);
    copyText(h.m_szName, sizeof h.m_szName, gbkName);
    h.m_nSize = n;
    h.m_nObjectCount = static_cast<int>(out.objects.size());
    h.m_nPlacementCount = static_cast<int>(out.placements.size());
    h.m_nStartX = d.start.x;
    h.m_nStartY = d.start.y;
    copyText(h.m_szMusic, sizeof h.m_szMusic, d.music);
    return true;
}

}  // namespace tools::maps
