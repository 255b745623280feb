// The item and skill databases: loading, the record layouts at their file offsets, the checks
// made as records are read, and the writer's round trip and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "DataBase.h"
#include "DataBaseWriter.h"
#include "ItemInfo.h"
#include "ItemTable.h"
#include "Log.h"
#include "RecordLayout.h"
#include "SkillInfo.h"
#include "TestSupport.h"
#include "plat/bytes.h"
#include "plat/headless.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Each test starts from a freshly installed headless platform and owns a temporary directory.
// log() reads the whole log file, so a test can search it for the lines the loader writes when it
// cuts, holds or leaves out a value, or meets an id outside the table.
class DataBase : public ::testing::Test {
protected:
    void SetUp() override { plat::headless::install(); }
    std::string log() const { return readFile(CLog::kFileName); }
    testsupport::TempDir dir;
};

// Builds the 8-byte header that the tests pass to Load as its header size: four bytes of magic,
// then four filler bytes whose value does not matter to the loader. std::string(magic, 4) takes
// exactly four bytes, so the argument must have at least that many.
std::string header(const char* magic) { return std::string(magic, 4) + "\x11\x22\x33\x44"; }

// Two item records, Potion (type 0, price 5) and Sword (type 1, price 9), parsed from a table and
// encoded with the writer's header, so a load gives them ids 1 and 2. A parse failure is recorded
// through EXPECT, but the encoding still runs on whatever records were parsed.
std::string twoItems() {
    std::vector<SItemInfo> records;
    std::string error;
    EXPECT_TRUE(tools::parseItemTable(testsupport::itemTable({{"Potion", 0, 5}, {"Sword", 1, 9}}), records, error))
        << error;
    return tools::encodeItemDatabase(records);
}

// True when every byte of the record, padding included, equals a value-initialised record. The
// tests use it to recognise the empty record that Get answers for id 0, for ids outside the table
// and for records left out.
bool isZero(const SItemInfo& r) {
    SItemInfo zero{};
    return std::memcmp(&r, &zero, sizeof r) == 0;
}

TEST_F(DataBase, LoadsByTheFileSizeAndRefusesBadHeaders) {
    const std::string items = twoItems();  // header + 2 item records
    std::string skillRecord(SSkillInfo::kFileSize, '\0');
    std::memcpy(skillRecord.data(), "Fire", 4);
    // Each case gives the file's bytes and, for both databases, whether Load accepts the file and
    // the highest id afterwards. The 100-byte tail and the 515 bytes after the skill record are
    // each less than a record, so they are dropped. A record one byte short is dropped too,
    // leaving id 1. Files shorter than the 8-byte header are refused by both databases, and each
    // database refuses the other's magic.
    struct Case {
        const char* what;
        std::string bytes;
        bool asItems;
        int itemMax;
        bool asSkills;
        int skillMax;
    } cases[] = {
        {"header only", header("2eti"), true, 0, false, 0},
        {"two records and a cut-short tail", items + std::string(100, 'x'), true, 2, false, 0},
        {"a record one byte short", items.substr(0, items.size() - 1), true, 1, false, 0},
        {"the skill magic", header("2lks") + skillRecord + std::string(515, 'y'), false, 0, true, 1},
        {"three bytes", "2et", false, 0, false, 0},
        {"an empty file", "", false, 0, false, 0},
    };
    // Each case gets fresh databases, so the highest ids come from this file alone. Id 0 is never
    // a loaded record: even after a successful load, Get(0) answers the empty record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("db", c.bytes);
        TCDataBase<SItemInfo> itemDb;
        TCDataBase<SSkillInfo> skillDb;
        EXPECT_EQ(itemDb.Load("db", 8, SItemInfo::kMagic), c.asItems);
        EXPECT_EQ(itemDb.GetMaxID(), c.itemMax);
        EXPECT_EQ(skillDb.Load("db", 8, SSkillInfo::kMagic), c.asSkills);
        EXPECT_EQ(skillDb.GetMaxID(), c.skillMax);
        EXPECT_TRUE(isZero(itemDb.Get(0)));
    }
    // A missing file and a null path are both refused and add nothing.
    TCDataBase<SItemInfo> db;
    EXPECT_FALSE(db.Load("missing.itm", 8, SItemInfo::kMagic));
    EXPECT_FALSE(db.Load(nullptr, 8, SItemInfo::kMagic));
    EXPECT_EQ(db.GetMaxID(), 0);
}

