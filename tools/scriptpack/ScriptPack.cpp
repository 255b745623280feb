/*
 * Converts script sources from UTF-8 into the GBK text with CR LF line ends that the game's script
 * loader reads, and mirrors a source folder into an output folder. scriptToGbk splits the text
 * into lines and converts each one through lineToGbk with iconv. It then hands the whole result to
 * scripttext::splitLines, so the loader's limits are checked on the bytes the game will see;
 * faultText turns a fault into a message. convertScripts converts every script in memory before it
 * touches the output. Only then does it delete output files that no script produced and write the
 * changed ones through writeBytes' temporary-file rename.
 */
#include "ScriptPack.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "ScriptText.h"
#include "plat/file.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// One line of UTF-8 in GBK; false for invalid UTF-8 or a character GBK lacks.
bool lineToGbk(std::string_view line, std::string& out) {
    out.clear();
    if (line.empty()) return true;
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in(line);
    // A UTF-8 character never takes fewer bytes than its GBK form (ASCII stays 1 byte, others
    // shrink from 2 to 4 bytes down to 2), so twice the input is more room than the output needs.
    std::vector<char> buffer(in.size() * 2 + 8);
    char* ip = in.data();
    char* op = buffer.data();
    std::size_t il = in.size(), ol = buffer.size();
    const std::size_t rc = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // An iconv error or leftover input bytes, such as a character cut off at the end of the line,
    // refuses the whole line.
    if (rc == static_cast<std::size_t>(-1) || il != 0) return false;
    out.assign(buffer.data(), static_cast<std::size_t>(op - buffer.data()));
    return true;
}

std::string lineText(int line) { return "line " + std::to_string(line) + ": "; }

// Maps a splitLines fault to a message led by its file line; Fault::None falls through to an empty
// string, and scriptToGbk calls this only for other faults.
std::string faultText(const scripttext::Result& r) {
    switch (r.fault) {
    case scripttext::Fault::LineTooLong:
        return lineText(r.fileLine) + "longer than " + std::to_string(scripttext::kMaxLineBytes) + " bytes in GBK";
    case scripttext::Fault::TooManyLines:
        return lineText(r.fileLine) + "more than " + std::to_string(scripttext::kMaxLines) +
               " command lines in the script";
    case scripttext::Fault::NameTooLong:
        return lineText(r.fileLine) + "the command name is longer than " + std::to_string(scripttext::kMaxPartBytes) +
               " bytes";
    case scripttext::Fault::ArgTooLong:
        return lineText(r.fileLine) + "argument " + std::to_string(r.arg) + " is longer than " +
               std::to_string(scripttext::kMaxPartBytes) + " bytes in GBK";
    case scripttext::Fault::TooManyArgs:
        return lineText(r.fileLine) + "more than " + std::to_string(scripttext::kMaxArgs) + " arguments";
    case scripttext::Fault::None:
        break;
    }
    return {};
}

// The whole file, of any length; false when it cannot be read. The path is made absolute, so
// that the file layer takes it as the host's own and keeps a backslash in a folder's name.
bool readBytes(const fs::path& path, std::string& bytes) {
    // SIZE_MAX as the limit leaves the read uncapped; a failed absolute or a failed read both give
    // false and leave bytes untouched.
    std::error_code ec;
    const fs::path whole = fs::absolute(path, ec);
    if (ec) return false;
    const auto data = plat::readFile(whole.string(), SIZE_MAX);
    if (!data) return false;
    bytes.assign(data->begin(), data->end());
    return true;
}

// Writes the file through a temporary file and a rename, so that it is whole or not there.
bool writeBytes(const fs::path& path, const std::string& bytes) {
    // The temporary sits beside the target, e.g. a.gsp.tmp next to a.gsp, so the rename stays
    // within one folder.
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    return !ec;
}

}  // namespace

