// Loading a map into the layers through the game object: the tile pictures' names and places
// from tiles.ini, the counts held to their limits, the log lines of a load, the header the game
// keeps, and the lists read with the game configuration.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Game.h"
#include "Graph.h"
#include "Map.h"
#include "MapFixtures.h"
#include "PackageWriter.h"
#include "RenderFixtures.h"
#include "plat/file.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The number is first + j, padded with zeros to the digit count of last when pad is set: last 40
// gives two digits (g01), last 120 three (t007), pad false none (t7); last 9 with j 9 gives 10,
// written whole as g10. The type is the folder, joined by a backslash.
TEST(TilePictureNameTest, NamesAndPlacesOfTheTilesIniRules) {
    const struct {
        int type;
        const char* prefix;
        int first, last;
        bool pad;
        int j;
        const char* name;
    } table[] = {
        {2, "g", 1, 40, true, 0, "2\\g01.bmp"},      {2, "g", 1, 40, true, 1, "2\\g02.bmp"},
        {2, "g", 1, 40, true, 39, "2\\g40.bmp"},     {3, "t", 7, 120, true, 0, "3\\t007.bmp"},
        {3, "t", 7, 120, false, 0, "3\\t7.bmp"},     {1, "g", 1, 8, true, 7, "1\\g8.bmp"},
        {1, "g", 1, 9, true, 9, "1\\g10.bmp"},        {6, "s", 101, 154, true, 3, "6\\s104.bmp"},
        {4, "", 0, 100, true, 5, "4\\005.bmp"},       {5, "w", -3, 10, true, 0, "5\\w-3.bmp"},
        {12, "ruin", 1, 56, true, 8, "12\\ruin09.bmp"},
    };
    for (const auto& c : table)
        EXPECT_EQ(mapfile::tilePictureName(c.type, c.prefix, c.first, c.last, c.pad, c.j), c.name) << c.name;
    // Pictures sit ten to a row in 64 x 32 places, and the index wraps at 100: j 9 is at (576, 0),
    // j 10 at (0, 32), j 99 at (576, 288), j 100 back at (0, 0), j 119 at (576, 32).
    const struct {
        int j, x, y;
    } places[] = {{0, 0, 0}, {9, 576, 0}, {10, 0, 32}, {99, 576, 288}, {100, 0, 0}, {119, 576, 32}, {199, 576, 288}};
    for (const auto& p : places) {
        EXPECT_EQ(mapfile::tilePlaceX(p.j), p.x) << p.j;
        EXPECT_EQ(mapfile::tilePlaceY(p.j), p.y) << p.j;
    }
}

// A game object with its renderer on the headless display and packages written by the test.
struct GameOnMap : MapScreen {
    // Base members are set up first, so the headless host and the window exist before CGame is
    // constructed.
    CGame game;

    GameOnMap() {
        EXPECT_TRUE(game.m_pGraph->InitDDraw(1));
        // The package names are set directly on the game object rather than read from game.ini.
        std::snprintf(game.m_szMainPack, sizeof game.m_szMainPack, "%s", "main.qpk");
        std::snprintf(game.m_pGraph->m_szPackage[PACKAGE_TILES], sizeof game.m_pGraph->m_szPackage[PACKAGE_TILES], "%s",
                      "tiles.qpk");
        std::filesystem::create_directories(dir.file("map"));
    }
    void writePackage(const std::string& file, const Entries& entries) {
        testsupport::writeFile(dir.file(file), tools::packageBytes(tools::treeFromEntries(entries)));
    }
    plat::Surface* surface(int i) { return game.m_pGraph->m_pSurface[i]; }
    std::uint16_t pixel(int surfaceIndex, int x, int y) { return surface(surfaceIndex)->rowPointer(y)[x]; }
};

