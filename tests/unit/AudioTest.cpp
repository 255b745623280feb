// The platform's sound on the virtual device: device holds, buffer formats, two-region locks,
// plays in virtual time, and music streams with their events, notifications and generations.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "WavWriter.h"
#include "plat/audio.h"
#include "plat/audio_backend.h"
#include "plat/bytes.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"

namespace {

using plat::MusicStream;
using plat::SoundBuffer;
namespace wav = plat::wav;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = &plat::headless::install();
        audio = &plat::headless::audio();
    }
    plat::headless::Host* host = nullptr;
    plat::headless::AudioHost* audio = nullptr;
};

TEST_F(AudioTest, DeviceHoldsAndInjectedFailure) {
    audio->deviceFails = true;
    EXPECT_FALSE(plat::openSoundDevice());
    EXPECT_FALSE(plat::soundDeviceOpen());
    EXPECT_EQ(SoundBuffer::create(wav::pcm(22050, 1, 16), 1000), nullptr);

    audio->deviceFails = false;
    ASSERT_TRUE(plat::openSoundDevice());
    EXPECT_TRUE(plat::openSoundDevice());  // one hold
    EXPECT_EQ(audio->deviceOpens, 2);
    EXPECT_TRUE(audio->deviceOpen);
    plat::closeSoundDevice();
    EXPECT_FALSE(audio->deviceOpen);
}

TEST_F(AudioTest, BufferFormatsThatAreRefused) {
    ASSERT_TRUE(plat::openSoundDevice());
    struct Case {
        const char* what;
        wav::Format format;
        std::uint32_t bytes;
        bool made;
    };
    auto with = [](wav::Format f, auto change) {
        change(f);
        return f;
    };
    const wav::Format good = wav::pcm(22050, 2, 16);
    const Case cases[] = {
        {"16-bit stereo", good, 4000, true},
        {"8-bit mono", wav::pcm(11025, 1, 8), 1, true},
        {"largest size", wav::pcm(8000, 1, 8), plat::kMaxSoundBufferBytes, true},
        {"not PCM", with(good, [](wav::Format& f) { f.formatTag = 3; }), 4000, false},
        {"three channels", wav::pcm(22050, 3, 16), 4000, false},
        {"24 bits", wav::pcm(22050, 2, 24), 4000, false},
        {"block align", with(good, [](wav::Format& f) { f.blockAlign = 2; }), 4000, false},
        {"rate 99", wav::pcm(99, 1, 16), 4000, false},
        {"rate 200001", wav::pcm(200001, 1, 16), 4000, false},
        {"size 0", good, 0, false},
        {"size above the cap", good, plat::kMaxSoundBufferBytes + 1, false},
    };
    for (const Case& c : cases) {
        auto b = SoundBuffer::create(c.format, c.bytes);
        EXPECT_EQ(b != nullptr, c.made) << c.what;
        if (b) {
            EXPECT_EQ(b->size(), c.bytes) << c.what;
        }
    }
}

TEST_F(AudioTest, LockGivesTwoRegionsPastTheEndAndUnlockHandsTheBytesOver) {
    ASSERT_TRUE(plat::openSoundDevice());
    auto b = SoundBuffer::create(wav::pcm(8000, 1, 8), 100);
    ASSERT_NE(b, nullptr);
    SoundBuffer::Regions r;
    ASSERT_TRUE(b->lock(90, 20, r));
    EXPECT_EQ(r.firstBytes, 10u);
    EXPECT_EQ(r.secondBytes, 10u);
    EXPECT_EQ(r.second + 90, r.first);
    SoundBuffer::Regions again;
    EXPECT_FALSE(b->lock(0, 10, again));  // already locked
    std::fill(r.first, r.first + r.firstBytes, 0xAA);
    std::fill(r.second, r.second + r.secondBytes, 0x55);
    ASSERT_TRUE(b->unlock(r));
    ASSERT_EQ(audio->loads.size(), 1u);
    const auto& bytes = audio->loads[0].bytes;
    ASSERT_EQ(bytes.size(), 100u);
    EXPECT_EQ(bytes[0], 0x55);
    EXPECT_EQ(bytes[9], 0x55);
    EXPECT_EQ(bytes[10], 0);  // made zeroed
    EXPECT_EQ(bytes[89], 0);
    EXPECT_EQ(bytes[90], 0xAA);

    EXPECT_FALSE(b->lock(0, 101, r));  // more than the buffer
    EXPECT_FALSE(b->lock(100, 1, r));  // past the end
    EXPECT_FALSE(b->lock(0, 0, r));
    EXPECT_FALSE(b->unlock(r));  // not locked
}

