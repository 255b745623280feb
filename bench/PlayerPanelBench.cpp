// The player panel on the demo data (build/demo: main.qpk's playerpanel.ini, ui.qpk, items.qpk,
// skill.qpk, the databases and the hero's role file), as the play frame uses it: the on-panel
// test that the world update asks before a held button acts on the map, on the wood, in a
// transparent gap and above the strip; and one strip frame (hover update and drawing, with a
// stocked bag, worn equipment, the bars and the labels), without and with the HP bar's short
// tip. Beside them, memcpy of the strip's 640x80 16-bit pixels.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DataBase.h"
#include "Graph.h"
#include "ItemPack.h"
#include "Log.h"
#include "PlayerPanel.h"
#include "Role.h"
#include "SkillInfo.h"
#include "Sound.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

namespace fs = std::filesystem;

struct Scene {
    plat::headless::Host* host = nullptr;
    CGraph graph;
    TCDataBase<SItemInfo> items;
    TCDataBase<SSkillInfo> skills;
    CRole* hero = nullptr;
    CPlayerPanel* panel = nullptr;
};

int ItemId(const TCDataBase<SItemInfo>& items, const char* name) {
    for (int i = 1; i <= items.GetMaxID(); ++i)
        if (std::strcmp(items.Get(i).m_szName, name) == 0) return i;
    std::abort();
}

// The panel loaded as the game loads it, in a folder with links to the demo's files; every
// picture is read into the caches before the timing starts.
Scene& scene() {
    static Scene* s = [] {
        auto& host = plat::headless::install();
        std::string dir = (fs::temp_directory_path() / "vorn-bench-playerpanel-XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        const fs::path demo = VORN_DEMO_DIR, at = dir;
        fs::create_directory(at / "data");
        for (const char* name : {"main.qpk", "ui.qpk", "items.qpk", "skill.qpk", "role.qpk"})
            fs::create_symlink(demo / name, at / name);
        fs::create_symlink(demo / "data" / "role.pmg", at / "data" / "role.pmg");
        fs::create_symlink("/dev/null", at / CLog::kFileName);
        fs::current_path(dir);
        plat::WindowClass wc;
        wc.name = "Bench";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        plat::showWindow(plat::createWindow("Bench", "Bench", plat::WindowStyle::Overlapped, 0, 0, 640, 480), true);
        CSound::SetEnabled(false);
        auto* sc = new Scene();
        sc->host = &host;
        if (!sc->graph.InitDDraw(1)) std::abort();
        const char* packages[6] = {"role.qpk", "ui.qpk", "", "items.qpk", "skill.qpk", ""};
        for (int i = 0; i < 6; ++i) std::strcpy(sc->graph.m_szPackage[i], packages[i]);
        if (!sc->items.Load((demo / "data" / "items.itm").c_str(), 8, SItemInfo::kMagic)) std::abort();
        if (!sc->skills.Load((demo / "data" / "skill.skl").c_str(), 8, SSkillInfo::kMagic)) std::abort();
        CPanel::s_pGraph = &sc->graph;
        CButton::s_pGraph = &sc->graph;
        CRole::s_pGraph = &sc->graph;
        CItemPack::s_dataBase = &sc->items;
        CRole::s_dataBase = &sc->items;
        CRole::s_skillDataBase = &sc->skills;
        sc->hero = new CRole("role.pmg", "varlek", 1568, 800, 10, 100, 1);
        if (!sc->hero->IsLoaded()) std::abort();
        CUserItemPack& bag = *sc->hero->m_pItemPack;
        for (int i = 0; i < 3; ++i) bag.Add(ItemId(sc->items, "Red Potion"));
        bag.Add(ItemId(sc->items, "Blue Potion"));
        bag.Add(ItemId(sc->items, "Pouch"));
        bag.Add(ItemId(sc->items, "Wolf Pelt"));
        sc->hero->m_pEquipment->SetItem(ItemId(sc->items, "Short Sword"), 0);
        sc->hero->m_pEquipment->SetItem(ItemId(sc->items, "Leather Armour"), 1);
        sc->hero->m_nHP = 70;
        sc->hero->m_nExp = 40;
        sc->hero->m_nMoney = 1250;
        sc->panel = new CPlayerPanel(&sc->items, &sc->skills, sc->hero);
        if (!sc->panel->LoadIni("playerpanel.ini", "main.qpk")) std::abort();
        // Two frames read every picture into the caches; the first test draws the panel picture.
        for (int i = 0; i < 2; ++i) {
            sc->panel->UpdateHover();
            sc->panel->Draw();
        }
        sc->panel->IsMouseOver();
        fs::remove_all(dir);
        return sc;
    }();
    return *s;
}

void BM_MemcpyStrip(benchmark::State& state) {
    const std::size_t bytes = 640 * 80 * 2;
    std::vector<char> src(bytes, 1), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyStrip);

// The cursor in view coordinates (the window lies at the screen's corner).
void IsMouseOver(benchmark::State& state, int x, int y, bool expected) {
    Scene& s = scene();
    s.host->cursor = plat::Point{x, y};
    if (s.panel->IsMouseOver() != expected) std::abort();
    for (auto _ : state) benchmark::DoNotOptimize(s.panel->IsMouseOver());
}
BENCHMARK_CAPTURE(IsMouseOver, OnTheWood, 300, 470, true);
BENCHMARK_CAPTURE(IsMouseOver, InAGap, 200, 405, false);
BENCHMARK_CAPTURE(IsMouseOver, AboveTheStrip, 300, 200, false);

void StripFrame(benchmark::State& state, int x, int y) {
    Scene& s = scene();
    s.host->cursor = plat::Point{x, y};
    for (auto _ : state) {
        s.panel->UpdateHover();
        s.panel->Draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(StripFrame, CursorOnTheMap, 300, 200);
BENCHMARK_CAPTURE(StripFrame, HPBarTip, 100, 416);

}  // namespace

BENCHMARK_MAIN();
