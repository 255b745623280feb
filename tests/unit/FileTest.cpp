// Game paths, text-mode line ends, whole-or-nothing writes and contained names.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "plat/file.h"

namespace {

TEST(File, BackslashesBecomeSlashes) {
    EXPECT_EQ(plat::hostPath("data\\items.itm"), "data/items.itm");
    EXPECT_EQ(plat::hostPath("/tmp/x\\GameEngine.log"), "/tmp/x/GameEngine.log");
}

TEST(File, TextModeWritesEachLineFeedAsCarriageReturnLineFeed) {
    EXPECT_EQ(plat::textModeLines("a\nb"), "a\r\nb");
    EXPECT_EQ(plat::textModeLines("x\r\n"), "x\r\r\n");
    EXPECT_EQ(plat::textModeLines(""), "");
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

TEST(File, ContainedNames) {
    struct Case {
        const char* name;
        bool contained;
    };
    const Case cases[] = {
        {"hit.wav", true},   {"town\\inn.map", true}, {"a/b.ogg", true},    {"", false},
        {"..\\x", false},    {"a\\..\\..\\x", false}, {"\\etc", false},     {"/etc/passwd", false},
        {"C:x", false},      {"a\\\\b", false},       {"./a", false},       {"a\x01", false},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::isContainedName(c.name), c.contained) << c.name;
}

}  // namespace
