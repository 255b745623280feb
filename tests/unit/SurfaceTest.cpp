// 16-bit surfaces: formats, locks, the strict blit and fill, colour keys, overlap, loss, the
// display set-up steps and presenting.
#include <gtest/gtest.h>

#include <vector>

#include "plat/dc.h"
#include "plat/display.h"
#include "plat/headless.h"
#include "plat/surface.h"
#include "plat/window.h"

namespace {

using plat::PixelFormat;
using plat::Rect;
using plat::Surface;

// Fills a surface with a pattern that makes every pixel distinct.
void pattern(Surface& s, std::uint16_t seed = 0) {
    // The value is seed + 131 * y + 7 * x + 1, wrapped to 16 bits; the + 1 makes pixel (0, 0) read
    // 1 rather than 0 when seed is 0.
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) s.rowPointer(y)[x] = static_cast<std::uint16_t>(seed + y * 131 + x * 7 + 1);
}

// Reads one row at a time through rowPointer, so row padding beyond the width is left out and
// surfaces of different pitch compare by their visible pixels alone.
std::vector<std::uint16_t> pixels(const Surface& s) {
    std::vector<std::uint16_t> out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) out.push_back(s.rowPointer(y)[x]);
    return out;
}

// Truncation keeps the top bits of each channel and reading back fills the low bits from the top
// ones: rgb(8, 4, 16) in 5-6-5 gives red 8 >> 3 = 1, green 4 >> 2 = 1 and blue 16 >> 3 = 2, so
// 0x0800 | 0x0020 | 0x0002 = 0x0822; red 1 in five bits reads back as 1 << 3 | 1 >> 2 = 8, so this
// colour survives the round trip.
TEST(PixelFormatTest, ColoursTruncateAndReadBackByReplication) {
    struct Case {
        PixelFormat format;
        plat::Colour colour;
        std::uint16_t pixel;
        plat::Colour readBack;
    } cases[] = {
        {PixelFormat::rgb565(), plat::rgb(255, 0, 255), 0xF81F, 0x00FF00FF},
        {PixelFormat::rgb565(), plat::rgb(250, 3, 251), 0xF81F, 0x00FF00FF},  // near magenta becomes the key
        {PixelFormat::rgb565(), plat::rgb(255, 255, 255), 0xFFFF, 0x00FFFFFF},
        {PixelFormat::rgb565(), plat::rgb(8, 4, 16), 0x0822, plat::rgb(8, 4, 16)},
        {PixelFormat::rgb555(), plat::rgb(255, 0, 255), 0x7C1F, 0x00FF00FF},
        {PixelFormat::rgb555(), plat::rgb(0, 255, 0), 0x03E0, plat::rgb(0, 255, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.format.fromColour(c.colour), c.pixel);
        EXPECT_EQ(c.format.toColour(c.pixel), c.readBack);
    }
}

TEST(SurfaceTest, LockTakesOnlyWholeRectanglesAndMakesTheSurfaceBusy) {
    plat::headless::install();
    // The last argument adds row padding: 40 pixels of 2 bytes plus 6 bytes gives the pitch of 86.
    Surface s(40, 30, PixelFormat::rgb565(), 6);
    EXPECT_EQ(s.pitchBytes(), 86);
    plat::LockedRect l;
    // Each rectangle is refused rather than clipped: zero width, right before left, a negative
    // left, right 41 past the width of 40, bottom 31 past the height of 30.
    for (Rect bad : {Rect{0, 0, 0, 10}, Rect{10, 10, 5, 20}, Rect{-1, 0, 10, 10}, Rect{30, 20, 41, 30}, Rect{0, 25, 10, 31}})
        EXPECT_EQ(s.lock(&bad, l), plat::kSurfaceBadRect);
    Rect r{5, 7, 15, 9};
    ASSERT_EQ(s.lock(&r, l), plat::kSurfaceOk);
    // The lock hands out the rectangle's first pixel with the surface's full pitch, so the next
    // locked row lies 86 bytes on, not 20.
    EXPECT_EQ(l.pixels, s.rowPointer(7) + 5);
    EXPECT_EQ(l.pitchBytes, 86);
    EXPECT_EQ(l.width, 10);
    EXPECT_EQ(l.height, 2);
    // While locked: no second lock, no device context, no blit or fill.
    EXPECT_EQ(s.lock(nullptr, l), plat::kSurfaceBusy);
    EXPECT_EQ(s.getDC(), nullptr);
    Surface other(40, 30, PixelFormat::rgb565());
    EXPECT_EQ(other.bltFast(0, 0, s, Rect{0, 0, 4, 4}, 0), plat::kSurfaceBusy);
    EXPECT_EQ(s.fill(nullptr, 1), plat::kSurfaceBusy);
    EXPECT_EQ(s.unlock(), plat::kSurfaceOk);
    EXPECT_EQ(s.unlock(), plat::kSurfaceNotLocked);
    // A device context makes the surface busy just as a lock does, until releaseDC.
    plat::DeviceContext* dc = s.getDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(s.lock(nullptr, l), plat::kSurfaceBusy);
    EXPECT_EQ(s.releaseDC(dc), plat::kSurfaceOk);
}

TEST(SurfaceTest, BlitIsWholeRectangleOrNothing) {
    plat::headless::install();
    Surface src(20, 10, PixelFormat::rgb565());
    pattern(src);
    struct Case {
        int x, y;
        Rect rect;
        plat::SurfaceStatus status;
    } cases[] = {
        {0, 0, {0, 0, 20, 10}, plat::kSurfaceOk},
        {12, 22, {0, 0, 20, 10}, plat::kSurfaceOk},     // touches the target's corner
        {13, 0, {0, 0, 20, 10}, plat::kSurfaceBadRect},  // one column past the right edge
        {-1, 0, {0, 0, 5, 5}, plat::kSurfaceBadRect},
        {0, 23, {0, 0, 5, 10}, plat::kSurfaceBadRect},
        {0, 0, {15, 0, 21, 5}, plat::kSurfaceBadRect},   // source rectangle outside the source
        {0, 0, {5, 5, 5, 8}, plat::kSurfaceBadRect},     // empty
    };
    for (const auto& c : cases) {
        // A fresh 32x32 target with 4 bytes of row padding for each case; (12, 22) with the 20x10
        // source ends exactly at 32, while (13, 0) would need column 32.
        Surface dst(32, 32, PixelFormat::rgb565(), 4);
        auto before = pixels(dst);
        EXPECT_EQ(dst.bltFast(c.x, c.y, src, c.rect, 0), c.status) << c.x << "," << c.y;
        // A refused blit must write nothing at all, so the whole target is compared with its state
        // before the call.
        if (c.status != plat::kSurfaceOk) {
            EXPECT_EQ(pixels(dst), before);
            continue;
        }
        for (int y = 0; y < c.rect.height(); ++y)
            for (int x = 0; x < c.rect.width(); ++x)
                ASSERT_EQ(dst.rowPointer(c.y + y)[c.x + x], src.rowPointer(c.rect.top + y)[c.rect.left + x]);
    }
}

TEST(SurfaceTest, KeyedBlitSkipsTheSourceKeyOnly) {
    plat::headless::install();
    // Rows long enough for the wide path and its tail, with key runs of every length.
    Surface src(37, 3, PixelFormat::rgb565());
    pattern(src);
    for (int x = 0; x < 37; ++x)
        if (x % 3 == 0 || (x >= 8 && x < 16)) src.rowPointer(1)[x] = 0xF81F;
    for (int x = 0; x < 37; ++x) src.rowPointer(2)[x] = 0xF81F;
    src.setColourKey(0xF81F);
    Surface dst(40, 3, PixelFormat::rgb565());
    dst.fill(nullptr, 0x1234);
    // The offset of 2 puts source column x at target column x + 2; wherever the source holds the
    // key, the 0x1234 fill must still show.
    ASSERT_EQ(dst.bltFast(2, 0, src, src.bounds(), plat::kBltSrcColourKey), plat::kSurfaceOk);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 37; ++x) {
            std::uint16_t s = src.rowPointer(y)[x];
            EXPECT_EQ(dst.rowPointer(y)[x + 2], s == 0xF81F ? 0x1234 : s);
        }
    // Without the flag, or from a surface without a key, the key colour is copied.
    Surface plain(40, 3, PixelFormat::rgb565());
    // Row 2 of the source is all key, so column 5 shows whether the key was copied.
    plain.bltFast(0, 0, src, src.bounds(), 0);
    EXPECT_EQ(plain.rowPointer(2)[5], 0xF81F);
    src.clearColourKey();
    dst.fill(nullptr, 0);
    dst.bltFast(0, 0, src, src.bounds(), plat::kBltSrcColourKey);
    EXPECT_EQ(dst.rowPointer(2)[5], 0xF81F);
}

