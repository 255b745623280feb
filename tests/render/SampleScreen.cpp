// The sample screen: a small isometric scene with a character, a panel, five effect swatches,
// text and a tip box.
#include "SampleScreen.h"

#include <cmath>
#include <cstring>

#include "../unit/RenderFixtures.h"
#include "Graph.h"
#include "PackageWriter.h"
#include "TestSupport.h"
#include "Tip.h"
#include "plat/dc.h"
#include "plat/window.h"

namespace sample {

namespace {

const plat::Colour kKey = plat::rgb(255, 0, 255);

// A 64x32 ground tile: a grass diamond with a little texture, magenta outside.
plat::Colour tile(int x, int y) {
    double dx = std::fabs(x - 31.5) / 32.0, dy = std::fabs(y - 15.5) / 16.0;
    if (dx + dy > 1.0) return kKey;
    int shade = ((x * 7 + y * 13) % 11) * 3;
    bool edge = dx + dy > 0.92;
    return edge ? plat::rgb(60, 110, 40) : plat::rgb(70 + shade, 140 + shade, 50);
}

// A 32x48 figure: head, tunic, legs, on magenta.
plat::Colour hero(int x, int y) {
    double hx = x - 15.5, hy = y - 8.5;
    if (hx * hx + hy * hy <= 36) return plat::rgb(240, 200, 160);
    if (y >= 15 && y < 34 && x >= 8 && x < 24) return (x + y) % 6 == 0 ? plat::rgb(40, 60, 160) : plat::rgb(50, 80, 200);
    if (y >= 34 && y < 47 && ((x >= 9 && x < 14) || (x >= 18 && x < 23))) return plat::rgb(90, 60, 30);
    return kKey;
}

// A 200x120 panel picture with 256 colours: a framed gradient.
std::string panel() {
    std::vector<plat::Colour> table;
    for (int i = 0; i < 256; ++i) table.push_back(plat::rgb(40 + i / 2, 30 + i / 3, 90 + i / 3));
    std::vector<std::string> rows;
    for (int y = 119; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < 200; ++x) {
            bool frame = x < 4 || y < 4 || x >= 196 || y >= 116;
            row += static_cast<char>(frame ? 255 : (x + y) * 255 / 320);
        }
        rows.push_back(row);
    }
    return makeBmp(200, 120, 8, rows, table);
}

// A 90x60 swatch the effects work on: colour bands and a magenta spot.
plat::Colour swatch(int x, int y) {
    if (x >= 35 && x < 55 && y >= 20 && y < 40) return kKey;
    switch (y / 15) {
    case 0: return plat::rgb(230, 40 + x * 2, 40);
    case 1: return plat::rgb(40, 200, 40 + x * 2);
    case 2: return plat::rgb(40 + x * 2, 60, 220);
    default: return plat::rgb(x * 255 / 89, x * 255 / 89, x * 255 / 89);
    }
}

}  // namespace

bool writePackages(CGraph& graph, const std::string& folder) {
    std::string bytes = tools::packageBytes(tools::treeFromEntries({
        {"ground\\grass.bmp", pictureBmp(64, 32, tile)},
        {"hero.bmp", pictureBmp(32, 48, hero)},
        {"panel.bmp", panel()},
        {"swatch.bmp", pictureBmp(90, 60, swatch)},
    }));
    testsupport::writeFile(folder + "/sample_ui.qpk", bytes);
    std::strcpy(graph.m_szPackage[PACKAGE_UI], "sample_ui.qpk");
    return true;
}

