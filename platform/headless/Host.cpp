// The headless backend: everything virtual and recorded.
#include <cstring>

#include "plat/headless.h"
#include "plat/headless_audio.h"
#include "plat/system.h"

namespace plat::headless {

// Answers platform requests with no real screen, sound or desktop: each call is appended to a
// public record list (boxes, started, depthChanges, frames, timedWaits), and its outcome comes
// from scripted fields such as boxAnswers, depthChangeSucceeds and failureInjected. Virtual time
// is the tick, moved by pumpEvents, by pumpEventsFor or by an onIdle hook, and every pump then
// polls the audio host. A frame is recorded as a hash that takes the low and then the high byte of
// each pixel, stepping rows by pitchBytes so that row padding is never hashed. install registers
// both backends and seeds rand.
std::uint64_t checksumPixels(const std::uint16_t* pixels, int width, int height, int pitchBytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const unsigned char*>(pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * pitchBytes);
        for (int x = 0; x < width; ++x) {
            h ^= row[x] & 0xFF;
            h *= 1099511628211ull;
            h ^= row[x] >> 8;
            h *= 1099511628211ull;
        }
    }
    return h;
}

std::string Host::allTraces() const {
    std::string all;
    for (const auto& t : traces) all += t;
    return all;
}

int Host::messageBox(const MessageBoxRequest& request) {
    BoxRecord record;
    record.owned = request.owned;
    record.text = request.textGbk;
    record.caption = request.captionGbk;
    record.type = request.type;
    if (duringBox) duringBox();
    // Scripted answers are used in order and the callback runs first. Once they run out, a box
    // whose low four type bits are MB_YESNO gets IDNO and any other box gets IDOK.
    if (!boxAnswers.empty()) {
        record.answer = boxAnswers.front();
        boxAnswers.pop_front();
    } else {
        record.answer = (request.type & 0xF) == MB_YESNO ? IDNO : IDOK;
    }
    boxes.push_back(record);
    return record.answer;
}

bool Host::startProgram(const std::string& path, const std::string& parameters,
                        const std::string& workingDirectory) {
    started.push_back(StartRecord{path, parameters, workingDirectory});
    // The start is recorded even when an injected failure makes it fail.
    return !failureInjected("startProgram");
}

bool Host::changeDesktopBitsPerPixel(int bitsPerPixel) {
    depthChanges.push_back(bitsPerPixel);
    // A refused change is still recorded and leaves desktopBpp as it was.
    if (!depthChangeSucceeds) return false;
    desktopBpp = bitsPerPixel;
    return true;
}

bool Host::openWindow(const NativeWindowDesc& desc) {
    if (failureInjected("window")) return false;
    window = desc;
    window.icon = nullptr;  // borrowed: the copy below stays
    icon = desc.icon ? *desc.icon : Icon{};
    windowOpen = true;
    // A newly opened window starts hidden.
    windowVisible = false;
    return true;
}

Rect Host::clientRectOnScreen() {
    // A full-screen window sits at the origin; otherwise right and bottom are x + width and y +
    // height.
    if (window.fullScreen) return Rect{0, 0, window.width, window.height};
    return Rect{window.x, window.y, window.x + window.width, window.y + window.height};
}

void Host::present(const FrameView& frame) {
    ++framesPresented;
    FrameRecord record;
    record.width = frame.width;
    record.height = frame.height;
    record.is555 = frame.is555;
    record.checksum = checksumPixels(frame.pixels, frame.width, frame.height, frame.pitchBytes);
    // Copies width × 2 bytes per row, so the stored pixels are packed without pitch padding.
    if (keepFrames) {
        record.pixels.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(record.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width),
                        reinterpret_cast<const unsigned char*>(frame.pixels) + static_cast<std::ptrdiff_t>(y) * frame.pitchBytes,
                        static_cast<std::size_t>(frame.width) * 2);
    }
    frames.push_back(std::move(record));
}

void Host::pumpEvents(bool wait) {
    // Taken so that input sent by the idle hook during this pump can be seen.
    const std::uint64_t sent = sentInputCount();
    // Without a hook, only a pump that does not wait moves the tick, by one.
    if (onIdle)
        onIdle(wait);
    else if (!wait)
        tick += 1;
    pollAudio();  // music that reached its end in virtual time
    if (wait && !queueHasMessages() && sentInputCount() == sent) {
        // Nothing scripted would ever wake the program: end its loop instead of hanging.
        starved = true;
        postQuitMessage(kStarved);
    }
}

void Host::pumpEventsFor(std::uint32_t timeoutMs) {
    timedWaits.push_back(timeoutMs);
    // The deadline may wrap; the signed difference below still orders it correctly.
    const std::uint32_t deadline = tick + timeoutMs;
    const std::uint64_t sent = sentInputCount();
    // The hook is told not to wait; only an empty pass jumps the tick to the deadline.
    if (onIdle) onIdle(false);
    // Nothing came: the time passes until the deadline.
    if (!queueHasMessages() && sentInputCount() == sent && static_cast<std::int32_t>(deadline - tick) > 0)
        tick = deadline;
    pollAudio();
}

Host& install() {
    auto host = std::make_unique<Host>();
    Host& ref = *host;
    installBackend(std::move(host));
    installAudio();
    // Seeding with 1 makes rand give the same sequence on every run.
    srand(1);
    return ref;
}

}  // namespace plat::headless
