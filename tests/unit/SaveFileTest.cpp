// The save file codec on the demo databases: every section written and read back, the exact
// bytes of a small save, texts that do not fit, truncated and corrupt files refused before
// anything changes, slot captions and the time stamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DataBase.h"
#include "ItemInfo.h"
#include "Mission.h"
#include "SaveFile.h"
#include "SkillInfo.h"
#include "TestSupport.h"
#include "plat/bytes.h"
#include "plat/headless.h"

namespace {

// Demo items by id (content/data/items.tsv); the fixture checks their types.
enum : int {
    RED_POTION = 1,
    BLUE_POTION = 2,
    SHORT_SWORD = 4,
    STEEL_BLADE = 5,
    LEATHER_ARMOUR = 6,
    JADE_PENDANT = 7,
    COPPER_RING = 8,
    FLAME_BOOK = 9,
    POUCH = 11,
    SATCHEL = 12,
    TRAVEL_CHEST = 13,
    WOLF_PELT = 14,
};

// Returns the four little-endian bytes of v as a string, the form every count, id and value takes
// in the save bytes these tests build by hand.
std::string le32(std::int32_t v) {
    std::string s;
    plat::le::append32(s, static_cast<std::uint32_t>(v));
    return s;
}

// A text in a field of the given width, zeros after it.
std::string field(const std::string& text, std::size_t width) {
    // A text longer than width is cut to width bytes with no NUL after it; the corrupt-file cases
    // build such fields on purpose.
    std::string s = text;
    s.resize(width, '\0');
    return s;
}

// Builds the 92-byte map header: a 4-byte magic at 0, the file name at 4 (20 bytes), the display
// name at 24 (32 bytes), the value 50 at 56 and a sound name at 76, with zeros elsewhere.
std::array<unsigned char, 92> mapHeader(const std::string& file, const std::string& display) {
    std::array<unsigned char, 92> h{};
    // Written little-endian, these are the same four bytes the golden test spells out as text at
    // offset 0.
    plat::le::put32(h.data(), 0x6D617032);
    // A name of 20 or more bytes fills its field with no NUL, which the decoder refuses; the names
    // used here are shorter.
    std::memcpy(h.data() + 4, file.data(), std::min<std::size_t>(file.size(), 20));
    std::memcpy(h.data() + 24, display.data(), std::min<std::size_t>(display.size(), 32));
    plat::le::put32(h.data() + 56, 50);
    std::memcpy(h.data() + 76, "field.wav", 9);
    return h;
}

// Builds a mission record through CMission, so the record carries what Set and ToRecord make of
// the arguments rather than fields filled in by hand.
SMissionRecord missionRecord(const char* name, const char* text, int kind, const char* target, int need, int have,
                             int done) {
    CMission m;
    // The sixth argument is always 1, and the seventh is 1 only for kill missions.
    m.Set(name, text, kind, target, need, 1, kind == MK_KILL_ROLE ? 1 : 0, have, done);
    return m.ToRecord();
}

class SaveFile : public ::testing::Test {
protected:
    // Loads the demo item and skill databases that Decode checks ids, stack limits and bag sizes
    // against, then checks that the ids named above still have the types the tests rely on.
    void SetUp() override {
        plat::headless::install();
        const std::string data = testsupport::buildDir() + "/demo/data/";
        ASSERT_TRUE(items.Load((data + "items.itm").c_str(), 8, SItemInfo::kMagic));
        ASSERT_TRUE(skills.Load((data + "skill.skl").c_str(), 8, SSkillInfo::kMagic));
        const std::pair<int, int> types[] = {{RED_POTION, IT_CONSUMABLE}, {SHORT_SWORD, IT_WEAPON},
                                             {LEATHER_ARMOUR, IT_ARMOUR},  {JADE_PENDANT, IT_ORNAMENT},
                                             {STEEL_BLADE, IT_WEAPON},     {FLAME_BOOK, IT_SKILL_BOOK},
                                             {POUCH, IT_BAG_9},            {SATCHEL, IT_BAG_16},
                                             {TRAVEL_CHEST, IT_BAG_25},    {WOLF_PELT, IT_ORNAMENT}};
        // A demo data change that moves an id fails here with the id named, instead of as a
        // puzzling decode error further on.
        for (auto [id, type] : types) ASSERT_EQ(items.Get(id).m_nType, type) << "demo item " << id;
        // fullSave refers to skills 1 to 3, and the corrupt-file cases treat 4 and 9 as past the
        // database.
        ASSERT_GE(skills.GetMaxID(), 3);
    }

