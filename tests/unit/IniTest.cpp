// The INI reader's own parsing rules, on disk files and on entries of game packages.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "ClaimingPackage.h"
#include "Ini.h"
#include "Log.h"
#include "PackageWriter.h"
#include "QPK_File.h"
#include "TestSupport.h"
#include "plat/headless.h"

namespace {

std::string Str(CIni& ini, const char* section, const char* key) {
    std::unique_ptr<char[]> v(ini.GetString(section, key));
    return v.get();
}

TEST(Ini, KeySearchRunsIntoLaterSectionsWithEitherLineEnd) {
    testsupport::TempDir dir;
    for (const char* eol : {"\r\n", "\n"}) {
        std::string text = std::string("[a]") + eol + "x=1" + eol + "[b]" + eol + "y=2" + eol;
        testsupport::writeFile("t.ini", text);
        CIni ini("t.ini", nullptr);
        EXPECT_FALSE(ini.IsFailed());
        EXPECT_EQ(ini.GetInt("a", "y"), 2);
        EXPECT_EQ(ini.GetInt("b", "x"), 0);
        EXPECT_EQ(ini.GetInt("c", "x"), 0);
        EXPECT_EQ(Str(ini, "a", "x"), "1");
    }
}

TEST(Ini, KeysAndValuesEndWhereTheRulesSay) {
    testsupport::TempDir dir;
    testsupport::writeFile("t.ini",
                           "[s]\r\nkey = 5\r\nk2= 5\r\nv=abc;comment\r\nw=a]b\r\nt=x\ty\r\n;k3=9\r\n[S]\r\nonly=1\r\n");
    CIni ini("t.ini", nullptr);
    EXPECT_EQ(Str(ini, "s", "key"), "");      // the key is "key " with its blank
    EXPECT_EQ(Str(ini, "s", "key "), " 5");
    EXPECT_EQ(Str(ini, "s", "k2"), " 5");      // the blank stays in the value
    EXPECT_EQ(ini.GetInt("s", "k2"), 5);
    EXPECT_EQ(Str(ini, "s", "v"), "abc");
    EXPECT_EQ(Str(ini, "s", "w"), "a");
    EXPECT_EQ(Str(ini, "s", "t"), "x");
    EXPECT_EQ(Str(ini, "s", "k3"), "");        // a comment line has the empty key
    EXPECT_EQ(ini.GetInt("S", "only"), 1);     // section names are case-sensitive...
    EXPECT_EQ(ini.GetInt("s", "only"), 1);     // ...and the search runs on into [S]
    EXPECT_EQ(Str(ini, "missing", "only"), "");
}

TEST(Ini, AKeyWhoseLineEndsAtItsNameHasTheEmptyValue) {
    testsupport::TempDir dir;
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"LF", "[s]\nflag\nname=x\n"},
        {"CR LF", "[s]\r\nflag\r\nname=x\r\n"},
        {"at the end of the file", "[s]\nname=x\nflag"},
    };
    for (const Case& c : cases) {
        testsupport::writeFile("t.ini", c.text);
        CIni ini("t.ini", nullptr);
        EXPECT_EQ(Str(ini, "s", "flag"), "") << c.what;
        EXPECT_EQ(ini.GetInt("s", "flag"), 0) << c.what;
        EXPECT_EQ(Str(ini, "s", "name"), "x") << c.what;
    }
}

TEST(Ini, ADiskPathOfAnyLengthOpensThatFile) {
    testsupport::TempDir dir;
    // A path of 267 bytes whose first 255 bytes name another file.
    const std::string folder(200, 'a'), inner(60, 'b');
    std::filesystem::create_directories(folder + "/" + inner);
    const std::string path = folder + "/" + inner + "/t.ini";
    testsupport::writeFile(path, "[a]\nx=1\n");
    testsupport::writeFile(path.substr(0, 255), "[a]\nx=2\n");
    ASSERT_EQ(path.size(), 267u);
    CIni ini;
    EXPECT_TRUE(ini.Open(path.c_str(), nullptr));
    EXPECT_EQ(ini.GetInt("a", "x"), 1);
    // Without the file, the open fails rather than reading the other one.
    std::filesystem::remove(path);
    EXPECT_FALSE(ini.Open(path.c_str(), nullptr));
    EXPECT_EQ(ini.GetInt("a", "x"), 0);
}

