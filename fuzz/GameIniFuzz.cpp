// game.ini text of any bytes: setting NewsId makes it read back, and every line of the file
// but the key's own stays as it was, in order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "GameIni.h"

namespace {

// The file's lines between LFs, without their trailing CRs (an unterminated last line gains a
// line end when the key is added after it).
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t lf = text.find('\n', pos);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(pos, end - pos);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    launcher::GetProfileValue(text, "MDfile", "NewsId");
    std::string after = launcher::SetProfileValue(text, "MDfile", "NewsId", "n7");
    if (launcher::GetProfileValue(after, "MDfile", "NewsId") != "n7") std::abort();

    // Either one line was replaced in place, or lines were only added (at most the section
    // header and the entry) and the old ones follow in their order.
    std::vector<std::string_view> before = Lines(text), now = Lines(after);
    if (now.size() == before.size()) {
        int changed = 0;
        for (std::size_t i = 0; i < now.size(); ++i) changed += now[i] != before[i];
        if (changed > 1) std::abort();
    } else {
        if (now.size() < before.size() || now.size() > before.size() + 2) std::abort();
        std::size_t k = 0;
        for (std::string_view line : before) {
            while (k < now.size() && now[k] != line) ++k;
            if (k == now.size()) std::abort();
            ++k;
        }
    }
    return 0;
}
