// Start-up speed and peak memory of the game on the demo data: each iteration starts a fresh
// process (this program with --child), which builds the game object, runs its start-up and
// runs frames until the first one is presented, then reports through a pipe. The time is from
// the process start to that report; the memory is the child's peak resident size.
//
//   bench_startup [--sdl [--display-alone]] [benchmark flags]
//
// --sdl: the real window, on the display of $DISPLAY. While the runs go on this program keeps a
// connection of its own to the display, as a desktop's other clients do: an X server left with
// no client resets itself (Xvfb without -noreset), and each run would wait for that reset after
// the one before. --display-alone leaves the runs the only clients, to show that case.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoFolder.h"
#include "Game.h"
#include "plat/headless.h"
#include "plat/sdl.h"
#include "plat/timing.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string g_self;
bool g_sdl = false;
bool g_displayAlone = false;

// A connection to the display for the length of the runs (libX11 is opened here only, the
// program itself does not link it); false when there is none to make.
bool HoldDisplay() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return false;
    using OpenDisplay = void* (*)(const char*);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    return open && open(nullptr) != nullptr;  // closed at exit
}

// A folder with links to the demo's data, as the game's current directory.
std::string MakeDemoDir() {
    std::string dir = (fs::temp_directory_path() / "vorn-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::abort();
    bench::LinkDemoInto(dir);
    return dir;
}

// What the child reports through the pipe: when its main began (after exec and the loading of
// its libraries) and the time of each kind of start-up work, in milliseconds.
struct Report {
    double toMain = 0;
    double kinds[static_cast<int>(plat::timing::Kind::Count)] = {};
    double toFrame = 0;  // process start to the first frame, as the child saw it
};

double MsSince(std::int64_t startNs) {
    auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return static_cast<double>(now - startNs) / 1e6;
}

int RunChild(int fd, bool sdl, std::int64_t startNs) {
    Report report;
    report.toMain = MsSince(startNs);
    plat::timing::enable();
    if (sdl)
        plat::sdl::install();
    else
        plat::headless::install();
    static CGame game;  // as in the game: destroyed at exit
    if (!game.Init(nullptr, 1)) return 2;
    std::uint64_t before = 0;
    if (!sdl) before = static_cast<plat::headless::Host&>(plat::backend()).framesPresented;
    for (int i = 0; i < 10; ++i) {
        {
            plat::timing::Span span(plat::timing::Kind::Frame);
            game.RunFrame();
        }
        if (sdl || static_cast<plat::headless::Host&>(plat::backend()).framesPresented > before) break;
    }
    report.toFrame = MsSince(startNs);
    for (int k = 0; k < static_cast<int>(plat::timing::Kind::Count); ++k)
        report.kinds[k] = plat::timing::milliseconds(static_cast<plat::timing::Kind>(k));
    if (::write(fd, &report, sizeof report) != static_cast<ssize_t>(sizeof report)) return 3;
    ::_exit(0);  // the measurement ends here; skip the shut-down
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median of each part over all runs, printed after the benchmark's table.
struct Breakdown {
    std::vector<double> total, toMain, other;
    std::vector<double> kinds[static_cast<int>(plat::timing::Kind::Count)];

    void Add(const Report& r, double totalMs) {
        total.push_back(totalMs);
        toMain.push_back(r.toMain);
        double known = r.toMain;
        for (int k = 0; k < static_cast<int>(plat::timing::Kind::Count); ++k) {
            kinds[k].push_back(r.kinds[k]);
            known += r.kinds[k];
        }
        other.push_back(totalMs - known);
    }
    void Print() const {
        if (total.empty()) return;
        std::printf("\nWhere the start-up goes (median of %zu runs, ms):\n", total.size());
        std::printf("  %-40s %7.1f\n", "process start to main (exec, libraries)", Median(toMain));
        for (int k = 0; k < static_cast<int>(plat::timing::Kind::Count); ++k)
            std::printf("  %-40s %7.1f\n", plat::timing::name(static_cast<plat::timing::Kind>(k)), Median(kinds[k]));
        std::printf("  %-40s %7.1f\n", "the rest (game objects, INI, databases)", Median(other));
        std::printf("  %-40s %7.1f\n", "total", Median(total));
    }
};

Breakdown g_breakdown;

void BM_StartUpToFirstFrame(benchmark::State& state) {
    std::string dir = MakeDemoDir();
    double peakMb = 0;
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // only the write end goes to the child
        auto start = std::chrono::steady_clock::now();
        std::string a0 = g_self, a1 = "--child", a2 = std::to_string(fds[1]), a3 = g_sdl ? "sdl" : "headless",
                    a4 = std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count());
        std::vector<char*> argv = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        pid_t pid = 0;
        if (posix_spawn(&pid, g_self.c_str(), &actions, nullptr, argv.data(), environ) != 0) std::abort();
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        Report report;
        bool ok = ::read(fds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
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
        g_breakdown.Add(report, std::chrono::duration<double, std::milli>(end - start).count());
        peakMb = std::max(peakMb, static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    state.counters["peak_MB"] = peakMb;
    fs::remove_all(dir);
}
BENCHMARK(BM_StartUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    g_self = fs::canonical("/proc/self/exe").string();
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(std::atoi(argv[2]), std::strcmp(argv[3], "sdl") == 0, std::atoll(argv[4]));
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sdl") == 0)
            g_sdl = true;
        else if (std::strcmp(argv[i], "--display-alone") == 0)
            g_displayAlone = true;
        else
            rest.push_back(argv[i]);
    }
    if (g_sdl && !g_displayAlone && !HoldDisplay()) std::fprintf(stderr, "bench_startup: no display to hold\n");
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    g_breakdown.Print();
    benchmark::Shutdown();
    return 0;
}
