// The NPC roster on the demo's village: numbers from placements in any order, numbers kept
// by deletions and given to added NPCs, the search that skips the dying, the hostility rule,
// deletions that leave no role pointing at a deleted NPC, and the draw list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "NpcWriter.h"
#include "SaveFile.h"

namespace {

using testsupport::StartedGame;
using Npcs = std::vector<std::pair<int, std::string>>;

class NpcRosterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g.Start());
        ASSERT_TRUE(g.Enter("main.map", -1, -1, 5, 1));
        game = g.game.get();
    }
    // The map's placements replaced by these records, all on the start cell's neighbours.
    bool Place(const std::vector<int>& records) {
        game->m_pPlacements.clear();
        int i = 0;
        for (int k : records) game->m_pPlacements.push_back(SNpcPlacement{k, 14 + i++ % 4, 22});
        return game->InitNpcs();
    }

    StartedGame g;
    CGame* game = nullptr;
};

TEST_F(NpcRosterTest, PlacementsAreNumberedInTheirOrderFromTheRecordsTheyName) {
    // Records 3 (Brann), 1 (Elder Maren), 3 again.
    ASSERT_TRUE(Place({3, 1, 3}));
    EXPECT_EQ(g.Npcs(), (Npcs{{1, "Brann"}, {2, "Elder Maren"}, {3, "Brann"}}));
    EXPECT_NE(game->GetNpc(1), game->GetNpc(3));
    EXPECT_EQ(game->GetNpc(3)->m_nIndex, 3);
    EXPECT_EQ(game->GetNpc(2)->m_nType, 0);
    EXPECT_EQ(game->GetNpc(1)->m_nType, 5);
    // No placements: an empty list.
    ASSERT_TRUE(Place({}));
    EXPECT_TRUE(g.Npcs().empty());

    // A record outside the file fails, with its line, for 0, negative numbers and past the end.
    for (int k : {0, -2, 16, 1000}) {
        EXPECT_FALSE(Place({1, k})) << k;
        EXPECT_GE(g.LogLines("npc placement 2 of map main.map names record " + std::to_string(k)), 1) << k;
    }
}

TEST_F(NpcRosterTest, DeletedNpcsKeepTheirNodesSoTheNumbersBehindThemStay) {
    ASSERT_TRUE(Place({1, 2, 3, 4}));
    game->m_nHoverNpc = 3;
    EXPECT_EQ(game->DelNPC("Brann"), 1);
    EXPECT_EQ(game->m_nHoverNpc, -1);
    EXPECT_EQ(g.Npcs(), (Npcs{{1, "Elder Maren"}, {2, "Tobin"}, {3, ""}, {4, "Garrick"}}));
    EXPECT_EQ(game->GetNpc(3), nullptr);
    EXPECT_EQ(game->GetNpc(4)->m_nIndex, 4);
    EXPECT_EQ(game->DelNPC("Nobody"), 1);

    // Added NPCs are numbered after every node; the roaming targets are handed out again.
    game->m_nRoamFrames = 50;
    ASSERT_TRUE(game->AddNPC("Wolf", 20, 20));
    EXPECT_EQ(game->m_nRoamFrames, -1);
    EXPECT_EQ(g.Npcs().back(), (std::pair<int, std::string>{5, "Wolf"}));
    EXPECT_EQ(game->GetNpc(5)->m_nIndex, 5);
    EXPECT_EQ((plat::Point{game->GetNpc(5)->m_nX, game->GetNpc(5)->m_nY}), g.StandingOn(20, 20, 64, 64));
    game->m_nRoamFrames = 50;
    EXPECT_FALSE(game->AddNPC("Bear", 20, 20));
    EXPECT_FALSE(game->AddNPC("wolf", 20, 20));
    EXPECT_EQ(game->m_nRoamFrames, 50);
    EXPECT_EQ(g.Npcs().size(), 5u);

    // After all are deleted numbering starts again from 1.
    game->m_nHoverNpc = 2;
    game->DelAllNPCInMap();
    EXPECT_TRUE(g.Npcs().empty());
    EXPECT_EQ(game->m_nHoverNpc, -1);
    ASSERT_TRUE(game->AddNPC("Sage Ilvane", 20, 20));
    EXPECT_EQ(g.Npcs(), (Npcs{{1, "Sage Ilvane"}}));

    // Cells off the grid are held inside it.
    ASSERT_TRUE(game->AddNPC("Magpie", -5, 100));
    EXPECT_EQ((plat::Point{game->GetNpc(2)->m_nX, game->GetNpc(2)->m_nY}), g.StandingOn(0, 39, 64, 64));
    EXPECT_EQ(g.LogLines("map main.map has no cell (-5, 100) for an NPC; it stands on (0, 39)"), 1);
}

