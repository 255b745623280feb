/*
 * Implements the launcher's display-free rules as plain functions over strings and integers; only
 * ProgramFolder touches the system, by reading the /proc/self/exe link. Prefix tests use a case
 * fold limited to ASCII, so letters outside A-Z never match in another case. Dialog units become
 * pixels through MulDiv, scaled by base units measured from the dialog font.
 */
#include "LauncherRules.h"

#include <unistd.h>

#include <cstdint>
#include <vector>

namespace launcher {

namespace {

// Folds only A-Z; bytes of multi-byte characters pass unchanged, so the result never depends on
// the locale.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
    return true;
}

}  // namespace

Page ChoosePage(std::string_view commandLine) {
    // The end marker is tested first, so a command line holding both markers gives the end page.
    if (commandLine.find("time=end") != std::string_view::npos) return Page::End;
    if (commandLine.find("time=crash") != std::string_view::npos) return Page::Crash;
    return Page::Start;
}

const char* PagePath(Page page) {
    switch (page) {
        case Page::End: return "/en/end.asp";
        case Page::Crash: return "/en/crash.asp";
        case Page::Start: break;
    }
    return "/en/start.asp";
}

std::string WebUrl(std::string_view host, std::string_view path) {
    std::string url = "http://";
    url += host;
    url += path;
    return url;
}

std::optional<std::string> AppLinkRest(std::string_view url) {
    if (!StartsWithNoCase(url, "app:")) return std::nullopt;
    // For "APP:run" this returns "run"; the four characters skipped are the ones StartsWithNoCase
    // just matched.
    return std::string(url.substr(4));
}

bool IsWebLink(std::string_view url) {
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else
        return false;
    if (url.size() == rest) return false;
    // The link reaches the browser as one argument; a blank or control character has no
    // place in an address and would only hide what is opened.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

std::string GameProgramPath(std::string_view currentDirectory) {
    std::string path(currentDirectory);
    // A directory of "/" gives "/vorn" without a doubled separator, and an empty one gives "/vorn"
    // too.
    if (path.empty() || path.back() != '/') path += '/';
    path += "vorn";
    return path;
}

std::optional<std::string> FolderOf(std::string_view programPath) {
    std::size_t slash = programPath.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    // The separator is kept: "/launcher" gives "/".
    return std::string(programPath.substr(0, slash + 1));
}

std::optional<std::string> ProgramFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink adds no terminator and cuts at the buffer size without an error, so a result
        // that fills the buffer may be cut; the buffer doubles from 4096 bytes up to 1 MiB before
        // giving up.
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < buffer.size())
            return FolderOf(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        if (buffer.size() >= (1u << 20)) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

BaseUnits BaseUnitsFromFont(int alphabetWidth, int cellHeight) {
    // x is half the average letter width, rounded: an alphabet 182 pixels wide gives (7 + 1) / 2 =
    // 4.
    return BaseUnits{(alphabetWidth / 26 + 1) / 2, cellHeight};
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    std::int64_t p = static_cast<std::int64_t>(a) * b;
    bool negative = (p < 0) != (c < 0);
    // Works on magnitudes in 64 bits: the product of two ints fits, and negating it or c cannot
    // overflow.
    std::int64_t ap = p < 0 ? -p : p;
    std::int64_t ac = c < 0 ? -static_cast<std::int64_t>(c) : c;
    // Adding half the divisor rounds the magnitude half up: 7 * 3 / 2 gives (21 + 1) / 2 = 11, and
    // -7 * 3 / 2 gives -11.
    std::int64_t q = (ap + ac / 2) / ac;
    return static_cast<int>(negative ? -q : q);
}

// A horizontal dialog unit is a quarter of base.x and a vertical one an eighth of base.y: with
// base units 4 and 16, 277 units wide is 277 pixels and 255 high is 510.
int DluToPixelsX(int dlu, BaseUnits base) { return MulDiv(dlu, base.x, 4); }
int DluToPixelsY(int dlu, BaseUnits base) { return MulDiv(dlu, base.y, 8); }

}  // namespace launcher
