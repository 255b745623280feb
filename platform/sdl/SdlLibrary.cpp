#include "SdlLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "plat/timing.h"

namespace plat::sdl {

SdlFunctions g_sdl;

namespace {

// Settings for the libraries under SDL that only hold up the start-up of a game that needs
// nothing of them. They are put into the environment before any other thread runs (a variable
// added later could move the table under a thread reading it) and put back as they were once
// SDL has used them, or before a program is started, so that the launcher and what it starts
// see the user's own. Putting back touches the table in place (a value replaced, a name
// removed).
class StartUpEnvironment {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back(Saved{name, old != nullptr, old ? old : ""});
        ::setenv(name, value, 1);
    }
    void restore() {
        for (const Saved& s : saved_) {
            if (s.had)
                ::setenv(s.name, s.value.c_str(), 1);
            else
                ::unsetenv(s.name);
        }
        saved_.clear();
    }

private:
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

StartUpEnvironment g_busEnvironment;    // until SDL has started
StartUpEnvironment g_videoEnvironment;  // until the display connection stands

// Whether a session bus is advertised: DBUS_SESSION_BUS_ADDRESS, or the socket that libdbus
// looks for under XDG_RUNTIME_DIR.
bool sessionBusAdvertised() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void setStartUpEnvironment() {
    // The game reads keys, never composed text: the display connection opens its input method
    // without an input method server and without the locale's compose table (thousands of
    // lines, parsed a character at a time, that no key of the game goes through).
    g_videoEnvironment.set("XMODIFIERS", "@im=none");
    g_videoEnvironment.set("XCOMPOSEFILE", "/dev/null");
    // SDL opens the session bus as it starts, for input methods and the screen saver, which the
    // game does not use. Where no bus is advertised (under Xvfb, in a bare X session) libdbus
    // would fork dbus-launch to look for one or start one: SDL is told at once that there is
    // none.
    if (!sessionBusAdvertised()) g_busEnvironment.set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

std::thread g_loader;
std::string g_loadError;  // written before g_sdlDone
std::mutex g_mutex;
std::condition_variable g_loaded;
bool g_sdlDone = false;  // under g_mutex
bool g_sdlOpened = false;
bool g_sdlRunning = false;  // window thread
bool g_sdlFailed = false;   // window thread

void loadSdl() {
    SdlFunctions f;
    bool ok = false;
    std::string error;
    // The library stays open for the whole run.
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = why ? why : "libSDL2-2.0.so.0 not found";
    } else {
        ok = true;
        auto load = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(library, name));
            if (!fn && ok) {
                ok = false;
                error = std::string("no ") + name + " in libSDL2-2.0.so.0";
            }
        };
#define VORN_SDL_LOAD(name) load(f.name, #name);
        VORN_SDL_FUNCTIONS(VORN_SDL_LOAD)
#undef VORN_SDL_LOAD
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (ok) g_sdl = f;
    g_loadError = error;
    g_sdlOpened = ok;
    g_sdlDone = true;
    g_loaded.notify_all();
}

// A run that never needs SDL still waits for the loading at exit: a library half opened while
// the process ends its own would be unsafe.
struct LoaderJoin {
    ~LoaderJoin() {
        if (g_loader.joinable()) g_loader.join();
    }
} g_loaderJoin;

}  // namespace

void startLoadingLibraries() {
    if (g_loader.joinable() || g_sdlDone) return;
    setStartUpEnvironment();
    g_loader = std::thread([] {
        loadSdl();
        loadMixer();
    });
}

bool sdlStarted() {
    if (g_sdlRunning) return true;
    if (g_sdlFailed) return false;
    {
        timing::Span span(timing::Kind::Libraries);
        std::unique_lock<std::mutex> lock(g_mutex);
        g_loaded.wait(lock, [] { return g_sdlDone; });
        if (!g_sdlOpened) {
            std::fprintf(stderr, "SDL2 could not be loaded: %s\n", g_loadError.c_str());
            g_sdlFailed = true;
            return false;
        }
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The screen saver keeps its own rules while the game runs, as for any other window; SDL
    // would otherwise suspend it, over D-Bus among other ways.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    int failed = SDL_Init(0);
    g_busEnvironment.restore();
    if (failed != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        g_sdlFailed = true;
        return false;
    }
    g_sdlRunning = true;
    return true;
}

void quitSdl() {
    if (!g_sdlRunning) return;
    SDL_Quit();  // which forgets the hints too: a later start sets them again
    g_sdlRunning = false;
}

void restoreStartUpEnvironment() {
    g_busEnvironment.restore();
    g_videoEnvironment.restore();
}

void waitForLibraries() {
    if (g_loader.joinable()) {
        timing::Span span(timing::Kind::Libraries);
        g_loader.join();
    }
}

}  // namespace plat::sdl
