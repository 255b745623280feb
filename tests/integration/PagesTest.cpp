// The info pages and the pack openers of the game object on the demo data: the panels that each
// new player gets and loads (and the box when their descriptions are missing), the attribute,
// note, honour, mission and help pages over the frozen scene, ShowBag choosing a free pack panel
// by the bag's size, ShowSellPanel opening a seller's goods, the pages refused while a shop is
// open, the game menu closing what lies open, the packs state's drawing order, and reviewed
// snapshots of the five pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Graph.h"
#include "ItemPack.h"
#include "MenuPanels.h"
#include "Mission.h"
#include "PackPanel.h"
#include "PackageWriter.h"
#include "PlayerPanel.h"
#include "Png.h"
#include "Snapshot.h"
#include "plat/window.h"

namespace {

using testsupport::StartedGame;

// The demo's main package made again in the test's folder with entries changed: a null
// replacement removes the entry.
void RewriteMainPackage(testsupport::DemoDir& demo, const std::map<std::string, const char*>& changes) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& e : std::filesystem::directory_iterator(testsupport::buildDir() + "/pkgsrc/main")) {
        const std::string name = e.path().filename().string();
        auto change = changes.find(name);
        if (change == changes.end())
            entries.emplace_back(name, testsupport::readFile(e.path().string()));
        else if (change->second)
            entries.emplace_back(name, change->second);
    }
    testsupport::writeFile(demo.own("main.qpk"), tools::packageBytes(tools::treeFromEntries(entries)));
}

int ItemId(const CGame& game, const std::string& name) {
    for (int i = 1; i <= game.m_pItemDB->GetMaxID(); ++i)
        if (name == game.m_pItemDB->Get(i).m_szName) return i;
    ADD_FAILURE() << name;
    return 0;
}

// The village entered as a new game, the camera on the hero, the hero and the villagers drawn
// in the middle layer as a play frame leaves them.
struct Village : StartedGame {
    CGame* game = nullptr;

    bool Begin() {
        if (!Start() || !Enter("main.map", -1, -1, 5, 1)) return false;
        game = StartedGame::game.get();
        const plat::Point origin = game->m_pPlayer->GetViewOrigin();
        game->m_nCameraX = origin.x;
        game->m_nCameraY = origin.y;
        game->m_pGraph->m_pSurface[SURFACE_MIDDLE]->fill(nullptr, 0xF81F);
        game->m_pPlayer->SetAnimation(game->m_pPlayer->m_nDirection, "stand", 0);
        for (int n = 1; CRoleNPC* npc = game->GetNpc(n); ++n) npc->SetAnimation(npc->m_nDirection, "stand", 0);
        host->traces.clear();
        return true;
    }
    // The first village NPC of that type, by its role number; 0 for none.
    int NpcOfType(int type) const {
        for (int n = 1; CRoleNPC* npc = game->GetNpc(n); ++n)
            if (npc->m_nType == type) return n;
        return 0;
    }
    // The cursor on the view point (x, y) of the window's client area.
    void CursorAt(int x, int y) {
        const plat::Rect client = plat::clientRectOnScreen(game->m_hWnd);
        host->cursor = {client.left + x, client.top + y};
    }
    std::vector<std::string> Traces() {
        std::vector<std::string> t = host->traces;
        host->traces.clear();
        return t;
    }
    std::uint16_t Temp(int x, int y) const { return game->m_pGraph->m_pSurface[SURFACE_TEMP]->rowPointer(y)[x]; }
    std::uint16_t Back(int x, int y) const { return game->m_pGraph->m_pSurface[SURFACE_BACK]->rowPointer(y)[x]; }
    // Whether the temp surface holds the scene at the camera: the top layer where it has a
    // pixel, else the middle, else the ground.
    bool TempHoldsTheScene() const {
        CGraph& g = *game->m_pGraph;
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 640; x += 7) {
                const int lx = game->m_nCameraX + x, ly = game->m_nCameraY + y;
                std::uint16_t v = g.m_pSurface[SURFACE_GROUND]->rowPointer(ly)[lx];
                if (g.m_pSurface[SURFACE_MIDDLE]->rowPointer(ly)[lx] != 0xF81F) v = g.m_pSurface[SURFACE_MIDDLE]->rowPointer(ly)[lx];
                if (g.m_pSurface[SURFACE_TOP]->rowPointer(ly)[lx] != 0xF81F) v = g.m_pSurface[SURFACE_TOP]->rowPointer(ly)[lx];
                if (Temp(x, y) != v) return false;
            }
        return true;
    }
    const std::vector<std::string>& DialogLines() const { return game->m_pDlgPanel->m_vecLabels[1].m_vecLines; }
    const std::vector<std::string>& DialogTitle() const { return game->m_pDlgPanel->m_vecLabels[0].m_vecLines; }
};

