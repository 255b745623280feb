// The map writer: a description turned into a map file the game reads back, tiles picked from
// each cell's terrain and foreign neighbours, blocked and walkable cells, ids, placements and the
// objects' drawing order; the same input gives the same bytes; and every refusal names its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Ini.h"
#include "Map.h"
#include "MapFixtures.h"
#include "MapWriter.h"
#include "Terrain.h"
#include "plat/gbk.h"

namespace {

namespace fs = std::filesystem;
namespace tr = tools::terrain;
using tools::maps::Description;
using tools::maps::MapFile;

// tiles.ini, maps.ini and scripts.ini as the demo writes them, every tile picture present (the
// writer only looks for the files), an atlas of a few objects, obj.bmp of 512 x 256.
struct Resources {
    testsupport::TempDir dir;
    CIni tiles, maps, scripts;
    tools::maps::Resources r;

    Resources() {
        // tiles.ini starts with a [typecount] section sized from kTerrains, then holds one section
        // per terrain, named by its type number.
        std::string ini = "[typecount]\ncount=" + std::to_string(tr::kTerrains.size()) + "\n";
        for (const tr::Terrain& t : tr::kTerrains) {
            // Each terrain section gives the picture count, prefix, first and last picture number
            // and pad flag. The keys are the mapfile constants the writer reads, so this ini
            // cannot drift from the writer's spelling of them.
            ini += "[" + std::to_string(t.type) + "]\npiccount=" + std::to_string(tr::pictureCount(t)) + "\n" +
                   mapfile::kTileKeyPrefix + "=" + t.prefix + "\n" + mapfile::kTileKeyFirst + "=" + std::to_string(t.first) +
                   "\n" + mapfile::kTileKeyLast + "=" + std::to_string(tr::lastNumber(t)) + "\n" + mapfile::kTileKeyPad +
                   "=" + (t.pad ? "true" : "false") + "\n";
            // One file per picture index the terrain can use. Its content is only "BM" because the
            // writer checks that the file exists and never reads it.
            for (int j = 0; j < tr::pictureCount(t); ++j) {
                std::string name = mapfile::tilePictureName(t.type, t.prefix, t.first, tr::lastNumber(t), t.pad, j);
                // tilePictureName gives the backslash form used in tiles.ini. The slashes are
                // turned around only to make the file on disk; the refusal at the end of the
                // refusal test quotes the backslash form.
                std::replace(name.begin(), name.end(), '\\', '/');
                // A picture name can carry folders, so the parent folder is made before the file
                // is written.
                fs::create_directories(fs::path(dir.file("tiles/" + name)).parent_path());
                testsupport::writeFile(dir.file("tiles/" + name), "BM");
            }
        }
        testsupport::writeFile(dir.file("tiles.ini"), ini);
        // Three maps have a [name] key, so portal ids 1 to 3 resolve and id 4 is refused in the
        // refusal table.
        testsupport::writeFile(dir.file("maps.ini"), "[count]\ncount=3\n[comment]\n1=a\n2=b\n3=c\n[name]\n1=a.map\n2=b.map\n3=c.map\n");
        // Only script ids 1 and 2 have names, so "script 3" is refused.
        testsupport::writeFile(dir.file("scripts.ini"), "[name]\n1=well.gsp\n2=forest.gsp\n");
        EXPECT_TRUE(tiles.Open("tiles.ini", nullptr));
        EXPECT_TRUE(maps.Open("maps.ini", nullptr));
        EXPECT_TRUE(scripts.Open("scripts.ini", nullptr));
        // r keeps pointers to the three CIni members, so r can only be used while this Resources
        // object lives.
        r.tilesIni = &tiles;
        r.mapsIni = &maps;
        r.scriptsIni = &scripts;
        r.tilesDir = dir.file("tiles");
        // The size of obj.bmp. Parts and ground pieces reaching past 512 x 256 are refused, e.g.
        // "wide" at x 480 with width 64 ends at 544.
        r.objectWidth = 512;
        r.objectHeight = 256;
        // Names are compared byte for byte, so "wolf" and "Bear" give 0, which means no NPC. The
        // GBK-encoded name matching a UTF-8 name in a description shows that the writer converts
        // names to GBK before looking them up.
        r.npcRecord = [](const std::string& name) {
            if (name == "Wolf") return 2;
            if (name == "Elder Maren") return 7;
            if (name == plat::utf8ToGbk("老狼")) return 3;
            return 0;
        };
        // pieces30 holds 30 ground pieces and pieces31 holds 31. "paved" with 30 is accepted but
        // "crowded" with 31 is refused, so a part may carry at most 30 pieces.
        std::string pieces30, pieces31;
        for (int i = 0; i < 30; ++i) pieces30 += "piece 0 0\n";
        pieces31 = pieces30 + "piece 0 0\n";
        std::string error;
        // hut: one part anchored at (32, 40) with two ground pieces and a 2 x 2 block. post: one
        // part with no pieces and one blocked cell. plank: two parts and two walk cells. The last
        // four objects exist only to be refused.
        EXPECT_TRUE(tools::maps::parseAtlas("object hut\npart 0 0 128 96 32 40\npiece 0 64\npiece 64 64\n"
                                            "block 0 0\nblock 1 0\nblock 0 1\nblock 1 1\nend\n"
                                            "object post\npart 200 0 64 64 0 30\nblock 0 0\nend\n"
                                            "object plank\npart 300 0 128 48 32 10\npiece 300 0\npart 300 50 128 20 32 0\n"
                                            "walk 0 0\nwalk 1 0\nend\n"
                                            "object crowded\npart 0 100 64 64 0 30\n" + pieces31 + "block 0 0\nend\n"
                                            "object paved\npart 0 100 64 64 0 30\n" + pieces30 + "end\n"
                                            "object wide\npart 480 0 64 64 0 30\nblock 0 0\nend\n"
                                            "object offside\npart 0 100 64 64 0 30\npiece 500 0\nblock 0 0\nend\n",
                                            r.atlas, error))
            << error;
    }
};

// A 6 x 6 description: grass with a pond in the middle, a road along the bottom row.
std::string description(const std::string& extra = "", const std::string& name = "Test 低语林") {
    return "size 6\nfile test.map\nname " + name + "\nmusic forest.wav\nstart 0 0\ngrid\n"
           "gggggg\n"
           "gggggg\n"
           "ggwwgg\n"
           "ggwwgg\n"
           "gggggg\n"
           "dddddd\n" + extra;
}

bool build(const Resources& r, const std::string& text, MapFile& out, std::string& error) {
    Description d;
    // buildMap runs only if parsing succeeded, so error carries the first failure, from whichever
    // stage produced it.
    return tools::maps::parseDescription(text, d, error) && tools::maps::buildMap(d, r.r, out, error);
}

// Cells are stored by column: index size * x + y. For example, (x 1, y 2) in a 6 x 6 map is
// cells[8].
const SMapCell& at(const MapFile& m, int x, int y) { return m.cells[static_cast<std::size_t>(m.header.m_nSize * x + y)]; }

TEST(MapWriterTest, CellsTakeTheirTerrainsTilesWithEdgesAndTheGameReadsTheMapBack) {
    Resources r;
    MapFile m;
    std::string error;
    // "walk 5 0 0" blocks (5, 0). "portal 3 5 4" puts link id 3 on (5, 4). "script 1 4 4" puts
    // script 1 on (4, 4). The tab, the doubled blanks and the "#" comment around the third NPC
    // name must be stripped, or its lookup would fail.
    ASSERT_TRUE(build(r, description("object hut 0 2\nobject plank 2 2\nwalk 5 0 0\nportal 3 5 4\nscript 1 4 4\nnpc 1 4 Elder Maren\nnpc 4 1 \t老狼  # a comment\nnpc 5 5 Wolf\n"), m, error))
        << error;
    EXPECT_EQ(m.header.m_dwMagic, SMapHeader::kMagic);
    EXPECT_STREQ(m.header.m_szFileName, "test.map");
    EXPECT_EQ(std::string(m.header.m_szName), plat::utf8ToGbk("Test 低语林"));
    EXPECT_STREQ(m.header.m_szMusic, "forest.wav");
    EXPECT_EQ(m.header.m_nSize, 6);
    ASSERT_EQ(m.cells.size(), 36u);

    const tr::Terrain& grass = *tr::find('g');
    const tr::Terrain& water = *tr::find('w');
    // The expected tile is recomputed the way the writer must pick it. The variant is cellHash(x,
    // y) modulo the variants for that neighbour mask, turned into a picture index and then into
    // the picture's place in the tile sheet. The choice therefore depends only on the cell and its
    // mask.
    auto tileOf = [](const tr::Terrain& t, unsigned mask, int x, int y) {
        const int j = tr::pictureIndex(t, mask, static_cast<int>(tr::cellHash(x, y) % tr::variantsOf(t, mask)));
        return plat::Point{mapfile::tilePlaceX(j), mapfile::tilePlaceY(j)};
    };
    auto tile = [&](int x, int y) { return plat::Point{at(m, x, y).m_nTileX, at(m, x, y).m_nTileY}; };
    // The pond's corners: water with grass on its two outer sides; grass has no edges.
    EXPECT_EQ(tile(2, 2), tileOf(water, tr::kSideXm | tr::kSideYm, 2, 2));
    EXPECT_EQ(tile(3, 2), tileOf(water, tr::kSideXp | tr::kSideYm, 3, 2));
    EXPECT_EQ(tile(3, 3), tileOf(water, tr::kSideXp | tr::kSideYp, 3, 3));
    // Grass uses mask 0 even beside the pond, because only the water cells take edges.
    EXPECT_EQ(tile(1, 1), tileOf(grass, 0, 1, 1));
    // The road's cells beside the grass above them; the grid's own edge makes no edge.
    EXPECT_EQ(tile(0, 5), tileOf(*tr::find('d'), tr::kSideYm, 0, 5));
    // m_byType holds the terrain's type number, not its grid letter.
    EXPECT_EQ(at(m, 2, 2).m_byType, water.type);
    EXPECT_EQ(at(m, 0, 0).m_byType, grass.type);
    // Every cell's position is its box from boxX/boxY, whatever its terrain or objects.
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) {
            EXPECT_EQ(at(m, x, y).m_nX, mapfile::boxX(x, y));
            EXPECT_EQ(at(m, x, y).m_nY, mapfile::boxY(x, y));
        }

