// The world step on the started game in the village, with NPCs written by the NPC writer and
// scripts of the test's own: the near view and the draw order, roaming, the ends of the NPCs
// that died out, the scripts that run inside the step, the death screen, the held buttons and
// the hover labels, and the rain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "DataBase.h"
#include "ItemPack.h"
#include "Map.h"
#include "Mission.h"
#include "PlayerPanel.h"
#include "Png.h"
#include "Random.h"
#include "Script.h"
#include "Snapshot.h"
#include "WorldFixture.h"
#include "plat/system.h"

namespace {

using testsupport::NpcDef;
using Npcs = std::vector<std::pair<int, std::string>>;

constexpr std::uint16_t kKey = 0xF81F;

bool Is(const CRole& role, const char* state) { return std::strcmp(role.GetState(), state) == 0; }

void SetState(CRole& role, const char* state) {
    std::memset(role.m_szState, 0, sizeof role.m_szState);
    std::strcpy(role.m_szState, state);
}

// A reviewed snapshot of a 640x480 surface.
void ExpectSnapshot(plat::Surface& surface, const std::string& name) {
    const testsupport::RgbImage image = testsupport::fromPixels16(surface.rowPointer(0), surface.width(),
                                                                  surface.height(), surface.pitchBytes(), false);
    testsupport::ExpectSnapshot(image, name);
}

class WorldUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.StartInVillage());
        game = w.game;
        hero = game->m_pPlayer;
        at = {hero->m_nX, hero->m_nY};
        w.Sounds();
    }
    // A world step as the play frame runs it: the camera on the hero first.
    void Step() {
        w.Camera();
        game->Update();
    }
    plat::Point Offset(int dx, int dy) const { return {at.x + dx, at.y + dy}; }

    testsupport::WorldGame w;
    CGame* game = nullptr;
    CRole* hero = nullptr;
    plat::Point at;  // where the hero stands
};

TEST_F(WorldUpdateTest, TheNearViewAndTheDrawOrderByHeight) {
    // The near view of the camera (1000, 500) reaches from (890, 388) to (1750, 1092), the
    // right and bottom edges out; only the NPCs in it are drawn.
    const std::vector<plat::Point> places = {{890, 388}, {889, 388}, {890, 387}, {1750, 500},
                                             {1749, 1091}, {1000, 1092}};
    const std::vector<bool> near = {true, false, false, false, true, false};
    std::vector<NpcDef> defs;
    for (std::size_t i = 0; i < places.size(); ++i) defs.push_back({"N" + std::to_string(i + 1)});
    w.Place(defs, places);
    game->m_nCameraX = 1000;
    game->m_nCameraY = 500;
    game->Update();
    const std::vector<int> list = w.DrawList();
    for (std::size_t i = 0; i < places.size(); ++i)
        EXPECT_EQ(std::count(list.begin(), list.end(), int(i) + 1), near[i] ? 1 : 0)
            << places[i].x << "," << places[i].y;

    // The hero first, then each NPC behind the roles of its height already in the list: an NPC
    // higher than the hero goes before it.
    w.Place({{"Same1"}, {"Same2"}, {"Higher"}, {"Lower"}, {"Same3"}},
            {Offset(-40, 0), Offset(40, 0), Offset(0, -1), Offset(0, 1), Offset(10, 0)});
    Step();
    EXPECT_EQ(w.DrawList(), (std::vector<int>{3, 0, 1, 2, 5, 4}));
    // So in a crowd: 40 at the hero's height, every fifth of them a pixel higher and every
    // seventh a pixel lower, keep the order in which they joined the list among equals.
    std::vector<NpcDef> crowd;
    std::vector<plat::Point> crowdAt;
    std::vector<int> higher, same, lower;
    for (int i = 1; i <= 40; ++i) {
        crowd.push_back({"C" + std::to_string(i)});
        const int dy = i % 5 == 0 ? -1 : i % 7 == 0 ? 1 : 0;
        crowdAt.push_back(Offset(8 * i - 160, dy));
        (dy < 0 ? higher : dy > 0 ? lower : same).push_back(i);
    }
    w.Place(crowd, crowdAt);
    Step();
    std::vector<int> order = higher;
    order.push_back(0);
    order.insert(order.end(), same.begin(), same.end());
    order.insert(order.end(), lower.begin(), lower.end());
    EXPECT_EQ(w.DrawList(), order);
    // The role at a point: the lowest wins, the player only when asked for, and at once.
    w.Place({{"Back"}, {"Front"}}, {Offset(0, 20), Offset(0, 30)});
    Step();
    EXPECT_EQ(game->GetRoleAtPoint(at.x, at.y + 20, 0), 2);
    EXPECT_EQ(game->GetRoleAtPoint(at.x, at.y + 20, 1), 0);
    EXPECT_EQ(game->GetRoleAtPoint(at.x, at.y + 60, 0), 2);
    EXPECT_EQ(game->GetRoleAtPoint(at.x, at.y + 80, 1), -1);
    SetState(*game->GetNpc(2), "die");
    EXPECT_EQ(game->GetRoleAtPoint(at.x, at.y + 20, 0), 1) << "the dying are skipped";
}

TEST_F(WorldUpdateTest, RoamingHandsOutWalkTargetsOnTheFirstStepAndEvery101NeverToTheDying) {
    const std::vector<CRoleNPC*> npcs =
        w.Place({{"Near", "villager.pmg", 0, 1}, {"Far", "villager.pmg", 0, 1}, {"Still", "villager.pmg"},
                 {"Dying", "wolf.pmg", 0, 1}},
                {Offset(100, 0), Offset(1200, 600), Offset(-100, 0), Offset(0, 100)});
    CRoleNPC* dying = npcs[3];
    dying->m_nHP = 0;
    dying->SetAnimation(dying->m_nDirection, "die", 0);
    game->m_nRoamFrames = -1;
    std::vector<int> walked[3];
    for (int step = 1; step <= 205; ++step) {
        for (int i = 0; i < 3; ++i) npcs[i]->SetStateDir(npcs[i]->m_nDirection, "stand");
        Step();
        for (int i = 0; i < 3; ++i)
            if (Is(*npcs[i], "walk")) walked[i].push_back(step);
        if (step == 1) {
            EXPECT_FALSE(Is(*dying, "walk")) << "a dying NPC does not start walking";
        }
    }
    EXPECT_EQ(walked[0], (std::vector<int>{1, 102, 203}));
    EXPECT_EQ(walked[1], (std::vector<int>{1, 102, 203})) << "off the screen too";
    EXPECT_TRUE(walked[2].empty());
    // The dying wolf died out and ended, never having walked.
    EXPECT_EQ(game->GetNpc(4), nullptr);
}