TEST_F(NpcRosterTest, AMapHoldsAtMostItsCapOfNpcs) {
    // The list filled to one below the cap with the nodes that deleted NPCs leave.
    ASSERT_TRUE(Place({1}));
    SRoleNode* last = game->m_pNpcList->m_pNext;
    for (int n = 2; n < CGame::kMaxNpcs; ++n) last = last->m_pNext = new SRoleNode{nullptr, nullptr, n};
    const std::string line = "npc Wolf not added: map main.map holds " + std::to_string(CGame::kMaxNpcs) +
                             " NPCs, the most a map holds; no more are added until the next map";
    ASSERT_TRUE(game->AddNPC("Wolf", 20, 20));
    EXPECT_EQ(game->GetNpc(CGame::kMaxNpcs)->m_nIndex, CGame::kMaxNpcs);
    // Past the cap nothing is added; the first refusal of the map says so.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(game->AddNPC("Wolf", 20, 20)) << i;
    EXPECT_EQ(g.LogLines(line), 1);
    EXPECT_EQ(game->AddSavedNPCs({SSaveNpc{"Wolf", 100, 100}}), 0);
    EXPECT_EQ(g.Npcs().size(), std::size_t(CGame::kMaxNpcs));
    // Room again once the nodes are gone; the next map logs its first refusal again.
    game->DelAllNPCInMap();
    EXPECT_TRUE(game->AddNPC("Wolf", 20, 20));
    ASSERT_TRUE(Place({1}));
    last = game->m_pNpcList->m_pNext;
    for (int n = 2; n <= CGame::kMaxNpcs; ++n) last = last->m_pNext = new SRoleNode{nullptr, nullptr, n};
    EXPECT_FALSE(game->AddNPC("Wolf", 20, 20));
    EXPECT_EQ(g.LogLines(line), 2);
}

TEST_F(NpcRosterTest, TheNpcFileIsReadOnceAsTheMapIsEntered) {
    // The demo's NPC file with the wolf's title (record 12) running to the field's end: each
    // read of the record cuts it, with a line in the log.
    const std::string path = g.demo.own("data/npc.npc");
    std::string bytes = testsupport::readFile(path);
    bytes.replace(static_cast<std::size_t>(SNpcRecord::Offset(12)) + 2183, 21, 21, 'x');
    testsupport::writeFile(path, bytes);
    const std::string cut = "npc record 12: 1 text field(s) without an end";
    ASSERT_TRUE(Place({12}));
    EXPECT_EQ(g.LogLines(cut), 1);
    // Added by name again and again, and by a loaded game: no second read.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(game->AddNPC("Wolf", 20, 20)) << i;
    EXPECT_EQ(game->AddSavedNPCs({SSaveNpc{"Wolf", 100, 100}, SSaveNpc{"Brann", 100, 100}}), 2);
    EXPECT_EQ(g.LogLines(cut), 1);
    // Nor is the file opened again while the map lasts: gone from the disk, its NPCs are still
    // there to add. The next map's entry reads it again.
    g.demo.remove("data/npc.npc");
    EXPECT_TRUE(game->AddNPC("Wolf", 20, 20));
    EXPECT_FALSE(game->AddNPC("Bear", 20, 20));
    EXPECT_EQ(g.Npcs().size(), 7u);
    EXPECT_FALSE(Place({12}));
    testsupport::writeFile(path, bytes);
    ASSERT_TRUE(Place({12}));
    EXPECT_EQ(g.LogLines(cut), 2);
}

