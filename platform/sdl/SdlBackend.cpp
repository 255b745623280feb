// The real backend on SDL2: one window showing the 640x480 back buffer (letterboxed and scaled
// in full screen), SDL events turned into the game's window messages, SDL message boxes.
// Video is started lazily, so a run that only starts the launcher needs no display.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "FrameRows.h"
#include "SdlLibrary.h"

#include "plat/backend.h"
#include "plat/cursor.h"
#include "plat/sdl.h"
#include "plat/timing.h"
#include "plat/window.h"

namespace plat::sdl {

namespace {

int virtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    default: return 0;
    }
}

class SdlHost : public Backend {
public:
    ~SdlHost() override {
        closeWindow();
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        quitSdl();
    }

    std::uint32_t tickCount() override { return hostTickCount(); }
    SystemTime systemTimeUtc() override { return hostSystemTimeUtc(); }
    std::int64_t timeSeconds() override { return hostTimeSeconds(); }

    void trace(const char* text) override {
        if (std::getenv("VORN_TRACE")) std::fputs(text, stderr);
    }

    int messageBox(const MessageBoxRequest& request) override {
        // With VORN_TRACE the end-to-end tests read which box came when.
        trace(("message box \"" + request.captionUtf8 + "\": " + request.textUtf8 + "\n").c_str());
        bool wasFull = window_ && fullScreen_;
        if (wasFull) SDL_SetWindowFullscreen(window_, 0);
        Uint32 flags = 0;
        switch (request.type & 0xF0) {
        case 0x10: flags = SDL_MESSAGEBOX_ERROR; break;
        case 0x30: flags = SDL_MESSAGEBOX_WARNING; break;
        case 0x20: case 0x40: flags = SDL_MESSAGEBOX_INFORMATION; break;
        default: break;
        }
        bool yesNo = (request.type & 0xF) == 0x4;
        SDL_MessageBoxButtonData okButtons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"}};
        SDL_MessageBoxButtonData yesNoButtons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 6, "Yes"}, {0, 7, "No"}};
        SDL_MessageBoxData data{};
        data.flags = flags;
        data.window = request.owned ? window_ : nullptr;
        data.title = request.captionUtf8.c_str();
        data.message = request.textUtf8.c_str();
        data.numbuttons = yesNo ? 2 : 1;
        data.buttons = yesNo ? yesNoButtons : okButtons;
        int answer = -1;
        for (;;) {
            int id = -1;
            if (!sdlStarted() || SDL_ShowMessageBox(&data, &id) != 0) {
                // No way to show it (no display): say it on stderr and take the default.
                std::fprintf(stderr, "%s: %s\n", request.captionUtf8.c_str(), request.textUtf8.c_str());
                answer = yesNo ? 7 : 1;
                break;
            }
            if (id >= 0) { answer = id; break; }
            if (!yesNo) { answer = 1; break; }  // Esc or close on an OK box
            // A Yes/No box ignores Esc and close: ask again.
        }
        if (videoStarted_) {
            // Input given to the game while the box was up is dropped.
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
        }
        if (wasFull && window_) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return answer;
    }

    void messageBeep() override {}

    bool startProgram(const std::string& path, const std::string& parameters,
                      const std::string& workingDirectory) override {
        restoreStartUpEnvironment();
        return spawnDetached(path, parameters, workingDirectory);
    }

    int desktopBitsPerPixel() override { return 16; }
    // Nothing to switch: the game's surfaces are 16-bit whatever the desktop runs at.
    bool changeDesktopBitsPerPixel(int) override { return true; }

    Point screenSize() override {
        if (fullScreen_) return Point{640, 480};
        if (!startVideo()) return Point{640, 480};
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return Point{640, 480};
        return Point{mode.w, mode.h};
    }

    bool openWindow(const NativeWindowDesc& desc) override {
        if (!startVideo()) return false;
        timing::Span span(timing::Kind::Window);
        fullScreen_ = desc.fullScreen;
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (desc.fullScreen) flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
        int w = desc.fullScreen ? 640 : desc.width;
        int h = desc.fullScreen ? 480 : desc.height;
        int x = desc.fullScreen ? SDL_WINDOWPOS_UNDEFINED : desc.x;
        int y = desc.fullScreen ? SDL_WINDOWPOS_UNDEFINED : desc.y;
        window_ = SDL_CreateWindow(desc.title.c_str(), x, y, w, h, flags);
        if (!window_) return false;
        // One 640x480 picture per frame needs no GPU: the software renderer starts in a few
        // milliseconds and a few megabytes, where an OpenGL context costs far more of both.
        // SDL_RENDER_DRIVER in the environment still picks another one.
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            closeWindow();
            return false;
        }
        SDL_RenderSetLogicalSize(renderer_, 640, 480);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
        windowId_ = SDL_GetWindowID(window_);
        setClassCursor(desc.cursor);
        setIcon(desc.icon);
        return true;
    }

    void showWindow(bool show) override {
        if (!window_) return;
        timing::Span span(timing::Kind::Window);
        if (show) {
            SDL_ShowWindow(window_);
            SDL_RaiseWindow(window_);
        } else {
            SDL_HideWindow(window_);
        }
    }

    void closeWindow() override {
        freeClassCursor();
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        windowId_ = 0;
    }

    Rect clientRectOnScreen() override {
        if (!window_) return {};
        if (fullScreen_) return Rect{0, 0, 640, 480};
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        return Rect{x, y, x + w, y + h};
    }

    void present(const FrameView& frame) override {
        if (!renderer_ || !frame.pixels || frame.width <= 0 || frame.height <= 0) return;
        timing::Span span(timing::Kind::Window);
        // Expanded by bit replication (FrameRows.h).
        const Uint32 format = SDL_PIXELFORMAT_XRGB8888;
        if (!texture_ || textureW_ != frame.width || textureH_ != frame.height || textureFormat_ != format) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
            textureW_ = frame.width;
            textureH_ = frame.height;
            textureFormat_ = format;
            if (!texture_) return;
        }
        // Straight into the texture's own pixels: no frame-sized buffer of our own to fill
        // (and fault in) before SDL copies it.
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
        for (int y = 0; y < frame.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const unsigned char*>(frame.pixels) +
                                                                     static_cast<std::ptrdiff_t>(y) * frame.pitchBytes);
            auto* out = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
            expandRow(row, out, frame.width, frame.is555);
        }
        SDL_UnlockTexture(texture_);
        redraw();
    }

    void pumpEvents(bool wait) override { pump(wait ? -1 : 0); }

    void pumpEventsFor(std::uint32_t timeoutMs) override { pump(static_cast<std::int64_t>(timeoutMs)); }

    void wake() override {
        if (videoStarted_) {
            SDL_Event event{};
            event.type = wakeEvent_;
            SDL_PushEvent(&event);
        } else {
            std::lock_guard<std::mutex> lock(wakeMutex_);
            woken_ = true;
            wakeCond_.notify_one();
        }
    }

    Point cursorPos() override {
        if (!window_) return Point{};
        if (fullScreen_) {
            int wx = 0, wy = 0;
            SDL_GetMouseState(&wx, &wy);
            float lx = 0, ly = 0;
            SDL_RenderWindowToLogical(renderer_, wx, wy, &lx, &ly);
            return Point{static_cast<int>(lx), static_cast<int>(ly)};
        }
        // Over the window, and while a held button keeps the pointer captured by it, SDL's own
        // record from the window's motion events is current. The global query may answer from
        // a cache that only raw device motion refreshes, so a pointer moved with a button held
        // (the right button walking the hero) would stay where the press was.
        if (SDL_GetMouseFocus() == window_) {
            int wx = 0, wy = 0, left = 0, top = 0;
            SDL_GetMouseState(&wx, &wy);
            SDL_GetWindowPosition(window_, &left, &top);
            return Point{left + wx, top + wy};
        }
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        return Point{x, y};
    }

    void setCursorPos(Point screen) override {
        if (!window_) return;
        if (fullScreen_) {
            int wx = 0, wy = 0;
            SDL_RenderLogicalToWindow(renderer_, static_cast<float>(screen.x), static_cast<float>(screen.y), &wx, &wy);
            SDL_WarpMouseInWindow(window_, wx, wy);
        } else {
            SDL_WarpMouseGlobal(screen.x, screen.y);
        }
    }

    void setCursorVisible(bool visible) override {
        if (startVideo()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }

    unsigned heldMouseButtons() override {
        if (!window_ || !windowHasFocus()) return 0;
        Uint32 state = SDL_GetGlobalMouseState(nullptr, nullptr);
        unsigned held = 0;
        if (state & SDL_BUTTON(SDL_BUTTON_LEFT)) held |= 1;
        if (state & SDL_BUTTON(SDL_BUTTON_RIGHT)) held |= 2;
        return held;
    }

    bool windowHasFocus() override {
        if (!window_) return false;
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0 || !focusKnown_;
    }

private:
    bool startVideo() {
        if (videoStarted_) return true;
        if (videoFailed_ || !sdlStarted()) return false;
        timing::Span span(timing::Kind::Video);
        // SDL_VIDEODRIVER as the user set it, read before SDL starts.
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        const bool driverAsked = asked && *asked;
        int failed = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        restoreStartUpEnvironment();
        if (failed != 0) {
            std::fprintf(stderr, "video: %s\n", SDL_GetError());
            videoFailed_ = true;
            return false;
        }
        // Where no display can be opened SDL falls back on its own to a driver that shows
        // nothing: the game would run on unseen. Such a driver serves only when asked for by
        // name.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driverAsked && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            const char* display = std::getenv("DISPLAY");
            std::fprintf(stderr, "video: no display could be opened (DISPLAY=%s)\n", display ? display : "<unset>");
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            videoFailed_ = true;
            return false;
        }
        wakeEvent_ = SDL_RegisterEvents(1);
        videoStarted_ = true;
        return true;
    }

    // Moves the waiting events into the queue, first waiting for one for at most timeoutMs
    // milliseconds (-1: for as long as it takes, 0: not at all). SDL waits on the display
    // connection, so a waiting program takes no processor time; a wake() is an event too.
    void pump(std::int64_t timeoutMs) {
        if (!videoStarted_) {
            // Without video there are no native events; a wait only ends by a post.
            if (timeoutMs != 0) waitForWake(timeoutMs);
            return;
        }
        SDL_Event event;
        if (timeoutMs != 0) {
            const Uint64 deadline = timeoutMs < 0 ? 0 : SDL_GetTicks64() + static_cast<Uint64>(timeoutMs);
            // An animated cursor keeps stepping while the program waits.
            for (;;) {
                std::int64_t left = -1;
                if (timeoutMs > 0) {
                    const Uint64 now = SDL_GetTicks64();
                    if (now >= deadline) break;
                    left = static_cast<std::int64_t>(deadline - now);
                }
                const int cursor = msToNextCursorStep();
                if (cursor >= 0 && (left < 0 || cursor < left)) left = cursor;
                if (left > INT_MAX) left = INT_MAX;
                const bool got = left < 0 ? SDL_WaitEvent(&event) == 1
                                          : SDL_WaitEventTimeout(&event, static_cast<int>(left)) == 1;
                stepCursor();
                if (got) {
                    handle(event);
                    break;
                }
                if (left < 0) break;  // a failed wait: look again rather than block for good
            }
        }
        while (SDL_PollEvent(&event)) handle(event);
        stepCursor();
    }

    // Without video: until a post, or for at most timeoutMs (-1: no limit).
    void waitForWake(std::int64_t timeoutMs) {
        std::unique_lock<std::mutex> lock(wakeMutex_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        while (!woken_ && !queueHasMessages()) {
            if (timeoutMs < 0) {
                wakeCond_.wait_for(lock, std::chrono::milliseconds(100));
            } else if (wakeCond_.wait_until(lock, deadline) == std::cv_status::timeout) {
                break;
            }
        }
        woken_ = false;
    }

    // The class icon, which SDL copies; a window without one shows the desktop's default.
    void setIcon(const Icon* icon) {
        if (!icon || icon->width <= 0 || icon->height <= 0 ||
            icon->argb.size() != static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height))
            return;
        std::vector<std::uint32_t> pixels = icon->argb;  // SDL wants writable pixels
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), icon->width, icon->height, 32,
                                                                  icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return;
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }

    // The class cursor: one SDL colour cursor per frame, shown over the window, stepped by the
    // cursor's rates on the window thread whenever events are pumped.
    void setClassCursor(const Cursor* cursor) {
        freeClassCursor();
        if (!cursor) return;
        for (const CursorFrame& frame : cursor->frames) {
            std::vector<std::uint32_t> pixels = frame.argb;  // SDL wants writable pixels
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                pixels.data(), frame.width, frame.height, 32, frame.width * 4, SDL_PIXELFORMAT_ARGB8888);
            SDL_Cursor* made = surface ? SDL_CreateColorCursor(surface, frame.hotspot.x, frame.hotspot.y) : nullptr;
            if (surface) SDL_FreeSurface(surface);
            if (!made) {
                // The standard arrow rather than a cursor with holes in its animation.
                freeClassCursor();
                return;
            }
            cursorFrames_.push_back(made);
        }
        cursorSteps_ = cursor->steps;
        cursorStepMs_.clear();
        for (std::uint32_t jiffies : cursor->rates) cursorStepMs_.push_back(jiffiesToMs(jiffies));
        cursorStep_ = 0;
        cursorStepStart_ = SDL_GetTicks64();
        SDL_SetCursor(cursorFrames_[static_cast<std::size_t>(cursorSteps_[0])]);
    }

    void freeClassCursor() {
        if (cursorFrames_.empty()) return;
        SDL_SetCursor(SDL_GetDefaultCursor());
        for (SDL_Cursor* c : cursorFrames_) SDL_FreeCursor(c);
        cursorFrames_.clear();
        cursorSteps_.clear();
        cursorStepMs_.clear();
    }

    // -1 when nothing animates.
    int msToNextCursorStep() const {
        if (cursorSteps_.size() < 2) return -1;
        Uint64 elapsed = SDL_GetTicks64() - cursorStepStart_;
        Uint64 length = cursorStepMs_[cursorStep_];
        if (elapsed >= length) return 0;
        Uint64 left = length - elapsed;
        return left > static_cast<Uint64>(INT_MAX) ? INT_MAX : static_cast<int>(left);
    }

    void stepCursor() {
        if (cursorSteps_.size() < 2) return;
        Uint64 now = SDL_GetTicks64();
        if (now - cursorStepStart_ < cursorStepMs_[cursorStep_]) return;
        // No catch-up after a long pause: the next step starts now.
        cursorStep_ = (cursorStep_ + 1) % cursorSteps_.size();
        cursorStepStart_ = now;
        SDL_SetCursor(cursorFrames_[static_cast<std::size_t>(cursorSteps_[cursorStep_])]);
    }

    void redraw() {
        if (!renderer_) return;
        // The frame covers the whole window in window mode; only full screen has bars beside
        // it to clear.
        if (!texture_ || fullScreen_) SDL_RenderClear(renderer_);
        if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    static LParam clientPoint(int x, int y) {
        return static_cast<LParam>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int vk = virtualKey(e.key.keysym.sym);
            if (!vk) return;
            bool down = e.type == SDL_KEYDOWN;
            bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            LParam lp = 1;  // repeat count
            if (alt) lp |= KEY_ALT_DOWN;
            if (down && e.key.repeat) lp |= KEY_PREVIOUS_STATE;
            if (!down) lp |= KEY_PREVIOUS_STATE | (LParam{1} << 31);
            // F10, Alt itself and keys pressed with Alt are system keys.
            bool system = alt || vk == VK_F10 || vk == VK_MENU;
            std::uint32_t msg = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
            deliverInput(msg, static_cast<WParam>(vk), lp);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            std::uint32_t msg = 0;
            if (e.button.button == SDL_BUTTON_LEFT) msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            else if (e.button.button == SDL_BUTTON_RIGHT) msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            if (!msg) return;
            // A double click arrives as two downs: the window class asks for no double clicks.
            deliverInput(msg, down ? (e.button.button == SDL_BUTTON_LEFT ? 1u : 2u) : 0u, clientPoint(e.button.x, e.button.y));
            return;
        }
        case SDL_WINDOWEVENT:
            if (e.window.windowID != windowId_) return;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focusKnown_ = true;
                deliverInput(WM_ACTIVATEAPP, 1, 0, true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                focusKnown_ = true;
                deliverInput(WM_ACTIVATEAPP, 0, 0, true);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                redraw();
                break;
            case SDL_WINDOWEVENT_CLOSE:
                deliverInput(WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            default:
                break;
            }
            return;
        case SDL_QUIT:
            deliverInput(WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        default:
            return;
        }
    }

    bool videoStarted_ = false;
    bool videoFailed_ = false;  // tried once: the reason is said once
    Uint32 wakeEvent_ = 0;
    std::mutex wakeMutex_;
    std::condition_variable wakeCond_;
    bool woken_ = false;
    SDL_Window* window_ = nullptr;
    Uint32 windowId_ = 0;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0;
    int textureH_ = 0;
    Uint32 textureFormat_ = 0;
    bool fullScreen_ = false;
    bool focusKnown_ = false;  // until the first focus event the window counts as focused
    std::vector<SDL_Cursor*> cursorFrames_;
    std::vector<int> cursorSteps_;
    std::vector<Uint64> cursorStepMs_;
    std::size_t cursorStep_ = 0;
    Uint64 cursorStepStart_ = 0;
};

}  // namespace

void installAudio();  // SdlAudio.cpp

void install() {
    startLoadingLibraries();
    installBackend(std::make_unique<SdlHost>());
    installAudio();
}

}  // namespace plat::sdl