    // Every section filled: stacks of 3 and 2 of one potion in slots 0 and 2, a pouch whose
    // sub-bag has gaps, a satchel without a sub-bag, a chest, equipment, the three stores, an
    // empty faction name, honour lines, notes in English and GBK, missions, kills and rain.
    static SSaveData fullSave() {
        // Several values here are chosen so that a decoder check is met exactly without being
        // exceeded: potion stacks up to 5, a single ring, sub-bag sizes that match their bag
        // items, skill levels from 1 to 5.
        SSaveData d;
        // An hour of 25 is a valid stamp, because TimeStamp adds eight hours without carrying into
        // the day.
        d.m_strTime = "2011/3/31-25:30:0";
        d.m_mapHeader = mapHeader("wood.map", "Whisperwood");
        // The small negative x decodes, whereas positions beyond 1 << 24 in either direction are
        // refused in the corrupt-file test.
        d.m_npcs = {{"Wolf", 1900, 700}, {"Wolf", 2100, 760}, {"Bandit Leader", 2900, 1200}, {"Magpie", -3, 0}};
        // The fields follow the golden test's order, from defence to y, so direction is 3, the
        // current skill is 2 (known at level 3 below), x is 2000 and y is 900.
        d.m_player = {8, 3, 75, 4, 1234, -20, 310, 150, 66, 2, 3, 31, 700, 180, 104, 2000, 900};
        d.m_skills = {{1, 2}, {2, 3}, {3, 1}};
        // The decoder accepts only exactly 9 bag slots, so the bag is sized first and then filled
        // slot by slot.
        d.m_bag.assign(9, SSaveBagSlot{});
        d.m_bag[0] = {RED_POTION, 3, {}};
        // A pouch is IT_BAG_9, so its sub-bag must hold exactly 9 entries; the zeros are empty
        // places in it.
        d.m_bag[1] = {POUCH, 1, {STEEL_BLADE, 0, JADE_PENDANT, 0, 0, 0, 0, 0, 0}};
        d.m_bag[2] = {RED_POTION, 2, {}};
        // An empty sub-bag is written as the count -1 (see the golden bytes) and reads back empty.
        d.m_bag[3] = {SATCHEL, 1, {}};
        // A chest is IT_BAG_25: 25 entries, of which only the first and the last are filled.
        d.m_bag[4] = {TRAVEL_CHEST, 1, std::vector<std::int32_t>(25, 0)};
        d.m_bag[4].m_subBag[0] = BLUE_POTION;
        d.m_bag[4].m_subBag[24] = FLAME_BOOK;
        d.m_bag[5] = {COPPER_RING, 1, {}};
        d.m_bag[6] = {BLUE_POTION, 5, {}};
        // The equipment must have exactly 4 slots; 0 marks an empty one.
        d.m_equipment = {SHORT_SWORD, LEATHER_ARMOUR, JADE_PENDANT, 0};
        d.m_girlLove = {{"Mira", 3}, {"\xC1\xE1\xC0\xBC", 12}};
        d.m_enmity = {{"Bandits", 60}, {"Wolves", -5}};
        d.m_vipInfo = {{"elder", 1}};
        d.m_factions = {"", "Kestrune"};
        d.m_honours = {"<3Wolf Slayer/>", "Friend of the elder"};
        d.m_notes = {"The well heals once.", "\xC9\xF1\xCA\xAF\xB5\xC6\xC1\xC1"};
        d.m_missions = {missionRecord("wolves", "Wolves of Whisperwood", MK_KILL_ROLE, "Wolf", 5, 2, 0),
                        missionRecord("pendant", "The lost pendant", MK_GET_ITEMS, "Jade Pendant", 1, 1, 1)};
        d.m_nKillCount = 7;
        d.m_nRain = 1;
        return d;
    }

    // Passes the fixture's databases so each test only supplies bytes; when error is null, no
    // reason is asked for.
    bool decode(const std::string& bytes, SSaveData& out, std::string* error = nullptr) const {
        return SSaveData::Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), items, skills,
                                 out, error);
    }

    // Declared before the databases, so it is constructed before them and destroyed after them.
    testsupport::TempDir dir;  // the databases' log lines go here
    TCDataBase<SItemInfo> items;
    TCDataBase<SSkillInfo> skills;
};

TEST_F(SaveFile, EverySectionReadsBackAndEncodingIsStable) {
    // A sparse save checks that every count of zero round-trips and that the encoder writes
    // nothing for absent sections.
    SSaveData sparse;  // no NPC, skill, store, line or mission: a fresh bag of 9 empty slots
    sparse.m_strTime = "2011/1/1-8:0:0";
    sparse.m_mapHeader = mapHeader("main.map", "Kestrune");
    sparse.m_bag.assign(9, SSaveBagSlot{});
    sparse.m_equipment.assign(4, 0);
    for (const SSaveData& d : {fullSave(), sparse}) {
        std::vector<std::string> notes;
        // An empty notes list means that no text had to be cut or left out, so the bytes carry the
        // data exactly.
        std::string bytes = d.Encode(&notes);
        EXPECT_TRUE(notes.empty());
        SSaveData back;
        std::string error;
        ASSERT_TRUE(decode(bytes, back, &error)) << error;
        // Re-encoding the decoded save and getting the same bytes shows that decoding loses
        // nothing the encoder writes.
        EXPECT_TRUE(back == d);
        EXPECT_EQ(back.Encode(), bytes);
        EXPECT_EQ(back.m_bag[1].m_subBag, d.m_bag[1].m_subBag);  // (5, 0, 7, 0, ...) as saved
        EXPECT_TRUE(back.m_bag[3].m_subBag.empty());
    }
    // Without NPCs the end record follows the header at offset 126.
    std::string bytes = sparse.Encode();
    // 126 is the 4-byte magic, the 30-byte stamp and the 92-byte header; the end record is only
    // the 30-byte name field.
    EXPECT_EQ(bytes.substr(126, 30), field("npc over", 30));
    // Each field of the full save holds its own value: a change anywhere shows after decoding.
    SSaveData changed = fullSave();
    // One field near the front and one in the last section are changed, so a decoder that dropped
    // or mixed up either field would make back equal to fullSave again.
    changed.m_player.m_nY += 1;
    changed.m_missions[1].m_nHave = 0;
    SSaveData back;
    ASSERT_TRUE(decode(changed.Encode(), back));
    EXPECT_FALSE(back == fullSave());
    EXPECT_EQ(back.m_player.m_nY, 901);
    EXPECT_EQ(back.m_missions[1].m_nHave, 0);
}

