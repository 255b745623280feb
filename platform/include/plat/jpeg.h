// Baseline JPEG (JFIF) encoding of a 24-bit picture, as the game's screenshots need it:
// YCbCr with the chroma planes subsampled by 2 in both directions, the given quality, no
// progressive mode or optimised tables. Encoding happens in memory; the caller writes the file.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// bgr: width * height * 3 bytes, blue-green-red per pixel, rows packed, first row on top.
// False (out untouched) when the encoder fails.
bool encodeJpeg(const std::uint8_t* bgr, int width, int height, int quality, std::string& out);

}  // namespace plat
