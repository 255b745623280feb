// The headless backend's virtual audio device: voices and tracks that play in virtual time
// and leave a record.
#include <algorithm>
#include <cstring>

#include "plat/audio.h"
#include "plat/backend.h"
#include "plat/bytes.h"
#include "plat/file.h"
#include "plat/headless_audio.h"
#include "plat/system.h"

namespace plat::headless {

namespace {

// Keeps a virtual audio device whose voices and music tracks play against the backend's
// millisecond tick and record every call. Each Voice or Track handle owns its VoiceState or
// TrackState and deletes it when destroyed. The AudioHost keeps raw pointers to live voice states
// in voices_, and to the one sounding track in sounding_. Positions are not stored: they are
// worked out from the tick at which play began. Loads, plays, stops and music events go into the
// host's record lists, installAudio registers the host and sets g_current, and pollAudio ends
// music whose position has reached its length.
AudioHost* g_current = nullptr;

// With no backend installed every tick reads 0, so no virtual time passes for voices or tracks.
std::uint32_t now() { return hasBackend() ? tickCount() : 0; }

// Length of a WAV file's data in 100-ns units, from its "fmt " and "data" chunks; -1 when it
// is no WAV file this device would play.
std::int64_t wavDuration(const std::vector<unsigned char>& file) {
    // Twelve bytes at least: "RIFF", the u32 size, then "WAVE" at offset 8.
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return -1;
    std::uint64_t bytesPerSecond = 0;
    std::size_t at = 12;
    // Walks the chunks that follow the 12-byte RIFF header, reading each one's 8-byte id and size
    // header.
    while (at + 8 <= file.size()) {
        std::uint32_t size = le::u32(file.data() + at + 4);
        const unsigned char* body = file.data() + at + 8;
        // The bytes actually present after the header, which can be fewer than the size the chunk
        // declares.
        std::size_t left = file.size() - at - 8;
        // A "fmt " chunk counts only when both its declared size and the bytes present hold a
        // whole format record.
        if (std::memcmp(file.data() + at, "fmt ", 4) == 0 && size >= wav::kFormatRecordSize &&
            left >= wav::kFormatRecordSize) {
            wav::Format f = wav::readFormat(body);
            // For example, 22050 samples per second with blockAlign 4 gives 88200 bytes per
            // second.
            bytesPerSecond = static_cast<std::uint64_t>(f.samplesPerSec) * f.blockAlign;
        } else if (std::memcmp(file.data() + at, "data", 4) == 0) {
            // A "data" chunk met before any usable "fmt " gives -1.
            if (bytesPerSecond == 0) return -1;
            std::uint64_t bytes = std::min<std::uint64_t>(size, left);
            // For example, 88200 data bytes at 88200 bytes per second give 10,000,000 units, one
            // second.
            return static_cast<std::int64_t>(bytes * 10'000'000ull / bytesPerSecond);
        }
        // Odd sizes carry one pad byte, so a 5-byte chunk moves the walk on by 14.
        at += 8 + static_cast<std::size_t>(size) + (size & 1);
    }
    return -1;
}

}  // namespace

struct AudioHost::VoiceState {
    AudioHost* host = nullptr;
    int id = 0;
    std::uint32_t size = 0;
    std::uint32_t blockAlign = 1;
    std::uint64_t bytesPerSecond = 1;
    bool started = false;
    bool looping = false;
    std::uint32_t offset = 0;
    std::uint32_t startTick = 0;

