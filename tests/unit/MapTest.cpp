// The map: point to cell, the cell lookups with scripts.ini and maps.ini, loading map files
// whole, short, cut and lying about their sizes, and drawing tiles and objects into layers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Graph.h"
#include "Map.h"
#include "MapFixtures.h"
#include "PackageWriter.h"
#include "plat/file.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
constexpr const char* kWrongMap =
    "\xC4\xE3\xCB\xF9\xD1\xA1\xD4\xF1\xB5\xC4.map\xCE\xC4\xBC\xFE\xB2\xBB\xCA\xC7\xB1\xBE\xD3\xCE\xCF\xB7\xD6\xA7"
    "\xB3\xD6\xB5\xC4\xB5\xD8\xCD\xBC\xCE\xC4\xBC\xFE\xA1\xA3";

void writePackage(const std::string& file, const Entries& entries) {
    testsupport::writeFile(file, tools::packageBytes(tools::treeFromEntries(entries)));
}

// --- Point to cell --------------------------------------------------------------------------

TEST(MapPointToCellTest, ExamplesAndTheCellBordersOfBothAxes) {
    testsupport::TempDir dir;
    CMap map;
    const struct {
        int x, y, cellX, cellY;
    } examples[] = {
        {1568, 0, 0, 0},  {1600, 16, 0, 0}, {1600, 17, 1, 0}, {1568, 32, 0, 0},
        {1568, 33, 1, 1}, {1536, 17, 0, 1}, {1500, 0, -2, 1}, {1567, 0, -1, 0},  // just left of the top corner
    };
    for (const auto& e : examples)
        EXPECT_EQ(map.PointToCell(e.x, e.y), (plat::Point{e.cellX, e.cellY})) << e.x << "," << e.y;

    // Value n of an axis begins at these t (t1 = dx + 2dy for X, t2 = 2dy - dx for Y), a pixel
    // or two past the exact edge n * 64.
    const int starts[] = {65, 129, 194, 258, 321, 385, 450};
    for (int n = 1; n <= 7; ++n) {
        const int t = starts[n - 1];
        for (int along : {t - 1, t}) {
            const int expected = along == t ? n : n - 1;
            // The other axis held at 0..3: dy = ceil(t / 4).
            const int dy = (along + 3) / 4;
            EXPECT_EQ(map.PointToCell(1568 + along - 2 * dy, dy), (plat::Point{expected, 0})) << "X at t " << along;
            EXPECT_EQ(map.PointToCell(1568 + 2 * dy - along, dy), (plat::Point{0, expected})) << "Y at t " << along;
        }
    }
}

TEST(MapPointToCellTest, EveryCellCentreOfTheLargestGridGivesItsCell) {
    testsupport::TempDir dir;
    CMap map;
    for (int x = 0; x < 49; ++x)
        for (int y = 0; y < 49; ++y) {
            const plat::Point c = centreOf(x, y);
            ASSERT_EQ(map.PointToCell(c.x, c.y), (plat::Point{x, y})) << x << "," << y;
        }
}

// --- Lookups --------------------------------------------------------------------------------

// A 4 x 4 map with ids on some cells, and a main package with both lists.
struct LookupMap : MapScreen {
    CMap map;
    std::vector<SNpcPlacement> placements;

    explicit LookupMap(bool lists = true) {
        tools::maps::MapFile m = gridMap(4);
        cellOf(m, 1, 2).m_byScript = 3;
        cellOf(m, 1, 1).m_byScript = 7;  // scripts.ini lacks key 7
        cellOf(m, 2, 1).m_byLink = 2;
        cellOf(m, 3, 3).m_byLink = 9;    // above [count]
        cellOf(m, 2, 2).m_nWalk = 0;
        cellOf(m, 0, 3).m_nWalk = 5;     // any value but 0 is walkable
        testsupport::writeFile(dir.file("lookup.map"), mapBytes(m));
        Entries entries;
        if (lists) {
            entries.push_back({"scripts.ini", "[name]\n3=well.gsp\n"});
            entries.push_back({"maps.ini", "[count]\ncount=2\n[comment]\n1=Back home\n2=Into the woods\n[name]\n"
                                           "0=zero.map\n1=main.map\n2=wood.map\n"});
        } else {
            entries.push_back({"other.ini", "[a]\nb=c\n"});
        }
        writePackage(dir.file("main.qpk"), entries);
        map.LoadLists("main.qpk");
        EXPECT_TRUE(map.Load("lookup.map", placements));
    }
};

