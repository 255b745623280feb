/*
 * Builds an NPC from its record (stats, drops, scripts, talk lines, skill and fight style) and
 * adds behaviour that CRole lacks: display names, script lookups, a random drop choice and
 * fight-style switching. An off-screen wander moves the NPC without drawing it. UpdateOffscreen
 * sends "walk" and "run" to WanderStep. WanderStep picks a random destination when the way is
 * blocked, stands on arrival, and otherwise steps toward the destination. The talk list is filled
 * once in the constructor, and its cursor starts at the first line.
 */
#include "RoleNPC.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "Random.h"
#include "RoleRules.h"
#include "Skill.h"
#include "plat/gbk.h"
#include "plat/system.h"

CRoleNPC::CRoleNPC(const SNpcRecord& record, int x, int y, int number, CRole* player)
    : CRole(record.m_szRoleFile, record.m_szName, x, y, record.m_nAttack, record.m_nHP, 0) {
    // CRole treats index 0 as the player, so the number given here decides that this role takes
    // the NPC branches.
    m_nIndex = number;
    m_nType = record.m_nType;
    for (int i = 0; i < SNpcRecord::kDrops; ++i) m_nDrops[i] = record.m_nDrops[i];
    m_bVIP = record.m_bVIP;
    m_nExpValue = record.m_nExp;
    records::CopyField(m_szDeathScript, record.m_szDeathScript);
    records::CopyField(m_szFaction, record.m_szFaction);
    records::CopyField(m_szTitle, record.m_szTitle);
    m_nFactionEnmity = record.m_nFactionEnmity;
    records::CopyField(m_szPortrait, record.m_szPortrait);
    // The record's field holds 17 bytes, the NPC's 16: a longer name is cut, never run over.
    records::CopyField(m_szClickScript, record.m_szClickScript);
    m_bRoaming = record.m_bRoaming;
    m_nFightStyle = record.m_nFightStyle;
    m_nTalkMode = record.m_nTalkMode;
    SetFightSound(record.m_szFightSound);
    // The file stores 0..7; the reader has turned any other value into 4 (down).
    const int stored = record.m_nDirection >= 0 && record.m_nDirection <= 7 ? record.m_nDirection : 4;
    // SetDirection receives 1 to 8 (stored 4 becomes 5). WalkTo's frame formula subtracts that 1
    // again.
    SetDirection(stored + 1);

    // Fight style 1 aims at the player with target index 0 from the start.
    if (m_nFightStyle == 1) SetTarget(0, player);  // the roaming flag stays as recorded

    for (int i = 0; i < SNpcRecord::kTalkLines; ++i) {
        const char* line = record.m_szTalk[i];
        // strnlen keeps the read inside the record's field even when a line has no terminator.
        const std::size_t n = ::strnlen(line, SNpcRecord::kTalkWidth);
        if (std::string_view(line, n) == SNpcRecord::kEndOfTalk) break;
        // Each line is cut with gbkCutLength to fit kTalkWidth - 1 bytes. Reading stops at the
        // end-of-talk marker or after kTalkLines lines.
        m_listTalk.emplace_back(line, plat::gbkCutLength(std::string_view(line, n), SNpcRecord::kTalkWidth - 1));
    }
    m_itCurLine = m_listTalk.begin();

    if (record.m_nSkill >= 1) {
        if (m_pSkill) m_pSkill->SetSkill(record.m_nSkill, 1);
    } else {
        // With m_pSkill null, the chase, BeginSkill and ResolveSkill all take their no-skill
        // paths.
        m_pSkill.reset();  // it never fights
    }
}

CRoleNPC::~CRoleNPC() {
    plat::trace("~CRoleNPC() \n");
    m_listTalk.clear();
    plat::trace("~CRoleNPC() over\n");
}

int CRoleNPC::GetExpValue() { return m_nExpValue; }

void CRoleNPC::GetDisplayName(char* out, bool withFaction) const {
    if (!out) return;
    if (withFaction && m_szFaction[0])
        std::snprintf(out, kDisplayNameSize, "%s(%s%s)", m_szName, m_szFaction, m_szTitle);
    else
        std::snprintf(out, kDisplayNameSize, "%s", m_szName);
}

bool CRoleNPC::GetClickScript(char* out) const {
    if (!m_szClickScript[0] || !out) return false;
    // The whole field is copied, so out must hold sizeof m_szClickScript bytes.
    std::memcpy(out, m_szClickScript, sizeof m_szClickScript);
    return true;
}

bool CRoleNPC::GetDeathScript(char* out) const {
    if (!m_szDeathScript[0] || !out) return false;
    std::memcpy(out, m_szDeathScript, sizeof m_szDeathScript);
    return true;
}

int CRoleNPC::ChooseDrop() const {
    CRandom random;
    random.Seed(0);
    const int r = random.Random(100);
    // A roll below 11 gives drop 0, 11 to 29 gives drop 1, 30 to 59 gives drop 2, and 60 or more
    // gives drop 3.
    if (r < 11) return m_nDrops[0];
    if (r < 30) return m_nDrops[1];
    if (r < 60) return m_nDrops[2];
    return m_nDrops[3];
}

void CRoleNPC::SetFightStyle(int style, CRole* role) {
    m_nFightStyle = style;
    if (style == 1) {
        SetTarget(0, role);
        // Any other style is only stored and changes neither the target nor the status.
        m_bRoaming = 1;
    } else if (style == 0) {
        m_pTarget = nullptr;  // the target's number stays
        SetStatus(3);
    }
}

void CRoleNPC::SetStateDir(int direction, const char* state) {
    SetDirection(direction);
    // A state the NPC has no animation for would move it unseen: it keeps the state it has.
    if (!state || FindAnimation(state) < 0) return;
    SetStateName(state);
}

void CRoleNPC::WalkTo(int x, int y, const char* state) {
    const int animation = FindAnimation(state);
    if (animation < 0) return;  // it keeps standing
    SetDestination(x, y);
    const SPmgAnimation& a = m_vecAnimations[static_cast<std::size_t>(animation)];
    // The first frame of the direction held before FaceTowards turns the NPC is used. For example,
    // first frame 10, 8 frames per direction and direction 3 give 26.
    m_nCurFrame = a.m_nFirstFrame + (m_nDirection - 1) * a.m_nFramesPerDirection;
    FaceTowards(x, y);
    SetStateName(state);
    m_nStep = 0;
}

void CRoleNPC::UpdateOffscreen(bool free) {
    if (std::strcmp(m_szState, "walk") == 0)
        WanderStep(free, rolerules::kWalkStep);
    else if (std::strcmp(m_szState, "run") == 0)
        WanderStep(free, rolerules::kRunStep);
}

void CRoleNPC::WanderStep(bool free, int step) {
    // When the way is not free, a new random destination replaces the old one instead of stepping.
    if (!free) {
        const int r1 = plat::rand();
        const int r2 = plat::rand();
        const plat::Point p = rolerules::randomPoint(m_nX, m_nY, r1, r2);
        WalkTo(p.x, p.y, "walk");
        return;
    }
    if (rolerules::hasArrived(m_nX, m_nY, m_nDestX, m_nDestY, step)) {
        SetStateDir(m_nDirection, "stand");
        return;
    }
    const plat::Point p = rolerules::stepToward(m_nX, m_nY, m_nDestX, m_nDestY, step);
    m_nX = p.x;
    m_nY = p.y;
    // Only the step counter advances; nothing is drawn while the NPC is off screen.
    NextStep(m_szState);
}
