// The demo's story scripts as the build packed them (build/demo/script.qpk), read with the
// game's own loader and parser and checked against the rest of the demo's data: every script
// that a record, a cell or the main menu names loads and pairs; every line is a command of the
// table with its arguments of the right kinds and number; variables are made before they are
// read; end stands only at the end; every name a script uses exists (NPCs, items, skills,
// maps and their cells, sounds, music, portraits, missions, stored keys) and fits the field the
// game keeps it in; and the scripts together use every command.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "DataBase.h"
#include "Game.h"
#include "Ini.h"
#include "ItemInfo.h"
#include "Map.h"
#include "Mission.h"
#include "NpcFile.h"
#include "QPK_File.h"
#include "Script.h"
#include "ScriptTable.h"
#include "SkillInfo.h"
#include "TestSupport.h"
#include "plat/gbk.h"
#include "plat/headless.h"

namespace fs = std::filesystem;

namespace {

std::string demo(const std::string& name) { return testsupport::buildDir() + "/demo/" + name; }

// One command line of a script: the command's row and its argument values as the interpreter
// reads them (string arguments without their quotes, integers evaluated).
struct Call {
    std::string script;
    int line = 0;  // stored line, from 1
    const SScriptCommand* command = nullptr;
    std::vector<std::string> s;  // by argument number from 1; s[0] unused
    std::vector<int> n;
};

std::string Where(const Call& c) { return c.script + " line " + std::to_string(c.line); }

// The whole demo as the scripts see it.
class DemoScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::headless::install();
        for (const char* pack : {"main.qpk", "script.qpk", "face.qpk"}) fs::copy_file(demo(pack), dir.file(pack));
        ASSERT_TRUE(items.Load(demo("data/items.itm").c_str(), 8, SItemInfo::kMagic));
        ASSERT_TRUE(skills.Load(demo("data/skill.skl").c_str(), 8, SSkillInfo::kMagic));
        ASSERT_TRUE(npcFile.Open(demo("data/npc.npc").c_str()));
        for (int k = 1; k <= npcFile.Count(); ++k) {
            SNpcRecord r{};
            ASSERT_TRUE(npcFile.Read(k, r));
            records.push_back(r);
        }
        CIni ini;
        ASSERT_TRUE(ini.Open("scripts.ini", "main.qpk"));
        for (int id = 1; id < 256; ++id) {
            char* name = ini.GetString("name", std::to_string(id).c_str());
            if (name && name[0]) cellScripts[id] = name;
            delete[] name;
        }
        for (const auto& entry : fs::directory_iterator(demo("map"))) {
            const std::string file = entry.path().filename().string();
            auto map = std::make_unique<CMap>();
            map->LoadLists("main.qpk");
            std::vector<SNpcPlacement> placements;
            ASSERT_TRUE(map->Load(entry.path().string().c_str(), placements)) << file;
            mapPlacements[file] = placements;
            maps[file] = std::move(map);
        }
        for (const auto& entry : fs::directory_iterator(testsupport::sourceDir() + "/content/script"))
            if (entry.path().extension() == ".gsp") ReadScript(entry.path().filename().string());
    }

    // Loads and pairs the script from the package, then reads each line as the interpreter
    // does, with the variables made by SetInt lines before it in its block or around it.
    void ReadScript(const std::string& name) {
        CScript script(name.c_str(), nullptr, "script.qpk", GameScriptCommands());
        ASSERT_TRUE(script.LoadScript(name.c_str())) << name;
        ASSERT_EQ(script.BuildIfTable(), CScript::kPairOk) << name;
        std::vector<std::set<std::string>> scopes(1);
        std::vector<Call>& calls = scripts[name];
        for (int i = 0; i < CScript::kLines && script.m_szLines[i][0]; ++i) {
            script.m_nCurLine = i;
            const std::string text(script.m_szLines[i], std::strlen(script.m_szLines[i]) - 1);
            Call c;
            c.script = name;
            c.line = i + 1;
            const std::string where = Where(c);
            ASSERT_FALSE(script.ParseLine()) << where;
            c.command = FindScriptCommand(script.m_szArgs[0], GameScriptCommands());
            ASSERT_NE(c.command, nullptr) << where << ": " << text;
            const std::string kinds = c.command->szArgs;
            // As many arguments as the row reads, and nothing behind the ")": a comma inside a
            // text would split it, and a command without arguments is written bare.
            const scripttext::Command parts = scripttext::splitCommand(text);
            if (kinds.empty()) {
                EXPECT_FALSE(parts.parenthesis) << where << ": " << text;
            } else {
                EXPECT_EQ(parts.args.size(), kinds.size()) << where << ": " << text;
                EXPECT_EQ(text.back(), ')') << where << ": " << text;
            }

            script.m_vecVars.clear();
            for (const auto& scope : scopes)
                for (const std::string& var : scope) script.m_vecVars.push_back(SScriptVar{1, var});
            c.s.resize(kinds.size() + 1);
            c.n.resize(kinds.size() + 1);
            for (std::size_t k = 1; k <= kinds.size(); ++k) {
                const int arg = static_cast<int>(k);
                if (kinds[k - 1] == 'n' || kinds[k - 1] == 'd') {
                    c.n[k] = script.GetIntArg(arg);
                    if (kinds[k - 1] == 'n') {
                        EXPECT_NE(c.n[k], -1) << where << ": argument " << k << " of " << text;
                    }
                    continue;
                }
                char value[CScript::kArgBytes];
                script.GetStringArg(arg, value);
                c.s[k] = value;
                EXPECT_NE(c.s[k], CScript::kStringError) << where << ": argument " << k << " of " << text;
                if (kinds[k - 1] == 'v' || kinds[k - 1] == 'w') {
                    EXPECT_NE(script.FindVar(c.s[k]), nullptr) << where << ": " << c.s[k] << " is made after its use";
                }
            }

            const std::string command = c.command->szName;
            if (command == "SetInt") scopes.back().insert(c.s[1]);
            if (command == "if") scopes.emplace_back();
            if (command == "else") scopes.back().clear();
            if (command == "endif") scopes.pop_back();
            if (command == "end") {
                EXPECT_EQ(scopes.size(), 1u) << where << ": end inside a block ends the pairing there";
                EXPECT_EQ(script.m_szLines[i + 1][0], 0) << where << ": lines behind end";
            }
            calls.push_back(std::move(c));
        }
    }

    // Every call of that command, across the scripts.
    std::vector<const Call*> CallsOf(const char* command) const {
        std::vector<const Call*> out;
        for (const auto& [name, calls] : scripts)
            for (const Call& c : calls)
                if (std::strcmp(c.command->szName, command) == 0) out.push_back(&c);
        return out;
    }
    std::set<std::string> ArgsOf(const char* command, int arg) const {
        std::set<std::string> out;
        for (const Call* c : CallsOf(command)) out.insert(c->s[static_cast<std::size_t>(arg)]);
        return out;
    }
    const SNpcRecord* Npc(const std::string& name) const {
        for (const SNpcRecord& r : records)
            if (name == r.m_szName) return &r;
        return nullptr;
    }
    int ItemId(const std::string& name) const {
        for (int id = 1; id <= items.GetMaxID(); ++id)
            if (name == items.Get(id).m_szName) return id;
        return 0;
    }
    // The maps on which the script runs: those that place an NPC naming it, or hold a cell
    // of it.
    std::set<std::string> MapsOf(const std::string& script) const {
        std::set<std::string> out;
        for (const auto& [file, placements] : mapPlacements)
            for (const SNpcPlacement& p : placements) {
                const SNpcRecord& r = records.at(static_cast<std::size_t>(p.m_nRecord - 1));
                if (script == r.m_szClickScript || script == r.m_szDeathScript) out.insert(file);
            }
        for (const auto& [file, map] : maps)
            for (const SMapCell& cell : map->Cells())
                if (cell.m_byScript && cellScripts.count(cell.m_byScript) && cellScripts.at(cell.m_byScript) == script)
                    out.insert(file);
        return out;
    }
    // A cell where a role may be put: on the grid, walkable, and no portal or script cell.
    void ExpectStandable(const std::string& file, int x, int y, const std::string& where) const {
        const CMap& map = *maps.at(file);
        const int n = map.GetHeader().m_nSize;
        ASSERT_TRUE(x >= 0 && y >= 0 && x < n && y < n) << where << ": (" << x << ", " << y << ") on " << file;
        const SMapCell& cell = map.Cells()[static_cast<std::size_t>(n * x + y)];
        EXPECT_NE(cell.m_nWalk, 0) << where << ": (" << x << ", " << y << ") on " << file;
        EXPECT_EQ(cell.m_byScript, 0) << where << ": (" << x << ", " << y << ") on " << file;
        EXPECT_EQ(cell.m_byLink, 0) << where << ": (" << x << ", " << y << ") on " << file;
    }

    testsupport::TempDir dir;
    TCDataBase<SItemInfo> items;
    TCDataBase<SSkillInfo> skills;
    CNpcFile npcFile;
    std::vector<SNpcRecord> records;
    std::map<int, std::string> cellScripts;
    std::map<std::string, std::unique_ptr<CMap>> maps;
    std::map<std::string, std::vector<SNpcPlacement>> mapPlacements;
    std::map<std::string, std::vector<Call>> scripts;
};