// --- The panels of a player ------------------------------------------------------------------

TEST(PagesTest, EachNewPlayerGetsItsPanelsLoadedFromTheMainPackage) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.game;
    ASSERT_TRUE(game.m_pPlayerPanel && game.m_pPackPanel1 && game.m_pPackPanel2);
    EXPECT_EQ(game.m_pPlayerPanel->m_pPlayer, game.m_pPlayer);
    EXPECT_EQ(game.m_pPlayerPanel->m_vecButtons.size(), 19u);
    EXPECT_EQ(game.m_pPlayerPanel->m_nY, 400);
    EXPECT_EQ(game.m_pPlayerPanel->m_vecButtons[0].GetText(), "skill\\strike.bmp");
    EXPECT_EQ(game.m_pPackPanel1->m_nX, 404);
    EXPECT_EQ(game.m_pPackPanel2->m_nX, 20);
    EXPECT_TRUE(game.m_pPackPanel1->IsHidden() && game.m_pPackPanel2->IsHidden());
    // A map change keeps them; a new game makes them anew for its new player.
    game.m_pPlayerPanel->m_nPickedItem = 7;
    ASSERT_TRUE(v.Enter("whisperwood.map", -1, -1, 5, 0));
    EXPECT_EQ(game.m_pPlayerPanel->m_nPickedItem, 7);
    ASSERT_TRUE(v.Enter("main.map", -1, -1, 5, 1));
    EXPECT_EQ(game.m_pPlayerPanel->m_nPickedItem, 0);
    EXPECT_EQ(game.m_pPlayerPanel->m_pPlayer, game.m_pPlayer);
    EXPECT_EQ(game.m_pPlayerPanel->m_vecButtons.size(), 19u);
    EXPECT_FALSE(game.m_pPackPanel1->m_vecButtons.empty());
}

TEST(PagesTest, AMissingPanelDescriptionEndsTheGameWithItsBox) {
    for (const char* missing : {"playerpanel.ini", "packpanel.ini"}) {
        StartedGame g;
        RewriteMainPackage(g.demo, {{missing, nullptr}});
        ASSERT_TRUE(g.Start()) << missing;
        CGame& game = *g.game;
        game.ChangeMap("main.map", -1, -1, 5, 1);
        g.RunTo(GS_ENTER_MAP);
        g.host->boxes.clear();
        game.RunFrame();
        ASSERT_EQ(g.host->boxes.size(), 1u) << missing;
        EXPECT_EQ(g.host->boxes[0].text, "Loading playerpanel.ini or packpanel.ini failed!");
        EXPECT_EQ(g.host->boxes[0].caption, "Error");
        EXPECT_EQ(g.host->boxes[0].type, plat::MB_ICONERROR);
        EXPECT_FALSE(plat::isWindow(game.m_hWnd)) << missing;
    }
}

// --- Info pages ----------------------------------------------------------------------------

TEST(PagesTest, TheAttributePageShowsTheHerosNumbersOverTheFrozenSceneAndHidesThePacks) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.game;
    game.m_pPlayer->m_nHP = 80;
    game.m_pPlayer->m_nHPLimit = 120;
    game.m_pPlayer->m_nMP = 33;
    CUserItemPack& bag = *game.m_pPlayer->m_pItemPack;
    ASSERT_TRUE(bag.Add(ItemId(game, "Pouch")));
    ASSERT_EQ(game.ShowBag(bag.GetBag(0)), 1);
    game.ShowAttributePage();
    EXPECT_EQ(game.m_nState, GS_INFO_PAGE);
    EXPECT_TRUE(game.m_pPackPanel1->IsHidden());
    EXPECT_EQ(v.DialogTitle(), std::vector<std::string>{"<3Attribute/>"});
    EXPECT_EQ(v.DialogLines(), (std::vector<std::string>{"Level: <91/>", "Attack: <910/>", "Defence: <90/>",
                                                          "Hit rate: <930/>", "Moral: <950/>", "HP: <980/>/<9120/>",
                                                          "MP: <933/>/<950/>"}));
    EXPECT_TRUE(v.TempHoldsTheScene());
    // The frame: the scene, the dialog and the strip.
    game.RunFrame();
    EXPECT_EQ(game.m_nState, GS_INFO_PAGE);
    EXPECT_EQ(v.Back(3, 3), v.Temp(3, 3));
    EXPECT_NE(v.Back(320, 440), v.Temp(320, 440)) << "the strip is drawn";
}

