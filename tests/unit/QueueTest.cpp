// The message queue and default window processing on the headless backend.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "plat/headless.h"
#include "plat/system.h"
#include "plat/window.h"

namespace {

struct Seen {
    std::uint32_t message;
    plat::WParam wParam;
};
std::vector<Seen> g_seen;

// Every message is recorded and then handed to defWindowProc, so the default handling still runs.
// On WM_DESTROY it also posts a quit with code 7, which
// CloseDestroysTheWindowAndLaterMessagesAreDropped reads back from the final message.
plat::LResult RecordingProc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
    g_seen.push_back({m, wp});
    if (m == plat::WM_DESTROY) plat::postQuitMessage(7);
    return plat::defWindowProc(w, m, wp, lp);
}

class QueueTest : public ::testing::Test {
protected:
    // Each call installs the headless host, empties the shared record and creates a 640x480 window
    // of class "T" at (10, 20). Loop tests call it again for every case, so each case starts with
    // a fresh window and an empty record.
    void SetUp() override {
        host = &plat::headless::install();
        g_seen.clear();
        plat::WindowClass wc;
        wc.name = "T";
        wc.proc = RecordingProc;
        ASSERT_TRUE(plat::registerWindowClass(wc));
        window = plat::createWindow("T", "Title", plat::WindowStyle::Overlapped, 10, 20, 640, 480);
        ASSERT_NE(window, nullptr);
    }
    // Matches on the message alone; wParam is ignored.
    bool saw(std::uint32_t m) const {
        for (const auto& s : g_seen)
            if (s.message == m) return true;
        return false;
    }
    plat::headless::Host* host = nullptr;
    plat::WindowHandle window = nullptr;
};

// peekMessage keeps returning the same front message until getMessage takes it. getMessage takes
// messages in the order they were posted, so wParam reads 11, then 22.
TEST_F(QueueTest, PeekLeavesTheMessageAndGetTakesInOrder) {
    plat::postMessage(window, plat::WM_USER + 1, 11, 0);
    plat::postMessage(window, plat::WM_USER + 2, 22, 0);
    plat::Message m;
    ASSERT_TRUE(plat::peekMessage(m));
    EXPECT_EQ(m.message, plat::WM_USER + 1);
    ASSERT_TRUE(plat::peekMessage(m));
    EXPECT_EQ(m.message, plat::WM_USER + 1);  // still there
    ASSERT_TRUE(plat::getMessage(m));
    EXPECT_EQ(m.wParam, 11u);
    ASSERT_TRUE(plat::getMessage(m));
    EXPECT_EQ(m.wParam, 22u);
    EXPECT_FALSE(plat::peekMessage(m));
}

// The quit is posted first, yet getMessage hands out the queued WM_USER before it. getMessage then
// returns false for the quit, while still filling m with WM_QUIT and the code in wParam.
TEST_F(QueueTest, QuitComesAfterEveryPostedMessageAndCarriesItsCode) {
    plat::postQuitMessage(3);
    plat::postMessage(window, plat::WM_USER, 1, 0);
    plat::Message m;
    ASSERT_TRUE(plat::getMessage(m));
    EXPECT_EQ(m.message, plat::WM_USER);
    EXPECT_FALSE(plat::getMessage(m));
    EXPECT_EQ(m.message, plat::WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(plat::peekMessage(m));  // the quit is taken once
}

// The posted WM_USER+5 is never dispatched here, so the record holds only the sent message, and
// the queue still reports a message.
TEST_F(QueueTest, SendCallsTheProcedureAtOnceBypassingTheQueue) {
    plat::postMessage(window, plat::WM_USER + 5, 0, 0);
    plat::sendMessage(window, plat::WM_USER + 6, 9, 0);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, plat::WM_USER + 6);
    EXPECT_TRUE(plat::queueHasMessages());
}

// Dispatching WM_CLOSE goes through defWindowProc to WM_DESTROY, whose quit ends the loop with m
// left holding code 7. The WM_USER+9 posted behind the close never reaches the procedure, and a
// send to the destroyed handle returns 0.
TEST_F(QueueTest, CloseDestroysTheWindowAndLaterMessagesAreDropped) {
    plat::postMessage(window, plat::WM_CLOSE, 0, 0);
    plat::postMessage(window, plat::WM_USER + 9, 0, 0);
    plat::Message m;
    while (plat::getMessage(m)) plat::dispatchMessage(m);
    EXPECT_EQ(m.wParam, 7u);  // the quit posted by WM_DESTROY
    EXPECT_TRUE(saw(plat::WM_DESTROY));
    EXPECT_FALSE(saw(plat::WM_USER + 9));
    EXPECT_FALSE(plat::isWindow(window));
    EXPECT_FALSE(host->windowOpen);
    EXPECT_EQ(plat::sendMessage(window, plat::WM_USER, 0, 0), 0);
}

TEST_F(QueueTest, SystemKeysReachCloseOnlyThroughAltF4) {
    struct Case {
        plat::WParam key;
        plat::LParam lParam;
        bool closes;
        bool keyMenu;
    };
    const Case cases[] = {
        {plat::VK_F4, plat::KEY_ALT_DOWN, true, false},
        {plat::VK_F4, 0, false, false},
        {plat::VK_F10, 0, false, true},
        {plat::VK_MENU, plat::KEY_ALT_DOWN, false, true},
        {'X', plat::KEY_ALT_DOWN, false, false},
    };
    for (const Case& c : cases) {
        // An Alt+F4 case destroys the window, so each case gets a new one and a cleared record.
        SetUp();
        plat::postMessage(window, plat::WM_SYSKEYDOWN, c.key, c.lParam);
        plat::Message m;
        ASSERT_TRUE(plat::getMessage(m));
        plat::dispatchMessage(m);
        EXPECT_EQ(saw(plat::WM_CLOSE), c.closes) << "key " << c.key;
        EXPECT_EQ(plat::isWindow(window), !c.closes) << "key " << c.key;
        bool keyMenu = false;
        for (const auto& s : g_seen)
            if (s.message == plat::WM_SYSCOMMAND && s.wParam == plat::SC_KEYMENU) keyMenu = true;
        EXPECT_EQ(keyMenu, c.keyMenu) << "key " << c.key;
    }
}

