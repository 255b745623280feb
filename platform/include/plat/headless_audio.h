// The virtual audio device of the headless backend: it sounds nothing, records what plays, and
// lets a sound play for as long as its bytes last in virtual time (the host's millisecond
// tick). Music tracks last as long as their WAV data says, or as long as a test sets; a test can
// make the device fail, make a file fail to open, and end the running track at once.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plat/WavFormat.h"
#include "plat/audio_backend.h"

namespace plat::headless {

// A voice made from a buffer's bytes (at unlock, or at the first play of a buffer never written).
struct SoundLoadRecord {
    int voice = 0;
    wav::Format format;
    std::vector<unsigned char> bytes;
};
struct SoundPlayRecord {
    int voice = 0;
    std::uint32_t offset = 0;
    bool looping = false;
    std::uint32_t tick = 0;
};
struct SoundStopRecord {
    int voice = 0;
    std::uint32_t offset = 0;  // reached
};

struct MusicRecord {
    enum Kind { Open, Start, Pause, Resume, Seek, Halt, Close, End };
    Kind kind = Open;
    std::string path;           // host path
    std::int64_t position = 0;  // Start, Seek: where; Halt, End: reached
};

class AudioHost : public AudioBackend {
public:
    // Controls.
    bool deviceFails = false;                     // opening the device fails
    std::set<std::string> openFailures;           // host paths whose opening fails
    std::map<std::string, std::int64_t> durations;  // track lengths (100-ns units) by host path
    // Length of a file that is neither set above nor a WAV file (Ogg Vorbis).
    std::int64_t defaultDuration = 60 * 10'000'000LL;

    // Record.
    bool deviceOpen = false;
    int deviceOpens = 0;
    std::vector<SoundLoadRecord> loads;
    std::vector<SoundPlayRecord> plays;
    std::vector<SoundStopRecord> stops;
    std::vector<MusicRecord> music;

    // Voices sounding now.
    int soundsPlaying() const;
    // Ends the track that is sounding now, as if its output had reached the end: the stream
    // queues its completion and posts its message. False when no track sounds.
    bool completeMusic();
    // Ends the track that is sounding now when virtual time has reached its end. The host's
    // message pump calls it whenever the game finds the queue empty.
    void poll();

    // AudioBackend.
    bool openDevice() override;
    void closeDevice() override;
    std::unique_ptr<SoundVoice> createVoice(const wav::Format& format, const unsigned char* bytes,
                                            std::uint32_t size) override;
    std::unique_ptr<MusicTrack> openTrack(const std::string& hostPath) override;

    struct VoiceState;
    struct TrackState;
    std::vector<VoiceState*> voices_;
    TrackState* sounding_ = nullptr;
    int nextVoice_ = 1;
};

// Installs a fresh virtual device (plat::headless::install() does so too) and returns it.
AudioHost& installAudio();
// The virtual device installed last.
AudioHost& audio();
// For the host's pump: poll() on the installed device, if any.
void pollAudio();

}  // namespace plat::headless
