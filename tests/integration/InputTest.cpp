// Keys and clicks on the demo game, state by state: a table of (state, input) against what
// changes (the state, the item on the cursor, the flags, the open page, money, level, ground
// items, the current skill, the bag), the sounds played and the traces written; then the
// sequences that matter: a page pressed twice or switched, the boss key and back, a skill key
// that is also a quick slot's, an item dropped beside the hero, a shop's good that stays or
// goes back, Esc while holding, and auto-repeated keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Graph.h"
#include "ItemPack.h"
#include "MenuPanels.h"
#include "Map.h"
#include "Mission.h"
#include "PackPanel.h"
#include "PlayerPanel.h"
#include "Role.h"
#include "RoleNPC.h"
#include "Script.h"
#include "StoryPlayer.h"
#include "Talk.h"
#include "Tip.h"
#include "plat/headless_audio.h"
#include "plat/window.h"

namespace {


enum : int { RED_POTION = 1, SHORT_SWORD = 4, POUCH = 11, STRIKE = 1, FLAME_STRIKE = 2 };

// What an input may change.
struct Snap {
    int state = 0;
    int held = 0;
    int fromShop = 0;
    int worldClick = 0;
    int pollMouse = 0;
    int openPage = 0;
    int sellOpen = 0;
    int money = 0;
    int level = 0;
    int ground = 0;
    int skill = 0;
    int status = 0;
    int slot0 = 0;  // id * 10 + count of bag slot 0
    bool tutorial = false;
    int fadeLevel = 0;     // the fade's darkness
    int musicStarted = 0;  // the screen's music has been opened

    bool operator==(const Snap&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Snap& s) {
    return os << "{state " << s.state << ", held " << s.held << ", fromShop " << s.fromShop << ", worldClick "
              << s.worldClick << ", pollMouse " << s.pollMouse << ", page " << s.openPage << ", sellOpen "
              << s.sellOpen << ", money " << s.money << ", level " << s.level << ", ground " << s.ground
              << ", skill " << s.skill << ", status " << s.status << ", slot0 " << s.slot0 << ", tutorial "
              << s.tutorial << ", fade level " << s.fadeLevel << ", music started " << s.musicStarted << "}";
}

// The village entered as a new game, the hero carrying three red potions (quick slot 1), a
// pouch (quick slot 2) and a short sword (quick slot 3), knowing Strike and Flame Strike with
// Flame Strike current; the folders the game writes into made.
struct Village : testsupport::StoryPlayer {
    bool Begin() {
        if (!StartOnDemo() || !Enter("main.map", -1, -1, 5, 1)) return false;
        const plat::Point origin = g->m_pPlayer->GetViewOrigin();
        g->m_nCameraX = origin.x;
        g->m_nCameraY = origin.y;
        CUserItemPack& bag = *g->m_pPlayer->m_pItemPack;
        for (int i = 0; i < 3; ++i) bag.Add(RED_POTION);
        bag.Add(POUCH);
        bag.Add(SHORT_SWORD);
        g->m_pPlayer->LearnSkill("Flame Strike");
        return bag.GetItem(0) == RED_POTION && bag.GetItem(1) == POUCH && bag.GetItem(2) == SHORT_SWORD;
    }

    // Nothing held, the flags as after a release, no page, no shop, no tutorial, the hero
    // standing with Flame Strike current, the tip and the records cleared.
    void Reset() {
        g->m_nHeldItem = 0;
        s_bHeldFromShop = 0;
        g->m_pPlayerPanel->m_nPickedItem = 0;
        g->m_pPlayerPanel->CloseSkillPage();
        g->m_pPackPanel1->m_nHeldItem = 0;
        g->m_pPackPanel2->m_nHeldItem = 0;
        g->m_pPackPanel1->SetHidden(true);
        g->m_pPackPanel2->SetHidden(true);
        g->m_bWorldClick = 1;
        g->m_bPollMouse = 1;
        g->m_nOpenPage = 0;
        g->m_bSellOpen = 0;
        g->m_fade.m_nLevel = 0;
        g->m_bMusicStarted = 1;
        delete g->m_pTutorialPanel;
        g->m_pTutorialPanel = nullptr;
        g->m_pPlayer->Stand();
        g->m_pPlayer->SetStatus(3);
        g->m_pPlayer->SetCurrentSkill(FLAME_STRIKE, 1);
        // Three potions in quick slot 1 again.
        CUserItemPack& bag = *g->m_pPlayer->m_pItemPack;
        while (bag.GetItem(0) != 0) bag.RemoveAt(0);
        for (int i = 0; i < 3; ++i) bag.Add(RED_POTION);
        g->m_pGraph->m_pTip->m_szText[0] = 0;
        g->m_pGraph->m_pTip->m_nTimer = 0;
        host->traces.clear();
        heard = audio->plays.size();
    }

    Snap Now() const {
        const CRole& hero = *g->m_pPlayer;
        SRoleAttr a;
        hero.GetAttributes(a);
        const CUserItemPack& bag = *hero.m_pItemPack;
        return {g->m_nState, g->m_nHeldItem, s_bHeldFromShop, g->m_bWorldClick, g->m_bPollMouse, g->m_nOpenPage,
                g->m_bSellOpen, hero.m_nMoney, hero.m_nLevel, static_cast<int>(g->m_listGroundItems.size()), a.m_nSkill,
                hero.GetStatus(), bag.GetItem(0) * 10 + bag.GetCount(0), g->m_pTutorialPanel != nullptr,
                g->m_fade.m_nLevel, g->m_bMusicStarted};
    }

    static plat::Point Centre(const CButton& b) {
        return {(b.m_rcButton.left + b.m_rcButton.right) / 2, (b.m_rcButton.top + b.m_rcButton.bottom) / 2};
    }
    plat::Point PlayerButton(int index) const {
        return Centre(g->m_pPlayerPanel->m_vecButtons[static_cast<std::size_t>(index)]);
    }

