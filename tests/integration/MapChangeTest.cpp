// Map changes on the demo data, frame by frame: the fade-out, the loading notice, the map
// drawn into the layers, the hero made for a new game or moved for a change, the map's NPCs by
// name and number, the new game's empty stores, what every entry clears, the fade into play;
// every portal of the three maps in turn; the boxes that end the game when a map, the role
// file or the NPC file fails; and a reviewed snapshot of the village with each NPC drawn once.
#include <gtest/gtest.h>

#include <signal.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Graph.h"
#include "Mission.h"
#include "Png.h"
#include "Snapshot.h"
#include "plat/bytes.h"
#include "plat/window.h"

namespace {

using testsupport::StartedGame;
using Npcs = std::vector<std::pair<int, std::string>>;

const Npcs kVillage = {{1, "Elder Maren"}, {2, "Tobin"},  {3, "Brann"}, {4, "Garrick"},
                       {5, "Liesel"},      {6, "Aldous"}, {7, "Wenna"}, {8, "Nell"},
                       {9, "Mira"},        {10, "Orin"},  {11, "Rune Stone"}};
const Npcs kWood = {{1, "Wolf"}, {2, "Wolf"}, {3, "Wolf"}, {4, "Wolf"}, {5, "Wolf"}, {6, "Wolf"}, {7, "Harrow"}};
const Npcs kTower = {{1, "Magpie"}, {2, "Sage Ilvane"}};

std::uint16_t Pixel(const CGame& game, int surface, int x, int y) {
    return game.m_pGraph->m_pSurface[surface]->rowPointer(y)[x];
}

TEST(MapChangeTest, ANewGameFadesOutShowsTheNoticeEntersTheVillageAndFadesIntoPlay) {
    StartedGame g;
    ASSERT_TRUE(g.Start());
    CGame& game = *g.game;
    game.m_nState = GS_MAIN_MENU;

    EXPECT_EQ(game.ChangeMap("main.map", -1, -1, 5, 1), 1);
    EXPECT_EQ(game.m_strTargetMap, "main.map");
    EXPECT_EQ(game.m_nTargetX, -1);
    EXPECT_EQ(game.m_nTargetDir, 5);
    EXPECT_EQ(game.m_bNewGame, 1);
    EXPECT_EQ(game.m_nState, GS_FADE);
    EXPECT_EQ(game.m_fade.m_nNextState, GS_MAP_LOADING);
    EXPECT_EQ(g.RunTo(GS_MAP_LOADING), 8);

    // The notice, then the map entered in the next frame.
    game.RunFrame();
    EXPECT_EQ(game.m_nState, GS_ENTER_MAP);
    plat::Surface* back = game.m_pGraph->m_pSurface[SURFACE_BACK];
    const std::uint16_t notice = back->format().fromColour(plat::rgb(218, 62, 2));
    int noticePixels = 0;
    for (int y = 220; y < 260; ++y)
        for (int x = 200; x < 440; ++x) noticePixels += Pixel(game, SURFACE_BACK, x, y) == notice;
    EXPECT_GT(noticePixels, 100);
    EXPECT_EQ(Pixel(game, SURFACE_BACK, 5, 5), 0);
    EXPECT_EQ(game.m_pPlayer, nullptr);

    game.RunFrame();
    EXPECT_EQ(game.m_nState, GS_FADE);
    EXPECT_EQ(game.m_fade.m_nNextState, GS_PLAY);
    EXPECT_STREQ(game.m_mapHeader.m_szFileName, "main.map");
    EXPECT_STREQ(game.m_mapHeader.m_szName, "Kestrune Village");
    // The layers: tiles in the grid, black outside it; the objects on the top layer.
    const plat::Point start = game.m_pMap->GetCellPos(16, 23);
    EXPECT_NE(Pixel(game, SURFACE_GROUND, start.x + 32, start.y + 16), 0);
    EXPECT_EQ(Pixel(game, SURFACE_GROUND, 5, 5), 0);
    EXPECT_EQ(Pixel(game, SURFACE_TOP, 5, 5), 0xF81F);
    const plat::Point house = game.m_pMap->GetCellPos(10, 9);  // the elder's house
    int housePixels = 0;
    for (int y = house.y - 128; y < house.y + 32; ++y)
        for (int x = house.x - 64; x < house.x + 128; ++x) housePixels += Pixel(game, SURFACE_TOP, x, y) != 0xF81F;
    EXPECT_GT(housePixels, 5000);

    // The hero stands with its frame on the start cell's box, facing down.
    ASSERT_NE(game.m_pPlayer, nullptr);
    const CRole& hero = *game.m_pPlayer;
    EXPECT_STREQ(hero.m_szName, "varlek");
    EXPECT_EQ(hero.m_nCacheFlag, 1);
    EXPECT_EQ(hero.m_nAttack, 10);
    EXPECT_EQ(hero.m_nHP, 100);
    EXPECT_EQ((plat::Point{hero.m_nX, hero.m_nY}), g.StandingOn(16, 23, 64, 96));
    EXPECT_EQ(hero.m_nDirection, 5);
    EXPECT_STREQ(hero.GetState(), "stand");
    EXPECT_EQ(hero.m_nIndex, 0);

    // The village's people in placement order, each on its cell.
    EXPECT_EQ(g.Npcs(), kVillage);
    ASSERT_EQ(game.m_pPlacements.size(), kVillage.size());
    for (std::size_t i = 0; i < kVillage.size(); ++i) {
        const CRoleNPC* npc = game.GetNpc(static_cast<int>(i) + 1);
        ASSERT_NE(npc, nullptr);
        EXPECT_EQ(npc->m_nIndex, static_cast<int>(i) + 1);
        const SNpcPlacement& p = game.m_pPlacements[i];
        EXPECT_EQ((plat::Point{npc->m_nX, npc->m_nY}), g.StandingOn(p.m_nX, p.m_nY, 64, 96)) << npc->m_szName;
    }
    EXPECT_EQ(game.GetNpc(0), nullptr);
    EXPECT_EQ(game.GetNpc(12), nullptr);
    EXPECT_EQ(game.m_nRoamFrames, -1);
    EXPECT_EQ(game.m_bMusicStarted, 0);

    // The fade into play: the notice darkens frame by frame.
    EXPECT_EQ(g.RunTo(GS_PLAY), 8);
}

TEST(MapChangeTest, AChangePutsTheHeroOnTheBoxCornerAndNoCellMeansTheStartCell) {
    StartedGame g;
    ASSERT_TRUE(g.Start());
    CGame& game = *g.game;
    ASSERT_TRUE(g.Enter("main.map", -1, -1, 5, 1));
    CRole* hero = game.m_pPlayer;

    ASSERT_TRUE(g.Enter("whisperwood.map", 10, 12, 3, 0));
    EXPECT_EQ(game.m_pPlayer, hero);  // the same hero, moved
    const plat::Point box = game.m_pMap->GetCellPos(10, 12);
    EXPECT_EQ((plat::Point{hero->m_nX, hero->m_nY}), box);
    EXPECT_EQ(hero->m_nDirection, 3);
    EXPECT_EQ(g.Npcs(), kWood);
    // The wolves go for the hero from the start; Harrow waits.
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(game.GetNpc(n)->m_pTarget, hero) << n;
        EXPECT_EQ(game.GetNpc(n)->m_nStatus, 11) << n;
    }
    EXPECT_EQ(game.GetNpc(7)->m_pTarget, nullptr);

