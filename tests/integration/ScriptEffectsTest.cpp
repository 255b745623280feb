// What each command of the script language does to a running game: a new game on the demo's
// old watchtower (the player, the magpie and the sage), with a script package of the test's
// own. The player's attributes, skills and items, missions counting the bag, the NPC roster's
// commands, NPC talk, map changes, the talk click answering a question, and GameOver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "GameFixture.h"
#include "ItemPack.h"
#include "Mission.h"
#include "PackageWriter.h"
#include "PlayerPanel.h"
#include "Script.h"
#include "Talk.h"
#include "Tip.h"
#include "Graph.h"

namespace {

using testsupport::StartedGame;
using Npcs = std::vector<std::pair<int, std::string>>;

// "The Old Watchtower 古塔" as the map header holds it, in GBK.
const std::string kWatchtower = "The Old Watchtower \xB9\xC5\xCB\xFE";

class ScriptEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g.demo.remove("script.qpk");
        ASSERT_TRUE(g.Start());
        ASSERT_TRUE(g.Enter("watchtower.map", -1, -1, 5, 1));
        game = g.game.get();
        player = game->m_pPlayer;
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(g.Npcs(), (Npcs{{1, "Magpie"}, {2, "Sage Ilvane"}}));
    }

    // The script package holding these scripts, each a list of lines joined by CR LF.
    void Scripts(const std::vector<std::pair<std::string, std::vector<std::string>>>& scripts) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& [name, lines] : scripts) {
            std::string text;
            for (const std::string& line : lines) text += line + "\r\n";
            entries.emplace_back(name, text);
        }
        testsupport::writeFile(g.demo.file("script.qpk"), tools::packageBytes(tools::treeFromEntries(entries)));
    }
    // Runs "t.gsp" of these lines, not quietly.
    int Run(const std::vector<std::string>& lines) {
        Scripts({{"t.gsp", lines}});
        return game->RunScript("t.gsp", 0);
    }
    // The value of a variable of the held script; -99 without one.
    int Var(const char* name) { return game->m_pScript ? game->m_pScript->GetVar(name, false) : -99; }
    CUserItemPack& Bag() { return *player->GetItemPack(); }
    // Ids of the demo's item database.
    static constexpr int kRedPotion = 1, kShortSword = 4, kJadePendant = 7, kCopperRing = 8, kWolfPelt = 14;

    StartedGame g;
    CGame* game = nullptr;
    CRole* player = nullptr;
};

