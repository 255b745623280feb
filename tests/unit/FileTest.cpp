// Game paths, text-mode line ends, whole-or-nothing writes and contained names.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "plat/file.h"
#include "plat/headless.h"

namespace {

TEST(File, BackslashesBecomeSlashes) {
    struct Case {
        const char* game;
        const char* host;
    };
    const Case cases[] = {
        {"data\\items.itm", "data/items.itm"},
        {"map\\\xD0\xC2\\a.map", "map/\xD0\xC2/a.map"},
        // A GBK character whose second byte is a backslash is one character of the name.
        {"save\\\x95\x5C.sav", "save/\x95\x5C.sav"},
        {"\x95\x5C\\\x95\x5C", "\x95\x5C/\x95\x5C"},
        {"a\x80\\b", "a\x80/b"},            // the euro sign is one byte
        {"ab\x95", "ab\x95"},                // a lead byte at the end stands alone
        {"\x95/\\x", "\x95//x"},             // a lead byte before no trail byte is one byte
        // A path from the system (absolute) is the host's: its backslashes are folder names'.
        {"/tmp/x\\GameEngine.log", "/tmp/x\\GameEngine.log"},
        {"/home/u/a\\b/game.ini", "/home/u/a\\b/game.ini"},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::hostPath(c.game), c.host) << c.game;
}

TEST(File, AGbkNameWithABackslashByteIsOneFileAndAFolderOfTheSystemKeepsItsName) {
    testsupport::TempDir dir;
    ASSERT_TRUE(plat::writeFileAtomic("\x95\x5C.sav", "gbk"));
    EXPECT_EQ(testsupport::readFile(dir.file("\x95\x5C.sav")), "gbk");
    std::filesystem::create_directory("a\\b");
    ASSERT_TRUE(plat::writeFileAtomic(dir.file("a\\b/game.ini"), "ini"));
    EXPECT_EQ(testsupport::readFile(dir.file("a\\b/game.ini")), "ini");
    auto read = plat::readFile(dir.file("a\\b/game.ini"));
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(read->begin(), read->end()), "ini");
    EXPECT_EQ(plat::fileSize(dir.file("a\\b/game.ini")), 3);
    EXPECT_FALSE(std::filesystem::exists("a"));
}

TEST(File, TextModeWritesEachLineFeedAsCarriageReturnLineFeed) {
    EXPECT_EQ(plat::textModeLines("a\nb"), "a\r\nb");
    EXPECT_EQ(plat::textModeLines("x\r\n"), "x\r\r\n");
    EXPECT_EQ(plat::textModeLines(""), "");
    EXPECT_EQ(plat::textModeLines("\n\nab\n"), "\r\n\r\nab\r\n");
    EXPECT_EQ(plat::textModeLines(std::string("a\0\nb", 4)), std::string("a\0\r\nb", 5));
}

TEST(File, AppendCreatesTheFileAddsTheBytesAsGivenAndFailsInAMissingFolder) {
    testsupport::TempDir dir;
    std::filesystem::create_directory("logs");
    ASSERT_TRUE(plat::appendFile("logs\\a.log", "one\n"));
    ASSERT_TRUE(plat::appendFile("logs\\a.log", std::string("two\0\r\n", 6)));
    ASSERT_TRUE(plat::appendFile("logs\\a.log", ""));
    EXPECT_EQ(testsupport::readFile("logs/a.log"), std::string("one\ntwo\0\r\n", 10));
    // Created as a plain file that its owner can read and write.
    const auto status = std::filesystem::status("logs/a.log");
    EXPECT_EQ(status.type(), std::filesystem::file_type::regular);
    EXPECT_NE(status.permissions() & std::filesystem::perms::owner_write, std::filesystem::perms::none);
    EXPECT_FALSE(plat::appendFile("missing\\a.log", "lost"));
    EXPECT_FALSE(testsupport::fileExists("missing"));
    // A folder of that name is not a file to append to.
    EXPECT_FALSE(plat::appendFile("logs", "x"));
}

TEST(File, AtomicWriteReplacesWholeOrLeavesTheOldFile) {
    testsupport::TempDir dir;
    ASSERT_TRUE(plat::writeFileAtomic("a.sav", "first"));
    EXPECT_EQ(testsupport::readFile("a.sav"), "first");
    ASSERT_TRUE(plat::writeFileAtomic("a.sav", "second"));
    EXPECT_EQ(testsupport::readFile("a.sav"), "second");
    // A missing folder fails and creates nothing.
    EXPECT_FALSE(plat::writeFileAtomic("saves\\1.sav", "x"));
    EXPECT_FALSE(testsupport::fileExists("saves"));
}

