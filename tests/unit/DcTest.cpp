// The device context: pixels, DIB drawing of BMP files in memory (every form and every
// corruption), fonts and text, shapes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "TestSupport.h"
#include "plat/BmpFormat.h"
#include "plat/bytes.h"
#include "plat/dc.h"
#include "plat/dib.h"
#include "plat/headless.h"
#include "plat/surface.h"

namespace {

using plat::PixelFormat;
using plat::Surface;

int draw(Surface& s, int x, int y, const std::string& bmp) {
    plat::DeviceContext* dc = s.getDC();
    int rows = dc->drawDib(x, y, reinterpret_cast<const unsigned char*>(bmp.data()), bmp.size());
    s.releaseDC(dc);
    return rows;
}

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
            s.fill(nullptr, 0x1234);
            ASSERT_EQ(draw(s, x, 0, bmp), 2);
            for (int y = 0; y < 2; ++y)
                for (int tx = 0; tx < 48; ++tx) {
                    const int i = tx - x;
                    std::uint16_t want = 0x1234;
                    if (i >= 0 && i < width) {
                        const auto* p = reinterpret_cast<const unsigned char*>(rows[static_cast<std::size_t>(y)].data()) + 3 * i;
                        want = static_cast<std::uint16_t>(((p[2] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[0] >> 3));
                    }
                    ASSERT_EQ(s.rowPointer(y)[tx], want) << "width " << width << " at " << x << ", pixel " << tx << "," << y;
                }
        }
}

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
    EXPECT_EQ(draw(s, 0, -1, bmp), 1);
    EXPECT_EQ(s.rowPointer(0)[0], 0);
}

TEST(DibTest, RefusesEveryBrokenFieldAndDrawsNothing) {
    plat::headless::install();
    const std::string good = makeBmp(2, 2, 8, {bytes({1, 1}), bytes({1, 1})}, {0, plat::rgb(255, 255, 255)});
    auto with = [&](int offset, std::uint32_t value, int width = 4) {
        std::string b = good;
        auto* p = reinterpret_cast<unsigned char*>(b.data());
        if (width == 4) plat::le::put32(p + offset, value);
        else plat::le::put16(p + offset, static_cast<std::uint16_t>(value));
        return b;
    };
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
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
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
        if (at.x == 2 && at.y == 2) {
            EXPECT_EQ(inked, 2 * (r - l + 1) + 2 * (b - t - 1));
        }
    }
}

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
    EXPECT_EQ(host.display.texts.size(), std::size(cases));
    EXPECT_TRUE(host.display.texts[0].drawText);
}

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
    EXPECT_EQ(dc->textMetrics().height, 16);
    EXPECT_EQ(dc->textExtent("abc\xD6\xD0", 5).x, 8 * 3 + 16);
    s.releaseDC(dc);
}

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

TEST(TextTest, RegisteredFontFileJoinsTheLookup) {
    testsupport::TempDir dir;
    plat::headless::install();
    // A copy of a system face under a family name nothing else has.
    std::string face = testsupport::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(face.empty());
    const std::string from = "DejaVu Sans", to = "Vorntest Fa";
    std::string from16, to16;
    for (std::size_t i = 0; i < from.size(); ++i) {
        from16 += '\0';
        from16 += from[i];
        to16 += '\0';
        to16 += to[i];
    }
    for (const auto& [a, b] : {std::pair{from, to}, std::pair{from16, to16}})
        for (std::size_t at = face.find(a); at != std::string::npos; at = face.find(a, at + 1)) face.replace(at, a.size(), b);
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
