// The INI reader on any disk file: Open, then string and integer queries with fixed names and
// with names taken from the file's own lines (up to 80 bytes, so over-long keys are asked too).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Ini.h"

namespace {
std::string g_file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file = "/tmp/fuzz_ini_" + std::to_string(getpid()) + ".ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(g_file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    std::vector<std::string> names = {"", "a", "x", "MDfile", "windowmode", std::string(63, 'k'), std::string(64, 'k')};
    std::string line;
    for (std::size_t i = 0; i < size && names.size() < 24; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\n' || c == '\0') {
            names.push_back(line.substr(0, 80));
            if (line.size() > 1) names.push_back(line.substr(1, 80));  // a header line without its '['
            line.clear();
        } else {
            line += c;
        }
    }
    names.push_back(line.substr(0, 80));

    CIni ini;
    ini.Open(g_file.c_str(), nullptr);
    for (const std::string& section : names) {
        for (const std::string& key : names) {
            std::unique_ptr<char[]> value(ini.GetString(section.c_str(), key.c_str()));
            (void)ini.GetInt(section.c_str(), key.c_str());
        }
    }
    ini.Close();
    return 0;
}
