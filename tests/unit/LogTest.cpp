// The engine log: banner, line format with the UTC+8 hour, text-mode line ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
    testsupport::writeFile("GameEngine.log", "old contents\r\n");
    CLog log("GameEngine.log", true);
    EXPECT_EQ(testsupport::readFile("GameEngine.log"), "\t\t..::Game Log::..\r\n");
}

TEST_F(LogTest, LineCarriesTheDateAndTheHourPlusEightWithoutCarry) {
    host->utc = plat::SystemTime{2011, 3, 2, 29, 17, 5, 9, 42};
    CLog log("GameEngine.log", false);
    log.Write("Init DDraw succeed!");
    EXPECT_EQ(testsupport::readFile("GameEngine.log"), "(2011/3/29  25:5:9:42)----->Init DDraw succeed!\r\n");
}

TEST_F(LogTest, AppendsAcrossOwnersAndFormatsArguments) {
    CLog first("GameEngine.log", true);
    CLog second("GameEngine.log", false);
    host->utc = plat::SystemTime{2026, 12, 2, 15, 0, 0, 0, 7};
    first.Write("a=%d", 5);
    second.Write("%s", "100%s\nliteral");
    EXPECT_EQ(testsupport::readFile("GameEngine.log"),
              "\t\t..::Game Log::..\r\n"
              "(2026/12/15  8:0:0:7)----->a=5\r\n"
              "(2026/12/15  8:0:0:7)----->100%s\r\nliteral\r\n");
}

TEST_F(LogTest, LongMessagesStopAt1023CharactersAndAMissingFolderLosesTheLine) {
    CLog log("GameEngine.log", false);
    std::string big(2000, 'x');
    log.Write("%s", big.c_str());
    std::string content = testsupport::readFile("GameEngine.log");
    std::string prefix = "(2011/3/29  25:5:9:42)----->";
    EXPECT_EQ(content.size(), prefix.size() + 1023 + 2);

    CLog lost("nofolder\\GameEngine.log", false);
    lost.Write("gone");  // nothing happens, nothing is created
    EXPECT_FALSE(testsupport::fileExists("nofolder"));
}

TEST_F(LogTest, APathLongerThan254BytesIsKeptWholeAndWrittenThere) {
    // Three folders of 120 bytes: the log's path is over 360 bytes long.
    std::string folder = dir.path();
    for (char c : {'p', 'q', 'r'}) {
        folder += "/" + std::string(120, c);
        std::filesystem::create_directory(folder);
    }
    const std::string path = folder + "/GameEngine.log";
    ASSERT_GT(path.size(), 360u);
    CLog log(path.c_str(), true);
    EXPECT_EQ(std::string(log.GetPath()), path);
    log.Write("deep");
    EXPECT_EQ(testsupport::readFile(path), "\t\t..::Game Log::..\r\n(2011/3/29  25:5:9:42)----->deep\r\n");
}

}  // namespace
