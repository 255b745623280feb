#include "SaveFile.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "ItemPack.h"
#include "Skill.h"
#include "plat/bytes.h"
#include "plat/file.h"
#include "plat/gbk.h"

namespace {

constexpr std::size_t kNpcRecord = SSaveData::kNameWidth + 8;
constexpr std::size_t kStoreEntry = SSaveData::kNameWidth + 4;
constexpr std::size_t kEndRecordBytes = 9;  // "npc over" and its NUL

// The text of a field that may lack its NUL: up to the NUL or the whole field.
std::string_view FieldText(const unsigned char* field, std::size_t width) {
    const void* nul = std::memchr(field, '\0', width);
    std::size_t length = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - field) : width;
    return {reinterpret_cast<const char*>(field), length};
}

// The text as a field of this width holds it: up to an inner NUL, cut on a GBK character
// boundary to leave room for the terminator.
std::string_view StoredText(std::string_view text, std::size_t width) {
    text = text.substr(0, text.find('\0'));
    return text.substr(0, plat::gbkCutLength(text, width - 1));
}

void Put32(std::string& out, std::int32_t v) { plat::le::append32(out, static_cast<std::uint32_t>(v)); }

// Writes text into a field of the given width, zeros after its NUL; a text that had to change
// to fit adds a note.
void PutText(std::string& out, std::string_view text, std::size_t width, const char* what,
             std::vector<std::string>* notes) {
    std::string_view stored = StoredText(text, width);
    if (stored.size() < text.size() && notes)
        notes->push_back(std::string(what) + " \"" + std::string(text) + "\" cut to " + std::to_string(stored.size()) +
                         " bytes: \"" + std::string(stored) + "\"");
    out.append(stored);
    out.append(width - stored.size(), '\0');
}

void PutStore(std::string& out, const CNameStore& store, const char* what,
              std::vector<std::string>* notes) {
    Put32(out, static_cast<std::int32_t>(store.size()));
    for (const auto& [key, value] : store) {
        PutText(out, key, SSaveData::kNameWidth, what, notes);
        Put32(out, value);
    }
}

void PutLines(std::string& out, const std::vector<std::string>& lines, std::size_t width, const char* what,
              std::vector<std::string>* notes) {
    Put32(out, static_cast<std::int32_t>(lines.size()));
    for (const std::string& line : lines) PutText(out, line, width, what, notes);
}

// Names the field being read, for the reason of a refusal; it becomes text only then, so
// that reading a sound file builds no strings: "bag slot 3", "the sub-bag of bag slot 4, slot 7".
struct Where {
    const char* what;
    int index = -1;              // " N" after what, unless -1
    const char* part = nullptr;  // after that
    int partIndex = -1;          // " N" after part, unless -1

    std::string Text() const {
        std::string s = what;
        if (index >= 0) s += " " + std::to_string(index);
        if (part) s += part;
        if (partIndex >= 0) s += " " + std::to_string(partIndex);
        return s;
    }
};

// A bounded reader over the file's bytes: every read checks what is left, and the first
// failure keeps its reason with the offset of the field where it was found.
class Reader {
public:
    Reader(const unsigned char* bytes, std::size_t size) : m_pBytes(bytes), m_nSize(bytes ? size : 0) {}

    std::size_t Left() const { return m_nSize - m_nAt; }
    const std::string& Error() const { return m_strError; }

    void MarkHere() { m_nMark = m_nAt; }

    bool Fail(const std::string& why) {
        if (m_strError.empty()) m_strError = "byte " + std::to_string(m_nMark) + ": " + why;
        return false;
    }

    // The next n bytes, or a failure naming what the file ends inside.
    bool Bytes(std::size_t n, const unsigned char*& out, const Where& where) {
        m_nMark = m_nAt;
        if (Left() < n) return Fail("the file ends inside " + where.Text());
        out = m_pBytes + m_nAt;
        m_nAt += n;
        return true;
    }

    bool Int(std::int32_t& v, const Where& where) {
        const unsigned char* p = nullptr;
        if (!Bytes(4, p, where)) return false;
        v = plat::le::i32(p);
        return true;
    }

