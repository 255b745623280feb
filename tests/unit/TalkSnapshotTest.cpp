// The demo's talk box drawn with the real fonts and the elder's portrait from the demo's face
// package over a scene, as a talk frame shows a question with its Yes button hovered: English
// and Chinese speech in colours, broken into lines by "\n", compared with a reviewed snapshot.
// VORN_UPDATE_SNAPSHOTS=1 writes the snapshot instead (look at it before committing it); a
// mismatch leaves the picture drawn in the build folder. Also that every demo portrait fits its
// place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PanelFixture.h"
#include "Markup.h"
#include "Png.h"
#include "Snapshot.h"
#include "Talk.h"

namespace {

// The demo's packages, linked into the test's folder under the names the renderer keeps.
struct DemoTalkScreen : PanelScreen {
    DemoTalkScreen() : PanelScreen(false) {
        const std::string demo = testsupport::buildDir() + "/demo/";
        for (const char* name : {"ui.qpk", "face.qpk"}) std::filesystem::create_symlink(demo + name, dir.file(name));
        std::snprintf(graph.m_szPackage[PACKAGE_UI], sizeof graph.m_szPackage[PACKAGE_UI], "%s", "ui.qpk");
        std::snprintf(graph.m_szPackage[PACKAGE_FACE], sizeof graph.m_szPackage[PACKAGE_FACE], "%s", "face.qpk");
    }
};

void expectSnapshot(PanelScreen& s, const std::string& name) {
    plat::Surface* back = s.back();
    const testsupport::RgbImage image =
        testsupport::fromPixels16(back->rowPointer(0), back->width(), back->height(), back->pitchBytes(), back->format().is555());
    testsupport::ExpectSnapshot(image, name);
}

TEST(TalkSnapshotTest, TheEldersQuestionInEnglishAndChineseWithYesHovered) {
    DemoTalkScreen s;
    // The scene at the camera (800, 400): the title picture on the ground layer, nothing on
    // the middle and top layers (the middle layer's corner served as scratch for the picture).
    ASSERT_EQ(s.graph.BltBitmap(PACKAGE_UI, "title.bmp", SURFACE_GROUND, 800, 400), plat::kSurfaceOk);
    s.graph.m_pSurface[SURFACE_MIDDLE]->fill(nullptr, 0xF81F);
    s.graph.m_pSurface[SURFACE_TOP]->fill(nullptr, 0xF81F);

    CTalk talk;
    // Lines broken by "\n": 64 columns of text in these fonts would pass the screen's edge.
    const std::string speech =
        "The <2north road/> is closed by snow since the new moon.\\n"
        "Will you carry my letter to the ferryman at <3Oakvale/>?\\n"
        "<4\xB1\xB1\xB7\xBD\xB5\xC4\xC9\xBD\xC2\xB7\xB1\xBB\xB4\xF3\xD1\xA9\xB7\xE2\xD7\xA1\xC1\xCB\xA1\xA3/>\\n"
        "\xC7\xEB\xB0\xEF\xCE\xD2\xB0\xD1\xD5\xE2\xB7\xE2\xD0\xC5\xCB\xCD\xB5\xBD\xCF\xF0\xC4\xBE\xB4\xE5"
        "\xB5\xC4\xB6\xC9\xBF\xDA\xA1\xA3<2\xC2\xB7\xC9\xCF\xD0\xA1\xD0\xC4\xA3\xA1/>";
    ASSERT_LE(speech.size(), 255u);
    talk.ShowAsk(&s.graph, 800, 400, "Elder Maren \xB3\xA4\xC0\xCF", speech.c_str(), "elder.bmp");
    EXPECT_EQ(s.log().find("elder.bmp"), std::string::npos) << s.log();

    // One talk frame: the talk screen, then the buttons with Yes under the cursor.
    s.back()->bltFast(0, 0, *s.graph.m_pSurface[SURFACE_TEMP], plat::Rect{0, 0, 640, 480}, 0);
    s.cursorAt(195, 282);
    talk.UpdateHover();
    ASSERT_TRUE(talk.m_pYesButton->m_bHover);
    talk.DrawButtons();
    expectSnapshot(s, "talk_ask");
}

TEST(TalkSnapshotTest, EveryDemoPortraitFitsBesideTheSpeechAndAboveTheName) {
    DemoTalkScreen s;
    for (const char* name : {"hero.bmp", "villager.bmp", "elder.bmp"}) {
        int w = 0, h = 0;
        ASSERT_TRUE(s.graph.GetBitmapSize(PACKAGE_FACE, name, w, h)) << name;
        EXPECT_GT(w, 40) << name;
        EXPECT_LT(talk::kPortraitX + w, markup::kTalkX) << name;
        EXPECT_LT(talk::kPortraitY + h, talk::kNameY) << name;
    }
}

}  // namespace