TEST_F(WorldUpdateTest, AnNpcThatDiedOutDropsRunsItsScriptAndChangesTheStores) {
    w.Scripts({{"mark.gsp", {"SetVIPInfo(marked,7)"}}});
    const int maxId = game->m_pItemDB->GetMaxID();
    // "我与狼群结怨，以后可要多多提防" and the note "* 我与<2狼群/>结怨，现在狼群的人见到我就会来找我的麻烦，以后可要多多提防了"
    const std::string feudTip =
        "\xce\xd2\xd3\xeb\xc0\xc7\xc8\xba\xbd\xe1\xd4\xb9\xa3\xac\xd2\xd4\xba\xf3\xbf\xc9\xd2\xaa\xb6\xe0\xb6\xe0\xcc\xe1"
        "\xb7\xc0";
    const std::string feudNote =
        "* \xce\xd2\xd3\xeb\x3c\x32\xc0\xc7\xc8\xba\x2f\x3e\xbd\xe1\xd4\xb9\xa3\xac\xcf\xd6\xd4\xda\xc0\xc7\xc8\xba\xb5\xc4"
        "\xc8\xcb\xbc\xfb\xb5\xbd\xce\xd2\xbe\xcd\xbb\xe1\xc0\xb4\xd5\xd2\xce\xd2\xb5\xc4\xc2\xe9\xb7\xb3\xa3\xac\xd2\xd4"
        "\xba\xf3\xbf\xc9\xd2\xaa\xb6\xe0\xb6\xe0\xcc\xe1\xb7\xc0\xc1\xcb";
    const std::string wolves = "\xc0\xc7\xc8\xba";
    const struct {
        NpcDef npc;
        int enmityBefore;  // of the faction; -1: no entry
        int enmityAfter;
        int itemId;  // dropped; 0 none
        bool feud;
        int moral;
    } cases[] = {
        {{"Drop0", "wolf.pmg", 1}, -1, -1, 0, false, +5},
        {{"Potion", "wolf.pmg", 2, 0, 60, 0, 1}, -1, -1, 1, false, -5},
        {{"Beyond", "wolf.pmg", 3, 0, 60, 0, maxId + 1}, -1, -1, 0, false, 0},
        {{"Vip", "elder.pmg", 4, 0, 60, 0, 0, 1}, -1, -1, 0, false, -2},
        {{"Feud", "wolf.pmg", 7, 0, 60, 0, 0, 0, 0, "mark.gsp", "狼群", 5}, 45, 50, 0, true, 0},
        {{"Again", "wolf.pmg", 0, 0, 60, 0, 0, 0, 0, "", "狼群", 10}, 50, 60, 0, false, 0},
        {{"New", "wolf.pmg", 5, 0, 60, 0, 0, 0, 0, "", "狼群", 50}, -1, 50, 0, true, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.npc.name);
        game->m_mapFactionEnmity.clear();
        if (c.enmityBefore >= 0) game->m_mapFactionEnmity[wolves] = c.enmityBefore;
        game->m_mapVIPInfo.clear();
        game->m_vecNotes.clear();
        game->ClearGroundItems();
        w.Tip();
        CRoleNPC* npc = w.Place({c.npc}, {Offset(64, 0)})[0];
        SetState(*npc, "dieout");
        game->m_nHoverNpc = 1;
        const int moral = hero->m_nMoral, kills = game->e_killCount;
        const plat::Point place{npc->m_nX, npc->m_nY};
        Step();

        EXPECT_EQ(w.Npcs(), (Npcs{{1, ""}})) << "the node stays without its role";
        EXPECT_EQ(game->m_nHoverNpc, -1);
        EXPECT_EQ(game->e_killCount, kills + 1);
        EXPECT_EQ(hero->m_nMoral, moral + c.moral);
        if (c.itemId) {
            ASSERT_EQ(game->m_listGroundItems.size(), 1u);
            EXPECT_EQ(game->m_listGroundItems.front().m_nID, c.itemId);
            EXPECT_EQ((plat::Point{game->m_listGroundItems.front().m_nX, game->m_listGroundItems.front().m_nY}), place);
            EXPECT_EQ(w.Sounds(), std::vector<std::string>{"drop_item.wav"});
        } else {
            EXPECT_TRUE(game->m_listGroundItems.empty());
            EXPECT_TRUE(w.Sounds().empty());
        }
        EXPECT_EQ(game->GetVIPInfo(c.npc.name.c_str()), c.npc.vip ? 1 : 0);
        EXPECT_EQ(game->GetVIPInfo("marked"), c.npc.death.empty() ? 0 : 7) << "the death script ran";
        if (c.enmityAfter >= 0) {
            EXPECT_EQ(game->m_mapFactionEnmity[wolves], c.enmityAfter);
        }
        if (c.npc.faction.empty()) {
            EXPECT_TRUE(game->m_mapFactionEnmity.empty());
        }
        const std::string tip = w.Tip();
        EXPECT_EQ(tip, c.feud ? feudTip : "");
        EXPECT_EQ(game->m_vecNotes, c.feud ? std::vector<std::string>{feudNote} : std::vector<std::string>{});
    }
    EXPECT_EQ(w.LogLines("npc Beyond drops item " + std::to_string(maxId + 1) + "; the item database holds 1.." +
                         std::to_string(maxId) + ": nothing is dropped"),
              1);

    // A faction of 20 bytes, the longest an NPC holds, is written whole into both places.
    CRoleNPC* npc = w.Place({{"Long"}}, {Offset(64, 0)})[0];
    std::strcpy(npc->m_szFaction, "TwentyByteFactionXYZ");
    npc->m_nFactionEnmity = 50;
    game->m_vecNotes.clear();
    SetState(*npc, "dieout");
    Step();
    ASSERT_EQ(game->m_vecNotes.size(), 1u);
    const std::string& note = game->m_vecNotes[0];
    EXPECT_EQ(note.find("<2TwentyByteFactionXYZ/>"), 6u);
    EXPECT_NE(note.rfind("TwentyByteFactionXYZ"), note.find("TwentyByteFactionXYZ"));
    EXPECT_EQ(note.substr(note.size() - 2), "\xc1\xcb") << "the note ends whole";
}

