// The device context: pixels, text layout and drawing, shapes. DIB drawing is in dib.cpp,
// faces and glyphs in font.cpp.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "font_internal.h"
#include "plat/backend.h"
#include "plat/dc.h"
#include "plat/headless_display.h"

namespace plat {

namespace {

// Returns null when no backend is set, so `record` then does nothing.
DisplayControls* controls() { return hasBackend() ? backend().displayControls() : nullptr; }

// Rects that don't overlap give a left past the right or a top past the bottom. The loops of the
// callers then run zero times, so an empty result draws nothing.
Rect intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Copies exactly `length` bytes into a `TextRecord` and appends it, but only when the display
// controls exist and `recordText` is set. `textOut` passes `drawText` false and an empty rect;
// `drawText` passes true with its rect and format. Both record before drawing, so text that lands
// off the surface is still recorded.
void record(const char* text, int length, int x, int y, Colour colour, unsigned align, bool drawText, const Rect& rect,
            unsigned format) {
    DisplayControls* c = controls();
    if (!c || !c->recordText) return;
    TextRecord r;
    r.bytes.assign(text, static_cast<std::size_t>(length));
    r.x = x;
    r.y = y;
    r.colour = colour;
    r.align = align;
    r.drawText = drawText;
    r.rect = rect;
    r.format = format;
    c->texts.push_back(std::move(r));
}

// The outline colour that `rectangle` and `lineTo` use while no pen is selected, and the fill
// colour `rectangle` uses while no brush is selected.
const Pen kBlackPen{0};
const Brush kWhiteBrush{0xFFFFFF};

// The innermost pixel loops of text and fills, one row each (the fuzz build leaves them out of
// coverage, fuzz/pixel-rows.ignorelist): pixels [from, to) of a row set to value, and those of
// a glyph's row whose coverage byte is set.
[[gnu::noinline]] void FillRow(std::uint16_t* row, int from, int to, std::uint16_t value) {
    // Four pixels to a 64-bit store, the rest one by one.
    const std::uint64_t four = value * 0x0001000100010001ull;
    // For example, with from 1 and to 11, pixels 1–4 and 5–8 go as two 64-bit stores and 9 and 10
    // one by one. `memcpy` makes the stores independent of the row's alignment.
    int x = from;
    for (; x + 4 <= to; x += 4) std::memcpy(row + x, &four, sizeof four);
    for (; x < to; ++x) row[x] = value;
}

// The sides of a hollow box, in rows [first, end): columns left and right, each -1 where it
// falls outside.
[[gnu::noinline]] void BoxSideRows(Surface& s, int first, int end, int left, int right, std::uint16_t ink) {
    // The caller keeps [first, end) inside the surface's rows and each column that isn't -1 inside
    // its width; nothing is checked here.
    for (int y = first; y < end; ++y) {
        std::uint16_t* row = s.rowPointer(y);
        if (left >= 0) row[left] = ink;
        if (right >= 0) row[right] = ink;
    }
}

// Reads coverage bytes `bits[from..to)` and writes them at `left + col`. The caller clamps `from`
// and `to` so that every written column lies inside its clip area.
[[gnu::noinline]] void GlyphRow(std::uint16_t* __restrict row, int left, const std::uint8_t* __restrict bits, int from,
                                int to, std::uint16_t ink) {
    for (int col = from; col < to; ++col)
        if (bits[col]) row[left + col] = ink;
}

}  // namespace

// Keeps a reference, so the surface must outlive this context.
DeviceContext::DeviceContext(Surface& surface) : surface_(surface) {}

// Writes off the surface are dropped silently, which lets `lineTo` draw lines that run past its
// edges.
void DeviceContext::putPixel(int x, int y, std::uint16_t value) {
    if (x < 0 || y < 0 || x >= surface_.width() || y >= surface_.height()) return;
    surface_.rowPointer(y)[x] = value;
}

// Clips only to the surface; callers that need a narrower clip intersect with it first.
void DeviceContext::fillClipped(Rect r, std::uint16_t value) {
    r = intersect(r, surface_.bounds());
    for (int y = r.top; y < r.bottom; ++y) FillRow(surface_.rowPointer(y), r.left, r.right, value);
}

// Returns the colour actually stored: the request converted to the surface's format and back,
// which can lose low bits. Off the surface it returns `CLR_INVALID` and writes nothing.
Colour DeviceContext::setPixel(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= surface_.width() || y >= surface_.height()) return CLR_INVALID;
    std::uint16_t v = surface_.format().fromColour(colour);
    surface_.rowPointer(y)[x] = v;
    return surface_.format().toColour(v);
}

