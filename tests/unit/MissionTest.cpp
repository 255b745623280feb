// The mission book: counting deaths, pick-ups, gifts and losses, completion codes, the lines
// of the mission page, its log, and the 276-byte records of the save files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Log.h"
#include "Mission.h"
#include "TestSupport.h"
#include "plat/bytes.h"
#include "plat/headless.h"

namespace {

// Gives each test a fresh temporary directory as the current directory, and that is where a book
// writes its log. The log tests below show that the bare CLog::kFileName and
// dir.file(CLog::kFileName) name the same file while dir is alive.
class Missions : public ::testing::Test {
protected:
    // Runs before each test body, after the members, dir included, have been built.
    void SetUp() override { host = &plat::headless::install(); }

    // The book's log lines without the banner and the time stamps.
    static std::vector<std::string> logMessages() {
        // Splits the log on CRLF and keeps only the text after each "----->" marker. The banner
        // line has no marker, so it drops out, and so does any empty trailing piece. A file
        // holding just the banner gives an empty vector.
        std::vector<std::string> messages;
        std::string text = testsupport::readFile(CLog::kFileName);
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            std::size_t arrow = line.find("----->");
            if (arrow != std::string::npos) messages.push_back(line.substr(arrow + 6));
            // Steps past the two CRLF bytes. On a last line without CRLF, end is text.size(), so
            // at goes two past the end and the loop stops.
            at = end + 2;
        }
        return messages;
    }

    static SMissionRecord recordOf(CMissionSystem& book, int index) {
        SMissionRecord r;
        // Zeroing first gives every copy equal bytes wherever GetMissionRecord leaves the record
        // alone. The save test depends on this when it compares whole records with memcmp.
        std::memset(&r, 0, sizeof r);
        // A failed fetch counts as a test failure, and the zeroed record is still returned.
        EXPECT_TRUE(book.GetMissionRecord(index, r));
        return r;
    }

    testsupport::TempDir dir;
    plat::headless::Host* host = nullptr;
};

// One event fed to a single mission: a count (name, flag) or, with lost set, a loss.
struct Event {
    const char* name;
    int flag;
    bool lost;
    // The return value expected from that one call, checked event by event.
    bool counted;  // what the mission answers
};

// count builds an OnCount event and loss an OnItemLost event; the loss's flag is unused.
Event count(const char* name, int flag, bool counted) { return {name, flag, false, counted}; }
Event loss(const char* name, bool counted) { return {name, 0, true, counted}; }

TEST_F(Missions, EventsCountTowardTheirTargets) {
    // need is the count a mission waits for. Any nonzero autoFinish lets OnCount complete the
    // mission itself. have and done are the values expected after all the events.
    struct Case {
        const char* what;
        int kind;
        const char* target;
        int need;
        int autoFinish;
        std::vector<Event> events;
        int have;
        int done;
    };
    // A trace of the third case: need 3 with auto-finish. The third Wolf takes have to 3,
    // completes the mission in that same call and resets have, leaving have 0, done 1. In the
    // fourth case, need is 1. The first Wolf completes and resets, then the next two raise have to
    // 2 while done stays 1.
    const std::vector<Case> cases = {
        {"five kills of a named role count to five without auto-finish", MK_KILL_ROLE, "Wolf", 3, 0,
         {count("Wolf", 1, true), count("Wolf", 1, true), count("Wolf", 1, true), count("Wolf", 1, true),
          count("Wolf", 1, true)},
         5, 0},
        {"other names and case differences do not count", MK_KILL_ROLE, "Wolf", 3, 0,
         {count("wolf", 1, false), count("Wolf ", 1, false), count("Bear", 1, false), count("", 1, false)}, 0, 0},
        {"auto-finish completes on the count that reaches need and resets have", MK_KILL_ROLE, "Wolf", 3, 1,
         {count("Wolf", 1, true), count("Wolf", 1, true), count("Wolf", 1, true)}, 0, 1},
        {"a done mission keeps counting", MK_KILL_ROLE, "Wolf", 1, 1,
         {count("Wolf", 1, true), count("Wolf", 1, true), count("Wolf", 1, true)}, 2, 1},
        {"get items counts the first counts (flag 0) and pick-ups alike", MK_GET_ITEMS, "Potion", 5, 0,
         {count("Potion", 0, true), count("Potion", 0, true), count("Potion", 1, true)}, 3, 0},
        {"the kind is not tested: a death of a role named like the item counts", MK_GET_ITEMS, "Potion", 5, 0,
         {count("Potion", 1, true)}, 1, 0},
        {"kill any with an empty target counts every flagged event", MK_KILL_ANY, "", 9, 0,
         {count("Wolf", 1, true), count("Potion", 1, true), count("", 1, true)}, 3, 0},
        {"kill any compares the name itself for flag 0", MK_KILL_ANY, "", 9, 0,
         {count("Potion", 0, false), count("", 0, true)}, 1, 0},
        {"kill any with a target never counts a flagged event", MK_KILL_ANY, "Wolf", 1, 1,
         {count("Wolf", 1, false), count("", 1, false), count("Bear", 1, false)}, 0, 0},
        {"kill any with a target counts a flag-0 event of that name", MK_KILL_ANY, "Wolf", 9, 0,
         {count("Wolf", 0, true)}, 1, 0},
        {"losses take back one each and may go below 0", MK_GET_ITEMS, "Potion", 2, 0,
         {count("Potion", 0, true), count("Potion", 0, true), count("Potion", 0, true), loss("Potion", true),
          loss("Potion", true), loss("Potion", true), loss("Potion", true)},
         -1, 0},
        {"a loss of another name changes nothing", MK_GET_ITEMS, "Potion", 2, 0,
         {count("Potion", 1, true), loss("Elixir", false), loss("potion", false)}, 1, 0},
        {"losses ignore the kind", MK_KILL_ROLE, "Wolf", 2, 0, {loss("Wolf", true)}, -1, 0},
        {"a loss does not check completion, even with auto-finish", MK_GET_ITEMS, "Potion", 1, 1,
         {loss("Potion", true), count("Potion", 1, true), count("Potion", 1, true)}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMission m;
        // Set takes name, text, kind, target, need, auto-finish, finish code, have and done in
        // that order, as every call in this file uses it.
        m.Set("M", "text", c.kind, c.target, c.need, c.autoFinish, 0, 0, 0);
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const Event& e = c.events[i];
            // The event's lost field picks the call, and the return value is checked against
            // counted.
            bool counted = e.lost ? m.OnItemLost(e.name) : m.OnCount(e.name, e.flag);
            EXPECT_EQ(counted, e.counted) << "event " << i << " (" << e.name << ")";
        }
        // In the loss case, three counts give 3 and four losses give -1; have has no floor at 0.
        EXPECT_EQ(m.GetHave(), c.have);
        EXPECT_EQ(m.IsDone(), c.done);
    }
}

