// The game on the demo data, frame by frame on the headless backend: the start-up pictures,
// the main menu fading in with its music, the exit button, and the way out; and every row of
// the start-up failure table.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DemoFixture.h"
#include "Game.h"
#include "Graph.h"
#include "Log.h"
#include "MVDShow.h"
#include "Panel.h"
#include "QpkFormat.h"
#include "Role.h"
#include "Sound.h"
#include "TestSupport.h"
#include "WinMain.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"

namespace {

// The main menu's exit button: its picture's top-left corner in the demo's mainmenu.ini.
constexpr plat::Point kExitButton{220, 334};

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = &plat::headless::install();
        s_nFadeCount = 0;
        g_pGame = nullptr;
        CSound::s_bEnabled = false;  // as at program start
    }
    void TearDown() override { g_pGame = nullptr; }

    // Runs one frame and reports the state it ended in.
    int Frame(CGame& game) {
        game.RunFrame();
        return game.m_nState;
    }
    // Moves the cursor to a client point of the game's window.
    void PointAt(CGame& game, plat::Point client) {
        plat::Rect r = plat::clientRectOnScreen(game.m_hWnd);
        host->cursor = plat::Point{r.left + client.x, r.top + client.y};
    }
    void Pump() {
        plat::Message m;
        while (plat::peekMessage(m)) {
            if (!plat::getMessage(m)) {
                quitCode = static_cast<int>(m.wParam);
                quit = true;
                return;
            }
            plat::dispatchMessage(m);
        }
    }

    testsupport::DemoDir demo;
    plat::headless::Host* host = nullptr;
    bool quit = false;
    int quitCode = -1;
};