    // A bag shown in the first pack panel: the pouch's contents.
    void OpenPouch() { ASSERT_EQ(g->ShowBag(g->m_pPlayer->m_pItemPack->GetBag(1)), 1); }
    // The village's first seller's goods in the second pack panel.
    void OpenShop() {
        for (int n = 1; CRoleNPC* npc = g->GetNpc(n); ++n)
            if (npc->m_nType == 4) g->m_nTalkNpc = n;
        g->ShowSellPanel();
        ASSERT_EQ(g->m_nState, GS_PACKS);
    }
};

// A point of the map away from every panel.
constexpr plat::Point kWorld{320, 150};

using Prepare = std::function<void(Village&)>;
using Input = std::function<void(Village&)>;
using Change = std::function<void(Snap&)>;

struct Row {
    std::string what;
    Prepare setup;
    Input input;
    Change change;
    std::vector<std::string> sounds;
    std::vector<std::string> traces;
};

Prepare InState(int state) {
    return [state](Village& v) { v.g->m_nState = state; };
}
const Prepare kPlay = InState(GS_PLAY);
const Prepare kInfoPage = [](Village& v) {
    v.g->m_nState = GS_PLAY;
    v.g->ShowAttributePage();
    v.g->m_nOpenPage = 1;
};
const Prepare kPacks = [](Village& v) {
    v.g->m_nState = GS_PLAY;
    v.OpenPouch();
};
const Prepare kGameMenu = [](Village& v) {
    v.g->m_nState = GS_PLAY;
    v.g->ShowGameMenu();
};
const Prepare kSave = [](Village& v) {
    kGameMenu(v);
    v.g->ShowSavePanel(0, GS_PLAY);
};
const Prepare kLoad = [](Village& v) {
    kGameMenu(v);
    v.g->ShowSavePanel(1, GS_PLAY);
};
const Prepare kMessage = [](Village& v) {
    kGameMenu(v);
    v.g->ShowHelp();
};
const Prepare kBossKey = [](Village& v) {
    v.g->m_nState = GS_PLAY;
    v.g->ShowBossKey();
};
const Prepare kFade = [](Village& v) {
    v.g->m_nState = GS_PLAY;
    v.g->StartFade(1, GS_PLAY);
};

Input KeyInput(int vk) {
    return [vk](Village& v) { v.Key(vk); };
}
Input PressAt(plat::Point p) {
    return [p](Village& v) { v.LeftDown(p); };
}
Input RightPressAt(plat::Point p) {
    return [p](Village& v) { v.RightPress(p); };
}

Change State(int state) {
    return [state](Snap& s) { s.state = state; };
}
const Change kNothing = [](Snap&) {};
Change Page(int state, int page, int pollMouse = 1) {
    return [state, page, pollMouse](Snap& s) {
        s.state = state;
        s.openPage = page;
        s.pollMouse = pollMouse;
    };
}
const Change kPotionDrunk = [](Snap& s) { s.slot0 -= 1; };
// A row whose traces are not compared (a save writes many).
const std::vector<std::string> kAnyTraces = {"*"};

void Check(Village& v, const Row& row) {
    SCOPED_TRACE(row.what);
    v.Reset();
    row.setup(v);
    const Snap before = v.Now();
    v.host->traces.clear();
    v.Sounds();
    row.input(v);
    Snap expected = before;
    row.change(expected);
    EXPECT_EQ(v.Now(), expected);
    EXPECT_EQ(v.Sounds(), row.sounds);
    if (row.traces != kAnyTraces) {
        EXPECT_EQ(v.host->traces, row.traces);
    }
}

// Every state but the three that show the player panel: what each key does there.
const std::pair<const char*, Prepare> kOtherStates[] = {
    {"logo", InState(GS_LOGO)},
    {"main menu", InState(GS_MAIN_MENU)},
    {"game menu", kGameMenu},
    {"save panel", kSave},
    {"load panel", kLoad},
    {"credits", InState(GS_CREDITS)},
    {"spare 11", InState(GS_SPARE_11)},
    {"dead", InState(GS_DEAD)},
    {"ending", InState(GS_ENDING)},
    {"quit", InState(GS_QUIT)},
    {"message", kMessage},
    {"boss key", kBossKey},
    {"map loading", InState(GS_MAP_LOADING)},
    {"entering the map", InState(GS_ENTER_MAP)},
    {"game loading", InState(GS_GAME_LOADING)},
    {"loading the game", InState(GS_LOAD_GAME)},
    {"spare 21", InState(GS_SPARE_21)},
};

TEST(InputTest, KeysByState) {
    Village v;
    ASSERT_TRUE(v.Begin());
    const std::vector<std::string> none;
    const std::vector<std::string> boss = {"Press F9\n", "boss screen start!\n"};
    const std::vector<std::string> click = {"button_click.wav"};
    std::vector<Row> rows = {
        // Play.
        {"play: Esc", kPlay, KeyInput(plat::VK_ESCAPE), State(GS_GAME_MENU), none, {}},
        {"play: F1", kPlay, KeyInput(plat::VK_F1), Page(GS_INFO_PAGE, 1), click, {}},
        {"play: F2", kPlay, KeyInput(plat::VK_F1 + 1), Page(GS_INFO_PAGE, 2), click, {}},
        {"play: F3", kPlay, KeyInput(plat::VK_F1 + 2), Page(GS_INFO_PAGE, 3), click, {}},
        {"play: F4", kPlay, KeyInput(plat::VK_F4), Page(GS_INFO_PAGE, 4), click, {}},
        {"play: F6", kPlay, KeyInput(plat::VK_F6), [](Snap& s) { s.money += 10000; }, {"sell.wav"}, {}},
        {"play: F7", kPlay, KeyInput(plat::VK_F7), [](Snap& s) { s.ground += 1; }, {"drop_item.wav"}, {}},
        {"play: F8", kPlay, KeyInput(plat::VK_F8), [](Snap& s) { s.level += 1; }, {"level_up.wav"}, {}},
        {"play: F9", kPlay, KeyInput(plat::VK_F9), State(GS_BOSS_KEY), none, boss},
        {"play: F11", kPlay, KeyInput(plat::VK_F11), kNothing, none, {"Start to screen shot\n"}},
        {"play: '1' drinks a potion", kPlay, KeyInput('1'), kPotionDrunk, {"potiondrink.wav"}, {}},
        {"play: 'A' chooses Strike", kPlay, KeyInput('A'), [](Snap& s) { s.skill = STRIKE; }, none, {}},
        {"play: 'Z' is no key", kPlay, KeyInput('Z'), kNothing, none, {}},
        {"play: F10 is no key", kPlay, KeyInput(plat::VK_F10), kNothing, none, {}},
        // The pages: the same page closes, another one opens in its place.
        {"page: Esc", kInfoPage, KeyInput(plat::VK_ESCAPE), Page(GS_PLAY, 0), none, {}},
        {"page: F1 again", kInfoPage, KeyInput(plat::VK_F1), Page(GS_PLAY, 0), click, {}},
        {"page: F2", kInfoPage, KeyInput(plat::VK_F1 + 1), Page(GS_INFO_PAGE, 2), click, {}},
        {"page: F6", kInfoPage, KeyInput(plat::VK_F6), [](Snap& s) { s.money += 10000; }, {"sell.wav"}, {}},
        {"page: F7", kInfoPage, KeyInput(plat::VK_F7), [](Snap& s) { s.ground += 1; }, {"drop_item.wav"}, {}},
        {"page: F8", kInfoPage, KeyInput(plat::VK_F8), [](Snap& s) { s.level += 1; }, {"level_up.wav"}, {}},
        {"page: F9", kInfoPage, KeyInput(plat::VK_F9), State(GS_BOSS_KEY), none, boss},
        {"page: F11", kInfoPage, KeyInput(plat::VK_F11), kNothing, none, {"Start to screen shot\n"}},
        {"page: '1'", kInfoPage, KeyInput('1'), kPotionDrunk, {"potiondrink.wav"}, {}},
        {"page: 'A'", kInfoPage, KeyInput('A'), [](Snap& s) { s.skill = STRIKE; }, none, {}},
        // The packs: no page opens over them.
        {"packs: Esc", kPacks, KeyInput(plat::VK_ESCAPE), State(GS_PLAY), none, {}},
        {"packs: F1", kPacks, KeyInput(plat::VK_F1), kNothing, none, {}},
        {"packs: F4", kPacks, KeyInput(plat::VK_F4), kNothing, none, {}},
        {"packs: F6", kPacks, KeyInput(plat::VK_F6), [](Snap& s) { s.money += 10000; }, {"sell.wav"}, {}},
        {"packs: F7", kPacks, KeyInput(plat::VK_F7), [](Snap& s) { s.ground += 1; }, {"drop_item.wav"}, {}},
        {"packs: F8", kPacks, KeyInput(plat::VK_F8), [](Snap& s) { s.level += 1; }, {"level_up.wav"}, {}},
        {"packs: F9", kPacks, KeyInput(plat::VK_F9), State(GS_BOSS_KEY), none, boss},
        {"packs: F11", kPacks, KeyInput(plat::VK_F11), kNothing, none, {"Start to screen shot\n"}},
        {"packs: '1'", kPacks, KeyInput('1'), kPotionDrunk, {"potiondrink.wav"}, {}},
        {"packs: 'A'", kPacks, KeyInput('A'), [](Snap& s) { s.skill = STRIKE; }, none, {}},
        // A fade swallows every key.
        {"fade: Esc", kFade, KeyInput(plat::VK_ESCAPE), kNothing, none, {}},
        {"fade: F9", kFade, KeyInput(plat::VK_F9), kNothing, none, {}},
        {"fade: F11", kFade, KeyInput(plat::VK_F11), kNothing, none, {}},
        {"fade: F1", kFade, KeyInput(plat::VK_F1), kNothing, none, {}},
        {"fade: '1'", kFade, KeyInput('1'), kNothing, none, {}},
    };
    // Esc elsewhere.
    const std::map<std::string, Change> esc = {
        {"game menu", State(GS_PLAY)}, {"save panel", State(GS_PLAY)}, {"load panel", State(GS_PLAY)},
        {"message", State(GS_PLAY)},   {"boss key", State(GS_PLAY)},
    };
    for (const auto& [name, setup] : kOtherStates) {
        const std::string n = name;
        auto it = esc.find(name);
        const bool boss9 = std::string(name) == "boss key";
        rows.push_back({n + ": Esc", setup, KeyInput(plat::VK_ESCAPE), it != esc.end() ? it->second : kNothing, none, {}});
        rows.push_back({n + ": F9", setup, KeyInput(plat::VK_F9), State(boss9 ? GS_PLAY : GS_BOSS_KEY), none,
                        boss9 ? std::vector<std::string>{} : boss});
        rows.push_back({n + ": F11", setup, KeyInput(plat::VK_F11), kNothing, none, {"Start to screen shot\n"}});
        // The keys of the panel states do nothing here.
        for (int key : {plat::VK_F1, plat::VK_F1 + 1, plat::VK_F1 + 2, plat::VK_F4, plat::VK_F6, plat::VK_F7, plat::VK_F8,
                        static_cast<int>('1'), static_cast<int>('A')})
            rows.push_back({n + ": key " + std::to_string(key), setup, KeyInput(key), kNothing, none, {}});
    }
    for (const Row& row : rows) {
        const int before = static_cast<int>(std::distance(
            std::filesystem::directory_iterator(v.demo.file("screenshot")), std::filesystem::directory_iterator()));
        Check(v, row);
        const int after = static_cast<int>(std::distance(
            std::filesystem::directory_iterator(v.demo.file("screenshot")), std::filesystem::directory_iterator()));
        const bool shot = !row.traces.empty() && row.traces[0] == "Start to screen shot\n";
        EXPECT_EQ(after - before, shot ? 1 : 0) << row.what;
        v.host->advance(1000);
        ++v.host->seconds;  // screenshots are named by the second
        ++v.host->utc.second;
    }
}

plat::Point MenuButton(CPanel* panel, int index) {
    return Village::Centre(panel->m_vecButtons[static_cast<std::size_t>(index)]);
}

TEST(InputTest, LeftPressesByStateOnEachButtonAndArea) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    const std::vector<std::string> none;
    const std::vector<std::string> click = {"button_click.wav"};
    // Buttons by panel and index, looked up when the row runs (the panels are the game's own).
    auto on = [&v](std::function<CPanel*()> panel, int index) {
        return Input([&v, panel, index](Village&) { v.LeftDown(MenuButton(panel(), index)); });
    };
    auto menu = [&game] { return static_cast<CPanel*>(game.m_pMenuPanel); };
    auto mainMenu = [&game] { return static_cast<CPanel*>(game.m_pMainMenuPanel); };
    auto dialog = [&game] { return static_cast<CPanel*>(game.m_pDlgPanel); };
    auto savePanel = [&game] { return static_cast<CPanel*>(game.m_pSavePanel); };
    auto strip = [&game] { return static_cast<CPanel*>(game.m_pPlayerPanel); };
    auto pack1 = [&game] { return static_cast<CPanel*>(game.m_pPackPanel1); };
    auto pack2 = [&game] { return static_cast<CPanel*>(game.m_pPackPanel2); };
    const Prepare holdingSword = [](Village& w) {
        w.g->m_nState = GS_PLAY;
        w.g->m_nHeldItem = SHORT_SWORD;
        w.g->m_pPlayerPanel->m_nPickedItem = SHORT_SWORD;
        w.g->m_bWorldClick = 0;
    };
    const Prepare tutorial = [](Village& w) {
        w.g->m_nState = GS_PLAY;
        w.g->ShowTutorial();
    };
    const Prepare packsHoldingSword = [](Village& w) {
        kPacks(w);
        w.g->m_nHeldItem = SHORT_SWORD;
        w.g->m_pPlayerPanel->m_nPickedItem = SHORT_SWORD;
        w.g->m_bWorldClick = 0;
    };
    const Prepare shopHoldingGood = [](Village& w) {
        w.g->m_nState = GS_PLAY;
        w.OpenShop();
        const int good = w.g->m_pPackPanel2->m_pPack->GetItem(0);
        w.g->m_nHeldItem = good;
        w.g->m_pPackPanel2->m_nHeldItem = good;
        s_bHeldFromShop = 1;
        w.g->m_bWorldClick = 0;
    };
    const Prepare bagAndShop = [](Village& w) {
        kPacks(w);
        w.OpenShop();
    };
    const Prepare potionInPouch = [](Village& w) {
        w.g->m_pPlayer->m_pItemPack->GetBag(1)->SetItem(RED_POTION, 0);
        kPacks(w);
    };
    const Prepare savedSlot2 = [](Village& w) {
        kGameMenu(w);
        w.g->SaveGame(2);
        w.g->ShowSavePanel(1, GS_PLAY);
    };
    const Prepare pictureFadingIn = [](Village& w) {
        w.g->m_nState = GS_MAIN_MENU;
        w.g->ShowPicture("ui/title.bmp", GS_MAIN_MENU);
    };
    const Change fadeMusicDue = [](Snap& s) {
        s.state = GS_FADE;
        s.musicStarted = 0;
    };
    const Change dropped = [](Snap& s) {
        s.ground += 1;
        s.held = 0;
        s.worldClick = 1;
        s.pollMouse = 0;
    };
    const std::vector<Row> rows = {
        // Play: the strip, the map, the tutorial panel over them.
        {"play: the map", kPlay, PressAt(kWorld), kNothing, none, {}},
        {"play: attribute button", kPlay, on(strip, 1), Page(GS_INFO_PAGE, 1, 0), click, {}},
        {"play: note button", kPlay, on(strip, 2), Page(GS_INFO_PAGE, 2, 0), click, {}},
        {"play: honour button", kPlay, on(strip, 3), Page(GS_INFO_PAGE, 3, 0), click, {}},
        {"play: mission button", kPlay, on(strip, 4), Page(GS_INFO_PAGE, 4, 0), click, {}},
        {"play: menu button", kPlay, on(strip, 5), Page(GS_GAME_MENU, 5, 0), click, {}},
        {"play: skill button", kPlay, on(strip, 0), kNothing, click, {}},
        {"play: quick slot 1 takes a potion", kPlay, on(strip, CPlayerPanel::kFirstQuickSlot),
         [](Snap& s) {
             s.held = RED_POTION;
             s.worldClick = 0;
             s.slot0 -= 1;
         },
         {"pick_item.wav"}, {}},
        {"play: holding, the map", holdingSword, PressAt(kWorld), dropped, none, {}},
        {"play: holding, a page button", holdingSword, on(strip, 1), [](Snap& s) { s.pollMouse = 0; }, none, {}},
        {"play: tutorial, its next button", tutorial, on([&game] { return static_cast<CPanel*>(game.m_pTutorialPanel); }, 1),
         kNothing, click, {}},
        {"play: tutorial, its close button", tutorial,
         on([&game] { return static_cast<CPanel*>(game.m_pTutorialPanel); }, 2),
         [](Snap& s) {
             s.tutorial = false;
             s.pollMouse = 0;
         },
         click, {"delete m_pTutorialPanel\n"}},
        // The pages: the dialog, and the strip beside it.
        {"page: dialog close", kInfoPage, on(dialog, 0), Page(GS_PLAY, 0, 0), none, {}},
        {"page: the dialog's body", kInfoPage, PressAt({320, 200}), kNothing, none, {}},
        {"page: attribute button again", kInfoPage, on(strip, 1), Page(GS_PLAY, 0, 0), click, {}},
        {"page: note button", kInfoPage, on(strip, 2), Page(GS_INFO_PAGE, 2, 0), click, {}},
        // The game menu's five buttons.
        {"game menu: back", kGameMenu, on(menu, 0), [](Snap& s) { s.state = GS_PLAY; s.pollMouse = 0; }, none, {}},
        {"game menu: save", kGameMenu, on(menu, 1), State(GS_SAVE), none, {}},
        {"game menu: load", kGameMenu, on(menu, 2), State(GS_LOAD), none, {}},
        {"game menu: help", kGameMenu, on(menu, 3), State(GS_MESSAGE), none, {}},
        {"game menu: main menu", [tutorial](Village& w) { tutorial(w); kGameMenu(w); }, on(menu, 4),
         [](Snap& s) { s.state = GS_FADE; s.tutorial = false; s.musicStarted = 0; }, none, {}},
        {"game menu: no button", kGameMenu, PressAt({2, 2}), kNothing, none, {}},
        // The main menu's buttons but the new game.
        {"main menu: load", InState(GS_MAIN_MENU), on(mainMenu, 1), State(GS_LOAD), none, {}},
        // The credits' own music is due.
        {"main menu: credits", InState(GS_MAIN_MENU), on(mainMenu, 2), fadeMusicDue, none, kAnyTraces},
        {"main menu: exit", InState(GS_MAIN_MENU), on(mainMenu, 3), State(GS_FADE), none, {}},
        {"main menu: no button", InState(GS_MAIN_MENU), PressAt({2, 2}), kNothing, none, {}},
        // Save and load panels.
        {"save: back", kSave, on(savePanel, 0), [](Snap& s) { s.state = GS_PLAY; s.pollMouse = 0; }, none, {}},
        {"save: slot 3", kSave, on(savePanel, 3), [](Snap& s) { s.state = GS_PLAY; s.pollMouse = 0; }, none, kAnyTraces},
        {"save: no button", kSave, PressAt({2, 2}), kNothing, none, {}},
        {"load: back", kLoad, on(savePanel, 0), [](Snap& s) { s.state = GS_PLAY; s.pollMouse = 0; }, none, {}},
        {"load: a saved slot", savedSlot2, on(savePanel, 2), State(GS_FADE), none, {}},
        {"load: an empty slot", kLoad, on(savePanel, 5), kNothing, none, {}},
        // The message dialog and the screens that a press leaves.
        {"message: close", kMessage, on(dialog, 0), [](Snap& s) { s.state = GS_PLAY; s.pollMouse = 0; }, none, {}},
        {"message: elsewhere", kMessage, PressAt({2, 2}), kNothing, none, {}},
        // The way back to the main menu lets its music start again, except from the credits,
        // whose music goes on playing there.
        {"credits", InState(GS_CREDITS), PressAt(kWorld), State(GS_FADE), none, {}},
        {"dead", InState(GS_DEAD), PressAt(kWorld), fadeMusicDue, none, {}},
        {"spare 21", InState(GS_SPARE_21), PressAt(kWorld), fadeMusicDue, none, {}},
        {"ending", InState(GS_ENDING), PressAt(kWorld), fadeMusicDue, none, {}},
        {"boss key", kBossKey, PressAt(kWorld), State(GS_PLAY), none, {}},
        // The press cuts the fade-in short: the darkness is gone on the next frame.
        {"fade: a shown picture fading in", pictureFadingIn, PressAt(kWorld), [](Snap& s) { s.fadeLevel = 0; }, none,
         {}},
        // The packs.
        {"packs: outside, nothing held", kPacks, PressAt(kWorld), kNothing, none, {}},
        {"packs: outside, an own item", packsHoldingSword, PressAt(kWorld),
         [](Snap& s) {
             s.ground += 1;
             s.held = 0;
             s.worldClick = 1;
         },
         none, {}},
        {"packs: outside, a shop's good", shopHoldingGood, PressAt(kWorld), kNothing, none, {}},
        {"packs: the bag's exit", kPacks, on(pack1, 0), [](Snap& s) { s.state = GS_PLAY; s.pollMouse = 0; }, none, {}},
        {"packs: the bag's exit beside the shop", bagAndShop, on(pack1, 0), [](Snap& s) { s.pollMouse = 0; }, none, {}},
        {"packs: the shop's exit", [](Village& w) { w.g->m_nState = GS_PLAY; w.OpenShop(); }, on(pack2, 0),
         [](Snap& s) { s.state = GS_PLAY; s.pollMouse = 0; s.sellOpen = 0; }, none, {}},
        {"packs: a bag cell", potionInPouch, on(pack1, 1),
         [](Snap& s) { s.held = RED_POTION; s.worldClick = 0; }, {"pick_item.wav"}, {}},
        {"packs: a page button", kPacks, on(strip, 1), kNothing, none, {}},
    };
    for (const Row& row : rows) Check(v, row);