    // Water and the hut's cells are blocked; the plank makes its water cells walkable; the walk
    // statement blocks a cell.
    EXPECT_EQ(at(m, 3, 3).m_nWalk, 0);
    // (2, 2) and (3, 2) are water under the plank placed at 2 2. Its walk marks at 0 0 and 1 0 are
    // offsets from that origin, so they turn these two water cells walkable, while (3, 3) stays
    // blocked.
    EXPECT_EQ(at(m, 2, 2).m_nWalk, 1);
    EXPECT_EQ(at(m, 3, 2).m_nWalk, 1);
    // The hut at 0 2 blocks its offsets 0..1 by 0..1, which are cells (0..1, 2..3). (5, 0) is
    // blocked by the walk statement.
    for (plat::Point c : {plat::Point{0, 2}, plat::Point{1, 2}, plat::Point{0, 3}, plat::Point{1, 3}, plat::Point{5, 0}})
        EXPECT_EQ(at(m, c.x, c.y).m_nWalk, 0) << c.x << "," << c.y;
    EXPECT_EQ(at(m, 4, 0).m_nWalk, 1);
    EXPECT_EQ(at(m, 5, 4).m_byLink, 3);
    EXPECT_EQ(at(m, 4, 4).m_byScript, 1);

    // Objects: one record per part, placed by the origin cell's box and the part's anchor.
    ASSERT_EQ(m.objects.size(), 3u);
    ASSERT_EQ(m.header.m_nObjectCount, 3);
    // Object records follow the drawing order. Here the hut comes first, then the plank's two
    // parts.
    const SMapObject& hut = m.objects[0];
    // Placed at the origin cell's box minus the part's anchor (32, 40) from the atlas.
    EXPECT_EQ(hut.m_nX, mapfile::boxX(0, 2) - 32);
    EXPECT_EQ(hut.m_nY, mapfile::boxY(0, 2) - 40);
    EXPECT_EQ(hut.m_nPieceCount, 2);
    EXPECT_EQ(hut.m_pieces[1].m_nU, 64);
    EXPECT_EQ(hut.m_pieces[1].m_nV, 64);
    // Two plank statements' worth of records come from one statement, because each part is its own
    // record, in atlas order.
    EXPECT_EQ(m.objects[1].m_nSrcY, 0);
    EXPECT_EQ(m.objects[2].m_nSrcY, 50);  // the plank's second part after its first
    ASSERT_EQ(m.placements.size(), 3u);
    // Placements keep description order: Elder Maren (record 7) first, the GBK-named NPC at x 4
    // second.
    EXPECT_EQ(m.placements[0].m_nRecord, 7);
    EXPECT_EQ(m.placements[1].m_nX, 4);

