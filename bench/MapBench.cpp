// Map costs on the demo's Whisperwood (build/demo/): the tiles of every type and the objects
// drawn into the layers, beside memcpy of the same rectangles (the top layer's fill, the tile
// boxes, the object pictures, the pieces and their holes) in the same run; and CGame::LoadMap
// of the map, warm (the second entry of a map: the tile pictures and obj.bmp kept) and cold
// (both picture caches empty and the package reader closed, as at the first entry).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Game.h"
#include "Graph.h"
#include "Map.h"
#include "QPK_File.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

constexpr const char* kMap = "map\\whisperwood.map";

// The game object on the demo data in a folder of its own (the game logs into it).
CGame& game() {
    static CGame* g = [] {
        namespace fs = std::filesystem;
        char folder[] = "/tmp/bench-map-XXXXXX";
        if (!::mkdtemp(folder)) std::abort();
        for (const char* name : {"main.qpk", "tiles.qpk", "game.ini", "map"})
            fs::create_symlink(fs::path(VORN_DEMO_DIR) / name, fs::path(folder) / name);
        if (::chdir(folder) != 0) std::abort();
        plat::headless::install();
        plat::WindowClass wc;
        wc.name = "Bench";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        plat::showWindow(plat::createWindow("Bench", "Bench", plat::WindowStyle::Overlapped, 0, 0, 640, 480), true);
        auto* game = new CGame();
        if (!game->m_pGraph->InitDDraw(1) || !game->LoadGameIni("game.ini") || !game->LoadMap(kMap)) std::abort();
        return game;
    }();
    return *g;
}

plat::Surface* layer(int index) { return game().m_pGraph->m_pSurface[index]; }

// What drawing the map writes: each rectangle from a source (or a fill when it has none).
struct Write {
    plat::Surface* target;
    plat::Rect area;        // on the target
    plat::Surface* source;  // null: a fill
    int sx, sy;
};

void clipped(std::vector<Write>& out, plat::Surface* target, plat::Surface* source, int x, int y, int sx, int sy, int w, int h) {
    const SClippedBlt c = ClipBlt(target->width(), target->height(), x, y, sx, sy, w, h);
    if (c.source.empty() || !(source ? source->bounds().containsRect(c.source) : true)) return;
    out.push_back({target, {c.x, c.y, c.x + c.source.width(), c.y + c.source.height()}, source, c.source.left, c.source.top});
}

const std::vector<Write>& writes() {
    static const std::vector<Write> all = [] {
        std::vector<Write> w;
        const CMap& map = *game().m_pMap;
        plat::Surface *ground = layer(SURFACE_GROUND), *top = layer(SURFACE_TOP), *tiles = layer(SURFACE_TILE),
                      *objects = layer(SURFACE_OBJECT);
        for (const SMapCell& c : map.Cells())
            if (c.m_byType >= 1 && c.m_byType <= 8 && ground->bounds().containsRect({c.m_nX, c.m_nY, c.m_nX + 64, c.m_nY + 32}))
                w.push_back({ground, {c.m_nX, c.m_nY, c.m_nX + 64, c.m_nY + 32}, tiles, c.m_nTileX, c.m_nTileY});
        w.push_back({top, top->bounds(), nullptr, 0, 0});
        for (const SMapObject& o : map.Objects()) {
            clipped(w, top, objects, o.m_nX, o.m_nY, o.m_nSrcX, o.m_nSrcY, o.m_nWidth, o.m_nHeight);
            for (int i = 0; i < o.m_nPieceCount; ++i) {
                const int x = o.m_pieces[i].m_nU - o.m_nSrcX + o.m_nX, y = o.m_pieces[i].m_nV - o.m_nSrcY + o.m_nY;
                clipped(w, ground, objects, x, y, o.m_pieces[i].m_nU, o.m_pieces[i].m_nV, 64, 32);
                clipped(w, top, nullptr, x, y, 0, 0, 64, 32);
            }
        }
        return w;
    }();
    return all;
}

std::int64_t bytesOf(const std::vector<Write>& w) {
    std::int64_t n = 0;
    for (const Write& x : w) n += static_cast<std::int64_t>(x.area.width()) * x.area.height() * 2;
    return n;
}

void BM_DrawTilesOfEveryTypeAndTheObjects(benchmark::State& state) {
    CMap& map = *game().m_pMap;
    for (auto _ : state) {
        for (int t = 1; t <= 8; ++t) map.DrawTiles(layer(SURFACE_GROUND), layer(SURFACE_TILE), t);
        map.DrawObjects(layer(SURFACE_TOP), layer(SURFACE_OBJECT), layer(SURFACE_GROUND), game().m_pGraph->GetPixelMask());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytesOf(writes()));
}
BENCHMARK(BM_DrawTilesOfEveryTypeAndTheObjects)->Unit(benchmark::kMillisecond);

// The same rectangles, each row a memcpy (a fill copies from a row of the key).
void BM_MemcpyOfTheSameRectangles(benchmark::State& state) {
    const std::vector<Write>& w = writes();
    std::vector<std::uint16_t> key(3200, 0xF81F);
    for (auto _ : state) {
        for (const Write& x : w)
            for (int y = x.area.top; y < x.area.bottom; ++y) {
                const std::uint16_t* src = x.source ? x.source->rowPointer(x.sy + y - x.area.top) + x.sx : key.data();
                std::memcpy(x.target->rowPointer(y) + x.area.left, src, static_cast<std::size_t>(x.area.width()) * 2);
            }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytesOf(w));
}
BENCHMARK(BM_MemcpyOfTheSameRectangles)->Unit(benchmark::kMillisecond);

void BM_LoadMapWarm(benchmark::State& state) {
    CGame& g = game();
    for (auto _ : state) {
        g.m_pGraph->ClearBitmapCache(0);  // as a map entry does; the kept pictures stay
        g.m_pMap->Free();
        if (!g.LoadMap(kMap)) state.SkipWithError("the map did not load");
    }
}
BENCHMARK(BM_LoadMapWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadMapCold(benchmark::State& state) {
    CGame& g = game();
    for (auto _ : state) {
        state.PauseTiming();
        g.m_pGraph->ClearBitmapCache(0);
        g.m_pGraph->ClearBitmapCache(1);
        g.m_pGraph->m_pPackFile->Close();
        g.m_pGraph->m_nCurPackage = -1;
        g.m_pMap->Free();
        state.ResumeTiming();
        if (!g.LoadMap(kMap)) state.SkipWithError("the map did not load");
    }
}
BENCHMARK(BM_LoadMapCold)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
