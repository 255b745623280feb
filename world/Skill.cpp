#include "Skill.h"

#include <climits>
#include <cmath>

#include "Graph.h"

CSkill::CSkill(CGraph* graph, TCDataBase<SSkillInfo>* dataBase) : m_pGraph(graph), m_pDataBase(dataBase) {}

int CSkill::SetSkill(int id, int level) {
    if (id < 1) {
        // A cleared skill cannot advance its effect any more; left running, it would refuse
        // every later skill.
        m_nSkill = id;
        m_nLevel = 1;
        StopEffect();
        return 0;
    }
    if (m_bEffect) return 0;
    if (!m_pDataBase || id > m_pDataBase->GetMaxID()) return 0;
    m_nSkill = id;
    m_info = m_pDataBase->Get(id);
    m_nLevel = CappedLevel(m_info, level);
    return 1;
}

int CSkill::CappedLevel(const SSkillInfo& info, int level) { return level > info.m_nMaxLevel ? info.m_nMaxLevel : level; }

int CSkill::TopKnownLevel(const SSkillInfo& info) { return info.m_nMaxLevel > 1 ? info.m_nMaxLevel : 1; }

bool CSkill::IsKnownLevel(const SSkillInfo& info, int level) { return level >= 1 && level <= TopKnownLevel(info); }

bool CSkill::IsCurrentLevel(const SSkillInfo& info, int level) {
    return level >= CappedLevel(info, 1) && level <= CappedLevel(info, TopKnownLevel(info));
}

int CSkill::GetType() const { return m_nSkill < 1 ? -1 : m_info.m_nType; }

int CSkill::GetPower() const {
    if (m_nSkill < 1) return 0;
    double power = m_info.m_nPower;
    const double factor = 100.0 + m_info.m_nGrowth;
    const long long steps = static_cast<long long>(m_nLevel) - 1;
    if (std::fabs(factor) == 100.0) {
        // Growth 0 or -200: the size never changes, only the sign may turn.
        if (factor < 0 && steps > 0 && steps % 2 == 1) power = -power;
    } else {
        // The loop stops once the result is settled: 0 stays 0, beyond the int range a growing
        // power stays beyond it (its sign still turns with a negative factor), and below 1 a
        // shrinking one truncates to 0, so a level in the millions costs a few thousand steps.
        for (long long i = 0; i < steps; ++i) {
            power = power * factor / 100.0;
            if (power == 0.0) break;
            if (std::fabs(factor) > 100.0 && std::fabs(power) > static_cast<double>(INT_MAX)) {
                const long long left = steps - i - 1;
                if (factor < 0 && left % 2 == 1) power = -power;
                break;
            }
            if (std::fabs(factor) < 100.0 && std::fabs(power) < 1.0) {
                power = 0.0;
                break;
            }
        }
    }
    if (power >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (power <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(power);
}

int CSkill::GetRange() const {
    if (m_nSkill < 1) return 0;
    return m_info.m_nRange == 0 ? 20 : m_info.m_nRange;
}

int CSkill::GetMPCost() const { return m_nSkill < 1 ? 0 : m_info.m_nMP; }

const char* CSkill::GetSoundName() const { return m_nSkill < 1 ? "" : m_info.m_szSound; }

void CSkill::StartEffect(int x, int y) {
    if (m_nSkill < 1 || m_info.m_nFrameCount < 1) return;
    m_nEffectX = x;
    m_nEffectY = y;
    m_bEffect = 1;
    m_nEffectFrame = -1;
    UpdateEffect();
}

void CSkill::StopEffect() {
    m_bEffect = 0;
    m_nEffectFrame = -1;
}

int CSkill::UpdateEffect() {
    if (m_nSkill < 1) return 0;
    ++m_nEffectFrame;
    // The database holds the count to the twenty names a record has.
    const int count = m_info.m_nFrameCount < SSkillInfo::kMaxFrames ? m_info.m_nFrameCount : SSkillInfo::kMaxFrames;
    if (m_nEffectFrame >= count) {
        m_nEffectFrame = -1;
        m_bEffect = 0;
        return 0;
    }
    const char* name = m_info.m_szFrames[m_nEffectFrame];
    int width = 0, height = 0;
    if (!m_pGraph || !m_pGraph->GetBitmapSize(PACKAGE_SKILL, name, width, height)) return 0;
    m_pGraph->BltBitmap(PACKAGE_SKILL, name, SURFACE_MIDDLE, m_nEffectX - width / 2, m_nEffectY - height / 2);
    return 1;
}
