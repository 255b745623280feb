// The demo's map content as the build made it: tiles.ini in the main package agreeing with the
// terrain table and naming pictures the tiles package holds, maps.ini and scripts.ini, the three
// maps' headers, start cells, portals and objects; and the art generator and the map writer
// giving the same bytes again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Ini.h"
#include "Map.h"
#include "MapFixtures.h"
#include "QPK_File.h"
#include "Terrain.h"
#include "plat/dib.h"
#include "plat/file.h"
#include "plat/gbk.h"

namespace {

namespace fs = std::filesystem;
namespace tr = tools::terrain;

// Every package, map and data file these tests read is taken from the build's demo folder, not
// from the temporary folder.
std::string demo(const std::string& name) { return testsupport::buildDir() + "/demo/" + name; }

// GetString hands back a buffer the caller frees with delete[]; a null result becomes the empty
// string, so a comparison with an expected prefix or with "true" fails instead of crashing.
std::string iniString(CIni& ini, const char* section, const char* key) {
    char* v = ini.GetString(section, key);
    std::string s = v ? v : "";
    delete[] v;
    return s;
}

// Each type section of tiles.ini must match its terrain table entry key by key, and every picture
// name the naming rules give for j from 0 to pictureCount - 1 must be an entry of tiles.qpk.
TEST(MapContentTest, TilesIniNamesEveryPictureOfTheTerrainTable) {
    testsupport::TempDir dir;
    plat::headless::install();
    CIni ini;
    ASSERT_TRUE(ini.Open("tiles.ini", demo("main.qpk").c_str()));
    EXPECT_EQ(ini.GetInt("typecount", "count"), static_cast<int>(tr::kTerrains.size()));
    CQPK_File tiles;
    ASSERT_TRUE(tiles.Open(demo("tiles.qpk").c_str()));
    // The pad forms and digit widths in use are collected over the whole table, so the content
    // itself must exercise both pad settings and all three widths.
    std::set<bool> pads;
    std::set<int> digits;
    for (const tr::Terrain& t : tr::kTerrains) {
        const std::string s = std::to_string(t.type);
        EXPECT_EQ(ini.GetInt(s.c_str(), "piccount"), tr::pictureCount(t)) << t.name;
        EXPECT_EQ(iniString(ini, s.c_str(), mapfile::kTileKeyPrefix), t.prefix) << t.name;
        EXPECT_EQ(ini.GetInt(s.c_str(), mapfile::kTileKeyFirst), t.first) << t.name;
        EXPECT_EQ(ini.GetInt(s.c_str(), mapfile::kTileKeyLast), tr::lastNumber(t)) << t.name;
        // The pad key counts as set only when its text is exactly "true".
        EXPECT_EQ(iniString(ini, s.c_str(), mapfile::kTileKeyPad) == "true", t.pad) << t.name;
        pads.insert(t.pad);
        digits.insert(mapfile::tileDigits(tr::lastNumber(t)));
        for (int j = 0; j < tr::pictureCount(t); ++j) {
            const std::string name = mapfile::tilePictureName(t.type, t.prefix, t.first, tr::lastNumber(t), t.pad, j);
            EXPECT_TRUE(tiles.FindEntry(name.c_str())) << name;
        }
    }
    // Both forms of 补位 and numbers of one, two and three digits.
    EXPECT_EQ(pads.size(), 2u);
    EXPECT_EQ(digits, (std::set<int>{1, 2, 3}));
    // The picture the map objects are cut from sits in the tiles package beside the tile pictures.
    EXPECT_TRUE(tiles.FindEntry("obj.bmp"));
}

TEST(MapContentTest, MapsIniAndScriptsIni) {
    testsupport::TempDir dir;
    plat::headless::install();
    // [name] comes last, so that a missing key never reads another section's value.
    const auto bytes = plat::readFile(testsupport::buildDir() + "/pkgsrc/main/maps.ini");
    ASSERT_TRUE(bytes);
    const std::string text(bytes->begin(), bytes->end());
    // find returns npos, the largest size_t, for a missing header, so a missing [count] or
    // [comment] fails these comparisons; a missing [name] would pass them, which is why it is
    // checked on its own just below.
    EXPECT_LT(text.find("\n[count]"), text.find("\n[comment]"));
    EXPECT_LT(text.find("\n[comment]"), text.find("\n[name]"));
    EXPECT_NE(text.find("\n[name]"), std::string::npos);
    CIni maps;
    ASSERT_TRUE(maps.Open("maps.ini", demo("main.qpk").c_str()));
    const int count = maps.GetInt("count", "count");
    EXPECT_EQ(count, 3);
    // Bytes of 0x80 or more are counted over all comments, so at least one comment must carry
    // non-ASCII text.
    int chinese = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string id = std::to_string(i);
        const std::string name = iniString(maps, "name", id.c_str()), comment = iniString(maps, "comment", id.c_str());
        EXPECT_TRUE(fs::is_regular_file(demo("map/" + name))) << id << " " << name;
        EXPECT_FALSE(comment.empty()) << id;
        for (unsigned char ch : comment) chinese += ch >= 0x80;
        // Converting to UTF-8 and back must give the same bytes, so each comment is well-formed
        // GBK and not stray high bytes.
        EXPECT_EQ(plat::utf8ToGbk(plat::gbkToUtf8(comment)), comment) << id;
    }
    EXPECT_GT(chinese, 0);
    CIni scripts;
    ASSERT_TRUE(scripts.Open("scripts.ini", demo("main.qpk").c_str()));
    EXPECT_EQ(iniString(scripts, "name", "1"), "well.gsp");
    EXPECT_EQ(iniString(scripts, "name", "2"), "forest.gsp");
    EXPECT_EQ(iniString(scripts, "name", "3"), "home.gsp");
}

