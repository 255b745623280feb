// CSound::Load of arbitrary bytes as a WAV file, on the headless backend's virtual audio device,
// and every voice that load hands the device converted as the real device converts it (SDL's
// conversion to 48 kHz 16-bit stereo), which the virtual device does not do.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzKit.h"
#include "Sound.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"
#include "plat/sdl.h"

namespace {

// The loader logs into the current directory: each run works in a folder of its own, whose log
// is /dev/null.
fuzz::WorkFolder* g_folder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // SDL is loaded and started here, once, rather than inside the first input.
    const unsigned char silence[4] = {0x80, 0x80, 0x80, 0x80};
    std::vector<unsigned char> converted;
    if (!plat::sdl::convertEffect(plat::wav::pcm(22050, 1, 8), silence, sizeof silence, converted)) {
        std::fprintf(stderr, "fuzz_wav: SDL's conversion cannot be reached\n");
        std::abort();
    }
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
    auto& audio = plat::headless::audio();
    std::vector<unsigned char> converted;
    for (const auto& load : audio.loads) {
        // A voice that the device would refuse goes whole, for the refusal; any other is cut to
        // what converts to some 64 KB at 48 kHz stereo, which runs the same code: a whole one
        // at a low rate would take up to 64 MB and a second or so of each input.
        const auto& f = load.format;
        auto size = static_cast<std::uint32_t>(load.bytes.size());
        if (f.blockAlign > 0 && f.samplesPerSec > 0) {
            const std::uint64_t frames = size / f.blockAlign;
            const std::uint64_t whole = (frames * 48000 + f.samplesPerSec - 1) / f.samplesPerSec * 4;
            const std::uint64_t most = std::max<std::uint64_t>(1, (64u << 10) / 4 * std::uint64_t{f.samplesPerSec} / 48000);
            if (whole <= plat::sdl::kMaxVoiceBytes && frames > most) size = static_cast<std::uint32_t>(most * f.blockAlign);
        }
        plat::sdl::convertEffect(f, load.bytes.data(), size, converted);
    }
    // Keep the records from growing without end.
    audio.loads.clear();
    audio.plays.clear();
    audio.stops.clear();
    return 0;
}
