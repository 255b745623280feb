// The package reader on packages made by the package writer and on hand-made byte fixtures:
// lookups, block layouts, selection rules, messages, and corrupt directories and entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CompressLZ77.h"
#include "Log.h"
#include "PackageWriter.h"
#include "QPK_File.h"
#include "TestSupport.h"
#include "plat/headless.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// "无法打开文件" and "不是合法的Ostrivo游戏数据包文件，打开失败。" around the file name.
const std::string kCannotOpen = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE";
const std::string kNotAPackage =
    "\xB2\xBB\xCA\xC7\xBA\xCF\xB7\xA8\xB5\xC4Ostrivo\xD3\xCE\xCF\xB7\xCA\xFD\xBE\xDD\xB0\xFC\xCE\xC4\xBC\xFE\xA3\xAC\xB4\xF2"
    "\xBF\xAA\xCA\xA7\xB0\xDC\xA1\xA3";

std::string WritePackage(const std::string& file, const Entries& entries) {
    std::string bytes = tools::packageBytes(tools::treeFromEntries(entries));
    testsupport::writeFile(file, bytes);
    return bytes;
}

std::string ReadEntry(CQPK_File& qpk, const char* path, bool* ok = nullptr) {
    bool found = qpk.FindEntry(path);
    if (ok) *ok = found;
    if (!found) return "<missing>";
    std::string out(static_cast<std::size_t>(qpk.GetSize()), '\0');
    if (!qpk.Read(out.data(), 0)) return "<refused>";
    return out;
}

// Text that compresses well, so that the writer stores it as blocks.
std::string Compressible(std::size_t n) {
    std::string s;
    for (int line = 0; s.size() < n; ++line) s += "[panel" + std::to_string(line % 37) + "]\r\nx=" + std::to_string(line) + "\r\n";
    s.resize(n);
    return s;
}

// ---- hand-made bytes ------------------------------------------------------------------------

struct Rec {
    std::uint32_t size, unpacked, offset;
    std::uint8_t type, compressed;
    std::string name;
};

std::string HandMade(std::uint32_t dataBase, std::uint32_t rootCount, const std::vector<Rec>& records,
                     const std::string& tail = "") {
    std::string out = "QPK1";
    plat::le::append32(out, dataBase);
    plat::le::append32(out, rootCount);
    for (const Rec& r : records) {
        SQPKRecord rec;
        rec.dwSize = r.size;
        rec.dwUnpacked = r.unpacked;
        rec.dwOffset = r.offset;
        rec.byType = r.type;
        rec.byCompressed = r.compressed;
        rec.dwNameLength = static_cast<std::uint32_t>(r.name.size());
        unsigned char raw[qpk::kRecordSize];
        rec.Store(raw);
        out.append(reinterpret_cast<const char*>(raw), sizeof raw);
        out += r.name;
        out += '\0';
    }
    return out + tail;
}

class Qpk : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    plat::headless::Host& host = plat::headless::install();

    std::string Log() { return testsupport::fileExists(CLog::kFileName) ? testsupport::readFile(CLog::kFileName) : ""; }
};

