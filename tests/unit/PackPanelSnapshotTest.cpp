// The demo's pack panels drawn with the real fonts from the demo's packages and item database,
// compared with reviewed snapshots: a 3x3 bag with the tip of a book whose level is out of
// reach, and the potion stall's shop beside the bag with the tip of a good dearer than the
// player's money. The item pictures come from this test, painted here, so that the snapshots
// stay as they are when the demo's own item art changes.
// VORN_UPDATE_SNAPSHOTS=1 writes the snapshots instead (look at them before committing them); a
// mismatch leaves the picture drawn in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DataBase.h"
#include "ItemPack.h"
#include "PackPanel.h"
#include "PanelFixture.h"
#include "Png.h"
#include "Snapshot.h"

namespace {

// --- Item pictures: shapes by their distance, lit from the top left, outlined in dark ----------

struct Shape {
    std::function<double(double, double)> distance;  // < 0 inside
    plat::Colour colour;
};

int channel(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

plat::Colour shade(plat::Colour c, double f) {
    return plat::rgb(channel(plat::redOf(c) * f), channel(plat::greenOf(c) * f), channel(plat::blueOf(c) * f));
}

// The topmost shape holding the pixel gives its colour: its own colour lit by the pixel's place
// (light from the top left), darker near its edge, and a dark outline on the edge itself.
std::string itemPicture(const std::vector<Shape>& shapes) {
    return pictureBmp(32, 32, [&](int px, int py) {
        const double x = px + 0.5, y = py + 0.5;
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
            const double d = it->distance(x, y);
            if (d >= 0) continue;
            if (d > -1.3) return shade(it->colour, 0.28);
            const double light = 1.22 - 0.011 * (x + y) + 0.08 * std::min(-d, 3.0) / 3.0;
            const double grain = 0.94 + 0.06 * std::sin(px * 2.1 + py * 1.3);
            return shade(it->colour, light * grain);
        }
        return plat::rgb(255, 0, 255);
    });
}

double circle(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }
double box(double x, double y, double l, double t, double r, double b) {
    const double dx = std::max(l - x, x - r), dy = std::max(t - y, y - b);
    return std::max(dx, dy);
}
// A box turned by angle around (cx, cy), half sizes hw, hh.
double turnedBox(double x, double y, double cx, double cy, double hw, double hh, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double u = (x - cx) * c + (y - cy) * s, v = -(x - cx) * s + (y - cy) * c;
    return box(u, v, -hw, -hh, hw, hh);
}

std::string flask(plat::Colour liquid) {
    return itemPicture({
        {[](double x, double y) { return circle(x, y, 16, 21, 10); }, plat::rgb(200, 220, 230)},
        {[](double x, double y) { return circle(x, y, 16, 22, 8.2); }, liquid},
        {[](double x, double y) { return box(x, y, 12.5, 6, 19.5, 13); }, plat::rgb(200, 220, 230)},
        {[](double x, double y) { return box(x, y, 11.5, 2, 20.5, 7.5); }, plat::rgb(150, 96, 50)},
        {[](double x, double y) { return circle(x, y, 12.5, 18.5, 2.2); }, plat::rgb(250, 250, 240)},
    });
}

std::string root() {
    return itemPicture({
        {[](double x, double y) { return turnedBox(x, y, 10, 22, 2.5, 7, 0.6); }, plat::rgb(196, 150, 90)},
        {[](double x, double y) { return turnedBox(x, y, 22, 22, 2.5, 7, -0.6); }, plat::rgb(196, 150, 90)},
        {[](double x, double y) { return circle(x, y, 16, 14, 7); }, plat::rgb(214, 170, 104)},
        {[](double x, double y) { return turnedBox(x, y, 16, 5, 1.8, 4.5, 0.3); }, plat::rgb(70, 140, 50)},
    });
}

std::string sword() {
    const double a = M_PI / 4;  // the blade from the hilt at the lower left up to the right
    return itemPicture({
        {[a](double x, double y) { return turnedBox(x, y, 18.5, 13.5, 2.6, 12, a); }, plat::rgb(200, 210, 224)},
        {[a](double x, double y) { return turnedBox(x, y, 9.5, 22.5, 6.5, 1.8, a); }, plat::rgb(220, 170, 60)},
        {[a](double x, double y) { return turnedBox(x, y, 6.5, 25.5, 1.6, 3.5, a); }, plat::rgb(110, 60, 30)},
        {[](double x, double y) { return circle(x, y, 4.5, 27.5, 2.4); }, plat::rgb(220, 170, 60)},
    });
}

std::string armour() {
    // Shoulders and body with the neck cut out, and a laced seam down the front.
    const auto neck = [](double x, double y) { return -circle(x, y, 16, 5, 4.5); };
    return itemPicture({
        {[neck](double x, double y) { return std::max(box(x, y, 3, 7, 29, 13), neck(x, y)); }, plat::rgb(130, 82, 44)},
        {[neck](double x, double y) { return std::max(box(x, y, 8, 6, 24, 29), neck(x, y)); }, plat::rgb(150, 96, 52)},
        {[](double x, double y) { return box(x, y, 14.5, 10, 17.5, 27); }, plat::rgb(110, 66, 34)},
    });
}

std::string pendant() {
    return itemPicture({
        {[](double x, double y) { return std::abs(circle(x, y, 16, 8, 9)) - 2.2 + (y > 12 ? 9 : 0); },
         plat::rgb(210, 180, 110)},
        {[](double x, double y) { return circle(x, y * 1.25 - 6, 16, 22, 7); }, plat::rgb(60, 170, 90)},
    });
}

std::string book(plat::Colour cover) {
    return itemPicture({
        {[](double x, double y) { return box(x, y, 6, 4, 27, 29); }, plat::rgb(236, 226, 200)},
        {[](double x, double y) { return box(x, y, 5, 3, 25, 28); }, cover},
        {[](double x, double y) { return box(x, y, 5, 3, 9, 28); }, shade(cover, 0.7)},
        {[](double x, double y) { return circle(x, y, 17, 15, 4); }, plat::rgb(230, 190, 80)},
    });
}

// The pictures the demo's item records name, in the items package of this test.
Entries itemPictures() {
    return {
        {"potion_red.bmp", flask(plat::rgb(200, 30, 40))},   {"potion_blue.bmp", flask(plat::rgb(40, 80, 210))},
        {"ginseng.bmp", root()},                              {"sword.bmp", sword()},
        {"armour.bmp", armour()},                             {"pendant.bmp", pendant()},
        {"book_red.bmp", book(plat::rgb(170, 40, 30))},       {"book_white.bmp", book(plat::rgb(226, 222, 210))},
    };
}

// --- The screen -------------------------------------------------------------------------------

// The demo's main and ui packages linked into the test's folder, this test's items package, the
// demo's item database, and a player of 50 money at level 1.
struct DemoPackScreen : PanelScreen {
    TCDataBase<SItemInfo> items;