TEST_F(DemoScriptsTest, EveryNamedScriptIsPackedAndEveryPackedScriptIsNamed) {
    std::set<std::string> named = {"main.gsp"};
    for (const SNpcRecord& r : records) {
        // The game keeps a click script in 16 bytes and a death script in 14.
        EXPECT_LE(std::strlen(r.m_szClickScript), 16u) << r.m_szName;
        EXPECT_LE(std::strlen(r.m_szDeathScript), 14u) << r.m_szName;
        EXPECT_LE(std::strlen(r.m_szFaction), 13u) << r.m_szName;
        if (r.m_szClickScript[0]) named.insert(r.m_szClickScript);
        if (r.m_szDeathScript[0]) named.insert(r.m_szDeathScript);
    }
    for (const auto& [id, name] : cellScripts) {
        named.insert(name);
        EXPECT_FALSE(MapsOf(name).empty()) << name << " has no cell";
    }
    std::set<std::string> packed;
    for (const auto& [name, calls] : scripts) packed.insert(name);
    EXPECT_EQ(packed, named);
}

TEST_F(DemoScriptsTest, EachScriptUsesTheBlocksAndEndsWithEnd) {
    for (const auto& [name, calls] : scripts) {
        std::set<std::string> used;
        for (const Call& c : calls) used.insert(c.command->szName);
        for (const char* command : {"SetInt", "if", "else", "endif", "end"})
            EXPECT_TRUE(used.count(command)) << name << " lacks " << command;
        ASSERT_FALSE(calls.empty());
        EXPECT_STREQ(calls.back().command->szName, "end") << name;
    }
    // The start script enters its map before any command that needs the player.
    ASSERT_TRUE(scripts.count("main.gsp"));
    EXPECT_STREQ(scripts["main.gsp"].front().command->szName, "LoadInitialMap");
    // A cell script that changes the map does it first, so that the hero leaves the cell.
    for (const auto& [id, name] : cellScripts) {
        bool changes = false;
        for (const Call& c : scripts[name]) changes |= std::strcmp(c.command->szName, "ChangeMap") == 0;
        if (changes) {
            EXPECT_STREQ(scripts[name].front().command->szName, "ChangeMap") << name;
        }
    }
}

