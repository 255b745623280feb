// The colour markup in its three renderers (talk box, panel label, panel tip), read back from
// the recorded text calls in the fixed-metric test font: colours, run ends, commas, escapes,
// line feeds, wrapping by columns with double-byte characters, the label's window of lines and
// its end flag, the pen in centred labels, and the tip box's place near the screen's edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Markup.h"
#include "Panel.h"
#include "PanelFixture.h"

namespace {

// Colours are 0x00BBGGRR, so red is 0x0000FF and blue is 0xFF0000. Palette digit 2 gives red, 3
// green and 4 blue.
constexpr plat::Colour kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
// A label colour that no palette entry has, so text in the label's own colour can be told from
// palette runs.
constexpr plat::Colour kLabelColour = 0x336699;

// One recorded text call: its bytes, its colour and the visual line its y falls on.
struct Piece {
    std::string bytes;
    plat::Colour colour;
    int line;  // visual line from the renderer's first
    friend bool operator==(const Piece&, const Piece&) = default;
};
// Lets gtest print a Piece when a comparison fails, with the colour in hex.
std::ostream& operator<<(std::ostream& out, const Piece& p) {
    return out << "{\"" << p.bytes << "\" " << std::hex << p.colour << std::dec << " line " << p.line << "}";
}

// The enum value indexes both kNames and the expected-results array, so the order of the two must
// match.
enum Which { Talk, Label, Tip };
const char* const kNames[] = {"talk box", "label", "tip"};

// Draws the text with one renderer, all three wrapping at 64 columns, and returns the pieces.
std::vector<Piece> render(PanelScreen& s, Which which, const std::string& text) {
    // Only the calls made by this render are returned.
    s.texts().clear();
    int firstY = 0, lineHeight = 0;
    if (which == Talk) {
        plat::FontHandle font = plat::createFont(20, 400, "Segoe UI");
        plat::Surface* temp = s.graph.m_pSurface[SURFACE_TEMP];
        plat::DeviceContext* dc = temp->getDC();
        dc->selectFont(font.get());
        markup::DrawTalkSpeech(*dc, text.c_str());
        temp->releaseDC(dc);
        firstY = 175;
        lineHeight = 20;
    } else if (which == Label) {
        // A label at (30, 40) with room for 20 lines of 64 columns, so no case is cut by the
        // label's window.
        SPanelLabel label;
        label.m_crColor = kLabelColour;
        label.m_hFont = plat::createFont(20, 400, "Segoe UI");
        label.m_nX = 30;
        label.m_nY = 40;
        label.m_nMaxLines = 20;
        label.m_nLineChars = 64;
        label.SetLines({text});
        label.Draw(&s.graph);
        firstY = 40;
        lineHeight = 20;
    } else {
        CPanel panel;
        panel.DrawTip(100, 100, text.c_str(), 64, 4);
        firstY = 102;
        lineHeight = 18;
    }
    std::vector<Piece> pieces;
    for (const plat::TextRecord& t : s.texts()) pieces.push_back({t.bytes, t.colour, (t.y - firstY) / lineHeight});
    return pieces;
}

TEST(MarkupTest, TheMarkupTableInEveryRenderer) {
    PanelScreen s;
    const std::string a63(63, 'a');
    struct Case {
        const char* what;
        std::string text;
        std::vector<Piece> talk, label, tip;  // empty label or tip: as the talk box, default colours swapped
    } cases[] = {
        {"a coloured run", "<3Help/>", {{"Help", kGreen, 0}}, {{"Help", kGreen, 0}}, {{"Help", kGreen, 0}}},
        {"the run end returns to the renderer's colour",
         "a<2red/>b",
         {{"a", kBlack, 0}, {"red", kRed, 0}, {"b", kBlack, 0}},
         {{"a", kLabelColour, 0}, {"red", kRed, 0}, {"b", kLabelColour, 0}},
         {{"a", kWhite, 0}, {"red", kRed, 0}, {"b", kWhite, 0}}},
        {"every palette entry", "<0a<1b<4c<5d<6e<7f<8g<9h",
         {{"a", 0x000000, 0}, {"b", 0x000000, 0}, {"c", 0xFF0000, 0}, {"d", 0x00FFFF, 0},
          {"e", 0xFF00FF, 0}, {"f", 0xFFFF00, 0}, {"g", 0x7F7F7F, 0}, {"h", 0xFFFFFF, 0}},
         {{"a", 0x000000, 0}, {"b", 0x000000, 0}, {"c", 0xFF0000, 0}, {"d", 0x00FFFF, 0},
          {"e", 0xFF00FF, 0}, {"f", 0xFFFF00, 0}, {"g", 0x7F7F7F, 0}, {"h", 0xFFFFFF, 0}},
         {{"a", 0x000000, 0}, {"b", 0x000000, 0}, {"c", 0xFF0000, 0}, {"d", 0x00FFFF, 0},
          {"e", 0xFF00FF, 0}, {"f", 0xFFFF00, 0}, {"g", 0x7F7F7F, 0}, {"h", 0xFFFFFF, 0}}},
        {"a comma hides the byte after it", "a,b", {{"a,", kBlack, 0}}, {{"a,", kLabelColour, 0}}, {{"a,", kWhite, 0}}},
        {"a comma takes even a lead byte", "x,\xD6\xD0y", {{"x,\xD0y", kBlack, 0}}, {{"x,\xD0y", kLabelColour, 0}},
         {{"x,\xD0y", kWhite, 0}}},
        {"\\d shows a comma in talk and labels only", "a\\db", {{"a,b", kBlack, 0}}, {{"a,b", kLabelColour, 0}},
         {{"a\\db", kWhite, 0}}},
        {"\\n breaks the talk box's line after a blank", "ab\\ncd", {{"ab ", kBlack, 0}, {"cd", kBlack, 1}},
         {{"ab\\ncd", kLabelColour, 0}}, {{"ab\\ncd", kWhite, 0}}},
        {"a line feed", "ab\ncd", {{"ab", kBlack, 0}, {"cd", kBlack, 1}},
         {{"ab", kLabelColour, 0}, {"cd", kLabelColour, 1}}, {{"ab", kWhite, 0}, {"cd", kWhite, 1}}},
        {"a lone slash ends a talk run and takes the next byte", "<2ab/cd",
         {{"ab", kRed, 0}, {"d", kBlack, 0}}, {{"ab/cd", kRed, 0}}, {{"ab/cd", kRed, 0}}},
        {"/> ends the run everywhere", "x<4y/>z", {{"x", kBlack, 0}, {"y", kBlue, 0}, {"z", kBlack, 0}},
         {{"x", kLabelColour, 0}, {"y", kBlue, 0}, {"z", kLabelColour, 0}},
         {{"x", kWhite, 0}, {"y", kBlue, 0}, {"z", kWhite, 0}}},
        {"the colour carries over to the next line", "<4ab\ncd/>e",
         {{"ab", kBlue, 0}, {"cd", kBlue, 1}, {"e", kBlack, 1}},
         {{"ab", kBlue, 0}, {"cd", kBlue, 1}, {"e", kLabelColour, 1}},
         {{"ab", kBlue, 0}, {"cd", kBlue, 1}, {"e", kWhite, 1}}},
        {"a < without a digit is text", "a<xb<", {{"a<xb<", kBlack, 0}}, {{"a<xb<", kLabelColour, 0}},
         {{"a<xb<", kWhite, 0}}},
        {"text ending after a comma", "ab,", {{"ab,", kBlack, 0}}, {{"ab,", kLabelColour, 0}}, {{"ab,", kWhite, 0}}},
        {"text ending in a lead byte", "ab\xD6", {{"ab\xD6", kBlack, 0}}, {{"ab\xD6", kLabelColour, 0}},
         {{"ab\xD6", kWhite, 0}}},
        {"text ending in a slash", "<2ab/", {{"ab", kRed, 0}}, {{"ab/", kRed, 0}}, {{"ab/", kRed, 0}}},
        {"a double-byte character that reaches column 65 stays on its line", a63 + "\xD6\xD0" "bc",
         {{a63 + "\xD6\xD0", kBlack, 0}, {"bc", kBlack, 1}},
         {{a63 + "\xD6\xD0", kLabelColour, 0}, {"bc", kLabelColour, 1}},
         {{a63 + "\xD6\xD0", kWhite, 0}, {"bc", kWhite, 1}}},
        {"64 columns wrap before the next byte", std::string(64, 'b') + "c",
         {{std::string(64, 'b'), kBlack, 0}, {"c", kBlack, 1}},
         {{std::string(64, 'b'), kLabelColour, 0}, {"c", kLabelColour, 1}},
         {{std::string(64, 'b'), kWhite, 0}, {"c", kWhite, 1}}},
        {"markup takes no column", "<3" + std::string(63, 'g') + "/>hi",
         {{std::string(63, 'g'), kGreen, 0}, {"h", kBlack, 0}, {"i", kBlack, 1}},
         {{std::string(63, 'g'), kGreen, 0}, {"h", kLabelColour, 0}, {"i", kLabelColour, 1}},
         {{std::string(63, 'g'), kGreen, 0}, {"h", kWhite, 0}, {"i", kWhite, 1}}},
    };
    // Each case is drawn by all three renderers against its own expected list.
    for (const Case& c : cases) {
        const std::vector<Piece>* expected[] = {&c.talk, &c.label, &c.tip};
        for (Which w : {Talk, Label, Tip})
            EXPECT_EQ(render(s, w, c.text), *expected[w]) << c.what << " (" << kNames[w] << ")";
    }
}

TEST(MarkupTest, TheTalkBoxSpeechStartsAtItsPlaceWithOnePixelBetweenCharacters) {
    PanelScreen s;
    // Pieces: "ab" at 105, then "cd" at 105 + 2 x 9 = 123. The lone slash swallows "e" and moves
    // the pen by nothing, so "f" is at 123 + 18 = 141. The line feed returns to x 105 one line (20
    // pixels) down.
    render(s, Talk, "ab<2cd/ef\ngh");
    ASSERT_EQ(s.texts().size(), 4u);
    // 8 pixels per byte and 1 of extra spacing: the pen moves 9 per byte at a colour change.
    const struct {
        const char* bytes;
        int x, y;
    } expected[] = {{"ab", 105, 175}, {"cd", 123, 175}, {"f", 141, 175}, {"gh", 105, 195}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.texts()[i].bytes, expected[i].bytes);
        EXPECT_EQ(s.texts()[i].x, expected[i].x) << expected[i].bytes;
        EXPECT_EQ(s.texts()[i].y, expected[i].y) << expected[i].bytes;
        EXPECT_EQ(s.texts()[i].align, plat::TA_LEFT | plat::TA_TOP);
    }
}

