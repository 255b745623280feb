// The demo's maps as the game loads them (CGame::LoadMap on build/demo/): each map's three layers
// composed as a play frame composes them, reduced four times (800x400), and a full-size
// 640x480 view at its start cell; a 64x96 stand-in figure between the layers in front of and
// behind a house, a tree and the well; and no seam along any cell edge of any tile type.
// VORN_UPDATE_SNAPSHOTS=1 writes the snapshots instead (look at them before committing them); a
// mismatch leaves the picture drawn in the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DemoFixture.h"
#include "Game.h"
#include "Graph.h"
#include "Map.h"
#include "Png.h"
#include "Snapshot.h"
#include "Terrain.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

struct DemoMap {
    testsupport::DemoDir demo;
    plat::headless::Host& host = plat::headless::install();
    std::unique_ptr<CGame> game;

    explicit DemoMap(const char* file) {
        plat::WindowClass wc;
        wc.name = "VoZEDI";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        plat::WindowHandle window = plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 0, 0, 640, 480);
        plat::showWindow(window, true);
        game = std::make_unique<CGame>();
        EXPECT_TRUE(game->m_pGraph->InitDDraw(1));
        EXPECT_TRUE(game->LoadGameIni("game.ini"));
        EXPECT_TRUE(game->LoadMap((std::string("map\\") + file).c_str()));
        // The middle layer as a play frame leaves it around the view: the key, with the roles.
        layer(SURFACE_MIDDLE)->fill(nullptr, 0xF81F);
    }
    plat::Surface* layer(int index) const { return game->m_pGraph->m_pSurface[index]; }
    const SMapHeader& header() const { return game->m_mapHeader; }
};

// The three layers composed as a play frame copies them: ground opaque, then the middle and
// top layers with the key.
std::vector<std::uint16_t> compose(const DemoMap& m) {
    std::vector<std::uint16_t> out(3200 * 1600);
    plat::Surface* ground = m.layer(SURFACE_GROUND);
    plat::Surface* middle = m.layer(SURFACE_MIDDLE);
    plat::Surface* top = m.layer(SURFACE_TOP);
    for (int y = 0; y < 1600; ++y) {
        const std::uint16_t* g = ground->rowPointer(y);
        const std::uint16_t* mi = middle->rowPointer(y);
        const std::uint16_t* t = top->rowPointer(y);
        for (int x = 0; x < 3200; ++x) {
            std::uint16_t v = g[x];
            if (mi[x] != 0xF81F) v = mi[x];
            if (t[x] != 0xF81F) v = t[x];
            out[static_cast<std::size_t>(y) * 3200 + x] = v;
        }
    }
    return out;
}

testsupport::RgbImage crop(const std::vector<std::uint16_t>& frame, int x0, int y0, int w, int h) {
    std::vector<std::uint16_t> part(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) std::memcpy(&part[static_cast<std::size_t>(y) * w], &frame[static_cast<std::size_t>(y0 + y) * 3200 + x0], w * 2);
    return testsupport::fromPixels16(part.data(), w, h, w * 2, false);
}

testsupport::RgbImage reduced(const std::vector<std::uint16_t>& frame) {
    const testsupport::RgbImage full = testsupport::fromPixels16(frame.data(), 3200, 1600, 3200 * 2, false);
    testsupport::RgbImage out;
    out.width = 800;
    out.height = 400;
    out.rgb.resize(800 * 400 * 3);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) sum += full.rgb[(static_cast<std::size_t>(y * 4 + j) * 3200 + x * 4 + i) * 3 + c];
                out.rgb[(static_cast<std::size_t>(y) * 800 + x) * 3 + c] = static_cast<std::uint8_t>((sum + 8) / 16);
            }
    return out;
}


// The view of a player standing on a cell: the camera centred on the cell's box, kept on the
// layers.
plat::Point viewAt(const CMap& map, int x, int y) {
    const plat::Point box = map.GetCellPos(x, y);
    const int cx = std::clamp(box.x + 32 - 320, 0, 3200 - 640), cy = std::clamp(box.y + 16 - 240, 0, 1600 - 480);
    return {cx, cy};
}

const struct {
    const char* file;
    const char* name;
} kMaps[] = {{"main.map", "map_village"}, {"whisperwood.map", "map_whisperwood"}, {"watchtower.map", "map_watchtower"}};

