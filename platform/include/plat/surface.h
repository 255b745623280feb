// 16-bit surfaces in memory, as the renderer draws into them: a pixel format (5-6-5 or 5-5-5),
// a pitch that may be larger than the row, lock and unlock of a rectangle, a strict fast blit
// (the whole rectangle or nothing, optionally skipping the source's colour key), a colour
// fill, loss and restore, and a device context for GDI-style drawing (plat/dc.h).
// Primary surfaces show what is blitted or flipped to them in the window (plat/display.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "plat/base.h"
#include "plat/window.h"

namespace plat {

// Operation results: 0 success, negative failure (the game only tells them apart from 0 and
// checks kSurfaceLost after presenting).
using SurfaceStatus = int;
inline constexpr SurfaceStatus kSurfaceOk = 0;
inline constexpr SurfaceStatus kSurfaceBusy = -1;      // locked, or a device context is out
inline constexpr SurfaceStatus kSurfaceLost = -2;      // memory lost: restore() first
inline constexpr SurfaceStatus kSurfaceBadRect = -3;   // a rectangle not wholly inside
inline constexpr SurfaceStatus kSurfaceNotLocked = -4;
inline constexpr SurfaceStatus kSurfaceFailed = -5;    // anything else (no flip chain, ...)

// Blit flags.
inline constexpr unsigned kBltSrcColourKey = 1;  // skip source pixels equal to the source's key

struct PixelFormat {
    int bitCount = 16;
    std::uint32_t redMask = 0xF800;
    std::uint32_t greenMask = 0x07E0;
    std::uint32_t blueMask = 0x001F;

    static constexpr PixelFormat rgb565() { return PixelFormat{}; }
    static constexpr PixelFormat rgb555() { return PixelFormat{16, 0x7C00, 0x03E0, 0x001F}; }
    constexpr bool is555() const { return greenMask == 0x03E0; }
    // An RGB colour to a pixel by truncation (r>>3, g>>2 or g>>3, b>>3).
    constexpr std::uint16_t fromColour(Colour c) const {
        unsigned r = static_cast<unsigned>(redOf(c)), g = static_cast<unsigned>(greenOf(c)),
                 b = static_cast<unsigned>(blueOf(c));
        if (is555()) return static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    }
    // A pixel to an RGB colour by bit replication: 0xF81F reads as 255,0,255.
    constexpr Colour toColour(std::uint16_t v) const {
        unsigned r5, g, b5 = v & 0x1F;
        unsigned g8;
        if (is555()) {
            r5 = (v >> 10) & 0x1F;
            g = (v >> 5) & 0x1F;
            g8 = (g << 3) | (g >> 2);
        } else {
            r5 = (v >> 11) & 0x1F;
            g = (v >> 5) & 0x3F;
            g8 = (g << 2) | (g >> 4);
        }
        return rgb(static_cast<int>((r5 << 3) | (r5 >> 2)), static_cast<int>(g8), static_cast<int>((b5 << 3) | (b5 >> 2)));
    }
};

// A locked rectangle: the pointer addresses its top-left pixel, the pitch is the surface's.
struct LockedRect {
    std::uint16_t* pixels = nullptr;
    int pitchBytes = 0;
    int width = 0;
    int height = 0;
    std::uint16_t* row(int y) const {
        return reinterpret_cast<std::uint16_t*>(reinterpret_cast<unsigned char*>(pixels) +
                                                static_cast<std::ptrdiff_t>(y) * pitchBytes);
    }
};

class DeviceContext;
class Display;

class Surface {
public:
    // An off-screen surface; rows of width * 2 + rowPaddingBytes bytes, zeroed.
    Surface(int width, int height, PixelFormat format, int rowPaddingBytes = 0);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    Rect bounds() const { return Rect{0, 0, width_, height_}; }
    const PixelFormat& format() const { return format_; }
    int pitchBytes() const { return pitch_; }