    // A fixed text field that must hold its NUL; the view points into the file's bytes.
    bool Text(std::size_t width, std::string_view& out, const Where& where) {
        const unsigned char* p = nullptr;
        if (!Bytes(width, p, where)) return false;
        const void* nul = std::memchr(p, '\0', width);
        if (!nul) return Fail(where.Text() + " has no end within its " + std::to_string(width) + " bytes");
        out = {reinterpret_cast<const char*>(p), static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - p)};
        return true;
    }

    bool Text(std::size_t width, std::string& out, const Where& where) {
        std::string_view text;
        if (!Text(width, text, where)) return false;
        out.assign(text);
        return true;
    }

    // A count of records of recordSize bytes each that must all lie in the bytes left; what
    // names the records ("known skills").
    bool Count(std::int32_t& n, std::size_t recordSize, const char* what) {
        MarkHere();
        if (Left() < 4) return Fail(std::string("the file ends inside the count of ") + what);
        if (!Int(n, {what})) return false;
        if (n < 0) return Fail("negative count " + std::to_string(n) + " of " + what);
        if (static_cast<std::size_t>(n) > Left() / recordSize)
            return Fail("count " + std::to_string(n) + " of " + what + " is more than the " + std::to_string(Left()) +
                        " bytes left hold");
        return true;
    }

private:
    const unsigned char* m_pBytes;
    std::size_t m_nSize;
    std::size_t m_nAt = 0;
    std::size_t m_nMark = 0;  // where the field being read starts
    std::string m_strError;
};

// The checks that need the databases.
class Checker {
public:
    Checker(Reader& reader, const TCDataBase<SItemInfo>& items, const TCDataBase<SSkillInfo>& skills)
        : m_reader(reader), m_items(items), m_skills(skills) {}

    // An item id of the database, or 0 for an empty slot; gives its type through type.
    bool Item(std::int32_t id, const Where& where, int& type) {
        if (id < 0 || id > m_items.GetMaxID())
            return m_reader.Fail(where.Text() + ": item id " + std::to_string(id) +
                                 " is not in the item database (1 to " + std::to_string(m_items.GetMaxID()) + ")");
        type = id == 0 ? IT_CONSUMABLE : m_items.Get(id).m_nType;
        return true;
    }

    // A skill of the database at a level the role can hold it at, as the current skill or as
    // a known one (the skill's own rule, CSkill::IsCurrentLevel and IsKnownLevel).
    bool Skill(std::int32_t id, std::int32_t level, bool current, const Where& where) {
        if (id < 1 || id > m_skills.GetMaxID())
            return m_reader.Fail(where.Text() + ": skill id " + std::to_string(id) +
                                 " is not in the skill database (1 to " + std::to_string(m_skills.GetMaxID()) + ")");
        const SSkillInfo& info = m_skills.Get(id);
        if (current ? CSkill::IsCurrentLevel(info, level) : CSkill::IsKnownLevel(info, level)) return true;
        const int low = current ? CSkill::CappedLevel(info, 1) : 1;
        const int high = current ? CSkill::CappedLevel(info, CSkill::TopKnownLevel(info)) : CSkill::TopKnownLevel(info);
        return m_reader.Fail(where.Text() + ": level " + std::to_string(level) + " of skill " + std::to_string(id) +
                             " is outside " + std::to_string(low) + " to " + std::to_string(high));
    }

    bool Position(std::int32_t x, std::int32_t y, const Where& where) {
        auto outside = [](std::int32_t v) { return v < -SSaveData::kMaxCoordinate || v > SSaveData::kMaxCoordinate; };
        if (outside(x) || outside(y))
            return m_reader.Fail(where.Text() + ": position (" + std::to_string(x) + ", " + std::to_string(y) +
                                 ") lies beyond " + std::to_string(SSaveData::kMaxCoordinate));
        return true;
    }

private:
    Reader& m_reader;
    const TCDataBase<SItemInfo>& m_items;
    const TCDataBase<SSkillInfo>& m_skills;
};

