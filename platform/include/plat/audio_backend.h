// The seam between the shared sound code (plat/audio.h) and an audio backend: SDL2_mixer for
// the real game, a virtual device for tests. The shared code keeps the buffers' bytes, their
// positions, the streams' states and event queues; a backend only sounds them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "plat/WavFormat.h"

namespace plat {

// One effect buffer as the device holds it, made from the buffer's bytes when they are
// unlocked. The bytes stay unchanged and alive until the voice is destroyed.
class SoundVoice {
public:
    virtual ~SoundVoice() = default;  // halts it
    // Plays from the byte offset (a whole frame) to the end, or looping: to the end, then
    // again and again from the start. A voice that is playing starts over from there.
    virtual bool start(std::uint32_t offset, bool loop) = 0;
    virtual bool playing() = 0;
    // Halts it and tells the byte offset reached (as near as the device knows).
    virtual std::uint32_t halt() = 0;
};

// One music file as the device plays it. Only one track plays at a time: starting one ends
// another without a completion.
class MusicTrack {
public:
    virtual ~MusicTrack() = default;  // halts it without a completion
    // Plays from the position (100-ns units), starting over when it was started before. When
    // the output reaches the end the backend calls musicTrackEnded(generation), from any thread.
    virtual bool start(std::int64_t position, std::uint64_t generation) = 0;
    virtual bool pause() = 0;
    virtual bool resume() = 0;
    virtual bool seek(std::int64_t position) = 0;  // while started; false when it cannot
    virtual void halt() = 0;                       // ends the output without a completion
    virtual std::int64_t position() = 0;           // while started
    virtual std::int64_t duration() = 0;           // -1 when unknown
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool openDevice() = 0;
    // Every voice and track has been destroyed before.
    virtual void closeDevice() = 0;
    virtual std::unique_ptr<SoundVoice> createVoice(const wav::Format& format, const unsigned char* bytes,
                                                    std::uint32_t size) = 0;
    // Null when the file is missing or cannot be played. hostPath is a host file path.
    virtual std::unique_ptr<MusicTrack> openTrack(const std::string& hostPath) = 0;
};

// Installs the audio backend (replacing one before: every buffer and stream made on the old one
// is cut off and every hold on the device ends). Without one the device never opens.
void installAudioBackend(std::unique_ptr<AudioBackend> backend);
AudioBackend* audioBackend();

// For backends, from any thread: the track started with this generation reached its end.
// Completions of a stream that was stopped, moved or closed since are ignored.
void musicTrackEnded(std::uint64_t generation);

// For tests of that rule: a function that musicTrackEnded calls after it has taken the
// generation's stream and before it queues the completion, with no lock held, so that the
// window thread's side of the race can be run in between. Set while no track can end; empty
// for none.
void setMusicEndedHook(std::function<void()> hook);

}  // namespace plat
