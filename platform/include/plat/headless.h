// The test backend: a virtual clock and wall clock, scripted input and activation, answers
// for message boxes, failure injection, and a record of everything the program showed or
// started. Tests install it, drive the game and read the record back.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "plat/backend.h"
#include "plat/headless_display.h"

namespace plat::headless {

struct BoxRecord {
    bool owned = false;
    std::string text;     // the GBK bytes the game passed
    std::string caption;  // GBK; "Error" when the game passed none
    unsigned type = 0;
    int answer = 0;
};

struct StartRecord {
    std::string path;
    std::string parameters;
    std::string workingDirectory;
};

struct FrameRecord {
    int width = 0;
    int height = 0;
    bool is555 = false;
    std::vector<std::uint16_t> pixels;  // tightly packed copy
    std::uint64_t checksum = 0;        // FNV-1a over the packed pixels
};

class Host : public Backend {
public:
    // Controls.
    std::uint32_t tick = 1000;
    SystemTime utc{2011, 3, 2, 29, 17, 5, 9, 42};
    std::int64_t seconds = 1301418309;
    int desktopBpp = 16;
    bool depthChangeSucceeds = true;
    Point screen{1024, 768};
    Point cursor{0, 0};
    unsigned mouseButtons = 0;
    bool focus = true;
    std::deque<int> boxAnswers;       // answers for the next boxes; default: IDOK or IDNO
    std::set<std::string> failures;   // steps that fail (failureInjected)
    long long writeFailAt = -1;       // writeFileAtomic's write fails after this many bytes
    bool keepFrames = false;          // store pixel copies of presented frames, not only sums
    DisplayControls display;          // surfaces, display set-up steps, fonts, text record

    // Called whenever the game finds the queue empty (waiting = it is about to block with no
    // end). The hook may post messages, send input (deliverInput with send), advance the clock
    // or change any control. Without a hook an empty look advances the clock by 1 ms. A wait
    // that nothing ends posts WM_QUIT(kStarved). A wait with a time limit calls the hook as a
    // look does (waiting = false), and when the hook gave nothing, the clock moves on to the
    // limit.
    std::function<void(bool waiting)> onIdle;
    static constexpr int kStarved = -99;
    // Called while a message box is up (input delivered from here must be dropped).
    std::function<void()> duringBox;

    // Record.
    std::vector<std::string> traces;
    std::vector<BoxRecord> boxes;
    std::vector<StartRecord> started;
    std::vector<int> depthChanges;
    std::vector<Point> warps;
    std::vector<FrameRecord> frames;
    std::uint64_t framesPresented = 0;
    std::vector<std::uint32_t> timedWaits;  // the limit of each wait with one, in milliseconds
    int beeps = 0;
    int cursorShowCalls = 0;
    bool windowOpen = false;
    bool windowVisible = false;
    NativeWindowDesc window;          // as last asked for; cursor = the class cursor (identity only)
    Icon icon;                        // a copy of the class icon of that window (empty: none)
    bool starved = false;

    void advance(std::uint32_t ms) { tick += ms; }
    std::string allTraces() const;

    // Backend.
    std::uint32_t tickCount() override { return tick; }
    SystemTime systemTimeUtc() override { return utc; }
    std::int64_t timeSeconds() override { return seconds; }
    void trace(const char* text) override { traces.emplace_back(text ? text : ""); }
    int messageBox(const MessageBoxRequest& request) override;
    void messageBeep() override { ++beeps; }
    bool startProgram(const std::string& path, const std::string& parameters,
                      const std::string& workingDirectory) override;
    int desktopBitsPerPixel() override { return desktopBpp; }
    bool changeDesktopBitsPerPixel(int bitsPerPixel) override;
    Point screenSize() override { return screen; }
    bool openWindow(const NativeWindowDesc& desc) override;
    void showWindow(bool show) override { windowVisible = show; }
    void closeWindow() override { windowOpen = false; windowVisible = false; }
    Rect clientRectOnScreen() override;
    void present(const FrameView& frame) override;
    void pumpEvents(bool wait) override;
    void pumpEventsFor(std::uint32_t timeoutMs) override;
    void wake() override {}
    Point cursorPos() override { return cursor; }
    void setCursorPos(Point p) override { cursor = p; warps.push_back(p); }
    void setCursorVisible(bool) override { ++cursorShowCalls; }
    unsigned heldMouseButtons() override { return focus ? mouseButtons : 0; }
    bool windowHasFocus() override { return focus; }
    bool failureInjected(const char* step) override { return failures.count(step) != 0; }
    long long writeFailOffset() override { return writeFailAt; }
    DisplayControls* displayControls() override { return &display; }
};

// Installs a fresh headless host (queue, windows and rand reset) and a fresh virtual audio
// device (plat/headless_audio.h) and returns the host; it stays owned by the platform layer
// until the next install.
Host& install();

// FNV-1a of 16-bit pixels, as stored in FrameRecord::checksum.
std::uint64_t checksumPixels(const std::uint16_t* pixels, int width, int height, int pitchBytes);

}  // namespace plat::headless
