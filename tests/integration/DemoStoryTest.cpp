// The demo's story played headless on the demo data, as a player plays it: presses and held
// buttons at points of the view through the window procedure, keys as window messages, one
// frame at a time, with the clock held (so that blows land, and from the second wolf on the
// foes' miss) and nothing of the game's state written. The state is read only to assert and to
// find where to press: an NPC's point from its frame and the camera, a button's from its panel,
// a way over the walkable cells. The story as the scripts let it run: the new game's arrival;
// the elder's question answered No, then Yes; Tobin's shop; Orin's road watch; Whisperwood by
// the forest road, five wolves and the pack the third calls; both rewards; Flame Strike bought
// from Aldous, read, chosen by its key and burnt on a wolf, and the well healing the hero it
// bit (the hero's HP and MP are full until then); a save and its load through the game menu;
// Harrow's question and fall; the rune stone relit; the road home, the result screen and the
// main menu. A second test ends two NPCs in one world step with the demo's death scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Graph.h"
#include "ItemPack.h"
#include "Map.h"
#include "MenuPanels.h"
#include "Mission.h"
#include "PackPanel.h"
#include "Panel.h"
#include "PlayerPanel.h"
#include "Random.h"
#include "Role.h"
#include "RoleNPC.h"
#include "Script.h"
#include "StoryPlayer.h"
#include "Talk.h"
#include "Tip.h"
#include "plat/headless_audio.h"
#include "plat/window.h"