// A store key as four words whose order is the keys' byte order: the key's bytes up to its NUL,
// zeros after them (a file may hold anything after the NUL), read big-endian. A key holds no
// NUL, so a shorter key that begins another sorts first, as it does as a string.
class StoreKey {
public:
    static constexpr std::size_t kBytes = 32;

    // The key of a field's text (up to its NUL, so at most kNameWidth - 1 bytes).
    static StoreKey Of(std::string_view text) {
        unsigned char padded[kBytes] = {};
        std::memcpy(padded, text.data(), std::min(text.size(), kBytes));
        StoreKey k;
        for (std::size_t w = 0; w < kWords; ++w) {
            std::uint64_t word = 0;
            std::memcpy(&word, padded + 8 * w, 8);
            k.m_word[w] = Swapped(word);
        }
        return k;
    }

    // The key's text, in text: up to the zeros at the end of the last word that has a byte of
    // the key, as a key holds no NUL.
    std::string_view Text(char (&text)[kBytes]) const {
        std::size_t length = 0;
        for (std::size_t w = 0; w < kWords; ++w) {
            const std::uint64_t bytes = Swapped(m_word[w]);
            std::memcpy(text + 8 * w, &bytes, 8);
            if (m_word[w] != 0) length = 8 * w + 8 - static_cast<std::size_t>(std::countr_zero(m_word[w])) / 8;
        }
        return {text, length};
    }

    // The key's w-th word of 8 bytes: its order is that of those bytes.
    std::uint64_t Word(std::size_t w) const { return m_word[w]; }
    static constexpr std::size_t kWords = kBytes / 8;

    bool operator==(const StoreKey& o) const {
        return ((m_word[0] ^ o.m_word[0]) | (m_word[1] ^ o.m_word[1]) | (m_word[2] ^ o.m_word[2]) |
                (m_word[3] ^ o.m_word[3])) == 0;
    }
    bool operator<(const StoreKey& o) const {
        for (std::size_t w = 0; w < kWords; ++w)
            if (m_word[w] != o.m_word[w]) return m_word[w] < o.m_word[w];
        return false;
    }

private:
    // A word between the machine's byte order and big-endian.
    static std::uint64_t Swapped(std::uint64_t v) {
        if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(v);
        return v;
    }

    std::uint64_t m_word[kWords] = {};
};
static_assert(SSaveData::kNameWidth <= StoreKey::kBytes);

// A store entry as read.
struct StoreEntry {
    StoreKey key;
    std::int32_t value;
};

// An entry's place in the order being made: the entry, and the word of its key being ordered by.
struct StoreRank {
    std::uint64_t word;
    std::uint32_t entry;
};

// Puts ranks [0, n) into the order of their entries' keys, keeping their order among equal
// keys; spare holds room for n ranks. The words before the level-th are equal in all of them.
// A radix sort: the ranks are ordered by the level-th words of their keys, a byte at a time
// from the last (each pass keeps the order of the one before among equal bytes), bytes that
// all the words share left out; each run of equal words is then ordered by the next word.
// The ranks are small, so each pass is quick, and no set of keys costs more than a few passes
// over the ranks per byte of the keys. (A comparison sort of a 30,000-entry store took several
// times as long, most of it in mispredicted compares.)
void SortStoreRanks(const StoreEntry* entries, StoreRank* ranks, StoreRank* spare, std::size_t n,
                    std::size_t level) {
    constexpr std::size_t kSmall = 16;  // fewer ranks are ordered by insertion
    for (std::size_t i = 0; i < n; ++i) ranks[i].word = entries[ranks[i].entry].key.Word(level);
    if (n <= kSmall) {
        for (std::size_t i = 1; i < n; ++i) {
            const StoreRank r = ranks[i];
            std::size_t j = i;
            for (; j > 0 && r.word < ranks[j - 1].word; --j) ranks[j] = ranks[j - 1];
            ranks[j] = r;
        }
    } else {
        std::uint64_t differ = 0;
        for (std::size_t i = 1; i < n; ++i) differ |= ranks[i].word ^ ranks[0].word;
        StoreRank* from = ranks;
        StoreRank* to = spare;
        for (unsigned shift = 0; shift < 64; shift += 8) {
            if (((differ >> shift) & 0xFF) == 0) continue;
            std::size_t start[256] = {};
            for (std::size_t i = 0; i < n; ++i) ++start[(from[i].word >> shift) & 0xFF];
            for (std::size_t b = 0, sum = 0; b < 256; ++b) sum += std::exchange(start[b], sum);
            for (std::size_t i = 0; i < n; ++i) to[start[(from[i].word >> shift) & 0xFF]++] = from[i];
            std::swap(from, to);
        }
        if (from != ranks) std::copy(from, from + n, ranks);
    }
    if (level + 1 == StoreKey::kWords) return;
    for (std::size_t i = 0, run = 1; i < n; i += run) {
        for (run = 1; i + run < n && ranks[i + run].word == ranks[i].word; ++run) {
        }
        if (run > 1) SortStoreRanks(entries, ranks + i, spare + i, run, level + 1);
    }
}

