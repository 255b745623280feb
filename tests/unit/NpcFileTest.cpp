// The NPC file: the record's layout read and written through its one field table, the reader's
// bounds (header, record numbers, records cut short, names), and the NPC writer's list format
// with everything it refuses.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "DataBase.h"
#include "ItemTable.h"
#include "NpcFile.h"
#include "NpcWriter.h"
#include "TestSupport.h"
#include "plat/bytes.h"
#include "plat/headless.h"

namespace {

using tools::npcs::Npc;

// A record with a different value in every field: ints 1000 + the field's index, texts filled
// to their last byte before the end with a letter of their own.
SNpcRecord distinctRecord() {
    // A zeroed record has every text ending in a zero byte once each fill stops one byte short.
    SNpcRecord r{};
    // The 1-based count makes every int field differ: 1001, 1002, and so on through the table.
    int i = 0;
    for (const records::Field& f : records::kNpcFields) {
        ++i;
        if (f.kind == records::Kind::Int) records::intMember(r, f) = 1000 + i;
        if (f.kind == records::Kind::Text) std::memset(records::textMember(r, f), 'A' + i % 26, f.width - 1);
    }
    // Every 1000 + i value is outside 0..7 and would read back as 4, so the direction is set to a
    // value the reader keeps.
    r.m_nDirection = 6;  // a direction the reader keeps
    return r;
}

std::string recordBytes(const SNpcRecord& r) {
    // A record occupies kFileSize bytes in the file, 2208 as the layout test shows.
    std::string b(SNpcRecord::kFileSize, '\0');
    SNpcRecord::Encode(r, reinterpret_cast<unsigned char*>(b.data()));
    return b;
}

// The magic, four zero bytes, then the records; the magic parameter lets a test write a file with
// the wrong one.
std::string npcFile(const std::vector<SNpcRecord>& records, std::uint32_t magic = SNpcRecord::kMagic) {
    std::string out;
    plat::le::append32(out, magic);
    plat::le::append32(out, 0);
    for (const SNpcRecord& r : records) out += recordBytes(r);
    return out;
}

// A small record with a name, a role file and nonzero HP.
SNpcRecord named(const char* name) {
    SNpcRecord r{};
    std::strcpy(r.m_szName, name);
    std::strcpy(r.m_szRoleFile, "wolf.pmg");
    r.m_nHP = 10;
    return r;
}

TEST(NpcRecord, EveryFieldReadsBackFromWhereTheFileKeepsIt) {
    const SNpcRecord r = distinctRecord();
    const std::string bytes = recordBytes(r);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    SNpcRecord back{};
    SNpcRecord::Decode(p, back, 1, nullptr);
    // The decoded record matching byte for byte shows every field survives a write and a read.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);

    // The places of the file, one per kind of field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 4, 19), std::string(r.m_szName, 19));
    EXPECT_EQ(p[23], 0);
    EXPECT_EQ(plat::le::i32(p + 28), r.m_nType);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 66, 17), std::string(r.m_szClickScript, 17));
    // The four drops occupy offsets 96 to 111, so drops[3] is at 96 + 12 = 108.
    EXPECT_EQ(plat::le::i32(p + 96), r.m_nDrops[0]);
    EXPECT_EQ(plat::le::i32(p + 108), r.m_nDrops[3]);
    EXPECT_EQ(plat::le::i32(p + 112), 6);
    EXPECT_EQ(p[116], static_cast<unsigned char>(r.m_szTalk[0][0]));
    EXPECT_EQ(p[116 + 9 * 200], static_cast<unsigned char>(r.m_szTalk[9][0]));
    EXPECT_EQ(plat::le::i32(p + 2116), r.m_nTalkMode);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 2183, 20), std::string(r.m_szTitle, 20));
    EXPECT_EQ(plat::le::i32(p + 2204), r.m_nFactionEnmity);
    // What nothing reads is zero.
    for (std::size_t i : {0, 1, 2, 3, 24, 25, 26, 27}) EXPECT_EQ(p[i], 0) << i;
    // Records are numbered from 1 after the 8-byte header: Offset(1) is 8 and Offset(3) is 8 + 2 x
    // 2208 = 4424.
    EXPECT_EQ(SNpcRecord::Offset(1), 8);
    EXPECT_EQ(SNpcRecord::Offset(3), 8 + 2 * 2208);
}