    // Without a cell, with one coordinate negative, or a cell off the grid: Whisperwood's start
    // cell (3, 24); only the cell off the grid is logged.
    const struct {
        int x, y;
        bool logged;
    } cells[] = {{-1, -1, false}, {4, -1, false}, {-1, 4, false}, {49, 3, true}, {3, 49, true}, {INT_MAX, 0, true}};
    const plat::Point start = game.m_pMap->GetCellPos(3, 24);
    int logged = 0;
    for (const auto& c : cells) {
        hero->m_nX = hero->m_nY = 0;
        ASSERT_TRUE(g.Enter("whisperwood.map", c.x, c.y, 5, 0)) << c.x << "," << c.y;
        EXPECT_EQ((plat::Point{hero->m_nX, hero->m_nY}), start) << c.x << "," << c.y;
        EXPECT_EQ(game.m_nTargetX, 3);
        EXPECT_EQ(game.m_nTargetY, 24);
        logged += c.logged;
        EXPECT_EQ(g.LogLines("map whisperwood.map has no cell"), logged) << c.x << "," << c.y;
    }

    ASSERT_TRUE(g.Enter("watchtower.map", -1, -1, 5, 0));
    EXPECT_EQ(g.Npcs(), kTower);
    EXPECT_EQ(game.GetNpc(1)->m_nDrops[0], 7);  // the pendant
}