TEST(MapSnapshotTest, EachMapsLayersComposedAndItsStartView) {
    for (const auto& m : kMaps) {
        DemoMap demo(m.file);
        ASSERT_TRUE(HasFailure() == false) << m.file;
        const std::vector<std::uint16_t> frame = compose(demo);
        testsupport::ExpectSnapshot(reduced(frame), m.name);
        const plat::Point view = viewAt(*demo.game->m_pMap, demo.header().m_nStartX, demo.header().m_nStartY);
        testsupport::ExpectSnapshot(crop(frame, view.x, view.y, 640, 480), std::string(m.name) + "_start");
    }
}

// A stand-in figure, 64x96 on the key: a cloaked walker in blue, outlined, its colours kept
// apart from anything the maps paint.
constexpr std::uint16_t kCloak = 0x21B5, kOutline = 0x0808, kFace = 0xE4F0;

void drawFigure(plat::Surface* middle, int boxX, int boxY) {
    // The frame stands with its lower left corner on the cell box's lower left corner.
    const int x0 = boxX, y0 = boxY + 32 - 96;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 64; ++x) {
            const double dx = x - 31.5;
            const bool head = std::hypot(dx, y - 20.0) < 9;
            const double half = y < 30 ? 0 : 8 + (y - 30) * 0.18;
            const bool body = y >= 28 && y < 92 && std::abs(dx) < half;
            const bool edge = (head && std::hypot(dx, y - 20.0) > 7.5) || (body && std::abs(dx) > half - 1.5);
            if (!head && !body) continue;
            middle->rowPointer(y0 + y)[x0 + x] = edge ? kOutline : (head ? kFace : kCloak);
        }
}

// The share of a figure's pixels that show in the composed picture.
double figureShown(const std::vector<std::uint16_t>& frame, const plat::Surface* middle, int boxX, int boxY) {
    int drawn = 0, shown = 0;
    for (int y = boxY + 32 - 96; y < boxY + 32; ++y)
        for (int x = boxX; x < boxX + 64; ++x) {
            const std::uint16_t v = middle->rowPointer(y)[x];
            if (v == 0xF81F) continue;
            ++drawn;
            shown += frame[static_cast<std::size_t>(y) * 3200 + x] == v;
        }
    return drawn ? static_cast<double>(shown) / drawn : 0.0;
}

TEST(MapSnapshotTest, AFigureWalksInFrontOfABaseAndBehindItsUpperPart) {
    DemoMap demo("main.map");
    const CMap& map = *demo.game->m_pMap;
    // The elder's house stands on cells (9..11, 8..10), an oak on (28, 10), the well on (21, 14):
    // one figure on the cell in front of each (below it on the screen), one behind it.
    const struct {
        const char* what;
        plat::Point front, back, centre;
    } places[] = {{"house", {10, 11}, {10, 7}, {10, 9}}, {"tree", {29, 11}, {27, 9}, {28, 10}}, {"well", {22, 15}, {20, 13}, {21, 14}}};
    plat::Surface* middle = demo.layer(SURFACE_MIDDLE);
    for (const auto& p : places) {
        for (plat::Point c : {p.front, p.back}) {
            const plat::Point box = map.GetCellPos(c.x, c.y);
            drawFigure(middle, box.x, box.y);
        }
    }
    const std::vector<std::uint16_t> frame = compose(demo);
    testsupport::RgbImage strip;
    strip.width = 960;
    strip.height = 240;
    strip.rgb.assign(960 * 240 * 3, 0);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& p = places[i];
        const plat::Point front = map.GetCellPos(p.front.x, p.front.y), back = map.GetCellPos(p.back.x, p.back.y);
        // In front, the figure shows over the object's base (a tree's crown may still touch its
        // head); behind, the object's upper part covers some of it.
        EXPECT_GE(figureShown(frame, middle, front.x, front.y), 0.8) << p.what;
        EXPECT_LE(figureShown(frame, middle, back.x, back.y), 0.85) << p.what;
        const plat::Point centre = map.GetCellPos(p.centre.x, p.centre.y);
        const int x0 = std::clamp(centre.x + 32 - 160, 0, 3200 - 320), y0 = std::clamp(centre.y + 16 - 150, 0, 1600 - 240);
        const testsupport::RgbImage part = crop(frame, x0, y0, 320, 240);
        for (int y = 0; y < 240; ++y)
            std::memcpy(&strip.rgb[(static_cast<std::size_t>(y) * 960 + i * 320) * 3], &part.rgb[static_cast<std::size_t>(y) * 320 * 3], 320 * 3);
    }
    testsupport::ExpectSnapshot(strip, "map_figures");
}

