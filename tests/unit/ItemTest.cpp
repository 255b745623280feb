// A ground item drawn by the renderer on the headless backend: its picture keyed onto the
// middle layer and brightened while highlighted, and its name label placed inside the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Graph.h"
#include "Item.h"
#include "PackageWriter.h"
#include "RenderFixtures.h"
#include "TestSupport.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

constexpr std::uint16_t kKey = 0xF81F;
constexpr std::uint16_t kWhite = 0xFFFF;
constexpr std::uint16_t kGem = (10 << 11) | (20 << 5) | 12;  // the picture's colour in 5-6-5

class ItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::WindowClass wc;
        wc.name = "VoZEDI";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        plat::showWindow(plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 0, 0, 640, 480),
                         true);
        ASSERT_TRUE(graph.InitDDraw(1));
        // A 32x32 gem whose left column is the key colour.
        const plat::Colour gem = plat::PixelFormat::rgb565().toColour(kGem);
        testsupport::writeFile("items.qpk", tools::packageBytes(tools::treeFromEntries(
                                                {{"gem.bmp", pictureBmp(32, 32, [&](int x, int) {
                                                      return x == 0 ? plat::rgb(255, 0, 255) : gem;
                                                  })}})));
        std::strcpy(graph.m_szPackage[PACKAGE_ITEMS], "items.qpk");
        CItem::s_pGraph = &graph;
        info.m_nType = IT_ORNAMENT;
        std::strcpy(info.m_szName, "Jade Pendant");
        std::strcpy(info.m_szPicture, "gem.bmp");
    }
    void TearDown() override { CItem::s_pGraph = nullptr; }

    std::uint16_t at(int surface, int x, int y) const { return graph.m_pSurface[surface]->rowPointer(y)[x]; }
    // The label's box: the pixels of the white back buffer that were blended half-way to black.
    plat::Rect blended() const {
        plat::Rect r{640, 480, -1, -1};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (at(SURFACE_BACK, x, y) == 0x7BEF) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }

    testsupport::TempDir dir;
    plat::headless::Host& host = plat::headless::install();
    CGraph graph;
    SItemInfo info{};
};

TEST_F(ItemTest, DrawsItsPictureKeyedAndBrightensItsBoxWhileHighlighted) {
    plat::Surface* middle = graph.m_pSurface[SURFACE_MIDDLE];
    middle->fill(nullptr, kKey);
    CItem item(7, info, 1200, 600);
    EXPECT_EQ(item.m_bHighlight, 0);
    item.Draw(1000, 500);  // the camera is not used
    EXPECT_EQ(at(SURFACE_MIDDLE, 1200, 600), kKey);  // the key column stays open
    EXPECT_EQ(at(SURFACE_MIDDLE, 1201, 600), kGem);
    EXPECT_EQ(at(SURFACE_MIDDLE, 1231, 631), kGem);
    EXPECT_EQ(at(SURFACE_MIDDLE, 1232, 631), kKey);
    EXPECT_EQ(at(SURFACE_MIDDLE, 1231, 632), kKey);

    // Highlighted: every field up by 7 (green 14); the key and whatever lies outside the box
    // as they were.
    middle->fill(nullptr, kKey);
    item.SetHighlight(1);
    item.Draw(0, 0);
    const std::uint16_t bright = ((10 + 7) << 11) | ((20 + 14) << 5) | (12 + 7);
    EXPECT_EQ(at(SURFACE_MIDDLE, 1201, 600), bright);
    EXPECT_EQ(at(SURFACE_MIDDLE, 1231, 631), bright);
    EXPECT_EQ(at(SURFACE_MIDDLE, 1200, 615), kKey);
    EXPECT_EQ(at(SURFACE_MIDDLE, 1232, 615), kKey);

    // Only 1 is a highlight.
    middle->fill(nullptr, kKey);
    item.SetHighlight(2);
    item.Draw(0, 0);
    EXPECT_EQ(at(SURFACE_MIDDLE, 1201, 600), kGem);
}

TEST_F(ItemTest, LabelsStayOnTheScreenAndWhollyHiddenOnesAreNotDrawn) {
    plat::Surface* back = graph.m_pSurface[SURFACE_BACK];
    int w = 0, h = 0;
    {
        plat::DeviceContext* dc = back->getDC();
        ASSERT_NE(dc, nullptr);
        w = static_cast<int>(std::strlen(info.m_szName)) * dc->textMetrics().aveCharWidth;
        h = dc->textMetrics().height;
        back->releaseDC(dc);
    }
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const int cx = 1000, cy = 500;
    const struct {
        int x, y;          // the item's box on the layers
        plat::Rect label;  // the blended box on the screen; empty for none
    } cases[] = {
        {1100, 700, {100, 190, 100 + w, 190 + h}},          // ten pixels above the box
        {990, 700, {2, 190, 2 + w, 190 + h}},               // partly left of the screen
        {1000, 700, {2, 190, 2 + w, 190 + h}},              // x 0 is not above 0
        {1001, 700, {1, 190, 1 + w, 190 + h}},
        {1630, 700, {638 - w, 190, 638, 190 + h}},          // near the right edge
        {1639, 700, {638 - w, 190, 638, 190 + h}},
        {1100, 505, {100, 0, 100 + w, h}},                  // at the top
        {1100, 975, {100, 478 - h, 100 + w, 478}},          // at the bottom
        {1640, 700, {}},                                    // sx 640
        {1000 - w, 700, {}},                                // sx + w = 0
        {1001 - w, 700, {2, 190, 2 + w, 190 + h}},          // one pixel on the screen
        {1100, 990, {}},                                    // ty 480
        {1100, 510 - h, {}},                                // ty + h = 0
    };
    for (const auto& c : cases) {
        back->fill(nullptr, kWhite);
        CItem(7, info, c.x, c.y).DrawName(cx, cy);
        const plat::Rect got = blended();
        if (c.label.right == 0) {
            EXPECT_EQ(got.right, -1) << c.x << "," << c.y;
            continue;
        }
        EXPECT_EQ(got.left, c.label.left) << c.x << "," << c.y;
        EXPECT_EQ(got.top, c.label.top) << c.x << "," << c.y;
        EXPECT_EQ(got.right, c.label.right) << c.x << "," << c.y;
        EXPECT_EQ(got.bottom, c.label.bottom) << c.x << "," << c.y;
        // The name itself in green inside the label.
        bool green = false;
        for (int y = got.top; y < got.bottom && !green; ++y)
            for (int x = got.left; x < got.right && !green; ++x) green = at(SURFACE_BACK, x, y) == 0x07E0;
        EXPECT_TRUE(green) << c.x << "," << c.y;
    }
}

}  // namespace
