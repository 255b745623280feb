// The polled mouse over the backend's held buttons and window focus.
#include "plat/mouse.h"

#include "plat/backend.h"
#include "plat/system.h"

namespace plat {

namespace {
// Failures are injected only while a backend is installed; with none, every setup step succeeds.
bool injected(const char* step) { return hasBackend() && backend().failureInjected(step); }
// With no backend there is no focus, so a foreground device can neither be acquired nor read.
bool hasFocus() { return hasBackend() && windowHasFocus(); }
}  // namespace

std::unique_ptr<MouseInput> MouseInput::create() {
    if (injected("mouse.create")) return nullptr;
    return std::make_unique<MouseInput>();
}

InputResult MouseInput::createMouse(std::unique_ptr<MouseDevice>& device) {
    if (injected("mouse.device")) return DIERR_GENERIC;
    device = std::make_unique<MouseDevice>();
    return DI_OK;
}

InputResult MouseDevice::setDataFormat() {
    if (injected("mouse.format")) return DIERR_GENERIC;
    formatSet_ = true;
    return DI_OK;
}

InputResult MouseDevice::setCooperativeLevel(WindowHandle window, bool foreground, bool /*exclusive*/) {
    if (injected("mouse.cooperative") || !window) return DIERR_GENERIC;
    window_ = window;
    foreground_ = foreground;
    return DI_OK;
}

// The size is only checked, never kept: any count from zero up is accepted.
InputResult MouseDevice::setBufferSize(int entries) {
    if (injected("mouse.buffer") || entries < 0) return DIERR_GENERIC;
    return DI_OK;
}

// Acquiring requires setDataFormat to have succeeded first; a foreground device also needs window
// focus, and without it the device stays unacquired.
InputResult MouseDevice::acquire() {
    if (!formatSet_) return DIERR_GENERIC;
    if (foreground_ && !hasFocus()) return DIERR_OTHERAPPHASPRIO;
    acquired_ = true;
    return DI_OK;
}

InputResult MouseDevice::unacquire() {
    acquired_ = false;
    return DI_OK;
}

// Losing focus drops a foreground device's acquisition, so the caller must acquire again before
// the next read. Only the first two buttons are reported, as 0x80 when held; every other field
// stays zeroed.
InputResult MouseDevice::getState(MouseState& state) {
    if (!acquired_) return DIERR_NOTACQUIRED;
    if (foreground_ && !hasFocus()) {
        acquired_ = false;
        return DIERR_INPUTLOST;
    }
    unsigned held = hasBackend() ? heldMouseButtons() : 0;
    state = MouseState{};
    state.buttons[0] = (held & 1) ? 0x80 : 0;
    state.buttons[1] = (held & 2) ? 0x80 : 0;
    return DI_OK;
}

}  // namespace plat