    // The states that take no press.
    for (const auto& [name, setup] : kOtherStates) {
        const std::string n = name;
        if (n == "logo" || n == "spare 11" || n == "quit" || n == "map loading" || n == "entering the map" ||
            n == "game loading" || n == "loading the game")
            Check(v, {n, setup, PressAt(kWorld), kNothing, none, {}});
    }
    Check(v, {"fade out", kFade, PressAt(kWorld), kNothing, none, {}});
}

TEST(InputTest, RightPressesByState) {
    Village v;
    ASSERT_TRUE(v.Begin());
    const std::vector<std::string> none;
    const Input quickSlot1 = [](Village& w) { w.RightPress(w.QuickSlot(0)); };
    const Input quickSlot2 = [](Village& w) { w.RightPress(w.QuickSlot(1)); };
    const Prepare attacking = [](Village& w) {
        w.g->m_nState = GS_PLAY;
        w.g->m_pPlayer->SetStatus(11);
    };
    const std::vector<Row> rows = {
        {"play: quick slot 1", kPlay, quickSlot1, kPotionDrunk, {"potiondrink.wav"}, {"right click3:itype=0\n"}},
        {"play: quick slot 2 opens the pouch", kPlay, quickSlot2, State(GS_PACKS), {"bag.wav"},
         {"cip->GetBag=NULL\n", "get bag2\n", "show bag pack1\n", "show bag pack2\n"}},
        {"play: the strip beside the slots", kPlay, [](Village& w) { w.RightPress(w.PlayerButton(1)); }, kNothing, none, {}},
        {"play: the map stops an attack", attacking, RightPressAt(kWorld), [](Snap& s) { s.status = 3; }, none, {}},
        {"play: holding an item", [attacking](Village& w) { attacking(w); w.g->m_bWorldClick = 0; }, RightPressAt(kWorld),
         kNothing, none, {}},
        {"play: the hero dying", [attacking](Village& w) { attacking(w); std::strcpy(w.g->m_pPlayer->m_szState, "die"); },
         RightPressAt(kWorld), kNothing, none, {}},
        {"page: quick slot 1", kInfoPage, quickSlot1, kPotionDrunk, {"potiondrink.wav"}, {"right click3:itype=0\n"}},
        {"packs: quick slot 1", kPacks, quickSlot1, kPotionDrunk, {"potiondrink.wav"}, {"right click3:itype=0\n"}},
        {"packs: the map stops an attack", [](Village& w) { kPacks(w); w.g->m_pPlayer->SetStatus(11); },
         RightPressAt(kWorld), [](Snap& s) { s.status = 3; }, none, {}},
    };
    for (const Row& row : rows) Check(v, row);
    for (const auto& [name, setup] : kOtherStates) Check(v, {name, setup, quickSlot1, kNothing, none, {}});
}

TEST(InputTest, APageKeyTwiceClosesItsPageAndAnotherKeySwitches) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    v.Reset();
    game.m_nState = GS_PLAY;
    game.m_vecNotes = {"a note"};
    const auto title = [&game] { return game.m_pDlgPanel->m_vecLabels[0].m_vecLines; };
    v.Key(plat::VK_F1);
    EXPECT_EQ(game.m_nState, GS_INFO_PAGE);
    EXPECT_EQ(title(), std::vector<std::string>{"<3Attribute/>"});
    v.Key(plat::VK_F1);
    EXPECT_EQ(game.m_nState, GS_PLAY);
    EXPECT_EQ(game.m_nOpenPage, 0);
    v.Key(plat::VK_F1);
    v.Key(plat::VK_F1 + 1);
    EXPECT_EQ(game.m_nState, GS_INFO_PAGE);
    EXPECT_EQ(game.m_nOpenPage, 2);
    EXPECT_EQ(title(), std::vector<std::string>{"<3Note/>"});
    EXPECT_EQ(v.Sounds(), std::vector<std::string>(4, "button_click.wav"));
    // The game menu opened from the strip leaves its page number behind: F1 to F4 open their
    // pages, and the menu button opens the menu again.
    v.LeftDown(v.PlayerButton(5));
    EXPECT_EQ(game.m_nState, GS_GAME_MENU);
    v.Key(plat::VK_ESCAPE);
    EXPECT_EQ(game.m_nState, GS_PLAY);
    EXPECT_EQ(game.m_nOpenPage, 5);
    v.LeftDown(v.PlayerButton(5));
    EXPECT_EQ(game.m_nState, GS_GAME_MENU);
}

