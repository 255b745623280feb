// The frame-pacing message loop of the game: messages first; when none waits and the game is
// active, one frame once more than 40 ms have passed since the last frame started (no catch-up);
// when inactive, block until a message arrives. Between two frames the loop waits in the
// platform layer for the next message or the next frame's due time, whichever comes first,
// rather than looking at the queue and the clock over and over: what runs when is the same, and
// a game at its 25 frames a second leaves the processor free between them.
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
            const std::uint32_t now = plat::tickCount();
            const std::uint32_t since = now - lastFrameStart;
            if (since > 40) {
                frame();
                lastFrameStart = now;  // the start, read before the frame
            } else {
                plat::waitMessageFor(41 - since);
            }
        } else {
            plat::waitMessage();
        }
    }
}