TEST_F(Qpk, EmptyRootOpensAndFindsNothing) {
    WritePackage("empty.qpk", {});
    CQPK_File qpk;
    EXPECT_TRUE(qpk.Open("empty.qpk"));
    EXPECT_FALSE(qpk.FindEntry("a"));
    EXPECT_FALSE(qpk.FindEntry(""));
    EXPECT_EQ(qpk.GetSize(), -1);
    char b;
    EXPECT_FALSE(qpk.Read(&b, 0));
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(Qpk, LookupsArePathsUnderRootCaseSensitiveWithBackslashesOnly) {
    WritePackage("t.qpk", {{"a\\b.ini", "ab"}, {"top.txt", "top"}, {"a\\c\\d.bmp", "deep"}});
    CQPK_File qpk;
    ASSERT_TRUE(qpk.Open("t.qpk"));
    struct Case {
        const char* path;
        const char* content;
    };
    for (Case c : std::vector<Case>{{"a\\b.ini", "ab"},
                                    {"top.txt", "top"},
                                    {"a\\c\\d.bmp", "deep"},
                                    {"A\\b.ini", "<missing>"},
                                    {"a\\B.ini", "<missing>"},
                                    {"a/b.ini", "<missing>"},
                                    {"b.ini", "<missing>"},
                                    {"\\a\\b.ini", "<missing>"},
                                    {"root\\top.txt", "<missing>"},
                                    {"a\\\\b.ini", "<missing>"},
                                    {"a\\c\\d.bmp\\", "<missing>"}}) {
        EXPECT_EQ(ReadEntry(qpk, c.path), c.content) << c.path;
    }
    // A folder is an entry too: it can be selected.
    EXPECT_TRUE(qpk.FindEntry("a\\c"));
    EXPECT_EQ(qpk.GetSize(), 0);
}

TEST_F(Qpk, NamesAreMatchedAsTheirPathsSpellThem) {
    // An empty name is a component of its own; a name ends at its first zero byte; a name that
    // holds a backslash cannot be reached, since the backslash splits the path.
    std::string dir = HandMade(0, 4,
                               {{1, 0, 0, 1, 0, ""},
                                {1, 1, 0, 0, 0, std::string("x\0y", 3)},
                                {1, 0, 0, 1, 0, "a"},
                                {1, 1, 1, 0, 0, "b\\c"},
                                {1, 1, 2, 0, 0, "e"},
                                {1, 1, 3, 0, 0, ""}});
    plat::le::put32(reinterpret_cast<unsigned char*>(dir.data()) + 4, static_cast<std::uint32_t>(dir.size()));
    testsupport::writeFile("t.qpk", dir + "XBEF");
    CQPK_File qpk;
    ASSERT_TRUE(qpk.Open("t.qpk"));
    struct Case {
        const char* path;
        const char* content;
    };
    for (Case c : std::vector<Case>{{"\\e", "E"},
                                    {"x", "X"},
                                    {"x\\", "<missing>"},
                                    {"a\\", "F"},
                                    {"b\\c", "<missing>"},
                                    {"a\\b\\c", "<missing>"},
                                    {"e", "<missing>"}}) {
        EXPECT_EQ(ReadEntry(qpk, c.path), c.content) << c.path;
    }
    EXPECT_TRUE(qpk.FindEntry(""));  // the folder of the empty name
    EXPECT_EQ(qpk.GetSize(), 0);
}

TEST_F(Qpk, ADirectoryCostsWhatItsBytesAreWorth) {
    // Folders nested 20,000 deep with one-letter names (520 KB), and one folder with a name of
    // 1,000,000 bytes and 1,000 children (1 MB): each opens and finds its entries where the
    // address space can grow by 64 MB only.
    std::vector<Rec> deep(20000, Rec{1, 0, 0, 1, 0, "a"});
    deep.push_back(Rec{2, 2, 0, 0, 0, "f"});
    std::string deepPath;
    for (int i = 0; i < 20000; ++i) deepPath += "a\\";
    deepPath += "f";
    const std::string longName(1000000, 'n');
    std::vector<Rec> wide{Rec{1000, 0, 0, 1, 0, longName}};
    for (int i = 0; i < 1000; ++i) wide.push_back(Rec{2, 2, 0, 0, 0, std::to_string(i)});
    struct Case {
        const char* what;
        std::vector<Rec> records;
        std::string path;
    };
    const Case cases[] = {
        {"deep folders", deep, deepPath},
        {"one long-named folder", wide, longName + "\\999"},
    };
    for (const Case& c : cases) {
        std::string bytes = HandMade(0, 1, c.records);
        plat::le::put32(reinterpret_cast<unsigned char*>(bytes.data()) + 4, static_cast<std::uint32_t>(bytes.size()));
        testsupport::writeFile("t.qpk", bytes + "ok");
        EXPECT_EQ(testsupport::runWithMemoryLimit(64u << 20, [&] {
                      CQPK_File qpk;
                      ASSERT_TRUE(qpk.Open("t.qpk"));
                      EXPECT_EQ(ReadEntry(qpk, c.path.c_str()), "ok");
                      EXPECT_FALSE(qpk.FindEntry((c.path + "x").c_str()));
                  }),
                  0)
            << c.what;
    }
}

TEST_F(Qpk, CompressedEntriesAreCutInBlocksOf49152) {
    struct Case {
        std::size_t size;
        std::vector<std::size_t> blocks;
    };
    for (const Case& c : std::vector<Case>{{98304, {49152, 49152}}, {49153, {49152, 1}}, {49152, {49152}}, {1000, {1000}}}) {
        std::string content = Compressible(c.size);
        std::string bytes = WritePackage("t.qpk", {{"big.ini", content}});
        // The one record follows the header; its data is a chain of u16-prefixed streams that
        // each decode to the block lengths above.
        SQPKRecord r = SQPKRecord::Parse(reinterpret_cast<const unsigned char*>(bytes.data()) + qpk::kHeaderSize);
        ASSERT_NE(r.byCompressed, 0) << c.size;
        EXPECT_EQ(r.dwUnpacked, c.size);
        std::size_t at = plat::le::u32(reinterpret_cast<const unsigned char*>(bytes.data()) + 4) + r.dwOffset;
        std::size_t end = at + r.dwSize;
        std::size_t blocks = 0;
        CCompressLZ77 codec;
        while (at < end) {
            std::size_t packed = plat::le::u16(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
            ASSERT_LT(blocks, c.blocks.size());
            std::vector<unsigned char> out(c.blocks[blocks]);
            EXPECT_TRUE(codec.Decompress(out.data(), static_cast<int>(out.size()),
                                         reinterpret_cast<const unsigned char*>(bytes.data()) + at + 2, static_cast<int>(packed)));
            at += 2 + packed;
            ++blocks;
        }
        EXPECT_EQ(at, end);
        EXPECT_EQ(blocks, c.blocks.size()) << c.size;

        CQPK_File qpk;
        ASSERT_TRUE(qpk.Open("t.qpk"));
        EXPECT_EQ(ReadEntry(qpk, "big.ini"), content) << c.size;
    }
}

TEST_F(Qpk, EmptyRawEntryReadsAndWritesNothing) {
    WritePackage("t.qpk", {{"empty.txt", ""}});
    CQPK_File qpk;
    ASSERT_TRUE(qpk.Open("t.qpk"));
    ASSERT_TRUE(qpk.FindEntry("empty.txt"));
    EXPECT_EQ(qpk.GetSize(), 0);
    char sentinel = 'S';
    EXPECT_TRUE(qpk.Read(&sentinel, 0));
    EXPECT_EQ(sentinel, 'S');
}

TEST_F(Qpk, MissingFilesShortFilesAndWrongMagicAreRefusedWithTheirMessages) {
    testsupport::writeFile("short.qpk", "QPK1\0\0\0\0");
    testsupport::writeFile("magic.qpk", std::string("QPK2\0\0\0\0\0\0\0\0", 12));
    testsupport::writeFile("zero.qpk", "");
    struct Case {
        const char* file;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{{"missing.qpk", kCannotOpen + "missing.qpk"},
                                           {"short.qpk", "short.qpk" + kNotAPackage},
                                           {"magic.qpk", "magic.qpk" + kNotAPackage},
                                           {"zero.qpk", "zero.qpk" + kNotAPackage}}) {
        host.boxes.clear();
        CQPK_File qpk;
        EXPECT_FALSE(qpk.Open(c.file)) << c.file;
        ASSERT_EQ(host.boxes.size(), 1u) << c.file;
        EXPECT_EQ(host.boxes[0].text, c.text);
        EXPECT_FALSE(host.boxes[0].owned);
        EXPECT_EQ(host.boxes[0].caption, "Error");  // the default caption: none was passed
        EXPECT_EQ(host.boxes[0].type, plat::MB_ICONERROR);
        EXPECT_FALSE(qpk.FindEntry("a"));
    }
}

TEST_F(Qpk, AFailedLookupKeepsTheSelection) {
    WritePackage("t.qpk", {{"one.txt", "first"}, {"two.txt", "second entry"}});
    CQPK_File qpk;
    ASSERT_TRUE(qpk.Open("t.qpk"));
    ASSERT_TRUE(qpk.FindEntry("one.txt"));
    EXPECT_FALSE(qpk.FindEntry("three.txt"));
    EXPECT_FALSE(qpk.FindEntry("one.txt\\x"));
    EXPECT_EQ(qpk.GetSize(), 5);
    std::string out(5, '\0');
    EXPECT_TRUE(qpk.Read(out.data(), 1));
    EXPECT_EQ(out, "first");
}

TEST_F(Qpk, AFailedOpenLeavesTheReaderAsItWasAndAGoodOneReplacesIt) {
    WritePackage("a.qpk", {{"x.txt", "from a"}});
    WritePackage("b.qpk", {{"y.txt", "from b"}});
    // A directory that announces two root records but holds one.
    testsupport::writeFile("cut.qpk", HandMade(12, 2, {{1, 1, 0, 0, 0, "x.txt"}}));
    CQPK_File qpk;
    ASSERT_TRUE(qpk.Open("a.qpk"));
    ASSERT_TRUE(qpk.FindEntry("x.txt"));
    for (const char* bad : {"missing.qpk", "cut.qpk"}) {
        EXPECT_FALSE(qpk.Open(bad));
        EXPECT_EQ(qpk.GetSize(), 6) << bad;  // still selected, still read from a.qpk
        std::string out(6, '\0');
        EXPECT_TRUE(qpk.Read(out.data(), 0));
        EXPECT_EQ(out, "from a");
    }
    ASSERT_TRUE(qpk.Open("b.qpk"));
    EXPECT_EQ(qpk.GetSize(), -1);  // the selection is cleared
    EXPECT_EQ(ReadEntry(qpk, "x.txt"), "<missing>");
    EXPECT_EQ(ReadEntry(qpk, "y.txt"), "from b");
    qpk.Close();
    EXPECT_FALSE(qpk.FindEntry("y.txt"));
}

TEST_F(Qpk, LookupsStayInMemoryAndEachReadOpensTheFile) {
    WritePackage("t.qpk", {{"x.txt", "first"}});
    CQPK_File qpk;
    ASSERT_TRUE(qpk.Open("t.qpk"));
    std::remove("t.qpk");
    EXPECT_TRUE(qpk.FindEntry("x.txt"));
    EXPECT_EQ(qpk.GetSize(), 5);
    std::string out(5, '\0');
    EXPECT_FALSE(qpk.Read(out.data(), 0));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, kCannotOpen + "t.qpk");
    // The same name with new content: the next read sees it (the directory is the old one).
    WritePackage("t.qpk", {{"x.txt", "again"}});
    EXPECT_TRUE(qpk.Read(out.data(), 0));
    EXPECT_EQ(out, "again");
}

TEST_F(Qpk, CutShortDirectoriesAreNoPackage) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string good = HandMade(12, 1, {{1, 0, 0, 1, 0, "d"}, {0, 0, 0, 0, 0, "f"}});
    const std::vector<Case> cases = {
        {"a root count past the records", HandMade(12, 3, {{0, 0, 0, 0, 0, "a"}})},
        {"a child count past the records", HandMade(12, 1, {{5, 0, 0, 1, 0, "d"}, {0, 0, 0, 0, 0, "f"}})},
        {"a record cut in the middle", good.substr(0, good.size() - 10)},
        {"a name without its terminator", good.substr(0, good.size() - 1)},
        {"a name length past the end", HandMade(12, 1, {{0, 0, 0, 0, 0, "abc"}}).replace(28, 4, "\xFF\xFF\xFF\x7F", 4)},
        {"a huge root count", HandMade(12, 0xFFFFFFFFu, {{0, 0, 0, 0, 0, "a"}})},
    };
    for (const Case& c : cases) {
        testsupport::writeFile("bad.qpk", c.bytes);
        host.boxes.clear();
        CQPK_File qpk;
        EXPECT_FALSE(qpk.Open("bad.qpk")) << c.what;
        ASSERT_EQ(host.boxes.size(), 1u) << c.what;
        EXPECT_EQ(host.boxes[0].text, "bad.qpk" + kNotAPackage) << c.what;
    }
    testsupport::writeFile("good.qpk", good);
    CQPK_File qpk;
    EXPECT_TRUE(qpk.Open("good.qpk"));
    EXPECT_TRUE(qpk.FindEntry("d\\f"));
}

