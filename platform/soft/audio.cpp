// The shared part of sound: holds on the device, effect buffers with their bytes, positions and
// lock state, music streams with their states, event queues and generation numbers. Backends
// only sound what this code hands them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "plat/audio.h"
#include "plat/audio_backend.h"
#include "plat/bytes.h"
#include "plat/file.h"
#include "plat/timing.h"

namespace plat {

namespace {

// The events of one stream. The completion arrives on the audio thread, so this is the one
// part guarded by a lock; everything else belongs to the window thread.
struct EventQueue {
    std::mutex mutex;
    std::deque<long> events;
    WindowHandle window = nullptr;
    std::uint32_t message = 0;
    bool ended = false;  // the output of the current start reached the end
    // The generation of the current start, whose end it takes; 0 once that start is halted. An
    // end may be taken from the generations on the audio thread just before the window thread
    // halts or restarts the stream: checked here, under the same lock as the queue, such an
    // end finds another start and queues nothing.
    std::uint64_t generation = 0;
};

// Started tracks by generation. Never destroyed: a completion may come in while the program
// ends.
struct Generations {
    std::mutex mutex;
    std::map<std::uint64_t, std::shared_ptr<EventQueue>> live;
    std::uint64_t next = 1;
};

Generations& generations() {
    static auto* g = new Generations;
    return *g;
}

// Set once the audio state below has been destroyed at exit; buffers and streams that outlive
// it then only free their memory.
bool g_audioGone = false;

struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    bool deviceOpen = false;
    int holds = 0;
    bool effectsHold = false;
    std::uint64_t effectsEpoch = 1;  // changes whenever the effects' hold ends
    std::uint64_t backendEpoch = 1;  // changes whenever the backend is replaced
    std::set<SoundBuffer*> buffers;
    std::set<MusicStream*> streams;

    ~AudioState();
    void cutOff();
};

AudioState& audio() {
    static AudioState s;
    return s;
}

bool acquire() {
    auto& s = audio();
    if (!s.backend) return false;
    if (!s.deviceOpen) {
        timing::Span span(timing::Kind::Audio);
        if (!s.backend->openDevice()) return false;
        s.deviceOpen = true;
    }
    ++s.holds;
    return true;
}

void release() {
    auto& s = audio();
    if (s.holds > 0) --s.holds;
    if (s.holds == 0 && s.deviceOpen) {
        s.deviceOpen = false;
        if (s.backend) s.backend->closeDevice();
    }
}

bool playableFormat(const wav::Format& f, std::uint32_t bytes) {
    if (f.formatTag != wav::kPcm) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
    if (f.samplesPerSec < kMinSampleRate || f.samplesPerSec > kMaxSampleRate) return false;
    return bytes > 0 && bytes <= kMaxSoundBufferBytes;
}

// The sample rate of a WAV file, from the first format chunk among its first 64 chunks;
// nothing when it is no WAV file or has no such chunk there.
std::optional<std::uint32_t> wavSampleRate(std::string_view gamePath) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file(openFile(gamePath, "rb"));
    if (!file) return std::nullopt;
    unsigned char head[12];
    if (std::fread(head, 1, sizeof head, file.get()) != sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return std::nullopt;
    for (int chunk = 0; chunk < 64; ++chunk) {
        unsigned char tag[8];
        if (std::fread(tag, 1, sizeof tag, file.get()) != sizeof tag) break;
        const std::uint32_t size = le::u32(tag + 4);
        if (std::memcmp(tag, "fmt ", 4) == 0) {
            unsigned char record[wav::kFormatRecordSize];
            if (size < sizeof record || std::fread(record, 1, sizeof record, file.get()) != sizeof record) break;
            return wav::readFormat(record).samplesPerSec;
        }
        if (std::memcmp(tag, "data", 4) == 0) break;
        if (std::fseek(file.get(), static_cast<long>(size) + (size & 1), SEEK_CUR) != 0) break;
    }
    return std::nullopt;
}

}  // namespace