TEST(MapChangeTest, ANewGameAfterPlayEmptiesTheStoresAndEveryEntryClearsTheMapsOwn) {
    StartedGame g;
    ASSERT_TRUE(g.Start());
    CGame& game = *g.game;
    ASSERT_TRUE(g.Enter("main.map", -1, -1, 5, 1));
    auto play = [&] {
        game.m_mapFactionEnmity["\xC0\xC7\xC8\xBA"] = 60;
        game.m_mapVIPInfo["Harrow"] = 1;
        game.m_mapGirlLove["Mira"] = 3;
        game.m_vecHonour.push_back("* brave");
        game.m_vecNotes.push_back("* a note");
        game.m_vecFactions.push_back("North");
        game.m_pMissionSystem->AddMission("Wolves", "Kill five wolves", 0, "Wolf", 5, 1, 1);
        game.e_killCount = 4;
        game.m_bWorldClick = 0;
        game.m_nHeldItem = 7;
        game.e_brain = 1;
        game.AddGroundItem(7, 1000, 800);
        game.m_itHoverItem = game.m_listGroundItems.begin();
        game.m_nHoverNpc = 3;
        game.m_bMusicStarted = 1;
        game.m_pPlayer->MoveTo(game.m_pPlayer->m_nX + 200, game.m_pPlayer->m_nY, "run");
    };
    auto clearedOnEntry = [&](const char* when) {
        EXPECT_EQ(game.e_brain, 0) << when;
        EXPECT_TRUE(game.m_listGroundItems.empty()) << when;
        EXPECT_EQ(game.m_itHoverItem, game.m_listGroundItems.end()) << when;
        EXPECT_EQ(game.m_nHoverNpc, -1) << when;
        EXPECT_EQ(game.m_bMusicStarted, 0) << when;
        EXPECT_EQ(game.m_nRoamFrames, -1) << when;
        EXPECT_STREQ(game.m_pPlayer->GetState(), "stand") << when;
    };

    // A change within the game keeps the stores.
    play();
    ASSERT_TRUE(g.Enter("whisperwood.map", -1, -1, 5, 0));
    clearedOnEntry("change");
    EXPECT_EQ(game.m_mapFactionEnmity.size(), 1u);
    EXPECT_EQ(game.m_vecNotes.size(), 1u);
    EXPECT_EQ(game.m_pMissionSystem->GetMissionCount(), 1);
    EXPECT_EQ(game.e_killCount, 4);
    EXPECT_EQ(game.m_nHeldItem, 7);

    // A new game empties them all, the factions too, with a new hero.
    play();
    game.m_pPlayer->m_nLevel = 4;
    ASSERT_TRUE(g.Enter("main.map", -1, -1, 5, 1));
    clearedOnEntry("new game");
    EXPECT_TRUE(game.m_mapFactionEnmity.empty());
    EXPECT_TRUE(game.m_mapVIPInfo.empty());
    EXPECT_TRUE(game.m_mapGirlLove.empty());
    EXPECT_TRUE(game.m_vecHonour.empty());
    EXPECT_TRUE(game.m_vecNotes.empty());
    EXPECT_TRUE(game.m_vecFactions.empty());
    EXPECT_EQ(game.m_pMissionSystem->GetMissionCount(), 0);
    EXPECT_EQ(game.e_killCount, 0);
    EXPECT_EQ(game.m_bWorldClick, 1);
    EXPECT_EQ(game.m_nHeldItem, 0);
    EXPECT_EQ(game.m_pPlayer->m_nLevel, 1);
    EXPECT_EQ(g.Npcs(), kVillage);
}

