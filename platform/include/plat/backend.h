// The seam between the shared software layer and a backend (SDL for the real game, headless
// for tests). The game never calls this; it is what plat/sdl and plat/headless implement and
// what the soft layer calls for the few things that need a real system: clocks, the native
// window and its events, boxes, the cursor, programs started.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plat/base.h"
#include "plat/system.h"
#include "plat/window.h"

namespace plat {

struct DisplayControls;  // plat/headless_display.h

struct NativeWindowDesc {
    std::string title;  // UTF-8
    int x = 0;
    int y = 0;
    int width = 640;
    int height = 480;
    bool fullScreen = false;
    // The class cursor shown over the client area; null = the standard arrow. Borrowed for
    // the call only: a backend copies what it needs.
    const Cursor* cursor = nullptr;
    // The class icon; null = the desktop's default. Borrowed for the call only.
    const Icon* icon = nullptr;
};

struct MessageBoxRequest {
    bool owned = false;        // an owner window was given
    std::string textGbk;       // as the game passed them
    std::string captionGbk;
    std::string textUtf8;      // converted for display
    std::string captionUtf8;
    unsigned type = 0;
};

// A presented frame: 16-bit pixels, 5-6-5 unless is555.
struct FrameView {
    const std::uint16_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitchBytes = 0;
    bool is555 = false;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual std::uint32_t tickCount() = 0;
    virtual SystemTime systemTimeUtc() = 0;
    virtual std::int64_t timeSeconds() = 0;

    virtual void trace(const char* text) = 0;
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    virtual void messageBeep() = 0;
    virtual bool startProgram(const std::string& path, const std::string& parameters,
                              const std::string& workingDirectory) = 0;

    virtual int desktopBitsPerPixel() = 0;
    virtual bool changeDesktopBitsPerPixel(int bitsPerPixel) = 0;
    virtual Point screenSize() = 0;

    // The one native window of the program.
    virtual bool openWindow(const NativeWindowDesc& desc) = 0;
    virtual void showWindow(bool show) = 0;
    virtual void closeWindow() = 0;
    virtual Rect clientRectOnScreen() = 0;
    virtual void present(const FrameView& frame) = 0;

    // Moves waiting native events into the queue (through deliverInput); with wait, blocks
    // until at least one event or a wake() arrives.
    virtual void pumpEvents(bool wait) = 0;
    // As pumpEvents(true), but blocks for at most this many milliseconds.
    virtual void pumpEventsFor(std::uint32_t timeoutMs) = 0;
    // Any thread: ends a blocked pumpEvents(true) or pumpEventsFor.
    virtual void wake() = 0;

    virtual Point cursorPos() = 0;
    virtual void setCursorPos(Point screen) = 0;
    virtual void setCursorVisible(bool visible) = 0;
    virtual unsigned heldMouseButtons() = 0;
    virtual bool windowHasFocus() = 0;

    // Failure injection for start-up steps and devices (headless only): true makes the
    // named step fail. Names are documented where they are asked.
    virtual bool failureInjected(const char* /*step*/) { return false; }
    // Failure injection for plat::writeFileAtomic (headless only): its write of the temporary
    // file fails once this many bytes are written; -1 lets every write through.
    virtual long long writeFailOffset() { return -1; }
    // Display and text controls of a test backend; null for a real one.
    virtual DisplayControls* displayControls() { return nullptr; }
};

// Installs the backend for the rest of the process (or until replaced); resets the queue and
// the window table.
void installBackend(std::unique_ptr<Backend> backend);
Backend& backend();
bool hasBackend();

// For backends: an input or activation message for the program's top-level window. Posted
// messages go to the queue; sent ones (WM_ACTIVATEAPP) call the procedure at once. Dropped
// when there is no window.
void deliverInput(std::uint32_t message, WParam wParam, LParam lParam, bool send = false);
// True while a modal message box runs: input arriving then is dropped.
bool inModalBox();
// How many input messages deliverInput has sent straight to the window procedure so far; a
// wait for a message ends when it grows.
std::uint64_t sentInputCount();
// Whether a posted message or a quit is waiting (backends' idle hooks look at it).
bool queueHasMessages();
// The system cursor's display counter (shown while >= 0).
int cursorDisplayCount();
// The program's top-level window, or null.
WindowHandle topLevelWindow();

// Shared by real backends: monotonic milliseconds, the host's UTC clock, and starting
// <cwd>/<name> without a shell (parameters as one argument, none when empty), detached.
std::uint32_t hostTickCount();
SystemTime hostSystemTimeUtc();
std::int64_t hostTimeSeconds();
bool spawnDetached(const std::string& path, const std::string& parameters,
                   const std::string& workingDirectory);

}  // namespace plat