    // Unsigned subtraction keeps the elapsed time right across tick wraparound. Example: 250 ms at
    // 88200 B/s gives 22050 bytes, floored to a multiple of blockAlign 4 as 22048.
    std::uint64_t elapsedBytes() const {
        std::uint64_t ms = static_cast<std::uint32_t>(now() - startTick);
        std::uint64_t bytes = ms * bytesPerSecond / 1000;
        return bytes - bytes % blockAlign;
    }
    bool playing() const {
        if (!started) return false;
        if (looping) return true;
        // The once-play lasts as long as its bytes, rounded up to whole milliseconds.
        std::uint64_t ms = static_cast<std::uint32_t>(now() - startTick);
        // Example: 1000 bytes left at 88200 B/s is 1000000/88200 ms, about 11.3, so 12 ms.
        std::uint64_t lengthMs = ((size - offset) * 1000ull + bytesPerSecond - 1) / bytesPerSecond;
        return ms < lengthMs;
    }
};

namespace {

class Voice : public SoundVoice {
public:
    explicit Voice(AudioHost::VoiceState* state) : state_(state) {}
    // Removes its state from the host's list before deleting it, so soundsPlaying never reads a
    // freed state.
    ~Voice() override {
        auto& list = state_->host->voices_;
        list.erase(std::remove(list.begin(), list.end(), state_), list.end());
        delete state_;
    }
    // Always succeeds; the play record carries the tick at which play began.
    bool start(std::uint32_t offset, bool loop) override {
        state_->started = true;
        state_->looping = loop;
        state_->offset = offset;
        state_->startTick = now();
        state_->host->plays.push_back(SoundPlayRecord{state_->id, offset, loop, state_->startTick});
        return true;
    }
    bool playing() override { return state_->playing(); }
    // A voice that has already finished records no stop and reports 0.
    std::uint32_t halt() override {
        if (!state_->playing()) {
            state_->started = false;
            return 0;
        }
        std::uint64_t reached = state_->offset + state_->elapsedBytes();
        // Example: size 1000, offset 800 and 500 bytes elapsed reach 1300, which wraps to 300.
        if (state_->looping) reached %= state_->size;
        auto at = static_cast<std::uint32_t>(std::min<std::uint64_t>(reached, state_->size));
        state_->started = false;
        state_->host->stops.push_back(SoundStopRecord{state_->id, at});
        return at;
    }

private:
    AudioHost::VoiceState* state_;
};

}  // namespace

// Positions and length are in 100-ns units, 10,000 per tick millisecond.
struct AudioHost::TrackState {
    AudioHost* host = nullptr;
    std::string path;
    std::int64_t length = 0;
    bool started = false;
    bool paused = false;
    std::int64_t startPosition = 0;
    std::uint32_t startTick = 0;
    std::int64_t pausedAt = 0;
    std::uint64_t generation = 0;