void draw(CGraph& graph) {
    plat::Surface* back = graph.m_pSurface[SURFACE_BACK];
    plat::Surface* ground = graph.m_pSurface[SURFACE_GROUND];
    // The ground layer: a sky gradient and an isometric field of keyed tiles, copied opaque.
    for (int y = 0; y < 480; ++y) {
        std::uint16_t* row = ground->rowPointer(y);
        for (int x = 0; x < 640; ++x) row[x] = ground->format().fromColour(plat::rgb(20, 30 + y / 8, 60 + y / 6));
    }
    for (int row = 0; row < 18; ++row)
        for (int col = 0; col < 11; ++col)
            graph.BltBitmap(PACKAGE_UI, "ground\\grass.bmp", SURFACE_GROUND, col * 64 + (row % 2) * 32, 200 + row * 16);
    back->bltFast(0, 0, *ground, plat::Rect{0, 0, 640, 480}, 0);

    // Pictures: the panel opaque through GDI, the figure keyed, and clipped at the left edge.
    graph.DrawBitmapOnSurface(PACKAGE_UI, "panel.bmp", SURFACE_BACK, 420, 330, 1);
    graph.BltBitmap(PACKAGE_UI, "hero.bmp", SURFACE_BACK, 300, 250);
    graph.m_pSurface[SURFACE_TEMP]->fill(nullptr, 0xF81F);
    graph.BltBitmap(PACKAGE_UI, "hero.bmp", SURFACE_TEMP, 0, 0);
    graph.BltClipped(SURFACE_BACK, 640, 480, SURFACE_TEMP, plat::kBltSrcColourKey, -12, 300, 0, 0, 32, 48);

    // Five swatches, one per effect, each labelled.
    static const char* labels[] = {"plain", "grey", "dark", "bright", "blend"};
    for (int i = 0; i < 5; ++i) {
        const int x = 20 + i * 100, y = 20;
        graph.BltBitmap(PACKAGE_UI, "swatch.bmp", SURFACE_BACK, x, y);
        switch (i) {
        case 1: graph.GrayRect(SURFACE_BACK, x, y, x + 90, y + 60); break;
        case 2: graph.DarkenRect(SURFACE_BACK, x, y, x + 90, y + 60, 12); break;
        case 3: graph.BrightenRect(SURFACE_BACK, x, y, x + 90, y + 60); break;
        case 4:
            graph.BlendRect(SURFACE_BACK, x, y, x + 45, y + 60, 0);
            graph.BlendRect(SURFACE_BACK, x + 45, y, x + 90, y + 60, 1);
            break;
        default: break;
        }
        graph.DrawText(labels[i], x + 45, y + 62, SURFACE_BACK, plat::TA_CENTER, plat::rgb(255, 255, 255));
    }

    // Text in the renderer's font, outlined the way the game writes map names.
    const char* english = "The quick brown fox jumps over the lazy dog.";
    const char* chinese = "\xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD\xD3\xCE\xCF\xB7";  // "welcome to the game"
    for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}})
        graph.DrawText(english, 20 + dx, 110 + dy, SURFACE_BACK, 0, plat::rgb(0, 0, 0));
    graph.DrawText(english, 20, 110, SURFACE_BACK, 0, plat::rgb(255, 227, 170));
    graph.DrawText(chinese, 20, 135, SURFACE_BACK, 0, plat::rgb(255, 255, 0));
    // The default font, opaque, on the panel.
    if (plat::DeviceContext* dc = back->getDC()) {
        dc->setTextColour(plat::rgb(255, 255, 255));
        dc->setBkColour(plat::rgb(30, 30, 90));
        dc->textOut(432, 346, "Default font", 12);
        dc->setBkMode(plat::TRANSPARENT);
        dc->textOut(432, 366, chinese, 12);
        dc->setTextColour(plat::rgb(255, 200, 0));
        dc->drawText("Words wrap inside the panel box.", -1, plat::Rect{432, 392, 610, 440}, plat::DT_WORDBREAK | plat::DT_CENTER);
        back->releaseDC(dc);
    }

    // The tip box over everything.
    graph.m_pTip->AddText("Level Up!");
    graph.m_pTip->AddText("Game Data Saved.");
    graph.m_pTip->Draw(&graph);
}

void present(CGraph& graph) {
    plat::Rect client = plat::clientRectOnScreen(plat::activeWindow());
    graph.m_pSurface[SURFACE_PRIMARY]->bltFast(client.left, client.top, *graph.m_pSurface[SURFACE_BACK],
                                               plat::Rect{0, 0, 640, 480}, 0);
}

}  // namespace sample
