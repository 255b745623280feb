// [MDfile] NewsId in game.ini: read and written as profile strings are, every other line of
// the file kept byte for byte, the file written whole or not at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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