TEST(NpcRecord, EachOfTheTwentyThreeFieldsLiesAtItsFixedOffset) {
    // The record as the file fixes it, written out apart from the layout table: offset and
    // width in the file, and the member that holds the field (none for what nothing reads).
    enum Kind { kText, kInt, kNone };
    // Marks the rows with no member, which are skipped below.
    constexpr std::size_t kNoMember = ~std::size_t{0};
    const struct {
        const char* field;
        std::size_t offset, width;
        Kind kind;
        std::size_t member;
    } fields[] = {
        {"not read", 0, 4, kNone, kNoMember},
        {"name", 4, 20, kText, offsetof(SNpcRecord, m_szName)},
        {"not used", 24, 4, kNone, kNoMember},
        {"type", 28, 4, kInt, offsetof(SNpcRecord, m_nType)},
        {"roaming", 32, 4, kInt, offsetof(SNpcRecord, m_bRoaming)},
        {"role file", 36, 15, kText, offsetof(SNpcRecord, m_szRoleFile)},
        {"portrait", 51, 15, kText, offsetof(SNpcRecord, m_szPortrait)},
        {"click script", 66, 18, kText, offsetof(SNpcRecord, m_szClickScript)},
        {"hp", 84, 4, kInt, offsetof(SNpcRecord, m_nHP)},
        {"attack", 88, 4, kInt, offsetof(SNpcRecord, m_nAttack)},
        {"fight style", 92, 4, kInt, offsetof(SNpcRecord, m_nFightStyle)},
        {"drops", 96, 16, kInt, offsetof(SNpcRecord, m_nDrops)},
        {"direction", 112, 4, kInt, offsetof(SNpcRecord, m_nDirection)},
        {"talk lines", 116, 2000, kText, offsetof(SNpcRecord, m_szTalk)},
        {"talk mode", 2116, 4, kInt, offsetof(SNpcRecord, m_nTalkMode)},
        {"exp value", 2120, 4, kInt, offsetof(SNpcRecord, m_nExp)},
        {"skill", 2124, 4, kInt, offsetof(SNpcRecord, m_nSkill)},
        {"vip", 2128, 4, kInt, offsetof(SNpcRecord, m_bVIP)},
        {"fight sound", 2132, 15, kText, offsetof(SNpcRecord, m_szFightSound)},
        {"death script", 2147, 15, kText, offsetof(SNpcRecord, m_szDeathScript)},
        {"faction", 2162, 21, kText, offsetof(SNpcRecord, m_szFaction)},
        {"title", 2183, 21, kText, offsetof(SNpcRecord, m_szTitle)},
        {"faction enmity", 2204, 4, kInt, offsetof(SNpcRecord, m_nFactionEnmity)},
    };
    ASSERT_EQ(std::size(fields), 23u);
    std::size_t end = 0;
    // Each field must start where the one before ended; the last ends at 2204 + 4 = 2208, which
    // must equal kFileSize.
    for (const auto& f : fields) {
        EXPECT_EQ(f.offset, end) << f.field << ": the fields follow each other";
        end = f.offset + f.width;
    }
    EXPECT_EQ(end, SNpcRecord::kFileSize);

    // Field by field: a distinct value in its member lands at its offset when the record is
    // written, and bytes at its offset come back in its member when it is read; every other
    // byte of the file stays zero.
    for (std::size_t k = 0; k < std::size(fields); ++k) {
        const auto& f = fields[k];
        if (f.kind == kNone) continue;
        SCOPED_TRACE(f.field);
        SNpcRecord r{};
        std::string value;  // the field's file bytes
        if (f.kind == kInt) {
            // Each 32-bit value of the field its own: 0x01020300 + the field's number + 16 x the value's.
            for (std::size_t i = 0; i < f.width / 4; ++i)
                plat::le::append32(value, static_cast<std::uint32_t>(0x01020300 + k + 16 * i));
            // The pattern would be outside 0..7 and read back as 4, so direction uses 5 instead.
            if (f.member == offsetof(SNpcRecord, m_nDirection)) value = std::string("\x05\0\0\0", 4);  // read as is
        } else {
            // Each 200-byte talk line, like every other text, one letter short of its end.
            const std::size_t line = f.member == offsetof(SNpcRecord, m_szTalk) ? SNpcRecord::kTalkWidth : f.width;
            for (std::size_t i = 0; i < f.width / line; ++i)
                value += std::string(line - 1, static_cast<char>('a' + (k + i) % 26)) + '\0';
        }
        // Copying the file bytes straight into the member relies on the member being as wide as
        // the field in the file.
        std::memcpy(reinterpret_cast<char*>(&r) + f.member, value.data(), value.size());
        const std::string bytes = recordBytes(r);
        EXPECT_EQ(bytes.substr(f.offset, f.width), value);
        // Everything outside the field must be zero, 2208 - width bytes of it.
        EXPECT_EQ(bytes.substr(0, f.offset) + bytes.substr(f.offset + f.width), std::string(2208 - f.width, '\0'));

        std::string file(SNpcRecord::kFileSize, '\0');
        file.replace(f.offset, f.width, value);
        SNpcRecord back{};
        // Reading back a file that holds only this field must give a record with only this member
        // set.
        SNpcRecord::Decode(reinterpret_cast<const unsigned char*>(file.data()), back, 1, nullptr);
        SNpcRecord expected{};
        std::memcpy(reinterpret_cast<char*>(&expected) + f.member, value.data(), value.size());
        EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0);
    }
}

