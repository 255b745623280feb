// The SDL backend's waits for a message, on SDL's dummy drivers: a wait with a limit lasts until
// its limit when nothing comes, and a post from another thread (as the music's completion comes)
// ends any wait at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "plat/backend.h"
#include "plat/sdl.h"
#include "plat/system.h"
#include "plat/window.h"

namespace {

plat::LResult Proc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
    return plat::defWindowProc(w, m, wp, lp);
}

class SdlWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::sdl::install();
        plat::WindowClass wc;
        wc.name = "SdlWaitTest";
        wc.proc = Proc;
        ASSERT_TRUE(plat::registerWindowClass(wc));
        window = plat::createWindow("SdlWaitTest", "wait", plat::WindowStyle::Overlapped, 0, 0, 640, 480);
        ASSERT_NE(window, nullptr);
        // Whatever the window's opening queued.
        plat::Message m;
        while (plat::peekMessage(m) && plat::getMessage(m)) plat::dispatchMessage(m);
    }
    void TearDown() override {
        if (plat::isWindow(window)) plat::destroyWindow(window);
    }
    plat::WindowHandle window = nullptr;
};

TEST_F(SdlWaitTest, ATimedWaitLastsUntilItsLimitWhenNothingComes) {
    for (const std::uint32_t limit : {30u, 200u}) {
        const std::uint32_t start = plat::tickCount();
        plat::waitMessageFor(limit);
        EXPECT_GE(plat::tickCount() - start, limit);
        plat::Message m;
        EXPECT_FALSE(plat::peekMessage(m) && m.message == plat::WM_USER) << limit;
    }
}

TEST_F(SdlWaitTest, APostFromAnotherThreadEndsAWait) {
    for (const bool timed : {true, false}) {
        std::thread poster([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            plat::postMessage(window, plat::WM_USER, 5, 0);
        });
        const auto start = std::chrono::steady_clock::now();
        if (timed)
            plat::waitMessageFor(60000);
        else
            plat::waitMessage();
        const auto waited = std::chrono::steady_clock::now() - start;
        poster.join();
        // Well before the limit (a minute): at the post.
        EXPECT_LT(waited, std::chrono::seconds(30)) << timed;
        plat::Message m;
        ASSERT_TRUE(plat::getMessage(m)) << timed;
        EXPECT_EQ(m.message, plat::WM_USER) << timed;
    }
}

}  // namespace