TEST(MarkupTest, TheTalkBoxShowsAtMost255BytesCutOnACharacterBoundary) {
    PanelScreen s;
    std::string speech;
    // 127 two-byte characters take 254 bytes. Another pair would end at byte 256, past the
    // 255-byte limit, so it is dropped whole and "xyz" after it is never reached.
    for (int i = 0; i < 127; ++i) speech += "\xD6\xD0";  // 254 bytes
    speech += "\xD6\xD0xyz";                            // the next pair would end at byte 256
    std::string shown;
    for (const Piece& p : render(s, Talk, speech)) shown += p.bytes;
    EXPECT_EQ(shown.size(), 254u);
    EXPECT_EQ(shown, speech.substr(0, 254));
    // 300 single bytes are cut to 255 and wrapped at 64 columns: three full lines and one of 63.
    for (const Piece& p : render(s, Talk, std::string(300, 'q'))) EXPECT_LE(p.bytes.size(), 64u);
    std::size_t total = 0;
    for (const Piece& p : render(s, Talk, std::string(300, 'q'))) total += p.bytes.size();
    EXPECT_EQ(total, 255u);
}

TEST(MarkupTest, CentredLabelsAdvanceThePenByEachPieceAtAColourChange) {
    PanelScreen s;
    SPanelLabel label;
    label.m_crColor = kLabelColour;
    label.m_hFont = plat::createFont(20, 400, "Segoe UI");
    label.m_nX = 200;
    label.m_nY = 10;
    label.m_nMaxLines = 3;
    label.m_nLineChars = 30;
    label.m_bCentred = true;
    // The second line's pieces: "Hi " at 200, "there" 3 x 8 = 24 further at 224, and " all" 5 x 8
    // = 40 further at 264. Each piece is drawn centred on its pen x.
    label.SetLines({"<3Help/>", "Hi <2there/> all"});
    label.Draw(&s.graph);
    ASSERT_EQ(s.texts().size(), 4u);
    const struct {
        const char* bytes;
        int x, y;
        plat::Colour colour;
    } expected[] = {
        {"Help", 200, 10, kGreen}, {"Hi ", 200, 30, kLabelColour}, {"there", 224, 30, kRed}, {" all", 264, 30, kLabelColour}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.texts()[i].bytes, expected[i].bytes);
        EXPECT_EQ(s.texts()[i].x, expected[i].x) << expected[i].bytes;
        EXPECT_EQ(s.texts()[i].y, expected[i].y) << expected[i].bytes;
        EXPECT_EQ(s.texts()[i].colour, expected[i].colour) << expected[i].bytes;
        EXPECT_EQ(s.texts()[i].align, plat::TA_CENTER);
    }
    // Measured once, at the first draw.
    EXPECT_EQ(label.m_nCharWidth, 9);
    EXPECT_EQ(label.m_nLineHeight, 20);
}