Colour DeviceContext::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_.width() || y >= surface_.height()) return CLR_INVALID;
    return surface_.format().toColour(surface_.rowPointer(y)[x]);
}

// Null is allowed and means the stock font, through `currentFont`. The previous selection,
// possibly null, is returned.
const Font* DeviceContext::selectFont(const Font* font) {
    const Font* old = font_;
    font_ = font;
    return old;
}

// Only the low 24 bits are kept; the previous colour is returned.
Colour DeviceContext::setTextColour(Colour colour) { return std::exchange(textColour_, colour & 0xFFFFFF); }
Colour DeviceContext::setBkColour(Colour colour) { return std::exchange(bkColour_, colour & 0xFFFFFF); }
// An unknown mode leaves the mode unchanged and returns 0.
int DeviceContext::setBkMode(int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return std::exchange(bkMode_, mode);
}
unsigned DeviceContext::setTextAlign(unsigned align) { return std::exchange(align_, align); }
// The extra spacing is added after every character, even one without a glyph, in `textExtent`,
// `drawLine` and `drawText`'s word breaking alike.
int DeviceContext::setTextCharacterExtra(int extra) { return std::exchange(extra_, extra); }

const Font& DeviceContext::currentFont() const { return font_ ? *font_ : stockFont(); }

TextMetrics DeviceContext::textMetrics() const { return currentFont().metrics; }

// Width is the sum of each character's advance plus the extra spacing; a character without a glyph
// counts only the extra. For example, "ab" with advances 6 and 7 and extra 1 gives 15. The height
// is always the font's height, even for null or empty text.
Point DeviceContext::textExtent(const char* text, int length) const {
    const Font& f = currentFont();
    int cx = 0;
    if (text && length > 0) {
        std::string_view view(text, static_cast<std::size_t>(length));
        for (std::size_t i = 0; i < view.size();) {
            LaidChar c = f.charAt(view, i);
            cx += (c.glyph ? c.glyph->advance : 0) + extra_;
            i += c.bytes;
        }
    }
    return Point{cx, f.metrics.height};
}