TEST(MapLookupTest, FlagsScriptsPortalsAndComments) {
    LookupMap f;
    using Text = std::optional<std::string>;
    const Text none;
    const plat::Point right = centreOf(4, 0), below = centreOf(4, 4), leftOfGrid{1500, 0};
    const struct {
        const char* what;
        plat::Point p;
        int flag;
        Text script, link, comment;
    } table[] = {
        {"no point", {-1, -1}, 0, none, none, none},
        {"no point, any y", {-1, 40}, 0, none, none, none},
        {"left of the grid", leftOfGrid, 0, none, none, none},
        {"right of the grid", right, 0, none, none, none},
        {"below the grid", below, 0, none, none, none},
        {"a plain cell", centreOf(0, 0), 1, none, none, none},
        {"a blocked cell", centreOf(2, 2), 0, none, none, none},
        {"a walk flag of 5", centreOf(0, 3), 5, none, none, none},
        {"a script cell", centreOf(1, 2), 1, Text("well.gsp"), none, none},
        {"a script id without its key", centreOf(1, 1), 1, Text(""), none, none},
        {"a portal", centreOf(2, 1), 1, none, Text("wood.map"), Text("Into the woods")},
        {"a portal past the comment list", centreOf(3, 3), 1, none, Text(""), none},
    };
    for (const auto& c : table) {
        EXPECT_EQ(f.map.GetCellFlag(c.p.x, c.p.y), c.flag) << c.what;
        EXPECT_EQ(f.map.GetScriptName(c.p.x, c.p.y), c.script) << c.what;
        EXPECT_EQ(f.map.GetLinkMapName(c.p.x, c.p.y), c.link) << c.what;
        EXPECT_EQ(f.map.GetLinkMapComment(c.p.x, c.p.y), c.comment) << c.what;
    }
    // Link id 0 is no portal although maps.ini has a key "0".
    EXPECT_EQ(f.map.GetLinkMapName(centreOf(0, 0).x, centreOf(0, 0).y), none);
    // The script lookups are traced with their id.
    EXPECT_EQ(f.host.allTraces().find("script id:3\n") != std::string::npos, true);
    EXPECT_EQ(f.map.Comments(), (std::vector<std::string>{"Back home", "Into the woods"}));
}

TEST(MapLookupTest, WithoutTheListsNoCellHasAScriptOrAPortal) {
    LookupMap f(false);
    for (plat::Point p : {centreOf(1, 2), centreOf(2, 1), centreOf(3, 3)}) {
        EXPECT_EQ(f.map.GetScriptName(p.x, p.y), std::nullopt);
        EXPECT_EQ(f.map.GetLinkMapName(p.x, p.y), std::nullopt);
        EXPECT_EQ(f.map.GetLinkMapComment(p.x, p.y), std::nullopt);
    }
    EXPECT_TRUE(f.map.Comments().empty());
}

TEST(MapLookupTest, CellPositionsAreTheStoredBoxes) {
    MapScreen s;
    tools::maps::MapFile m = gridMap(3);
    cellOf(m, 2, 0).m_nX = 11;  // stored positions win over the grid's geometry
    cellOf(m, 2, 0).m_nY = 22;
    testsupport::writeFile(s.dir.file("a.map"), mapBytes(m));
    CMap map;
    std::vector<SNpcPlacement> placements;
    EXPECT_EQ(map.GetCellPos(0, 0), (plat::Point{-1, -1}));  // no map yet
    ASSERT_TRUE(map.Load("a.map", placements));
    EXPECT_EQ(map.GetCellPos(2, 0), (plat::Point{11, 22}));
    EXPECT_EQ(map.GetCellPos(0, 2), (plat::Point{mapfile::boxX(0, 2), mapfile::boxY(0, 2)}));
    for (plat::Point c : {plat::Point{-1, 0}, plat::Point{0, -1}, plat::Point{3, 0}, plat::Point{0, 3}})
        EXPECT_EQ(map.GetCellPos(c.x, c.y), (plat::Point{-1, -1})) << c.x << "," << c.y;
    map.Free();
    EXPECT_EQ(map.GetCellPos(1, 1), (plat::Point{-1, -1}));
    EXPECT_EQ(map.GetCellFlag(centreOf(1, 1).x, centreOf(1, 1).y), 0);
}

TEST(MapListsTest, TheCommentCountIsHeldToAByte) {
    const struct {
        const char* count;
        std::size_t comments;
        bool logged;
    } table[] = {{"3", 3, false}, {"0", 0, false}, {"-4", 0, true}, {"300", 255, true}};
    for (const auto& c : table) {
        MapScreen s;
        writePackage(s.dir.file("main.qpk"),
                     {{"maps.ini", std::string("[count]\ncount=") + c.count + "\n[comment]\n1=One\n2=Two\n[name]\n1=a.map\n"}});
        CMap map;
        map.LoadLists("main.qpk");
        ASSERT_EQ(map.Comments().size(), c.comments) << c.count;
        // A missing comment key (found in no later section either) is an empty comment.
        if (c.comments == 3) {
            EXPECT_EQ(map.Comments()[2], "");
        }
        EXPECT_EQ(s.logHas("maps.ini [count] count"), c.logged) << c.count;
    }
}

// --- Loading --------------------------------------------------------------------------------

// A map file that the test damages, after a good map named "Kestrune" was loaded.
struct Loaded : MapScreen {
    CMap map;
    std::vector<SNpcPlacement> placements;
    tools::maps::MapFile good = gridMap(3, "Kestrune");

    Loaded() {
        SMapObject o{};
        o.m_nPieceCount = 1;
        o.m_pieces[0] = SMapPiece{3, 4};
        o.m_nWidth = 64;
        o.m_nHeight = 32;
        good.objects.push_back(o);
        good.placements.push_back(SNpcPlacement{5, 1, 2});
        testsupport::writeFile(dir.file("good.map"), mapBytes(good));
        EXPECT_TRUE(map.Load("good.map", placements));
    }
    void expectGoodMapKept(const std::string& what) {
        EXPECT_STREQ(map.GetHeader().m_szName, "Kestrune") << what;
        EXPECT_EQ(map.GetHeader().m_nSize, 3) << what;
        EXPECT_EQ(map.Cells().size(), 9u) << what;
        ASSERT_EQ(map.Objects().size(), 1u) << what;
        EXPECT_EQ(map.Objects()[0].m_pieces[0].m_nU, 3) << what;
        ASSERT_EQ(placements.size(), 1u) << what;
        EXPECT_EQ(placements[0].m_nRecord, 5) << what;
    }
};