// Counts saturate instead of wrapping. At INT_MAX a further count still returns true but have
// stays INT_MAX, and at INT_MIN a loss leaves INT_MIN.
TEST_F(Missions, CountsStopAtTheLimitsOfTheirRange) {
    CMission m;
    m.Set("M", "text", MK_KILL_ROLE, "Wolf", INT_MAX, 0, 0, INT_MAX, 0);
    EXPECT_TRUE(m.OnCount("Wolf", 1));
    EXPECT_EQ(m.GetHave(), INT_MAX);
    // Set again rewrites every field, so have starts over at INT_MIN.
    m.Set("M", "text", MK_KILL_ROLE, "Wolf", 1, 0, 0, INT_MIN, 0);
    EXPECT_TRUE(m.OnItemLost("Wolf"));
    EXPECT_EQ(m.GetHave(), INT_MIN);
}

TEST_F(Missions, CheckCompleteCodes) {
    struct Case {
        int done, have, need, finishCode;
        int code, doneAfter, haveAfter;
    };
    // A done mission answers MS_DONE_BEFORE before any comparison. Otherwise have >= need
    // completes it, sets done and resets have to 0. Only finish code 1 turns the answer into
    // MS_DONE_NOW_CODE. Example: have 5, need 3 gives 5 >= 3, so done becomes 1, have 0, and the
    // answer is MS_DONE_NOW.
    const Case cases[] = {
        {1, 7, 3, 1, MS_DONE_BEFORE, 1, 7},    // done already: nothing changes
        {1, 0, 3, 0, MS_DONE_BEFORE, 1, 0},    // done with have below need
        {0, 2, 3, 0, MS_OPEN, 0, 2},           // below need
        {0, -1, 0, 0, MS_OPEN, 0, -1},         // a negative have stays below a need of 0
        {0, 3, 3, 0, MS_DONE_NOW, 1, 0},       // exactly need: done, have reset
        {0, 5, 3, 0, MS_DONE_NOW, 1, 0},       // above need
        {0, 3, 3, 1, MS_DONE_NOW_CODE, 1, 0},  // finish code 1 reports 3
        {0, 3, 3, 2, MS_DONE_NOW, 1, 0},       // only finish code 1 does
        {0, 0, 0, 0, MS_DONE_NOW, 1, 0},       // need 0 is met at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "done " << c.done << " have " << c.have << " need " << c.need
                                        << " finish code " << c.finishCode);
        CMission m;
        m.Set("M", "text", MK_KILL_ANY, "", c.need, 0, c.finishCode, c.have, c.done);
        EXPECT_EQ(m.CheckComplete(), c.code);
        EXPECT_EQ(m.IsDone(), c.doneAfter);
        EXPECT_EQ(m.GetHave(), c.haveAfter);
    }
}