// The size of obj.bmp is read first so that every object's source rectangle can be checked against
// it.
TEST(MapContentTest, TheThreeMapsHeadersStartCellsPortalsAndObjects) {
    testsupport::TempDir dir;
    plat::headless::install();
    int objectWidth = 0, objectHeight = 0;
    {
        const auto obj = plat::readFile(testsupport::buildDir() + "/pkgsrc/tiles/obj.bmp");
        ASSERT_TRUE(obj);
        ASSERT_TRUE(plat::dibSize(obj->data(), obj->size(), objectWidth, objectHeight));
        EXPECT_LE(objectWidth, 2048);
        EXPECT_LE(objectHeight, 1600);
    }
    // For each demo map: the expected header fields and the exact sets of link and script numbers
    // its cells must carry.
    const struct {
        const char* file;
        int size;
        const char* name;  // UTF-8
        const char* music;
        std::set<int> links, scripts;
    } maps[] = {{"main.map", 40, "Kestrune Village", "field.wav", {2}, {1, 2, 3}},
                {"whisperwood.map", 49, "Whisperwood 低语林", "forest.wav", {1, 3}, {}},
                {"watchtower.map", 32, "The Old Watchtower 古塔", "forest.wav", {2}, {}}};
    // LoadLists is given the bare name "main.qpk", so the package is copied into the temporary
    // folder first.
    fs::copy_file(demo("main.qpk"), dir.file("main.qpk"));
    for (const auto& m : maps) {
        CMap map;
        // A fresh CMap for each map; its lists are loaded before Load because the link checks
        // below ask for map names and comments.
        map.LoadLists("main.qpk");
        std::vector<SNpcPlacement> placements;
        ASSERT_TRUE(map.Load(demo(std::string("map/") + m.file).c_str(), placements)) << m.file;
        const SMapHeader& h = map.GetHeader();
        EXPECT_STREQ(h.m_szFileName, m.file);
        EXPECT_EQ(h.m_nSize, m.size) << m.file;
        // The header keeps its name in GBK, so the UTF-8 expectation is converted before
        // comparing; the stored name must also fit in 26 bytes.
        EXPECT_EQ(std::string(h.m_szName), plat::utf8ToGbk(m.name)) << m.file;
        EXPECT_LE(std::string(h.m_szName).size(), 26u);
        EXPECT_STREQ(h.m_szMusic, m.music);
        // Every cell's box where the grid puts it, on the layers.
        const int n = h.m_nSize;
        std::set<int> links, scripts;
        std::vector<plat::Point> special;
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                // Cells are stored column by column: cell (x, y) is at index n * x + y, so on a
                // 40-cell map (2, 3) is index 83.
                const SMapCell& c = map.Cells()[static_cast<std::size_t>(n * x + y)];
                EXPECT_EQ(map.GetCellPos(x, y), (plat::Point{mapfile::boxX(x, y), mapfile::boxY(x, y)}));
                if (c.m_byLink) {
                    links.insert(c.m_byLink);
                    special.push_back({x, y});
                    // The link lookups take layer pixel coordinates, so they are asked at the
                    // centre of the cell's diamond rather than with its grid indices.
                    const plat::Point p = centreOf(x, y);
                    EXPECT_TRUE(map.GetLinkMapName(p.x, p.y).has_value());
                    EXPECT_TRUE(map.GetLinkMapComment(p.x, p.y).has_value()) << m.file << " link " << int{c.m_byLink};
                }
                if (c.m_byScript) {
                    scripts.insert(c.m_byScript);
                    special.push_back({x, y});
                }
            }
        EXPECT_EQ(links, m.links) << m.file;
        EXPECT_EQ(scripts, m.scripts) << m.file;
        // The start cell, where portals land, is walkable and two cells or more from every
        // portal and script cell.
        const plat::Point start = centreOf(h.m_nStartX, h.m_nStartY);
        EXPECT_NE(map.GetCellFlag(start.x, start.y), 0) << m.file;
        // The distance is the larger of the two grid differences: with the start at (10, 10), a
        // portal at (11, 12) gives 2 and passes, one at (11, 11) gives 1 and fails.
        for (plat::Point p : special)
            EXPECT_GE(std::max(std::abs(p.x - h.m_nStartX), std::abs(p.y - h.m_nStartY)), 2) << m.file << " " << p.x << "," << p.y;
        // Every object's picture must lie within obj.bmp and use at most 30 pieces.
        for (const SMapObject& o : map.Objects()) {
            EXPECT_GE(o.m_nSrcX, 0);
            EXPECT_LE(o.m_nSrcX + o.m_nWidth, objectWidth);
            EXPECT_LE(o.m_nSrcY + o.m_nHeight, objectHeight);
            EXPECT_LE(o.m_nPieceCount, 30);
        }
        EXPECT_GT(map.Objects().size(), 50u) << m.file;
    }
}

