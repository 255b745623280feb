#include "GameIni.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include "plat/file.h"
#include "plat/gbk.h"

namespace launcher {

namespace {

constexpr std::string_view kSection = "MDfile";
constexpr std::string_view kKey = "NewsId";
// Characters (a GBK pair is one) that the stored id was always read with.
constexpr std::size_t kNewsIdChars = 255;

struct Line {
    std::size_t start = 0;  // first byte
    std::size_t end = 0;    // behind the last byte before CR LF / LF
    std::size_t next = 0;   // start of the next line
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.start = pos;
        std::size_t lf = text.find('\n', pos);
        if (lf == std::string_view::npos) {
            line.end = text.size();
            line.next = text.size();
        } else {
            line.end = lf;
            line.next = lf + 1;
        }
        if (line.end > line.start && text[line.end - 1] == '\r') --line.end;
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A section header's name, or nothing for other lines.
bool SectionName(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return false;
    line.remove_prefix(1);
    std::size_t close = line.find(']');
    name = Trim(close == std::string_view::npos ? line : line.substr(0, close));
    return true;
}

// An entry's key and value ("key = value"); comments and lines without '=' are no entries.
bool Entry(std::string_view line, std::string_view& key, std::string_view& value) {
    line = Trim(line);
    if (line.empty() || line.front() == ';') return false;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return true;
}

struct SectionSpan {
    bool found = false;
    std::size_t header = 0;  // index of the header line
    std::size_t end = 0;     // index behind the section's last line
};

SectionSpan FindSection(std::string_view text, const std::vector<Line>& lines, std::string_view section) {
    SectionSpan span;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (!SectionName(text.substr(lines[i].start, lines[i].end - lines[i].start), name)) continue;
        if (span.found) {
            span.end = i;
            return span;
        }
        if (EqualsNoCase(name, section)) {
            span.found = true;
            span.header = i;
        }
    }
    span.end = lines.size();
    return span;
}

std::string_view LineText(std::string_view text, const Line& line) {
    return text.substr(line.start, line.end - line.start);
}

}  // namespace

std::string GetProfileValue(std::string_view iniText, std::string_view section, std::string_view key) {
    std::vector<Line> lines = SplitLines(iniText);
    SectionSpan span = FindSection(iniText, lines, section);
    if (!span.found) return {};
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        std::string_view k, v;
        if (!Entry(LineText(iniText, lines[i]), k, v) || !EqualsNoCase(k, key)) continue;
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return std::string(v);
    }
    return {};
}

std::string SetProfileValue(std::string_view iniText, std::string_view section, std::string_view key,
                            std::string_view value) {
    std::string_view eol = "\r\n";
    std::size_t lf = iniText.find('\n');
    if (lf != std::string_view::npos && (lf == 0 || iniText[lf - 1] != '\r')) eol = "\n";

    std::string entry(key);
    entry += '=';
    entry += value;

    std::vector<Line> lines = SplitLines(iniText);
    SectionSpan span = FindSection(iniText, lines, section);
    std::string out;
    if (!span.found) {
        out.assign(iniText);
        if (!out.empty() && out.back() != '\n') out += eol;
        out += '[';
        out += section;
        out += ']';
        out += eol;
        out += entry;
        out += eol;
        return out;
    }
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        std::string_view k, v;
        if (!Entry(LineText(iniText, lines[i]), k, v) || !EqualsNoCase(k, key)) continue;
        out.assign(iniText.substr(0, lines[i].start));
        out += entry;
        out += iniText.substr(lines[i].end);
        return out;
    }
    // A new entry goes after the section's last non-blank line.
    std::size_t after = span.header;
    for (std::size_t i = span.header + 1; i < span.end; ++i)
        if (!Trim(LineText(iniText, lines[i])).empty()) after = i;
    const Line& line = lines[after];
    out.assign(iniText.substr(0, line.next));
    if (line.next == iniText.size() && iniText.back() != '\n') out += eol;  // the last line had no LF
    out += entry;
    out += eol;
    out += iniText.substr(line.next);
    return out;
}

std::string NewsIdInText(std::string_view iniText) {
    std::string value = GetProfileValue(iniText, kSection, kKey);
    std::size_t bytes = 0;
    for (std::size_t chars = 0; bytes < value.size() && chars < kNewsIdChars; ++chars)
        bytes += plat::gbkCharLength(value, bytes);
    value.resize(bytes);
    return plat::gbkToUtf8(value);
}

bool IsStorableNewsId(std::string_view idUtf8) {
    std::string id = plat::utf8ToGbk(idUtf8);
    if (id.find_first_of("\r\n") != std::string::npos) return false;
    // The value's line reads the same in any file, so a file of that line alone tells whether
    // the reader gives the id back as it was.
    return NewsIdInText(SetProfileValue({}, kSection, kKey, id)) == idUtf8;
}

std::string TextWithNewsId(std::string_view iniText, std::string_view idUtf8) {
    return SetProfileValue(iniText, kSection, kKey, plat::utf8ToGbk(idUtf8));
}

namespace {

// game.ini's size bound in the launcher's lines, in whole megabytes.
constexpr std::size_t kIniFileMaxMb = kIniFileMax >> 20;
static_assert(kIniFileMaxMb << 20 == kIniFileMax, "the bound is told in whole megabytes");

// Reads game.ini whole into text: ok, missing, tooLarge or unreadable. Anything but a regular
// file counts as missing, with a line that says so, and is never opened, so that neither a
// FIFO nor a device such as /dev/zero holds the launcher. A file over kIniFileMax is not read.
plat::ReadStatus ReadIniFile(const std::string& iniPath, std::string& text) {
    text.clear();
    plat::FileRead file = plat::readWholeFile(iniPath, kIniFileMax);
    switch (file.status) {
        case plat::ReadStatus::ok:
            text.assign(file.bytes.begin(), file.bytes.end());
            break;
        case plat::ReadStatus::notRegular:
            std::fprintf(stderr, "launcher: %s is not a regular file; it is taken as missing\n",
                         plat::hostPath(iniPath).c_str());
            return plat::ReadStatus::missing;
        case plat::ReadStatus::tooLarge:
            std::fprintf(stderr, "launcher: %s is larger than %zu MB; NewsId is neither read from it nor stored in it\n",
                         plat::hostPath(iniPath).c_str(), kIniFileMaxMb);
            break;
        case plat::ReadStatus::missing:
        case plat::ReadStatus::unreadable:
            break;
    }
    return file.status;
}

}  // namespace

std::string ReadNewsId(const std::string& iniPath) {
    std::string text;
    if (ReadIniFile(iniPath, text) != plat::ReadStatus::ok) return {};
    return NewsIdInText(text);
}

bool WriteNewsId(const std::string& iniPath, std::string_view idUtf8) {
    if (!IsStorableNewsId(idUtf8)) return false;
    std::string text;
    switch (ReadIniFile(iniPath, text)) {
        case plat::ReadStatus::ok:
        case plat::ReadStatus::missing:
        case plat::ReadStatus::notRegular:  // told as missing already
            break;
        case plat::ReadStatus::tooLarge:
        case plat::ReadStatus::unreadable:
            return false;  // rewriting it would lose its other lines
    }
    std::string after = TextWithNewsId(text, idUtf8);
    if (after.size() > kIniFileMax) {
        std::fprintf(stderr, "launcher: %s would grow past %zu MB with NewsId; it is left as it is\n",
                     plat::hostPath(iniPath).c_str(), kIniFileMaxMb);
        return false;
    }
    return plat::writeFileAtomic(iniPath, after);
}

}  // namespace launcher
