/*
 * Backs the fuzz targets' shared helpers: scratch folders entered and left by descriptor, a BMP
 * builder, emptying of the headless host's records, argv rewriting, window set-up and the optional
 * per-input check. The check installs sanitizer malloc and free hooks on its first call. It then
 * counts allocations and tracks live blocks in a fixed table while an input's run and reset
 * execute, and compares describe() text across a reset, a second run and a second reset.
 */
#include "FuzzKit.h"

#include <fcntl.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Log.h"
#include "plat/bytes.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"
#include "plat/window.h"

namespace fuzz {

// The home descriptor is taken before anything else, so leave() returns to the folder the fuzzer
// started in, which corpus paths are relative to, wherever the process is later.
WorkFolder::WorkFolder(const char* name) {
    m_home = ::open(".", O_RDONLY | O_DIRECTORY);
    if (m_home < 0) std::abort();
    struct stat shm{};
    const std::string base = ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? "/dev/shm/" : "/tmp/";
    std::string folder = base + "fuzz-" + name + "-XXXXXX";
    if (!::mkdtemp(folder.data())) std::abort();
    m_path = folder;
    m_folder = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
    if (m_folder < 0) std::abort();
    if (::symlink("/dev/null", (m_path + "/" + CLog::kFileName).c_str()) != 0) std::abort();
    // Removed at exit; the objects still alive then hold no file open there that matters.
    static std::vector<std::string> folders;
    // The exit handler is registered only with the first folder; later folders just join the
    // static list it walks.
    if (folders.empty())
        std::atexit([] {
            for (const std::string& f : folders) {
                std::error_code ignored;
                std::filesystem::remove_all(f, ignored);
            }
        });
    folders.push_back(m_path);
}

void WorkFolder::enter() const {
    if (::fchdir(m_folder) != 0) std::abort();
}

void WorkFolder::leave() const {
    if (::fchdir(m_home) != 0) std::abort();
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::abort();
}

std::string bmp(int w, int h, const std::function<void(int x, int y, unsigned char* bgr)>& paint) {
    // Each row is padded to a multiple of 4 bytes: w = 5 gives 15 bytes, rounded up to 16.
    const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
    std::string b(54 + stride * static_cast<std::size_t>(h), '\0');
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    p[0] = 'B';
    p[1] = 'M';
    plat::le::put32(p + 2, static_cast<std::uint32_t>(b.size()));
    plat::le::put32(p + 10, 54);
    plat::le::put32(p + 14, 40);
    plat::le::put32(p + 18, static_cast<std::uint32_t>(w));
    plat::le::put32(p + 22, static_cast<std::uint32_t>(h));
    plat::le::put16(p + 26, 1);
    plat::le::put16(p + 28, 24);
    plat::le::put32(p + 34, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(h)));
    // Bottom-up: row 0 of the file is the picture's last.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            paint(x, y, p + 54 + static_cast<std::size_t>(h - 1 - y) * stride + 3 * static_cast<std::size_t>(x));
    return b;
}

std::string bmp(int w, int h, bool gap) {
    return bmp(w, h, [&](int x, int y, unsigned char* bgr) {
        // For w = 8, h = 8 with gap, the pixels with y below 2 and x below 4 are magenta.
        const bool key = gap && y < h / 4 && x < w / 2;
        bgr[0] = key ? 0xFF : 0x60;
        bgr[1] = key ? 0 : 0x60;
        bgr[2] = key ? 0xFF : 0x60;
    });
}

void clearRecords(plat::headless::Host& host) {
    host.traces.clear();
    host.boxes.clear();
    host.started.clear();
    host.warps.clear();
    host.frames.clear();
    host.depthChanges.clear();
    plat::headless::AudioHost& audio = plat::headless::audio();
    audio.loads.clear();
    audio.plays.clear();
    audio.stops.clear();
    audio.music.clear();
}

void noLeakCheckPerInput(int* argc, char*** argv) {
    // The list is static because argv is left pointing into it after the call returns; the flag
    // goes right after the program name, or first in an empty list, and the trailing null is not
    // counted in argc.
    static std::vector<char*> args;
    static char flag[] = "-detect_leaks=0";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), flag);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
}

void openGameWindow() {
    plat::WindowClass wc;
    wc.name = "VoZEDI";
    wc.proc = &plat::defWindowProc;
    plat::registerWindowClass(wc);
    plat::showWindow(plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 0, 0, 640, 480), true);
}