TEST_F(SaveFile, GoldenBytesOfASmallSave) {
    SSaveData d;
    // The fourth field is the day and the fifth the hour; the third does not appear in the stamp,
    // and 17 + 8 gives hour 25.
    d.m_strTime = SSaveData::TimeStamp({2011, 3, 4, 31, 17, 30, 0, 0});
    d.m_mapHeader = mapHeader("main.map", "Kestrune");
    d.m_npcs = {{"Elder", 1700, 800}};
    d.m_player = {2, 5, 70, 1, 150, 0, 40, 100, 50, 1, 1, 10, 100, 100, 50, 1600, 820};
    d.m_skills = {{1, 1}};
    d.m_bag.assign(9, SSaveBagSlot{});
    d.m_bag[0] = {RED_POTION, 2, {}};
    d.m_equipment = {SHORT_SWORD, 0, 0, 0};
    d.m_nKillCount = 3;

    // The file opens with the magic and the stamp in a 30-byte field.
    std::string expected = "zsvd" + field("2011/3/31-25:30:0", 30);
    // The same header that mapHeader builds, written out byte by byte so that the test does not
    // depend on that helper.
    std::string header(92, '\0');
    header.replace(0, 4, "2pam");
    header.replace(4, 8, "main.map");
    header.replace(24, 8, "Kestrune");
    header.replace(56, 4, le32(50));
    header.replace(76, 9, "field.wav");
    expected += header;
    // An NPC record is a 30-byte name followed by x and y (38 bytes); the end record is the name
    // field alone.
    expected += field("Elder", 30) + le32(1700) + le32(800) + field("npc over", 30);
    // defence, direction, hit rate, level, money, moral, exp, HP, MP, skill, skill level,
    // attack, next exp, HP limit, MP limit, x, y
    for (int v : {2, 5, 70, 1, 150, 0, 40, 100, 50, 1, 1, 10, 100, 100, 50, 1600, 820}) expected += le32(v);
    // The skill count followed by one (id, level) pair.
    expected += le32(1) + le32(1) + le32(1);                 // one skill: (1, 1)
    expected += le32(9) + le32(RED_POTION) + le32(2);         // the bag: a stack of two potions,
    // An empty bag slot is written as item 0 with count 1, not count 0.
    for (int i = 1; i < 9; ++i) expected += le32(0) + le32(1);  // then empty slots (0, 1)
    // Nine sub-bag counts follow the nine slots, with -1 wherever a slot has no sub-bag.
    for (int i = 0; i < 9; ++i) expected += le32(-1);           // no sub-bags
    expected += le32(4) + le32(SHORT_SWORD) + le32(0) + le32(0) + le32(0);
    // Six zero counts: girl love, enmity and VIP info, then factions, honour lines and notes.
    for (int i = 0; i < 6; ++i) expected += le32(0);  // three stores, factions, honour lines, notes
    expected += le32(0) + le32(3) + le32(0);          // no missions, 3 kills, no rain
    // 126 + 38 + 30 + 68 + 12 + 4 + 72 + 36 + 20 + 24 + 12 = 442: header, NPC, end record, player,
    // skills, bag count, slots, sub-bag counts, equipment, six counts and the last three values.
    ASSERT_EQ(expected.size(), 126u + 38 + 30 + 68 + 12 + 4 + 72 + 36 + 20 + 24 + 12);

    EXPECT_EQ(d.Encode(), expected);
    SSaveData back;
    ASSERT_TRUE(decode(expected, back));
    EXPECT_TRUE(back == d);
}