// One of the three stores; entries names the records ("girl love entries"), entry one of them.
// The store is empty when it is read.
bool ReadStore(Reader& r, CNameStore& store, const char* entries, const char* entry) {
    std::int32_t count = 0;
    if (!r.Count(count, kStoreEntry, entries)) return false;
    // The entries are put in key order before they go into the store, each then added at its
    // end: the game writes them in that order, but a file in any other order would otherwise
    // cost a search and a move of the store's later entries per entry. The sort keeps the
    // file's order among equal keys, and the last of them is taken: a key met again replaces
    // the earlier value.
    std::vector<StoreEntry> read;
    read.reserve(static_cast<std::size_t>(count));
    bool ordered = true;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string_view key;
        std::int32_t value = 0;
        if (!r.Text(SSaveData::kNameWidth, key, {entry, i, " key"}) || !r.Int(value, {entry, i})) return false;
        read.push_back({StoreKey::Of(key), value});
        if (ordered && i > 0 && read.back().key < read[read.size() - 2].key) ordered = false;
    }
    // The game's own files are in key order already.
    std::vector<StoreRank> ranks(read.size());
    for (std::size_t i = 0; i < ranks.size(); ++i) ranks[i].entry = static_cast<std::uint32_t>(i);
    if (!ordered) {
        std::vector<StoreRank> spare(ranks.size());
        SortStoreRanks(read.data(), ranks.data(), spare.data(), ranks.size(), 0);
    }
    store.reserve(read.size());
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        const StoreEntry& e = read[ranks[i].entry];
        if (i + 1 == ranks.size() || !(read[ranks[i + 1].entry].key == e.key)) {
            char text[StoreKey::kBytes];
            store.Append(e.key.Text(text), e.value);
        }
    }
    return true;
}

bool ReadLines(Reader& r, std::vector<std::string>& lines, std::size_t width, const char* plural,
               const char* single) {
    std::int32_t count = 0;
    if (!r.Count(count, width, plural)) return false;
    lines.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::string_view text;
        if (!r.Text(width, text, {single, i})) return false;
        lines.emplace_back(text);
    }
    return true;
}

// The readers of the file's sections, in the order of the file: each reads its section into
// the save being built, or fails on the reader with the reason and the offset.

bool CheckFileSize(Reader& r, std::size_t size) {
    if (size <= SSaveData::kMaxFileSize) return true;
    return r.Fail("the file holds " + std::to_string(size) + " bytes, more than the " +
                  std::to_string(SSaveData::kMaxFileSize) + " of any save");
}