TEST(MapLoadTest, AFileThatIsNoWholeMapTakesTheWrongMapPathAndKeepsThePreviousMap) {
    auto withHeader = [](tools::maps::MapFile m, int size, int objects, int placements) {
        std::string b = tools::maps::encodeMap(m);
        plat::le::put32(reinterpret_cast<unsigned char*>(b.data()) + 56, static_cast<std::uint32_t>(size));
        plat::le::put32(reinterpret_cast<unsigned char*>(b.data()) + 60, static_cast<std::uint32_t>(objects));
        plat::le::put32(reinterpret_cast<unsigned char*>(b.data()) + 64, static_cast<std::uint32_t>(placements));
        return b;
    };
    tools::maps::MapFile other = gridMap(2, "Elsewhere");
    other.objects.resize(1);
    other.placements.resize(1);
    const std::string whole = mapBytes(other);
    std::string wrongMagic = whole;
    wrongMagic[0] = 'X';
    const struct {
        const char* what;
        std::string bytes;
    } table[] = {
        {"wrong magic", wrongMagic},
        {"0 bytes", ""},
        {"a header cut short", whole.substr(0, 91)},
        {"cut after the cells", whole.substr(0, 92 + 4 * 32)},
        {"cut in the last placement", whole.substr(0, whole.size() - 1)},
        {"N -3", withHeader(other, -3, 1, 1)},
        {"N 65536", withHeader(other, 65536, 1, 1)},
        {"N 2^31 - 1", withHeader(other, 0x7FFFFFFF, 1, 1)},
        {"objects -1", withHeader(other, 2, -1, 1)},
        {"objects 2^30", withHeader(other, 2, 1 << 30, 1)},
        {"placements -1", withHeader(other, 2, 1, -1)},
        {"placements 2^30", withHeader(other, 2, 1, 1 << 30)},
    };
    for (const auto& c : table) {
        Loaded f;
        testsupport::writeFile(f.dir.file("bad.map"), c.bytes);
        EXPECT_FALSE(f.map.Load("bad.map", f.placements)) << c.what;
        ASSERT_EQ(f.host.boxes.size(), 1u) << c.what;
        EXPECT_EQ(f.host.boxes[0].text, kWrongMap) << c.what;
        EXPECT_EQ(f.host.boxes[0].caption, "ERROR") << c.what;
        EXPECT_EQ(f.host.boxes[0].type, 0u) << c.what;
        EXPECT_TRUE(f.host.boxes[0].owned) << c.what;
        EXPECT_EQ(f.logLines("it is not the correct map file,open failed!"), 1) << c.what;
        EXPECT_EQ(f.logLines("Open map file ok,start to load it!"), 1) << c.what;  // the good map's only
        f.expectGoodMapKept(c.what);
    }
}

TEST(MapLoadTest, ACellWhoseBoxHasNoPixelOnTheLayersIsRefusedAndThePreviousMapKept) {
    // Cell (1, 0) of a 2 x 2 map moved: a box that keeps one pixel on the 3200 x 1600 layers
    // loads; one wholly off them, as far as the ends of the int range, is refused with its
    // cell named in the log.
    const struct {
        int x, y;
        bool loads;
    } table[] = {
        {-63, 0, true},          {3199, 1599, true},     {0, -31, true},         {-64, 16, false},
        {3200, 16, false},       {32, -32, false},       {32, 1600, false},      {INT32_MAX - 10, 16, false},
        {32, INT32_MAX - 31, false}, {INT32_MIN, INT32_MIN, false},
    };
    for (const auto& c : table) {
        const std::string what = std::to_string(c.x) + ", " + std::to_string(c.y);
        Loaded f;
        tools::maps::MapFile m = gridMap(2, "Elsewhere");
        cellOf(m, 1, 0).m_nX = c.x;
        cellOf(m, 1, 0).m_nY = c.y;
        testsupport::writeFile(f.dir.file("far.map"), mapBytes(m));
        EXPECT_EQ(f.map.Load("far.map", f.placements), c.loads) << what;
        if (c.loads) {
            EXPECT_EQ(f.map.GetCellPos(1, 0), (plat::Point{c.x, c.y})) << what;
            EXPECT_TRUE(f.host.boxes.empty()) << what;
            continue;
        }
        ASSERT_EQ(f.host.boxes.size(), 1u) << what;
        EXPECT_EQ(f.host.boxes[0].text, kWrongMap) << what;
        EXPECT_EQ(f.logLines("map file far.map: cell (1, 0) has its box at (" + what + "), off the 3200x1600 layers"), 1)
            << what << "\n" << f.log();
        f.expectGoodMapKept(what);
    }
}