TEST_F(ScriptEffectsTest, TheAttributeCommandsChangeThePlayerByItsRules) {
    const struct {
        const char* line;
        int CRole::*field;
        int before;
        int after;
        int defence = 0;
    } cases[] = {
        {"AddHP(30)", &CRole::m_nHP, 50, 80},
        {"AddHP(80)", &CRole::m_nHP, 50, 100},  // up to the limit
        // Lowering the HP is damage: above 5 the defence takes its share, down to 5.
        {"SubHP(3)", &CRole::m_nHP, 100, 97, 10},
        {"SubHP(20)", &CRole::m_nHP, 100, 90, 10},
        {"SubHP(12)", &CRole::m_nHP, 100, 95, 10},
        {"AddMP(10)", &CRole::m_nMP, 20, 30},
        {"SubMP(30)", &CRole::m_nMP, 20, 0},
        {"AddHPLimit(20)", &CRole::m_nHPLimit, 100, 120},
        {"SubHPLimit(50)", &CRole::m_nHPLimit, 120, 100},
        {"AddMPLimit(15)", &CRole::m_nMPLimit, 50, 65},
        {"SubMPLimit(5)", &CRole::m_nMPLimit, 65, 60},
        {"AddMoney(60)", &CRole::m_nMoney, 0, 60},
        {"SubMoney(100)", &CRole::m_nMoney, 60, 0},
        {"AddExp(30)", &CRole::m_nExp, 0, 30},
        {"SubExp(50)", &CRole::m_nExp, 30, 0},
        {"AddAttack(3)", &CRole::m_nAttack, 10, 13},
        {"SubAttack(20)", &CRole::m_nAttack, 13, 0},
        {"AddDefence(2)", &CRole::m_nDefence, 0, 2},
        {"SubDefence(1)", &CRole::m_nDefence, 2, 1},
        {"AddHitRate(80)", &CRole::m_nHitRate, 30, 100},
        {"SubHitRate(50)", &CRole::m_nHitRate, 30, 10},
        // The moral has no bound; the amount reaches the role first and the sign second.
        {"AddMoral(10)", &CRole::m_nMoral, 50, 60},
        {"SubMoral(60)", &CRole::m_nMoral, 50, -10},
    };
    for (const auto& c : cases) {
        player->*c.field = c.before;
        player->m_nDefence = c.defence;
        if (c.field == &CRole::m_nDefence) player->m_nDefence = c.before;
        EXPECT_EQ(Run({c.line}), 1) << c.line;
        EXPECT_EQ(player->*c.field, c.after) << c.line;
    }

    // Experience up to the next level levels up.
    player->m_nExp = 0;
    Run({"AddExp(100)"});
    EXPECT_EQ(player->m_nLevel, 2);

    // The two readings, into variables made first.
    player->m_nMoral = 35;
    player->m_nMoney = 480;
    Run({"SetInt(m,0)", "SetInt(g,0)", "GetMoral(m)", "GetMoney(g)", "Say(a,b,NULL)"});
    EXPECT_EQ(Var("m"), 35);
    EXPECT_EQ(Var("g"), 480);
}

TEST_F(ScriptEffectsTest, SubHPToZeroKillsThePlayer) {
    player->m_nHP = 4;
    Run({"SubHP(4)"});
    EXPECT_EQ(player->m_nHP, 0);
    EXPECT_STREQ(player->GetState(), "die");
}