// Two folders hold the same files with the same bytes.
void expectSameTree(const std::string& built, const std::string& again) {
    // Every regular file under built must have a byte-equal twin at the same relative path under
    // again.
    int compared = 0;
    for (const auto& e : fs::recursive_directory_iterator(built)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), built).string();
        EXPECT_TRUE(testsupport::readFile(again + "/" + rel) == testsupport::readFile(e.path().string())) << rel;
        ++compared;
    }
    // Counting the files under again and requiring the same number proves it holds no extra files;
    // more than 300 keeps an empty or nearly empty tree from passing.
    int made = 0;
    for (const auto& e : fs::recursive_directory_iterator(again)) made += e.is_regular_file();
    EXPECT_EQ(compared, made);
    EXPECT_GT(compared, 300);
}

TEST(MapContentTest, TheTilesAndTheMapsComeOutTheSameAgain) {
    testsupport::TempDir dir;
    plat::headless::install();
    const std::string pkgsrc = testsupport::buildDir() + "/pkgsrc";
    // Each path is wrapped in single quotes for the shell std::system runs, so spaces in build
    // paths do not split arguments.
    const std::string art = std::string("'") + ARTGEN_PATH + "' '" + dir.file("tiles") + "' '" + ARTGEN_LIBERTINE_DIR + "' '" +
                            ARTGEN_DEJAVU_DIR + "' --set tiles --atlas '" + dir.file("obj.atlas") + "'";
    ASSERT_EQ(std::system(art.c_str()), 0) << art;
    expectSameTree(pkgsrc + "/tiles", dir.file("tiles"));
    EXPECT_TRUE(testsupport::readFile(dir.file("obj.atlas")) == testsupport::readFile(pkgsrc + "/obj.atlas"));

    // Each map is rebuilt from its text source against the freshly generated tiles and atlas, with
    // the ini files from pkgsrc and the NPC file from the demo, and must equal the demo's map byte
    // for byte.
    for (const char* name : {"main", "whisperwood", "watchtower"}) {
        const std::string out = dir.file(std::string(name) + ".map");
        const std::string command = std::string("'") + MAPWRITER_PATH + "' '" + testsupport::sourceDir() + "/content/maps/" + name +
                                    ".txt' '" + out + "' --tiles-ini '" + pkgsrc + "/main/tiles.ini' --maps-ini '" + pkgsrc +
                                    "/main/maps.ini' --scripts-ini '" + testsupport::sourceDir() +
                                    "/content/main/scripts.ini' --tiles-dir '" + dir.file("tiles") + "' --atlas '" +
                                    dir.file("obj.atlas") + "' --npc-file '" + demo("data/npc.npc") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(testsupport::readFile(out) == testsupport::readFile(demo(std::string("map/") + name + ".map"))) << name;
    }
    // The map writer refuses to write a map under a name other than its own.
    const std::string wrong = std::string("'") + MAPWRITER_PATH + "' '" + testsupport::sourceDir() + "/content/maps/main.txt' '" +
                              dir.file("other.map") + "' --tiles-ini '" + pkgsrc + "/main/tiles.ini' --maps-ini '" + pkgsrc +
                              "/main/maps.ini' --scripts-ini '" + testsupport::sourceDir() + "/content/main/scripts.ini' --tiles-dir '" +
                              dir.file("tiles") + "' --atlas '" + dir.file("obj.atlas") + "' --npc-file '" + demo("data/npc.npc") +
                              "' 2>/dev/null";
    EXPECT_NE(std::system(wrong.c_str()), 0);
    EXPECT_FALSE(fs::exists(dir.file("other.map")));
}

}  // namespace