TEST(MapLoadTest, AStartCellOffTheGridIsRefusedAndThePreviousMapKept) {
    // The start cell places the player when a change names no cell: on a 3 x 3 grid only
    // 0 to 2 on each axis are cells.
    const struct {
        int x, y;
        bool loads;
    } table[] = {
        {0, 0, true},   {2, 2, true},   {0, 2, true},         {-1, 0, false},
        {0, -1, false}, {3, 0, false},  {0, 3, false},        {100000, -100000, false},
        {INT32_MIN, INT32_MAX, false},
    };
    for (const auto& c : table) {
        const std::string what = std::to_string(c.x) + ", " + std::to_string(c.y);
        Loaded f;
        tools::maps::MapFile m = gridMap(3, "Elsewhere");
        m.header.m_nStartX = c.x;
        m.header.m_nStartY = c.y;
        testsupport::writeFile(f.dir.file("start.map"), mapBytes(m));
        EXPECT_EQ(f.map.Load("start.map", f.placements), c.loads) << what;
        if (c.loads) {
            EXPECT_EQ(f.map.GetHeader().m_nStartX, c.x) << what;
            EXPECT_TRUE(f.host.boxes.empty()) << what;
            continue;
        }
        ASSERT_EQ(f.host.boxes.size(), 1u) << what;
        EXPECT_EQ(f.host.boxes[0].text, kWrongMap) << what;
        EXPECT_EQ(f.logLines("map file start.map: its start cell (" + what + ") is not on its 3x3 grid"), 1)
            << what << "\n" << f.log();
        f.expectGoodMapKept(what);
    }
}

TEST(MapLoadTest, ACheckGivesLoadsVerdictAndReasonWithoutABoxALogLineOrAChange) {
    const struct {
        const char* what;
        std::string bytes;  // none: no file
        bool passes;
        const char* reason;
    } table[] = {
        {"a whole map", mapBytes(gridMap(2, "Elsewhere")), true, ""},
        {"no file", "", false, "it cannot be opened"},
        {"another magic", "X" + mapBytes(gridMap(2, "Elsewhere")).substr(1), false,
         "it does not begin with a map file's magic"},
        {"a header cut short", mapBytes(gridMap(2, "Elsewhere")).substr(0, 91), false, "shorter than its 92-byte header"},
        {"a start cell off the grid",
         [] {
             tools::maps::MapFile m = gridMap(2, "Elsewhere");
             m.header.m_nStartY = 2;
             return mapBytes(m);
         }(),
         false, "its start cell (0, 2) is not on its 2x2 grid"},
    };
    for (const auto& c : table) {
        Loaded f;
        const std::string log = f.log();
        if (!c.bytes.empty()) testsupport::writeFile(f.dir.file("checked.map"), c.bytes);
        std::string why;
        SMapHeader header{};
        EXPECT_EQ(CMap::Check("checked.map", why, &header), c.passes) << c.what;
        EXPECT_EQ(why, c.reason) << c.what;
        if (c.passes) {
            EXPECT_STREQ(header.m_szName, "Elsewhere") << c.what;
            EXPECT_EQ(header.m_nSize, 2) << c.what;
        }
        EXPECT_TRUE(f.host.boxes.empty()) << c.what;
        EXPECT_EQ(f.log(), log) << c.what;
        f.expectGoodMapKept(c.what);
    }
}

TEST(MapLoadTest, AMapPastWhatAMapHoldsIsRefusedAndThePreviousMapKept) {
    // Each limit met loads; one past it is refused with its reason, the previous map kept.
    const SMapObject layer = [] {
        SMapObject o{};  // the whole of the layers
        o.m_nWidth = mapfile::kLayerWidth;
        o.m_nHeight = mapfile::kLayerHeight;
        return o;
    }();
    auto objects = [&](int count, int pieces, const SMapObject& first) {
        tools::maps::MapFile m = gridMap(2, "Elsewhere");
        m.objects.assign(static_cast<std::size_t>(count), SMapObject{});
        m.objects[0] = first;
        for (int i = 0; i < pieces; ++i) m.objects[static_cast<std::size_t>(i / 30)].m_nPieceCount++;
        return m;
    };
    auto side = [](int n) {  // every box at the layers' corner
        tools::maps::MapFile m = gridMap(1, "Elsewhere");
        m.header.m_nSize = n;
        m.cells.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), SMapCell{});
        return m;
    };
    const int covering = static_cast<int>(mapfile::kMaxObjectPixels / (mapfile::kLayerWidth * mapfile::kLayerHeight));
    auto covered = [&](int layers, SMapObject last) {
        tools::maps::MapFile m = gridMap(2, "Elsewhere");
        m.objects.assign(static_cast<std::size_t>(layers), layer);
        m.objects.push_back(last);
        return m;
    };
    SMapObject edge{};  // 100 x 1 at the layers' right edge: one pixel on them
    edge.m_nX = mapfile::kLayerWidth - 1;
    edge.m_nWidth = 100;
    edge.m_nHeight = 1;
    SMapObject off = edge;  // wholly beside them: none
    off.m_nX = mapfile::kLayerWidth;
    tools::maps::MapFile placed = gridMap(2, "Elsewhere");
    placed.placements.assign(static_cast<std::size_t>(mapfile::kMaxPlacements), SNpcPlacement{1, 0, 0});
    tools::maps::MapFile overPlaced = placed;
    overPlaced.placements.push_back(SNpcPlacement{1, 0, 0});
    const std::string counts = " NPC placements; a map holds at most 256, 8192 and 4096";
    const std::string drawn = " pixels of the layers; a map's objects have at most 65536 pieces and cover at most "
                              "327680000 pixels";
    const struct {
        const char* what;
        tools::maps::MapFile map;
        std::string why;  // empty: it loads
    } table[] = {
        {"256 cells a side", side(mapfile::kMaxSide), ""},
        {"257 cells a side", side(mapfile::kMaxSide + 1), "257 cells a side, 0 objects and 0" + counts},
        {"8192 objects", objects(mapfile::kMaxObjects, 0, SMapObject{}), ""},
        {"8193 objects", objects(mapfile::kMaxObjects + 1, 0, SMapObject{}), "2 cells a side, 8193 objects and 0" + counts},
        {"4096 placements", placed, ""},
        {"4097 placements", overPlaced, "2 cells a side, 0 objects and 4097" + counts},
        {"65536 pieces", objects(2185, 65536, SMapObject{}), ""},
        {"65537 pieces", objects(2185, 65537, SMapObject{}), "its objects have 65537 pieces and cover 0" + drawn},
        {"64 layers and a picture beside them", covered(covering, off), ""},
        {"64 layers and a pixel", covered(covering, edge), "its objects have 0 pieces and cover 327680001" + drawn},
    };
    for (const auto& c : table) {
        Loaded f;
        testsupport::writeFile(f.dir.file("big.map"), mapBytes(c.map));
        EXPECT_EQ(f.map.Load("big.map", f.placements), c.why.empty()) << c.what;
        if (c.why.empty()) {
            EXPECT_TRUE(f.host.boxes.empty()) << c.what;
            EXPECT_EQ(f.map.Objects().size(), c.map.objects.size()) << c.what;
            continue;
        }
        ASSERT_EQ(f.host.boxes.size(), 1u) << c.what;
        EXPECT_EQ(f.host.boxes[0].text, kWrongMap) << c.what;
        EXPECT_EQ(f.logLines("it is not the correct map file,open failed!"), 1) << c.what;
        EXPECT_EQ(f.logLines("map file big.map: " + c.why), 1) << c.what << "\n" << f.log();
        f.expectGoodMapKept(c.what);
    }
}

