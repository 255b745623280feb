// Sound for the game: the audio device, static effect buffers in the formats that a WAV format
// record describes, and music streams played from files whose completion is queued as an event
// and announced by a message posted to a window. Everything here is called on the window
// thread; only the completion of a stream arrives from elsewhere, through the message queue.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "plat/WavFormat.h"
#include "plat/window.h"

namespace plat {

namespace detail {
struct AudioAccess;
}

// The effects' hold on the audio device. Opening can fail (no device): the game then runs
// silent. Opening twice is one hold. Closing releases every effect buffer's sound: buffers made
// before stay valid objects whose calls fail. Music streams hold the device on their own.
bool openSoundDevice();
void closeSoundDevice();
bool soundDeviceOpen();

// The largest static buffer, in bytes.
inline constexpr std::uint32_t kMaxSoundBufferBytes = 0x0FFFFFFF;
// The sample rates of effect buffers, in Hz. A WAV music file below the lowest is refused too:
// the device's conversion from such a rate takes memory out of all proportion to the file.
inline constexpr std::uint32_t kMinSampleRate = 100;
inline constexpr std::uint32_t kMaxSampleRate = 200000;

// A static effect buffer: its bytes are samples in its format (8-bit unsigned or 16-bit signed
// little-endian, interleaved frames), zero when made, written through lock and unlock. It plays
// once from its position to its end, or loops (wrapping to the start) until stopped. Any number
// of buffers sound at once, each converted from its own format.
class SoundBuffer {
public:
    // A buffer of `bytes` bytes; null without an open device or when the format is refused:
    // a tag other than PCM, channels other than 1 or 2, bits other than 8 or 16, a block
    // alignment other than channels * bits / 8, a rate outside kMinSampleRate..kMaxSampleRate,
    // or a size of 0 or above kMaxSoundBufferBytes. The real device may still refuse to sound
    // it when its conversion to the device's format would take too much memory.
    static std::unique_ptr<SoundBuffer> create(const wav::Format& format, std::uint32_t bytes);
    ~SoundBuffer();  // stops it

    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // The bytes [offset, offset + bytes) wrapping past the end: the first region runs from the
    // offset to at most the end, the second (when the range passes the end) from the start.
    struct Regions {
        unsigned char* first = nullptr;
        std::uint32_t firstBytes = 0;
        unsigned char* second = nullptr;
        std::uint32_t secondBytes = 0;
    };
    // False for 0 bytes, more bytes than the buffer holds, an offset past the end, a buffer
    // already locked, or a closed device.
    bool lock(std::uint32_t offset, std::uint32_t bytes, Regions& out);
    // Hands the written bytes to the device (a buffer that is playing starts again at its
    // position). False when it was not locked or the device cannot take the sound.
    bool unlock(const Regions& regions);

    bool playing();
    // Where the next play starts, in bytes (rounded down to a whole frame); while playing, it
    // moves playback there. False for a position past the end. A once-play that ran to the end
    // leaves it at the start; stop leaves it where playback was.
    bool setPosition(std::uint32_t position);
    // Plays from the position, once or looping. While it is already playing nothing changes.
    bool play(bool looping);
    bool stop();

    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    const wav::Format& format() const { return format_; }

    struct Impl;

private:
    friend struct detail::AudioAccess;
    SoundBuffer(const wav::Format& format, std::uint32_t bytes);
    bool alive() const;
    bool ensureVoice();

    wav::Format format_;
    std::vector<unsigned char> bytes_;
    std::unique_ptr<Impl> impl_;
};

// The event a stream queues when its output reaches the end of the file.
inline constexpr long kMusicComplete = 1;
// Stream positions are in units of 100 ns.
inline constexpr std::int64_t kMusicUnitsPerSecond = 10'000'000;

// A music stream over one file (WAV and Ogg Vorbis at least): stopped, paused or running.
// When its output reaches the end it queues kMusicComplete and posts the notification message
// (if one is set) to its window; it stays running, and moving the position then plays again
// from there. Closing (destroying) it drops the events it still had, so a notification already
// in the queue finds nothing and never touches the next stream. Audio only: a stream never has
// a video window. One stream sounds at a time: running one silences another.
class MusicStream {
public:
    // Null when the file is missing or cannot be played (a WAV file below kMinSampleRate
    // among them, with a line on stderr), or no device can be opened.
    static std::unique_ptr<MusicStream> open(std::string_view gamePath);
    ~MusicStream();

    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    enum class State { Stopped, Paused, Running };
    // Output from the position (or on from a pause). Running already: nothing changes.
    bool run();
    // Holds the output at the position; a stopped stream becomes paused without output.
    bool pause();
    // Ends the output, keeping the position.
    bool stop();
    State state() const { return state_; }

    bool position(std::int64_t& out);
    bool setPosition(std::int64_t position);  // false for a negative position

    // Where the completion is announced: message to window, posted once per queued event.
    void setNotify(WindowHandle window, std::uint32_t message);
    // Takes the oldest queued event; false when there is none.
    bool nextEvent(long& code);

    bool hasVideo() const { return false; }

    struct Impl;

private:
    friend struct detail::AudioAccess;
    MusicStream();
    bool start(std::int64_t position);
    void deactivate();
    bool alive() const;

    State state_ = State::Stopped;
    std::int64_t position_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