TEST_F(Missions, KillMissionLifecycleThroughTheBook) {
    // Without auto-finish, kills past need keep adding, so five kills on need 3 leave have 5.
    // CheckMission then completes the mission, resets have to 0, and answers MS_DONE_BEFORE on the
    // next check.
    for (int finishCode : {0, 1}) {
        SCOPED_TRACE(finishCode);
        CMissionSystem book;
        ASSERT_EQ(book.AddMission("Wolves", "Hunt the wolves", MK_KILL_ROLE, "Wolf", 3, 0, finishCode), 1);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(book.OnCount("Wolf", 1), 1);
        EXPECT_EQ(book.GetProgress("Wolves"), 5);
        EXPECT_EQ(book.CheckMission("Wolves"), finishCode == 1 ? MS_DONE_NOW_CODE : MS_DONE_NOW);
        EXPECT_EQ(book.GetProgress("Wolves"), 0);
        EXPECT_EQ(book.CheckMission("Wolves"), MS_DONE_BEFORE);
    }
    CMissionSystem book;
    ASSERT_EQ(book.AddMission("Wolves", "Hunt the wolves", MK_KILL_ROLE, "Wolf", 3, 1, 0), 1);
    // With auto-finish, completion happens inside OnCount. The record still shows done 0 after two
    // kills, and after the third kill CheckMission finds the mission already done.
    book.OnCount("Wolf", 1);
    book.OnCount("Wolf", 1);
    EXPECT_EQ(recordOf(book, 0).m_nDone, 0);
    book.OnCount("Wolf", 1);  // the third kill completes it
    EXPECT_EQ(book.CheckMission("Wolves"), MS_DONE_BEFORE);
}

TEST_F(Missions, GetItemsMissionStartsFromTheBagAndLosesWithSales) {
    CMissionSystem book;
    ASSERT_EQ(book.AddMission("Herbs", "Bring herbs", MK_GET_ITEMS, "Herb", 2, 0, 0), 1);
    for (int i = 0; i < 3; ++i) book.OnCount("Herb", 0);  // three already in the bag
    EXPECT_EQ(book.GetProgress("Herbs"), 3);
    EXPECT_EQ(book.OnItemLost("Herb"), 1);  // one sold
    EXPECT_EQ(book.GetProgress("Herbs"), 2);
    for (int i = 0; i < 3; ++i) book.OnItemLost("Herb");
    EXPECT_EQ(book.GetProgress("Herbs"), -1);
    // Need 2 and have -1 give need minus have, 3, after the tag's leading 2, so losses push the
    // shown figure above need.
    EXPECT_EQ(book.GetMissionTexts(), std::vector<std::string>{"* Bring herbs(need to get <23/> Herb yet)"});
    EXPECT_EQ(book.CheckMission("Herbs"), MS_OPEN);
}

TEST_F(Missions, BookHandsEventsToEveryMission) {
    CMissionSystem book;
    // Each book call goes to every mission and returns 1 if at least one counted, else 0. D's
    // target, Herb, matches none of the events.
    book.AddMission("A", "a", MK_KILL_ROLE, "Wolf", 9, 0, 0);
    book.AddMission("B", "b", MK_GET_ITEMS, "Wolf", 9, 0, 0);
    book.AddMission("C", "c", MK_KILL_ANY, "", 9, 0, 0);
    book.AddMission("D", "d", MK_GET_ITEMS, "Herb", 9, 0, 0);

    EXPECT_EQ(book.OnCount("Wolf", 1), 1);  // A, B and C
    EXPECT_EQ(book.OnCount("Bear", 1), 1);  // only C
    EXPECT_EQ(book.OnCount("Bear", 0), 0);  // nobody: C compares the name for flag 0
    EXPECT_EQ(book.OnItemLost("Wolf"), 1);  // A and B
    EXPECT_EQ(book.OnItemLost("Bear"), 0);
    // A and B each got +1 from the Wolf death and -1 from the Wolf loss. C counted the Wolf and
    // Bear deaths but took no loss, because its empty target matches neither name.
    EXPECT_EQ(book.GetProgress("A"), 0);
    EXPECT_EQ(book.GetProgress("B"), 0);
    EXPECT_EQ(book.GetProgress("C"), 2);
    EXPECT_EQ(book.GetProgress("D"), 0);

    // A book with no missions answers 0 to both calls.
    CMissionSystem empty;
    EXPECT_EQ(empty.OnCount("Wolf", 1), 0);
    EXPECT_EQ(empty.OnItemLost("Wolf"), 0);
}

