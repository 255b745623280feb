// The rules that change a role's numbers: the attribute snapshot, levelling up, the signed
// changes of scripts and keys, equipment bonuses, using an item from the bag, and learning,
// forgetting and choosing skills. Every sum saturates at the ends of the int range.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Graph.h"
#include "ItemPack.h"
#include "Log.h"
#include "Mission.h"
#include "Role.h"
#include "RoleRules.h"
#include "Skill.h"
#include "Sound.h"
#include "Tip.h"
#include "plat/system.h"

using rolerules::addSat;

namespace {

// The first skill id from 1 up whose record has exactly that name; 0 for none.
int FindSkillByName(const TCDataBase<SSkillInfo>* db, const char* name) {
    // A null database or name returns 0 before any lookup. When two records share a name, the
    // lower id wins because the scan runs upward.
    if (!db || !name) return 0;
    for (int id = 1; id <= db->GetMaxID(); ++id)
        if (std::strcmp(db->Get(id).m_szName, name) == 0) return id;
    return 0;
}

// Every Get on the skill database below is guarded by this check. Id 0, negative ids, ids above
// GetMaxID and a null database all fail.
bool IsKnownSkillId(const TCDataBase<SSkillInfo>* db, int id) { return db && id >= 1 && id <= db->GetMaxID(); }

// The amount a change adds: the value for '+', its negation for '-'; false for any other sign.
bool Signed(char sign, int value, long long& amount) {
    // The value is widened before it is negated, so a value of INT_MIN gives +2147483648 instead
    // of overflowing. For example, ('-', 5) gives -5. On a false return, each caller leaves its
    // attribute untouched.
    if (sign == '+')
        amount = value;
    else if (sign == '-')
        amount = -static_cast<long long>(value);
    else
        return false;
    return true;
}

}  // namespace

// ---- the snapshot --------------------------------------------------------------------------

void CRole::GetAttributes(SRoleAttr& out) const {
    // The bag and equipment go out as plain pointers to the packs the role keeps holding, so the
    // snapshot does not own them.
    out.m_nX = m_nX;
    out.m_nY = m_nY;
    out.m_nDirection = m_nDirection;
    out.m_nMoney = m_nMoney;
    out.m_nLevel = m_nLevel;
    out.m_nHPLimit = m_nHPLimit;
    out.m_nHP = m_nHP;
    out.m_nMPLimit = m_nMPLimit;
    out.m_nMP = m_nMP;
    out.m_nNextExp = m_nNextExp;
    out.m_nExp = m_nExp;
    out.m_nAttack = m_nAttack;
    out.m_nDefence = m_nDefence;
    out.m_nMoral = m_nMoral;
    out.m_nHitRate = m_nHitRate;
    out.m_pItemPack = m_pItemPack.get();
    out.m_pEquipment = m_pEquipment.get();
    // A role without a skill object reports skill 1 at level 1, so restoring this snapshot later
    // gives it skill 1.
    out.m_nSkill = m_pSkill ? m_pSkill->GetID() : 1;
    out.m_nSkillLevel = m_pSkill ? m_pSkill->GetLevel() : 1;
    out.m_vecSkills = m_vecSkills;
}