// Glyphs of one line with the pen starting at x and the baseline at y, inside clip.
void DeviceContext::drawLine(int x, int y, const char* text, int length, const Rect* clip) {
    const Font& f = currentFont();
    Rect area = clip ? intersect(*clip, surface_.bounds()) : surface_.bounds();
    // Nothing is drawn when the clip misses the surface or there is no text.
    if (area.empty() || length <= 0) return;
    const std::uint16_t ink = surface_.format().fromColour(textColour_);
    std::string_view view(text, static_cast<std::size_t>(length));
    int pen = x;
    for (std::size_t i = 0; i < view.size();) {
        LaidChar c = f.charAt(view, i);
        i += c.bytes;
        // A character without a glyph moves the pen by the extra spacing alone, as `textExtent`
        // counts it.
        if (!c.glyph) {
            pen += extra_;
            continue;
        }
        const Glyph& g = *c.glyph;
        if (g.box) {
            // The synthetic font's glyph: a hollow box inside the character's cell, its top and
            // bottom rows whole, the rows between them at its two sides, all inside the area.
            // Columns outside the area's columns leave nothing to draw, sides included.
            const int l = pen + 1, r = pen + g.advance - 2, t = y - f.metrics.ascent + 2, b = y - 1;
            // `r + 1` turns the inclusive right column into the half-open end that `FillRow`
            // takes.
            const int from = std::max(l, area.left), to = std::min(r + 1, area.right);
            if (from < to && t <= b) {
                auto inside = [&](int row) { return row >= area.top && row < area.bottom; };
                if (inside(t)) FillRow(surface_.rowPointer(t), from, to, ink);
                // The test `b != t` keeps a box of one row from being filled twice.
                if (b != t && inside(b)) FillRow(surface_.rowPointer(b), from, to, ink);
                // With columns in the area, l lies left of its right end and r right of its left.
                BoxSideRows(surface_, std::max(t + 1, area.top), std::min(b, area.bottom), l >= area.left ? l : -1,
                            r < area.right ? r : -1, ink);
            }
        } else {
            // The glyph's columns that fall inside the area.
            const int gx = pen + g.left, gy = y - g.top;
            // Computed in 64 bits so a far-off `gx` cannot overflow. For example, `area.left` 0,
            // `gx` -3 and width 8 give `from` 3, so the first three columns are skipped.
            const int from = static_cast<int>(std::clamp<long long>(static_cast<long long>(area.left) - gx, 0, g.width));
            const int to = static_cast<int>(std::clamp<long long>(static_cast<long long>(area.right) - gx, 0, g.width));
            // When no column is visible, the `from < to` condition ends the loop before any row.
            for (int row = 0; row < g.rows && from < to; ++row) {
                int yy = gy + row;
                if (yy < area.top || yy >= area.bottom) continue;
                // Coverage is row-major with one byte per pixel and `width` bytes per row.
                const std::uint8_t* bits = g.bits.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(g.width);
                GlyphRow(surface_.rowPointer(yy), gx, bits, from, to, ink);
            }
        }
        // The pen moves exactly as `textExtent` counts, so the measured width and the drawn width
        // agree.
        pen += g.advance + extra_;
    }
}

// Fails only on null text or a negative length; zero length records the call and draws nothing
// visible.
bool DeviceContext::textOut(int x, int y, const char* text, int length) {
    if (!text || length < 0) return false;
    // The recorded point is `x`, `y` as given, before alignment moves it.
    record(text, length, x, y, textColour_, align_, false, Rect{}, 0);
    const TextMetrics m = currentFont().metrics;
    const Point ext = textExtent(text, length);
    int left = x;
    // Centring is tested first and with all of its bits, so an alignment holding `TA_CENTER` is
    // never taken as right alignment. For example, x 100 and width 40 give left 80.
    if ((align_ & TA_CENTER) == TA_CENTER)
        left = x - ext.x / 2;
    else if (align_ & TA_RIGHT)
        left = x - ext.x;
    // By default `y` is the top of the cell, so the baseline lies one ascent below it. Baseline
    // alignment is tested whole before bottom for the same reason as centring.
    int baseline = y + m.ascent;
    if ((align_ & TA_BASELINE) == TA_BASELINE)
        baseline = y;
    else if (align_ & TA_BOTTOM)
        baseline = y - m.descent;
    // The opaque background covers the text's extent over the full cell height, starting one
    // ascent above the baseline.
    if (bkMode_ == OPAQUE)
        fillClipped(Rect{left, baseline - m.ascent, left + ext.x, baseline - m.ascent + m.height},
                    surface_.format().fromColour(bkColour_));
    drawLine(left, baseline, text, length, nullptr);
    return true;
}

