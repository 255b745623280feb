// What a role does frame by frame: the states "stand", "walk", "run", "fight", "die" and
// "dieout", turning, walking and running with chases, detours and random walks, starting and
// resolving a skill, taking damage and dying. The numbers come from RoleRules.h.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Graph.h"
#include "Log.h"
#include "Mission.h"
#include "Random.h"
#include "Role.h"
#include "RoleRules.h"
#include "Skill.h"
#include "Sound.h"
#include "Tip.h"
#include "plat/system.h"

using rolerules::addSat;

int CRole::s_nWalkCount = 0;

namespace {

bool Is(const char* state, const char* name) { return std::strcmp(state, name) == 0; }

// A role that is dying or has died: nothing chases it, nothing moves it.
bool IsDead(const CRole& role) { return Is(role.GetState(), "die") || Is(role.GetState(), "dieout"); }

}  // namespace

// ---- helpers -------------------------------------------------------------------------------

int CRole::StepsOf(const char* animation) const {
    const int a = FindAnimation(animation);
    return a < 0 ? 0 : m_vecAnimations[static_cast<std::size_t>(a)].m_nFramesPerDirection;
}

void CRole::NextStep(const char* animation) {
    const int steps = StepsOf(animation);
    m_nStep = m_nStep < 0 || m_nStep >= steps - 1 ? 0 : m_nStep + 1;
}

void CRole::SetStateName(const char* name) {
    std::memset(m_szState, 0, sizeof m_szState);
    std::strncpy(m_szState, name, sizeof m_szState - 1);
}

void CRole::ShowTip(const char* text) {
    if (s_pGraph && s_pGraph->m_pTip) s_pGraph->m_pTip->AddText(text);
}

void CRole::PlayFile(CSound* sound, const char* file) {
    if (!sound || !file || !file[0]) return;
    if (sound->Load(("sound\\" + std::string(file)).c_str())) sound->Play(0);
}

void CRole::WalkToRandomPoint() {
    const int r1 = plat::rand();
    const int r2 = plat::rand();
    const plat::Point p = rolerules::randomPoint(m_nX, m_nY, r1, r2);
    MoveTo(p.x, p.y, "walk");
}

// ---- the frame step ------------------------------------------------------------------------

void CRole::Update(int flags) {
    // A dead role with a "die" animation plays its last die frame again, which paints the
    // corpse once more onto the ground layer; one without stays in "dieout".
    if (m_nHP < 1 && FindAnimation("die") >= 0) SetStateName("die");
    if (m_szState[0] == '\0') {
        Stand();
        StandStep();
    }
    if (Is(m_szState, "stand"))
        StandStep();
    else if (Is(m_szState, "walk"))
        WalkStep(flags, rolerules::kWalkStep);
    else if (Is(m_szState, "run"))
        WalkStep(flags, rolerules::kRunStep);
    else if (Is(m_szState, "fight"))
        FightStep();
    else if (Is(m_szState, "die"))
        DieStep();
    // The effect started by a blow in this frame shows its second frame at once.
    if (m_pSkill && m_pSkill->IsEffectActive()) m_pSkill->UpdateEffect();
}

int CRole::Stand() {
    SetStateName("stand");
    m_nStep = 0;
    if (m_nIndex == 0) {
        m_pTarget = nullptr;
        m_nTargetIndex = -1;
    }
    return 0;
}

void CRole::StandStep() {
    NextStep("stand");
    DrawFrame(m_nStep);
}

int CRole::MoveTo(int x, int y, const char* state) {
    // A fight ends only through its own resolution, and the dying are past moving.
    if (!state || Is(m_szState, "fight") || IsDead(*this)) return 0;
    m_nDestX = x;
    m_nDestY = y;
    FaceTowards(x, y);
    const char* next = m_nIndex == 0 && m_nMP == 0 && Is(state, "run") ? "walk" : state;
    // The player keeps its animation going on an order in the same state; an NPC's restarts.
    if (m_nIndex != 0 || !Is(next, m_szState)) {
        SetAnimation(m_nDirection, next, 0);
        m_nStep = 0;
    }
    return 1;
}