TEST_F(ScriptEffectsTest, SkillsAreLearnedAndForgottenAndTheSkillButtonShowsTheCurrentOne) {
    Run({"AddSkill(\"Flame Strike\")", "AddSkill(\"Flame Strike\")", "AddSkill(Nothing)", "AddSkill(\"Mending Light\")"});
    EXPECT_EQ(player->m_vecSkills, (std::vector<SKnownSkill>{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(game->AddSkill("Flame Strike"), 0);

    // Forgetting another skill keeps the chosen one on the button, not skill 1.
    ASSERT_NE(game->m_pPlayerPanel, nullptr);
    auto icon = [this] { return game->m_pPlayerPanel->m_vecButtons[CPlayerPanel::kSkillButton].GetText(); };
    int id = 0;
    ASSERT_TRUE(player->SelectSkillByKey('W', id));
    game->m_pPlayerPanel->SetSkillIcon(id);
    Run({"RemoveSkill(\"Flame Strike\")", "RemoveSkill(Nothing)"});
    EXPECT_EQ(player->m_vecSkills, (std::vector<SKnownSkill>{{1, 1}, {3, 1}}));
    EXPECT_EQ(icon(), "skill\\mend.bmp");
    // Forgetting the current skill makes the first one left current, on the button too.
    Run({"RemoveSkill(\"Mending Light\")"});
    SRoleAttr attr;
    player->GetAttributes(attr);
    EXPECT_EQ(attr.m_nSkill, 1);
    EXPECT_EQ(icon(), "skill\\strike.bmp");
    EXPECT_EQ(game->RemoveSkill("Flame Strike"), 0);
}

TEST_F(ScriptEffectsTest, AFullBagDropsOneItemAtThePlayersFeetAndGivesNoMore) {
    game->m_pMissionSystem->AddMission("swords", "Carry swords.", 0, "Short Sword", 9, 0, 0);
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(Bag().Add(kCopperRing));
    Run({"AddPlayerItem(\"Short Sword\",5)"});
    EXPECT_EQ(Bag().Count(kShortSword), 2);
    ASSERT_EQ(game->m_listGroundItems.size(), 1u);
    const CItem& fallen = game->m_listGroundItems.front();
    EXPECT_EQ(fallen.m_nID, kShortSword);
    EXPECT_EQ(fallen.m_nX, player->m_nX);
    EXPECT_EQ(fallen.m_nY, player->m_nY);
    EXPECT_STREQ(game->m_pGraph->m_pTip->m_szText, "My bag is full, Short Sword fell down onto the ground.");
    // The two given count; the fallen one does not.
    EXPECT_EQ(game->GetMissionObjCount("swords"), 2);

    EXPECT_EQ(game->AddPlayerItem("Short Sword", 1), 1);  // full: one more on the ground
    EXPECT_EQ(game->m_listGroundItems.size(), 2u);
    EXPECT_EQ(game->AddPlayerItem("Nothing", 1), 0);
    EXPECT_EQ(game->m_listGroundItems.size(), 2u);
}

TEST_F(ScriptEffectsTest, NoNameFindsARecordTheItemDatabaseLeftOut) {
    const int idol = g.AppendLeftOutItem();
    ASSERT_TRUE(game->m_pItemDB->IsLeftOut(idol));
    // It reads as the empty record: its name went with it, and the empty name is no item's.
    for (const char* name : {"", "Idol"}) {
        EXPECT_EQ(game->FindItemByName(name), 0) << name;
        EXPECT_EQ(game->AddPlayerItem(name, 1), 0) << name;
    }
    EXPECT_EQ(Bag().Count(idol), 0);
    EXPECT_TRUE(game->m_listGroundItems.empty());
    EXPECT_EQ(game->FindItemByName("Red Potion"), kRedPotion);
    // No shop sells it, though it reads as of type 0.
    CSellerItemPack potions(0);
    for (int i = 0; i < potions.GetSize(); ++i) EXPECT_NE(potions.GetItem(i), idol);
    EXPECT_GT(potions.GetSize(), 0);
}

TEST_F(ScriptEffectsTest, RemovePlayerItemTakesWhatThereIsAndReportsEachLoss) {
    game->m_pMissionSystem->AddMission("swords", "Carry swords.", 0, "Short Sword", 9, 0, 0);
    Run({"AddPlayerItem(\"Short Sword\",2)"});
    ASSERT_EQ(game->GetMissionObjCount("swords"), 2);
    EXPECT_EQ(game->RemovePlayerItem("Short Sword", 3), 0);  // the bag ran out at the third
    EXPECT_EQ(Bag().Count(kShortSword), 0);
    EXPECT_EQ(game->GetMissionObjCount("swords"), 0);  // two losses

    Run({"AddPlayerItem(\"Red Potion\",4)", "RemovePlayerItem(\"Red Potion\",3)"});
    EXPECT_EQ(Bag().Count(kRedPotion), 1);
    EXPECT_EQ(game->RemovePlayerItem("Red Potion", 1), 1);
    EXPECT_EQ(game->RemovePlayerItem("Nothing", 1), 0);
}

TEST_F(ScriptEffectsTest, AGetItemsMissionCountsWhatTheBagHoldsAlready) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Bag().Add(kWolfPelt));
    Run({"AddMission(pelts,\"Bring five pelts.\",0,\"Wolf Pelt\",5,0,0)",
         "AddMission(kill,\"Kill pelts.\",1,\"Wolf Pelt\",5,0,0)",
         "AddMission(any,\"Any.\",2,\"Wolf Pelt\",5,0,0)",
         "AddMission(none,\"An item nobody has.\",0,Nothing,5,0,0)"});
    EXPECT_EQ(game->GetMissionObjCount("pelts"), 3);
    EXPECT_EQ(game->GetMissionObjCount("kill"), 0);
    EXPECT_EQ(game->GetMissionObjCount("any"), 0);
    EXPECT_EQ(game->GetMissionObjCount("none"), 0);

    // A name the book holds already adds nothing and counts nothing.
    Run({"AddMission(pelts,\"Again.\",0,\"Wolf Pelt\",5,0,0)"});
    EXPECT_EQ(game->GetMissionObjCount("pelts"), 3);
    EXPECT_EQ(game->m_pMissionSystem->GetMissionCount(), 4);

    // The pendant picked up before the villager asks: her mission is done at the first check.
    ASSERT_TRUE(Bag().Add(kJadePendant));
    Run({"AddMission(\"Mira's Pendant\",\"Find it.\",0,\"Jade Pendant\",1,0,0)", "SetInt(s,0)",
         "CheckMission(\"Mira's Pendant\",s)", "Say(a,b,NULL)"});
    EXPECT_EQ(Var("s"), MS_DONE_NOW);
}

TEST_F(ScriptEffectsTest, TheRosterCommands) {
    Run({"AddNPC(Wolf,10,12)", "AddNPC(Nobody,10,12)", "SetNPCAttack(\"Sage Ilvane\")", "DelNPC(Magpie)",
         "SetInt(here,9)", "SetInt(there,9)", "CmpMapName(\"" + kWatchtower + "\",here)", "CmpMapName(Kestrune,there)",
         "Say(a,b,NULL)"});
    EXPECT_EQ(g.Npcs(), (Npcs{{1, ""}, {2, "Sage Ilvane"}, {3, "Wolf"}}));
    const CRoleNPC* sage = game->GetNpc(2);
    EXPECT_EQ(sage->GetFightStyle(), 1);
    EXPECT_EQ(sage->GetTarget(), player);
    EXPECT_EQ(Var("here"), 1);
    EXPECT_EQ(Var("there"), 0);

    game->m_pScript->SetPaused(0);
    Scripts({{"t.gsp", {"DelAllNPCInMap", "AddNPC(Magpie,16,12)"}}});
    game->RunScript("t.gsp", 0);
    EXPECT_EQ(g.Npcs(), (Npcs{{1, "Magpie"}}));  // numbered from 1 again
}

TEST_F(ScriptEffectsTest, ShowNPCTalkPausesOnlyWhenATalkBoxOpened) {
    // An NPC that is not there, and one that never talks: the script goes on at once.
    Run({"AddNPC(Wolf,10,12)", "ShowNPCTalk(Nobody)", "ShowNPCTalk(Wolf)", "AddNote(on)"});
    EXPECT_EQ(game->m_pScript, nullptr);
    EXPECT_EQ(game->m_pTalk, nullptr);
    EXPECT_EQ(game->m_nState, GS_PLAY);
    EXPECT_EQ(game->m_vecNotes, std::vector<std::string>{"* on"});

    // The sage talks: the box holds his line and the script waits for its click.
    Run({"ShowNPCTalk(\"Sage Ilvane\")", "AddNote(after)"});
    ASSERT_NE(game->m_pScript, nullptr);
    EXPECT_TRUE(game->m_pScript->m_bPaused);
    EXPECT_EQ(game->m_nState, GS_TALK);
    ASSERT_NE(game->m_pTalk, nullptr);
    EXPECT_EQ(game->m_pTalk->m_pYesButton, nullptr);
    g.ClickAt({320, 100});
    EXPECT_EQ(game->m_nState, GS_PLAY);
    EXPECT_EQ(game->m_pTalk, nullptr);
    EXPECT_EQ(game->ContinueScript(), 1);
    EXPECT_EQ(game->m_vecNotes.front(), "* after");
}

TEST_F(ScriptEffectsTest, TheTalkClickAnswersAQuestionThenTheScriptGoesOn) {
    const struct {
        plat::Point at;
        const char* note;
    } answers[] = {{{talk::kYesX + 6, talk::kButtonY + 6}, "* yes"}, {{talk::kNoX + 6, talk::kButtonY + 6}, "* no"}};
    for (const auto& a : answers) {
        game->m_vecNotes.clear();
        Run({"SetInt(help,7)", "Ask(Sage,\"Bear the trial?\",sage.bmp,help)", "if(help)", "AddNote(yes)", "else",
             "AddNote(no)", "endif"});
        ASSERT_EQ(game->m_nState, GS_TALK);
        // Beside both buttons the click does nothing: the question waits.
        g.ClickAt({320, 100});
        EXPECT_EQ(game->m_nState, GS_TALK);
        EXPECT_EQ(Var("help"), 7);
        g.ClickAt(a.at);
        EXPECT_EQ(game->m_nState, GS_PLAY);
        EXPECT_EQ(game->m_pTalk, nullptr);
        EXPECT_EQ(game->m_bPollMouse, 1);  // set again by the release
        game->ContinueScript();
        EXPECT_EQ(game->m_vecNotes, std::vector<std::string>{a.note});
    }
}

TEST_F(ScriptEffectsTest, MapChangesPassTheDirectionOnAndPauseUntilTheNewMap) {
    Run({"ChangeMap(whisperwood.map,5,24,0-1)", "AddNote(arrived)"});
    ASSERT_NE(game->m_pScript, nullptr);
    EXPECT_TRUE(game->m_pScript->m_bPaused);
    EXPECT_EQ(game->m_nState, GS_FADE);
    EXPECT_EQ(game->m_fade.m_nNextState, GS_MAP_LOADING);
    EXPECT_EQ(game->m_strTargetMap, "whisperwood.map");
    EXPECT_EQ(game->m_nTargetX, 5);
    EXPECT_EQ(game->m_nTargetY, 24);
    EXPECT_EQ(game->m_nTargetDir, -1);
    EXPECT_EQ(game->m_bNewGame, 0);
    EXPECT_TRUE(game->m_vecNotes.empty());

    // LoadInitialMap starts a new game.
    Run({"LoadInitialMap(main.map,16,23,5)"});
    EXPECT_EQ(game->m_bNewGame, 1);
    EXPECT_EQ(game->m_nTargetDir, 5);

    // A cell of -1 is a bad argument; a map name outside map\ is refused: neither fades.
    for (const char* line : {"ChangeMap(main.map,0-1,3,5)", "ChangeMap(\"..\\main.map\",3,3,5)",
                             "LoadInitialMap(\"map\\main.map\",3,3,5)"}) {
        game->m_nState = GS_PLAY;
        game->m_strTargetMap.clear();
        Run({line, "AddNote(on)"});
        EXPECT_EQ(game->m_nState, GS_PLAY) << line;
        EXPECT_EQ(game->m_strTargetMap, "") << line;
        EXPECT_EQ(game->m_pScript, nullptr) << line;
    }
    EXPECT_TRUE(game->m_vecNotes.empty());
    EXPECT_GE(g.LogLines("map ..\\main.map not entered: a map is a file of map\\ named in at most 95 bytes."), 1);
}

TEST_F(ScriptEffectsTest, AGameOverThatEndsTheGameEndsTheScript) {
    EXPECT_EQ(Run({"GameOver", "AddNote(after)", "Say(a,b,NULL)", "exit"}), 1);
    EXPECT_TRUE(game->m_vecNotes.empty());
    EXPECT_EQ(game->m_pScript, nullptr);
    EXPECT_EQ(game->m_nState, GS_FADE);
    EXPECT_EQ(game->m_fade.m_nNextState, GS_ENDING);
}

TEST(ScriptEffectsBeforeTheFirstMap, PlayerCommandsLogAndDoNothing) {
    StartedGame g;
    g.demo.remove("script.qpk");
    ASSERT_TRUE(g.Start());
    CGame* game = g.game.get();
    ASSERT_EQ(game->m_pPlayer, nullptr);
    std::string text;
    for (const char* line : {"AddHP(5)", "SubMoney(5)", "AddMoral(3)", "AddSkill(Strike)", "RemoveSkill(Strike)",
                             "AddPlayerItem(\"Red Potion\",2)", "RemovePlayerItem(\"Red Potion\",1)", "SetInt(m,9)",
                             "GetMoney(m)", "AddMission(p,\"Potions.\",0,\"Red Potion\",2,0,0)", "AddNPC(Wolf,3,3)",
                             "SetNPCAttack(Wolf)", "Say(a,b,NULL)"})
        text += std::string(line) + "\r\n";
    testsupport::writeFile(g.demo.file("script.qpk"), tools::packageBytes(tools::treeFromEntries({{"t.gsp", text}})));
    game->m_nState = GS_PLAY;
    ASSERT_EQ(game->RunScript("t.gsp", 0), 1);
    ASSERT_NE(game->m_pScript, nullptr);  // it ran up to its talk
    EXPECT_EQ(game->m_pScript->GetVar("m", false), 0);
    EXPECT_TRUE(game->m_listGroundItems.empty());
    EXPECT_EQ(game->GetMissionObjCount("p"), 0);
    for (const char* op : {"ChangeHP", "ChangeMoney", "ChangeMoral", "AddSkill", "RemoveSkill", "AddPlayerItem",
                           "RemovePlayerItem", "GetMoney", "AddMission's count of the bag"})
        EXPECT_EQ(g.LogLines(std::string(op) + " does nothing: there is no player before the first map."), 1) << op;
}

}  // namespace