    std::int64_t position() const {
        if (paused) return pausedAt;
        std::int64_t at = startPosition + static_cast<std::int64_t>(static_cast<std::uint32_t>(now() - startTick)) * 10'000;
        // Capped at the length, or at the start position when a seek went past it. Example: length
        // 30,000,000 and 4000 ms after starting at 0 give 40,000,000, capped to 30,000,000.
        return std::min(at, std::max(length, startPosition));
    }
    bool sounding() const { return started && !paused; }
    void record(MusicRecord::Kind kind, std::int64_t where) { host->music.push_back(MusicRecord{kind, path, where}); }
    // Reports the generation passed to the last start.
    void end() {
        record(MusicRecord::End, position());
        started = false;
        if (host->sounding_ == this) host->sounding_ = nullptr;
        musicTrackEnded(generation);
    }
};

namespace {

class Track : public MusicTrack {
public:
    explicit Track(AudioHost::TrackState* state) : state_(state) {}
    // Halts first, so a sounding track records Halt before Close.
    ~Track() override {
        halt();
        state_->record(MusicRecord::Close, 0);
        delete state_;
    }
    bool start(std::int64_t position, std::uint64_t generation) override {
        AudioHost* host = state_->host;
        if (host->sounding_ && host->sounding_ != state_) {
            // One track sounds at a time.
            host->sounding_->record(MusicRecord::Halt, host->sounding_->position());
            // The displaced track just stops; no End is recorded for it and no end is reported.
            host->sounding_->started = false;
        }
        state_->started = true;
        state_->paused = false;
        state_->startPosition = position;
        state_->startTick = now();
        state_->generation = generation;
        host->sounding_ = state_;
        state_->record(MusicRecord::Start, position);
        return true;
    }
    // Fails when the track is not started or is already paused; the position is frozen in
    // pausedAt.
    bool pause() override {
        if (!state_->started || state_->paused) return false;
        state_->pausedAt = state_->position();
        state_->paused = true;
        state_->record(MusicRecord::Pause, state_->pausedAt);
        return true;
    }
    // Restarts the clock from the frozen position.
    bool resume() override {
        if (!state_->started || !state_->paused) return false;
        state_->startPosition = state_->pausedAt;
        state_->startTick = now();
        state_->paused = false;
        state_->record(MusicRecord::Resume, state_->pausedAt);
        return true;
    }
    // While paused only the frozen position moves; while playing the clock restarts at the new
    // position.
    bool seek(std::int64_t position) override {
        if (!state_->started) return false;
        if (state_->paused) {
            state_->pausedAt = position;
        } else {
            state_->startPosition = position;
            state_->startTick = now();
        }
        state_->record(MusicRecord::Seek, position);
        return true;
    }
    // A track that is not started records nothing.
    void halt() override {
        if (!state_->started) return;
        state_->record(MusicRecord::Halt, state_->position());
        state_->started = false;
        if (state_->host->sounding_ == state_) state_->host->sounding_ = nullptr;
    }
    std::int64_t position() override { return state_->position(); }
    std::int64_t duration() override { return state_->length; }

private:
    AudioHost::TrackState* state_;
};

}  // namespace

int AudioHost::soundsPlaying() const {
    int n = 0;
    for (const VoiceState* v : voices_)
        if (v->playing()) ++n;
    return n;
}

// Ends the sounding track at once, whatever its position; false when none is sounding or it is
// paused.
bool AudioHost::completeMusic() {
    if (!sounding_ || !sounding_->sounding()) return false;
    sounding_->end();
    return true;
}

void AudioHost::poll() {
    // Because position() is capped at the length, a playing track reaches this bound exactly and
    // ends on the next poll.
    if (sounding_ && sounding_->sounding() && sounding_->position() >= sounding_->length) sounding_->end();
}

bool AudioHost::openDevice() {
    // Each attempt is counted, failed ones too.
    ++deviceOpens;
    if (deviceFails) return false;
    deviceOpen = true;
    return true;
}

void AudioHost::closeDevice() { deviceOpen = false; }

std::unique_ptr<SoundVoice> AudioHost::createVoice(const wav::Format& format, const unsigned char* bytes,
                                                   std::uint32_t size) {
    auto* state = new VoiceState;
    state->host = this;
    state->id = nextVoice_++;
    state->size = size;
    // At least 1, so the divisions in elapsedBytes and playing never divide by zero.
    state->blockAlign = std::max<std::uint32_t>(format.blockAlign, 1);
    state->bytesPerSecond = std::max<std::uint64_t>(static_cast<std::uint64_t>(format.samplesPerSec) * format.blockAlign, 1);
    voices_.push_back(state);
    // The record keeps its own copy of the sample bytes.
    loads.push_back(SoundLoadRecord{state->id, format, std::vector<unsigned char>(bytes, bytes + size)});
    return std::make_unique<Voice>(state);
}

std::unique_ptr<MusicTrack> AudioHost::openTrack(const std::string& hostPath) {
    // The open is recorded before any check, so failed opens appear too.
    music.push_back(MusicRecord{MusicRecord::Open, hostPath, 0});
    if (openFailures.count(hostPath)) return nullptr;
    auto file = readFile(hostPath);
    if (!file) return nullptr;
    std::int64_t length = wavDuration(*file);
    if (length < 0) {
        // A file that is not a WAV is accepted only when it begins with "OggS", and then takes
        // defaultDuration.
        if (file->size() < 4 || std::memcmp(file->data(), "OggS", 4) != 0) return nullptr;
        length = defaultDuration;
    }
    // An entry in durations overrides the length from the file.
    if (auto it = durations.find(hostPath); it != durations.end()) length = it->second;
    auto* state = new TrackState;
    state->host = this;
    state->path = hostPath;
    state->length = length;
    return std::make_unique<Track>(state);
}

AudioHost& installAudio() {
    auto host = std::make_unique<AudioHost>();
    AudioHost* raw = host.get();
    installAudioBackend(std::move(host));
    // The backend owns the host; g_current only points at it.
    g_current = raw;
    return *raw;
}

// Requires installAudio to have run, or it dereferences null.
AudioHost& audio() { return *g_current; }

void pollAudio() {
    // Polls only while this host is still the installed audio backend.
    if (g_current && audioBackend() == g_current) g_current->poll();
}

}  // namespace plat::headless