TEST(MapChangeTest, EveryPortalLeadsToTheStartCellOfItsMap) {
    StartedGame g;
    ASSERT_TRUE(g.Start());
    CGame& game = *g.game;
    ASSERT_TRUE(g.Enter("main.map", -1, -1, 5, 1));
    int portals = 0;
    for (const char* map : {"main.map", "whisperwood.map", "watchtower.map"}) {
        ASSERT_TRUE(g.Enter(map, -1, -1, 5, 0));
        const int n = game.m_mapHeader.m_nSize;
        std::vector<std::pair<plat::Point, std::string>> links;
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                const plat::Point box = game.m_pMap->GetCellPos(x, y);
                if (auto target = game.m_pMap->GetLinkMapName(box.x + 32, box.y + 16)) links.push_back({{x, y}, *target});
            }
        EXPECT_FALSE(links.empty()) << map;
        for (const auto& [cell, target] : links) {
            ASSERT_TRUE(g.Enter(map, cell.x, cell.y, 5, 0));
            ASSERT_TRUE(g.Enter(target.c_str(), -1, -1, 5, 0)) << map << " -> " << target;
            EXPECT_STREQ(game.m_mapHeader.m_szFileName, target.c_str());
            const plat::Point start = game.m_pMap->GetCellPos(game.m_mapHeader.m_nStartX, game.m_mapHeader.m_nStartY);
            EXPECT_EQ((plat::Point{game.m_pPlayer->m_nX, game.m_pPlayer->m_nY}), start) << target;
            EXPECT_EQ(g.Npcs(), target == "main.map" ? kVillage : target == "whisperwood.map" ? kWood : kTower);
            ++portals;
        }
    }
    EXPECT_EQ(portals, 8);  // two cells each: village - wood, wood - tower, both ways
}