TEST_F(Qpk, RecordsAreReadAsTheFormatSays) {
    // Two root folders of the same name: the later one is found, the earlier one's child is
    // still read from its place. A type byte of 7 is a file. Data base 200 is honoured.
    std::string dir = HandMade(0, 3,
                               {{1, 0, 0, 1, 0, "d"},
                                {1, 0, 0, 1, 0, "d"},
                                {3, 3, 0, 7, 0, "odd"},
                                {3, 3, 3, 0, 0, "old"},
                                {3, 3, 6, 0, 0, "new"}});
    std::string bytes = dir;
    plat::le::put32(reinterpret_cast<unsigned char*>(bytes.data()) + 4, 200);
    ASSERT_LT(bytes.size(), 200u);
    bytes.resize(200, '\0');
    bytes += "ODDOLDNEW";
    testsupport::writeFile("t.qpk", bytes);
    CQPK_File qpk;
    ASSERT_TRUE(qpk.Open("t.qpk"));
    EXPECT_EQ(ReadEntry(qpk, "d\\new"), "NEW");
    EXPECT_EQ(ReadEntry(qpk, "d\\old"), "<missing>");
    EXPECT_EQ(ReadEntry(qpk, "odd"), "ODD");
}

// A block of its u16 packed length and the encoder's stream of `bytes`.
std::string Block(const std::string& bytes) {
    CCompressLZ77 codec;
    std::vector<unsigned char> stream(bytes.size() + 6);
    const int packed = codec.Compress(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                      stream.data());
    EXPECT_GT(packed, 0);
    std::string out;
    plat::le::append16(out, static_cast<std::uint16_t>(packed));
    return out + std::string(stream.begin(), stream.begin() + packed);
}

