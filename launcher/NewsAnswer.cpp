#include "NewsAnswer.h"

#include "plat/gbk.h"

namespace launcher {

namespace {

// Finds key at or after from; the value runs from behind it to the next '|' or the end.
// end is set to that '|' (or the end), where the next search starts.
bool TakeValue(std::string_view text, std::string_view key, std::size_t from, std::string& value,
               std::size_t& end) {
    if (from > text.size()) return false;
    std::size_t at = text.find(key, from);
    if (at == std::string_view::npos) return false;
    std::size_t start = at + key.size();
    std::size_t bar = text.find('|', start);
    end = bar == std::string_view::npos ? text.size() : bar;
    value.assign(text.substr(start, end - start));
    return true;
}

}  // namespace

std::optional<NewsItem> ParseNewsAnswer(std::string_view received) {
    std::string_view bytes = received.substr(0, kNewsAnswerMax);
    std::size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
    if (bytes.empty()) return std::nullopt;
    // Decoded before the search, so that a GBK trail byte equal to '|' is no separator.
    std::string text = plat::gbkToUtf8(bytes);

    NewsItem item;
    std::size_t end = 0;
    if (!TakeValue(text, "id=", 0, item.id, end)) return std::nullopt;
    item.hasText = TakeValue(text, "text=", end, item.text, end);
    if (item.hasText) item.hasUrl = TakeValue(text, "url=", end, item.url, end);
    return item;
}

}  // namespace launcher
