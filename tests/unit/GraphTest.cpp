// The renderer: set-up in both modes with every failure, the pixel formats, the middle-layer
// clear, the picture caches over packages, the keyed and clipped blits, the effects, text.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Graph.h"
#include "Log.h"
#include "PackageWriter.h"
#include "ClaimingPackage.h"
#include "RenderFixtures.h"
#include "TestSupport.h"
#include "plat/gbk.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Each test gets a fresh temporary folder, a headless host and a shown window. The tests write
// packages there under the bare names the renderer is given, such as "role.qpk", and read its log
// there, so they rely on the renderer resolving those names in this folder.
struct Fixture {
    testsupport::TempDir dir;
    // Members initialise in declaration order, so the folder exists and the headless host is
    // installed before the constructor body creates the window through it.
    plat::headless::Host& host = plat::headless::install();
    plat::WindowHandle window = nullptr;

    // The window is 640x480, the size the renderer's back buffer has in the surface table below.
    // The window-mode present test takes its client area on screen as the blit target.
    Fixture() {
        plat::WindowClass wc;
        wc.name = "VoZEDI";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        window = plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 0, 0, 640, 480);
        plat::showWindow(window, true);
    }
    // The whole log file as the renderer wrote it into the test folder.
    std::string log() const { return testsupport::readFile(dir.file(CLog::kFileName)); }
    // Counts whole log entries whose text is exactly the given one: the needle carries the
    // "----->" prefix and the CR LF ending. An entry such as "it's 565 now" would not count for
    // "it's 565".
    int logLines(const std::string& text) const {
        std::string all = log(), needle = "----->" + text + "\r\n";
        int n = 0;
        for (std::size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
        return n;
    }
};

// Replaces the file each time, so a test can change a package on disk while the renderer still has
// it open.
void writePackage(const std::string& file, const Entries& entries) {
    testsupport::writeFile(file, tools::packageBytes(tools::treeFromEntries(entries)));
}

// Goes through rowPointer, so rows padded past 640 pixels, as on the 5-5-5 display below, still
// read the right pixel. No bounds are checked.
std::uint16_t at(plat::Surface* s, int x, int y) { return s->rowPointer(y)[x]; }

TEST(GraphInitTest, WindowModeBuildsTheSurfaceTable) {
    Fixture f;
    CGraph graph;
    // Before any load, the current package is -1 and the pixel mask is 0 until set-up picks a
    // format.
    EXPECT_EQ(graph.m_nCurPackage, -1);
    EXPECT_EQ(graph.GetPixelMask(), 0u);
    ASSERT_TRUE(graph.InitDDraw(1));
    // One row per surface index, in index order, so the table must hold SURFACE_COUNT rows.
    const struct {
        int width, height;
        bool keyed;
    } table[] = {{640, 480, false},   {640, 480, false},  {3200, 1600, false}, {3200, 1600, true},
                 {3200, 1600, true},  {640, 640, true},   {2048, 1600, true},  {640, 480, true}};
    for (int i = 0; i < SURFACE_COUNT; ++i) {
        ASSERT_NE(graph.m_pSurface[i], nullptr) << i;
        EXPECT_EQ(graph.m_pSurface[i]->width(), table[i].width) << i;
        EXPECT_EQ(graph.m_pSurface[i]->height(), table[i].height) << i;
        EXPECT_EQ(graph.m_pSurface[i]->hasColourKey(), table[i].keyed) << i;
        if (table[i].keyed) {
            // 0xF81F is magenta in 5-6-5: red field 31, green 0, blue 31.
            EXPECT_EQ(graph.m_pSurface[i]->colourKey(), 0xF81F) << i;
        }
    }
    EXPECT_EQ(graph.GetPixelMask(), PIXEL_MASK_565);
    // Exactly one entry, so the format is logged once per set-up.
    EXPECT_EQ(f.logLines("it's 565"), 1);
    EXPECT_EQ(f.logLines("Init DDraw succeed!"), 1);
    EXPECT_NE(graph.m_hFont, nullptr);
    // The key lookup put pixel (0,0) back.
    EXPECT_EQ(at(graph.m_pSurface[SURFACE_TILE], 0, 0), 0);

    // Window mode presents by a blit of the back buffer to the primary at the client area.
    f.host.keepFrames = true;
    // 0x07E0 is full green in 5-6-5. keepFrames makes the host record what reaches the primary
    // surface.
    graph.m_pSurface[SURFACE_BACK]->fill(nullptr, 0x07E0);
    plat::Rect client = plat::clientRectOnScreen(f.window);
    // Presenting in window mode means copying the whole back buffer onto the primary at the client
    // area's screen position. That copy is what the host records as a frame.
    graph.m_pSurface[SURFACE_PRIMARY]->bltFast(client.left, client.top, *graph.m_pSurface[SURFACE_BACK],
                                               plat::Rect{0, 0, 640, 480}, 0);
    ASSERT_EQ(f.host.frames.size(), 1u);
    // Index 320 * 640 + 5 is row 320, column 5 of the 640-wide frame.
    EXPECT_EQ(f.host.frames[0].pixels[320 * 640 + 5], 0x07E0);
}