TEST_F(SaveFile, TheStampHourIsUtcPlusEightWithoutCarry) {
    // Each case pairs a UTC time with the stamp it must give.
    struct Case {
        plat::SystemTime utc;
        const char* stamp;
    };
    // The second case reaches hour 31 on the last day of the year, with no carry, and drops its
    // milliseconds; the third shows that numbers are not padded with zeros.
    const Case cases[] = {
        {{2011, 3, 4, 31, 17, 30, 0, 0}, "2011/3/31-25:30:0"},
        {{2011, 12, 6, 31, 23, 59, 59, 999}, "2011/12/31-31:59:59"},
        {{2024, 1, 1, 1, 0, 5, 9, 0}, "2024/1/1-8:5:9"},
    };
    for (const Case& c : cases) EXPECT_EQ(SSaveData::TimeStamp(c.utc), c.stamp);
}

TEST_F(SaveFile, LongTextsAreCutOnACharacterBoundaryAndTheEndRecordNameIsLeftOut) {
    SSaveData d = fullSave();
    // The key field holds at most 29 bytes before its NUL, and 29 would split a character, so the
    // key is cut to 28.
    std::string chinese;  // 16 GBK characters, 32 bytes: 14 of them fit a 30-byte field
    for (int i = 0; i < 16; ++i) chinese += "\xC0\xC7";
    d.m_girlLove[chinese] = 9;
    // 29 bytes plus the NUL fill the 30-byte field exactly, so this name is kept whole and causes
    // no note.
    d.m_factions.push_back(std::string(29, 'f'));  // fits exactly
    d.m_factions.push_back(std::string(30, 'g'));
    // Notes have a 255-byte field, so 300 bytes are cut to 254, leaving room for the NUL.
    d.m_notes.push_back(std::string(300, 'n'));
    // An NPC with the end record's name would stop the reader early, so the encoder leaves that
    // NPC out.
    d.m_npcs.insert(d.m_npcs.begin() + 1, SSaveNpc{"npc over", 10, 10});

    std::vector<std::string> notes;
    std::string bytes = d.Encode(&notes);
    // One note for each cut or omission, in section order: NPCs, girl love, factions, notes.
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_NE(notes[0].find("NPC named \"npc over\""), std::string::npos) << notes[0];
    EXPECT_NE(notes[1].find("girl love key"), std::string::npos) << notes[1];
    EXPECT_NE(notes[2].find("faction name \"" + std::string(30, 'g') + "\" cut to 29 bytes"), std::string::npos);
    EXPECT_NE(notes[3].find("note"), std::string::npos);

    SSaveData back;
    std::string error;
    ASSERT_TRUE(decode(bytes, back, &error)) << error;
    // Four NPCs were saved after one of the five was left out.
    ASSERT_EQ(back.m_npcs.size(), 4u);  // the NPCs after the left-out one are kept
    EXPECT_EQ(back.m_npcs[1].m_strName, "Wolf");
    EXPECT_EQ(back.m_npcs[3].m_strName, "Magpie");
    EXPECT_EQ(back.m_girlLove.count(chinese.substr(0, 28)), 1u);
    EXPECT_EQ(back.m_factions[2], std::string(29, 'f'));
    // The faction list is the empty name, "Kestrune", then the two added names, so indexes 2 and
    // 3.
    EXPECT_EQ(back.m_factions[3], std::string(29, 'g'));
    EXPECT_EQ(back.m_notes.back(), std::string(254, 'n'));
    // What was read back fits as it is.
    notes.clear();
    // Texts that are already cut fit their fields, so a second encode changes nothing and produces
    // no notes.
    EXPECT_EQ(back.Encode(&notes), bytes);
    EXPECT_TRUE(notes.empty());
}

TEST_F(SaveFile, EveryTruncationIsRefusedAndLeavesTheTargetAlone) {
    const std::string bytes = fullSave().Encode();
    // The sentinel differs from anything a decode would produce, so any write to out before the
    // refusal shows up in the comparison.
    SSaveData sentinel;
    sentinel.m_strTime = "untouched";
    // Every proper prefix of a valid save, from 0 bytes up to one byte short, must fail with a
    // reason.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SSaveData out = sentinel;
        std::string error;
        ASSERT_FALSE(SSaveData::Decode(reinterpret_cast<const unsigned char*>(bytes.data()), n, items, skills, out,
                                       &error))
            << n;
        ASSERT_TRUE(out == sentinel) << n;
        ASSERT_FALSE(error.empty()) << n;
    }
    SSaveData out = sentinel;
    // A null buffer is refused even when its length is nonzero.
    EXPECT_FALSE(SSaveData::Decode(nullptr, 10, items, skills, out));
    EXPECT_TRUE(out == sentinel);
}