TEST(MapLoadTest, AMissingFileIsFalseWithoutABox) {
    Loaded f;
    EXPECT_FALSE(f.map.Load("none.map", f.placements));
    EXPECT_FALSE(f.map.Load(nullptr, f.placements));
    EXPECT_TRUE(f.host.boxes.empty());
    f.expectGoodMapKept("missing");
}

TEST(MapLoadTest, PieceCountsAreHeldToThirtyWithALogLine) {
    MapScreen s;
    tools::maps::MapFile m = gridMap(2);
    m.objects.resize(3);
    m.objects[0].m_nPieceCount = 1000;
    m.objects[1].m_nPieceCount = -5;
    m.objects[2].m_nPieceCount = 30;
    testsupport::writeFile(s.dir.file("a.map"), mapBytes(m));
    CMap map;
    std::vector<SNpcPlacement> placements;
    ASSERT_TRUE(map.Load("a.map", placements));
    ASSERT_EQ(map.Objects().size(), 3u);
    EXPECT_EQ(map.Objects()[0].m_nPieceCount, 30);
    EXPECT_EQ(map.Objects()[1].m_nPieceCount, 0);
    EXPECT_EQ(map.Objects()[2].m_nPieceCount, 30);
    EXPECT_TRUE(s.logHas("map file a.map: object 1 has 1000 pieces; 30 are drawn"));
    EXPECT_TRUE(s.logHas("map file a.map: object 2 has -5 pieces; 0 are drawn"));
    EXPECT_FALSE(s.logHas("object 3 has"));
}

TEST(MapLoadTest, HeaderTextsWithoutTheirEndAreCutOnACharacterBoundary) {
    MapScreen s;
    tools::maps::MapFile m = gridMap(2);
    std::string b = mapBytes(m);
    // The display name: 30 letters and a GBK pair, no NUL in its 32 bytes; the music: 16
    // letters.
    const std::string name = std::string(30, 'a') + "\xB9\xC5";
    b.replace(24, 32, name);
    b.replace(76, 16, std::string(16, 'm'));
    testsupport::writeFile(s.dir.file("a.map"), b);
    CMap map;
    std::vector<SNpcPlacement> placements;
    ASSERT_TRUE(map.Load("a.map", placements));
    EXPECT_EQ(std::string(map.GetHeader().m_szName), std::string(30, 'a'));
    EXPECT_EQ(std::string(map.GetHeader().m_szMusic), std::string(15, 'm'));
    EXPECT_TRUE(s.logHas("map file a.map: 2 header text field(s) without an end, cut at the field width"));
}

