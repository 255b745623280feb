// What the fuzz targets share: a work folder of their own, file and picture writers, control
// values taken from an input, and the check that a target which keeps its objects alive across
// inputs puts them back into the same state after each one and runs an input the same way twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace plat::headless {
class Host;
}

namespace fuzz {

// A fresh folder for a target's files, memory-backed (/dev/shm) where the machine has it, as
// every input writes and reads files there. Its engine log is a link to /dev/null: the log
// lines are formatted and written as always but do not pile up (a panel target logs about a
// megabyte a second into a file of its own, all of it memory). The fuzzer's own folder, where its
// corpus paths are relative to, stays the home that each input goes back to. The folder is
// removed at exit.
class WorkFolder {
public:
    explicit WorkFolder(const char* name);
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    void enter() const;
    void leave() const;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_folder = -1;
    int m_home = -1;
};

// Runs a scope in the work folder and goes back home at its end.
class InFolder {
public:
    explicit InFolder(const WorkFolder& folder) : m_folder(folder) { m_folder.enter(); }
    ~InFolder() { m_folder.leave(); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    const WorkFolder& m_folder;
};

// Writes the whole file or aborts.
void writeFile(const std::string& path, std::string_view bytes);

// A 24-bit bottom-up BMP of w x h pixels, each painted as blue, green, red bytes (y = 0 the
// top row).
std::string bmp(int w, int h, const std::function<void(int x, int y, unsigned char* bgr)>& paint);
// One of one grey; with gap, its left half's top quarter is magenta (the colour key).
std::string bmp(int w, int h, bool gap = false);

// Control values taken from an input's own bytes, round and round; 0 for an empty input.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    int next() { return size ? data[at++ % size] : 0; }
};

// Empties what the headless host records (traces, boxes, started programs, cursor warps,
// frames) and what its virtual audio device records (sounds loaded, each with a copy of its
// samples, played and stopped, music), keeping the room of the host's own records, so that
// inputs of the same size allocate nothing for them: a target's reset calls it, as the records
// would grow without end (a script target that kept its sound loads ran out of its 2 GB within
// four minutes).
void clearRecords(plat::headless::Host& host);

// The registered class and the shown 640 x 480 window that the renderer draws for, as the game
// makes them.
void openGameWindow();

// For a target whose game or renderer keeps what it loaded across inputs (sounds, music,
// pictures, the package read last, NPCs made again): libFuzzer's leak check after each input
// that allocated more than it freed scans the whole heap, and such inputs are common there
// without any leak. Called from
// LLVMFuzzerInitialize, it puts -detect_leaks=0 first among the flags (one given on the command
// line still wins); LeakSanitizer still reports every block that nothing points to at exit.
void noLeakCheckPerInput(int* argc, char*** argv);

// One input of a target that keeps its objects alive: run() runs the input, reset() puts the
// objects back into the state inputs start from, describe() tells the state in lines of text.
//
// With VORN_FUZZ_CHECK=1 in the environment each input is checked: it runs twice, each time
// from the reset state, and the two runs must leave the same state; after each reset the state
// must be the one the first input started from. A difference aborts with the first lines that
// differ. The check also reports each input whose run and reset leave more allocations than
// frees, as libFuzzer then runs it again and scans the heap for leaks. Without the variable
// an input runs once and describe() is never called.
bool checking();
void checkInput(const std::function<void()>& run, const std::function<void()>& reset,
                const std::function<std::string()>& describe);

template <class Run, class Reset, class Describe>
void runInput(Run&& run, Reset&& reset, Describe&& describe) {
    if (!checking()) {
        run();
        reset();
        return;
    }
    checkInput(run, reset, describe);
}

}  // namespace fuzz
