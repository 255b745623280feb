// The finished form of a generated picture and the BMP file it is written as. Pictures with
// transparent parts use the game's colour key, exact magenta; every other pixel is opaque and
// kept clear of the colours that a 5-6-5 surface would read as the key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3, top row first, R G B
};

inline constexpr std::uint8_t kKeyR = 255, kKeyG = 0, kKeyB = 255;

// True when a 16-bit 5-6-5 surface, which keeps the top 5, 6 and 5 bits, turns the colour
// into the key 0xF81F.
constexpr bool isKeyIn565(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (r >> 3) == 31 && (g >> 2) == 0 && (b >> 3) == 31;
}

// Pixel rows of a cairo ARGB32 image (premultiplied alpha, native-endian 32-bit words) made
// into a picture. keyed: a pixel of alpha 128 or more becomes opaque with its own colour
// (un-premultiplied, never mixed with the key), any other pixel becomes the key. Not keyed:
// every pixel is laid over black and opaque. Either way an opaque colour that would read as
// the key in 5-6-5 gets its green raised to the next 6-bit step.
Picture pictureFromArgb(const std::uint32_t* pixels, int width, int height, int strideWords, bool keyed);

// A 24-bit uncompressed BMP file: 14-byte file header, 40-byte info header, bottom-up rows
// padded to 4 bytes.
std::string encodeBmp24(const Picture& picture);

}  // namespace tools
