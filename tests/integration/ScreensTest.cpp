// The credits screen and the screenshot, on the demo data.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <cstdio>

#include "DemoFixture.h"
#include "Log.h"
#include "PackageWriter.h"
#include "Snapshot.h"
#include "plat/jpeg.h"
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
    testsupport::ExpectSnapshot(image, "credits");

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

// Decodes a JPEG file with the library's own decoder into RGB rows.
bool DecodeJpeg(const std::string& bytes, int& width, int& height, std::vector<std::uint8_t>& rgb) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &rgb[static_cast<std::size_t>(cinfo.output_scanline) * static_cast<std::size_t>(width) * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

std::size_t FilesIn(const char* folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator{}));
}

// The back buffer's pixels become the file's colours by the screenshot's byte split: blue from
// the low bits, green from the middle byte, red from the high byte.
TEST_F(ScreensTest, TheScreenshotKeepsTheBackBuffersColoursByItsByteSplit) {
    ReachMainMenu();
    std::filesystem::create_directory("screenshot");
    struct Row {
        std::uint16_t pixel;
        int r, g, b;
    };
    const Row rows[] = {{0xF800, 248, 0, 0}, {0x07E0, 7, 252, 0}, {0x001F, 0, 3, 248}, {0xFFFF, 255, 255, 248},
                        {0x0000, 0, 0, 0}};
    plat::Surface* back = game->m_pGraph->m_pSurface[SURFACE_BACK];
    // Five bands of 128 columns, one colour each; the middle of a band is far from any edge,
    // so the decoded colour there is the band's colour within the encoder's rounding.
    for (int band = 0; band < 5; ++band) {
        plat::Rect r{band * 128, 0, band * 128 + 128, 480};
        back->fill(&r, rows[band].pixel);
    }
    ASSERT_TRUE(game->SaveScreenshot());
    ASSERT_EQ(FilesIn("screenshot"), 1u);
    const std::string file = std::filesystem::directory_iterator("screenshot")->path().string();
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(DecodeJpeg(testsupport::readFile(file), w, h, rgb));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    for (int band = 0; band < 5; ++band) {
        SCOPED_TRACE(band);
        const std::uint8_t* px = &rgb[(static_cast<std::size_t>(240) * 640 + band * 128 + 64) * 3];
        EXPECT_NEAR(px[0], rows[band].r, 4);
        EXPECT_NEAR(px[1], rows[band].g, 4);
        EXPECT_NEAR(px[2], rows[band].b, 4);
    }
}

// The name runs the numbers together with the hour 8 ahead of UTC and no carry into the day; a
// name already taken gets a suffix instead of being overwritten.
TEST_F(ScreensTest, ScreenshotNamesComeFromTheClockAndNeverReplaceAFile) {
    ReachMainMenu();
    std::filesystem::create_directory("screenshot");
    struct Row {
        plat::SystemTime utc;
        const char* name;
    };
    const Row rows[] = {
        {{2011, 3, 6, 5, 23, 5, 9, 42}, "201135315942.jpg"},
        {{2011, 1, 6, 1, 0, 0, 0, 0}, "2011118000.jpg"},
        {{2011, 12, 4, 31, 16, 0, 0, 7}, "2011123124007.jpg"},  // 16 + 8 = 24 on the same day
    };
    for (const Row& row : rows) {
        host->utc = row.utc;
        EXPECT_TRUE(game->SaveScreenshot());
        EXPECT_TRUE(std::filesystem::exists(std::string("screenshot/") + row.name)) << row.name;
    }
    // Two shots in the same millisecond: two files.
    host->utc = rows[0].utc;
    const std::string first = testsupport::readFile("screenshot/201135315942.jpg");
    EXPECT_TRUE(game->SaveScreenshot());
    EXPECT_TRUE(game->SaveScreenshot());
    EXPECT_EQ(testsupport::readFile("screenshot/201135315942.jpg"), first);
    EXPECT_TRUE(std::filesystem::exists("screenshot/201135315942_1.jpg"));
    EXPECT_TRUE(std::filesystem::exists("screenshot/201135315942_2.jpg"));
    EXPECT_EQ(FilesIn("screenshot"), 5u);
}

// An encoder that fails part-way leaves no file, no temporary file and a log line.
TEST_F(ScreensTest, AFailingEncoderWritesNothing) {
    ReachMainMenu();
    std::filesystem::create_directory("screenshot");
    // Noise compresses badly, so the output outgrows its first block in mid-image.
    plat::Surface* back = game->m_pGraph->m_pSurface[SURFACE_BACK];
    plat::LockedRect locked;
    ASSERT_EQ(back->lock(nullptr, locked), plat::kSurfaceOk);
    std::uint32_t seed = 1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            seed = seed * 1103515245u + 12345u;
            locked.row(y)[x] = static_cast<std::uint16_t>(seed >> 16);
        }
    back->unlock();
    host->failures.insert("jpegOutput");
    EXPECT_FALSE(game->SaveScreenshot());
    EXPECT_TRUE(std::filesystem::is_empty("screenshot"));
    EXPECT_NE(testsupport::readFile(CLog::kFileName).find("screenshot: the picture could not be encoded"),
              std::string::npos);
    EXPECT_NE(host->allTraces().find("jpeg: "), std::string::npos);

    host->failures.clear();
    EXPECT_TRUE(game->SaveScreenshot());
    EXPECT_EQ(FilesIn("screenshot"), 1u);
}

