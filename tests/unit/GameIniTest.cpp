// [MDfile] NewsId in game.ini: read and written as profile strings are, every other line of
// the file kept byte for byte, the file written whole or not at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "GameIni.h"
#include "TestSupport.h"

namespace {

using launcher::GetProfileValue;
using launcher::SetProfileValue;

TEST(GameIni, ReadsTheValueAsProfileStringsDo) {
    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {"[MDfile]\r\nwindowmode=1\r\nNewsId=n7\r\n", "n7"},
        {"[mdfile]\nnewsid=n7\n", "n7"},                        // any letter case
        {"  [ MDfile ]  \r\n  NewsId  =  n 7  \r\n", "n 7"},    // blanks around trimmed
        {"[MDfile]\r\nNewsId=\"n7\"\r\n", "n7"},                // one pair of quotes removed
        {"[MDfile]\r\nNewsId='n7\r\n", "'n7"},
        {"[MDfile]\r\nNewsId=a=b;c\r\n", "a=b;c"},              // the first '=' splits
        {"[MDfile]\r\n;NewsId=old\r\nNewsId=new\r\n", "new"},   // comments are skipped
        {"[MDfile]\r\nNewsId=first\r\nNewsId=second\r\n", "first"},
        {"[Other]\r\nNewsId=x\r\n[MDfile]\r\nwindowmode=1\r\n", ""},
        {"[MDfile]\r\nwindowmode=1\r\n[Other]\r\nNewsId=x\r\n", ""},
        {"NewsId=x\r\n", ""},
        {"", ""},
        {"[MDfile]\r\nNewsId=last", "last"},                     // no line end at the end
    };
    for (const Case& c : cases) EXPECT_EQ(GetProfileValue(c.text, "MDfile", "NewsId"), c.value) << c.text;
}

TEST(GameIni, WritesTheKeyAndKeepsEveryOtherLine) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        // Replaced in place.
        {"[MDfile]\r\nwindowmode=1\r\nNewsId=old\r\nini=main.qpk\r\n",
         "[MDfile]\r\nwindowmode=1\r\nNewsId=n7\r\nini=main.qpk\r\n"},
        {"[MDfile]\r\n  newsid = old  \r\n", "[MDfile]\r\nNewsId=n7\r\n"},
        // Added after the section's last entry, before the blank line and the next section.
        {"[MDfile]\r\nwindowmode=1\r\n\r\n[Other]\r\nNewsId=x\r\n",
         "[MDfile]\r\nwindowmode=1\r\nNewsId=n7\r\n\r\n[Other]\r\nNewsId=x\r\n"},
        {"; game settings\n[MDfile]\nwindowmode=1\n", "; game settings\n[MDfile]\nwindowmode=1\nNewsId=n7\n"},
        {"[MDfile]\r\nwindowmode=1", "[MDfile]\r\nwindowmode=1\r\nNewsId=n7\r\n"},
        {"[MDfile]", "[MDfile]\r\nNewsId=n7\r\n"},
        {"[MDfile]\r\nwindowmode=1\r", "[MDfile]\r\nwindowmode=1\r\r\nNewsId=n7\r\n"},  // a lone CR ends no line
        // A new section at the end.
        {"", "[MDfile]\r\nNewsId=n7\r\n"},
        {"[Other]\r\na=1\r\n", "[Other]\r\na=1\r\n[MDfile]\r\nNewsId=n7\r\n"},
        {"[Other]\na=1", "[Other]\na=1\n[MDfile]\nNewsId=n7\n"},
        // Only the first section of the name.
        {"[MDfile]\r\na=1\r\n[MDfile]\r\nNewsId=x\r\n", "[MDfile]\r\na=1\r\nNewsId=n7\r\n[MDfile]\r\nNewsId=x\r\n"},
    };
    for (const Case& c : cases) {
        std::string after = SetProfileValue(c.before, "MDfile", "NewsId", "n7");
        EXPECT_EQ(after, c.after) << c.before;
        EXPECT_EQ(GetProfileValue(after, "MDfile", "NewsId"), "n7") << c.before;
    }
}

