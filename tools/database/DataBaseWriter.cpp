/*
 * Turns tab-separated UTF-8 tables into fixed-size records, and those records into database bytes.
 * records::Layout<R>::fields is the one description of each record. parseTable maps each header
 * column to one Field, or to the id, then fills a value-initialized R for each data line through
 * textMember, intMember and byteMember. encodeRecord walks the same field list to place each
 * member at its file offset in a zeroed buffer of R::kFileSize bytes. encodeDatabase puts the
 * magic and a zero word in front of the records; the exported functions only pick the record type.
 */
#include "DataBaseWriter.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "plat/bytes.h"
#include "plat/gbk.h"

namespace tools {
namespace {

// Every tab ends a cell, so empty cells survive and k tabs give k + 1 cells: "a\t\tb" gives "a",
// "", "b". A line with no tab is one cell, never an empty list.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            cells.push_back(line.substr(start));
            return cells;
        }
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// Eleven characters is the longest a 32-bit value can take, as in "-2147483648". The copy gives
// strtoll a terminated string, and the first-character test refuses the leading blanks strtoll
// would skip.
bool parseInt(std::string_view cell, std::int32_t& value) {
    if (cell.empty() || cell.size() > 11) return false;
    std::string s(cell);
    const char* begin = s.c_str();
    if (!(std::isdigit(static_cast<unsigned char>(begin[0])) || begin[0] == '-' || begin[0] == '+')) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(begin, &end, 10);
    // end must reach the terminator, so "12x" fails; a lone sign fails because strtoll consumes
    // nothing.
    if (errno != 0 || end == begin || *end != '\0') return false;
    // Values that fit long long but not 32 bits, such as "99999999999", are refused here.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// UTF-8 cell -> GBK bytes that fit width - 1 (the last byte stays the terminator).
bool encodeText(std::string_view cell, std::size_t width, char* member, std::string& why) {
    // Converting back and comparing refuses any cell the conversion changed, so no stored text
    // differs from what the table says.
    std::string gbk = plat::utf8ToGbk(cell);
    if (plat::gbkToUtf8(gbk) != cell) {
        why = "is not UTF-8 text that GBK can hold";
        return false;
    }
    if (gbk.find('\0') != std::string::npos) {
        why = "holds a NUL";
        return false;
    }
    // A field 32 bytes wide holds at most 31 GBK bytes.
    if (gbk.size() > width - 1) {
        why = "takes " + std::to_string(gbk.size()) + " bytes in GBK; the field holds " + std::to_string(width - 1);
        return false;
    }
    // Clearing the whole member first leaves every byte after the text zero.
    std::memset(member, 0, width);
    std::memcpy(member, gbk.data(), gbk.size());
    return true;
}

// Sets the message and returns false, so a caller can end with return fail(...).
bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// The loop runs while pos <= size, so a last line without a newline is still read; with no
// newline, pos jumps past the end to stop. lineNo counts skipped lines too, so messages name the
// file's own lines. The first line that is neither blank nor a comment is the header, and every
// later one is a record.
template <class R>
bool parseTable(std::string_view text, std::vector<R>& out, std::string& error) {
    const auto& fields = records::Layout<R>::fields;
    out.clear();
    std::vector<const records::Field*> columns;  // null for the id column
    bool haveHeader = false;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        // Dropping one trailing '\r' accepts CRLF files.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        std::vector<std::string_view> cells = splitTabs(line);

        if (!haveHeader) {
            bool haveId = false;
            for (std::string_view name : cells) {
                if (name == "id") {
                    if (haveId) return fail(error, where + "column \"id\" named twice");
                    haveId = true;
                    columns.push_back(nullptr);
                    continue;
                }
                const records::Field* found = nullptr;
                for (const records::Field& f : fields) {
                    // Fields without a key are never matched, so they cannot be named as columns.
                    if (f.key && name == f.key) found = &f;
                }
                if (!found) return fail(error, where + "unknown column \"" + std::string(name) + "\"");
                // A field named twice is caught because its pointer is already in columns.
                for (const records::Field* c : columns) {
                    if (c == found) return fail(error, where + "column \"" + std::string(name) + "\" named twice");
                }
                columns.push_back(found);
            }
            if (!haveId) return fail(error, where + "the header names no \"id\" column");
            // Only keyed fields must appear; unkeyed ones keep the zeros of value-initialization.
            for (const records::Field& f : fields) {
                if (!f.key) continue;
                bool named = false;
                for (const records::Field* c : columns) named = named || c == &f;
                if (!named) return fail(error, where + "the header lacks the column \"" + f.key + "\"");
            }
            haveHeader = true;
            continue;
        }

        if (cells.size() != columns.size())
            return fail(error,
                        where + std::to_string(cells.size()) + " cells, the header has " + std::to_string(columns.size()));
        R record{};
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const records::Field* f = columns[c];
            std::string_view cell = cells[c];
            if (!f) {
                std::int32_t id = 0;
                // The id is checked, not stored: the third record must carry id 3.
                if (!parseInt(cell, id) || id != static_cast<std::int32_t>(out.size() + 1))
                    return fail(error, where + "id \"" + std::string(cell) + "\" where " +
                                           std::to_string(out.size() + 1) + " comes next");
                continue;
            }
            const std::string what = where + "column \"" + f->key + "\" ";
            switch (f->kind) {
            case records::Kind::Text: {
                std::string why;
                if (!encodeText(cell, f->width, records::textMember(record, *f), why))
                    return fail(error, what + why);
                break;
            }
            case records::Kind::Int:
                if (!parseInt(cell, records::intMember(record, *f)))
                    return fail(error, what + "\"" + std::string(cell) + "\" is not a 32-bit integer");
                break;
            case records::Kind::Byte:
                // Only 0x21 through 0x7E pass, so a blank or any non-ASCII byte is refused whether
                // char is signed or not; an empty cell stores '\0'.
                if (cell.size() > 1 || (cell.size() == 1 && (cell[0] < 0x21 || cell[0] > 0x7E)))
                    return fail(error, what + "\"" + std::string(cell) + "\" is not one printable character");
                records::byteMember(record, *f) = cell.empty() ? '\0' : cell[0];
                break;
            case records::Kind::Pad:
                break;
            }
        }
        out.push_back(record);
    }
    // A table of only blank and comment lines has no header and fails.
    if (!haveHeader) return fail(error, "the table has no header line");
    return true;
}

