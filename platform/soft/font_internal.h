// Inside the software layer: fonts as the device context lays out and draws them. A font is a
// primary face at a size plus the CJK face for characters the primary lacks (or the synthetic
// test font); glyphs are monochrome bitmaps cached per face and size.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "plat/dc.h"

namespace plat {

struct Glyph {
    int advance = 0;
    int left = 0;   // from the pen position to the bitmap's first column
    int top = 0;    // from the baseline up to the bitmap's first row
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> bits;  // rows * width, 1 = ink
    bool box = false;                // synthetic font: a hollow box of the advance's width
};

class FaceSize;

// One character of a text: its byte length and the glyph drawn for it.
struct LaidChar {
    std::size_t bytes = 1;
    const Glyph* glyph = nullptr;
};

}  // namespace plat

class plat::Font {
public:
    TextMetrics metrics;
    bool synthetic = false;
    FaceSize* primary = nullptr;   // null when no face could be found at all
    FaceSize* fallback = nullptr;  // CJK face, may be null

    // The character starting at text[i].
    LaidChar charAt(std::string_view text, std::size_t i) const;

private:
    mutable std::vector<Glyph> syntheticGlyphs_;  // [0] single byte, [1] pair, [2] blank
    const Glyph* syntheticGlyph(int kind) const;
};

namespace plat {
// The stock font of device contexts without a font selected.
const Font& stockFont();
}  // namespace plat