TEST(GameIni, NewsIdOnDisk) {
    testsupport::TempDir dir;
    const std::string ini = dir.file("game.ini");
    EXPECT_EQ(launcher::ReadNewsId(ini), "");  // no file

    // A missing file is created.
    ASSERT_TRUE(launcher::WriteNewsId(ini, "n1"));
    EXPECT_EQ(testsupport::readFile(ini), "[MDfile]\r\nNewsId=n1\r\n");

    // The game's own lines stay as they were.
    const std::string game = "[MDfile]\r\nwindowmode=1\r\nini=main.qpk\r\n";
    testsupport::writeFile(ini, game);
    ASSERT_TRUE(launcher::WriteNewsId(ini, "n2"));
    EXPECT_EQ(testsupport::readFile(ini), "[MDfile]\r\nwindowmode=1\r\nini=main.qpk\r\nNewsId=n2\r\n");
    EXPECT_EQ(launcher::ReadNewsId(ini), "n2");

    // Chinese ids are stored in GBK and read back as they were.
    ASSERT_TRUE(launcher::WriteNewsId(ini, "\xE6\x96\xB0\xE9\x97\xBB"));
    EXPECT_NE(testsupport::readFile(ini).find("NewsId=\xD0\xC2\xCE\xC5\r\n"), std::string::npos);
    EXPECT_EQ(launcher::ReadNewsId(ini), "\xE6\x96\xB0\xE9\x97\xBB");

    // Read with room for 255 characters, a GBK pair being one.
    std::string longId;
    for (int i = 0; i < 300; ++i) longId += "\xD0\xC2";
    testsupport::writeFile(ini, "[MDfile]\r\nNewsId=" + longId + "\r\n");
    std::string read = launcher::ReadNewsId(ini);
    EXPECT_EQ(read.size(), 255u * 3);  // 255 characters, 3 UTF-8 bytes each
}

TEST(GameIni, AGameIniThatIsNoFileHasNoNewsIdAndHoldsNothingUp) {
    // A FIFO that nobody writes into would hold the read for good, and a link to /dev/zero
    // never ends: the read runs in a child that gives up after a while and may take little
    // memory.
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.file("zero.ini").c_str()), 0);
    for (const char* name : {"fifo.ini", "zero.ini"}) {
        const std::string ini = dir.file(name);
        const int status = testsupport::runWithMemoryLimit(256u << 20, [&] {
            ::alarm(30);
            EXPECT_EQ(launcher::ReadNewsId(ini), "") << name;
            ::alarm(0);
        });
        EXPECT_EQ(status, 0) << name << (status == 128 + SIGALRM ? ": the read waited" : "");
    }
}

TEST(GameIni, AnIdThatWouldAddLinesIsNotStored) {
    testsupport::TempDir dir;
    const std::string ini = dir.file("game.ini");
    const std::string game = "[MDfile]\r\nwindowmode=1\r\nNewsId=old\r\n";
    for (const char* id : {"n7\r\nwindowmode=0", "n7\nini=evil.qpk", "n7\r", "\n"}) {
        testsupport::writeFile(ini, game);
        EXPECT_FALSE(launcher::WriteNewsId(ini, id));
        EXPECT_EQ(testsupport::readFile(ini), game);
    }
}