// A play frame in which the script runs neither moves nor draws the world: the screen keeps the
// last picture (here the talk's) with only the tip box over it; the frame after it draws the
// map again.
TEST_F(ScriptEffectsTest, AFrameInWhichTheScriptRunsKeepsTheLastPictureUnderTheTip) {
    // The map's fade-in over first.
    for (int n = 0; n < 40 && !(game->m_nState == GS_PLAY && game->m_nFadeRequest == 2); ++n) game->RunFrame();
    ASSERT_EQ(game->m_nFadeRequest, 2);
    g.host->keepFrames = true;
    ASSERT_EQ(Run({"Say(Hero,\"Look at the tower.\",hero.bmp)", "ShowTip(\"The talk is over.\")", "end"}), 1);
    ASSERT_EQ(game->m_nState, GS_TALK);
    game->RunFrame();
    ASSERT_FALSE(g.host->frames.empty());
    const std::vector<std::uint16_t> talk = g.host->frames.back().pixels;
    const CRole* magpie = game->GetNpc(1);
    const int magpieX = magpie->m_nX, magpieY = magpie->m_nY, cameraX = game->m_nCameraX;

    g.ClickAt({320, 100});
    ASSERT_EQ(game->m_nState, GS_PLAY);
    const std::size_t presented = g.host->frames.size();
    game->RunFrame();
    ASSERT_EQ(g.host->frames.size(), presented + 1);
    EXPECT_EQ(game->m_pScript, nullptr);  // ran to its end in this frame
    EXPECT_EQ(game->m_pGraph->m_pTip->m_nTimer, 69);
    EXPECT_EQ(magpie->m_nX, magpieX);
    EXPECT_EQ(magpie->m_nY, magpieY);
    EXPECT_EQ(game->m_nCameraX, cameraX);

    // Every changed pixel lies in one box in the upper middle: the tip's.
    const std::vector<std::uint16_t>& withTip = g.host->frames.back().pixels;
    ASSERT_EQ(withTip.size(), talk.size());
    int left = 640, right = -1, top = 480, bottom = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (withTip[static_cast<std::size_t>(y * 640 + x)] != talk[static_cast<std::size_t>(y * 640 + x)]) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "the tip was not drawn";
    EXPECT_LT(bottom, 240);
    EXPECT_GT(left, 0);
    EXPECT_LT(right, 639);

    // The next frame draws the map: the talk's strip is gone.
    game->RunFrame();
    const std::vector<std::uint16_t>& map = g.host->frames.back().pixels;
    int changed = 0;
    for (std::size_t i = 0; i < map.size(); ++i) changed += map[i] != withTip[i];
    EXPECT_GT(changed, 640 * 100);
}
