/*
 * Fetches the news answer with one blocking libcurl easy transfer, whose write callback appends
 * the body into a Body and stops it at kNewsAnswerMax bytes. Redirects are followed at most five
 * times and only over http and https. The same limit bounds both the connection and the whole
 * transfer.
 */
#include "NewsFetch.h"

#include <curl/curl.h>

#include "NewsAnswer.h"

namespace launcher {

namespace {

struct Body {
    std::string bytes;
    // Set once kNewsAnswerMax bytes are held; tells FetchNews that a write error was this cut and
    // not a failure.
    bool full = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    Body& body = *static_cast<Body*>(user);
    std::size_t n = size * count;
    std::size_t room = kNewsAnswerMax - body.bytes.size();
    if (n < room) {
        body.bytes.append(data, n);
        return n;
    }
    // Enough read: keep what fits and end the transfer.
    body.bytes.append(data, room);
    body.full = true;
    // Returning fewer bytes than were passed makes libcurl stop with CURLE_WRITE_ERROR. A chunk
    // that exactly fills the room is fully accepted and the transfer goes on; the next chunk meets
    // a room of 0 and ends it.
    return room == n ? n : room;
}

}  // namespace

std::optional<std::string> FetchNews(const std::string& url, long timeoutMs) {
    CURL* curl = curl_easy_init();
    if (!curl) return std::nullopt;
    Body body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "HttpPoster");
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // A transfer cut because the body was full counts as received. The status is read before
    // cleanup and stays 0 when no response came, which fails the 2xx test.
    bool received = rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && body.full);
    if (!received || status < 200 || status > 299) return std::nullopt;
    return body.bytes;
}

}  // namespace launcher
