// The NPC file "data\npc.npc": an 8-byte header (the magic 0x4E504334, the bytes "4CPN", and
// four bytes nobody reads), then 2208-byte NPC records, record k (from 1) at 8 + (k - 1) x 2208.
// Maps place NPCs by record number, scripts add them by name. The game's NPC roster reads the
// file through CNpcFile, the writer in tools/npcwriter makes it, both through the field table
// below, so the two cannot disagree about the layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

#include "RecordLayout.h"

class CLog;

struct SNpcRecord {
    static constexpr int kTalkLines = 10;
    static constexpr std::size_t kTalkWidth = 200;
    static constexpr int kDrops = 4;

    char m_szName[20];           // the role's name; scripts address NPCs by it
    std::int32_t m_nType;        // 1, 2, 4.. change the moral when killed; 4 and up keep a shop of type - 4
    std::int32_t m_bRoaming;     // not 0: new random walk targets every 101 frames
    char m_szRoleFile[15];       // its animation file under "data\"
    char m_szPortrait[15];       // picture of the face package for its talk box; "NULL" for none
    char m_szClickScript[18];    // run when the player talks to it; empty for none; 16 bytes used
    std::int32_t m_nHP;          // HP and HP limit
    std::int32_t m_nAttack;
    std::int32_t m_nFightStyle;  // 1: it targets the player from the start
    std::int32_t m_nDrops[kDrops];        // item ids, chosen from at its death
    std::int32_t m_nDirection;            // 0 to 7; the role faces this plus 1
    char m_szTalk[kTalkLines][kTalkWidth];  // colour-markup lines; the first "*/*" ends them
    std::int32_t m_nTalkMode;    // 0 cycle, 1 advance and stay on the last, 2 random, 3 never talks
    std::int32_t m_nExp;         // experience for killing it
    std::int32_t m_nSkill;       // its skill at level 1; below 1 none
    std::int32_t m_bVIP;         // not 0: its death goes into the game's VIP information
    char m_szFightSound[15];     // under "sound\", played when it starts to fight
    char m_szDeathScript[15];    // run after it has died; empty for none
    char m_szFaction[21];        // empty for none
    char m_szTitle[21];          // shown after the faction in its display name
    std::int32_t m_nFactionEnmity;  // added to its faction's enmity when it dies

    static constexpr std::size_t kFileSize = 2208;
    static constexpr std::uint32_t kMagic = 0x4E504334;  // the bytes "4CPN"
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr const char* kEndOfTalk = "*/*";  // a talk line that ends the list
    // The click script's member in the role holds 17 bytes.
    static constexpr std::size_t kClickScriptUsed = 16;

    // Byte offset of record k (from 1) in the file.
    static constexpr long long Offset(int k) {
        return static_cast<long long>(kHeaderSize) + (static_cast<long long>(k) - 1) * static_cast<long long>(kFileSize);
    }

    // Reads one record from its file bytes (kFileSize of them): every text ends inside its
    // field (one without its end is cut on a character boundary) and a direction outside 0..7
    // becomes 4 (facing down), each with a line in the log when given. k is for the lines.
    static void Decode(const unsigned char* bytes, SNpcRecord& out, int k, CLog* log);
    // The record's file bytes (out has kFileSize bytes): texts up to their end, the rest zero.
    static void Encode(const SNpcRecord& r, unsigned char* out);
};