TEST_F(NpcRosterTest, FindSkipsTheDyingWhileDeleteAndAttackTakeThemToo) {
    ASSERT_TRUE(Place({12, 1, 12, 12}));
    CRole* first = game->GetNpc(1);
    EXPECT_EQ(game->FindNPC("Wolf"), first);
    EXPECT_EQ(game->FindNPC("Elder Maren"), game->GetNpc(2));
    EXPECT_EQ(game->FindNPC("Elder"), nullptr);
    std::strcpy(first->m_szState, "die");
    EXPECT_EQ(game->FindNPC("Wolf"), game->GetNpc(3));
    std::strcpy(game->GetNpc(3)->m_szState, "dieout");
    EXPECT_EQ(game->FindNPC("Wolf"), game->GetNpc(4));
    std::strcpy(game->GetNpc(4)->m_szState, "die");
    EXPECT_EQ(game->FindNPC("Wolf"), nullptr);

    // SetNPCAttack turns every one of the name, dying or not, against the player.
    game->GetNpc(2)->m_nStatus = 3;
    g.host->traces.clear();
    EXPECT_EQ(game->SetNPCAttack("Elder Maren"), 1);
    EXPECT_EQ(game->GetNpc(2)->m_pTarget, game->m_pPlayer);
    EXPECT_EQ(game->GetNpc(2)->m_nStatus, 11);
    EXPECT_EQ(game->GetNpc(2)->GetFightStyle(), 1);
    EXPECT_TRUE(game->GetNpc(2)->IsRoaming());
    EXPECT_EQ(g.host->traces, std::vector<std::string>{"set fight style"});
    for (int n : {1, 3, 4}) game->GetNpc(n)->SetFightStyle(0, game->m_pPlayer);
    game->SetNPCAttack("Wolf");
    for (int n : {1, 3, 4}) EXPECT_EQ(game->GetNpc(n)->m_pTarget, game->m_pPlayer) << n;
    // DelNPC deletes the dying too.
    game->DelNPC("Wolf");
    EXPECT_EQ(g.Npcs(), (Npcs{{1, ""}, {2, "Elder Maren"}, {3, ""}, {4, ""}}));
    EXPECT_EQ(game->SetNPCAttack("Wolf"), 1);
    EXPECT_EQ(game->CmpMapName("Kestrune Village"), 1);
    EXPECT_EQ(game->CmpMapName("Kestrune village"), 0);
    EXPECT_EQ(game->CmpMapName(""), 0);
}

TEST_F(NpcRosterTest, AFeudOrABadNameMakesANewNpcAttackThePlayer) {
    // Two records of one faction, of types 0 and 2, in an NPC file of the test's own.
    std::string list;
    for (const char* type : {"0", "2"})
        list += std::string("npc T") + type + "\ntype " + type +
                "\nroaming 0\nrole wolf.pmg\nportrait NULL\nclick\nhp 10\nattack 1\nfightstyle 0\ndrop1 0\ndrop2 0\n"
                "drop3 0\ndrop4 0\ndirection 4\ntalkmode 3\nexp 0\nskill 0\nvip 0\nfightsound\ndeath\nfaction Pack\n"
                "title\nenmity 0\n";
    std::vector<tools::npcs::Npc> npcs;
    std::string error;
    ASSERT_TRUE(tools::npcs::parseNpcList(list, npcs, error)) << error;
    testsupport::writeFile(g.demo.own("data/npc.npc"), tools::npcs::encodeNpcFile(npcs));
    ASSERT_TRUE(Place({}));  // the NPC file is read as a map is entered

    const struct {
        int enmity;  // -1: the faction has no entry
        int type;
        int moral;
        bool attacks;
    } cases[] = {
        {-1, 0, 0, false}, {-1, 0, -1, false}, {-1, 2, 0, false}, {-1, 2, -1, true},
        {49, 0, 0, false}, {49, 0, -1, false}, {49, 2, 0, false}, {49, 2, -1, true},
        {50, 0, 0, true},  {50, 0, -1, true},  {50, 2, 0, true},  {50, 2, -1, true},
    };
    for (const auto& c : cases) {
        game->m_mapFactionEnmity.clear();
        if (c.enmity >= 0) game->m_mapFactionEnmity["Pack"] = c.enmity;
        game->m_pPlayer->m_nMoral = c.moral;
        game->DelAllNPCInMap();
        ASSERT_TRUE(game->AddNPC(c.type ? "T2" : "T0", 20, 20));
        CRoleNPC* npc = game->GetNpc(1);
        const std::string what = std::to_string(c.enmity) + "/" + std::to_string(c.type) + "/" + std::to_string(c.moral);
        EXPECT_EQ(npc->GetFightStyle() == 1, c.attacks) << what;
        EXPECT_EQ(npc->m_pTarget == game->m_pPlayer, c.attacks) << what;
        // The lookup adds no faction.
        EXPECT_EQ(game->m_mapFactionEnmity.size(), c.enmity >= 0 ? 1u : 0u) << what;
    }

    // The map's own NPCs on entry: a feud with Harrow's bandits (山贼) makes him attack.
    testsupport::writeFile(g.demo.file("data/npc.npc"), testsupport::readFile(testsupport::buildDir() + "/demo/data/npc.npc"));
    for (int enmity : {49, 50}) {
        game->m_mapFactionEnmity["\xC9\xBD\xD4\xF4"] = enmity;
        ASSERT_TRUE(g.Enter("whisperwood.map", -1, -1, 5, 0));
        EXPECT_EQ(game->GetNpc(7)->m_pTarget == game->m_pPlayer, enmity == 50) << enmity;
    }
}

