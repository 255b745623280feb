// The frame-pacing message loop of the game: messages first; when none waits and the game is
// active, one frame once more than 40 ms have passed since the last frame started (no catch-up);
// when inactive, block until a message arrives.
#pragma once

#include <cstdint>

#include "plat/window.h"

// Runs until the quit message and returns its code. `active` is read before every look at the
// queue, so a change made by the window procedure takes effect at once.
template <typename Frame>
int RunMessageLoop(const int& active, Frame&& frame) {
    std::uint32_t lastFrameStart = 0;
    plat::Message msg;
    for (;;) {
        if (plat::peekMessage(msg)) {
            if (!plat::getMessage(msg)) return static_cast<int>(msg.wParam);
            plat::dispatchMessage(msg);  // translation only makes WM_CHAR, which the game ignores
        } else if (active) {
            std::uint32_t now = plat::tickCount();
            if (now - lastFrameStart > 40) {
                frame();
                lastFrameStart = now;
            }
        } else {
            plat::waitMessage();
        }
    }
}