TEST(GraphInitTest, FiveFiveFiveBackBufferGivesItsMaskLogLineAndKey) {
    Fixture f;
    // A 5-5-5 display with 8 extra bytes per row, so row pointers must be used rather than width *
    // y.
    f.host.display.format555 = true;
    f.host.display.rowPaddingBytes = 8;
    CGraph graph;
    ASSERT_TRUE(graph.InitDDraw(0));
    EXPECT_EQ(graph.GetPixelMask(), PIXEL_MASK_555);
    EXPECT_EQ(f.logLines("it's 555"), 1);
    // Magenta in 5-5-5 is 0x7C1F: red 31 in bits 10-14, blue 31 in bits 0-4.
    EXPECT_EQ(graph.m_pSurface[SURFACE_MIDDLE]->colourKey(), 0x7C1F);
    EXPECT_EQ(graph.m_pSurface[SURFACE_TOP]->colourKey(), 0x7C1F);
    graph.ClearMiddleLayer(100, 100);
    EXPECT_EQ(at(graph.m_pSurface[SURFACE_MIDDLE], 100, 100), 0x7C1F);
    // ColorMatch turns an RGB colour into the pixel value of the given surface's format.
    EXPECT_EQ(ColorMatch(graph.m_pSurface[SURFACE_TEMP], plat::rgb(255, 0, 255)), 0x7C1Fu);
}

TEST(GraphInitTest, ThirtyTwoBitDesktopShowsTheBoxInWindowMode) {
    Fixture f;
    f.host.desktopBpp = 32;
    CGraph graph;
    // A 32-bit desktop makes window-mode set-up fail before any surface exists. It shows one owned
    // message box with the error icon and a text naming 16-bit colour, and it writes no "failed"
    // log line.
    EXPECT_FALSE(graph.InitDDraw(1));
    ASSERT_EQ(f.host.boxes.size(), 1u);
    EXPECT_TRUE(f.host.boxes[0].owned);
    EXPECT_EQ(f.host.boxes[0].caption, "\xB4\xED\xCE\xF3");
    EXPECT_EQ(f.host.boxes[0].type, plat::MB_ICONERROR);
    EXPECT_EQ(plat::gbkToUtf8(f.host.boxes[0].text).substr(0, 6), "\xE8\xAD\xA6\xE5\x91\x8A");  // starts with the warning
    EXPECT_NE(f.host.boxes[0].text.find("16"), std::string::npos);
    EXPECT_EQ(f.log().find("failed"), std::string::npos);
    EXPECT_EQ(graph.m_pSurface[SURFACE_BACK], nullptr);
    // Full screen does not look at the desktop.
    CGraph full;
    EXPECT_TRUE(full.InitDDraw(0));
}

