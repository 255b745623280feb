/*
 * Keeps the player's missions and moves them to and from fixed-width save records. Scripts add
 * missions by unique name. Events pass through CMissionSystem::OnCount and OnItemLost to every
 * CMission, which moves its have count and, with auto-finish set, completes itself through
 * CheckComplete. Saving goes GetMissionRecord, ToRecord, then Encode. Loading goes Decode, then
 * AddMissionFromRecord, which trims any text that has lost its NUL and reads any done flag other
 * than 0 or 1 as 1.
 */
#include "Mission.h"

#include <climits>
#include <cstring>

#include "plat/bytes.h"
#include "plat/gbk.h"
#include "plat/system.h"

namespace {

// The text held in a field that may lack its NUL: up to the NUL or the whole field.
std::string_view FieldText(const char* field, std::size_t width) {
    // The search is bounded by width, so a field with no NUL is never read past its end. A
    // 100-byte field with its NUL at byte 7 gives a 7-byte view.
    const void* nul = std::memchr(field, '\0', width);
    return {field, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : width};
}

}  // namespace

// --- SMissionRecord ---

void SMissionRecord::Encode(unsigned char* out) const {
    // Each field is written at its file offset from the table. Byte and Pad kinds leave those
    // bytes of out as they were, and the mission table holds neither kind.
    for (const records::Field& f : records::kMissionFields) {
        unsigned char* p = out + f.offset;
        switch (f.kind) {
        case records::Kind::Text: {
            std::string_view text = FieldText(records::textMember(*this, f), f.width);
            records::CopyField(reinterpret_cast<char*>(p), f.width, text);
            break;
        }
        case records::Kind::Int:
            // Going through uint32 writes the two's-complement bits, so -1 is stored as FF FF FF
            // FF.
            plat::le::put32(p, static_cast<std::uint32_t>(records::intMember(*this, f)));
            break;
        case records::Kind::Byte:
        case records::Kind::Pad:
            break;
        }
    }
}

int SMissionRecord::Decode(const unsigned char* bytes, SMissionRecord& r) {
    // r is zeroed first, so any byte that decode does not write is 0 rather than leftover data.
    std::memset(&r, 0, sizeof r);
    return records::decode(records::kMissionFields, bytes, r);
}

// --- CMission ---

CMission::CMission()
    : m_bDone(0), m_nKind(0), m_nNeed(0), m_nHave(0), m_bAutoFinish(0), m_nFinishCode(0) {}

void CMission::Set(std::string_view name, std::string_view text, int kind, std::string_view target, int need,
                   int autoFinish, int finishCode, int have, int done) {
    m_strName = name;
    m_strText = text;
    m_nKind = kind;
    m_strTarget = target;
    m_nNeed = need;
    m_bAutoFinish = autoFinish;
    m_nFinishCode = finishCode;
    m_nHave = have;
    m_bDone = done;
}

int CMission::CheckComplete() {
    // The done test comes first because have was reset at completion. Without it, a finished
    // mission with need 0 would complete again.
    if (m_bDone) return MS_DONE_BEFORE;
    if (m_nHave < m_nNeed) return MS_OPEN;
    m_bDone = 1;
    // After completion GetProgress reports 0. For example, with need 5, have 5 and finish code 1,
    // this call gives 3, and the next call gives 2.
    m_nHave = 0;
    return m_nFinishCode == 1 ? MS_DONE_NOW_CODE : MS_DONE_NOW;
}

bool CMission::OnCount(std::string_view name, int flag) {
    // A kill-any mission matches a flagged event only through an empty target.
    std::string_view compared = (m_nKind == MK_KILL_ANY && flag != 0) ? std::string_view() : name;
    // Take a kill-any mission with an empty target. OnCount("wolf", 1) compares "" with "" and
    // counts, but OnCount("wolf", 0) compares "wolf" with "" and does not count.
    if (m_strTarget != compared) return false;
    // A count at the int limit stays there rather than wrapping round.
    if (m_nHave < INT_MAX) ++m_nHave;
    // The completion code is dropped here, so a script that checks afterwards gets 2. Later
    // matching events still raise have, because done is not tested.
    if (m_bAutoFinish) CheckComplete();
    return true;
}

bool CMission::OnItemLost(std::string_view name) {
    if (m_strTarget != name) return false;
    // This mirrors the INT_MAX clamp in OnCount, so have never wraps in either direction.
    if (m_nHave > INT_MIN) --m_nHave;
    return true;
}

std::string CMission::FormatText() const {
    std::string line = "* ";
    line += m_strText;
    // Need less have in a wider type: saved counts may lie anywhere in the int range.
    long long left = static_cast<long long>(m_nNeed) - m_nHave;
    std::string n = left >= 1 ? std::to_string(left) : "0";
    if (m_bDone) {
        line += "<4(Done)/>";
    } else if (m_nKind == MK_GET_ITEMS) {
        line += "(need to get <2" + n + "/> " + m_strTarget + " yet)";
    } else if (m_nKind == MK_KILL_ROLE) {
        line += "(need to kill <2" + n + "/> " + m_strTarget + " yet)";
    } else if (m_nKind == MK_KILL_ANY) {
        line += "(need to kill <2" + n + "/> enemy)";
    }
    return line;
}

