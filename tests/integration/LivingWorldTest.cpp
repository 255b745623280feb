// A game played frame by frame on the demo data, headless, with the clock and the C library's
// generator fixed and the mouse held and moved as a player would: a new game from the main
// menu; the hero walking with the right button, the camera and the cell readout following;
// Whisperwood, its portal back to the village (the frame of the step not shown, the fade, the
// notice, the village's name) and back again; a wolf that chases and bites; the left button
// held on it until it dies, the held buttons waiting while it dies, its drop with its sound,
// the kill count and the enmity; the drop picked up; a second wolf and the feud it starts; rain;
// the hero's death, its grey screen and a click back to the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ItemPack.h"
#include "Map.h"
#include "MenuPanels.h"
#include "Panel.h"
#include "Random.h"
#include "RoleRules.h"
#include "WorldFixture.h"

namespace {

constexpr plat::Colour kNameColour = plat::rgb(255, 227, 170);

bool Is(const CRole& role, const char* state) { return std::strcmp(role.GetState(), state) == 0; }

class LivingWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The demo's NPCs name scripts that come with the story; these stand in for them.
        w.Scripts({{"wolfdie.gsp", {"SetInt(n,0)", "GetVIPInfo(wolves,n)", "SetVIPInfo(wolves,n+1)"}},
                   {"forest.gsp", {"ShowTip(\"The trees whisper.\")"}}});
        ASSERT_TRUE(w.Start());
        game = w.StartedGame::game.get();
        w.game = game;
        plat::sendMessage(game->m_hWnd, UM_SETGAME, reinterpret_cast<plat::WParam>(game), 0);
        w.Sounds();
    }
    // Frames until the state is reached and no fade is due; the number of frames, -1 after 200.
    int Settle(int state) {
        for (int n = 1; n <= 200; ++n) {
            game->RunFrame();
            if (game->m_nState == state && game->m_nFadeRequest == 2) return n;
        }
        return -1;
    }
    // The clock at the first second from now on whose clock-seeded draw of 100 is `raw`: each
    // blow's hit roll and each drop's choice come from it.
    void RollAt(int raw) {
        for (int tries = 0; tries < 100000; ++tries, ++w.host->seconds) {
            CRandom r;
            r.Seed(0);
            if (r.Random(100) == raw) return;
        }
        ADD_FAILURE() << "no second draws " << raw;
    }
    // Buttons held (1 left, 2 right) with the cursor on a layer point, as the camera stands at
    // the start of the next frame.
    void Hold(unsigned buttons, plat::Point onLayers) {
        const plat::Point camera = game->m_pPlayer->GetViewOrigin();
        w.Cursor({onLayers.x - camera.x, onLayers.y - camera.y});
        w.host->mouseButtons = buttons;
    }
    void Release() {
        w.host->mouseButtons = 0;
        game->OnLButtonUp();
    }
    // The positions of the pixels of that colour in a rectangle of the back buffer.
    std::vector<plat::Point> ColourAt(plat::Surface& s, plat::Rect r, plat::Colour c) {
        const std::uint16_t v = s.format().fromColour(c);
        std::vector<plat::Point> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (s.rowPointer(y)[x] == v) out.push_back({x, y});
        return out;
    }
    // True when the back buffer shows the text as the play frame writes the map's name and
    // the cell: its glyphs in the name colour over a black outline, centred at x 565.
    bool ShowsText(const std::string& text, int y) {
        plat::Surface& back = *game->m_pGraph->m_pSurface[SURFACE_BACK];
        plat::Surface& temp = *game->m_pGraph->m_pSurface[SURFACE_TEMP];
        temp.fill(nullptr, 0x1234);
        for (plat::Point p : {plat::Point{564, y + 1}, {566, y + 1}, {564, y - 1}, {566, y - 1}})
            game->m_pGraph->DrawText(text.c_str(), p.x, p.y, SURFACE_TEMP, plat::TA_CENTER, 0);
        game->m_pGraph->DrawText(text.c_str(), 565, y, SURFACE_TEMP, plat::TA_CENTER, kNameColour);
        const plat::Rect area{440, y - 4, 640, y + 14};
        const auto want = ColourAt(temp, area, kNameColour);
        if (want.size() < 10) return false;
        for (plat::Point p : want)
            if (back.rowPointer(p.y)[p.x] != back.format().fromColour(kNameColour)) return false;
        return true;
    }
    std::string Cell() const {
        const plat::Point c = game->m_pMap->PointToCell(game->m_pPlayer->m_nX, game->m_pPlayer->m_nY);
        return "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
    }
    // The wolves of Whisperwood but `keep` held off: standing far away, never roaming, not
    // hunting; Harrow likewise.
    void Calm(const std::vector<int>& keep) {
        for (SRoleNode* n = game->m_pNpcList->m_pNext; n; n = n->m_pNext) {
            auto* npc = static_cast<CRoleNPC*>(n->m_pRole);
            if (!npc || std::find(keep.begin(), keep.end(), n->m_nIndex) != keep.end()) continue;
            npc->SetFightStyle(0, nullptr);
            npc->m_bRoaming = 0;
            npc->SetStateDir(npc->m_nDirection, "stand");
            npc->SetPosition(2600 + 40 * n->m_nIndex, 1300, npc->m_nDirection);
        }
    }

    testsupport::WorldGame w;
    CGame* game = nullptr;
};

