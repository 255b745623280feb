// The main menu, in-game menu, dialog, save and tutorial panels loaded from descriptions in a
// package: the button indices their loaders fix (whatever order the file gives the sections
// in), positions made absolute, dialog scrolling, save-slot captions centred by their extent,
// tutorial paging, and descriptions the loaders cannot use as they stand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MenuPanels.h"
#include "PanelFixture.h"

namespace {

using Section = std::pair<std::string, std::vector<std::pair<std::string, std::string>>>;

// An INI text with the sections in the order given, CR LF throughout.
std::string ini(const std::vector<Section>& sections) {
    // Each section becomes a bracketed header line, followed by one key=value line per pair in the
    // vector's order. Every line ends in CR LF, so a section with no keys still yields its header.
    std::string text;
    for (const auto& [name, keys] : sections) {
        text += "[" + name + "]\r\n";
        for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
    }
    return text;
}

// A button's picture name gets the ui/ prefix, so it names an entry that writeUi stores. Type
// defaults to 1, and the keys are written as text, type, x, y.
Section button(const std::string& name, const std::string& picture, int x, int y, int type = 1) {
    return {name, {{"text", "ui/" + picture}, {"type", std::to_string(type)}, {"x", std::to_string(x)}, {"y", std::to_string(y)}}};
}
// A label section gives the line count, the position relative to the panel, and the wrap width in
// columns (lineChars).
Section label(const std::string& name, int lines, int x, int y, int lineChars) {
    return {name, {{"lines", std::to_string(lines)}, {"x", std::to_string(x)}, {"y", std::to_string(y)},
                   {"lineChars", std::to_string(lineChars)}}};
}

// The descriptions of the five panels, each with its sections out of the loader's order.
Entries descriptions() {
    // The save panel gives its size as w and h, and the tutorial as width and height. Both end up
    // in m_nWidth and m_nHeight below. The save slots Button0 to Button5 carry only a y.
    return {
        {"mainmenu.ini",
         ini({{"exitButton", {{"type", "2"}, {"text", "ui/b.bmp"}, {"text1", "ui/bh.bmp"}, {"x", "100"}, {"y", "250"}}},
              {"panel", {{"bgpic", "ui/bg.bmp"}, {"x", "77"}, {"y", "77"}}},  // the main menu lies at 0,0
              {"aboutButton", {{"type", "2"}, {"text", "ui/b.bmp"}, {"text1", "ui/bh.bmp"}, {"x", "100"}, {"y", "200"}}},
              {"startButton", {{"type", "2"}, {"text", "ui/b.bmp"}, {"text1", "ui/bh.bmp"}, {"x", "100"}, {"y", "100"}}},
              {"loadButton", {{"type", "1"}, {"text", "ui/b.bmp"}, {"text1", "ui/bh.bmp"}, {"x", "100"}, {"y", "150"}}}})},
        {"menu.ini",
         ini({button("helpButton", "b.bmp", 10, 100), button("exitButton", "b.bmp", 10, 130),
              {"panel", {{"bgpic", "ui/bg.bmp"}, {"x", "200"}, {"y", "80"}}}, button("saveButton", "b.bmp", 10, 40),
              button("backButton", "b.bmp", 10, 10), button("loadButton", "b.bmp", 10, 70)})},
        {"dlg.ini",
         ini({label("textLabel", 3, 30, 60, 10), button("downButton", "b.bmp", 300, 180),
              label("titleLabel", 1, 150, 10, 30), button("upButton", "b.bmp", 300, 10),
              {"panel", {{"bgpic", "ui/bg.bmp"}, {"x", "110"}, {"y", "16"}}}, button("exitButton", "b.bmp", 10, 200)})},
        {"savepanel.ini",
         ini({{"Button5", {{"y", "291"}}}, {"Button0", {{"y", "71"}}}, {"Button1", {{"y", "115"}}},
              {"Button2", {{"y", "159"}}}, {"Button3", {{"y", "203"}}}, {"Button4", {{"y", "247"}}},
              label("titleLabel", 1, 230, 22, 30), button("exitButton", "b.bmp", 180, 334),
              {"panel", {{"bgpic", "ui/bg.bmp"}, {"x", "90"}, {"y", "50"}, {"w", "460"}, {"h", "380"}}}})},
        {"tutorialpanel.ini",
         ini({button("ExitButton", "b.bmp", 260, 8), button("NextButton", "b.bmp", 236, 206),
              {"panel", {{"count", "3"}, {"bgpic1", "ui/p1.bmp"}, {"bgpic2", "ui/p2.bmp"}, {"bgpic3", "ui/p3.bmp"},
                         {"x", "300"}, {"y", "24"}, {"width", "320"}, {"height", "240"}}},
              button("PreButton", "b.bmp", 12, 206)})},
    };
}

// A screen with the ui pictures (40x20 buttons) and the descriptions in main.qpk.
struct Loaded : PanelScreen {
    // Each extra entry replaces the description of the same name. An extra entry whose name
    // matches none of the five is dropped, not added to the package.
    explicit Loaded(const Entries& extra = {}) {
        writeUi({{"bg.bmp", solidPicture(64, 64, plat::rgb(90, 60, 30))},
                 {"b.bmp", solidPicture(40, 20, plat::rgb(0, 160, 0))},
                 {"bh.bmp", solidPicture(40, 20, plat::rgb(160, 160, 0))},
                 {"p1.bmp", solidPicture(8, 8, plat::rgb(10, 0, 0))},
                 {"p2.bmp", solidPicture(8, 8, plat::rgb(20, 0, 0))},
                 {"p3.bmp", solidPicture(8, 8, plat::rgb(30, 0, 0))}});
        Entries entries = descriptions();
        for (const auto& e : extra)
            for (auto& d : entries)
                if (d.first == e.first) d.second = e.second;
        writePackage("main.qpk", entries);
    }
    template <class P>
    int clickAt(P& panel, int x, int y) {
        cursorAt(x, y);
        return panel.GetButtonAtCursor();
    }
};

// In every panel the indices follow a fixed list, not the file order. In the main menu start is 0,
// load 1, about 2 and exit 3. Click 139,219 is the last pixel of the 40x20 about button at
// 100,200. Click 99,250 is one pixel left of exit.
TEST(MenuPanelsTest, EveryPanelNumbersItsButtonsInTheLoadersOrder) {
    Loaded s;
    struct Click {
        int x, y, index;
    };
    CMainMenuPanel mainMenu;
    ASSERT_TRUE(mainMenu.LoadIni("mainmenu.ini", "main.qpk"));
    // The panel section's x and y of 77 are ignored.
    EXPECT_EQ(mainMenu.m_nX, 0);
    EXPECT_EQ(mainMenu.m_nY, 0);
    EXPECT_EQ(mainMenu.m_strBgPic, "ui/bg.bmp");
    for (const Click& c : {Click{105, 105, 0}, Click{105, 155, 1}, Click{139, 219, 2}, Click{100, 250, 3}, Click{99, 250, -1}})
        EXPECT_EQ(s.clickAt(mainMenu, c.x, c.y), c.index) << "main menu " << c.x << "," << c.y;
    // text1 is the hover picture of type-2 buttons only.
    EXPECT_EQ(mainMenu.m_vecButtons[0].m_strHoverPic, "ui/bh.bmp");
    // The load button is type 1, so its text1 picture is not taken as a hover picture.
    EXPECT_EQ(mainMenu.m_vecButtons[1].m_strHoverPic, "");
    for (const CButton& b : mainMenu.m_vecButtons) EXPECT_TRUE(b.m_bPlaySound);

    CMenuPanel menu;
    ASSERT_TRUE(menu.LoadIni("menu.ini", "main.qpk"));
    EXPECT_EQ(menu.m_nX, 200);
    EXPECT_EQ(menu.m_nY, 80);
    ASSERT_EQ(menu.m_vecButtons.size(), 5u);
    // Menu indices run back, save, load, help, exit, which is the rising y order 10 to 130. Worked
    // example for i=0: back at 10,10 plus panel 200,80 gives the rectangle 210,90 to 250,110.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(menu.m_vecButtons[static_cast<std::size_t>(i)].m_rcButton,
                  (plat::Rect{210, 90 + 30 * i, 250, 110 + 30 * i}));
        EXPECT_EQ(s.clickAt(menu, 215, 95 + 30 * i), i) << "menu button " << i;
    }

    CDlgPanel dlg;
    ASSERT_TRUE(dlg.LoadIni("dlg.ini", "main.qpk"));
    // Dialog indices are exit 0, up 1, down 2. Exit at 10,200 plus panel 110,16 lies at 120,216,
    // so 125,220 hits it. Up lies at 410,26 and down at 410,196.
    for (const Click& c : {Click{125, 220, 0}, Click{415, 30, 1}, Click{415, 200, 2}, Click{200, 100, -1}})
        EXPECT_EQ(s.clickAt(dlg, c.x, c.y), c.index) << "dialog " << c.x << "," << c.y;
    // Label index 0 is the title and 1 is the text, whatever the file order. The title's x of 260
    // is 110+150, and the text's position 140,76 is 30+110, 60+16.
    ASSERT_EQ(dlg.m_vecLabels.size(), 2u);
    EXPECT_TRUE(dlg.m_vecLabels[0].m_bCentred);
    EXPECT_EQ(dlg.m_vecLabels[0].m_nX, 260);
    EXPECT_EQ(dlg.m_vecLabels[0].m_nMaxLines, 1);
    EXPECT_FALSE(dlg.m_vecLabels[1].m_bCentred);
    EXPECT_EQ(dlg.m_vecLabels[1].m_nX, 140);
    EXPECT_EQ(dlg.m_vecLabels[1].m_nY, 76);
    EXPECT_EQ(dlg.m_vecLabels[1].m_nMaxLines, 3);
    EXPECT_EQ(dlg.m_vecLabels[1].m_nLineChars, 10);
    // A freshly loaded label has colour 0, a font from the fixture, no lines, no scroll position
    // and no character width.
    for (const SPanelLabel& l : dlg.m_vecLabels) {
        EXPECT_EQ(l.m_crColor, 0u);
        EXPECT_NE(l.m_hFont, nullptr);
        EXPECT_EQ(plat::fontFamily(*l.m_hFont), "synthetic");
        EXPECT_EQ(l.m_nFirstLine, 0);
        EXPECT_FALSE(l.m_bAtEnd);
        EXPECT_EQ(l.m_nCharWidth, 0);
        EXPECT_TRUE(l.m_vecLines.empty());
    }

    // Index 0 is exit: 180,334 plus 90,50 gives 270,384, which contains 275,390. Slots 1 to 6 come
    // from Button0 to Button5 in name order, although Button5 comes first in the file.
    CSavePanel save;
    ASSERT_TRUE(save.LoadIni("savepanel.ini", "main.qpk"));
    EXPECT_EQ(save.m_nWidth, 460);
    EXPECT_EQ(save.m_nHeight, 380);
    ASSERT_EQ(save.m_vecButtons.size(), 7u);
    EXPECT_EQ(s.clickAt(save, 275, 390), 0);
    const int slotY[6] = {71, 115, 159, 203, 247, 291};
    for (int k = 1; k <= 6; ++k) {
        const CButton& b = save.m_vecButtons[static_cast<std::size_t>(k)];
        EXPECT_EQ(b.m_nType, 0);
        EXPECT_EQ(b.m_nX, 90);
        EXPECT_EQ(b.m_nY, 50 + slotY[k - 1]);
        // Only the first slot's default caption differs from the other five.
        EXPECT_EQ(b.GetText(), k == 1 ? "\xCE\xDE\xBD\xF8\xB6\xC8(\xBF\xEC\xBD\xDD)" : "\xCE\xDE\xBD\xF8\xB6\xC8");
        EXPECT_EQ(s.clickAt(save, 95, 55 + slotY[k - 1]), k) << "slot " << k;
    }
    ASSERT_EQ(save.m_vecLabels.size(), 1u);
    EXPECT_TRUE(save.m_vecLabels[0].m_bCentred);
    // The centred title's x of 320 is the panel's 90 plus the label's 230.
    EXPECT_EQ(save.m_vecLabels[0].m_nX, 320);

    CTutorialPanel tutorial;
    ASSERT_TRUE(tutorial.LoadIni("tutorialpanel.ini", "main.qpk"));
    // The pages are bgpic1 to bgpic3, as many as count says, and the background starts at page 1's
    // picture.
    EXPECT_EQ(tutorial.m_vecPages, (std::vector<std::string>{"ui/p1.bmp", "ui/p2.bmp", "ui/p3.bmp"}));
    EXPECT_EQ(tutorial.m_strBgPic, "ui/p1.bmp");
    EXPECT_EQ(tutorial.m_nWidth, 320);
    EXPECT_EQ(tutorial.m_nHeight, 240);
    // Indices are Pre 0, Next 1, Exit 2, though the file lists Exit first. Pre lies at 312,230,
    // Next at 536,230 and Exit at 560,32, each 40x20.
    for (const Click& c : {Click{315, 235, 0}, Click{540, 235, 1}, Click{565, 35, 2}})
        EXPECT_EQ(s.clickAt(tutorial, c.x, c.y), c.index) << "tutorial " << c.x << "," << c.y;
}

