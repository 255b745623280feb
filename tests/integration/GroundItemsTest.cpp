// Items on the ground in the started game on the demo data: the item under a point, what
// removing items does to the hovered one, and the random drop of the debug key.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <set>
#include <string>

#include "DataBase.h"
#include "DemoFixture.h"
#include "GameFixture.h"
#include "Game.h"
#include "Graph.h"
#include "Random.h"
#include "Role.h"
#include "Sound.h"
#include "TestSupport.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"

namespace {

class GroundItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = &plat::headless::install();
        s_nFadeCount = 0;
        CSound::s_bEnabled = false;  // as at program start
        game = std::make_unique<CGame>();
        ASSERT_TRUE(game->Init(nullptr, 1));
        game->m_nState = GS_PLAY;
    }
    void TearDown() override {
        game.reset();
        g_pGame = nullptr;
    }
    // True when the last sound loaded holds the samples of that file of sound\.
    bool LastSoundIs(const std::string& file) const {
        const auto& loads = plat::headless::audio().loads;
        if (loads.empty()) return false;
        const std::string wav = testsupport::readFile(demo.file("sound/" + file));
        const auto& bytes = loads.back().bytes;
        const std::size_t n = std::min<std::size_t>(1000, bytes.size());
        return wav.size() > 44 + n && std::equal(bytes.begin(), bytes.begin() + static_cast<long>(n), wav.begin() + 44,
                                                 [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
    }

    testsupport::DemoDir demo;
    plat::headless::Host* host = nullptr;
    std::unique_ptr<CGame> game;
};

TEST_F(GroundItemsTest, TheOldestItemWhoseBoxHoldsThePointIsFound) {
    const auto none = game->m_listGroundItems.end();
    EXPECT_EQ(game->FindGroundItem(100, 100), none);
    auto older = game->AddGroundItem(7, 100, 100);
    auto newer = game->AddGroundItem(8, 110, 110);
    EXPECT_EQ(older->m_nID, 7);
    EXPECT_STREQ(older->m_info.m_szName, "Jade Pendant");  // a copy of the record
    EXPECT_EQ(older->m_bHighlight, 0);
    const struct {
        int x, y;
        int id;  // 0: none
    } cases[] = {
        {100, 100, 7}, {131, 131, 7}, {132, 131, 8}, {131, 132, 8}, {141, 141, 8},
        {142, 141, 0}, {99, 100, 0},  {100, 99, 0},  {110, 110, 7}, {141, 142, 0},
    };
    for (const auto& c : cases) {
        auto it = game->FindGroundItem(c.x, c.y);
        EXPECT_EQ(it == none ? 0 : it->m_nID, c.id) << c.x << "," << c.y;
    }

    // Removing any item leaves none hovered; the others stay where they are.
    game->m_itHoverItem = newer;
    game->RemoveGroundItem(older);
    EXPECT_EQ(game->m_itHoverItem, game->m_listGroundItems.end());
    EXPECT_EQ(game->FindGroundItem(110, 110)->m_nID, 8);
    game->m_itHoverItem = newer;
    game->ClearGroundItems();
    EXPECT_TRUE(game->m_listGroundItems.empty());
    EXPECT_EQ(game->m_itHoverItem, game->m_listGroundItems.end());
}

TEST_F(GroundItemsTest, ARandomDropLiesNearThePlayerAndSoundsOnlyWhenAnItemHasTheType) {
    auto& audio = plat::headless::audio();
    game->m_pPlayer = new CRole("role.pmg", "varlek", 1000, 800, 10, 100, 1);
    const int px = game->m_pPlayer->m_nX, py = game->m_pPlayer->m_nY;

    // No item is of type 9: nothing is dropped and nothing sounds.
    const std::size_t plays = audio.plays.size();
    EXPECT_EQ(game->DropRandomItem(9), 0);
    EXPECT_EQ(game->DropRandomItem(-1), 0);
    EXPECT_TRUE(game->m_listGroundItems.empty());
    EXPECT_EQ(audio.plays.size(), plays);

    // The ornaments of the demo are the pendant, the ring and the pelt (ids 7, 8, 14). The
    // clock-seeded draws come in the order: which item, then x, then y.
    std::set<int> seen;
    for (std::int64_t second = 1301418309; second < 1301418309 + 40; ++second) {
        host->seconds = second;
        host->advance(5000);  // the last drop's sound has ended
        CRandom r;
        r.Seed(0);
        const int ornaments[] = {7, 8, 14};
        const int id = ornaments[r.Random(3)];
        const int dx = r.Random(80) - 40, dy = r.Random(80) - 40;
        const std::size_t before = audio.plays.size();
        ASSERT_EQ(game->DropRandomItem(3), id);
        const CItem& item = game->m_listGroundItems.back();
        EXPECT_EQ(item.m_nID, id);
        EXPECT_EQ(item.m_info.m_nType, IT_ORNAMENT);
        EXPECT_EQ(item.m_nX, px + dx);
        EXPECT_EQ(item.m_nY, py + dy);
        EXPECT_GE(dx, -40);
        EXPECT_LT(dy, 40);
        EXPECT_EQ(audio.plays.size(), before + 1);
        EXPECT_TRUE(LastSoundIs("drop_item.wav"));
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 3u);
    // Two drops in one second: the same item at the same place.
    game->ClearGroundItems();
    game->DropRandomItem(3);
    game->DropRandomItem(3);
    EXPECT_EQ(game->m_listGroundItems.front().m_nID, game->m_listGroundItems.back().m_nID);
    EXPECT_EQ(game->m_listGroundItems.front().m_nX, game->m_listGroundItems.back().m_nX);
    EXPECT_EQ(game->m_listGroundItems.front().m_nY, game->m_listGroundItems.back().m_nY);
}

}  // namespace

