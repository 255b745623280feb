// The frame-pacing loop and the game's window procedure on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game.h"
#include "MessageLoop.h"
#include "DemoFixture.h"
#include "Snapshot.h"
#include "TestSupport.h"
#include "plat/headless.h"

namespace {

std::vector<std::string> g_events;
std::uint32_t g_lastEventTick = 0;
int g_active = 1;

plat::LResult LoopProc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
    if (m == plat::WM_USER) {
        g_events.push_back("msg" + std::to_string(wp));
        g_lastEventTick = plat::tickCount();
    }
    if (m == plat::WM_ACTIVATEAPP) g_active = wp ? 1 : 0;
    return plat::defWindowProc(w, m, wp, lp);
}

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = &plat::headless::install();
        g_events.clear();
        g_active = 1;
        plat::WindowClass wc{"L", LoopProc, nullptr};
        plat::registerWindowClass(wc);
        window = plat::createWindow("L", "t", plat::WindowStyle::Overlapped, 0, 0, 640, 480);
    }
    plat::headless::Host* host = nullptr;
    plat::WindowHandle window = nullptr;
};

// Looks at the queue cost no time here, so that the clock moves only by the frames' own time
// and by the loop's waits; a loop that spins without waiting is stopped after many looks.
void FreeLooks(plat::headless::Host& host, int& looks) {
    host.onIdle = [&looks](bool) {
        if (++looks == 10000) plat::postQuitMessage(-1);
    };
}

TEST_F(LoopTest, FramesStartMoreThanFortyMillisecondsApartAndTheLoopWaitsForTheNext) {
    // However long a frame takes below the 41 ms, the loop waits for the rest of them.
    for (const std::uint32_t cost : {0u, 15u, 40u}) {
        SetUp();
        int looks = 0;
        FreeLooks(*host, looks);
        std::vector<std::uint32_t> starts;
        int code = RunMessageLoop(g_active, [&] {
            starts.push_back(host->tick);
            host->advance(cost);
            if (starts.size() == 5) plat::postQuitMessage(4);
        });
        EXPECT_EQ(code, 4) << cost;
        ASSERT_EQ(starts.size(), 5u) << cost;
        for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 41u) << cost;
        // One wait between two frames, until the next is due; a look before and after it.
        EXPECT_EQ(host->timedWaits, std::vector<std::uint32_t>(4, 41 - cost)) << cost;
        EXPECT_EQ(looks, 1 + 4 * 3) << cost;
    }
}

TEST_F(LoopTest, ASlowFrameIsFollowedByOneFrameNotACatchUp) {
    int looks = 0;
    FreeLooks(*host, looks);
    std::vector<std::uint32_t> starts;
    RunMessageLoop(g_active, [&] {
        starts.push_back(host->tick);
        if (starts.size() == 2) host->advance(100);  // the second frame takes 100 ms
        if (starts.size() == 4) plat::postQuitMessage(0);
    });
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(starts[2] - starts[1], 100u);  // the next one directly after, without a wait
    EXPECT_EQ(starts[3] - starts[2], 41u);   // then the normal pace again
    EXPECT_EQ(host->timedWaits, (std::vector<std::uint32_t>{41, 41}));
}

TEST_F(LoopTest, AMessageEndsTheWaitForTheNextFrameAndIsHandledAtOnce) {
    std::uint32_t postedAt = 0;
    int looks = 0;
    host->onIdle = [&](bool) {
        if (++looks == 10000) plat::postQuitMessage(-1);  // a loop that never waits
        if (host->timedWaits.size() == 1 && postedAt == 0) {
            // 10 ms into the wait after the first frame.
            host->advance(10);
            postedAt = host->tick;
            plat::postMessage(window, plat::WM_USER, 7, 0);
        }
    };
    std::vector<std::uint32_t> starts;
    RunMessageLoop(g_active, [&] {
        starts.push_back(host->tick);
        if (starts.size() == 2) plat::postQuitMessage(0);
    });
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(g_events, std::vector<std::string>{"msg7"});
    EXPECT_EQ(g_lastEventTick, postedAt);   // handled when it came
    EXPECT_EQ(starts[1] - starts[0], 41u);  // and the loop went on waiting for the rest
    EXPECT_EQ(host->timedWaits, (std::vector<std::uint32_t>{41, 31}));
}

