// The music player over the virtual device: its error texts, the completion-driven loop through
// the window message, the release after a track without loop, pause and resume, and a second
// open while the first track plays.
#include <gtest/gtest.h>

#include <filesystem>

#include "MVDShowInstance.h"
#include "TestSupport.h"
#include "WavWriter.h"
#include "plat/file.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"

namespace {

using Kind = plat::headless::MusicRecord::Kind;
namespace wav = plat::wav;

// The window procedure has no other way to reach the player, so SetUp points this at the fixture's
// player and TearDown clears it; a message dispatched with it null reaches only the default
// procedure.
MVDShow* g_player = nullptr;

// What the game's window procedure does with the music message.
plat::LResult MusicWndProc(plat::WindowHandle w, std::uint32_t message, plat::WParam wp, plat::LParam lp) {
    // Only this message drives the player; every message, this one included, then goes on to the
    // default procedure, so the tests see the same path a real window would take.
    if (message == plat::WM_USER + 0x99 && g_player) g_player->HandleEvent();
    return plat::defWindowProc(w, message, wp, lp);
}

// Each test gets a fresh headless host and window, two silent tracks on disk and a new player, so
// audio->music starts with no records.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = &plat::headless::install();
        audio = &plat::headless::audio();
        // Registering MusicWndProc for the class is what lets dispatchAll hand the completion
        // message to the player.
        plat::registerWindowClass(plat::WindowClass{"MusicTest", &MusicWndProc, nullptr});
        window = plat::createWindow("MusicTest", "music", plat::WindowStyle::Overlapped, 0, 0, 640, 480);
        ASSERT_NE(window, nullptr);
        std::filesystem::create_directory("music");
        // menu.wav lasts 2 s and end.wav 3 s; the looping test advances 2000 ms per round to match
        // menu.wav, and the pause test splits end.wav's 3000 ms into 1500 + 1500.
        writeTrack("music\\menu.wav", 2);
        writeTrack("music\\end.wav", 3);
        // The player is made last, after the window and tracks exist, and g_player is set only
        // once it is owned by the fixture.
        player.reset(CreateMVDShow());
        g_player = player.get();
    }
    // Clearing g_player keeps a message dispatched after this test from reaching a player that is
    // about to be destroyed.
    void TearDown() override { g_player = nullptr; }

    static void writeTrack(const std::string& path, int seconds) {
        // 8000 samples per second, one channel, 8 bits each gives 8000 bytes per second, so 2 s is
        // 16000 bytes less kUnheardTailBytes; 0x80 is the middle level of unsigned 8-bit PCM, so
        // the track is silent.
        std::string samples(static_cast<std::size_t>(8000 * seconds) - wav::kUnheardTailBytes, '\x80');
        testsupport::writeFile(plat::hostPath(path), tools::writeWav(wav::pcm(8000, 1, 8), samples));
    }
    // Dispatches every message waiting, as the game's loop does.
    int dispatchAll() {
        // The count is what the tests check: 0 shows no completion was posted, 1 shows exactly one
        // was.
        int n = 0;
        plat::Message m;
        while (plat::peekMessage(m)) {
            plat::getMessage(m);
            plat::dispatchMessage(m);
            ++n;
        }
        return n;
    }
    std::vector<Kind> kinds() const {
        std::vector<Kind> k;
        // The kinds are copied in the order the audio host logged them, so whole sequences can be
        // compared at once.
        for (const auto& r : audio->music) k.push_back(r.kind);
        return k;
    }
    // This assumes CreateMVDShow returns an MVDShowInstance; it gives the tests IsLoaded and
    // GetState.
    MVDShowInstance& instance() { return *static_cast<MVDShowInstance*>(player.get()); }

    // Declared first, the temporary directory is destroyed last, after the player and window
    // members.
    testsupport::TempDir dir;
    plat::headless::Host* host = nullptr;
    plat::headless::AudioHost* audio = nullptr;
    plat::WindowHandle window = nullptr;
    std::unique_ptr<MVDShow> player;
};

TEST_F(MusicTest, MissingFileLeavesThePlayerEmptyAndPlayIsRefused) {
    EXPECT_FALSE(player->Open(window, "music\\none.wav"));
    EXPECT_STREQ(player->GetErrorText(), "RenderFile Failed!");
    EXPECT_FALSE(instance().IsLoaded());
    EXPECT_FALSE(player->Play(window, true));
    EXPECT_STREQ(player->GetErrorText(), "Media haven't loaded!");
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->HandleEvent());

    // Paths that leave the game's folder or overflow the name buffer are not opened.
    EXPECT_FALSE(player->Open(window, "..\\music\\menu.wav"));
    // The name is 6 + 260 + 4 = 270 characters long.
    std::string longName = "music\\" + std::string(260, 'a') + ".wav";
    EXPECT_FALSE(player->Open(window, longName.c_str()));
    EXPECT_STREQ(player->GetErrorText(), "RenderFile Failed!");
}

TEST_F(MusicTest, ALoopingTrackIsRewoundAtEachCompletionAndKeepsPlaying) {
    ASSERT_TRUE(player->Open(window, "music\\menu.wav"));
    ASSERT_TRUE(player->Play(window, true));
    EXPECT_TRUE(player->IsPlaying());
    // Each round plays the whole 2 s track, lets the audio host notice its end, and dispatches the
    // one message it posts; HandleEvent then rewinds and starts again, adding End and Start to the
    // log.
    for (int round = 0; round < 3; ++round) {
        host->advance(2000);
        plat::headless::pollAudio();
        EXPECT_EQ(dispatchAll(), 1);
        EXPECT_TRUE(player->IsPlaying());
        ASSERT_EQ(audio->music.back().kind, Kind::Start) << round;
        EXPECT_EQ(audio->music.back().position, 0);
    }
    // Open and the first Start, then one End and Start pair for each of the three rounds, gives
    // eight records.
    std::vector<Kind> expected = {Kind::Open, Kind::Start, Kind::End, Kind::Start, Kind::End,
                                  Kind::Start, Kind::End, Kind::Start};
    EXPECT_EQ(kinds(), expected);
}

