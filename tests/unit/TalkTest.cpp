// The talk box in the fixed-metric test font: the scene taken from the camera rectangle of the
// three layers, the lightened strip, the portrait, the outlined name and the speech drawn into
// the temp surface and nothing onto the back buffer; the Yes and No buttons of a question,
// drawn on the back buffer only, and the click results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PanelFixture.h"
#include "Talk.h"

namespace {

// Colours are 0x00BBGGRR: red sits in the low byte, so 0x00FFFF is yellow and 0xFF0000 is blue.
constexpr plat::Colour kBlack = 0x000000, kYellow = 0x00FFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
// 5-6-5 magenta, the colour that marks an empty pixel of the middle and top layers.
constexpr std::uint16_t kKey = 0xF81F;

// The lightened form of a 5-6-5 pixel.
constexpr std::uint16_t Lightened(std::uint16_t p) {
    // Each channel moves half way to its maximum, rounded down: red and blue become (c + 31) / 2
    // and green (c + 63) / 2; p >> 11 needs no mask because only the top five bits remain.
    return static_cast<std::uint16_t>((((p >> 11) + 31) / 2) << 11 | (((p >> 5 & 0x3F) + 63) / 2) << 5 | ((p & 0x1F) + 31) / 2);
}

struct TalkScreen : PanelScreen {
    // Indexes the renderer's surfaces directly, so a test fills the scene layers it reads back.
    plat::Surface* layer(int index) { return graph.m_pSurface[index]; }
    plat::Surface* temp() { return graph.m_pSurface[SURFACE_TEMP]; }
    std::uint16_t tempPixel(int x, int y) { return temp()->rowPointer(y)[x]; }
    // The face package of the renderer.
    void writeFaces(const Entries& entries) {
        // The bounded snprintf keeps the stored name terminated; the renderer then looks portraits
        // up in this file.
        writePackage("face.qpk", entries);
        std::snprintf(graph.m_szPackage[PACKAGE_FACE], sizeof graph.m_szPackage[PACKAGE_FACE], "%s", "face.qpk");
    }
    // A scene of one colour: an opaque ground, empty middle and top layers.
    void plainScene(std::uint16_t ground) {
        layer(SURFACE_GROUND)->fill(nullptr, ground);
        layer(SURFACE_MIDDLE)->fill(nullptr, kKey);
        layer(SURFACE_TOP)->fill(nullptr, kKey);
    }
    // True only when every pixel of the 640x480 back buffer is 0, which shows the talk screen drew
    // nothing there.
    bool backIsBlank() {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (pixel(x, y) != 0) return false;
        return true;
    }
};

// A different pixel at every point of the ground layer, never the key.
std::uint16_t GroundAt(int x, int y) { return static_cast<std::uint16_t>((x * 7 + y * 13) % 0xF000); }

TEST(TalkScreenTest, TheSceneComesFromTheCameraRectangleOfTheThreeLayers) {
    TalkScreen s;
    plat::Surface* ground = s.layer(SURFACE_GROUND);
    // Only the span the camera sees, plus a 20-pixel margin, gets the pattern; view (x, y) reads
    // the layers at (800 + x, 400 + y), so view (639, 479) reads (1439, 879).
    for (int y = 380; y < 900; ++y)
        for (int x = 780; x < 1460; ++x) ground->rowPointer(y)[x] = GroundAt(x, y);
    s.layer(SURFACE_MIDDLE)->fill(nullptr, kKey);
    s.layer(SURFACE_TOP)->fill(nullptr, kKey);
    // A role on the middle layer, an object of the top layer half over it.
    const plat::Rect role{900, 450, 940, 520}, roof{920, 440, 980, 470};
    s.layer(SURFACE_MIDDLE)->fill(&role, 0x07E0);
    s.layer(SURFACE_TOP)->fill(&roof, 0x001F);
    s.temp()->fill(nullptr, 0x1234);  // what an earlier screen left there

    CTalk talk;
    // ShowTalk returns 1 even with an empty name, empty speech and no portrait.
    EXPECT_EQ(talk.ShowTalk(&s.graph, 800, 400, "", "", "NULL"), 1);
    struct Probe {
        const char* what;
        int x, y;  // view point
        std::uint16_t expected;
    } probes[] = {
        {"top-left corner", 0, 0, GroundAt(800, 400)},
        {"bottom-right corner", 639, 479, GroundAt(1439, 879)},
        {"above the strip", 300, 169, GroundAt(1100, 569)},
        {"below the strip", 17, 310, GroundAt(817, 710)},
        {"inside the strip", 300, 170, Lightened(GroundAt(1100, 570))},
        {"last row of the strip", 639, 309, Lightened(GroundAt(1439, 709))},
        {"the role", 105, 60, 0x07E0},
        {"the object over the role", 125, 45, 0x001F},
        {"the object beside the role", 175, 45, 0x001F},
        {"ground beside the role", 99, 60, GroundAt(899, 460)},
    };
    // The probes at rows 169/170 and 309/310 pin the strip to rows 170-309 across the whole width.
    for (const Probe& p : probes) EXPECT_EQ(s.tempPixel(p.x, p.y), p.expected) << p.what;
    EXPECT_TRUE(s.backIsBlank());
}

TEST(TalkScreenTest, TheStripIsLightenedHalfWayToWhite) {
    struct Case {
        const char* what;
        std::uint16_t scene, strip;
    } cases[] = {
        {"black: red 15, green 31, blue 15", 0x0000, 15 << 11 | 31 << 5 | 15},
        {"white stays white", 0xFFFF, 0xFFFF},
        {"each channel rounded down", 16 << 11 | 32 << 5 | 16, 23 << 11 | 47 << 5 | 23},
        {"pure green", 0x07E0, 15 << 11 | 63 << 5 | 15},
        {"the key colour is lightened too", kKey, 31 << 11 | 31 << 5 | 31},
    };
    // The key colour is lightened like any other: 0xF81F gives red 31, green (0 + 63) / 2 = 31 and
    // blue 31, no longer the key.
    for (const Case& c : cases) {
        TalkScreen s;
        s.plainScene(c.scene);
        CTalk talk;
        talk.ShowTalk(&s.graph, 0, 0, "", "", "NULL");
        // Rows 170, 240 and 309 at both side columns sample the strip's first, middle and last
        // rows.
        for (int y : {170, 240, 309})
            for (int x : {0, 639}) EXPECT_EQ(s.tempPixel(x, y), c.strip) << c.what << " at " << x << "," << y;
        // The rows just outside the strip keep the scene colour as is.
        EXPECT_EQ(s.tempPixel(0, 169), c.scene) << c.what;
        EXPECT_EQ(s.tempPixel(639, 310), c.scene) << c.what;
    }
}

TEST(TalkScreenTest, OnAFiveFiveFiveSurfaceTheStripIsLightenedInThatForm) {
    testsupport::TempDir dir;
    plat::headless::Host& host = plat::headless::install();
    // With format555 set before InitDDraw the temp surface is 5-5-5, as the assert below checks.
    host.display.format555 = true;
    host.display.syntheticFont = true;
    plat::WindowClass wc;
    wc.name = "VoZEDI";
    wc.proc = &plat::defWindowProc;
    plat::registerWindowClass(wc);
    plat::showWindow(plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 0, 0, 640, 480), true);
    CGraph graph;
    ASSERT_TRUE(graph.InitDDraw(1));
    ASSERT_TRUE(graph.m_pSurface[SURFACE_TEMP]->format().is555());
    const struct {
        std::uint16_t scene, strip;
    } cases[] = {{0x0000, 15 << 10 | 15 << 5 | 15}, {0x7FFF, 0x7FFF}, {0x03E0, 15 << 10 | 31 << 5 | 15}};
    // In 5-5-5 all three channels have five bits, so black becomes 15 in each, and pure green
    // 0x03E0 keeps green 31 with red and blue at 15.
    for (const auto& c : cases) {
        graph.m_pSurface[SURFACE_GROUND]->fill(nullptr, c.scene);
        graph.m_pSurface[SURFACE_MIDDLE]->fill(nullptr, 0x7C1F);
        graph.m_pSurface[SURFACE_TOP]->fill(nullptr, 0x7C1F);
        CTalk talk;
        talk.ShowTalk(&graph, 0, 0, "", "", "NULL");
        // Row 200 lies inside the strip of rows 170-309, row 100 above it.
        EXPECT_EQ(graph.m_pSurface[SURFACE_TEMP]->rowPointer(200)[320], c.strip) << std::hex << c.scene;
        EXPECT_EQ(graph.m_pSurface[SURFACE_TEMP]->rowPointer(100)[320], c.scene) << std::hex << c.scene;
    }
}

