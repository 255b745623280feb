// The game's message loop in the real window (the SDL backend: run it on a display, e.g. under
// Xvfb) on the demo data, at the main menu and in play in Whisperwood with the hero and 20 wolves
// about it, fighting (the hero cannot die here). Each iteration runs the loop for a few seconds
// of wall time, the game's own frames at its own pace, and measures the processor time the
// process took meanwhile: all its threads (the window thread, SDL's, the audio device's) and the
// window thread alone, as a share of one core. Counters: cpu_pct (the process), loop_pct (the
// window thread), fps, min_gap_ms (the shortest time between two frame starts by the game's
// tick count: the loop's rule wants more than 40), frames, frame_ms (the window thread's
// processor time in one frame, its presentation included) and present_ms (the wall time of a
// frame's presentation to the window).
//
//   SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" build/bench/bench_loop
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Game.h"
#include "MessageLoop.h"
#include "Role.h"
#include "plat/sdl.h"
#include "plat/system.h"
#include "plat/timing.h"
#include "plat/window.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSeconds = 5.0;

double ProcessCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The game started in the real window on the demo data, in a folder of its own (it logs and
// saves there), and brought to its main menu with the menu faded in; null when no window could
// be opened.
CGame* Game() {
    static CGame* g = []() -> CGame* {
        char folder[] = "/tmp/bench-loop-XXXXXX";
        if (!::mkdtemp(folder)) std::abort();
        for (const auto& entry : fs::directory_iterator(VORN_DEMO_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "vorn" || name == "launcher" || name == "GameEngine.log") continue;
            fs::create_symlink(entry.path(), fs::path(folder) / name);
        }
        if (::chdir(folder) != 0) std::abort();
        plat::timing::enable();  // for the presentation's share of a frame
        plat::sdl::install();
        auto* game = new CGame();
        if (!game->Init(nullptr, 1)) return nullptr;
        plat::sendMessage(game->m_hWnd, UM_SETGAME, reinterpret_cast<plat::WParam>(game), 0);
        // The start-up pictures, as fast as they go.
        plat::Message msg;
        for (int i = 0; i < 5000 && !(game->m_nState == GS_MAIN_MENU && game->m_nFadeRequest == 2); ++i) {
            while (plat::peekMessage(msg) && plat::getMessage(msg)) plat::dispatchMessage(msg);
            game->RunFrame();
        }
        if (game->m_nState != GS_MAIN_MENU) return nullptr;
        return game;
    }();
    return g;
}

// Runs the loop for kSeconds, each frame after `before`, and reports the figures.
template <typename Before>
void RunLoop(benchmark::State& state, CGame& game, Before&& before) {
    for (auto _ : state) {
        std::uint32_t lastStart = 0, minGap = UINT32_MAX;
        long frames = 0;
        double inFrames = 0;  // window-thread time inside the frames
        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = ProcessCpuSeconds(), thread0 = ThreadCpuSeconds();
        const double present0 = plat::timing::milliseconds(plat::timing::Kind::Window);
        RunMessageLoop(game.m_bActive, [&] {
            const std::uint32_t now = plat::tickCount();
            if (frames > 0 && now - lastStart < minGap) minGap = now - lastStart;
            lastStart = now;
            ++frames;
            before();
            const double t0 = ThreadCpuSeconds();
            game.RunFrame();
            inFrames += ThreadCpuSeconds() - t0;
            if (std::chrono::steady_clock::now() - wall0 >= std::chrono::duration<double>(kSeconds))
                plat::postQuitMessage(0);
        });
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double cpu = ProcessCpuSeconds() - cpu0, thread = ThreadCpuSeconds() - thread0;
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100.0 * cpu / wall;
        state.counters["loop_pct"] = 100.0 * thread / wall;
        state.counters["fps"] = static_cast<double>(frames) / wall;
        state.counters["min_gap_ms"] = frames > 1 ? static_cast<double>(minGap) : 0.0;
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["frame_ms"] = frames ? 1000.0 * inFrames / static_cast<double>(frames) : 0.0;
        state.counters["present_ms"] =
            frames ? (plat::timing::milliseconds(plat::timing::Kind::Window) - present0) / static_cast<double>(frames)
                   : 0.0;
    }
}

void BM_LoopAtTheMainMenu(benchmark::State& state) {
    CGame* game = Game();
    if (!game) {
        state.SkipWithError("the game did not reach its main menu (no display?)");
        for (auto _ : state) {}
        return;
    }
    if (game->m_nState != GS_MAIN_MENU) {
        state.SkipWithError("the game has left its main menu");
        for (auto _ : state) {}
        return;
    }
    RunLoop(state, *game, [] {});
}
BENCHMARK(BM_LoopAtTheMainMenu)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoopInPlayWithTwentyWolves(benchmark::State& state) {
    CGame* game = Game();
    if (!game) {
        state.SkipWithError("the game did not reach its main menu (no display?)");
        for (auto _ : state) {}
        return;
    }
    static const bool entered = [game] {
        game->ChangeMap("whisperwood.map", -1, -1, 5, 1);
        if (!game->EnterMap()) return false;
        game->DelAllNPCInMap();
        // Every second cell around the hero's start (3, 24), the hero's own left free.
        int count = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -1; dx <= 3; ++dx) {
                if ((dx == 0 && dy == 0) || count == 20) continue;
                if (!game->AddNPC("Wolf", 3 + 2 * dx, 24 + 2 * dy)) return false;
                ++count;
            }
        game->m_nState = GS_PLAY;
        game->m_nFadeRequest = 2;
        return true;
    }();
    if (!entered) {
        state.SkipWithError("Whisperwood and its wolves could not be set up");
        for (auto _ : state) {}
        return;
    }
    RunLoop(state, *game, [game] {
        game->m_pPlayer->m_nHPLimit = INT_MAX / 2;
        game->m_pPlayer->m_nHP = INT_MAX / 2;
    });
    if (game->m_nState != GS_PLAY) state.SkipWithError("the game left the play state");
}
BENCHMARK(BM_LoopInPlayWithTwentyWolves)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