SMissionRecord CMission::ToRecord(bool* cut) const {
    SMissionRecord r;
    std::memset(&r, 0, sizeof r);
    // The CopyField results are or-ed, so any single cut field sets cut.
    bool any = records::CopyField(r.m_szName, m_strName);
    any |= records::CopyField(r.m_szText, m_strText);
    any |= records::CopyField(r.m_szTarget, m_strTarget);
    r.m_nDone = m_bDone;
    r.m_nKind = m_nKind;
    r.m_nNeed = m_nNeed;
    r.m_nHave = m_nHave;
    r.m_nAutoFinish = m_bAutoFinish;
    r.m_nFinishCode = m_nFinishCode;
    if (cut) *cut = any;
    return r;
}

// --- CMissionSystem ---

// The log beside the program, as the game object opens it.
CMissionSystem::CMissionSystem() : m_log(CLog::PathIn(plat::currentDirectory()).c_str(), true) {}

int CMissionSystem::AddMission(std::string_view name, std::string_view text, int kind, std::string_view target,
                               int need, int autoFinish, int finishCode) {
    // The scan keeps names unique for script-added missions only; loaded records skip this check.
    if (FindMission(name) >= 0) {
        std::string shown(name);
        m_log.Write("add mission %s failed,mission name should not be repeated!", shown.c_str());
        return 0;
    }
    CMission mission;
    mission.Set(name, text, kind, target, need, autoFinish, finishCode, 0, 0);
    m_missions.push_back(std::move(mission));
    return 1;
}

int CMissionSystem::FindMission(std::string_view name) const {
    for (std::size_t i = 0; i < m_missions.size(); ++i)
        if (m_missions[i].GetName() == name) return static_cast<int>(i);
    return -1;
}

int CMissionSystem::CheckMission(std::string_view name) {
    int index = FindMission(name);
    if (index < 0) return MS_NO_MISSION;
    return m_missions[static_cast<std::size_t>(index)].CheckComplete();
}

int CMissionSystem::CheckMissionAt(int index) {
    // The out-of-range result -1 differs from every EMissionState code, including 4 for a missing
    // name.
    if (index < 0 || index >= GetMissionCount()) return -1;
    return m_missions[static_cast<std::size_t>(index)].CheckComplete();
}

int CMissionSystem::GetProgress(std::string_view name) const {
    int index = FindMission(name);
    if (index < 0) return 0;
    return m_missions[static_cast<std::size_t>(index)].GetHave();
}

int CMissionSystem::OnCount(std::string_view name, int flag) {
    int counted = 0;
    // There is no early exit, so two missions sharing a target both count the same event.
    for (CMission& mission : m_missions)
        if (mission.OnCount(name, flag)) counted = 1;
    return counted;
}

int CMissionSystem::OnItemLost(std::string_view name) {
    int matched = 0;
    for (CMission& mission : m_missions)
        if (mission.OnItemLost(name)) matched = 1;
    return matched;
}

std::vector<std::string> CMissionSystem::GetMissionTexts() const {
    std::vector<std::string> lines;
    std::vector<std::string> done;
    // Walking backwards puts the newest first in each group. If A (open), B (done) and C (open)
    // were added in that order, the page shows C, A, B.
    for (auto it = m_missions.rbegin(); it != m_missions.rend(); ++it) {
        if (it->IsDone())
            done.push_back(it->FormatText());
        else
            lines.push_back(it->FormatText());
    }
    for (std::string& line : done) lines.push_back(std::move(line));
    return lines;
}

bool CMissionSystem::GetMissionRecord(int index, SMissionRecord& record) {
    if (index < 0 || index >= GetMissionCount()) return false;
    bool cut = false;
    record = m_missions[static_cast<std::size_t>(index)].ToRecord(&cut);
    // The record is filled and true is returned even when a text was cut; the cut is only logged.
    if (cut) m_log.Write("mission %s: a text longer than its save field was cut", record.m_szName);
    return true;
}

int CMissionSystem::AddMissionFromRecord(const SMissionRecord& record) {
    std::string_view name = FieldText(record.m_szName, sizeof record.m_szName);
    std::string_view text = FieldText(record.m_szText, sizeof record.m_szText);
    std::string_view target = FieldText(record.m_szTarget, sizeof record.m_szTarget);
    // A field that fills its whole width has lost its NUL: keep what fits with one.
    bool cut = false;
    // A view only reaches its full width when FieldText found no NUL. Such a view is cut to at
    // most width - 1 bytes without splitting a GBK character, so a 100-byte name keeps at most 99
    // bytes.
    auto fit = [&cut](std::string_view& field, std::size_t width) {
        if (field.size() < width) return;
        field = field.substr(0, plat::gbkCutLength(field, width - 1));
        cut = true;
    };
    fit(name, sizeof record.m_szName);
    fit(text, sizeof record.m_szText);
    fit(target, sizeof record.m_szTarget);
    // This owned copy supplies a NUL-terminated string for %s, which a string_view cannot.
    std::string shown(name);
    if (cut) m_log.Write("load mission %s: a text without its end was cut", shown.c_str());

    int done = record.m_nDone;
    if (done != 0 && done != 1) {
        m_log.Write("load mission %s: done flag %d taken as 1", shown.c_str(), done);
        done = 1;
    }
    CMission mission;
    // Kind, counts, auto-finish and finish code are taken exactly as saved, with no range check.
    mission.Set(name, text, record.m_nKind, target, record.m_nNeed, record.m_nAutoFinish, record.m_nFinishCode,
                record.m_nHave, done);
    m_missions.push_back(std::move(mission));
    return 1;
}