TEST(MapLoadTest, AnAsymmetricThreeByThreeMapReadsBackFieldByField) {
    MapScreen s;
    tools::maps::MapFile m = gridMap(3, "\xB9\xC5\xCB\xFE Tower");
    m.header.m_nStartX = 2;
    m.header.m_nStartY = 0;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            SMapCell& c = cellOf(m, x, y);
            const int k = 10 * x + y;  // cell (2, 0) and cell (0, 2) differ in every field
            c.m_nTileX = 64 * k;
            c.m_nTileY = -k;
            c.m_nX = 1000 + k;
            c.m_nY = 1500 + k;
            c.m_nWalk = k % 3;
            c.m_byScript = static_cast<unsigned char>(200 + k);
            c.m_byLink = static_cast<unsigned char>(k);
            c.m_byType = static_cast<unsigned char>(255 - k);
        }
    SMapObject o{};
    o.m_nPieceCount = 2;
    o.m_pieces[0] = SMapPiece{1, 2};
    o.m_pieces[1] = SMapPiece{-3, 4};
    o.m_pieces[29] = SMapPiece{7, 8};  // beyond the count: kept as read, never drawn
    o.m_nSrcX = 5, o.m_nSrcY = 6, o.m_nX = -20, o.m_nY = 1590, o.m_nWidth = 100, o.m_nHeight = 50;
    m.objects = {o, SMapObject{}};
    m.placements = {SNpcPlacement{3, 2, 0}, SNpcPlacement{1, 0, 2}, SNpcPlacement{3, 2, 0}};
    const std::string bytes = mapBytes(m);
    ASSERT_EQ(bytes.size(), 92u + 9 * 32 + 2 * 276 + 3 * 32);
    testsupport::writeFile(s.dir.file("a.map"), bytes);

    CMap map;
    std::vector<SNpcPlacement> placements{SNpcPlacement{9, 9, 9}};
    ASSERT_TRUE(map.Load("a.map", placements));
    const SMapHeader& h = map.GetHeader();
    EXPECT_EQ(h.m_dwMagic, SMapHeader::kMagic);
    EXPECT_STREQ(h.m_szFileName, "test.map");
    EXPECT_STREQ(h.m_szName, "\xB9\xC5\xCB\xFE Tower");
    EXPECT_STREQ(h.m_szMusic, "field.wav");
    EXPECT_EQ(h.m_nSize, 3);
    EXPECT_EQ(h.m_nObjectCount, 2);
    EXPECT_EQ(h.m_nPlacementCount, 3);
    EXPECT_EQ(h.m_nStartX, 2);
    EXPECT_EQ(h.m_nStartY, 0);
    // Cell (X, Y) is record 3X + Y.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            const SMapCell& want = cellOf(m, x, y);
            const SMapCell& got = map.Cells()[static_cast<std::size_t>(3 * x + y)];
            EXPECT_EQ(std::tie(got.m_nTileX, got.m_nTileY, got.m_nX, got.m_nY, got.m_nWalk, got.m_byScript, got.m_byLink,
                               got.m_byType),
                      std::tie(want.m_nTileX, want.m_nTileY, want.m_nX, want.m_nY, want.m_nWalk, want.m_byScript,
                               want.m_byLink, want.m_byType))
                << x << "," << y;
            EXPECT_EQ(map.GetCellPos(x, y), (plat::Point{1000 + 10 * x + y, 1500 + 10 * x + y}));
        }
    ASSERT_EQ(map.Objects().size(), 2u);
    EXPECT_EQ(std::memcmp(&map.Objects()[0], &o, sizeof o), 0);
    ASSERT_EQ(placements.size(), 3u);  // exactly the new map's
    EXPECT_EQ(placements[1].m_nRecord, 1);
    EXPECT_EQ(placements[1].m_nX, 0);
    EXPECT_EQ(placements[1].m_nY, 2);
    EXPECT_EQ(s.logLines("Open map file ok,start to load it!"), 1);

    // The bytes written again are the bytes read.
    tools::maps::MapFile again;
    again.header = h;
    again.cells = map.Cells();
    again.objects = map.Objects();
    again.placements = placements;
    EXPECT_EQ(tools::maps::encodeMap(again), bytes);

    // A map without placements empties the caller's list.
    tools::maps::MapFile bare = gridMap(1);
    testsupport::writeFile(s.dir.file("b.map"), mapBytes(bare));
    ASSERT_TRUE(map.Load("b.map", placements));
    EXPECT_TRUE(placements.empty());
    EXPECT_TRUE(map.Objects().empty());
}

// --- Drawing --------------------------------------------------------------------------------

constexpr std::uint16_t kKey = 0xF81F;

struct Layers {
    plat::Surface ground{3200, 1600, plat::PixelFormat::rgb565()};
    plat::Surface top{3200, 1600, plat::PixelFormat::rgb565()};
    plat::Surface tiles{640, 640, plat::PixelFormat::rgb565()};
    plat::Surface objects{2048, 1600, plat::PixelFormat::rgb565()};
    Layers() {
        tiles.setColourKey(kKey);
        objects.setColourKey(kKey);
        top.setColourKey(kKey);
    }
    std::uint16_t g(int x, int y) const { return ground.rowPointer(y)[x]; }
    std::uint16_t t(int x, int y) const { return top.rowPointer(y)[x]; }
};

// A map of these cells and objects, loaded into a CMap.
struct DrawnMap : MapScreen {
    CMap map;
    Layers layers;
    void load(const tools::maps::MapFile& m) {
        testsupport::writeFile(dir.file("d.map"), mapBytes(m));
        std::vector<SNpcPlacement> placements;
        ASSERT_TRUE(map.Load("d.map", placements));
    }
};