// failAtStep makes the headless display fail its n-th set-up call. Mode 1 is window mode and 0 is
// full screen. Full screen has the extra display-mode step at 3, so its later steps sit one number
// higher. A null line means that failure writes no "failed" text at all.
TEST(GraphInitTest, EverySetUpStepFailureHasItsLogLine) {
    struct Case {
        int mode;
        int step;
        const char* line;  // null: no log line
    } cases[] = {
        {1, 1, "Create DirectDraw...  failed!"},   {1, 2, "Set Cooperative Level...  failed!"},
        {1, 3, "Create Primary Surface...  failed!"}, {1, 4, "Create Buffer Surface...  failed!"},
        {1, 5, nullptr},                               {1, 6, "Create Layer Surface...  failed!"},
        {1, 8, "Create Layer Surface...  failed!"},    {1, 9, "Create Tile Surface...  failed!"},
        {1, 10, "Create Object Surface...  failed!"},  {1, 11, "Create Temp Surface...  failed!"},
        {0, 1, "Create DirectDraw...  failed!"},   {0, 2, "Set Cooperative Level...  failed!"},
        {0, 3, "Set Display Mode...  failed!"},        {0, 4, "Create Primary Surface...  failed!"},
        {0, 5, "Create Buffer Surface...  failed!"},   {0, 6, "Create Layer Surface...  failed!"},
        {0, 11, "Create Temp Surface...  failed!"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.host.display.failAtStep = c.step;
        {
            CGraph graph;
            EXPECT_FALSE(graph.InitDDraw(c.mode)) << c.mode << "/" << c.step;
        }
        std::string log = f.log();
        if (c.line) {
            EXPECT_EQ(f.logLines(c.line), 1) << c.mode << "/" << c.step << "\n" << log;
        } else {
            EXPECT_EQ(log.find("failed"), std::string::npos) << log;
        }
        // No failure case may also claim success.
        EXPECT_EQ(log.find("succeed"), std::string::npos);
    }
}

TEST(GraphInitTest, LostSurfacesAreRestoredInPlace) {
    Fixture f;
    CGraph graph;
    ASSERT_TRUE(graph.InitDDraw(0));
    plat::Surface* before = graph.m_pSurface[SURFACE_GROUND];
    // Marks every surface lost, so the next flip reports kSurfaceLost.
    f.host.display.loseSurfaces();
    EXPECT_EQ(graph.m_pSurface[SURFACE_PRIMARY]->flip(), plat::kSurfaceLost);
    EXPECT_EQ(graph.RestoreSurfaces(), plat::kSurfaceOk);
    EXPECT_EQ(graph.m_pSurface[SURFACE_PRIMARY]->flip(), plat::kSurfaceOk);
    // The restore keeps the same surface objects, so pointers held elsewhere stay valid.
    EXPECT_EQ(graph.m_pSurface[SURFACE_GROUND], before);
    for (plat::Surface* s : graph.m_pSurface) EXPECT_FALSE(s->isLost());
    // Release nulls every slot, which makes a second release find nothing to free.
    graph.ReleaseSurfaces();
    for (plat::Surface* s : graph.m_pSurface) EXPECT_EQ(s, nullptr);
    graph.ReleaseSurfaces();  // again: nothing happens
}

// The cleared area is the 640x480 view at (x, y) widened by 10 pixels on each side and clamped to
// the 3200x1600 middle layer. For (1000, 500): 990..1650 by 490..990. For (2560, 1120): the right
// edge 3210 and the bottom 1610 clamp to 3200 and 1600. For (0, 0): the left and top clamp to 0.
TEST(GraphTest, ClearMiddleLayerCoversTheViewAndAMargin) {
    Fixture f;
    CGraph graph;
    ASSERT_TRUE(graph.InitDDraw(1));
    plat::Surface* mid = graph.m_pSurface[SURFACE_MIDDLE];
    struct Case {
        int x, y;
        plat::Rect cleared;
    } cases[] = {{0, 0, {0, 0, 650, 490}}, {2560, 1120, {2550, 1110, 3200, 1600}}, {1000, 500, {990, 490, 1650, 990}}};
    for (const auto& c : cases) {
        mid->fill(nullptr, 0);
        graph.ClearMiddleLayer(c.x, c.y);
        const plat::Rect& r = c.cleared;
        // Both inner corners hold the key. Right and bottom are exclusive, hence the -1.
        EXPECT_EQ(at(mid, r.left, r.top), 0xF81F);
        EXPECT_EQ(at(mid, r.right - 1, r.bottom - 1), 0xF81F);
        // One pixel outside each edge keeps its zero, unless that edge is the layer's own.
        if (r.left > 0) {
            EXPECT_EQ(at(mid, r.left - 1, r.top), 0);
        }
        if (r.top > 0) {
            EXPECT_EQ(at(mid, r.left, r.top - 1), 0);
        }
        if (r.right < 3200) {
            EXPECT_EQ(at(mid, r.right, r.top), 0);
        }
        if (r.bottom < 1600) {
            EXPECT_EQ(at(mid, r.left, r.bottom), 0);
        }
    }
}

// One pixel through an effect, as r, g, b fields of 5-6-5.
struct Fields {
    // Red and blue run 0..31 and green 0..63. pack does not mask, so each field must stay in its
    // range.
    unsigned r, g, b;
    // Defaulted equality and the PrintTo below let EXPECT_EQ compare and print whole pixels as
    // r,g,b.
    friend bool operator==(const Fields&, const Fields&) = default;
};
std::uint16_t pack(Fields f) { return static_cast<std::uint16_t>((f.r << 11) | (f.g << 5) | f.b); }
Fields unpack(std::uint16_t p) { return Fields{static_cast<unsigned>(p >> 11), static_cast<unsigned>((p >> 5) & 63), static_cast<unsigned>(p & 31)}; }
void PrintTo(const Fields& f, std::ostream* os) { *os << f.r << "," << f.g << "," << f.b; }

// Worked cases. Grey on {31,0,0}: (31*3 + 0 + 0) / 10 = 9, with green written as twice that.
// Darken 31 on white leaves green 63 - 62 = 1, and level 40 gives the same, so levels over 31 act
// as 31. Brighten {30,60,20} adds 7/14/7, clamped to 31/63/27. Blend with white on {1,1,1}:
// (1+31)>>1 = 16 and (1+63)>>1 = 32.
TEST(GraphTest, EffectsChangePixelsByTheirFormulas) {
    Fixture f;
    CGraph graph;
    ASSERT_TRUE(graph.InitDDraw(1));
    enum Effect { Grey, Darken31, Darken40, Brighten, BlendWhite, BlendBlack };
    struct Case {
        Effect effect;
        Fields in, out;
    } cases[] = {
        {Grey, {31, 0, 0}, {9, 18, 9}},          {Grey, {31, 63, 31}, {31, 62, 31}},
        {Darken31, {31, 63, 31}, {0, 1, 0}},     {Darken40, {31, 63, 31}, {0, 1, 0}},
        {Darken31, {5, 10, 40 - 31}, {0, 0, 0}}, {Brighten, {30, 60, 20}, {31, 63, 27}},
        {BlendWhite, {0, 0, 0}, {15, 31, 15}},   {BlendBlack, {31, 63, 31}, {15, 31, 15}},
        {BlendWhite, {31, 63, 31}, {31, 63, 31}}, {BlendWhite, {1, 1, 1}, {16, 32, 16}},
    };
    plat::Surface* back = graph.m_pSurface[SURFACE_BACK];
    for (const auto& c : cases) {
        // The background 0x1234 lets the checks below see that nothing outside the rectangle
        // changed.
        back->fill(nullptr, 0x1234);
        // Left and top inclusive, right and bottom exclusive: columns 10..14, rows 20..21.
        plat::Rect r{10, 20, 15, 22};
        back->fill(&r, pack(c.in));
        // The non-blend effects leave the key pixel as it is. The blends change it like any other
        // pixel.
        back->rowPointer(21)[14] = 0xF81F;  // the key
        switch (c.effect) {
        case Grey: graph.GrayRect(SURFACE_BACK, 10, 20, 15, 22); break;
        case Darken31: graph.DarkenRect(SURFACE_BACK, 10, 20, 15, 22, 31); break;
        case Darken40: graph.DarkenRect(SURFACE_BACK, 10, 20, 15, 22, 40); break;
        case Brighten: graph.BrightenRect(SURFACE_BACK, 10, 20, 15, 22); break;
        case BlendWhite: graph.BlendRect(SURFACE_BACK, 10, 20, 15, 22, 0); break;
        case BlendBlack: graph.BlendRect(SURFACE_BACK, 10, 20, 15, 22, 1); break;
        }
        EXPECT_EQ(unpack(at(back, 10, 20)), c.out) << c.effect;
        EXPECT_EQ(unpack(at(back, 13, 21)), c.out) << c.effect;
        const bool blend = c.effect == BlendWhite || c.effect == BlendBlack;
        if (blend)
            EXPECT_NE(at(back, 14, 21), 0xF81F) << c.effect;
        else
            EXPECT_EQ(at(back, 14, 21), 0xF81F) << c.effect;
        EXPECT_EQ(at(back, 9, 20), 0x1234);
        EXPECT_EQ(at(back, 15, 21), 0x1234);
        EXPECT_EQ(at(back, 10, 22), 0x1234);
    }
    // The scratch corners hold the last copies; empty or inverted rectangles change nothing.
    EXPECT_EQ(unpack(at(graph.m_pSurface[SURFACE_OBJECT], 0, 0)), (Fields{31, 63, 27}));
    back->fill(nullptr, 0x1234);
    // A zero-wide rectangle, one with right < left and one with bottom < top. The check samples
    // every seventh pixel of the back buffer.
    graph.DarkenRect(SURFACE_BACK, 10, 10, 10, 20, 5);
    graph.GrayRect(SURFACE_BACK, 10, 10, 5, 20);
    graph.BlendRect(SURFACE_BACK, 10, 20, 20, 10, 1);
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 7) ASSERT_EQ(at(back, x, y), 0x1234);
}