// Either a missing entry or a missing package makes LoadIni return false. Fields set beforehand
// stay as they were, and no buttons are added.
TEST(MenuPanelsTest, AMissingDescriptionLeavesThePanelAsItWas) {
    Loaded s;
    CMenuPanel menu;
    menu.m_strBgPic = "ui/kept.bmp";
    menu.m_nX = 5;
    EXPECT_FALSE(menu.LoadIni("nothere.ini", "main.qpk"));
    EXPECT_FALSE(menu.LoadIni("menu.ini", "nothere.qpk"));
    EXPECT_EQ(menu.m_strBgPic, "ui/kept.bmp");
    EXPECT_EQ(menu.m_nX, 5);
    EXPECT_TRUE(menu.m_vecButtons.empty());
    CTutorialPanel tutorial;
    EXPECT_FALSE(tutorial.LoadIni("nothere.ini", "main.qpk"));
    EXPECT_TRUE(tutorial.m_vecPages.empty());
}

// One of the panels with its loader, for a row of a table over them all.
struct PanelKind {
    // The entry name to load from, a factory for a fresh panel, and a loader. The loader casts
    // back to the concrete type, so it is valid only on a panel made by the same row's make.
    const char* entry;
    std::function<std::unique_ptr<CPanel>()> make;
    std::function<bool(CPanel&)> load;
};
template <class P>
PanelKind kind(const char* entry) {
    // The entry pointer is captured by value; the string literals passed to kind outlive these
    // lambdas.
    return {entry, [] { return std::make_unique<P>(); },
            [entry](CPanel& p) { return static_cast<P&>(p).LoadIni(entry, "main.qpk"); }};
}

