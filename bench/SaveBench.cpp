// Speed of a save and of reading it back, on a full save against the demo databases: encoding
// and the whole-file write (temporary file, fsync, rename, folder sync), reading and decoding;
// and the game's own CGame::SaveGame and its load without the map entry (the file read and
// checked, the hero, bag, stores and missions rebuilt, the village's people added back) on a
// late game in the demo's village, and of the worst save that the load's checks let pass. The
// files go to a fresh folder under the current directory, so run it on the disk the game would
// save to: cd build && bench/bench_save
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "DataBase.h"
#include "DemoFolder.h"
#include "Game.h"
#include "ItemInfo.h"
#include "ItemPack.h"
#include "Mission.h"
#include "Role.h"
#include "RoleNPC.h"
#include "SaveFile.h"
#include "SkillInfo.h"
#include "Sound.h"
#include "plat/bytes.h"
#include "plat/file.h"
#include "plat/headless.h"

namespace {

struct Demo {
    TCDataBase<SItemInfo> items;
    TCDataBase<SSkillInfo> skills;
    std::filesystem::path folder;

    Demo() {
        plat::headless::install();
        folder = std::filesystem::current_path() / ("bench-save-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "saves");
        std::filesystem::current_path(folder);  // the databases' log lines go here
        const std::string data = std::string(VORN_DEMO_DIR) + "/data/";
        if (!items.Load((data + "items.itm").c_str(), 8, SItemInfo::kMagic) ||
            !skills.Load((data + "skill.skl").c_str(), 8, SSkillInfo::kMagic) || items.GetMaxID() < 14) {
            std::fprintf(stderr, "bench_save: build the demo databases first\n");
            std::exit(1);
        }
    }
    ~Demo() {
        std::filesystem::current_path(folder.parent_path());
        std::filesystem::remove_all(folder);
    }
};

Demo& demo() {
    static Demo d;
    return d;
}

// A late game: a crowded map, a full bag with three bags of the largest kinds full, long
// stores, many honour lines, notes and missions.
SSaveData fullSave() {
    SSaveData d;
    d.m_strTime = "2011/12/31-31:59:59";
    plat::le::put32(d.m_mapHeader.data(), 0x6D617032);
    std::memcpy(d.m_mapHeader.data() + 4, "wood.map", 8);
    std::memcpy(d.m_mapHeader.data() + 24, "Whisperwood", 11);
    for (int i = 0; i < 40; ++i) d.m_npcs.push_back({"Wolf " + std::to_string(i), 100 + 70 * i, 50 + 35 * i});
    d.m_player = {20, 4, 90, 9, 123456, 42, 1500, 300, 200, 2, 5, 80, 2340, 320, 230, 1800, 900};
    d.m_skills = {{1, 5}, {2, 5}, {3, 5}};
    d.m_bag.assign(9, SSaveBagSlot{});
    d.m_bag[0] = {13, 1, std::vector<std::int32_t>(25, 1)};  // travel chests full of potions
    d.m_bag[1] = {13, 1, std::vector<std::int32_t>(25, 2)};
    d.m_bag[2] = {12, 1, std::vector<std::int32_t>(16, 14)};
    d.m_bag[3] = {11, 1, std::vector<std::int32_t>(9, 8)};
    for (int i = 4; i < 9; ++i) d.m_bag[static_cast<std::size_t>(i)] = {1 + i % 2, 5, {}};
    d.m_equipment = {5, 6, 7, 8};
    for (int i = 0; i < 30; ++i) {
        d.m_girlLove["girl " + std::to_string(i)] = i;
        d.m_enmity["faction " + std::to_string(i)] = 10 * i;
        d.m_vipInfo["flag " + std::to_string(i)] = 1;
    }
    for (int i = 0; i < 10; ++i) d.m_factions.push_back("faction " + std::to_string(i));
    for (int i = 0; i < 30; ++i) d.m_honours.push_back("<3Honour/> of the " + std::to_string(i) + "th deed");
    for (int i = 0; i < 100; ++i)
        d.m_notes.push_back("Note " + std::to_string(i) + ": the elder spoke of the rune stone and the wolves.");
    for (int i = 0; i < 30; ++i) {
        CMission m;
        m.Set("mission " + std::to_string(i), "Kill five wolves of Whisperwood", MK_KILL_ROLE, "Wolf", 5, 1, 0, i % 5,
              i % 2);
        d.m_missions.push_back(m.ToRecord());
    }
    d.m_nKillCount = 321;
    d.m_nRain = 1;
    return d;
}

void BM_SaveEncodeAndWrite(benchmark::State& state) {
    demo();
    const SSaveData save = fullSave();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string file = save.Encode();
        if (!plat::writeFileAtomic("saves\\1.sav", file)) state.SkipWithError("the write failed");
        bytes = file.size();
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveEncodeAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveReadAndDecode(benchmark::State& state) {
    Demo& d = demo();
    if (!plat::writeFileAtomic("saves\\2.sav", fullSave().Encode())) state.SkipWithError("the write failed");
    for (auto _ : state) {
        auto file = plat::readFile("saves\\2.sav");
        SSaveData save;
        if (!file || !SSaveData::Decode(file->data(), file->size(), d.items, d.skills, save))
            state.SkipWithError("the save did not read back");
        benchmark::DoNotOptimize(save.m_nKillCount);
    }
}
BENCHMARK(BM_SaveReadAndDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game started on the demo data in a folder of its own (links to build/demo, a saves folder
// of its own), a new game in the village made into a late one: stacks, bags with and without
// contents, equipment, every store, honour lines, notes and missions, a dead villager, rain.
CGame& lateGame() {
    static CGame* g = [] {
        namespace fs = std::filesystem;
        Demo& d = demo();
        const fs::path folder = d.folder / "game";
        fs::create_directories(folder / "saves");
        bench::LinkDemoInto(folder, {"saves"});
        fs::current_path(folder);
        CSound::s_bEnabled = false;
        auto* game = new CGame();
        if (!game->Init(nullptr, 1)) std::abort();
        game->ChangeMap("main.map", -1, -1, 5, 1);
        if (!game->EnterMap()) std::abort();
        CRole& hero = *game->m_pPlayer;
        CUserItemPack& bag = *hero.m_pItemPack;
        for (int i = 0; i < 3; ++i) bag.Add(1);
        bag.SetItem(11, 1);
        auto* pouch = new CItemPack(9);
        pouch->SetItem(5, 0);
        pouch->SetItem(7, 2);
        bag.SetBag(1, pouch);
        int returned = 0;
        bag.SetItem(1, 2);
        bag.StackIntoSlot(1, 2, returned);
        bag.SetItem(12, 3);
        bag.SetItem(13, 4);
        auto* chest = new CItemPack(25);
        for (int i = 0; i < 25; ++i) chest->SetItem(2, i);
        bag.SetBag(4, chest);
        bag.SetItem(8, 5);
        hero.m_pEquipment->SetItem(4, 0);
        hero.m_pEquipment->SetItem(6, 1);
        hero.m_pEquipment->SetItem(7, 2);
        hero.LearnSkill("Flame Strike");
        for (int i = 0; i < 10; ++i) {
            game->m_mapGirlLove["girl " + std::to_string(i)] = i;
            game->m_mapFactionEnmity["faction " + std::to_string(i)] = 10 * i;
            game->m_mapVIPInfo["flag " + std::to_string(i)] = 1;
            game->m_vecHonour.push_back("<3Honour/> of the " + std::to_string(i) + "th deed");
        }
        game->m_vecFactions = {"", "Kestrune"};
        for (int i = 0; i < 40; ++i) game->m_vecNotes.push_back("Note " + std::to_string(i) + ": the elder spoke of wolves.");
        for (int i = 0; i < 10; ++i)
            game->m_pMissionSystem->AddMission("mission " + std::to_string(i), "Kill five wolves", MK_KILL_ROLE, "Wolf", 5,
                                               1, 0);
        game->e_killCount = 7;
        game->e_brain = 1;
        std::strcpy(game->GetNpc(2)->m_szState, "die");
        return game;
    }();
    return *g;
}

void BM_GameSaveGame(benchmark::State& state) {
    CGame& g = lateGame();
    for (auto _ : state) g.SaveGame(1);
    state.counters["file_bytes"] = static_cast<double>(plat::fileSize("saves\\1.sav"));
}
BENCHMARK(BM_GameSaveGame)->Unit(benchmark::kMillisecond)->UseRealTime();

// LoadGame without its map entry: the slot read whole and checked against the databases, then
// applied to the game already in the saved map (the NPCs the entry placed deleted, the saved
// ones added from the NPC file, the hero's numbers, bag and equipment, the stores, the missions).
// The timed loop of a load without the map entry: the slot's file read whole, checked and
// applied to the game.
void LoadWithoutTheMapEntry(benchmark::State& state, CGame& g, const char* slot) {
    for (auto _ : state) {
        auto file = plat::readFile(slot);
        SSaveData save;
        if (!file || !SSaveData::Decode(file->data(), file->size(), *g.m_pItemDB, *g.m_pSkillDB, save))
            state.SkipWithError("the save did not read back");
        g.ApplySaveData(std::move(save));
    }
}

void BM_GameLoadGameWithoutTheMapEntry(benchmark::State& state) {
    CGame& g = lateGame();
    g.SaveGame(2);
    LoadWithoutTheMapEntry(state, g, "saves\\2.sav");
}
BENCHMARK(BM_GameLoadGameWithoutTheMapEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worst save that the load's checks let pass, on the village: as many NPCs as the map
// places, every NPC a copy of one, every skill of the database at its highest level, the late
// game's bag, and the rest of the largest file a slot may hold filled with one kind of record
// (the argument: 0 girl love entries of the longest keys, in a shuffled order, the costliest
// for the reader, where the writer puts them in key order; 1 factions; 2 notes; 3 missions;
// 4 the girl love entries of 0 in key order, as the game writes them). Read, checked and
// applied as in BM_GameLoadGameWithoutTheMapEntry; the goal is 5 ms, like a real save.
//
// A key of the longest length a save keeps (29 bytes), the costliest for the reader: "girl "
// and the number, then dots.
std::string LongestKey(std::size_t i) {
    std::string key = "girl " + std::to_string(i);
    key.resize(SSaveData::kNameWidth - 1, '.');
    return key;
}

std::string worstSave(CGame& g, int fill) {
    SSaveData d = g.CollectSaveData();
    const SSaveNpc npc = d.m_npcs.front();
    d.m_npcs.assign(static_cast<std::size_t>(g.m_mapHeader.m_nPlacementCount), npc);
    d.m_skills.clear();
    for (int id = 1; id <= g.m_pSkillDB->GetMaxID(); ++id)
        d.m_skills.push_back({id, std::max(g.m_pSkillDB->Get(id).m_nMaxLevel, 1)});
    d.m_girlLove.clear();
    d.m_factions.clear();
    d.m_notes.clear();
    d.m_missions.clear();
    const std::size_t room = SSaveData::kMaxFileSize - d.Encode().size();
    constexpr std::size_t kEntry = SSaveData::kNameWidth + 4;
    switch (fill) {
    case 0:
    case 4: {
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < room / kEntry; ++i) keys.push_back(LongestKey(i));
        std::sort(keys.begin(), keys.end());
        d.m_girlLove.reserve(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) d.m_girlLove.Append(keys[i], static_cast<std::int32_t>(i));
        break;
    }
    case 1:
        d.m_factions.assign(room / SSaveData::kNameWidth, "faction");
        break;
    case 2:
        d.m_notes.assign(room / SSaveData::kLineWidth, std::string(254, 'n'));
        break;
    case 3: {
        CMission m;
        m.Set("mission", "Kill five wolves of Whisperwood", MK_KILL_ROLE, "Wolf", 5, 1, 0, 1, 0);
        d.m_missions.assign(room / SMissionRecord::kFileSize, m.ToRecord());
        break;
    }
    }
    std::string bytes = d.Encode();
    if (fill == 0) {
        // The entries begin with the first key in byte order, that of 0.
        std::string first = LongestKey(0);
        first.resize(SSaveData::kNameWidth, '\0');
        const std::size_t at = bytes.find(first);
        std::vector<std::string> entries;
        for (std::size_t i = 0; i < d.m_girlLove.size(); ++i) entries.push_back(bytes.substr(at + i * kEntry, kEntry));
        std::shuffle(entries.begin(), entries.end(), std::mt19937(1));
        for (std::size_t i = 0; i < entries.size(); ++i) bytes.replace(at + i * kEntry, kEntry, entries[i]);
    }
    return bytes;
}

void BM_GameLoadOfTheWorstSaveThatPasses(benchmark::State& state) {
    CGame& g = lateGame();
    const std::string bytes = worstSave(g, static_cast<int>(state.range(0)));
    if (bytes.size() > SSaveData::kMaxFileSize || !plat::writeFileAtomic("saves\\3.sav", bytes))
        state.SkipWithError("the worst save was not written");
    LoadWithoutTheMapEntry(state, g, "saves\\3.sav");
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_GameLoadOfTheWorstSaveThatPasses)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the store of fill 0 costs the load whatever the reader does: the girl love store of that
// file built in key order, as the reader builds it, and freed, as loading over it frees it.
void BM_GirlLoveStoreOfTheWorstSave(benchmark::State& state) {
    CGame& g = lateGame();
    const std::string bytes = worstSave(g, 4);
    SSaveData save;
    if (!SSaveData::Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), *g.m_pItemDB,
                           *g.m_pSkillDB, save))
        state.SkipWithError("the worst save did not read back");
    std::vector<std::pair<std::string, std::int32_t>> entries(save.m_girlLove.begin(), save.m_girlLove.end());
    for (auto _ : state) {
        CNameStore store;
        store.reserve(entries.size());
        for (const auto& [key, value] : entries) store.Append(key, value);
        benchmark::DoNotOptimize(store.size());
    }
    state.counters["entries"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_GirlLoveStoreOfTheWorstSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The codec alone, without the disk.
void BM_SaveEncode(benchmark::State& state) {
    const SSaveData save = fullSave();
    for (auto _ : state) benchmark::DoNotOptimize(save.Encode());
}
BENCHMARK(BM_SaveEncode)->Unit(benchmark::kMicrosecond);

void BM_SaveDecode(benchmark::State& state) {
    Demo& d = demo();
    const std::string file = fullSave().Encode();
    for (auto _ : state) {
        SSaveData save;
        SSaveData::Decode(reinterpret_cast<const unsigned char*>(file.data()), file.size(), d.items, d.skills, save);
        benchmark::DoNotOptimize(save.m_nKillCount);
    }
}
BENCHMARK(BM_SaveDecode)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