TEST_F(StartUpTest, FromTheStartUpPicturesThroughTheMainMenuToTheExit) {
    auto game = std::make_unique<CGame>();
    ASSERT_TRUE(game->Init(nullptr, 1));
    plat::sendMessage(game->m_hWnd, UM_SETGAME, reinterpret_cast<plat::WParam>(game.get()), 0);
    EXPECT_EQ(plat::cursorDisplayCount(), -1);  // hidden until the pictures are over
    auto& audio = plat::headless::audio();
    ASSERT_FALSE(audio.loads.empty());
    const int hoverVoice = audio.loads.front().voice;  // the shared hover sound is loaded first

    // The two start-up pictures: each one frame that starts it and 61 frames of fading.
    for (int picture = 0; picture < 2; ++picture) {
        ASSERT_EQ(Frame(*game), GS_FADE) << picture;
        int fadeFrames = 0;
        while (game->m_nState == GS_FADE) {
            Frame(*game);
            ++fadeFrames;
            ASSERT_LT(fadeFrames, 100);
        }
        EXPECT_EQ(fadeFrames, 61) << picture;
        EXPECT_EQ(game->m_nState, GS_LOGO);
        EXPECT_EQ(s_nFadeCount, picture + 1);
    }
    // Three "null" references, one frame each, then the main menu with the cursor shown.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame(*game), GS_LOGO);
    EXPECT_EQ(s_nFadeCount, 5);
    EXPECT_TRUE(host->warps.empty());
    EXPECT_EQ(Frame(*game), GS_MAIN_MENU);
    EXPECT_EQ(plat::cursorDisplayCount(), 0);
    ASSERT_EQ(host->warps.size(), 1u);
    EXPECT_EQ(host->warps[0], (plat::Point{320, 195}));  // a screen position, also in window mode

    // The first menu frame opens the music and starts the fade-in without presenting.
    std::uint64_t presented = host->framesPresented;
    EXPECT_EQ(Frame(*game), GS_FADE);
    EXPECT_EQ(host->framesPresented, presented);
    ASSERT_GE(audio.music.size(), 2u);
    EXPECT_EQ(audio.music[0].kind, plat::headless::MusicRecord::Open);
    EXPECT_EQ(audio.music[0].path, "music/menu.wav");
    EXPECT_EQ(audio.music[1].kind, plat::headless::MusicRecord::Start);

    // The fade-in: darkness 31, 27, ..., 3, and the eighth frame ends it.
    std::vector<int> levels;
    while (game->m_nState == GS_FADE) {
        levels.push_back(game->m_fade.m_nLevel);
        Frame(*game);
        ASSERT_LT(levels.size(), 20u);
    }
    EXPECT_EQ(levels, (std::vector<int>{31, 27, 23, 19, 15, 11, 7, 3}));
    EXPECT_EQ(game->m_nState, GS_MAIN_MENU);
    EXPECT_EQ(game->m_nFadeRequest, 2);

    // The menu music loops: its end starts it again from the beginning, and it keeps playing.
    std::size_t before = audio.music.size();
    ASSERT_TRUE(audio.completeMusic());
    Pump();
    EXPECT_TRUE(game->m_pMusic->IsPlaying());
    ASSERT_GT(audio.music.size(), before + 1);  // the end, then the restart
    EXPECT_EQ(audio.music.back().kind, plat::headless::MusicRecord::Start);
    EXPECT_EQ(audio.music.back().position, 0);

    // Hovering the exit button plays the hover sound once, however long the cursor stays.
    auto hoverPlays = [&] {
        int n = 0;
        for (const auto& p : audio.plays) n += p.voice == hoverVoice;
        return n;
    };
    EXPECT_EQ(Frame(*game), GS_MAIN_MENU);
    EXPECT_EQ(hoverPlays(), 0);
    PointAt(*game, plat::Point{kExitButton.x + 20, kExitButton.y + 10});
    for (int i = 0; i < 5; ++i) Frame(*game);
    EXPECT_EQ(hoverPlays(), 1);

    // The click fades out in 8 frames into the quit state, never reaching black.
    plat::sendMessage(game->m_hWnd, plat::WM_LBUTTONDOWN, 1, 0);
    EXPECT_EQ(game->m_nState, GS_FADE);
    levels.clear();
    while (game->m_nState == GS_FADE) {
        levels.push_back(game->m_fade.m_nLevel);
        Frame(*game);
        ASSERT_LT(levels.size(), 20u);
    }
    EXPECT_EQ(levels, (std::vector<int>{0, 4, 8, 12, 16, 20, 24, 28}));
    EXPECT_EQ(game->m_nState, GS_QUIT);

    // The quit state pauses the music and closes the window, which ends the loop with 0.
    Frame(*game);
    EXPECT_EQ(audio.music.back().kind, plat::headless::MusicRecord::Pause);
    EXPECT_TRUE(plat::isWindow(game->m_hWnd));
    Pump();
    EXPECT_TRUE(quit);
    EXPECT_EQ(quitCode, 0);
    EXPECT_FALSE(plat::isWindow(game->m_hWnd));
    EXPECT_TRUE(host->boxes.empty());
    game.reset();  // everything released (the sanitizer run checks for leaks)
}

TEST_F(StartUpTest, TheWholeRunFromTheEntryEndsByStartingTheLauncher) {
    int status = testsupport::runInChild([this] {
        // Scripted input: once the main menu stands still, point at the exit button and click.
        bool clicked = false;
        host->onIdle = [&](bool) {
            host->advance(1);
            if (!clicked && g_pGame && g_pGame->m_nState == GS_MAIN_MENU && g_pGame->m_nFadeRequest == 2) {
                plat::Rect r = plat::clientRectOnScreen(g_pGame->m_hWnd);
                host->cursor = plat::Point{r.left + kExitButton.x + 20, r.top + kExitButton.y + 10};
                plat::deliverInput(plat::WM_LBUTTONDOWN, 1, 0);
                plat::deliverInput(plat::WM_LBUTTONUP, 0, 0);
                clicked = true;
            }
        };
        EXPECT_EQ(WinMain(nullptr, nullptr, "from=tavikrun;action=play", 1), 1);
        EXPECT_TRUE(clicked);
        EXPECT_FALSE(host->windowOpen);
        ASSERT_EQ(host->started.size(), 1u);
        EXPECT_EQ(host->started[0].parameters, "time=end");
        EXPECT_TRUE(host->boxes.empty());
        EXPECT_FALSE(host->starved);
    });
    EXPECT_EQ(status, 0);
}

