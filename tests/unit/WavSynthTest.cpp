// The WAV writer and the recipe synthesiser of the demo content.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "TestSupport.h"
#include "WavSynth.h"
#include "WavWriter.h"
#include "plat/bytes.h"

namespace {

namespace wav = plat::wav;

TEST(WavWriterTest, CanonicalHeaderAndSilentTailPadding) {
    struct Case {
        wav::Format format;
        char silence;
    };
    // Eight-bit samples are unsigned around 0x80, so their silence is 0x80, while 16-bit silence
    // is zero.
    for (const Case& c : {Case{wav::pcm(11025, 1, 8), '\x80'}, Case{wav::pcm(44100, 2, 16), '\0'}}) {
        std::string file = tools::writeWav(c.format, "abcd");
        const auto* p = reinterpret_cast<const unsigned char*>(file.data());
        ASSERT_EQ(file.size(), 44u + 4u + wav::kUnheardTailBytes);
        EXPECT_EQ(file.substr(0, 4), "RIFF");
        // The RIFF size counts everything after its own tag and size field, which is the file size
        // minus 8.
        EXPECT_EQ(plat::le::u32(p + wav::kRiffSize), file.size() - 8);
        EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(plat::le::u32(p + wav::kFmtSize), 16u);
        EXPECT_EQ(wav::readFormat(p + wav::kFormat), c.format);
        EXPECT_EQ(file.substr(36, 4), "data");
        // The data size includes the silent tail, so the padding is read as samples.
        EXPECT_EQ(plat::le::u32(p + wav::kDataSize), 4u + wav::kUnheardTailBytes);
        EXPECT_EQ(file.substr(44, 4), "abcd");
        EXPECT_EQ(file.substr(48), std::string(wav::kUnheardTailBytes, c.silence));
        // The loader's fill of R - 800 bytes ends exactly at the last real sample.
        EXPECT_EQ(plat::le::u32(p + wav::kRiffSize) - wav::kLoaderUnfilledBytes, 4u);
    }
}

TEST(WavSynthTest, NotesChordsGlidesRepeatsAndLoudness) {
    tools::Recipe r;
    std::string error;
    // At tempo 60 one beat lasts a second, so start times in beats are also seconds.
    ASSERT_TRUE(tools::parseRecipe("# a comment\n"
                                   "format 8000 16 2\ntempo 60\n"
                                   "instrument lead wave=square duty=0.25 vibrato=5,0.01 pan=-0.5\n"
                                   "part lead\n"
                                   "  A4 C4:1/2 | F#3:0.5 Bb5  # after a blank: a comment\n"
                                   "  (r:1/4 A3+C4+E4:1/4)*3 @0.5 C4>C5:2\n",
                                   r, error))
        << error;
    EXPECT_EQ(r.rate, 8000u);
    EXPECT_EQ(r.channels, 2);
    ASSERT_EQ(r.instruments.size(), 1u);
    EXPECT_EQ(r.instruments[0].wave, tools::Wave::Square);
    EXPECT_DOUBLE_EQ(r.instruments[0].vibratoRate, 5);
    ASSERT_EQ(r.parts.size(), 1u);
    const auto& n = r.parts[0].notes;
    // Rests make no notes. Four single notes, the three chords of the repeated group and the glide
    // make eight.
    ASSERT_EQ(n.size(), 8u);
    // The pitches are equal-tempered from A4 = 440 Hz, so C4 is 440·2^(-9/12) ≈ 261.6256 and Bb5
    // is 440·2^(13/12) ≈ 932.3275.
    EXPECT_NEAR(n[0].frequencies[0], 440.0, 1e-9);
    EXPECT_NEAR(n[1].frequencies[0], 261.6256, 1e-3);
    // A note without a length lasts one beat, so C4 follows A4 at beat 1.
    EXPECT_DOUBLE_EQ(n[1].start, 1.0);
    EXPECT_NEAR(n[2].frequencies[0], 184.9972, 1e-3);
    EXPECT_NEAR(n[3].frequencies[0], 932.3275, 1e-3);
    // "|" adds no time. C4's half beat and F#3's half beat end at beat 2.
    EXPECT_DOUBLE_EQ(n[3].start, 2.0);
    EXPECT_EQ(n[4].frequencies.size(), 3u);
    // Bb5 ends at 3, and the quarter rest puts the first chord at 3.25. Each repeat takes half a
    // beat, so the third chord starts at 4.25 and the glide at 4.5.
    EXPECT_DOUBLE_EQ(n[4].start, 3.25);
    EXPECT_DOUBLE_EQ(n[6].start, 4.25);
    EXPECT_DOUBLE_EQ(n[7].start, 4.5);
    EXPECT_DOUBLE_EQ(n[7].velocity, 0.5);
    // glideTo holds a frequency ratio: C4 to C5 is one octave, so the ratio is 2.
    EXPECT_NEAR(n[7].glideTo, 2.0, 1e-9);
    // The glide starts at 4.5 and lasts 2 beats, so the part ends at 6.5.
    EXPECT_DOUBLE_EQ(r.parts[0].beats, 6.5);
}

// Note errors report the line of their "part" line, not the line the note is written on, and a
// missing part has no line at all.
TEST(WavSynthTest, MistakesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"instrument a\nbogus 1\n", "line 2: unknown line 'bogus'"},
        {"format 8000 24 1\n", "line 1: unsupported format"},
        {"instrument a wave=organ\n", "line 1: unknown wave 'organ'"},
        {"part nobody\n", "line 1: part names a known instrument"},
        {"instrument a\npart a\n H4\n", "part at line 2: bad pitch in 'H4'"},
        {"instrument a\npart a\n ( C4\n", "part at line 2: '(' without ')'"},
        {"instrument a\npart a\n C4 )\n", "part at line 2: ')' without '('"},
        {"instrument a\npart a\n C4+E4>G4\n", "part at line 2: a glide goes from one pitch to another: 'C4+E4>G4'"},
        {"instrument a\n", "no parts"},
    };
    for (const Case& c : cases) {
        tools::Recipe r;
        std::string error;
        EXPECT_FALSE(tools::parseRecipe(c.text, r, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// At tempo 120, the 1+1+2 = 4 beats take 2 seconds, which is 16000 frames at 8000 a second.
TEST(WavSynthTest, LoopsAreExactlyTheirBeatsAndEffectsRingOut) {
    const char* body = "format 8000 16 1\ntempo 120\ngain 0.5\n"
                       "instrument a wave=saw attack=0.01 decay=0.1 sustain=0.5 release=0.5\n"
                       "part a\n C4:1 E4:1 G4:2\n";
    tools::Recipe r;
    std::string error;
    // Settings come before the first "part" line: after one, "loop" reads as a note.
    EXPECT_FALSE(tools::parseRecipe(std::string(body) + "loop\n", r, error));
    ASSERT_TRUE(tools::parseRecipe(std::string("loop\n") + body, r, error)) << error;
    std::vector<float> looped = tools::renderRecipe(r);
    EXPECT_EQ(looped.size(), 16000u);  // 4 beats at 120 per minute, 8000 frames a second
    ASSERT_TRUE(tools::parseRecipe(body, r, error));
    std::vector<float> once = tools::renderRecipe(r);
    // Without the loop, the render runs on past the last beat by the 0.5 s release, up to 4000
    // frames.
    EXPECT_GT(once.size(), 16000u + 3000u);  // the last note's release
    float peak = 0;
    for (float s : once) peak = std::max(peak, std::abs(s));
    // The peak lands on the gain of 0.5 itself, so the output is scaled to reach that peak.
    EXPECT_NEAR(peak, 0.5f, 1e-6);
    // The loop carries the last note's release over into its start.
    EXPECT_NE(looped[10], once[10]);
}

// The power of one frequency in frames [from, to) of mono samples (Goertzel).
double power(const std::vector<float>& s, double rate, double frequency, std::size_t from, std::size_t to) {
    // w is the measured frequency in radians per sample. The recurrence keeps the last two states
    // in a and b, and the closing expression gives the squared magnitude at that frequency.
    double w = 2.0 * std::acos(-1.0) * frequency / rate;
    double c = 2.0 * std::cos(w), a = 0.0, b = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        double x = s[i] + c * a - b;
        b = a;
        a = x;
    }
    // Dividing by the frame count makes windows of different lengths comparable.
    return (a * a + b * b - c * a * b) / static_cast<double>(to - from);
}

std::vector<float> render(const std::string& instrument, const std::string& notes) {
    tools::Recipe r;
    std::string error;
    // The attack is near instant, decay is 0 and sustain is 1, so the envelope barely colours the
    // measured middle of a note. Tempo 60 makes beats seconds.
    EXPECT_TRUE(tools::parseRecipe("format 16000 16 1\ntempo 60\ninstrument a " + instrument +
                                       " attack=0.005 decay=0 sustain=1 release=0.01 legato=1\npart a\n " + notes + "\n",
                                   r, error))
        << error;
    return tools::renderRecipe(r);
}

TEST(WavSynthTest, FiltersShapeTheSpectrumAndSweepOverTheNote) {
    // A chord of a low and a high tone, one second long; the middle half is measured.
    struct Case {
        const char* filter;
        // The low tone's power over the high tone's as the analog two-pole filter gives it;
        // the digital one lies within a factor of 3.
        double lowToHigh;
    };
    const Case cases[] = {
        {"", 1.0},
        {"filter=lowpass cutoff=600", 370.0},
        {"filter=highpass cutoff=1500", 1.0 / 1950.0},
        {"filter=bandpass cutoff=2637 q=3", 1.0 / 1280.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // A3 is 220 Hz and E7 is 440·2^(31/12) ≈ 2637.02 Hz. Frames 4000 to 12000 at 16000 a
        // second are 0.25 s to 0.75 s.
        std::vector<float> s = render(std::string("wave=sine ") + c.filter, "A3+E7:1");
        ASSERT_GE(s.size(), 16000u);
        double ratio = power(s, 16000, 220, 4000, 12000) / power(s, 16000, 2637.02, 4000, 12000);
        EXPECT_GT(ratio, c.lowToHigh / 3) << ratio;
        EXPECT_LT(ratio, c.lowToHigh * 3) << ratio;
    }
    // A low-pass that opens over two seconds lets the high tone through only at the end.
    std::vector<float> s = render("wave=sine filter=lowpass cutoff=200 sweep=7000", "E7:2");
    ASSERT_GE(s.size(), 32000u);
    // The last quarter second is compared with a quarter second near the start of the two-second
    // note.
    EXPECT_GT(power(s, 16000, 2637.02, 28000, 32000), 100 * power(s, 16000, 2637.02, 1000, 5000));

    // Settings a filter cannot use are refused.
    tools::Recipe r;
    std::string error;
    // The refused settings are an unknown filter kind, a cutoff or q of zero, a negative sweep, a
    // tremolo with one value, and a tremolo depth of 1.5.
    for (const char* bad : {"filter=notch", "filter=lowpass cutoff=0", "filter=lowpass q=0", "sweep=-5",
                            "tremolo=4", "tremolo=4,1.5"}) {
        EXPECT_FALSE(tools::parseRecipe(std::string("instrument a ") + bad + "\npart a\n C4\n", r, error)) << bad;
    }
}

TEST(WavSynthTest, TremoloDipsTheLoudnessAtItsRate) {
    // Four dips a second, all the way down: loud at 0 s and 0.25 s, silent at 0.125 s.
    std::vector<float> s = render("wave=sine tremolo=4,1", "A4:1");
    auto rms = [&](double at) {
        // The 160-frame window starts 80 frames before the instant, so it spans 10 ms centred on
        // it.
        auto first = static_cast<std::size_t>(at * 16000) - 80;
        double sum = 0;
        for (std::size_t i = first; i < first + 160; ++i) sum += s[i] * s[i];
        return std::sqrt(sum / 160);
    };
    EXPECT_GT(rms(0.25), 0.5);
    EXPECT_GT(rms(0.5), 0.5);
    EXPECT_LT(rms(0.125), 0.02);
    EXPECT_LT(rms(0.375), 0.02);
}

// Every .synth recipe in each content folder must parse. Its length is the longest part's beats
// times 60/tempo. Music must loop and last at least 20 s, sounds may last at most 3 s, and each
// folder needs at least two recipes.
TEST(WavSynthTest, TheDemoRecipesMakeTheirFiles) {
    for (const char* kind : {"sound", "music"}) {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(testsupport::sourceDir() + "/content/" + kind)) {
            if (entry.path().extension() != ".synth") continue;
            ++count;
            tools::Recipe r;
            std::string error;
            ASSERT_TRUE(tools::parseRecipe(testsupport::readFile(entry.path().string()), r, error))
                << entry.path() << ": " << error;
            double seconds = 0;
            for (const auto& p : r.parts) seconds = std::max(seconds, p.beats * 60.0 / r.tempo);
            if (std::string(kind) == "music") {
                EXPECT_TRUE(r.loop) << entry.path();
                EXPECT_GE(seconds, 20.0) << entry.path();
            } else {
                EXPECT_LE(seconds, 3.0) << entry.path();
            }
        }
        EXPECT_GE(count, 2) << kind;
    }
}

}  // namespace