TEST(NpcRecord, TextsWithoutTheirEndAreCutAndBadDirectionsFaceDown) {
    std::string bytes = recordBytes(named("x"));
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    // A name that fills its 20 bytes gives 19; one whose 19th byte starts a GBK pair gives 18.
    std::memset(p + 4, 'N', 20);
    SNpcRecord r{};
    SNpcRecord::Decode(p, r, 1, nullptr);
    EXPECT_EQ(std::string(r.m_szName), std::string(19, 'N'));
    // These are the 19th and 20th bytes of the name, so the 19th starts a pair whose second byte
    // would be cut off.
    p[4 + 18] = 0xB1;
    p[4 + 19] = 0xB1;
    SNpcRecord::Decode(p, r, 1, nullptr);
    EXPECT_EQ(std::string(r.m_szName), std::string(18, 'N'));
    // A talk line of 200 bytes gives 199.
    std::memset(p + 116, 'T', 200);
    SNpcRecord::Decode(p, r, 1, nullptr);
    EXPECT_EQ(std::strlen(r.m_szTalk[0]), 199u);
    EXPECT_EQ(r.m_szTalk[1][0], 0);

    const struct {
        int stored, read;
    } directions[] = {{0, 0}, {7, 7}, {4, 4}, {8, 4}, {9, 4}, {-1, 4}, {INT32_MIN, 4}};
    for (const auto& d : directions) {
        // The cast stores negative values in their two's-complement bytes.
        plat::le::put32(p + 112, static_cast<std::uint32_t>(d.stored));
        SNpcRecord::Decode(p, r, 1, nullptr);
        EXPECT_EQ(r.m_nDirection, d.read) << d.stored;
    }
}