TEST(InputTest, TheBossKeyReturnsToItsStateWhichKeepsItsOwnReturnAndPicture) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    CGraph& graph = *game.m_pGraph;
    auto back = [&graph](int x, int y) { return graph.m_pSurface[SURFACE_BACK]->rowPointer(y)[x]; };
    auto temp = [&graph](int x, int y) { return graph.m_pSurface[SURFACE_TEMP]->rowPointer(y)[x]; };

    // From the game menu: F9 shows the picture over its own surface, F9 returns, Esc plays on.
    v.Reset();
    game.m_nState = GS_PLAY;
    game.ShowGameMenu();
    const std::uint16_t scene = temp(2, 2);
    v.Key(plat::VK_F9);
    EXPECT_EQ(game.m_nState, GS_BOSS_KEY);
    EXPECT_EQ(temp(2, 2), scene) << "the menu's scene stays in the temp surface";
    game.RunFrame();
    const std::uint16_t boss = back(2, 2);
    EXPECT_NE(boss, scene);
    v.Key(plat::VK_F9);
    EXPECT_EQ(game.m_nState, GS_GAME_MENU);
    game.RunFrame();
    EXPECT_EQ(back(2, 2), scene) << "the menu is drawn over its own scene";
    v.Key(plat::VK_ESCAPE);
    EXPECT_EQ(game.m_nState, GS_PLAY);

    // From the load panel: F9 twice, then its back button and Esc still leave it.
    for (bool useEsc : {false, true}) {
        v.Reset();
        game.m_nState = GS_MAIN_MENU;
        game.ShowSavePanel(1, GS_MAIN_MENU);
        v.Key(plat::VK_F9);
        game.OnLButtonDown();  // a press leaves the boss key as F9 does
        EXPECT_EQ(game.m_nState, GS_LOAD);
        v.Key(plat::VK_F9);
        v.Key(plat::VK_F9);
        EXPECT_EQ(game.m_nState, GS_LOAD);
        if (useEsc)
            v.Key(plat::VK_ESCAPE);
        else
            v.LeftDown(Village::Centre(game.m_pSavePanel->m_vecButtons[0]));
        EXPECT_EQ(game.m_nState, GS_MAIN_MENU) << (useEsc ? "Esc" : "back");
    }

    // F9 in the start-up pictures and in the loading notices, and back.
    for (int state : {GS_LOGO, GS_MAP_LOADING, GS_GAME_LOADING}) {
        game.m_nState = state;
        v.Key(plat::VK_F9);
        EXPECT_EQ(game.m_nState, GS_BOSS_KEY);
        v.Key(plat::VK_F9);
        EXPECT_EQ(game.m_nState, state);
    }
}