TEST_F(DemoScriptsTest, TheScriptsTogetherUseEveryCommand) {
    std::set<std::string> used, all;
    for (const auto& [name, calls] : scripts)
        for (const Call& c : calls) used.insert(c.command->szName);
    for (std::span<const SScriptCommand> rows : {LanguageCommands(), GameScriptCommands()})
        for (const SScriptCommand& command : rows) all.insert(command.szName);
    EXPECT_EQ(used, all);
}

TEST_F(DemoScriptsTest, EveryNameUsedExists) {
    CQPK_File faces;
    ASSERT_TRUE(faces.Open("face.qpk"));
    std::set<std::string> mapNames;
    for (const auto& [file, map] : maps) mapNames.insert(map->GetHeader().m_szName);

    for (const char* command : {"ShowNPCTalk", "AddNPC", "DelNPC", "SetNPCAttack"})
        for (const Call* c : CallsOf(command)) EXPECT_NE(Npc(c->s[1]), nullptr) << Where(*c) << ": " << c->s[1];
    for (const char* command : {"AddPlayerItem", "RemovePlayerItem"})
        for (const Call* c : CallsOf(command)) EXPECT_NE(ItemId(c->s[1]), 0) << Where(*c) << ": " << c->s[1];
    for (const char* command : {"AddSkill", "RemoveSkill"})
        for (const Call* c : CallsOf(command)) {
            bool known = false;
            for (int id = 1; id <= skills.GetMaxID(); ++id) known |= c->s[1] == skills.Get(id).m_szName;
            EXPECT_TRUE(known) << Where(*c) << ": " << c->s[1];
        }
    for (const Call* c : CallsOf("AddMission")) {
        if (c->n[3] == MK_GET_ITEMS) {
            EXPECT_NE(ItemId(c->s[4]), 0) << Where(*c) << ": " << c->s[4];
        }
        if (c->n[3] == MK_KILL_ROLE) {
            EXPECT_NE(Npc(c->s[4]), nullptr) << Where(*c) << ": " << c->s[4];
        }
        if (c->n[3] == MK_KILL_ANY) {
            EXPECT_EQ(c->s[4], "") << Where(*c);
        }
    }
    for (const char* command : {"Say", "Ask"})
        for (const Call* c : CallsOf(command))
            EXPECT_TRUE(c->s[3] == "NULL" || faces.FindEntry(c->s[3].c_str())) << Where(*c) << ": " << c->s[3];
    for (const Call* c : CallsOf("PlaySound")) EXPECT_TRUE(fs::is_regular_file(demo("sound/" + c->s[1]))) << Where(*c);
    for (const Call* c : CallsOf("PlayMusic")) EXPECT_TRUE(fs::is_regular_file(demo("music/" + c->s[1]))) << Where(*c);
    for (const Call* c : CallsOf("CmpMapName")) EXPECT_TRUE(mapNames.count(c->s[1])) << Where(*c) << ": " << c->s[1];

    // What is read back was stored somewhere first: missions, stored values, love, factions.
    const std::set<std::string> missions = ArgsOf("AddMission", 1);
    for (const char* command : {"CheckMission", "GetMissionObjCount"})
        for (const Call* c : CallsOf(command)) EXPECT_TRUE(missions.count(c->s[1])) << Where(*c) << ": " << c->s[1];
    std::set<std::string> keys = ArgsOf("SetVIPInfo", 1);
    for (const SNpcRecord& r : records)
        if (r.m_bVIP) keys.insert(r.m_szName);  // the world update stores a VIP's death under its name
    for (const Call* c : CallsOf("GetVIPInfo")) EXPECT_TRUE(keys.count(c->s[1])) << Where(*c) << ": " << c->s[1];
    std::set<std::string> loved = ArgsOf("AddGirlLove", 1);
    for (const std::string& name : ArgsOf("SubGirlLove", 1)) loved.insert(name);
    for (const Call* c : CallsOf("GetGirlLove")) EXPECT_TRUE(loved.count(c->s[1])) << Where(*c) << ": " << c->s[1];
    const std::set<std::string> joined = ArgsOf("AddFaction", 1);
    for (const Call* c : CallsOf("RemoveFaction")) EXPECT_TRUE(joined.count(c->s[1])) << Where(*c) << ": " << c->s[1];
    std::set<std::string> factions;
    for (const SNpcRecord& r : records)
        if (r.m_szFaction[0]) factions.insert(r.m_szFaction);
    for (const char* command : {"AddFactionEnmity", "SubFactionEnmity"})
        for (const Call* c : CallsOf(command)) EXPECT_TRUE(factions.count(c->s[1])) << Where(*c) << ": " << c->s[1];
}

