// CSound over the virtual device: the R - 800 fill, refusals and their log lines, sound
// switched off, and plays that do not restart a sounding effect.
#include <gtest/gtest.h>

#include <filesystem>

#include "Log.h"
#include "Sound.h"
#include "TestSupport.h"
#include "WavWriter.h"
#include "plat/bytes.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"

namespace {

namespace wav = plat::wav;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = &plat::headless::install();
        audio = &plat::headless::audio();
        CSound::ReleaseDirectSound();
        CSound::SetEnabled(false);
    }
    void TearDown() override {
        CSound::ReleaseDirectSound();
        CSound::SetEnabled(false);
    }
    std::string log() const { return testsupport::readFile(CLog::kFileName); }

    testsupport::TempDir dir;
    plat::headless::Host* host = nullptr;
    plat::headless::AudioHost* audio = nullptr;
};

// A file made by the demo's writer: `n` sample bytes counting up from 1 (never 0 or 0x80).
std::string effect(const wav::Format& format, std::size_t n) {
    std::string samples(n, '\0');
    for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<char>(1 + i % 100);
    return tools::writeWav(format, samples);
}

// A hand-made canonical header claiming RIFF size `riff`, followed by `samples` bytes of 0x11.
std::string handMade(std::uint32_t riff, std::size_t samples, const wav::Format& format) {
    std::string f(wav::kHeaderSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(f.data());
    f.replace(0, 4, "RIFF");
    plat::le::put32(p + wav::kRiffSize, riff);
    f.replace(8, 8, "WAVEfmt ");
    plat::le::put32(p + wav::kFmtSize, 16);
    wav::writeFormat(format, p + wav::kFormat);
    f.replace(36, 4, "data");
    plat::le::put32(p + wav::kDataSize, static_cast<std::uint32_t>(samples));
    return f + std::string(samples, '\x11');
}

TEST_F(SoundTest, BufferOfRBytesIsFilledUpTo800BeforeItsEnd) {
    ASSERT_TRUE(CSound::InitDirectSound(nullptr));
    // 9236 sample bytes and the writer's 764 bytes of padding: 10000 data bytes, R = 10036.
    testsupport::writeFile("hit.wav", effect(wav::pcm(11025, 1, 8), 9236));
    CSound sound;
    ASSERT_TRUE(sound.Load("hit.wav"));
    ASSERT_NE(sound.GetBuffer(), nullptr);
    EXPECT_EQ(sound.GetBuffer()->size(), 10036u);
    ASSERT_EQ(audio->loads.size(), 1u);
    const auto& bytes = audio->loads[0].bytes;
    ASSERT_EQ(bytes.size(), 10036u);
    for (std::size_t i = 0; i < 9236; ++i) ASSERT_EQ(bytes[i], 1 + i % 100) << i;
    // The padding (0x80 in the file) is not copied: the last 800 bytes stay as made.
    for (std::size_t i = 9236; i < 10036; ++i) ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(audio->loads[0].format, wav::pcm(11025, 1, 8));
}

TEST_F(SoundTest, RiffSizeBelow800IsRefusedAndTheBufferDropped) {
    ASSERT_TRUE(CSound::InitDirectSound(nullptr));
    testsupport::writeFile("good.wav", effect(wav::pcm(22050, 1, 16), 2000));
    testsupport::writeFile("small.wav", handMade(700, 664, wav::pcm(22050, 1, 16)));
    CSound sound;
    ASSERT_TRUE(sound.Load("good.wav"));
    EXPECT_FALSE(sound.Load("small.wav"));
    EXPECT_EQ(sound.GetBuffer(), nullptr);  // not kept to play silence
    sound.Play(0);
    EXPECT_TRUE(audio->plays.empty());
    EXPECT_EQ(log().find("error"), std::string::npos);  // a failed lock is not logged
}

TEST_F(SoundTest, WithSoundOffLoadsSucceedAndPlaysDoNothing) {
    CSound sound;
    EXPECT_TRUE(sound.Load("sound\\missing.wav"));
    EXPECT_EQ(sound.GetBuffer(), nullptr);
    sound.Play(0);
    EXPECT_TRUE(audio->plays.empty());
    EXPECT_FALSE(testsupport::fileExists(CLog::kFileName));

    // Switched off after a load: the loaded effect stays silent too.
    ASSERT_TRUE(CSound::InitDirectSound(nullptr));
    testsupport::writeFile("a.wav", effect(wav::pcm(22050, 1, 16), 2000));
    ASSERT_TRUE(sound.Load("a.wav"));
    CSound::SetEnabled(false);
    sound.Play(0);
    EXPECT_TRUE(audio->plays.empty());
}

TEST_F(SoundTest, PlayWhileSoundingPlaysOnceAndAfterTheEndStartsAgainFromTheStart) {
    ASSERT_TRUE(CSound::InitDirectSound(nullptr));
    // 44100 data bytes of 16-bit mono at 22050 Hz: R - 800 filled, the buffer lasts 1 s.
    testsupport::writeFile("click.wav", effect(wav::pcm(22050, 1, 16), 44100 - 764));
    CSound sound;
    ASSERT_TRUE(sound.Load("click.wav"));
    sound.Play(0);
    host->advance(500);
    sound.Play(0);
    EXPECT_EQ(audio->plays.size(), 1u);
    host->advance(501);
    sound.Play(0);
    ASSERT_EQ(audio->plays.size(), 2u);
    EXPECT_EQ(audio->plays[1].offset, 0u);
    EXPECT_FALSE(audio->plays[1].looping);

    // -1 and the looping bit of the flags loop.
    CSound loop;
    ASSERT_TRUE(loop.Load("click.wav"));
    loop.Play(-1);
    EXPECT_TRUE(audio->plays.back().looping);
    host->advance(5000);
    EXPECT_TRUE(loop.GetBuffer()->playing());
    CSound flagged;
    ASSERT_TRUE(flagged.Load("click.wav"));
    flagged.Play(1);
    EXPECT_TRUE(audio->plays.back().looping);
}

TEST_F(SoundTest, FailuresThatAreLogged) {
    ASSERT_TRUE(CSound::InitDirectSound(nullptr));
    struct Case {
        const char* what;
        const char* path;
        std::string bytes;  // empty: no file
        const char* line;
    };
    const Case cases[] = {
        {"missing", "sound\\none.wav", "", "[sound]error on opening file sound\\none.wav"},
        {"outside its folder", "..\\x.wav", "", "[sound]error on opening file ..\\x.wav"},
        // The header claims more than the file holds: refused, not read past its end.
        {"shorter than it claims", "short.wav", handMade(20000, 1000, wav::pcm(22050, 1, 16)),
         "[sound]error on reading file short.wav"},
        {"too short for a header", "tiny.wav", "RIFF", "[sound]error on reading file tiny.wav"},
        {"24-bit samples", "deep.wav", effect(wav::pcm(22050, 1, 24), 3000), "error on create sound buffer"},
        {"larger than a buffer can be", "huge.wav", handMade(0x10000000, 0, wav::pcm(22050, 1, 16)),
         "error on create sound buffer"},
    };
    for (const Case& c : cases) {
        std::remove(CLog::kFileName);
        if (!c.bytes.empty()) testsupport::writeFile(c.path, c.bytes);
        // The huge file really is as long as it claims (sparse, never read).
        if (std::string(c.path) == "huge.wav") std::filesystem::resize_file(c.path, 0x10000000ull + 8);
        CSound sound;
        EXPECT_FALSE(sound.Load(c.path)) << c.what;
        EXPECT_NE(log().find(std::string("----->") + c.line + "\r\n"), std::string::npos) << c.what << ": " << log();
        EXPECT_EQ(sound.GetBuffer(), nullptr) << c.what;
    }
}

TEST_F(SoundTest, DeviceStartFailureSwitchesSoundOffAndReleaseSilencesEffects) {
    audio->deviceFails = true;
    EXPECT_FALSE(CSound::InitDirectSound(nullptr));
    EXPECT_FALSE(CSound::s_bEnabled);
    EXPECT_FALSE(CSound::s_bInitialized);

    audio->deviceFails = false;
    ASSERT_TRUE(CSound::InitDirectSound(nullptr));
    EXPECT_TRUE(CSound::InitDirectSound(nullptr));  // once
    EXPECT_EQ(audio->deviceOpens, 2);
    testsupport::writeFile("a.wav", effect(wav::pcm(22050, 2, 16), 4000));
    CSound sound;
    ASSERT_TRUE(sound.Load("a.wav"));
    sound.Play(-1);
    EXPECT_EQ(audio->soundsPlaying(), 1);
    CSound::ReleaseDirectSound();
    EXPECT_FALSE(audio->deviceOpen);
    EXPECT_EQ(audio->soundsPlaying(), 0);
    EXPECT_FALSE(CSound::s_bInitialized);
}

}  // namespace
