#include "plat/timing.h"

#include <chrono>
#include <thread>
#include <vector>

namespace plat::timing {

namespace {

using Clock = std::chrono::steady_clock;

struct State {
    bool on = false;
    std::thread::id owner;  // the thread that enabled it; spans on others count nothing
    double totals[static_cast<int>(Kind::Count)] = {};
    std::vector<Kind> open;  // the innermost span last
    Clock::time_point since;  // when the innermost span last started counting
};

// One thread runs the start-up; only its spans count (work moved to a thread of its own is
// off the way to the first frame).
State& state() {
    static State s;
    return s;
}

void charge(State& s, Clock::time_point now) {
    if (!s.open.empty())
        s.totals[static_cast<int>(s.open.back())] += std::chrono::duration<double, std::milli>(now - s.since).count();
    s.since = now;
}

}  // namespace

void enable() {
    state().on = true;
    state().owner = std::this_thread::get_id();
}
bool enabled() { return state().on; }

double milliseconds(Kind kind) {
    int k = static_cast<int>(kind);
    return k >= 0 && k < static_cast<int>(Kind::Count) ? state().totals[k] : 0.0;
}

const char* name(Kind kind) {
    switch (kind) {
    case Kind::Libraries: return "waiting for SDL2, SDL2_mixer to open";
    case Kind::Video: return "SDL video";
    case Kind::Window: return "window";
    case Kind::Audio: return "audio";
    case Kind::Fonts: return "fonts";
    case Kind::Packages: return "packages";
    case Kind::Pictures: return "pictures";
    case Kind::Frame: return "first frame";
    case Kind::Count: break;
    }
    return "?";
}

Span::Span(Kind kind) {
    State& s = state();
    if (!s.on || std::this_thread::get_id() != s.owner) return;
    active_ = true;
    charge(s, Clock::now());
    s.open.push_back(kind);
}

Span::~Span() {
    if (!active_) return;
    State& s = state();
    charge(s, Clock::now());
    s.open.pop_back();
}

}  // namespace plat::timing
