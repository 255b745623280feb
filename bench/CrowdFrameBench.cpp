// One play frame on the demo data (build/demo/), headless, on one core, with a crowd in view:
// Whisperwood with the hero and 1,000 to 5,000 wolves on the cells around it, every one in the
// near view, chasing the hero, walking into each other and biting (neither the hero nor a wolf
// can die here). Each wolf that walks asks which role stands at its next step, so the frame
// shows what finding the roles near a point costs as the crowd grows; the goal is 40 ms a frame
// for 5,000. The rows run with the sound device on, as the game plays (a biting role reads its
// sounds at each blow), and the last one also with it off. Counters: the roles drawn, the
// wolves walking and fighting, and the time per role.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Game.h"
#include "Graph.h"
#include "RoleNPC.h"
#include "Sound.h"
#include "Tip.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"

namespace {

plat::headless::Host* g_host = nullptr;

// The game started on the demo data in a folder of its own (the game logs into it), in
// Whisperwood, without its own NPCs.
CGame& game() {
    static CGame* g = [] {
        namespace fs = std::filesystem;
        char folder[] = "/tmp/bench-crowdframe-XXXXXX";
        if (!::mkdtemp(folder)) std::abort();
        for (const auto& entry : fs::directory_iterator(VORN_DEMO_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "vorn" || name == "launcher" || name == "GameEngine.log") continue;
            fs::create_symlink(entry.path(), fs::path(folder) / name);
        }
        if (::chdir(folder) != 0) std::abort();
        g_host = &plat::headless::install();
        CSound::s_bEnabled = false;
        auto* game = new CGame();
        if (!game->Init(nullptr, 1)) std::abort();
        game->ChangeMap("whisperwood.map", -1, -1, 5, 1);
        if (!game->EnterMap()) std::abort();
        game->m_nState = GS_PLAY;
        game->m_nFadeRequest = 2;
        game->m_bMusicStarted = 1;
        return game;
    }();
    return *g;
}

// Nobody dies, and the records the headless backend keeps are kept short.
void Refresh(CGame& g) {
    g.m_pPlayer->m_nHPLimit = INT_MAX / 2;
    g.m_pPlayer->m_nHP = INT_MAX / 2;
    for (SRoleNode* n = g.m_pNpcList->m_pNext; n; n = n->m_pNext)
        if (n->m_pRole) {
            n->m_pRole->m_nHPLimit = INT_MAX / 2;
            n->m_pRole->m_nHP = INT_MAX / 2;
        }
    g_host->traces.clear();
    g_host->frames.clear();
    plat::headless::audio().loads.clear();
    plat::headless::audio().plays.clear();
    g.m_pGraph->m_pTip->m_nTimer = 0;
}

// `count` wolves on the 11 x 11 cells around the hero's start (3, 24), held inside the grid.
void Crowd(CGame& g, int count) {
    g.DelAllNPCInMap();
    g.ChangeMap("whisperwood.map", 3, 24, 5, 0);
    if (!g.EnterMap()) std::abort();
    g.DelAllNPCInMap();
    g.m_nState = GS_PLAY;
    g.m_nFadeRequest = 2;
    for (int i = 0; i < count; ++i)
        if (!g.AddNPC("Wolf", 3 + i % 11 - 5, 24 + (i / 11) % 11 - 5)) std::abort();
    Refresh(g);
    // Frames before the timing, so that the wolves are about the hero, chasing and biting.
    for (int i = 0; i < 50; ++i) {
        g.RunPlayFrame();
        Refresh(g);
    }
}

void BM_CrowdFrame(benchmark::State& state) {
    CGame& g = game();
    const int count = static_cast<int>(state.range(0));
    const bool sound = state.range(1) != 0;
    CSound::SetEnabled(sound);
    Crowd(g, count);
    long long frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        g.RunPlayFrame();
        if (g.m_nState != GS_PLAY) state.SkipWithError("the game left the play state");
        if (++frames % 20 == 0) Refresh(g);
    }
    const double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                            static_cast<double>(frames ? frames : 1);
    int drawn = 0, fighting = 0, walking = 0;
    for (SRoleNode* n = g.m_pDrawList->m_pNext; n; n = n->m_pNext) {
        if (!n->m_pRole) continue;
        ++drawn;
        fighting += std::strcmp(n->m_pRole->GetState(), "fight") == 0;
        walking += std::strcmp(n->m_pRole->GetState(), "walk") == 0;
    }
    state.counters["drawn"] = drawn;
    state.counters["fighting"] = fighting;
    state.counters["walking"] = walking;
    state.counters["us_per_role"] = drawn ? perFrame * 1e6 / drawn : 0;
    state.SetLabel(sound ? "sound" : "no sound");
}
BENCHMARK(BM_CrowdFrame)
    ->Args({1000, 1})
    ->Args({2000, 1})
    ->Args({5000, 1})
    ->Args({5000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
