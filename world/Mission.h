// The player's mission book. Scripts add missions by name (get so many of an item, kill so
// many of a named role, kill so many roles of any kind) and ask whether one is complete; the
// game feeds it two events: OnCount for deaths, pick-ups and script gifts, OnItemLost for items
// that leave the player. The info page shows its lines; the save code writes and reads it as
// flat 276-byte records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Log.h"
#include "RecordLayout.h"

// Mission kinds.
enum EMissionKind {
    MK_GET_ITEMS = 0,  // the target is an item name
    MK_KILL_ROLE = 1,  // the target is a role name
    MK_KILL_ANY = 2,   // the target is empty: every death counts
};

// Completion codes of CheckComplete and CheckMission, handed to scripts unchanged.
enum EMissionState {
    MS_OPEN = 0,           // have is still below need
    MS_DONE_NOW = 1,       // completed by this check
    MS_DONE_BEFORE = 2,    // was already done
    MS_DONE_NOW_CODE = 3,  // completed by this check, finish code 1
    MS_NO_MISSION = 4,     // the book holds no mission of that name
};

// One mission in the flat form of the save files: 276 bytes, texts NUL-terminated 8-bit GBK,
// integers signed 32-bit little-endian. The in-memory layout equals the file layout, but the
// file bytes are always read and written through Encode and Decode.
struct SMissionRecord {
    char m_szName[100];
    char m_szText[100];
    std::int32_t m_nDone;
    std::int32_t m_nKind;
    char m_szTarget[52];
    std::int32_t m_nNeed;
    std::int32_t m_nHave;
    std::int32_t m_nAutoFinish;
    std::int32_t m_nFinishCode;

    static constexpr std::size_t kFileSize = 276;

    // Writes the record's 276 file bytes; the bytes after each text's NUL are zeros.
    void Encode(unsigned char* out) const;
    // Reads 276 file bytes into r. A text field without its NUL is cut on a GBK character
    // boundary to fit with one; the result is the number of fields so cut (0 for a sound one).
    static int Decode(const unsigned char* bytes, SMissionRecord& r);
};

namespace records {

inline constexpr std::array<Field, 9> kMissionFields = {{
    text("name", 0, 100, offsetof(SMissionRecord, m_szName)),
    text("text", 100, 100, offsetof(SMissionRecord, m_szText)),
    integer("done", 200, offsetof(SMissionRecord, m_nDone)),
    integer("kind", 204, offsetof(SMissionRecord, m_nKind)),
    text("target", 208, 52, offsetof(SMissionRecord, m_szTarget)),
    integer("need", 260, offsetof(SMissionRecord, m_nNeed)),
    integer("have", 264, offsetof(SMissionRecord, m_nHave)),
    integer("autofinish", 268, offsetof(SMissionRecord, m_nAutoFinish)),
    integer("finishcode", 272, offsetof(SMissionRecord, m_nFinishCode)),
}};
static_assert(tiles(kMissionFields, SMissionRecord::kFileSize));

template <>
struct Layout<SMissionRecord> {
    static constexpr const auto& fields = kMissionFields;
};

}  // namespace records

class CMission {
public:
    // Empty texts, every number 0.
    CMission();
    virtual ~CMission() = default;
    CMission(const CMission&) = default;
    CMission& operator=(const CMission&) = default;
    CMission(CMission&&) = default;
    CMission& operator=(CMission&&) = default;

    void Set(std::string_view name, std::string_view text, int kind, std::string_view target, int need,
             int autoFinish, int finishCode, int have, int done);

    const std::string& GetName() const { return m_strName; }
    int IsDone() const { return m_bDone; }
    int GetHave() const { return m_nHave; }

    // 2 when done already, 0 while have is below need; otherwise marks the mission done,
    // resets have to 0 and gives 3 for finish code 1, else 1.
    int CheckComplete();
    // Counts one event of that name (a death, a pick-up, a gift; flag 0 only for the first
    // count of a new get-items mission). A kill-any mission compares a flagged event against
    // the empty text, so with an empty target it counts every flagged event. Neither the kind
    // otherwise nor the done flag is looked at. True when the event counted.
    bool OnCount(std::string_view name, int flag);
    // Takes one back when the target equals the name (have may go below 0). True when it did.
    bool OnItemLost(std::string_view name);
    // The mission-book line: "* " + text + "<4(Done)/>" when done, else the count still
    // needed in colour 2 with the target ("(need to get <2N/> target yet)" and the like).
    std::string FormatText() const;
    // The fields copied into a record; texts longer than their field are cut on a GBK
    // character boundary. Sets cut to true when one was.
    SMissionRecord ToRecord(bool* cut = nullptr) const;

private:
    std::string m_strName;    // the key, unique within the book
    std::string m_strText;    // the sentence shown in the book
    int m_bDone;              // 1 once completed
    int m_nKind;              // EMissionKind
    std::string m_strTarget;  // item name (kind 0), role name (kind 1), empty (kind 2)
    int m_nNeed;              // how many are needed
    int m_nHave;              // the count reached so far
    int m_bAutoFinish;        // not 0: every counted event checks completion at once
    int m_nFinishCode;        // 1: completion reports 3 instead of 1
};

class CMissionSystem {
public:
    // An empty book. Creates its log on the log file of the current directory, emptying
    // the file so that it starts again with its banner line.
    CMissionSystem();
    virtual ~CMissionSystem() = default;
    CMissionSystem(const CMissionSystem&) = delete;
    CMissionSystem& operator=(const CMissionSystem&) = delete;

    // Appends an open mission with have 0; kind, target and counts are stored as given. A name
    // the book already holds is refused with a log line and the result 0; else 1.
    int AddMission(std::string_view name, std::string_view text, int kind, std::string_view target, int need,
                   int autoFinish, int finishCode);
    // Index of the mission with exactly that name (byte-wise), -1 when none.
    int FindMission(std::string_view name) const;
    // Completion code (EMissionState) of the named mission; 4 when there is none.
    int CheckMission(std::string_view name);
    // Completion code of the mission at the index; -1 for an index outside the book.
    int CheckMissionAt(int index);
    // The named mission's have count; 0 when there is none.
    int GetProgress(std::string_view name) const;
    // Hands the event to every mission in book order; 1 when at least one counted it.
    int OnCount(std::string_view name, int flag);
    // Hands the loss to every mission in book order; 1 when at least one matched.
    int OnItemLost(std::string_view name);
    // The lines of the mission page: open missions first, then done ones, each group newest
    // first.
    std::vector<std::string> GetMissionTexts() const;
    int GetMissionCount() const { return static_cast<int>(m_missions.size()); }
    // Fills record with the mission at the index and gives true; for an index outside the
    // book the record is left as it was and the result is false. A text cut to fit its field
    // is noted in the log.
    bool GetMissionRecord(int index, SMissionRecord& record);
    // Appends a mission rebuilt from all nine fields of a saved record, have and done
    // included (a repeated name is not looked for). The record is checked first: a text
    // without its NUL is cut and a done flag other than 0 and 1 becomes 1, each with a log
    // line. Any kind is kept, as AddMission keeps the kind a script gives (a mission of no
    // known kind shows its text alone). The result is 1.
    int AddMissionFromRecord(const SMissionRecord& record);
    // Removes every mission.
    void ClearMissions() { m_missions.clear(); }

private:
    std::vector<CMission> m_missions;  // in the order they were added
    CLog m_log;
};