TEST(Ini, SectionsStartOnlyAtALineStartAndNamesEndAtTheirDelimiters) {
    testsupport::TempDir dir;
    // "[a]" after a key and " [c]" after a blank are no headers; a name ends at ';', TAB, CR or
    // ']'; a key holding a NUL byte is compared up to it.
    const std::string text = std::string("[top]\nx=[a]\nk=1\n [c]\nk=2\n[c]\nk=3\n[d;e]\nk=4\n[f\tg]\nk=5\n[h\r\n") +
                             std::string("ab\0cd=6\n", 8) + "[[i]\nk=7\n";
    testsupport::writeFile("t.ini", text);
    CIni ini("t.ini", nullptr);
    EXPECT_EQ(ini.GetInt("top", "k"), 1);
    EXPECT_EQ(ini.GetInt("a", "k"), 0);
    EXPECT_EQ(ini.GetInt("c", "k"), 3);
    EXPECT_EQ(ini.GetInt("d", "k"), 4);
    EXPECT_EQ(ini.GetInt("d;e", "k"), 0);
    EXPECT_EQ(ini.GetInt("f", "k"), 5);
    EXPECT_EQ(ini.GetInt("h", "ab"), 6);
    EXPECT_EQ(ini.GetInt("[i", "k"), 7);
    EXPECT_EQ(ini.GetInt("i", "k"), 0);
}

TEST(Ini, TheFirstOfTwoEqualHeadersWinsButTheSearchRunsOn) {
    testsupport::TempDir dir;
    testsupport::writeFile("t.ini", "[a]\nx=1\n[a]\nx=2\ny=3\n");
    CIni ini("t.ini", nullptr);
    EXPECT_EQ(ini.GetInt("a", "x"), 1);
    EXPECT_EQ(ini.GetInt("a", "y"), 3);
}

TEST(Ini, EmptyOrMissingFilesFailAndAnswerNothing) {
    testsupport::TempDir dir;
    testsupport::writeFile("empty.ini", "");
    for (const char* name : {"empty.ini", "missing.ini"}) {
        CIni ini;
        EXPECT_FALSE(ini.Open(name, nullptr)) << name;
        EXPECT_TRUE(ini.IsFailed()) << name;
        EXPECT_EQ(Str(ini, "a", "b"), "");
        EXPECT_EQ(ini.GetInt("a", "b"), 0);
    }
}

TEST(Ini, KeysOfSixtyFourBytesOrMoreMatchNothing) {
    testsupport::TempDir dir;
    std::string k63(63, 'k');
    std::string k64(64, 'k');
    testsupport::writeFile("t.ini", "[s]\n" + k64 + "=1\n" + k63 + "=2\n");
    CIni ini("t.ini", nullptr);
    EXPECT_EQ(ini.GetInt("s", k63.c_str()), 2);
    EXPECT_EQ(ini.GetInt("s", k64.c_str()), 0);
}

TEST(Ini, ValuesAtTheVeryEndAndReopening) {
    testsupport::TempDir dir;
    testsupport::writeFile("t.ini", "[s]\nx=42");
    CIni ini("t.ini", nullptr);
    EXPECT_EQ(ini.GetInt("s", "x"), 42);
    testsupport::writeFile("u.ini", "[s]\nx=7\n");
    EXPECT_TRUE(ini.Open("u.ini", nullptr));
    EXPECT_EQ(ini.GetInt("s", "x"), 7);
    ini.Close();
    EXPECT_EQ(ini.GetInt("s", "x"), 0);
}