// One row of the start-up failure table.
struct FailureCase {
    const char* name;
    // Prepares the failure: a headless failure to inject, or a demo file to break.
    void (*prepare)(plat::headless::Host&, testsupport::DemoDir&);
    // The boxes shown, in order, before "Initialize application failed.".
    std::vector<std::string> boxes;
    bool fullScreen;
};

void BreakFile(testsupport::DemoDir& demo, const std::string& name, const std::string& bytes) {
    testsupport::writeFile(demo.own(name), bytes);
}

// "Cannot open the file main.qpk", the package reader's own box.
const std::string kCannotOpenMain = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFEmain.qpk";

const FailureCase kFailures[] = {
    {"window", [](plat::headless::Host& h, testsupport::DemoDir&) { h.failures.insert("window"); }, {}, false},
    {"directdraw", [](plat::headless::Host& h, testsupport::DemoDir&) { h.display.failAtStep = 1; },
     {"Initialize DirectDraw failed!"}, false},
    {"mouse", [](plat::headless::Host& h, testsupport::DemoDir&) { h.failures.insert("mouse.create"); },
     {"Initialize DirectInput failed!"}, false},
    {"items", [](plat::headless::Host&, testsupport::DemoDir& d) { BreakFile(d, "data/items.itm", "bad"); },
     {"Load item database failed!"}, false},
    {"skills", [](plat::headless::Host&, testsupport::DemoDir& d) { d.remove("data/skill.skl"); },
     {"Load skill database failed!"}, false},
    {"main package", [](plat::headless::Host&, testsupport::DemoDir& d) { d.remove("main.qpk"); },
     {kCannotOpenMain, "Load game.ini failed!"}, false},
    {"no disk game.ini", [](plat::headless::Host&, testsupport::DemoDir& d) { d.remove("game.ini"); },
     {"Load game.ini failed!"}, true},
};

TEST_F(StartUpTest, EachStartUpFailureShowsItsBoxDestroysTheWindowAndStartsTheLauncher) {
    for (const FailureCase& c : kFailures) {
        int status = testsupport::runInChild([&c] {
            testsupport::DemoDir demo;
            auto& host = plat::headless::install();
            c.prepare(host, demo);
            EXPECT_EQ(WinMain(nullptr, nullptr, "action=play", 1), 1);
            std::vector<std::string> texts;
            for (const auto& b : host.boxes) texts.push_back(b.text);
            std::vector<std::string> expected = c.boxes;
            expected.push_back("Initialize application failed.");
            EXPECT_EQ(texts, expected) << c.name;
            for (const auto& b : host.boxes) {
                EXPECT_EQ(b.type, plat::MB_ICONERROR) << c.name;
                // The package reader's box has neither owner nor caption of its own.
                bool reader = b.text == kCannotOpenMain;
                EXPECT_EQ(b.caption, "Error") << c.name;
                if (b.text != "Initialize application failed.") {
                    EXPECT_EQ(b.owned, !reader) << c.name << ": " << b.text;
                }
            }
            EXPECT_FALSE(host.windowOpen) << c.name;
            if (std::string(c.name) != "window") {
                EXPECT_EQ(host.window.fullScreen, c.fullScreen) << c.name;
            }
            ASSERT_EQ(host.started.size(), 1u);
            EXPECT_EQ(host.started[0].parameters, "time=end");
        });
        EXPECT_EQ(status, 0) << c.name;
    }
}

