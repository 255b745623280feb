// The entry function's command-line contract, its failure box and the crash log. Each case
// runs in a child process, since the game object is constructed once per process.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "Game.h"
#include "DemoFixture.h"
#include "Log.h"
#include "TestSupport.h"
#include "WinMain.h"
#include "plat/headless.h"

namespace {

using testsupport::runInChild;

TEST(WinMain, WithoutActionPlayStartsTheLauncherAndLeavesTheLogAlone) {
    // Lines without action=play, including the upper-case form and "action=pla", show that the
    // check is case-sensitive and needs the whole text.
    for (const char* line : {"", "from=tavikrun", "ACTION=PLAY", "action=pla"}) {
        int status = runInChild([line] {
            testsupport::TempDir dir;
            auto& host = plat::headless::install();
            testsupport::writeFile(CLog::kFileName, "kept");
            // WinMain returns 0, starts the launcher from the working directory with no parameters
            // and opens no window. The log written beforehand is left as it was.
            EXPECT_EQ(WinMain(nullptr, nullptr, line, 1), 0);
            ASSERT_EQ(host.started.size(), 1u);
            EXPECT_EQ(host.started[0].path, dir.path() + "/launcher");
            EXPECT_EQ(host.started[0].parameters, "");
            EXPECT_EQ(host.started[0].workingDirectory, dir.path());
            EXPECT_EQ(testsupport::readFile(CLog::kFileName), "kept");
            EXPECT_FALSE(host.windowOpen);
        });
        EXPECT_EQ(status, 0) << line;
    }
}

TEST(WinMain, ActionPlayAnywhereRunsTheGameUntilAltF4) {
    // "xaction=playy" also plays, so the text only has to appear somewhere in the line.
    for (const char* line : {"from=tavikrun;action=play", "xaction=playy"}) {
        int status = runInChild([line] {
            testsupport::DemoDir dir;
            auto& host = plat::headless::install();
            int looks = 0;
            // Each idle pass moves the host clock on one step. On the 200th, Alt+F4 is delivered,
            // which ends the game with WinMain returning 1.
            host.onIdle = [&](bool) {
                host.advance(1);
                if (++looks == 200) plat::deliverInput(plat::WM_SYSKEYDOWN, plat::VK_F4, plat::KEY_ALT_DOWN);
            };
            EXPECT_EQ(WinMain(nullptr, nullptr, line, 1), 1);
            EXPECT_EQ(host.window.title, "Kestrune");
            EXPECT_FALSE(host.windowOpen);
            ASSERT_EQ(host.started.size(), 1u);
            // Leaving the game starts the launcher again with "time=end".
            EXPECT_EQ(host.started[0].parameters, "time=end");
            EXPECT_TRUE(host.boxes.empty());
            EXPECT_EQ(testsupport::readFile(CLog::kFileName).rfind("\t\t..::Game Log::..\r\n", 0), 0u);
        });
        EXPECT_EQ(status, 0) << line;
    }
}

TEST(WinMain, AFailedStartUpShowsItsBoxAndStillStartsTheLauncher) {
    int status = runInChild([] {
        testsupport::TempDir dir;
        auto& host = plat::headless::install();
        // Making window creation fail drives WinMain down its start-up failure path.
        host.failures.insert("window");
        EXPECT_EQ(WinMain(nullptr, nullptr, "action=play", 1), 1);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, "Initialize application failed.");
        EXPECT_EQ(host.boxes[0].caption, "Error");
        EXPECT_EQ(host.boxes[0].type, plat::MB_ICONERROR);
        ASSERT_EQ(host.started.size(), 1u);
        EXPECT_EQ(host.started[0].parameters, "time=end");
    });
    EXPECT_EQ(status, 0);
}

// The three labels are raw bytes written ahead of each hex value. Each has the same byte length,
// so one line length serves all three lines.
const char kCodeLabel[] = "\xD2\xEC\xB3\xA3\xB7\xA2\xC9\xFA\xB4\xFA\xC2\xEB : 0x";
const char kAddressLabel[] = "\xD2\xEC\xB3\xA3\xB7\xA2\xC9\xFA\xB5\xD8\xD6\xB7 : 0x";
const char kFlagsLabel[] = "\xD2\xEC\xB3\xA3\xB7\xA2\xC9\xFA\xB1\xEA\xD6\xBE : 0x";

void CheckCrashLog(const std::string& log, const std::string& code, const std::string& flags) {
    // label + 8 hex digits + CR CR LF, three times.
    std::size_t line = sizeof kCodeLabel - 1 + 8 + 3;
    ASSERT_EQ(log.size(), 3 * line);
    EXPECT_EQ(log.substr(0, line), kCodeLabel + code + "\r\r\n");
    EXPECT_EQ(log.substr(line, sizeof kAddressLabel - 1), kAddressLabel);
    EXPECT_EQ(log.substr(2 * line - 3, 3), "\r\r\n");
    EXPECT_EQ(log.substr(2 * line), kFlagsLabel + flags + "\r\r\n");
    // The address changes from run to run, so it is only checked to be eight upper-case hex
    // digits.
    std::string address = log.substr(line + sizeof kAddressLabel - 1, 8);
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

// Depth counts up from 0, so -1 is never matched. Being volatile, the end test cannot be proven
// false and dropped.
volatile int g_deepest = -1;  // never reached: opaque to the compiler

// Recursion without an end, each call holding a kilobyte of the stack.
__attribute__((noinline)) int Deeper(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth == g_deepest) return 0;
    // Adding frame[0] after the call leaves work to do once it returns, so the call cannot be
    // turned into a loop and every level keeps its kilobyte.
    return Deeper(depth + 1) + frame[0];
}

TEST(CrashLog, ACrashWritesThreeLinesReplacingAnEarlierFile) {
    enum Kind { kBadAddress, kAbort, kStackOverflow };
    struct Case {
        Kind kind;
        int signal;
        const char* code;
        const char* flags;
    };
    const Case cases[] = {{kBadAddress, SIGSEGV, "C0000005", "00000000"},
                          {kAbort, SIGABRT, "40000015", "00000001"},
                          // The handler runs with the stack used up: on a stack of its own.
                          {kStackOverflow, SIGSEGV, "C0000005", "00000000"}};
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        // The 500-byte file is longer than the whole crash log, so the exact size check shows the
        // file was replaced, not appended to.
        testsupport::writeFile("exceptionLog.log", std::string(500, 'x'));
        int status = runInChild([&c] {
            plat::installFatalHandler(ExceptionFilter);
            if (c.kind == kBadAddress) {
                // A write near address zero faults with SIGSEGV.
                volatile std::uintptr_t address = 16;  // opaque to the compiler
                *reinterpret_cast<volatile int*>(address) = 1;
            } else if (c.kind == kAbort) {
                std::abort();
            } else {
                // A stack of 2 MB is used up sooner than one of the default 8.
                const rlimit limit{rlim_t{2} << 20, rlim_t{2} << 20};
                if (::setrlimit(RLIMIT_STACK, &limit) != 0) ADD_FAILURE() << "the stack could not be limited";
                Deeper(0);
            }
        });
        // A child killed by a signal reports 128 plus the signal number, which shows the handler
        // let the signal end the process.
        EXPECT_EQ(status, 128 + c.signal) << c.kind;
        CheckCrashLog(testsupport::readFile("exceptionLog.log"), c.code, c.flags);
    }
}

}  // namespace