void CRole::SetAttributes(const SRoleAttr& attr, CUserItemPack* bag, CWeaponItemPack* equipment) {
    m_nX = attr.m_nX;
    m_nY = attr.m_nY;
    SetDirection(attr.m_nDirection);
    m_nMoney = attr.m_nMoney;
    m_nLevel = attr.m_nLevel;
    m_nHPLimit = attr.m_nHPLimit;
    m_nHP = attr.m_nHP;
    m_nMPLimit = attr.m_nMPLimit;
    m_nMP = attr.m_nMP;
    m_nNextExp = attr.m_nNextExp;
    m_nExp = attr.m_nExp;
    m_nAttack = attr.m_nAttack;
    m_nDefence = attr.m_nDefence;
    m_nMoral = attr.m_nMoral;
    m_nHitRate = attr.m_nHitRate;
    // A role whose skill was reset, such as an NPC built without one, gets a new skill object
    // here. StopEffect and SetSkill therefore always have an object.
    if (!m_pSkill) m_pSkill = std::make_unique<CSkill>(s_pGraph, s_skillDataBase);
    // The effect of a blow struck before the snapshot was taken over would refuse the new
    // skill and go on drawing the old one.
    m_pSkill->StopEffect();
    m_pSkill->SetSkill(attr.m_nSkill, attr.m_nSkillLevel);
    // Only skills of the database can be chosen, drawn in the panel or taught again.
    m_vecSkills.clear();
    for (const SKnownSkill& k : attr.m_vecSkills) {
        if (IsKnownSkillId(s_skillDataBase, k.m_nSkill))
            m_vecSkills.push_back(k);
        else
            m_pLog->Write("role %s: known skill %d is not in the skill database and is dropped", m_szName, k.m_nSkill);
    }
    // The pack already held stays (resetting to itself would free it).
    if (bag && bag != m_pItemPack.get()) m_pItemPack.reset(bag);
    if (equipment && equipment != m_pEquipment.get()) m_pEquipment.reset(equipment);
    // The restored role chases nothing. WalkStep and ResolveSkill have no target until SetTarget
    // is called again.
    m_pTarget = nullptr;
    m_nTargetIndex = -1;
}

// ---- levels and changes --------------------------------------------------------------------

void CRole::LevelUp() {
    // Each call raises the level by exactly one, even if the experience would cover several
    // levels. It adds 20 to the HP limit, 18 to the MP limit, 5 to attack and 2 to defence, then
    // refills HP and MP. For example, an HP limit of 100 becomes 120, with HP at 120.
    m_nLevel = addSat(m_nLevel, 1);
    m_nHPLimit = addSat(m_nHPLimit, 20);
    m_nMPLimit = addSat(m_nMPLimit, 18);
    m_nHP = m_nHPLimit;
    m_nMP = m_nMPLimit;
    m_nAttack = addSat(m_nAttack, 5);
    m_nDefence = addSat(m_nDefence, 2);
    m_nExp = 0;  // experience past the threshold is lost
    // The new threshold is taken from the level already raised above.
    m_nNextExp = rolerules::nextLevelExp(m_nLevel);
    ShowTip("Level Up!");
    PlayFile(m_pLevelUpSound.get(), "level_up.wav");
}

// A gain is capped at the MP limit and a loss stops at 0. For example, with MP 10 and limit 50,
// ('-', 15) gives 0 and ('+', 60) gives 50.
void CRole::ChangeMP(char sign, int value) {
    long long v;
    if (!Signed(sign, value, v)) return;
    m_nMP = sign == '+' ? std::min(addSat(m_nMP, v), m_nMPLimit) : std::max(addSat(m_nMP, v), 0);
}

// A raise has no cap beyond saturation, and a cut never goes below 100. HP itself is left as it
// is.
void CRole::ChangeHPLimit(char sign, int value) {
    long long v;
    if (!Signed(sign, value, v)) return;
    m_nHPLimit = sign == '+' ? addSat(m_nHPLimit, v) : std::max(addSat(m_nHPLimit, v), 100);
}

// A cut to the MP limit stops at 50, and the current MP is left as it is.
void CRole::ChangeMPLimit(char sign, int value) {
    long long v;
    if (!Signed(sign, value, v)) return;
    m_nMPLimit = sign == '+' ? addSat(m_nMPLimit, v) : std::max(addSat(m_nMPLimit, v), 50);
}

// A loss stops at 0 and never lowers the level. A gain that reaches the threshold calls LevelUp
// once, which sets experience back to 0.
void CRole::ChangeExp(char sign, int value) {
    long long v;
    if (!Signed(sign, value, v)) return;
    if (sign == '-') {
        m_nExp = std::max(addSat(m_nExp, v), 0);
        return;
    }
    m_nExp = addSat(m_nExp, v);
    if (m_nExp >= m_nNextExp) LevelUp();
}