TEST(NpcFile, OpensOnlyAFileWithItsMagicAndCountsItsWholeRecords) {
    testsupport::TempDir dir;
    plat::headless::install();
    CNpcFile file;
    EXPECT_FALSE(file.Open("missing.npc"));
    // Three bytes, fewer than the four the magic needs.
    testsupport::writeFile("short.npc", std::string("\x34\x43\x50", 3));
    EXPECT_FALSE(file.Open("short.npc"));
    testsupport::writeFile("other.npc", npcFile({named("Wolf")}, 0x69746532));
    EXPECT_FALSE(file.Open("other.npc"));
    EXPECT_FALSE(file.IsOpen());

    // Two whole records and a third cut short by the file's end.
    std::string bytes = npcFile({named("Elder"), named("Wolf"), named("Magpie")});
    // Cutting one byte leaves the third record incomplete, so only two whole records count.
    bytes.resize(bytes.size() - 1);
    testsupport::writeFile("npc.npc", bytes);
    ASSERT_TRUE(file.Open("npc.npc"));
    EXPECT_EQ(file.Count(), 2);
    SNpcRecord r{};
    // Numbers start at 1 and end at Count(), so 0, negative numbers and the cut record 3 are
    // refused.
    for (int k : {0, -1, 3, 4, INT32_MAX}) EXPECT_FALSE(file.Read(k, r)) << k;
    // Any order, any number of times.
    for (int k : {2, 1, 2}) {
        ASSERT_TRUE(file.Read(k, r));
        EXPECT_STREQ(r.m_szName, k == 1 ? "Elder" : "Wolf");
    }
    EXPECT_TRUE(file.Find("Wolf", r));
    EXPECT_STREQ(r.m_szName, "Wolf");
    // The cut record is never read, so its name is not found.
    EXPECT_FALSE(file.Find("Magpie", r));  // only in the record cut short
    EXPECT_FALSE(file.Find("wolf", r));    // names match exactly
    EXPECT_FALSE(file.Find("", r));

    // A header alone holds no records.
    testsupport::writeFile("empty.npc", npcFile({}));
    // Opening again on the same object replaces the file opened before.
    ASSERT_TRUE(file.Open("empty.npc"));
    EXPECT_EQ(file.Count(), 0);
    EXPECT_FALSE(file.Read(1, r));
}

// ---- the writer ---------------------------------------------------------------------------

// One NPC of the list format with every field; `extra` lines go after the fields.
std::string npcText(const std::string& name, const std::string& extra = "", const std::string& type = "0",
                    const std::string& click = "") {
    // There are 23 lines, one per field; "click" has an empty value and "title" has none, and the
    // faction is UTF-8 that the writer must turn into GBK.
    return "npc " + name +
           "\n"
           "type " + type +
           "\n"
           "roaming 1\nrole wolf.pmg\nportrait NULL\nclick " + click +
           "\n"
           "hp 60\nattack 6\nfightstyle 1\ndrop1 1\ndrop2 2\ndrop3 2\ndrop4 0\ndirection 3\n"
           "talkmode 2\nexp 35\nskill 1\nvip 0\nfightsound wolf_fight.wav\ndeath wolfdie.gsp\n"
           "faction \xe7\x8b\xbc\xe7\xbe\xa4\ntitle\nenmity 25\n" +
           extra;
}

// A parse failure is reported with its error text, and whatever was parsed is still returned.
std::vector<Npc> parse(const std::string& text) {
    std::vector<Npc> npcs;
    std::string error;
    EXPECT_TRUE(tools::npcs::parseNpcList(text, npcs, error)) << error;
    return npcs;
}

