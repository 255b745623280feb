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

private:
    void privateParents(const std::filesystem::path& link);
};

}  // namespace testsupport
