// Entering the demo's maps (build/demo/): CGame::EnterMap of the village (eleven people) and of
// Whisperwood (six wolves and the bandit leader) as a map change within a game and as a new
// game, on their second entry (the kept pictures in the cache, the scene's read again, as every
// entry clears it) and on a first entry (both picture caches empty and the package reader
// closed); and by part: the map loaded and drawn (LoadMap), the NPCs built (InitNpcs, which
// also reads their pictures), the hero made (CreatePlayer).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "DemoFolder.h"
#include "Game.h"
#include "Graph.h"
#include "Map.h"
#include "QPK_File.h"
#include "Sound.h"
#include "plat/headless.h"

namespace {

const char* const kMaps[] = {"main.map", "whisperwood.map"};

// The game started on the demo data in a folder of its own (the game logs into it), with a
// first game entered in the village.
CGame& game() {
    static CGame* g = [] {
        char folder[] = "/tmp/bench-entermap-XXXXXX";
        if (!::mkdtemp(folder)) std::abort();
        bench::LinkDemoInto(folder);
        if (::chdir(folder) != 0) std::abort();
        plat::headless::install();
        CSound::s_bEnabled = false;
        auto* game = new CGame();
        if (!game->Init(nullptr, 1)) std::abort();
        game->ChangeMap("main.map", -1, -1, 5, 1);
        if (!game->EnterMap()) std::abort();
        return game;
    }();
    return *g;
}

void Cold(CGame& g) {
    g.m_pGraph->ClearBitmapCache(0);
    g.m_pGraph->ClearBitmapCache(1);
    g.m_pGraph->m_pPackFile->Close();
    g.m_pGraph->m_nCurPackage = -1;
}

// The map entered once before the timing, so that each timed entry is a second one.
void Enter(benchmark::State& state, bool newGame, bool cold) {
    CGame& g = game();
    const char* map = kMaps[state.range(0)];
    g.ChangeMap(map, -1, -1, 5, newGame);
    if (!g.EnterMap()) state.SkipWithError("the map was not entered");
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            Cold(g);
            state.ResumeTiming();
        }
        g.ChangeMap(map, -1, -1, 5, newGame);
        if (!g.EnterMap()) state.SkipWithError("the map was not entered");
    }
    state.SetLabel(map);
}

void BM_EnterMap(benchmark::State& state) { Enter(state, false, false); }
BENCHMARK(BM_EnterMap)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EnterMapNewGame(benchmark::State& state) { Enter(state, true, false); }
BENCHMARK(BM_EnterMapNewGame)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EnterMapFirst(benchmark::State& state) { Enter(state, false, true); }
BENCHMARK(BM_EnterMapFirst)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The steps of a second entry, each as EnterMap does it.
void BM_PartLoadMap(benchmark::State& state) {
    CGame& g = game();
    const std::string path = std::string("map\\") + kMaps[state.range(0)];
    for (auto _ : state) {
        g.m_pGraph->ClearBitmapCache(0);
        g.m_pMap->Free();
        if (!g.LoadMap(path.c_str())) state.SkipWithError("the map did not load");
    }
    state.SetLabel(kMaps[state.range(0)]);
}
BENCHMARK(BM_PartLoadMap)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PartInitNpcs(benchmark::State& state) {
    CGame& g = game();
    g.ChangeMap(kMaps[state.range(0)], -1, -1, 5, 0);
    if (!g.EnterMap()) state.SkipWithError("the map was not entered");
    for (auto _ : state) {
        g.m_pGraph->ClearBitmapCache(0);  // every entry reads the NPCs' pictures again
        if (!g.InitNpcs()) state.SkipWithError("the NPCs were not built");
    }
    state.SetLabel(kMaps[state.range(0)]);
}
BENCHMARK(BM_PartInitNpcs)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PartCreatePlayer(benchmark::State& state) {
    CGame& g = game();
    for (auto _ : state)
        if (!g.CreatePlayer("data\\role.pmg", 16, 23, 5)) state.SkipWithError("no player");
}
BENCHMARK(BM_PartCreatePlayer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
