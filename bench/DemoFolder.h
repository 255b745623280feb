// The demo game (build/demo/) as a benchmark's game folder: links to its files in a folder of
// the benchmark's own, so that the game logs (and saves) there and never in the build's demo.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Log.h"

namespace bench {

// Links every file and folder of the demo into folder but the two programs, the demo's own
// engine log and the names given (a folder the benchmark makes itself).
inline void LinkDemoInto(const std::filesystem::path& folder, std::initializer_list<std::string_view> alsoLeftOut = {}) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(VORN_DEMO_DIR)) {
        const std::string name = entry.path().filename().string();
        bool leftOut = name == "vorn" || name == "launcher" || name == CLog::kFileName;
        for (std::string_view other : alsoLeftOut) leftOut = leftOut || name == other;
        if (!leftOut) fs::create_symlink(entry.path(), folder / name);
    }
}

}  // namespace bench