TEST(Ini, PackageEntriesAnswerLikeDiskFiles) {
    testsupport::TempDir dir;
    auto& host = plat::headless::install();
    // A long file, so that the entry is stored in several compressed blocks, with the keys
    // looked up at its start, across the first block boundary and at its end.
    std::string big = "[first]\r\nk=1\r\n";
    for (int i = 0; big.size() < 120000; ++i) big += "[s" + std::to_string(i) + "]\r\nkey" + std::to_string(i) + "=" + std::to_string(i * 7) + "\r\n";
    big += "[last]\r\nend=99";
    std::string bytes = tools::packageBytes(tools::treeFromEntries({
        {"crlf.ini", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
        {"ui\\lf.ini", "[a]\nx=1\n[b]\ny=2\n"},
        {"big.ini", big},
        {"empty.ini", ""},
    }));
    testsupport::writeFile("main.qpk", bytes);

    for (const char* entry : {"crlf.ini", "ui\\lf.ini"}) {
        CIni ini(entry, "main.qpk");
        EXPECT_FALSE(ini.IsFailed()) << entry;
        EXPECT_EQ(ini.GetInt("a", "y"), 2) << entry;  // the search runs on into [b]
        EXPECT_EQ(ini.GetInt("b", "x"), 0) << entry;
        EXPECT_EQ(ini.GetInt("c", "x"), 0) << entry;
        EXPECT_EQ(Str(ini, "a", "x"), "1") << entry;
    }
    CIni ini("big.ini", "main.qpk");
    EXPECT_EQ(ini.GetInt("first", "k"), 1);
    int middle = 0;
    while (big.find("[s" + std::to_string(middle) + "]") < 49152) ++middle;  // the first section past the block
    EXPECT_EQ(ini.GetInt(("s" + std::to_string(middle)).c_str(), ("key" + std::to_string(middle)).c_str()), middle * 7);
    EXPECT_EQ(ini.GetInt("last", "end"), 99);

    EXPECT_EQ(ini.GetLength(), static_cast<int>(big.size()));

    // An empty entry is there: it opens and answers nothing.
    CIni empty("empty.ini", "main.qpk");
    EXPECT_FALSE(empty.IsFailed());
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(Str(empty, "a", "x"), "");
    EXPECT_TRUE(host.boxes.empty());
}

TEST(Ini, MissingEntriesAndPackagesFail) {
    testsupport::TempDir dir;
    auto& host = plat::headless::install();
    testsupport::writeFile("main.qpk", tools::packageBytes(tools::treeFromEntries({{"a.ini", "[a]\nx=1\n"}})));
    CIni ini;
    EXPECT_FALSE(ini.Open("b.ini", "main.qpk"));
    EXPECT_TRUE(ini.IsFailed());
    EXPECT_EQ(ini.GetInt("a", "x"), 0);
    EXPECT_TRUE(host.boxes.empty());  // a missing entry shows nothing
    EXPECT_TRUE(ini.Open("a.ini", "main.qpk"));
    EXPECT_EQ(ini.GetInt("a", "x"), 1);
    // A package that is not there: the reader's box, and the INI fails.
    EXPECT_FALSE(ini.Open("a.ini", "gone.qpk"));
    EXPECT_TRUE(ini.IsFailed());
    EXPECT_EQ(ini.GetInt("a", "x"), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find("gone.qpk"), std::string::npos);
}

TEST(Ini, ACorruptEntryFailsInsteadOfReadingAsZeros) {
    testsupport::TempDir dir;
    plat::headless::install();
    std::string bytes = tools::packageBytes(tools::treeFromEntries({{"a.ini", std::string(4000, 'x') + "\n[a]\nx=1\n"}}));
    // Cut the file inside the entry's data: the reader refuses it and the INI takes that as missing.
    testsupport::writeFile("main.qpk", bytes.substr(0, bytes.size() - 3));
    CIni ini;
    EXPECT_FALSE(ini.Open("a.ini", "main.qpk"));
    EXPECT_TRUE(ini.IsFailed());
}

TEST(Ini, AnEntryClaimingMoreThanItHoldsFailsWithoutTakingTheMemory) {
    testsupport::TempDir dir;
    plat::headless::install();
    // 1 GiB claimed by 9 bytes, opened where the address space can grow by 64 MB only.
    testsupport::writeFile("main.qpk", testsupport::packageClaiming("a.ini", "[a]\nx=1\n", 1u << 30));
    EXPECT_EQ(testsupport::runWithMemoryLimit(64u << 20, [] {
                  CIni ini;
                  EXPECT_FALSE(ini.Open("a.ini", "main.qpk"));
                  EXPECT_TRUE(ini.IsFailed());
                  EXPECT_EQ(ini.GetInt("a", "x"), 0);
              }),
              0);
}

TEST(Ini, ACompressedEntryClaimingAGibibyteIsRefusedWithoutTakingTheMemory) {
    testsupport::TempDir dir;
    plat::headless::install();
    // About 90 KB of blocks claim 1 GiB: enough stored bytes that the reader lets the claim
    // through, so the INI's own bound must refuse it before it allocates.
    testsupport::writeFile("main.qpk",
                           testsupport::compressedPackageClaiming("a.ini", "[a]\r\nx=1\r\n", ";", 1u << 30));
    {
        CQPK_File qpk;
        ASSERT_TRUE(qpk.Open("main.qpk"));
        ASSERT_TRUE(qpk.FindEntry("a.ini"));
        ASSERT_EQ(qpk.GetSize(), 1 << 30);
    }
    EXPECT_EQ(testsupport::runWithMemoryLimit(64u << 20, [] {
                  CIni ini;
                  EXPECT_FALSE(ini.Open("a.ini", "main.qpk"));
                  EXPECT_TRUE(ini.IsFailed());
                  EXPECT_EQ(ini.GetInt("a", "x"), 0);
              }),
              0);
    EXPECT_NE(testsupport::readFile(CLog::kFileName).find("ini a.ini in main.qpk is larger than 16777216 bytes."),
              std::string::npos);
}

TEST(Ini, FilesUpToTheBoundAreReadAndLargerOnesRefused) {
    testsupport::TempDir dir;
    plat::headless::install();
    // The last line of each file holds the key, so a file that is read is read whole.
    auto text = [](std::size_t bytes) {
        std::string t = "[a]\n" + std::string(bytes - 4 - 6, ';') + "\nx=17\n";
        return t;
    };
    const struct {
        std::size_t bytes;
        bool read;
    } cases[] = {{CIni::kMaxBytes, true}, {CIni::kMaxBytes + 1u, false}};
    for (const auto& c : cases) {
        const std::string t = text(c.bytes);
        ASSERT_EQ(t.size(), c.bytes);
        testsupport::writeFile("t.ini", t);
        testsupport::writeFile("main.qpk", tools::packageBytes(tools::treeFromEntries({{"t.ini", t}})));
        for (const char* package : {static_cast<const char*>(nullptr), "main.qpk"}) {
            std::remove(CLog::kFileName);
            CIni ini;
            EXPECT_EQ(ini.Open("t.ini", package), c.read) << c.bytes << (package ? " in a package" : " on disk");
            EXPECT_EQ(ini.GetInt("a", "x"), c.read ? 17 : 0);
            const std::string line = package ? "ini t.ini in main.qpk is larger than 16777216 bytes."
                                             : "ini t.ini is larger than 16777216 bytes.";
            const bool logged = testsupport::fileExists(CLog::kFileName) &&
                                testsupport::readFile(CLog::kFileName).find(line) != std::string::npos;
            EXPECT_EQ(logged, !c.read) << c.bytes << (package ? " in a package" : " on disk");
        }
    }
}

}  // namespace