TEST_F(StartUpTest, AMissingPanelDescriptionFailsWithTheIniBox) {
    int status = testsupport::runInChild([] {
        testsupport::DemoDir demo;
        auto& host = plat::headless::install();
        // A main package that holds game.ini but no panel descriptions.
        std::string dir = demo.file("mainsrc");
        std::filesystem::create_directory(dir);
        std::filesystem::copy_file(testsupport::sourceDir() + "/content/main/game.ini", dir + "/game.ini");
        ASSERT_EQ(std::system(("'" + testsupport::buildDir() + "/tools/qpk/qpkpack' '" + dir + "' '" + demo.file("bare.qpk") + "' >/dev/null").c_str()), 0);
        testsupport::writeFile(demo.own("game.ini"), "[MDfile]\r\nwindowmode=1\r\nini=bare.qpk\r\n");
        EXPECT_EQ(WinMain(nullptr, nullptr, "action=play", 1), 1);
        ASSERT_EQ(host.boxes.size(), 2u);
        EXPECT_EQ(host.boxes[0].text, "Load ini files failed!");
        EXPECT_EQ(host.boxes[0].caption, "Error");
        EXPECT_FALSE(host.windowOpen);
    });
    EXPECT_EQ(status, 0);
}

// A package with the root entry `name` made empty: its stored and unpacked sizes 0.
std::string WithEmptyEntry(std::string package, const std::string& name) {
    auto* p = reinterpret_cast<unsigned char*>(package.data());
    std::size_t at = qpk::kHeaderSize;
    const std::uint32_t count = plat::le::u32(p + qpk::kHeaderRootCount);
    for (std::uint32_t k = 0; k < count && at + qpk::kRecordSize <= package.size(); ++k) {
        const std::uint32_t length = plat::le::u32(p + at + qpk::kRecordNameLength);
        if (package.compare(at + qpk::kRecordSize, length, name) == 0 && length == name.size()) {
            plat::le::put32(p + at + qpk::kRecordSize0, 0);
            plat::le::put32(p + at + qpk::kRecordUnpacked, 0);
        }
        at += qpk::kRecordSize + length + 1;
    }
    return package;
}

TEST_F(StartUpTest, AnEmptyPanelDescriptionFailsWithTheIniBox) {
    // The demo's main package with one of the four start-up descriptions emptied; with none
    // emptied the start-up succeeds.
    for (const char* emptied : {"menu.ini", "mainmenu.ini", "dlg.ini", "savepanel.ini", ""}) {
        int status = testsupport::runInChild([emptied] {
            testsupport::DemoDir demo;
            auto& host = plat::headless::install();
            const std::string main = demo.own("main.qpk");
            testsupport::writeFile(main, WithEmptyEntry(testsupport::readFile(main), emptied));
            auto game = std::make_unique<CGame>();
            const bool started = game->Init(nullptr, 1);
            if (*emptied) {
                EXPECT_FALSE(started);
                ASSERT_EQ(host.boxes.size(), 1u);
                EXPECT_EQ(host.boxes[0].text, "Load ini files failed!");
                EXPECT_EQ(host.boxes[0].caption, "Error");
                EXPECT_FALSE(host.windowOpen);
            } else {
                EXPECT_TRUE(started);
                EXPECT_TRUE(host.boxes.empty());
            }
        });
        EXPECT_EQ(status, 0) << (*emptied ? emptied : "nothing emptied");
    }
}

TEST_F(StartUpTest, WithoutASoundDeviceTheGameGoesOnSilentAfterOneBox) {
    plat::headless::audio().deviceFails = true;
    auto game = std::make_unique<CGame>();
    ASSERT_TRUE(game->Init(nullptr, 1));
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].text, "Initialize DirectSound failed!");
    EXPECT_EQ(host->boxes[0].caption, "error");
    EXPECT_EQ(host->boxes[0].type, plat::MB_ICONERROR);
    EXPECT_FALSE(CSound::s_bEnabled);
    EXPECT_TRUE(plat::isWindow(game->m_hWnd));
    // The menu is reached and hovering its buttons plays nothing.
    for (int i = 0; i < 200 && !(game->m_nState == GS_MAIN_MENU && game->m_nFadeRequest == 2); ++i) game->RunFrame();
    ASSERT_EQ(game->m_nState, GS_MAIN_MENU);
    PointAt(*game, plat::Point{kExitButton.x + 20, kExitButton.y + 10});
    game->RunFrame();
    EXPECT_TRUE(plat::headless::audio().plays.empty());
}