TEST_F(WorldUpdateTest, AnNpcDropsNothingOfARecordTheItemDatabaseLeftOut) {
    const int idol = w.AppendLeftOutItem();
    game->ClearGroundItems();
    CRoleNPC* npc = w.Place({{"Idolater", "wolf.pmg", 0, 0, 60, 0, idol}}, {Offset(64, 0)})[0];
    SetState(*npc, "dieout");
    Step();
    EXPECT_TRUE(game->m_listGroundItems.empty());
    EXPECT_TRUE(w.Sounds().empty());
    EXPECT_EQ(w.LogLines("npc Idolater drops item " + std::to_string(idol) +
                         ", a record the item database left out: nothing is dropped"),
              1);
}

TEST_F(WorldUpdateTest, ScriptsRunInsideTheStepFreeNothingItStillWalks) {
    w.Scripts({{"del.gsp", {"DelNPC(Other)", "DelNPC(Doomed)"}},
               {"all.gsp", {"DelAllNPCInMap"}},
               {"add.gsp", {"AddNPC(Newcomer,16,22)"}},
               {"say.gsp", {"Say(Talker,Farewell,NULL)", "SetVIPInfo(after,1)"}},
               {"second.gsp", {"SetVIPInfo(second,1)"}}});

    // The dying NPC deletes an NPC drawn before it and itself: its end goes on whole, the
    // NPCs after it are walked, the deleted one is drawn no more.
    NpcDef doomed{"Doomed", "wolf.pmg", 1, 0, 60, 0, 0, 1, 0, "del.gsp", "Pack", 5};
    const auto npcs = w.Place({{"Other"}, doomed, {"Third"}, {"Later"}},
                              {Offset(-64, 0), Offset(64, 0), Offset(0, 40), Offset(0, 80)});
    SetState(*npcs[1], "dieout");
    SetState(*npcs[3], "dieout");
    hero->SetTarget(1, npcs[0]);
    game->m_nHoverNpc = 1;
    int kills = game->e_killCount;
    Step();
    EXPECT_EQ(w.Npcs(), (Npcs{{1, ""}, {2, ""}, {3, "Third"}, {4, ""}}));
    EXPECT_EQ(game->e_killCount, kills + 2);
    EXPECT_EQ(game->GetVIPInfo("Doomed"), 1);
    EXPECT_EQ(game->m_mapFactionEnmity["Pack"], 5);
    EXPECT_EQ(hero->GetTarget(), nullptr);
    EXPECT_EQ(game->m_nHoverNpc, -1);
    const std::vector<int> drawn = w.DrawList();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 1), 0);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 3), 1);
    // The hover finds nothing where the deleted NPC stood.
    w.CursorOnLayers(Offset(-64, 0));
    game->UpdateHover();
    EXPECT_EQ(game->m_nHoverNpc, -1);

    // DelAllNPCInMap from a death script: the list is cut off whole; the NPC after the dying
    // one is gone before the walk reaches it, so it does not end.
    const auto all = w.Place({{"First", "wolf.pmg", 0, 0, 60, 0, 0, 0, 0, "all.gsp"}, {"Next"}, {"Last"}},
                             {Offset(64, 0), Offset(-64, 0), Offset(0, 60)});
    SetState(*all[0], "dieout");
    SetState(*all[1], "dieout");
    kills = game->e_killCount;
    Step();
    EXPECT_TRUE(w.Npcs().empty());
    EXPECT_EQ(game->e_killCount, kills + 1);
    EXPECT_EQ(w.DrawList(), std::vector<int>{0});

    // AddNPC from a death script: the new NPC waits for the next step.
    const auto add = w.Place({{"Adder", "wolf.pmg", 0, 0, 60, 0, 0, 0, 0, "add.gsp"}, {"Newcomer"}},
                             {Offset(64, 0), Offset(-64, 0)});
    SetState(*add[0], "dieout");
    Step();
    ASSERT_EQ(w.Npcs(), (Npcs{{1, ""}, {2, "Newcomer"}, {3, "Newcomer"}}));
    EXPECT_EQ(w.DrawList().size(), 2u) << "the placed Newcomer and the hero";
    Step();
    EXPECT_EQ(w.DrawList().size(), 3u);

    // A death script that opens a talk box leaves the play state: the step stops there, and
    // the second NPC that died out waits with its script for a later step.
    const auto talk = w.Place({{"Talker", "wolf.pmg", 0, 0, 60, 0, 0, 0, 0, "say.gsp"},
                               {"Second", "wolf.pmg", 0, 0, 60, 0, 0, 0, 0, "second.gsp"}},
                              {Offset(64, 0), Offset(-64, 0)});
    SetState(*talk[0], "dieout");
    SetState(*talk[1], "dieout");
    kills = game->e_killCount;
    Step();
    EXPECT_EQ(game->m_nState, GS_TALK);
    EXPECT_EQ(w.Npcs(), (Npcs{{1, ""}, {2, "Second"}}));
    EXPECT_EQ(game->e_killCount, kills + 1);
    ASSERT_NE(game->m_pScript, nullptr);
    EXPECT_EQ(game->m_pScript->m_bPaused, 1);
    EXPECT_EQ(game->GetVIPInfo("second"), 0);
    EXPECT_NE(game->m_pTalk, nullptr);
}