    // Locks rect (null: the whole surface). Fails for an empty, inverted or not wholly inside
    // rectangle, while locked or a device context is out, and while lost.
    SurfaceStatus lock(const Rect* rect, LockedRect& out);
    SurfaceStatus unlock();

    // Copies srcRect of src to (x, y), without stretching or clipping: when srcRect is not
    // wholly inside src or the destination not wholly inside this surface, nothing is drawn
    // and kSurfaceBadRect returned. With kBltSrcColourKey, pixels equal to src's key are
    // skipped. The same surface as source and target is read as if copied first.
    // A window-mode primary takes (x, y) in screen coordinates, clips to the window's client
    // area (its clipper) and shows the result.
    SurfaceStatus bltFast(int x, int y, Surface& src, const Rect& srcRect, unsigned flags);
    // Writes the raw pixel value into rect (null: the whole surface); the same strict rule.
    SurfaceStatus fill(const Rect* rect, std::uint16_t value);

    // The source colour key (low = high).
    void setColourKey(std::uint16_t key) { key_ = key; hasKey_ = true; }
    void clearColourKey() { hasKey_ = false; }
    bool hasColourKey() const { return hasKey_; }
    std::uint16_t colourKey() const { return key_; }

    // Lost only when a test backend injects it; restore keeps the memory as it is.
    bool isLost() const;
    SurfaceStatus restore();

    // A device context with fresh defaults (plat/dc.h); null while busy or lost. Only one is
    // out at a time; give it back with releaseDC.
    DeviceContext* getDC();
    SurfaceStatus releaseDC(DeviceContext* dc);

    // Full-screen primary: shows the attached back buffer (copying, so the back buffer keeps
    // its picture). Others: kSurfaceFailed.
    SurfaceStatus flip();
    // The back buffer of a full-screen primary's flipping chain, owned by the primary.
    Surface* attachedBackBuffer() const { return backBuffer_.get(); }

    // Direct pixel access for the software layer (no lock or busy checks). Always inlined, so
    // that the pixel loops that the fuzz build leaves out of coverage leave it out with them.
    [[gnu::always_inline]] std::uint16_t* rowPointer(int y) {
        return reinterpret_cast<std::uint16_t*>(memory_.get() + static_cast<std::ptrdiff_t>(y) * pitch_);
    }
    [[gnu::always_inline]] const std::uint16_t* rowPointer(int y) const {
        return reinterpret_cast<const std::uint16_t*>(memory_.get() + static_cast<std::ptrdiff_t>(y) * pitch_);
    }
    bool busy() const { return locked_ || dc_ != nullptr; }

private:
    friend class Display;
    enum class Kind { Offscreen, WindowPrimary, FlipPrimary };

    void present();
    SurfaceStatus copyRect(int x, int y, Surface& src, const Rect& srcRect, unsigned flags);

    int width_;
    int height_;
    PixelFormat format_;
    int pitch_;
    // Zeroed memory from calloc: large surfaces get fresh pages from the system, which are
    // zero already and become resident only where something is drawn.
    struct FreeMemory {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char[], FreeMemory> memory_;
    bool hasKey_ = false;
    std::uint16_t key_ = 0;
    bool locked_ = false;
    DeviceContext* dc_ = nullptr;
    std::uint32_t generation_ = 0;
    Kind kind_ = Kind::Offscreen;
    WindowHandle clipWindow_ = nullptr;  // window primary: the clipper's window
    std::unique_ptr<Surface> backBuffer_;
};

// The effects' walker: replaces every pixel p of a locked rectangle by rule(p), row by row.
template <class Rule>
void transformPixels(const LockedRect& r, Rule rule) {
    for (int y = 0; y < r.height; ++y) {
        std::uint16_t* __restrict p = r.row(y);
        for (int x = 0; x < r.width; ++x) p[x] = rule(p[x]);
    }
}

}  // namespace plat
