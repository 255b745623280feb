// The renderer's frame costs, each beside memcpy of the same bytes: the three layer copies of
// a play frame, a whole-screen darken and blend, and one 40-character line of text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Graph.h"
#include "plat/dc.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

// One screen of 16-bit pixels: 640 × 480 × 2 = 614,400 bytes. Every screen-sized memcpy baseline
// and byte count below is built from it.
constexpr std::size_t kScreenBytes = 640 * 480 * 2;

CGraph& renderer() {
    // Built once, by whichever benchmark asks first, and never deleted, so every benchmark uses
    // the same layers and back surface. The headless backend goes in before any window is created.
    static CGraph* graph = [] {
        plat::headless::install();
        plat::WindowClass wc;
        wc.name = "Bench";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        // The 640x480 window is created and shown before the CGraph is made and InitDDraw runs.
        // Its size matches the screen the byte counts assume.
        plat::showWindow(plat::createWindow("Bench", "Bench", plat::WindowStyle::Overlapped, 0, 0, 640, 480), true);
        auto* g = new CGraph();
        g->InitDDraw(1);
        // Layers as a map leaves them: ground all drawn; the middle layer mostly key with roles;
        // the top layer with objects in blocks of varying width.
        for (int y = 0; y < 1600; ++y) {
            std::uint16_t* ground = g->m_pSurface[SURFACE_GROUND]->rowPointer(y);
            std::uint16_t* middle = g->m_pSurface[SURFACE_MIDDLE]->rowPointer(y);
            std::uint16_t* top = g->m_pSurface[SURFACE_TOP]->rowPointer(y);
            // Fills 3200x1600 pixels of each layer, so the view rectangle used below lies well
            // inside them. On the middle layer a pixel is drawn only where (x/40 + y/60) % 7 == 0,
            // for example the block x 0..39, y 0..59, which is about one block in seven. The top
            // layer uses % 3, about one in three. Every other pixel is 0xF81F, the key.
            for (int x = 0; x < 3200; ++x) {
                ground[x] = static_cast<std::uint16_t>(x * 3 + y * 5);
                middle[x] = ((x / 40 + y / 60) % 7 == 0) ? static_cast<std::uint16_t>(x ^ y) : 0xF81F;
                top[x] = ((x / 24 + y / 36) % 3 == 0) ? static_cast<std::uint16_t>(x + y) : 0xF81F;
            }
        }
        return g;
    }();
    return *graph;
}

void BM_MemcpyThreeScreens(benchmark::State& state) {
    // Three screens, matching the three layer copies of BM_PlayFrameLayerCopies.
    std::vector<char> src(3 * kScreenBytes, 1), dst(3 * kScreenBytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), dst.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(dst.size()));
}
BENCHMARK(BM_MemcpyThreeScreens);

void BM_PlayFrameLayerCopies(benchmark::State& state) {
    CGraph& g = renderer();
    plat::Surface* back = g.m_pSurface[SURFACE_BACK];
    // 1840 − 1200 = 640 and 980 − 500 = 480, so each copy writes exactly one full screen at 0,0 of
    // the back surface.
    const plat::Rect view{1200, 500, 1840, 980};
    for (auto _ : state) {
        // The ground goes first and unkeyed. The middle and top layers follow with the source
        // colour key, so their key pixels leave the layers already copied showing. Reordering the
        // three copies changes the picture.
        back->bltFast(0, 0, *g.m_pSurface[SURFACE_GROUND], view, 0);
        back->bltFast(0, 0, *g.m_pSurface[SURFACE_MIDDLE], view, plat::kBltSrcColourKey);
        back->bltFast(0, 0, *g.m_pSurface[SURFACE_TOP], view, plat::kBltSrcColourKey);
        benchmark::ClobberMemory();
    }
    // Counts three full screens however many keyed pixels the blits skip, so the rate compares
    // directly with BM_MemcpyThreeScreens.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(3 * kScreenBytes));
}
BENCHMARK(BM_PlayFrameLayerCopies);

void BM_MemcpyScreen(benchmark::State& state) {
    std::vector<char> src(kScreenBytes, 1), dst(kScreenBytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), dst.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kScreenBytes));
}
BENCHMARK(BM_MemcpyScreen);

void BM_DarkenRectScreen(benchmark::State& state) {
    CGraph& g = renderer();
    for (auto _ : state) {
        g.DarkenRect(SURFACE_BACK, 0, 0, 640, 480, 3);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kScreenBytes));
}
BENCHMARK(BM_DarkenRectScreen);

void BM_GrayRectScreen(benchmark::State& state) {
    CGraph& g = renderer();
    for (auto _ : state) {
        g.GrayRect(SURFACE_BACK, 0, 0, 640, 480);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kScreenBytes));
}
BENCHMARK(BM_GrayRectScreen);

void BM_BrightenRectScreen(benchmark::State& state) {
    CGraph& g = renderer();
    for (auto _ : state) {
        g.BrightenRect(SURFACE_BACK, 0, 0, 640, 480);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kScreenBytes));
}
BENCHMARK(BM_BrightenRectScreen);

void BM_BlendRectScreen(benchmark::State& state) {
    CGraph& g = renderer();
    // Toggled before each call, so the flag runs 1, 0, 1, … and both settings are timed in turn.
    int flag = 0;
    for (auto _ : state) {
        g.BlendRect(SURFACE_BACK, 0, 0, 640, 480, flag ^= 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kScreenBytes));
}
BENCHMARK(BM_BlendRectScreen);

// 40 characters plus the terminator; the static_assert below checks 41 bytes, and lineBoxBytes
// passes 40 as the length.
const char kLine[] = "Level Up! The shop keeper has new goods.";  // 40 characters

// The bytes of the text's box on the screen (its extent times its height, 16-bit pixels).
std::size_t lineBoxBytes() {
    CGraph& g = renderer();
    // The DC is taken from the back surface, used with the renderer's font m_hFont, and released
    // before the function returns.
    plat::DeviceContext* dc = g.m_pSurface[SURFACE_BACK]->getDC();
    dc->selectFont(g.m_hFont.get());
    plat::Point ext = dc->textExtent(kLine, 40);
    g.m_pSurface[SURFACE_BACK]->releaseDC(dc);
    // For example, an extent of 300 × 16 gives 300 × 16 × 2 = 9,600 bytes.
    return static_cast<std::size_t>(ext.x) * static_cast<std::size_t>(ext.y) * 2;
}

void BM_MemcpyTextBox(benchmark::State& state) {
    const std::size_t n = lineBoxBytes();
    std::vector<char> src(n, 1), dst(n);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_MemcpyTextBox);

void BM_DrawText40(benchmark::State& state) {
    CGraph& g = renderer();
    static_assert(sizeof kLine == 41);
    const std::size_t n = lineBoxBytes();
    for (auto _ : state) {
        // x 320 is the middle of the 640-pixel width, so with TA_CENTER the line is centred
        // horizontally.
        g.DrawText(kLine, 320, 200, SURFACE_BACK, plat::TA_CENTER, plat::rgb(255, 255, 255));
        benchmark::ClobberMemory();
    }
    // Counts only the text box's bytes, so the rate compares with BM_MemcpyTextBox on the same
    // byte count.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_DrawText40);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
