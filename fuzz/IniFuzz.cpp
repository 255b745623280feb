// The INI reader on any disk file: Open, then string and integer queries with fixed names
// (empty ones, keys of 63 and 64 bytes) and with the names the file's own lines give: each
// header's section (cut as the reader cuts it, and its whole line after the '[') with the keys
// of the two lines after it (up to 80 bytes, so over-long keys are asked too). The queries
// grow with the headers, not with every pair of lines: each one scans the file.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzKit.h"
#include "Ini.h"

namespace {

std::string g_file;

// A line's text up to the first of the stops, at most 80 bytes.
std::string cut(std::string_view line, std::string_view stops) {
    const std::size_t end = line.find_first_of(stops);
    return std::string(line.substr(0, end == std::string_view::npos ? line.size() : end).substr(0, 80));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const fuzz::WorkFolder folder("ini");
    g_file = folder.path() + "/fuzz.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(g_file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    const std::string k63(63, 'k'), k64(64, 'k');
    std::vector<std::pair<std::string, std::string>> queries = {
        {"", ""}, {"a", "x"}, {"MDfile", "windowmode"}, {k63, k63}, {k64, k64}};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size() && lines.size() < 256;) {
        const std::size_t end = text.find_first_of(std::string_view("\n\0", 2), at);
        lines.push_back(text.substr(at, (end == std::string_view::npos ? text.size() : end) - at));
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    int headers = 0;
    for (std::size_t i = 0; i < lines.size() && headers < 16; ++i) {
        if (lines[i].empty() || lines[i][0] != '[') continue;
        ++headers;
        const std::string section = cut(lines[i].substr(1), "];\r\t");
        queries.emplace_back(std::string(lines[i].substr(1, 80)), "a");
        for (std::size_t k = i + 1; k < lines.size() && k <= i + 2; ++k) {
            const std::string key = cut(lines[k], "=;\r");
            queries.emplace_back(section, key);
            queries.emplace_back("MDfile", key);
        }
        queries.emplace_back(section, k64);
    }

    CIni ini;
    ini.Open(g_file.c_str(), nullptr);
    for (const auto& [section, key] : queries) {
        std::unique_ptr<char[]> value(ini.GetString(section.c_str(), key.c_str()));
        (void)ini.GetInt(section.c_str(), key.c_str());
    }
    ini.Close();
    return 0;
}