TEST(MapDrawTilesTest, CellsOfTheTypeGetTheirTileWhereItFitsTheLayer) {
    DrawnMap f;
    tools::maps::MapFile m = gridMap(50);
    cellOf(m, 3, 3).m_byType = 0;   // no tile
    cellOf(m, 4, 4).m_byType = 2;   // another type
    cellOf(m, 5, 5).m_nTileX = 600;  // a tile source running off the tile surface
    cellOf(m, 6, 6).m_nTileX = 64;   // the second picture
    f.load(m);
    // Picture 0: red with magenta corners; picture 1: blue.
    f.layers.tiles.fill(nullptr, kKey);
    const plat::Rect inner{8, 8, 56, 24};
    f.layers.tiles.fill(&inner, 0xF800);
    const plat::Rect second{64, 0, 128, 32};
    f.layers.tiles.fill(&second, 0x001F);
    f.layers.ground.fill(nullptr, 0x1234);
    EXPECT_TRUE(f.map.DrawTiles(&f.layers.ground, &f.layers.tiles, 1));

    auto centre = [&](int x, int y) { return f.layers.g(mapfile::boxX(x, y) + 32, mapfile::boxY(x, y) + 16); };
    auto corner = [&](int x, int y) { return f.layers.g(mapfile::boxX(x, y) + 1, mapfile::boxY(x, y) + 1); };
    EXPECT_EQ(centre(0, 0), 0xF800);
    EXPECT_EQ(corner(0, 0), 0x1234);  // magenta is not copied
    EXPECT_EQ(centre(49, 49), 0xF800);  // its box ends at y 1600: still on the layer
    EXPECT_EQ(centre(49, 0), 0xF800);
    EXPECT_EQ(centre(3, 3), 0x1234);    // type 0 keeps the fill
    EXPECT_EQ(centre(4, 4), 0x1234);    // type 2 is not this call's
    EXPECT_EQ(centre(5, 5), 0x1234);    // the source rectangle leaves the tile surface: refused
    EXPECT_EQ(centre(6, 6), 0x001F);
    // Cell (0, 49)'s box begins at x -32: not drawn at all, also not its half on the layer.
    EXPECT_EQ(f.layers.g(16, mapfile::boxY(0, 49) + 16), 0x1234);
    EXPECT_EQ(centre(1, 49), 0xF800);

    EXPECT_TRUE(f.map.DrawTiles(&f.layers.ground, &f.layers.tiles, 2));
    EXPECT_EQ(centre(4, 4), 0xF800);
}

TEST(MapDrawObjectsTest, NoObjectsLeaveTheTopLayerWhollyKeyInEitherFormat) {
    DrawnMap f;
    f.load(gridMap(2));
    f.layers.top.fill(nullptr, 0x1111);
    EXPECT_TRUE(f.map.DrawObjects(&f.layers.top, &f.layers.objects, &f.layers.ground, PIXEL_MASK_565));
    for (int y = 0; y < 1600; y += 37)
        for (int x = 0; x < 3200; x += 41) ASSERT_EQ(f.layers.t(x, y), kKey) << x << "," << y;
    EXPECT_EQ(f.layers.t(3199, 1599), kKey);
    EXPECT_EQ(f.logLines("draw objects...ok!"), 1);
    EXPECT_TRUE(f.map.DrawObjects(&f.layers.top, &f.layers.objects, &f.layers.ground, PIXEL_MASK_555));
    EXPECT_EQ(f.layers.t(100, 100), 0x7C1F);
}

// An object picture: 128 x 64 at (sx, sy) of the object surface, its upper half `upper`, its
// lower half `lower`.
void paintObject(Layers& l, int sx, int sy, std::uint16_t upper, std::uint16_t lower) {
    const plat::Rect a{sx, sy, sx + 128, sy + 32}, b{sx, sy + 32, sx + 128, sy + 64};
    l.objects.fill(&a, upper);
    l.objects.fill(&b, lower);
}

SMapObject objectAt(int sx, int sy, int x, int y, std::vector<SMapPiece> pieces = {}) {
    SMapObject o{};
    o.m_nSrcX = sx, o.m_nSrcY = sy, o.m_nX = x, o.m_nY = y, o.m_nWidth = 128, o.m_nHeight = 64;
    o.m_nPieceCount = static_cast<int>(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) o.m_pieces[i] = pieces[i];
    return o;
}

TEST(MapDrawObjectsTest, PiecesGoToTheGroundAndPunchHolesThatLaterObjectsCover) {
    DrawnMap f;
    paintObject(f.layers, 0, 0, 0x1111, 0x2222);     // behind
    paintObject(f.layers, 200, 0, 0x3333, 0x4444);   // with a piece: its lower left quarter
    paintObject(f.layers, 400, 0, 0x5555, 0x6666);   // in front, drawn last
    tools::maps::MapFile m = gridMap(2);
    m.objects = {objectAt(0, 0, 1000, 500), objectAt(200, 0, 1050, 510, {SMapPiece{200, 32}}),
                 objectAt(400, 0, 1090, 560)};
    f.load(m);
    f.layers.ground.fill(nullptr, 0x0F0F);
    ASSERT_TRUE(f.map.DrawObjects(&f.layers.top, &f.layers.objects, &f.layers.ground, PIXEL_MASK_565));

    // The piece lies at (200 - 200 + 1050, 32 - 0 + 510) = (1050, 542) on the ground layer.
    EXPECT_EQ(f.layers.g(1050, 542), 0x4444);
    EXPECT_EQ(f.layers.g(1113, 573), 0x4444);
    EXPECT_EQ(f.layers.g(1114, 542), 0x0F0F);  // only the piece
    EXPECT_EQ(f.layers.g(1050, 541), 0x0F0F);
    // On the top layer the piece's place is a hole, through the earlier object too...
    EXPECT_EQ(f.layers.t(1060, 545), kKey);
    EXPECT_EQ(f.layers.t(1060, 541), 0x3333);   // above the piece: the object's own upper half
    EXPECT_EQ(f.layers.t(1120, 545), 0x4444);   // beside the piece: its lower half stays on top
    EXPECT_EQ(f.layers.t(1040, 545), 0x2222);   // the earlier object outside the hole
    // ...and the object drawn after it covers the hole again.
    EXPECT_EQ(f.layers.t(1100, 565), 0x5555);
    EXPECT_EQ(f.layers.t(1070, 560), kKey);
}