// The names in the folder, sorted.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(File, AtomicWriteFailuresKeepTheOldFileAndLeaveNoTemporaryFile) {
    struct Case {
        const char* what;
        long long failAt;  // -1: the write goes through
        const char* step;  // a step made to fail, or null
    };
    const Case cases[] = {
        {"at the first byte", 0, nullptr},
        {"inside the new content", 700, nullptr},
        {"at the last byte", 1999, nullptr},
        {"at fsync", -1, "atomicWrite.fsync"},
        {"at rename", -1, "atomicWrite.rename"},
    };
    const std::string fresh(2000, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        plat::headless::Host& host = plat::headless::install();
        std::filesystem::create_directory("saves");
        ASSERT_TRUE(plat::writeFileAtomic("saves\\1.sav", "old save"));
        host.writeFailAt = c.failAt;
        if (c.step) host.failures.insert(c.step);
        EXPECT_FALSE(plat::writeFileAtomic("saves\\1.sav", fresh));
        EXPECT_EQ(testsupport::readFile("saves/1.sav"), "old save");
        EXPECT_EQ(folderEntries("saves"), std::vector<std::string>{"1.sav"});
        // A new file that fails is not created at all.
        EXPECT_FALSE(plat::writeFileAtomic("saves\\2.sav", fresh));
        EXPECT_EQ(folderEntries("saves"), std::vector<std::string>{"1.sav"});
        // Once the fault is gone the same write goes through whole.
        host.writeFailAt = -1;
        host.failures.clear();
        EXPECT_TRUE(plat::writeFileAtomic("saves\\1.sav", fresh));
        EXPECT_EQ(testsupport::readFile("saves/1.sav"), fresh);
        EXPECT_EQ(folderEntries("saves"), std::vector<std::string>{"1.sav"});
    }
    // A limit at or past the content's end lets the whole write through.
    testsupport::TempDir dir;
    plat::headless::Host& host = plat::headless::install();
    host.writeFailAt = 4;
    EXPECT_TRUE(plat::writeFileAtomic("a.sav", "four"));
    EXPECT_EQ(testsupport::readFile("a.sav"), "four");
    host.writeFailAt = -1;
}

TEST(File, AnAtomicWriteWhoseFolderCannotBeSyncedIsInPlaceAndSaysSo) {
    testsupport::TempDir dir;
    plat::headless::Host& host = plat::headless::install();
    std::filesystem::create_directory("saves");
    bool synced = false;
    ASSERT_TRUE(plat::writeFileAtomic("saves\\1.sav", "old save", &synced));
    EXPECT_TRUE(synced);
    host.failures.insert("atomicWrite.syncFolder");
    synced = true;
    EXPECT_TRUE(plat::writeFileAtomic("saves\\1.sav", "new save", &synced));
    EXPECT_FALSE(synced);
    EXPECT_EQ(testsupport::readFile("saves/1.sav"), "new save");
    EXPECT_EQ(folderEntries("saves"), std::vector<std::string>{"1.sav"});
    // Without asking how the sync went, the write is still reported as done.
    EXPECT_TRUE(plat::writeFileAtomic("saves\\1.sav", "newer save"));
    EXPECT_EQ(testsupport::readFile("saves/1.sav"), "newer save");
    host.failures.clear();
}

TEST(File, ReadAndSize) {
    testsupport::TempDir dir;
    testsupport::writeFile("f.bin", std::string("ab\0c", 4));
    EXPECT_EQ(plat::fileSize("f.bin"), 4);
    EXPECT_EQ(plat::fileSize("missing"), -1);
    auto data = plat::readFile("f.bin");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 4u);
    EXPECT_FALSE(plat::readFile("missing"));
}