TEST(PagesTest, NotesHonourAndMissionsArePagesOfTheirLists) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.game;
    game.ShowNotePage();
    EXPECT_EQ(game.m_nState, GS_INFO_PAGE);
    EXPECT_EQ(v.DialogTitle(), std::vector<std::string>{"<3Note/>"});
    EXPECT_TRUE(v.DialogLines().empty());
    game.m_vecNotes = {"The elder spoke of wolves.", "Tobin lost a pendant."};
    game.m_vecHonour = {"Friend of Kestrune"};
    game.ShowNotePage();
    EXPECT_EQ(v.DialogLines(), game.m_vecNotes);
    game.ShowHonourPage();
    EXPECT_EQ(v.DialogTitle(), std::vector<std::string>{"<3Honour/>"});
    EXPECT_EQ(v.DialogLines(), game.m_vecHonour);
    game.m_pMissionSystem->AddMission("Wolves of Whisperwood", "Kill five wolves.", MK_KILL_ANY, "", 5, 0, 0);
    EXPECT_EQ(game.ShowMissionPage(), 1);
    EXPECT_EQ(v.DialogTitle(), std::vector<std::string>{"<3My Mission/>"});
    EXPECT_EQ(v.DialogLines(), game.m_pMissionSystem->GetMissionTexts());
    EXPECT_FALSE(v.DialogLines().empty());
}

TEST(PagesTest, NoPageOpensWhileAShopIsOpen) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.game;
    game.m_nTalkNpc = v.NpcOfType(4);
    ASSERT_GT(game.m_nTalkNpc, 0);
    game.ShowSellPanel();
    ASSERT_EQ(game.m_bSellOpen, 1);
    game.m_pDlgPanel->SetText("before", {});
    game.ShowAttributePage();
    game.ShowNotePage();
    game.ShowHonourPage();
    EXPECT_EQ(game.ShowMissionPage(), 0);
    EXPECT_EQ(game.m_nState, GS_PACKS);
    EXPECT_FALSE(game.m_pPackPanel2->IsHidden());
    EXPECT_EQ(v.DialogTitle(), std::vector<std::string>{"before"});
}

TEST(PagesTest, TheHelpTextBreaksAtEveryBackslashOverTheBackBufferAsDrawn) {
    const struct {
        const char* content;
        const char* line;
    } cases[] = {{"a\\b\\c", "a\nb\nc"}, {"a\\b\\\\c\\", "a\nb\n\nc\n"}};  // two in a row give two breaks
    for (const auto& c : cases) {
        Village v;
        std::string gameIni = testsupport::readFile(testsupport::buildDir() + "/pkgsrc/main/game.ini");
        const std::size_t at = gameIni.find("[help]");
        ASSERT_NE(at, std::string::npos);
        gameIni.replace(at, gameIni.find("\r\n[", at + 1) - at, std::string("[help]\r\ncontent=") + c.content);
        RewriteMainPackage(v.demo, {{"game.ini", gameIni.c_str()}});
        ASSERT_TRUE(v.Begin());
        CGame& game = *v.game;
        game.ShowGameMenu();
        game.RunFrame();
        const std::uint16_t menu = v.Back(320, 240);
        game.ShowHelp();
        EXPECT_EQ(game.m_nState, GS_MESSAGE);
        EXPECT_EQ(v.DialogTitle(), std::vector<std::string>{"<3Help/>"});
        EXPECT_EQ(v.DialogLines(), std::vector<std::string>{c.line}) << c.content;
        EXPECT_EQ(v.Temp(320, 240), menu);
        // When game.ini cannot be opened nothing happens.
        game.m_nState = GS_GAME_MENU;
        std::snprintf(game.m_szMainPack, sizeof game.m_szMainPack, "%s", "gone.qpk");
        game.m_pDlgPanel->SetText("before", {});
        game.ShowHelp();
        EXPECT_EQ(game.m_nState, GS_GAME_MENU);
        EXPECT_EQ(v.DialogTitle(), std::vector<std::string>{"before"});
    }
}

