// The demo game as a test fixture: a fresh temporary current directory holding links to
// everything the build put into build/demo/ (packages, data/, sound/, music/, game.ini), so a
// test can run the game on the demo data and break single files without touching the build.
#pragma once

#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace testsupport {

class DemoDir : public TempDir {
public:
    DemoDir();
    // Replaces the link `name` (a path under the demo folder) by a private copy that the test
    // may change, and returns the copy's path.
    std::string own(const std::string& name);
    // Removes the link or file `name`.
    void remove(const std::string& name);
    // Puts what is not a file in the place of `name`: a FIFO that nobody writes into, or a
    // link to another path (such as /dev/zero).
    void fifo(const std::string& name);
    void linkTo(const std::string& name, const std::string& target);

private:
    void privateParents(const std::filesystem::path& link);
};

}  // namespace testsupport
