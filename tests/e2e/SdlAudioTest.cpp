// The real audio device on SDL2_mixer (run on SDL's dummy audio and video drivers, which play
// in real time without a sound card): a synthesised effect plays and its status ends; a short
// music track reaches its end, the completion message arrives at the window and the track
// starts again; an Ogg Vorbis file plays the same way.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "MVDShowInstance.h"
#include "Sound.h"
#include "TestSupport.h"
#include "WavSynth.h"
#include "WavWriter.h"
#include "plat/sdl.h"
#include "plat/system.h"

namespace {

using Clock = std::chrono::steady_clock;

MVDShow* g_player = nullptr;
int g_notifications = 0;

plat::LResult WndProc(plat::WindowHandle w, std::uint32_t message, plat::WParam wp, plat::LParam lp) {
    if (message == plat::WM_USER + 0x99) {
        ++g_notifications;
        if (g_player) g_player->HandleEvent();
    }
    return plat::defWindowProc(w, message, wp, lp);
}

// Dispatches messages until `done` or the deadline; false on the deadline.
template <typename Done>
bool pumpUntil(Done done, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > end) return false;
        plat::Message m;
        if (plat::peekMessage(m)) {
            plat::getMessage(m);
            plat::dispatchMessage(m);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

void synthesise(const std::string& recipeText, const std::string& out) {
    tools::Recipe recipe;
    std::string error;
    ASSERT_TRUE(tools::parseRecipe(recipeText, recipe, error)) << error;
    testsupport::writeFile(out, tools::synthesizeWav(recipe));
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        plat::sdl::install();
        CSound::SetEnabled(false);  // as at program start, whatever a test before left
        plat::registerWindowClass(plat::WindowClass{"SdlAudioTest", &WndProc, nullptr});
        window = plat::createWindow("SdlAudioTest", "sound", plat::WindowStyle::Overlapped, 0, 0, 640, 480);
        ASSERT_NE(window, nullptr);
        std::filesystem::create_directory("sound");
        std::filesystem::create_directory("music");
        // One second of music: a loop of four notes at 240 beats per minute.
        synthesise("format 22050 16 2\ntempo 240\nloop\n"
                   "instrument a wave=triangle attack=0.01 decay=0.1 sustain=0.6 release=0.05\n"
                   "part a\n C5 E5 G5 C6\n",
                   "music/short.wav");
    }
    void TearDown() override {
        g_player = nullptr;
        CSound::ReleaseDirectSound();
    }

    testsupport::TempDir dir;
    plat::WindowHandle window = nullptr;
};

TEST_F(SdlAudioTest, ASynthesisedEffectPlaysAndEnds) {
    ASSERT_TRUE(CSound::InitDirectSound(window));
    synthesise(testsupport::readFile(testsupport::sourceDir() + "/content/sound/level_up.synth"), "sound/level_up.wav");
    CSound sound;
    CSound other;
    ASSERT_TRUE(sound.Load("sound\\level_up.wav"));
    ASSERT_TRUE(other.Load("sound\\level_up.wav"));
    plat::SoundBuffer* buffer = sound.GetBuffer();
    ASSERT_NE(buffer, nullptr);
    double seconds = static_cast<double>(buffer->size()) / buffer->format().avgBytesPerSec;

    auto start = Clock::now();
    sound.Play(0);
    other.Play(0);  // two at once
    EXPECT_TRUE(buffer->playing());
    EXPECT_TRUE(other.GetBuffer()->playing());
    ASSERT_TRUE(pumpUntil([&] { return !buffer->playing(); }, seconds + 5));
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GT(took, seconds * 0.5);  // it really sounded for about its length

    // Played again after its end, then released with the device.
    sound.Play(0);
    EXPECT_TRUE(buffer->playing());
    CSound::ReleaseDirectSound();
    EXPECT_FALSE(buffer->playing());
}

TEST_F(SdlAudioTest, MusicCompletesAtTheWindowAndStartsAgain) {
    std::unique_ptr<MVDShow> player(CreateMVDShow());
    g_player = player.get();
    ASSERT_TRUE(player->Open(window, "music\\short.wav")) << player->GetErrorText();
    ASSERT_TRUE(player->Play(window, true));
    g_notifications = 0;
    ASSERT_TRUE(pumpUntil([] { return g_notifications >= 1; }, 10)) << "no completion message";
    EXPECT_TRUE(player->IsPlaying());
    // Rewound: it plays through again and ends a second time.
    auto restarted = Clock::now();
    ASSERT_TRUE(pumpUntil([] { return g_notifications >= 2; }, 10)) << "the track did not start again";
    EXPECT_GT(std::chrono::duration<double>(Clock::now() - restarted).count(), 0.5);

    // Without loop the player releases itself at the end.
    ASSERT_TRUE(player->Open(window, "music\\short.wav"));
    ASSERT_TRUE(player->Play(window, false));
    int before = g_notifications;
    ASSERT_TRUE(pumpUntil([&] { return g_notifications > before; }, 10));
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(static_cast<MVDShowInstance*>(player.get())->IsLoaded());

    EXPECT_FALSE(player->Open(window, "music\\missing.ogg"));
    EXPECT_STREQ(player->GetErrorText(), "RenderFile Failed!");
}

TEST_F(SdlAudioTest, MusicThatIsNoFileDoesNotOpenAndHoldsNothingUp) {
    // The mixer opens the file by its name: a FIFO that nobody writes into would hold that
    // open for good. The open runs in a child that gives up after a while.
    ASSERT_EQ(::mkfifo("music/pipe.wav", 0600), 0);
    std::filesystem::create_symlink("/dev/zero", "music/zero.wav");
    for (const char* name : {"music\\pipe.wav", "music\\zero.wav"}) {
        const int status = testsupport::runWithAlarm(30, [&] {
            std::unique_ptr<MVDShow> player(CreateMVDShow());
            EXPECT_FALSE(player->Open(window, name)) << name;
            EXPECT_EQ(plat::MusicStream::open(name), nullptr) << name;
        });
        EXPECT_EQ(status, 0) << name << (status == 128 + SIGALRM ? ": the open waited" : "");
    }
    // A file there opens as before.
    EXPECT_NE(plat::MusicStream::open("music\\short.wav"), nullptr);
}

TEST_F(SdlAudioTest, StreamPositionsFollowTheOutputAndPauseHoldsThem) {
    auto stream = plat::MusicStream::open("music\\short.wav");
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->run());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(stream->pause());
    std::int64_t paused = 0;
    ASSERT_TRUE(stream->position(paused));
    EXPECT_GT(paused, 1'000'000);  // 100-ns units: at least 0.1 s in
    EXPECT_LT(paused, 9'000'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::int64_t still = 0;
    ASSERT_TRUE(stream->position(still));
    EXPECT_LT(std::abs(still - paused), 500'000);
    ASSERT_TRUE(stream->setPosition(0));
    ASSERT_TRUE(stream->run());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::int64_t again = 0;
    ASSERT_TRUE(stream->position(again));
    EXPECT_LT(again, paused + 1'000'000);
}

TEST_F(SdlAudioTest, OggVorbisMusicPlaysToItsEnd) {
    ASSERT_EQ(std::system("oggenc -Q -o music/short.ogg music/short.wav"), 0) << "oggenc (vorbis-tools) is needed";
    std::unique_ptr<MVDShow> player(CreateMVDShow());
    g_player = player.get();
    ASSERT_TRUE(player->Open(window, "music\\short.ogg")) << player->GetErrorText();
    ASSERT_TRUE(player->Play(window, true));
    g_notifications = 0;
    ASSERT_TRUE(pumpUntil([] { return g_notifications >= 1; }, 10));
    EXPECT_TRUE(player->IsPlaying());
}

// A WAV file of `bytes` sample bytes, 8-bit mono at `rate` Hz (a square wave).
void writeLowRateWav(const std::string& path, std::uint32_t rate, std::size_t bytes) {
    std::string samples(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) samples[i] = static_cast<char>((i / 4) % 2 ? 0xA0 : 0x60);
    testsupport::writeFile(path, tools::writeWav(plat::wav::pcm(rate, 1, 8), samples));
}

TEST_F(SdlAudioTest, EffectsAtLowRatesTakeNoMoreThanAVoiceMayAndNeverCrash) {
    // Converted to the device's 48 kHz stereo, an effect grows by the ratio of the rates; each
    // is loaded where the address space can grow only by 64 MB beyond what the loader itself
    // holds (the file's image and the buffer). What would take more than a voice may is
    // refused with a line on stderr before it is converted.
    struct Case {
        const char* what;
        std::uint32_t rate;
        std::size_t bytes;
        bool loads;
    };
    const Case cases[] = {
        {"10 KB at 100 Hz (19 MB converted)", 100, 10000, true},
        {"1 s at 22050 Hz", 22050, 22050, true},
        {"200 KB at 100 Hz", 100, 200000, false},
        {"300 KB at 100 Hz", 100, 300000, false},
        {"4 MB at 1000 Hz", 1000, 4000000, false},
        {"30 MB at 8000 Hz", 8000, 30000000, false},
    };
    for (const Case& c : cases) {
        writeLowRateWav("sound/low.wav", c.rate, c.bytes);
        const int status = testsupport::runWithMemoryLimit((64u << 20) + 2 * c.bytes, [&] {
            ASSERT_NE(std::freopen("stderr.txt", "w", stderr), nullptr);
            ASSERT_TRUE(CSound::InitDirectSound(window));
            CSound sound;
            EXPECT_EQ(sound.Load("sound\\low.wav"), c.loads) << c.what;
            if (c.loads) {
                sound.Play(0);
                ASSERT_NE(sound.GetBuffer(), nullptr);
                EXPECT_TRUE(sound.GetBuffer()->playing()) << c.what;
            }
            CSound::ReleaseDirectSound();
            std::fflush(stderr);
            const bool refused = testsupport::readFile("stderr.txt").find("not loaded") != std::string::npos;
            EXPECT_EQ(refused, !c.loads) << c.what;
        });
        EXPECT_EQ(status, 0) << c.what;
    }
}

TEST_F(SdlAudioTest, MusicBelowTheLowestEffectRateIsRefused) {
    // 10 KB at 1 Hz would make the mixer's conversion take gigabytes while it plays.
    writeLowRateWav("music/low.wav", 1, 10000);
    writeLowRateWav("music/slow.wav", 100, 10000);
    EXPECT_EQ(plat::MusicStream::open("music\\low.wav"), nullptr);
    auto slow = plat::MusicStream::open("music\\slow.wav");
    ASSERT_NE(slow, nullptr);
    EXPECT_TRUE(slow->run());
}

}  // namespace