TEST_F(LoopTest, AnInactiveGameWaitsInsteadOfSpinningAndResumesOnActivation) {
    // The activation comes posted, or sent straight to the window procedure as the real
    // backend hands it over, while the queue stays empty.
    for (const bool sent : {false, true}) {
        SetUp();
        auto activate = [&](plat::WParam on) {
            if (sent)
                plat::deliverInput(plat::WM_ACTIVATEAPP, on, 0, true);
            else
                plat::postMessage(window, plat::WM_ACTIVATEAPP, on, 0);
        };
        int frames = 0, waits = 0, looksWhileInactive = 0;
        host->onIdle = [&](bool waiting) {
            if (waiting) {
                // Time passes while inactive: still no frame. A wait that the activation
                // did not end ends the loop.
                if (++waits > 1) return plat::postQuitMessage(-1);
                host->advance(5000);
                activate(1);
            } else {
                if (!g_active) ++looksWhileInactive;
                host->advance(1);
            }
        };
        RunMessageLoop(g_active, [&] {
            ++frames;
            if (frames == 1) activate(0);
            if (frames == 2) plat::postQuitMessage(0);
        });
        EXPECT_EQ(frames, 2) << sent;
        EXPECT_EQ(waits, 1) << sent;
        EXPECT_EQ(looksWhileInactive, 1) << sent;  // one empty look, then the wait
        EXPECT_FALSE(host->starved) << sent;
    }
}

class WndProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = &plat::headless::install();
        g_pGame = nullptr;
    }
    void TearDown() override { g_pGame = nullptr; }
    testsupport::DemoDir dir;
    plat::headless::Host* host = nullptr;
};