// The second file differs from the first only in bytes 4 to 7 and still loads. Records from a
// second load are appended after the first: a.itm gives ids 1 and 2 and b.itm gives ids 3 and 4.
// That is why id 3 is the second Potion and id 4 is the second Sword, with price 9.
TEST_F(DataBase, BytesFourToSevenDoNotMatterAndLoadsAppend) {
    std::string items = twoItems();
    writeFile("a.itm", items);
    std::memcpy(items.data() + 4, "\xFF\xFF\xFF\x7F", 4);
    writeFile("b.itm", items);
    TCDataBase<SItemInfo> db;
    ASSERT_TRUE(db.Load("a.itm", 8, SItemInfo::kMagic));
    ASSERT_TRUE(db.Load("b.itm", 8, SItemInfo::kMagic));
    EXPECT_EQ(db.GetMaxID(), 4);
    EXPECT_STREQ(db.Get(3).m_szName, "Potion");
    EXPECT_EQ(db.Get(4).m_nPrice, 9);
    // A failed load leaves what is there.
    writeFile("bad.itm", header("2lks") + items.substr(8));
    // Item records behind a skill header are refused for their magic, and a header size of -1 is
    // refused too. Neither failed load disturbs the four records already held.
    EXPECT_FALSE(db.Load("bad.itm", 8, SItemInfo::kMagic));
    EXPECT_FALSE(db.Load("a.itm", -1, SItemInfo::kMagic));
    EXPECT_EQ(db.GetMaxID(), 4);
}

// After two records the highest id is 2. Ids below 1 or above 2, whether just past the end (3) or
// far beyond it (2^30), answer the empty record. Each one writes a log line naming the id and the
// highest id.
TEST_F(DataBase, IdsOutsideTheTableGiveTheEmptyRecordAndALogLine) {
    writeFile("a.itm", twoItems());
    TCDataBase<SItemInfo> db;
    ASSERT_TRUE(db.Load("a.itm", 8, SItemInfo::kMagic));
    for (int id : {-1, 3, 1 << 30}) {
        EXPECT_TRUE(isZero(db.Get(id))) << id;
        EXPECT_NE(log().find("item id " + std::to_string(id) + " is outside the database (highest id 2)"),
                  std::string::npos);
    }
    EXPECT_STREQ(db.Get(2).m_szName, "Sword");
}

