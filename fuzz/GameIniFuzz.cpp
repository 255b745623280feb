// game.ini text of any bytes, and any id: an id the launcher would store reads back exactly as
// it was, and every line of the file but the key's own stays as it was, in order; every id the
// reader has no reason to change is one it stores. The input is
// the id (UTF-8, or any bytes) up to its first zero byte and then the file; without a zero
// byte it is the file alone, with the id "n7".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "GameIni.h"
#include "plat/gbk.h"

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

// An id that the reader gives back unchanged: its GBK form decodes back to it and holds no
// line break, no blank or tab at either end, no enclosing pair of quotes and at most 255
// characters.
bool Unchanged(std::string_view id) {
    const std::string gbk = plat::utf8ToGbk(id);
    if (plat::gbkToUtf8(gbk) != id || gbk.find_first_of("\r\n") != std::string::npos) return false;
    if (gbk.empty()) return true;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (blank(gbk.front()) || blank(gbk.back())) return false;
    if (gbk.size() >= 2 && (gbk.front() == '"' || gbk.front() == '\'') && gbk.back() == gbk.front()) return false;
    std::size_t chars = 0;
    for (std::size_t at = 0; at < gbk.size(); at += plat::gbkCharLength(gbk, at)) ++chars;
    return chars <= 255;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view id = "n7", text = input;
    if (std::size_t zero = input.find('\0'); zero != std::string_view::npos) {
        id = input.substr(0, zero);
        text = input.substr(zero + 1);
    }
    launcher::GetProfileValue(text, "MDfile", "NewsId");
    launcher::NewsIdInText(text);
    const bool storable = launcher::IsStorableNewsId(id);
    if (storable != Unchanged(id)) std::abort();
    if (!storable) return 0;
    std::string after = launcher::TextWithNewsId(text, id);
    if (launcher::NewsIdInText(after) != id) std::abort();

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
