// The display device: set-up steps (each one can be made to fail by a test backend) and the
// creation of primary and off-screen surfaces in the display's format.
#include "plat/display.h"

#include "plat/backend.h"
#include "plat/headless_display.h"
#include "plat/system.h"

namespace plat {

namespace {

DisplayControls* controls() { return hasBackend() ? backend().displayControls() : nullptr; }

// Records the step and says whether it may go ahead.
bool step(const char* name) {
    DisplayControls* c = controls();
    if (!c) return true;
    c->steps.emplace_back(name);
    return c->failAtStep != static_cast<int>(c->steps.size());
}

int rowPadding() {
    DisplayControls* c = controls();
    return c ? c->rowPaddingBytes : 0;
}

}  // namespace

std::unique_ptr<Display> Display::create() {
    if (!step("create")) return nullptr;
    return std::unique_ptr<Display>(new Display());
}

PixelFormat Display::surfaceFormat() const {
    DisplayControls* c = controls();
    return c && c->format555 ? PixelFormat::rgb555() : PixelFormat::rgb565();
}

bool Display::setCooperativeLevel(WindowHandle window, bool /*exclusiveFullScreen*/) {
    if (!step("cooperative")) return false;
    return window != nullptr && isWindow(window);
}

bool Display::setDisplayMode(int width, int height, int bitsPerPixel) {
    if (!step("mode")) return false;
    return width == 640 && height == 480 && bitsPerPixel == 16;
}

std::unique_ptr<Surface> Display::createPrimary(bool withBackBuffer) {
    if (!step("primary")) return nullptr;
    PixelFormat format = surfaceFormat();
    if (!withBackBuffer) {
        // The desktop's surface: it reports the desktop's depth. Only the game window's client
        // area is shown, so only that much memory is kept.
        int depth = desktopBitsPerPixel();
        if (depth != 16) format.bitCount = depth;
        auto primary = std::make_unique<Surface>(640, 480, format, rowPadding());
        primary->kind_ = Surface::Kind::WindowPrimary;
        return primary;
    }
    auto primary = std::make_unique<Surface>(640, 480, format, rowPadding());
    primary->kind_ = Surface::Kind::FlipPrimary;
    primary->backBuffer_ = std::make_unique<Surface>(640, 480, format, rowPadding());
    return primary;
}

Surface* Display::backBufferOf(Surface& primary) {
    if (!step("backbuffer")) return nullptr;
    return primary.backBuffer_.get();
}

bool Display::setClipper(Surface& primary, WindowHandle window) {
    if (!step("clipper")) return false;
    if (primary.kind_ != Surface::Kind::WindowPrimary || !window) return false;
    primary.clipWindow_ = window;
    return true;
}

std::unique_ptr<Surface> Display::createSurface(int width, int height) {
    if (!step("surface")) return nullptr;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return nullptr;
    return std::make_unique<Surface>(width, height, surfaceFormat(), rowPadding());
}

}  // namespace plat