TEST(SurfaceTest, OverlappingBlitWithinOneSurfaceReadsTheSourceFirst) {
    plat::headless::install();
    struct Case {
        int x, y;
        Rect rect;
        unsigned flags;
    } cases[] = {
        {3, 2, {0, 0, 20, 12}, 0},                       // down and right
        {0, 0, {4, 3, 24, 15}, 0},                       // up and left
        {5, 0, {0, 0, 20, 1}, plat::kBltSrcColourKey},   // within one row, keyed
        {0, 0, {2, 0, 22, 1}, plat::kBltSrcColourKey},
    };
    for (const auto& c : cases) {
        Surface s(30, 20, PixelFormat::rgb565());
        pattern(s);
        // Column 4 of row 0 lies inside both keyed cases' source rectangles, so each of them has a
        // key pixel to skip.
        s.rowPointer(0)[4] = 0xF81F;
        s.setColourKey(0xF81F);
        Surface copy(30, 20, PixelFormat::rgb565());
        // The expected picture is blitted from this separate copy, which has every source pixel
        // read before any is written; the copy carries the same key so the keyed cases skip the
        // same pixels.
        copy.bltFast(0, 0, s, s.bounds(), 0);
        copy.setColourKey(0xF81F);
        Surface expected(30, 20, PixelFormat::rgb565());
        expected.bltFast(0, 0, s, s.bounds(), 0);
        ASSERT_EQ(expected.bltFast(c.x, c.y, copy, c.rect, c.flags), plat::kSurfaceOk);
        // Source and target are one surface: in the first case the target starts at (3, 2) inside
        // the source, so a top-down, left-to-right copy would read pixels it had already
        // overwritten.
        ASSERT_EQ(s.bltFast(c.x, c.y, s, c.rect, c.flags), plat::kSurfaceOk);
        EXPECT_EQ(pixels(s), pixels(expected)) << c.x << "," << c.y;
    }
}