// A negative length means the text ends at its first NUL. The result is the line height times the
// number of laid-out lines, however much is clipped away; null text returns 0.
int DeviceContext::drawText(const char* text, int length, const Rect& rect, unsigned format) {
    if (!text) return 0;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    // The raw text, with its prefix characters, is what gets recorded.
    record(text, length, rect.left, rect.top, textColour_, align_, true, rect, format);
    const Font& f = currentFont();
    const TextMetrics m = f.metrics;

    // Prefix characters: "&x" underlines x, "&&" shows '&'.
    std::string shown;
    std::vector<std::size_t> underlined;
    // For example, "&File && Exit" shows "File & Exit" and underlines byte 0. A lone '&' at the
    // very end is dropped with no underline.
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '&' && !(format & DT_NOPREFIX)) {
            if (i + 1 < length && text[i + 1] == '&') {
                shown += '&';
                ++i;
                continue;
            }
            if (i + 1 < length) underlined.push_back(shown.size());
            continue;
        }
        shown += c;
    }
    std::string_view view(shown);

    struct Line {
        std::size_t begin, end;
    };
    std::vector<Line> lines;
    // Gives the width of the character at byte `i` of the shown text plus the extra spacing, and
    // sets `bytes` to how many bytes it spans.
    auto advanceOf = [&](std::size_t i, std::size_t& bytes) {
        LaidChar c = f.charAt(view, i);
        bytes = c.bytes;
        return (c.glyph ? c.glyph->advance : 0) + extra_;
    };
    // A unit wider than this still goes alone on a line of its own, because a break happens only
    // after a line has content.
    const int maxWidth = rect.width();
    std::size_t i = 0;
    while (true) {
        // One paragraph: up to CR LF, LF or CR (single-line text has no paragraphs).
        std::size_t end = i;
        if (format & DT_SINGLELINE) {
            end = view.size();
        } else {
            while (end < view.size() && view[end] != '\n' && view[end] != '\r') ++end;
        }
        // Without word breaking a paragraph is one line. With `DT_SINGLELINE` the line-break bytes
        // stay inside that one line.
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back(Line{i, end});
        } else {
            // Greedy filling by units: a word of single bytes, one GBK character, or blanks.
            std::size_t lineBegin = i, lineEnd = i, p = i;
            int width = 0;
            bool lineEmpty = true;
            while (p < end) {
                std::size_t unitEnd = p;
                int unitWidth = 0;
                bool blank = view[p] == ' ';
                if (blank) {
                    while (unitEnd < end && view[unitEnd] == ' ') {
                        std::size_t b;
                        unitWidth += advanceOf(unitEnd, b);
                        unitEnd += b;
                    }
                } else if (static_cast<unsigned char>(view[p]) >= 0x80) {
                    std::size_t b;
                    unitWidth = advanceOf(p, b);
                    unitEnd = p + b;
                } else {
                    while (unitEnd < end && view[unitEnd] != ' ' && static_cast<unsigned char>(view[unitEnd]) < 0x80) {
                        std::size_t b;
                        unitWidth += advanceOf(unitEnd, b);
                        unitEnd += b;
                    }
                }
                if (blank) {
                    // Blanks after a word count toward the width but never move `lineEnd`, so
                    // blanks at a line's end are not drawn.
                    if (!lineEmpty) width += unitWidth;
                    else lineBegin = unitEnd;  // blanks at a line's start are dropped
                    p = unitEnd;
                    continue;
                }
                // For example, with a width limit of 50, 30 already used (a blank of 5 included)
                // and a 25-wide word, 55 exceeds 50. The line closes at the end of the previous
                // word, and the word begins the next line.
                if (!lineEmpty && width + unitWidth > maxWidth) {
                    lines.push_back(Line{lineBegin, lineEnd});
                    lineBegin = p;
                    width = 0;
                    lineEmpty = true;
                }
                width += unitWidth;
                lineEnd = unitEnd;
                lineEmpty = false;
                p = unitEnd;
            }
            // An empty or all-blank paragraph still yields an empty line, which takes up one line
            // height.
            lines.push_back(Line{lineBegin, lineEmpty ? lineBegin : lineEnd});
        }
        if (end >= view.size()) break;
        // CR LF is skipped as one break; a lone CR or LF as one byte.
        i = end + ((view[end] == '\r' && end + 1 < view.size() && view[end + 1] == '\n') ? 2 : 1);
        // A break at the very end of the text adds no empty line after it. Empty text yields one
        // empty line.
        if (i >= view.size()) break;
    }

    const int lineHeight = m.height;
    const int total = lineHeight * static_cast<int>(lines.size());
    int y = rect.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect.top + (rect.height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect.bottom - lineHeight;
    }
    // With `DT_NOCLIP` only the surface bounds clip. Otherwise the rect clips the glyphs,
    // backgrounds and underlines alike.
    const Rect* clip = (format & DT_NOCLIP) ? nullptr : &rect;
    const std::uint16_t bk = surface_.format().fromColour(bkColour_);
    const std::uint16_t ink = surface_.format().fromColour(textColour_);
    for (const Line& line : lines) {
        int len = static_cast<int>(line.end - line.begin);
        Point ext = textExtent(shown.data() + line.begin, len);
        int x = rect.left;
        if (format & DT_CENTER)
            x = rect.left + (rect.width() - ext.x) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - ext.x;
        // The background covers only this line's extent, not the whole rect.
        if (bkMode_ == OPAQUE) {
            Rect box{x, y, x + ext.x, y + lineHeight};
            fillClipped(clip ? intersect(box, *clip) : box, bk);
        }
        drawLine(x, y + m.ascent, shown.data() + line.begin, len, clip);
        // Underlines of prefixed characters on this line.
        for (std::size_t u : underlined) {
            // A marker on a byte that fell outside every line, such as a dropped leading blank, is
            // never underlined.
            if (u < line.begin || u >= line.end) continue;
            Point before = textExtent(shown.data() + line.begin, static_cast<int>(u - line.begin));
            std::size_t b;
            // The extra spacing is removed, so the one-pixel underline, one row below the
            // baseline, spans only the character's advance.
            int w = advanceOf(u, b) - extra_;
            Rect under{x + before.x, y + m.ascent + 1, x + before.x + w, y + m.ascent + 2};
            fillClipped(clip ? intersect(under, *clip) : under, ink);
        }
        y += lineHeight;
    }
    return total;
}

