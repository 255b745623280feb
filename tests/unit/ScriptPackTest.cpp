// The script packer: UTF-8 sources become GBK with CR LF line ends, text that GBK or the
// script loader cannot take is refused by file and line, and the output folder follows the
// source folder; what it writes loads in the game's interpreter as written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "ScriptPack.h"

namespace fs = std::filesystem;

namespace {

// A case converts when error is empty, and gbk then holds the bytes written; a refused case must
// leave gbk empty.
struct ConvertCase {
    const char* what;
    std::string source;
    std::string gbk;    // the bytes written, when it converts
    std::string error;  // the reason given, when it is refused
};

// Lengths are counted in GBK bytes. "Say(" + 120 + "," + 120 bytes + one character + ")" is 246
// bytes plus the character, which takes two bytes in GBK (248) and three in UTF-8 (249), so that
// line passes; an extra "b" makes 249 in GBK and is refused. Error line numbers count every file
// line, comments and empty lines included, unlike the loader's stored-line numbers.
TEST(ScriptPack, ConvertsToGbkWithCrLfOrRefusesByLine) {
    const std::string half(120, 'a');
    // 4 + 120 + 1 + 123 + 1 = 249 bytes, one over the limit, with each argument well under 200.
    const std::string long249 = "Say(" + half + "," + std::string(123, 'b') + ")";
    const ConvertCase cases[] = {
        {"ASCII with LF", "Say(a,b,c)\nexit\n", "Say(a,b,c)\r\nexit\r\n", ""},
        {"CR LF kept", "Say(a,b,c)\r\nexit\r\n", "Say(a,b,c)\r\nexit\r\n", ""},
        {"the last line gets its line end", "exit", "exit\r\n", ""},
        {"Chinese in GBK", "Say(\"长老\",\"你好。\",NULL)\n",
         "Say(\"\xB3\xA4\xC0\xCF\",\"\xC4\xE3\xBA\xC3\xA1\xA3\",NULL)\r\n", ""},
        {"a byte-order mark goes", "\xEF\xBB\xBF" "exit\n", "exit\r\n", ""},
        {"empty lines and comments stay", "// c\n\n  exit\n", "// c\r\n\r\n  exit\r\n", ""},
        {"an empty source", "", "", ""},
        {"a character GBK lacks", "exit\nShowTip(\"\xE2\x98\x83\")\n", "", "line 2: not UTF-8, or a character that GBK cannot hold"},
        {"invalid UTF-8", "ShowTip(\"\xC3\")\n", "", "line 1: not UTF-8, or a character that GBK cannot hold"},
        {"a zero byte", std::string("exit\nSay(a\0b)\n", 14), "", "line 2: a zero byte, where the game's text would end"},
        {"a carriage return inside a line", "exit\nSay(a\rb)\n", "", "line 2: a carriage return inside the line"},
        {"a line over 248 bytes", "exit\n" + long249 + "\n", "", "line 2: longer than 248 bytes in GBK"},
        {"248 bytes in GBK, 249 in UTF-8", "Say(" + half + "," + half + "你)\n",
         "Say(" + half + "," + half + "\xC4\xE3)\r\n", ""},
        {"249 bytes in GBK", "Say(" + half + "," + half + "b你)\n", "", "line 1: longer than 248 bytes in GBK"},
        {"file lines count comments and empty lines", "// x\n\n" + long249 + "\n", "",
         "line 3: longer than 248 bytes in GBK"},
        {"an argument over 199 bytes", "Say(a," + std::string(200, 'b') + ")\n", "",
         "line 1: argument 2 is longer than 199 bytes in GBK"},
        {"a command name over 199 bytes", std::string(200, 'n') + "\n", "", "line 1: the command name is longer than 199 bytes"},
        {"30 arguments", "f(" + std::string(29, ',') + ")\n", "", "line 1: more than 29 arguments"},
    };
    for (const ConvertCase& c : cases) {
        std::string gbk, error;
        const bool ok = tools::scriptToGbk(c.source, gbk, error);
        EXPECT_EQ(ok, c.error.empty()) << c.what;
        EXPECT_EQ(gbk, c.gbk) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }

    std::string lines;
    for (int i = 0; i < 151; ++i) lines += "exit\n";
    std::string gbk, error;
    EXPECT_FALSE(tools::scriptToGbk(lines, gbk, error));
    EXPECT_EQ(error, "line 151: more than 150 command lines in the script");
    EXPECT_TRUE(tools::scriptToGbk(lines.substr(5), gbk, error));
}

// Only .gsp files are converted, the folder tree is rebuilt under out, and output files that have
// no source, like old.gsp, are removed.
TEST(ScriptPack, TheOutputFolderFollowsTheSourceFolder) {
    testsupport::TempDir dir;
    const fs::path src = dir.file("src"), out = dir.file("out");
    fs::create_directories(src / "npc");
    testsupport::writeFile((src / "main.gsp").string(), "exit\n");
    testsupport::writeFile((src / "npc" / "elder.gsp").string(), "Say(\"长老\",hi,NULL)\n");
    testsupport::writeFile((src / "README.md").string(), "not a script\n");
    fs::create_directories(out);
    testsupport::writeFile((out / "old.gsp").string(), "stale");

    std::string error;
    ASSERT_TRUE(tools::convertScripts(src, out, error)) << error;
    EXPECT_EQ(testsupport::readFile((out / "main.gsp").string()), "exit\r\n");
    EXPECT_EQ(testsupport::readFile((out / "npc" / "elder.gsp").string()), "Say(\"\xB3\xA4\xC0\xCF\",hi,NULL)\r\n");
    EXPECT_FALSE(fs::exists(out / "old.gsp"));
    EXPECT_FALSE(fs::exists(out / "README.md"));

    // An unchanged script is not written again.
    const auto stamp = fs::last_write_time(out / "main.gsp");
    // The output is backdated by an hour; a second run that leaves that time as set shows
    // main.gsp, whose bytes already match, was not written again.
    fs::last_write_time(out / "main.gsp", stamp - std::chrono::hours(1));
    ASSERT_TRUE(tools::convertScripts(src, out, error));
    EXPECT_EQ(fs::last_write_time(out / "main.gsp"), stamp - std::chrono::hours(1));

    // A refused script names its file and line, and the output stays as it was.
    testsupport::writeFile((src / "bad.gsp").string(), "exit\nexit\nShowTip(\"\xE2\x98\x83\")\n");
    fs::remove(src / "main.gsp");
    EXPECT_FALSE(tools::convertScripts(src, out, error));
    EXPECT_EQ(error, (src / "bad.gsp").string() + ": line 3: not UTF-8, or a character that GBK cannot hold");
    EXPECT_TRUE(fs::exists(out / "main.gsp"));
    EXPECT_FALSE(fs::exists(out / "bad.gsp"));
}

// Entry paths are bounded like the loader's names: the deep path is 60 + 1 + 35 + 4 = 100 bytes,
// over 99. A source folder that does not exist also fails.
TEST(ScriptPack, EntryPathsMustBeAsciiAndFitTheLoader) {
    testsupport::TempDir dir;
    const fs::path out = dir.file("out");
    std::string error;

    const fs::path wide = dir.file("wide");
    fs::create_directories(wide);
    testsupport::writeFile((wide / "长老.gsp").string(), "exit\n");
    EXPECT_FALSE(tools::convertScripts(wide, out, error));
    EXPECT_NE(error.find("a script's file name must be ASCII"), std::string::npos) << error;

    const fs::path deep = dir.file("deep");
    fs::create_directories(deep / std::string(60, 'd'));
    testsupport::writeFile((deep / std::string(60, 'd') / (std::string(35, 'f') + ".gsp")).string(), "exit\n");
    EXPECT_FALSE(tools::convertScripts(deep, out, error));
    EXPECT_NE(error.find("is longer than 99 bytes"), std::string::npos) << error;

    EXPECT_FALSE(tools::convertScripts(dir.file("missing"), out, error));
}

// A script that is there but cannot be read (a read of /proc/self/mem at its start fails) is
// refused by name, and the output stays as it was; an output file that is no regular file is
// replaced, as a missing one is written.
TEST(ScriptPack, AScriptThatCannotBeReadIsRefusedAndAnOddOutputIsReplaced) {
    testsupport::TempDir dir;
    const fs::path src = dir.file("src"), out = dir.file("out");
    fs::create_directories(src);
    fs::create_directories(out);
    testsupport::writeFile((src / "main.gsp").string(), "exit\n");
    // A read of /proc/self/mem at offset 0 fails, so this symlink is a script that exists but
    // cannot be read. main.gsp converts yet is not written, so nothing is written once any source
    // fails.
    fs::create_symlink("/proc/self/mem", src / "mem.gsp");
    testsupport::writeFile((out / "mem.gsp").string(), "kept");
    std::string error;
    EXPECT_FALSE(tools::convertScripts(src, out, error));
    EXPECT_EQ(error, (src / "mem.gsp").string() + ": cannot be read");
    EXPECT_EQ(testsupport::readFile((out / "mem.gsp").string()), "kept");
    EXPECT_FALSE(fs::exists(out / "main.gsp"));

    fs::remove(src / "mem.gsp");
    // Opening a FIFO for writing blocks until a reader opens it. runWithAlarm ends the body after
    // 20 seconds with status 128 + SIGALRM, so status 0 shows the packer did not wait on the FIFO;
    // afterwards a regular file must stand in its place.
    ASSERT_EQ(::mkfifo((out / "main.gsp").c_str(), 0600), 0);
    const int status = testsupport::runWithAlarm(20, [&] {
        std::string why;
        EXPECT_TRUE(tools::convertScripts(src, out, why)) << why;
    });
    EXPECT_EQ(status, 0) << (status == 128 + SIGALRM ? "the packer waited for the FIFO" : "");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / "main.gsp")));
    EXPECT_EQ(testsupport::readFile((out / "main.gsp").string()), "exit\r\n");
}