TEST(SurfaceTest, FillWritesTheRawValueIntoWholeRectanglesOnly) {
    plat::headless::install();
    // A 5-5-5 surface with 2 bytes of padding; the fill value is stored as given, so 0x7C1F is
    // written unchanged.
    Surface s(10, 10, PixelFormat::rgb555(), 2);
    Rect r{2, 3, 5, 4};
    EXPECT_EQ(s.fill(&r, 0x7C1F), plat::kSurfaceOk);
    int count = 0;
    // Rect{2, 3, 5, 4} is three pixels wide and one high, and a new surface reads 0 everywhere, as
    // the last check relies on, so exactly three pixels carry the value.
    for (auto v : pixels(s)) count += v == 0x7C1F;
    EXPECT_EQ(count, 3);
    EXPECT_EQ(s.rowPointer(3)[2], 0x7C1F);
    Rect outside{8, 8, 11, 10};
    // Right 11 passes the width of 10, so the fill is refused and even the in-range pixel (9, 9)
    // stays 0.
    EXPECT_EQ(s.fill(&outside, 1), plat::kSurfaceBadRect);
    EXPECT_EQ(s.rowPointer(9)[9], 0);
}

TEST(SurfaceTest, InjectedLossFailsEverythingUntilRestored) {
    auto& host = plat::headless::install();
    Surface a(8, 8, PixelFormat::rgb565());
    Surface b(8, 8, PixelFormat::rgb565());
    // Loss reaches only surfaces that exist at the time; each lost one fails until its own
    // restore, as b shows at the end.
    host.display.loseSurfaces();
    Surface fresh(8, 8, PixelFormat::rgb565());  // made after the loss: fine
    plat::LockedRect l;
    EXPECT_TRUE(a.isLost());
    EXPECT_FALSE(fresh.isLost());
    EXPECT_EQ(a.lock(nullptr, l), plat::kSurfaceLost);
    // A lost source fails the blit with the lost status even though the target is fine.
    EXPECT_EQ(fresh.bltFast(0, 0, a, a.bounds(), 0), plat::kSurfaceLost);
    EXPECT_EQ(a.fill(nullptr, 0), plat::kSurfaceLost);
    EXPECT_EQ(a.getDC(), nullptr);
    EXPECT_EQ(a.restore(), plat::kSurfaceOk);
    EXPECT_FALSE(a.isLost());
    EXPECT_EQ(a.bltFast(0, 0, fresh, fresh.bounds(), 0), plat::kSurfaceOk);
    EXPECT_TRUE(b.isLost());
}