// ---- effect buffers ----

struct SoundBuffer::Impl {
    std::unique_ptr<SoundVoice> voice;
    std::uint64_t effectsEpoch = 0;
    bool locked = false;
    unsigned char* lockedAt = nullptr;
    std::uint32_t position = 0;
    bool started = false;  // a play was started and not yet seen to end
    bool looping = false;

    void dropVoice() {
        voice.reset();
        started = false;
    }
};

// ---- music streams ----

struct MusicStream::Impl {
    std::unique_ptr<MusicTrack> track;
    std::shared_ptr<EventQueue> queue = std::make_shared<EventQueue>();
    std::uint64_t backendEpoch = 0;
    std::uint64_t generation = 0;  // of the current start; 0 when not started
    bool holdsDevice = false;

    bool ended() {
        std::lock_guard lock(queue->mutex);
        return queue->ended;
    }
    // Ends the output of the current start; unregistered first, so that an end the halt may
    // report finds nothing.
    void halt() {
        if (!generation) return;
        {
            std::lock_guard lock(generations().mutex);
            generations().live.erase(generation);
        }
        {
            std::lock_guard lock(queue->mutex);
            queue->generation = 0;
        }
        generation = 0;
        track->halt();
    }
    void cut() {
        halt();
        track.reset();
    }
};

namespace detail {
struct AudioAccess {
    static SoundBuffer::Impl& of(SoundBuffer* b) { return *b->impl_; }
    static MusicStream::Impl& of(MusicStream* m) { return *m->impl_; }
};
}  // namespace detail

void AudioState::cutOff() {
    for (SoundBuffer* b : buffers) detail::AudioAccess::of(b).dropVoice();
    for (MusicStream* m : streams) {
        detail::AudioAccess::of(m).cut();
        detail::AudioAccess::of(m).holdsDevice = false;
    }
    if (deviceOpen && backend) backend->closeDevice();
    deviceOpen = false;
    holds = 0;
    effectsHold = false;
    ++effectsEpoch;
    ++backendEpoch;
}

AudioState::~AudioState() {
    cutOff();
    backend.reset();
    g_audioGone = true;
}

void installAudioBackend(std::unique_ptr<AudioBackend> backend) {
    auto& s = audio();
    s.cutOff();
    s.backend = std::move(backend);
}

AudioBackend* audioBackend() { return audio().backend.get(); }

bool openSoundDevice() {
    auto& s = audio();
    if (s.effectsHold) return true;
    if (!acquire()) return false;
    s.effectsHold = true;
    return true;
}

void closeSoundDevice() {
    auto& s = audio();
    if (!s.effectsHold) return;
    for (SoundBuffer* b : s.buffers) detail::AudioAccess::of(b).dropVoice();
    s.effectsHold = false;
    ++s.effectsEpoch;
    release();
}

bool soundDeviceOpen() { return audio().effectsHold; }

SoundBuffer::SoundBuffer(const wav::Format& format, std::uint32_t bytes)
    : format_(format), bytes_(bytes, 0), impl_(std::make_unique<Impl>()) {}

std::unique_ptr<SoundBuffer> SoundBuffer::create(const wav::Format& format, std::uint32_t bytes) {
    auto& s = audio();
    if (!s.effectsHold || !playableFormat(format, bytes)) return nullptr;
    std::unique_ptr<SoundBuffer> buffer(new SoundBuffer(format, bytes));
    buffer->impl_->effectsEpoch = s.effectsEpoch;
    s.buffers.insert(buffer.get());
    return buffer;
}

SoundBuffer::~SoundBuffer() {
    if (g_audioGone) return;  // its voice went with the audio state
    impl_->dropVoice();
    audio().buffers.erase(this);
}

bool SoundBuffer::alive() const {
    auto& s = audio();
    return s.effectsHold && impl_->effectsEpoch == s.effectsEpoch && s.backend;
}

