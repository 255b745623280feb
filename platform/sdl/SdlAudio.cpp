// The real audio device on SDL2_mixer: effect voices as mixer chunks converted from each
// buffer's own format to the device's, music tracks as mixer music. The mixer's music-finished
// hook runs on the audio thread (or inside a halt) and only hands the generation of the track
// that ended to the shared code, which queues the event and posts the message.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "plat/audio.h"
#include "plat/audio_backend.h"
#include "plat/file.h"
#include "plat/sdl.h"
#include "RecentConversions.h"
#include "SdlLibrary.h"
#include "plat/timing.h"

namespace plat::sdl {

namespace {

// SDL2_mixer is opened on the loading thread after SDL2 (SdlLibrary.h) and used from the first
// opening of the audio device on: the library brings some fifty others with it (decoders the
// game never uses among them), whose loading would otherwise hold up the window. Without it the
// device cannot be opened, as when there is no sound card.
struct Mixer {
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
    decltype(&::Mix_GetChunk) GetChunk = nullptr;
    decltype(&::Mix_GetMusicPosition) GetMusicPosition = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
    decltype(&::Mix_HookMusicFinished) HookMusicFinished = nullptr;
    decltype(&::Mix_Init) Init = nullptr;
    decltype(&::Mix_LoadMUS) LoadMUS = nullptr;
    decltype(&::Mix_MusicDuration) MusicDuration = nullptr;
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_PauseMusic) PauseMusic = nullptr;
    decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_PlayingMusic) PlayingMusic = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&::Mix_Quit) Quit = nullptr;
    decltype(&::Mix_ResumeMusic) ResumeMusic = nullptr;
    decltype(&::Mix_SetMusicPosition) SetMusicPosition = nullptr;
    bool loaded = false;
};

Mixer g_mixer;

// The mixer, once the loading has ended. Called on the window thread only.
const Mixer& mixer() {
    waitForLibraries();
    return g_mixer;
}

// The generation of the music sounding now; 0 while none sounds or while we halt it ourselves.
std::atomic<std::uint64_t> g_musicGeneration{0};

void SDLCALL musicFinished() {
    std::uint64_t generation = g_musicGeneration.exchange(0);
    if (generation) musicTrackEnded(generation);
}

struct DeviceSpec {
    int rate = 48000;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
    std::uint32_t frameBytes = 4;
};

// kMaxVoiceBytes (plat/sdl.h) is some six minutes of 48 kHz stereo. An effect at a low sample
// rate grows by the ratio of the rates (480 times from 100 Hz), so its size in the file says
// little about what it takes here.
// The conversion works in pieces that give about this much output each, so that its own
// buffers stay small whatever the ratio of the rates.
constexpr std::uint64_t kPieceBytes = 1ull << 20;

// Converts the whole frames of an effect's samples to the device's format into out. False
// when SDL cannot convert the format, or, with a line on stderr, when the result would take
// more than kMaxVoiceBytes (nothing is converted then).
bool convertVoice(const DeviceSpec& device, const wav::Format& format, const unsigned char* bytes,
                  std::uint32_t size, std::vector<Uint8>& out) {
    out.clear();
    if (format.blockAlign == 0 || format.samplesPerSec == 0) return false;
    const Uint16 from = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    const std::uint64_t frames = size / format.blockAlign;
    if (from == device.format && format.channels == device.channels &&
        static_cast<int>(format.samplesPerSec) == device.rate) {
        out.assign(bytes, bytes + frames * format.blockAlign);
        return true;
    }
    // The frames the rate conversion gives, and a few more for the resampler's rounding.
    const std::uint64_t outFrames = (frames * static_cast<std::uint64_t>(device.rate) + format.samplesPerSec - 1) /
                                    format.samplesPerSec;
    const std::uint64_t expected = outFrames * device.frameBytes;
    if (expected > kMaxVoiceBytes) {
        std::fprintf(stderr, "audio: a sound of %llu frames at %u Hz would take %llu bytes at %d Hz, more than %llu: not loaded\n",
                     static_cast<unsigned long long>(frames), format.samplesPerSec,
                     static_cast<unsigned long long>(expected), device.rate,
                     static_cast<unsigned long long>(kMaxVoiceBytes));
        return false;
    }
    SDL_AudioStream* stream =
        SDL_NewAudioStream(from, static_cast<Uint8>(format.channels), static_cast<int>(format.samplesPerSec),
                           device.format, static_cast<Uint8>(device.channels), device.rate);
    if (!stream) return false;
    out.resize(static_cast<std::size_t>(expected + 64ull * device.frameBytes));
    std::size_t produced = 0;
    auto drain = [&] {
        for (int available = SDL_AudioStreamAvailable(stream); available > 0 && produced < out.size();
             available = SDL_AudioStreamAvailable(stream)) {
            const int room = static_cast<int>(std::min<std::size_t>(out.size() - produced, static_cast<std::size_t>(available)));
            const int got = SDL_AudioStreamGet(stream, out.data() + produced, room);
            if (got <= 0) break;
            produced += static_cast<std::size_t>(got);
        }
    };
    // Input frames per piece: kPieceBytes of output at the ratio of the rates, at least one.
    const std::uint64_t piece = std::max<std::uint64_t>(
        1, kPieceBytes / device.frameBytes * format.samplesPerSec / static_cast<std::uint64_t>(device.rate));
    bool ok = true;
    for (std::uint64_t at = 0; at < frames && ok; at += piece) {
        const std::uint64_t n = std::min(piece, frames - at);
        ok = SDL_AudioStreamPut(stream, bytes + at * format.blockAlign, static_cast<int>(n * format.blockAlign)) == 0;
        drain();
    }
    if (ok) ok = SDL_AudioStreamFlush(stream) == 0;
    drain();
    SDL_FreeAudioStream(stream);
    if (!ok) {
        out.clear();
        return false;
    }
    out.resize(produced - produced % device.frameBytes);
    return true;
}

