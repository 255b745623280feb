// The real window's expansion of presented 16-bit pixels: every pixel value of both formats
// shows as the colour the game reads back from it (bit replication), whatever its place in a
// row of any length.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FrameRows.h"
#include "plat/surface.h"

namespace {

TEST(FrameRows, EveryPixelShowsAsTheColourTheGameReadsFromIt) {
    for (const plat::PixelFormat format : {plat::PixelFormat::rgb565(), plat::PixelFormat::rgb555()}) {
        std::vector<std::uint16_t> all(65536);
        for (std::size_t v = 0; v < all.size(); ++v) all[v] = static_cast<std::uint16_t>(v);
        // Rows that start off the eight-pixel steps and end between them.
        for (const std::size_t offset : {0u, 3u}) {
            std::vector<std::uint32_t> shown(all.size() - offset - 5, 0xDEADBEEF);
            plat::sdl::expandRow(all.data() + offset, shown.data(), static_cast<int>(shown.size()), format.is555());
            int wrong = 0;
            for (std::size_t i = 0; i < shown.size() && wrong < 5; ++i) {
                const plat::Colour c = format.toColour(all[offset + i]);
                const std::uint32_t want = (static_cast<std::uint32_t>(plat::redOf(c)) << 16) |
                                           (static_cast<std::uint32_t>(plat::greenOf(c)) << 8) |
                                           static_cast<std::uint32_t>(plat::blueOf(c));
                if (shown[i] != want) {
                    ++wrong;
                    ADD_FAILURE() << std::hex << "pixel 0x" << all[offset + i] << " (555 " << format.is555()
                                  << ") shows 0x" << shown[i] << ", want 0x" << want;
                }
            }
        }
    }
}

}  // namespace