namespace {

// Allocations and frees while the check counts them, from the sanitizer's hooks, and the
// blocks allocated then and not yet freed (an open-addressed table that never allocates).
long long g_mallocs = 0;
long long g_frees = 0;
bool g_counting = false;
constexpr std::size_t kLiveSlots = 1 << 16;
const volatile void* g_live[kLiveSlots];

std::size_t slotOf(const volatile void* p) {
    // Shifting out the low 4 bits drops what aligned blocks share; the top 16 bits of the 64-bit
    // product give a slot in 0..65535.
    return (reinterpret_cast<std::uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull >> 48;
}

void countMalloc(const volatile void* p, std::size_t) {
    if (!g_counting) return;
    ++g_mallocs;
    // Linear probing from the home slot to the first empty one; with every slot taken, the block
    // is counted but not tracked.
    for (std::size_t i = slotOf(p), n = 0; n < kLiveSlots; i = (i + 1) % kLiveSlots, ++n)
        if (!g_live[i]) {
            g_live[i] = p;
            return;
        }
}
void countFree(const volatile void* p) {
    if (!g_counting) return;
    ++g_frees;
    // The search ends at an empty slot, as a tracked block never lies past one in its run; a block
    // allocated before counting began is counted as a free but not found.
    for (std::size_t i = slotOf(p), n = 0; n < kLiveSlots && g_live[i]; i = (i + 1) % kLiveSlots, ++n)
        if (g_live[i] == p) {
            // Deleting from linear probing: the followers of the run move up.
            std::size_t hole = i;
            for (std::size_t j = (i + 1) % kLiveSlots; g_live[j]; j = (j + 1) % kLiveSlots) {
                const std::size_t home = slotOf(g_live[j]);
                // An entry may fill the hole only when its home slot is not cyclically within
                // (hole, j]: with hole 5 and j 7, home 4 moves up and home 6 stays.
                if ((j > hole && (home <= hole || home > j)) || (j < hole && home <= hole && home > j)) {
                    g_live[hole] = g_live[j];
                    hole = j;
                }
            }
            g_live[hole] = nullptr;
            return;
        }
}

// Where the first few blocks still alive were allocated.
void reportLive() {
    int shown = 0;
    for (std::size_t i = 0; i < kLiveSlots && shown < 4; ++i) {
        if (!g_live[i]) continue;
        void* trace[16];
        int thread = 0;
        const std::size_t n = __asan_get_alloc_stack(const_cast<void*>(g_live[i]), trace, 16, &thread);
        std::fprintf(stderr, "  still allocated:\n");
        for (std::size_t k = 0; k < n; ++k) {
            char where[512];
            __sanitizer_symbolize_pc(trace[k], "%p %F %L", where, sizeof where);
            std::fprintf(stderr, "    %s\n", where);
        }
        ++shown;
    }
}

// The first line in which two descriptions differ, with its neighbours.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    auto line = [at](const std::string& s) {
        // Searching back from at - 1 keeps a difference that falls on a newline inside its own
        // line; the line then runs up to the next newline from at.
        std::size_t begin = s.rfind('\n', at == 0 ? 0 : at - 1);
        begin = begin == std::string::npos ? 0 : begin + 1;
        std::size_t end = s.find('\n', at);
        return s.substr(begin, (end == std::string::npos ? s.size() : end) - begin);
    };
    return "  first: " + line(a) + "\n  then:  " + line(b) + "\n";
}

void fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "VORN_FUZZ_CHECK: %s\n%s", what, firstDifference(a, b).c_str());
    std::abort();
}

}  // namespace

bool checking() {
    static const bool on = [] {
        const char* v = std::getenv("VORN_FUZZ_CHECK");
        return v && std::strcmp(v, "1") == 0;
    }();
    return on;
}

void checkInput(const std::function<void()>& run, const std::function<void()>& reset,
                const std::function<std::string()>& describe) {
    // The start is the state a reset gives, which every input must find.
    static const std::string start = [&] {
        __sanitizer_install_malloc_and_free_hooks(countMalloc, countFree);
        reset();
        return describe();
    }();
    static long long inputs = 0;
    ++inputs;

    g_mallocs = g_frees = 0;
    // The table is cleared through a cast because memset does not take a volatile pointer;
    // counting restarts at zero for every input.
    std::memset(const_cast<void**>(reinterpret_cast<const volatile void**>(g_live)), 0, sizeof g_live);
    g_counting = true;
    run();
    // Counting is off while describe runs, so the text it builds is not taken for the input's
    // allocations.
    g_counting = false;
    const std::string first = describe();
    g_counting = true;
    reset();
    g_counting = false;
    if (g_mallocs > g_frees) {
        std::fprintf(stderr, "VORN_FUZZ_CHECK: input %lld left %lld allocations more than frees\n", inputs,
                     g_mallocs - g_frees);
        reportLive();
    }
    if (describe() != start) fail("the reset state differs from the start", start, describe());

    run();
    const std::string second = describe();
    reset();
    if (second != first) fail("the input left another state when run again", first, second);
    if (describe() != start) fail("the reset state differs from the start after the second run", start, describe());
}

}  // namespace fuzz
