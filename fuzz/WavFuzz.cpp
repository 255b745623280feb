// CSound::Load of arbitrary bytes as a WAV file, on the headless backend's virtual audio device.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzKit.h"
#include "Sound.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"

namespace {

// The loader logs into the current directory: each run works in a folder of its own, whose log
// is /dev/null.
fuzz::WorkFolder* g_folder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::headless::install();
    CSound::InitDirectSound(nullptr);
    g_folder = new fuzz::WorkFolder("wav");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::InFolder in(*g_folder);
    fuzz::writeFile("input.wav", std::string_view(reinterpret_cast<const char*>(data), size));
    {
        CSound sound;
        if (sound.Load("input.wav")) {
            sound.Play(0);
            sound.Play(-1);
        }
    }
    // Keep the records from growing without end.
    auto& audio = plat::headless::audio();
    audio.loads.clear();
    audio.plays.clear();
    audio.stops.clear();
    return 0;
}