TEST_F(AudioTest, PlaysForTheLengthOfItsBytesInVirtualTime) {
    ASSERT_TRUE(plat::openSoundDevice());
    auto b = SoundBuffer::create(wav::pcm(1000, 1, 16), 2000);  // 2000 bytes at 2000 bytes/s: 1 s
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->play(false));
    EXPECT_TRUE(b->playing());
    EXPECT_TRUE(b->play(false));  // while playing: nothing changes
    EXPECT_EQ(audio->plays.size(), 1u);
    host->advance(999);
    EXPECT_TRUE(b->playing());
    host->advance(1);
    EXPECT_FALSE(b->playing());

    // From the middle it lasts half as long; a loop goes on until stopped, and stop keeps the
    // position it reached (wrapped).
    ASSERT_TRUE(b->setPosition(1001));  // rounded down to a whole frame
    ASSERT_TRUE(b->play(false));
    EXPECT_EQ(audio->plays.back().offset, 1000u);
    host->advance(500);
    EXPECT_FALSE(b->playing());
    ASSERT_TRUE(b->play(true));  // the ended once-play left the position at the start
    EXPECT_EQ(audio->plays.back().offset, 0u);
    host->advance(2500);
    EXPECT_TRUE(b->playing());
    ASSERT_TRUE(b->stop());
    EXPECT_FALSE(b->playing());
    EXPECT_EQ(audio->stops.back().offset, 1000u);  // 5000 bytes played, wrapped at 2000
    EXPECT_FALSE(b->setPosition(2000));
}

TEST_F(AudioTest, SeveralEffectsSoundAtOnceAndClosingSilencesThem) {
    ASSERT_TRUE(plat::openSoundDevice());
    auto a = SoundBuffer::create(wav::pcm(22050, 1, 16), 44100);
    auto b = SoundBuffer::create(wav::pcm(11025, 2, 8), 22050);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->play(false));
    ASSERT_TRUE(b->play(true));
    EXPECT_EQ(audio->soundsPlaying(), 2);
    plat::closeSoundDevice();
    EXPECT_EQ(audio->soundsPlaying(), 0);
    EXPECT_FALSE(a->playing());
    EXPECT_FALSE(a->play(false));
    SoundBuffer::Regions r;
    EXPECT_FALSE(b->lock(0, 10, r));
    // A new hold does not bring the old buffers back.
    ASSERT_TRUE(plat::openSoundDevice());
    EXPECT_FALSE(a->play(false));
}

// ---- music ----

// A WAV music file of `seconds` length (8-bit mono at 8000 Hz, as the writer makes it).
void writeTrack(const std::string& path, int seconds) {
    std::string samples(static_cast<std::size_t>(8000 * seconds) - wav::kUnheardTailBytes, '\x80');
    testsupport::writeFile(path, tools::writeWav(wav::pcm(8000, 1, 8), samples));
}

TEST_F(AudioTest, StreamsOpenOnlyPlayableFiles) {
    testsupport::TempDir dir;
    writeTrack("song.wav", 2);
    testsupport::writeFile("notes.txt", "not music at all");
    testsupport::writeFile("song.ogg", std::string("OggS") + std::string(60, '\0'));
    EXPECT_EQ(MusicStream::open("missing.wav"), nullptr);
    EXPECT_EQ(MusicStream::open("notes.txt"), nullptr);
    EXPECT_NE(MusicStream::open("song.ogg"), nullptr);
    audio->openFailures.insert("song.wav");
    EXPECT_EQ(MusicStream::open("song.wav"), nullptr);
    audio->openFailures.clear();
    audio->deviceFails = true;
    EXPECT_EQ(MusicStream::open("song.wav"), nullptr);
    audio->deviceFails = false;

    std::filesystem::create_directory("music");
    writeTrack("music/song.wav", 2);
    auto s = MusicStream::open("music\\song.wav");  // backslashes become slashes
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->hasVideo());
    EXPECT_EQ(audio->music.back().path, "music/song.wav");
    EXPECT_TRUE(audio->deviceOpen);  // a stream holds the device on its own
    s.reset();
    EXPECT_FALSE(audio->deviceOpen);
}