TEST(InputTest, ASkillOnKeyOneTakesTheKeyFromQuickSlotOneUnlessTheHeroFights) {
    Village v;
    // Mending Light (skill 3) on the key '1': byte 512 of its record, after the 8-byte header.
    std::string skills = testsupport::readFile(v.demo.own("data/skill.skl"));
    skills[8 + 2 * 516 + 512] = '1';
    testsupport::writeFile(v.demo.file("data/skill.skl"), skills);
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    ASSERT_EQ(game.m_pPlayer->LearnSkill("Mending Light"), 1);
    v.Reset();
    game.m_nState = GS_PLAY;
    v.Key('1');
    Snap now = v.Now();
    EXPECT_EQ(now.skill, 3);
    EXPECT_EQ(now.slot0, RED_POTION * 10 + 3) << "the potions stay";
    EXPECT_TRUE(v.Sounds().empty());
    // In the middle of a blow the skill cannot change: the key drinks a potion.
    v.Reset();
    game.m_nState = GS_PLAY;
    std::strcpy(game.m_pPlayer->m_szState, "fight");
    v.Key('1');
    now = v.Now();
    EXPECT_EQ(now.skill, FLAME_STRIKE);
    EXPECT_EQ(now.slot0, RED_POTION * 10 + 2);
    EXPECT_EQ(v.Sounds(), std::vector<std::string>{"potiondrink.wav"});
}