// A sound converted to the device's format: frames of the device. The mixer only reads the
// bytes, which the voices of the same sound share.
struct ConvertedSound {
    std::vector<Uint8> bytes;
};

// The buffer's bytes in the device's format; null when they cannot be converted (convertVoice).
std::shared_ptr<const ConvertedSound> Convert(const DeviceSpec& device, const wav::Format& format,
                                              const unsigned char* bytes, std::uint32_t size) {
    auto sound = std::make_shared<ConvertedSound>();
    if (!convertVoice(device, format, bytes, size, sound->bytes)) return nullptr;
    sound->bytes.reserve(device.frameBytes);  // the mixer wants memory even for a sound of no frame
    return sound;
}

class Voice : public SoundVoice {
public:
    Voice(const DeviceSpec& device, const wav::Format& format, std::uint32_t size,
          std::shared_ptr<const ConvertedSound> converted)
        : size_(size), blockAlign_(format.blockAlign), sound_(std::move(converted)) {
        bytesPerSecond_ = static_cast<std::uint64_t>(format.samplesPerSec) * format.blockAlign;
        if (!sound_) return;
        // SDL_mixer takes the bytes as non-const but only reads them.
        conv_ = const_cast<Uint8*>(sound_->bytes.data());
        convBytes_ = static_cast<std::uint32_t>(sound_->bytes.size());
        frameBytes_ = device.frameBytes;
        main_ = mixer().QuickLoad_RAW(conv_, convBytes_);
    }
    ~Voice() override {
        haltChannel();
        freePlayChunk();
        if (main_) mixer().FreeChunk(main_);
    }
    bool ok() const { return main_ != nullptr; }

    bool start(std::uint32_t offset, bool loop) override {
        haltChannel();
        freePlayChunk();
        // The same point in the converted bytes, on a whole output frame.
        std::uint64_t frames = size_ / blockAlign_;
        std::uint64_t outFrames = convBytes_ / frameBytes_;
        std::uint64_t at = frames ? (offset / blockAlign_) * outFrames / frames * frameBytes_ : 0;
        Mix_Chunk* chunk = main_;
        if (at > 0 && at < convBytes_) {
            auto cut = static_cast<std::uint32_t>(at);
            if (!loop) {
                playChunk_ = mixer().QuickLoad_RAW(conv_ + cut, convBytes_ - cut);
            } else {
                // A loop from inside the buffer wraps to its start: looping the bytes rotated
                // so that the offset comes first sounds the same.
                rotated_ = static_cast<Uint8*>(SDL_malloc(convBytes_));
                if (!rotated_) return false;
                std::memcpy(rotated_, conv_ + cut, convBytes_ - cut);
                std::memcpy(rotated_ + (convBytes_ - cut), conv_, cut);
                playChunk_ = mixer().QuickLoad_RAW(rotated_, convBytes_);
            }
            if (!playChunk_) return false;
            chunk = playChunk_;
        }
        channel_ = mixer().PlayChannelTimed(-1, chunk, loop ? -1 : 0, -1);
        current_ = chunk;
        if (channel_ < 0) return false;
        startTicks_ = SDL_GetTicks64();
        startOffset_ = offset;
        looping_ = loop;
        return true;
    }