TEST_F(AudioTest, WavMusicBelowTheLowestEffectRateIsRefused) {
    testsupport::TempDir dir;
    // A WAV file with another chunk before its format chunk, at each rate.
    auto track = [](std::uint32_t rate) {
        std::string file = tools::writeWav(wav::pcm(rate, 1, 8), std::string(4000, '\x80'));
        const std::string list = std::string("LIST\x05\0\0\0abcde\0", 14);  // odd size: one pad byte
        file.insert(12, list);
        plat::le::put32(reinterpret_cast<unsigned char*>(file.data()) + wav::kRiffSize, static_cast<std::uint32_t>(file.size() - 8));
        return file;
    };
    const struct {
        std::uint32_t rate;
        bool opens;
    } cases[] = {{0, false}, {1, false}, {99, false}, {100, true}, {8000, true}, {2000000, true}};
    for (const auto& c : cases) {
        testsupport::writeFile("t.wav", track(c.rate));
        EXPECT_EQ(MusicStream::open("t.wav") != nullptr, c.opens) << c.rate;
    }
    // The backend never saw the refused files.
    int opened = 0;
    for (const auto& r : audio->music) opened += r.kind == plat::headless::MusicRecord::Open;
    EXPECT_EQ(opened, 3);
}

TEST_F(AudioTest, StreamRunsPausesAndReportsPositionsIn100ns) {
    testsupport::TempDir dir;
    writeTrack("song.wav", 3);
    auto s = MusicStream::open("song.wav");
    ASSERT_NE(s, nullptr);
    std::int64_t at = -1;
    ASSERT_TRUE(s->run());
    host->advance(1250);
    ASSERT_TRUE(s->position(at));
    EXPECT_EQ(at, 12'500'000);
    ASSERT_TRUE(s->pause());
    host->advance(1000);
    ASSERT_TRUE(s->position(at));
    EXPECT_EQ(at, 12'500'000);
    EXPECT_EQ(s->state(), MusicStream::State::Paused);
    ASSERT_TRUE(s->setPosition(5'000'000));
    ASSERT_TRUE(s->run());
    host->advance(100);
    ASSERT_TRUE(s->position(at));
    EXPECT_EQ(at, 6'000'000);
    ASSERT_TRUE(s->stop());
    host->advance(100);
    ASSERT_TRUE(s->position(at));
    EXPECT_EQ(at, 6'000'000);  // stop keeps the position
    EXPECT_FALSE(s->setPosition(-1));
}

TEST_F(AudioTest, CompletionQueuesTheEventPostsTheMessageAndARewindPlaysAgain) {
    testsupport::TempDir dir;
    writeTrack("song.wav", 2);
    auto s = MusicStream::open("song.wav");
    ASSERT_NE(s, nullptr);
    plat::WindowHandle window = reinterpret_cast<plat::WindowHandle>(0x1234);
    s->setNotify(window, 0x0499);
    ASSERT_TRUE(s->run());
    long code = 0;
    host->advance(1999);
    audio->poll();
    EXPECT_FALSE(s->nextEvent(code));
    host->advance(1);
    audio->poll();
    ASSERT_TRUE(s->nextEvent(code));
    EXPECT_EQ(code, plat::kMusicComplete);
    EXPECT_FALSE(s->nextEvent(code));
    plat::Message m;
    ASSERT_TRUE(plat::peekMessage(m));
    EXPECT_EQ(m.message, 0x0499u);
    EXPECT_EQ(m.window, window);
    ASSERT_TRUE(plat::getMessage(m));

    // Still running, at the end; moving the position plays again from there.
    EXPECT_EQ(s->state(), MusicStream::State::Running);
    std::int64_t at = 0;
    ASSERT_TRUE(s->position(at));
    EXPECT_EQ(at, 20'000'000);
    ASSERT_TRUE(s->setPosition(0));
    EXPECT_EQ(audio->music.back().kind, plat::headless::MusicRecord::Start);
    EXPECT_EQ(audio->music.back().position, 0);
    host->advance(500);
    ASSERT_TRUE(s->position(at));
    EXPECT_EQ(at, 5'000'000);
    // Injected completion ends it at once.
    ASSERT_TRUE(audio->completeMusic());
    EXPECT_TRUE(s->nextEvent(code));
    EXPECT_FALSE(audio->completeMusic());  // nothing sounds now
}