// A write that fails (here: no screenshot folder) is logged and reported.
TEST_F(ScreensTest, AScreenshotThatCannotBeWrittenIsLogged) {
    ReachMainMenu();
    EXPECT_FALSE(game->SaveScreenshot());
    EXPECT_NE(testsupport::readFile(CLog::kFileName).find("could not be written"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("screenshot"));
}

// A main package whose credits and first start-up picture name no graphics package, and whose
// credits count more lines than the screen holds.
TEST(ScreensDataTest, UnknownPackageWordsDrawNothingAndALineCountIsHeldToTheScreen) {
    testsupport::DemoDir demo;
    const std::filesystem::path folder = "main-src";
    std::filesystem::copy(testsupport::sourceDir() + "/content/main", folder);
    std::string credit = testsupport::readFile((folder / "credit.ini").string());
    credit.replace(credit.find("pic=ui/credits.bmp"), 18, "pic=xx/credits.bmp");
    credit.replace(credit.find("contentLines=11"), 15, "contentLines=2000000000");
    testsupport::writeFile((folder / "credit.ini").string(), credit);
    std::string ini = testsupport::readFile((folder / "game.ini").string());
    ini.replace(ini.find("pic=ui/studio.bmp"), 17, "pic=xx/studio.bmp");
    testsupport::writeFile((folder / "game.ini").string(), ini);
    std::string error;
    ASSERT_TRUE(tools::writePackage(folder, demo.own("main.qpk"), error)) << error;

    auto& host = plat::headless::install();
    s_nFadeCount = 0;
    CSound::s_bEnabled = false;
    CGame game;
    ASSERT_TRUE(game.Init(nullptr, 1));
    // The first picture is skipped like a missing one: the first frame already shows the second.
    game.RunFrame();
    EXPECT_EQ(s_nFadeCount, 1);
    EXPECT_NE(testsupport::readFile(CLog::kFileName).find("picture xx/studio.bmp names no graphics package"),
              std::string::npos);

    ASSERT_TRUE(game.ShowCredits());
    const std::string log = testsupport::readFile(CLog::kFileName);
    EXPECT_NE(log.find("credit.ini pic xx/credits.bmp names no graphics package"), std::string::npos);
    EXPECT_NE(log.find("credit.ini contentLines 2000000000 held to 0.."), std::string::npos);
    EXPECT_EQ(game.m_fade.m_nNextState, GS_CREDITS);
    (void)host;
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

// A game started in a folder of the system's naming writes its shot and its log there: a path
// longer than 255 bytes (three folders of 100 bytes), a folder with a backslash in its name and
// one whose name ends in a backslash, each under the test's demo folder and holding links to
// everything the demo holds.
TEST(ScreenshotPathTest, AGameStartedInAnyDirectoryWritesItsShotAndItsLogThere) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"a path of 300 bytes", {std::string(100, 'a'), std::string(100, 'b'), std::string(100, 'c')}},
        {"a backslash in a folder's name", {"back\\slash"}},
        {"a folder's name ending in a backslash", {"ends\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::DemoDir demo;
        fs::path deep = demo.path();
        for (const std::string& folder : c.folders) deep /= folder;
        fs::create_directories(deep);
        for (const auto& entry : fs::directory_iterator(demo.path()))
            if (entry.is_symlink()) fs::create_symlink(fs::canonical(entry.path()), deep / entry.path().filename());
        fs::create_directory(deep / "screenshot");
        fs::current_path(deep);

        plat::headless::Host& host = plat::headless::install();
        s_nFadeCount = 0;
        CSound::s_bEnabled = false;
        auto game = std::make_unique<CGame>();
        const bool started = game->Init(nullptr, 1);
        EXPECT_TRUE(started);
        if (started) {
            plat::sendMessage(game->m_hWnd, UM_SETGAME, reinterpret_cast<plat::WParam>(game.get()), 0);
            host.utc = plat::SystemTime{2011, 3, 6, 5, 23, 5, 9, 42};
            plat::sendMessage(game->m_hWnd, plat::WM_KEYDOWN, plat::VK_F11, 0);
            EXPECT_EQ(game->m_strCurDir, deep.string());
            EXPECT_TRUE(fs::exists(deep / "screenshot" / "201135315942.jpg"));
            EXPECT_EQ(FilesIn((deep / "screenshot").c_str()), 1u);
            const std::string log = testsupport::readFile((deep / CLog::kFileName).string());
            EXPECT_EQ(log.rfind("\t\t..::Game Log::..\r\n", 0), 0u) << "the log of this start, beside the game";
            EXPECT_GT(log.size(), 40u);
        }
        game.reset();
        g_pGame = nullptr;
        fs::current_path(demo.path());
    }
}

}  // namespace