TEST_F(WndProcTest, MessagesBeforeTheGameIsSetGetDefaultProcessingOnly) {
    CGame game;
    testsupport::writeFile(dir.own("game.ini"), "[MDfile]\r\nwindowmode=1\r\nini=main.qpk\r\n");
    ASSERT_TRUE(game.Init(nullptr, 1));
    plat::sendMessage(game.m_hWnd, plat::WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(game.m_bActive, 1);
    EXPECT_EQ(plat::sendMessage(game.m_hWnd, plat::WM_KEYDOWN, 'A', 0), 0);

    plat::sendMessage(game.m_hWnd, UM_SETGAME, reinterpret_cast<plat::WParam>(&game), 0);
    EXPECT_EQ(g_pGame, &game);
    plat::sendMessage(game.m_hWnd, plat::WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(game.m_bActive, 0);
    plat::sendMessage(game.m_hWnd, plat::WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(game.m_bActive, 1);
    EXPECT_EQ(plat::sendMessage(game.m_hWnd, plat::WM_KEYDOWN, 'A', 0), 1);  // handled, no defaults

    host->traces.clear();
    plat::sendMessage(game.m_hWnd, UM_GRAPHNOTIFY, 0, 0);
    EXPECT_EQ(host->allTraces(), "UM_GRAPHNOTIFY!\n");

    // F10 is a system key: default processing, the window stays.
    plat::sendMessage(game.m_hWnd, plat::WM_SYSKEYDOWN, plat::VK_F10, 0);
    EXPECT_TRUE(plat::isWindow(game.m_hWnd));
    // Alt+F4 closes through default processing; WM_DESTROY posts the quit with code 0.
    plat::sendMessage(game.m_hWnd, plat::WM_SYSKEYDOWN, plat::VK_F4, plat::KEY_ALT_DOWN);
    EXPECT_FALSE(plat::isWindow(game.m_hWnd));
    plat::Message m;
    EXPECT_FALSE(plat::getMessage(m));
    EXPECT_EQ(m.wParam, 0u);
}

TEST_F(WndProcTest, WindowModeOpensACentredWindowTitledKestrune) {
    testsupport::writeFile(dir.own("game.ini"), "[MDfile]\r\nwindowmode= 1\r\nini=main.qpk\r\n");
    CGame game;
    ASSERT_TRUE(game.Init(nullptr, 1));
    EXPECT_EQ(game.m_bWindowMode, 1);
    EXPECT_EQ(host->window.title, "Kestrune");
    EXPECT_FALSE(host->window.fullScreen);
    EXPECT_EQ(host->window.width, 640);
    EXPECT_EQ(host->window.height, 480);
    EXPECT_EQ(host->window.x, (1024 - 640) / 2);
    EXPECT_EQ(host->window.y, (768 - 480) / 2);
    EXPECT_TRUE(host->windowVisible);
}

TEST_F(WndProcTest, TheWindowShowsTheGamesIcon) {
    // Window mode and full screen alike: the icon is the window class's.
    for (const char* mode : {"1", "0"}) {
        SetUp();
        testsupport::writeFile(dir.own("game.ini"), std::string("[MDfile]\r\nwindowmode=") + mode + "\r\nini=main.qpk\r\n");
        CGame game;
        ASSERT_TRUE(game.Init(nullptr, 1)) << mode;
        const plat::Icon& icon = host->icon;
        ASSERT_EQ(icon.width, 64) << mode;
        ASSERT_EQ(icon.height, 64) << mode;
        ASSERT_EQ(icon.argb.size(), 64u * 64u) << mode;
        auto at = [&icon](int x, int y) { return icon.argb[static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)]; };
        // Clear corners around the stone, the stone itself opaque, its rune glowing pale blue.
        for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) EXPECT_EQ(at(x, y) >> 24, 0u) << x << "," << y;
        EXPECT_EQ(at(40, 52) >> 24, 255u);
        const std::uint32_t rune = at(28, 30);
        EXPECT_EQ(rune >> 24, 255u);
        EXPECT_GT(rune & 0xFF, 200u);
        EXPECT_LT((rune >> 16) & 0xFF, (rune & 0xFF));
    }
    // The picture, over grey as a panel of the desktop would show it.
    testsupport::RgbImage picture;
    picture.width = host->icon.width;
    picture.height = host->icon.height;
    for (std::uint32_t p : host->icon.argb) {
        const unsigned a = p >> 24;
        for (int shift : {16, 8, 0})
            picture.rgb.push_back(static_cast<std::uint8_t>((((p >> shift) & 0xFF) * a + 96 * (255 - a) + 127) / 255));
    }
    testsupport::ExpectSnapshot(picture, "game_icon");
}

TEST_F(WndProcTest, AnyOtherWindowModeOrNoGameIniMeansFullScreen) {
    for (const char* ini : {"[MDfile]\r\nwindowmode=2\r\nini=main.qpk\r\n", ""}) {
        SetUp();
        testsupport::writeFile(dir.own("game.ini"), ini);
        CGame game;
        // Without a main package the start-up ends later ("Load game.ini failed!"), but the
        // window has been made full screen by then.
        EXPECT_EQ(game.Init(nullptr, 1), *ini != 0);
        EXPECT_EQ(game.m_bWindowMode, 0);
        EXPECT_TRUE(host->window.fullScreen);
        EXPECT_TRUE(host->depthChanges.empty());
    }
}

TEST_F(WndProcTest, DesktopDepthIsSwitchedForWindowModeAndRestoredAtExit) {
    testsupport::writeFile(dir.own("game.ini"), "[MDfile]\r\nwindowmode=1\r\nini=main.qpk\r\n");
    host->desktopBpp = 32;
    {
        CGame game;
        ASSERT_TRUE(game.Init(nullptr, 1));
        EXPECT_EQ(game.m_nDesktopBpp, 32);
        EXPECT_EQ(host->desktopBpp, 16);
    }
    EXPECT_EQ(host->depthChanges, (std::vector<int>{16, 32}));
    EXPECT_EQ(host->allTraces().find("ChangeDisplayBitsPerPel"), std::string::npos);
}

TEST_F(WndProcTest, ADesktopAlreadyAtSixteenBitsIsLeftAsItIsAndTraced) {
    testsupport::writeFile(dir.own("game.ini"), "[MDfile]\r\nwindowmode=1\r\nini=main.qpk\r\n");
    {
        CGame game;
        ASSERT_TRUE(game.Init(nullptr, 1));
        EXPECT_EQ(game.m_nDesktopBpp, 16);
    }
    EXPECT_TRUE(host->depthChanges.empty());
    int failedTraces = 0;
    for (const auto& t : host->traces) failedTraces += t == "cgame::ChangeDisplayBitsPerPel failed.\n";
    EXPECT_EQ(failedTraces, 2);  // at start-up and at exit
}

TEST_F(WndProcTest, RunRegistersTheGameBeforeTheFirstMessageIsDispatched) {
    testsupport::writeFile(dir.own("game.ini"), "[MDfile]\r\nwindowmode=1\r\nini=main.qpk\r\n");
    CGame game;
    ASSERT_TRUE(game.Init(nullptr, 1));
    plat::postMessage(game.m_hWnd, plat::WM_ACTIVATEAPP, 0, 0);  // waiting before Run starts
    host->onIdle = [&](bool waiting) {
        if (waiting) plat::postMessage(game.m_hWnd, plat::WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(g_pGame, &game);
    EXPECT_EQ(game.m_bActive, 0);  // the activation message reached the game
    EXPECT_FALSE(host->starved);
}

}  // namespace