TEST(MapChangeTest, AMapRoleOrNpcFileThatFailsEndsTheGameWithItsBox) {
    // Ten whole records and a part of the eleventh: the village's rune stone (record 11) and
    // everything after it lie past the file's end.
    auto cutAfterTen = [](testsupport::DemoDir& demo) {
        const std::string path = demo.own("data/npc.npc");
        std::string bytes = testsupport::readFile(path);
        bytes.resize(SNpcRecord::Offset(11) + 100);
        testsupport::writeFile(path, bytes);
    };
    const struct {
        const char* what;
        const char* map;
        std::function<void(testsupport::DemoDir&)> change;
        const char* box;
        const char* logged;
    } cases[] = {
        {"a missing map", "nowhere.map", nullptr, "Initializing map failed!", "Start to load map..."},
        {"a map outside map\\", "..\\map\\main.map", nullptr, "Initializing map failed!",
         "map ..\\map\\main.map not entered: a map is a file of map\\ named in at most 95 bytes."},
        {"a map in a folder", "sub\\main.map", nullptr, "Initializing map failed!", "not entered"},
        {"a map name of 96 bytes", nullptr, nullptr, "Initializing map failed!", "not entered"},
        {"a bad role file", "main.map",
         [](testsupport::DemoDir& demo) { testsupport::writeFile(demo.own("data/role.pmg"), "not a role file"); },
         "Initializing role failed!", "role file data\\role.pmg: shorter than its header"},
        {"no role file", "main.map", [](testsupport::DemoDir& demo) { demo.remove("data/role.pmg"); },
         "Initializing role failed!", "role file data\\role.pmg: cannot be opened"},
        {"no NPC file", "main.map", [](testsupport::DemoDir& demo) { demo.remove("data/npc.npc"); },
         "Initializing npc failed!", "Draw map over!"},
        {"an NPC file of another magic", "main.map",
         [](testsupport::DemoDir& demo) {
             const std::string path = demo.own("data/npc.npc");
             std::string bytes = testsupport::readFile(path);
             bytes[0] = 'X';
             testsupport::writeFile(path, bytes);
         },
         "Initializing npc failed!", "Draw map over!"},
        {"a placement past the end", "main.map", cutAfterTen, "Initializing npc failed!",
         "npc placement 11 of map main.map names record 11; data\\npc.npc holds 10 whole records"},
    };
    for (const auto& c : cases) {
        StartedGame g;
        if (c.change) c.change(g.demo);
        ASSERT_TRUE(g.Start()) << c.what;
        CGame& game = *g.game;
        const std::string map = c.map ? c.map : std::string(92, 'm') + ".map";
        game.ChangeMap(map.c_str(), -1, -1, 5, 1);
        g.RunTo(GS_ENTER_MAP);
        g.host->boxes.clear();
        const std::uint64_t presented = g.host->framesPresented;
        game.RunFrame();
        ASSERT_EQ(g.host->boxes.size(), 1u) << c.what;
        EXPECT_EQ(g.host->boxes[0].text, c.box) << c.what;
        EXPECT_EQ(g.host->boxes[0].caption, "Error") << c.what;
        EXPECT_EQ(g.host->boxes[0].type, plat::MB_OK) << c.what;  // no icon
        EXPECT_TRUE(g.host->boxes[0].owned) << c.what;
        EXPECT_FALSE(plat::isWindow(game.m_hWnd)) << c.what;
        EXPECT_EQ(g.host->framesPresented, presented) << c.what;
        EXPECT_GE(g.LogLines(c.logged), 1) << c.what;
    }
}

TEST(MapChangeTest, AMapRoleOrNpcFileThatIsNoFileFailsAsAMissingOneAndHoldsNothingUp) {
    // A FIFO that nobody writes into would hold the new game's first frame for good, and a
    // link to /dev/zero never ends. Each case runs in a child that gives up after a while.
    enum Kind { kFifo, kZero };
    const struct {
        const char* file;
        Kind kind;
        const char* box;
    } cases[] = {
        {"map/main.map", kFifo, "Initializing map failed!"},
        {"map/main.map", kZero, "Initializing map failed!"},
        {"data/role.pmg", kFifo, "Initializing role failed!"},
        {"data/npc.npc", kFifo, "Initializing npc failed!"},
        {"data/npc.npc", kZero, "Initializing npc failed!"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.file) + (c.kind == kFifo ? " a FIFO" : " a link to /dev/zero");
        const int status = testsupport::runWithAlarm(30, [&] {
            StartedGame g;
            if (c.kind == kFifo)
                g.demo.fifo(c.file);
            else
                g.demo.linkTo(c.file, "/dev/zero");
            ASSERT_TRUE(g.Start()) << what;
            g.game->ChangeMap("main.map", -1, -1, 5, 1);
            g.RunTo(GS_ENTER_MAP);
            g.host->boxes.clear();
            g.game->RunFrame();
            std::vector<std::string> texts;
            for (const auto& b : g.host->boxes) texts.push_back(b.text);
            EXPECT_EQ(texts, std::vector<std::string>{c.box}) << what;
            EXPECT_FALSE(plat::isWindow(g.game->m_hWnd)) << what;
        });
        EXPECT_EQ(status, 0) << what << (status == 128 + SIGALRM ? ": the game waited" : "");
    }
}