// The magic, the time stamp and the map header, whose file name must be a plain one.
bool ReadHead(Reader& r, SSaveData& d) {
    const unsigned char* p = nullptr;
    if (!r.Bytes(4, p, {"the magic"})) return false;
    if (std::memcmp(p, SSaveData::kMagic, 4) != 0) return r.Fail("not a save file: it does not begin with \"zsvd\"");
    if (!r.Text(SSaveData::kNameWidth, d.m_strTime, {"the time stamp"})) return false;
    if (!r.Bytes(SSaveData::kMapHeaderSize, p, {"the map header"})) return false;
    std::memcpy(d.m_mapHeader.data(), p, SSaveData::kMapHeaderSize);
    const unsigned char* mapName = p + SSaveData::kMapFileName;
    if (!std::memchr(mapName, '\0', SSaveData::kMapFileNameWidth))
        return r.Fail("the map header's file name has no end within its 20 bytes");
    if (!SSaveData::IsMapFileName(FieldText(mapName, SSaveData::kMapFileNameWidth)))
        return r.Fail("the map file name \"" + std::string(FieldText(mapName, SSaveData::kMapFileNameWidth)) +
                      "\" is not a plain file name");
    return true;
}

// The NPC records run up to the first field that holds the end record.
bool ReadNpcs(Reader& r, Checker& check, SSaveData& d) {
    const unsigned char* p = nullptr;
    for (;;) {
        Where npc{"NPC record", static_cast<int>(d.m_npcs.size())};
        if (!r.Bytes(SSaveData::kNameWidth, p, {"the NPC records, before their end record"})) return false;
        if (std::memcmp(p, SSaveData::kEndRecord, kEndRecordBytes) == 0) return true;
        if (!std::memchr(p, '\0', SSaveData::kNameWidth))
            return r.Fail(npc.Text() + ": the name has no end within its 30 bytes");
        SSaveNpc& n = d.m_npcs.emplace_back();
        n.m_strName.assign(FieldText(p, SSaveData::kNameWidth));
        if (!r.Int(n.m_nX, npc) || !r.Int(n.m_nY, npc) || !check.Position(n.m_nX, n.m_nY, npc)) return false;
    }
}

bool ReadPlayer(Reader& r, Checker& check, SSaveData& d) {
    const unsigned char* p = nullptr;
    if (!r.Bytes(SSavePlayer::kFileSize, p, {"the player block"})) return false;
    records::decode(records::kSavePlayerFields, p, d.m_player);
    const SSavePlayer& pl = d.m_player;
    if (pl.m_nDirection < 1 || pl.m_nDirection > 8)
        return r.Fail("the player's direction " + std::to_string(pl.m_nDirection) + " is outside 1 to 8");
    if (!check.Position(pl.m_nX, pl.m_nY, {"the player"})) return false;
    // 1 and 1 stand for "no current skill" and need no record.
    return (pl.m_nSkillId == 1 && pl.m_nSkillLevel == 1) ||
           check.Skill(pl.m_nSkillId, pl.m_nSkillLevel, true, {"the current skill"});
}

bool ReadSkills(Reader& r, Checker& check, int maxSkillId, SSaveData& d) {
    std::int32_t count = 0;
    if (!r.Count(count, 8, "known skills")) return false;
    d.m_skills.resize(static_cast<std::size_t>(count));
    // A role learns a skill once: the list holds each id at most once, so it is never longer
    // than the skill database.
    std::vector<std::int32_t> knownAt(static_cast<std::size_t>(std::max(maxSkillId, 0)) + 1, -1);
    for (std::int32_t i = 0; i < count; ++i) {
        SSaveSkill& s = d.m_skills[static_cast<std::size_t>(i)];
        Where skill{"known skill", i};
        if (!r.Int(s.m_nId, skill) || !r.Int(s.m_nLevel, skill) || !check.Skill(s.m_nId, s.m_nLevel, false, skill))
            return false;
        std::int32_t& first = knownAt[static_cast<std::size_t>(s.m_nId)];
        if (first >= 0)
            return r.Fail(skill.Text() + ": skill " + std::to_string(s.m_nId) + " is known already as known skill " +
                          std::to_string(first));
        first = i;
    }
    return true;
}

