// The device context: pixels, DIB drawing of BMP files in memory (every form and every
// corruption), fonts and text, shapes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "TestSupport.h"
#include "font_internal.h"
#include "plat/BmpFormat.h"
#include "plat/bytes.h"
#include "plat/dc.h"
#include "plat/dib.h"
#include "plat/headless.h"
#include "plat/surface.h"

namespace {

using plat::PixelFormat;
using plat::Surface;

// Draws a BMP file held in memory at (x, y) through a device context taken from the surface, and
// returns drawDib's result: the number of rows of the file drawn. The tests expect the file's
// height even when nothing lands on the surface, and 0 when the file is refused.
int draw(Surface& s, int x, int y, const std::string& bmp) {
    plat::DeviceContext* dc = s.getDC();
    int rows = dc->drawDib(x, y, reinterpret_cast<const unsigned char*>(bmp.data()), bmp.size());
    s.releaseDC(dc);
    return rows;
}

// setPixel answers the colour it set, here 0x00FF00FF with red in the low byte. It stores the
// colour as 5-6-5: red 255 >> 3 = 31 in bits 11-15, green 0, and blue 31 in bits 0-4, giving
// 0xF81F. Coordinates off the 16x16 surface answer CLR_INVALID. Text state changed on one context
// does not carry over: on the next getDC each setter returns the default it replaces, which is
// black text, opaque background mode, alignment and extra spacing 0, and a white background.
TEST(DcTest, FreshContextsStartFromTheDefaults) {
    plat::headless::install();
    Surface s(16, 16, PixelFormat::rgb565());
    plat::DeviceContext* dc = s.getDC();
    EXPECT_EQ(dc->setPixel(3, 4, plat::rgb(255, 0, 255)), 0x00FF00FFu);
    EXPECT_EQ(s.rowPointer(4)[3], 0xF81F);
    EXPECT_EQ(dc->getPixel(3, 4), 0x00FF00FFu);
    EXPECT_EQ(dc->getPixel(16, 0), plat::CLR_INVALID);
    EXPECT_EQ(dc->setPixel(-1, 0, 0), plat::CLR_INVALID);
    dc->setTextColour(plat::rgb(1, 2, 3));
    dc->setBkMode(plat::TRANSPARENT);
    dc->setTextAlign(plat::TA_CENTER);
    dc->setTextCharacterExtra(3);
    s.releaseDC(dc);
    dc = s.getDC();
    EXPECT_EQ(dc->setTextColour(0), 0u);
    EXPECT_EQ(dc->setBkMode(plat::OPAQUE), plat::OPAQUE);
    EXPECT_EQ(dc->setTextAlign(0), 0u);
    EXPECT_EQ(dc->setTextCharacterExtra(0), 0);
    EXPECT_EQ(dc->setBkColour(0), 0xFFFFFFu);
    s.releaseDC(dc);
}

// Stored rows follow the sign of the height: with a positive height the first stored row is the
// bottom one, with a negative height it is the top. In the 4 bpp file, the first row 0x23 names
// entries 2 and 3, blue and white, so it is the bottom; 0x01 names red and green, the top. The
// one-bit rows 0x40 set only the second pixel's bit, giving red then green. In 24 and 32 bpp, each
// pixel's bytes run blue, green, red. Drawn at (1, 1) on a 4x4 surface, the picture must leave
// corners (0,0) and (3,3) at zero.
TEST(DibTest, DrawsEveryDepthInBothRowOrders) {
    plat::headless::install();
    const plat::Colour red = plat::rgb(255, 0, 0), green = plat::rgb(0, 255, 0), blue = plat::rgb(0, 0, 255),
                       white = plat::rgb(255, 255, 255);
    // Each file is 2x2: top row red, green; bottom row blue, white.
    struct Case {
        const char* what;
        std::string bmp;
    } cases[] = {
        {"1 bpp", makeBmp(2, 2, 1, {bytes({0x40}), bytes({0x40})}, {red, green})},
        {"1 bpp top-down", makeBmp(2, -2, 1, {bytes({0x40}), bytes({0x40})}, {red, green})},
        {"4 bpp", makeBmp(2, 2, 4, {bytes({0x23}), bytes({0x01})}, {red, green, blue, white})},
        {"8 bpp", makeBmp(2, -2, 8, {bytes({3, 2}), bytes({1, 0})}, {white, blue, green, red})},
        {"16 bpp 5-5-5", makeBmp(2, 2, 16, {bytes({0x1F, 0x00, 0xFF, 0x7F}), bytes({0x00, 0x7C, 0xE0, 0x03})})},
        {"16 bpp 5-6-5 fields",
         makeBmp(2, 2, 16, {bytes({0x1F, 0x00, 0xFF, 0xFF}), bytes({0x00, 0xF8, 0xE0, 0x07})}, {}, 3, {0xF800, 0x07E0, 0x001F})},
        {"24 bpp", makeBmp(2, 2, 24, {bytes({255, 0, 0, 255, 255, 255}), bytes({0, 0, 255, 0, 255, 0})})},
        {"32 bpp", makeBmp(2, -2, 32, {bytes({0, 0, 255, 0, 0, 255, 0, 0}), bytes({255, 0, 0, 0, 255, 255, 255, 0})})},
    };
    // The one-bit files only know red and green: both their rows are red, green.
    for (const auto& c : cases) {
        Surface s(4, 4, PixelFormat::rgb565());
        ASSERT_EQ(draw(s, 1, 1, c.bmp), 2) << c.what;
        // A prefix test on the case name: only the "1 bpp" files expect red and green in their
        // second drawn row as well.
        const bool twoColours = std::string(c.what).rfind("1 bpp", 0) == 0;
        EXPECT_EQ(s.rowPointer(1)[1], 0xF800) << c.what;
        EXPECT_EQ(s.rowPointer(1)[2], 0x07E0) << c.what;
        EXPECT_EQ(s.rowPointer(2)[1], twoColours ? 0xF800 : 0x001F) << c.what;
        EXPECT_EQ(s.rowPointer(2)[2], twoColours ? 0x07E0 : 0xFFFF) << c.what;
        EXPECT_EQ(s.rowPointer(0)[0], 0) << c.what;
        EXPECT_EQ(s.rowPointer(3)[3], 0) << c.what;
    }
}

// Rows of every length up to 40 pixels, of bytes that take every value, drawn at offsets that
// cut them at either edge: each pixel packed to 5-6-5 as its own three bytes say, the pixels
// around the picture untouched.
TEST(DibTest, LongTwentyFourBitRowsPackEveryPixel) {
    plat::headless::install();
    // A fixed-seed linear congruential generator, so every run draws the same bytes; bits 16 to 23
    // of each state become the next byte.
    unsigned seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<char>(seed >> 16);
    };
    for (int width = 1; width <= 40; ++width)
        for (int x : {-5, 0, 3, 48 - width}) {
            std::vector<std::string> rows(2);
            for (std::string& row : rows)
                for (int i = 0; i < 3 * width; ++i) row += next();
            const std::string bmp = makeBmp(width, -2, 24, rows);
            Surface s(48, 2, PixelFormat::rgb565());
            // Pixels outside the picture must keep the background value 0x1234 that the surface is
            // filled with here.
            s.fill(nullptr, 0x1234);
            ASSERT_EQ(draw(s, x, 0, bmp), 2);
            for (int y = 0; y < 2; ++y)
                for (int tx = 0; tx < 48; ++tx) {
                    const int i = tx - x;
                    std::uint16_t want = 0x1234;
                    if (i >= 0 && i < width) {
                        const auto* p = reinterpret_cast<const unsigned char*>(rows[static_cast<std::size_t>(y)].data()) + 3 * i;
                        // The expected 5-6-5 value, built from the file's blue, green and red
                        // bytes: the top five bits of red, six of green and five of blue. For blue
                        // 0xFF, green 0x80 and red 0x10 that is 2 << 11 | 32 << 5 | 31 = 0x141F.
                        want = static_cast<std::uint16_t>(((p[2] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[0] >> 3));
                    }
                    ASSERT_EQ(s.rowPointer(y)[tx], want) << "width " << width << " at " << x << ", pixel " << tx << "," << y;
                }
        }
}

// The one-row file holds magenta, red, and a colour with red 30, green 20 and blue 10, from its
// blue-green-red bytes. Drawn at x = -1 on the 5-5-5 surface, magenta falls off the left, red
// lands at column 0 as 0x7C00, and the third pixel lands at column 1. Row 0 is left alone because
// the picture is one row high. The low bits each format drops are matched by comparing through
// fromColour.
TEST(DibTest, ConvertsToTheSurfaceFormatAndClips) {
    plat::headless::install();
    std::string bmp = makeBmp(3, 1, 24, {bytes({255, 0, 255, 0, 0, 255, 10, 20, 30})});
    Surface s555(2, 2, PixelFormat::rgb555());
    EXPECT_EQ(draw(s555, -1, 1, bmp), 1);
    EXPECT_EQ(s555.rowPointer(1)[0], 0x7C00);                     // red, the first column cut off
    EXPECT_EQ(s555.rowPointer(1)[1], PixelFormat::rgb555().fromColour(plat::rgb(30, 20, 10)));
    EXPECT_EQ(s555.rowPointer(0)[0], 0);
    Surface s565(3, 1, PixelFormat::rgb565());
    EXPECT_EQ(draw(s565, 0, 0, bmp), 1);
    EXPECT_EQ(s565.rowPointer(0)[0], 0xF81F);
    EXPECT_EQ(s565.rowPointer(0)[2], PixelFormat::rgb565().fromColour(plat::rgb(30, 20, 10)));  // truncated
    Surface s(2, 2, PixelFormat::rgb565());
    EXPECT_EQ(draw(s, 5, 5, bmp), 1);  // wholly outside: drawn, nothing visible
    // Placed at y = -1, the only row lies above the surface; the row count is still 1 and pixel
    // (0, 0) stays zero.
    EXPECT_EQ(draw(s, 0, -1, bmp), 1);
    EXPECT_EQ(s.rowPointer(0)[0], 0);
}

// A valid 2x2, 8 bpp file with a two-entry table, plus copies of it with one field overwritten.
// Every broken copy must draw 0 rows and be refused by both dibSize and parseDib, and parseDib
// must give the listed reason.
TEST(DibTest, RefusesEveryBrokenFieldAndDrawsNothing) {
    plat::headless::install();
    // The good file is drawn once first, so a refusal below cannot come from a file that was never
    // drawable.
    const std::string good = makeBmp(2, 2, 8, {bytes({1, 1}), bytes({1, 1})}, {0, plat::rgb(255, 255, 255)});
    // Returns a copy of the good file with one field replaced, written little-endian as 4 bytes
    // or, for width 2, as 16 bits.
    auto with = [&](int offset, std::uint32_t value, int width = 4) {
        std::string b = good;
        auto* p = reinterpret_cast<unsigned char*>(b.data());
        if (width == 4) plat::le::put32(p + offset, value);
        else plat::le::put16(p + offset, static_cast<std::uint16_t>(value));
        return b;
    };
    // Info-header fields lie after the file header, so their offsets are this size plus the
    // field's offset within the info header.
    const int ih = plat::bmp::kFileHeaderSize;
    // What the check says of each, for the renderer's log line.
    const char* kShort = "shorter than the headers of a BMP file";
    const char* kShape = "a width, height or plane count a picture cannot have";
    const char* kHuge = "more than 32768 pixels a side or 2^26 pixels in all";
    const char* kCompressed = "its pixels are compressed (run-length, JPEG or PNG)";
    const char* kTable = "its colour table runs past its end";
    const char* kStart = "its pixels begin inside its headers or past its end";
    const char* kRows = "its rows run past its end";
    const char* kMask = "a bit field that is not one run of bits";
    // Worked sizes behind some cases. The table of two 4-byte entries begins at byte 54, so
    // cutting at 59 stops it midway, and an offset of 54 puts the rows on the table. 200 entries
    // need 800 bytes, far past the file. 257 entries exceed the 256 that 8 bits can name. A width
    // of 30000 gives 60000 pixels, inside the limits, but rows far longer than the file. Two rows
    // of two bytes, padded to four, need 8 bytes, so rows starting 4 bytes before the end run out.
    // Mask 0x0520 has gaps between its bits, 0xF8000 reaches past bit 15, and a cut at 54 drops
    // the masks that follow the 40-byte info header.
    struct Case {
        const char* what;
        std::string bmp;
        const char* why;
    } cases[] = {
        {"empty", "", kShort},
        {"cut in the file header", good.substr(0, 10), kShort},
        {"cut in the info header", good.substr(0, 30), "its info header runs past its end"},
        {"cut in the table", good.substr(0, 14 + 40 + 5), kTable},
        {"cut in the rows", good.substr(0, good.size() - 1), kRows},
        {"magic", with(plat::bmp::kType, 0x4D43, 2), "it does not begin with \"BM\""},
        {"info size 12", with(ih + plat::bmp::kInfoSize, 12), "its info header is not of 40, 108 or 124 bytes"},
        {"info size past the end", with(ih + plat::bmp::kInfoSize, 124), "its info header runs past its end"},
        {"width 0", with(ih + plat::bmp::kWidth, 0), kShape},
        {"width negative", with(ih + plat::bmp::kWidth, 0xFFFFFFFE), kShape},
        {"height 0", with(ih + plat::bmp::kHeight, 0), kShape},
        {"huge height", with(ih + plat::bmp::kHeight, 0x7FFFFFFF), kHuge},
        {"most negative height", with(ih + plat::bmp::kHeight, 0x80000000), kHuge},
        {"too many pixels", with(ih + plat::bmp::kWidth, 30000), kRows},
        {"planes", with(ih + plat::bmp::kPlanes, 2, 2), kShape},
        {"bit count 2", with(ih + plat::bmp::kBitCount, 2, 2), "bits per pixel other than 1, 4, 8, 16, 24 or 32"},
        {"run-length", with(ih + plat::bmp::kCompression, 1), kCompressed},
        {"bit fields at 8 bpp", with(ih + plat::bmp::kCompression, 3), "bit fields at other than 16 or 32 bits per pixel"},
        {"PNG payload", with(ih + plat::bmp::kCompression, 5), kCompressed},
        {"table larger than 2^n", with(ih + plat::bmp::kClrUsed, 257), "more colours in its table than its bits per pixel can name"},
        {"table past the end", with(ih + plat::bmp::kClrUsed, 200), kTable},
        {"rows before the table end", with(plat::bmp::kOffBits, 14 + 40), kStart},
        {"rows past the end", with(plat::bmp::kOffBits, static_cast<std::uint32_t>(good.size() - 4)), kRows},
        {"offset past the end", with(plat::bmp::kOffBits, 0xFFFFFFF0), kStart},
        {"zero mask", makeBmp(1, 1, 16, {bytes({1, 0})}, {}, 3, {0xF800, 0, 0x1F}), kMask},
        {"gapped mask", makeBmp(1, 1, 16, {bytes({1, 0})}, {}, 3, {0xF800, 0x0520, 0x1F}), kMask},
        {"16-bit mask above 16 bits", makeBmp(1, 1, 16, {bytes({1, 0})}, {}, 3, {0xF8000, 0x7E0, 0x1F}), "a bit field past the 16 bits of its pixels"},
        {"masks past the end", makeBmp(1, 1, 16, {}, {}, 3, {}).substr(0, 54), "its bit fields run past its end"},
    };
    // The surface is filled with 0x1234 after the good draw; once every broken file has been
    // tried, each of its 64 pixels must still hold that value.
    Surface s(8, 8, PixelFormat::rgb565());
    ASSERT_EQ(draw(s, 0, 0, good), 2);
    s.fill(nullptr, 0x1234);
    for (const auto& c : cases) {
        EXPECT_EQ(draw(s, 0, 0, c.bmp), 0) << c.what;
        int w = 0, h = 0;
        EXPECT_FALSE(plat::dibSize(reinterpret_cast<const unsigned char*>(c.bmp.data()), c.bmp.size(), w, h)) << c.what;
        plat::DibInfo info;
        const char* why = nullptr;
        EXPECT_FALSE(plat::parseDib(reinterpret_cast<const unsigned char*>(c.bmp.data()), c.bmp.size(), info, &why));
        EXPECT_STREQ(why, c.why) << c.what;
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(s.rowPointer(y)[x], 0x1234);
}

// Entry 0 is white. Index 5 lies past the one-entry table and is drawn black; the 0x1234 fill
// shows that black was actually written rather than left.
TEST(DibTest, IndexPastTheTableReadsBlack) {
    plat::headless::install();
    std::string bmp = makeBmp(2, 1, 8, {bytes({0, 5})}, {plat::rgb(255, 255, 255)});
    Surface s(2, 1, PixelFormat::rgb565());
    s.fill(nullptr, 0x1234);
    EXPECT_EQ(draw(s, 0, 0, bmp), 1);
    EXPECT_EQ(s.rowPointer(0)[0], 0xFFFF);
    EXPECT_EQ(s.rowPointer(0)[1], 0);
}

// Ink pixels (not the background value) of a surface: their count and bounding box.
struct Ink {
    int count = 0;
    // The box's right and bottom are one past the last inked column and row. With no ink, left and
    // top stay at 2^30 and right and bottom at -1.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
// Scans every pixel and widens the box for each one that differs from the background value.
Ink inkOf(const Surface& s, std::uint16_t background) {
    Ink ink;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.rowPointer(y)[x] != background) {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

// The synthetic font measures 8 pixels per single byte and 16 per GBK pair, with a cell as high as
// the requested size: 18 gives ascent 14 and descent 4. The text has four single bytes and one
// pair, so 4 * 8 + 16 = 48 pixels; a character extra of 2 adds 2 for each of its five characters,
// the pair counting as one. Centred at 100, the 48 pixels span 76 to 124, and the ink, one column
// in from each glyph box, spans 77 to 123 exclusive, and rows y + 2 to y + ascent.
TEST(TextTest, SyntheticFontMeasuresBytesAndPairs) {
    auto& host = plat::headless::install();
    host.display.syntheticFont = true;
    host.display.recordText = true;
    Surface s(200, 40, PixelFormat::rgb565());
    auto font = plat::createFont(18, 400, "Segoe UI");
    plat::DeviceContext* dc = s.getDC();
    plat::TextMetrics stock = dc->textMetrics();
    EXPECT_EQ(stock.height, 16);
    EXPECT_EQ(stock.aveCharWidth, 8);
    dc->selectFont(font.get());
    plat::TextMetrics m = dc->textMetrics();
    EXPECT_EQ(m.height, 18);
    EXPECT_EQ(m.descent, 4);
    EXPECT_EQ(m.ascent, 14);
    EXPECT_EQ(m.externalLeading, 0);
    const char* text = "ab \xD6\xD0x";  // two bytes, a blank, a GBK pair, a byte
    EXPECT_EQ(dc->textExtent(text, 6).x, 8 * 4 + 16);
    dc->setTextCharacterExtra(2);
    EXPECT_EQ(dc->textExtent(text, 6).x, 8 * 4 + 16 + 2 * 5);
    dc->setTextCharacterExtra(0);
    dc->setTextColour(plat::rgb(255, 255, 255));
    dc->setBkMode(plat::TRANSPARENT);
    dc->setTextAlign(plat::TA_CENTER);
    EXPECT_TRUE(dc->textOut(100, 10, text, 6));
    s.releaseDC(dc);
    Ink ink = inkOf(s, 0);
    EXPECT_EQ(ink.left, 100 - 24 + 1);
    EXPECT_EQ(ink.right, 100 + 24 - 1);
    EXPECT_EQ(ink.top, 10 + 2);
    EXPECT_EQ(ink.bottom, 10 + 14);
    ASSERT_EQ(host.display.texts.size(), 1u);
    EXPECT_EQ(host.display.texts[0].bytes, text);
    EXPECT_EQ(host.display.texts[0].x, 100);
    EXPECT_EQ(host.display.texts[0].colour, 0xFFFFFFu);
    EXPECT_EQ(host.display.texts[0].align, plat::TA_CENTER);
}

// The outline's inclusive corners are (x + 1, y + 2) and (x + advance - 2, y + ascent - 1); with
// the stock advance of 8, at (2, 2) the columns run from 3 to 8. Every pixel on that outline that
// lies on the surface must be white and every other pixel black. This holds for placements cut at
// each edge, including one cut at the left and top together.
TEST(TextTest, SyntheticGlyphIsAHollowBoxCutWhereTheSurfaceEnds) {
    auto& host = plat::headless::install();
    host.display.syntheticFont = true;
    // The glyph of "a" at (x, y), cut by the surface's edges on each side in turn: exactly the
    // pixels of its box's outline that lie on the surface are inked.
    const plat::Point places[] = {{2, 2}, {-3, 2}, {-7, 2}, {7, 2}, {2, -4}, {2, 10}, {-3, -4}, {11, 2}, {2, 19}};
    for (const plat::Point at : places) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        Surface s(12, 20, PixelFormat::rgb565());
        plat::DeviceContext* dc = s.getDC();
        dc->setBkMode(plat::TRANSPARENT);
        dc->setTextColour(plat::rgb(255, 255, 255));
        const int ascent = dc->textMetrics().ascent, advance = dc->textExtent("a", 1).x;
        ASSERT_TRUE(dc->textOut(at.x, at.y, "a", 1));
        s.releaseDC(dc);
        const int l = at.x + 1, r = at.x + advance - 2, t = at.y + 2, b = at.y + ascent - 1;
        ASSERT_LT(l, r);
        ASSERT_LT(t, b);
        int inked = 0;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) {
                const bool outline = x >= l && x <= r && y >= t && y <= b && (x == l || x == r || y == t || y == b);
                EXPECT_EQ(s.rowPointer(y)[x], outline ? 0xFFFF : 0) << x << "," << y;
                inked += outline;
            }
        // Only the whole placement counts its outline. With l = 3 and r = 8, each horizontal side
        // is 6 pixels, and the vertical sides are counted without their corners.
        if (at.x == 2 && at.y == 2) {
            EXPECT_EQ(inked, 2 * (r - l + 1) + 2 * (b - t - 1));
        }
    }
}

// The default background mode is opaque, so textOut fills the three glyph boxes, 3 * 8 = 24 pixels
// wide and 16 high, with blue from (10, 5). The default black text colour equals the cleared
// surface, so the box alone decides the ink bounds: 10 to 34 across and 5 to 21 down.
TEST(TextTest, OpaqueFillsTheTextBoxWithTheBackground) {
    auto& host = plat::headless::install();
    host.display.syntheticFont = true;
    Surface s(100, 40, PixelFormat::rgb565());
    plat::DeviceContext* dc = s.getDC();
    dc->setBkColour(plat::rgb(0, 0, 255));
    dc->textOut(10, 5, "abc", 3);
    s.releaseDC(dc);
    Ink ink = inkOf(s, 0);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 34);
    EXPECT_EQ(ink.top, 5);
    EXPECT_EQ(ink.bottom, 21);
}

// Cases in the stock 16-pixel cell at 8 pixels per byte. In 60 pixels, "aaa bbb" (7 bytes, 56
// pixels) fits and "ccc" wraps; in 200, all eleven bytes make 88. CR LF, a lone LF and a lone CR
// each end a line. Four GBK pairs of 16 pixels wrap two per 40-pixel line. The blanks where "aaa
// bbb" breaks are dropped, so both lines measure 24. With prefixes on, "a&&b&c" draws four
// characters, 32 pixels; with DT_NOPREFIX it draws all six.
TEST(TextTest, DrawTextBreaksLinesAndWords) {
    auto& host = plat::headless::install();
    host.display.syntheticFont = true;
    host.display.recordText = true;
    struct Case {
        const char* text;
        int width;
        unsigned format;
        std::vector<int> lineWidths;  // ink width per 16-pixel line (0 = empty line)
    } cases[] = {
        {"aaa bbb ccc", 60, plat::DT_WORDBREAK, {56, 24}},
        {"aaa bbb ccc", 200, plat::DT_WORDBREAK, {88}},
        {"aaaaaaaaaa b", 40, plat::DT_WORDBREAK | plat::DT_NOCLIP, {80, 8}},              // a wide word is not split
        {"ab\r\ncd\nef\rgh", 200, 0, {16, 16, 16, 16}},
        {"\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0", 40, plat::DT_WORDBREAK, {32, 32}},  // between GBK pairs
        {"aaa   bbb", 40, plat::DT_WORDBREAK, {24, 24}},                // blanks at the break dropped
        {"a&&b&c", 200, 0, {32}},                                        // "&&" is '&', "&c" is c
        {"a&&b&c", 200, plat::DT_NOPREFIX, {48}},
    };
    for (const auto& c : cases) {
        Surface s(200, 80, PixelFormat::rgb565());
        plat::DeviceContext* dc = s.getDC();
        dc->setBkMode(plat::TRANSPARENT);
        dc->setTextColour(plat::rgb(255, 255, 255));
        // drawText returns the height of the text drawn, 16 pixels per line.
        int height = dc->drawText(c.text, -1, plat::Rect{0, 0, c.width, 80}, c.format);
        s.releaseDC(dc);
        EXPECT_EQ(height, 16 * static_cast<int>(c.lineWidths.size())) << c.text;
        for (std::size_t line = 0; line < c.lineWidths.size(); ++line) {
            int left = 1 << 30, right = -1;
            for (int y = 16 * static_cast<int>(line); y < 16 * static_cast<int>(line + 1); ++y)
                for (int x = 0; x < 200; ++x)
                    if (s.rowPointer(y)[x] == 0xFFFF && y - 16 * static_cast<int>(line) < 12) {  // above underlines
                        left = std::min(left, x);
                        right = std::max(right, x + 1);
                    }
            // Each glyph box leaves one column free on each side.
            EXPECT_EQ(right - left + 2, c.lineWidths[line]) << c.text << " line " << line;
        }
    }
    // Each drawText call is recorded once and flagged as coming from drawText.
    EXPECT_EQ(host.display.texts.size(), std::size(cases));
    EXPECT_TRUE(host.display.texts[0].drawText);
}

// Centred in the 100 by 40 rectangle at (20, 10), the 32-pixel "abcd" starts 34 pixels in and its
// 16-pixel cell 12 pixels down; ink begins one column and two rows inside the glyph boxes, at 55
// and 24. Then the 64-pixel "abcdefgh" in a 20-pixel rectangle is clipped at column 20 by default,
// while DT_NOCLIP lets it run to 63, one column short of its last glyph box.
TEST(TextTest, DrawTextCentresAndClips) {
    auto& host = plat::headless::install();
    host.display.syntheticFont = true;
    Surface s(200, 80, PixelFormat::rgb565());
    plat::DeviceContext* dc = s.getDC();
    dc->setBkMode(plat::TRANSPARENT);
    dc->setTextColour(plat::rgb(255, 255, 255));
    dc->drawText("abcd", 4, plat::Rect{20, 10, 120, 50}, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
    Ink ink = inkOf(s, 0);
    EXPECT_EQ(ink.left, 20 + (100 - 32) / 2 + 1);
    EXPECT_EQ(ink.top, 10 + (40 - 16) / 2 + 2);
    s.releaseDC(dc);
    for (unsigned format : {0u, plat::DT_NOCLIP}) {
        s.fill(nullptr, 0);
        dc = s.getDC();
        dc->setBkMode(plat::TRANSPARENT);
        dc->setTextColour(plat::rgb(255, 255, 255));
        dc->drawText("abcdefgh", 8, plat::Rect{0, 0, 20, 80}, format);
        s.releaseDC(dc);
        EXPECT_EQ(inkOf(s, 0).right, format ? 63 : 20);
    }
}

// With a real face, an 18-pixel request gives a cell within one pixel of 18, with height equal to
// ascent plus descent. The ink lies inside the measured box and within 4 pixels of its right end,
// and only the text colour and black appear. The two GBK characters must measure at least 12
// pixels each and draw more than 40 pixels of ink.
TEST(TextTest, RealFontsResolveMeasureAsTheyDrawAndFallBackForChinese) {
    plat::headless::install();
    auto font = plat::createFont(18, 400, "Segoe UI");
    Surface s(300, 60, PixelFormat::rgb565());
    plat::DeviceContext* dc = s.getDC();
    dc->selectFont(font.get());
    plat::TextMetrics m = dc->textMetrics();
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GE(m.height, 17);
    EXPECT_LE(m.height, 19);
    EXPECT_GT(m.aveCharWidth, 4);
    dc->setBkMode(plat::TRANSPARENT);
    dc->setTextColour(plat::rgb(255, 255, 255));
    const char* text = "Hello, World";
    plat::Point ext = dc->textExtent(text, 12);
    EXPECT_EQ(ext.y, m.height);
    dc->textOut(10, 10, text, 12);
    Ink ink = inkOf(s, 0);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + ext.x);
    EXPECT_GT(ink.right, 10 + ext.x - 4);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + m.height);
    // Monochrome: only the text colour and the background appear.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) ASSERT_TRUE(s.rowPointer(y)[x] == 0 || s.rowPointer(y)[x] == 0xFFFF);