// Writes every 16-bit value once into a 256x256 block of the ground surface at (300, 100), with
// value y * 256 + x. Each effect is then compared with its formula on all 65536 pixels.
TEST(GraphTest, EffectsMatchTheirFormulasForEveryPixelValue) {
    Fixture f;
    CGraph graph;
    ASSERT_TRUE(graph.InitDDraw(1));
    plat::Surface* ground = graph.m_pSurface[SURFACE_GROUND];
    auto fillAll = [&] {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) ground->rowPointer(100 + y)[300 + x] = static_cast<std::uint16_t>(y * 256 + x);
    };
    auto check = [&](const char* what, auto reference) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const std::uint16_t p = static_cast<std::uint16_t>(y * 256 + x);
                // The key 0xF81F is expected unchanged by every effect checked here; the blends
                // are checked separately without that exception.
                ASSERT_EQ(ground->rowPointer(100 + y)[300 + x], p == 0xF81F ? p : reference(p)) << what << " " << p;
            }
    };
    fillAll();
    graph.GrayRect(SURFACE_GROUND, 300, 100, 556, 356);
    check("grey", [](std::uint16_t p) {
        // Green is halved before taking weight 6, so odd greens lose their low bit. The sum of
        // weights is 10. The grey level is clamped to 31 and its green written as 2v.
        unsigned v = ((p >> 11) * 3 + ((p >> 5) & 63) / 2 * 6 + (p & 31)) / 10;
        v = v > 31 ? 31 : v;
        return static_cast<std::uint16_t>((v << 11) | (2 * v << 5) | v);
    });
    for (int level : {0, 1, 13, 31}) {
        fillAll();
        graph.DarkenRect(SURFACE_GROUND, 300, 100, 556, 356, level);
        check("darken", [level](std::uint16_t p) {
            // Green drops by twice the level to match its extra bit. Each field stops at zero.
            int r = std::max((p >> 11) - level, 0), g = std::max(((p >> 5) & 63) - 2 * level, 0), b = std::max((p & 31) - level, 0);
            return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
        });
    }
    fillAll();
    graph.BrightenRect(SURFACE_GROUND, 300, 100, 556, 356);
    check("brighten", [](std::uint16_t p) {
        int r = std::min((p >> 11) + 7, 31), g = std::min(((p >> 5) & 63) + 14, 63), b = std::min((p & 31) + 7, 31);
        return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
    });
    for (int toBlack : {0, 1}) {
        fillAll();
        graph.BlendRect(SURFACE_GROUND, 300, 100, 556, 356, toBlack);
        // Blends average with white (31, 63, 31) or black by a right shift, rounding down. No
        // value is treated as a key here.
        const int kr = toBlack ? 0 : 31, kg = toBlack ? 0 : 63;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int p = y * 256 + x;
                const int r = ((p >> 11) + kr) >> 1, g = (((p >> 5) & 63) + kg) >> 1, b = ((p & 31) + kr) >> 1;
                ASSERT_EQ(ground->rowPointer(100 + y)[300 + x], (r << 11) | (g << 5) | b) << "blend " << p;
            }
    }
}

TEST(GraphTest, EffectsTreatPixelsAsFiveSixFiveOnAFiveFiveFiveDisplay) {
    Fixture f;
    f.host.display.format555 = true;
    CGraph graph;
    ASSERT_TRUE(graph.InitDDraw(1));
    plat::Surface* back = graph.m_pSurface[SURFACE_BACK];
    // The effects keep decoding 5-6-5 on a 5-5-5 display. 0x7C1F read as 5-6-5 is {15, 32, 31},
    // and halved towards black it becomes {7, 16, 15} = 0x3A0F. That equals shifting right and
    // masking off each field's carried-in top bit with 0x7BEF.
    back->fill(nullptr, 0x7C1F);  // the 5-5-5 key is no key to the effects
    graph.BlendRect(SURFACE_BACK, 0, 0, 4, 4, 1);
    EXPECT_EQ(at(back, 0, 0), (0x7C1F >> 1) & 0x7BEF);
    back->fill(nullptr, 0xF81F);
    graph.DarkenRect(SURFACE_BACK, 0, 0, 4, 4, 10);
    // 0xF81F stays the effects' key even on 5-5-5.
    EXPECT_EQ(at(back, 1, 1), 0xF81F);
}

