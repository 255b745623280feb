// The engine log: banner, line format with the UTC+8 hour, text-mode line ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "Log.h"
#include "TestSupport.h"
#include "plat/headless.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { host = &plat::headless::install(); }
    testsupport::TempDir dir;
    plat::headless::Host* host = nullptr;
};

TEST_F(LogTest, TruncationWritesTheBannerAndEmptiesTheFile) {
    testsupport::writeFile(CLog::kFileName, "old contents\r\n");
    CLog log(CLog::kFileName, true);
    EXPECT_EQ(testsupport::readFile(CLog::kFileName), "\t\t..::Game Log::..\r\n");
}

TEST_F(LogTest, LineCarriesTheDateAndTheHourPlusEightWithoutCarry) {
    host->utc = plat::SystemTime{2011, 3, 2, 29, 17, 5, 9, 42};
    CLog log(CLog::kFileName, false);
    log.Write("Init DDraw succeed!");
    EXPECT_EQ(testsupport::readFile(CLog::kFileName), "(2011/3/29  25:5:9:42)----->Init DDraw succeed!\r\n");
}

TEST_F(LogTest, AppendsAcrossOwnersAndFormatsArguments) {
    CLog first(CLog::kFileName, true);
    CLog second(CLog::kFileName, false);
    host->utc = plat::SystemTime{2026, 12, 2, 15, 0, 0, 0, 7};
    first.Write("a=%d", 5);
    second.Write("%s", "100%s\nliteral");
    EXPECT_EQ(testsupport::readFile(CLog::kFileName),
              "\t\t..::Game Log::..\r\n"
              "(2026/12/15  8:0:0:7)----->a=5\r\n"
              "(2026/12/15  8:0:0:7)----->100%s\r\nliteral\r\n");
}

TEST_F(LogTest, LongMessagesStopAt1023CharactersAndAMissingFolderLosesTheLine) {
    CLog log(CLog::kFileName, false);
    std::string big(2000, 'x');
    log.Write("%s", big.c_str());
    std::string content = testsupport::readFile(CLog::kFileName);
    std::string prefix = "(2011/3/29  25:5:9:42)----->";
    EXPECT_EQ(content.size(), prefix.size() + 1023 + 2);

    CLog lost((std::string("nofolder\\") + CLog::kFileName).c_str(), false);
    lost.Write("gone");  // nothing happens, nothing is created
    EXPECT_FALSE(testsupport::fileExists("nofolder"));
}

// The log beside the program: the folder the system gives, a slash unless it ends in one (a
// root), then the file name; a backslash is part of a folder's name.
TEST(LogPath, IsTheFolderAndGameEngineLogWithOneSlashBetween) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/player/game", "/home/player/game/GameEngine.log"},
        {"/", "/GameEngine.log"},
        {"/games/", "/games/GameEngine.log"},
        {"/a\\b", "/a\\b/GameEngine.log"},
        {"/ends\\", "/ends\\/GameEngine.log"},
    };
    for (const auto& [folder, path] : cases) EXPECT_EQ(CLog::PathIn(folder), path) << folder;
}

TEST_F(LogTest, APathLongerThan254BytesIsKeptWholeAndWrittenThere) {
    // Three folders of 120 bytes: the log's path is over 360 bytes long.
    std::string folder = dir.path();
    for (char c : {'p', 'q', 'r'}) {
        folder += "/" + std::string(120, c);
        std::filesystem::create_directory(folder);
    }
    const std::string path = folder + "/" + CLog::kFileName;
    ASSERT_GT(path.size(), 360u);
    CLog log(path.c_str(), true);
    EXPECT_EQ(std::string(log.GetPath()), path);
    log.Write("deep");
    EXPECT_EQ(testsupport::readFile(path), "\t\t..::Game Log::..\r\n(2011/3/29  25:5:9:42)----->deep\r\n");
}

}  // namespace