TEST_F(DemoScriptsTest, NamesFitTheFieldsTheGameKeepsThemIn) {
    const struct {
        const char* command;
        int arg;
        std::size_t limit;  // bytes, GBK
    } limits[] = {
        {"AddFaction", 1, 13},       {"RemoveFaction", 1, 13},   {"AddFactionEnmity", 1, 13},
        {"SubFactionEnmity", 1, 13}, {"SetVIPInfo", 1, 29},      {"GetVIPInfo", 1, 29},
        {"AddGirlLove", 1, 29},      {"SubGirlLove", 1, 29},     {"GetGirlLove", 1, 29},
        {"AddMission", 1, 99},       {"AddMission", 2, 99},      {"AddMission", 4, 51},
        {"PlaySound", 1, 45},        {"PlayMusic", 1, 45},
    };
    for (const auto& l : limits)
        for (const Call* c : CallsOf(l.command))
            EXPECT_LE(c->s[static_cast<std::size_t>(l.arg)].size(), l.limit) << Where(*c) << ": " << l.command;
}

TEST_F(DemoScriptsTest, MapChangesAndAddedNpcsLandOnFreeCells) {
    for (const char* command : {"ChangeMap", "LoadInitialMap"})
        for (const Call* c : CallsOf(command)) {
            ASSERT_TRUE(maps.count(c->s[1])) << Where(*c) << ": " << c->s[1];
            ExpectStandable(c->s[1], c->n[2], c->n[3], Where(*c));
            EXPECT_TRUE(c->n[4] >= 1 && c->n[4] <= 8) << Where(*c);
        }
    for (const auto& [name, calls] : scripts) {
        // An NPC is added to the map the script has changed to, else to every map it runs on.
        std::set<std::string> on = MapsOf(name);
        for (const Call& c : calls) {
            const std::string command = c.command->szName;
            if (command == "ChangeMap" || command == "LoadInitialMap") on = {c.s[1]};
            if (command != "AddNPC") continue;
            EXPECT_FALSE(on.empty()) << Where(c);
            for (const std::string& file : on) ExpectStandable(file, c.n[2], c.n[3], Where(c));
        }
    }
}