TEST(GraphTest, BltClippedCutsTheSourceAtEveryEdge) {
    Fixture f;
    CGraph graph;
    ASSERT_TRUE(graph.InitDDraw(1));
    plat::Surface* src = graph.m_pSurface[SURFACE_GROUND];
    // Each source pixel holds its column number plus one, so a destination pixel tells which
    // column arrived. Column 0 shows as 1, unlike the zero fill.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 800; ++x) src->rowPointer(y)[x] = static_cast<std::uint16_t>(x + 1);
    struct Case {
        int x, y, width, height;
        int firstColumn, lastColumn, destLeft;  // source columns that arrive, and where
        int rows;
    } cases[] = {
        {-20, 0, 100, 50, 20, 99, 0, 50},
        {600, 0, 100, 50, 0, 39, 600, 50},
        {-30, 0, 700, 50, 30, 669, 0, 50},
        {10, -15, 100, 50, 0, 99, 10, 35},
        {10, 450, 100, 50, 0, 99, 10, 30},
    };
    plat::Surface* back = graph.m_pSurface[SURFACE_BACK];
    for (const auto& c : cases) {
        back->fill(nullptr, 0);
        EXPECT_TRUE(graph.BltClipped(SURFACE_BACK, 640, 480, SURFACE_GROUND, 0, c.x, c.y, 0, 0, c.width, c.height));
        const int destTop = c.y < 0 ? 0 : c.y;
        const int count = c.lastColumn - c.firstColumn + 1;
        EXPECT_EQ(at(back, c.destLeft, destTop), c.firstColumn + 1) << c.x << "," << c.y;
        EXPECT_EQ(at(back, c.destLeft + count - 1, destTop + c.rows - 1), c.lastColumn + 1) << c.x << "," << c.y;
        // One pixel past the last arriving column and row must still be zero, unless it lies off
        // the buffer.
        if (c.destLeft + count < 640) {
            EXPECT_EQ(at(back, c.destLeft + count, destTop), 0);
        }
        if (destTop + c.rows < 480) {
            EXPECT_EQ(at(back, c.destLeft, destTop + c.rows), 0);
        }
    }
}

// Adds a set-up graph whose role and UI slots name packages written below. The face slot names a
// file that is never written.
struct PackageFixture : Fixture {
    CGraph graph;
    PackageFixture() {
        EXPECT_TRUE(graph.InitDDraw(1));
        std::strcpy(graph.m_szPackage[PACKAGE_ROLE], "role.qpk");
        std::strcpy(graph.m_szPackage[PACKAGE_UI], "ui.qpk");
        std::strcpy(graph.m_szPackage[PACKAGE_FACE], "missing.qpk");
        // A red 4x3 picture with a magenta corner, and a blue one.
        redBmp = pictureBmp(4, 3, [](int x, int y) { return x == 0 && y == 0 ? plat::rgb(255, 0, 255) : plat::rgb(255, 0, 0); });
        writePackage(dir.file("role.qpk"), {{"hero\\a.bmp", redBmp}, {"b.bmp", pictureBmp(2, 2, [](int, int) { return plat::rgb(0, 0, 255); })}});
        writePackage(dir.file("ui.qpk"), {{"a.bmp", pictureBmp(1, 1, [](int, int) { return plat::rgb(0, 255, 0); })}});
    }
    // Kept so tests can compare cached bytes with the entry and reuse the picture in other
    // packages.
    std::string redBmp;
};

TEST(GraphCacheTest, OneReadForTwoLoadsAndACopyPerCache) {
    PackageFixture f;
    CGraph& g = f.graph;
    EXPECT_TRUE(g.LoadBitmap(PACKAGE_ROLE, "hero\\a.bmp", 0));
    // The package is gone: a second load reads nothing and says so, the picture still draws.
    std::rename(f.dir.file("role.qpk").c_str(), f.dir.file("away.qpk").c_str());
    EXPECT_FALSE(g.LoadBitmap(PACKAGE_ROLE, "hero\\a.bmp", 0));
    // The cache key is the package slot's index followed by the name. Here the role slot is 0; the
    // UI slot's keys below start with 1.
    EXPECT_EQ(g.m_mapCache0.count("0hero\\a.bmp"), 1u);
    // The cache holds the entry's file bytes as they were in the package.
    EXPECT_EQ(g.m_mapCache0.at("0hero\\a.bmp").bytes, std::vector<unsigned char>(f.redBmp.begin(), f.redBmp.end()));
    EXPECT_TRUE(g.DrawBitmapOnSurface(PACKAGE_ROLE, "hero\\a.bmp", SURFACE_BACK, 10, 10, 0));
    EXPECT_EQ(at(g.m_pSurface[SURFACE_BACK], 11, 11), 0xF800);
    EXPECT_EQ(at(g.m_pSurface[SURFACE_BACK], 10, 10), 0xF81F);  // no key when drawn through GDI
    // Cache 1 does not hold the picture and the package is gone, so this draw has nothing to use.
    // Cache 0's copy is not consulted.
    EXPECT_FALSE(g.DrawBitmap(PACKAGE_ROLE, "hero\\a.bmp", g.m_pSurface[SURFACE_BACK], 0, 0, 1));
    // None of these failures shows a message box.
    EXPECT_TRUE(f.host.boxes.empty());

    // The same name in the other cache is a second copy; emptying cache 0 keeps it.
    std::rename(f.dir.file("away.qpk").c_str(), f.dir.file("role.qpk").c_str());
    EXPECT_TRUE(g.LoadBitmap(PACKAGE_ROLE, "hero\\a.bmp", 1));
    EXPECT_TRUE(g.ClearBitmapCache(0));
    EXPECT_TRUE(g.m_mapCache0.empty());
    EXPECT_FALSE(g.DrawBitmap(PACKAGE_ROLE, "hero\\a.bmp", g.m_pSurface[SURFACE_BACK], 0, 0, 0));
    EXPECT_TRUE(g.DrawBitmap(PACKAGE_ROLE, "hero\\a.bmp", g.m_pSurface[SURFACE_BACK], 0, 0, 1));
    // The package index is part of the key.
    EXPECT_TRUE(g.LoadBitmap(PACKAGE_UI, "a.bmp", 0));
    EXPECT_EQ(g.m_mapCache0.count("1a.bmp"), 1u);
}