TEST_F(LivingWorldTest, ANewGameWalksFightsPicksUpRainsAndDies) {
    // ---- the main menu's first button starts a new game in the village ----
    ASSERT_GT(Settle(GS_MAIN_MENU), 0);
    const CButton& start = game->m_pMainMenuPanel->m_vecButtons[0];
    w.Cursor({start.m_rcButton.left + 20, start.m_rcButton.top + 10});
    game->OnLButtonDown();
    game->OnLButtonUp();
    EXPECT_EQ(game->m_nState, GS_FADE);
    EXPECT_EQ(game->m_strTargetMap, "main.map");
    EXPECT_EQ(game->m_bNewGame, 1);
    ASSERT_GT(Settle(GS_PLAY), 0);
    game->RunFrame();  // the first frame after the fade-in
    CRole* hero = game->m_pPlayer;
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(Cell(), "(15,22)");
    plat::Surface& back = *game->m_pGraph->m_pSurface[SURFACE_BACK];
    EXPECT_TRUE(ShowsText("Kestrune Village", 20));
    EXPECT_TRUE(ShowsText(Cell(), 35));

    // ---- the right button held walks the hero 3 pixels a frame; camera and cell follow ----
    // The button is polled after the world step: the hero sets out in the frame after.
    const plat::Point from{hero->m_nX, hero->m_nY};
    std::string lastCell = Cell();
    int cellChanges = 0;
    for (int i = 0; i <= 24; ++i) {
        Hold(2, {hero->m_nX + 200, hero->m_nY});
        const plat::Point before{hero->m_nX, hero->m_nY};
        game->RunFrame();
        ASSERT_EQ((plat::Point{hero->m_nX, hero->m_nY}), (plat::Point{from.x + 3 * i, from.y})) << "frame " << i;
        EXPECT_TRUE(Is(*hero, "walk"));
        // The camera is set on the hero before the world step moves it.
        EXPECT_EQ((plat::Point{game->m_nCameraX, game->m_nCameraY}), rolerules::viewOrigin(before.x, before.y));
        if (Cell() != lastCell) {
            ++cellChanges;
            lastCell = Cell();
        }
        ASSERT_TRUE(ShowsText(Cell(), 35)) << "frame " << i << " " << Cell();
    }
    EXPECT_GE(cellChanges, 1);
    w.host->mouseButtons = 0;

    // ---- Whisperwood, and its portal back to the village ----
    ASSERT_TRUE(w.Enter("whisperwood.map", -1, -1, 5, 0));
    Calm({});
    ASSERT_GT(Settle(GS_PLAY), 0);
    game->RunFrame();
    EXPECT_TRUE(ShowsText("Whisperwood \xb5\xcd\xd3\xef\xc1\xd6", 20));
    const plat::Point portal = game->m_pMap->GetCellPos(0, 24);
    const plat::Point aim{portal.x + 32, portal.y + 16 - 32};  // the step point lands mid-cell
    std::uint64_t presented = 0;
    int frames = 0;
    while (game->m_nState == GS_PLAY && frames++ < 200) {
        Hold(2, aim);
        presented = w.host->framesPresented;
        game->RunFrame();
    }
    ASSERT_EQ(game->m_nState, GS_FADE) << "the portal was not reached";
    EXPECT_EQ(w.host->framesPresented, presented) << "the frame of the step onto the portal is not shown";
    EXPECT_EQ(game->m_fade.m_nNextState, GS_MAP_LOADING);
    w.host->mouseButtons = 0;
    EXPECT_EQ(w.RunTo(GS_MAP_LOADING), 8);
    game->RunFrame();
    EXPECT_EQ(game->m_nState, GS_ENTER_MAP);
    EXPECT_GT(ColourAt(back, {200, 220, 440, 260}, plat::rgb(218, 62, 2)).size(), 100u) << "the loading notice";
    ASSERT_GT(Settle(GS_PLAY), 0);
    EXPECT_STREQ(game->m_mapHeader.m_szFileName, "main.map");
    EXPECT_EQ(game->m_pPlayer, hero);
    const plat::Point startBox = game->m_pMap->GetCellPos(game->m_mapHeader.m_nStartX, game->m_mapHeader.m_nStartY);
    EXPECT_EQ((plat::Point{hero->m_nX, hero->m_nY}), startBox) << "a portal lands on the map's start cell";
    game->RunFrame();
    EXPECT_TRUE(ShowsText("Kestrune Village", 20));

    // ---- back in Whisperwood: a wolf chases the hero and bites ----
    ASSERT_TRUE(w.Enter("whisperwood.map", -1, -1, 5, 0));
    Calm({1, 2});
    CRoleNPC* wolf = game->GetNpc(1);
    CRoleNPC* second = game->GetNpc(2);
    ASSERT_STREQ(wolf->m_szName, "Wolf");
    wolf->SetPosition(hero->m_nX + 150, hero->m_nY + 30, 7);
    second->SetFightStyle(0, nullptr);
    second->m_bRoaming = 0;
    second->SetPosition(hero->m_nX - 140, hero->m_nY + 20, 3);
    RollAt(10);  // every blow hits at full power; a drop is the first of four
    w.Sounds();
    ASSERT_GT(Settle(GS_PLAY), 0);
    int bitten = 0, fightFrames = 0;
    for (int i = 0; i < 150 && bitten == 0; ++i) {
        const int hp = hero->m_nHP;
        game->RunFrame();
        fightFrames += Is(*wolf, "fight");
        if (hero->m_nHP < hp) bitten = hp - hero->m_nHP;
    }
    EXPECT_GT(fightFrames, 0) << "the wolf came and fought";
    EXPECT_EQ(bitten, 14) << "its attack 4 and Strike's 10";
    const std::vector<std::string> heard = w.Sounds();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "wolf_fight.wav"), heard.end());

    // ---- the left button held on the wolf attacks until it dies ----
    int frame = 0;
    while (!Is(*wolf, "die") && frame++ < 300) {
        Hold(1, {wolf->m_nX, wolf->m_nY});
        game->RunFrame();
    }
    ASSERT_TRUE(Is(*wolf, "die")) << "the wolf has " << wolf->m_nHP << " HP";
    EXPECT_EQ(hero->m_nExp, 35);
    // While it dies the held button does nothing until it is let go and pressed again.
    Hold(1, {hero->m_nX + 200, hero->m_nY + 100});
    game->RunFrame();
    EXPECT_EQ(game->m_bPollMouse, 0);
    EXPECT_TRUE(Is(*hero, "stand"));
    const int killsBefore = game->e_killCount;
    std::vector<std::string> sounds;
    for (int i = 0; i < 60 && game->GetNpc(1); ++i) {
        Hold(1, {hero->m_nX + 200, hero->m_nY + 100});
        game->RunFrame();
        EXPECT_TRUE(Is(*hero, "stand")) << "the held button waits";
    }
    ASSERT_EQ(game->GetNpc(1), nullptr) << "the wolf died out and ended";
    sounds = w.Sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "drop_item.wav"), sounds.end());
    EXPECT_EQ(game->e_killCount, killsBefore + 1);
    const std::string wolves = "\xc0\xc7\xc8\xba";
    EXPECT_EQ(game->m_mapFactionEnmity[wolves], 25);
    EXPECT_EQ(game->GetVIPInfo("wolves"), 1) << "its death script ran";
    ASSERT_EQ(game->m_listGroundItems.size(), 1u);
    const CItem drop = game->m_listGroundItems.front();
    EXPECT_EQ(drop.m_nID, 1) << "the Red Potion, the first drop";

    // ---- let go, then the left button on the drop picks it up ----
    Release();
    Hold(1, {drop.m_nX + 16, drop.m_nY + 16});
    game->RunFrame();
    EXPECT_TRUE(game->m_listGroundItems.empty());
    EXPECT_EQ(hero->GetItemPack()->Count(1), 1);
    EXPECT_EQ(w.Sounds(), std::vector<std::string>{"pick_item.wav"});
    EXPECT_EQ(game->m_bPollMouse, 0);
    Release();

    // ---- the second wolf: its death starts the feud ----
    second->m_nHP = 5;
    w.Tip();
    frame = 0;
    while (game->GetNpc(2) && frame++ < 300) {
        if (!Is(*second, "die") && !Is(*second, "dieout")) Hold(1, {second->m_nX, second->m_nY});
        else Release();
        game->RunFrame();
        if (game->m_mapFactionEnmity[wolves] >= 50) break;
    }
    EXPECT_EQ(game->GetNpc(2), nullptr);
    EXPECT_EQ(game->m_mapFactionEnmity[wolves], 50);
    EXPECT_EQ(w.Tip(), "\xce\xd2\xd3\xeb\xc0\xc7\xc8\xba\xbd\xe1\xd4\xb9\xa3\xac\xd2\xd4\xba\xf3\xbf\xc9\xd2\xaa\xb6\xe0"
                       "\xb6\xe0\xcc\xe1\xb7\xc0");
    EXPECT_EQ(game->e_killCount, killsBefore + 2);
    Release();

    // ---- rain ----
    game->Rain();
    game->RunFrame();
    const std::size_t streaks = ColourAt(back, {0, 0, 640, 480}, plat::rgb(255, 255, 255)).size() +
                                ColourAt(back, {0, 0, 640, 480}, plat::rgb(200, 200, 200)).size();
    EXPECT_GT(streaks, static_cast<std::size_t>(game->m_nRainCount) * 4);

    // ---- a third wolf bites the weakened hero to death ----
    CRoleNPC* third = game->GetNpc(3);
    third->SetPosition(hero->m_nX + 120, hero->m_nY, 7);
    third->SetFightStyle(1, hero);
    third->SetStateDir(7, "walk");
    third->SetDestination(hero->m_nX, hero->m_nY);
    hero->m_nHP = 10;
    w.Sounds();
    frame = 0;
    while (game->m_nState == GS_PLAY && frame++ < 300) {
        presented = w.host->framesPresented;
        game->RunFrame();
    }
    ASSERT_EQ(game->m_nState, GS_DEAD);
    EXPECT_TRUE(Is(*hero, "dieout"));
    EXPECT_EQ(w.host->framesPresented, presented) << "the frame of the death is not shown";
    sounds = w.Sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "death.wav"), sounds.end());
    game->RunFrame();
    EXPECT_EQ(w.host->framesPresented, presented + 1);
    EXPECT_GT(ColourAt(back, {200, 225, 440, 260}, plat::rgb(255, 0, 0)).size(), 100u);
    const plat::Colour corner = back.format().toColour(back.rowPointer(100)[100]);
    EXPECT_LE(std::abs(plat::redOf(corner) - plat::blueOf(corner)), 16) << "grey";

    // ---- a click goes back to the main menu ----
    game->OnLButtonDown();
    game->OnLButtonUp();
    EXPECT_EQ(game->m_nState, GS_FADE);
    EXPECT_EQ(game->m_fade.m_nNextState, GS_MAIN_MENU);
    EXPECT_GT(Settle(GS_MAIN_MENU), 0);
}

}  // namespace
