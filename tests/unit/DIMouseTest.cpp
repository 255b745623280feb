// The polled mouse buttons: held buttons, focus loss and re-acquisition, failing set-up steps.
#include <gtest/gtest.h>

#include "DIMouse.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

plat::WindowHandle gameWindow() {
    plat::WindowClass wc;
    wc.name = "VoZEDI";
    wc.proc = &plat::defWindowProc;
    plat::registerWindowClass(wc);
    return plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 0, 0, 640, 480);
}

TEST(DIMouseTest, AnswersTheHeldButtonsWhileFocused) {
    auto& host = plat::headless::install();
    CDIMouse mouse;
    EXPECT_FALSE(mouse.IsLButtonDown());  // no device yet
    ASSERT_EQ(mouse.Create(gameWindow(), true, false, true), plat::DI_OK);
    EXPECT_FALSE(mouse.IsLButtonDown());
    host.mouseButtons = 1;
    EXPECT_TRUE(mouse.IsLButtonDown());
    EXPECT_FALSE(mouse.IsRButtonDown());
    host.mouseButtons = 3;
    EXPECT_TRUE(mouse.IsRButtonDown());
    mouse.Release();
    EXPECT_FALSE(mouse.IsLButtonDown());
}

TEST(DIMouseTest, LostFocusReadsNotPressedAndTheDeviceComesBack) {
    auto& host = plat::headless::install();
    CDIMouse mouse;
    ASSERT_EQ(mouse.Create(gameWindow(), true, false, true), plat::DI_OK);
    host.mouseButtons = 1;
    host.focus = false;
    // Input lost once, then not acquired; acquiring in the background fails otherwise, so the
    // retry loop ends at once.
    EXPECT_FALSE(mouse.IsLButtonDown());
    EXPECT_FALSE(mouse.IsLButtonDown());
    host.focus = true;
    host.mouseButtons = 1;
    EXPECT_FALSE(mouse.IsLButtonDown());  // this poll re-acquires
    EXPECT_TRUE(mouse.IsLButtonDown());
}

TEST(DIMouseTest, CreatedInTheBackgroundItStartsOnTheFirstFocusedPoll) {
    auto& host = plat::headless::install();
    host.focus = false;
    CDIMouse mouse;
    EXPECT_EQ(mouse.Create(gameWindow(), true, false, false), plat::DI_OK);
    host.focus = true;
    host.mouseButtons = 2;
    EXPECT_FALSE(mouse.IsRButtonDown());
    EXPECT_TRUE(mouse.IsRButtonDown());
}

TEST(DIMouseTest, EachFailingStepIsReported) {
    for (const char* step : {"mouse.create", "mouse.device", "mouse.format", "mouse.cooperative", "mouse.buffer"}) {
        auto& host = plat::headless::install();
        host.failures.insert(step);
        CDIMouse mouse;
        EXPECT_LT(mouse.Create(gameWindow(), true, false, false), 0) << step;
        host.mouseButtons = 1;
        EXPECT_FALSE(mouse.IsLButtonDown()) << step;
    }
    // Without an event buffer, its step is not taken.
    auto& host = plat::headless::install();
    host.failures.insert("mouse.buffer");
    CDIMouse mouse;
    EXPECT_EQ(mouse.Create(gameWindow(), true, false, true), plat::DI_OK);
}

}  // namespace