TEST_F(Qpk, CorruptEntriesAreRefusedWithALogLine) {
    // One good block (the stream of "AAAAAAAA", 4 bytes) to build the compressed cases from.
    const std::string stream("\x20\x90\x66\x80", 4);
    const std::string block = std::string("\x04\x00", 2) + stream;
    // A full first block, which decodes whole, so that a stray byte after it is where the
    // header of the second block would be.
    const std::string full = Block(std::string(qpk::kBlockSize, 'A'));
    const auto fullSize = static_cast<std::uint32_t>(full.size());
    struct Case {
        const char* what;
        Rec rec;
        std::string data;
        const char* line;
    };
    const char* kRead = "cqpk:read error.read size do not equal real size.";
    const char* kRaw = "cqpk:read error.raw entry size do not equal unpacked size.";
    const char* kBlock = "cqpk:read error.compressed block do not fit the entry.";
    const std::vector<Case> cases = {
        {"a good compressed entry", {6, 8, 0, 0, 1, "e"}, block, nullptr},
        {"data past the end of the file", {6, 8, 1, 0, 1, "e"}, block, kRead},
        {"an offset far past the end", {6, 8, 0xFFFFFFF0u, 0, 1, "e"}, block, kRead},
        {"a raw entry larger than its unpacked size", {6, 2, 0, 0, 0, "e"}, block, kRaw},
        {"a raw entry smaller than its unpacked size", {2, 6, 0, 0, 0, "e"}, block, kRaw},
        {"a block length past the stored size", {5, 8, 0, 0, 1, "e"}, block, kBlock},
        {"a block header past the stored size", {fullSize + 1, qpk::kBlockSize + 1, 0, 0, 1, "e"}, full + "\x01", kBlock},
        {"blocks that end before the unpacked size", {6, 9, 0, 0, 1, "e"}, block, kBlock},
        {"a stream that does not decode", {6, 8, 0, 0, 1, "e"}, std::string("\x04\x00\xFF\xFF\xFF\xFF", 6), kBlock},
    };
    for (const Case& c : cases) {
        std::string dir = HandMade(0, 1, {c.rec});
        plat::le::put32(reinterpret_cast<unsigned char*>(dir.data()) + 4, static_cast<std::uint32_t>(dir.size()));
        testsupport::writeFile("t.qpk", dir + c.data);
        std::remove(CLog::kFileName);
        CQPK_File qpk;
        ASSERT_TRUE(qpk.Open("t.qpk")) << c.what;
        ASSERT_TRUE(qpk.FindEntry("e"));
        // Exactly the unpacked size, on the heap, so that any write past it is caught.
        std::vector<char> out(c.rec.unpacked);
        bool ok = qpk.Read(out.data(), 0);
        if (!c.line) {
            EXPECT_TRUE(ok) << c.what;
            EXPECT_EQ(std::string(out.begin(), out.end()), "AAAAAAAA");
            EXPECT_EQ(Log(), "");
        } else {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_NE(Log().find(c.line), std::string::npos) << c.what << ": " << Log();
        }
    }
}

