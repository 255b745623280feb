// The checked view of a BMP file held in memory, as DIB drawing reads it. The game's renderer
// also asks it for a picture's size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

struct DibInfo {
    int width = 0;
    int height = 0;        // rows, positive
    bool topDown = false;
    int bitCount = 0;
    std::size_t stride = 0;  // bytes per row, padded to 4
    const unsigned char* pixels = nullptr;
    const unsigned char* table = nullptr;  // colour table (B, G, R, 0) for <= 8 bpp
    int tableEntries = 0;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;  // 16 and 32 bpp
};

// Checks every field of the file against its length (in 64 bits): "BM", an info header of
// 40, 108 or 124 bytes inside the file, 1 plane, 1/4/8/16/24/32 bits, uncompressed or bit
// fields, a colour table inside the file with at most 2^n entries, all rows inside the
// file, sides up to 32768 and 2^26 pixels. False for anything else, with what was wrong in
// *why where it is given (a text of its own, for a log line).
bool parseDib(const unsigned char* data, std::size_t length, DibInfo& info, const char** why = nullptr);
// Width and height (rows) of a valid BMP file.
bool dibSize(const unsigned char* data, std::size_t length, int& width, int& height);

}  // namespace plat