    // What the game reads back.
    MapScreen s;
    // The encoded bytes go into the MapScreen fixture's folder, where CMap::Load looks for
    // "test.map" by name.
    testsupport::writeFile(s.dir.file("test.map"), tools::maps::encodeMap(m));
    CMap map;
    std::vector<SNpcPlacement> placements;
    // Load also hands back the NPC placements read from the file.
    ASSERT_TRUE(map.Load("test.map", placements));
    // The placements by their record numbers, in the order of the description.
    ASSERT_EQ(placements.size(), 3u);
    EXPECT_EQ(placements[0].m_nRecord, 7);
    EXPECT_EQ(placements[0].m_nX, 1);
    EXPECT_EQ(placements[0].m_nY, 4);
    EXPECT_EQ(placements[1].m_nRecord, 3);
    EXPECT_EQ(placements[2].m_nRecord, 2);
    EXPECT_EQ(map.Objects().size(), 3u);
    // GetCellFlag takes a pixel point, so the centre of water cell (3, 3) is used. 0 means
    // blocked.
    const plat::Point c = centreOf(3, 3);
    EXPECT_EQ(map.GetCellFlag(c.x, c.y), 0);
    // GetCellPos returns the same box position the writer stored for the cell.
    EXPECT_EQ(map.GetCellPos(5, 4), (plat::Point{mapfile::boxX(5, 4), mapfile::boxY(5, 4)}));
}