// The nine bag slots, each item with its count; types gets each slot's item type.
bool ReadBagSlots(Reader& r, Checker& check, SSaveData& d, int (&types)[SSaveData::kBagSlots]) {
    std::int32_t count = 0;
    if (!r.Count(count, 8, "bag slots")) return false;
    if (count != SSaveData::kBagSlots) return r.Fail("the bag has " + std::to_string(count) + " slots, not 9");
    d.m_bag.resize(SSaveData::kBagSlots);
    for (int i = 0; i < SSaveData::kBagSlots; ++i) {
        SSaveBagSlot& slot = d.m_bag[static_cast<std::size_t>(i)];
        Where where{"bag slot", i};
        if (!r.Int(slot.m_nItem, where) || !r.Int(slot.m_nCount, where) || !check.Item(slot.m_nItem, where, types[i]))
            return false;
        // An empty slot is left empty whatever its count says.
        if (slot.m_nItem == 0) continue;
        std::int32_t most = types[i] == IT_CONSUMABLE ? CUserItemPack::s_nMaxStack : 1;
        if (slot.m_nCount < 1 || slot.m_nCount > most)
            return r.Fail(where.Text() + ": count " + std::to_string(slot.m_nCount) + " of item " +
                          std::to_string(slot.m_nItem) + " is outside 1 to " + std::to_string(most));
    }
    return true;
}

// The sub-bag of bag slot i, whose item has the given type: -1 for none, else as many item ids
// as the bag item holds, none of them a bag.
bool ReadSubBag(Reader& r, Checker& check, SSaveBagSlot& slot, int i, int bagType) {
    Where where{"the sub-bag of bag slot", i};
    std::int32_t m = 0;
    if (!r.Int(m, where)) return false;
    if (m == -1) return true;
    if (m < 0) return r.Fail(where.Text() + ": slot count " + std::to_string(m) + " is neither -1 nor a bag's size");
    if (slot.m_nItem == 0 || !IsBagType(bagType))
        return r.Fail(where.Text() + ": the slot holds no bag item, yet a sub-bag of " + std::to_string(m) +
                      " slots follows");
    std::int32_t slots = (bagType - 2) * (bagType - 2);
    if (m != slots) return r.Fail(where.Text() + ": " + std::to_string(m) + " slots for a bag of " + std::to_string(slots));
    slot.m_subBag.resize(static_cast<std::size_t>(m));
    for (std::int32_t k = 0; k < m; ++k) {
        std::int32_t& id = slot.m_subBag[static_cast<std::size_t>(k)];
        Where inside{"the sub-bag of bag slot", i, ", slot", k};
        int type = 0;
        if (!r.Int(id, inside) || !check.Item(id, inside, type)) return false;
        if (id != 0 && IsBagType(type))
            return r.Fail(inside.Text() + ": item " + std::to_string(id) + " is a bag, and bags hold no bags");
    }
    return true;
}

// The bag slots, then the sub-bag of each slot.
bool ReadBag(Reader& r, Checker& check, SSaveData& d) {
    int types[SSaveData::kBagSlots] = {};
    if (!ReadBagSlots(r, check, d, types)) return false;
    for (int i = 0; i < SSaveData::kBagSlots; ++i)
        if (!ReadSubBag(r, check, d.m_bag[static_cast<std::size_t>(i)], i, types[i])) return false;
    return true;
}

bool ReadEquipment(Reader& r, Checker& check, SSaveData& d) {
    std::int32_t count = 0;
    if (!r.Count(count, 4, "equipment slots")) return false;
    if (count != SSaveData::kEquipmentSlots)
        return r.Fail("the equipment has " + std::to_string(count) + " slots, not 4");
    d.m_equipment.resize(SSaveData::kEquipmentSlots);
    for (int j = 0; j < SSaveData::kEquipmentSlots; ++j) {
        Where where{"equipment slot", j};
        int type = 0;
        std::int32_t& id = d.m_equipment[static_cast<std::size_t>(j)];
        if (!r.Int(id, where) || !check.Item(id, where, type)) return false;
    }
    return true;
}