    // GBK characters come from the CJK face: full-width advances and ink.
    s.releaseDC(dc);
    s.fill(nullptr, 0);
    dc = s.getDC();
    dc->selectFont(font.get());
    dc->setBkMode(plat::TRANSPARENT);
    dc->setTextColour(plat::rgb(255, 255, 255));
    const char* chinese = "\xD6\xD0\xCE\xC4";
    plat::Point cext = dc->textExtent(chinese, 4);
    EXPECT_GE(cext.x, 2 * 12);
    dc->textOut(10, 10, chinese, 4);
    Ink cink = inkOf(s, 0);
    EXPECT_GT(cink.count, 40);
    EXPECT_LE(cink.right, 10 + cext.x);
    // A byte pair that GBK does not define takes the advance of '?'.
    EXPECT_EQ(dc->textExtent("\xFF\x30", 2).x, dc->textExtent("?0", 2).x);
    s.releaseDC(dc);

    // The stock font: 8 pixels per byte, 16 per pair, a 16-pixel cell.
    dc = s.getDC();
    // A new context starts with the stock font again, even though the previous one had the
    // 18-pixel font selected.
    EXPECT_EQ(dc->textMetrics().height, 16);
    EXPECT_EQ(dc->textExtent("abc\xD6\xD0", 5).x, 8 * 3 + 16);
    s.releaseDC(dc);
}

