// Feeds arbitrary bytes to the animated cursor reader; a cursor it accepts must be whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "plat/cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::Cursor* cursor = plat::readCursor(data, size);
    if (!cursor) return 0;
    // An accepted cursor must hold at least one frame and one step, with exactly one rate per
    // step.
    if (cursor->frames.empty() || cursor->steps.empty() || cursor->steps.size() != cursor->rates.size()) std::abort();
    for (const auto& frame : cursor->frames) {
        // Each frame is 1 to 256 pixels on a side, holds width × height ARGB values and has its
        // hotspot inside it.
        if (frame.width < 1 || frame.width > 256 || frame.height < 1 || frame.height > 256) std::abort();
        if (frame.argb.size() != static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height))
            std::abort();
        if (frame.hotspot.x < 0 || frame.hotspot.x >= frame.width || frame.hotspot.y < 0 ||
            frame.hotspot.y >= frame.height)
            std::abort();
    }
    // Every step must name an existing frame and carry a nonzero rate.
    for (std::size_t i = 0; i < cursor->steps.size(); ++i)
        if (cursor->steps[i] < 0 || static_cast<std::size_t>(cursor->steps[i]) >= cursor->frames.size() ||
            cursor->rates[i] == 0)
            std::abort();
    // Only an accepted cursor is freed; a rejected input returned before.
    plat::destroyCursor(cursor);
    return 0;
}
