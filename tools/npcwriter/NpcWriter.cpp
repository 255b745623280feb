/*
 * Turns an NPC list (UTF-8 text, one statement per line, '#' comments) into game NPC records and
 * writes them as a file. parseNpcList reads the lines in order. Each "npc NAME" starts a record in
 * a Building, talk and keyed statements fill it, and finish checks and appends it when the next
 * "npc" or the end of the text arrives. checkNpcList then tests item, skill, role and portrait
 * references against the Resources lookups. encodeNpcFile writes the magic, a zero 32-bit word and
 * each record's fixed-size encoding, and checks nothing itself, so the list should pass both
 * earlier steps first.
 */
#include "NpcWriter.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "plat/bytes.h"
#include "plat/gbk.h"

namespace tools::npcs {
namespace {

constexpr std::size_t kMaxName = 19;     // the 20-byte name field less its end
constexpr std::size_t kMaxFaction = 13;  // the longest feud note holds it twice in 100 bytes
// parseNpcList refuses this as an NPC name because, as its message says, a record of that name
// ends the NPC list of a saved game.
constexpr const char* kSaveEndRecord = "npc over";

bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// strtoll alone would skip leading blanks and stop at trailing text. The first-character test and
// the *end test refuse both. "-2147483648" is 11 characters, so any longer cell cannot be a 32-bit
// value. The range check catches "2147483648", which strtoll reads without error.
bool parseInt(std::string_view cell, std::int32_t& value) {
    if (cell.empty() || cell.size() > 11) return false;
    const std::string s(cell);
    if (!(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '+')) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end == s.c_str() || *end != '\0') return false;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// A file name that stays in its folder: letters, digits, '_', '-' and '.', not "." or "..".
bool isPlainFileName(std::string_view s) {
    if (s.empty() || s == "." || s == "..") return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// UTF-8 -> GBK of at most `limit` bytes.
bool toGbk(std::string_view utf8, std::size_t limit, std::string& gbk, std::string& why) {
    // Round trip: text GBK cannot hold comes back changed from gbkToUtf8 and is refused. The NUL
    // test comes next because the fields are read as C strings and a NUL would cut one short. The
    // byte limit is checked last, in GBK bytes, not UTF-8 bytes.
    gbk = plat::utf8ToGbk(utf8);
    if (plat::gbkToUtf8(gbk) != utf8) {
        why = "is not UTF-8 text that GBK can hold";
        return false;
    }
    if (gbk.find('\0') != std::string::npos) {
        why = "holds a NUL";
        return false;
    }
    if (gbk.size() > limit) {
        why = "takes " + std::to_string(gbk.size()) + " bytes in GBK; the game reads " + std::to_string(limit);
        return false;
    }
    return true;
}

// The most bytes of a text field that the game takes whole.
std::size_t textLimit(const records::Field& f) {
    // Fields without a limit of their own keep one byte of their width for the terminator. A field
    // 32 bytes wide takes at most 31.
    const std::string_view key = f.key;
    if (key == "name") return kMaxName;
    if (key == "click") return SNpcRecord::kClickScriptUsed;
    if (key == "faction") return kMaxFaction;
    return f.width - 1;
}

// "talk1" to "talk10", not "talkmode".
bool isTalkField(const records::Field& f) {
    // The fifth character tells them apart: "talk1" and "talk10" have '1', "talkmode" has 'm'.
    // Fields without a key are not talk fields.
    return f.key && std::strncmp(f.key, "talk", 4) == 0 && f.key[4] >= '1' && f.key[4] <= '9';
}

// The fields a record names with "KEY VALUE": every keyed field but the talk lines and the
// name, which have statements of their own.
const records::Field* fieldByKey(std::string_view key) {
    for (const records::Field& f : records::kNpcFields)
        if (f.key && key == f.key && !isTalkField(f) && key != "name") return &f;
    return nullptr;
}

// The record being filled. named records which keyed fields have appeared, for the twice-named and
// the lacking checks. talkLines counts the talk statements so far.
struct Building {
    Npc npc;
    std::set<const records::Field*> named;
    int talkLines = 0;
};

bool finish(Building& b, std::vector<Npc>& out, std::set<std::string>& names, std::string& error) {
    const std::string at = "line " + std::to_string(b.npc.line) + ": npc \"" +
                           plat::gbkToUtf8(b.npc.record.m_szName) + "\" ";
    for (const records::Field& f : records::kNpcFields) {
        if (!f.key || isTalkField(f) || std::string_view(f.key) == "name") continue;
        // Every keyed field except the talk lines and the name must be given once per NPC. No
        // field has a default.
        if (!b.named.count(&f)) return fail(error, at + "lacks \"" + f.key + "\"");
    }
    SNpcRecord& r = b.npc.record;
    if (r.m_nHP < 1) return fail(error, at + "has HP " + std::to_string(r.m_nHP) + "; an NPC lives with 1 or more");
    if (r.m_nDirection < 0 || r.m_nDirection > 7)
        return fail(error, at + "has direction " + std::to_string(r.m_nDirection) + "; directions are 0..7");
    if (r.m_nType >= 4 && r.m_szClickScript[0])
        return fail(error, at + "sells (type " + std::to_string(r.m_nType) +
                               ") and has a click script: its shop opens only after a talk, which a click script replaces");
    if (!isPlainFileName(r.m_szRoleFile))
        return fail(error, at + "role file \"" + r.m_szRoleFile + "\" is not a plain file name");
    if (r.m_szFightSound[0] && !isPlainFileName(r.m_szFightSound))
        return fail(error, at + "fight sound \"" + r.m_szFightSound + "\" is not a plain file name");
    // The name is registered only after the other checks pass, and a repeated name is refused
    // before anything is appended.
    if (!names.insert(r.m_szName).second) return fail(error, at + "is named like an NPC before it");
    // After the last given talk line comes the end marker. With 3 lines it goes into m_szTalk[3].
    // With all kTalkLines lines given, no marker is written.
    if (b.talkLines < SNpcRecord::kTalkLines) std::strcpy(r.m_szTalk[b.talkLines], SNpcRecord::kEndOfTalk);
    out.push_back(b.npc);
    return true;
}

}  // namespace

bool parseNpcList(std::string_view text, std::vector<Npc>& out, std::string& error) {
    out.clear();
    std::set<std::string> names;
    bool open = false;
    Building b;
    int lineNo = 0;
    std::size_t pos = 0;
    // Using <= makes the final line count even without a trailing newline. Setting pos to size + 1
    // ends the loop. Empty text yields one empty line, then an empty list and true.
    while (pos <= text.size()) {
        const std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = "line " + std::to_string(lineNo) + ": ";

        const std::size_t blank = line.find_first_of(" \t");
        const std::string_view key = line.substr(0, blank);
        const std::string_view value = blank == std::string_view::npos ? std::string_view{} : trim(line.substr(blank));

        if (key == "npc") {
            // A new "npc" closes the previous NPC through finish before b is reset, so its checks
            // report under its own line number.
            if (open && !finish(b, out, names, error)) return false;
            b = Building{};
            b.npc.line = lineNo;
            open = true;
            std::string gbk, why;
            if (value.empty()) return fail(error, where + "an NPC needs a name");
            if (!toGbk(value, kMaxName, gbk, why)) return fail(error, where + "the name " + why);
            if (gbk == kSaveEndRecord)
                return fail(error, where + "the name \"" + kSaveEndRecord + "\" ends the NPC list of a saved game");
            std::memcpy(b.npc.record.m_szName, gbk.data(), gbk.size());
            continue;
        }
        // Any statement other than "npc" needs an open NPC to belong to.
        if (!open) return fail(error, where + "\"" + std::string(key) + "\" before the first \"npc\"");

        if (key == "talk") {
            // The count caps at kTalkLines. finish then writes no end marker, because none fits.
            if (b.talkLines == SNpcRecord::kTalkLines)
                return fail(error, where + "more than " + std::to_string(SNpcRecord::kTalkLines) + " talk lines");
            std::string gbk, why;
            if (!toGbk(value, SNpcRecord::kTalkWidth - 1, gbk, why)) return fail(error, where + "the talk line " + why);
            // A talk line equal to the end marker would read as the end of the talk, hiding every
            // line after it.
            if (gbk == SNpcRecord::kEndOfTalk)
                return fail(error, where + "a talk line \"*/*\" would end the talk lines there");
            std::memcpy(b.npc.record.m_szTalk[b.talkLines++], gbk.data(), gbk.size());
            continue;
        }

        const records::Field* f = fieldByKey(key);
        if (!f) return fail(error, where + "unknown statement \"" + std::string(key) + "\"");
        // insert fails for a field already named, which refuses a second value rather than
        // overwriting the first.
        if (!b.named.insert(f).second) return fail(error, where + "\"" + f->key + "\" named twice in one NPC");
        if (f->kind == records::Kind::Int) {
            // Integer fields are parsed straight into their record member through intMember. A
            // failed parse stops the whole list, so a half-written value is never kept.
            if (!parseInt(value, records::intMember(b.npc.record, *f)))
                return fail(error, where + "\"" + f->key + "\": \"" + std::string(value) + "\" is not a 32-bit integer");
        } else {
            std::string gbk, why;
            if (!toGbk(value, textLimit(*f), gbk, why)) return fail(error, where + "\"" + f->key + "\" " + why);
            std::memcpy(records::textMember(b.npc.record, *f), gbk.data(), gbk.size());
        }
    }
    // The last NPC has no following "npc" statement, so it is finished here.
    if (open && !finish(b, out, names, error)) return false;
    return true;
}

bool checkNpcList(const std::vector<Npc>& npcs, const Resources& r, std::string& error) {
    for (const Npc& n : npcs) {
        const SNpcRecord& rec = n.record;
        const std::string at = "line " + std::to_string(n.line) + ": npc \"" + plat::gbkToUtf8(rec.m_szName) + "\" ";
        // With no item database, maxItem is 0 and only drop id 0 passes.
        const int maxItem = r.items ? r.items->GetMaxID() : 0;
        for (int i = 0; i < SNpcRecord::kDrops; ++i) {
            const int id = rec.m_nDrops[i];
            // Each drop slot must be 0 or an id from 1 to the database's GetMaxID. With a maximum
            // of 120, the value 121 or -1 fails.
            if (id < 0 || id > maxItem)
                return fail(error, at + "drops item " + std::to_string(id) + ", not an id of the item database (1.." +
                                       std::to_string(maxItem) + ") nor 0");
        }
        const int maxSkill = r.skills ? r.skills->GetMaxID() : 0;
        if (rec.m_nSkill < 0 || rec.m_nSkill > maxSkill)
            return fail(error, at + "has skill " + std::to_string(rec.m_nSkill) +
                                   ", not an id of the skill database (1.." + std::to_string(maxSkill) + ") nor 0");
        // A missing roleExists lookup fails every NPC, since each must name a role file.
        if (!r.roleExists || !r.roleExists(rec.m_szRoleFile))
            return fail(error, at + "names the role file \"" + rec.m_szRoleFile + "\", which data\\ lacks");
        // "NULL" stands for no portrait and skips the lookup. Any other name needs portraitExists
        // to find it.
        if (std::strcmp(rec.m_szPortrait, "NULL") != 0 && (!r.portraitExists || !r.portraitExists(rec.m_szPortrait)))
            return fail(error, at + "names the portrait \"" + plat::gbkToUtf8(rec.m_szPortrait) +
                                   "\", which the face package lacks (\"NULL\" for none)");
    }
    return true;
}

// The output is 8 bytes of header followed by kFileSize bytes per NPC, in list order. Record k of
// the file is npcs[k - 1].
std::string encodeNpcFile(const std::vector<Npc>& npcs) {
    std::string out;
    plat::le::append32(out, SNpcRecord::kMagic);
    plat::le::append32(out, 0);
    unsigned char bytes[SNpcRecord::kFileSize];
    for (const Npc& n : npcs) {
        SNpcRecord::Encode(n.record, bytes);
        out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    return out;
}

}  // namespace tools::npcs
