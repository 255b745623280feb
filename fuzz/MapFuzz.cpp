// CMap::Load of arbitrary bytes as a map file (after a good map, which a failed load must keep),
// then every lookup over the grid and around it, and the tiles and objects drawn into layers.
// The seeds are 8 x 8 corners of the demo's maps (their cells, objects and portals, the boxes
// moved onto the smaller grid): the layers hold any map, and a map's cost grows with its
// cells. VORN_FUZZ_CHECK=1 checks that an input gives the same answers twice (fuzz/FuzzKit.h).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "FuzzKit.h"
#include "Graph.h"
#include "Map.h"
#include "PackageWriter.h"
#include "plat/bytes.h"
#include "plat/headless.h"

namespace {

// The map logs into the current directory: each run works in a folder of its own.
fuzz::WorkFolder* g_folder = nullptr;
std::string g_result;  // the lookups' answers, while the check runs

// The top layer is an eighth of the game's (its clip is the surface's own size), so that a run
// does not spend its time filling it.
struct Layers {
    plat::Surface ground{3200, 1600, plat::PixelFormat::rgb565()};
    plat::Surface top{1600, 400, plat::PixelFormat::rgb565()};
    plat::Surface tiles{640, 640, plat::PixelFormat::rgb565()};
    plat::Surface objects{2048, 1600, plat::PixelFormat::rgb565()};
};
Layers* g_layers = nullptr;
CMap* g_map = nullptr;
plat::headless::Host* g_host = nullptr;

// A 2 x 2 map the inputs replace.
std::string goodMap() {
    std::string b(92, '\0');
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    plat::le::put32(p, SMapHeader::kMagic);
    plat::le::put32(p + 56, 2);
    for (int i = 0; i < 4; ++i) {
        std::string cell(32, '\0');
        plat::le::put32(reinterpret_cast<unsigned char*>(cell.data()) + 24, 1);
        cell[30] = 1;
        b += cell;
    }
    return b;
}

void setUp() {
    g_host = &plat::headless::install();
    g_folder = new fuzz::WorkFolder("map");
    const fuzz::InFolder in(*g_folder);
    fuzz::writeFile("main.qpk", tools::packageBytes(tools::treeFromEntries(
        {{"scripts.ini", "[name]\n1=a.gsp\n255=b.gsp\n"},
         {"maps.ini", "[count]\ncount=2\n[comment]\n1=One\n2=Two\n[name]\n0=z.map\n1=a.map\n2=b.map\n"}})));
    fuzz::writeFile("good.map", goodMap());
    g_layers = new Layers();
    for (plat::Surface* s : {&g_layers->tiles, &g_layers->objects}) {
        s->setColourKey(0xF81F);
        for (int y = 0; y < s->height(); ++y)
            for (int x = 0; x < s->width(); ++x) s->rowPointer(y)[x] = (x + y) % 7 ? static_cast<std::uint16_t>(x * 31 + y) : 0xF81F;
    }
    g_layers->top.setColourKey(0xF81F);
    g_map = new CMap();
    g_map->LoadLists("main.qpk");
}

// Each lookup's answer, while the check runs.
void note(const char* what, long long value) {
    if (fuzz::checking()) g_result += std::string(what) + " " + std::to_string(value) + "\n";
}
void note(const char* what, const std::optional<std::string>& text) {
    if (fuzz::checking()) g_result += std::string(what) + " " + (text ? *text : "(none)") + "\n";
}

void lookUp(CMap& map, int px, int py) {
    const plat::Point cell = map.PointToCell(px, py);
    note("cell", cell.x * 100000LL + cell.y);
    note("flag", map.GetCellFlag(px, py));
    note("script", map.GetScriptName(px, py));
    note("link", map.GetLinkMapName(px, py));
    note("comment", map.GetLinkMapComment(px, py));
}

void runInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeFile("input.map", std::string_view(reinterpret_cast<const char*>(data), size));
    CMap& map = *g_map;
    std::vector<SNpcPlacement> placements;
    if (!map.Load("good.map", placements)) std::abort();
    const bool loaded = map.Load("input.map", placements);
    if (!loaded && map.Cells().size() != 4) std::abort();  // a failed load keeps the previous map
    note("loaded", loaded);

    const int n = map.GetHeader().m_nSize;
    const int far = n < 1000 ? n + 2 : 1002;
    for (int x = -2; x < far; x += (n > 60 ? n / 30 + 1 : 1))
        for (int y = -2; y < far; y += (n > 60 ? n / 30 + 1 : 1)) {
            // The middle of the cell's box, held inside int for a box at its edge.
            const plat::Point box = map.GetCellPos(x, y);
            lookUp(map, static_cast<int>(std::min<long long>(box.x + 32LL, INT32_MAX)),
                   static_cast<int>(std::min<long long>(box.y + 16LL, INT32_MAX)));
        }
    for (int i = 0; i + 8 <= static_cast<int>(size) && i < 64; i += 8)
        lookUp(map, static_cast<int>(plat::le::u32(data + i)), static_cast<int>(plat::le::u32(data + i + 4)));
    note("flag", map.GetCellFlag(-1, -1));
    note("flag", map.GetCellFlag(INT32_MIN, INT32_MAX));
    // The type the first cell names (type 0 otherwise).
    map.DrawTiles(&g_layers->ground, &g_layers->tiles, map.Cells().empty() ? 0 : map.Cells()[0].m_byType);
    map.DrawObjects(&g_layers->top, &g_layers->objects, &g_layers->ground, (size & 1) ? PIXEL_MASK_555 : PIXEL_MASK_565);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::InFolder in(*g_folder);
    fuzz::runInput([&] { runInput(data, size); },
                   [] {
                       g_map->Free();
                       fuzz::clearRecords(*g_host);
                       g_result.clear();
                   },
                   [] { return g_result + "cells " + std::to_string(g_map->Cells().size()) + "\n"; });
    return 0;
}