    bool playing() override { return channel_ >= 0 && mixer().Playing(channel_) && mixer().GetChunk(channel_) == current_; }

    std::uint32_t halt() override {
        if (!playing()) {
            channel_ = -1;
            return 0;
        }
        mixer().HaltChannel(channel_);
        channel_ = -1;
        // The mixer tells no position: estimate it from the time played.
        std::uint64_t bytes = (SDL_GetTicks64() - startTicks_) * bytesPerSecond_ / 1000;
        std::uint64_t reached = startOffset_ + bytes - bytes % blockAlign_;
        if (looping_) reached %= size_;
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(reached, size_));
    }

private:
    void haltChannel() {
        if (playing()) mixer().HaltChannel(channel_);
        channel_ = -1;
    }
    void freePlayChunk() {
        if (playChunk_) mixer().FreeChunk(playChunk_);
        playChunk_ = nullptr;
        SDL_free(rotated_);
        rotated_ = nullptr;
    }

    std::uint32_t size_ = 0;
    std::uint32_t blockAlign_ = 1;
    std::uint64_t bytesPerSecond_ = 1;
    std::shared_ptr<const ConvertedSound> sound_;
    Uint8* conv_ = nullptr;
    std::uint32_t convBytes_ = 0;
    std::uint32_t frameBytes_ = 4;
    Mix_Chunk* main_ = nullptr;
    Mix_Chunk* playChunk_ = nullptr;
    Uint8* rotated_ = nullptr;
    Mix_Chunk* current_ = nullptr;
    int channel_ = -1;
    Uint64 startTicks_ = 0;
    std::uint32_t startOffset_ = 0;
    bool looping_ = false;
};

class Track;
Track* g_currentTrack = nullptr;  // window thread

class Track : public MusicTrack {
public:
    explicit Track(Mix_Music* music) : music_(music) {}
    ~Track() override {
        halt();
        mixer().FreeMusic(music_);
    }

    bool start(std::int64_t position, std::uint64_t generation) override {
        g_musicGeneration.store(0);
        if (mixer().PlayMusic(music_, 0) != 0) {
            if (g_currentTrack == this) g_currentTrack = nullptr;
            return false;
        }
        g_currentTrack = this;
        mixer().ResumeMusic();  // playing anew ends a pause of the music before
        if (position > 0) mixer().SetMusicPosition(static_cast<double>(position) / kMusicUnitsPerSecond);
        g_musicGeneration.store(generation);
        // A track that ended before the generation was set would never report it.
        if (!mixer().PlayingMusic() && g_musicGeneration.exchange(0) == generation) musicTrackEnded(generation);
        return true;
    }
    bool pause() override {
        if (g_currentTrack != this) return false;
        mixer().PauseMusic();
        return true;
    }
    bool resume() override {
        if (g_currentTrack != this) return false;
        mixer().ResumeMusic();
        return true;
    }
    bool seek(std::int64_t position) override {
        if (g_currentTrack != this || !mixer().PlayingMusic()) return false;
        return mixer().SetMusicPosition(static_cast<double>(position) / kMusicUnitsPerSecond) == 0;
    }
    void halt() override {
        if (g_currentTrack != this) return;
        g_musicGeneration.store(0);  // the halt reports an end: not ours to queue
        mixer().HaltMusic();
        g_currentTrack = nullptr;
    }
    std::int64_t position() override {
        if (g_currentTrack != this) return -1;
        double at = mixer().GetMusicPosition(music_);
        return at < 0 ? -1 : std::llround(at * kMusicUnitsPerSecond);
    }
    std::int64_t duration() override {
        double length = mixer().MusicDuration(music_);
        return length < 0 ? -1 : std::llround(length * kMusicUnitsPerSecond);
    }

private:
    Mix_Music* music_;
};