TEST_F(StartUpTest, FilesThatAreNotFilesCountAsMissingAndHoldNothingUp) {
    // A FIFO that nobody writes into would hold its open for good, and a link to /dev/zero
    // never ends. Each case runs in a child that gives up after a while, so that a fault
    // fails the test rather than holding up the suite.
    enum Kind { kFifo, kZero };
    const struct {
        const char* file;
        Kind kind;
        bool starts;
        std::vector<std::string> boxes;
    } cases[] = {
        {"main.qpk", kFifo, false, {kCannotOpenMain, "Load game.ini failed!"}},
        {"main.qpk", kZero, false, {kCannotOpenMain, "Load game.ini failed!"}},
        {"game.ini", kFifo, false, {"Load game.ini failed!"}},
        {"data/items.itm", kFifo, false, {"Load item database failed!"}},
        {"data/skill.skl", kFifo, false, {"Load skill database failed!"}},
        {"sound/button_over.wav", kFifo, true, {}},
        {"data/seguibk.ttf", kFifo, true, {}},
        {"data/cursor.ani", kFifo, true, {}},
        {"data/cursor.ani", kZero, true, {}},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.file) + (c.kind == kFifo ? " a FIFO" : " a link to /dev/zero");
        const int status = testsupport::runWithAlarm(30, [&] {
            testsupport::DemoDir dir;
            auto& h = plat::headless::install();
            if (c.kind == kFifo)
                dir.fifo(c.file);
            else
                dir.linkTo(c.file, "/dev/zero");
            auto game = std::make_unique<CGame>();
            EXPECT_EQ(game->Init(nullptr, 1), c.starts) << what;
            std::vector<std::string> texts;
            for (const auto& b : h.boxes) texts.push_back(b.text);
            EXPECT_EQ(texts, c.boxes) << what;
            if (std::string(c.file) == "sound/button_over.wav") {
                EXPECT_TRUE(CSound::s_bEnabled) << "the sound device works";
                EXPECT_EQ(CButton::s_pOverSound, nullptr) << "no hover sound";
            }
            if (std::string(c.file) == "data/cursor.ani") {
                EXPECT_EQ(game->m_hCursor, nullptr) << what;
            }
        });
        EXPECT_EQ(status, 0) << what << (status == 128 + SIGALRM ? ": the start-up waited" : "");
    }
}