// onIdle runs with waiting set when waitMessage would block. The thread is joined inside the
// callback, so the post is queued before the callback returns. starved staying false shows the
// wait ended on that post.
TEST_F(QueueTest, PostFromAnotherThreadEndsAWait) {
    host->onIdle = [](bool waiting) {
        if (waiting) {
            std::thread([] { plat::postMessage(plat::topLevelWindow(), plat::WM_USER + 0x99, 0, 0); }).join();
        }
    };
    plat::waitMessage();
    plat::Message m;
    ASSERT_TRUE(plat::getMessage(m));
    EXPECT_EQ(m.message, plat::WM_USER + 0x99);
    EXPECT_FALSE(host->starved);
}

TEST_F(QueueTest, AWaitEndsForInputSentStraightToTheProcedure) {
    // The backend hands activation changes to the procedure at once, leaving the queue empty.
    int waits = 0;
    host->onIdle = [&waits](bool waiting) {
        // Input goes in on the first waiting call only; waits being 1 afterwards shows the sent
        // input alone ended the wait.
        if (waiting && ++waits == 1) plat::deliverInput(plat::WM_ACTIVATEAPP, 1, 0, true);
    };
    plat::waitMessage();
    EXPECT_TRUE(saw(plat::WM_ACTIVATEAPP));
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(host->starved);
    plat::Message m;
    EXPECT_FALSE(plat::peekMessage(m));
}

TEST_F(QueueTest, ATimedWaitLastsItsTimeUnlessAMessageComes) {
    struct Case {
        const char* name;
        void (*during)();  // what comes 5 ms into the wait, if anything
        std::uint32_t waited;
        bool posted;
    };
    const Case cases[] = {
        {"nothing", nullptr, 30, false},
        {"a post", [] { plat::postMessage(plat::topLevelWindow(), plat::WM_USER, 1, 0); }, 5, true},
        {"sent input", [] { plat::deliverInput(plat::WM_ACTIVATEAPP, 0, 0, true); }, 5, false},
    };
    for (const Case& c : cases) {
        SetUp();
        // Each idle call moves the clock 5 ms and then injects the case's event. With nothing
        // injected the wait runs the full 30 ms; a post or sent input ends it after 5.
        host->onIdle = [&](bool waiting) {
            EXPECT_FALSE(waiting) << c.name;  // a wait with a limit never starves
            host->advance(5);
            if (c.during) c.during();
        };
        const std::uint32_t start = host->tick;
        plat::waitMessageFor(30);
        EXPECT_EQ(host->tick - start, c.waited) << c.name;
        plat::Message m;
        EXPECT_EQ(plat::peekMessage(m) && m.message == plat::WM_USER, c.posted) << c.name;
        // True only for "sent input": the case with a callback whose effect is not a queued post.
        EXPECT_EQ(saw(plat::WM_ACTIVATEAPP), c.during && !c.posted) << c.name;
        EXPECT_FALSE(host->starved) << c.name;
    }
}

// The box answers IDOK from boxAnswers. 'A' arrives before the box and stays queued, while the 'B'
// sent from duringBox is dropped. The null caption shows as "Error" for MB_ICONERROR.
TEST_F(QueueTest, InputDuringAModalBoxIsDropped) {
    host->boxAnswers.push_back(plat::IDOK);
    plat::deliverInput(plat::WM_KEYDOWN, 'A', 0);  // before the box: kept
    host->duringBox = [] { plat::deliverInput(plat::WM_KEYDOWN, 'B', 0); };
    int answer = plat::messageBox(window, "text", nullptr, plat::MB_ICONERROR);
    EXPECT_EQ(answer, plat::IDOK);
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].caption, "Error");
    EXPECT_TRUE(host->boxes[0].owned);
    EXPECT_EQ(host->boxes[0].type, plat::MB_ICONERROR);
    plat::Message m;
    ASSERT_TRUE(plat::getMessage(m));
    EXPECT_EQ(m.wParam, static_cast<plat::WParam>('A'));
    EXPECT_FALSE(plat::peekMessage(m) && m.message == plat::WM_KEYDOWN);
}

TEST(ClassicRand, MatchesTheFirstValuesOfTheClassicGenerator) {
    plat::headless::install();
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int v : expected) EXPECT_EQ(plat::rand(), v);
}

// showCursor returns the display counter. The host counts only crossings between 0 and -1 (-1
// hides, 0 shows), so going from -2 to -1 adds no call.
TEST(Cursor, DisplayCounterShowsWhileNotNegative) {
    auto& host = plat::headless::install();
    EXPECT_EQ(plat::showCursor(false), -1);
    EXPECT_EQ(host.cursorShowCalls, 1);  // hidden
    EXPECT_EQ(plat::showCursor(false), -2);
    EXPECT_EQ(plat::showCursor(true), -1);
    EXPECT_EQ(host.cursorShowCalls, 1);  // still hidden, no change
    EXPECT_EQ(plat::showCursor(true), 0);
    EXPECT_EQ(host.cursorShowCalls, 2);  // shown again
}

}  // namespace