TEST_F(Missions, NamesAreUniqueAndLookedUpExactly) {
    CMissionSystem book;
    EXPECT_EQ(book.AddMission("M1", "first", MK_KILL_ROLE, "Wolf", 3, 0, 0), 1);
    book.OnCount("Wolf", 1);
    // A repeated name is refused with 0, whatever the other arguments, and one log line is
    // written. The first mission keeps its text, kind and count of 1.
    EXPECT_EQ(book.AddMission("M1", "second", MK_GET_ITEMS, "Herb", 1, 1, 1), 0);
    EXPECT_EQ(book.GetMissionCount(), 1);
    SMissionRecord r = recordOf(book, 0);  // the first one is unchanged
    EXPECT_STREQ(r.m_szText, "first");
    EXPECT_EQ(r.m_nKind, MK_KILL_ROLE);
    EXPECT_EQ(r.m_nHave, 1);
    EXPECT_EQ(logMessages(), std::vector<std::string>{"add mission M1 failed,mission name should not be repeated!"});

    // Names compare byte for byte, so a lowercase variant and a name of non-ASCII bytes are both
    // new. FindMission returns the index in adding order.
    EXPECT_EQ(book.AddMission("m1", "other case", MK_KILL_ANY, "", 1, 0, 0), 1);
    EXPECT_EQ(book.AddMission("\xD6\xD0\xCE\xC4", "gbk", MK_KILL_ANY, "", 1, 0, 0), 1);
    EXPECT_EQ(book.FindMission("M1"), 0);
    EXPECT_EQ(book.FindMission("m1"), 1);
    EXPECT_EQ(book.FindMission("\xD6\xD0\xCE\xC4"), 2);
    // A prefix or a trailing space does not match; lookup needs the whole name.
    EXPECT_EQ(book.FindMission("M"), -1);
    EXPECT_EQ(book.FindMission("M1 "), -1);
    // An unknown name gives MS_NO_MISSION from CheckMission but only 0 from GetProgress. A
    // progress of 0 alone cannot tell a missing mission from one with nothing counted.
    EXPECT_EQ(book.CheckMission("none"), MS_NO_MISSION);
    EXPECT_EQ(book.GetProgress("none"), 0);
    // CheckMissionAt answers -1 for any index outside 0 to count minus 1, here 0 to 2.
    EXPECT_EQ(book.CheckMissionAt(-1), -1);
    EXPECT_EQ(book.CheckMissionAt(3), -1);
    EXPECT_EQ(book.CheckMissionAt(1), MS_OPEN);

    // Clearing empties the book and frees the names, so M1 can be added again.
    book.ClearMissions();
    EXPECT_EQ(book.GetMissionCount(), 0);
    EXPECT_EQ(book.FindMission("M1"), -1);
    EXPECT_EQ(book.AddMission("M1", "again", MK_KILL_ANY, "", 1, 0, 0), 1);
}

TEST_F(Missions, KindTargetAndCountsAreStoredUntested) {
    CMissionSystem book;
    // AddMission checks none of kind, need, auto-finish or finish code, and the new mission starts
    // with have 0 and done 0.
    EXPECT_EQ(book.AddMission("odd", "odd", 7, "Wolf", -4, 3, 9), 1);
    SMissionRecord r = recordOf(book, 0);
    EXPECT_EQ(r.m_nKind, 7);
    EXPECT_EQ(r.m_nNeed, -4);
    EXPECT_EQ(r.m_nAutoFinish, 3);
    EXPECT_EQ(r.m_nFinishCode, 9);
    EXPECT_EQ(r.m_nHave, 0);
    EXPECT_EQ(r.m_nDone, 0);
    // Kind 7 is not MK_KILL_ANY, so the Wolf death counts by comparing the target name.
    EXPECT_EQ(book.OnCount("Wolf", 1), 1);  // auto-finish 3 is set: need -4 is met at once
    EXPECT_EQ(book.CheckMission("odd"), MS_DONE_BEFORE);
}