TEST_F(WorldUpdateTest, TheStepStopsAtACellScriptOrAPortalAndADyingNpcHoldsTheMouse) {
    w.Scripts({{"well.gsp", {"SetVIPInfo(well,1)"}}});
    w.Place({{"Dying"}, {"Far"}}, {Offset(64, 0), Offset(1500, 700)});
    CRoleNPC* dying = game->GetNpc(1);
    CRoleNPC* far = game->GetNpc(2);
    // An NPC dying in the view stops the hero and waits for a left-button release.
    dying->m_nHP = 0;
    dying->SetAnimation(dying->m_nDirection, "die", 0);
    hero->MoveTo(at.x + 200, at.y, "run");
    game->m_bPollMouse = 1;
    Step();
    EXPECT_TRUE(Is(*hero, "stand"));
    EXPECT_EQ(game->m_bPollMouse, 0);
    // One dying outside the view dies out at once and ends on the next step, so the hero is
    // not held for good.
    far->m_nHP = 0;
    far->SetAnimation(far->m_nDirection, "die", 0);
    dying->m_nHP = 60;
    SetState(*dying, "stand");
    Step();
    EXPECT_TRUE(Is(*far, "dieout"));
    Step();
    EXPECT_EQ(game->GetNpc(2), nullptr);

    // The well's cell under the hero's next step: its script runs, and again on the next
    // step, and nothing moves.
    const plat::Point well = game->m_pMap->GetCellPos(21, 15);
    hero->SetPosition(well.x + 32, well.y + 16 - 32 - 20, 5);
    hero->MoveTo(well.x + 32, well.y + 500, "walk");
    const plat::Point stepPoint = hero->GetNextStepPoint("walk");
    ASSERT_EQ(game->m_pMap->PointToCell(stepPoint.x, stepPoint.y), (plat::Point{21, 15}));
    for (int i = 0; i < 2; ++i) {
        game->SetVIPInfo("well", 0);
        const plat::Point before{hero->m_nX, hero->m_nY};
        Step();
        EXPECT_EQ(game->GetVIPInfo("well"), 1);
        EXPECT_EQ((plat::Point{hero->m_nX, hero->m_nY}), before);
        EXPECT_EQ(game->m_nState, GS_PLAY);
    }

    // A portal cell: the view at the hero goes to the back buffer and the map changes, as no
    // new game, to the portal's map at its start.
    const plat::Point portal = game->m_pMap->GetCellPos(39, 20);
    hero->SetPosition(portal.x + 32, portal.y + 16 - 32 - 20, 5);
    hero->MoveTo(portal.x + 32, portal.y + 500, "walk");
    const plat::Point portalStep = hero->GetNextStepPoint("walk");
    ASSERT_EQ(game->m_pMap->PointToCell(portalStep.x, portalStep.y), (plat::Point{39, 20}));
    game->m_pGraph->m_pSurface[SURFACE_BACK]->fill(nullptr, 0);
    Step();
    EXPECT_EQ(game->m_nState, GS_FADE);
    EXPECT_EQ(game->m_fade.m_nNextState, GS_MAP_LOADING);
    EXPECT_EQ(game->m_strTargetMap, "whisperwood.map");
    EXPECT_EQ(game->m_nTargetX, -1);
    EXPECT_EQ(game->m_nTargetDir, 5);
    EXPECT_EQ(game->m_bNewGame, 0);
    const plat::Point view = hero->GetViewOrigin();
    EXPECT_EQ((plat::Point{game->m_nCameraX, game->m_nCameraY}), view);
    for (int y = 0; y < 480; y += 53)
        for (int x = 0; x < 640; x += 47) {
            std::uint16_t v = w.Pixel(SURFACE_GROUND, view.x + x, view.y + y);
            if (w.Pixel(SURFACE_MIDDLE, view.x + x, view.y + y) != kKey) v = w.Pixel(SURFACE_MIDDLE, view.x + x, view.y + y);
            if (w.Pixel(SURFACE_TOP, view.x + x, view.y + y) != kKey) v = w.Pixel(SURFACE_TOP, view.x + x, view.y + y);
            ASSERT_EQ(w.Pixel(SURFACE_TEMP, x, y), v) << "the fade starts from the view, at " << x << "," << y;
        }
}

TEST_F(WorldUpdateTest, APortalToAMapNameOutsideTheMapFolderIsNoWayOut) {
    // maps.ini names the target of the village's portal to the wood: a name that is no file
    // of map\ would end the game on entering it. The hero walks on over the portal instead,
    // and the log says so once for each such name.
    const int n = game->m_mapHeader.m_nSize;
    const int link = game->m_pMap->Cells()[static_cast<std::size_t>(n * 39 + 20)].m_byLink;
    ASSERT_NE(link, 0);
    const std::string names[] = {"..\\..\\..\\etc\\passwd", "/etc/passwd", "sub\\main.map", std::string(92, 'm') + ".map"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string maps = "[name]\r\n" + std::to_string(link) + "=" + name + "\r\n";
        w.demo.remove("portals.qpk");
        testsupport::writeFile(w.demo.file("portals.qpk"),
                               tools::packageBytes(tools::treeFromEntries({{"maps.ini", maps}})));
        game->m_pMap->LoadLists("portals.qpk");
        ASSERT_EQ(game->m_pMap->GetLinkMapName(game->m_pMap->GetCellPos(39, 20).x + 32,
                                                game->m_pMap->GetCellPos(39, 20).y + 16),
                  name);
        const std::string line = "portal to map " + name + " not taken";
        for (int i = 0; i < 3; ++i) {
            const plat::Point portal = game->m_pMap->GetCellPos(39, 20);
            hero->SetPosition(portal.x + 32, portal.y + 16 - 32 - 20, 5);
            hero->MoveTo(portal.x + 32, portal.y + 500, "walk");
            const plat::Point portalStep = hero->GetNextStepPoint("walk");
            ASSERT_EQ(game->m_pMap->PointToCell(portalStep.x, portalStep.y), (plat::Point{39, 20}));
            const plat::Point before{hero->m_nX, hero->m_nY};
            Step();
            EXPECT_EQ(game->m_nState, GS_PLAY);
            EXPECT_NE((plat::Point{hero->m_nX, hero->m_nY}), before) << "the hero walks on";
            EXPECT_EQ(w.LogLines(line), 1);
        }
    }
    // Entering a map again logs a refused portal anew.
    ASSERT_TRUE(w.Enter("main.map", -1, -1, 5, 0));
    const plat::Point portal = game->m_pMap->GetCellPos(39, 20);
    hero->SetPosition(portal.x + 32, portal.y + 16 - 32 - 20, 5);
    hero->MoveTo(portal.x + 32, portal.y + 500, "walk");
    Step();
    EXPECT_EQ(game->m_nState, GS_PLAY);
    EXPECT_EQ(w.LogLines("portal to map " + names[3] + " not taken"), 2);
}

// The hero walking right so that its next step point (6 pixels on, 32 lower) is q.
void WalkOnto(CRole& role, plat::Point q) {
    role.SetPosition(q.x - 6, q.y - 32, 3);
    role.MoveTo(q.x + 300, q.y - 32, "walk");
    ASSERT_EQ(role.GetNextStepPoint("walk"), q);
}

