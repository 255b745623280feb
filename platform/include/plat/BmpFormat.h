// The layout of BMP files (the pictures in the graphics packages): the 14-byte file header and
// the info header that follows it. Shared by the DIB drawing code and the picture writer in
// tools/, so that the two cannot drift apart.
#pragma once

#include <cstdint>

namespace plat::bmp {

// File header ("BITMAPFILEHEADER"), 14 bytes.
inline constexpr int kFileHeaderSize = 14;
inline constexpr int kType = 0;       // u16 "BM" = 0x4D42
inline constexpr int kFileSize = 2;   // u32
inline constexpr int kOffBits = 10;   // u32: offset of the pixel rows from the file start
inline constexpr std::uint16_t kMagic = 0x4D42;

// Info header, directly after the file header; biSize is 40, 108 or 124.
inline constexpr int kInfoSize = 0;        // u32
inline constexpr int kWidth = 4;           // i32
inline constexpr int kHeight = 8;          // i32: > 0 bottom-up, < 0 top-down
inline constexpr int kPlanes = 12;         // u16, 1
inline constexpr int kBitCount = 14;       // u16: 1, 4, 8, 16, 24, 32
inline constexpr int kCompression = 16;    // u32: kRgb or kBitfields
inline constexpr int kSizeImage = 20;      // u32
inline constexpr int kXPelsPerMeter = 24;  // i32
inline constexpr int kYPelsPerMeter = 28;  // i32
inline constexpr int kClrUsed = 32;        // u32: colour-table entries, 0 = 2^bitCount for <= 8 bpp
inline constexpr int kClrImportant = 36;   // u32
inline constexpr int kInfoHeaderSize = 40;
// With kBitfields and a 40-byte header, three u32 masks (R, G, B) follow the info header;
// larger headers hold them at these offsets.
inline constexpr int kRedMask = 40;
inline constexpr int kGreenMask = 44;
inline constexpr int kBlueMask = 48;

inline constexpr std::uint32_t kRgb = 0;
inline constexpr std::uint32_t kBitfields = 3;

// Rows are padded to 4 bytes.
constexpr std::uint32_t rowStride(std::uint32_t width, std::uint32_t bitCount) {
    return ((width * bitCount + 31) / 32) * 4;
}

}  // namespace plat::bmp