// Item record bytes laid out by hand at the file offsets, to pin the layout independently of
// the writer.
TEST_F(DataBase, ItemFieldsAreReadFromTheirOffsets) {
    // A single item record, written as the only record after the header, so it loads as id 1.
    // Offsets used below: name at 0 (51 bytes), a padding byte at 51, price at 52, description at
    // 56, extra at 157, type at 208, reserved at 212, picture at 216 (16 bytes), then ten 32-bit
    // integers from 232.
    std::string rec(SItemInfo::kFileSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(rec.data());
    std::memcpy(p + 0, "Name", 4);
    p[51] = 'x';  // padding: not read
    plat::le::put32(p + 52, 1234);
    std::memcpy(p + 56, "Desc", 4);
    std::memcpy(p + 157, "Extra", 5);
    plat::le::put32(p + 208, 3);
    plat::le::put32(p + 212, 0xDEADBEEF);  // reserved: not read
    std::memcpy(p + 216, "pic.bmp", 7);
    // The ten integers get -1 to -10, stored little-endian in two's complement through the
    // unsigned cast, so a reader that lost the sign would show. The k-th integer is at 232 + 4k;
    // for example, -3 is at byte 240 and reads back as m_nMP, in the order checked below.
    for (int k = 0; k < 10; ++k) plat::le::put32(p + 232 + 4 * k, static_cast<std::uint32_t>(-(k + 1)));
    writeFile("h.itm", header("2eti") + rec);
    TCDataBase<SItemInfo> db;
    ASSERT_TRUE(db.Load("h.itm", 8, SItemInfo::kMagic));
    SItemInfo r = db.Get(1);
    EXPECT_STREQ(r.m_szName, "Name");
    EXPECT_EQ(r.m_nPrice, 1234);
    EXPECT_STREQ(r.m_szDescription, "Desc");
    EXPECT_STREQ(r.m_szExtra, "Extra");
    EXPECT_EQ(r.m_nType, 3);
    EXPECT_STREQ(r.m_szPicture, "pic.bmp");
    const int values[] = {r.m_nLevel, r.m_nHP, r.m_nMP, r.m_nExp, r.m_nAttack,
                          r.m_nDefence, r.m_nMoral, r.m_nHitRate, r.m_nMaxHP, r.m_nMaxMP};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(values[k], -(k + 1)) << k;
    // The writer puts them back where they came from (padding and reserved as zeros).
    std::string again = tools::encodeItem(r);
    // encodeItem yields the record bytes alone, with no header. It can be compared with rec once
    // the padding byte and the reserved word set above are zeroed, since the writer writes them as
    // zeros.
    rec[51] = '\0';
    std::memset(rec.data() + 212, 0, 4);
    EXPECT_EQ(again, rec);
}

TEST_F(DataBase, SkillFieldsAreReadFromTheirOffsets) {
    // The skill record is laid out by hand the same way: name at 0, description at 51, five
    // integers from 152 (type, range, power, max level, growth), sound at 172, icon at 187, twenty
    // 15-byte frame names from 202, two padding bytes at 502, frame count at 504, MP at 508, the
    // key byte at 512 and a padding byte at 513.
    std::string rec(SSkillInfo::kFileSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(rec.data());
    std::memcpy(p + 0, "Fire", 4);
    std::memcpy(p + 51, "Burns", 5);
    for (int k = 0; k < 5; ++k) plat::le::put32(p + 152 + 4 * k, static_cast<std::uint32_t>(100 + k));
    std::memcpy(p + 172, "hit.wav", 7);
    std::memcpy(p + 187, "icon.bmp", 8);
    for (int k = 0; k < 20; ++k) {
        std::string name = "f" + std::to_string(k) + ".bmp";
        // Frame k is named at byte 202 + 15k; for example, "f19.bmp" starts at byte 487. The
        // longest name here is seven bytes, well inside the 15-byte field.
        std::memcpy(p + 202 + 15 * k, name.data(), name.size());
    }
    p[502] = p[503] = 'x';  // padding
    // A frame count of 7 lies inside 0..20, so it is read as it stands rather than held.
    plat::le::put32(p + 504, 7);
    plat::le::put32(p + 508, 33);
    p[512] = 'Q';
    p[513] = 'x';
    writeFile("h.skl", header("2lks") + rec);
    TCDataBase<SSkillInfo> db;
    ASSERT_TRUE(db.Load("h.skl", 8, SSkillInfo::kMagic));
    SSkillInfo r = db.Get(1);
    EXPECT_STREQ(r.m_szName, "Fire");
    EXPECT_STREQ(r.m_szDescription, "Burns");
    EXPECT_EQ(r.m_nType, 100);
    EXPECT_EQ(r.m_nRange, 101);
    EXPECT_EQ(r.m_nPower, 102);
    EXPECT_EQ(r.m_nMaxLevel, 103);
    EXPECT_EQ(r.m_nGrowth, 104);
    EXPECT_STREQ(r.m_szSound, "hit.wav");
    EXPECT_STREQ(r.m_szIcon, "icon.bmp");
    for (int k = 0; k < 20; ++k) EXPECT_EQ(r.m_szFrames[k], "f" + std::to_string(k) + ".bmp");
    EXPECT_EQ(r.m_nFrameCount, 7);
    EXPECT_EQ(r.m_nMP, 33);
    EXPECT_EQ(r.m_cKey, 'Q');
    std::string again = tools::encodeSkill(r);
    // The writer writes the three padding bytes as zeros, so they are cleared before the
    // comparison.
    rec[502] = rec[503] = rec[513] = '\0';
    EXPECT_EQ(again, rec);
}

// The name field is 51 bytes and holds at most 50 plus a NUL. A field of 51 'A's keeps 50. A field
// of 49 'B's followed by a two-byte GBK pair would keep half the pair at 50 bytes, so the whole
// pair goes and 49 remain. The 16-byte picture keeps 15. The log counts the unterminated fields
// per record: one in record 1, and two (name and picture) in record 2.
TEST_F(DataBase, TextsWithoutAnEndAreCutAtTheFieldOnACharacterBoundary) {
    std::string plain(SItemInfo::kFileSize, '\0');
    std::memset(plain.data(), 'A', 51);           // the whole name field, no NUL
    std::string pair(SItemInfo::kFileSize, '\0');
    std::memset(pair.data(), 'B', 49);
    std::memcpy(pair.data() + 49, "\xD6\xD0", 2);  // a GBK pair in the last two bytes
    std::memset(pair.data() + 216, 'p', 16);      // and a full picture field
    writeFile("t.itm", header("2eti") + plain + pair);
    TCDataBase<SItemInfo> db;
    ASSERT_TRUE(db.Load("t.itm", 8, SItemInfo::kMagic));
    EXPECT_EQ(std::string(db.Get(1).m_szName), std::string(50, 'A'));
    EXPECT_EQ(std::string(db.Get(2).m_szName), std::string(49, 'B'));  // the pair goes whole
    EXPECT_EQ(std::string(db.Get(2).m_szPicture), std::string(15, 'p'));
    EXPECT_NE(log().find("item record 1: 1 text field(s) without an end"), std::string::npos);
    EXPECT_NE(log().find("item record 2: 2 text field(s) without an end"), std::string::npos);
}

// The text copy into a char array stops at the array: at most N - 1 bytes, never half a GBK
// pair, a NUL and zeros after, and nothing beyond the array is written.
TEST(CopyField, IsBoundedByTheDestinationArray) {
    // With the 8-byte field below, N - 1 is 7. "abcdef" followed by a GBK pair is 8 bytes; keeping
    // 7 would split the pair after its first byte, so both of its bytes go and six remain. Six
    // bytes made of two letters and two pairs fit whole. A null text copies as empty and is not a
    // cut.
    const struct {
        const char* text;
        std::string kept;
        bool cut;
    } cases[] = {
        {"abc", "abc", false},
        {"abcdefg", "abcdefg", false},                  // exactly N - 1 bytes
        {"abcdefgh", "abcdefg", true},                  // one byte too many
        {"abcdefghijklmnopqrstuvwxyz", "abcdefg", true},
        {"abcdef\xB1\xB1", "abcdef", true},             // a GBK pair across the last byte
        {"ab\xB1\xB1\xB2\xB2", "ab\xB1\xB1\xB2\xB2", false},
        {nullptr, "", false},
    };
    for (const auto& c : cases) {
        // The guard lies right after the field in the same struct, and both start as 'x'. That way
        // the zeros written after the kept text show, and so does any byte written past the field.
        struct {
            char field[8];
            char guard[8];
        } d;
        std::memset(&d, 'x', sizeof d);
        EXPECT_EQ(records::CopyField(d.field, c.text), c.cut) << (c.text ? c.text : "null");
        EXPECT_EQ(std::string(d.field), c.kept);
        // Every byte from the end of the kept text to the end of the field must be NUL, not only
        // the terminator.
        for (std::size_t i = c.kept.size(); i < sizeof d.field; ++i) EXPECT_EQ(d.field[i], '\0') << i;
        EXPECT_EQ(std::string(d.guard, sizeof d.guard), std::string(8, 'x'));
    }
    // A text given with its length (it may hold more than the array) is cut the same way.
    char field[4];
    // The length-taking form sees all six bytes, keeps three in the 4-byte array and reports a
    // cut.
    EXPECT_TRUE(records::CopyField(field, std::string("abcdef")));
    EXPECT_EQ(std::string(field), "abc");
}

// Record 3 (type 7) and record 4 keep their ids although records 1 and 2 before them are left out.
// IsLeftOut tells a left-out record apart from id 0, from ids past the highest (5 and 6) and from
// negative ids, all of which also read empty.
TEST_F(DataBase, UnusableValuesAreCheckedAsRecordsAreRead) {
    // Item types outside 0..7 leave their record out as the empty record; later ids stay.
    std::vector<SItemInfo> items;
    std::string error;
    ASSERT_TRUE(tools::parseItemTable(
        testsupport::itemTable({{"Odd", 8, 5}, {"Neg", -1, 5}, {"Bag", 7, 5}, {"Potion", 0, 5}}), items, error));
    writeFile("t.itm", tools::encodeItemDatabase(items));
    TCDataBase<SItemInfo> db;
    ASSERT_TRUE(db.Load("t.itm", 8, SItemInfo::kMagic));
    EXPECT_TRUE(isZero(db.Get(1)));
    EXPECT_TRUE(isZero(db.Get(2)));
    EXPECT_EQ(db.Get(3).m_nType, 7);
    EXPECT_STREQ(db.Get(4).m_szName, "Potion");
    // The records left out are known as such; the placeholder and the ids beyond are not.
    for (int id = -1; id <= 6; ++id) EXPECT_EQ(db.IsLeftOut(id), id == 1 || id == 2) << id;
    EXPECT_NE(log().find("item record 1 has the unknown type 8 and is left out"), std::string::npos);
    EXPECT_NE(log().find("item record 2 has the unknown type -1 and is left out"), std::string::npos);

    // Frame counts are held to the twenty names a record has.
    std::string skills = header("2lks");
    // Four skill records have frame counts 21, -3, 20 and 0. Out-of-range counts are held to the
    // nearest end of 0..20 (21 to 20, -3 to 0), in-range counts stay, and none of the four records
    // is left out. The count sits at byte 504 of each record; the rest is zeros.
    for (int count : {21, -3, 20, 0}) {
        std::string rec(SSkillInfo::kFileSize, '\0');
        plat::le::put32(reinterpret_cast<unsigned char*>(rec.data()) + 504, static_cast<std::uint32_t>(count));
        skills += rec;
    }
    writeFile("t.skl", skills);
    TCDataBase<SSkillInfo> sdb;
    ASSERT_TRUE(sdb.Load("t.skl", 8, SSkillInfo::kMagic));
    EXPECT_EQ(sdb.Get(1).m_nFrameCount, 20);
    EXPECT_EQ(sdb.Get(2).m_nFrameCount, 0);
    EXPECT_EQ(sdb.Get(3).m_nFrameCount, 20);
    EXPECT_EQ(sdb.Get(4).m_nFrameCount, 0);
    for (int id = 1; id <= 4; ++id) EXPECT_FALSE(sdb.IsLeftOut(id)) << "skill " << id << ": held, not left out";
    EXPECT_NE(log().find("skill record 1: frame count 21 held to 20"), std::string::npos);
    EXPECT_NE(log().find("skill record 2: frame count -3 held to 0"), std::string::npos);
}

// A table with a distinct value in every field of every record, built from the layout's own
// column names: texts of the field's full width (in GBK, some Chinese), integers of both signs
// (the checked type and frame count within their ranges).
template <class R>
std::string distinctTable(int records, std::vector<std::vector<std::string>>& cells) {
    // Fields without a key have no column. They are skipped both here and when the round trip
    // reads the cells back, which keeps the cells in the same order as the keyed fields.
    const auto& fields = records::Layout<R>::fields;
    std::string t = "id";
    for (const auto& f : fields)
        if (f.key) t += std::string("\t") + f.key;
    t += "\n";
    // One serial number runs over every cell of every record, so no two cells hold the same value.
    // A field read from the wrong offset or the wrong record would therefore show.
    int serial = 0;
    for (int id = 1; id <= records; ++id) {
        std::vector<std::string> row;
        t += std::to_string(id);
        for (const auto& f : fields) {
            if (!f.key) continue;
            ++serial;
            std::string v;
            // The two checked fields get values inside their ranges. Otherwise the loader would
            // leave the item out or hold the frame count, and the round trip would not match.
            if (std::is_same_v<R, SItemInfo> && std::string(f.key) == "type") {
                v = std::to_string(4 + id);  // item types are checked: 5, 6, 7
            } else if (std::is_same_v<R, SSkillInfo> && std::string(f.key) == "frames") {
                v = std::to_string(17 + id);  // so are frame counts: 18, 19, 20
            } else if (f.kind == records::Kind::Int) {
                // Integers alternate in sign with the serial and stay below 2*10^9 in size, inside
                // 32 bits: serial 1 gives -1000003 and serial 2 gives 2000006.
                v = std::to_string((serial % 2 ? -1 : 1) * (serial * 1000003 % 2000000000));
            } else if (f.kind == records::Kind::Byte) {
                // Byte fields take a letter; for example, serial 3 gives 'D'.
                v = std::string(1, static_cast<char>('A' + serial % 26));
            } else {
                // "\xE4\xB8\xAD" is one character, two bytes in GBK; fill to width - 1 bytes.
                v = "\xE4\xB8\xAD" + std::to_string(serial);
                // The GBK length of the prefix: two bytes for the character and one per digit.
                // With serial 12 in a 51-byte field that is 4, so 46 filler letters follow and the
                // text takes 50 GBK bytes, the most the field holds.
                std::size_t gbk = 2 + std::to_string(serial).size();
                v += std::string(f.width - 1 - gbk, static_cast<char>('a' + serial % 26));
            }
            row.push_back(v);
            t += "\t" + v;
        }
        t += "\n";
        // One row of cell strings per record, in keyed-field order, kept for the comparison after
        // loading.
        cells.push_back(row);
    }
    return t;
}

// Parses the distinct three-record table, encodes it and checks that the file is the 8-byte header
// plus three whole records. It then loads the file and compares every keyed field with the cell it
// came from: integers through stoi, byte fields with the cell's first character, and texts after
// converting GBK back to UTF-8. Finally the loaded records are encoded again and must reproduce
// the file's record bytes after the header.
template <class R>
void expectRoundTrip(bool (*parse)(std::string_view, std::vector<R>&, std::string&),
                     std::string (*encode)(const std::vector<R>&), std::uint32_t magic) {
    std::vector<std::vector<std::string>> cells;
    std::string table = distinctTable<R>(3, cells);
    std::vector<R> parsed;
    std::string error;
    ASSERT_TRUE(parse(table, parsed, error)) << error;
    const std::string file = encode(parsed);
    ASSERT_EQ(file.size(), 8 + 3 * R::kFileSize);
    writeFile("rt.db", file);
    TCDataBase<R> db;
    ASSERT_TRUE(db.Load("rt.db", 8, magic));
    ASSERT_EQ(db.GetMaxID(), 3);
    std::vector<R> loaded;
    for (int id = 1; id <= 3; ++id) {
        R r = db.Get(id);
        loaded.push_back(r);
        std::size_t c = 0;
        for (const auto& f : records::Layout<R>::fields) {
            if (!f.key) continue;
            // c advances only on keyed fields, so it indexes the row that distinctTable built in
            // the same order.
            const std::string& want = cells[static_cast<std::size_t>(id - 1)][c++];
            SCOPED_TRACE(std::string(f.key) + " of record " + std::to_string(id));
            if (f.kind == records::Kind::Int)
                EXPECT_EQ(records::intMember(r, f), std::stoi(want));
            else if (f.kind == records::Kind::Byte)
                EXPECT_EQ(records::byteMember(r, f), want[0]);
            else
                EXPECT_EQ(plat::gbkToUtf8(records::textMember(r, f)), want);
        }
    }
    EXPECT_EQ(encode(loaded).substr(8), file.substr(8));
}

TEST_F(DataBase, BothDatabasesRoundTripThroughTheWriter) {
    expectRoundTrip<SItemInfo>(tools::parseItemTable, tools::encodeItemDatabase, SItemInfo::kMagic);
    expectRoundTrip<SSkillInfo>(tools::parseSkillTable, tools::encodeSkillDatabase, SSkillInfo::kMagic);
}

// Each case feeds one item table to the parser. With an expected error, the table must be refused
// and the message must contain that text; otherwise the parser must give exactly one record. The
// name field holds 50 bytes and the picture 15, counted in GBK: 25 Chinese characters are 50 GBK
// bytes and fit, while 26 make 52. 2147483648 is one more than the largest 32-bit integer. Ids
// must run 1, 2, 3 in order, so a first id of 2 is refused.
TEST(DataBaseWriter, RefusesTablesThatDoNotFitTheirRecords) {
    const std::string head = "id\tname\tprice\tdescription\textra\ttype\tpicture\tlevel\thp\tmp\texp\tattack\tdefence"
                             "\tmoral\thitrate\tmaxhp\tmaxmp\n";
    auto row = [](const std::string& name, const std::string& picture = "p.bmp", const std::string& price = "1",
                  const std::string& id = "1") {
        // A data row for the 17-column header: id, name, price, an empty description and extra,
        // type 0, picture, then level 1 and nine zeros.
        return id + "\t" + name + "\t" + price + "\t\t\t0\t" + picture + "\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\n";
    };
    std::string zhong25;  // 25 Chinese characters: 50 bytes in GBK, 75 in UTF-8
    for (int i = 0; i < 25; ++i) zhong25 += "\xE4\xB8\xAD";
    struct Case {
        const char* what;
        std::string table;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"a 50-byte name fits", head + row(std::string(50, 'n')), nullptr},
        {"a 51-byte name does not", head + row(std::string(51, 'n')), "line 2: column \"name\" takes 51 bytes"},
        {"GBK bytes are counted, not UTF-8", head + row(zhong25), nullptr},
        {"one more Chinese character", head + row(zhong25 + "\xE4\xB8\xAD"), "column \"name\" takes 52 bytes"},
        {"a character GBK lacks", head + row("\xF0\x9F\x98\x80"), "is not UTF-8 text that GBK can hold"},
        {"broken UTF-8", head + row("\xC3"), "is not UTF-8 text that GBK can hold"},
        {"a 16-byte picture", head + row("n", "abcdefghijkl.bmp"), "column \"picture\" takes 16 bytes"},
        {"an integer too large", head + row("n", "p", "2147483648"), "column \"price\" \"2147483648\" is not"},
        {"not an integer", head + row("n", "p", "12a"), "is not a 32-bit integer"},
        {"an empty integer", head + row("n", "p", ""), "is not a 32-bit integer"},
        {"ids out of order", head + row("n", "p", "1", "2"), "line 2: id \"2\" where 1 comes next"},
        {"a missing cell", head + "1\tn\n", "line 2: 2 cells, the header has 17"},
        {"an unknown column", "id\tname\tcolour\n", "unknown column \"colour\""},
        {"a column named twice", "id\tname\tname\n", "column \"name\" named twice"},
        {"a missing column", "id\tname\n", "the header lacks the column \"price\""},
        {"no id column", head.substr(3), "names no \"id\" column"},
        {"no header at all", "# only a comment\n\n", "no header line"},
        {"comments, blank lines and CR LF", "# items\r\n\r\n" + head + "# first\n" + row("n"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SItemInfo> out;
        std::string error;
        bool ok = tools::parseItemTable(c.table, out, error);
        if (!c.error) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(out.size(), 1u);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }

    // Skill keys are one printable character or none.
    std::vector<std::vector<std::string>> cells;
    // A valid one-record skill table whose last cell is the key, as the cases below rely on. rfind
    // finds the tab just before that cell in the last row.
    std::string skills = distinctTable<SSkillInfo>(1, cells);
    std::vector<SSkillInfo> out;
    std::string error;
    ASSERT_TRUE(tools::parseSkillTable(skills, out, error)) << error;
    std::size_t keyCell = skills.rfind('\t');
    // Two characters, a blank, and a character of three UTF-8 bytes are each refused with a
    // message naming the key column. An empty key cell is accepted and stored as a zero byte.
    for (const char* key : {"QW", " ", "\xE4\xB8\xAD"}) {
        std::string bad = skills.substr(0, keyCell + 1) + key + "\n";
        EXPECT_FALSE(tools::parseSkillTable(bad, out, error)) << key;
        EXPECT_NE(error.find("column \"key\""), std::string::npos);
    }
    ASSERT_TRUE(tools::parseSkillTable(skills.substr(0, keyCell + 1) + "\n", out, error)) << error;
    EXPECT_EQ(out[0].m_cKey, '\0');
}

// The demo databases, written by the build from content/data.
TEST_F(DataBase, TheDemoDatabasesHoldWhatTheGameStartsWith) {
    // Loaded as the game loads them, by their game paths from a folder holding data/.
    const std::string data = testsupport::buildDir() + "/demo/data/";
    std::filesystem::create_directory("data");
    writeFile("data/items.itm", readFile(data + "items.itm"));
    writeFile("data/skill.skl", readFile(data + "skill.skl"));
    TCDataBase<SItemInfo> items;
    TCDataBase<SSkillInfo> skills;
    ASSERT_TRUE(items.Load("data\\items.itm", 8, 0x69746532));
    ASSERT_TRUE(skills.Load("data\\skill.skl", 8, 0x736B6C32));
    EXPECT_EQ(log(), "");  // nothing had to be cut, held or left out

    // Every item type from 0 to 7 must occur, and some item must need a level above 1. Some name
    // or description must also hold a byte of 0x81 or above, which in GBK text only the bytes of a
    // double-byte character carry.
    bool typeSeen[8] = {};
    bool levelAbove1 = false, chinese = false;
    for (int id = 1; id <= items.GetMaxID(); ++id) {
        SItemInfo r = items.Get(id);
        SCOPED_TRACE(r.m_szName);
        ASSERT_TRUE(r.m_nType >= 0 && r.m_nType <= 7);
        typeSeen[r.m_nType] = true;
        levelAbove1 = levelAbove1 || r.m_nLevel > 1;
        for (const char* t : {r.m_szName, r.m_szDescription})
            for (const char* c = t; *c; ++c) chinese = chinese || static_cast<unsigned char>(*c) >= 0x81;
        EXPECT_GT(r.m_nPrice, 0);
        EXPECT_NE(std::string(r.m_szPicture).find(".bmp"), std::string::npos);
        // A skill book must share its name with one of the loaded skills.
        if (r.m_nType == IT_SKILL_BOOK) {
            bool teaches = false;
            for (int s = 1; s <= skills.GetMaxID(); ++s) teaches = teaches || !std::strcmp(skills.Get(s).m_szName, r.m_szName);
            EXPECT_TRUE(teaches) << "a skill book is named like the skill it teaches";
        }
    }
    for (int t = 0; t < 8; ++t) EXPECT_TRUE(typeSeen[t]) << "type " << t;
    EXPECT_TRUE(levelAbove1);
    EXPECT_TRUE(chinese);

    // Every role starts with skill 1, so it is a plain blow that costs nothing; the hero learns
    // an attack and a heal later.
    ASSERT_EQ(skills.GetMaxID(), 3);
    EXPECT_NE(skills.Get(1).m_nType, 0);
    EXPECT_EQ(skills.Get(1).m_nMP, 0);
    EXPECT_NE(skills.Get(2).m_nType, 0);
    EXPECT_GT(skills.Get(2).m_nMP, 0);
    EXPECT_EQ(skills.Get(3).m_nType, 0);
    // Each skill must have a capital-letter key, at least one frame, a name for each counted
    // frame, an icon and a sound.
    for (int s = 1; s <= skills.GetMaxID(); ++s) {
        SSkillInfo r = skills.Get(s);
        EXPECT_TRUE(r.m_cKey >= 'A' && r.m_cKey <= 'Z') << r.m_szName;
        EXPECT_GT(r.m_nFrameCount, 0);
        for (int k = 0; k < r.m_nFrameCount; ++k) EXPECT_NE(r.m_szFrames[k][0], '\0');
        EXPECT_NE(r.m_szIcon[0], '\0');
        EXPECT_NE(r.m_szSound[0], '\0');
    }
}

}  // namespace
