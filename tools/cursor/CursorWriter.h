// Writes animated cursor files in the form the game reads as data\cursor.ani: frames stored as
// CUR files of one 32-bit image with its hotspot (AF_ICON, one step per frame, frames in
// order), with an optional rate per step. Used by the demo cursor tool and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct CursorImage {
    int width = 32;   // 1..256
    int height = 32;  // 1..256
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> argb;  // 0xAARRGGBB, straight alpha, top row first
};

// A CUR file holding the one image, 32 bits per pixel, its AND mask set where alpha is 0.
std::string curFile(const CursorImage& image);

// The whole RIFF "ACON" file. Every step lasts jifRate jiffies (1/60 s), or rates[i] when a
// rate per step is given (one per frame). Empty when the frames or rates do not fit the form.
std::string aniFile(const std::vector<CursorImage>& frames, std::uint32_t jifRate,
                    const std::vector<std::uint32_t>& rates = {});

// aniFile written whole to a file (host path); false when it could not be made or written.
bool writeAniFile(std::string_view path, const std::vector<CursorImage>& frames, std::uint32_t jifRate,
                  const std::vector<std::uint32_t>& rates = {});

}  // namespace tools