TEST(MenuPanelsTest, AnEmptyDescriptionFailsItsLoaderAndLeavesThePanelAsItWas) {
    // Each panel's description replaced by an entry of 0 bytes: the loader fails as for a
    // missing one, and the panel keeps what it held.
    const PanelKind kinds[] = {kind<CMainMenuPanel>("mainmenu.ini"), kind<CMenuPanel>("menu.ini"),
                               kind<CDlgPanel>("dlg.ini"), kind<CSavePanel>("savepanel.ini"),
                               kind<CTutorialPanel>("tutorialpanel.ini")};
    for (const PanelKind& k : kinds) {
        SCOPED_TRACE(k.entry);
        // Every iteration builds a new screen in which only this panel's entry is empty; the other
        // four descriptions stay intact.
        Loaded s(Entries{{k.entry, ""}});
        auto panel = k.make();
        panel->m_strBgPic = "ui/kept.bmp";
        panel->m_nX = 5;
        EXPECT_FALSE(k.load(*panel));
        EXPECT_EQ(panel->m_strBgPic, "ui/kept.bmp");
        EXPECT_EQ(panel->m_nX, 5);
        EXPECT_TRUE(panel->m_vecButtons.empty());
        EXPECT_TRUE(panel->m_vecLabels.empty());
        // The same panel loads once the description is back.
        s.writePackage("main.qpk", descriptions());
        EXPECT_TRUE(k.load(*panel));
        EXPECT_FALSE(panel->m_vecButtons.empty());
    }
}

