// The display device the renderer sets up at start-up, step by step as the game's set-up asks:
// create it, take the cooperative level on the window, set the full-screen mode, create the
// primary surface (with a flipping back buffer in full screen), put a clipper on the window,
// and create off-screen surfaces. Every step can fail (a test backend injects it); everything
// is drawn in software and the primary shows it in the backend's window.
#pragma once

#include <memory>

#include "plat/surface.h"
#include "plat/window.h"

namespace plat {

class Display {
public:
    // Null when the device cannot be created.
    static std::unique_ptr<Display> create();

    // Normal (window mode) or exclusive full screen on the window.
    bool setCooperativeLevel(WindowHandle window, bool exclusiveFullScreen);
    // Only 640x480 at 16 bits is offered.
    bool setDisplayMode(int width, int height, int bitsPerPixel);
    // Window mode (withBackBuffer false): the desktop's primary surface, which reports the
    // desktop's colour depth as its bit count and shows the window's client area. Full
    // screen: the primary of a flipping chain with one back buffer (attachedBackBuffer).
    std::unique_ptr<Surface> createPrimary(bool withBackBuffer);
    // The chain's back buffer (null on failure).
    Surface* backBufferOf(Surface& primary);
    // Clips blits to the primary to the window's client area.
    bool setClipper(Surface& primary, WindowHandle window);
    // An off-screen surface in the display's 16-bit format, zeroed.
    std::unique_ptr<Surface> createSurface(int width, int height);

    // The format of the display's 16-bit surfaces.
    PixelFormat surfaceFormat() const;

private:
    Display() = default;
};

}  // namespace plat
