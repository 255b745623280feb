// The package writer: folders on disk become packages that the reader reads back, in a
// breadth-first directory with bytewise-sorted names, the same bytes for the same tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PackageWriter.h"
#include "QPK_File.h"
#include "TestSupport.h"
#include "plat/headless.h"

namespace {

namespace fs = std::filesystem;

// The directory's names in file order.
std::vector<std::string> RecordNames(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t end = plat::le::u32(p + qpk::kHeaderDataBase);
    std::vector<std::string> names;
    for (std::size_t at = qpk::kHeaderSize; at < end;) {
        SQPKRecord r = SQPKRecord::Parse(p + at);
        names.emplace_back(bytes.substr(at + qpk::kRecordSize, r.dwNameLength));
        EXPECT_EQ(bytes[at + qpk::kRecordSize + r.dwNameLength], '\0');
        at += qpk::kRecordSize + r.dwNameLength + 1;
    }
    return names;
}

void Put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    testsupport::writeFile(path, bytes);
}

TEST(PackageWriter, FoldersBecomeABreadthFirstSortedDirectory) {
    testsupport::TempDir dir;
    plat::headless::install();
    std::string big;
    for (int i = 0; big.size() < 150000; ++i) big += "line " + std::to_string(i % 100) + "\r\n";
    Put("src/b.txt", "bee");
    Put("src/a/z.ini", big);
    Put("src/a/Y.ini", "capital");
    Put("src/c/x/w.bmp", "deep");
    Put("src/c/_.txt", "");
    fs::create_directories("src/empty");
    std::string error;
    ASSERT_TRUE(tools::writePackage("src", "out.qpk", error)) << error;
    EXPECT_FALSE(fs::exists("out.qpk.tmp"));
    std::string bytes = testsupport::readFile("out.qpk");

    // Root first (sorted as bytes: capitals before '_' before lower case), then the children
    // of each folder in the order the folders were met.
    EXPECT_EQ(RecordNames(bytes), (std::vector<std::string>{"a", "b.txt", "c", "empty", "Y.ini", "z.ini", "_.txt", "x", "w.bmp"}));

    CQPK_File qpk;
    ASSERT_TRUE(qpk.Open("out.qpk"));
    struct Case {
        const char* path;
        std::string content;
    };
    for (const Case& c : std::vector<Case>{{"b.txt", "bee"}, {"a\\z.ini", big}, {"a\\Y.ini", "capital"},
                                           {"c\\x\\w.bmp", "deep"}, {"c\\_.txt", ""}}) {
        ASSERT_TRUE(qpk.FindEntry(c.path)) << c.path;
        std::string out(static_cast<std::size_t>(qpk.GetSize()), '\0');
        EXPECT_TRUE(qpk.Read(out.data(), 0)) << c.path;
        EXPECT_EQ(out, c.content) << c.path;
    }
    EXPECT_TRUE(qpk.FindEntry("empty"));  // an empty folder is a record with no children
    EXPECT_LT(bytes.size(), big.size() / 4);  // the long text was stored compressed

    // The same tree, from memory and listed in another order, gives the same bytes.
    std::string again = tools::packageBytes(tools::treeFromEntries(
        {{"c\\x\\w.bmp", "deep"}, {"c\\_.txt", ""}, {"a\\Y.ini", "capital"}, {"b.txt", "bee"}, {"a\\z.ini", big}}));
    std::vector<tools::PackageNode> withEmpty = tools::treeFromEntries(
        {{"c\\x\\w.bmp", "deep"}, {"c\\_.txt", ""}, {"a\\Y.ini", "capital"}, {"b.txt", "bee"}, {"a\\z.ini", big}});
    withEmpty.push_back(tools::PackageNode{"empty", true, {}, {}});
    EXPECT_EQ(tools::packageBytes(withEmpty), bytes);
    EXPECT_NE(again, bytes);  // without the empty folder it differs
}

TEST(PackageWriter, RefusesWhatAPackageCannotHold) {
    testsupport::TempDir dir;
    Put("src/ok.txt", "fine");
    Put("src/back\\slash.txt", "no");
    std::string error;
    EXPECT_FALSE(tools::writePackage("src", "out.qpk", error));
    EXPECT_NE(error.find("backslash"), std::string::npos);
    EXPECT_FALSE(fs::exists("out.qpk"));
    EXPECT_FALSE(tools::writePackage("missing", "out.qpk", error));
    EXPECT_FALSE(fs::exists("out.qpk"));
}

// A file that is there but cannot be read (a read of /proc/self/mem at its start fails) fails
// the package by name, and no package is left.
TEST(PackageWriter, AFileThatCannotBeReadFailsThePackage) {
    testsupport::TempDir dir;
    Put("src/ok.txt", "fine");
    fs::create_symlink("/proc/self/mem", "src/mem.bin");
    std::string error;
    EXPECT_FALSE(tools::writePackage("src", "out.qpk", error));
    EXPECT_EQ(error, "cannot read " + (fs::path("src") / "mem.bin").string());
    EXPECT_FALSE(fs::exists("out.qpk"));
    EXPECT_FALSE(fs::exists("out.qpk.tmp"));
}

}  // namespace
