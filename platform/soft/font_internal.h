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

// How a glyph bitmap holds its pixels: FreeType's pixel modes that a glyph can come in (an
// embedded bitmap keeps the depth it was stored with).
enum class PixelMode { Mono, Gray2, Gray4, Gray8, Bgra, Other };

// Fills a glyph's bits from a bitmap of `rows` rows of `width` pixels, each row `pitch` bytes
// after the one before: a pixel is ink when it is at least half covered (its alpha for BGRA).
// Each row is read as its mode stores it, never past the bytes its width takes; a mode that
// is no coverage (Other) gives no ink.
void copyGlyphBits(const unsigned char* buffer, int width, int rows, int pitch, PixelMode mode, int grays, Glyph& out);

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