TEST_F(AudioTest, ClosingDropsPendingEventsAndLateEndsFindNothing) {
    testsupport::TempDir dir;
    writeTrack("a.wav", 1);
    writeTrack("b.wav", 1);
    auto a = MusicStream::open("a.wav");
    ASSERT_NE(a, nullptr);
    a->setNotify(reinterpret_cast<plat::WindowHandle>(0x1), 0x0499);
    ASSERT_TRUE(a->run());
    ASSERT_TRUE(audio->completeMusic());  // queued and posted, not yet handled
    a.reset();
    auto b = MusicStream::open("b.wav");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->run());
    long code = 0;
    EXPECT_FALSE(b->nextEvent(code));  // the message in the queue finds nothing here

    // A stopped or moved stream ignores the end of the start it replaced.
    ASSERT_TRUE(b->stop());
    host->advance(5000);
    audio->poll();
    EXPECT_FALSE(b->nextEvent(code));
    ASSERT_TRUE(b->run());
    host->advance(999);
    ASSERT_TRUE(b->setPosition(0));
    host->advance(999);
    audio->poll();
    EXPECT_FALSE(b->nextEvent(code));
    host->advance(1);
    audio->poll();
    EXPECT_TRUE(b->nextEvent(code));
}

TEST_F(AudioTest, AStopOrRestartBeforeTheCompletionIsQueuedIgnoresIt) {
    // The end of a start arrives on the audio thread; the window thread stops or starts the
    // stream again before the completion is queued. That completion belongs to a start that
    // is gone: nothing is queued, and the new start is not taken for ended.
    testsupport::TempDir dir;
    writeTrack("a.wav", 2);
    struct Case {
        const char* what;
        std::function<void(MusicStream&)> between;
        bool sounding;     // whether a start sounds afterwards
        std::int64_t at;  // its position 0.3 s later
    };
    const Case cases[] = {
        {"a restart", [](MusicStream& s) { EXPECT_TRUE(s.setPosition(0)); }, true, 3'000'000},
        {"a stop", [](MusicStream& s) { EXPECT_TRUE(s.stop()); }, false, 0},
        // The stop keeps the position the end found, 0.5 s in.
        {"a stop and a run", [](MusicStream& s) { EXPECT_TRUE(s.stop()); EXPECT_TRUE(s.run()); }, true, 8'000'000},
    };
    for (const Case& c : cases) {
        auto s = MusicStream::open("a.wav");
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->run());
        host->advance(500);
        int ran = 0;
        plat::setMusicEndedHook([&] {
            ++ran;
            c.between(*s);
        });
        EXPECT_TRUE(audio->completeMusic());
        plat::setMusicEndedHook({});
        EXPECT_EQ(ran, 1) << c.what;
        long code = 0;
        EXPECT_FALSE(s->nextEvent(code)) << c.what;
        if (c.sounding) {
            // The new start sounds: its position moves on, a pause pauses it, and its own end
            // is reported.
            host->advance(300);
            std::int64_t at = 0;
            ASSERT_TRUE(s->position(at));
            EXPECT_EQ(at, c.at) << c.what;
            ASSERT_TRUE(s->pause());
            EXPECT_EQ(audio->music.back().kind, plat::headless::MusicRecord::Pause) << c.what;
            ASSERT_TRUE(s->run());
            EXPECT_TRUE(audio->completeMusic());
            EXPECT_TRUE(s->nextEvent(code)) << c.what;
        }
    }
}

TEST_F(AudioTest, TheHostPumpEndsTracksWhenTheGameFindsTheQueueEmpty) {
    testsupport::TempDir dir;
    writeTrack("a.wav", 1);
    auto a = MusicStream::open("a.wav");
    ASSERT_NE(a, nullptr);
    a->setNotify(reinterpret_cast<plat::WindowHandle>(0x1), 0x0499);
    ASSERT_TRUE(a->run());
    host->onIdle = [this](bool) { host->advance(100); };
    plat::Message m;
    int looks = 0;
    while (!plat::peekMessage(m) && looks < 100) ++looks;
    EXPECT_EQ(m.message, 0x0499u);
    EXPECT_EQ(looks, 9);  // 1 s of virtual time in 100-ms steps
}

}  // namespace
