// The result screen that a script's GameOver builds, on the demo data: the score and its rank
// title, the statistics, the screenshot, the fade into the ending with its music; rank tables
// and broken configurations from repacked main packages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Graph.h"
#include "Ini.h"
#include "PackageWriter.h"
#include "Png.h"
#include "Role.h"
#include "Snapshot.h"
#include "plat/dc.h"
#include "plat/headless_audio.h"

namespace {

using testsupport::StartedGame;

constexpr std::uint16_t kRed = 0xF800, kBlue = 0x001F, kBlack = 0x0000;

// Repacks the demo's main package with game.ini changed by `edit` (nullptr: without game.ini).
void RepackMain(StartedGame& g, std::string (*edit)(std::string)) {
    const std::filesystem::path folder = "main-src";
    std::filesystem::remove_all(folder);
    std::filesystem::copy(testsupport::buildDir() + "/pkgsrc/main", folder);
    const std::string ini = (folder / "game.ini").string();
    if (edit)
        testsupport::writeFile(ini, edit(testsupport::readFile(ini)));
    else
        std::filesystem::remove(ini);
    std::string error;
    ASSERT_TRUE(tools::writePackage(folder, g.demo.own("main.qpk"), error)) << error;
}

// The game in play in the village with the hero's numbers set for a known score.
void StartPlaying(StartedGame& g, int money, int kills, int level) {
    ASSERT_TRUE(g.Start());
    ASSERT_TRUE(g.Enter("main.map", -1, -1, 5, 1));
    g.game->m_pPlayer->m_nMoney = money;
    g.game->m_pPlayer->m_nLevel = level;
    g.game->e_killCount = kills;
}

// The line height of the result text: "Segoe UI" at 20.
int LineHeight(plat::Surface& surface) {
    plat::DeviceContext* dc = surface.getDC();
    plat::FontHandle font = plat::createFont(20, 400, "Segoe UI");
    dc->selectFont(font.get());
    const plat::TextMetrics tm = dc->textMetrics();
    dc->selectFont(nullptr);
    surface.releaseDC(dc);
    return tm.height + tm.externalLeading;
}

int CountPixels(plat::Surface& s, int x0, int y0, int x1, int y1, std::uint16_t value) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += s.rowPointer(y)[x] == value;
    return n;
}

TEST(ResultScreenTest, TheScoreRankAndStatisticsAreDrawnSavedAndFadedIntoTheEnding) {
    StartedGame g;
    StartPlaying(g, 500, 12, 7);
    CGame& game = *g.game;
    std::filesystem::create_directory("screenshot");
    auto& audio = plat::headless::audio();
    const std::size_t musicBefore = audio.music.size();

    game.GameOver();
    EXPECT_EQ(game.m_nState, GS_FADE);
    EXPECT_EQ(game.m_fade.m_nNextState, GS_ENDING);
    EXPECT_EQ(game.m_bMusicStarted, 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("screenshot"), std::filesystem::directory_iterator{}), 1);

    // The screen in the ground layer: 500 + 10 x 12 + 100 x 7 = 1320, rank 2 of the demo
    // (600..1499), its title in red over a black shadow at half the text's top, the score in
    // blue on the text's first line.
    plat::Surface& ground = *game.m_pGraph->m_pSurface[SURFACE_GROUND];
    const int h = LineHeight(ground);
    const int top = (480 - h * 8) / 2;
    EXPECT_GT(CountPixels(ground, 240, top, 400, top + h, kBlue), 40);
    EXPECT_GT(CountPixels(ground, 240, top / 2, 400, top / 2 + 48, kRed), 100);
    EXPECT_GT(CountPixels(ground, 240, top / 2, 400, top / 2 + 50, kBlack), 20);
    EXPECT_EQ(CountPixels(ground, 0, 0, 640, top / 2, kRed), 0);

    testsupport::ExpectSnapshot(testsupport::fromPixels16(ground.rowPointer(0), 640, 480, ground.pitchBytes(), false),
                                "result_screen");

    // The fade-out, then the ending shows the screen and starts its music once.
    EXPECT_GT(g.RunTo(GS_ENDING), 0);
    for (int i = 0; i < 12; ++i) game.RunFrame();
    int opened = 0;
    for (std::size_t i = musicBefore; i < audio.music.size(); ++i)
        opened += audio.music[i].kind == plat::headless::MusicRecord::Open && audio.music[i].path == "music/ending.wav";
    EXPECT_EQ(opened, 1);
    plat::Surface& back = *game.m_pGraph->m_pSurface[SURFACE_BACK];
    EXPECT_GT(CountPixels(back, 240, top, 400, top + h, kBlue), 40);
}

struct RankCase {
    const char* name;
    const char* ranks;  // the [result] section
    bool titled;        // a red title is drawn
};