TEST(NpcWriter, WritesEveryNamedFieldInGbkAndEndsShortTalkListsWithTheMark) {
    const std::vector<Npc> npcs =
        parse("# the wood\n\n" + npcText("Wolf", "talk Grr!\n  talk   <3Howl/> at the moon  \n") +
              npcText("Elder", "", "4"));
    ASSERT_EQ(npcs.size(), 2u);
    const SNpcRecord& w = npcs[0].record;
    EXPECT_EQ(npcs[0].line, 3);
    EXPECT_STREQ(w.m_szName, "Wolf");
    EXPECT_EQ(w.m_bRoaming, 1);
    EXPECT_STREQ(w.m_szRoleFile, "wolf.pmg");
    EXPECT_STREQ(w.m_szPortrait, "NULL");
    EXPECT_STREQ(w.m_szClickScript, "");
    EXPECT_EQ(w.m_nHP, 60);
    EXPECT_EQ(w.m_nFightStyle, 1);
    EXPECT_EQ(w.m_nDrops[0], 1);
    EXPECT_EQ(w.m_nDrops[3], 0);
    EXPECT_EQ(w.m_nDirection, 3);
    EXPECT_EQ(w.m_nTalkMode, 2);
    EXPECT_EQ(w.m_nSkill, 1);
    EXPECT_STREQ(w.m_szFightSound, "wolf_fight.wav");
    EXPECT_STREQ(w.m_szDeathScript, "wolfdie.gsp");
    EXPECT_STREQ(w.m_szFaction, "\xC0\xC7\xC8\xBA");  // 狼群 in GBK
    EXPECT_STREQ(w.m_szTitle, "");
    EXPECT_EQ(w.m_nFactionEnmity, 25);
    EXPECT_STREQ(w.m_szTalk[0], "Grr!");
    // Spaces before the keyword, between it and the text, and after the text are dropped; spaces
    // inside the text are kept.
    EXPECT_STREQ(w.m_szTalk[1], "<3Howl/> at the moon");
    EXPECT_STREQ(w.m_szTalk[2], "*/*");
    EXPECT_STREQ(npcs[1].record.m_szTalk[0], "*/*");  // never talks
    EXPECT_EQ(npcs[1].record.m_nType, 4);

    std::string ten;
    for (int i = 1; i <= 10; ++i) ten += "talk line " + std::to_string(i) + "\n";
    const SNpcRecord full = parse(npcText("Talker", ten))[0].record;
    EXPECT_STREQ(full.m_szTalk[9], "line 10");

    // The file: the magic, four zero bytes, the records as the game reads them.
    const std::string file = tools::npcs::encodeNpcFile(npcs);
    // 8 header bytes + 2 x 2208 = 4424.
    ASSERT_EQ(file.size(), 8 + 2 * SNpcRecord::kFileSize);
    const auto* p = reinterpret_cast<const unsigned char*>(file.data());
    EXPECT_EQ(plat::le::u32(p), SNpcRecord::kMagic);
    EXPECT_EQ(std::string(file, 0, 4), "4CPN");
    EXPECT_EQ(plat::le::u32(p + 4), 0u);
    SNpcRecord back{};
    // Record 2 starts at Offset(2) = 2216.
    SNpcRecord::Decode(p + SNpcRecord::Offset(2), back, 2, nullptr);
    EXPECT_EQ(std::memcmp(&back, &npcs[1].record, sizeof back), 0);
}

