// A device context on a surface, with what the game draws through GDI: pixels, BMP files
// held in memory (DIB drawing), text in fonts looked up by face name, cell height and weight,
// pens, brushes, rectangles and lines. Each getDC starts from the defaults (stock font, black
// text on an opaque white background, left/top alignment, no character extra, black pen, white
// brush); nothing survives releaseDC. Text is GBK bytes with a length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "plat/base.h"
#include "plat/surface.h"

namespace plat {

class Font;  // opaque
struct FontDeleter {
    void operator()(Font* font) const;
};
using FontHandle = std::unique_ptr<Font, FontDeleter>;

// A font by GDI cell height (ascent + descent; a negative height is taken as its size),
// weight (400 normal, 700 bold) and face name ("Segoe UI" and "Verdana" resolve to free
// faces; files added with addFontFile take part). Characters the face lacks come from a CJK
// face. Never null.
FontHandle createFont(int height, int weight, const char* face);
// Adds a font file (a game path: backslashes become slashes) to the lookup of faces for the
// rest of the run; false when it cannot be read as a font.
bool addFontFile(const char* path);
// Takes a file added by addFontFile out of the lookup again (fonts made from it keep drawing).
bool removeFontFile(const char* path);
// The family name of the face a font draws with ("synthetic" for the test font).
std::string fontFamily(const Font& font);

struct TextMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

struct Pen {
    Colour colour = 0;
};
struct Brush {
    Colour colour = 0;
};

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
// Text alignment flags.
inline constexpr unsigned TA_LEFT = 0;
inline constexpr unsigned TA_TOP = 0;
inline constexpr unsigned TA_RIGHT = 2;
inline constexpr unsigned TA_CENTER = 6;
inline constexpr unsigned TA_BOTTOM = 8;
inline constexpr unsigned TA_BASELINE = 24;
// drawText formats.
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_NOPREFIX = 0x800;

inline constexpr Colour CLR_INVALID = 0xFFFFFFFF;

class DeviceContext {
public:
    explicit DeviceContext(Surface& surface);

    Surface& surface() { return surface_; }

    // Truncates the colour to the surface's format; returns the colour as it reads back.
    // Outside the surface: nothing, CLR_INVALID.
    Colour setPixel(int x, int y, Colour colour);
    Colour getPixel(int x, int y) const;

    // Draws a whole BMP file held in memory unscaled with its top-left corner at (x, y),
    // clipped to the surface, every pixel (no key). 1, 4, 8 bpp with colour tables, 16 (5-5-5
    // or bit fields), 24 and 32 bpp; bottom-up or top-down. Every field is checked against
    // the buffer's length; a bad file draws nothing and returns 0. Else the number of rows.
    int drawDib(int x, int y, const unsigned char* bmp, std::size_t length);

    // Null selects the stock font. Returns the font selected before (null for the stock one).
    const Font* selectFont(const Font* font);
    Colour setTextColour(Colour colour);
    Colour setBkColour(Colour colour);
    int setBkMode(int mode);
    unsigned setTextAlign(unsigned align);
    int setTextCharacterExtra(int extra);

    // One line of text at (x, y) by the alignment flags; no line breaks. Transparent mode
    // writes glyph pixels only; opaque fills the text's box with the background first.
    bool textOut(int x, int y, const char* text, int length);
    // Width (advances plus the character extra after every character, a GBK pair counting
    // as one) and height (tmHeight) of the text.
    Point textExtent(const char* text, int length) const;
    TextMetrics textMetrics() const;
    // Text in a rectangle: lines break at CR LF, LF or CR and, with DT_WORDBREAK, at the last
    // blank before the width is passed or between GBK characters; DT_CENTER centres lines,
    // DT_VCENTER with DT_SINGLELINE centres vertically; clipped to rect unless DT_NOCLIP.
    // '&' marks the next character (underlined) unless DT_NOPREFIX; "&&" shows '&'. Length -1:
    // up to the terminator. Returns the height of the text drawn.
    int drawText(const char* text, int length, const Rect& rect, unsigned format);

    // Null selects the default black pen / white brush. Return the one selected before.
    const Pen* selectPen(const Pen* pen);
    const Brush* selectBrush(const Brush* brush);
    // [l, r) x [t, b): a 1-pixel outline in the pen inside, the interior in the brush.
    bool rectangle(int left, int top, int right, int bottom);
    void moveTo(int x, int y);
    // A line in the pen from the current position to (x, y), without the end point; the end
    // becomes the current position.
    bool lineTo(int x, int y);
    // Fills [l, r) x [t, b) with the brush's colour.
    bool fillRect(const Rect& rect, const Brush& brush);

private:
    void putPixel(int x, int y, std::uint16_t value);
    void fillClipped(Rect r, std::uint16_t value);
    const Font& currentFont() const;
    void drawLine(int x, int y, const char* text, int length, const Rect* clip);

    Surface& surface_;
    const Font* font_ = nullptr;
    Colour textColour_ = 0;
    Colour bkColour_ = 0xFFFFFF;
    int bkMode_ = OPAQUE;
    unsigned align_ = 0;
    int extra_ = 0;
    const Pen* pen_ = nullptr;
    const Brush* brush_ = nullptr;
    Point position_;
};

}  // namespace plat
