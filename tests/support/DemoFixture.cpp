#include "DemoFixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "Log.h"

namespace fs = std::filesystem;

namespace testsupport {

DemoDir::DemoDir() {
    const fs::path demo = fs::path(buildDir()) / "demo";
    for (const auto& entry : fs::directory_iterator(demo)) {
        const std::string name = entry.path().filename().string();
        if (name == "vorn" || name == "launcher" || name == CLog::kFileName || name == "exceptionLog.log") continue;
        // The folders the game writes into: a test makes its own when it wants one.
        if (name == "screenshot" || name == "saves") continue;
        fs::create_symlink(entry.path(), fs::path(path()) / name);
    }
}

// Turns every linked folder on the way to `link` into a real folder of links, so that what
// happens inside stays in the fixture and never reaches the build's demo folder.
void DemoDir::privateParents(const fs::path& link) {
    fs::path parent = link.parent_path();
    std::vector<fs::path> chain;
    for (fs::path p = parent; p != fs::path(path()); p = p.parent_path()) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (fs::is_symlink(*it)) {
            const fs::path target = fs::read_symlink(*it);
            fs::remove(*it);
            fs::create_directory(*it);
            for (const auto& entry : fs::directory_iterator(target))
                fs::create_symlink(entry.path(), *it / entry.path().filename());
        }
    }
}

std::string DemoDir::own(const std::string& name) {
    const fs::path link = fs::path(path()) / name;
    privateParents(link);
    const fs::path source = fs::is_symlink(link) ? fs::read_symlink(link) : link;
    if (fs::is_symlink(link)) {
        fs::remove(link);
        fs::copy_file(source, link);
    }
    return link.string();
}

void DemoDir::remove(const std::string& name) {
    const fs::path link = fs::path(path()) / name;
    privateParents(link);
    fs::remove(link);
}

void DemoDir::fifo(const std::string& name) {
    remove(name);
    ::mkfifo((fs::path(path()) / name).c_str(), 0600);
}

void DemoDir::linkTo(const std::string& name, const std::string& target) {
    remove(name);
    fs::create_symlink(target, fs::path(path()) / name);
}

}  // namespace testsupport