TEST_F(MusicTest, ATrackWithoutLoopReleasesThePlayerAtCompletion) {
    ASSERT_TRUE(player->Open(window, "music\\end.wav"));
    ASSERT_TRUE(player->Play(window, false));
    // completeMusic ends the track at once without moving the clock.
    ASSERT_TRUE(audio->completeMusic());
    EXPECT_EQ(dispatchAll(), 1);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(instance().IsLoaded());
    EXPECT_EQ(audio->music.back().kind, Kind::Close);
    EXPECT_FALSE(audio->deviceOpen);
    EXPECT_FALSE(player->Play(window, true));
    EXPECT_STREQ(player->GetErrorText(), "Media haven't loaded!");
}

TEST_F(MusicTest, PauseRemembersThePositionAndResumeGoesOnFromIt) {
    EXPECT_FALSE(player->Pause());
    EXPECT_STREQ(player->GetErrorText(), "No Media!");
    EXPECT_FALSE(player->Stop());
    EXPECT_FALSE(player->Close());

    ASSERT_TRUE(player->Open(window, "music\\end.wav"));
    // After Open but before Play, Resume fails with its own text, not "No Media!".
    EXPECT_FALSE(player->Resume());
    EXPECT_STREQ(player->GetErrorText(), "m_pMediaControl==null");
    EXPECT_FALSE(player->Pause());  // not playing: false, text unchanged
    EXPECT_STREQ(player->GetErrorText(), "m_pMediaControl==null");

    ASSERT_TRUE(player->Play(window, true));
    EXPECT_FALSE(player->Resume());  // playing, not paused
    // 1500 ms are played before the pause; the next 10000 ms must not count toward the track.
    host->advance(1500);
    ASSERT_TRUE(player->Pause());
    EXPECT_EQ(instance().GetState(), MVDShowInstance::kPaused);
    EXPECT_FALSE(player->IsPlaying());
    host->advance(10000);
    plat::headless::pollAudio();
    EXPECT_EQ(dispatchAll(), 0);  // a paused track does not end
    ASSERT_TRUE(player->Resume());
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(audio->music.back().kind, Kind::Resume);
    // 15'000'000 is 1500 ms in units of 100 ns, so the 10 s spent paused added nothing.
    EXPECT_EQ(audio->music.back().position, 15'000'000);
    // The other 1500 ms finish the 3 s track, and since Play was given true it starts again.
    host->advance(1500);
    plat::headless::pollAudio();
    EXPECT_EQ(dispatchAll(), 1);  // the rest of the track, then the loop
    EXPECT_EQ(audio->music.back().kind, Kind::Start);
}

TEST_F(MusicTest, StopRewindsAndHoldsAndCloseReleases) {
    ASSERT_TRUE(player->Open(window, "music\\end.wav"));
    ASSERT_TRUE(player->Play(window, true));
    // Stopping after 700 ms must still leave the next Play at position 0.
    host->advance(700);
    ASSERT_TRUE(player->Stop());
    EXPECT_EQ(instance().GetState(), MVDShowInstance::kStopped);
    host->advance(10000);
    plat::headless::pollAudio();
    EXPECT_EQ(dispatchAll(), 0);
    ASSERT_TRUE(player->Play(window, true));
    EXPECT_EQ(audio->music.back().position, 0);
    ASSERT_TRUE(player->Close());
    EXPECT_FALSE(instance().IsLoaded());
    EXPECT_EQ(audio->music.back().kind, Kind::Close);
    // A second Close finds nothing loaded and sets "No Media!".
    EXPECT_FALSE(player->Close());
    EXPECT_STREQ(player->GetErrorText(), "No Media!");
}

TEST_F(MusicTest, ASecondOpenWhilePlayingStopsAndReleasesTheFirst) {
    ASSERT_TRUE(player->Open(window, "music\\menu.wav"));
    ASSERT_TRUE(player->Play(window, true));
    // The completion message of menu.wav is left undispatched before end.wav is opened.
    ASSERT_TRUE(audio->completeMusic());  // its message is still in the queue
    ASSERT_TRUE(player->Open(window, "music\\end.wav"));
    EXPECT_FALSE(player->IsPlaying());
    std::vector<Kind> expected = {Kind::Open, Kind::Start, Kind::End, Kind::Close, Kind::Open};
    EXPECT_EQ(kinds(), expected);
    // Record 3 is the Close of the first track; the log holds its path with '/' separators.
    EXPECT_EQ(audio->music[3].path, "music/menu.wav");
    ASSERT_TRUE(player->Play(window, true));
    // The late message finds no event of the new track: nothing restarts.
    EXPECT_EQ(dispatchAll(), 1);
    EXPECT_EQ(audio->music.back().kind, Kind::Start);
    EXPECT_EQ(audio->music.back().path, "music/end.wav");
    // Only the Start from Play was added, so the late message restarted nothing.
    EXPECT_EQ(audio->music.size(), expected.size() + 1);
}

}  // namespace