TEST(MapWriterTest, TheSameDescriptionGivesTheSameBytes) {
    Resources r;
    const std::string text = description("object hut 0 2\nobject post 4 1\nnpc 5 5 Wolf\n");
    MapFile a, b;
    std::string error;
    ASSERT_TRUE(build(r, text, a, error)) << error;
    ASSERT_TRUE(build(r, text, b, error)) << error;
    EXPECT_EQ(tools::maps::encodeMap(a), tools::maps::encodeMap(b));
    // The byte count is a 92-byte header, 36 cells of 32 bytes, 276 bytes for each of the two
    // one-part objects (hut and post) and 32 for the one placement.
    EXPECT_EQ(tools::maps::encodeMap(a).size(), 92u + 36 * 32 + 2 * 276 + 32);
}

TEST(MapWriterTest, ObjectsBehindOthersAreDrawnFirst) {
    Resources r;
    MapFile m;
    std::string error;
    // The post at (4, 1) stands in front of the hut's cells (2..3, 0..1) along X: it comes
    // after the hut although its line comes first; the post at (0, 1) lies behind both.
    ASSERT_TRUE(build(r, description("object post 4 1\nobject hut 2 0\nobject post 0 1\n"), m, error)) << error;
    ASSERT_EQ(m.objects.size(), 3u);
    // The post's anchor x is 0, so its m_nX is exactly the box x of (0, 1). That identifies which
    // post came first.
    EXPECT_EQ(m.objects[0].m_nX, mapfile::boxX(0, 1));
    // The hut is the only object here whose part starts at source x 0.
    EXPECT_EQ(m.objects[1].m_nSrcX, 0);  // the hut
    EXPECT_EQ(m.objects[2].m_nX, mapfile::boxX(4, 1));
}