// lineChars is the wrap width, maxLines the window's height and firstLine the first visual line
// shown. drawn holds the expected bytes and y of each call.
struct WindowCase {
    const char* what;
    std::vector<std::string> lines;
    int lineChars, maxLines, firstLine;
    std::vector<std::pair<std::string, int>> drawn;  // bytes, y
    bool atEnd;
};

TEST(MarkupTest, LabelsShowTheirWindowOfVisualLinesAndSetTheEndFlag) {
    PanelScreen s;
    const std::vector<std::string> ten = {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9"};
    const WindowCase cases[] = {
        {"the first four of ten", ten, 30, 4, 0, {{"L0", 50}, {"L1", 70}, {"L2", 90}, {"L3", 110}}, false},
        {"the last four of ten, at the label's own y", ten, 30, 4, 6, {{"L6", 50}, {"L7", 70}, {"L8", 90}, {"L9", 110}}, true},
        {"one stored line wrapped into ten", {std::string(38, 'w')}, 4, 4, 6,
         {{"wwww", 50}, {"wwww", 70}, {"wwww", 90}, {"ww", 110}}, true},
        {"a window past the end", ten, 30, 4, 12, {}, true},
        {"an empty stored line takes no room", {"ab", "", "cd"}, 30, 4, 0, {{"ab", 50}, {"cd", 70}}, true},
        {"a line that ends with a wrap adds no empty line", {"abcd", "ef"}, 4, 4, 0, {{"abcd", 50}, {"ef", 70}}, true},
        {"line feeds inside a stored line count as lines", {"a\nb\nc", "d"}, 30, 2, 1, {{"b", 50}, {"c", 70}}, false},
        {"an empty line feed line takes room", {"a\n\nb"}, 30, 4, 0, {{"a", 50}, {"b", 90}}, true},
    };
    // A fresh label per case, so m_bAtEnd and its measured metrics start from the default.
    for (const WindowCase& c : cases) {
        s.texts().clear();
        SPanelLabel label;
        label.m_hFont = plat::createFont(20, 400, "Segoe UI");
        label.m_nX = 60;
        label.m_nY = 50;
        label.m_nLineChars = c.lineChars;
        label.m_nMaxLines = c.maxLines;
        label.m_nFirstLine = c.firstLine;
        label.SetLines(c.lines);
        // Window line k is drawn at 50 + 20k, whatever firstLine is.
        label.Draw(&s.graph);
        std::vector<std::pair<std::string, int>> drawn;
        for (const plat::TextRecord& t : s.texts()) drawn.emplace_back(t.bytes, t.y);
        EXPECT_EQ(drawn, c.drawn) << c.what;
        EXPECT_EQ(label.m_bAtEnd, c.atEnd) << c.what;
    }
}

TEST(MarkupTest, LabelsKeepTheCommaEscapeReplacedAndNeverClearTheEndFlag) {
    PanelScreen s;
    SPanelLabel label;
    label.m_nX = 10;
    label.m_nY = 10;
    label.m_nLineChars = 30;
    label.m_nMaxLines = 1;
    label.SetLines({"a\\db", "second"});
    label.Draw(&s.graph);
    // The stored line keeps ", " in place of the escape. When drawn, the comma hides the blank
    // after it, which gives the "a,b" the table expects for labels.
    EXPECT_EQ(label.m_vecLines[0], "a, b");
    // Only one of the two lines fits the window, so the end is not reached.
    EXPECT_FALSE(label.m_bAtEnd);
    // Draw only ever sets the flag, so a true value survives a draw that does not reach the end.
    label.m_bAtEnd = true;
    label.Draw(&s.graph);
    EXPECT_TRUE(label.m_bAtEnd);
}

TEST(PanelTipTest, TheBoxStaysOnTheScreen) {
    PanelScreen s;
    CPanel panel;
    // The test font: w = 23 x 8 = 184, one line 18 high.
    const int w = 184;
    struct Case {
        const char* what;
        int x, y, lines;
        int left, top;  // where the tip is put
    } cases[] = {
        {"in the open", 200, 100, 2, 200, 100},
        {"at the right edge", 630, 100, 2, 635 - w, 100},
        {"one short of the right edge", 452, 100, 2, 452, 100},
        {"touching the right edge", 453, 100, 2, 635 - w, 100},
        {"at the left edge", 1, 100, 2, 4, 100},
        {"at the bottom", 200, 450, 3, 200, 473 - 3 * 18},
        {"just fitting the bottom", 200, 440, 2, 200, 440},
        {"above the top stays", 200, -10, 1, 200, -10},
    };
    // The back buffer is 16-bit. half is white halved: shifting right by one and masking with
    // 0x7BEF clears the bits that slid into a neighbouring colour field, giving the shaded box
    // colour over white.
    const std::uint16_t white = 0xFFFF, half = (0xFFFF >> 1) & 0x7BEF;
    for (const Case& c : cases) {
        s.back()->fill(nullptr, white);
        s.texts().clear();
        // 20 columns and c.lines lines. The box height comes from c.lines, not from the text.
        panel.DrawTip(c.x, c.y, "<5Sword/>\nprice:10", 20, c.lines);
        // The box spans left - 3 up to right, and top up to top + lines x 18 + 4. In the open that
        // is x 197..386 and y 100..139.
        const int right = c.left + w + 3, bottom = c.top + c.lines * 18 + 4;
        // A box that starts above the screen has no row at top to check.
        if (c.top >= 0) {
            EXPECT_EQ(s.pixel(c.left - 3, c.top), half) << c.what;
            EXPECT_EQ(s.pixel(right - 1, bottom - 1), half) << c.what;
            EXPECT_EQ(s.pixel(c.left - 4, c.top), white) << c.what;
            EXPECT_EQ(s.pixel(right, c.top), white) << c.what;
            // The row below the box exists only when the box ends above pixel row 480.
            if (bottom < 480) {
                EXPECT_EQ(s.pixel(c.left, bottom), white) << c.what;
            }
            if (c.top > 0) {
                EXPECT_EQ(s.pixel(c.left, c.top - 1), white) << c.what;
            }
        }
        EXPECT_LE(right, 640) << c.what;
        EXPECT_LE(bottom, 480) << c.what;
        ASSERT_EQ(s.texts().size(), 2u) << c.what;
        EXPECT_EQ(s.texts()[0].bytes, "Sword");
        // Palette 5 gives 0x00FFFF, and the text after the run end is the tip's white.
        EXPECT_EQ(s.texts()[0].colour, 0x00FFFFu);
        // Both lines are centred at left + 184 / 2 + 2, at y top + 2 and top + 20, 18 apart.
        EXPECT_EQ(s.texts()[0].x, c.left + w / 2 + 2) << c.what;
        EXPECT_EQ(s.texts()[0].y, c.top + 2) << c.what;
        EXPECT_EQ(s.texts()[0].align, plat::TA_CENTER);
        EXPECT_EQ(s.texts()[1].bytes, "price:10");
        EXPECT_EQ(s.texts()[1].colour, 0xFFFFFFu);
        EXPECT_EQ(s.texts()[1].x, c.left + w / 2 + 2) << c.what;
        EXPECT_EQ(s.texts()[1].y, c.top + 20) << c.what;
    }
}

TEST(PanelTipTest, TextIsNotClippedToTheBoxAndWrapsAtTheCallersColumns) {
    PanelScreen s;
    CPanel panel;
    // 10 bytes at 4 columns give three lines although the box was sized for one. The third is
    // drawn at 102 + 2 x 18.
    panel.DrawTip(100, 100, "abcdefghij", 4, 1);
    ASSERT_EQ(s.texts().size(), 3u);
    EXPECT_EQ(s.texts()[0].bytes, "abcd");
    EXPECT_EQ(s.texts()[1].bytes, "efgh");
    EXPECT_EQ(s.texts()[2].bytes, "ij");
    EXPECT_EQ(s.texts()[2].y, 102 + 36);
}

}  // namespace