TEST(MapChangeTest, AMapWhoseStartCellIsOffItsGridIsRefused) {
    // A copy of Whisperwood whose header starts the player far off its grid: the map
    // is refused as no whole map, with its reason in the log, whether or not the change names
    // a cell of its own.
    for (const plat::Point target : {plat::Point{-1, -1}, plat::Point{10, 12}}) {
        SCOPED_TRACE(std::to_string(target.x) + "," + std::to_string(target.y));
        StartedGame g;
        g.demo.own("map/whisperwood.map");
        std::string bytes = testsupport::readFile(g.demo.file("map/whisperwood.map"));
        const std::int32_t start[2] = {100000, -100000};
        std::memcpy(bytes.data() + 68, start, sizeof start);
        testsupport::writeFile(g.demo.file("map/farstart.map"), bytes);
        ASSERT_TRUE(g.Start());
        ASSERT_TRUE(g.Enter("main.map", -1, -1, 5, 1));
        g.game->ChangeMap("farstart.map", target.x, target.y, 5, 0);
        g.RunTo(GS_ENTER_MAP);
        g.host->boxes.clear();
        g.game->RunFrame();
        ASSERT_EQ(g.host->boxes.size(), 2u);
        EXPECT_EQ(g.host->boxes[1].text, "Initializing map failed!");
        EXPECT_FALSE(plat::isWindow(g.game->m_hWnd));
        const int n = static_cast<int>(plat::le::u32(reinterpret_cast<const unsigned char*>(bytes.data()) + 56));
        EXPECT_EQ(g.LogLines("map file map\\farstart.map: its start cell (100000, -100000) is not on its " +
                             std::to_string(n) + "x" + std::to_string(n) + " grid"),
                  1);
    }
}

// The village around the market with the hero and every NPC drawn once, standing in its
// direction, composed as a play frame composes the layers.
TEST(MapChangeTest, TheVillageWithEachOfItsPeople) {
    StartedGame g;
    ASSERT_TRUE(g.Start());
    CGame& game = *g.game;
    ASSERT_TRUE(g.Enter("main.map", -1, -1, 5, 1));
    plat::Surface* middle = game.m_pGraph->m_pSurface[SURFACE_MIDDLE];
    middle->fill(nullptr, 0xF81F);
    game.m_pPlayer->SetAnimation(game.m_pPlayer->m_nDirection, "stand", 0);
    for (const auto& [number, name] : kVillage) {
        CRoleNPC* npc = game.GetNpc(number);
        npc->SetAnimation(npc->m_nDirection, "stand", 0);
        // Each one shows in the middle layer at its place.
        const plat::Rect r = npc->GetRect();
        int drawn = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) drawn += middle->rowPointer(y)[x] != 0xF81F;
        EXPECT_GT(drawn, 500) << name;
    }
    // The elder's house, the market, the start by the red cottage and the guard at the forest
    // road: 1024 x 704 of the layers, reduced twice.
    const int x0 = 1216, y0 = 256, w = 1024, h = 704;
    testsupport::RgbImage image;
    image.width = w / 2;
    image.height = h / 2;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    plat::Surface* ground = game.m_pGraph->m_pSurface[SURFACE_GROUND];
    plat::Surface* top = game.m_pGraph->m_pSurface[SURFACE_TOP];
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            int sum[3] = {};
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const int px = x0 + 2 * x + i, py = y0 + 2 * y + j;
                    std::uint16_t v = ground->rowPointer(py)[px];
                    if (middle->rowPointer(py)[px] != 0xF81F) v = middle->rowPointer(py)[px];
                    if (top->rowPointer(py)[px] != 0xF81F) v = top->rowPointer(py)[px];
                    const plat::Colour c = ground->format().toColour(v);
                    sum[0] += plat::redOf(c);
                    sum[1] += plat::greenOf(c);
                    sum[2] += plat::blueOf(c);
                }
            for (int c = 0; c < 3; ++c)
                image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3 + c] = static_cast<std::uint8_t>((sum[c] + 2) / 4);
        }
    testsupport::ExpectSnapshot(image, "npcs_village");
}

}  // namespace