TEST(InputTest, AnOwnItemDroppedOnTheMapLandsBesideTheHeroWhoStands) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    for (int round = 0; round < 20; ++round) {
        v.Reset();
        game.ClearGroundItems();
        game.m_nState = GS_PLAY;
        game.m_pMissionSystem->ClearMissions();
        game.m_pMissionSystem->AddMission("sword", "Bring two swords", MK_GET_ITEMS, "Short Sword", 2, 0, 0);
        game.m_pMissionSystem->OnCount("Short Sword", 1);
        v.LeftDown(v.QuickSlot(2));  // the sword onto the cursor
        ASSERT_EQ(game.m_nHeldItem, SHORT_SWORD);
        EXPECT_EQ(game.m_bWorldClick, 0);
        game.m_pPlayer->MoveTo(game.m_pPlayer->m_nX + 200, game.m_pPlayer->m_nY, "walk");
        game.OnLButtonUp();
        v.LeftDown(kWorld);
        ASSERT_EQ(game.m_listGroundItems.size(), 1u);
        const CItem& item = game.m_listGroundItems.front();
        EXPECT_EQ(item.m_nID, SHORT_SWORD);
        const CRole& hero = *game.m_pPlayer;
        EXPECT_GE(item.m_nX, hero.m_nX);
        EXPECT_LE(item.m_nX, hero.m_nX + 31);
        EXPECT_GE(item.m_nY, hero.m_nY);
        EXPECT_LE(item.m_nY, hero.m_nY + 63);
        EXPECT_STREQ(hero.GetState(), "stand");
        EXPECT_EQ(game.m_nHeldItem, 0);
        EXPECT_EQ(game.m_pPlayerPanel->m_nPickedItem, 0);
        EXPECT_EQ(game.m_bWorldClick, 1);
        EXPECT_EQ(game.m_bPollMouse, 0);
        EXPECT_EQ(game.m_pMissionSystem->GetProgress("sword"), 0) << "the loss is counted";
        // The sword goes back into quick slot 3 for the next round.
        game.m_pPlayer->m_pItemPack->SetItem(SHORT_SWORD, 2);
        ++v.host->seconds;  // a new draw of the clock-seeded offsets
    }
}