namespace {

enum : int { RED_POTION = 1, WOLF_PELT = 14, FLAME_BOOK = 9, STRIKE = 1, FLAME_STRIKE = 2 };

using testsupport::Centre;
using Player = testsupport::StoryPlayer;

class DemoStoryTest : public ::testing::Test {
protected:
    Player p;
};

TEST_F(DemoStoryTest, FromTheNewGameToTheBanditLeadersFallAndHome) {
    ASSERT_TRUE(p.Begin());
    CGame& game = *p.g;

    // ---- the main menu's new game runs main.gsp: the village, the tutorial, the arrival ----
    ASSERT_TRUE(p.Settle(GS_MAIN_MENU)) << "the main menu";
    p.Press(Centre(game.m_pMainMenuPanel->m_vecButtons[0].m_rcButton));
    ASSERT_NE(game.m_pScript, nullptr) << "main.gsp holds at its map change";
    for (int n = 0; n < 400 && game.m_nState != GS_TALK; ++n) game.RunFrame();
    ASSERT_EQ(game.m_nState, GS_TALK) << "the arrival talk";
    EXPECT_EQ(p.Map(), "main.map");
    EXPECT_EQ(p.FeetCell(), (plat::Point{16, 23})) << "the start cell";
    EXPECT_NE(game.m_pTutorialPanel, nullptr) << "the tutorial panel";
    const std::vector<std::string> arrival = p.ClickThroughTalks();
    ASSERT_EQ(arrival.size(), 2u);
    EXPECT_NE(arrival[0].find("over Kestrune"), std::string::npos) << arrival[0];
    EXPECT_NE(arrival[1].find("The elder's house"), std::string::npos) << arrival[1];
    ASSERT_EQ(game.m_nState, GS_PLAY);
    EXPECT_EQ(game.m_pScript, nullptr) << "main.gsp ran to its end";
    ASSERT_EQ(game.m_vecNotes.size(), 1u);
    EXPECT_NE(game.m_vecNotes[0].find("I came to Kestrune"), std::string::npos);
    EXPECT_EQ(game.m_vecFactions, std::vector<std::string>{"Kestrune"});
    EXPECT_EQ(p.Tip(), "Right-click someone to talk to them.");
    // The tutorial panel closes at its own button.
    ASSERT_NE(game.m_pTutorialPanel, nullptr);
    p.Press(Centre(game.m_pTutorialPanel->m_vecButtons[2].m_rcButton));
    EXPECT_EQ(game.m_pTutorialPanel, nullptr) << "the tutorial's close button";
    p.Release();
    const int startMoney = p.Hero().m_nMoney;

    // ---- the elder: No, then Yes ----
    ASSERT_TRUE(p.WalkVia({{16, 18}, {13, 12}})) << "to the elder";
    ASSERT_TRUE(p.PressNpc("Elder Maren")) << "the elder";
    ASSERT_TRUE(p.Answer(false)) << "the elder's question";
    EXPECT_NE(p.TalkText().find("Come back to me"), std::string::npos) << p.TalkText();
    p.ClickThroughTalks();
    EXPECT_EQ(game.m_pMissionSystem->FindMission("Wolves of Whisperwood"), -1) << "no mission";
    EXPECT_EQ(p.Hero().m_nMoney, startMoney);
    p.Frames(20);
    p.Sounds();
    ASSERT_TRUE(p.PressNpc("Elder Maren")) << "the elder again";
    ASSERT_TRUE(p.Answer(true)) << "the elder's question again";
    EXPECT_TRUE(p.Heard("quest.wav"));
    EXPECT_EQ(p.Mission("Wolves of Whisperwood").m_nNeed, 5);
    const std::vector<std::string> book = game.m_pMissionSystem->GetMissionTexts();
    ASSERT_EQ(book.size(), 1u);
    EXPECT_NE(book[0].find("kill five wolves"), std::string::npos) << book[0];
    EXPECT_EQ(p.Hero().m_nMoney, startMoney + 100);
    p.ClickThroughTalks();
    ASSERT_EQ(game.m_nState, GS_PLAY);

    // ---- Tobin's talk closes into his shop: a red potion bought, Esc back to play ----
    ASSERT_TRUE(p.WalkToCell(16, 14)) << "to Tobin";
    ASSERT_TRUE(p.PressNpc("Tobin")) << "Tobin";
    ASSERT_EQ(game.m_nState, GS_TALK) << "Tobin's talk";
    EXPECT_EQ(game.m_pScript, nullptr) << "a seller talks without a script";
    ASSERT_TRUE(p.ClickTalk()) << "Tobin's talk";
    ASSERT_EQ(game.m_nState, GS_PACKS) << "the closing click opens his shop";
    ASSERT_FALSE(game.m_pPackPanel2->IsHidden());
    std::vector<int> goods;
    for (int c = 0; c < game.m_pPackPanel2->m_pPack->GetSize(); ++c)
        if (const int id = game.m_pPackPanel2->m_pPack->GetItem(c)) goods.push_back(id);
    EXPECT_EQ(goods, (std::vector<int>{1, 2, 3})) << "the potions: red, blue, ginseng";
    p.Sounds();
    ASSERT_TRUE(p.Buy(RED_POTION)) << "a red potion";
    EXPECT_EQ(p.Hero().m_nMoney, startMoney + 80);
    EXPECT_EQ(p.Hero().m_pItemPack->Count(RED_POTION), 1);
    EXPECT_TRUE(p.Heard("buy.wav"));
    p.Key(plat::VK_ESCAPE);
    EXPECT_EQ(game.m_nState, GS_PLAY);
    EXPECT_TRUE(game.m_pPackPanel2->IsHidden());
    game.RunFrame();

    // ---- Orin at the forest road: the road watch, and he steps aside ----
    ASSERT_TRUE(p.WalkVia({{17, 20}, {33, 20}})) << "along the road to Orin";
    ASSERT_TRUE(p.PressNpc("Orin")) << "Orin";
    EXPECT_EQ(p.Mission("Road Watch").m_nNeed, 8);
    p.ClickThroughTalks();
    ASSERT_NE(p.Npc("Orin"), nullptr);
    EXPECT_EQ(p.CellOf(*p.Npc("Orin")), (plat::Point{36, 18})) << "he steps aside from the road";

    // ---- the forest road's cell: Whisperwood, rain, the warning the first time ----
    ASSERT_TRUE(p.WalkToCell(37, 20)) << "to the forest road";
    EXPECT_EQ(game.m_nState, GS_FADE) << "forest.gsp changes the map";
    for (int n = 0; n < 400 && game.m_nState != GS_TALK; ++n) game.RunFrame();
    ASSERT_EQ(game.m_nState, GS_TALK) << "the warning";
    EXPECT_EQ(p.Map(), "whisperwood.map");
    // A map change puts the hero's centre on the corner of the cell's box.
    EXPECT_EQ((plat::Point{p.Hero().m_nX, p.Hero().m_nY}), game.m_pMap->GetCellPos(3, 24));
    EXPECT_EQ(game.e_brain, 1) << "rain";
    EXPECT_NE(p.TalkText().find("a wolf howls"), std::string::npos) << p.TalkText();
    p.ClickThroughTalks();
    ASSERT_EQ(game.m_nState, GS_PLAY);
    EXPECT_EQ(game.GetVIPInfo("forestWarned"), 1);

    // Wolves fought with the left button, nearest first, each drop picked up; the third's death
    // calls two more.
    const int level = p.Hero().m_nLevel;
    const int kills = game.e_killCount;
    p.Sounds();
    bool levelledUp = false;
    for (int wolf = 1; wolf <= 5; ++wolf) {
        // The first wolf bites back; from the second on the wolves' bites miss.
        p.FixClock(wolf == 1 ? Player::kAllHit : Player::kFoesMiss);
        CRoleNPC* target = p.NearestWestOfTheStream("Wolf");
        ASSERT_NE(target, nullptr) << "wolf " << wolf;
        const int wolvesBefore = p.Living("Wolf");
        ASSERT_TRUE(p.ComeInSight(target)) << "wolf " << wolf;
        ASSERT_TRUE(p.FightUntilDead(target)) << "wolf " << wolf;
        EXPECT_EQ(game.e_killCount, kills + wolf) << "wolf " << wolf;
        EXPECT_EQ(game.GetVIPInfo("wolvesFallen"), wolf);
        const std::vector<std::string> sounds = p.Sounds();
        levelledUp = levelledUp || std::find(sounds.begin(), sounds.end(), "level_up.wav") != sounds.end();
        if (wolf == 3) {
            EXPECT_EQ(p.Living("Wolf"), wolvesBefore - 1 + 2) << "the pack called";
            EXPECT_EQ(p.Tip(), "A howl answers from the east: the pack is coming!");
        } else {
            EXPECT_EQ(p.Living("Wolf"), wolvesBefore - 1) << "wolf " << wolf;
        }
        ASSERT_FALSE(game.m_listGroundItems.empty()) << "wolf " << wolf << "'s drop";
        const int drop = wolf == 1 ? RED_POTION : WOLF_PELT;
        EXPECT_EQ(game.m_listGroundItems.back().m_nID, drop) << "wolf " << wolf << "'s drop";
        const int carried = p.Hero().m_pItemPack->Count(drop);
        ASSERT_TRUE(p.PickUpDrop()) << "wolf " << wolf << "'s drop";
        EXPECT_EQ(p.Hero().m_pItemPack->Count(drop), carried + 1) << "wolf " << wolf << "'s drop";
    }
    EXPECT_GT(p.Hero().m_nLevel, level) << "levels from the wolves' experience";
    EXPECT_TRUE(levelledUp) << "level_up.wav";
    EXPECT_EQ(p.Mission("Wolves of Whisperwood").m_nHave, 5);
    // Orin's watch counts every flagged event: the five deaths and the five pick-ups.
    EXPECT_EQ(p.Mission("Road Watch").m_nHave, 10);

    // ---- back to the village by the wood's portal: the elder's reward, Orin's ----
    ASSERT_TRUE(p.EnterPortal(0, 24)) << "the portal back to the village";
    EXPECT_EQ(p.Map(), "main.map");
    ASSERT_TRUE(p.WalkVia({{16, 20}, {33, 20}})) << "along the road to Orin";
    int money = p.Hero().m_nMoney;
    p.Sounds();
    ASSERT_TRUE(p.PressNpc("Orin")) << "Orin's reward";
    EXPECT_NE(p.TalkText().find("120 gold"), std::string::npos) << p.TalkText();
    p.ClickThroughTalks();
    EXPECT_EQ(p.Hero().m_nMoney, money + 120);
    EXPECT_TRUE(p.Heard("quest.wav"));
    EXPECT_EQ(p.Mission("Road Watch").m_nDone, 1);

    ASSERT_TRUE(p.WalkVia({{16, 20}, {16, 18}, {13, 12}})) << "to the elder";
    money = p.Hero().m_nMoney;
    const int exp = p.Hero().m_nExp, potions = p.Hero().m_pItemPack->Count(RED_POTION);
    const int levelBefore = p.Hero().m_nLevel;
    ASSERT_TRUE(p.PressNpc("Elder Maren")) << "the elder's reward";
    EXPECT_NE(p.TalkText().find("Five wolves!"), std::string::npos) << p.TalkText();
    EXPECT_TRUE(p.Heard("quest.wav"));
    p.ClickThroughTalks();
    EXPECT_EQ(p.Hero().m_nMoney, money + 200);
    EXPECT_TRUE(p.Hero().m_nExp == exp + 150 || p.Hero().m_nLevel > levelBefore) << "150 experience";
    EXPECT_EQ(p.Hero().m_pItemPack->Count(RED_POTION), potions + 3);
    EXPECT_EQ(p.Mission("Wolves of Whisperwood").m_nDone, 1);
    EXPECT_EQ(game.GetVIPInfo("wolvesDone"), 1);
    ASSERT_EQ(game.m_vecHonour.size(), 1u);
    EXPECT_NE(game.m_vecHonour[0].find("Wolf-bane"), std::string::npos);
    // Asked again she only talks: no second reward.
    money = p.Hero().m_nMoney;
    ASSERT_TRUE(p.PressNpc("Elder Maren")) << "the elder after the reward";
    p.ClickThroughTalks();
    EXPECT_EQ(p.Hero().m_nMoney, money);

    // ---- Flame Strike: the book bought from Aldous, read, chosen by its key ----
    ASSERT_TRUE(p.WalkVia({{16, 18}, {19, 21}})) << "to Aldous";
    ASSERT_TRUE(p.PressNpc("Aldous")) << "Aldous";
    ASSERT_TRUE(p.ClickTalk()) << "Aldous's talk";
    ASSERT_EQ(game.m_nState, GS_PACKS) << "Aldous's books";
    money = p.Hero().m_nMoney;
    ASSERT_TRUE(p.Buy(FLAME_BOOK)) << "the book of Flame Strike";
    EXPECT_EQ(p.Hero().m_nMoney, money - 300);
    p.Key(plat::VK_ESCAPE);
    ASSERT_EQ(game.m_nState, GS_PLAY);
    int bookSlot = -1;
    for (int slot = 0; slot < 9; ++slot)
        if (p.Hero().m_pItemPack->GetItem(slot) == FLAME_BOOK) bookSlot = slot;
    ASSERT_GE(bookSlot, 0);
    p.RightPress(p.QuickSlot(bookSlot));
    EXPECT_EQ(p.Hero().m_pItemPack->Count(FLAME_BOOK), 0) << "the book is read";
    EXPECT_EQ(p.Hero().m_vecSkills, (std::vector<SKnownSkill>{{STRIKE, 1}, {FLAME_STRIKE, 1}}));
    p.Key('Q');
    SRoleAttr attr;
    p.Hero().GetAttributes(attr);
    EXPECT_EQ(attr.m_nSkill, FLAME_STRIKE) << "Q chooses Flame Strike";
    EXPECT_EQ(game.m_pPlayerPanel->m_vecButtons[CPlayerPanel::kSkillButton].GetText(), "skill\\flame.bmp");

    // Into the wood again (no warning the second time) and the flame on a wolf, which bites.
    ASSERT_TRUE(p.WalkVia({{16, 20}, {37, 20}})) << "to the forest road";
    ASSERT_TRUE(p.Settle(GS_PLAY)) << "Whisperwood again";
    game.RunFrame();
    EXPECT_EQ(game.m_nState, GS_PLAY) << "no warning the second time";
    EXPECT_EQ(p.Map(), "whisperwood.map");
    EXPECT_EQ(p.Living("Wolf"), 6) << "the wood's wolves are back";
    p.FixClock(Player::kAllHit);
    {
        CRoleNPC* wolf = p.NearestWestOfTheStream("Wolf");
        ASSERT_NE(wolf, nullptr);
        ASSERT_TRUE(p.ComeInSight(wolf)) << "a wolf";
        const int mp = p.Hero().m_nMP;
        p.Sounds();
        ASSERT_TRUE(p.FightUntilDead(wolf)) << "the flame on a wolf";
        EXPECT_LT(p.Hero().m_nMP, mp) << "the flame costs MP";
        EXPECT_TRUE(p.Heard("flame.wav"));
    }
    // Strike again by its key, on a wolf that bites back.
    p.Key('A');
    p.Hero().GetAttributes(attr);
    EXPECT_EQ(attr.m_nSkill, STRIKE) << "A chooses Strike";
    // A wolf comes and bites; the hero leaves it for the well.
    {
        CRoleNPC* wolf = p.NearestWestOfTheStream("Wolf");
        ASSERT_NE(wolf, nullptr);
        ASSERT_TRUE(p.ComeInSight(wolf)) << "a wolf";
        for (int n = 0; n < 600 && p.Hero().m_nHP == p.Hero().m_nHPLimit; ++n) game.RunFrame();
    }
    ASSERT_LT(p.Hero().m_nHP, p.Hero().m_nHPLimit) << "bitten";
    ASSERT_LT(p.Hero().m_nMP, p.Hero().m_nMPLimit) << "the flame's MP";

    // ---- the well heals once: HP and MP back, the tip; the second time nothing ----
    ASSERT_TRUE(p.EnterPortal(0, 24)) << "the portal back to the village";
    p.Sounds();
    ASSERT_TRUE(p.WalkVia({{16, 16}, {21, 16}})) << "to the well";
    p.WalkToward(21, 15, 10);
    EXPECT_EQ(p.Hero().m_nHP, p.Hero().m_nHPLimit) << "the well's water";
    EXPECT_EQ(p.Hero().m_nMP, p.Hero().m_nMPLimit) << "the well's water";
    EXPECT_EQ(p.Tip(), "The cold water of the well restores you.");
    EXPECT_EQ(game.GetVIPInfo("wellUsed"), 1);
    // Stepped off and onto the well again: no water, no tip.
    ASSERT_TRUE(p.WalkToCell(21, 17));
    for (int n = 0; n < 2000 && !p.Tip().empty(); ++n) game.RunFrame();
    ASSERT_EQ(p.Tip(), "") << "the well's tip has gone";
    ASSERT_TRUE(p.WalkToCell(21, 16));
    p.WalkToward(21, 15, 10);
    EXPECT_EQ(p.Tip(), "") << "the well heals once";

    // ---- a save into slot 1 through the game menu, and its load ----
    ASSERT_TRUE(p.WalkToCell(16, 20));
    const plat::Point savedCell = p.FeetCell();
    const std::vector<int> savedBag = p.Bag();
    const std::vector<std::string> savedMissions = p.Missions();
    const int savedMoney = p.Hero().m_nMoney;
    p.Key(plat::VK_ESCAPE);
    ASSERT_EQ(game.m_nState, GS_GAME_MENU) << "Esc opens the game menu";
    game.RunFrame();
    p.Press(Centre(game.m_pMenuPanel->m_vecButtons[1].m_rcButton));
    ASSERT_EQ(game.m_nState, GS_SAVE) << "the menu's Save";
    game.RunFrame();
    p.Press(Centre(game.m_pSavePanel->m_vecButtons[1].m_rcButton));
    EXPECT_EQ(game.m_nState, GS_PLAY) << "saved into slot 1";
    EXPECT_EQ(p.Tip(), "Game Data Saved.");
    EXPECT_TRUE(std::filesystem::exists(p.demo.file("saves/1.sav")));
    game.RunFrame();

    // Walked on, a potion drunk, then the save loaded.
    ASSERT_TRUE(p.WalkToCell(20, 21));
    p.Key('1');
    ASSERT_NE(p.Bag(), savedBag);
    p.Key(plat::VK_ESCAPE);
    ASSERT_EQ(game.m_nState, GS_GAME_MENU);
    game.RunFrame();
    p.Press(Centre(game.m_pMenuPanel->m_vecButtons[2].m_rcButton));
    ASSERT_EQ(game.m_nState, GS_LOAD) << "the menu's Load";
    game.RunFrame();
    p.Press(Centre(game.m_pSavePanel->m_vecButtons[1].m_rcButton));
    EXPECT_EQ(game.m_nState, GS_FADE) << "slot 1 loads";
    ASSERT_TRUE(p.Settle(GS_PLAY)) << "the loaded game";
    EXPECT_EQ(p.Map(), "main.map");
    EXPECT_EQ(p.FeetCell(), savedCell);
    EXPECT_EQ(p.Bag(), savedBag);
    EXPECT_EQ(p.Hero().m_nMoney, savedMoney);
    EXPECT_EQ(p.Missions(), savedMissions);
    EXPECT_EQ(p.Hero().m_vecSkills, (std::vector<SKnownSkill>{{STRIKE, 1}, {FLAME_STRIKE, 1}}));
    EXPECT_EQ(game.GetVIPInfo("wellUsed"), 1);
    EXPECT_EQ(game.GetVIPInfo("wolvesDone"), 1);

    // ---- Harrow on the bridge: his question answered Yes, fought to his fall ----
    ASSERT_TRUE(p.WalkToCell(37, 20)) << "to the forest road";
    ASSERT_TRUE(p.Settle(GS_PLAY)) << "Whisperwood";
    EXPECT_EQ(p.Map(), "whisperwood.map");
    p.FixClock(Player::kFoesMiss);
    ASSERT_TRUE(p.WalkToCell(19, 24)) << "to the bridge";
    p.Tracks();
    ASSERT_TRUE(p.PressNpc("Harrow")) << "Harrow";
    ASSERT_TRUE(p.Answer(true)) << "Harrow's question";
    EXPECT_EQ(p.Tracks(), std::vector<std::string>{"battle.wav"});
    EXPECT_EQ(game.GetVIPInfo("harrowAngry"), 1);
    EXPECT_EQ(p.Tip(), "Harrow draws his blade!");
    CRoleNPC* harrow = p.Npc("Harrow");
    ASSERT_NE(harrow, nullptr);
    EXPECT_EQ(harrow->m_pTarget, &p.Hero()) << "he attacks";
    const int harrowNumber = p.NpcNumber(harrow);
    ASSERT_TRUE(p.FightUntilDead(harrow)) << "Harrow";
    for (int n = 0; n < 200 && game.m_nState == GS_PLAY; ++n) game.RunFrame();
    ASSERT_EQ(game.m_nState, GS_TALK) << "leaderdie.gsp's word";
    EXPECT_EQ(game.GetNpc(harrowNumber), nullptr);
    EXPECT_EQ(game.GetVIPInfo("Harrow"), 1) << "a VIP's death is stored";
    EXPECT_TRUE(p.Npcs().empty()) << "his band and the wolves are gone";
    EXPECT_EQ(p.Tracks(), std::vector<std::string>{"forest.wav"});
    EXPECT_NE(p.TalkText().find("the wood is quiet at last"), std::string::npos) << p.TalkText();
    p.ClickThroughTalks();
    ASSERT_EQ(game.m_nState, GS_PLAY);
    EXPECT_NE(game.m_vecNotes.front().find("Harrow the bandit leader"), std::string::npos);
    EXPECT_EQ(game.m_pScript, nullptr);

    // ---- the rune stone relit, the road home, the last word and the result screen ----
    ASSERT_TRUE(p.EnterPortal(0, 24)) << "the portal back to the village";
    ASSERT_TRUE(p.WalkToCell(16, 16)) << "to the square";
    p.Sounds();
    ASSERT_TRUE(p.PressNpc("Rune Stone")) << "the rune stone";
    EXPECT_NE(p.TalkText().find("The rune flares!"), std::string::npos) << p.TalkText();
    EXPECT_TRUE(p.Heard("shrine.wav"));
    p.ClickThroughTalks();
    EXPECT_EQ(game.GetVIPInfo("stoneLit"), 1);
    EXPECT_NE(game.m_vecNotes.front().find("burns again"), std::string::npos);

    ASSERT_TRUE(p.WalkToCell(11, 26)) << "to the hero's doorstep";
    for (int n = 0; n < 400 && game.m_nState != GS_TALK; ++n) game.RunFrame();
    ASSERT_EQ(game.m_nState, GS_TALK) << "home.gsp's last word";
    EXPECT_EQ((plat::Point{p.Hero().m_nX, p.Hero().m_nY}), game.m_pMap->GetCellPos(12, 27))
        << "stepped back off the doorstep";
    EXPECT_NE(p.TalkText().find("Home."), std::string::npos) << p.TalkText();
    ASSERT_TRUE(p.ClickTalk());
    EXPECT_EQ(game.m_nState, GS_FADE) << "GameOver";
    EXPECT_EQ(game.m_fade.m_nNextState, GS_ENDING);
    p.Tracks();
    ASSERT_TRUE(p.Settle(GS_ENDING)) << "the result screen";
    game.RunFrame();
    const std::string endMusic = game.m_szEndMusic;
    EXPECT_EQ(p.Tracks(), std::vector<std::string>{endMusic.substr(endMusic.find_last_of("\\/") + 1)})
        << "the ending music";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p.demo.file("screenshot")),
                            std::filesystem::directory_iterator{}),
              1)
        << "the result screen's screenshot";
    p.Press({320, 240});
    EXPECT_EQ(game.m_nState, GS_FADE);
    ASSERT_TRUE(p.Settle(GS_MAIN_MENU)) << "back to the main menu";

}

}  // namespace