TEST_F(Qpk, TheBlockLoopReadsNothingPastTheStoredBytes) {
    // A full first block, then a second block of one byte whose header and stream would
    // decode if the loop read past the stored size it is given: it must refuse instead.
    const std::string second = std::string("\x02\x00", 2) + std::string("\x20\x80", 2);  // the literal 'A'
    const std::string bytes = Block(std::string(qpk::kBlockSize, 'A')) + second;
    const std::size_t first = bytes.size() - second.size();
    struct Case {
        const char* what;
        std::size_t stored;
        bool ok;
    };
    const Case cases[] = {
        {"both blocks inside", bytes.size(), true},
        {"the second header cut after its first byte", first + 1, false},
        {"the second stream cut after its first byte", first + 3, false},
        {"the first block alone", first, false},
    };
    CCompressLZ77 codec;
    for (const Case& c : cases) {
        std::vector<unsigned char> out(qpk::kBlockSize + 1, 0);
        EXPECT_EQ(CQPK_File::UnpackBlocks(codec, reinterpret_cast<const unsigned char*>(bytes.data()), c.stored, out.data(),
                                          out.size()),
                  c.ok)
            << c.what;
        if (c.ok) {
            EXPECT_EQ(out.back(), 'A');
        }
    }
}

TEST_F(Qpk, AnEntryGetsNoSizeThatItsStoredBytesCannotYield) {
    // Callers allocate what GetSize gives before they read: a size the stored bytes cannot
    // unpack to is -1 at once, with the line its read would log. Each block of a compressed
    // entry takes at least 4 stored bytes (its length and the 9 bits of its first literal) and
    // unpacks to at most 49152.
    const std::string block = std::string("\x04\x00\x20\x90\x66\x80", 6);  // "AAAAAAAA"
    const char* kRead = "cqpk:read error.read size do not equal real size.";
    const char* kRaw = "cqpk:read error.raw entry size do not equal unpacked size.";
    const char* kBlock = "cqpk:read error.compressed block do not fit the entry.";
    struct Case {
        const char* what;
        Rec rec;
        int size;
        const char* line;
    };
    const Case cases[] = {
        {"a raw entry", {6, 6, 0, 0, 0, "e"}, 6, nullptr},
        {"a raw entry of 2 GiB in a file of 6 bytes", {0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0, "e"}, -1, kRead},
        {"a raw entry claiming 2 GiB from 6 bytes", {6, 0x7FFFFFFF, 0, 0, 0, "e"}, -1, kRaw},
        {"an entry past the end of the file", {6, 6, 1, 0, 0, "e"}, -1, kRead},
        {"one block of 49152", {6, 49152, 0, 0, 1, "e"}, 49152, nullptr},
        {"one block of 49153", {6, 49153, 0, 0, 1, "e"}, -1, kBlock},
        {"a compressed entry claiming 2 GiB from 6 bytes", {6, 0x7FFFFFFF, 0, 0, 1, "e"}, -1, kBlock},
        {"3 stored bytes, no room for a block", {3, 1, 0, 0, 1, "e"}, -1, kBlock},
        {"an empty compressed entry", {0, 0, 0, 0, 1, "e"}, 0, nullptr},
        {"a size past the int range", {6, 0x80000000u, 0, 0, 1, "e"}, -1, nullptr},
        {"a directory claiming 2 GiB", {0, 0x7FFFFFFF, 0, 1, 0, "e"}, -1, kRaw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = HandMade(0, 1, {c.rec});
        plat::le::put32(reinterpret_cast<unsigned char*>(dir.data()) + 4, static_cast<std::uint32_t>(dir.size()));
        testsupport::writeFile("t.qpk", dir + block);
        std::remove(CLog::kFileName);
        CQPK_File qpk;
        ASSERT_TRUE(qpk.Open("t.qpk"));
        ASSERT_TRUE(qpk.FindEntry("e"));
        EXPECT_EQ(qpk.GetSize(), c.size);
        if (c.line) {
            EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
        } else {
            EXPECT_EQ(Log(), "");
        }
        if (c.size < 0) {
            char untouched = 'u';
            EXPECT_FALSE(qpk.Read(&untouched, 0));
            EXPECT_EQ(untouched, 'u');
        }
    }
}

TEST_F(Qpk, TheWriterStoresEntriesRawWhenBlocksWouldNotBeSmaller) {
    std::string noise;
    std::uint32_t s = 5;
    for (int k = 0; k < 70000; ++k) noise += static_cast<char>((s = s * 1103515245u + 12345u) >> 24);
    // The first block compresses, the second does not and is stored as literals: the entry
    // as a whole is still smaller, so it stays compressed. Noise alone is stored raw.
    std::string mixed = Compressible(49152) + noise.substr(0, 5000);
    std::string bytes = WritePackage("t.qpk", {{"noise", noise}, {"text", Compressible(70000)}, {"mixed", mixed}, {"tiny", "ab"}});
    CQPK_File qpk;
    ASSERT_TRUE(qpk.Open("t.qpk"));
    EXPECT_EQ(ReadEntry(qpk, "noise"), noise);
    EXPECT_EQ(ReadEntry(qpk, "text"), Compressible(70000));
    EXPECT_EQ(ReadEntry(qpk, "mixed"), mixed);
    EXPECT_EQ(ReadEntry(qpk, "tiny"), "ab");
    // Records in name order: mixed, noise, text, tiny.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + qpk::kHeaderSize;
    std::vector<std::pair<std::string, int>> seen;
    for (int k = 0; k < 4; ++k) {
        SQPKRecord r = SQPKRecord::Parse(p);
        seen.emplace_back(std::string(reinterpret_cast<const char*>(p) + qpk::kRecordSize, r.dwNameLength), r.byCompressed);
        if (r.byCompressed == 0) {
            EXPECT_EQ(r.dwSize, r.dwUnpacked);
        }
        p += qpk::kRecordSize + r.dwNameLength + 1;
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"mixed", 1}, {"noise", 0}, {"text", 1}, {"tiny", 0}}));
}

}  // namespace