TEST(InputTest, EscInThePacksSendsAGoodBackAndKeepsAnOwnItemOnTheCursor) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    // A good taken from the shop goes back to it.
    v.Reset();
    game.m_nState = GS_PLAY;
    v.OpenShop();
    v.LeftDown(Village::Centre(game.m_pPackPanel2->m_vecButtons[1]));
    const int good = game.m_nHeldItem;
    ASSERT_NE(good, 0);
    EXPECT_EQ(s_bHeldFromShop, 1);
    EXPECT_EQ(game.m_bWorldClick, 0);
    v.Key(plat::VK_ESCAPE);
    EXPECT_EQ(game.m_nState, GS_PLAY);
    EXPECT_EQ(game.m_nHeldItem, 0);
    EXPECT_EQ(s_bHeldFromShop, 0);
    EXPECT_EQ(game.m_pPackPanel2->m_nHeldItem, 0);
    EXPECT_EQ(game.m_bSellOpen, 0);
    EXPECT_EQ(game.m_bWorldClick, 1);
    EXPECT_TRUE(game.m_pPackPanel2->IsHidden());

    // An own item taken from the pouch stays on the cursor: neither right presses nor the
    // right button's walking act while it is carried.
    v.Reset();
    game.m_pPlayer->m_pItemPack->GetBag(1)->SetItem(RED_POTION, 0);
    game.m_nState = GS_PLAY;
    v.OpenPouch();
    v.LeftDown(Village::Centre(game.m_pPackPanel1->m_vecButtons[1]));
    ASSERT_EQ(game.m_nHeldItem, RED_POTION);
    v.Key(plat::VK_ESCAPE);
    EXPECT_EQ(game.m_nState, GS_PLAY);
    EXPECT_EQ(game.m_nHeldItem, RED_POTION);
    EXPECT_EQ(game.m_pPlayerPanel->m_nPickedItem, RED_POTION);
    EXPECT_EQ(game.m_bWorldClick, 0);
    game.m_pPlayer->SetStatus(11);
    v.RightPress(kWorld);
    EXPECT_EQ(game.m_pPlayer->GetStatus(), 11);
}

TEST(InputTest, ABagTakenOffTheStripLeavesThePacksWhenItsPanelWasTheLastShown) {
    // The pouch's contents are shown, the pouch is taken off quick slot 2 and leaves the hero:
    // dropped beside the bag panel alone, or sold to the shop shown beside it.
    for (bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "sold to the shop beside the bag" : "dropped beside the bag alone");
        Village v;
        ASSERT_TRUE(v.Begin());
        CGame& game = *v.g;
        v.Reset();
        game.m_nState = GS_PLAY;
        v.OpenPouch();
        if (beside) v.OpenShop();
        ASSERT_EQ(game.m_nState, GS_PACKS);
        ASSERT_FALSE(game.m_pPackPanel1->IsHidden());
        v.Press(v.QuickSlot(1));
        ASSERT_EQ(game.m_nHeldItem, POUCH);
        const int money = game.m_pPlayer->m_nMoney;
        v.LeftDown(beside ? Village::Centre(game.m_pPackPanel2->m_vecButtons[1]) : kWorld);
        EXPECT_EQ(game.m_nHeldItem, 0);
        EXPECT_TRUE(game.m_pPackPanel1->IsHidden()) << "the contents went with the pouch";
        if (beside) {
            // The shop is still shown: the packs go on.
            EXPECT_GT(game.m_pPlayer->m_nMoney, money);
            EXPECT_FALSE(game.m_pPackPanel2->IsHidden());
            EXPECT_EQ(game.m_nState, GS_PACKS);
            continue;
        }
        // No pack panel is left: back to play as the exit button goes, and the pages open again.
        EXPECT_EQ(game.m_listGroundItems.size(), 1u);
        EXPECT_EQ(game.m_nState, GS_PLAY);
        EXPECT_EQ(game.m_bPollMouse, 0);
        EXPECT_EQ(game.m_bSellOpen, 0);
        v.Key(plat::VK_F1);
        EXPECT_EQ(game.m_nState, GS_INFO_PAGE);
    }
}

TEST(InputTest, EscWhileHoldingPutsTheItemBackBeforeTheMenuOpensOrDoesNothing) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    CUserItemPack& bag = *game.m_pPlayer->m_pItemPack;

    // The sword back into the bag.
    v.Reset();
    game.m_nState = GS_PLAY;
    v.LeftDown(v.QuickSlot(2));
    ASSERT_EQ(game.m_nHeldItem, SHORT_SWORD);
    ASSERT_EQ(bag.Count(SHORT_SWORD), 0);
    v.Key(plat::VK_ESCAPE);
    EXPECT_EQ(game.m_nState, GS_GAME_MENU);
    EXPECT_EQ(game.m_nHeldItem, 0);
    EXPECT_EQ(game.m_pPlayerPanel->m_nPickedItem, 0);
    EXPECT_EQ(bag.Count(SHORT_SWORD), 1);
    EXPECT_EQ(game.m_bWorldClick, 1);

    // The pouch back with its contents.
    v.Reset();
    game.m_nState = GS_PLAY;
    CItemPack* contents = bag.GetBag(1);
    contents->SetItem(RED_POTION, 4);
    v.LeftDown(v.QuickSlot(1));
    ASSERT_EQ(game.m_nHeldItem, POUCH);
    ASSERT_EQ(bag.GetHeldBag(), contents);
    v.Key(plat::VK_ESCAPE);
    EXPECT_EQ(game.m_nState, GS_GAME_MENU);
    EXPECT_EQ(bag.Count(POUCH), 1);
    int slot = 0;
    while (bag.GetItem(slot) != POUCH) ++slot;
    EXPECT_EQ(bag.GetBag(slot), contents);
    EXPECT_EQ(contents->GetItem(4), RED_POTION);
    EXPECT_EQ(bag.GetHeldBag(), nullptr);

    // No room for it: Esc does nothing, as the strip's menu button refuses.
    v.Reset();
    game.m_nState = GS_PLAY;
    for (int i = 0; i < bag.GetSize(); ++i)
        if (bag.GetItem(i) == 0) bag.SetItem(SHORT_SWORD, i);
    for (int i = 0; i < bag.GetSize(); ++i)
        if (CItemPack* sub = bag.GetBag(i))
            for (int k = 0; k < sub->GetSize(); ++k)
                if (sub->GetItem(k) == 0) sub->SetItem(SHORT_SWORD, k);
    game.m_nHeldItem = SHORT_SWORD;
    game.m_pPlayerPanel->m_nPickedItem = SHORT_SWORD;
    game.m_bWorldClick = 0;
    v.Key(plat::VK_ESCAPE);
    EXPECT_EQ(game.m_nState, GS_PLAY);
    EXPECT_EQ(game.m_nHeldItem, SHORT_SWORD);
    EXPECT_EQ(game.m_pPlayerPanel->m_nPickedItem, SHORT_SWORD);
    v.LeftDown(v.PlayerButton(5));
    EXPECT_EQ(game.m_nState, GS_PLAY);
}