TEST_F(StartUpTest, PackageNamesStayInTheGameFolderAndFitTheirFields) {
    // The disk game.ini names the main package: a name that leaves the folder, or one longer
    // than its 29 bytes whose cut would name another file, is refused, so that the start-up
    // ends with "Load game.ini failed!" rather than opening a package found elsewhere.
    const std::string folder = std::filesystem::path(demo.path()).filename().string();
    const std::string own29 = "main-package-named-in-029.qpk";
    ASSERT_EQ(own29.size(), 29u);
    std::filesystem::create_symlink(demo.file("main.qpk"), demo.file(own29));
    const struct {
        std::string ini;
        bool loads;
    } mains[] = {
        {"main.qpk", true},
        {own29, true},
        {demo.file("main.qpk"), false},               // the same package by its absolute path
        {"../" + folder + "/main.qpk", false},        // out of the folder and back
        {"..\\" + folder + "\\main.qpk", false},
        {own29 + "x", false},                          // 30 bytes: the cut would open own29
    };
    for (const auto& m : mains) {
        testsupport::writeFile(demo.own("game.ini"), "[MDfile]\r\nwindowmode=1\r\nini=" + m.ini + "\r\n");
        auto game = std::make_unique<CGame>();
        host->boxes.clear();
        EXPECT_EQ(game->LoadGameIni("game.ini"), m.loads) << m.ini;
        EXPECT_TRUE(host->boxes.empty()) << m.ini << ": no package was tried";
        if (!m.loads) {
            EXPECT_STREQ(game->m_szMainPack, "") << m.ini;
            EXPECT_NE(testsupport::readFile(demo.file(CLog::kFileName)).find("game.ini [MDfile] ini \"" + m.ini + "\""),
                      std::string::npos)
                << m.ini;
        }
    }

    // The packaged game.ini names the graphics and script packages: the refused ones stay
    // empty, with a line each, and the others are taken as they are.
    const std::string src = demo.file("cfgsrc");
    std::filesystem::create_directory(src);
    std::string ini = testsupport::readFile(testsupport::sourceDir() + "/content/main/game.ini");
    auto set = [&ini](const std::string& key, const std::string& value) {
        const std::size_t at = ini.find("\n" + key + "=");
        ASSERT_NE(at, std::string::npos) << key;
        const std::size_t end = ini.find_first_of("\r\n", at + 1);
        ini.replace(at + 1, end - at - 1, key + "=" + value);
    };
    set("role", own29);
    set("ui", "../../o/ui.qpk");
    set("face", "/tmp/face.qpk");
    set("items", own29 + "x");
    set("tiles", "art\\tiles.qpk");
    set("script", "..\\script.qpk");
    testsupport::writeFile(src + "/game.ini", ini);
    ASSERT_EQ(std::system(("'" + testsupport::buildDir() + "/tools/qpk/qpkpack' '" + src + "' '" + demo.file("cfg.qpk") +
                           "' >/dev/null")
                              .c_str()),
              0);
    testsupport::writeFile(demo.own("game.ini"), "[MDfile]\r\nwindowmode=1\r\nini=cfg.qpk\r\n");
    auto game = std::make_unique<CGame>();
    ASSERT_TRUE(game->LoadGameIni("game.ini"));
    const std::vector<std::string> expected = {own29, "", "", "", "skill.qpk", "art\\tiles.qpk"};
    for (int i = 0; i < PACKAGE_COUNT; ++i) EXPECT_EQ(game->m_pGraph->m_szPackage[i], expected[static_cast<std::size_t>(i)]) << i;
    EXPECT_STREQ(game->m_szScriptPack, "");
    const std::string log = testsupport::readFile(demo.file(CLog::kFileName));
    for (const char* line : {"game.ini [MDfile] ui \"../../o/ui.qpk\" is not a file inside the game's folder",
                             "game.ini [MDfile] face \"/tmp/face.qpk\" is not a file inside the game's folder",
                             "game.ini [MDfile] script \"..\\script.qpk\" is not a file inside the game's folder"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_NE(log.find("game.ini [MDfile] items \"" + own29 + "x\" is longer than the 29 bytes of its field"),
              std::string::npos);
}

TEST_F(StartUpTest, TheGameObjectPublishesItsRendererDatabasesAndMissionBookToTheRoles) {
    auto game = std::make_unique<CGame>();
    EXPECT_EQ(CRole::s_pGraph, game->m_pGraph);
    EXPECT_EQ(CRole::s_dataBase, game->m_pItemDB);
    EXPECT_EQ(CRole::s_skillDataBase, game->m_pSkillDB);
    EXPECT_EQ(CRole::s_pMissionSystem, game->m_pMissionSystem);
    EXPECT_NE(CRole::s_pGraph, nullptr);
    game.reset();
    // Nothing points at the freed objects.
    EXPECT_EQ(CRole::s_pGraph, nullptr);
    EXPECT_EQ(CRole::s_dataBase, nullptr);
    EXPECT_EQ(CRole::s_skillDataBase, nullptr);
    EXPECT_EQ(CRole::s_pMissionSystem, nullptr);
}

}  // namespace
