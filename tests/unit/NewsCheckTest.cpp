// The news check's decisions over several launcher starts, with the question box and the
// browser replaced by recorders and game.ini in a fresh folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameIni.h"
#include "NewsCheck.h"
#include "TestSupport.h"

namespace {

const std::string kGameIni = "[MDfile]\r\nwindowmode=1\r\n";
const std::string kAnswer = "id=News-7|text=Read the news?|url=http://127.0.0.1:8719/en/news.html|";

struct Starts {
    testsupport::TempDir dir;
    std::string ini = dir.file("game.ini");
    std::vector<std::string> asked;
    std::vector<std::string> opened;

    Starts() { testsupport::writeFile(ini, kGameIni); }

    // One launcher start whose user answers yes or no.
    void Start(const std::optional<std::string>& answer, bool yes) {
        launcher::NewsUi ui;
        ui.askYesNo = [&](const std::string& message) {
            asked.push_back(message);
            return yes;
        };
        ui.openLink = [&](const std::string& url) { opened.push_back(url); };
        launcher::RunNewsCheck(answer, ini, ui);
    }
};

TEST(NewsCheck, NoTwiceAsksTwiceYesStoresAndTheNextStartAsksNothing) {
    Starts s;
    s.Start(kAnswer, false);
    s.Start(kAnswer, false);
    EXPECT_EQ(s.asked, (std::vector<std::string>{"Read the news?", "Read the news?"}));
    EXPECT_TRUE(s.opened.empty());
    EXPECT_EQ(testsupport::readFile(s.ini), kGameIni);

    s.Start(kAnswer, true);
    EXPECT_EQ(s.asked.size(), 3u);
    EXPECT_EQ(s.opened, (std::vector<std::string>{"http://127.0.0.1:8719/en/news.html"}));
    EXPECT_EQ(testsupport::readFile(s.ini), kGameIni + "NewsId=News-7\r\n");

    s.Start(kAnswer, true);
    EXPECT_EQ(s.asked.size(), 3u);
    EXPECT_EQ(s.opened.size(), 1u);

    // A new item is offered again.
    s.Start("id=News-8|text=More news?|url=http://h/8|", false);
    EXPECT_EQ(s.asked.back(), "More news?");
}

TEST(NewsCheck, TheStoredIdInOtherLetterCaseShowsNothing) {
    for (const char* stored : {"news-7", "NEWS-7", "nEwS-7"}) {
        Starts s;
        testsupport::writeFile(s.ini, kGameIni + "NewsId=" + stored + "\r\n");
        s.Start(kAnswer, true);
        EXPECT_TRUE(s.asked.empty()) << stored;
    }
    EXPECT_TRUE(launcher::SameNewsId("\xC3\x84rger", "\xC3\xA4RGER"));  // beyond ASCII too
    EXPECT_FALSE(launcher::SameNewsId("news-7", "news-70"));
}

TEST(NewsCheck, NoAnswerOrAnIncompleteOneShowsAndStoresNothing) {
    const std::optional<std::string> answers[] = {
        std::nullopt,  // no network, a time-out or an HTTP error
        std::string(),
        std::string("Service unavailable"),
        std::string("id=9|text=Only a message|"),
        std::string("id=9 text=x url=y"),
    };
    for (const auto& answer : answers) {
        Starts s;
        s.Start(answer, true);
        EXPECT_TRUE(s.asked.empty()) << answer.value_or("(none)");
        EXPECT_EQ(testsupport::readFile(s.ini), kGameIni);
    }
    // An empty id equals the empty stored one: nothing to offer.
    Starts s;
    s.Start(std::string("id=|text=x|url=http://h/|"), true);
    EXPECT_TRUE(s.asked.empty());
}

TEST(NewsCheck, ALinkThatIsNoWebAddressIsNeverOpened) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "x; rm -rf ~", "/usr/bin/xterm"}) {
        Starts s;
        s.Start("id=5|text=Open?|url=" + std::string(url) + "|", true);
        EXPECT_EQ(s.asked.size(), 1u) << url;
        EXPECT_TRUE(s.opened.empty()) << url;
        // The id is stored all the same, as when the browser could not open the link.
        EXPECT_EQ(launcher::ReadNewsId(s.ini), "5") << url;
    }
}

// An id that game.ini cannot hold as it is would be offered at every start, each Yes opening
// the browser again: it is not offered at all. Every other id, once accepted, is not offered
// again.
TEST(NewsCheck, AnIdIsOfferedOnlyWhenItCanBeStoredAsItIs) {
    struct Case {
        std::string id;
        bool offered;
    };
    const Case cases[] = {
        {"7\r\nwindowmode=0", false},
        {"7\n", false},
        {" n7", false},
        {"n7 ", false},
        {"\tn7", false},
        {"\"n7\"", false},
        {"'n7'", false},
        {std::string(300, 'n'), false},
        {std::string(255, 'n'), true},
        {"n 7", true},
        {"\"n7", true},
        {"\xD0\xC2\xCE\xC5", true},  // GBK in the answer
    };
    for (const Case& c : cases) {
        const std::string answer = "id=" + c.id + "|text=Open?|url=http://h/|";
        Starts s;
        s.Start(answer, true);
        s.Start(answer, true);
        EXPECT_EQ(s.asked.size(), c.offered ? 1u : 0u) << c.id;
        EXPECT_EQ(s.opened.size(), c.offered ? 1u : 0u) << c.id;
        if (!c.offered) {
            EXPECT_EQ(testsupport::readFile(s.ini), kGameIni) << c.id;
        }
    }
}

}  // namespace