TEST(File, ReadsWholeFilesOfAnyLength) {
    // Lengths about the size of one read and past it, and a file whose length the system
    // gives as 0 though it holds bytes.
    testsupport::TempDir dir;
    for (std::size_t size : {0u, 1u, 65535u, 65536u, 65537u, 200000u}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
        testsupport::writeFile("f.bin", bytes);
        auto data = plat::readFile("f.bin");
        ASSERT_TRUE(data);
        EXPECT_EQ(std::string(data->begin(), data->end()), bytes);
    }
    auto status = plat::readFile("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_NE(std::string(status->begin(), status->end()).find("Name:"), std::string::npos);
}

TEST(File, WhatIsNotARegularFileCountsAsMissingAndNothingWaitsForIt) {
    // A FIFO without a writer holds an open for reading and its reads for good, and /dev/zero
    // never ends; the child gives up after a while, so a fault fails the test rather than
    // holding up the suite.
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", "zero"), 0);
    ASSERT_EQ(::symlink("fifo", "to-fifo"), 0);
    ASSERT_EQ(::mkdir("folder", 0700), 0);
    for (const char* name : {"fifo", "zero", "to-fifo", "folder", "/dev/null"}) {
        SCOPED_TRACE(name);
        const int status = testsupport::runWithAlarm(20, [name] {
            std::FILE* f = plat::openFile(name, "rb");
            EXPECT_EQ(f, nullptr);
            if (f) std::fclose(f);
            EXPECT_FALSE(plat::readFile(name));
            EXPECT_EQ(plat::fileSize(name), -1);
        });
        EXPECT_EQ(status, 0) << (status == 128 + SIGALRM ? "it waited" : "");
    }
    // Writing is not affected: a log may still be opened for writing as before.
    std::FILE* f = plat::openFile("written.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    f = plat::openFile("written.txt", "rb");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
}

TEST(File, AReadTakesNoMoreThanItsCap) {
    testsupport::TempDir dir;
    struct Case {
        std::size_t size;
        std::size_t cap;
        bool read;
    };
    const Case cases[] = {{0, 0, true}, {10, 10, true}, {11, 10, false}, {70000, 65536, false}, {70000, 70000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, cap " + std::to_string(c.cap));
        testsupport::writeFile("f.bin", std::string(c.size, 'x'));
        auto data = plat::readFile("f.bin", c.cap);
        ASSERT_EQ(data.has_value(), c.read);
        if (data) {
            EXPECT_EQ(data->size(), c.size);
        }
    }
    // A file whose length the system gives as 0 is held to the cap as it is read.
    auto status = plat::readFile("/proc/self/status", 16);
    EXPECT_FALSE(status);
    // A file of holes that claims gigabytes is refused before anything is read, where the
    // address space could not hold it.
    testsupport::writeFile("holes.bin", "x");
    std::filesystem::resize_file("holes.bin", 3ull << 30);
    EXPECT_EQ(testsupport::runWithMemoryLimit(64u << 20, [] { EXPECT_FALSE(plat::readFile("holes.bin")); }), 0);
}

// Each way a whole-file read can come to nothing has its own answer, for the readers that act
// on it (a missing file is created, an unreadable one left alone); readFile gives nothing for
// every one of them. A FIFO would hold a read for good: each case runs in a child that gives up.
TEST(File, AWholeFileReadSaysWhyItGaveNothing) {
    testsupport::TempDir dir;
    testsupport::writeFile("ten.bin", std::string(10, 'x'));
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", "zero"), 0);
    ASSERT_EQ(::mkdir("folder", 0700), 0);
    ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
    ASSERT_EQ(::symlink("loop-b", "loop-a"), 0);
    ASSERT_EQ(::symlink("loop-a", "loop-b"), 0);
    using plat::ReadStatus;
    constexpr std::size_t kAny = plat::kMaxReadFileBytes;
    struct Case {
        const char* name;
        std::size_t cap;
        ReadStatus status;
    };
    std::vector<Case> cases = {
        {"ten.bin", 10, ReadStatus::ok},
        {"missing", kAny, ReadStatus::missing},
        {"folder/missing", kAny, ReadStatus::missing},
        {"nofolder/missing", kAny, ReadStatus::missing},
        {"ten.bin/x", kAny, ReadStatus::missing},  // a file where a folder would be
        {"dangling", kAny, ReadStatus::missing},
        {"fifo", kAny, ReadStatus::notRegular},
        {"zero", kAny, ReadStatus::notRegular},
        {"folder", kAny, ReadStatus::notRegular},
        {"/dev/null", kAny, ReadStatus::notRegular},
        {"ten.bin", 9, ReadStatus::tooLarge},
        {"/proc/self/status", 16, ReadStatus::tooLarge},  // its length says 0: it grows past the cap
        {"loop-a", kAny, ReadStatus::unreadable},
        {"/proc/self/mem", kAny, ReadStatus::unreadable},  // a regular file whose read fails
    };
    if (::geteuid() != 0) {  // root reads a file whatever its mode says
        testsupport::writeFile("locked.bin", "x");
        ASSERT_EQ(::chmod("locked.bin", 0), 0);
        cases.push_back({"locked.bin", kAny, ReadStatus::unreadable});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", cap " + std::to_string(c.cap));
        const int status = testsupport::runWithAlarm(20, [&c] {
            const plat::FileRead read = plat::readWholeFile(c.name, c.cap);
            EXPECT_EQ(static_cast<int>(read.status), static_cast<int>(c.status));
            EXPECT_EQ(read.bytes.size(), c.status == ReadStatus::ok ? 10u : 0u);
            EXPECT_EQ(plat::readFile(c.name, c.cap).has_value(), c.status == ReadStatus::ok);
        });
        EXPECT_EQ(status, 0) << (status == 128 + SIGALRM ? "it waited" : "");
    }
}

TEST(File, ContainedNames) {
    struct Case {
        const char* name;
        bool contained;
        bool plain;  // and without a folder part
    };
    const Case cases[] = {
        {"hit.wav", true, true},   {"town\\inn.map", true, false}, {"a/b.ogg", true, false}, {"", false, false},
        {"..\\x", false, false},   {"a\\..\\..\\x", false, false}, {"\\etc", false, false}, {"/etc/passwd", false, false},
        {"C:x", false, false},     {"a\\\\b", false, false},       {"./a", false, false},     {"a\x01", false, false},
        {"..", false, false},      {"a..b.map", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::isContainedName(c.name), c.contained) << c.name;
        EXPECT_EQ(plat::isPlainFileName(c.name), c.plain) << c.name;
    }
}

}  // namespace