TEST_F(WorldUpdateTest, TheStepRuleHoldsRolesAtBlockedCellsAtDrawnPixelsAndAtTheHero) {
    const CMap& map = *game->m_pMap;
    auto centreOf = [&map](int x, int y) {
        const plat::Point box = map.GetCellPos(x, y);
        return box.x < 0 ? box : plat::Point{box.x + 32, box.y + 16};
    };
    // A point whose cell neither runs a script nor leads away: the step goes on to the roles.
    auto plain = [&map](plat::Point q) { return !map.GetScriptName(q.x, q.y) && !map.GetLinkMapName(q.x, q.y); };
    auto traced = [this](const std::string& line) {
        const std::string all = w.host->allTraces();
        return all.find(line) != std::string::npos;
    };
    const plat::Point start = map.PointToCell(at.x, at.y + 32);

    // A blocked cell near the start holds the walking hero where it stands; a walkable one
    // lets it take its step.
    w.Place({}, {});
    plat::Point blocked{-1, -1}, open{-1, -1};
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
            const plat::Point c{start.x + dx, start.y + dy};
            const plat::Point q = centreOf(c.x, c.y);
            if (q.x < 0 || !plain(q)) continue;
            (map.GetCellFlag(q.x, q.y) ? open : blocked) = c;
        }
    ASSERT_NE(blocked.x, -1) << "a blocked cell near the start";
    ASSERT_NE(open.x, -1);
    for (const plat::Point cell : {blocked, open}) {
        const bool free = cell == open;
        SCOPED_TRACE(free ? "a walkable cell" : "a blocked cell");
        WalkOnto(*hero, centreOf(cell.x, cell.y));
        const plat::Point before{hero->m_nX, hero->m_nY};
        w.host->traces.clear();
        Step();
        EXPECT_EQ(hero->m_nX, free ? before.x + 3 : before.x);
        EXPECT_EQ(Is(*hero, "walk"), free);
        EXPECT_EQ(traced("[DrawRole]cannot cross:findnpc=-1,map cross=0"), !free);
    }

    // An NPC drawn before the hero in this step (it stands higher) holds the hero with the
    // pixels of its picture, not with the transparent corners of its frame. Standing away
    // from it, the hero learns which points of its frame's lower part every step draws and
    // which none does.
    CRoleNPC* npc = w.Place({{"Tall", "villager.pmg"}}, {centreOf(open.x, open.y)})[0];
    const plat::Point n{npc->m_nX, npc->m_nY};
    hero->SetPosition(n.x - 300, n.y, 5);
    hero->Stand();
    std::vector<plat::Point> drawn, clear;
    std::vector<int> opaque;
    Step();
    const plat::Rect rect = npc->GetRect();
    ASSERT_GT(rect.bottom, n.y + 40) << "the frame reaches below the step point's 32 pixels";
    std::vector<plat::Point> points;
    for (int y = n.y + 33; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (map.GetCellFlag(x, y) && plain({x, y})) points.push_back({x, y});
    opaque.assign(points.size(), 0);
    const int kSteps = 24;  // longer than a stand cycle
    for (int i = 0; i < kSteps; ++i) {
        Step();
        ASSERT_EQ(npc->GetRect(), rect);
        for (std::size_t k = 0; k < points.size(); ++k) opaque[k] += w.Pixel(SURFACE_MIDDLE, points[k].x, points[k].y) != kKey;
    }
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (opaque[k] == kSteps) drawn.push_back(points[k]);
        if (opaque[k] == 0) clear.push_back(points[k]);
    }
    ASSERT_FALSE(drawn.empty());
    ASSERT_FALSE(clear.empty());
    for (const bool onPicture : {true, false}) {
        SCOPED_TRACE(onPicture ? "a drawn pixel" : "a transparent corner");
        WalkOnto(*hero, onPicture ? drawn.front() : clear.front());
        const plat::Point before{hero->m_nX, hero->m_nY};
        w.host->traces.clear();
        Step();
        ASSERT_EQ(w.DrawList(), (std::vector<int>{1, 0})) << "the NPC is drawn first";
        EXPECT_TRUE(traced("[DrawRole]step1:findnpc=1"));
        EXPECT_EQ(traced("[DrawRole]step2:findnpc=1\n"), onPicture);
        EXPECT_EQ(hero->m_nX, onPicture ? before.x : before.x + 3);
    }

    // An NPC walking into the hero is held by the hero's frame, wherever it stands in the
    // list; away from the hero it walks on.
    for (const bool intoHero : {true, false}) {
        SCOPED_TRACE(intoHero ? "into the hero" : "past nobody");
        const plat::Point q = centreOf(open.x, open.y);
        hero->SetPosition(intoHero ? q.x : q.x - 400, intoHero ? q.y : q.y - 100, 5);
        hero->Stand();
        ASSERT_EQ(hero->GetRect().contains(q), intoHero);
        WalkOnto(*npc, q);
        const plat::Point before{npc->m_nX, npc->m_nY};
        Step();
        EXPECT_EQ(npc->m_nX, intoHero ? before.x : before.x + 3);
    }
}