// The three stores, the factions, the honour lines and the notes.
bool ReadStoresAndLines(Reader& r, SSaveData& d) {
    return ReadStore(r, d.m_girlLove, "girl love entries", "girl love entry") &&
           ReadStore(r, d.m_enmity, "faction enmity entries", "faction enmity entry") &&
           ReadStore(r, d.m_vipInfo, "VIP info entries", "VIP info entry") &&
           ReadLines(r, d.m_factions, SSaveData::kNameWidth, "factions", "faction") &&
           ReadLines(r, d.m_honours, SSaveData::kLineWidth, "honour lines", "honour line") &&
           ReadLines(r, d.m_notes, SSaveData::kLineWidth, "notes", "note");
}

bool ReadMissions(Reader& r, SSaveData& d) {
    std::int32_t count = 0;
    if (!r.Count(count, SMissionRecord::kFileSize, "missions")) return false;
    d.m_missions.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        Where mission{"mission", i};
        const unsigned char* p = nullptr;
        if (!r.Bytes(SMissionRecord::kFileSize, p, mission)) return false;
        if (SMissionRecord::Decode(p, d.m_missions[static_cast<std::size_t>(i)]) != 0)
            return r.Fail(mission.Text() + ": a text has no end within its field");
    }
    return true;
}

// The kill count and the rain flag, the last section: nothing may follow it.
bool ReadTail(Reader& r, SSaveData& d) {
    if (!r.Int(d.m_nKillCount, {"the kill count"}) || !r.Int(d.m_nRain, {"the rain flag"})) return false;
    if (r.Left() == 0) return true;
    r.MarkHere();
    return r.Fail("the file goes on for " + std::to_string(r.Left()) + " bytes after the rain flag, its last section");
}

}  // namespace

std::string SSaveData::Encode(std::vector<std::string>* notes) const {
    std::string out;
    out.reserve(kHeadSize + kNpcRecord * (m_npcs.size() + 1) + SSavePlayer::kFileSize + 8 * m_skills.size() +
                (12 + 25 * 4) * m_bag.size() + 4 * m_equipment.size() +
                kStoreEntry * (m_girlLove.size() + m_enmity.size() + m_vipInfo.size()) +
                kNameWidth * m_factions.size() + kLineWidth * (m_honours.size() + m_notes.size()) +
                SMissionRecord::kFileSize * m_missions.size() + 64);

    out.append(kMagic, 4);
    PutText(out, m_strTime, kNameWidth, "time stamp", notes);
    out.append(reinterpret_cast<const char*>(m_mapHeader.data()), m_mapHeader.size());

    for (const SSaveNpc& npc : m_npcs) {
        if (StoredText(npc.m_strName, kNameWidth) == kEndRecord) {
            if (notes) notes->push_back(std::string("NPC named \"") + kEndRecord + "\" not saved: it would end the NPC records");
            continue;
        }
        PutText(out, npc.m_strName, kNameWidth, "NPC name", notes);
        Put32(out, npc.m_nX);
        Put32(out, npc.m_nY);
    }
    PutText(out, kEndRecord, kNameWidth, "end record", notes);

    unsigned char player[SSavePlayer::kFileSize];
    for (const records::Field& f : records::kSavePlayerFields)
        plat::le::put32(player + f.offset, static_cast<std::uint32_t>(records::intMember(m_player, f)));
    out.append(reinterpret_cast<const char*>(player), sizeof player);

    Put32(out, static_cast<std::int32_t>(m_skills.size()));
    for (const SSaveSkill& s : m_skills) {
        Put32(out, s.m_nId);
        Put32(out, s.m_nLevel);
    }

    Put32(out, static_cast<std::int32_t>(m_bag.size()));
    for (const SSaveBagSlot& slot : m_bag) {
        Put32(out, slot.m_nItem);
        Put32(out, slot.m_nCount);
    }
    for (const SSaveBagSlot& slot : m_bag) {
        if (slot.m_subBag.empty()) {
            Put32(out, -1);
            continue;
        }
        Put32(out, static_cast<std::int32_t>(slot.m_subBag.size()));
        for (std::int32_t id : slot.m_subBag) Put32(out, id);
    }

    Put32(out, static_cast<std::int32_t>(m_equipment.size()));
    for (std::int32_t id : m_equipment) Put32(out, id);

    PutStore(out, m_girlLove, "girl love key", notes);
    PutStore(out, m_enmity, "faction enmity key", notes);
    PutStore(out, m_vipInfo, "VIP info key", notes);
    PutLines(out, m_factions, kNameWidth, "faction name", notes);
    PutLines(out, m_honours, kLineWidth, "honour line", notes);
    PutLines(out, m_notes, kLineWidth, "note", notes);

    Put32(out, static_cast<std::int32_t>(m_missions.size()));
    for (const SMissionRecord& mission : m_missions) {
        unsigned char record[SMissionRecord::kFileSize];
        mission.Encode(record);
        out.append(reinterpret_cast<const char*>(record), sizeof record);
    }

    Put32(out, m_nKillCount);
    Put32(out, m_nRain);
    return out;
}

