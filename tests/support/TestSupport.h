// Helpers shared by the tests: a fresh current directory per test, running a piece of a test
// in a child process (for code that may run only once per process or that crashes), and
// reading files back.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace testsupport {

// Creates a fresh temporary directory and makes it the current directory; the destructor
// goes back and removes it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_;
};

// Runs body in a forked child and returns its exit status: the child exits 0 when body made
// no test assertion fail (whatever failed before it), 1 when it did; a child killed by a
// signal gives 128 + signal.
int runInChild(const std::function<void()>& body);

// Runs body as runInChild does, in a child whose address space may grow by at most extraBytes
// beyond what it holds when it starts (RLIMIT_AS): an allocation of a size that a file only
// claims fails there (sizes above 64 MB: less may come from space the allocator has reserved
// already), and a std::bad_alloc that leaves body fails the test (under AddressSanitizer the
// allocator's out-of-memory report ends the child with status 1).
int runWithMemoryLimit(std::size_t extraBytes, const std::function<void()>& body);

// Runs body as runInChild does, in a child that an alarm ends after `seconds` (status
// 128 + SIGALRM): for code that must not wait, where a fault would wait for good and hold up
// the whole suite.
int runWithAlarm(unsigned seconds, const std::function<void()>& body);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// The source and build directories (from the environment ctest sets, else from the paths
// compiled in).
std::string sourceDir();
std::string buildDir();

}  // namespace testsupport