namespace records {

// The record: its name, the two fields before and after it that nothing reads, the numbers
// and names of its role, ten talk lines of 200 bytes, its fight and death, faction and title.
constexpr std::array<Field, 35> makeNpcFields() {
    constexpr const char* kTalkKeys[SNpcRecord::kTalkLines] = {"talk1", "talk2", "talk3", "talk4", "talk5",
                                                               "talk6", "talk7", "talk8", "talk9", "talk10"};
    constexpr const char* kDropKeys[SNpcRecord::kDrops] = {"drop1", "drop2", "drop3", "drop4"};
    std::array<Field, 35> f{};
    std::size_t n = 0;
    f[n++] = pad(0, 4);
    f[n++] = text("name", 4, 20, offsetof(SNpcRecord, m_szName));
    f[n++] = pad(24, 4);
    f[n++] = integer("type", 28, offsetof(SNpcRecord, m_nType));
    f[n++] = integer("roaming", 32, offsetof(SNpcRecord, m_bRoaming));
    f[n++] = text("role", 36, 15, offsetof(SNpcRecord, m_szRoleFile));
    f[n++] = text("portrait", 51, 15, offsetof(SNpcRecord, m_szPortrait));
    f[n++] = text("click", 66, 18, offsetof(SNpcRecord, m_szClickScript));
    f[n++] = integer("hp", 84, offsetof(SNpcRecord, m_nHP));
    f[n++] = integer("attack", 88, offsetof(SNpcRecord, m_nAttack));
    f[n++] = integer("fightstyle", 92, offsetof(SNpcRecord, m_nFightStyle));
    for (std::size_t i = 0; i < SNpcRecord::kDrops; ++i)
        f[n++] = integer(kDropKeys[i], 96 + 4 * i, offsetof(SNpcRecord, m_nDrops) + 4 * i);
    f[n++] = integer("direction", 112, offsetof(SNpcRecord, m_nDirection));
    for (std::size_t i = 0; i < SNpcRecord::kTalkLines; ++i)
        f[n++] = text(kTalkKeys[i], 116 + SNpcRecord::kTalkWidth * i, SNpcRecord::kTalkWidth,
                      offsetof(SNpcRecord, m_szTalk) + SNpcRecord::kTalkWidth * i);
    f[n++] = integer("talkmode", 2116, offsetof(SNpcRecord, m_nTalkMode));
    f[n++] = integer("exp", 2120, offsetof(SNpcRecord, m_nExp));
    f[n++] = integer("skill", 2124, offsetof(SNpcRecord, m_nSkill));
    f[n++] = integer("vip", 2128, offsetof(SNpcRecord, m_bVIP));
    f[n++] = text("fightsound", 2132, 15, offsetof(SNpcRecord, m_szFightSound));
    f[n++] = text("death", 2147, 15, offsetof(SNpcRecord, m_szDeathScript));
    f[n++] = text("faction", 2162, 21, offsetof(SNpcRecord, m_szFaction));
    f[n++] = text("title", 2183, 21, offsetof(SNpcRecord, m_szTitle));
    f[n++] = integer("enmity", 2204, offsetof(SNpcRecord, m_nFactionEnmity));
    return f;
}
inline constexpr auto kNpcFields = makeNpcFields();
static_assert(tiles(kNpcFields, SNpcRecord::kFileSize));

template <>
struct Layout<SNpcRecord> {
    static constexpr const auto& fields = kNpcFields;
};

}  // namespace records

// The NPC file opened for reading: its header checked once, then records by number or by
// name. Every read is bounded by the file's length, so a record number outside the file or a
// record cut short by the file's end is a failed read, never bytes from elsewhere.
class CNpcFile {
public:
    CNpcFile() = default;
    ~CNpcFile();
    CNpcFile(const CNpcFile&) = delete;
    CNpcFile& operator=(const CNpcFile&) = delete;

    // Opens the file (a game path) and reads its header: false, with nothing kept open, for a
    // missing file, a header shorter than 8 bytes or another magic.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return m_pFile != nullptr; }

    // The whole records the file holds.
    int Count() const { return m_nCount; }
    // Record k: false for k outside 1..Count() (a last record cut short by the file's end
    // does not count) or a failed read. Cut texts and bad directions are mended as
    // SNpcRecord::Decode says, with their lines in the log.
    bool Read(int k, SNpcRecord& out);
    // The first record, from record 1 on, whose name is exactly `name`; false when the file
    // ends first.
    bool Find(const char* name, SNpcRecord& out);
    // Each name of the file with the record that Find gives for it (the first that bears it),
    // read in one pass that stops where Find would; only the names are read.
    std::unordered_map<std::string, int> IndexNames();

private:
    std::FILE* m_pFile = nullptr;
    int m_nCount = 0;
};

// The NPC file as the roster reads it while one map lasts: opened once when the map is entered,
// its names indexed at the first search by name, each record decoded at its first use. The
// NPCs that placements, scripts and a loaded game add then cost no further walk through the
// file, however many there are; the file is read again at the next map entry.
class CNpcRecords {
public:
    // Forgets what was read and opens the file (as CNpcFile::Open).
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    int Count() const { return m_file.Count(); }
    // Record k (as CNpcFile::Read), read once; null for k outside 1..Count() or a failed read.
    const SNpcRecord* Get(int k);
    // The first record bearing exactly that name (as CNpcFile::Find); null when none does.
    const SNpcRecord* Find(const char* name);

private:
    CNpcFile m_file;
    bool m_bIndexed = false;
    std::unordered_map<std::string, int> m_names;
    std::unordered_map<int, std::unique_ptr<SNpcRecord>> m_records;
};
