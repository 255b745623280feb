/*
 * Turns a text recipe into WAV bytes. parseRecipe reads global settings and instrument lines, then
 * gathers each part's note tokens and hands them to NoteReader, which lays out notes with start
 * times in beats and expands repeats. renderRecipe calls renderNote for every note; renderNote
 * synthesizes each pitch with its instrument's wave, envelope, filter, vibrato and tremolo into
 * shared stereo buffers. renderRecipe then adds echo, wraps the tail for loops, mixes down to mono
 * when asked and scales the peak to the recipe's gain. encodePcm and synthesizeWav turn the floats
 * into 8- or 16-bit PCM behind a WAV header.
 */
#include "WavSynth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

#include "WavWriter.h"

namespace tools {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::istringstream in{std::string(s)};
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Accepts a plain decimal or a fraction such as "3/2" (1.5): the split is at the first slash and
// each side is parsed again. A zero divisor, trailing text and infinite or NaN results are
// refused.
bool number(std::string_view s, double& out) {
    if (s.empty()) return false;
    auto slash = s.find('/');
    if (slash != std::string_view::npos) {
        double a = 0, b = 0;
        if (!number(s.substr(0, slash), a) || !number(s.substr(slash + 1), b) || b == 0) return false;
        out = a / b;
        return true;
    }
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// "C4", "F#3", "Bb5" -> frequency (A4 = 440 Hz).
bool pitch(std::string_view s, double& frequency) {
    // Each entry is a letter's semitones above C. For "F#3", F is 5 and the sharp makes 6; the
    // MIDI number is 12*(3+1)+6 = 54, and the frequency is 440*2^((54-69)/12) ≈ 185 Hz. A flat on
    // C gives -1, which lands in the octave below.
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G from C
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return false;
    int semitone = kSemitone[s[0] - 'A'];
    std::size_t at = 1;
    if (s[at] == '#') {
        ++semitone;
        ++at;
    } else if (s[at] == 'b') {
        --semitone;
        ++at;
    }
    int octave = 0;
    auto [end, ec] = std::from_chars(s.data() + at, s.data() + s.size(), octave);
    if (ec != std::errc() || end != s.data() + s.size() || octave < 0 || octave > 9) return false;
    int midi = 12 * (octave + 1) + semitone;
    frequency = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

bool waveNamed(std::string_view s, Wave& out) {
    static const std::map<std::string_view, Wave> kWaves = {{"sine", Wave::Sine},   {"square", Wave::Square},
                                                            {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
                                                            {"noise", Wave::Noise}, {"fm", Wave::Fm}};
    auto it = kWaves.find(s);
    if (it == kWaves.end()) return false;
    out = it->second;
    return true;
}

// Settings are written onto whatever the Instrument already holds, in word order, so a later key
// overrides an earlier one. The range checks run only after every word, so they test the final
// values, including those of keys never given.
bool instrumentLine(const std::vector<std::string>& w, Instrument& in, std::string& why) {
    if (w.size() < 2) {
        why = "an instrument needs a name";
        return false;
    }
    in.name = w[1];
    for (std::size_t i = 2; i < w.size(); ++i) {
        auto eq = w[i].find('=');
        if (eq == std::string::npos) {
            why = "expected key=value, got '" + w[i] + "'";
            return false;
        }
        std::string key = w[i].substr(0, eq);
        std::string value = w[i].substr(eq + 1);
        if (key == "wave") {
            if (!waveNamed(value, in.wave)) {
                why = "unknown wave '" + value + "'";
                return false;
            }
            continue;
        }
        if (key == "filter") {
            static const std::map<std::string, Filter> kFilters = {
                {"lowpass", Filter::Lowpass}, {"highpass", Filter::Highpass}, {"bandpass", Filter::Bandpass}};
            auto it = kFilters.find(value);
            if (it == kFilters.end()) {
                why = "unknown filter '" + value + "'";
                return false;
            }
            in.filter = it->second;
            continue;
        }
        if (key == "vibrato" || key == "tremolo") {
            double& rate = key == "vibrato" ? in.vibratoRate : in.tremoloRate;
            double& depth = key == "vibrato" ? in.vibratoDepth : in.tremoloDepth;
            auto comma = value.find(',');
            // RATE,DEPTH is split at the first comma and both halves go through number, so
            // "5,1/10" is a rate of 5 and a depth of 0.1.
            if (comma == std::string::npos || !number(std::string_view(value).substr(0, comma), rate) ||
                !number(std::string_view(value).substr(comma + 1), depth)) {
                why = key + "=RATE,DEPTH";
                return false;
            }
            continue;
        }
        std::map<std::string, double*> fields = {{"duty", &in.duty},       {"attack", &in.attack},
                                                 {"decay", &in.decay},     {"sustain", &in.sustain},
                                                 {"release", &in.release}, {"gain", &in.gain},
                                                 {"pan", &in.pan},         {"ratio", &in.fmRatio},
                                                 {"index", &in.fmIndex},   {"legato", &in.legato},
                                                 {"cutoff", &in.cutoff},   {"sweep", &in.sweep},
                                                 {"q", &in.q}};
        auto it = fields.find(key);
        if (it == fields.end() || !number(value, *it->second)) {
            why = "bad setting '" + w[i] + "'";
            return false;
        }
    }
    if (in.attack < 0 || in.decay < 0 || in.release < 0 || in.duty <= 0 || in.duty >= 1 || in.legato <= 0) {
        why = "envelope times must not be negative, duty lies inside 0..1";
        return false;
    }
    if (in.cutoff <= 0 || in.sweep < 0 || in.q <= 0) {
        why = "a filter needs a cutoff above 0, a sweep of 0 or more and a q above 0";
        return false;
    }
    if (in.tremoloRate < 0 || in.tremoloDepth < 0 || in.tremoloDepth > 1) {
        why = "tremolo=RATE,DEPTH with a depth from 0 to 1";
        return false;
    }
    return true;
}

// Notes of one part, with repeats, from its tokens.
class NoteReader {
public:
    // Keeps references to the tokens and the part, so both must outlive the reader; time_ and
    // velocity_ carry across groups and nested repeats.
    NoteReader(const std::vector<std::string>& tokens, Part& part) : tokens_(tokens), part_(part) {}

    bool read(std::string& why) {
        std::size_t at = 0;
        if (!group(at, false, why)) return false;
        part_.beats = time_;
        return true;
    }

private:
    // Reads tokens until the end or, when nested, until its ')'. For "( C4:1 D4:1 ) *3" the body
    // spans 2 beats, so copies start at +2 and +4 and time_ ends at begin+6. A repeat count is
    // truncated, so "*2.5" plays the body twice.
    bool group(std::size_t& at, bool nested, std::string& why) {
        while (at < tokens_.size()) {
            const std::string& t = tokens_[at];
            if (t == "(") {
                std::size_t first = part_.notes.size();
                double begin = time_;
                ++at;
                if (!group(at, true, why)) return false;
                // at is past ")", maybe at "*N".
                int times = 1;
                if (at < tokens_.size() && tokens_[at].size() > 1 && tokens_[at][0] == '*') {
                    double n = 0;
                    if (!number(std::string_view(tokens_[at]).substr(1), n) || n < 1 || n > 1000) {
                        why = "bad repeat '" + tokens_[at] + "'";
                        return false;
                    }
                    times = static_cast<int>(n);
                    ++at;
                }
                std::vector<Note> body(part_.notes.begin() + static_cast<std::ptrdiff_t>(first), part_.notes.end());
                double length = time_ - begin;
                for (int k = 1; k < times; ++k)
                    for (Note n : body) {
                        n.start += length * k;
                        part_.notes.push_back(n);
                    }
                time_ = begin + length * times;
                continue;
            }
            if (t == ")") {
                if (!nested) {
                    why = "')' without '('";
                    return false;
                }
                ++at;
                return true;
            }
            // A token is consumed before it is dispatched. '|' only marks a bar and moves no time;
            // '@N' sets the loudness of every later note until the next '@', even past the end of
            // a group.
            ++at;
            if (t == "|") continue;
            if (t[0] == '@') {
                if (!number(std::string_view(t).substr(1), velocity_) || velocity_ < 0) {
                    why = "bad loudness '" + t + "'";
                    return false;
                }
                continue;
            }
            if (!note(t, why)) return false;
        }
        if (nested) {
            why = "'(' without ')'";
            return false;
        }
        return true;
    }

    // The syntax is PITCHES[>PITCH][:LENGTH]: "C4+E4+G4:2" is a two-beat chord, "C4>G4" glides,
    // and "r:1" is a one-beat rest that only moves time. Without ':' the length is whatever a new
    // Note holds.
    bool note(const std::string& t, std::string& why) {
        Note n;
        n.start = time_;
        n.velocity = velocity_;
        std::string_view body = t;
        auto colon = body.find(':');
        if (colon != std::string_view::npos) {
            if (!number(body.substr(colon + 1), n.beats) || n.beats <= 0) {
                why = "bad length in '" + t + "'";
                return false;
            }
            body = body.substr(0, colon);
        }
        if (body != "r") {
            auto glide = body.find('>');
            std::string_view chord = body.substr(0, glide);
            while (!chord.empty()) {
                auto plus = chord.find('+');
                double f = 0;
                if (!pitch(chord.substr(0, plus), f)) {
                    why = "bad pitch in '" + t + "'";
                    return false;
                }
                n.frequencies.push_back(f);
                chord = plus == std::string_view::npos ? std::string_view() : chord.substr(plus + 1);
            }
            if (glide != std::string_view::npos) {
                double to = 0;
                if (n.frequencies.size() != 1 || !pitch(body.substr(glide + 1), to)) {
                    why = "a glide goes from one pitch to another: '" + t + "'";
                    return false;
                }
                // glideTo is kept as a ratio to the start pitch, so renderNote can scale the
                // frequency by glideTo^(t/length).
                n.glideTo = to / n.frequencies[0];
            }
            part_.notes.push_back(n);
        }
        time_ += n.beats;
        return true;
    }

    const std::vector<std::string>& tokens_;
    Part& part_;
    double time_ = 0.0;
    double velocity_ = 1.0;
};

// Parentheses are padded with blanks, so "(C4 D4)*3" splits into "(", "C4", "D4", ")", "*3", the
// separate tokens group expects.
std::vector<std::string> noteTokens(std::string_view text) {
    std::string spaced;
    for (char c : text) {
        if (c == '(' || c == ')') {
            spaced += ' ';
            spaced += c;
            spaced += ' ';
        } else {
            spaced += c;
        }
    }
    return words(spaced);
}

// Smooths a jump of the naive wave over one sample on either side of the wrap. With dt 0.01 and t
// 0.005, t/dt is 0.5 and the value is 0.5+0.5-0.25-1 = -0.25; away from the edge it is 0.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The envelope level at time t of a note held for `held` seconds.
double envelope(const Instrument& in, double t, double held) {
    // The level rises linearly over attack, falls to sustain over decay, and after held fades
    // linearly from the level it had reached. A zero attack or decay skips its stage, since at < 0
    // is never true, so nothing divides by zero. With attack 0.01, decay 0.1, sustain 0.5, held
    // 0.5 and release 0.2, the level is 0.75 at t 0.06 and 0.25 at t 0.6.
    auto level = [&](double at) {
        if (at < in.attack) return at / in.attack;
        at -= in.attack;
        if (at < in.decay) return 1.0 - (1.0 - in.sustain) * at / in.decay;
        return in.sustain;
    };
    if (t < held) return level(t);
    if (in.release <= 0) return 0.0;
    double after = t - held;
    if (after >= in.release) return 0.0;
    return level(held) * (1.0 - after / in.release);
}

// Small deterministic noise source.
struct Noise {
    // The generator starts from the same state on every render, so noise comes out identical each
    // time.
    std::uint32_t state = 0x1234567u;
    double next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits over 2^23 lie in 0..2, so subtracting 1 gives -1 up to just under 1.
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
};

// A state-variable filter in trapezoidal form: stable for every cutoff below half the rate,
// and cheap to retune on each sample while the cutoff sweeps.
class StateVariableFilter {
public:
    // k_ is the damping, 1/q: a higher q damps less and sharpens the peak at the cutoff.
    StateVariableFilter(const Instrument& in, std::uint32_t rate) : in_(in), rate_(rate), k_(1.0 / in.q) {
        tune(in.cutoff);
    }

    // Retunes to the cutoff at t of a note lasting `length` seconds.
    void follow(double t, double length) {
        if (in_.sweep <= 0) return;
        // Sweeps exponentially from cutoff to sweep over the note's length, then stays there: with
        // cutoff 200 and sweep 2000 it is about 632 Hz halfway. A sweep of 0 keeps the cutoff
        // fixed.
        tune(in_.cutoff * std::pow(in_.sweep / in_.cutoff, std::min(t / length, 1.0)));
    }

    double process(double v0) {
        // ic1_ and ic2_ are the two integrator states carried between samples; v1 is the band
        // output and v2 the low output, and the high output is the input minus both.
        double v3 = v0 - ic2_;
        double v1 = a1_ * ic1_ + a2_ * v3;
        double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        switch (in_.filter) {
        case Filter::Lowpass: return v2;
        case Filter::Highpass: return v0 - k_ * v1 - v2;
        case Filter::Bandpass: return v1;
        case Filter::None: break;
        }
        return v0;
    }

private:
    void tune(double cutoff) {
        // The cutoff is held between 10 Hz and 0.45 of the sample rate, below half the rate, where
        // tan would blow up.
        double f = std::clamp(cutoff, 10.0, 0.45 * rate_);
        double g = std::tan(std::numbers::pi * f / rate_);
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }

    const Instrument& in_;
    double rate_;
    double k_;
    double a1_ = 0, a2_ = 0, a3_ = 0;
    double ic1_ = 0, ic2_ = 0;
};

void renderNote(const Instrument& in, const Note& note, double secondsPerBeat, std::uint32_t rate, Noise& noise,
                std::vector<double>& left, std::vector<double>& right) {
    // At tempo 120 a beat is 0.5 s; a one-beat note with legato 0.9 is held 0.45 s and, with a
    // release of 0.1, sounds 0.55 s, which at 22050 Hz is ceil(12127.5) = 12128 samples.
    double held = note.beats * secondsPerBeat * in.legato;
    double length = note.beats * secondsPerBeat;
    double total = held + in.release;
    auto first = static_cast<std::size_t>(std::llround(note.start * secondsPerBeat * rate));
    auto count = static_cast<std::size_t>(std::ceil(total * rate));
    // The buffers grow to fit each note, so their final size follows the latest-ending note,
    // release included.
    if (left.size() < first + count) {
        left.resize(first + count, 0.0);
        right.resize(first + count, 0.0);
    }
    // Constant-power pan: pan 0 gives about 0.707 on each side, and pan -1 gives 1 on the left and
    // 0 on the right.
    double panLeft = std::sqrt(0.5 * (1.0 - std::clamp(in.pan, -1.0, 1.0)));
    double panRight = std::sqrt(0.5 * (1.0 + std::clamp(in.pan, -1.0, 1.0)));
    double amplitude = in.gain * note.velocity;
    // Each pitch of a chord gets its own phases and filter and is mixed into the same buffers;
    // only the noise generator is shared.
    for (double base : note.frequencies) {
        double phase = 0.0;
        double modPhase = 0.0;
        double held_value = 0.0;
        // holdPhase starts at 1, so the first sample already draws a noise value.
        double holdPhase = 1.0;
        StateVariableFilter filter(in, rate);
        for (std::size_t i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / rate;
            double f = base;
            // A positive glideTo bends the pitch exponentially over the note's full length,
            // reaching the target at its nominal end and holding it through the release.
            if (note.glideTo > 0) f *= std::pow(note.glideTo, std::min(t / length, 1.0));
            if (in.vibratoDepth > 0) f *= 1.0 + in.vibratoDepth * std::sin(kTwoPi * in.vibratoRate * t);
            // dt is the phase step per sample, capped at 0.5 so the polyBlep regions t < dt and t
            // > 1 - dt cannot overlap.
            double dt = std::min(f / rate, 0.5);
            double env = envelope(in, t, held);
            double v = 0.0;
            switch (in.wave) {
            case Wave::Sine: v = std::sin(kTwoPi * phase); break;
            case Wave::Triangle: v = 4.0 * std::abs(phase - 0.5) - 1.0; break;
            case Wave::Saw: v = 2.0 * phase - 1.0 - polyBlep(phase, dt); break;
            case Wave::Square:
                v = phase < in.duty ? 1.0 : -1.0;
                v += polyBlep(phase, dt);
                // The square jumps up at phase 0 and down at duty, so the second correction uses
                // the phase shifted to put the falling edge at 0.
                v -= polyBlep(std::fmod(phase + 1.0 - in.duty, 1.0), dt);
                break;
            case Wave::Noise:
                // Sample-and-hold noise: its pitch sets how often it changes.
                holdPhase += 2.0 * dt;
                if (holdPhase >= 1.0) {
                    holdPhase -= std::floor(holdPhase);
                    held_value = noise.next();
                }
                v = held_value;
                break;
            case Wave::Fm:
                // The modulation depth follows the envelope, so the tone is brightest at the
                // attack peak and grows purer as the note fades; the modulator runs at fmRatio
                // times the carrier.
                v = std::sin(kTwoPi * phase + in.fmIndex * env * std::sin(kTwoPi * modPhase));
                modPhase += f * in.fmRatio / rate;
                modPhase -= std::floor(modPhase);
                break;
            }
            phase += f / rate;
            phase -= std::floor(phase);
            double s = v * env * amplitude;
            if (in.filter != Filter::None) {
                filter.follow(t, length);
                s = filter.process(s);
            }
            // Tremolo swings the gain from 1 down to 1 - depth and back at tremoloRate, and it is
            // applied after the filter.
            if (in.tremoloDepth > 0) s *= 1.0 - in.tremoloDepth * (0.5 - 0.5 * std::cos(kTwoPi * in.tremoloRate * t));
            left[first + i] += s * panLeft;
            right[first + i] += s * panRight;
        }
    }
}

}  // namespace

// Global lines (format, tempo, gain, echo, loop, instrument) are read only until the first part
// line. After that, every line other than another part line is note text for the current part, so
// settings and instruments must come first. Tokens pile up across lines and are read when the next
// part starts or the text ends.
bool parseRecipe(std::string_view text, Recipe& out, std::string& error) {
    out = Recipe{};
    std::map<std::string, std::size_t> byName;
    int lineNumber = 0;
    Part* part = nullptr;
    std::vector<std::string> partTokens;
    auto finishPart = [&](std::string& why) {
        if (!part) return true;
        NoteReader reader(partTokens, *part);
        bool ok = reader.read(why);
        partTokens.clear();
        return ok;
    };
    std::size_t pos = 0;
    std::string why;
    int partLine = 0;
    // pos <= size lets a last line without a newline be read; a text ending in a newline yields
    // one empty line, which is skipped.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // A comment starts with '#' at the start of a line or after a blank ("F#4" is a note).
        for (std::size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line = line.substr(0, i);
                break;
            }
        line = trim(line);
        if (line.empty()) continue;
        std::vector<std::string> w = words(line);
        const std::string& key = w[0];
        auto fail = [&](const std::string& message) {
            error = "line " + std::to_string(lineNumber) + ": " + message;
            return false;
        };
        double a = 0, b = 0, c = 0;
        if (key == "part") {
            // The previous part is finished before push_back, since push_back may move the stored
            // Parts and the pointer would no longer reach the part being read.
            if (!finishPart(why)) {
                error = "part at line " + std::to_string(partLine) + ": " + why;
                return false;
            }
            if (w.size() != 2 || !byName.count(w[1])) return fail("part names a known instrument");
            out.parts.push_back(Part{byName[w[1]], {}, 0.0});
            part = &out.parts.back();
            partLine = lineNumber;
        } else if (part) {
            std::vector<std::string> t = noteTokens(line);
            partTokens.insert(partTokens.end(), t.begin(), t.end());
        } else if (key == "format") {
            if (w.size() != 4 || !number(w[1], a) || !number(w[2], b) || !number(w[3], c)) return fail("format RATE BITS CHANNELS");
            // Rates 4000..96000 Hz, 8 or 16 bits, and 1 or 2 channels are accepted; a fractional
            // rate is truncated by the cast.
            if (a < 4000 || a > 96000 || (b != 8 && b != 16) || (c != 1 && c != 2)) return fail("unsupported format");
            out.rate = static_cast<std::uint32_t>(a);
            out.bits = static_cast<std::uint16_t>(b);
            out.channels = static_cast<std::uint16_t>(c);
        } else if (key == "tempo") {
            if (w.size() != 2 || !number(w[1], out.tempo) || out.tempo < 10 || out.tempo > 1000) return fail("tempo BPM");
        } else if (key == "gain") {
            if (w.size() != 2 || !number(w[1], out.gain) || out.gain <= 0 || out.gain > 1) return fail("gain LEVEL (0..1)");
        } else if (key == "echo") {
            if (w.size() != 3 || !number(w[1], out.echoDelay) || !number(w[2], out.echoFeedback) || out.echoDelay <= 0 ||
                out.echoFeedback < 0 || out.echoFeedback >= 1)
                return fail("echo SECONDS FEEDBACK");
        } else if (key == "loop") {
            out.loop = true;
        } else if (key == "instrument") {
            Instrument in;
            if (!instrumentLine(w, in, why)) return fail(why);
            if (byName.count(in.name)) return fail("instrument '" + in.name + "' defined twice");
            byName[in.name] = out.instruments.size();
            out.instruments.push_back(in);
        } else {
            return fail("unknown line '" + key + "'");
        }
    }
    if (!finishPart(why)) {
        error = "part at line " + std::to_string(partLine) + ": " + why;
        return false;
    }
    // Every accepted recipe has at least one part.
    if (out.parts.empty()) {
        error = "no parts";
        return false;
    }
    return true;
}

// The length is the longest part's beats in samples; notes whose release runs past it leave a tail
// in the buffers.
std::vector<float> renderRecipe(const Recipe& recipe) {
    double secondsPerBeat = 60.0 / recipe.tempo;
    std::vector<double> left, right;
    Noise noise;
    double beats = 0.0;
    for (const Part& part : recipe.parts) {
        beats = std::max(beats, part.beats);
        const Instrument& in = recipe.instruments[part.instrument];
        for (const Note& note : part.notes) renderNote(in, note, secondsPerBeat, recipe.rate, noise, left, right);
    }
    auto length = static_cast<std::size_t>(std::llround(beats * secondsPerBeat * recipe.rate));
    if (recipe.echoDelay > 0) {
        // Room for the echoes to die away.
        double tail = recipe.echoDelay * std::log(0.001) / std::log(std::max(recipe.echoFeedback, 1e-6));
        std::size_t extra = static_cast<std::size_t>(std::min(tail, 10.0) * recipe.rate);
        left.resize(std::max(left.size(), length) + extra, 0.0);
        right.resize(left.size(), 0.0);
        auto delay = static_cast<std::size_t>(recipe.echoDelay * recipe.rate);
        // Working forward in place, sample i - delay already holds its own echoes, so they repeat
        // at feedback, feedback squared and so on.
        for (std::size_t i = delay; i < left.size(); ++i) {
            // Ping-pong: each echo comes back from the other side.
            double l = left[i] + recipe.echoFeedback * right[i - delay];
            double r = right[i] + recipe.echoFeedback * left[i - delay];
            left[i] = l;
            right[i] = r;
        }
    }
    if (recipe.loop && length > 0) {
        // Whatever sounds past the end sounds again at the start of the next round.
        for (std::size_t i = length; i < left.size(); ++i) {
            // A tail longer than length wraps around more than once.
            left[i % length] += left[i];
            right[i % length] += right[i];
        }
        left.resize(length);
        right.resize(length);
    } else {
        left.resize(std::max(left.size(), length), 0.0);
        right.resize(left.size(), 0.0);
    }
    double peak = 0.0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        // The mono mix is the average of both sides times sqrt 2, undoing the constant-power pan:
        // a centred voice at 0.707 per side comes back at 1.
        if (recipe.channels == 1) left[i] = 0.5 * (left[i] + right[i]) * std::numbers::sqrt2;
        peak = std::max({peak, std::abs(left[i]), recipe.channels == 2 ? std::abs(right[i]) : 0.0});
    }
    // The loudest sample becomes exactly gain; silence gets scale 0 rather than a division by
    // zero.
    double scale = peak > 0 ? recipe.gain / peak : 0.0;
    std::vector<float> out;
    out.reserve(left.size() * recipe.channels);
    for (std::size_t i = 0; i < left.size(); ++i) {
        out.push_back(static_cast<float>(left[i] * scale));
        if (recipe.channels == 2) out.push_back(static_cast<float>(right[i] * scale));
    }
    return out;
}

// Samples are clamped to -1..1 first. 8-bit samples are unsigned around 128 (-1 gives 1, 0 gives
// 128, 1 gives 255); 16-bit samples are signed little-endian, e.g. 0.5 rounds to 16384 and is
// written 0x00 0x40.
std::string encodePcm(const std::vector<float>& samples, std::uint16_t bits) {
    std::string out;
    out.reserve(samples.size() * (bits / 8));
    for (float s : samples) {
        double v = std::clamp(static_cast<double>(s), -1.0, 1.0);
        if (bits == 8) {
            out += static_cast<char>(static_cast<unsigned char>(std::lround(v * 127.0) + 128));
        } else {
            auto x = static_cast<std::int16_t>(std::lround(v * 32767.0));
            out += static_cast<char>(x & 0xFF);
            out += static_cast<char>((x >> 8) & 0xFF);
        }
    }
    return out;
}

std::string synthesizeWav(const Recipe& recipe) {
    // The header takes the recipe's rate, channels and bits, the same bits used to encode the
    // samples.
    return writeWav(plat::wav::pcm(recipe.rate, recipe.channels, recipe.bits), encodePcm(renderRecipe(recipe), recipe.bits));
}

}  // namespace tools
