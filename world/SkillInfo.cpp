#include "SkillInfo.h"

#include "Log.h"

const char* const SSkillInfo::kKind = "skill";

bool SSkillInfo::Check(SSkillInfo& r, int id, CLog& log) {
    // The effect walks the frame names by this count; there are twenty of them.
    if (r.m_nFrameCount < 0 || r.m_nFrameCount > kMaxFrames) {
        int held = r.m_nFrameCount < 0 ? 0 : kMaxFrames;
        log.Write("skill record %d: frame count %d held to %d", id, r.m_nFrameCount, held);
        r.m_nFrameCount = held;
    }
    return true;
}