TEST(ResultScreenTest, RanksAreSearchedFromTheHighestNumberDown) {
    // The score is 1320 in every row.
    const RankCase cases[] = {
        {"second of two", "count=2\r\nlower1=0\r\nupper1=999\r\nname1=A\r\nlower2=1000\r\nupper2=5000\r\nname2=B\r\n", true},
        {"no range holds it", "count=2\r\nlower1=0\r\nupper1=999\r\nname1=A\r\nlower2=1000\r\nupper2=1200\r\nname2=B\r\n",
         false},
        {"overlap: the higher", "count=2\r\nlower1=0\r\nupper1=2000\r\nname1=A\r\nlower2=0\r\nupper2=2000\r\nname2=BBBB\r\n",
         true},
        {"no ranks", "count=0\r\n", false},
    };
    for (const RankCase& c : cases) {
        SCOPED_TRACE(c.name);
        static std::string ranks;
        ranks = c.ranks;
        StartedGame g;
        RepackMain(g, [](std::string ini) {
            const std::size_t at = ini.find("[result]");
            return ini.substr(0, at) + "[result]\r\n" + ranks;
        });
        StartPlaying(g, 500, 12, 7);
        g.game->GameOver();
        plat::Surface& ground = *g.game->m_pGraph->m_pSurface[SURFACE_GROUND];
        const int top = (480 - LineHeight(ground) * 8) / 2;
        EXPECT_EQ(CountPixels(ground, 0, top / 2, 640, top / 2 + 48, kRed) > 0, c.titled);
        EXPECT_EQ(g.game->m_fade.m_nNextState, GS_ENDING);
    }
}

TEST(ResultScreenTest, TheRankIsTheHighestNumberedWhoseBoundsHoldTheScore) {
    testsupport::TempDir dir;
    plat::headless::install();
    // Rank 3 lies inside rank 2, and rank 1 ends where rank 2 begins.
    testsupport::writeFile("game.ini",
                           "[result]\r\ncount=3\r\nlower1=0\r\nupper1=1000\r\nname1=Novice\r\nlower2=1000\r\n"
                           "upper2=1999\r\nname2=Ranger\r\nlower3=1500\r\nupper3=1500\r\nname3=Warden\r\n");
    CIni ini;
    ASSERT_TRUE(ini.Open("game.ini", nullptr));
    const struct {
        int score;
        const char* title;
    } cases[] = {
        {-1, ""},        {0, "Novice"},    {999, "Novice"},  {1000, "Ranger"}, {1499, "Ranger"},
        {1500, "Warden"}, {1501, "Ranger"}, {1999, "Ranger"}, {2000, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CGame::RankTitle(ini, c.score), c.title) << c.score;
}

TEST(ResultScreenTest, WithoutGameIniNothingChangesAndAHugeRankCountIsHeld) {
    {
        // The game cannot start without it: it goes away from the package during the game.
        StartedGame g;
        StartPlaying(g, 500, 12, 7);
        RepackMain(g, nullptr);
        std::filesystem::create_directory("screenshot");
        g.game->GameOver();
        EXPECT_EQ(g.game->m_nState, GS_PLAY);
        EXPECT_TRUE(std::filesystem::is_empty("screenshot"));
    }
    {
        StartedGame g;
        RepackMain(g, [](std::string ini) {
            const std::size_t at = ini.find("count=3");
            return ini.replace(at, 7, "count=2000000000");
        });
        StartPlaying(g, 500, 12, 7);
        g.game->GameOver();
        EXPECT_EQ(g.LogLines("game.ini [result] count 2000000000 held to 1000"), 1);
        EXPECT_EQ(g.game->m_fade.m_nNextState, GS_ENDING);
    }
}

TEST(ResultScreenTest, NoScriptRunsOnPastTheEndOfTheGame) {
    // Two result screens and a map change behind the first: once the game has ended, the
    // script ends with it. Without game.ini GameOver cannot end the game, and the script goes
    // on with the lines behind it.
    const struct {
        const char* what;
        bool gameIni;
        int screenshots;
        std::vector<std::string> notes;
        int nextState;
    } cases[] = {
        {"the game ends", true, 1, {}, GS_ENDING},
        {"no game.ini", false, 0, {"* after"}, GS_MAP_LOADING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartedGame g;
        testsupport::writeFile(g.demo.own("script.qpk"),
                               tools::packageBytes(tools::treeFromEntries(
                                   {{"t.gsp", "GameOver\r\nAddNote(after)\r\nGameOver\r\nChangeMap(main.map,3,3,5)\r\n"}})));
        StartPlaying(g, 500, 12, 7);
        if (!c.gameIni) RepackMain(g, nullptr);  // the game cannot start without it
        std::filesystem::create_directory("screenshot");
        CGame& game = *g.game;
        EXPECT_EQ(game.RunScript("t.gsp", 0), 1);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("screenshot"), std::filesystem::directory_iterator{}),
                  c.screenshots);
        EXPECT_EQ(game.m_vecNotes, c.notes);
        EXPECT_EQ(game.m_nState, GS_FADE);
        EXPECT_EQ(game.m_fade.m_nNextState, c.nextState);
        EXPECT_EQ(game.m_pScript != nullptr, !c.gameIni);  // held while its map change pauses it
        if (c.gameIni) {
            EXPECT_GT(g.RunTo(GS_ENDING), 0);
        }
    }
}

TEST(ResultScreenTest, BeforeAnyGameThereIsNoResultScreen) {
    StartedGame g;
    ASSERT_TRUE(g.Start());
    g.game->m_nState = GS_MAIN_MENU;
    g.game->GameOver();
    EXPECT_EQ(g.game->m_nState, GS_MAIN_MENU);
    EXPECT_EQ(g.LogLines("GameOver: there is no player yet"), 1);
}

}  // namespace