TEST_F(SaveFile, CorruptFilesAreRefusedWithTheirReason) {
    // Offsets into the full save's bytes, found by the texts they hold.
    auto at = [](const std::string& bytes, const std::string& text) {
        std::size_t p = bytes.find(text);
        EXPECT_NE(p, std::string::npos) << text;
        return p;
    };
    using Edit = std::function<void(SSaveData&, std::string&)>;
    // Changes the data and then re-encodes it, so the encoder itself writes the bad value; the
    // decoder must catch what the encoder lets through.
    auto data = [](std::function<void(SSaveData&)> change) {
        return Edit([change](SSaveData& d, std::string& bytes) {
            change(d);
            bytes = d.Encode();
        });
    };
    // Overwrites the 20-byte file-name field at header offset 4 with zeros and then the given
    // name; an empty name leaves it all zeros.
    auto header = [](const char* file) {
        return [file](SSaveData& d) {
            std::fill(d.m_mapHeader.begin() + 4, d.m_mapHeader.begin() + 24, 0);
            std::memcpy(d.m_mapHeader.data() + 4, file, std::strlen(file));
        };
    };
    // One past the largest id is the smallest id the database does not hold.
    const int maxItem = items.GetMaxID();
    struct Case {
        const char* what;
        Edit edit;
        std::string reason;
    };
    // Each case edits either the data or the bytes and names a part of the reason the decoder must
    // give; the offset 34 + 4 is the header's file-name field after the magic and the stamp.
    const Case cases[] = {
        {"another magic", [](SSaveData&, std::string& b) { b[3] = 'x'; }, "does not begin with \"zsvd\""},
        {"a time stamp without its end", [](SSaveData&, std::string& b) { b.replace(4, 30, std::string(30, '9')); },
         "the time stamp has no end"},
        {"map \"..\\x\"", data(header("..\\x")), "\"..\\x\" is not a plain file name"},
        {"map in a folder", data(header("sub\\a.map")), "not a plain file name"},
        {"map from the root", data(header("/etc/passwd")), "not a plain file name"},
        {"no map name", data(header("")), "not a plain file name"},
        {"a map name without its end",
         [](SSaveData&, std::string& b) { b.replace(34 + 4, 20, std::string(20, 'm')); }, "has no end within its 20"},
        {"no end record",
         [at](SSaveData&, std::string& b) {
             // NPC records up to the last byte: the end record never comes.
             std::size_t end = at(b, "npc over");
             // A whole NPC record with valid values, repeated until the file runs out in place of
             // the end record.
             std::string npc = field("Wolf", 30) + le32(1) + le32(2);
             // Cuts off the end record and everything after it, so the reader meets only NPC
             // records.
             b.resize(end);
             while (b.size() < 2000) b += npc;
         },
         "before their end record"},
        {"an NPC name without its end",
         [at](SSaveData&, std::string& b) { b.replace(at(b, "Magpie"), 30, std::string(30, 'p')); },
         "NPC record 3: the name has no end"},
        {"an NPC far off", data([](SSaveData& d) { d.m_npcs[2].m_nY = -(1 << 24) - 1; }), "NPC record 2: position"},
        {"the player far off", data([](SSaveData& d) { d.m_player.m_nX = (1 << 24) + 1; }), "the player: position"},
        {"direction 9", data([](SSaveData& d) { d.m_player.m_nDirection = 9; }), "direction 9 is outside 1 to 8"},
        {"direction 0", data([](SSaveData& d) { d.m_player.m_nDirection = 0; }), "direction 0 is outside"},
        {"a current skill past the database", data([](SSaveData& d) { d.m_player.m_nSkillId = 9; }),
         "the current skill: skill id 9"},
        {"a known skill past the database", data([](SSaveData& d) { d.m_skills[1].m_nId = 4; }),
         "known skill 1: skill id 4 is not in the skill database"},
        {"a skill level past its highest", data([](SSaveData& d) { d.m_skills[0].m_nLevel = 6; }),
         "known skill 0: level 6 of skill 1 is outside 1 to 5"},
        {"a skill at level 0", data([](SSaveData& d) { d.m_skills[2].m_nLevel = 0; }), "level 0 of skill 3"},
        {"a skill known twice", data([](SSaveData& d) { d.m_skills.push_back({2, 1}); }),
         "known skill 3: skill 2 is known already as known skill 1"},
        {"a skill known twice in a row", data([](SSaveData& d) { d.m_skills[1] = d.m_skills[0]; }),
         "known skill 1: skill 1 is known already as known skill 0"},
        {"more skills than bytes", [](SSaveData& d, std::string& b) {
             // Taken as bytes rather than through data(), because the encoder writes the count of
             // the vector it is given.
             b = d.Encode();
             // With the full save's four NPCs, the skill count sits after the 126-byte header, 4 ×
             // 38 bytes of NPCs, the 30-byte end record and the 68-byte player: offset 376.
             std::size_t count = 126 + 4 * 38 + 30 + 68;
             // 1 << 28 skills would need far more bytes than remain, which is the reason the
             // decoder gives.
             b.replace(count, 4, le32(1 << 28));
         },
         "count 268435456 of known skills is more than the"},
        {"n 8", data([](SSaveData& d) { d.m_bag.resize(8); }), "the bag has 8 slots, not 9"},
        {"n 10", data([](SSaveData& d) { d.m_bag.resize(10); }), "the bag has 10 slots, not 9"},
        {"an id past the database", data([maxItem](SSaveData& d) { d.m_bag[5].m_nItem = maxItem + 1; }),
         "bag slot 5: item id " + std::to_string(maxItem + 1) + " is not in the item database"},
        {"a negative id", data([](SSaveData& d) { d.m_bag[8].m_nItem = -1; }), "bag slot 8: item id -1"},
        {"count 6", data([](SSaveData& d) { d.m_bag[0].m_nCount = 6; }), "bag slot 0: count 6 of item 1 is outside 1 to 5"},
        {"count 0", data([](SSaveData& d) { d.m_bag[2].m_nCount = 0; }), "bag slot 2: count 0"},
        {"a stack of rings", data([](SSaveData& d) { d.m_bag[5].m_nCount = 2; }), "count 2 of item 8 is outside 1 to 1"},
        {"m 10", data([](SSaveData& d) { d.m_bag[1].m_subBag.resize(10); }),
         "the sub-bag of bag slot 1: 10 slots for a bag of 9"},
        {"m 16 behind a chest", data([](SSaveData& d) { d.m_bag[4].m_subBag.resize(16); }), "16 slots for a bag of 25"},
        {"m on a slot without a bag", data([](SSaveData& d) { d.m_bag[0].m_subBag.assign(9, 0); }),
         "the sub-bag of bag slot 0: the slot holds no bag item"},
        {"m on an empty slot", data([](SSaveData& d) { d.m_bag[7].m_subBag.assign(9, 0); }), "bag slot 7: the slot holds no bag"},
        {"a sub-bag record of -2",
         [at](SSaveData& d, std::string& b) {
             // The sub-bag count of slot 0 is found by the bag count 9 followed by slot 0, a stack
             // of three red potions.
             b = d.Encode();
             // The sub-bag records follow the nine slot records after the bag count 9.
             std::size_t bag = at(b, le32(9) + le32(RED_POTION) + le32(3));
             // Skipping the 4-byte bag count and the nine 8-byte slot records lands on the sub-bag
             // count of slot 0, which is replaced by -2, neither -1 nor a size.
             b.replace(bag + 4 + 72, 4, le32(-2));
         },
         "the sub-bag of bag slot 0: slot count -2"},
        {"a bag inside a bag", data([](SSaveData& d) { d.m_bag[4].m_subBag[3] = POUCH; }),
         "the sub-bag of bag slot 4, slot 3: item 11 is a bag"},
        {"a sub-bag id past the database", data([maxItem](SSaveData& d) { d.m_bag[1].m_subBag[8] = maxItem + 1; }),
         "the sub-bag of bag slot 1, slot 8: item id"},
        {"e 5", data([](SSaveData& d) { d.m_equipment.push_back(0); }), "the equipment has 5 slots, not 4"},
        {"e 3", data([](SSaveData& d) { d.m_equipment.pop_back(); }), "the equipment has 3 slots, not 4"},
        {"equipment past the database", data([maxItem](SSaveData& d) { d.m_equipment[3] = maxItem + 1; }),
         "equipment slot 3: item id"},
        {"an unterminated key", [at](SSaveData&, std::string& b) { b.replace(at(b, "Mira"), 30, std::string(30, 'k')); },
         "girl love entry 0 key has no end within its 30 bytes"},
        {"a store count past the bytes left",
         [at](SSaveData&, std::string& b) { b.replace(at(b, "Bandits") - 4, 4, le32(0x7FFFFFFF)); },
         "count 2147483647 of faction enmity entries is more than the"},
        {"a negative count", [at](SSaveData&, std::string& b) { b.replace(at(b, "elder") - 4, 4, le32(-1)); },
         "negative count -1 of VIP info entries"},
        {"a faction without its end",
         [at](SSaveData&, std::string& b) { b.replace(at(b, "Kestrune"), 30, std::string(30, 'K')); },
         "faction 1 has no end"},
        {"a note without its end", [at](SSaveData&, std::string& b) { b.replace(at(b, "The well"), 255, std::string(255, 'w')); },
         "note 0 has no end within its 255 bytes"},
        {"a mission text without its end",
         [at](SSaveData&, std::string& b) { b.replace(at(b, "The lost pendant"), 100, std::string(100, 't')); },
         "mission 1: a text has no end"},
        {"a byte after the rain flag", [](SSaveData&, std::string& b) { b += '\0'; },
         "the file goes on for 1 bytes after the rain flag"},
        {"a file longer than any save", [](SSaveData&, std::string& b) { b.resize(SSaveData::kMaxFileSize + 1, '\0'); },
         "byte 0: the file holds 1048577 bytes, more than the 1048576 of any save"},
    };
    // A kill count of 99 sets the sentinel apart from every fullSave, so a decoder that filled out
    // before failing would be caught.
    SSaveData sentinel = fullSave();
    sentinel.m_nKillCount = 99;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh save and fresh bytes, so no edit carries over into the
        // next case.
        SSaveData d = fullSave();
        std::string bytes = d.Encode();
        c.edit(d, bytes);
        SSaveData out = sentinel;
        std::string error;
        EXPECT_FALSE(decode(bytes, out, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(out == sentinel);
    }
}

TEST_F(SaveFile, AKeyMetAgainReplacesItsValue) {
    SSaveData d = fullSave();
    // Wolves is given a value different from Bandits so that the value read back shows which entry
    // won.
    d.m_enmity = {{"Bandits", 60}, {"Wolves", 10}};
    std::string bytes = d.Encode();
    // The first "Wolves" is the enmity key, since the missions come after the stores; the NUL
    // after it ends the new key at "Bandit".
    bytes.replace(bytes.find("Wolves"), 6, "Bandit");
    // The stored NUL ends the key at "Bandit", and the byte count is given so that the NUL is
    // copied too; the file now holds Bandit with 60 and then Bandit with 10.
    bytes.replace(bytes.find("Bandits"), 7, "Bandit\0", 7);
    SSaveData back;
    std::string error;
    ASSERT_TRUE(decode(bytes, back, &error)) << error;
    // The entry read later wins, so Bandit keeps 10.
    EXPECT_EQ(back.m_enmity, (CNameStore{{"Bandit", 10}}));
}

TEST_F(SaveFile, AStoreInAnyOrderReadsAsTheSameMap) {
    // The writer puts a store's keys in order, each once; a file with them in another order
    // reads as the same store, a key met again keeping its later value.
    SSaveData d = fullSave();
    d.m_girlLove = {{"Anya", 1}, {"Brisa", 2}, {"Cora", 3}};
    std::string bytes = d.Encode();
    // The writer puts keys in order, so the three entries follow one another from Anya's record.
    const std::size_t at = bytes.find("Anya");
    constexpr std::size_t kEntry = SSaveData::kNameWidth + 4;
    // b and c are whole records, Brisa's and Cora's, each a name field and its value.
    const std::string b = bytes.substr(at + kEntry, kEntry), c = bytes.substr(at + 2 * kEntry, kEntry);
    std::string bAgain = b;
    // The value is little-endian, so this byte is its lowest: Brisa's 2 becomes 9 in the copy.
    bAgain[SSaveData::kNameWidth] = 9;
    // The three records are rewritten as Cora, Brisa, Brisa 9, so Anya is gone and Brisa is met
    // twice.
    bytes.replace(at, 3 * kEntry, c + b + bAgain);
    SSaveData back;
    std::string error;
    ASSERT_TRUE(decode(bytes, back, &error)) << error;
    EXPECT_EQ(back.m_girlLove, (CNameStore{{"Brisa", 9}, {"Cora", 3}}));
}

TEST_F(SaveFile, AStoreReadsAsItsEntriesTakenInFileOrder) {
    // The reader orders a store's keys by their bytes before it builds the map. Whatever the
    // order of the file, the store is the one that taking its entries one by one gives, a key
    // met again replacing its value: keys that differ only in their last bytes, keys that
    // begin others, keys of 8, 16, 24 and 29 bytes, GBK bytes above 0x7F, an empty key,
    // fields with bytes after their NUL, which are no part of the key, and one key met many
    // times among many others; and stores of keys met several times that differ in one byte
    // only, or in one byte of each of their words.
    const std::string shared(24, 'p');
    struct Entry {
        std::string key;
        std::string tail;  // after the NUL, the rest of the field zeros
        std::int32_t value;
    };
    // The fields written are key, NUL and tail, which must fit kNameWidth; the longest, 24 + 1
    // bytes, a NUL and "junk", fills it.
    std::vector<Entry> entries = {
        {shared + "zzzzz", "", 1},
        {shared + "a", "junk", 2},
        {"\xC1\xE1\xC0\xBC", "", 3},
        {shared, "", 4},
        {"Anya", "\x01", 5},
        {"", "\xFF\xFF", 6},
        {std::string(8, 'w'), "", 7},
        {"Anya", "", 8},
        {std::string(16, 'w'), "x", 9},
        {shared + "a", "", 10},
        {"Anyb", "", 11},
        {"Z", "", 12},
        {shared + "zzzzy", "", 13},
        {"\xC1\xE1", "", 14},
        {"Anya", "tail", 15},
        {std::string(29, '\xFE'), "", 16},
    };
    // "again" is met 40 times, its last value 139 winning; the "key" entries keep it among 40
    // other keys.
    for (int i = 0; i < 40; ++i) {
        entries.push_back({"again", i % 3 ? "" : "old", 100 + i});
        entries.push_back({"key " + std::to_string(99 - i), "", i});
    }
    std::vector<Entry> oneByte, everyWord;
    for (int i = 0; i < 60; ++i) {
        // (i * 7) % 20 runs through 20 letters, each met three times over the 60 entries, with
        // values showing which one wins.
        oneByte.push_back({std::string("rune") + static_cast<char>('a' + (i * 7) % 20), "", i});
        std::string key(29, 'w');
        // Sets byte 3 of each 8-byte word (offsets 3, 11, 19 and 27) to one of five letters, so
        // keys differ only in those places.
        for (std::size_t w = 0; w < 4; ++w) key[8 * w + 3] = static_cast<char>('a' + (i * (w + 3)) % 5);
        everyWord.push_back({key, "", i});
    }
    // Builds one store record with the tail after the NUL and zeros padding the field.
    auto record = [](const Entry& e) {
        std::string f = field(e.key + '\0' + e.tail, SSaveData::kNameWidth);
        return f + le32(e.value);
    };
    // Each store in the file's order, the reverse, and key order (each key's entries in their
    // file order).
    std::vector<std::vector<Entry>> orders;
    for (const std::vector<Entry>& store : {entries, oneByte, everyWord}) {
        orders.push_back(store);
        orders.push_back({store.rbegin(), store.rend()});
        orders.push_back(store);
        // A stable sort keeps each key's entries in their file order, so the value that should win
        // stays the same.
        std::stable_sort(orders.back().begin(), orders.back().end(),
                         [](const Entry& a, const Entry& b) { return a.key < b.key; });
    }
    for (const std::vector<Entry>& order : orders) {
        std::map<std::string, std::int32_t> expected;
        // Taking entries one by one with the later value overwriting gives the store the decoder
        // must rebuild.
        for (const Entry& e : order) expected[e.key] = e.value;
        SSaveData d = fullSave();
        d.m_vipInfo.clear();
        // Placeholder keys vip100 and up all have three digits, so the writer's key order is index
        // order and their records sit one after another.
        for (std::size_t i = 0; i < order.size(); ++i) d.m_vipInfo["vip" + std::to_string(100 + i)] = 0;
        std::string bytes = d.Encode();
        // The placeholder records are overwritten in place with the test's records, keeping the
        // store's count and the bytes around it.
        const std::size_t at = bytes.find(field("vip100", SSaveData::kNameWidth));
        ASSERT_NE(at, std::string::npos);
        for (std::size_t i = 0; i < order.size(); ++i) {
            const std::string r = record(order[i]);
            bytes.replace(at + i * r.size(), r.size(), r);
        }
        SSaveData back;
        std::string error;
        ASSERT_TRUE(decode(bytes, back, &error)) << error;
        // Copies the store into a std::map so it compares with expected whatever type m_vipInfo
        // is.
        const std::map<std::string, std::int32_t> read(back.m_vipInfo.begin(), back.m_vipInfo.end());
        EXPECT_EQ(read, expected)
            << "the entries in order starting with \"" << order[0].key << "\"";
    }
}

TEST_F(SaveFile, SlotCaptionsComeFromTheFirst126Bytes) {
    auto head = [](const std::string& display, const std::string& stamp) {
        // A save holding only a stamp and a header; Caption reads no further than byte 126.
        SSaveData d;
        d.m_strTime = stamp;
        d.m_mapHeader = mapHeader("wood.map", display);
        return d.Encode().substr(0, 126);  // all a caption may read
    };
    std::string chinese;  // 15 GBK characters, 30 bytes
    for (int i = 0; i < 15; ++i) chinese += "\xC1\xD6";
    std::string stamp = "2011/12/31-31:59:59";  // the longest stamp, 19 bytes, leaves 28 for the name
    // 29 bytes would end inside a GBK character, so the cut name is 28 bytes.
    std::string stamp18 = "2011/12/31-31:59:9";  // leaves 29: one byte inside a GBK character
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t size;
        std::string caption;
        bool cut;
    };
    std::string good = head("Whisperwood", "2011/3/31-25:30:0");
    std::string foreign = good;
    // One changed magic byte is enough for the file to count as no save.
    foreign[0] = 'Z';
    std::string noEnd = head("x", "2011/3/31-25:30:0");
    // Fills the display field, 24 to 56 within the header, with no NUL; the caption keeps 30
    // bytes, so 30 + 2 + 17 = 49, the same length as the long-name case's 28 + 2 + 19.
    std::fill(noEnd.begin() + 34 + 24, noEnd.begin() + 34 + 56, 'W');  // a display name without its NUL
    const Case cases[] = {
        {"a save", good, 126, "Whisperwood(2011/3/31-25:30:0)", false},
        {"a file of 125 bytes", good, 125, "No Saved Data", false},
        {"an empty file", "", 0, "No Saved Data", false},
        {"a foreign file", foreign, 126, "No Saved Data", false},
        {"a long name", head(std::string(31, 'N'), stamp), 126, std::string(28, 'N') + "(" + stamp + ")", true},
        {"a long GBK name", head(chinese, stamp18), 126, chinese.substr(0, 28) + "(" + stamp18 + ")", true},
        {"a display name without its end", noEnd, 126, std::string(30, 'W') + "(2011/3/31-25:30:0)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // cut starts opposite to the expected value, so the check shows that Caption sets it
        // rather than leaving it.
        bool cut = !c.cut;
        std::string caption =
            SSaveData::Caption(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.size, &cut);
        EXPECT_EQ(caption, c.caption);
        EXPECT_LE(caption.size(), SSaveData::kCaptionMax);
        EXPECT_EQ(cut, c.cut);
    }
    // A null buffer gives the same caption as an empty or foreign file.
    EXPECT_EQ(SSaveData::Caption(nullptr, 0), "No Saved Data");  // a missing file
}

}  // namespace