TEST_F(Missions, LinesOfTheMissionBook) {
    struct Case {
        int kind;
        const char* text;
        const char* target;
        int need, have, done;
        const char* line;
    };
    // An open line shows the text, then need minus have floored at 0 after the tag's leading 2.
    // Need 10 with have 1 gives 9; need 3 with have 8 gives 0. Kill-any lines say enemy and leave
    // out any target.
    const Case cases[] = {
        {MK_GET_ITEMS, "Bring herbs", "Herb", 5, 2, 0, "* Bring herbs(need to get <23/> Herb yet)"},
        {MK_KILL_ROLE, "Hunt", "Wolf", 3, 0, 0, "* Hunt(need to kill <23/> Wolf yet)"},
        {MK_KILL_ANY, "Clear the road", "", 10, 1, 0, "* Clear the road(need to kill <29/> enemy)"},
        {MK_KILL_ANY, "Target kept", "Wolf", 2, 0, 0, "* Target kept(need to kill <22/> enemy)"},
        {MK_KILL_ROLE, "Enough", "Wolf", 3, 3, 0, "* Enough(need to kill <20/> Wolf yet)"},
        {MK_KILL_ROLE, "More than enough", "Wolf", 3, 8, 0, "* More than enough(need to kill <20/> Wolf yet)"},
        {MK_GET_ITEMS, "Sold", "Herb", 2, -1, 0, "* Sold(need to get <23/> Herb yet)"},
        {MK_GET_ITEMS, "Far", "Herb", INT_MAX, INT_MIN, 0, "* Far(need to get <24294967295/> Herb yet)"},
        {MK_GET_ITEMS, "Below", "Herb", INT_MIN, INT_MAX, 0, "* Below(need to get <20/> Herb yet)"},
        {7, "Other kind", "Wolf", 3, 0, 0, "* Other kind"},
        {-1, "Negative kind", "Wolf", 3, 0, 0, "* Negative kind"},
        {MK_GET_ITEMS, "Done", "Herb", 5, 1, 1, "* Done<4(Done)/>"},
        {MK_KILL_ANY, "Done", "", 1, 99, 1, "* Done<4(Done)/>"},
        {7, "Done", "", 1, 0, 1, "* Done<4(Done)/>"},
        {MK_KILL_ROLE, "\xC9\xB1\xC0\xC7", "\xC0\xC7", 1, 0, 0, "* \xC9\xB1\xC0\xC7(need to kill <21/> \xC0\xC7 yet)"},
        {MK_KILL_ROLE, "", "", 1, 0, 0, "* (need to kill <21/>  yet)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CMission m;
        // The difference is formed without int overflow. INT_MAX minus INT_MIN shows as
        // 4294967295, and INT_MIN minus INT_MAX falls below 0, so it shows 0. Kinds other than the
        // three give the text alone, and done replaces the bracket whatever the kind.
        m.Set("M", c.text, c.kind, c.target, c.need, 0, 0, c.have, c.done);
        EXPECT_EQ(m.FormatText(), c.line);
    }
}

TEST_F(Missions, PageShowsOpenMissionsThenDoneOnesEachNewestFirst) {
    CMissionSystem book;
    EXPECT_TRUE(book.GetMissionTexts().empty());
    const char* names[] = {"A", "B", "C", "D", "E"};
    // Each mission is its own target, so a death of that name counts for it alone, and need 1 lets
    // one death finish it.
    for (const char* name : names) book.AddMission(name, name, MK_KILL_ROLE, name, 1, 0, 0);
    book.OnCount("B", 1);
    book.OnCount("D", 1);
    book.CheckMission("D");  // D is done before B
    book.CheckMission("B");
    // Open missions come last-added first: E, C, A. D was completed before B yet is listed first,
    // so done ones do not follow most-recent completion. Both groups fit last-added first.
    EXPECT_EQ(book.GetMissionTexts(), (std::vector<std::string>{
                                          "* E(need to kill <21/> E yet)",
                                          "* C(need to kill <21/> C yet)",
                                          "* A(need to kill <21/> A yet)",
                                          "* D<4(Done)/>",
                                          "* B<4(Done)/>",
                                      }));
}

TEST_F(Missions, ConstructionEmptiesTheLogInTheCurrentDirectory) {
    // A log left in the current directory by an earlier run is replaced by the bare banner when a
    // book is built.
    testsupport::writeFile(CLog::kFileName, "lines of an earlier run\r\n");
    CMissionSystem book;
    EXPECT_EQ(testsupport::readFile(dir.file(CLog::kFileName)), "\t\t..::Game Log::..\r\n");
    book.AddMission("M", "m", MK_KILL_ANY, "", 1, 0, 0);
    book.AddMission("M", "m", MK_KILL_ANY, "", 1, 0, 0);
    // Only the second M, the repeated one, is logged.
    EXPECT_EQ(logMessages().size(), 1u);
    // The log is named by the absolute path: changing directory afterwards keeps its place.
    testsupport::TempDir other;
    book.AddMission("M", "m", MK_KILL_ANY, "", 1, 0, 0);
    EXPECT_FALSE(testsupport::fileExists(CLog::kFileName));
    std::string first = testsupport::readFile(dir.file(CLog::kFileName));
    // The first file holds the banner and both refusals, so it has three line ends.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 3);
}

// The current directory is the system's: a backslash in a folder's name, or at its end, is
// part of the name, and the log lands in that folder.
TEST_F(Missions, TheLogLandsInACurrentDirectoryWithABackslashInItsName) {
    // Each folder is made inside dir and made current while one book lives and adds the same name
    // twice. On a system where a backslash is an ordinary byte in a name, the log must appear
    // inside that folder.
    for (const char* folder : {"back\\slash", "ends\\"}) {
        const std::string path = dir.file(folder);
        ASSERT_TRUE(std::filesystem::create_directory(path)) << folder;
        std::filesystem::current_path(path);
        {
            CMissionSystem book;
            book.AddMission("M", "m", MK_KILL_ANY, "", 1, 0, 0);
            book.AddMission("M", "m", MK_KILL_ANY, "", 1, 0, 0);
        }
        // Returns to dir first, then reads the folder's log through a full path built with '/'.
        std::filesystem::current_path(dir.path());
        const std::string log = testsupport::readFile(path + "/" + CLog::kFileName);
        EXPECT_EQ(log.rfind("\t\t..::Game Log::..\r\n", 0), 0u) << folder;
        // The banner plus the single refusal give two line ends.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << folder;
    }
}

// The record's file bytes, field by field, for a mission with every field set.
TEST_F(Missions, RecordBytesFollowTheSaveLayout) {
    CMissionSystem book;
    // Auto-finish is on with need 3, and one count with two losses gives have -1, so done stays 0.
    book.AddMission("Wolves", "Hunt \xC0\xC7", MK_KILL_ROLE, "Wolf", 3, 1, 1);
    book.OnCount("Wolf", 1);
    book.OnItemLost("Wolf");
    book.OnItemLost("Wolf");
    SMissionRecord r;
    std::memset(&r, 0x5A, sizeof r);  // whatever the caller's buffer held
    ASSERT_TRUE(book.GetMissionRecord(0, r));
    unsigned char bytes[SMissionRecord::kFileSize];
    // Filling the output with 0xEE shows that Encode writes every byte checked below, including
    // the NULs after each string.
    std::memset(bytes, 0xEE, sizeof bytes);
    r.Encode(bytes);

    auto text = [&](std::size_t offset, std::size_t width) {
        return std::string(reinterpret_cast<const char*>(bytes + offset), width);
    };
    // The name fills bytes 0 to 99 and the text 100 to 199, padded with NULs. The target takes the
    // 52 bytes from 208 to 259. The integers at 200, 204, 260, 264, 268 and 272 are 32-bit
    // little-endian.
    EXPECT_EQ(text(0, 100), std::string("Wolves") + std::string(94, '\0'));
    EXPECT_EQ(text(100, 100), std::string("Hunt \xC0\xC7") + std::string(93, '\0'));
    EXPECT_EQ(plat::le::i32(bytes + 200), 0);  // done
    EXPECT_EQ(plat::le::i32(bytes + 204), MK_KILL_ROLE);
    EXPECT_EQ(text(208, 52), std::string("Wolf") + std::string(48, '\0'));
    EXPECT_EQ(plat::le::i32(bytes + 260), 3);   // need
    EXPECT_EQ(plat::le::i32(bytes + 264), -1);  // have
    // Little-endian order puts the low byte of -1, 0xFF, first.
    EXPECT_EQ(bytes[264], 0xFF);
    EXPECT_EQ(plat::le::i32(bytes + 268), 1);  // auto-finish
    EXPECT_EQ(plat::le::i32(bytes + 272), 1);  // finish code

    SMissionRecord kept;
    std::memset(&kept, 0x5A, sizeof kept);
    // Index 1 is past the only mission and -1 is below 0. Both calls fail and leave the caller's
    // buffer byte for byte as it was.
    EXPECT_FALSE(book.GetMissionRecord(1, kept));
    EXPECT_FALSE(book.GetMissionRecord(-1, kept));
    for (std::size_t i = 0; i < sizeof kept; ++i)
        ASSERT_EQ(reinterpret_cast<const unsigned char*>(&kept)[i], 0x5A) << "byte " << i;
}

TEST_F(Missions, SavedBookLoadsBackInOrderWithCountsAndDoneFlags) {
    CMissionSystem book;
    book.AddMission("Herbs", "Bring herbs", MK_GET_ITEMS, "Herb", 2, 0, 0);
    book.AddMission("Wolves", "Hunt", MK_KILL_ROLE, "Wolf", 1, 0, 1);
    book.AddMission("Road", "Clear the road", MK_KILL_ANY, "", 4, 1, 0);
    // Herbs: one in the bag and two lost gives have -1. Wolves: need 1, two deaths give 2,
    // CheckMission completes it and resets to 0, and the third death makes 1. Road counts all
    // three flagged Wolf deaths but not the flag-0 Herb, so it is saved with have 3.
    book.OnCount("Herb", 0);
    book.OnItemLost("Herb");
    book.OnItemLost("Herb");
    book.OnCount("Wolf", 1);
    book.OnCount("Wolf", 1);
    book.CheckMission("Wolves");
    book.OnCount("Wolf", 1);  // done, and counting on

    std::string file;
    // Each record is encoded to its fixed byte size, and the records are joined in book order, as
    // a save file holds them.
    for (int i = 0; i < book.GetMissionCount(); ++i) {
        unsigned char bytes[SMissionRecord::kFileSize];
        recordOf(book, i).Encode(bytes);
        file.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    ASSERT_EQ(file.size(), 3 * SMissionRecord::kFileSize);

    CMissionSystem loaded;
    // A mission is added and cleared so the load starts from an emptied book rather than a new
    // one.
    loaded.AddMission("stale", "from the game before", MK_KILL_ANY, "", 1, 0, 0);
    loaded.ClearMissions();
    for (std::size_t at = 0; at < file.size(); at += SMissionRecord::kFileSize) {
        SMissionRecord r;
        // Decode returns 0 for each of these sound records.
        EXPECT_EQ(SMissionRecord::Decode(reinterpret_cast<const unsigned char*>(file.data() + at), r), 0);
        EXPECT_EQ(loaded.AddMissionFromRecord(r), 1);
    }
    ASSERT_EQ(loaded.GetMissionCount(), 3);
    EXPECT_EQ(loaded.GetMissionTexts(), book.GetMissionTexts());
    for (int i = 0; i < 3; ++i) {
        SMissionRecord a = recordOf(book, i), b = recordOf(loaded, i);
        // Whole records match byte for byte, including done flags, auto-finish and finish codes.
        // This relies on recordOf zeroing both records first.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "mission " << i;
    }
    EXPECT_EQ(loaded.GetProgress("Herbs"), -1);
    EXPECT_EQ(loaded.GetProgress("Wolves"), 1);
    EXPECT_EQ(loaded.CheckMission("Wolves"), MS_DONE_BEFORE);
    // The auto-finish flag came back too: the fourth death completes the road.
    for (int i = 0; i < 4; ++i) loaded.OnCount("Bear", 1);
    EXPECT_EQ(loaded.CheckMission("Road"), MS_DONE_BEFORE);
    // A saved book is added as it stands, repeated names included.
    EXPECT_EQ(loaded.AddMissionFromRecord(recordOf(book, 0)), 1);
    EXPECT_EQ(loaded.GetMissionCount(), 4);
    // Neither the load nor the repeated name wrote a log line.
    EXPECT_TRUE(logMessages().empty());
}

TEST_F(Missions, LongTextsAreCutToTheirRecordFieldsOnCharacterBoundaries) {
    struct Case {
        std::string name, text, target;
        std::size_t nameLength, textLength, targetLength;
    };
    const std::string gbk = "\xD6\xD0";
    // The fields hold 99, 99 and 51 bytes before their NUL, and these cuts never split the
    // two-byte pair. The name's 98 bytes plus gbk need 100, so the pair goes and 98 remain. The
    // text's 97 bytes plus one pair fit at 99. The target's 50 plus a pair exceed 51, so 50
    // remain.
    const Case cases[] = {
        {std::string(99, 'n'), std::string(99, 't'), std::string(51, 'g'), 99, 99, 51},  // exactly fits
        {std::string(150, 'n'), std::string(199, 't'), std::string(60, 'g'), 99, 99, 51},
        {std::string(98, 'n') + gbk, std::string(97, 't') + gbk + gbk, std::string(50, 'g') + gbk, 98, 99, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        CMissionSystem book;
        book.AddMission(c.name, c.text, MK_GET_ITEMS, c.target, 1, 0, 0);
        SMissionRecord r = recordOf(book, 0);
        EXPECT_EQ(std::string(r.m_szName), c.name.substr(0, c.nameLength));
        EXPECT_EQ(std::string(r.m_szText), c.text.substr(0, c.textLength));
        EXPECT_EQ(std::string(r.m_szTarget), c.target.substr(0, c.targetLength));
        bool cut = c.name.size() > 99 || c.text.size() > 99 || c.target.size() > 51;
        // One line is logged however many fields were cut: the second case cuts all three and logs
        // one.
        EXPECT_EQ(logMessages().size(), cut ? 1u : 0u);
        // The book itself keeps the whole texts.
        EXPECT_EQ(book.FindMission(c.name), 0);
        // The full target still matches, though the record holds only 51 bytes of it.
        EXPECT_EQ(book.OnCount(c.target, 1), 1);
    }
}

// Records as a damaged save file may hold them.
TEST_F(Missions, DamagedRecordsAreMendedOrSkipped) {
    // A sound starting record, zeroed so each string ends in NULs, with done 0 and have 2 below
    // need 3.
    SMissionRecord base;
    std::memset(&base, 0, sizeof base);
    std::strcpy(base.m_szName, "M");
    std::strcpy(base.m_szText, "text");
    std::strcpy(base.m_szTarget, "Wolf");
    base.m_nKind = MK_KILL_ROLE;
    base.m_nNeed = 3;
    base.m_nHave = 2;

    struct Case {
        const char* what;
        void (*damage)(SMissionRecord&);
        int added;
        const char* line;  // the mission's book line after loading
        bool logged;
    };
    const Case cases[] = {
        {"a sound record", [](SMissionRecord&) {}, 1, "* text(need to kill <21/> Wolf yet)", false},
        {"a name without its NUL", [](SMissionRecord& r) { std::memset(r.m_szName, 'N', sizeof r.m_szName); }, 1,
         "* text(need to kill <21/> Wolf yet)", true},
        {"a text without its NUL, ending in half a character",
         [](SMissionRecord& r) {
             std::memset(r.m_szText, 'T', sizeof r.m_szText);
             r.m_szText[98] = '\xD6';
             r.m_szText[99] = '\xD0';
         },
         1, nullptr, true},
        {"a target without its NUL", [](SMissionRecord& r) { std::memset(r.m_szTarget, 'W', sizeof r.m_szTarget); },
         1, nullptr, true},
        {"done flag 5", [](SMissionRecord& r) { r.m_nDone = 5; }, 1, "* text<4(Done)/>", true},
        {"done flag -1", [](SMissionRecord& r) { r.m_nDone = -1; }, 1, "* text<4(Done)/>", true},
        {"kind 3", [](SMissionRecord& r) { r.m_nKind = 3; }, 1, "* text", false},
        {"kind -1", [](SMissionRecord& r) { r.m_nKind = -1; }, 1, "* text", false},
        {"counts anywhere in range", [](SMissionRecord& r) { r.m_nNeed = INT_MIN; r.m_nHave = INT_MAX; }, 1,
         "* text(need to kill <20/> Wolf yet)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMissionSystem book;
        SMissionRecord r = base;
        c.damage(r);
        // Missing NULs are mended by a cut, and a done flag other than 0 or 1 is read as done;
        // each costs one log line. Kind and counts are taken as they come, without logging.
        EXPECT_EQ(book.AddMissionFromRecord(r), c.added);
        EXPECT_EQ(book.GetMissionCount(), c.added);
        EXPECT_EQ(logMessages().size(), c.logged ? 1u : 0u);
        if (!c.added) continue;
        SMissionRecord back = recordOf(book, 0);
        // After loading, each string fits its field with its NUL, done is 0 or 1, and the kind is
        // kept even when it is none of the three.
        EXPECT_LT(std::strlen(back.m_szName), sizeof back.m_szName);
        EXPECT_LT(std::strlen(back.m_szText), sizeof back.m_szText);
        EXPECT_LT(std::strlen(back.m_szTarget), sizeof back.m_szTarget);
        EXPECT_TRUE(back.m_nDone == 0 || back.m_nDone == 1);
        EXPECT_EQ(back.m_nKind, r.m_nKind);  // saved again as it came
        // A null line leaves the book line uncompared for that case.
        if (c.line) {
            EXPECT_EQ(book.GetMissionTexts(), std::vector<std::string>{c.line});
        }
    }

    // The cut keeps whole characters: 98 bytes and a pair would need 100 bytes with the NUL.
    CMissionSystem book;
    SMissionRecord r = base;
    std::memset(r.m_szText, 'T', sizeof r.m_szText);
    r.m_szText[98] = '\xD6';
    r.m_szText[99] = '\xD0';
    book.AddMissionFromRecord(r);
    // The text has 100 bytes and no NUL. Keeping 99 would end on the lone lead byte 0xD6, so the
    // pair is dropped and 98 T remain.
    EXPECT_EQ(std::string(recordOf(book, 0).m_szText), std::string(98, 'T'));
}

TEST_F(Missions, DecodingFileBytesCutsFieldsWithoutTheirEnd) {
    unsigned char bytes[SMissionRecord::kFileSize];
    std::memset(bytes, 0, sizeof bytes);
    std::memset(bytes, 'N', 100);           // name: no NUL in its 100 bytes
    std::memcpy(bytes + 100, "text", 4);    // text: sound, junk after the NUL
    std::memset(bytes + 105, 'j', 95);
    std::memset(bytes + 208, 'W', 51);      // target: 51 bytes, then a lead byte in the last place
    bytes[259] = 0xD6;
    plat::le::put32(bytes + 204, MK_KILL_ROLE);
    plat::le::put32(bytes + 264, -7);
    SMissionRecord r;
    std::memset(&r, 0x5A, sizeof r);
    // Decode returns 2 here, where name and target are cut and the sound text is not.
    EXPECT_EQ(SMissionRecord::Decode(bytes, r), 2);
    EXPECT_EQ(std::string(r.m_szName), std::string(99, 'N'));
    EXPECT_EQ(std::string(r.m_szText), "text");
    // The lead byte at 259 sits in the place the NUL needs, so the target keeps just the 51 W.
    EXPECT_EQ(std::string(r.m_szTarget), std::string(51, 'W'));
    EXPECT_EQ(r.m_nKind, MK_KILL_ROLE);
    EXPECT_EQ(r.m_nHave, -7);
    // need reads 0 from the zeroed file bytes, not from the 0x5A fill of r.
    EXPECT_EQ(r.m_nNeed, 0);

    // Encoding zeroes whatever followed the NUL in memory.
    unsigned char again[SMissionRecord::kFileSize];
    r.Encode(again);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again + 100), 100), std::string("text") + std::string(96, '\0'));
}

}  // namespace