// A tiles.ini section (GBK keys).
std::string section(int type, int count, const char* prefix, int first, int last, const char* pad) {
    char text[512];
    std::snprintf(text, sizeof text, "[%d]\npiccount=%d\n%s=%s\n%s=%d\n%s=%d\n%s=%s\n", type, count, mapfile::kTileKeyPrefix,
                  prefix, mapfile::kTileKeyFirst, first, mapfile::kTileKeyLast, last, mapfile::kTileKeyPad, pad);
    return text;
}

// Picture j of a test type: a solid 64x32 colour that tells j apart.
plat::Colour colourOf(int j) { return plat::rgb(8 * (j % 32), 4 * (j / 32) + 40, 200); }

// Type 1 offers 250 pictures and type 2 120; only the first 200 of type 1 are read, and type 2's
// pictures 100 to 119 land on the places of 0 to 19 while 20 to 99 keep their own.
TEST(MapLoadTilesTest, PicturesPastTwoHundredAreNotReadAndThoseFromAHundredTakeEarlierPlaces) {
    GameOnMap g;
    Entries tiles;
    for (int j = 0; j < 250; ++j)
        tiles.push_back({mapfile::tilePictureName(1, "a", 1, 250, true, j), pictureBmp(64, 32, [&](int, int) { return colourOf(j); })});
    for (int j = 0; j < 120; ++j)
        tiles.push_back({mapfile::tilePictureName(2, "b", 7, 120, true, j), pictureBmp(64, 32, [&](int, int) { return colourOf(j); })});
    g.writePackage("tiles.qpk", tiles);
    g.writePackage("main.qpk", {{"tiles.ini", "[typecount]\ncount=2\n" + section(1, 250, "a", 1, 250, "true") +
                                                  section(2, 120, "b", 7, 120, "true")}});
    g.game.LoadTiles();
    int typeOne = 0, typeTwo = 0;
    for (const auto& [key, picture] : g.game.m_pGraph->m_mapCache1) {
        // rfind(prefix, 0) == 0 is a starts-with test; the cache keys are the entry names with a
        // leading "5", so "51\\" counts type 1's pictures.
        typeOne += key.rfind("51\\", 0) == 0;
        typeTwo += key.rfind("52\\", 0) == 0;
    }
    EXPECT_EQ(typeOne, 200);  // piccount 250 counts as 200
    EXPECT_EQ(typeTwo, 120);
    EXPECT_EQ(g.game.m_pGraph->m_mapCache1.count("52\\b007.bmp"), 1u);  // padded to the last number's 3 digits
    // The tile surface holds the last type's pictures: 100 to 119 over the places of 0 to 19.
    const plat::PixelFormat f = g.surface(SURFACE_TILE)->format();
    // Pixel (5, 5) lies in place 0, now covered by picture 100; (581, 37) in place 19, covered by
    // 119; (5, 69) in place 20 and (581, 293) in place 99 keep pictures 20 and 99.
    EXPECT_EQ(g.pixel(SURFACE_TILE, 5, 5), f.fromColour(colourOf(100)));
    EXPECT_EQ(g.pixel(SURFACE_TILE, 576 + 5, 32 + 5), f.fromColour(colourOf(119)));
    EXPECT_EQ(g.pixel(SURFACE_TILE, 5, 64 + 5), f.fromColour(colourOf(20)));
    EXPECT_EQ(g.pixel(SURFACE_TILE, 576 + 5, 288 + 5), f.fromColour(colourOf(99)));
    EXPECT_EQ(g.logLines("start to show tiles"), 1);
    EXPECT_EQ(g.logLines("show tiles end"), 1);
    EXPECT_FALSE(g.logHas("can not find"));
}

