// Where the time of the game's start-up goes: the start-up benchmark switches this on and the
// code on the way to the first frame marks its spans by kind. A span's time is its own: a span
// opened inside another (a font looked up while a frame draws) pauses the outer one. Switched
// off, as in the game itself, a span costs one test of a flag.
#pragma once

namespace plat::timing {

enum class Kind {
    Libraries, // waiting for libraries opened on a thread of their own (SDL2, SDL2_mixer)
    Video,     // the display connection (SDL video)
    Window,    // the window, its renderer and cursor, presenting frames
    Audio,     // the audio device and the sound effects loaded into it
    Fonts,     // fontconfig and FreeType: set-up, face lookups, faces opened, glyphs rendered
    Packages,  // package directories read, entries read and unpacked
    Pictures,  // pictures decoded from BMP into surfaces
    Frame,     // the rest of the frames run until the first one is presented
    Count
};

// Starts measuring on the calling thread; the spans before this call, and those of other
// threads, are not counted. Call it before any other thread starts.
void enable();
bool enabled();
// Milliseconds spent in the kind's own spans so far.
double milliseconds(Kind kind);
const char* name(Kind kind);

class Span {
public:
    explicit Span(Kind kind);
    ~Span();
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

private:
    bool active_ = false;
};

}  // namespace plat::timing