// Each cut surface is 40 by 16, and its pixel (x, y) must equal the whole drawing's pixel (x -
// at.x + 50, y - at.y + 20). For the placement (-9, 3), the cut's (0, 0) is compared with (59,
// 17). Clipping may therefore drop pixels but never change or add any.
TEST(TextTest, RealGlyphsCutByTheSurfaceKeepTheirVisiblePixels) {
    plat::headless::install();
    auto font = plat::createFont(18, 400, "Segoe UI");
    const char* text = "WAV, jog";
    // The text drawn whole in the middle of a wide surface, then on a narrow and short surface
    // at offsets that cut it on every side: the pixels that stay on the surface are those of
    // the whole drawing, and no others.
    auto drawn = [&](Surface& s, int x, int y) {
        plat::DeviceContext* dc = s.getDC();
        dc->selectFont(font.get());
        dc->setBkMode(plat::TRANSPARENT);
        dc->setTextColour(plat::rgb(255, 255, 255));
        dc->textOut(x, y, text, 8);
        s.releaseDC(dc);
    };
    Surface whole(200, 60, PixelFormat::rgb565());
    drawn(whole, 50, 20);
    ASSERT_GT(inkOf(whole, 0).count, 40);
    for (const plat::Point at : {plat::Point{-9, 3}, plat::Point{-30, -7}, plat::Point{12, -10}, plat::Point{25, 9}}) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        Surface cut(40, 16, PixelFormat::rgb565());
        drawn(cut, at.x, at.y);
        for (int y = 0; y < cut.height(); ++y)
            for (int x = 0; x < cut.width(); ++x)
                ASSERT_EQ(cut.rowPointer(y)[x], whole.rowPointer(y - at.y + 20)[x - at.x + 50]) << x << "," << y;
    }
}