TEST(NpcWriter, RefusesWhatTheGameWouldCutOrMisread) {
    const std::string wolf = npcText("Wolf");
    // Removes the key's whole line with its newline, so the field is missing altogether.
    auto without = [&](const std::string& key) {
        std::string t = wolf;
        const std::size_t at = t.find("\n" + key + " ");
        t.erase(at + 1, t.find('\n', at + 1) - at);
        return t;
    };
    auto with = [&](const std::string& key, const std::string& value) {
        std::string t = wolf;
        std::size_t at = t.find("\n" + key + " ");
        // Keys written with no value, such as "title", have no space after them, so a second
        // search looks for the bare key.
        if (at == std::string::npos) at = t.find("\n" + key + "\n");
        const std::size_t end = t.find('\n', at + 1);
        t.replace(at + 1, end - at - 1, key + " " + value);
        return t;
    };
    std::string eleven;
    for (int i = 0; i < 11; ++i) eleven += "talk x\n";
    const struct {
        std::string text;
        std::string error;  // a part of the message
    } cases[] = {
        {"type 1\n", "line 1: \"type\" before the first \"npc\""},
        {"npc\n", "an NPC needs a name"},
        {npcText(std::string(20, 'N')), "the name takes 20 bytes in GBK; the game reads 19"},
        {npcText("npc over"), "ends the NPC list of a saved game"},
        {wolf + npcText("Wolf"), "line 24: npc \"Wolf\" is named like an NPC before it"},
        {without("hp"), "lacks \"hp\""},
        {wolf + "hp 5\n", "\"hp\" named twice"},
        {wolf + "colour red\n", "unknown statement \"colour\""},
        {with("hp", "0"), "has HP 0"},
        {with("hp", "sixty"), "\"sixty\" is not a 32-bit integer"},
        {with("attack", "2147483648"), "is not a 32-bit integer"},
        {with("direction", "8"), "has direction 8; directions are 0..7"},
        {with("direction", "-1"), "has direction -1"},
        {with("click", std::string(17, 'c')), "\"click\" takes 17 bytes in GBK; the game reads 16"},
        {with("faction", "\xe5\x8c\x97\xe5\xa2\x83\xe5\xae\x88\xe5\x8d\xab\xe5\x86\x9b\xe5\x9b\xa2\xe4\xba\x8c"),
         "\"faction\" takes 14 bytes"},  // 北境守卫军团二: seven characters
        {with("title", std::string(21, 't')), "\"title\" takes 21 bytes in GBK; the game reads 20"},
        {with("role", std::string(15, 'r')), "\"role\" takes 15 bytes"},
        {with("role", "../wolf.pmg"), "role file \"../wolf.pmg\" is not a plain file name"},
        {with("role", "w\\wolf.pmg"), "is not a plain file name"},
        {with("fightsound", "..\\x.wav"), "fight sound \"..\\x.wav\" is not a plain file name"},
        {with("portrait", "\xff"), "\"portrait\" is not UTF-8 text that GBK can hold"},
        {wolf + "talk " + std::string(200, 'w') + "\n", "the talk line takes 200 bytes"},
        {wolf + eleven, "more than 10 talk lines"},
        {wolf + "talk */*\n", "a talk line \"*/*\" would end the talk lines there"},
        {npcText("Tobin", "", "4", "shop.gsp"), "sells (type 4) and has a click script"},
    };
    for (const auto& c : cases) {
        std::vector<Npc> npcs;
        std::string error;
        EXPECT_FALSE(tools::npcs::parseNpcList(c.text, npcs, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error << "\nexpected: " << c.error;
    }
    // At their limits they pass: 19, 16, 13, 199 bytes, ten lines, a type 3 with a script.
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += "talk " + std::string(199, 'w') + "\n";
    parse(npcText(std::string(19, 'N'), ten, "3", std::string(16, 'c')));
    // Six of the same characters and an 'a': 6 x 2 + 1 = 13 bytes, exactly at the limit.
    parse(with("faction", "\xe5\x8c\x97\xe5\xa2\x83\xe5\xae\x88\xe5\x8d\xab\xe5\x86\x9b\xe5\x9b\xa2\x61"));
}

TEST(NpcWriter, ChecksIdsAgainstTheDatabasesAndNamedFilesAgainstTheDemo) {
    testsupport::TempDir dir;
    plat::headless::install();
    TCDataBase<SItemInfo> items;
    testsupport::loadItems(items, {{"Red Potion", 0}, {"Wolf Pelt", 3}});
    // With no skills the valid range is 1..0, so only 0 is accepted.
    TCDataBase<SSkillInfo> skills;  // no skills: only 0 is allowed
    tools::npcs::Resources r;
    r.items = &items;
    r.skills = &skills;
    // These stand in for the file checks, so only wolf.pmg and elder.bmp exist.
    r.roleExists = [](const std::string& n) { return n == "wolf.pmg"; };
    r.portraitExists = [](const std::string& n) { return n == "elder.bmp"; };

    // Each text is parsed first; a parse failure is reported by parse before the check runs.
    auto check = [&](const std::string& text, std::string& error) {
        std::vector<Npc> npcs = parse(text);
        return tools::npcs::checkNpcList(npcs, r, error);
    };
    auto replace = [](std::string t, const std::string& from, const std::string& to) {
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // Wolf's skill is set to 0 because the skill database is empty.
    const std::string wolf = replace(npcText("Wolf"), "skill 1", "skill 0");
    std::string error;
    EXPECT_TRUE(check(wolf, error)) << error;
    // The default "NULL" portrait passes above although portraitExists is false for it, so it is
    // never looked up; a real name must exist.
    EXPECT_TRUE(check(replace(wolf, "portrait NULL", "portrait elder.bmp"), error)) << error;
    const struct {
        std::string from, to, error;
    } cases[] = {
        {"drop1 1", "drop1 3", "drops item 3, not an id of the item database (1..2) nor 0"},
        {"drop4 0", "drop4 -1", "drops item -1"},
        {"skill 0", "skill 1", "has skill 1, not an id of the skill database (1..0) nor 0"},
        {"role wolf.pmg", "role bear.pmg", "names the role file \"bear.pmg\", which data\\ lacks"},
        {"portrait NULL", "portrait bear.bmp", "names the portrait \"bear.bmp\", which the face package lacks"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(check(replace(wolf, c.from, c.to), error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
