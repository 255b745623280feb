// The one HTTP request of the news check: a GET with the user agent "HttpPoster", the
// system's proxy settings (the usual proxy environment), at most 512 bytes of the body kept.
#pragma once

#include <optional>
#include <string>

namespace launcher {

// Time a request may take in all, so that an unreachable server does not hold the dialog.
inline constexpr long kNewsTimeoutMs = 5000;

// The body (its first 512 bytes) of a successful (2xx) answer; nothing on any failure: no
// connection, a time-out, or another status.
std::optional<std::string> FetchNews(const std::string& url, long timeoutMs = kNewsTimeoutMs);

}  // namespace launcher
