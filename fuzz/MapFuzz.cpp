// CMap::Load of arbitrary bytes as a map file (after a good map, which a failed load must keep),
// then every lookup over the grid and around it, and the tiles and objects drawn into layers.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Graph.h"
#include "Map.h"
#include "PackageWriter.h"
#include "plat/bytes.h"
#include "plat/headless.h"

namespace {

// The map logs into the current directory: each run works in a folder of its own and goes back
// afterwards, so that the fuzzer's own relative paths keep working.
std::string g_folder;
int g_home = -1;

// The top layer is a quarter of the game's (its clip is the surface's own size), so that a run
// does not spend its time filling it.
struct Layers {
    plat::Surface ground{3200, 1600, plat::PixelFormat::rgb565()};
    plat::Surface top{1600, 800, plat::PixelFormat::rgb565()};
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

bool setUp() {
    g_host = &plat::headless::install();
    char folder[] = "/tmp/fuzz-map-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    g_folder = folder;
    g_home = ::open(".", O_RDONLY | O_DIRECTORY);
    if (g_home < 0 || ::chdir(g_folder.c_str()) != 0) std::abort();
    std::FILE* f = std::fopen("main.qpk", "wb");
    const std::string pack = tools::packageBytes(tools::treeFromEntries(
        {{"scripts.ini", "[name]\n1=a.gsp\n255=b.gsp\n"},
         {"maps.ini", "[count]\ncount=2\n[comment]\n1=One\n2=Two\n[name]\n0=z.map\n1=a.map\n2=b.map\n"}}));
    std::fwrite(pack.data(), 1, pack.size(), f);
    std::fclose(f);
    g_layers = new Layers();
    for (plat::Surface* s : {&g_layers->tiles, &g_layers->objects}) {
        s->setColourKey(0xF81F);
        for (int y = 0; y < s->height(); ++y)
            for (int x = 0; x < s->width(); ++x) s->rowPointer(y)[x] = (x + y) % 7 ? static_cast<std::uint16_t>(x * 31 + y) : 0xF81F;
    }
    g_layers->top.setColourKey(0xF81F);
    g_map = new CMap();
    g_map->LoadLists("main.qpk");
    if (::fchdir(g_home) != 0) std::abort();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = setUp();
    static unsigned runs = 0;
    (void)ready;
    if (::chdir(g_folder.c_str()) != 0) std::abort();
    {
        std::FILE* f = std::fopen("good.map", "wb");
        const std::string good = goodMap();
        std::fwrite(good.data(), 1, good.size(), f);
        std::fclose(f);
        f = std::fopen("input.map", "wb");
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CMap& map = *g_map;
    std::vector<SNpcPlacement> placements;
    if (!map.Load("good.map", placements)) std::abort();
    const bool loaded = map.Load("input.map", placements);
    if (!loaded && map.Cells().size() != 4) std::abort();  // a failed load keeps the previous map

    const int n = map.GetHeader().m_nSize;
    const int far = n < 1000 ? n + 2 : 1002;
    for (int x = -2; x < far; x += (n > 60 ? n / 30 + 1 : 1))
        for (int y = -2; y < far; y += (n > 60 ? n / 30 + 1 : 1)) {
            const plat::Point box = map.GetCellPos(x, y);
            const int px = box.x + 32, py = box.y + 16;
            map.PointToCell(px, py);
            map.GetCellFlag(px, py);
            map.GetScriptName(px, py);
            map.GetLinkMapName(px, py);
            map.GetLinkMapComment(px, py);
        }
    for (int i = 0; i + 8 <= static_cast<int>(size) && i < 64; i += 8) {
        const int px = static_cast<int>(plat::le::u32(data + i)), py = static_cast<int>(plat::le::u32(data + i + 4));
        map.PointToCell(px, py);
        map.GetCellFlag(px, py);
        map.GetScriptName(px, py);
        map.GetLinkMapName(px, py);
        map.GetLinkMapComment(px, py);
    }
    map.GetCellFlag(-1, -1);
    map.GetCellFlag(INT32_MIN, INT32_MAX);
    // The type the first cell names (type 0 otherwise).
    map.DrawTiles(&g_layers->ground, &g_layers->tiles, map.Cells().empty() ? 0 : map.Cells()[0].m_byType);
    map.DrawObjects(&g_layers->top, &g_layers->objects, &g_layers->ground, (runs & 1) ? PIXEL_MASK_555 : PIXEL_MASK_565);
    map.Free();

    // Keep the records and the log from growing without end.
    g_host->boxes.clear();
    g_host->traces.clear();
    if (++runs % 500 == 0) std::remove("GameEngine.log");
    if (::fchdir(g_home) != 0) std::abort();
    return 0;
}