// Every id either reads back from game.ini exactly as it was written, or is not stored at all.
TEST(GameIni, AnIdIsStoredOnlyWhenItReadsBackAsItWas) {
    std::string chinese255, ascii256(256, 'n');
    for (int i = 0; i < 255; ++i) chinese255 += "\xE6\x96\xB0";  // 255 characters, each a GBK pair
    struct Case {
        std::string id;
        bool storable;
    };
    const Case cases[] = {
        {"n7", true},
        {"n 7", true},
        {"a=b;c", true},
        {"'n7", true},
        {"n7\"", true},
        {"\"", true},
        {"[MDfile]", true},
        {";n7", true},
        {"\xE6\x96\xB0\xE9\x97\xBB", true},
        {"\xE2\x82\xAC", true},  // the euro sign, one byte in GBK
        {chinese255, true},
        {std::string(255, 'n'), true},
        {"", true},
        // The reader trims blanks and tabs, takes off enclosing quotes and reads 255 characters.
        {" n7", false},
        {"n7 ", false},
        {"\tn7", false},
        {"n7\t", false},
        {"\"n7\"", false},
        {"'n7'", false},
        {"''", false},
        {ascii256, false},
        {chinese255 + "n", false},
        {std::string(300, 'n'), false},
        // Characters GBK lacks, and bytes that are no UTF-8, come back as '?'.
        {"n7\xF0\x9F\x98\x80", false},
        {"n7\xFF", false},
        // Line breaks would add lines.
        {"n7\r\nwindowmode=0", false},
        {"n7\r", false},
        {"\n", false},
    };
    testsupport::TempDir dir;
    const std::string ini = dir.file("game.ini");
    const std::string game = "[MDfile]\r\nwindowmode=1\r\nNewsId=old\r\n";
    for (const Case& c : cases) {
        EXPECT_EQ(launcher::IsStorableNewsId(c.id), c.storable) << c.id;
        testsupport::writeFile(ini, game);
        EXPECT_EQ(launcher::WriteNewsId(ini, c.id), c.storable) << c.id;
        if (c.storable) {
            EXPECT_EQ(launcher::ReadNewsId(ini), c.id);
            EXPECT_EQ(launcher::NewsIdInText(launcher::TextWithNewsId(game, c.id)), c.id);
        } else {
            EXPECT_EQ(testsupport::readFile(ini), game) << c.id;
        }
    }
}

// Padding lines that make the file exactly size bytes long after its head.
std::string FileOfSize(const std::string& head, std::size_t size) {
    std::string text = head + ";";
    text.append(size - text.size() - 2, 'x');
    text += "\r\n";
    return text;
}

TEST(GameIni, AFileLargerThanAnyTheProgramsWriteIsNeitherReadNorWritten) {
    testsupport::TempDir dir;
    const std::string ini = dir.file("game.ini");
    const std::string head = "[MDfile]\r\nwindowmode=1\r\nNewsId=n1\r\n";

    // At the bound: read, and written when the id keeps its length.
    const std::string full = FileOfSize(head, launcher::kIniFileMax);
    testsupport::writeFile(ini, full);
    EXPECT_EQ(launcher::ReadNewsId(ini), "n1");
    ASSERT_TRUE(launcher::WriteNewsId(ini, "n2"));
    EXPECT_EQ(std::filesystem::file_size(ini), launcher::kIniFileMax);
    EXPECT_EQ(launcher::ReadNewsId(ini), "n2");
    // A longer id would take it past the bound: the file stays as it is.
    testsupport::writeFile(ini, full);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(launcher::WriteNewsId(ini, "n22"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("would grow past 1 MB"), std::string::npos);
    EXPECT_EQ(testsupport::readFile(ini), full);

    // One byte over: not read, not written, a line on standard error each time.
    const std::string over = FileOfSize(head, launcher::kIniFileMax + 1);
    testsupport::writeFile(ini, over);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(launcher::ReadNewsId(ini), "");
    EXPECT_FALSE(launcher::WriteNewsId(ini, "n2"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "launcher: " + ini + " is larger than 1 MB; NewsId is neither read from it nor stored in it\n"
                    "launcher: " + ini + " is larger than 1 MB; NewsId is neither read from it nor stored in it\n");
    EXPECT_EQ(testsupport::readFile(ini), over);
}

// 20 MB of line ends: the launcher's news check neither runs out of memory nor rewrites it.
TEST(GameIni, TwentyMegabytesOfLineEndsTakeNoMemory) {
    testsupport::TempDir dir;
    const std::string ini = dir.file("game.ini");
    const std::string text = "[MDfile]\nNewsId=n1\n" + std::string(20u << 20, '\n');
    testsupport::writeFile(ini, text);
    EXPECT_EQ(testsupport::runWithMemoryLimit(std::size_t{128} << 20, [&] {
                  ::testing::internal::CaptureStderr();
                  EXPECT_EQ(launcher::ReadNewsId(ini), "");
                  EXPECT_FALSE(launcher::WriteNewsId(ini, "n2"));
                  ::testing::internal::GetCapturedStderr();
              }),
              0);
    EXPECT_EQ(std::filesystem::file_size(ini), text.size());
}

// A FIFO or a link to a device in game.ini's place counts as missing: nothing waits for a
// writer or reads without end, and a stored id replaces it with a file.
TEST(GameIni, WhatIsNoRegularFileCountsAsMissing) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"a link to /dev/zero", [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        const std::string ini = dir.file("game.ini");
        c.make(ini);
        EXPECT_EQ(testsupport::runWithMemoryLimit(std::size_t{128} << 20, [&] {
                      ::alarm(20);  // a read that never ends ends the child
                      ::testing::internal::CaptureStderr();
                      EXPECT_EQ(launcher::ReadNewsId(ini), "");
                      EXPECT_NE(::testing::internal::GetCapturedStderr().find("is not a regular file"),
                                std::string::npos);
                  }),
                  0)
            << c.what;
        // The write reads the file first: in a child too, so that a read that waits fails the case.
        EXPECT_EQ(testsupport::runWithMemoryLimit(std::size_t{128} << 20, [&] {
                      ::alarm(20);
                      ::testing::internal::CaptureStderr();
                      EXPECT_TRUE(launcher::WriteNewsId(ini, "n7"));
                      ::testing::internal::GetCapturedStderr();
                  }),
                  0)
            << c.what;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(ini))) << c.what;
        EXPECT_EQ(testsupport::readFile(ini), "[MDfile]\r\nNewsId=n7\r\n") << c.what;
    }
}