TEST_F(WorldUpdateTest, InACrowdARoleIsHeldByWhereTheRolesBeforeItHaveJustStepped) {
    // A walks right; B, drawn just before it (one pixel higher), walks down into the point of
    // A's next step in the same world step, or stands. With two roles in view the draw list is
    // walked for the role at a point; with 58 more standing in a row above them it is long
    // enough to be searched through a grid of where the roles stand. Either way A is held by
    // where B has just stepped, and walks on where B stood still.
    const CMap& map = *game->m_pMap;
    plat::Point a{-1, -1};
    for (int dy = 60; dy <= 200 && a.x < 0; dy += 8)
        for (int dx = -200; dx <= 200 && a.x < 0; dx += 8) {
            const plat::Point p = Offset(dx, dy);
            if (map.GetCellFlag(p.x + 6, p.y + 32) && map.GetCellFlag(p.x + 6, p.y + 37) &&
                map.GetCellFlag(p.x + 9, p.y + 32))
                a = p;
        }
    ASSERT_NE(a.x, -1) << "walkable ground below the hero";
    const plat::Point b{a.x + 6, a.y - 1};
    for (const bool crowd : {false, true}) {
        for (const bool stepsIn : {true, false}) {
            SCOPED_TRACE(std::string(crowd ? "in a crowd" : "alone") + (stepsIn ? ", B steps in" : ", B stands"));
            std::vector<NpcDef> defs{{"A"}, {"B"}};
            std::vector<plat::Point> places{a, b};
            for (int i = 0; crowd && i < 58; ++i) {
                defs.push_back({"Bystander" + std::to_string(i)});
                places.push_back(Offset(-290 + 10 * i, -250));
            }
            const auto npcs = w.Place(defs, places);
            CRoleNPC& walker = *npcs[0];
            CRoleNPC& other = *npcs[1];
            walker.MoveTo(a.x + 300, a.y, "walk");
            if (stepsIn) other.MoveTo(b.x, b.y + 300, "walk");
            ASSERT_EQ(walker.GetNextStepPoint("walk"), (plat::Point{a.x + 6, a.y + 32}));
            ASSERT_FALSE(other.GetRect().contains({a.x + 6, a.y + 32})) << "not before B's step";
            Step();
            const std::vector<int> list = w.DrawList();
            ASSERT_EQ(list.size(), crowd ? 61u : 3u) << "every NPC in view";
            ASSERT_LT(std::find(list.begin(), list.end(), 2), std::find(list.begin(), list.end(), 1)) << "B first";
            EXPECT_EQ(other.m_nY, stepsIn ? b.y + 3 : b.y);
            EXPECT_EQ(walker.m_nX, stepsIn ? a.x : a.x + 3);
        }
    }
}

TEST_F(WorldUpdateTest, TheDeathScreenGreysTheSceneWithItsBand) {
    game->Rain();
    Step();  // the hero and the village people drawn, as by the frames before the death
    hero->m_nHP = 0;
    SetState(*hero, "dieout");
    Step();
    EXPECT_EQ(game->m_nState, GS_DEAD);
    EXPECT_EQ(w.Sounds(), std::vector<std::string>{"death.wav"});
    // Grey outside the band, the band lighter; the text in red with a white outline.
    plat::Surface& temp = *game->m_pGraph->m_pSurface[SURFACE_TEMP];
    int red = 0;
    for (int y = 225; y < 260; ++y)
        for (int x = 200; x < 440; ++x) red += temp.rowPointer(y)[x] == w.Value(plat::rgb(255, 0, 0));
    EXPECT_GT(red, 100);
    for (int x = 0; x < 640; x += 37)
        for (int y : {5, 200, 300, 470}) {
            const plat::Colour c = temp.format().toColour(temp.rowPointer(y)[x]);
            EXPECT_LE(std::abs(plat::redOf(c) - plat::blueOf(c)), 16) << x << "," << y;
        }
    ExpectSnapshot(temp, "death_screen");
}