class SdlAudio : public AudioBackend {
public:
    bool openDevice() override {
        if (!mixer().loaded) {
            std::fprintf(stderr, "audio: SDL2_mixer could not be loaded\n");
            return false;
        }
        if (!sdlStarted()) return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "audio: %s\n", SDL_GetError());
            return false;
        }
        mixer().Init(MIX_INIT_OGG);
        if (mixer().OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
            std::fprintf(stderr, "audio: %s\n", SDL_GetError());
            mixer().Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        mixer().AllocateChannels(32);
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (mixer().QuerySpec(&rate, &format, &channels)) {
            spec_.rate = rate;
            spec_.format = format;
            spec_.channels = channels;
            spec_.frameBytes = static_cast<std::uint32_t>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
        }
        mixer().HookMusicFinished(&musicFinished);
        return true;
    }

    void closeDevice() override {
        g_musicGeneration.store(0);
        mixer().HookMusicFinished(nullptr);
        mixer().HaltChannel(-1);
        mixer().HaltMusic();
        g_currentTrack = nullptr;
        mixer().CloseAudio();
        mixer().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        converted_.clear();
    }

    std::unique_ptr<SoundVoice> createVoice(const wav::Format& format, const unsigned char* bytes,
                                            std::uint32_t size) override {
        const std::uint64_t key = (std::uint64_t{format.samplesPerSec} << 32) | (std::uint64_t{format.channels} << 24) |
                                  (std::uint64_t{format.bitsPerSample} << 16) | format.blockAlign;
        auto converted = converted_.get(key, bytes, size, [&] { return Convert(spec_, format, bytes, size); });
        auto voice = std::make_unique<Voice>(spec_, format, size, std::move(converted));
        if (!voice->ok()) return nullptr;
        return voice;
    }

    std::unique_ptr<MusicTrack> openTrack(const std::string& hostPath) override {
        // The mixer opens the name itself: only a regular file, so that a FIFO cannot hold
        // the open for good nor a device stream without end.
        if (plat::fileSize(hostPath) < 0) return nullptr;
        Mix_Music* music = mixer().LoadMUS(hostPath.c_str());
        if (!music) return nullptr;
        return std::make_unique<Track>(music);
    }

private:
    DeviceSpec spec_;
    // The conversions of the last sounds loaded (RecentConversions.h): the few a map's roles
    // play, up to 16 MB of them.
    RecentConversions<ConvertedSound> converted_{32, std::size_t{16} << 20};
};

}  // namespace

void loadMixer() {
    Mixer m;
    void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    bool ok = true;
    auto load = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(library, name));
        return fn != nullptr;
    };
    ok = load(m.AllocateChannels, "Mix_AllocateChannels") && ok;
    ok = load(m.CloseAudio, "Mix_CloseAudio") && ok;
    ok = load(m.FreeChunk, "Mix_FreeChunk") && ok;
    ok = load(m.FreeMusic, "Mix_FreeMusic") && ok;
    ok = load(m.GetChunk, "Mix_GetChunk") && ok;
    ok = load(m.GetMusicPosition, "Mix_GetMusicPosition") && ok;
    ok = load(m.HaltChannel, "Mix_HaltChannel") && ok;
    ok = load(m.HaltMusic, "Mix_HaltMusic") && ok;
    ok = load(m.HookMusicFinished, "Mix_HookMusicFinished") && ok;
    ok = load(m.Init, "Mix_Init") && ok;
    ok = load(m.LoadMUS, "Mix_LoadMUS") && ok;
    ok = load(m.MusicDuration, "Mix_MusicDuration") && ok;
    ok = load(m.OpenAudio, "Mix_OpenAudio") && ok;
    ok = load(m.PauseMusic, "Mix_PauseMusic") && ok;
    ok = load(m.PlayChannelTimed, "Mix_PlayChannelTimed") && ok;
    ok = load(m.PlayMusic, "Mix_PlayMusic") && ok;
    ok = load(m.Playing, "Mix_Playing") && ok;
    ok = load(m.PlayingMusic, "Mix_PlayingMusic") && ok;
    ok = load(m.QuerySpec, "Mix_QuerySpec") && ok;
    ok = load(m.QuickLoad_RAW, "Mix_QuickLoad_RAW") && ok;
    ok = load(m.Quit, "Mix_Quit") && ok;
    ok = load(m.ResumeMusic, "Mix_ResumeMusic") && ok;
    ok = load(m.SetMusicPosition, "Mix_SetMusicPosition") && ok;
    m.loaded = ok;
    if (ok) g_mixer = m;  // the library stays loaded for the whole run
}

void installAudio() { installAudioBackend(std::make_unique<SdlAudio>()); }

bool convertEffect(const wav::Format& format, const unsigned char* bytes, std::uint32_t size,
                   std::vector<unsigned char>& out) {
    startLoadingLibraries();
    if (!sdlStarted()) return false;
    return convertVoice(DeviceSpec{}, format, bytes, size, out);
}

}  // namespace plat::sdl
