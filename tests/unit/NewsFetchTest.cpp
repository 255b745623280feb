// The news request against a loopback server in the test: one GET with the user agent
// "HttpPoster", 512 bytes kept, only a success status counts, a silent server times out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "LauncherRules.h"
#include "NewsFetch.h"

namespace {

// A one-shot HTTP server on 127.0.0.1: answers each connection with the given bytes (or,
// when silent, reads the request and never answers), and records the requests.
class LoopbackServer {
public:
    // Binding port 0 lets the system pick a free port; if bind or listen fails no thread starts
    // and port_ stays 0.
    LoopbackServer(std::string response, bool silent = false) : response_(std::move(response)), silent_(silent) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0) return;
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The thread starts last, once port_ is known, so Url is valid as soon as the constructor
        // returns.
        thread_ = std::thread([this] { Serve(); });
    }
    // Setting stop_ makes Serve leave within one 50 ms poll; joining before close keeps the thread
    // from polling a closed socket.
    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    // Built with the launcher's own WebUrl and kNewsPath, so the request path is the one the
    // launcher uses.
    std::string Url() const { return launcher::WebUrl("127.0.0.1:" + std::to_string(port_), launcher::kNewsPath); }
    int port() const { return port_; }
    std::vector<std::string> requests;  // read after the fetch returned

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 50 ms limit makes the loop check stop_ regularly even when no client connects.
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            std::string request;
            char buffer[1024];
            // The request is read only up to the blank line ending its headers, or until 2 s pass
            // with no data, or the client closes.
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 2000) <= 0) break;
                ssize_t n = ::read(c, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            requests.push_back(request);
            // A silent server keeps the connection open and drains it until the client closes or
            // the server is stopped, so the client can only time out.
            if (silent_) {
                while (!stop_) {
                    pollfd q{c, POLLIN, 0};
                    if (::poll(&q, 1, 50) > 0 && ::read(c, buffer, sizeof buffer) <= 0) break;
                }
            } else {
                ::send(c, response_.data(), response_.size(), MSG_NOSIGNAL);
            }
            ::close(c);
        }
    }

    std::string response_;
    bool silent_;
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the test thread sets it while the server thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Content-Length matches the body and Connection: close ends the response, so a client can read it
// either way.
std::string Http(const char* status, const std::string& body) {
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST(NewsFetch, OneGetWithItsUserAgent) {
    const std::string body = "id=7|text=Hi|url=http://h/|";
    std::optional<std::string> answer;
    std::vector<std::string> requests;
    {
        LoopbackServer server(Http("200 OK", body));
        answer = launcher::FetchNews(server.Url(), 3000);
        // The requests are copied while the server is still in scope.
        requests = server.requests;
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, body);
    ASSERT_EQ(requests.size(), 1u);
    // rfind with position 0 only matches at the start, so this checks the request line is the
    // first line.
    EXPECT_EQ(requests[0].rfind("GET /en/getnews.asp HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("\r\nUser-Agent: HttpPoster\r\n"), std::string::npos) << requests[0];
}

TEST(NewsFetch, AtMost512BytesAreKept) {
    struct Case {
        std::size_t sent;
        std::size_t kept;
    };
    // Above, at and below the 512-byte limit, and a body far larger than any buffer.
    for (Case c : {Case{600, 512}, Case{512, 512}, Case{511, 511}, Case{100000, 512}}) {
        std::string body;
        // Letters cycle a to z, so keeping the wrong bytes would show as different content, not
        // only a different length.
        for (std::size_t i = 0; i < c.sent; ++i) body += static_cast<char>('a' + i % 26);
        LoopbackServer server(Http("200 OK", body));
        auto answer = launcher::FetchNews(server.Url(), 3000);
        ASSERT_TRUE(answer) << c.sent;
        EXPECT_EQ(*answer, body.substr(0, c.kept)) << c.sent;
    }
}

TEST(NewsFetch, AnyStatusButSuccessIsNoAnswer) {
    // A redirect and client and server errors are all refused, though each body is a valid news
    // answer.
    for (const char* status : {"404 Not Found", "500 Internal Server Error", "302 Found", "403 Forbidden"}) {
        LoopbackServer server(Http(status, "id=7|text=Error page|url=http://h/|"));
        EXPECT_FALSE(launcher::FetchNews(server.Url(), 3000)) << status;
    }
    // No status line at all counts as no answer.
    LoopbackServer garbage("this is no HTTP\r\n\r\n");
    EXPECT_FALSE(launcher::FetchNews(garbage.Url(), 3000));
}

TEST(NewsFetch, AServerThatDoesNotAnswerTimesOut) {
    LoopbackServer server("", true);
    // The short limit ends the fetch; the one recorded request shows it was sent before the
    // time-out.
    EXPECT_FALSE(launcher::FetchNews(server.Url(), 300));
    EXPECT_EQ(server.requests.size(), 1u);
}

TEST(NewsFetch, NoServerIsNoAnswer) {
    int port = 0;
    { LoopbackServer gone(""); port = gone.port(); }  // a port nobody listens on now
    EXPECT_FALSE(launcher::FetchNews(launcher::WebUrl("127.0.0.1:" + std::to_string(port), launcher::kNewsPath), 1000));
}

}  // namespace