TEST_F(WorldUpdateTest, TheLeftButtonPicksUpAttacksOrRuns) {
    // A wolf beside the hero and the rune stone, which has no die frames, drawn into the
    // middle layer by one step.
    const auto npcs = w.Place({{"Wolf"}, {"Stone", "runestone.pmg"}}, {Offset(150, 0), Offset(-150, 0)});
    Step();
    const plat::Point wolf{npcs[0]->m_nX, npcs[0]->m_nY}, stone{npcs[1]->m_nX, npcs[1]->m_nY};
    const plat::Rect corner = npcs[0]->GetRect();
    ASSERT_EQ(w.Pixel(SURFACE_MIDDLE, corner.left, corner.top), kKey);
    ASSERT_NE(w.Pixel(SURFACE_MIDDLE, wolf.x, wolf.y), kKey);
    ASSERT_NE(w.Pixel(SURFACE_MIDDLE, stone.x, stone.y), kKey);

    const struct {
        const char* what;
        plat::Point cursor;
        int itemAt;   // a ground item under the cursor: 1 a potion, 0 none
        bool fullBag;
        int target;   // the hero's target afterwards; -2 as before
        bool picked;
        const char* tip;
    } cases[] = {
        {"an item under the wolf", wolf, 1, false, -1, true, ""},
        {"an item with the bag full", wolf, 1, true, -1, false, "My bag is full."},
        {"the wolf", wolf, 0, false, 1, false, ""},
        {"the wolf's transparent corner", {corner.left, corner.top}, 0, false, -2, false, ""},
        {"the stone, which cannot die", stone, 0, false, -1, false, ""},
        {"open ground", Offset(0, 150), 0, false, -1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game->ClearGroundItems();
        for (int i = 0; i < 9; ++i) hero->GetItemPack()->SetItem(c.fullBag ? 4 : 0, i);
        if (c.itemAt) game->AddGroundItem(1, c.cursor.x - 16, c.cursor.y - 16);
        hero->SetPosition(at.x, at.y, 5);
        hero->Stand();
        hero->SetTarget(7, hero);  // a target that only a run to the point drops
        hero->SetStatus(5);
        game->m_bPollMouse = 1;
        w.CursorOnLayers(c.cursor);
        w.Tip();
        game->ActAtCursor();
        EXPECT_TRUE(Is(*hero, "run"));
        EXPECT_EQ((plat::Point{hero->m_nDestX, hero->m_nDestY}), c.cursor);
        EXPECT_EQ(hero->m_nTargetIndex, c.target == -2 ? 7 : c.target);
        if (c.target == 1) {
            EXPECT_EQ(hero->GetTarget(), npcs[0]);
        }
        EXPECT_EQ(hero->GetStatus(), c.target == -2 ? 5 : 11);
        EXPECT_EQ(hero->GetItemPack()->Count(1), c.picked ? 1 : 0);
        EXPECT_EQ(game->m_listGroundItems.size(), c.itemAt && !c.picked ? 1u : 0u);
        EXPECT_EQ(game->m_bPollMouse, c.picked ? 0 : 1);
        EXPECT_EQ(w.Sounds(), c.picked ? std::vector<std::string>{"pick_item.wav"} : std::vector<std::string>{});
        EXPECT_EQ(w.Tip(), c.tip);
    }

    // Nothing while the hero fights or dies, or outside play.
    for (const char* state : {"fight", "die", "dieout"}) {
        SetState(*hero, state);
        w.CursorOnLayers(Offset(0, 150));
        game->ActAtCursor();
        EXPECT_TRUE(Is(*hero, state)) << state;
    }
    SetState(*hero, "stand");
    game->m_nState = GS_FADE;
    game->ActAtCursor();
    game->MovePlayerToCursor();
    EXPECT_TRUE(Is(*hero, "stand"));
    game->m_nState = GS_PLAY;
    // Nor on the player panel at the bottom of the screen.
    ASSERT_NE(game->m_pPlayerPanel, nullptr);
    w.Cursor({100, 440});
    ASSERT_TRUE(game->m_pPlayerPanel->IsMouseOver());
    game->ActAtCursor();
    game->MovePlayerToCursor();
    EXPECT_TRUE(Is(*hero, "stand"));
    w.CursorOnLayers(Offset(0, 150));

    // The right button walks to the point, keeping the target; on an NPC's pixel the hero
    // stands; nothing while an item is held.
    hero->SetTarget(1, npcs[0]);
    hero->SetStatus(11);
    game->MovePlayerToCursor();
    EXPECT_TRUE(Is(*hero, "walk"));
    EXPECT_EQ(hero->GetStatus(), 3);
    EXPECT_EQ(hero->GetTarget(), npcs[0]);
    w.CursorOnLayers(wolf);
    game->MovePlayerToCursor();
    EXPECT_TRUE(Is(*hero, "stand"));
    w.CursorOnLayers({corner.left, corner.top});
    game->MovePlayerToCursor();
    EXPECT_TRUE(Is(*hero, "walk")) << "a transparent pixel is open ground";
    SetState(*hero, "stand");
    game->m_bWorldClick = 0;
    game->MovePlayerToCursor();
    EXPECT_TRUE(Is(*hero, "stand"));
}

TEST_F(WorldUpdateTest, TheHoverShowsTheNpcsNameAndHealthTheItemsLabelAndThePortalsTip) {
    const auto npcs =
        w.Place({{"Wolf", "wolf.pmg", 1, 0, 60, 0, 0, 0, 0, "", "Pack"}, {"Edge"}}, {Offset(150, 0), {3190, 800}});
    CRoleNPC* wolf = npcs[0];
    Step();
    plat::Surface& back = *game->m_pGraph->m_pSurface[SURFACE_BACK];
    const std::uint16_t white = w.Value(plat::rgb(255, 255, 255)), red = w.Value(plat::rgb(255, 0, 0)), black = 0;
    const struct {
        int hp, limit;
        int redTo;  // the last red column; 244 for none
    } bars[] = {{30, 60, 319}, {60, 60, 394}, {90, 60, 394}, {-30, 60, 244}, {0, 60, 244}, {5, 0, 244}, {1, 150, 245}};
    for (const auto& b : bars) {
        SCOPED_TRACE(std::to_string(b.hp) + "/" + std::to_string(b.limit));
        wolf->m_nHP = b.hp;
        wolf->m_nHPLimit = b.limit;
        back.fill(nullptr, 0x1234);
        w.CursorOnLayers({wolf->m_nX, wolf->m_nY});
        game->UpdateHover();
        EXPECT_EQ(game->m_nHoverNpc, 1);
        EXPECT_EQ(wolf->m_bHighlight, 1);
        for (int y : {45, 50, 54}) {
            EXPECT_EQ(back.rowPointer(y)[244], white);
            EXPECT_EQ(back.rowPointer(y)[395], white);
            for (int x = 245; x < 395; ++x)
                ASSERT_EQ(back.rowPointer(y)[x], x <= b.redTo ? red : black) << x << "," << y;
        }
        for (int x = 244; x < 396; ++x) {
            EXPECT_EQ(back.rowPointer(44)[x], white);
            EXPECT_EQ(back.rowPointer(55)[x], white);
        }
        EXPECT_EQ(back.rowPointer(43)[300], 0x1234);
        EXPECT_EQ(back.rowPointer(56)[300], 0x1234);
        // The name with its faction, in its colour with a black outline.
        int name = 0, outline = 0;
        for (int y = 15; y < 40; ++y)
            for (int x = 250; x < 390; ++x) {
                name += back.rowPointer(y)[x] == w.Value(plat::rgb(153, 153, 255));
                outline += back.rowPointer(y)[x] == black;
            }
        EXPECT_GT(name, 30);
        EXPECT_GT(outline, 30);
    }
    // The transparent corner of its frame: no highlight, no bar.
    back.fill(nullptr, 0x1234);
    const plat::Rect r = wolf->GetRect();
    ASSERT_EQ(w.Pixel(SURFACE_MIDDLE, r.left, r.top), kKey);
    w.CursorOnLayers({r.left, r.top});
    game->UpdateHover();
    EXPECT_EQ(wolf->m_bHighlight, 0);
    EXPECT_EQ(back.rowPointer(44)[244], 0x1234);
    // Off the NPC: nobody is hovered.
    w.CursorOnLayers(Offset(0, 150));
    game->UpdateHover();
    EXPECT_EQ(game->m_nHoverNpc, -1);
    // A cursor dragged outside the window, past the layer's right edge, over the frame of an
    // NPC that stands at that edge: outside the layer is the key, so nothing is highlighted.
    game->m_nCameraX = 2510;
    game->m_nCameraY = 500;
    game->Update();
    w.Cursor({700, 300});
    ASSERT_EQ(game->GetRoleAtPoint(3210, 800, 0), 2);
    game->UpdateHover();
    EXPECT_EQ(npcs[1]->m_bHighlight, 0);
    EXPECT_NE(game->m_nHoverNpc, 2);
    Step();

    // A ground item under the cursor: highlighted, its label drawn; moving off takes it away.
    auto item = game->AddGroundItem(1, at.x - 16, at.y + 100);
    w.CursorOnLayers({at.x, at.y + 110});
    game->UpdateHover();
    EXPECT_EQ(game->m_itHoverItem, item);
    EXPECT_EQ(item->m_bHighlight, 1);
    w.CursorOnLayers({at.x, at.y + 200});
    game->UpdateHover();
    EXPECT_EQ(game->m_itHoverItem, game->m_listGroundItems.end());
    EXPECT_EQ(item->m_bHighlight, 0);

    // The portal tip beside the cursor, kept inside the screen: at the right edge it ends at
    // x 639, near the top it lies 32 pixels below the cursor.
    const plat::Point cell = game->m_pMap->GetCellPos(39, 20);
    const plat::Point portal{cell.x + 32, cell.y + 16};
    const struct {
        plat::Point cursor;
        int right;  // the tip's right edge; 0: the cursor's x plus its width
        int top;    // its top; -1: the cursor's y less its height
    } tips[] = {{{630, 100}, 639, -1}, {{100, 5}, 0, 37}, {{100, 200}, 0, -1}};
    for (const auto& t : tips) {
        SCOPED_TRACE(std::to_string(t.cursor.x) + "," + std::to_string(t.cursor.y));
        game->m_nCameraX = portal.x - t.cursor.x;
        game->m_nCameraY = portal.y - t.cursor.y;
        w.Cursor(t.cursor);
        back.fill(nullptr, 0);
        game->UpdateHover();
        // The blended box: its first and last columns and rows that are not black.
        plat::Rect box{640, 480, -1, -1};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (back.rowPointer(y)[x] != 0) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        ASSERT_FALSE(box.empty());
        EXPECT_EQ(t.right ? box.right : box.left, t.right ? t.right : t.cursor.x);
        EXPECT_EQ(t.top >= 0 ? box.top : box.bottom, t.top >= 0 ? t.top : t.cursor.y);
        int blue = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) blue += back.rowPointer(y)[x] == w.Value(plat::rgb(0, 0, 255));
        EXPECT_GT(blue, 20);
    }
}