bool scriptToGbk(std::string_view utf8, std::string& gbk, std::string& error) {
    gbk.clear();
    // Every refusal empties gbk as well, so a caller never sees a half-converted script next to an
    // error.
    const auto refuse = [&](std::string why) {
        gbk.clear();
        error = std::move(why);
        return false;
    };
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    std::size_t start = 0;
    int number = 0;
    // Lines are numbered from 1 as the source shows them; a text ending in LF gets no empty last
    // line, so "a\nb" and "a\nb\n" both become "a\r\nb\r\n".
    while (start < utf8.size()) {
        ++number;
        const std::size_t lf = utf8.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? utf8.size() : lf;
        std::string_view line = utf8.substr(start, end - start);
        start = lf == std::string_view::npos ? utf8.size() : lf + 1;
        // Only one CR right before the LF belongs to the line end; any other CR is refused below.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos) return refuse(lineText(number) + "a carriage return inside the line");
        if (line.find('\0') != std::string_view::npos)
            return refuse(lineText(number) + "a zero byte, where the game's text would end");
        std::string converted;
        if (!lineToGbk(line, converted))
            return refuse(lineText(number) + "not UTF-8, or a character that GBK cannot hold");
        gbk += converted;
        gbk += "\r\n";
    }

    std::vector<scripttext::Line> lines;
    // The loader's limits are counted in GBK bytes, so they are checked on the converted text; the
    // split lines themselves are not kept.
    const scripttext::Result result = scripttext::splitLines(gbk, lines);
    if (result.fault != scripttext::Fault::None) return refuse(faultText(result));
    return true;
}

bool convertScripts(const fs::path& source, const fs::path& out, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        error = source.string() + ": not a folder";
        return false;
    }

    // Every script first, so that a refusal leaves the output as it was.
    std::map<fs::path, std::string> converted;  // relative path -> GBK bytes
    // Iteration stops at the first error in ec, which is reported after the loop rather than taken
    // as the end of the folder.
    for (fs::recursive_directory_iterator it(source, ec), endIt; !ec && it != endIt; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".gsp") continue;
        const fs::path relative = it->path().lexically_relative(source);
        std::string entry;
        // Builds the loader's entry path, e.g. town/inn.gsp under the source becomes town\inn.gsp;
        // the ASCII and length limits apply to this form.
        for (const fs::path& part : relative) entry += (entry.empty() ? "" : "\\") + part.string();
        if (std::any_of(entry.begin(), entry.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            error = it->path().string() + ": a script's file name must be ASCII";
            return false;
        }
        if (entry.size() > scripttext::kMaxNameBytes) {
            error = it->path().string() + ": the entry path " + entry + " is longer than " +
                    std::to_string(scripttext::kMaxNameBytes) + " bytes";
            return false;
        }
        std::string text, gbk, why;
        if (!readBytes(it->path(), text)) {
            error = it->path().string() + ": cannot be read";
            return false;
        }
        if (!scriptToGbk(text, gbk, why)) {
            error = it->path().string() + ": " + why;
            return false;
        }
        converted.emplace(relative, std::move(gbk));
    }
    if (ec) {
        error = source.string() + ": " + ec.message();
        return false;
    }

    fs::create_directories(out, ec);
    if (ec) {
        error = out.string() + ": " + ec.message();
        return false;
    }
    // What no script of the source made any more goes.
    std::vector<fs::path> stale;
    // Files are collected before any is removed, so removal does not disturb the running
    // iteration; any file, .gsp or not, whose relative path matches no converted script is stale.
    for (fs::recursive_directory_iterator it(out, ec), endIt; !ec && it != endIt; it.increment(ec))
        if (it->is_regular_file() && !converted.count(it->path().lexically_relative(out))) stale.push_back(it->path());
    for (const fs::path& path : stale) fs::remove(path, ec);

    for (const auto& [relative, bytes] : converted) {
        const fs::path target = out / relative;
        std::string old;
        // A target whose bytes already match is left alone, so its modification time does not
        // change.
        if (readBytes(target, old) && old == bytes) continue;
        fs::create_directories(target.parent_path(), ec);
        if (!writeBytes(target, bytes)) {
            error = target.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

}  // namespace tools