TEST(DlgPanelTest, DownScrollsUntilADrawHasShownTheLastLine) {
    Loaded s;
    CDlgPanel dlg;
    ASSERT_TRUE(dlg.LoadIni("dlg.ini", "main.qpk"));
    SPanelLabel& text = dlg.m_vecLabels[1];
    // The click is sent only if the cursor is really on the expected button. Otherwise -99 comes
    // back, so a misplaced button fails the check on the returned value.
    const auto up = [&] { return s.clickAt(dlg, 415, 30) == 1 ? dlg.OnClick() : -99; };
    const auto down = [&] { return s.clickAt(dlg, 415, 200) == 2 ? dlg.OnClick() : -99; };

    // Three lines fit the text label: once drawn, down does nothing.
    dlg.SetText("<3Notes/>", {"one", "two"});
    // The title is stored as a single line with its markup intact.
    EXPECT_EQ(dlg.m_vecLabels[0].m_vecLines, (std::vector<std::string>{"<3Notes/>"}));
    // Two lines fit the three-line label, so this Draw sets m_bAtEnd and the following down leaves
    // m_nFirstLine at 0.
    dlg.Draw();
    EXPECT_TRUE(text.m_bAtEnd);
    EXPECT_EQ(down(), 2);
    EXPECT_EQ(text.m_nFirstLine, 0);

    // Six visual lines (one stored line wraps at 10 columns): each down shows one line more.
    dlg.SetText("<3Page/>", {"l0", "l1", "twelve chars", "l4", "l5"});
    EXPECT_EQ(text.m_nFirstLine, 0);
    EXPECT_FALSE(text.m_bAtEnd);
    EXPECT_EQ(up(), 1);
    EXPECT_EQ(text.m_nFirstLine, 0) << "up does nothing at the first line";
    std::vector<int> firstLines;
    for (int frame = 0; frame < 6; ++frame) {
        dlg.Draw();
        down();
        firstLines.push_back(text.m_nFirstLine);
    }
    EXPECT_EQ(firstLines, (std::vector<int>{1, 2, 3, 3, 3, 3}));
    s.texts().clear();
    // Drawing the label alone records its three visible lines. The first is "rs", the tail of the
    // wrapped line.
    dlg.m_vecLabels[1].Draw(&s.graph);
    ASSERT_EQ(s.texts().size(), 3u);
    EXPECT_EQ(s.texts()[0].bytes, "rs");
    EXPECT_EQ(s.texts()[2].bytes, "l5");
    // Up clears the end flag and goes back one line.
    EXPECT_EQ(up(), 1);
    EXPECT_FALSE(text.m_bAtEnd);
    EXPECT_EQ(text.m_nFirstLine, 2);
    // A click on no button changes nothing.
    s.cursorAt(200, 100);
    // OnClick returns -1 off every button and leaves the scroll alone.
    EXPECT_EQ(dlg.OnClick(), -1);
    EXPECT_EQ(text.m_nFirstLine, 2);
}