// A copy of DejaVu Sans under another family name of the same length ("Vorntest F?"), which
// nothing else has.
std::string RenamedFace(const std::string& to) {
    // A font file installed with the system fonts. The test fails if the file is absent or empty,
    // but carries on with the empty face.
    std::string face = testsupport::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_FALSE(face.empty());
    const std::string from = "DejaVu Sans";
    // Family names in the face's name table may be stored in two-byte big-endian form, with a zero
    // byte before each ASCII character, so both that form and the plain one are replaced.
    std::string from16, to16;
    for (std::size_t i = 0; i < from.size(); ++i) {
        from16 += '\0';
        from16 += from[i];
        to16 += '\0';
        to16 += to[i];
    }
    // Each replacement has the same length as the text it replaces, so no offset inside the file
    // moves; the search resumes one byte after each match. to is read at the first 11 positions,
    // so it must be at least as long as the original family name.
    for (const auto& [a, b] : {std::pair{from, to}, std::pair{from16, to16}})
        for (std::size_t at = face.find(a); at != std::string::npos; at = face.find(a, at + 1)) face.replace(at, a.size(), b);
    return face;
}

// A font created before the file is registered falls back, and a missing file is refused. The copy
// is then registered through a game path with a backslash under data/, and fonts created
// afterwards find the new family. Equal widths for "mmmm" tie the fallback to the same glyphs as
// the copy.
TEST(TextTest, RegisteredFontFileJoinsTheLookup) {
    testsupport::TempDir dir;
    plat::headless::install();
    std::string face = RenamedFace("Vorntest Fa");
    testsupport::writeFile(dir.file("test.ttf"), face);

    Surface s(100, 30, PixelFormat::rgb565());
    auto before = plat::createFont(30, 400, "Vorntest Fa");  // unknown: the fixed fallback
    EXPECT_FALSE(plat::addFontFile(dir.file("missing.ttf").c_str()));
    std::filesystem::create_directory(dir.file("data"));
    testsupport::writeFile(dir.file("data/test.ttf"), face);
    EXPECT_TRUE(plat::addFontFile("data\\test.ttf"));
    auto after = plat::createFont(30, 400, "Vorntest Fa");
    plat::DeviceContext* dc = s.getDC();
    dc->selectFont(before.get());
    int wBefore = dc->textExtent("mmmm", 4).x;
    dc->selectFont(after.get());
    int wAfter = dc->textExtent("mmmm", 4).x;
    s.releaseDC(dc);
    // Before, the unknown name fell back to the plain face that the copy was made from.
    EXPECT_EQ(plat::fontFamily(*after), "Vorntest Fa");
    EXPECT_NE(plat::fontFamily(*before), "Vorntest Fa");
    EXPECT_EQ(wBefore, wAfter);
}