TEST(GraphCacheTest, TheReaderSwitchesOncePerPackageChange) {
    PackageFixture f;
    CGraph& g = f.graph;
    EXPECT_TRUE(g.LoadBitmap(PACKAGE_ROLE, "b.bmp", 0));
    EXPECT_EQ(g.m_nCurPackage, PACKAGE_ROLE);
    // A new picture in the package on disk is not seen while the reader stays on it...
    writePackage(f.dir.file("role.qpk"), {{"c.bmp", f.redBmp}, {"d.bmp", f.redBmp}});
    EXPECT_FALSE(g.LoadBitmap(PACKAGE_ROLE, "c.bmp", 0));
    // The failure is logged as one entry.
    EXPECT_EQ(f.logLines("can not find (bmp:)c.bmp in (epk:)role.qpk"), 1);
    EXPECT_EQ(f.host.allTraces().find("can not find (bmp:)c.bmp in (epk:)role.qpk\n") != std::string::npos, true);
    // ...nor after a switch to another package, since it is known to be missing: asking for
    // it again opens no package...
    EXPECT_TRUE(g.LoadBitmap(PACKAGE_UI, "a.bmp", 0));
    EXPECT_EQ(g.m_nCurPackage, PACKAGE_UI);
    // A name known to be missing answers at once, so the current package stays UI.
    EXPECT_FALSE(g.LoadBitmap(PACKAGE_ROLE, "c.bmp", 0));
    EXPECT_EQ(g.m_nCurPackage, PACKAGE_UI);
    // ...until the reader opens its package again for another picture: each switch reopens
    // the reader, which then reads the package as it is now.
    EXPECT_TRUE(g.LoadBitmap(PACKAGE_ROLE, "d.bmp", 0));
    EXPECT_EQ(g.m_nCurPackage, PACKAGE_ROLE);
    EXPECT_TRUE(g.LoadBitmap(PACKAGE_ROLE, "c.bmp", 0));
    // The successful load writes no further "can not find" entry.
    EXPECT_EQ(f.logLines("can not find (bmp:)c.bmp in (epk:)role.qpk"), 1);
}

TEST(GraphCacheTest, APictureThatCannotBeHadIsLoggedWithWhyOnceAScene) {
    PackageFixture f;
    CGraph& g = f.graph;
    // A 2x2 8-bit BMP made with a compressed pixel format, which the renderer refuses.
    const std::string rle = makeBmp(2, 2, 8, {bytes({1, 1}), bytes({1, 1})}, {0, plat::rgb(255, 255, 255)}, 1);
    writePackage(f.dir.file("ui.qpk"), {{"empty.bmp", ""},
                                        {"rle.bmp", rle},
                                        {"cut.bmp", f.redBmp.substr(0, f.redBmp.size() - 3)},
                                        {"text.bmp", "not a picture"},
                                        {"big.bmp", "BM" + std::string(CGraph::kMaxPictureBytes - 1, '\0')}});
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"missing.bmp", "can not find (bmp:)missing.bmp in (epk:)ui.qpk"},
        {"empty.bmp", "can not use (bmp:)empty.bmp in (epk:)ui.qpk: its entry is empty"},
        {"big.bmp", "can not use (bmp:)big.bmp in (epk:)ui.qpk: its entry holds 67108865 bytes, more than the 67108864 "
                    "a picture may take"},
        {"rle.bmp", "can not use (bmp:)rle.bmp in (epk:)ui.qpk: not a BMP it can draw: its pixels are compressed "
                    "(run-length, JPEG or PNG)"},
        {"cut.bmp", "can not use (bmp:)cut.bmp in (epk:)ui.qpk: not a BMP it can draw: its rows run past its end"},
        {"text.bmp", "can not use (bmp:)text.bmp in (epk:)ui.qpk: not a BMP it can draw: shorter than the headers of a "
                     "BMP file"},
    };
    plat::Surface* back = g.m_pSurface[SURFACE_BACK];
    // ClearBitmapCache(0) below starts a new scene. Each reason is logged and traced once per
    // scene, so the expected counts equal the scene number.
    for (int scene = 1; scene <= 2; ++scene) {
        for (const auto& c : cases) {
            // Every way to ask for it: nothing loads, nothing is drawn, nothing is cached...
            int w = 0, h = 0;
            for (int flag : {0, 1}) {
                EXPECT_FALSE(g.LoadBitmap(PACKAGE_UI, c.name, flag)) << c.name;
                EXPECT_FALSE(g.DrawBitmapOnSurface(PACKAGE_UI, c.name, SURFACE_BACK, 0, 0, flag)) << c.name;
                EXPECT_FALSE(g.LoadAndDrawBitmap(PACKAGE_UI, c.name, back, 0, 0, flag)) << c.name;
            }
            EXPECT_FALSE(g.GetBitmapSize(PACKAGE_UI, c.name, w, h)) << c.name;
            EXPECT_EQ(g.BltBitmap(PACKAGE_UI, c.name, SURFACE_BACK, 0, 0), 0) << c.name;
            // Neither cache keeps anything under the UI key for a picture that failed.
            EXPECT_EQ(g.m_mapCache0.count(std::string("1") + c.name) + g.m_mapCache1.count(std::string("1") + c.name), 0u);
            // ...and it is logged and traced, naming it and why, once in each scene.
            EXPECT_EQ(f.logLines(c.line), scene) << c.name;
            std::size_t traced = 0;
            // Traces are matched whole, newline included.
            for (const std::string& t : f.host.traces) traced += t == c.line + "\n";
            EXPECT_EQ(traced, std::size_t(scene)) << c.name;
            // Known not to be had, it opens no package when it is asked for again (the reader
            // moved to the role package by a picture never asked for).
            EXPECT_FALSE(g.LoadBitmap(PACKAGE_ROLE, (std::string("none-") + c.name).c_str(), 0));
            EXPECT_EQ(g.m_nCurPackage, PACKAGE_ROLE);
            EXPECT_FALSE(g.LoadBitmap(PACKAGE_UI, c.name, 0)) << c.name;
            EXPECT_EQ(g.m_nCurPackage, PACKAGE_ROLE) << c.name;
        }
        g.ClearBitmapCache(0);  // the next scene
    }
}