TEST(TalkScreenTest, ThePortraitIsKeyedOverTheStripAndTheNameStaysInItsPlace) {
    const plat::Colour face = plat::rgb(200, 120, 40);
    struct Case {
        const char* what;
        const char* portrait;
        bool drawn;
        bool logged;
    } cases[] = {
        {"a portrait of the face package", "elder.bmp", true, false},
        {"no portrait", "NULL", false, false},
        {"no portrait given", nullptr, false, false},
        {"a portrait the package lacks", "nobody.bmp", false, true},
        {"NULL is exact", "null", false, true},
    };
    for (const Case& c : cases) {
        TalkScreen s;
        // A solid 60x70 portrait placed with its top-left at (20, 175): (22, 177) and (79, 240)
        // fall inside it and (80, 200) just right of it.
        s.writeFaces({{"elder.bmp", solidPicture(60, 70, face)}});
        s.plainScene(0x0000);
        CTalk talk;
        talk.ShowTalk(&s.graph, 0, 0, "Elder Maren", "Welcome.", c.portrait);
        const std::uint16_t lightBlack = Lightened(0);
        EXPECT_EQ(s.tempPixel(22, 177), c.drawn ? to565(face) : lightBlack) << c.what;
        EXPECT_EQ(s.tempPixel(79, 240), c.drawn ? to565(face) : lightBlack) << c.what;
        EXPECT_EQ(s.tempPixel(20, 175), lightBlack) << c.what << ": the picture's key corner";
        EXPECT_EQ(s.tempPixel(80, 200), lightBlack) << c.what << ": right of the picture";
        // A missing picture is logged by name; "null" is not the NULL marker, so it is looked up
        // and logged, while nullptr is treated like "NULL" and logs nothing.
        EXPECT_EQ(s.log().find("nobody.bmp") != std::string::npos || s.log().find("null") != std::string::npos, c.logged)
            << c.what;
        // The name: four yellow copies around the black one, whatever the portrait.
        ASSERT_GE(s.texts().size(), 5u) << c.what;
        const struct {
            int x, y;
            plat::Colour colour;
        } name[] = {{21, 260, kYellow}, {19, 260, kYellow}, {20, 259, kYellow}, {20, 261, kYellow}, {20, 260, kBlack}};
        // The first five text records are the name: yellow one pixel right, left, up and down of
        // (20, 260), then black at (20, 260) itself, all left-top aligned.
        for (int i = 0; i < 5; ++i) {
            const plat::TextRecord& t = s.texts()[static_cast<std::size_t>(i)];
            EXPECT_EQ(t.bytes, "Elder Maren") << c.what;
            EXPECT_EQ(t.x, name[i].x) << c.what << " copy " << i;
            EXPECT_EQ(t.y, name[i].y) << c.what << " copy " << i;
            EXPECT_EQ(t.colour, name[i].colour) << c.what << " copy " << i;
            EXPECT_EQ(t.align, plat::TA_LEFT | plat::TA_TOP) << c.what;
        }
        // Drawn into the temp surface: the outline shows one pixel left of the black letters'
        // box (the test font's box starts one pixel into the cell), and the back buffer is
        // untouched.
        EXPECT_EQ(s.tempPixel(20, 268), to565(0x00FFFF)) << c.what;
        EXPECT_EQ(s.tempPixel(21, 268), 0) << c.what;
        EXPECT_TRUE(s.backIsBlank()) << c.what;
    }
}