TEST(SavePanelTest, SlotCaptionsAreCentredByTheirExtent) {
    Loaded s;
    CSavePanel save;
    ASSERT_TRUE(save.LoadIni("savepanel.ini", "main.qpk"));
    // Six zeroed 50-byte fields. The widths below assume the fixture's 8 pixels per byte.
    char captions[6][50] = {};
    std::snprintf(captions[0], 50, "%s", "Village(2011-03-29 17:05:09)");  // 28 bytes: 224 pixels
    std::snprintf(captions[1], 50, "%s", "No Saved Data");                  // 13 bytes: 104
    std::snprintf(captions[2], 50, "%s", "\xD6\xD0\xCE\xC4");               // two characters: 32
    // No terminator: the loader reads at most the 50 bytes of the field, giving 400 pixels.
    std::memset(captions[3], 'w', 50);                                       // a field without terminator
    std::snprintf(captions[4], 50, "%s", "");
    std::snprintf(captions[5], 50, "%s", "x");
    save.SetSlotTexts(captions, "<3Load Game/>");
    const struct {
        const char* text;
        int width;
    } expected[] = {{"Village(2011-03-29 17:05:09)", 224}, {"No Saved Data", 104}, {"\xD6\xD0\xCE\xC4", 32},
                    {"wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww", 400}, {"", 0}, {"x", 8}};
    const int slotY[6] = {71, 115, 159, 203, 247, 291};
    for (int k = 1; k <= 6; ++k) {
        const CButton& b = save.m_vecButtons[static_cast<std::size_t>(k)];
        const int w = expected[k - 1].width;
        EXPECT_EQ(b.GetText(), expected[k - 1].text) << k;
        // Each slot is its caption's width wide and 18 high, centred across 460. For the 224-pixel
        // caption: x = 90 + (460-224)/2 = 208, and right = 432.
        EXPECT_EQ(b.m_rcButton, (plat::Rect{90 + (460 - w) / 2, 50 + slotY[k - 1], 90 + (460 - w) / 2 + w,
                                            50 + slotY[k - 1] + 18}))
            << k;
    }
    EXPECT_EQ(save.m_vecLabels[0].m_vecLines, (std::vector<std::string>{"<3Load Game/>"}));

    // A caption wider than the panel starts left of it; the halving rounds toward zero.
    save.m_nWidth = 101;
    std::snprintf(captions[0], 50, "%s", "0123456789abc");  // 104 pixels
    save.SetSlotTexts(captions, "t");
    EXPECT_EQ(save.m_vecButtons[1].m_nX, 90 - 1);
    EXPECT_EQ(save.m_vecButtons[1].m_rcButton.right, 90 - 1 + 104);

    // Drawn as text buttons over the panel: blue captions at their new places.
    s.texts().clear();
    // texts()[0] is slot 1's caption, so nothing earlier in this Draw records text.
    save.Draw();
    ASSERT_GE(s.texts().size(), 6u);
    EXPECT_EQ(s.texts()[0].bytes, "0123456789abc");
    EXPECT_EQ(s.texts()[0].x, 89);
    EXPECT_EQ(s.texts()[0].colour, 0xFF0000u);
}

