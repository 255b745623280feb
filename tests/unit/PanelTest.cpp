// The panel base: picture references, button rectangles, the hit test where the last button
// wins, hover looks and the hover sound, the draw order, the click sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Panel.h"
#include "PanelFixture.h"

namespace {

// Each case starts from a package of 99 and a name of "untouched", so the expected values also
// show what the parser leaves alone. A reference with no separator, "NULL" and the empty string
// return false and write nothing. A word outside the known set still returns true and writes the
// name, but keeps the package. The table gives each word's number: role 0, ui 1, face 2, items 3,
// skill 4, tiles 5.
TEST(ParsePicRefTest, SplitsAtTheFirstSlashElseBackslash) {
    struct Case {
        const char* reference;
        bool result;
        int package;  // the caller's value is 99
        const char* name;
    } cases[] = {
        {"ui/bosskey.bmp", true, 1, "bosskey.bmp"},
        {"ui\\bosskey.bmp", true, 1, "bosskey.bmp"},
        {"role/hero\\walk1.bmp", true, 0, "hero\\walk1.bmp"},  // a slash wins over an earlier backslash
        {"face\\a/b.bmp", true, 99, "b.bmp"},                  // "face\a" is no package word
        {"face/elder.bmp", true, 2, "elder.bmp"},
        {"items\\sword.bmp", true, 3, "sword.bmp"},
        {"skill/fire.bmp", true, 4, "fire.bmp"},
        {"tiles/ground/grass.bmp", true, 5, "ground/grass.bmp"},
        {"UI/bosskey.bmp", true, 99, "bosskey.bmp"},  // words are case-sensitive
        {"/x.bmp", true, 99, "x.bmp"},
        {"NULL", false, 99, "untouched"},
        {"bosskey.bmp", false, 99, "untouched"},
        {"", false, 99, "untouched"},
    };
    for (const Case& c : cases) {
        // Reset for every case, so that a value written by an earlier case cannot pass for an
        // untouched one.
        int package = 99;
        char name[256] = "untouched";
        EXPECT_EQ(ParsePicRef(c.reference, package, name), c.result) << c.reference;
        EXPECT_EQ(package, c.package) << c.reference;
        EXPECT_STREQ(name, c.name) << c.reference;
    }
}

// An 8-byte buffer holds 7 bytes and the terminator, so "abcdefghij" keeps "abcdefg". Six letters
// followed by a two-byte character would put the pair in bytes 6 and 7 and leave no room for the
// terminator. The cut therefore falls before the whole pair instead of splitting it.
TEST(ParsePicRefTest, LongNamesAreCutAtTheBufferOnACharacterBoundary) {
    int package = -1;
    char small[8];
    ASSERT_TRUE(ParsePicRef("ui/abcdefghij", package, small));
    EXPECT_STREQ(small, "abcdefg");
    ASSERT_TRUE(ParsePicRef("ui/abcdef\xD6\xD0", package, small));
    EXPECT_STREQ(small, "abcdef");  // the pair would end past the seventh byte
    // The name buffer holds 255 bytes whatever the caller's string can take.
    std::string name;
    // The std::string overload applies the same 255-byte cap: 300 bytes of name come back as 255.
    ASSERT_TRUE(ParsePicRef("ui/" + std::string(300, 'p'), package, name));
    EXPECT_EQ(name, std::string(255, 'p'));
}

// Every button is placed at (10, 20). Text buttons are measured with the test font: "Save" is 4 ×
// 8 = 32 wide and 18 high, giving {10, 20, 42, 38}, and "a" plus one double-byte character is 8 +
// 16 = 24 wide, so right is 34. Picture buttons take their picture's size. Each failing case, from
// a NULL caption to an unknown type, leaves the rectangle empty. A type 2 button given no hover
// picture records "NULL" as its hover picture.
TEST(ButtonTest, RectanglesFollowTypeCaptionAndPicture) {
    PanelScreen s;
    // One 30x20 picture in the ui package serves as both the normal and the hover picture.
    s.writeUi({{"b30x20.bmp", solidPicture(30, 20, plat::rgb(0, 200, 0))}});
    struct Case {
        const char* what;
        const char* text;
        int type;
        const char* hover;
        plat::Rect rect;
        const char* hoverPic;
    } cases[] = {
        // The test font: 8 pixels per byte, 16 per double-byte character, 18 high.
        {"text button", "Save", 0, nullptr, {10, 20, 42, 38}, ""},
        {"text with a double-byte character", "a\xD6\xD0", 0, nullptr, {10, 20, 34, 38}, ""},
        {"picture", "ui/b30x20.bmp", 1, nullptr, {10, 20, 40, 40}, ""},
        {"picture with hover picture", "ui/b30x20.bmp", 2, "ui/b30x20.bmp", {10, 20, 40, 40}, "ui/b30x20.bmp"},
        {"type 2 without hover picture", "ui/b30x20.bmp", 2, nullptr, {}, "NULL"},
        {"NULL picture", "NULL", 1, nullptr, {}, ""},
        {"NULL type 2", "NULL", 2, "ui/b30x20.bmp", {}, ""},
        {"missing picture", "ui/none.bmp", 1, nullptr, {}, ""},
        {"unknown package word", "gfx/b30x20.bmp", 1, nullptr, {}, ""},
        {"unknown type", "ui/b30x20.bmp", 7, nullptr, {}, ""},
    };
    for (const Case& c : cases) {
        CButton b(c.text, 10, 20, c.type, true, c.hover);
        // An empty rectangle must also refuse the very point the button was placed at.
        if (c.rect.empty()) {
            EXPECT_TRUE(b.m_rcButton.empty()) << c.what;
            EXPECT_FALSE(b.IsPointIn(10, 20)) << c.what;
        } else {
            EXPECT_EQ(b.m_rcButton, c.rect) << c.what;
        }
        // Only type 2 stores a hover picture, and a NULL caption leaves it empty even when one was
        // passed.
        EXPECT_EQ(b.m_strHoverPic, c.hoverPic) << c.what;
        EXPECT_FALSE(b.m_bHover) << c.what;
    }
}

// "Old" is 3 × 8 = 24 wide, so the first rectangle is {100, 50, 124, 68}. SetText changes only the
// caption; the rectangle keeps its old size until SetPos gives a new one.
TEST(ButtonTest, SetTextKeepsTheRectangleUntilSetPos) {
    PanelScreen s;
    CButton b("Old", 100, 50, 0, true);
    EXPECT_EQ(b.m_rcButton, (plat::Rect{100, 50, 124, 68}));
    b.SetText("A longer caption");
    EXPECT_EQ(b.GetText(), "A longer caption");
    EXPECT_EQ(b.m_rcButton, (plat::Rect{100, 50, 124, 68}));
    // A negative coordinate keeps the current one: x stays 100, and width 128 with height 18 gives
    // {100, 70, 228, 88}.
    b.SetPos(-1, 70, 128, 18);  // x kept
    EXPECT_EQ(b.m_rcButton, (plat::Rect{100, 70, 228, 88}));
    b.SetPos(5, -1, 10, 10);  // y kept
    EXPECT_EQ(b.m_rcButton, (plat::Rect{5, 70, 15, 80}));
    EXPECT_TRUE(b.IsPointIn(5, 70));
    // Rectangles are half-open, so right 15 and bottom 80 lie outside.
    EXPECT_FALSE(b.IsPointIn(15, 75));  // right and bottom edges are outside
    EXPECT_FALSE(b.IsPointIn(10, 80));
    EXPECT_FALSE(b.IsNull());
    // IsNull goes by the caption, so it changes as soon as SetText is called.
    b.SetText("NULL");
    EXPECT_TRUE(b.IsNull());
}

// The hit test returns the last button whose rectangle holds the cursor. (160, 160) and (199, 199)
// lie in both buttons, and button 1 wins. (210, 120) is right of button 0 and above button 1.
// (250, 250) sits on button 1's right and bottom edges, which are outside. Button 2's empty
// rectangle never matches.
TEST(PanelHitTest, TheLastCreatedButtonWinsWhereRectanglesOverlap) {
    PanelScreen s;
    CPanel panel;
    panel.m_vecButtons.emplace_back("first", 0, 0, 0, true);
    panel.m_vecButtons.emplace_back("second", 0, 0, 0, true);
    panel.m_vecButtons.emplace_back("NULL", 0, 0, 1, true);  // empty rectangle over both
    panel.m_vecButtons[0].SetPos(100, 100, 100, 100);
    panel.m_vecButtons[1].SetPos(150, 150, 100, 100);
    struct Case {
        int x, y, button;
    } cases[] = {{120, 120, 0}, {160, 160, 1}, {199, 199, 1}, {240, 240, 1}, {210, 120, -1}, {0, 0, -1}, {250, 250, -1}};
    for (const Case& c : cases) {
        s.cursorAt(c.x, c.y);
        EXPECT_EQ(panel.GetButtonAtCursor(), c.button) << c.x << "," << c.y;
    }
    // The cursor is read in screen coordinates and converted to the window's client area.
    s.host.cursor = plat::Point{160, 160};
    EXPECT_EQ(panel.GetButtonAtCursor(), 0);
    // Hover follows the same rectangles, each button for itself.
    s.cursorAt(160, 160);
    // Hover is set per button, so both overlapping buttons are hovered at once, while a click
    // would go to button 1 only.
    panel.UpdateHover();
    EXPECT_TRUE(panel.m_vecButtons[0].m_bHover);
    EXPECT_TRUE(panel.m_vecButtons[1].m_bHover);
    EXPECT_FALSE(panel.m_vecButtons[2].m_bHover);
}

// The hover sound sits behind a static pointer shared by every button. A button whose sound flag
// is set plays it on the frame the cursor enters it and sets m_bSoundPlayed; the mark clears only
// when the cursor leaves. Every play also writes one trace line, so plays and traces are counted
// side by side.
TEST(ButtonHoverTest, TheHoverSoundPlaysOncePerHover) {
    PanelScreen s;
    s.soundOn({"button_over.wav"});
    CSound over;
    ASSERT_TRUE(over.Load("sound\\button_over.wav"));
    CButton::s_pOverSound = &over;
    CPanel panel;
    panel.m_vecButtons.emplace_back("Sounds", 100, 100, 0, true);
    // The fifth argument is false, so this button never plays the hover sound.
    panel.m_vecButtons.emplace_back("Silent", 100, 200, 0, false);
    const auto frame = [&](int x, int y) {
        s.cursorAt(x, y);
        panel.UpdateHover();
        panel.Draw();
        s.host.advance(1000);  // every play has ended by the next frame
    };
    const auto played = [&] { return s.audio.plays.size(); };
    const auto traced = [&] { return std::count(s.host.traces.begin(), s.host.traces.end(), "[button]playsound\n"); };

    frame(105, 105);
    EXPECT_EQ(played(), 1u);
    frame(106, 105);
    frame(107, 106);
    EXPECT_EQ(played(), 1u) << "staying on the button plays it once";
    frame(300, 300);
    frame(105, 105);
    EXPECT_EQ(played(), 2u) << "coming back plays it again";
    EXPECT_EQ(traced(), 2);
    frame(105, 205);
    frame(300, 300);
    frame(105, 205);
    EXPECT_EQ(played(), 2u) << "a button without the flag stays silent";

    // Without a hover sound the mark is still set: no trace, and no play when one appears.
    CButton::s_pOverSound = nullptr;
    frame(300, 300);
    frame(105, 105);
    EXPECT_TRUE(panel.m_vecButtons[0].m_bSoundPlayed);
    CButton::s_pOverSound = &over;
    // The mark set during the silent hover still holds, so moving within the button plays nothing
    // even though the sound is back.
    frame(106, 106);
    EXPECT_EQ(played(), 2u);
    EXPECT_EQ(traced(), 2);
}

// The normal caption is drawn in 0xFF0000 and the hovered one in 0x0000FF, the blue and red of the
// test's name. Both are drawn at the button's own corner with left-top alignment.
TEST(ButtonHoverTest, TextCaptionsAreBlueAndRedWhenHovered) {
    PanelScreen s;
    CButton b("Yes", 184, 274, 0, true);
    b.Draw();
    // The point lies inside the button, so the second Draw is a hovered one.
    b.UpdateHover(185, 275);
    b.Draw();
    ASSERT_EQ(s.texts().size(), 2u);
    for (const plat::TextRecord& t : s.texts()) {
        EXPECT_EQ(t.bytes, "Yes");
        EXPECT_EQ(t.x, 184);
        EXPECT_EQ(t.y, 274);
        EXPECT_EQ(t.align, plat::TA_LEFT | plat::TA_TOP);
    }
    EXPECT_EQ(s.texts()[0].colour, 0xFF0000u);
    EXPECT_EQ(s.texts()[1].colour, 0x0000FFu);
}

// While hovered, type 1 brightens its own picture, type 2 shows its hover picture instead, and a
// type 2 button whose hover picture is NULL draws nothing. In every case the magenta corners stay
// transparent.
TEST(ButtonHoverTest, PicturesAreBrightenedOrSwappedWithTheKeyKept) {
    PanelScreen s;
    const plat::Colour normal = plat::rgb(96, 128, 64), hover = plat::rgb(200, 40, 40);
    s.writeUi({{"n.bmp", solidPicture(30, 20, normal)}, {"h.bmp", solidPicture(30, 20, hover)}});
    const std::uint16_t behind = to565(plat::rgb(10, 20, 30));
    // The back buffer is filled with a known colour, so that transparent pixels can be told apart
    // from drawn ones.
    s.back()->fill(nullptr, behind);
    // Brighten: each 5-6-5 field up by 7 (green 14), at most its maximum.
    const std::uint16_t n = to565(normal);
    // For rgb(96, 128, 64) the 5-6-5 fields are 12, 32 and 8. Brightened they become 19, 46 and
    // 15, none reaching its maximum.
    const std::uint16_t bright = static_cast<std::uint16_t>(std::min((n >> 11) + 7, 31) << 11 |
                                                           std::min(((n >> 5) & 0x3F) + 14, 63) << 5 |
                                                           std::min((n & 0x1F) + 7, 31));

    CButton one("ui/n.bmp", 100, 100, 1, true);
    CButton two("ui/n.bmp", 300, 100, 2, true, "ui/h.bmp");
    CButton noHover("ui/n.bmp", 100, 300, 2, true, "NULL");
    for (CButton* b : {&one, &two, &noHover}) b->Draw();
    EXPECT_EQ(s.pixel(115, 110), n);
    EXPECT_EQ(s.pixel(315, 110), n);
    EXPECT_EQ(s.pixel(115, 310), n);
    EXPECT_EQ(s.pixel(100, 100), behind) << "magenta corners are transparent";

    s.back()->fill(nullptr, behind);
    for (CButton* b : {&one, &two, &noHover}) {
        // UpdateHover returns true when the point is inside the rectangle, here 5 pixels in from
        // the corner.
        EXPECT_TRUE(b->UpdateHover(b->m_nX + 5, b->m_nY + 5));
        b->Draw();
    }
    EXPECT_EQ(s.pixel(115, 110), bright);
    EXPECT_EQ(s.pixel(100, 100), behind);
    // The picture's far corner at (129, 119) is keyed too, and stays transparent when brightened.
    EXPECT_EQ(s.pixel(129, 119), behind);
    EXPECT_EQ(s.pixel(315, 110), to565(hover));
    EXPECT_EQ(s.pixel(300, 100), behind);
    EXPECT_EQ(s.pixel(115, 310), behind) << "a NULL hover picture shows nothing while hovered";
}

// The panel draws its background at its own (m_nX, m_nY), then its buttons in order, then its
// labels. A later button therefore covers an earlier one, and a label's text follows every
// caption.
TEST(PanelDrawTest, BackgroundThenButtonsThenLabels) {
    PanelScreen s;
    s.writeUi({{"bg.bmp", solidPicture(200, 100, plat::rgb(200, 0, 0))},
               {"a.bmp", solidPicture(40, 40, plat::rgb(0, 200, 0))},
               {"b.bmp", solidPicture(40, 40, plat::rgb(0, 0, 200))}});
    const std::uint16_t behind = to565(plat::rgb(50, 50, 50));
    s.back()->fill(nullptr, behind);
    CPanel panel;
    panel.m_nX = 100;
    panel.m_nY = 100;
    panel.m_strBgPic = "ui/bg.bmp";
    panel.m_vecButtons.emplace_back("ui/a.bmp", 110, 110, 1, true);
    // Button b starts at x 130, inside a's 110 to 150, so column 140 shows whichever button was
    // drawn last.
    panel.m_vecButtons.emplace_back("ui/b.bmp", 130, 110, 1, true);  // over a's right half
    panel.m_vecButtons.emplace_back("Caption", 200, 160, 0, true);
    SPanelLabel label;
    label.m_nX = 210;
    label.m_nY = 165;
    label.m_nMaxLines = 2;
    label.m_nLineChars = 30;
    label.SetLines({"Label"});
    panel.m_vecLabels.push_back(std::move(label));
    panel.Draw();

    EXPECT_EQ(s.pixel(100, 100), behind);  // the background's own keyed corner
    EXPECT_EQ(s.pixel(105, 105), to565(plat::rgb(200, 0, 0)));
    EXPECT_EQ(s.pixel(115, 120), to565(plat::rgb(0, 200, 0)));
    EXPECT_EQ(s.pixel(140, 120), to565(plat::rgb(0, 0, 200))) << "the later button lies over the earlier";
    // The caption of button 2 comes before the label, both drawn after all pictures.
    ASSERT_EQ(s.texts().size(), 2u);
    EXPECT_EQ(s.texts()[0].bytes, "Caption");
    EXPECT_EQ(s.texts()[1].bytes, "Label");

    // "NULL" draws no background.
    s.back()->fill(nullptr, behind);
    // A background of "NULL" is skipped, leaving (105, 105) as it was filled.
    panel.m_strBgPic = "NULL";
    panel.Draw();
    EXPECT_EQ(s.pixel(105, 105), behind);
}

// PlaySound returns 0 without playing for an empty or null name. Any other name returns 1, even
// when the file cannot be opened or the name is too long. The file is looked up as "sound\\" plus
// the name.
TEST(PanelSoundTest, ClickSoundsComeFromTheSoundFolder) {
    PanelScreen s;
    s.soundOn({"button_click.wav"});
    CPanel panel;
    EXPECT_EQ(panel.PlaySound(""), 0);
    EXPECT_EQ(panel.PlaySound(nullptr), 0);
    EXPECT_TRUE(s.audio.plays.empty());
    EXPECT_EQ(panel.PlaySound("button_click.wav"), 1);
    EXPECT_EQ(s.audio.plays.size(), 1u);
    EXPECT_EQ(panel.PlaySound("missing.wav"), 1);
    EXPECT_EQ(s.audio.plays.size(), 1u);
    EXPECT_NE(s.log().find("[sound]error on opening file sound\\missing.wav"), std::string::npos);
    // 45 bytes fit the path buffer; a longer name is not played.
    const std::string longest(45 - 4, 'x');
    EXPECT_EQ(panel.PlaySound((longest + ".wav").c_str()), 1);
    EXPECT_NE(s.log().find("[sound]error on opening file sound\\" + longest + ".wav"), std::string::npos);
    EXPECT_EQ(panel.PlaySound((longest + "x.wav").c_str()), 1);
    // The line shows the name cut at those 45 bytes.
    EXPECT_NE(s.log().find("sound name too long: " + longest + "x.wa...\r\n"), std::string::npos);
    EXPECT_EQ(s.audio.plays.size(), 1u);
}

}  // namespace