// One drawn text run, with its bytes, pen position and colour; the defaulted == lets whole vectors
// compare, and operator<< prints a failing run with its colour in hex.
struct Piece {
    std::string bytes;
    int x, y;
    plat::Colour colour;
    friend bool operator==(const Piece&, const Piece&) = default;
};
std::ostream& operator<<(std::ostream& out, const Piece& p) {
    return out << "{\"" << p.bytes << "\" " << p.x << "," << p.y << " " << std::hex << p.colour << std::dec << "}";
}

TEST(TalkScreenTest, TheSpeechFollowsTheNameInTheTalkFontFromItsPlace) {
    // The 20-pixel talk font gives 20-pixel lines; 8 pixels per byte and 1 between characters.
    const std::string a60(60, 'a');
    // Each byte moves the pen 9 pixels: "Go " at 105 ends at 105 + 3 * 9 = 132, where "north"
    // starts, and 132 + 5 * 9 = 177 starts " or ".
    struct Case {
        const char* what;
        std::string speech;
        std::vector<Piece> pieces;
    } cases[] = {
        {"plain", "Good day.", {{"Good day.", 105, 175, kBlack}}},
        {"colours advance the pen",
         "Go <3north/> or <2south/>.",
         {{"Go ", 105, 175, kBlack}, {"north", 132, 175, kGreen}, {" or ", 177, 175, kBlack}, {"south", 213, 175, kRed},
          {".", 258, 175, kBlack}}},
        {"\\n breaks the line after a blank, \\d shows a comma",
         "Hello\\nfriend\\dtraveller",
         {{"Hello ", 105, 175, kBlack}, {"friend,traveller", 105, 195, kBlack}}},
        {"any slash ends the run and takes the byte after it", "<4blue/xblack",
         {{"blue", 105, 175, kBlue}, {"black", 141, 175, kBlack}}},
        {"wrapped after 64 columns, the colour carried over", "<2" + a60 + "bbbbcc/>d",
         {{a60 + "bbbb", 105, 175, kRed}, {"cc", 105, 195, kRed}, {"d", 123, 195, kBlack}}},
        {"Chinese counts two columns a character",
         std::string(62, 'x') + "\xB4\xE5\xB3\xA4",
         {{std::string(62, 'x') + "\xB4\xE5", 105, 175, kBlack}, {"\xB3\xA4", 105, 195, kBlack}}},
    };
    // The speech holds a backslash and a letter, not a newline: \n ends the line and leaves a
    // blank at its end, and \d shows a comma; 60 a's and bbbb fill the 64 columns, so cc starts
    // the next line at y 195 and d follows at 105 + 2 * 9 = 123.
    for (const Case& c : cases) {
        TalkScreen s;
        s.plainScene(0x0000);
        CTalk talk;
        talk.ShowTalk(&s.graph, 0, 0, "Ann", c.speech.c_str(), "NULL");
        ASSERT_GE(s.texts().size(), 5u) << c.what;
        std::vector<Piece> pieces;
        // Records 0-4 are the name's outline and letters, so the speech starts at record 5.
        for (std::size_t i = 5; i < s.texts().size(); ++i) {
            const plat::TextRecord& t = s.texts()[i];
            EXPECT_EQ(t.align, plat::TA_LEFT | plat::TA_TOP) << c.what;
            pieces.push_back({t.bytes, t.x, t.y, t.colour});
        }
        EXPECT_EQ(pieces, c.pieces) << c.what;
        EXPECT_TRUE(s.backIsBlank()) << c.what;
    }
}