TEST(TutorialPanelTest, PagesOnWithAClickSoundForEveryButtonHit) {
    Loaded s;
    // Sounds are enabled with the click wave, so every button hit adds one entry to audio.plays.
    s.soundOn({"button_click.wav"});
    CTutorialPanel tutorial;
    ASSERT_TRUE(tutorial.LoadIni("tutorialpanel.ini", "main.qpk"));
    const auto click = [&](int x, int y) {
        // Each click comes 1000 ms after the previous one on the host clock.
        s.host.advance(1000);
        s.cursorAt(x, y);
        return tutorial.OnClick();
    };
    const int prevX = 315, nextX = 540, row = 235;
    struct Step {
        int x, y, result, page;
        std::size_t sounds;
    } steps[] = {
        {prevX, row, 0, 0, 1},    // previous at the first page stays
        {nextX, row, 1, 1, 2},    {nextX, row, 1, 2, 3}, {nextX, row, 1, 2, 4},  // the last page stays
        {prevX, row, 0, 1, 5},
        {400, 100, -1, 1, 5},     // in the panel, on no button
        {200, 100, -2, 1, 5},     // outside the panel
        {565, 35, 2, 1, 6},       // close: the page is shown again and the click plays
    };
    // m_strBgPic always tracks the current page. Any hit plays the click, even when the page
    // cannot move, while misses return -1 inside the panel and -2 outside it.
    for (const Step& st : steps) {
        EXPECT_EQ(click(st.x, st.y), st.result) << st.x << "," << st.y;
        EXPECT_EQ(tutorial.m_nPage, st.page) << st.x << "," << st.y;
        EXPECT_EQ(tutorial.m_strBgPic, tutorial.m_vecPages[static_cast<std::size_t>(st.page)]);
        EXPECT_EQ(s.audio.plays.size(), st.sounds) << st.x << "," << st.y;
    }
    s.cursorAt(200, 100);
    EXPECT_FALSE(tutorial.IsMouseOver());
    // The panel spans 300..619 by 24..263: its top-left pixel is over it, and 620,264 is just past
    // its bottom-right corner.
    s.cursorAt(300, 24);
    EXPECT_TRUE(tutorial.IsMouseOver());
    s.cursorAt(620, 264);
    EXPECT_FALSE(tutorial.IsMouseOver());
}