bool SoundBuffer::ensureVoice() {
    timing::Span span(timing::Kind::Audio);
    if (!impl_->voice) impl_->voice = audio().backend->createVoice(format_, bytes_.data(), size());
    return impl_->voice != nullptr;
}

bool SoundBuffer::lock(std::uint32_t offset, std::uint32_t bytes, Regions& out) {
    out = Regions{};
    if (!alive() || impl_->locked) return false;
    if (bytes == 0 || bytes > size() || offset >= size()) return false;
    std::uint32_t first = std::min(bytes, size() - offset);
    out.first = bytes_.data() + offset;
    out.firstBytes = first;
    if (first < bytes) {
        out.second = bytes_.data();
        out.secondBytes = bytes - first;
    }
    impl_->locked = true;
    impl_->lockedAt = out.first;
    return true;
}

bool SoundBuffer::unlock(const Regions& regions) {
    if (!alive() || !impl_->locked || regions.first != impl_->lockedAt) return false;
    impl_->locked = false;
    impl_->lockedAt = nullptr;
    bool wasPlaying = playing();
    std::uint32_t at = impl_->position;
    if (wasPlaying) at = impl_->voice->halt();
    if (at >= size()) at = 0;
    impl_->dropVoice();
    if (!ensureVoice()) return false;
    if (wasPlaying) {
        impl_->position = at - at % format_.blockAlign;
        impl_->started = impl_->voice->start(impl_->position, impl_->looping);
    }
    return true;
}

bool SoundBuffer::playing() {
    if (!alive() || !impl_->voice) return false;
    if (impl_->voice->playing()) return true;
    if (impl_->started) {
        // The once-play ran to its end.
        impl_->started = false;
        impl_->position = 0;
    }
    return false;
}

bool SoundBuffer::setPosition(std::uint32_t position) {
    if (!alive() || position >= size()) return false;
    position -= position % format_.blockAlign;
    impl_->position = position;
    if (playing()) impl_->started = impl_->voice->start(position, impl_->looping);
    return true;
}

bool SoundBuffer::play(bool looping) {
    if (!alive()) return false;
    if (playing()) return true;
    if (!ensureVoice()) return false;
    impl_->looping = looping;
    impl_->started = impl_->voice->start(impl_->position, looping);
    return impl_->started;
}

bool SoundBuffer::stop() {
    if (!alive()) return false;
    if (playing()) {
        std::uint32_t at = std::min(impl_->voice->halt(), size() - 1);
        impl_->position = at - at % format_.blockAlign;
        impl_->started = false;
    }
    return true;
}

// ---- music streams ----

namespace {
std::function<void()> g_musicEndedHook;
}  // namespace

void setMusicEndedHook(std::function<void()> hook) { g_musicEndedHook = std::move(hook); }

void musicTrackEnded(std::uint64_t generation) {
    std::shared_ptr<EventQueue> queue;
    {
        auto& g = generations();
        std::lock_guard lock(g.mutex);
        auto it = g.live.find(generation);
        if (it == g.live.end()) return;
        queue = it->second;
        g.live.erase(it);
    }
    if (g_musicEndedHook) g_musicEndedHook();
    WindowHandle window = nullptr;
    std::uint32_t message = 0;
    {
        std::lock_guard lock(queue->mutex);
        if (queue->generation != generation) return;  // halted or started again meanwhile
        queue->events.push_back(kMusicComplete);
        queue->ended = true;
        window = queue->window;
        message = queue->message;
    }
    if (window && message) postMessage(window, message, 0, 0);
}