// "TRUE", "false", an empty value and "true " with a trailing space all leave the number unpadded;
// a fresh game for each row keeps one row's cache out of the next.
TEST(MapLoadTilesTest, OnlyTheExactWordTruePadsTheNumbers) {
    const struct {
        const char* pad;
        const char* entry;
    } table[] = {{"true", "1\\t007.bmp"}, {"TRUE", "1\\t7.bmp"}, {"false", "1\\t7.bmp"}, {"", "1\\t7.bmp"}, {"true ", "1\\t7.bmp"}};
    for (const auto& c : table) {
        GameOnMap g;
        g.writePackage("tiles.qpk", {{c.entry, pictureBmp(64, 32, [](int, int) { return plat::rgb(1, 2, 3); })}});
        g.writePackage("main.qpk", {{"tiles.ini", "[typecount]\ncount=1\n" + section(1, 1, "t", 7, 120, c.pad)}});
        g.game.LoadTiles();
        EXPECT_EQ(g.game.m_pGraph->m_mapCache1.count(std::string("5") + c.entry), 1u) << "[" << c.pad << "]";
        // No "can not find" line means the name looked up was exactly the entry written.
        EXPECT_FALSE(g.logHas("can not find")) << "[" << c.pad << "]";
    }
}

// typecount 300 reads 255 types and -2 none, both logged; piccount -5 loads nothing without a log
// line; count 3 with 2 pictures each loads 6.
TEST(MapLoadTilesTest, CountsAreHeldToTheirLimits) {
    const struct {
        const char* typecount;
        int pictures;  // piccount of each type
        bool logged;
        std::size_t loaded;
    } table[] = {{"300", 1, true, 255}, {"-2", 1, true, 0}, {"3", -5, false, 0}, {"3", 2, false, 6}};
    for (const auto& c : table) {
        GameOnMap g;
        Entries tiles;
        std::string ini = std::string("[typecount]\ncount=") + c.typecount + "\n";
        // All 255 sections are always written, so reading past the held count would show up in the
        // cache size; max(0, ...) adds no pictures for a negative piccount.
        for (int t = 1; t <= 255; ++t) {
            ini += section(t, c.pictures, "p", 1, 9, "true");
            for (int j = 0; j < std::max(0, c.pictures); ++j)
                tiles.push_back({mapfile::tilePictureName(t, "p", 1, 9, true, j), pictureBmp(64, 32, [](int, int) { return plat::rgb(9, 9, 9); })});
        }
        g.writePackage("tiles.qpk", tiles);
        g.writePackage("main.qpk", {{"tiles.ini", ini}});
        g.game.LoadTiles();
        EXPECT_EQ(g.game.m_pGraph->m_mapCache1.size(), c.loaded) << c.typecount;
        EXPECT_EQ(g.logHas("tiles.ini [typecount] count"), c.logged) << c.typecount;
    }
}

TEST(MapLoadTilesTest, WithoutTilesIniTheGroundKeepsWhatItHeld) {
    GameOnMap g;
    g.writePackage("main.qpk", {{"other.ini", "[a]\nb=1\n"}});
    // The ground is filled first so that an untouched surface can be told apart after LoadTiles.
    g.surface(SURFACE_GROUND)->fill(nullptr, 0x1234);
    g.game.LoadTiles();
    EXPECT_EQ(g.pixel(SURFACE_GROUND, 100, 100), 0x1234);
    EXPECT_EQ(g.logLines("start to show tiles"), 1);
    EXPECT_EQ(g.logLines("show tiles end"), 1);
}