// Starts from kFileSize zero bytes, so padding, Pad fields and the bytes after each text stay
// zero.
template <class R>
std::string encodeRecord(const R& r) {
    std::string bytes(R::kFileSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    for (const records::Field& f : records::Layout<R>::fields) {
        switch (f.kind) {
        case records::Kind::Text: {
            const char* t = records::textMember(r, f);
            // strnlen bounded by width - 1 copies at most width - 1 bytes, even when the member
            // holds no terminator, so the last byte of each text field stays zero.
            std::memcpy(p + f.offset, t, strnlen(t, f.width - 1));
            break;
        }
        case records::Kind::Int:
            plat::le::put32(p + f.offset, static_cast<std::uint32_t>(records::intMember(r, f)));
            break;
        case records::Kind::Byte:
            p[f.offset] = static_cast<unsigned char>(records::byteMember(r, f));
            break;
        case records::Kind::Pad:
            break;
        }
    }
    return bytes;
}

// No record count is written: the file is the magic, a zero 32-bit word and then the records back
// to back in vector order.
template <class R>
std::string encodeDatabase(const std::vector<R>& records) {
    std::string out;
    plat::le::append32(out, R::kMagic);
    plat::le::append32(out, 0);
    for (const R& r : records) out += encodeRecord(r);
    return out;
}

}  // namespace

bool parseItemTable(std::string_view text, std::vector<SItemInfo>& out, std::string& error) {
    return parseTable(text, out, error);
}
bool parseSkillTable(std::string_view text, std::vector<SSkillInfo>& out, std::string& error) {
    return parseTable(text, out, error);
}
std::string encodeItemDatabase(const std::vector<SItemInfo>& records) { return encodeDatabase(records); }
std::string encodeSkillDatabase(const std::vector<SSkillInfo>& records) { return encodeDatabase(records); }
std::string encodeItem(const SItemInfo& record) { return encodeRecord(record); }
std::string encodeSkill(const SSkillInfo& record) { return encodeRecord(record); }

}  // namespace tools