// A game.ini that is there but cannot be read (a loop of links; a file without read permission
// where the launcher is not root) has no NewsId and is not replaced: unlike a missing one, its
// lines would be lost.
TEST(GameIni, AFileThatCannotBeReadIsNeitherReadNorReplaced) {
    testsupport::TempDir dir;
    const std::string ini = dir.file("game.ini");
    ASSERT_EQ(::symlink("other.ini", ini.c_str()), 0);
    ASSERT_EQ(::symlink("game.ini", dir.file("other.ini").c_str()), 0);
    EXPECT_EQ(launcher::ReadNewsId(ini), "");
    EXPECT_FALSE(launcher::WriteNewsId(ini, "n7"));
    EXPECT_TRUE(std::filesystem::is_symlink(ini));
    EXPECT_EQ(std::filesystem::read_symlink(ini), "other.ini");
    if (::geteuid() != 0) {
        ASSERT_TRUE(std::filesystem::remove(ini));
        testsupport::writeFile(ini, "[MDfile]\r\nNewsId=n1\r\n");
        ASSERT_EQ(::chmod(ini.c_str(), 0200), 0);
        EXPECT_EQ(launcher::ReadNewsId(ini), "");
        EXPECT_FALSE(launcher::WriteNewsId(ini, "n7"));
        ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
        EXPECT_EQ(testsupport::readFile(ini), "[MDfile]\r\nNewsId=n1\r\n");
    }
}

// The launcher's folder is the system's: a backslash in its name is part of the name.
TEST(GameIni, AFolderWithABackslashInItsNameHoldsTheFile) {
    testsupport::TempDir dir;
    std::filesystem::create_directory("a\\b");
    std::filesystem::create_directories("a/b");
    const std::string ini = dir.file("a\\b/game.ini");
    testsupport::writeFile(ini, "[MDfile]\r\nwindowmode=1\r\n");
    ASSERT_TRUE(launcher::WriteNewsId(ini, "n7"));
    EXPECT_EQ(testsupport::readFile(ini), "[MDfile]\r\nwindowmode=1\r\nNewsId=n7\r\n");
    EXPECT_EQ(launcher::ReadNewsId(ini), "n7");
    EXPECT_FALSE(testsupport::fileExists("a/b/game.ini"));
}

TEST(GameIni, AFileThatCannotBeWrittenIsLeftAlone) {
    testsupport::TempDir dir;
    // No such folder: nothing written, nothing reported as written.
    EXPECT_FALSE(launcher::WriteNewsId(dir.file("missing/game.ini"), "n7"));
    EXPECT_FALSE(testsupport::fileExists(dir.file("missing/game.ini")));
    // A folder in the file's place is not replaced.
    ASSERT_EQ(::mkdir(dir.file("game.ini").c_str(), 0755), 0);
    EXPECT_FALSE(launcher::WriteNewsId(dir.file("game.ini"), "n7"));
    struct stat st{};
    ASSERT_EQ(::stat(dir.file("game.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(launcher::ReadNewsId(dir.file("game.ini")), "");
}

}  // namespace