namespace {

void SetState(CRole& role, const char* state) {
    std::memset(role.m_szState, 0, sizeof role.m_szState);
    std::strcpy(role.m_szState, state);
}

// The demo's own death scripts inside the world step, two NPCs ending in one step each time:
// two wolves; the third and fourth wolves, the third's script adding the pack while the step
// walks the list; Harrow and a wolf behind him, his script deleting every NPC, himself and the
// wolf that waits to end included, then opening its talk box, which stops the step.
TEST_F(DemoStoryTest, TheDemosDeathScriptsEndTwoNpcsInOneWorldStep) {
    ASSERT_TRUE(p.Begin());
    ASSERT_TRUE(p.Enter("whisperwood.map", -1, -1, 5, 1));
    ASSERT_TRUE(p.Settle(GS_PLAY)) << "the wood faded in";
    CGame& game = *p.g;
    using Npcs = std::vector<std::pair<int, std::string>>;
    ASSERT_EQ(p.Npcs(),
              (Npcs{{1, "Wolf"}, {2, "Wolf"}, {3, "Wolf"}, {4, "Wolf"}, {5, "Wolf"}, {6, "Wolf"}, {7, "Harrow"}}));
    const int kills = game.e_killCount;

    SetState(*game.GetNpc(1), "dieout");
    SetState(*game.GetNpc(2), "dieout");
    game.RunFrame();
    EXPECT_EQ(game.GetVIPInfo("wolvesFallen"), 2);
    EXPECT_EQ(game.e_killCount, kills + 2);
    EXPECT_EQ(p.Living("Wolf"), 4);

    SetState(*game.GetNpc(3), "dieout");
    SetState(*game.GetNpc(4), "dieout");
    game.RunFrame();
    EXPECT_EQ(game.GetVIPInfo("wolvesFallen"), 4);
    EXPECT_EQ(game.e_killCount, kills + 4);
    ASSERT_EQ(p.Npcs(), (Npcs{{1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, "Wolf"}, {6, "Wolf"}, {7, "Harrow"}, {8, "Wolf"},
                              {9, "Wolf"}}))
        << "the pack called by the third";
    for (int n : {5, 6, 8, 9}) EXPECT_EQ(game.GetNpc(n)->m_pTarget, game.m_pPlayer) << "wolf " << n << " attacks";
    EXPECT_EQ(p.Tip(), "A howl answers from the east: the pack is coming!");
    EXPECT_EQ(game.m_nState, GS_PLAY);

    SetState(*game.GetNpc(7), "dieout");
    SetState(*game.GetNpc(8), "dieout");
    p.Tracks();
    game.RunFrame();
    EXPECT_EQ(game.m_nState, GS_TALK) << "leaderdie.gsp's word";
    EXPECT_TRUE(p.Npcs().empty()) << "every NPC of the wood deleted";
    EXPECT_EQ(game.e_killCount, kills + 5) << "the wolf behind Harrow was deleted before it ended";
    EXPECT_EQ(game.GetVIPInfo("Harrow"), 1);
    EXPECT_EQ(p.Tracks(), std::vector<std::string>{"forest.wav"});
    EXPECT_NE(p.TalkText().find("The elder will want to hear of the wolves"), std::string::npos) << p.TalkText();
    ASSERT_TRUE(p.ClickTalk());
    EXPECT_EQ(game.m_pScript, nullptr) << "leaderdie.gsp ran to its end";
    ASSERT_FALSE(game.m_vecNotes.empty());
    EXPECT_NE(game.m_vecNotes.front().find("Harrow the bandit leader"), std::string::npos);
    // The world goes on without NPCs.
    p.Frames(10);
    EXPECT_EQ(game.m_nState, GS_PLAY);
}

}  // namespace
