// The WAV synthesiser of the demo content: a recipe in text (the output format, a tempo,
// instruments made of a waveform and an envelope, and parts written as notes) becomes PCM
// samples. Effects play once; music recipes marked "loop" wrap their tails onto their start so
// that the track loops without a seam.
//
// Recipe lines ('#' at the start of a line or after a blank starts a comment):
//   format RATE BITS CHANNELS           e.g. "format 22050 16 2"
//   tempo BPM                           beats per minute (120)
//   gain LEVEL                          peak level of the output, 0..1 (0.8)
//   echo SECONDS FEEDBACK               a feedback echo over the whole mix
//   loop                                the length is the longest part, tails wrap around
//   instrument NAME key=value...        wave=sine|square|triangle|saw|noise|fm, duty, attack,
//                                       decay, sustain, release (seconds / level), gain, pan
//                                       (-1..1), vibrato=RATE,DEPTH, ratio, index (fm), legato,
//                                       filter=lowpass|highpass|bandpass with cutoff=HZ, q
//                                       (resonance, 0.707) and sweep=HZ (the cutoff at the
//                                       note's end, reached like a glide), tremolo=RATE,DEPTH
//                                       (loudness dips by DEPTH, 0..1, RATE times a second)
//   part INSTRUMENT                     starts a part; the lines after it are its notes
// Notes: C4, F#3, Bb5 with ":BEATS" (1 when left out; "1/3" allowed); "r" rests; "A3+C4+E4"
// is a chord; "C4>C6" glides over the note; "@0.6" sets the loudness of the notes after it;
// "( ... )*N" repeats; "|" marks bars and is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

enum class Wave { Sine, Square, Triangle, Saw, Noise, Fm };
enum class Filter { None, Lowpass, Highpass, Bandpass };

struct Instrument {
    std::string name;
    Wave wave = Wave::Sine;
    double duty = 0.5;
    double attack = 0.01;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.1;
    double gain = 0.5;
    double pan = 0.0;
    double vibratoRate = 0.0;
    double vibratoDepth = 0.0;
    double fmRatio = 1.0;
    double fmIndex = 0.0;
    double legato = 0.95;  // share of a note's length that it is held
    Filter filter = Filter::None;
    double cutoff = 1000.0;  // Hz
    double sweep = 0.0;      // Hz at the note's end; 0: the cutoff stays
    double q = 0.707;
    double tremoloRate = 0.0;
    double tremoloDepth = 0.0;
};

struct Note {
    double start = 0.0;  // beats
    double beats = 1.0;
    std::vector<double> frequencies;  // empty: a rest
    double glideTo = 0.0;             // frequency ratio at the end; 0: none
    double velocity = 1.0;
};

struct Part {
    std::size_t instrument = 0;
    std::vector<Note> notes;
    double beats = 0.0;
};

struct Recipe {
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    std::uint16_t channels = 1;
    double tempo = 120.0;
    double gain = 0.8;
    double echoDelay = 0.0;
    double echoFeedback = 0.0;
    bool loop = false;
    std::vector<Instrument> instruments;
    std::vector<Part> parts;
};

// False with a message naming the line for anything it does not understand.
bool parseRecipe(std::string_view text, Recipe& out, std::string& error);

// Interleaved frames (channels of the recipe), peak-normalised to the recipe's gain.
std::vector<float> renderRecipe(const Recipe& recipe);

// Samples as 8-bit unsigned or 16-bit signed little-endian bytes.
std::string encodePcm(const std::vector<float>& samples, std::uint16_t bits);

// The whole WAV file of a recipe.
std::string synthesizeWav(const Recipe& recipe);

}  // namespace tools