TEST(MapWriterTest, RefusesWhatTheGameCouldNotUseNamingTheLine) {
    Resources r;
    // 14 double-byte characters take 28 bytes.
    const std::string chinese14 = "一二三四五六七八九十一二三四";  // 28 bytes in GBK
    const struct {
        std::string text;
        const char* message;
    } table[] = {
        {"size 0\nfile t.map\nname T\nmusic m.wav\nstart 0 0\ngrid\n", "line 1: size 0 is outside 1..49"},
        {"size 50\nfile t.map\nname T\nmusic m.wav\nstart 0 0\ngrid\n", "line 1: size 50 is outside 1..49"},
        {"size 1\nfile twentybytesnames.map\nname T\nmusic m.wav\nstart 0 0\ngrid\ng\n", "line 2: the file name"},
        {"size 1\nfile ../t.map\nname T\nmusic m.wav\nstart 0 0\ngrid\ng\n", "line 2: the file name"},
        {description("", chinese14), "line 3: the name takes 28 bytes in GBK"},
        {description("", "a\xFF"), "line 3: the name is not text that GBK can hold"},
        {"size 1\nfile t.map\nname T\nmusic sixteenbytes.wav\nstart 0 0\ngrid\ng\n", "line 4: the music"},
        {"size 1\nfile t.map\nname T\nmusic m.wav\nstart 1 0\ngrid\ng\n", "line 5: the start cell lies outside the grid"},
        {"size 2\nfile t.map\nname T\nmusic m.wav\nstart 0 0\ngrid\nwg\ngg\n", "line 5: the start cell is blocked"},
        {description("object hut 0 0\n"), "line 5: the start cell is blocked"},
        {description("npc 6 0 Wolf\n"), "line 13: the placement cell lies outside the grid"},
        {description("npc 2 2 Wolf\n"), "line 13: the placement cell is blocked"},
        {description("npc 1 1 Bear\n"), "line 13: no NPC named \"Bear\" in the NPC file"},
        {description("npc 1 1 wolf\n"), "line 13: no NPC named \"wolf\""},
        {description("npc 1 1 \xff\n"), "line 13: no NPC named"},
        {description("npc 1 1\n"), "line 13: an NPC placement is \"npc X Y NAME\""},
        {description("npc 2 Wolf\n"), "line 13: an NPC placement is \"npc X Y NAME\""},
        {description("object crowded 1 1\n"), "line 13: object crowded has a part of 31 pieces"},
        {description("object wide 1 1\n"), "line 13: object wide lies outside obj.bmp (512x256)"},
        {description("object offside 1 1\n"), "line 13: a ground piece of object offside lies outside obj.bmp"},
        {description("object hut 5 5\n"), "line 13: object hut stands on cell 6 5 outside the grid"},
        {description("object barn 1 1\n"), "line 13: no object \"barn\" in the atlas"},
        {description("portal 4 1 1\n"), "line 13: id 4 has no key in maps.ini [name]"},
        {description("script 3 1 1\n"), "line 13: id 3 has no key in scripts.ini [name]"},
        {description("script 0 1 1\n"), "line 13: an id is 1 to 255"},
        {description("portal 256 1 1\n"), "line 13: an id is 1 to 255"},
        {description("walk 1 1 2\n"), "line 13: a walk flag is 0 or 1"},
        {description("walk 6 1 1\n"), "line 13: the cell lies outside the grid"},
        {description("tree 1 1\n"), "line 13: cannot read"},
        {"size 2\nfile t.map\nname T\nmusic m.wav\nstart 0 0\ngrid\ngg\ngx\n", "line 8: unknown terrain 'x' at 1"},
        {"size 2\nfile t.map\nname T\nmusic m.wav\nstart 0 0\ngrid\nggg\ngg\n", "line 7: a grid row of 3 letters"},
        {"size 2\nfile t.map\nname T\nmusic m.wav\nstart 0 0\ngrid\ngg\n", "line 6: the grid has 1 of its 2 rows"},
        {"size 2\nfile t.map\nname T\nstart 0 0\ngrid\ngg\ngg\n", "no music"},
    };
    for (const auto& c : table) {
        MapFile m;
        std::string error;
        EXPECT_FALSE(build(r, c.text, m, error)) << c.message;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "wanted \"" << c.message << "\", got \"" << error << "\"";
    }

    // More than the game's map reader takes: objects, their pieces, NPC placements. At the
    // limits the map is written.
    const struct {
        const char* line;
        int count;
        // Whether buildMap is expected to succeed at this count.
        bool written;
        const char* message;
    } many[] = {
        {"object post 1 1\n", mapfile::kMaxObjects, true, ""},
        {"object post 1 1\n", mapfile::kMaxObjects + 1, false, "the map has 8193 objects with 0 pieces"},
        {"object paved 1 1\n", mapfile::kMaxPieces / 30, true, ""},
        {"object paved 1 1\n", mapfile::kMaxPieces / 30 + 1, false, "the map has 2185 objects with 65550 pieces"},
        {"npc 1 1 Wolf\n", mapfile::kMaxPlacements, true, ""},
        {"npc 1 1 Wolf\n", mapfile::kMaxPlacements + 1, false, "the map has 0 objects with 0 pieces covering 0 pixels and 4097"},
    };
    for (const auto& c : many) {
        std::string lines;
        // The refusal lists objects, pieces, pixels and placements in that order. A post has no
        // pieces, so 8193 posts give "0 pieces", and 2185 paved objects give 2185 x 30 = 65550
        // pieces.
        for (int i = 0; i < c.count; ++i) lines += c.line;
        MapFile m;
        std::string error;
        EXPECT_EQ(build(r, description(lines), m, error), c.written) << c.line << c.count << ": " << error;
        if (!c.written) {
            EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        }
    }

    // A tile picture missing from the tiles folder: the first grid row using it.
    const tr::Terrain& water = *tr::find('w');
    // The picture for water with grass on its -X and -Y sides, variant 0. The pond's top-left cell
    // (2, 2) has that mask.
    const int j = tr::pictureIndex(water, tr::kSideXm | tr::kSideYm, 0);
    std::string name = mapfile::tilePictureName(water.type, water.prefix, water.first, tr::lastNumber(water), water.pad, j);
    // The backslash form is kept for the message, which quotes the name as tiles.ini spells it.
    const std::string entry = name;
    std::replace(name.begin(), name.end(), '\\', '/');
    fs::remove(r.dir.file("tiles/" + name));
    MapFile m;
    std::string error;
    EXPECT_FALSE(build(r, description(), m, error));
    EXPECT_EQ(error.rfind("line 9: the tile picture " + entry + " of pond water", 0), 0u) << error;
}

}  // namespace