TEST_F(WorldUpdateTest, RainFallsInStreaksAndDropsStartAgainAtTheEdges) {
    // 50 to 199 drops by the clock; a second Rain while it rains changes nothing.
    std::set<int> counts;
    for (int s = 0; s < 40; ++s) {
        game->e_brain = 0;
        w.host->seconds = 1301418309 + s * 7919;
        game->Rain();
        ASSERT_EQ(game->e_brain, 1);
        ASSERT_GE(game->m_nRainCount, 50);
        ASSERT_LE(game->m_nRainCount, 199);
        for (int i = 0; i < game->m_nRainCount; ++i) {
            ASSERT_LT(game->m_pRainDrops[std::size_t(i)].x, 640);
            ASSERT_LT(game->m_pRainDrops[std::size_t(i)].y, 480);
        }
        counts.insert(game->m_nRainCount);
    }
    EXPECT_GT(counts.size(), 10u);
    const SRainDrop* drops = game->m_pRainDrops.get();
    game->Rain();
    EXPECT_EQ(game->m_pRainDrops.get(), drops);

    // Each drawing moves every drop 19 pixels left and down; one that passes the left edge
    // (16-bit wrap) starts again at the top or at the right edge; one past the bottom at the top.
    plat::Surface& back = *game->m_pGraph->m_pSurface[SURFACE_BACK];
    const struct {
        SRainDrop from;
        bool restarts;
        SRainDrop to;
    } moves[] = {{{100, 100}, false, {81, 119}}, {{10, 100}, true, {}}, {{19, 100}, true, {}},
                 {{20, 100}, false, {1, 119}}, {{300, 470}, false, {281, 0}}, {{300, 460}, false, {281, 479}}};
    for (int round = 0; round < 30; ++round)
        for (const auto& m : moves) {
            game->m_pRainDrops[0] = m.from;
            game->DrawRain(0);
            const SRainDrop d = game->m_pRainDrops[0];
            if (!m.restarts) {
                EXPECT_EQ(d.x, m.to.x);
                EXPECT_EQ(d.y, m.to.y);
            } else {
                EXPECT_TRUE((d.x == 640 && d.y < 480) || (d.x <= 640 && d.y == 19)) << d.x << "," << d.y;
            }
        }
    // Streaks 8 pixels down to the left, white or grey.
    back.fill(nullptr, 0);
    game->m_nRainCount = 1;
    game->m_pRainDrops[0] = {119, 81};
    game->DrawRain(0);
    for (int k = 0; k < 8; ++k) {
        const std::uint16_t v = back.rowPointer(100 + k)[100 - k];
        EXPECT_TRUE(v == w.Value(plat::rgb(255, 255, 255)) || v == w.Value(plat::rgb(200, 200, 200))) << k;
    }
    EXPECT_EQ(back.rowPointer(108)[92], 0) << "the end point is not drawn";
    // Nothing while it does not rain; to the temp surface when asked.
    game->m_pGraph->m_pSurface[SURFACE_TEMP]->fill(nullptr, 0);
    game->m_pRainDrops[0] = {119, 81};
    game->DrawRain(1);
    EXPECT_NE(w.Pixel(SURFACE_TEMP, 100, 100), 0);
    game->e_brain = 0;
    back.fill(nullptr, 0);
    game->DrawRain(0);
    EXPECT_EQ(game->m_pRainDrops[0].x, 100);
}

// The village at its start in the rain, as the play frame draws it with the in-game menu's
// snapshot of the same scene.
TEST_F(WorldUpdateTest, RainOverThePlayFrameAndTheMenusSnapshot) {
    w.host->seconds = 1301418309;
    game->Rain();
    game->m_nFadeRequest = 2;
    game->m_bMusicStarted = 1;
    w.Cursor({20, 460});
    for (int i = 0; i < 3; ++i) game->RunFrame();
    ASSERT_EQ(game->m_nState, GS_PLAY);
    plat::Surface& back = *game->m_pGraph->m_pSurface[SURFACE_BACK];
    int streaks = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            streaks += back.rowPointer(y)[x] == w.Value(plat::rgb(255, 255, 255)) ||
                       back.rowPointer(y)[x] == w.Value(plat::rgb(200, 200, 200));
    EXPECT_GT(streaks, 50 * 6);
    ExpectSnapshot(back, "rain_village");
    ASSERT_TRUE(game->ShowGameMenu());
    EXPECT_EQ(game->m_nState, GS_GAME_MENU);
    int snapshotStreaks = 0;
    plat::Surface& temp = *game->m_pGraph->m_pSurface[SURFACE_TEMP];
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            snapshotStreaks += temp.rowPointer(y)[x] == w.Value(plat::rgb(255, 255, 255)) ||
                               temp.rowPointer(y)[x] == w.Value(plat::rgb(200, 200, 200));
    EXPECT_GT(snapshotStreaks, 50 * 6);
}

}  // namespace