TEST(TextTest, WithoutTheNamedChineseFacesAnyFaceForChineseServesChinese) {
    // fontconfig in a process of its own (the test is run again as a fresh program) on a
    // configuration that rejects the two Chinese faces the fallback names first, so that the
    // last fallback, any face for simplified Chinese, must find the third face of the same
    // file. Two different characters must then draw differently, not as the same
    // missing-character box.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::TempDir dir;
    // The configuration reads the two font directories, keeps a cache directory in the temporary
    // folder, and rejects the two named families. FONTCONFIG_FILE is set before EXPECT_EXIT, so
    // the child, run afresh under the threadsafe death-test style, starts fontconfig with this
    // configuration. The variable is removed once the child has finished.
    testsupport::writeFile(dir.file("fonts.conf"),
                           "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                           "<dir>/usr/share/fonts/truetype/dejavu</dir>\n<dir>/usr/share/fonts/truetype/wqy</dir>\n"
                           "<cachedir>/var/cache/fontconfig</cachedir>\n<cachedir>" + dir.file("cache") + "</cachedir>\n"
                           "<selectfont><rejectfont>\n"
                           "<pattern><patelt name=\"family\"><string>WenQuanYi Zen Hei</string></patelt></pattern>\n"
                           "<pattern><patelt name=\"family\"><string>WenQuanYi Zen Hei Sharp</string></patelt></pattern>\n"
                           "</rejectfont></selectfont>\n</fontconfig>\n");
    ::setenv("FONTCONFIG_FILE", dir.file("fonts.conf").c_str(), 1);
    // The child draws two different GBK characters on separate 40 by 30 surfaces and compares
    // every pixel. It exits 0 and prints "two glyphs" only when they differ, which is the expected
    // outcome.
    EXPECT_EXIT(
        {
            plat::headless::install();
            auto font = plat::createFont(18, 400, "Segoe UI");
            auto drawn = [&](const char* character) {
                Surface s(40, 30, PixelFormat::rgb565());
                plat::DeviceContext* dc = s.getDC();
                dc->selectFont(font.get());
                dc->setBkMode(plat::TRANSPARENT);
                dc->setTextColour(plat::rgb(255, 255, 255));
                dc->textOut(5, 5, character, 2);
                s.releaseDC(dc);
                std::vector<std::uint16_t> pixels;
                for (int y = 0; y < s.height(); ++y) pixels.insert(pixels.end(), s.rowPointer(y), s.rowPointer(y) + s.width());
                return pixels;
            };
            const bool differ = drawn("\xD6\xD0") != drawn("\xCE\xC4");  // two GBK characters
            std::fprintf(stderr, differ ? "two glyphs\n" : "one box for both\n");
            std::exit(differ ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "two glyphs");
    ::unsetenv("FONTCONFIG_FILE");
}

// For each case, the font copy gets a new family name, its OS/2 ascent and descent set and, in the
// second case, a new em size. It is written under data/, then registered and drawn under a 32 MB
// limit. The cell must stay 18 pixels, 24 lines of 25 bytes must be drawn across the 640 by 480
// surface, and runWithMemoryLimit must return 0.
TEST(TextTest, AFaceWhoseMetricsAskForHugeGlyphsDrawsThemAtABoundedSize) {
    testsupport::TempDir dir;
    // The face's OS/2 ascent and descent (2 and 1 units) make a cell of 18 pixels an em of
    // 12,288 pixels; with an em of 16 units as well, each glyph outline is some 90 ems wide.
    // The cell stays 18 pixels, and a page of text draws where the address space can grow by
    // 32 MB only.
    struct Case {
        const char* what;
        const char* family;
        bool smallEm;
    };
    const Case cases[] = {{"tiny ascent and descent", "Vorntest Fb", false}, {"and a tiny em", "Vorntest Fc", true}};
    std::filesystem::create_directory(dir.file("data"));
    for (const Case& c : cases) {
        std::string face = RenamedFace(c.family);
        const auto* p = reinterpret_cast<const unsigned char*>(face.data());
        // Reads a big-endian 16-bit value, the byte order of the font file's integers.
        auto be16 = [](const unsigned char* b) { return static_cast<std::uint32_t>(b[0] << 8 | b[1]); };
        // Looks the tag up in the table directory. The table count is at byte 4, and each 16-byte
        // entry from byte 12 has its tag first and the table's offset in its bytes 8 to 11. An
        // absent tag gives 0, which the assertions below treat as failure.
        auto table = [&](const char* tag) {
            for (std::uint32_t t = 0; t < be16(p + 4); ++t)
                if (face.compare(12 + 16 * t, 4, tag) == 0) return be16(p + 12 + 16 * t + 8) << 16 | be16(p + 12 + 16 * t + 10);
            return 0u;
        };
        const std::size_t os2 = table("OS/2"), head = table("head");
        ASSERT_NE(os2, 0u);
        ASSERT_NE(head, 0u);
        face.replace(os2 + 74, 4, std::string("\0\x02\0\x01", 4));  // usWinAscent, usWinDescent
        if (c.smallEm) face.replace(head + 18, 2, std::string("\0\x10", 2));  // unitsPerEm
        const std::string file = std::string("data\\") + c.family + ".ttf";
        testsupport::writeFile(dir.file(std::string("data/") + c.family + ".ttf"), face);
        EXPECT_EQ(testsupport::runWithMemoryLimit(32u << 20, [&] {
                      plat::headless::install();
                      ASSERT_TRUE(plat::addFontFile(file.c_str()));
                      auto font = plat::createFont(18, 400, c.family);
                      ASSERT_EQ(plat::fontFamily(*font), c.family);
                      Surface s(640, 480, PixelFormat::rgb565());
                      plat::DeviceContext* dc = s.getDC();
                      dc->selectFont(font.get());
                      EXPECT_EQ(dc->textMetrics().height, 18);
                      dc->setBkMode(plat::TRANSPARENT);
                      dc->setTextColour(plat::rgb(255, 255, 255));
                      // 24 lines drawn 20 pixels apart fill the 480-pixel height.
                      for (int line = 0; line < 24; ++line) dc->textOut(0, 20 * line, "The quick brown fox jumps", 25);
                      s.releaseDC(dc);
                  }),
                  0)
            << c.what;
    }
}

// Each case encodes the same ten pixels. In two bits, 0xDB is 3 1 2 3; with four levels, 2 and 3
// are at least half and 1 is not. In four bits, 0xF7 0x8C gives 15 7 8 12, and 8 is the first
// value at or above half of 15. Eight bits and the BGRA alpha byte split at 128, with 127 below. A
// pixel mode without coverage gives no ink at all, even though its bytes are full.
TEST(TextTest, GlyphBitmapsAreReadInTheDepthTheyAreStoredIn) {
    // Two rows of five pixels, ink where at least half covered, in each depth a glyph's bitmap
    // can come in (embedded bitmaps keep theirs). Each row is followed by padding bytes of
    // full coverage, and the buffer ends where the last row's bytes end, so that reading a
    // row past its width shows.
    const std::vector<std::uint8_t> ink = {1, 0, 1, 1, 0, 0, 1, 0, 0, 1};
    struct Case {
        const char* what;
        plat::PixelMode mode;
        int grays;
        std::vector<std::vector<unsigned char>> rows;  // each row's own bytes
        bool anyInk;
    };
    const Case cases[] = {
        {"1 bit", plat::PixelMode::Mono, 2, {{0xB0}, {0x48}}, true},
        {"2 bits", plat::PixelMode::Gray2, 4, {{0xDB, 0x00}, {0x34, 0x80}}, true},  // 3 1 2 3 0 / 0 3 1 0 2
        {"4 bits", plat::PixelMode::Gray4, 16, {{0xF7, 0x8C, 0x00}, {0x7F, 0x07, 0x90}}, true},
        {"8 bits", plat::PixelMode::Gray8, 256, {{255, 127, 128, 200, 0}, {0, 128, 127, 1, 255}}, true},
        {"BGRA",
         plat::PixelMode::Bgra,
         256,
         {{9, 9, 9, 255, 0, 0, 0, 127, 9, 9, 9, 128, 1, 1, 1, 200, 9, 9, 9, 0},
          {9, 9, 9, 0, 9, 9, 9, 128, 9, 9, 9, 127, 0, 0, 0, 1, 0, 0, 0, 255}},
         true},
        {"no coverage", plat::PixelMode::Other, 0, {{0xFF, 0xFF}, {0xFF, 0xFF}}, false},
    };
    for (const Case& c : cases) {
        const int rowBytes = static_cast<int>(c.rows[0].size());
        // The pitch is three bytes longer than a row's own bytes, and those padding bytes hold
        // full coverage, so reading past a row's width would add ink.
        const int pitch = rowBytes + 3;
        std::vector<unsigned char> buffer;
        for (const auto& row : c.rows) {
            buffer.insert(buffer.end(), row.begin(), row.end());
            buffer.insert(buffer.end(), 3, 0xFF);
        }
        buffer.resize(buffer.size() - 3);  // no padding after the last row
        plat::Glyph g;
        // The glyph is five pixels wide and two rows high; c.grays is the number of coverage
        // levels of the mode, and 0 where the mode has none.
        plat::copyGlyphBits(buffer.data(), 5, 2, pitch, c.mode, c.grays, g);
        EXPECT_EQ(g.width, 5) << c.what;
        EXPECT_EQ(g.rows, 2) << c.what;
        EXPECT_EQ(g.bits, c.anyInk ? ink : std::vector<std::uint8_t>(10, 0)) << c.what;
    }
}

// The default pen is black, the same as the cleared surface, so the outline of rectangle(1, 1, 5,
// 4) reads 0 while its inside is red. The right edge is exclusive, which puts the outline at
// column 4 and leaves column 5 untouched. Lines leave out their end point; the next lineTo starts
// at the current position (6, 10) and does draw it. fillRect is clipped to the 12-pixel surface,
// and its bottom edge, 2, is exclusive.
TEST(ShapeTest, RectangleLinesAndFills) {
    plat::headless::install();
    Surface s(12, 12, PixelFormat::rgb565());
    plat::DeviceContext* dc = s.getDC();
    plat::Brush red{plat::rgb(255, 0, 0)};
    plat::Pen white{plat::rgb(255, 255, 255)};
    dc->selectBrush(&red);
    dc->rectangle(1, 1, 5, 4);  // black default pen outline, red inside
    EXPECT_EQ(s.rowPointer(1)[1], 0);
    EXPECT_EQ(s.rowPointer(2)[2], 0xF800);
    EXPECT_EQ(s.rowPointer(2)[3], 0xF800);
    EXPECT_EQ(s.rowPointer(2)[5], 0);  // right edge exclusive: outline at column 4
    dc->selectPen(&white);
    dc->moveTo(0, 10);
    dc->lineTo(6, 10);
    EXPECT_EQ(s.rowPointer(10)[0], 0xFFFF);
    EXPECT_EQ(s.rowPointer(10)[5], 0xFFFF);
    EXPECT_EQ(s.rowPointer(10)[6], 0);  // the end point is left out
    dc->lineTo(6, 6);
    EXPECT_EQ(s.rowPointer(10)[6], 0xFFFF);
    EXPECT_EQ(s.rowPointer(7)[6], 0xFFFF);
    EXPECT_EQ(s.rowPointer(6)[6], 0);
    dc->fillRect(plat::Rect{8, 0, 20, 2}, plat::Brush{plat::rgb(0, 0, 255)});
    EXPECT_EQ(s.rowPointer(1)[11], 0x001F);
    EXPECT_EQ(s.rowPointer(2)[11], 0);
    s.releaseDC(dc);
}

}  // namespace
