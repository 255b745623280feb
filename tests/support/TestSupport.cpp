#include "TestSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace testsupport {

TempDir::TempDir() {
    previous_ = std::filesystem::current_path().string();
    std::string templ = (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
    char* made = ::mkdtemp(templ.data());
    path_ = made ? made : templ;
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

namespace {

// The failed parts of the running test so far: a child reports only those it added itself,
// not those of cases before it.
int FailedParts() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return 0;
    const ::testing::TestResult* result = test->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i) failed += result->GetTestPartResult(i).failed();
    return failed;
}

}  // namespace

int runInChild(const std::function<void()>& body) {
    std::fflush(nullptr);
    const int failedBefore = FailedParts();
    pid_t pid = ::fork();
    if (pid == 0) {
        body();
        std::fflush(nullptr);
        ::_exit(FailedParts() > failedBefore ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

int runWithMemoryLimit(std::size_t extraBytes, const std::function<void()>& body) {
    return runInChild([&] {
        // The first number of statm is the address space in pages (with a sanitizer's shadow
        // reservations, which the limit must leave room for).
        unsigned long long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) + extraBytes);
        const rlimit r{limit, limit};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &r) != 0) {
            ADD_FAILURE() << "the address space could not be limited";
            return;
        }
        // An exception that leaves the body is the fault looked for; it must not end up in
        // the test framework's own handler, which would run the remaining tests in the child.
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "an exception left the code under the limit: " << e.what();
        }
    });
}

int runWithAlarm(unsigned seconds, const std::function<void()>& body) {
    return runInChild([&] {
        ::alarm(seconds);
        body();
        ::alarm(0);
    });
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string sourceDir() {
    const char* s = std::getenv("VORN_SOURCE_DIR");
    return s ? s : VORN_SOURCE_DIR_DEFAULT;
}

std::string buildDir() {
    const char* s = std::getenv("VORN_BUILD_DIR");
    return s ? s : VORN_BUILD_DIR_DEFAULT;
}

}  // namespace testsupport