TEST(TalkScreenTest, LongSpeechIsCutAt255BytesAndMissingTextsDrawNothing) {
    TalkScreen s;
    s.plainScene(0x0000);
    CTalk talk;
    const std::string speech(300, 'q');
    talk.ShowTalk(&s.graph, 0, 0, "Ann", speech.c_str(), "NULL");
    std::size_t shown = 0;
    // The speech is cut to its first 255 bytes, counted here over every speech run.
    for (std::size_t i = 5; i < s.texts().size(); ++i) shown += s.texts()[i].bytes.size();
    EXPECT_EQ(shown, 255u);

    s.texts().clear();
    CTalk blank;
    // Null name, speech and portrait still give a talk screen with the strip, and any text records
    // they leave are empty.
    EXPECT_EQ(blank.ShowTalk(&s.graph, 0, 0, nullptr, nullptr, nullptr), 1);
    for (const plat::TextRecord& t : s.texts()) EXPECT_TRUE(t.bytes.empty());
    EXPECT_EQ(s.tempPixel(300, 200), Lightened(0));
    // Without a renderer there is nothing to draw on.
    EXPECT_EQ(blank.ShowTalk(nullptr, 0, 0, "Ann", "Hi", "NULL"), 1);
}

TEST(TalkButtonsTest, PlainTalkHasNoButtonsAndAnyClickClosesIt) {
    TalkScreen s;
    s.plainScene(0x0000);
    CTalk talk;
    talk.ShowTalk(&s.graph, 0, 0, "Ann", "Hi", "NULL");
    EXPECT_EQ(talk.m_pYesButton, nullptr);
    EXPECT_EQ(talk.m_pNoButton, nullptr);
    s.texts().clear();
    // Neither Yes's place, nor No's, nor a point off the strip makes a difference: OnClick returns
    // 2 and the answer stays 0.
    for (const plat::Point p : {plat::Point{190, 280}, plat::Point{395, 280}, plat::Point{5, 5}}) {
        s.cursorAt(p.x, p.y);
        EXPECT_EQ(talk.UpdateHover(), 1);
        talk.DrawButtons();
        EXPECT_EQ(talk.OnClick(), 2) << p.x << "," << p.y;
        EXPECT_EQ(talk.m_nAnswer, 0);
    }
    // Texts were cleared before the loop, so DrawButtons drew nothing.
    EXPECT_TRUE(s.texts().empty());
    EXPECT_TRUE(s.backIsBlank());
}

