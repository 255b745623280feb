// CSound::Load of arbitrary bytes as a WAV file, on the headless backend's virtual audio device.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Sound.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"

namespace {

// The loader logs into the current directory: each run works in a folder of its own and goes
// back afterwards, so that the fuzzer's own relative paths keep working.
std::string g_folder;
int g_home = -1;

bool setUp() {
    plat::headless::install();
    CSound::InitDirectSound(nullptr);
    char folder[] = "/tmp/fuzz-wav-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    g_folder = folder;
    g_home = ::open(".", O_RDONLY | O_DIRECTORY);
    if (g_home < 0) std::abort();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = setUp();
    static unsigned runs = 0;
    (void)ready;
    if (::chdir(g_folder.c_str()) != 0) std::abort();
    std::FILE* f = std::fopen("input.wav", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        CSound sound;
        if (sound.Load("input.wav")) {
            sound.Play(0);
            sound.Play(-1);
        }
    }
    // Keep the records and the log from growing without end.
    auto& audio = plat::headless::audio();
    audio.loads.clear();
    audio.plays.clear();
    audio.stops.clear();
    if (++runs % 1000 == 0) std::remove("GameEngine.log");
    if (::fchdir(g_home) != 0) std::abort();
    return 0;
}
