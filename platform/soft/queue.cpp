// The window table and the message queue shared by every backend. One thread owns the windows
// and takes messages; any thread may post. A backend feeds native input in through
// deliverInput when the queue is looked at and found empty, and waits for native events when
// the program waits for a message.
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "plat/backend.h"
#include "plat/window.h"

namespace plat {

// A window handle points at one of these; destroying a window only clears alive, and the object
// lives on in the table.
class Window {
public:
    std::string className;
    WindowProc proc = nullptr;
    WindowStyle style = WindowStyle::Overlapped;
    bool alive = true;
};

namespace {

// Only the first group of fields is shared across threads; the rest is touched by the window
// thread alone and takes no lock.
struct QueueState {
    std::mutex mutex;  // guards posted, quitPending, quitCode
    std::deque<Message> posted;
    bool quitPending = false;
    int quitCode = 0;

    // Window-thread only.
    std::map<std::string, WindowClass> classes;
    std::vector<std::unique_ptr<Window>> windows;  // kept until reset so stale handles stay comparable
    // The one top-level window; cleared when it is destroyed, so another can then be created.
    Window* topLevel = nullptr;
    // Above zero while a modal box runs; deliverInput drops native input meanwhile.
    int modalDepth = 0;
    int cursorCount = 0;
    // Input handed straight to a window procedure (activation changes): a wait for a message
    // ends when this grows, as the program has something new to look at.
    std::uint64_t sentInput = 0;
};

QueueState& state() {
    static QueueState s;
    return s;
}

std::unique_ptr<Backend>& backendSlot() {
    static std::unique_ptr<Backend> b;
    return b;
}

// A linear search of the owned windows, so a pointer that never came from createWindow is reported
// dead without being dereferenced.
bool alive(WindowHandle w) {
    if (!w) return false;
    auto& s = state();
    for (const auto& owned : s.windows)
        if (owned.get() == w) return owned->alive;
    return false;
}

// Takes or looks at the front message under the lock; WM_QUIT comes only when nothing else waits.
bool front(Message& out, bool remove) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.posted.empty()) {
        out = s.posted.front();
        if (remove) s.posted.pop_front();
        return true;
    }
    // The quit comes only after every posted message. Several postQuitMessage calls before it is
    // taken collapse into one WM_QUIT carrying the last code.
    if (s.quitPending) {
        out = Message{nullptr, WM_QUIT, static_cast<WParam>(s.quitCode), 0};
        if (remove) s.quitPending = false;
        return true;
    }
    return false;
}

}  // namespace

// Resets the queue under the lock, then the window-thread state; handles from before become dead
// because their windows are freed. The sent-input counter is not reset.
void installBackend(std::unique_ptr<Backend> b) {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.posted.clear();
        s.quitPending = false;
        s.quitCode = 0;
    }
    s.classes.clear();
    s.windows.clear();
    s.topLevel = nullptr;
    s.modalDepth = 0;
    s.cursorCount = 0;
    backendSlot() = std::move(b);
}

// Dereferences without a check: callers test hasBackend first.
Backend& backend() { return *backendSlot(); }
bool hasBackend() { return backendSlot() != nullptr; }

bool queueHasMessages() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return !s.posted.empty() || s.quitPending;
}

WindowHandle topLevelWindow() {
    auto* w = state().topLevel;
    return (w && w->alive) ? w : nullptr;
}

int cursorDisplayCount() { return state().cursorCount; }

namespace detail {
int& cursorCounter() { return state().cursorCount; }
int& modalDepth() { return state().modalDepth; }
}  // namespace detail

bool inModalBox() { return state().modalDepth > 0; }

std::uint64_t sentInputCount() { return state().sentInput; }

// A sent message bumps the counter before the procedure runs, so a waitMessage or waitMessageFor
// in progress returns even though nothing was queued.
void deliverInput(std::uint32_t message, WParam wParam, LParam lParam, bool send) {
    WindowHandle w = topLevelWindow();
    if (!w) return;
    if (inModalBox()) return;  // a modal box swallows input given meanwhile
    if (send) {
        ++state().sentInput;
        sendMessage(w, message, wParam, lParam);
    } else
        postMessage(w, message, wParam, lParam);
}

// Registering a name again replaces the earlier class.
bool registerWindowClass(const WindowClass& windowClass) {
    if (windowClass.name.empty() || !windowClass.proc) return false;
    state().classes[windowClass.name] = windowClass;
    return true;
}

