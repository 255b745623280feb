// The demo's panels drawn with the real fonts from the demo's packages, compared with reviewed
// snapshots: the main menu with a hovered button, the in-game menu over a scene, the dialog with
// coloured, wrapped English and Chinese text, the save panel with centred captions, and the
// tutorial's second page.
// VORN_UPDATE_SNAPSHOTS=1 writes the snapshots instead (look at them before committing them); a
// mismatch leaves the picture drawn in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "MenuPanels.h"
#include "PanelFixture.h"
#include "Png.h"
#include "Snapshot.h"

namespace {

// The demo's packages, linked into the test's folder under the names the renderer keeps.
struct DemoScreen : PanelScreen {
    DemoScreen() : PanelScreen(false) {
        const std::string demo = testsupport::buildDir() + "/demo/";
        for (const char* name : {"main.qpk", "ui.qpk"}) std::filesystem::create_symlink(demo + name, dir.file(name));
        std::snprintf(graph.m_szPackage[PACKAGE_UI], sizeof graph.m_szPackage[PACKAGE_UI], "%s", "ui.qpk");
    }
    // A scene behind the overlay panels: the title picture.
    void scene() { graph.BltBitmap(PACKAGE_UI, "title.bmp", SURFACE_BACK, 0, 0); }
};

void expectSnapshot(DemoScreen& s, const std::string& name) {
    plat::Surface* back = s.back();
    const testsupport::RgbImage image =
        testsupport::fromPixels16(back->rowPointer(0), back->width(), back->height(), back->pitchBytes(), back->format().is555());
    testsupport::ExpectSnapshot(image, name);
}

TEST(PanelSnapshotTest, MainMenuWithTheLoadButtonHovered) {
    DemoScreen s;
    CMainMenuPanel panel;
    ASSERT_TRUE(panel.LoadIni("mainmenu.ini", "main.qpk"));
    s.cursorAt(320, 250);
    panel.UpdateHover();
    ASSERT_EQ(panel.GetButtonAtCursor(), 1);
    panel.Draw();
    expectSnapshot(s, "panel_mainmenu");
}

TEST(PanelSnapshotTest, InGameMenuOverTheSceneWithSaveHovered) {
    DemoScreen s;
    CMenuPanel panel;
    ASSERT_TRUE(panel.LoadIni("menu.ini", "main.qpk"));
    s.scene();
    s.cursorAt(320, 205);
    panel.UpdateHover();
    ASSERT_EQ(panel.GetButtonAtCursor(), 1);
    panel.Draw();
    expectSnapshot(s, "panel_menu");
}

TEST(PanelSnapshotTest, DialogWithColouredWrappedEnglishAndChinese) {
    DemoScreen s;
    CDlgPanel panel;
    ASSERT_TRUE(panel.LoadIni("dlg.ini", "main.qpk"));
    s.scene();
    panel.SetText("<3Notes \xB1\xCA\xBC\xC7/>",
                  {
                      "<4Day 1:/> The ferryman says the <2north road/> is closed by snow\\d so we must wait.",
                      "",
                      "<4\xB5\xDA\xB6\xFE\xCC\xEC:/>\xB4\xE5\xB3\xA4\xCB\xB5\xA3\xBA<4\xB1\xB1\xB7\xBD\xB5\xC4\xC9\xBD\xC2\xB7/>"
                      "\xB1\xBB\xB4\xF3\xD1\xA9\xB7\xE2\xD7\xA1\xC1\xCB\xA1\xA3\xC7\xEB\xCF\xC8\xC8\xA5\xB6\xC9\xBF\xDA\xD5\xD2"
                      "\xB4\xAC\xB7\xF2\xA3\xAC\xCB\xFB\xD6\xAA\xB5\xC0\xC1\xED\xD2\xBB\xCC\xF5\xC2\xB7\xA1\xA3",
                      "Mixed: <3Oakvale \xCF\xF0\xC4\xBE\xB4\xE5/> lies west.",
                  });
    s.cursorAt(490, 275);  // on the down button
    panel.UpdateHover();
    ASSERT_EQ(panel.GetButtonAtCursor(), 2);
    panel.Draw();
    EXPECT_TRUE(panel.m_vecLabels[1].m_bAtEnd);
    expectSnapshot(s, "panel_dialog");
}

TEST(PanelSnapshotTest, SavePanelWithCentredCaptions) {
    DemoScreen s;
    CSavePanel panel;
    ASSERT_TRUE(panel.LoadIni("savepanel.ini", "main.qpk"));
    s.scene();
    char captions[6][50] = {};
    std::snprintf(captions[0], 50, "%s", "Oakvale(2011-03-29 17:05:09)");
    std::snprintf(captions[1], 50, "%s", "Northern Pass(2011-03-30 09:12:44)");
    for (int k = 2; k < 6; ++k) std::snprintf(captions[k], 50, "%s", "No Saved Data");
    panel.SetSlotTexts(captions, "<3Save Game/>");
    s.cursorAt(320, 175);  // on the second slot
    panel.UpdateHover();
    ASSERT_EQ(panel.GetButtonAtCursor(), 2);
    panel.Draw();
    expectSnapshot(s, "panel_save");
}

TEST(PanelSnapshotTest, TutorialOnItsSecondPageWithNextHovered) {
    DemoScreen s;
    CTutorialPanel panel;
    ASSERT_TRUE(panel.LoadIni("tutorialpanel.ini", "main.qpk"));
    s.scene();
    s.cursorAt(570, 240);  // on the next button
    ASSERT_EQ(panel.OnClick(), 1);
    ASSERT_EQ(panel.m_nPage, 1);
    ASSERT_TRUE(panel.UpdateHover());
    panel.Draw();
    expectSnapshot(s, "panel_tutorial");
}

}  // namespace