TEST(TalkButtonsTest, AQuestionsButtonsGiveTheAnswer) {
    TalkScreen s;
    s.plainScene(0x0000);
    CTalk talk;
    EXPECT_EQ(talk.ShowAsk(&s.graph, 0, 0, "Ann", "Stay the night?", "NULL"), 1);
    ASSERT_NE(talk.m_pYesButton, nullptr);
    ASSERT_NE(talk.m_pNoButton, nullptr);
    // Text buttons measured in the renderer's test font: 8 pixels a byte, 18 high.
    EXPECT_EQ(talk.m_pYesButton->m_nType, 0);
    EXPECT_EQ(talk.m_pYesButton->m_strText, "Yes");
    EXPECT_TRUE(talk.m_pYesButton->m_bPlaySound);
    // Yes is 3 bytes * 8 = 24 wide from x 184 and 18 high from y 274; right and bottom are one
    // past the last pixel, as the clicks below show.
    EXPECT_EQ(talk.m_pYesButton->m_rcButton, (plat::Rect{184, 274, 208, 292}));
    EXPECT_EQ(talk.m_pNoButton->m_nType, 0);
    EXPECT_EQ(talk.m_pNoButton->m_strText, "No");
    EXPECT_TRUE(talk.m_pNoButton->m_bPlaySound);
    // No is 2 * 8 = 16 wide from x 391.
    EXPECT_EQ(talk.m_pNoButton->m_rcButton, (plat::Rect{391, 274, 407, 292}));

    // One click after another on the same talk box: the answer is the last button hit.
    struct Click {
        const char* what;
        int x, y;
        int result, answer;
    } clicks[] = {
        {"on Yes", 190, 280, 1, 1},
        {"between the buttons", 300, 280, 3, 1},
        {"just right of Yes", 208, 280, 3, 1},
        {"just below Yes", 184, 292, 3, 1},
        {"on No", 391, 274, 0, 0},
        {"on No's last pixel", 406, 291, 0, 0},
        {"off the strip", 10, 10, 3, 0},
        {"on Yes again", 207, 291, 1, 1},
    };
    // OnClick returns 1 on Yes, 0 on No and 3 on a miss; a miss keeps the answer of the last hit,
    // so it reads 0 after No even off the strip.
    for (const Click& c : clicks) {
        s.cursorAt(c.x, c.y);
        EXPECT_EQ(talk.OnClick(), c.result) << c.what;
        EXPECT_EQ(talk.m_nAnswer, c.answer) << c.what;
    }
}