WindowHandle createWindow(const char* className, const char* title, WindowStyle style, int x, int y,
                          int width, int height) {
    auto& s = state();
    if (!className || !hasBackend()) return nullptr;
    auto it = s.classes.find(className);
    if (it == s.classes.end()) return nullptr;
    // Only one live top-level window may exist at a time; once it is destroyed, createWindow works
    // again.
    if (topLevelWindow()) return nullptr;  // one top-level window per program

    NativeWindowDesc desc;
    desc.title = title ? title : "";
    desc.x = x;
    desc.y = y;
    desc.width = width;
    desc.height = height;
    // A popup opens full screen and is shown at once; any other style stays hidden until
    // showWindow.
    desc.fullScreen = style == WindowStyle::Popup;
    desc.cursor = it->second.cursor;
    desc.icon = it->second.icon;
    if (!backend().openWindow(desc)) return nullptr;

    auto w = std::make_unique<Window>();
    w->className = className;
    w->proc = it->second.proc;
    w->style = style;
    Window* handle = w.get();
    s.windows.push_back(std::move(w));
    s.topLevel = handle;
    if (style == WindowStyle::Popup) backend().showWindow(true);
    return handle;
}

bool showWindow(WindowHandle window, bool show) {
    if (!alive(window)) return false;
    backend().showWindow(show);
    return true;
}

void updateWindow(WindowHandle window) {
    if (alive(window)) sendMessage(window, WM_PAINT, 0, 0);
}

// WM_DESTROY is sent while the window still counts as alive, so its procedure can still get
// messages during it; only afterwards is it marked dead and the native window closed.
bool destroyWindow(WindowHandle window) {
    if (!alive(window)) return false;
    sendMessage(window, WM_DESTROY, 0, 0);
    window->alive = false;
    if (state().topLevel == window) {
        state().topLevel = nullptr;
        backend().closeWindow();
    }
    // Messages still queued for the window are dropped when they come up.
    return true;
}

bool isWindow(WindowHandle window) { return alive(window); }

WindowHandle activeWindow() {
    WindowHandle w = topLevelWindow();
    if (!w) return nullptr;
    return backend().windowHasFocus() ? w : nullptr;
}

Rect clientRectOnScreen(WindowHandle window) {
    if (!alive(window)) return {};
    return backend().clientRectOnScreen();
}

// Windows here have no frame or caption, so client and window sizes match.
int frameWidth() { return 0; }
int frameHeight() { return 0; }
int captionHeight() { return 0; }

// Looks without removing: checks the queue, lets the backend deliver what it has without blocking,
// then checks once more.
bool peekMessage(Message& out) {
    if (front(out, false)) return true;
    if (hasBackend()) backend().pumpEvents(false);
    return front(out, false);
}

// Returns false only when it takes WM_QUIT, removing it; otherwise it alternates a non-blocking
// pump with a blocking one until some message arrives.
bool getMessage(Message& out) {
    for (;;) {
        if (front(out, true)) return out.message != WM_QUIT;
        if (hasBackend()) backend().pumpEvents(false);
        if (front(out, true)) return out.message != WM_QUIT;
        if (hasBackend()) backend().pumpEvents(true);
    }
}

// Takes nothing from the queue; it returns once a message is queued or input was sent straight to
// a window. Without a backend it returns at once.
void waitMessage() {
    const std::uint64_t sent = state().sentInput;
    while (!queueHasMessages() && state().sentInput == sent) {
        if (!hasBackend()) return;
        backend().pumpEvents(true);
    }
}

void waitMessageFor(std::uint32_t milliseconds) {
    if (!hasBackend()) return;
    const std::uint64_t sent = state().sentInput;
    const std::uint32_t start = backend().tickCount();
    while (!queueHasMessages() && state().sentInput == sent) {
        // Unsigned subtraction copes with the tick count wrapping: a start of 0xFFFFFFF0 and a
        // count of 0x10 now give 32 milliseconds waited.
        const std::uint32_t waited = backend().tickCount() - start;
        if (waited >= milliseconds) return;
        backend().pumpEventsFor(milliseconds - waited);
    }
}

// Queues even for null or dead windows and always returns true; such messages do nothing when
// dispatched, as sendMessage checks the window. The wake ends a backend's blocking pump so the
// waiting thread sees the message.
bool postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.posted.push_back(Message{window, message, wParam, lParam});
    }
    if (hasBackend()) backend().wake();
    return true;
}

// A dead window or one with no procedure gets nothing and yields 0.
LResult sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    if (!alive(window) || !window->proc) return 0;
    return window->proc(window, message, wParam, lParam);
}

LResult dispatchMessage(const Message& message) {
    if (message.message == WM_QUIT) return 0;  // never dispatched
    return sendMessage(message.window, message.message, message.wParam, message.lParam);
}

void postQuitMessage(int code) {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.quitPending = true;
        s.quitCode = code;
    }
    if (hasBackend()) backend().wake();
}

// Alt+F4 travels as WM_SYSCOMMAND with SC_CLOSE, then WM_CLOSE, then destroyWindow, each step
// going back through the window's own procedure so it can intercept any of them. SC_KEYMENU is
// sent for F10 and the menu key but does nothing here; the low four bits of a system command are
// masked off before comparing.
LResult defWindowProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
    case WM_CLOSE:
        destroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) sendMessage(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == static_cast<WParam>(VK_F4) && (lParam & KEY_ALT_DOWN))
            sendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (wParam == static_cast<WParam>(VK_F10) || wParam == static_cast<WParam>(VK_MENU))
            sendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    default:
        return 0;
    }
}

}  // namespace plat
