// Minimal PNG files for tests: 8-bit RGB, written without filtering and read back (only the
// form written here and by common tools: 8-bit RGB or RGBA, non-interlaced).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3, top row first
};

bool writePng(const std::string& path, const RgbImage& image);
bool readPng(const std::string& path, RgbImage& image);

// 16-bit 5-6-5 (or 5-5-5) pixels expanded by bit replication.
RgbImage fromPixels16(const std::uint16_t* pixels, int width, int height, int pitchBytes, bool is555);

}  // namespace testsupport