plat::WindowHandle makeWindow() {
    plat::WindowClass wc;
    wc.name = "T";
    wc.proc = &plat::defWindowProc;
    plat::registerWindowClass(wc);
    // Registers the class again on each call and makes a 640x480 window at (100, 50).
    return plat::createWindow("T", "T", plat::WindowStyle::Overlapped, 100, 50, 640, 480);
}

TEST(DisplayTest, EachSetUpStepCanFail) {
    const char* names[] = {"create", "cooperative", "primary", "clipper", "surface"};
    // Step n is made to fail; the steps stop at the first failure, so exactly n are recorded and
    // the last is the one named for n.
    for (int n = 1; n <= 5; ++n) {
        auto& host = plat::headless::install();
        plat::WindowHandle w = makeWindow();
        host.display.failAtStep = n;
        bool ok = true;
        auto display = plat::Display::create();
        ok = display != nullptr;
        // Each later step runs only while ok is still true.
        if (ok) ok = display->setCooperativeLevel(w, false);
        std::unique_ptr<Surface> primary;
        if (ok) ok = (primary = display->createPrimary(false)) != nullptr;
        if (ok) ok = display->setClipper(*primary, w);
        if (ok) ok = display->createSurface(64, 64) != nullptr;
        EXPECT_FALSE(ok) << n;
        ASSERT_EQ(host.display.steps.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(host.display.steps.back(), names[n - 1]);
    }
}

TEST(DisplayTest, SurfacesTakeTheDisplayFormatAndPaddingAndPrimariesPresent) {
    auto& host = plat::headless::install();
    host.keepFrames = true;
    host.display.format555 = true;
    // Surfaces take the host's pixel format and row padding: 640 * 2 + 10 gives the pitch of 1290.
    host.display.rowPaddingBytes = 10;
    plat::WindowHandle w = makeWindow();
    auto display = plat::Display::create();
    ASSERT_TRUE(display);
    auto back = display->createSurface(640, 480);
    EXPECT_TRUE(back->format().is555());
    EXPECT_EQ(back->pitchBytes(), 1290);

    // Window mode: a blit to the primary at the client area's screen position shows it.
    auto primary = display->createPrimary(false);
    ASSERT_TRUE(display->setClipper(*primary, w));
    back->fill(nullptr, 0x7C00);
    Rect client = plat::clientRectOnScreen(w);
    // The blit lands at the client area's screen position, so the back buffer's fill of 0x7C00,
    // red in 5-5-5, appears at the first and last pixel of one presented frame.
    ASSERT_EQ(primary->bltFast(client.left, client.top, *back, back->bounds(), 0), plat::kSurfaceOk);
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_TRUE(host.frames[0].is555);
    EXPECT_EQ(host.frames[0].pixels[0], 0x7C00);
    EXPECT_EQ(host.frames[0].pixels[640 * 480 - 1], 0x7C00);

    // Full screen: flip shows the back buffer and keeps it.
    EXPECT_FALSE(display->setDisplayMode(800, 600, 16));
    EXPECT_TRUE(display->setDisplayMode(640, 480, 16));
    auto chain = display->createPrimary(true);
    Surface* buffer = display->backBufferOf(*chain);
    ASSERT_NE(buffer, nullptr);
    buffer->fill(nullptr, 0x001F);
    ASSERT_EQ(chain->flip(), plat::kSurfaceOk);
    ASSERT_EQ(host.frames.size(), 2u);
    EXPECT_EQ(host.frames[1].pixels[1000], 0x001F);
    // The flip leaves the back buffer holding what it had.
    EXPECT_EQ(buffer->rowPointer(10)[10], 0x001F);
    host.display.loseSurfaces();
    // The chain is lost like any other surface and flips again only after restore.
    EXPECT_EQ(chain->flip(), plat::kSurfaceLost);
    chain->restore();
    EXPECT_EQ(chain->flip(), plat::kSurfaceOk);
}

TEST(DisplayTest, WindowPrimaryReportsTheDesktopDepth) {
    auto& host = plat::headless::install();
    // The window-mode primary takes the desktop depth at the time it is made, so the second one
    // reads 16.
    host.desktopBpp = 32;
    auto display = plat::Display::create();
    EXPECT_EQ(display->createPrimary(false)->format().bitCount, 32);
    host.desktopBpp = 16;
    EXPECT_EQ(display->createPrimary(false)->format().bitCount, 16);
}

}  // namespace