// Attack, defence and money have the same shape: raises are unbounded, and cuts stop at 0.
void CRole::ChangeAttack(char sign, int value) {
    long long v;
    if (!Signed(sign, value, v)) return;
    m_nAttack = sign == '+' ? addSat(m_nAttack, v) : std::max(addSat(m_nAttack, v), 0);
}

void CRole::ChangeDefence(char sign, int value) {
    long long v;
    if (!Signed(sign, value, v)) return;
    m_nDefence = sign == '+' ? addSat(m_nDefence, v) : std::max(addSat(m_nDefence, v), 0);
}

// Hit rate stays within the range for its sign. A raise is capped at 100 (95 + 10 gives 100), and
// a cut stops at 10.
void CRole::ChangeHitRate(char sign, int value) {
    long long v;
    if (!Signed(sign, value, v)) return;
    m_nHitRate = sign == '+' ? std::min(addSat(m_nHitRate, v), 100) : std::max(addSat(m_nHitRate, v), 10);
}

void CRole::ChangeMoney(char sign, int value) {
    long long v;
    if (!Signed(sign, value, v)) return;
    m_nMoney = sign == '+' ? addSat(m_nMoney, v) : std::max(addSat(m_nMoney, v), 0);
}

// Unlike the other changers, this one takes the value before the sign. Moral has no floor, so it
// can go negative.
void CRole::ChangeMoral(int value, char sign) {
    long long v;
    if (Signed(sign, value, v)) m_nMoral = addSat(m_nMoral, v);
}

// ---- equipment and items -------------------------------------------------------------------

void CRole::AddBonuses(const SItemInfo& item) {
    // HP and MP are capped at the limits before this item's own limit bonuses.
    m_nHP = std::min(addSat(m_nHP, item.m_nHP), m_nHPLimit);
    m_nMP = std::min(addSat(m_nMP, item.m_nMP), m_nMPLimit);
    m_nExp = addSat(m_nExp, item.m_nExp);
    // The level-up check runs before this item's attack, defence and limit bonuses are added. A
    // level-up here therefore refills HP and MP to limits that do not yet include the item's MaxHP
    // and MaxMP.
    if (m_nExp >= m_nNextExp) LevelUp();
    m_nAttack = addSat(m_nAttack, item.m_nAttack);
    m_nDefence = addSat(m_nDefence, item.m_nDefence);
    m_nMoral = addSat(m_nMoral, item.m_nMoral);
    // Only the top of the hit rate is clamped here. A negative item value can push it below 10.
    m_nHitRate = std::min(addSat(m_nHitRate, item.m_nHitRate), 100);
    m_nHPLimit = addSat(m_nHPLimit, item.m_nMaxHP);
    m_nMPLimit = addSat(m_nMPLimit, item.m_nMaxMP);
}

// Returns 0 and changes nothing for id 0, a missing database, or any type outside IT_WEAPON
// through IT_ORNAMENT.
int CRole::AddEquipBonus(int id) {
    if (id == 0 || !s_dataBase) return 0;
    const SItemInfo item = s_dataBase->Get(id);
    if (item.m_nType < IT_WEAPON || item.m_nType > IT_ORNAMENT) return 0;
    AddBonuses(item);
    return 1;
}