// Each returns the previous selection; a null selection falls back to the defaults above.
const Pen* DeviceContext::selectPen(const Pen* pen) { return std::exchange(pen_, pen); }
const Brush* DeviceContext::selectBrush(const Brush* brush) { return std::exchange(brush_, brush); }

// Right and bottom are exclusive. An empty or inverted rect draws nothing and still returns true.
bool DeviceContext::rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return true;
    const PixelFormat& f = surface_.format();
    const Brush& brush = brush_ ? *brush_ : kWhiteBrush;
    const Pen& pen = pen_ ? *pen_ : kBlackPen;
    // The interior is filled first and the one-pixel outline drawn over its edges. For example, a
    // rect 2 wide has no interior at all.
    fillClipped(Rect{left + 1, top + 1, right - 1, bottom - 1}, f.fromColour(brush.colour));
    std::uint16_t p = f.fromColour(pen.colour);
    fillClipped(Rect{left, top, right, top + 1}, p);
    fillClipped(Rect{left, bottom - 1, right, bottom}, p);
    fillClipped(Rect{left, top, left + 1, bottom}, p);
    fillClipped(Rect{right - 1, top, right, bottom}, p);
    return true;
}

void DeviceContext::moveTo(int x, int y) { position_ = Point{x, y}; }

// Bresenham's line from the current position. The end point is left undrawn and becomes the new
// current position. For example, (0,0) to (3,1) plots (0,0), (1,0) and (2,1).
bool DeviceContext::lineTo(int x, int y) {
    const Pen& pen = pen_ ? *pen_ : kBlackPen;
    const std::uint16_t v = surface_.format().fromColour(pen.colour);
    int x0 = position_.x, y0 = position_.y;
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    // A line to the current position itself plots nothing.
    while (x0 != x || y0 != y) {  // the end point is not drawn
        putPixel(x0, y0, v);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    position_ = Point{x, y};
    return true;
}

// Uses the brush passed in, not the selected one, and clips only to the surface.
bool DeviceContext::fillRect(const Rect& rect, const Brush& brush) {
    fillClipped(rect, surface_.format().fromColour(brush.colour));
    return true;
}

}  // namespace plat