TEST_F(NpcRosterTest, DeletingAnNpcDropsItAsEveryRolesTargetAndFromTheDrawList) {
    ASSERT_TRUE(Place({12, 12, 1}));
    CRole* player = game->m_pPlayer;
    CRoleNPC* prey = game->GetNpc(1);
    CRoleNPC* other = game->GetNpc(2);
    player->SetTarget(1, prey);
    other->SetTarget(1, prey);  // an NPC chasing another
    prey->SetTarget(0, player);
    // The draw list holds the player and the NPCs as a world step leaves it.
    SRoleNode* tail = game->m_pDrawList;
    for (auto [role, number] : {std::pair<CRole*, int>{player, 0}, {prey, 1}, {other, 2}}) {
        tail->m_pNext = new SRoleNode{role, nullptr, number};
        tail = tail->m_pNext;
    }

    game->DelNPC("Wolf");
    EXPECT_EQ(player->GetTarget(), nullptr);
    EXPECT_EQ(player->m_nTargetIndex, -1);
    EXPECT_EQ(game->GetNpc(1), nullptr);
    EXPECT_EQ(game->GetNpc(2), nullptr);
    ASSERT_NE(game->m_pDrawList->m_pNext, nullptr);
    EXPECT_EQ(game->m_pDrawList->m_pNext->m_pRole, player);
    EXPECT_EQ(game->m_pDrawList->m_pNext->m_pNext, nullptr);

    // The player's next steps read nothing freed (the sanitizer build checks it).
    player->MoveTo(player->m_nX + 100, player->m_nY, "run");
    for (int i = 0; i < 30; ++i) player->Update(0xFFFF0001);
    EXPECT_EQ(player->GetTarget(), nullptr);

    // The same for all at once, and for the list's end; the draw list keeps its head only.
    ASSERT_TRUE(game->AddNPC("Wolf", 20, 20));
    CRole* wolf = game->GetNpc(4);
    ASSERT_NE(wolf, nullptr);
    player->SetTarget(4, wolf);
    game->m_pDrawList->m_pNext->m_pNext = new SRoleNode{wolf, nullptr, 4};
    game->DelAllNPCInMap();
    EXPECT_EQ(player->GetTarget(), nullptr);
    EXPECT_EQ(game->m_pDrawList->m_pNext->m_pNext, nullptr);
    for (int i = 0; i < 30; ++i) player->Update(0xFFFF0001);

    game->ClearDrawList();
    EXPECT_EQ(game->m_pDrawList->m_pNext, nullptr);
    EXPECT_STREQ(player->m_szName, "varlek");  // the draw list never owned its roles
}

}  // namespace