TEST(TutorialPanelTest, HoverStaysAsItWasWhileTheCursorIsOutside) {
    Loaded s;
    CTutorialPanel tutorial;
    ASSERT_TRUE(tutorial.LoadIni("tutorialpanel.ini", "main.qpk"));
    s.cursorAt(540, 235);
    // The cursor is on Next (536..575, 230..249), so UpdateHover returns true and marks it.
    EXPECT_TRUE(tutorial.UpdateHover());
    EXPECT_TRUE(tutorial.m_vecButtons[1].m_bHover);
    s.cursorAt(540, 300);  // straight out of the panel
    // Outside the panel, UpdateHover returns false and leaves every hover flag as it was.
    EXPECT_FALSE(tutorial.UpdateHover());
    EXPECT_TRUE(tutorial.m_vecButtons[1].m_bHover);
    s.cursorAt(540, 250);  // back in, off the button
    // y 250 is inside the panel but just below Next, so its hover clears.
    EXPECT_TRUE(tutorial.UpdateHover());
    EXPECT_FALSE(tutorial.m_vecButtons[1].m_bHover);
}

TEST(PanelDescriptionTest, ValuesTheLoadersCannotUseAreLoggedAndMadeSafe) {
    const std::string noPages = ini({{"panel", {{"count", "0"}, {"x", "300"}, {"y", "24"}, {"width", "320"}, {"height", "240"}}},
                                     button("PreButton", "b.bmp", 12, 206), button("NextButton", "b.bmp", 236, 206),
                                     button("ExitButton", "b.bmp", 260, 8)});
    const std::string manyPages = ini({{"panel", {{"count", "100000"}, {"bgpic1", "ui/p1.bmp"}, {"x", "0"}, {"y", "0"},
                                                  {"width", "640"}, {"height", "480"}}}});
    const std::string badDialog =
        ini({{"panel", {{"bgpic", "gfx/bg.bmp"}, {"x", "0"}, {"y", "0"}}}, button("exitButton", "b.bmp", 10, 10, 7),
             button("upButton", "b.bmp", 100, 10), button("downButton", "b.bmp", 2147483647, 10),
             label("titleLabel", 1, 100, 100, 0), label("textLabel", 4, 10, 200, 300)});
    // menu.ini now holds a tutorial description. It is loaded into a CTutorialPanel, since loaders
    // read by entry name, not by panel kind.
    Loaded s({{"tutorialpanel.ini", noPages}, {"dlg.ini", badDialog}, {"menu.ini", manyPages}});

    CTutorialPanel empty;
    ASSERT_TRUE(empty.LoadIni("tutorialpanel.ini", "main.qpk"));
    EXPECT_TRUE(empty.m_vecPages.empty());
    EXPECT_EQ(empty.m_strBgPic, "");
    s.cursorAt(540, 235);
    // Next is still hit and returns 1, but with no pages the page stays 0 and the background stays
    // empty.
    EXPECT_EQ(empty.OnClick(), 1);
    EXPECT_EQ(empty.m_nPage, 0) << "no pages, no paging";
    EXPECT_EQ(empty.m_strBgPic, "");
    empty.Draw();
    EXPECT_NE(s.log().find("tutorialpanel.ini [panel]: page count 0: the tutorial has no pages"), std::string::npos);

    CTutorialPanel many;
    ASSERT_TRUE(many.LoadIni("menu.ini", "main.qpk"));
    // A count of 100000 is clamped to kMaxPages. Only bgpic1 is given, so every later page name is
    // empty.
    EXPECT_EQ(many.m_vecPages.size(), static_cast<std::size_t>(CTutorialPanel::kMaxPages));
    EXPECT_EQ(many.m_vecPages[0], "ui/p1.bmp");
    EXPECT_EQ(many.m_vecPages[1], "");
    EXPECT_NE(s.log().find("menu.ini [panel]: page count 100000 taken as 100"), std::string::npos);

    CDlgPanel dlg;
    ASSERT_TRUE(dlg.LoadIni("dlg.ini", "main.qpk"));
    EXPECT_NE(s.log().find("dlg.ini [panel]: bgpic names no graphics package: gfx/bg.bmp"), std::string::npos);
    EXPECT_NE(s.log().find("dlg.ini [exitButton]: button type 7 is not 0, 1 or 2"), std::string::npos);
    EXPECT_NE(s.log().find("dlg.ini [titleLabel]: lineChars 0 out of range, taken as 1"), std::string::npos);
    EXPECT_NE(s.log().find("dlg.ini [textLabel]: lineChars 300 out of range, taken as 254"), std::string::npos);
    // An x of INT_MAX is clamped to 10000, giving the 40x20 rectangle 10000,10 to 10040,30 with
    // the panel at 0,0.
    EXPECT_NE(s.log().find("dlg.ini [downButton]: x 2147483647 taken as 10000"), std::string::npos);
    EXPECT_EQ(dlg.m_vecButtons[2].m_rcButton, (plat::Rect{10000, 10, 10040, 30}));
    EXPECT_EQ(dlg.m_vecLabels[0].m_nLineChars, 1);
    EXPECT_EQ(dlg.m_vecLabels[1].m_nLineChars, 254);
    // The button of an unknown type keeps its index but is never hit nor drawn.
    ASSERT_EQ(dlg.m_vecButtons.size(), 3u);
    // The type-7 exit button keeps index 0 but is never hit, so 15,15 gives -1 while up at 100,10
    // still gives 1.
    EXPECT_EQ(s.clickAt(dlg, 15, 15), -1);
    EXPECT_EQ(s.clickAt(dlg, 105, 15), 1);
    // The back buffer is first filled with a known colour. Then 20,20, inside the type-7 button,
    // must keep it, while 110,15 shows up's green picture.
    const std::uint16_t behind = to565(plat::rgb(1, 2, 3));
    s.back()->fill(nullptr, behind);
    dlg.Draw();
    EXPECT_EQ(s.pixel(20, 20), behind) << "no background from an unknown package, no picture of type 7";
    EXPECT_EQ(s.pixel(110, 15), to565(plat::rgb(0, 160, 0)));
}

}  // namespace
