// CRole::DrawFrame of the demo hero's frame (64x96, from build/demo/data/role.pmg and
// role.qpk), plain and with the hover highlight, beside memcpy of the frame's 16-bit pixels:
// one picture drawn from the cache into the tile surface's corner, the optional brightening
// and the keyed blit onto the middle layer.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Graph.h"
#include "Log.h"
#include "Role.h"
#include "Sound.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

namespace fs = std::filesystem;

struct Scene {
    CGraph graph;
    CRole* hero = nullptr;
};

// The hero standing in the middle of the layers, built in a folder with links to the demo's
// role file and package, as the game builds it (the kept-picture cache).
Scene& scene() {
    static Scene* s = [] {
        plat::headless::install();
        std::string dir = (fs::temp_directory_path() / "vorn-bench-role-XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        fs::create_directory(fs::path(dir) / "data");
        fs::create_symlink(fs::path(VORN_DEMO_DIR) / "data" / "role.pmg", fs::path(dir) / "data" / "role.pmg");
        fs::create_symlink(fs::path(VORN_DEMO_DIR) / "role.qpk", fs::path(dir) / "role.qpk");
        fs::create_symlink("/dev/null", fs::path(dir) / CLog::kFileName);
        fs::current_path(dir);
        plat::WindowClass wc;
        wc.name = "Bench";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        plat::showWindow(plat::createWindow("Bench", "Bench", plat::WindowStyle::Overlapped, 0, 0, 640, 480), true);
        CSound::SetEnabled(false);
        auto* sc = new Scene();
        if (!sc->graph.InitDDraw(1)) std::abort();
        std::strcpy(sc->graph.m_szPackage[PACKAGE_ROLE], "role.qpk");
        CRole::s_pGraph = &sc->graph;
        sc->hero = new CRole("role.pmg", "varlek", 1568, 800, 10, 100, 1);
        if (!sc->hero->IsLoaded()) std::abort();
        sc->hero->SetAnimation(4, "walk", 0);
        fs::remove_all(dir);  // everything is read and cached
        return sc;
    }();
    return *s;
}

void BM_MemcpyHeroFrame(benchmark::State& state) {
    const std::size_t bytes = 64 * 96 * 2;
    std::vector<char> src(bytes, 1), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyHeroFrame);

void DrawHeroFrame(benchmark::State& state, int highlight) {
    CRole& hero = *scene().hero;
    hero.m_bHighlight = highlight;
    int step = 0;
    for (auto _ : state) {
        hero.DrawFrame(step);
        step = (step + 1) & 15;  // the 16 steps of a walk
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 96 * 2);
}

void BM_DrawFramePlain(benchmark::State& state) { DrawHeroFrame(state, 0); }
BENCHMARK(BM_DrawFramePlain);

void BM_DrawFrameHighlighted(benchmark::State& state) { DrawHeroFrame(state, 1); }
BENCHMARK(BM_DrawFrameHighlighted);

}  // namespace

BENCHMARK_MAIN();
