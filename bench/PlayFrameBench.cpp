// One play frame on the demo data (build/demo/), headless, on one core: Whisperwood with the
// hero and 20 wolves around it on the screen, chasing, walking round each other and biting (the
// hero cannot die here), everything the play frame does up to the presentation: the world step,
// the three layer copies, the hover labels, the map's name and cell, the polled buttons. Rows:
// plain, in the rain, with an NPC under the cursor (its name and health bar), and both; and the
// whole frame with the headless presentation. Each row also gives the frame's time as a ratio to
// a memcpy of the bytes of the three 640x480 view copies (1.8 MB), which the frame makes anyway.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoFolder.h"
#include "Game.h"
#include "Graph.h"
#include "Map.h"
#include "RoleNPC.h"
#include "Sound.h"
#include "Tip.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"
#include "plat/window.h"

namespace {

constexpr std::size_t kViewBytes = 640 * 480 * 2;

plat::headless::Host* g_host = nullptr;

// The game started on the demo data in a folder of its own (the game logs into it), in
// Whisperwood, its own NPCs replaced by 20 wolves on the screen around the hero.
CGame& game() {
    static CGame* g = [] {
        namespace fs = std::filesystem;
        char folder[] = "/tmp/bench-playframe-XXXXXX";
        if (!::mkdtemp(folder)) std::abort();
        bench::LinkDemoInto(folder);
        if (::chdir(folder) != 0) std::abort();
        g_host = &plat::headless::install();
        CSound::s_bEnabled = false;
        auto* game = new CGame();
        if (!game->Init(nullptr, 1)) std::abort();
        game->ChangeMap("whisperwood.map", -1, -1, 5, 1);
        if (!game->EnterMap()) std::abort();
        game->DelAllNPCInMap();
        // Every second cell around the hero's start (3, 24), the hero's own left free.
        int count = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -1; dx <= 3; ++dx) {
                if ((dx == 0 && dy == 0) || count == 20) continue;
                if (!game->AddNPC("Wolf", 3 + 2 * dx, 24 + 2 * dy)) std::abort();
                ++count;
            }
        game->m_nState = GS_PLAY;
        game->m_nFadeRequest = 2;
        game->m_bMusicStarted = 1;
        // A warm-up, so that the first row does not pay for the first sound files read.
        for (int i = 0; i < 500; ++i) {
            game->m_pPlayer->m_nHP = INT_MAX / 2;
            game->RunPlayFrame();
        }
        return game;
    }();
    return *g;
}

// What a memcpy of the three view copies' bytes takes, in seconds.
double MemcpyTime() {
    static const double t = [] {
        std::vector<unsigned char> from(3 * kViewBytes, 1), to(3 * kViewBytes);
        double best = 1e9;
        for (int round = 0; round < 20; ++round) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 50; ++i) {
                std::memcpy(to.data(), from.data(), to.size());
                benchmark::DoNotOptimize(to.data());
                benchmark::ClobberMemory();
                from[static_cast<std::size_t>(i)] ^= 1;
            }
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 50;
            if (s < best) best = s;
        }
        return best;
    }();
    return t;
}

// The hero kept alive and the records the headless backend keeps kept short.
void Refresh(CGame& g) {
    g.m_pPlayer->m_nHPLimit = INT_MAX / 2;
    g.m_pPlayer->m_nHP = INT_MAX / 2;
    g_host->traces.clear();
    g_host->frames.clear();
    plat::headless::audio().loads.clear();
    plat::headless::audio().plays.clear();
    g.m_pGraph->m_pTip->m_nTimer = 0;
}

void Setup(CGame& g, bool rain, bool hover, bool sound) {
    CSound::SetEnabled(sound);
    g.e_brain = 0;
    if (rain) g.Rain();
    // The cursor on the first wolf, which stands still; or in a corner of the screen.
    CRoleNPC* wolf = g.GetNpc(1);
    wolf->SetFightStyle(0, nullptr);
    wolf->m_bRoaming = 0;
    wolf->SetStateDir(wolf->m_nDirection, "stand");
    const plat::Rect client = plat::clientRectOnScreen(g.m_hWnd);
    const plat::Point camera = g.m_pPlayer->GetViewOrigin();
    g_host->cursor = hover ? plat::Point{client.left + wolf->m_nX - camera.x, client.top + wolf->m_nY - camera.y}
                           : plat::Point{client.left + 5, client.top + 470};
    Refresh(g);
    // Frames before the timing, so that the wolves are about the hero and fighting.
    for (int i = 0; i < 200; ++i) g.RunFrame();
    Refresh(g);
}

void Run(benchmark::State& state, bool present) {
    CGame& g = game();
    const bool rain = state.range(0) & 1, hover = state.range(0) & 2, sound = !(state.range(0) & 4);
    Setup(g, rain, hover, sound);
    long long frames = 0;
    int fighting = 0, walking = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (present)
            g.RunFrame();
        else
            g.RunPlayFrame();
        if (g.m_nState != GS_PLAY) state.SkipWithError("the game left the play state");
        if (++frames % 1000 == 0) Refresh(g);
    }
    const double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                            static_cast<double>(frames ? frames : 1);
    for (SRoleNode* n = g.m_pDrawList->m_pNext; n; n = n->m_pNext) {
        if (!n->m_pRole) continue;
        fighting += std::strcmp(n->m_pRole->GetState(), "fight") == 0;
        walking += std::strcmp(n->m_pRole->GetState(), "walk") == 0;
    }
    state.counters["x_memcpy"] = perFrame / MemcpyTime();
    int drawn = 0;
    for (SRoleNode* n = g.m_pDrawList->m_pNext; n; n = n->m_pNext) drawn += n->m_pRole != nullptr;
    state.counters["drawn"] = drawn;
    state.counters["fighting"] = fighting;
    state.counters["walking"] = walking;
    state.SetLabel(std::string(rain ? "rain" : "dry") + (hover ? ", NPC hovered" : "") + (sound ? "" : ", no sound"));
}

void BM_PlayFrame(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_PlayFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_PlayFramePresented(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_PlayFramePresented)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_MemcpyThreeViews(benchmark::State& state) {
    std::vector<unsigned char> from(3 * kViewBytes, 1), to(3 * kViewBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(to.size()));
}
BENCHMARK(BM_MemcpyThreeViews)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