bool SSaveData::Decode(const unsigned char* bytes, std::size_t size, const TCDataBase<SItemInfo>& items,
                       const TCDataBase<SSkillInfo>& skills, SSaveData& out, std::string* error) {
    Reader r(bytes, size);
    Checker check(r, items, skills);
    SSaveData d;
    const bool read = CheckFileSize(r, size) && ReadHead(r, d) && ReadNpcs(r, check, d) && ReadPlayer(r, check, d) &&
                      ReadSkills(r, check, skills.GetMaxID(), d) && ReadBag(r, check, d) &&
                      ReadEquipment(r, check, d) && ReadStoresAndLines(r, d) && ReadMissions(r, d) && ReadTail(r, d);
    if (!read) {
        if (error) *error = r.Error();
        return false;
    }
    out = std::move(d);
    return true;
}

std::string SSaveData::Caption(const unsigned char* head, std::size_t size, bool* cut) {
    if (cut) *cut = false;
    if (!head || size < kHeadSize || std::memcmp(head, kMagic, 4) != 0) return kNoSavedData;
    std::string_view stamp = FieldText(head + 4, kNameWidth);
    std::string_view name = FieldText(head + 4 + kNameWidth + kMapDisplayName, kMapDisplayNameWidth);
    // The time stamp stays whole (at most 30 bytes); the display name gives way.
    std::size_t room = kCaptionMax - 2 - stamp.size();
    std::size_t length = plat::gbkCutLength(name, room);
    if (length < name.size() && cut) *cut = true;
    std::string caption;
    caption.reserve(kCaptionMax);
    caption.append(name.substr(0, length));
    caption += '(';
    caption.append(stamp);
    caption += ')';
    return caption;
}

std::string SSaveData::TimeStamp(const plat::SystemTime& utc) {
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d-%d:%d:%d", utc.year, utc.month, utc.day, utc.hour + 8, utc.minute,
                  utc.second);
    return text;
}

bool SSaveData::IsMapFileName(std::string_view name) {
    return plat::isContainedName(name) && name.find_first_of("/\\") == std::string_view::npos;
}

bool SSaveData::operator==(const SSaveData& other) const {
    if (m_missions.size() != other.m_missions.size()) return false;
    for (std::size_t i = 0; i < m_missions.size(); ++i) {
        unsigned char a[SMissionRecord::kFileSize];
        unsigned char b[SMissionRecord::kFileSize];
        m_missions[i].Encode(a);
        other.m_missions[i].Encode(b);
        if (std::memcmp(a, b, sizeof a) != 0) return false;
    }
    return m_strTime == other.m_strTime && m_mapHeader == other.m_mapHeader && m_npcs == other.m_npcs &&
           m_player == other.m_player && m_skills == other.m_skills && m_bag == other.m_bag &&
           m_equipment == other.m_equipment && m_girlLove == other.m_girlLove && m_enmity == other.m_enmity &&
           m_vipInfo == other.m_vipInfo && m_factions == other.m_factions && m_honours == other.m_honours &&
           m_notes == other.m_notes && m_nKillCount == other.m_nKillCount && m_nRain == other.m_nRain;
}
