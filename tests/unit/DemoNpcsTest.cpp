// The demo's NPC file as the build wrote it (build/demo/data/npc.npc), read as the game reads
// it: the records the story relies on, and the role files and portraits they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "NpcFile.h"
#include "PmgFormat.h"
#include "QPK_File.h"
#include "TestSupport.h"
#include "plat/gbk.h"
#include "plat/headless.h"

namespace {

// Builds a path under the demo output tree, e.g. demo("face.qpk") gives buildDir() +
// "/demo/face.qpk".
std::string demo(const std::string& name) { return testsupport::buildDir() + "/demo/" + name; }

// The animation names of a role file.
std::vector<std::string> animations(const std::string& path) {
    // Reads the whole role file into memory; a file shorter than one header yields an empty name
    // list rather than a failure.
    const std::string bytes = testsupport::readFile(path);
    std::vector<std::string> names;
    if (bytes.size() < SPmgHeader::kFileSize) return names;
    SPmgHeader h{};
    records::decode(records::kPmgHeaderFields, reinterpret_cast<const unsigned char*>(bytes.data()), h);
    for (int i = 0; i < h.m_nAnimationCount; ++i) {
        SPmgAnimation a{};
        // Animation records follow the header back to back, so record i starts at header size + i
        // × record size; i = 2 lands two records past the header.
        const std::size_t at = SPmgHeader::kFileSize + static_cast<std::size_t>(i) * SPmgAnimation::kFileSize;
        // A header count larger than the file holds stops at the last complete record instead of
        // reading past the buffer.
        if (at + SPmgAnimation::kFileSize > bytes.size()) break;
        records::decode(records::kPmgAnimationFields, reinterpret_cast<const unsigned char*>(bytes.data()) + at, a);
        names.emplace_back(a.m_szName);
    }
    return names;
}
// Linear search by exact name; the list is short, and order does not matter.
bool has(const std::vector<std::string>& v, const char* name) { return std::find(v.begin(), v.end(), name) != v.end(); }

TEST(DemoNpcs, TheRecordsGiveTheStoryItsPeopleFoesAndDrops) {
    testsupport::TempDir dir;
    // Installs the headless platform before any game file is opened.
    plat::headless::install();
    CNpcFile file;
    ASSERT_TRUE(file.Open(demo("data/npc.npc").c_str()));
    // The demo build is expected to write exactly fifteen records.
    ASSERT_EQ(file.Count(), 15);
    std::map<std::string, SNpcRecord> byName;
    CQPK_File faces;
    ASSERT_TRUE(faces.Open(demo("face.qpk").c_str()));
    // Records are read by 1-based index, up to and including Count().
    for (int k = 1; k <= file.Count(); ++k) {
        SNpcRecord r{};
        ASSERT_TRUE(file.Read(k, r));
        // Names are stored in GBK; the map is keyed by their UTF-8 form, so later lookups use
        // UTF-8 literals.
        const std::string name = plat::gbkToUtf8(r.m_szName);
        byName[name] = r;
        // Role file names are relative to the demo's data directory.
        EXPECT_TRUE(std::filesystem::is_regular_file(demo(std::string("data/") + r.m_szRoleFile))) << name;
        // The literal "NULL" marks a record with no portrait, so only other names must exist in
        // face.qpk.
        if (std::strcmp(r.m_szPortrait, "NULL") != 0) {
            EXPECT_TRUE(faces.FindEntry(r.m_szPortrait)) << name;
        }
        if (r.m_nType >= 4) {
            EXPECT_STREQ(r.m_szClickScript, "") << name;  // the talk closes into the shop
        }
    }
    // Fifteen keys from fifteen records proves no two NPCs share a name, since a repeated name
    // would overwrite its map entry.
    EXPECT_EQ(byName.size(), 15u);

    const SNpcRecord& wolf = byName.at("Wolf");
    EXPECT_EQ(wolf.m_nType, 1);
    EXPECT_EQ(wolf.m_bRoaming, 1);
    EXPECT_EQ(wolf.m_nFightStyle, 1);
    EXPECT_EQ(wolf.m_nFactionEnmity, 25);
    EXPECT_STRNE(wolf.m_szFaction, "");
    EXPECT_GT(wolf.m_nExp, 0);
    // Only the first four drop slots are compared, as a whole vector so a mismatch prints every
    // slot.
    EXPECT_EQ((std::vector<int>(wolf.m_nDrops, wolf.m_nDrops + 4)), (std::vector<int>{1, 14, 14, 0}));
    EXPECT_STREQ(wolf.m_szDeathScript, "wolfdie.gsp");
    EXPECT_STREQ(wolf.m_szFightSound, "wolf_fight.wav");
    EXPECT_TRUE(std::filesystem::is_regular_file(demo("sound/wolf_fight.wav")));

    const SNpcRecord& leader = byName.at("Harrow");
    EXPECT_EQ(leader.m_nType, 1);
    EXPECT_EQ(leader.m_nFightStyle, 0);
    EXPECT_EQ(leader.m_bVIP, 1);
    EXPECT_STRNE(leader.m_szFaction, "");
    EXPECT_EQ((std::vector<int>(leader.m_nDrops, leader.m_nDrops + 4)), (std::vector<int>{5, 5, 5, 5}));
    EXPECT_STREQ(leader.m_szClickScript, "leader.gsp");
    EXPECT_STREQ(leader.m_szDeathScript, "leaderdie.gsp");
    EXPECT_TRUE(std::filesystem::is_regular_file(demo(std::string("sound/") + leader.m_szFightSound)));

    // The magpie flees (no fight) and always drops the pendant; the rune stone has no death.
    const SNpcRecord& magpie = byName.at("Magpie");
    EXPECT_EQ((std::vector<int>(magpie.m_nDrops, magpie.m_nDrops + 4)), (std::vector<int>{7, 7, 7, 7}));
    const auto magpieAnims = animations(demo(std::string("data/") + magpie.m_szRoleFile));
    // The magpie's role file must walk and die but have no fight animation.
    EXPECT_TRUE(has(magpieAnims, "walk") && has(magpieAnims, "die") && !has(magpieAnims, "fight"));
    const SNpcRecord& stone = byName.at("Rune Stone");
    EXPECT_STREQ(stone.m_szClickScript, "shrine.gsp");
    EXPECT_FALSE(has(animations(demo(std::string("data/") + stone.m_szRoleFile)), "die"));

    // A shop for each item type but the ornaments, whose stall would sell the lost pendant.
    const std::map<std::string, int> sellers = {{"Tobin", 4}, {"Brann", 5}, {"Garrick", 6}, {"Aldous", 8}, {"Wenna", 9}};
    // Each seller's type must match the number paired with its name.
    for (const auto& [name, type] : sellers) EXPECT_EQ(byName.at(name).m_nType, type) << name;
    // Liesel must stay below 4, the lowest type the loop above checks as a shop.
    EXPECT_LT(byName.at("Liesel").m_nType, 4);

    // The talkers with the story's scripts; one villager roams.
    const std::map<std::string, std::string> scripts = {
        {"Elder Maren", "elder.gsp"}, {"Mira", "villager.gsp"}, {"Orin", "guard.gsp"}, {"Sage Ilvane", "sage.gsp"}};
    // Comparing the char array with a std::string compares contents, not pointers.
    for (const auto& [name, script] : scripts) EXPECT_EQ(byName.at(name).m_szClickScript, script) << name;
    EXPECT_EQ(byName.at("Nell").m_bRoaming, 1);
    EXPECT_TRUE(has(animations(demo("data/villager.pmg")), "walk"));
    const SNpcRecord& guard = byName.at("Orin");
    // Name, faction and title are joined as raw GBK bytes before one conversion, so the faction
    // and title come out as one run of Chinese text.
    EXPECT_EQ(plat::gbkToUtf8(std::string(guard.m_szName) + "(" + guard.m_szFaction + guard.m_szTitle + ")"),
              "Orin(北境守卫)");
}

}  // namespace
