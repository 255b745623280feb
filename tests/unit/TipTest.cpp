// The tip box: joining and replacing notices, the timer, the box's place, and the game's entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Game.h"
#include "Graph.h"
#include "TestSupport.h"
#include "Tip.h"
#include "plat/headless.h"

namespace {

// Each AddText call sets the timer to 70. While the timer is still running, a further notice is
// appended after two spaces. Setting the timer to 12 stands for a tip partway through its showing:
// the join still happens, and the timer starts again at 70 rather than adding to what is left.
TEST(TipTest, JoinsReplacesAndRestartsTheTimer) {
    STip tip;
    tip.AddText("My money is not enough.");
    EXPECT_STREQ(tip.m_szText, "My money is not enough.");
    EXPECT_EQ(tip.m_nTimer, 70);
    tip.m_nTimer = 12;
    tip.AddText("Level Up!");
    EXPECT_STREQ(tip.m_szText, "My money is not enough.  Level Up!");
    EXPECT_EQ(tip.m_nTimer, 70);
    // A notice that is part of the showing tip shows alone.
    tip.AddText("My money is not enough.");
    EXPECT_STREQ(tip.m_szText, "My money is not enough.");
    // No tip showing: the text replaces whatever the record still holds.
    tip.m_nTimer = 0;
    tip.AddText("Game Data Saved.");
    EXPECT_STREQ(tip.m_szText, "Game Data Saved.");
}

// The two lengths are summed without the two-space separator. 40+37=77 and 1+76=77 join, while
// 40+38=78 and 77+1=78 replace, so a sum below 78 is what joins.
TEST(TipTest, TheJoinedLengthDecidesAtSeventyEight) {
    struct Case {
        std::size_t first, second;
        bool joins;
    } cases[] = {{40, 37, true}, {40, 38, false}, {1, 76, true}, {77, 1, false}};
    for (const auto& c : cases) {
        STip tip;
        std::string a(c.first, 'a'), b(c.second, 'b');
        tip.AddText(a.c_str());
        tip.AddText(b.c_str());
        // On a replacement only the second text is left in the record.
        EXPECT_EQ(std::string(tip.m_szText), c.joins ? a + "  " + b : b) << c.first << "+" << c.second;
    }
}

TEST(TipTest, BackslashDBecomesACommaOnItsOwnCopy) {
    STip tip;
    // The literal holds a real backslash followed by 'd'. AddText turns each such pair into ", "
    // in its stored copy, and the caller's buffer keeps the pair, as the next check shows.
    char text[] = "Got 3 apples\\dpick them up";
    tip.AddText(text);
    EXPECT_STREQ(tip.m_szText, "Got 3 apples, pick them up");
    EXPECT_STREQ(text, "Got 3 apples\\dpick them up");
    // A text made only of the pairs becomes ", , ", and it is joined because the timer is still
    // running and the sum is far below 78.
    tip.AddText("\\d\\d");
    EXPECT_STREQ(tip.m_szText, "Got 3 apples, pick them up  , , ");
}

TEST(TipTest, LongTextsAreCutAtTheRecordOnACharacterBoundary) {
    STip tip;
    std::string longText(300, 'x');
    tip.AddText(longText.c_str());
    // 255 bytes plus the terminator fill the record, so the 300-byte text is cut there.
    EXPECT_EQ(std::strlen(tip.m_szText), 255u);
    // 254 bytes, then a GBK pair that would end at byte 256: the pair is left out.
    std::string gbk(254, 'y');
    gbk += "\xD6\xD0";
    // A zero timer makes the new text replace the old one instead of being judged for joining.
    tip.m_nTimer = 0;
    tip.AddText(gbk.c_str());
    EXPECT_EQ(std::string(tip.m_szText), std::string(254, 'y'));
}

struct Screen {
    testsupport::TempDir dir;
    plat::headless::Host& host = plat::headless::install();
    CGraph graph;
    // Synthetic fonts and text recording put each drawn string into host.display.texts. A shown
    // 640 by 480 window exists before InitDDraw is called.
    Screen() {
        host.display.syntheticFont = true;
        host.display.recordText = true;
        plat::WindowClass wc;
        wc.name = "VoZEDI";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        plat::showWindow(plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 0, 0, 640, 480), true);
        EXPECT_TRUE(graph.InitDDraw(1));
    }
};

