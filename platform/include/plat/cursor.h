// Animated cursors: the game loads data\cursor.ani at construction and gives it to its window
// class, which shows it over the client area (a failed load means the standard arrow). The
// backends take a cursor's frames when the window is made and step them by the rates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "plat/base.h"

namespace plat {

struct CursorFrame {
    int width = 0;   // 1..256
    int height = 0;  // 1..256
    Point hotspot;   // inside the image
    std::vector<std::uint32_t> argb;  // 0xAARRGGBB, straight alpha, top row first
};

class Cursor {
public:
    std::vector<CursorFrame> frames;    // 1..256
    std::vector<int> steps;             // frame index of each step, 1..256 steps
    std::vector<std::uint32_t> rates;   // jiffies (1/60 s) of each step, never 0
};

// Reads an animated cursor file (a game path such as "data\cursor.ani"); null when the file
// is missing, unreadable or faulty in any way.
Cursor* loadCursorFile(std::string_view gamePath);
// The same from bytes in memory.
Cursor* readCursor(const unsigned char* data, std::size_t size);
// Frees a cursor from the calls above; null is ignored. A window made with the cursor keeps
// its own copy of the frames, so the cursor may go before the window.
void destroyCursor(Cursor* cursor);

// Milliseconds a step of this many jiffies lasts.
constexpr std::uint64_t jiffiesToMs(std::uint32_t jiffies) { return std::uint64_t{jiffies} * 1000 / 60; }

}  // namespace plat
