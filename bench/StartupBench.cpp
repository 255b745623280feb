// Start-up speed and peak memory of the game on the demo data: each iteration starts a fresh
// process (this program with --child), which builds the game object, runs its start-up and
// runs frames until the first one is presented, then reports through a pipe. The time is from
// the process start to that report; the memory is the child's peak resident size.
//
//   bench_startup [--sdl] [benchmark flags]     (--sdl: the real window, needs a display)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Game.h"
#include "plat/headless.h"
#include "plat/sdl.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string g_self;
bool g_sdl = false;

// A folder with links to the demo's data, as the game's current directory.
std::string MakeDemoDir() {
    fs::path demo = fs::path(VORN_DEMO_DIR);
    std::string dir = (fs::temp_directory_path() / "vorn-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::abort();
    for (const auto& e : fs::directory_iterator(demo)) {
        std::string name = e.path().filename().string();
        if (name == "vorn" || name == "launcher" || name == "GameEngine.log") continue;
        fs::create_symlink(e.path(), fs::path(dir) / name);
    }
    return dir;
}

// With VORN_BENCH_PHASES set, the child prints when each phase of its start-up ended.
void Phase(const char* name) {
    static const auto start = std::chrono::steady_clock::now();
    if (std::getenv("VORN_BENCH_PHASES"))
        std::fprintf(stderr, "%-12s %6.1f ms\n", name,
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

int RunChild(int fd, bool sdl) {
    Phase("main");
    if (sdl)
        plat::sdl::install();
    else
        plat::headless::install();
    Phase("backend");
    static CGame game;  // as in the game: destroyed at exit
    Phase("construct");
    if (!game.Init(nullptr, 1)) return 2;
    Phase("init");
    std::uint64_t before = 0;
    if (!sdl) before = static_cast<plat::headless::Host&>(plat::backend()).framesPresented;
    for (int i = 0; i < 10; ++i) {
        game.RunFrame();
        if (sdl || static_cast<plat::headless::Host&>(plat::backend()).framesPresented > before) break;
    }
    Phase("first frame");
    char done = 1;
    if (::write(fd, &done, 1) != 1) return 3;
    ::_exit(0);  // the measurement ends here; skip the shut-down
}

void BM_StartUpToFirstFrame(benchmark::State& state) {
    std::string dir = MakeDemoDir();
    double peakMb = 0;
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // only the write end goes to the child
        std::string a0 = g_self, a1 = "--child", a2 = std::to_string(fds[1]), a3 = g_sdl ? "sdl" : "headless";
        std::vector<char*> argv = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, g_self.c_str(), &actions, nullptr, argv.data(), environ) != 0) std::abort();
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        char byte = 0;
        bool ok = ::read(fds[0], &byte, 1) == 1;
        auto end = std::chrono::steady_clock::now();
        ::close(fds[0]);
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        if (!ok) {
            state.SkipWithError("the game did not start");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        peakMb = std::max(peakMb, static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    state.counters["peak_MB"] = peakMb;
    fs::remove_all(dir);
}
BENCHMARK(BM_StartUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    g_self = fs::canonical("/proc/self/exe").string();
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) return RunChild(std::atoi(argv[2]), std::strcmp(argv[3], "sdl") == 0);
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sdl") == 0)
            g_sdl = true;
        else
            rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