void CRole::WalkStep(int flags, int step) {
    // 1. Chase a live target: strike once it is in range, else re-aim at it (or wait).
    if (m_pSkill && m_pTarget && !IsDead(*m_pTarget)) {
        char line[128];
        std::snprintf(line, sizeof line, "x=%d,y=%d,fightRole->x=%d,fightRole->y=%d\n", m_nX, m_nY, m_pTarget->m_nX,
                      m_pTarget->m_nY);
        plat::trace(line);
        const long long dx = static_cast<long long>(m_pTarget->m_nX) - m_nX;
        const long long dy = static_cast<long long>(m_pTarget->m_nY) - m_nY;
        const double distance = std::sqrt(static_cast<double>(dx * dx + dy * dy));
        const int range = m_pSkill->GetRange();
        if (range != 0 && distance < range) {
            FaceTowards(m_pTarget->m_nX, m_pTarget->m_nY);
            BeginSkill();
            return;
        }
        if (m_nWaitCount == 0) {
            m_nDestX = m_pTarget->m_nX;
            m_nDestY = m_pTarget->m_nY;
            FaceTowards(m_nDestX, m_nDestY);
        } else {
            --m_nWaitCount;
        }
    }
    // 2. A healing skill is cast instead of walking.
    if (m_pSkill && m_pSkill->GetType() == 0) {
        BeginSkill();
        return;
    }
    // 3. The player out of MP walks.
    if (m_nIndex == 0 && m_nMP == 0 && Is(m_szState, "run")) {
        MoveTo(m_nDestX, m_nDestY, "walk");
        return;
    }
    if ((flags & 0xFFFF) != 0) {
        // 4. The next point is free.
        if (rolerules::hasArrived(m_nX, m_nY, m_nDestX, m_nDestY, step)) {
            if (m_nIndex == 0) {
                plat::trace("get there,stand!\n");
                SetAnimation(m_nDirection, "stand", 0);
            } else {
                WalkToRandomPoint();
            }
            return;
        }
        s_nWalkCount = addSat(s_nWalkCount, 1);
        if (m_nIndex == 0 && rolerules::paysRunCost(s_nWalkCount) && Is(m_szState, "run")) {
            ChangeMP('-', 1);
            s_nWalkCount = rolerules::kRunCostSteps;
        }
        const plat::Point p = rolerules::stepToward(m_nX, m_nY, m_nDestX, m_nDestY, step);
        m_nX = p.x;
        m_nY = p.y;
        NextStep(m_szState);
        DrawFrame(m_nStep);
        return;
    }
    // 5. The next point is blocked.
    const int found = static_cast<int>((static_cast<unsigned>(flags) >> 16) & 0xFFFFu);
    if (m_nTargetIndex >= 0 && m_nTargetIndex == found) {
        BeginSkill();  // bumped into the target
        return;
    }
    if (m_nIndex == 0) {
        plat::trace("get block,stand!\n");
        SetAnimation(m_nDirection, "stand", 0);
        return;
    }
    if (!m_pTarget || IsDead(*m_pTarget)) {
        WalkToRandomPoint();
        return;
    }
    // A chasing NPC goes round the obstacle and re-aims only after four more chase steps.
    plat::Point way;
    if (rolerules::detour(m_nDirection, m_nX, m_nY, way)) MoveTo(way.x, way.y, "walk");
    m_nWaitCount = 4;
}

// ---- fighting ------------------------------------------------------------------------------

void CRole::BeginSkill() {
    if (!m_pSkill || m_pSkill->GetID() < 1) return;
    if (m_nMP < m_pSkill->GetMPCost()) {
        if (m_nIndex == 0) ShowTip("My MP is not enough, I cann't use current skill now.");
        SetTarget(-1, nullptr);
        Stand();
        StandStep();
        return;
    }
    if (Is(m_szState, "fight")) return;
    if (FindAnimation("fight") < 0) {
        // Without fight frames there is no blow to play out.
        SetTarget(-1, nullptr);
        Stand();
        StandStep();
        return;
    }
    PlayFile(m_pFightSound.get(), m_szFightSound);
    SetAnimation(m_nDirection, "fight", 0);
    m_nStep = 1;
}

void CRole::FightStep() {
    DrawFrame(m_nStep);
    m_nStep = addSat(m_nStep, 1);
    if (m_nStep < StepsOf("fight")) return;
    ResolveSkill();
}