TEST(GraphCacheTest, TheCachesHoldAtMostTheirBoundLettingTheLeastRecentlyDrawnGo) {
    PackageFixture f;
    CGraph& g = f.graph;
    // Seventeen pictures of 16 MB each (a 2364 x 2364 BMP): sixteen fit the bound, the
    // seventeenth passes it.
    const std::size_t picture = makeBmp(2364, 2364, 24, {}).size() + 2364 * ((2364 * 3 + 3) & ~std::size_t{3});
    ASSERT_LE(16 * picture, CGraph::kMaxCachedBytes);
    ASSERT_GT(17 * picture, CGraph::kMaxCachedBytes);
    {
        Entries entries;
        for (int i = 0; i < 17; ++i) {
            std::string bmp = makeBmp(2364, 2364, 24, {});
            // Padded to the full size with the byte i, so every entry's contents differ.
            bmp.resize(picture, static_cast<char>(i));
            entries.emplace_back("p" + std::to_string(i) + ".bmp", std::move(bmp));
        }
        writePackage(f.dir.file("role.qpk"), entries);
    }
    auto name = [](int i) { return "p" + std::to_string(i) + ".bmp"; };
    auto cached = [&](int i) {
        return g.m_mapCache0.count("0" + name(i)) + g.m_mapCache1.count("0" + name(i));
    };
    // Half into the kept cache, half into the scene's; the first drawn again last of all.
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(g.LoadBitmap(PACKAGE_ROLE, name(i).c_str(), i % 2)) << i;
    EXPECT_TRUE(g.DrawBitmap(PACKAGE_ROLE, name(0).c_str(), nullptr, 0, 0, 0));
    // CachedBytes sums both caches.
    EXPECT_EQ(g.CachedBytes(), 16 * picture);
    const std::string bound = "the picture caches hold " + std::to_string(17 * picture) + " bytes, more than their " +
                              std::to_string(CGraph::kMaxCachedBytes) +
                              ": the pictures drawn longest ago are let go and read again when drawn (first 0p1.bmp)";
    EXPECT_EQ(f.logLines(bound), 0);
    // The seventeenth lets the picture drawn longest ago go: p1, of the kept cache.
    ASSERT_TRUE(g.LoadBitmap(PACKAGE_ROLE, name(16).c_str(), 0));
    EXPECT_EQ(g.CachedBytes(), 16 * picture);
    EXPECT_EQ(cached(1), 0u);
    for (int i : {0, 2, 16}) EXPECT_EQ(cached(i), 1u) << i;
    // Passing the bound logs one entry naming the first picture let go.
    EXPECT_EQ(f.logLines(bound), 1);
    // Drawn again it is read again, and the next oldest goes, without a second line.
    EXPECT_TRUE(g.DrawBitmapOnSurface(PACKAGE_ROLE, name(1).c_str(), SURFACE_BACK, 0, 0, 1));
    EXPECT_EQ(cached(1), 1u);
    EXPECT_EQ(cached(2), 0u);
    EXPECT_LE(g.CachedBytes(), CGraph::kMaxCachedBytes);
    // The first and last positions of the text coincide only when it was logged once.
    EXPECT_EQ(f.log().find("the picture caches hold") == f.log().rfind("the picture caches hold"), true);
    // Emptying a cache gives its bytes back.
    g.ClearBitmapCache(0);
    EXPECT_TRUE(g.m_mapCache0.empty());
    // Only cache 1's pictures remain, each the same size.
    EXPECT_EQ(g.CachedBytes(), g.m_mapCache1.size() * picture);
    g.ClearBitmapCache(1);
    EXPECT_EQ(g.CachedBytes(), 0u);
}

TEST(GraphCacheTest, AFailedSwitchFindsNothingAndAFailedReadCachesNothing) {
    PackageFixture f;
    CGraph& g = f.graph;
    EXPECT_TRUE(g.LoadBitmap(PACKAGE_UI, "a.bmp", 0));
    // The face package is missing: the previous package must not answer for it.
    EXPECT_FALSE(g.LoadBitmap(PACKAGE_FACE, "a.bmp", 0));
    // The slot changes even though opening failed. The earlier UI reader must not then answer for
    // the face package.
    EXPECT_EQ(g.m_nCurPackage, PACKAGE_FACE);
    EXPECT_EQ(g.m_mapCache0.count("2a.bmp"), 0u);
    EXPECT_EQ(f.logLines("can not find (bmp:)a.bmp in (epk:)missing.qpk"), 1);
    // The one box comes from the reader failing to open the missing file.
    EXPECT_EQ(f.host.boxes.size(), 1u);  // the reader's own box for the missing file

    // An entry whose data runs past the end of the file: the read fails, nothing is cached
    // and no blank picture is drawn.
    std::string bytes = tools::packageBytes(tools::treeFromEntries({{"bad.bmp", f.redBmp}}));
    // Cutting 10 bytes leaves the entry's data running past the file's end.
    testsupport::writeFile(f.dir.file("ui.qpk"), bytes.substr(0, bytes.size() - 10));
    // Another slot pointing at the same file makes a new key, "3bad.bmp", with no cached copy from
    // before.
    std::strcpy(g.m_szPackage[PACKAGE_ITEMS], "ui.qpk");
    EXPECT_FALSE(g.LoadBitmap(PACKAGE_ITEMS, "bad.bmp", 0));
    EXPECT_EQ(g.m_mapCache0.count("3bad.bmp"), 0u);
    int w = 0, h = 0;
    EXPECT_FALSE(g.GetBitmapSize(PACKAGE_ITEMS, "bad.bmp", w, h));
    EXPECT_EQ(g.BltBitmap(PACKAGE_ITEMS, "bad.bmp", SURFACE_BACK, 0, 0), 0);
}