TEST(MapLoadMapTest, LoadsDrawsAndKeepsTheHeaderWithItsLogLinesInOrder) {
    GameOnMap g;
    // A 2 x 2 map of type 1 with one object whose lower half is a ground piece.
    tools::maps::MapFile m = gridMap(2, "Kestrune");
    SMapObject o{};
    o.m_nPieceCount = 1;
    o.m_pieces[0] = SMapPiece{0, 32};
    o.m_nWidth = 64;
    o.m_nHeight = 64;
    // The object is 64 x 64 at (1536, 100) with one piece; the checks below expect obj.bmp's lower
    // blue half on the ground layer and its red upper half on the top layer, leaving the key
    // colour 0xF81F where the piece lies.
    o.m_nX = 1536;
    o.m_nY = 100;
    m.objects.push_back(o);
    m.placements.push_back(SNpcPlacement{4, 1, 1});
    testsupport::writeFile(g.dir.file("map/a.map"), mapBytes(m));
    g.writePackage("main.qpk", {{"tiles.ini", "[typecount]\ncount=1\n" + section(1, 1, "g", 1, 1, "true")}});
    g.writePackage("tiles.qpk", {{"1\\g1.bmp", pictureBmp(64, 32, [](int, int) { return plat::rgb(0, 255, 0); })},
                                 {"obj.bmp", pictureBmp(64, 64, [](int, int y) { return y < 32 ? plat::rgb(255, 0, 0) : plat::rgb(0, 0, 255); })}});
    ASSERT_TRUE(g.game.LoadMap("map\\a.map"));
    EXPECT_STREQ(g.game.m_mapHeader.m_szName, "Kestrune");
    EXPECT_EQ(g.game.m_mapHeader.m_nSize, 2);
    ASSERT_EQ(g.game.m_pPlacements.size(), 1u);
    EXPECT_EQ(g.game.m_pPlacements[0].m_nRecord, 4);
    const plat::PixelFormat f = g.surface(SURFACE_GROUND)->format();
    // (1568, 16) is the centre of cell (0, 0)'s diamond, whose box this map puts at (1536, 0).
    EXPECT_EQ(g.pixel(SURFACE_GROUND, 1536 + 32, 16), f.fromColour(plat::rgb(0, 255, 0)));  // cell (0, 0)'s tile
    EXPECT_EQ(g.pixel(SURFACE_GROUND, 1540, 140), f.fromColour(plat::rgb(0, 0, 255)));      // the piece
    EXPECT_EQ(g.pixel(SURFACE_TOP, 1540, 110), f.fromColour(plat::rgb(255, 0, 0)));         // the rest on top
    EXPECT_EQ(g.pixel(SURFACE_TOP, 1540, 140), 0xF81F);
    // The object picture stays cached under "5obj.bmp" after the load.
    EXPECT_EQ(g.game.m_pGraph->m_mapCache1.count("5obj.bmp"), 1u);  // kept across maps

    const std::string log = g.log();
    // Each search starts at the previous match, so the lines must appear in this order.
    std::size_t at = 0;
    for (const char* line : {"Start to load map...", "Open map file ok,start to load it!", "Load map over,start to draw map...",
                             "start to show tiles", "show tiles end", "draw objects...ok!", "Draw map over!"}) {
        const std::size_t found = log.find(std::string("----->") + line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found;
    }

    // A map that cannot be loaded: false, nothing drawn, the header kept.
    testsupport::writeFile(g.dir.file("map/bad.map"), "not a map");
    EXPECT_FALSE(g.game.LoadMap("map\\bad.map"));
    EXPECT_FALSE(g.game.LoadMap("map\\none.map"));
    EXPECT_STREQ(g.game.m_mapHeader.m_szName, "Kestrune");
    EXPECT_EQ(g.logLines("Start to load map..."), 3);
    EXPECT_EQ(g.logLines("Draw map over!"), 1);
}

TEST(MapLoadMapTest, TheGameConfigurationReadsTheMapLists) {
    GameOnMap g;
    testsupport::writeFile(g.dir.file("game.ini"), "[MDfile]\nini=main.qpk\n");
    g.writePackage("main.qpk", {{"game.ini", "[MDfile]\ntiles=tiles.qpk\n"},
                                {"maps.ini", "[count]\ncount=2\n[comment]\n1=Home\n2=\xB9\xC5\xCB\xFE\n[name]\n1=a.map\n2=b.map\n"},
                                {"scripts.ini", "[name]\n1=well.gsp\n"}});
    ASSERT_NE(g.game.m_pMap, nullptr);  // made by the constructor
    // The outside game.ini names main.qpk, whose own game.ini and maps.ini are then read; the
    // comments come back in key order with their bytes unchanged.
    ASSERT_TRUE(g.game.LoadGameIni("game.ini"));
    EXPECT_EQ(g.game.m_pMap->Comments(), (std::vector<std::string>{"Home", "\xB9\xC5\xCB\xFE"}));
}

}  // namespace
