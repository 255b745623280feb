// The tile pictures of tiles.ini: the keys of a type's section, the entry name of picture j of a
// type in the tiles package and its place on the tile surface. The game's tile loader, the map
// writer and the art generator share them.
#pragma once

#include <string>
#include <string_view>

namespace mapfile {

// tiles.ini: [typecount] count, and per type (section "1" to "T") piccount and these keys.
inline constexpr const char* kTileKeyPrefix = "\xC7\xB0\xD7\xBA";        // 前缀: name prefix
inline constexpr const char* kTileKeyFirst = "\xC6\xF0\xCA\xBC\xCA\xFD";  // 起始数: first number
inline constexpr const char* kTileKeyLast = "\xC4\xA9\xCE\xB2\xCA\xFD";   // 末尾数: last number
inline constexpr const char* kTileKeyPad = "\xB2\xB9\xCE\xBB";            // 补位: "true" pads
inline constexpr int kMaxTilePictures = 200;
inline constexpr int kMaxTileTypes = 255;  // a cell names its type in one byte

// Digits the numbers of a type are padded to: those of its last number.
constexpr int tileDigits(long long last) { return last >= 100 ? 3 : (last >= 10 ? 2 : 1); }

// Entry name of picture j of type `type` in the tiles package: "%d\%s%s.bmp" of the type, the
// prefix and the number first + j, with leading zeros up to tileDigits(last) when pad is set.
inline std::string tilePictureName(int type, std::string_view prefix, long long first, long long last, bool pad,
                                   int j) {
    const long long number = first + j;
    std::string digits = std::to_string(number < 0 ? -number : number);
    if (pad && static_cast<int>(digits.size()) < tileDigits(last))
        digits.insert(0, static_cast<std::size_t>(tileDigits(last)) - digits.size() - (number < 0 ? 1 : 0), '0');
    if (number < 0) digits.insert(0, 1, '-');
    return std::to_string(type) + "\\" + std::string(prefix) + digits + ".bmp";
}

// Where picture j lies on the tile surface: a 10 x 10 grid of 64x32 places; pictures 100 to
// 199 take the places of 0 to 99.
constexpr int tilePlaceX(int j) { return 64 * (j % 10); }
constexpr int tilePlaceY(int j) { return 32 * ((j % 100) / 10); }

}  // namespace mapfile