TEST(TalkButtonsTest, OnlyTheButtonsAreDrawnOnTheBackBufferInEveryTalkFrame) {
    TalkScreen s;
    s.plainScene(0x0000);
    CTalk talk;
    talk.ShowAsk(&s.graph, 0, 0, "Ann", "Stay the night?", "NULL");
    // The buttons are no part of the talk screen.
    for (const plat::TextRecord& t : s.texts()) EXPECT_TRUE(t.bytes != "Yes" && t.bytes != "No");
    // A copy of the talk screen as drawn, so the later frames can be shown never to write into the
    // temp surface.
    const std::vector<std::uint16_t> screen(s.temp()->rowPointer(0), s.temp()->rowPointer(0) + 640 * 480);

    struct Frame {
        const char* what;
        int x, y;
        plat::Colour yes, no;
    } frames[] = {
        {"nothing hovered", 300, 100, kBlue, kBlue},
        {"Yes hovered", 190, 280, kRed, kBlue},
        {"No hovered", 400, 280, kBlue, kRed},
    };
    for (const Frame& f : frames) {
        // A talk frame: the temp surface onto the back buffer, then the hover update and the buttons.
        plat::Rect all{0, 0, 640, 480};
        // Each frame starts from the talk screen, which covers the buttons drawn in an earlier
        // frame.
        ASSERT_EQ(s.back()->bltFast(0, 0, *s.temp(), all, 0), plat::kSurfaceOk);
        s.texts().clear();
        s.cursorAt(f.x, f.y);
        // The hovered button is drawn red, the others blue.
        EXPECT_EQ(talk.UpdateHover(), 1);
        talk.DrawButtons();
        ASSERT_EQ(s.texts().size(), 2u) << f.what;
        EXPECT_EQ(s.texts()[0].bytes, "Yes");
        EXPECT_EQ(s.texts()[0].x, 184);
        EXPECT_EQ(s.texts()[0].y, 274);
        EXPECT_EQ(s.texts()[0].colour, f.yes) << f.what;
        EXPECT_EQ(s.texts()[1].bytes, "No");
        EXPECT_EQ(s.texts()[1].x, 391);
        EXPECT_EQ(s.texts()[1].y, 274);
        EXPECT_EQ(s.texts()[1].colour, f.no) << f.what;
        // The letters land on the back buffer beside the strip's colour; the talk screen stays.
        int changed = 0;
        // Some pixel inside the button boxes must differ from the lightened black the strip gave,
        // which shows the letters were drawn there.
        for (int y = 274; y < 292; ++y)
            for (int x = 184; x < 407; ++x) changed += s.pixel(x, y) != Lightened(0);
        EXPECT_GT(changed, 0) << f.what;
        // (300, 100) is above the strip, where the black scene stays 0.
        EXPECT_EQ(s.pixel(300, 100), 0) << f.what;
        EXPECT_TRUE(std::equal(screen.begin(), screen.end(), s.temp()->rowPointer(0))) << f.what;
    }
}

TEST(TalkButtonsTest, TheHoverStateReadsTheCursorThroughTheWindow) {
    TalkScreen s;
    s.plainScene(0x0000);
    CTalk talk;
    talk.ShowAsk(&s.graph, 0, 0, "Ann", "Stay?", "NULL");
    // The screen point (190, 280) is not on Yes: the window's client area starts at (40, 30).
    s.host.cursor = plat::Point{190, 280};
    talk.UpdateHover();
    EXPECT_FALSE(talk.m_pYesButton->m_bHover);
    // OnClick uses the same mapping, so the miss returns 3.
    EXPECT_EQ(talk.OnClick(), 3);
    s.host.cursor = plat::Point{190 + PanelScreen::kWindowX, 280 + PanelScreen::kWindowY};
    talk.UpdateHover();
    EXPECT_TRUE(talk.m_pYesButton->m_bHover);
    EXPECT_FALSE(talk.m_pNoButton->m_bHover);
    EXPECT_EQ(talk.OnClick(), 1);
}

}  // namespace
