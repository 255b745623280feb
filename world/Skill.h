// CSkill: a role's current skill: which skill of the skill database the role uses now, at
// which level, a copy of its record, and the effect animation that plays where the skill
// lands. Every role owns one (an NPC without a skill none); fighting reads power, range, cost,
// type and sound from it, and the role advances its effect once per game frame.
#pragma once

#include "DataBase.h"
#include "SkillInfo.h"

class CGraph;

class CSkill {
public:
    // Skill 1 at level 1, no effect running, the record copy empty until SetSkill takes one.
    CSkill(CGraph* graph, TCDataBase<SSkillInfo>* dataBase);
    virtual ~CSkill() = default;
    CSkill(const CSkill&) = delete;
    CSkill& operator=(const CSkill&) = delete;

    // An id below 1 clears the skill (level 1, result 0) and ends a running effect with it.
    // Otherwise refused (0, nothing changes) while the effect runs or for an id above the
    // database's highest; else the record is copied and the level capped at its maximum
    // level (CappedLevel; a level below 1 is kept: its power is the base power); result 1.
    int SetSkill(int id, int level);

    // The levels a role holds a skill at: one rule for the skill, the books that raise it and
    // the save reader, so that every level the game reaches loads back. The skill holds the
    // level it is set to capped at the record's maximum level (CappedLevel). A known skill is
    // learned at 1 and raised by books while it is below that maximum: it lies from 1 to
    // TopKnownLevel, which is 1 for a maximum below 1 (IsKnownLevel). The current skill is set
    // to a known level: it lies from CappedLevel(1) to CappedLevel(TopKnownLevel), so a
    // maximum below 1 leaves it at that maximum (IsCurrentLevel).
    static int CappedLevel(const SSkillInfo& info, int level);
    static int TopKnownLevel(const SSkillInfo& info);
    static bool IsKnownLevel(const SSkillInfo& info, int level);
    static bool IsCurrentLevel(const SSkillInfo& info, int level);

    // The record's type (0 heals the user); -1 without a skill.
    int GetType() const;
    // base x ((100 + growth) / 100) ^ (level - 1), step by step in double, truncated and held
    // to the int range; 0 without a skill.
    int GetPower() const;
    // The record's range in pixels, 20 for a range of 0; 0 without a skill.
    int GetRange() const;
    // The record's MP cost; 0 without a skill.
    int GetMPCost() const;
    // The record's sound file (folder "sound\"); empty without a skill.
    const char* GetSoundName() const;

    // With a skill whose record lists effect frames: the effect's centre becomes (x, y) and its
    // first frame is drawn now. Otherwise nothing.
    void StartEffect(int x, int y);
    // Draws the next effect frame keyed onto the middle layer, centred on the effect point: 1
    // when a frame was drawn; 0 for a missing picture (the next call moves on) and in the call
    // after the last frame, which ends the effect.
    int UpdateEffect();
    int IsEffectActive() const { return m_bEffect; }
    // Ends a running effect at once, drawing nothing more of it (a loaded game replaces the
    // skill whose blow it showed).
    void StopEffect();

    int GetID() const { return m_nSkill; }
    int GetLevel() const { return m_nLevel; }
    const SSkillInfo& GetInfo() const { return m_info; }

private:
    int m_bEffect = 0;        // 1 while the effect animation runs
    int m_nEffectX = 0;       // the effect's centre on the map layers
    int m_nEffectY = 0;
    int m_nEffectFrame = -1;  // frame drawn last; -1 while no effect runs
    int m_nSkill = 1;         // below 1: no skill to use
    int m_nLevel = 1;
    SSkillInfo m_info{};      // copy of the skill's record, taken by SetSkill
    CGraph* m_pGraph;
    TCDataBase<SSkillInfo>* m_pDataBase;
};