// After loading, the leading blanks, the comment and the empty line are gone, and the lines are
// stored in order, each with its line feed. The empty fourth slot shows exactly three lines were
// stored.
TEST(ScriptPack, WhatItWritesLoadsAsWritten) {
    ScriptBench bench;
    const std::string source =
        "// The elder greets the hero.\n"
        "  Say(\"长老\",\"欢迎，年轻人。\",elder.bmp)\n"
        "\n"
        "AddNote(\"村里来了一位旅人\")\n"
        "exit\n";
    std::string gbk, error;
    ASSERT_TRUE(tools::scriptToGbk(source, gbk, error)) << error;
    auto s = bench.load(gbk);
    ASSERT_TRUE(s->LoadScript("t.gsp"));
    EXPECT_STREQ(s->m_szLines[0], "Say(\"\xB3\xA4\xC0\xCF\",\"\xBB\xB6\xD3\xAD\xA3\xAC\xC4\xEA\xC7\xE1\xC8\xCB\xA1\xA3\",elder.bmp)\n");
    EXPECT_STREQ(s->m_szLines[1], "AddNote(\"\xB4\xE5\xC0\xEF\xC0\xB4\xC1\xCB\xD2\xBB\xCE\xBB\xC2\xC3\xC8\xCB\")\n");
    EXPECT_STREQ(s->m_szLines[2], "exit\n");
    EXPECT_EQ(s->m_szLines[3][0], 0);
}

}  // namespace