void CRole::ResolveSkill() {
    // One roll per clock second: every role that resolves within it rolls the same.
    CRandom random;
    random.Seed(0);
    if (!m_pSkill) {
        m_pLog->Write("the fighting npc has no skill.");
        SetStateName("stand");
        m_pTarget = nullptr;
        m_nTargetIndex = -1;
        return;
    }
    const int roll = rolerules::hitRoll(random.Random(100), m_nIndex);
    const bool heal = m_pSkill->GetType() == 0;
    const int cost = m_pSkill->GetMPCost();
    CRole* const target = m_pTarget;
    // A blow without a target hits nothing: no damage, nothing paid after a hit.
    const bool intoTheAir = !heal && !target;

    if (rolerules::isMiss(m_nHitRate, roll)) {
        if (m_nIndex == 0) ChangeMP('-', cost / 2);
    } else {
        PlayFile(m_pSkillSound.get(), m_pSkill->GetSoundName());
        const int power = rolerules::hitPower(m_pSkill->GetPower(), roll, m_nHitRate);
        if (heal) {
            plat::trace("heal\n");
            SetNowHealth('+', power);
            m_pSkill->StartEffect(m_nX, m_nY);
        } else if (!intoTheAir) {
            plat::trace("attack\n");
            const bool wasAlive = target->m_nHP > 0;
            target->SetNowHealth('-', addSat(m_nAttack, power));
            m_pSkill->StartEffect(target->m_nX, target->m_nY);
            // Experience only for the blow that killed.
            if (m_nIndex == 0 && wasAlive && target->m_nHP <= 0) {
                m_nExp = addSat(m_nExp, target->GetExpValue());
                if (m_nExp >= m_nNextExp) LevelUp();
            }
        }
        if (m_nIndex == 0 && !intoTheAir) ChangeMP('-', cost);
    }

    if (heal) {
        SetStateName("stand");
        return;
    }
    // The NPC aimed at answers, unless the blow killed it: a fighter turns on the attacker, a
    // walker flees.
    if (target && target->m_nIndex != 0 && target->m_nHP > 0) {
        if (target->FindAnimation("fight") >= 0) {
            if (target->m_pTarget != this) {
                target->SetTarget(m_nIndex, this);
                target->MoveTo(m_nX, m_nY, "walk");
            }
        } else if (target->FindAnimation("walk") >= 0) {
            target->WalkToRandomPoint();
        }
    }
    if (m_nIndex == 0) {
        SetStateName("stand");
        m_pTarget = nullptr;
        m_nTargetIndex = -1;
    } else {
        SetStateName("walk");
    }
}

void CRole::SetNowHealth(char sign, int amount) {
    if (amount < 0) amount = 0;
    if (sign == '+') {
        m_nHP = std::min(addSat(m_nHP, amount), m_nHPLimit);
        return;
    }
    // The dead take no more blows, so a death is reported once.
    if (sign != '-' || m_nHP <= 0) return;
    m_nHP = addSat(m_nHP, -static_cast<long long>(rolerules::damage(amount, m_nDefence)));
    if (m_nHP > 0) return;
    if (s_pMissionSystem) s_pMissionSystem->OnCount(m_szName, 1);
    m_nHP = 0;
    if (FindAnimation("die") >= 0) {
        SetAnimation(m_nDirection, "die", 0);
        m_nStep = 1;
    } else {
        SetStateName("dieout");
    }
}

void CRole::DieStep() {
    const int steps = StepsOf("die");
    if (steps < 1) {
        SetStateName("dieout");
        return;
    }
    DrawFrame(m_nStep);
    m_nStep = addSat(m_nStep, 1);
    if (m_nStep < steps) return;
    FinishDying();
}

void CRole::FinishDying() {
    // The last frame stays in the map picture as the corpse.
    const int steps = StepsOf("die");
    m_bHighlight = 0;
    if (steps > 0) {
        m_nStep = steps - 1;
        const int frame = FrameIndex(FindAnimation("die"), m_nDirection, m_nStep);
        if (frame >= 0) {
            const SPmgFrame& f = m_vecFrames[static_cast<std::size_t>(frame)];
            BlitFrame(SURFACE_GROUND, f.m_szBitmap, m_nX - f.m_nWidth / 2, m_nY - f.m_nHeight / 2, f.m_nWidth,
                      f.m_nHeight);
        }
    }
    SetStateName("dieout");
}

// ---- geometry and accessors ----------------------------------------------------------------

void CRole::FaceTowards(double x, double y) { m_nDirection = rolerules::faceDirection(m_nX, m_nY, x, y, m_nDirection); }

plat::Point CRole::GetViewOrigin() const { return rolerules::viewOrigin(m_nX, m_nY); }

plat::Point CRole::GetNextStepPoint(const char* state) const {
    if (!state || (!Is(state, "walk") && !Is(state, "run"))) return {-1, -1};
    return rolerules::nextStepPoint(m_nX, m_nY, m_nDestX, m_nDestY);
}

int CRole::SetTarget(int index, CRole* role) {
    m_nTargetIndex = index;
    m_pTarget = role;
    m_nStatus = 11;
    return index;
}

void CRole::ForgetTarget(const CRole* role) {
    if (role && m_pTarget == role) SetTarget(-1, nullptr);
}

float CRole::GetHPRatio() const {
    if (m_nHPLimit <= 0) return 0.0f;
    return static_cast<float>(m_nHP) / static_cast<float>(m_nHPLimit);
}

void CRole::SetDestination(int x, int y) {
    m_nDestX = x;
    m_nDestY = y;
}

void CRole::SetPosition(int x, int y, int direction) {
    m_nX = x;
    m_nY = y;
    SetDirection(direction);
}