// An NPC that a script adds and sets on the hero can come to him: its cell is joined to the
// map's start cell by walkable cells that share an edge, none of them under an NPC that stands
// for good (one that never roams blocks the way, as Harrow blocks Whisperwood's bridge).
TEST_F(DemoScriptsTest, AnAddedNpcSetOnTheHeroCanReachHim) {
    const auto reachable = [this](const std::string& file) {
        const CMap& map = *maps.at(file);
        const int n = map.GetHeader().m_nSize;
        std::vector<char> open(static_cast<std::size_t>(n * n));
        for (int k = 0; k < n * n; ++k)
            open[static_cast<std::size_t>(k)] = map.Cells()[static_cast<std::size_t>(k)].m_nWalk != 0;
        for (const SNpcPlacement& p : mapPlacements.at(file))
            if (!records.at(static_cast<std::size_t>(p.m_nRecord - 1)).m_bRoaming)
                open[static_cast<std::size_t>(p.m_nX * n + p.m_nY)] = 0;
        std::vector<char> seen(open.size());
        std::vector<int> queue{map.GetHeader().m_nStartX * n + map.GetHeader().m_nStartY};
        seen[static_cast<std::size_t>(queue[0])] = 1;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const int x = queue[i] / n, y = queue[i] % n;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int qx = x + dx, qy = y + dy;
                if (qx < 0 || qy < 0 || qx >= n || qy >= n) continue;
                const std::size_t q = static_cast<std::size_t>(qx * n + qy);
                if (seen[q] || !open[q]) continue;
                seen[q] = 1;
                queue.push_back(qx * n + qy);
            }
        }
        return seen;
    };
    int checked = 0;
    for (const auto& [name, calls] : scripts) {
        std::set<std::string> attackers;
        for (const Call& c : calls)
            if (std::strcmp(c.command->szName, "SetNPCAttack") == 0) attackers.insert(c.s[1]);
        std::set<std::string> on = MapsOf(name);
        for (const Call& c : calls) {
            const std::string command = c.command->szName;
            if (command == "ChangeMap" || command == "LoadInitialMap") on = {c.s[1]};
            if (command != "AddNPC" || !attackers.count(c.s[1])) continue;
            for (const std::string& file : on) {
                const int n = maps.at(file)->GetHeader().m_nSize;
                EXPECT_TRUE(reachable(file)[static_cast<std::size_t>(c.n[2] * n + c.n[3])])
                    << Where(c) << ": " << c.s[1] << " at (" << c.n[2] << ", " << c.n[3]
                    << ") cannot reach the hero on " << file;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0) << "the demo sets an added NPC on the hero";
}

}  // namespace