MusicStream::MusicStream() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<MusicStream> MusicStream::open(std::string_view gamePath) {
    auto& s = audio();
    if (const auto rate = wavSampleRate(gamePath); rate && *rate < kMinSampleRate) {
        std::fprintf(stderr, "audio: music %.*s at %u Hz is below %u Hz: not opened\n", static_cast<int>(gamePath.size()),
                     gamePath.data(), *rate, kMinSampleRate);
        return nullptr;
    }
    if (!acquire()) return nullptr;
    std::unique_ptr<MusicTrack> track = s.backend->openTrack(hostPath(gamePath));
    if (!track) {
        release();
        return nullptr;
    }
    std::unique_ptr<MusicStream> stream(new MusicStream());
    stream->impl_->track = std::move(track);
    stream->impl_->backendEpoch = s.backendEpoch;
    stream->impl_->holdsDevice = true;
    s.streams.insert(stream.get());
    return stream;
}

MusicStream::~MusicStream() {
    if (g_audioGone) return;  // its track went with the audio state
    impl_->cut();
    {
        std::lock_guard lock(impl_->queue->mutex);
        impl_->queue->events.clear();
        impl_->queue->window = nullptr;
        impl_->queue->message = 0;
    }
    audio().streams.erase(this);
    if (impl_->holdsDevice) release();
}

bool MusicStream::alive() const { return impl_->track && impl_->backendEpoch == audio().backendEpoch; }

bool MusicStream::start(std::int64_t position) {
    deactivate();
    std::uint64_t generation = 0;
    {
        auto& g = generations();
        std::lock_guard lock(g.mutex);
        generation = g.next++;
        g.live[generation] = impl_->queue;
    }
    {
        std::lock_guard lock(impl_->queue->mutex);
        impl_->queue->ended = false;
        impl_->queue->generation = generation;
    }
    impl_->generation = generation;
    if (!impl_->track->start(position, generation)) {
        deactivate();
        return false;
    }
    position_ = position;
    return true;
}

void MusicStream::deactivate() { impl_->halt(); }

bool MusicStream::run() {
    if (!alive()) return false;
    if (state_ == State::Running) return true;
    bool ok = false;
    if (state_ == State::Paused && impl_->generation && !impl_->ended())
        ok = impl_->track->resume();
    else
        ok = start(position_);
    if (ok) state_ = State::Running;
    return ok;
}

bool MusicStream::pause() {
    if (!alive()) return false;
    if (state_ == State::Running && impl_->generation) {
        std::int64_t at = 0;
        position(at);
        position_ = at;
        if (!impl_->ended()) impl_->track->pause();
    }
    state_ = State::Paused;
    return true;
}

bool MusicStream::stop() {
    if (!alive()) return false;
    if (impl_->generation) {
        std::int64_t at = 0;
        position(at);
        position_ = at;
        deactivate();
    }
    state_ = State::Stopped;
    return true;
}

bool MusicStream::position(std::int64_t& out) {
    if (!alive()) return false;
    out = position_;
    if (impl_->generation) {
        if (!impl_->ended()) {
            std::int64_t at = impl_->track->position();
            if (at >= 0) out = at;
        } else {
            std::int64_t end = impl_->track->duration();
            if (end >= 0) out = end;
        }
    }
    return true;
}

bool MusicStream::setPosition(std::int64_t position) {
    if (!alive() || position < 0) return false;
    position_ = position;
    bool started = impl_->generation != 0;
    bool sounding = started && !impl_->ended();
    if (state_ == State::Running) {
        if (sounding && impl_->track->seek(position)) return true;
        return start(position);
    }
    if (state_ == State::Paused && started && (!sounding || !impl_->track->seek(position))) deactivate();
    return true;
}

void MusicStream::setNotify(WindowHandle window, std::uint32_t message) {
    std::lock_guard lock(impl_->queue->mutex);
    impl_->queue->window = window;
    impl_->queue->message = message;
}

bool MusicStream::nextEvent(long& code) {
    std::lock_guard lock(impl_->queue->mutex);
    if (impl_->queue->events.empty()) return false;
    code = impl_->queue->events.front();
    impl_->queue->events.pop_front();
    return true;
}

}  // namespace plat