    DemoPackScreen() : PanelScreen(false) {
        const std::string demo = testsupport::buildDir() + "/demo/";
        for (const char* name : {"main.qpk", "ui.qpk"}) std::filesystem::create_symlink(demo + name, dir.file(name));
        std::snprintf(graph.m_szPackage[PACKAGE_UI], sizeof graph.m_szPackage[PACKAGE_UI], "%s", "ui.qpk");
        writePackage("items.qpk", itemPictures());
        std::snprintf(graph.m_szPackage[PACKAGE_ITEMS], sizeof graph.m_szPackage[PACKAGE_ITEMS], "%s", "items.qpk");
        EXPECT_TRUE(items.Load((demo + "data/items.itm").c_str(), 8, SItemInfo::kMagic));
        CItemPack::s_dataBase = &items;
        graph.BltBitmap(PACKAGE_UI, "title.bmp", SURFACE_BACK, 0, 0);
    }
    ~DemoPackScreen() { CItemPack::s_dataBase = nullptr; }

    std::unique_ptr<CPackPanel> panel(int which) {
        auto p = std::make_unique<CPackPanel>(&items, [] { return SPackPlayer{50, 1}; });
        EXPECT_TRUE(p->LoadIni("packpanel.ini", "main.qpk", which));
        return p;
    }
    // The id of the demo item of that name.
    int id(const std::string& name) const {
        for (int i = 1; i <= items.GetMaxID(); ++i)
            if (name == items.Get(i).m_szName) return i;
        ADD_FAILURE() << name;
        return 0;
    }
    // The middle of cell k of a panel.
    static plat::Point cell(const CPackPanel& panel, int k) {
        const plat::Rect& r = panel.m_vecButtons[static_cast<std::size_t>(k + 1)].m_rcButton;
        return {r.left + 16, r.top + 16};
    }
};

void expectSnapshot(PanelScreen& s, const std::string& name) {
    plat::Surface* back = s.back();
    const testsupport::RgbImage image =
        testsupport::fromPixels16(back->rowPointer(0), back->width(), back->height(), back->pitchBytes(), back->format().is555());
    testsupport::ExpectSnapshot(image, name);
}

TEST(PackPanelSnapshotTest, ABagOfNineWithTheTipOfABookAboveThePlayersLevel) {
    DemoPackScreen s;
    auto bag = s.panel(0);
    CItemPack pouch(9);
    const char* contents[9] = {"Red Potion", "Blue Potion", nullptr,   "Short Sword", "Mending Light",
                               nullptr,      "Jade Pendant", nullptr, "Leather Armour"};
    for (int k = 0; k < 9; ++k)
        if (contents[k]) pouch.SetItem(s.id(contents[k]), k);
    ASSERT_TRUE(bag->OpenBag(0, &pouch, "My Bag"));
    const plat::Point p = DemoPackScreen::cell(*bag, 4);
    s.cursorAt(p.x, p.y);
    bag->UpdateHover();
    ASSERT_EQ(bag->m_nHoverButton, 5);
    bag->Draw();
    expectSnapshot(s, "pack_bag");
}

TEST(PackPanelSnapshotTest, ThePotionStallBesideTheBagWithARedPrice) {
    DemoPackScreen s;
    auto bag = s.panel(0);
    auto shop = s.panel(1);
    CItemPack pouch(9);
    pouch.SetItem(s.id("Red Potion"), 0);
    pouch.SetItem(s.id("Short Sword"), 1);
    ASSERT_TRUE(bag->OpenBag(0, &pouch, "My Bag"));
    ASSERT_TRUE(shop->OpenShop(2, IT_CONSUMABLE, "Sell Items"));
    // The ginseng root (80) is dearer than the player's 50.
    const int ginseng = 2;
    ASSERT_EQ(shop->m_pPack->GetItem(ginseng), 3);
    ASSERT_GT(s.items.Get(3).m_nPrice, 50);
    const plat::Point p = DemoPackScreen::cell(*shop, ginseng);
    s.cursorAt(p.x, p.y);
    bag->UpdateHover();
    shop->UpdateHover();
    ASSERT_EQ(shop->m_nHoverButton, ginseng + 1);
    bag->Draw();
    shop->Draw();
    expectSnapshot(s, "pack_shop");
}

}  // namespace