namespace {

// In the village: the hero drops an ornament (the debug key's drop) beside him; drawn with the
// items package's picture it lights up under the cursor, and its name shows above it.
TEST(GroundItemsInTheVillage, ADroppedOrnamentLightsUpAndShowsItsName) {
    testsupport::StartedGame g;
    ASSERT_TRUE(g.Start());
    CGame& game = *g.game;
    ASSERT_TRUE(g.Enter("main.map", -1, -1, 5, 1));
    const int id = game.DropRandomItem(3);
    ASSERT_NE(id, 0);
    CItem& item = game.m_listGroundItems.back();
    EXPECT_EQ(game.FindGroundItem(item.m_nX + 16, item.m_nY + 16), std::prev(game.m_listGroundItems.end()));

    plat::Surface* middle = game.m_pGraph->m_pSurface[SURFACE_MIDDLE];
    auto box = [&] {
        std::vector<std::uint16_t> px;
        for (int y = item.m_nY; y < item.m_nY + 32; ++y)
            for (int x = item.m_nX; x < item.m_nX + 32; ++x) px.push_back(middle->rowPointer(y)[x]);
        return px;
    };
    middle->fill(nullptr, 0xF81F);
    item.Draw(game.m_nCameraX, game.m_nCameraY);
    const std::vector<std::uint16_t> plain = box();
    int picture = 0;
    for (std::uint16_t p : plain) picture += p != 0xF81F;
    EXPECT_GT(picture, 100);  // the item's own picture

    middle->fill(nullptr, 0xF81F);
    item.SetHighlight(1);
    item.Draw(game.m_nCameraX, game.m_nCameraY);
    const std::vector<std::uint16_t> lit = box();
    // Each field up by 7 (green 14) to its maximum; the key stays.
    auto brightened = [](std::uint16_t p) -> std::uint16_t {
        if (p == 0xF81F) return p;
        const int r = std::min((p >> 11) + 7, 31), gr = std::min(((p >> 5) & 63) + 14, 63), b = std::min((p & 31) + 7, 31);
        return static_cast<std::uint16_t>((r << 11) | (gr << 5) | b);
    };
    int brighter = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) brighter += lit[i] == brightened(plain[i]);
    EXPECT_EQ(brighter, 32 * 32);

    // Its name ten pixels above it on the screen, in green.
    const plat::Point camera = game.m_pPlayer->GetViewOrigin();
    plat::Surface* back = game.m_pGraph->m_pSurface[SURFACE_BACK];
    back->fill(nullptr, 0xFFFF);
    item.DrawName(camera.x, camera.y);
    int green = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) green += back->rowPointer(y)[x] == 0x07E0;
    EXPECT_GT(green, 20) << item.m_info.m_szName;
}

}  // namespace