TEST(MapDrawObjectsTest, ObjectsAndPiecesAreCutAtTheLayerEdges) {
    DrawnMap f;
    // Columns of the picture tell where they came from: x of the source column as the pixel.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) f.layers.objects.rowPointer(y)[x] = static_cast<std::uint16_t>(x + 1);
    tools::maps::MapFile m = gridMap(2);
    m.objects = {objectAt(0, 0, -20, 100),                                   // left edge
                 objectAt(0, 0, 3150, 1550, {SMapPiece{0, 32}, SMapPiece{64, 0}}),  // right and bottom
                 objectAt(0, 0, 500, -40, {SMapPiece{0, 0}})};  // top edge, its piece above the layer
    f.load(m);
    ASSERT_TRUE(f.map.DrawObjects(&f.layers.top, &f.layers.objects, &f.layers.ground, PIXEL_MASK_565));
    EXPECT_EQ(f.layers.t(0, 100), 21);     // source column 20 at x 0
    EXPECT_EQ(f.layers.t(107, 163), 128);  // the last column at x 107
    EXPECT_EQ(f.layers.t(108, 150), kKey);
    // At the right and bottom edges the picture is cut at 3200 and 1600. The piece (0, 32) lies
    // at (3150, 1582) and is cut there too, and so is its hole in the top layer, which reaches
    // the edges; the piece (64, 0) lies wholly right of the layer.
    EXPECT_EQ(f.layers.t(3150, 1550), 1);
    EXPECT_EQ(f.layers.t(3199, 1570), 50);
    EXPECT_EQ(f.layers.g(3150, 1582), 1);
    EXPECT_EQ(f.layers.g(3199, 1599), 50);
    EXPECT_EQ(f.layers.t(3150, 1582), kKey);
    EXPECT_EQ(f.layers.t(3199, 1599), kKey);
    EXPECT_EQ(f.layers.g(3199, 1570), 0);
    // At the top edge the piece at (500, -40) shows its rows 40..31: none, it ends at y -8.
    EXPECT_EQ(f.layers.t(510, 0), 11);
    EXPECT_EQ(f.layers.g(510, 0), 0);
}

TEST(MapDrawObjectsTest, ASourceRectangleOffTheObjectSurfaceDrawsNothing) {
    DrawnMap f;
    f.layers.objects.fill(nullptr, 0x7777);
    tools::maps::MapFile m = gridMap(2);
    m.objects = {objectAt(2000, 0, 100, 100, {SMapPiece{2000, 0}}), objectAt(0, 1590, 400, 100)};
    f.load(m);
    ASSERT_TRUE(f.map.DrawObjects(&f.layers.top, &f.layers.objects, &f.layers.ground, PIXEL_MASK_565));
    EXPECT_EQ(f.layers.t(110, 110), kKey);
    EXPECT_EQ(f.layers.t(410, 110), kKey);
    EXPECT_EQ(f.layers.g(110, 110), 0);  // the piece runs off too (2000 + 64 > 2048)
}

// The clip of BltFastClipped is CGraph::BltClipped's: the same cases give the same pixels.
TEST(MapDrawObjectsTest, BltFastClippedCutsLikeTheRenderersClippedBlit) {
    MapScreen s;
    CGraph graph;
    ASSERT_TRUE(graph.InitDDraw(1));
    plat::Surface* source = graph.m_pSurface[SURFACE_GROUND];
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 700; ++x) source->rowPointer(y)[x] = static_cast<std::uint16_t>(x + 1);
    plat::Surface other(640, 480, plat::PixelFormat::rgb565());
    const struct {
        int x, y, width;
    } table[] = {{-20, 0, 100}, {600, 10, 100}, {-30, 20, 700}, {100, 470, 100}, {700, 0, 100}};
    for (const auto& c : table) {
        graph.m_pSurface[SURFACE_BACK]->fill(nullptr, 0);
        other.fill(nullptr, 0);
        graph.BltClipped(SURFACE_BACK, 640, 480, SURFACE_GROUND, 0, c.x, c.y, 0, 0, c.width, 50);
        BltFastClipped(&other, 640, 480, source, 0, c.x, c.y, 0, 0, c.width, 50);
        for (int y = 0; y < 480; ++y)
            ASSERT_EQ(std::memcmp(graph.m_pSurface[SURFACE_BACK]->rowPointer(y), other.rowPointer(y), 640 * 2), 0)
                << c.x << " row " << y;
    }
    EXPECT_EQ(other.rowPointer(0)[0], 0);  // the last case lies wholly outside
    const SClippedBlt far = ClipBlt(3200, 1600, INT32_MAX - 10, 0, 0, 0, 64, 32);
    EXPECT_TRUE(far.source.empty());
}

}  // namespace
