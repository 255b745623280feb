// The news answer of the web server: at most 512 bytes of 8-bit text (GBK) of the form
// "id=" id "|" "text=" message "|" "url=" link "|". Used by the news check and its fuzzer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// Bytes of the answer that are read; the rest is never looked at.
inline constexpr std::size_t kNewsAnswerMax = 512;

struct NewsItem {
    std::string id;    // UTF-8
    std::string text;  // UTF-8, shown as the question
    std::string url;   // UTF-8, the link offered
    bool hasText = false;  // "text=" was found after the id
    bool hasUrl = false;   // "url=" was found after the message
};

// Parses the bytes received: cut at 512 bytes and at the first zero byte, decoded from GBK,
// then "id=" found and its value taken up to the next "|" (or the end); "text=" searched
// from there and its value up to the next "|" (or the end); "url=" likewise after the
// message. Values are neither trimmed nor unescaped. Nothing when the answer is empty or has
// no "id="; a missing "text=" or "url=" leaves its value empty and its flag clear.
std::optional<NewsItem> ParseNewsAnswer(std::string_view received);

}  // namespace launcher