TEST(PagesTest, TheGameMenuHidesThePacksAndClosesTheSkillPage) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.game;
    CUserItemPack& bag = *game.m_pPlayer->m_pItemPack;
    ASSERT_TRUE(bag.Add(ItemId(game, "Pouch")));
    ASSERT_EQ(game.ShowBag(bag.GetBag(0)), 1);
    CPlayerPanel& panel = *game.m_pPlayerPanel;
    const plat::Rect& skill = panel.m_vecButtons[0].m_rcButton;
    v.CursorAt(skill.left + 4, skill.top + 4);
    int fromShop = 0, held = 0, money = 0;
    ASSERT_EQ(panel.OnClick(fromShop, held, money), 0);
    ASSERT_GT(panel.m_vecButtons.size(), 19u);
    EXPECT_TRUE(game.ShowGameMenu());
    EXPECT_EQ(game.m_nState, GS_GAME_MENU);
    EXPECT_TRUE(game.m_pPackPanel1->IsHidden());
    EXPECT_EQ(panel.m_bSkillPage, 0);
    EXPECT_EQ(panel.m_vecButtons.size(), 19u);
    EXPECT_TRUE(v.TempHoldsTheScene());
}

// --- Bags and shops ----------------------------------------------------------------------------

TEST(PagesTest, ShowBagTakesAFreePanelByTheBagsSizeAndNeverShowsABagTwice) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.game;
    CUserItemPack& bag = *game.m_pPlayer->m_pItemPack;
    ASSERT_TRUE(bag.Add(ItemId(game, "Pouch")));
    ASSERT_TRUE(bag.Add(ItemId(game, "Satchel")));
    ASSERT_TRUE(bag.Add(ItemId(game, "Travel Chest")));
    CItemPack* pouch = bag.GetBag(0);
    CItemPack* satchel = bag.GetBag(1);
    CItemPack* chest = bag.GetBag(2);
    v.Traces();
    const std::vector<std::string> both = {"show bag pack1\n", "show bag pack2\n"};

    EXPECT_EQ(game.ShowBag(nullptr), 0);
    game.m_nState = GS_INFO_PAGE;
    EXPECT_EQ(game.ShowBag(pouch), 0);
    EXPECT_TRUE(v.Traces().empty());
    game.m_nState = GS_PLAY;

    // The first bag in the first panel, on the 3x3 grid, over a fresh snapshot.
    EXPECT_EQ(game.ShowBag(pouch), 1);
    EXPECT_EQ(v.Traces(), both);
    EXPECT_EQ(game.m_nState, GS_PACKS);
    EXPECT_FALSE(game.m_pPackPanel1->IsHidden());
    EXPECT_EQ(game.m_pPackPanel1->m_pPack, pouch);
    EXPECT_EQ(game.m_pPackPanel1->m_nLayout, 0);
    EXPECT_EQ(game.m_pPackPanel1->m_vecLabels[0].m_vecLines, std::vector<std::string>{"My Bag"});
    EXPECT_TRUE(v.TempHoldsTheScene());
    // In the packs state the snapshot stays as it is.
    plat::Surface* temp = game.m_pGraph->m_pSurface[SURFACE_TEMP];
    temp->fill(nullptr, 0x1234);
    // The same bag again: the second panel is free, but the first shows it.
    EXPECT_EQ(game.ShowBag(pouch), 0);
    EXPECT_EQ(v.Traces(), both);
    EXPECT_TRUE(game.m_pPackPanel2->IsHidden());
    // A second bag in the second panel, on the 4x4 grid.
    EXPECT_EQ(game.ShowBag(satchel), 1);
    EXPECT_EQ(game.m_pPackPanel2->m_pPack, satchel);
    EXPECT_EQ(game.m_pPackPanel2->m_nLayout, 1);
    EXPECT_EQ(v.Temp(100, 100), 0x1234);
    // A third: both panels are shown.
    v.Traces();
    EXPECT_EQ(game.ShowBag(chest), 0);
    EXPECT_EQ(v.Traces(), std::vector<std::string>{"show bag pack1\n"});
    // The chest on the 5x5 grid once a panel is free.
    game.m_pPackPanel1->SetHidden(true);
    EXPECT_EQ(game.ShowBag(chest), 1);
    EXPECT_EQ(game.m_pPackPanel1->m_nLayout, 2);
    // A pack of another size has no grid.
    CItemPack odd(12);
    game.m_pPackPanel1->SetHidden(true);
    EXPECT_EQ(game.ShowBag(&odd), 0);
    EXPECT_TRUE(game.m_pPackPanel1->IsHidden());
    EXPECT_GE(v.LogLines("a pack of 12 slots is no bag of 9, 16 or 25 and is not shown"), 1);
}

