// The credits screen and the screenshot, on the demo data.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DemoFixture.h"
#include "Game.h"
#include "Graph.h"
#include "Png.h"
#include "Sound.h"
#include "TestSupport.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"
#include "plat/surface.h"

namespace {

// The main menu's credits button: its picture's top-left corner in the demo's mainmenu.ini.
constexpr plat::Point kCreditsButton{220, 282};

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = &plat::headless::install();
        s_nFadeCount = 0;
        CSound::s_bEnabled = false;
        game = std::make_unique<CGame>();
        ASSERT_TRUE(game->Init(nullptr, 1));
        plat::sendMessage(game->m_hWnd, UM_SETGAME, reinterpret_cast<plat::WParam>(game.get()), 0);
    }
    void TearDown() override {
        game.reset();
        g_pGame = nullptr;
    }
    // Runs frames until the main menu stands still.
    void ReachMainMenu() {
        for (int i = 0; i < 300 && !(game->m_nState == GS_MAIN_MENU && game->m_nFadeRequest == 2); ++i) game->RunFrame();
        ASSERT_EQ(game->m_nState, GS_MAIN_MENU);
    }
    void ClickAt(plat::Point client) {
        plat::Rect r = plat::clientRectOnScreen(game->m_hWnd);
        host->cursor = plat::Point{r.left + client.x, r.top + client.y};
        game->RunFrame();
        plat::sendMessage(game->m_hWnd, plat::WM_LBUTTONDOWN, 1, 0);
        plat::sendMessage(game->m_hWnd, plat::WM_LBUTTONUP, 0, 0);
    }
    void RunFades() {
        for (int i = 0; i < 40 && (game->m_nState == GS_FADE || game->m_nFadeRequest != 2); ++i) game->RunFrame();
    }

    testsupport::DemoDir demo;
    plat::headless::Host* host = nullptr;
    std::unique_ptr<CGame> game;
};

TEST_F(ScreensTest, CreditsFadeInWithTheirMusicAndAClickLeadsBackKeepingIt) {
    ReachMainMenu();
    auto& audio = plat::headless::audio();
    ClickAt({kCreditsButton.x + 20, kCreditsButton.y + 10});
    EXPECT_EQ(game->m_nState, GS_FADE);
    EXPECT_EQ(game->m_fade.m_nNextState, GS_CREDITS);
    EXPECT_STREQ(game->m_szCreditMusic, "music\\ending.wav");
    EXPECT_NE(host->allTraces().find("credit:Kestrune\n\nA small game"), std::string::npos);
    RunFades();
    ASSERT_EQ(game->m_nState, GS_CREDITS);
    EXPECT_EQ(audio.music.back().path, "music/ending.wav");

    // The screen: the credits picture with the text centred on it (reviewed snapshot).
    plat::Surface* back = game->m_pGraph->m_pSurface[SURFACE_BACK];
    auto image = testsupport::fromPixels16(back->rowPointer(0), back->width(), back->height(), back->pitchBytes(), false);
    const std::string snapshot = testsupport::sourceDir() + "/tests/snapshots/credits.png";
    if (std::getenv("VORN_UPDATE_SNAPSHOTS")) testsupport::writePng(snapshot, image);
    testsupport::RgbImage expected;
    ASSERT_TRUE(testsupport::readPng(snapshot, expected)) << snapshot;
    EXPECT_TRUE(expected.rgb == image.rgb) << "the credits screen differs from " << snapshot;

    // A click fades back to the main menu; the credits music goes on playing there.
    std::size_t opened = 0;
    for (const auto& m : audio.music) opened += m.kind == plat::headless::MusicRecord::Open;
    plat::sendMessage(game->m_hWnd, plat::WM_LBUTTONDOWN, 1, 0);
    RunFades();
    EXPECT_EQ(game->m_nState, GS_MAIN_MENU);
    std::size_t openedAfter = 0;
    for (const auto& m : audio.music) openedAfter += m.kind == plat::headless::MusicRecord::Open;
    EXPECT_EQ(openedAfter, opened);
    EXPECT_EQ(audio.music.back().path, "music/ending.wav");
}

// The markers of a baseline JFIF file: SOI, APP0 "JFIF", SOF0 with Y sampled 2x2 and Cb, Cr 1x1.
void CheckBaselineJfif(const std::string& jpeg, int width, int height) {
    ASSERT_GT(jpeg.size(), 200u);
    EXPECT_EQ(jpeg.substr(0, 4), std::string("\xFF\xD8\xFF\xE0", 4));
    EXPECT_EQ(jpeg.substr(6, 5), std::string("JFIF\0", 5));
    std::size_t sof = jpeg.find(std::string("\xFF\xC0", 2));
    ASSERT_NE(sof, std::string::npos);
    const auto* p = reinterpret_cast<const unsigned char*>(jpeg.data() + sof);
    EXPECT_EQ((p[5] << 8) | p[6], height);
    EXPECT_EQ((p[7] << 8) | p[8], width);
    EXPECT_EQ(p[9], 3);       // three components
    EXPECT_EQ(p[11], 0x22);   // Y: 2x2
    EXPECT_EQ(p[14], 0x11);   // Cb
    EXPECT_EQ(p[17], 0x11);   // Cr
    EXPECT_EQ(jpeg.find(std::string("\xFF\xC2", 2)), std::string::npos);  // not progressive
}

TEST_F(ScreensTest, F11WritesTheBackBufferAsAJpegNamedByTheTimeIntoAnExistingFolder) {
    ReachMainMenu();
    // Without the folder nothing is written.
    plat::sendMessage(game->m_hWnd, plat::WM_KEYDOWN, plat::VK_F11, 0);
    EXPECT_FALSE(std::filesystem::exists("screenshot"));
    EXPECT_NE(host->allTraces().find("Start to screen shot\n"), std::string::npos);

    std::filesystem::create_directory("screenshot");
    host->utc = plat::SystemTime{2011, 3, 6, 5, 23, 5, 9, 42};
    plat::sendMessage(game->m_hWnd, plat::WM_KEYDOWN, plat::VK_F11, 0);
    const std::string name = "screenshot/201135315942.jpg";  // 23 + 8 = 31: the hour is not wrapped
    ASSERT_TRUE(std::filesystem::exists(name));
    CheckBaselineJfif(testsupport::readFile(name), 640, 480);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("screenshot"), std::filesystem::directory_iterator{}), 1);
}

TEST(ScreenshotTest, A555DisplayWritesNothing) {
    testsupport::DemoDir demo;
    auto& host = plat::headless::install();
    host.display.format555 = true;
    CSound::s_bEnabled = false;
    CGame game;
    ASSERT_TRUE(game.Init(nullptr, 1));
    std::filesystem::create_directory("screenshot");
    EXPECT_FALSE(game.SaveScreenshot());
    EXPECT_TRUE(std::filesystem::is_empty("screenshot"));
}

}  // namespace