// Subtracts the fields that AddBonuses added, each with its own floor. HP, MP, attack and hit rate
// stay at least 1; experience and defence stay at least 0; the limits stay at 100 and 50. For
// example, an HP limit of 110 with MaxHP 30 drops to 80 and is raised to 100. The slot itself is
// not cleared, and the removed id is returned.
int CRole::RemoveEquipBonus(int slot) {
    const int id = m_pEquipment ? m_pEquipment->GetItem(slot) : 0;
    if (id < 1) return 0;
    const SItemInfo item = s_dataBase ? s_dataBase->Get(id) : SItemInfo{};
    auto less = [](int a, int b) { return addSat(a, -static_cast<long long>(b)); };
    m_nHP = less(m_nHP, item.m_nHP);
    if (m_nHP < 1) m_nHP = 1;
    m_nMP = less(m_nMP, item.m_nMP);
    if (m_nMP < 1) m_nMP = 1;
    m_nExp = less(m_nExp, item.m_nExp);
    if (m_nExp < 1) m_nExp = 0;
    m_nAttack = less(m_nAttack, item.m_nAttack);
    if (m_nAttack < 1) m_nAttack = 1;
    m_nDefence = less(m_nDefence, item.m_nDefence);
    if (m_nDefence < 1) m_nDefence = 0;
    // A negative moral comes back to 0 whenever a piece comes off.
    m_nMoral = less(m_nMoral, item.m_nMoral);
    if (m_nMoral < 1) m_nMoral = 0;
    m_nHitRate = less(m_nHitRate, item.m_nHitRate);
    if (m_nHitRate < 1) m_nHitRate = 1;
    m_nHPLimit = less(m_nHPLimit, item.m_nMaxHP);
    if (m_nHPLimit < 100) m_nHPLimit = 100;
    // HP is capped only after the lowered limit has been floored, so it never exceeds the limit
    // that survives.
    m_nHP = std::min(m_nHP, m_nHPLimit);
    m_nMPLimit = less(m_nMPLimit, item.m_nMaxMP);
    if (m_nMPLimit < 50) m_nMPLimit = 50;
    m_nMP = std::min(m_nMP, m_nMPLimit);
    return id;
}

// Returns -1 when the item could not be used, and otherwise the item type, including types that
// had no effect.
int CRole::UseItem(int slot) {
    if (!m_pItemPack || !m_pEquipment || !s_dataBase) return -1;
    const int id = m_pItemPack->GetItem(slot);
    // Id 0 means an empty slot. A negative id is logged as a slot outside the bag.
    if (id == 0) return -1;
    if (id < 0) {
        m_pLog->Write("role %s: bag slot %d is outside the bag", m_szName, slot);
        return -1;
    }
    if (id > s_dataBase->GetMaxID()) {
        m_pLog->Write("role %s: item %d in bag slot %d is not in the item database", m_szName, id, slot);
        return -1;
    }
    const SItemInfo item = s_dataBase->Get(id);
    if (item.m_nLevel > m_nLevel) {
        ShowTip("My level need to be up to use this item.");
        plat::messageBeep();
        return -1;
    }

    bool lost = false;  // the item has left the player for good
    const int type = item.m_nType;
    // Consumables through ornaments share one path: their bonuses are added and they leave the
    // bag. Only consumables end there; the other types are then moved into an equipment slot.
    if (type >= IT_CONSUMABLE && type <= IT_ORNAMENT) {
        AddBonuses(item);
        m_pItemPack->RemoveAt(slot);
        lost = type == IT_CONSUMABLE;
        if (type != IT_CONSUMABLE) {
            // The piece it replaces goes into the bag slot just freed. A second ornament takes
            // the free slot 3; a third replaces the one in slot 3.
            int to = type == IT_WEAPON ? 0 : type == IT_ARMOUR ? 1 : m_pEquipment->GetItem(2) == 0 ? 2 : 3;
            // Only a first ornament going into the empty slot 2 displaces nothing. Every other
            // placement reads the piece already in the target slot.
            const bool replaces = !(type == IT_ORNAMENT && to == 2);
            const int old = replaces ? m_pEquipment->GetItem(to) : 0;
            if (old > 0) {
                // The new item's bonuses were added before the old piece's are removed here, so
                // RemoveEquipBonus applies its floors to the combined totals.
                RemoveEquipBonus(to);
                // The qualified call invokes CItemPack's SetItem directly rather than any override
                // in the bag's class.
                m_pItemPack->CItemPack::SetItem(old, slot);
            }
            m_pEquipment->SetItem(id, to);
        }
    } else if (type == IT_SKILL_BOOK) {
        // A book teaches the skill whose name equals the book's. If no skill has that name, the
        // book stays in the bag and is not counted as lost.
        const int skill = FindSkillByName(s_skillDataBase, item.m_szName);
        if (skill > 0) {
            const SSkillInfo info = s_skillDataBase->Get(skill);
            char tip[128];
            auto known = std::find_if(m_vecSkills.begin(), m_vecSkills.end(),
                                      [&](const SKnownSkill& k) { return k.m_nSkill == skill; });
            if (known == m_vecSkills.end()) {
                m_vecSkills.push_back(SKnownSkill{skill, 1});
                std::snprintf(tip, sizeof tip, "I have learned %s", info.m_szName);
                ShowTip(tip);
            } else if (known->m_nLevel < CSkill::TopKnownLevel(info)) {
                ++known->m_nLevel;
                if (m_pSkill && m_pSkill->GetID() == skill) m_pSkill->SetSkill(skill, known->m_nLevel);
                std::snprintf(tip, sizeof tip, "%s level up", info.m_szName);
                ShowTip(tip);
            }
            m_pItemPack->RemoveAt(slot);
            lost = true;
        }
    }

    static const char* const kSounds[] = {"potiondrink.wav", "weapon.wav", "armor.wav", "baldric.wav",
                                          "book.wav",        "bag.wav",    "bag.wav",   "bag.wav"};
    // The type itself indexes the sound table. Any type in this range plays its sound even when
    // nothing was used, such as a book whose name matches no skill.
    if (type >= IT_CONSUMABLE && type <= IT_BAG_25) PlayFile(m_pItemSound.get(), kSounds[type]);
    // Only consumables and used books are reported. Equipment has moved into a slot rather than
    // leaving the player.
    if (lost && s_pMissionSystem) s_pMissionSystem->OnItemLost(item.m_szName);
    return type;
}

