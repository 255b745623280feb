// The system mouse as a polled device, the way the game reads held buttons: an input object,
// a mouse device with the extended data format, a cooperative level, an optional event buffer,
// acquisition while the window has the focus, and the immediate state (buttons held now,
// wherever the cursor is). Results are 0 or the negative error codes below.
#pragma once

#include <cstdint>
#include <memory>

#include "plat/window.h"

namespace plat {

using InputResult = std::int32_t;
inline constexpr InputResult DI_OK = 0;
inline constexpr InputResult DIERR_OTHERAPPHASPRIO = static_cast<InputResult>(0x80070005);
inline constexpr InputResult DIERR_NOTACQUIRED = static_cast<InputResult>(0x8007000C);
inline constexpr InputResult DIERR_INPUTLOST = static_cast<InputResult>(0x8007001E);
inline constexpr InputResult DIERR_GENERIC = static_cast<InputResult>(0x80004005);

// The extended mouse state: axes (always 0 here) and eight buttons, 0x80 = held (0 left,
// 1 right).
struct MouseState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::uint8_t buttons[8] = {};
};

class MouseDevice {
public:
    InputResult setDataFormat();
    // Foreground devices are acquired only while the window has the focus.
    InputResult setCooperativeLevel(WindowHandle window, bool foreground, bool exclusive);
    InputResult setBufferSize(int entries);
    // Fails with DIERR_OTHERAPPHASPRIO while a foreground device's window lacks the focus
    // (never with DIERR_INPUTLOST, so "acquire while input is lost" loops end).
    InputResult acquire();
    InputResult unacquire();
    // The buttons held now. A device that loses the focus fails once with DIERR_INPUTLOST,
    // then with DIERR_NOTACQUIRED until acquired again.
    InputResult getState(MouseState& state);

private:
    bool formatSet_ = false;
    bool foreground_ = true;
    WindowHandle window_ = nullptr;
    bool acquired_ = false;
};

class MouseInput {
public:
    // Null when input cannot be opened (a test backend injects "mouse.create").
    static std::unique_ptr<MouseInput> create();
    // The system mouse ("mouse.device" fails it).
    InputResult createMouse(std::unique_ptr<MouseDevice>& device);
};

}  // namespace plat