TEST(TipTest, DrawsACentredBoxAndCountsDown) {
    Screen s;
    plat::Surface* back = s.graph.m_pSurface[SURFACE_BACK];
    // Filling with 0xFFFF lets the darkened box be told apart from untouched pixels.
    back->fill(nullptr, 0xFFFF);
    STip& tip = *s.graph.m_pTip;
    EXPECT_EQ(tip.m_nTimer, 0);
    tip.AddText("Level Up!");  // 9 bytes: 72 pixels in the default font, 16 high
    tip.Draw(&s.graph);
    // With these numbers, left = (630-72)/2 = 279 and top = (365-16)/2 = 174. The box covers w+10
    // columns and h+5 rows from there, and the checks touch its far corner and the pixel just
    // outside each side.
    const int w = 72, h = 16, left = (630 - w) / 2, top = (365 - h) / 2;
    // The pixel is halved field by field: shifting right one bit and masking with 0x7BEF clears
    // the top bit of each 5-6-5 field, into which the shift would carry the neighbouring field's
    // low bit.
    EXPECT_EQ(back->rowPointer(top)[left], (0xFFFF >> 1) & 0x7BEF);
    EXPECT_EQ(back->rowPointer(top + h + 4)[left + w + 9], (0xFFFF >> 1) & 0x7BEF);
    EXPECT_EQ(back->rowPointer(top - 1)[left], 0xFFFF);
    EXPECT_EQ(back->rowPointer(top)[left + w + 10], 0xFFFF);
    EXPECT_EQ(back->rowPointer(top + h + 5)[left], 0xFFFF);
    ASSERT_EQ(s.host.display.texts.size(), 1u);
    // The text is centred on the screen's middle column and sits two rows below the box's top.
    EXPECT_EQ(s.host.display.texts[0].x, 320);
    EXPECT_EQ(s.host.display.texts[0].y, top + 2);
    EXPECT_EQ(s.host.display.texts[0].colour, 0xFFFFFFu);
    EXPECT_EQ(s.host.display.texts[0].align, plat::TA_CENTER);
    // Draw counts down after drawing, so one frame takes the timer from 70 to 69.
    EXPECT_EQ(tip.m_nTimer, 69);
    // 70 drawn frames in all; a tip added on the 69th starts a full 70 again.
    for (int frame = 2; frame <= 68; ++frame) tip.Draw(&s.graph);
    EXPECT_EQ(tip.m_nTimer, 2);
    tip.Draw(&s.graph);
    // After the 69th frame the timer is 1. The same notice is part of the showing tip, so it stays
    // alone, and the timer is back at 70.
    tip.AddText("Level Up!");
    EXPECT_EQ(tip.m_nTimer, 70);
    for (int frame = 0; frame < 70; ++frame) tip.Draw(&s.graph);
    EXPECT_EQ(tip.m_nTimer, 0);
    // Running out empties only the timer, and the text stays in the record.
    EXPECT_STREQ(tip.m_szText, "Level Up!");
}

TEST(TipTest, TheGameShowsTipsThroughTheRenderersRecord) {
    testsupport::TempDir dir;
    plat::headless::install();
    CGame game;
    // ShowTip writes into the renderer's own STip, the one that Draw counts down.
    game.ShowTip("Game Data Saved.");
    EXPECT_STREQ(game.m_pGraph->m_pTip->m_szText, "Game Data Saved.");
    EXPECT_EQ(game.m_pGraph->m_pTip->m_nTimer, 70);
}

}  // namespace