TEST(InputTest, AutoRepeatedKeysActAgain) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.g;
    g_pGame = &game;
    v.Reset();
    game.m_nState = GS_PLAY;
    const int money = game.m_pPlayer->m_nMoney;
    // The first press, then two repeats (bit 30: the key was down before).
    CGame::WndProc(game.m_hWnd, plat::WM_KEYDOWN, static_cast<plat::WParam>(plat::VK_F6), 1);
    for (int i = 0; i < 2; ++i)
        CGame::WndProc(game.m_hWnd, plat::WM_KEYDOWN, static_cast<plat::WParam>(plat::VK_F6), (1 << 30) | 1);
    EXPECT_EQ(game.m_pPlayer->m_nMoney, money + 30000);
    EXPECT_EQ(v.Sounds(), std::vector<std::string>(3, "sell.wav"));
}

}  // namespace

// The right press on the roles of the map: an NPC with a click script runs it, one without
// talks and its talk's click opens its shop, a wolf (which never talks and sells nothing) does
// neither, and a press on the transparent corner of an NPC's frame reaches nobody.
TEST(InputTest, ARightPressOnAnNpcRunsItsScriptOrTalksAndTheTalkClosesIntoTheShop) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& g = *v.g;
    // Three NPCs brought beside the hero, drawn by a play frame.
    const plat::Point hero = g.m_pMap->PointToCell(g.m_pPlayer->m_nX, g.m_pPlayer->m_nY);
    ASSERT_TRUE(g.AddNPC("Tobin", hero.x + 2, hero.y - 4));
    ASSERT_TRUE(g.AddNPC("Elder Maren", hero.x - 2, hero.y - 4));
    ASSERT_TRUE(g.AddNPC("Wolf", hero.x, hero.y - 8));
    int tobin = 0, elder = 0, wolf = 0;
    for (const auto& [number, name] : v.Npcs()) {
        if (name == "Tobin") tobin = number;
        if (name == "Elder Maren") elder = number;
        if (name == "Wolf") wolf = number;
    }
    // Frames until the fade-in is over and the layers hold the new NPCs.
    for (int n = 0; n < 100 && !(g.m_nState == GS_PLAY && g.m_nFadeRequest == 2); ++n) g.RunFrame();
    g.RunFrame();
    ASSERT_EQ(g.m_nState, GS_PLAY);

    // A point of the view on the NPC's own pixels, and one inside its frame on the key colour.
    const plat::Surface& middle = *g.m_pGraph->m_pSurface[SURFACE_MIDDLE];
    auto keyed = [&](int x, int y) { return middle.rowPointer(y)[x] == 0xF81F; };
    auto onNpc = [&](int number, bool transparent) -> std::optional<plat::Point> {
        const plat::Rect r = g.GetNpc(number)->GetRect();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const plat::Point view{x - g.m_nCameraX, y - g.m_nCameraY};
                if (view.x < 0 || view.x >= 640 || view.y < 40 || view.y >= 380) continue;
                if (g.GetRoleAtPoint(x, y, 0) == number && keyed(x, y) == transparent) return view;
            }
        return std::nullopt;
    };

    // Tobin's corner: nothing but the attack called off.
    const auto tobinCorner = onNpc(tobin, true);
    ASSERT_TRUE(tobinCorner);
    g.m_pPlayer->SetStatus(11);
    v.RightPress(*tobinCorner);
    EXPECT_EQ(g.m_nState, GS_PLAY);
    EXPECT_EQ(g.m_pTalk, nullptr);
    EXPECT_EQ(g.m_pPlayer->GetStatus(), 3);

    // Tobin himself: his talk, then the click closes it into his shop.
    const auto tobinBody = onNpc(tobin, false);
    ASSERT_TRUE(tobinBody);
    v.RightPress(*tobinBody);
    EXPECT_EQ(g.m_nState, GS_TALK);
    EXPECT_EQ(g.m_nTalkNpc, tobin);
    EXPECT_NE(g.m_pTalk, nullptr);
    EXPECT_EQ(g.m_pScript, nullptr);
    v.LeftDown(kWorld);
    EXPECT_EQ(g.m_nState, GS_PACKS);
    EXPECT_EQ(g.m_pTalk, nullptr);
    EXPECT_EQ(g.m_bSellOpen, 1);
    EXPECT_FALSE(g.m_pPackPanel2->IsHidden());
    v.Key(plat::VK_ESCAPE);
    ASSERT_EQ(g.m_nState, GS_PLAY);

    // A seller who never talks opens the shop at once.
    g.GetNpc(tobin)->m_nTalkMode = 3;
    v.RightPress(*tobinBody);
    EXPECT_EQ(g.m_nState, GS_PACKS);
    EXPECT_EQ(g.m_pTalk, nullptr);
    EXPECT_EQ(g.m_bSellOpen, 1);
    v.Key(plat::VK_ESCAPE);
    ASSERT_EQ(g.m_nState, GS_PLAY);

    // The wolf: no talk, no shop.
    const auto wolfBody = onNpc(wolf, false);
    ASSERT_TRUE(wolfBody);
    v.RightPress(*wolfBody);
    EXPECT_EQ(g.m_nState, GS_PLAY);
    EXPECT_EQ(g.m_nTalkNpc, wolf);
    EXPECT_EQ(g.m_pTalk, nullptr);
    EXPECT_EQ(g.m_bSellOpen, 0);

    // The elder: her script asks for the wolf hunt, held for the answer.
    const auto elderBody = onNpc(elder, false);
    ASSERT_TRUE(elderBody);
    v.RightPress(*elderBody);
    EXPECT_EQ(g.m_nTalkNpc, elder);
    EXPECT_EQ(g.m_nState, GS_TALK);
    ASSERT_NE(g.m_pScript, nullptr);
    EXPECT_FALSE(g.m_pScript->IsFinished());

    // Away from every role, or in another state, the press reaches no NPC.
    g.m_nState = GS_PLAY;
    delete g.m_pTalk;
    g.m_pTalk = nullptr;
    g.m_nTalkNpc = 0;
    v.RightPress({5, 45});
    EXPECT_EQ(g.m_nTalkNpc, 0);
    kInfoPage(v);
    v.RightPress(*tobinBody);
    EXPECT_EQ(g.m_nTalkNpc, 0);
    EXPECT_EQ(g.m_nState, GS_INFO_PAGE);
}