// ---- skills --------------------------------------------------------------------------------

int CRole::LearnSkill(const char* name) {
    // Returns 0 for an unknown name or a skill already known. A new skill starts at level 1, and
    // the current skill is left unchanged.
    const int id = FindSkillByName(s_skillDataBase, name);
    if (id == 0) return 0;
    for (const SKnownSkill& k : m_vecSkills)
        if (k.m_nSkill == id) return 0;
    m_vecSkills.push_back(SKnownSkill{id, 1});
    return 1;
}

// Known entries whose ids fall outside the database are skipped, since their names cannot be read.
// A role without a skill object cannot forget anything.
int CRole::RemoveSkill(const char* name) {
    if (!m_pSkill || !name || !s_skillDataBase) return 0;
    auto it = std::find_if(m_vecSkills.begin(), m_vecSkills.end(), [&](const SKnownSkill& k) {
        return IsKnownSkillId(s_skillDataBase, k.m_nSkill) &&
               std::strcmp(s_skillDataBase->Get(k.m_nSkill).m_szName, name) == 0;
    });
    if (it == m_vecSkills.end()) return 0;
    const int id = it->m_nSkill;
    m_vecSkills.erase(it);
    // The first skill left takes the place of a forgotten current skill; with none left the
    // current one stays.
    if (id == m_pSkill->GetID() && !m_vecSkills.empty())
        m_pSkill->SetSkill(m_vecSkills.front().m_nSkill, m_vecSkills.front().m_nLevel);
    return 1;
}

int CRole::SelectSkillByKey(int key, int& id) {
    for (const SKnownSkill& k : m_vecSkills) {
        if (!IsKnownSkillId(s_skillDataBase, k.m_nSkill)) continue;
        // The key is compared as an unsigned char, so a key byte with the high bit set matches
        // ints 128 to 255. The first matching skill in list order wins.
        if (static_cast<unsigned char>(s_skillDataBase->Get(k.m_nSkill).m_cKey) != key) continue;
        // If SetCurrentSkill refuses the skill, 0 is returned and id is left as the caller passed
        // it.
        if (!SetCurrentSkill(k.m_nSkill, k.m_nLevel)) return 0;
        id = k.m_nSkill;
        return 1;
    }
    id = 0;
    return 0;
}

// Returns 0 without a skill object, and otherwise whatever SetSkill returns.
int CRole::SetCurrentSkill(int id, int level) { return m_pSkill ? m_pSkill->SetSkill(id, level) : 0; }