TEST(PagesTest, ShowSellPanelOpensASellersGoodsInTheSecondPanel) {
    struct Case {
        int npcType;
        std::vector<std::string> goods;  // in id order
        int itemType;
    } cases[] = {{4, {"Red Potion", "Blue Potion", "\xC8\xCB\xB2\xCE"}, 0}, {6, {"Leather Armour"}, 2}};
    for (const Case& c : cases) {
        Village v;
        ASSERT_TRUE(v.Begin());
        CGame& game = *v.game;
        CUserItemPack& bag = *game.m_pPlayer->m_pItemPack;
        ASSERT_TRUE(bag.Add(ItemId(game, "Pouch")));
        ASSERT_EQ(game.ShowBag(bag.GetBag(0)), 1);
        game.m_pGraph->m_pSurface[SURFACE_TEMP]->fill(nullptr, 0x1234);
        v.Traces();
        game.m_nTalkNpc = v.NpcOfType(c.npcType);
        ASSERT_GT(game.m_nTalkNpc, 0) << c.npcType;
        game.ShowSellPanel();
        EXPECT_EQ(game.m_nState, GS_PACKS);
        EXPECT_EQ(game.m_bSellOpen, 1);
        EXPECT_EQ(v.Traces(), std::vector<std::string>{"sell item type=" + std::to_string(c.itemType) + "\n"});
        // Beside the bag, in the second panel, on the 5x5 grid.
        EXPECT_FALSE(game.m_pPackPanel1->IsHidden());
        CPackPanel& shop = *game.m_pPackPanel2;
        EXPECT_FALSE(shop.IsHidden());
        EXPECT_TRUE(shop.m_bShop);
        EXPECT_EQ(shop.m_nLayout, 2);
        EXPECT_EQ(shop.m_vecLabels[0].m_vecLines, std::vector<std::string>{"Sell Items"});
        std::vector<std::string> goods;
        for (int k = 0; k < shop.m_pPack->GetSize(); ++k) goods.push_back(game.m_pItemDB->Get(shop.m_pPack->GetItem(k)).m_szName);
        EXPECT_EQ(goods, c.goods) << c.npcType;
        EXPECT_EQ(v.Temp(100, 100), 0x1234) << "no new snapshot in the packs state";
    }
    // No seller: an NPC of type 3 or lower, no NPC talked to, a number past the list.
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.game;
    const int elder = v.NpcOfType(0);
    game.GetNpc(elder)->m_nType = 3;
    for (int number : {elder, 0, -1, 500}) {
        game.m_nTalkNpc = number;
        game.ShowSellPanel();
        EXPECT_EQ(game.m_nState, GS_PLAY) << number;
        EXPECT_EQ(game.m_bSellOpen, 0) << number;
        EXPECT_TRUE(game.m_pPackPanel2->IsHidden()) << number;
    }
}

TEST(PagesTest, InThePacksStateThePanelHoldingTheItemIsDrawnLast) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.game;
    CUserItemPack& bag = *game.m_pPlayer->m_pItemPack;
    ASSERT_TRUE(bag.Add(ItemId(game, "Pouch")));
    ASSERT_EQ(game.ShowBag(bag.GetBag(0)), 1);
    game.m_nTalkNpc = v.NpcOfType(4);
    game.ShowSellPanel();
    // The cursor over the shop's first cell, the item held by the panel on the right.
    const plat::Rect& cell = game.m_pPackPanel2->m_vecButtons[1].m_rcButton;
    const plat::Point at{cell.left + 40, cell.top + 40};  // between the first cells
    v.CursorAt(at.x, at.y);
    struct Case {
        const char* what;
        int bagHolds, shopHolds, playerHolds;
        bool heldShows;
    } cases[] = {
        {"the bag's panel holds a sword", ItemId(game, "Short Sword"), 0, 0, true},
        {"the player panel holds a sword", 0, 0, ItemId(game, "Short Sword"), true},
        {"nothing held", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        game.m_pPackPanel1->m_nHeldItem = c.bagHolds;
        game.m_pPackPanel2->m_nHeldItem = c.shopHolds;
        game.m_pPlayerPanel->m_nPickedItem = c.playerHolds;
        game.RunFrame();
        EXPECT_EQ(game.m_nState, GS_PACKS);
        // The strip, the bag and the shop are drawn.
        EXPECT_NE(v.Back(320, 440), v.Temp(320, 440)) << c.what;
        EXPECT_NE(v.Back(500, 200), v.Temp(500, 200)) << c.what;
        EXPECT_NE(v.Back(100, 200), v.Temp(100, 200)) << c.what;
        // Under the cursor, over the shop's picture: the held sword, or the shop.
        std::vector<std::uint16_t> with;
        for (int x = at.x - 16; x < at.x + 16; ++x) with.push_back(v.Back(x, at.y));
        game.m_pPackPanel1->m_nHeldItem = game.m_pPackPanel2->m_nHeldItem = game.m_pPlayerPanel->m_nPickedItem = 0;
        game.RunFrame();
        std::vector<std::uint16_t> without;
        for (int x = at.x - 16; x < at.x + 16; ++x) without.push_back(v.Back(x, at.y));
        EXPECT_EQ(with != without, c.heldShows) << c.what;
    }
}