TEST(GraphCacheTest, APictureClaimingMoreThanItsEntryHoldsIsNotLoaded) {
    PackageFixture f;
    CGraph& g = f.graph;
    // 64 MB, the most a picture may hold, claimed by a picture of a few bytes, loaded where
    // the address space can grow by 16 MB only. (Less could come from space the allocator
    // holds already.)
    testsupport::writeFile(f.dir.file("ui.qpk"), testsupport::packageClaiming("big.bmp", f.redBmp, 64u << 20));
    // The child's status must be 0. A load that reserved the claimed 64 MB before checking the
    // entry would exceed the 16 MB limit there.
    EXPECT_EQ(testsupport::runWithMemoryLimit(16u << 20, [&] {
                  EXPECT_FALSE(g.LoadBitmap(PACKAGE_UI, "big.bmp", 0));
                  EXPECT_EQ(g.m_mapCache0.count("1big.bmp"), 0u);
                  int w = 0, h = 0;
                  EXPECT_FALSE(g.GetBitmapSize(PACKAGE_UI, "big.bmp", w, h));
              }),
              0);
}

TEST(GraphCacheTest, SizesAndKeyedBlitsOfPictures) {
    PackageFixture f;
    CGraph& g = f.graph;
    int w = 0, h = 0;
    // Asking for the size loads the picture into cache 0 as well.
    EXPECT_TRUE(g.GetBitmapSize(PACKAGE_ROLE, "hero\\a.bmp", w, h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(g.m_mapCache0.count("0hero\\a.bmp"), 1u);
    EXPECT_FALSE(g.GetBitmapSize(PACKAGE_ROLE, "nothing.bmp", w, h));
    plat::Surface* back = g.m_pSurface[SURFACE_BACK];
    back->fill(nullptr, 0x1111);
    // The 4x3 picture lands on columns 100..103 and rows 50..52. 0xF800 is pure red in 5-6-5.
    EXPECT_EQ(g.BltBitmap(PACKAGE_ROLE, "hero\\a.bmp", SURFACE_BACK, 100, 50), plat::kSurfaceOk);
    EXPECT_EQ(at(back, 100, 50), 0x1111);  // magenta stays transparent
    EXPECT_EQ(at(back, 101, 50), 0xF800);
    EXPECT_EQ(at(back, 103, 52), 0xF800);
    EXPECT_EQ(at(back, 104, 52), 0x1111);
    EXPECT_EQ(at(g.m_pSurface[SURFACE_MIDDLE], 1, 0), 0xF800);  // staged in the middle layer's corner
    EXPECT_EQ(g.BltBitmap(PACKAGE_ROLE, "nothing.bmp", SURFACE_BACK, 0, 0), 0);
    // A picture reaching past the target is not drawn at all.
    EXPECT_EQ(g.BltBitmap(PACKAGE_ROLE, "hero\\a.bmp", SURFACE_BACK, 638, 0), plat::kSurfaceBadRect);
    EXPECT_EQ(at(back, 639, 1), 0x1111);
}

TEST(GraphTest, DrawTextIsTransparentInTheRenderersFont) {
    Fixture f;
    // The synthetic font draws outlined boxes, and recordText logs each call's bytes, place,
    // colour and alignment.
    f.host.display.syntheticFont = true;
    f.host.display.recordText = true;
    CGraph graph;
    ASSERT_TRUE(graph.InitDDraw(1));
    plat::Surface* back = graph.m_pSurface[SURFACE_BACK];
    back->fill(nullptr, 0x1234);
    EXPECT_EQ(graph.DrawText("Hi", 320, 100, SURFACE_BACK, plat::TA_CENTER, plat::rgb(255, 0, 0)), plat::kSurfaceOk);
    ASSERT_EQ(f.host.display.texts.size(), 1u);
    const plat::TextRecord& r = f.host.display.texts[0];
    EXPECT_EQ(r.bytes, "Hi");
    EXPECT_EQ(r.x, 320);
    EXPECT_EQ(r.y, 100);
    EXPECT_EQ(r.colour, plat::rgb(255, 0, 0));
    EXPECT_EQ(r.align, plat::TA_CENTER);
    // The 18-pixel synthetic font: boxes from x 313 to 326, rows 102 to 113.
    EXPECT_EQ(at(back, 313, 102), 0xF800);
    EXPECT_EQ(at(back, 312, 102), 0x1234);
    EXPECT_EQ(at(back, 314, 103), 0x1234);  // inside a box: nothing filled
    EXPECT_EQ(at(back, 326, 113), 0xF800);
    plat::LockedRect l;
    // While the back buffer is locked, drawing text on it returns kSurfaceBusy and does not wait.
    back->lock(nullptr, l);
    EXPECT_EQ(graph.DrawText("Hi", 0, 0, SURFACE_BACK, 0, 0), plat::kSurfaceBusy);
    back->unlock();
}

}  // namespace