// Seams: across every cell edge between two tiles of one type, the colours change no more
// than just inside the two tiles. In row 16 + k of a box the diamond runs from x 1 + 2k to
// 62 - 2k: the pixels at 62 - 2k and 63 - 2k face each other across the edge to the X + 1
// neighbour, those at 1 + 2k and 2k across the edge to the Y + 1 neighbour. The step of tone
// across the edge is compared with the same step just inside each tile, at the same place of
// the terrain: a seam is a step the terrain itself does not take there. Returns across /
// inside per type.
std::map<int, double> seamRatios(const CMap& map, const plat::Surface* ground) {
    const int n = map.GetHeader().m_nSize;
    // Mean colours of three pixels of a row, from x on in steps of dir: the terrain's tone there
    // without its finest grain.
    auto tone = [&](int x, int y, int dir, int c) {
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
            const plat::Colour col = ground->format().toColour(ground->rowPointer(y)[x + i * dir]);
            sum += c == 0 ? plat::redOf(col) : (c == 1 ? plat::greenOf(col) : plat::blueOf(col));
        }
        return sum / 3;
    };
    auto step = [&](int x0, int dir0, int x1, int dir1, int y) {
        double d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(tone(x0, y, dir0, c) - tone(x1, y, dir1, c));
        return d;
    };
    std::map<int, double> across, inside;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            const SMapCell& a = map.Cells()[static_cast<std::size_t>(n * x + y)];
            const plat::Point box = map.GetCellPos(x, y);
            for (int side = 0; side < 2; ++side) {
                const int nx = x + (side == 0), ny = y + (side == 1);
                if (nx >= n || ny >= n) continue;
                if (map.Cells()[static_cast<std::size_t>(n * nx + ny)].m_byType != a.m_byType) continue;
                const int out = side == 0 ? 1 : -1;  // from the first tile toward the second
                for (int k = 3; k < 13; ++k) {
                    const int py = box.y + 16 + k;
                    const int last = box.x + (side == 0 ? 62 - 2 * k : 1 + 2 * k);
                    // The last three pixels of the first tile against the first three of the
                    // second, and the same step taken inside each tile.
                    across[a.m_byType] += step(last, -out, last + out, out, py);
                    inside[a.m_byType] += (step(last - 3 * out, -out, last, -out, py) + step(last + out, out, last + 4 * out, out, py)) / 2.0;
                }
            }
        }
    std::map<int, double> ratios;
    for (const auto& [type, sum] : across) ratios[type] = (sum + 1.0) / (inside[type] + 1.0);
    return ratios;
}

TEST(MapSnapshotTest, NoTileTypeShowsASeamAlongTheCellEdges) {
    for (const auto& m : kMaps) {
        DemoMap demo(m.file);
        // The tiles alone: drawn again without the objects' ground pieces over them.
        demo.game->LoadTiles();
        const CMap& map = *demo.game->m_pMap;
        plat::Surface* ground = demo.layer(SURFACE_GROUND);
        const std::map<int, double> ratios = seamRatios(map, ground);
        EXPECT_GE(ratios.size(), 3u) << m.file;
        for (const auto& [type, ratio] : ratios) EXPECT_LE(ratio, 1.5) << m.file << " tile type " << type;

        // The measure finds a seam: every other tile of the map's first type a third darker, as
        // a variant painted in another tone would be.
        const int type = map.Cells()[0].m_byType;
        const int n = map.GetHeader().m_nSize;
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                if ((x + y) % 2 || map.Cells()[static_cast<std::size_t>(n * x + y)].m_byType != type) continue;
                const plat::Point box = map.GetCellPos(x, y);
                for (int j = 0; j < 32; ++j)
                    for (int i = 0; i < 64; ++i) {
                        const double cx = i + 0.5 - 32, cy = j + 0.5 - 16;
                        if (std::abs(cx) / 32 + std::abs(cy) / 16 >= 1) continue;
                        std::uint16_t& p = ground->rowPointer(box.y + j)[box.x + i];
                        const plat::Colour c = ground->format().toColour(p);
                        p = ground->format().fromColour(plat::rgb(plat::redOf(c) * 2 / 3, plat::greenOf(c) * 2 / 3, plat::blueOf(c) * 2 / 3));
                    }
            }
        EXPECT_GT(seamRatios(map, ground).at(type), 1.5) << m.file << " tile type " << type;
    }
}

}  // namespace