// --- Snapshots ------------------------------------------------------------------------------

using testsupport::ExpectSnapshot;

// The rectangle of the back buffer as an image.
testsupport::RgbImage Capture(CGame& game, const plat::Rect& r) {
    plat::Surface* back = game.m_pGraph->m_pSurface[SURFACE_BACK];
    testsupport::RgbImage image;
    image.width = r.width();
    image.height = r.height();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const plat::Colour c = back->format().toColour(back->rowPointer(y)[x]);
            image.rgb.push_back(static_cast<std::uint8_t>(plat::redOf(c)));
            image.rgb.push_back(static_cast<std::uint8_t>(plat::greenOf(c)));
            image.rgb.push_back(static_cast<std::uint8_t>(plat::blueOf(c)));
        }
    return image;
}

// The attribute page whole, over the village and above the strip; then the note, honour,
// mission and help pages' dialogs side by side.
TEST(PagesTest, TheFivePages) {
    Village v;
    ASSERT_TRUE(v.Begin());
    CGame& game = *v.game;
    game.m_pPlayer->m_nHP = 80;
    game.m_pPlayer->m_nHPLimit = 120;
    game.m_pPlayer->m_nMoney = 240;
    ASSERT_TRUE(game.m_pPlayer->m_pItemPack->Add(ItemId(game, "Red Potion")));
    ASSERT_TRUE(game.m_pPlayer->m_pItemPack->Add(ItemId(game, "Red Potion")));
    game.m_pPlayer->m_pEquipment->SetItem(ItemId(game, "Short Sword"), 0);
    v.CursorAt(320, 200);
    game.ShowAttributePage();
    game.RunFrame();  // the strip's cells follow the bag from this frame on
    game.RunFrame();
    ExpectSnapshot(Capture(game, {0, 0, 640, 480}), "pages_attribute");

    game.m_vecNotes = {"The elder fears the wolves.", "Tobin lost his pendant."};
    game.m_vecHonour = {"Friend of Kestrune", "\xC9\xAD\xC1\xD6\xB5\xC4\xCA\xD8\xCD\xFB\xD5\xDF"};
    game.m_pMissionSystem->AddMission("Wolves of Whisperwood", "Kill five wolves.", MK_KILL_ANY, "", 5, 0, 0);
    const plat::Rect dialog{110, 16, 530, 346};
    testsupport::RgbImage sheet;
    sheet.width = 2 * dialog.width();
    sheet.height = 2 * dialog.height();
    sheet.rgb.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 3, 0);
    for (int page = 0; page < 4; ++page) {
        if (page == 0) game.ShowNotePage();
        if (page == 1) game.ShowHonourPage();
        if (page == 2) game.ShowMissionPage();
        if (page == 3) {
            game.ShowGameMenu();
            game.RunFrame();
            game.ShowHelp();
        }
        game.RunFrame();
        const testsupport::RgbImage part = Capture(game, dialog);
        const int ox = (page % 2) * dialog.width(), oy = (page / 2) * dialog.height();
        for (int y = 0; y < part.height; ++y)
            std::copy_n(&part.rgb[static_cast<std::size_t>(y) * part.width * 3], part.width * 3,
                        &sheet.rgb[(static_cast<std::size_t>(oy + y) * sheet.width + ox) * 3]);
    }
    ExpectSnapshot(sheet, "pages_dialogs");
}

}  // namespace
