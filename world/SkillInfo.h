// SSkillInfo: one record of the skill database "data\skill.skl" (516 bytes in the file), and
// its layout. Roles know skills by id; CSkill, fighting, skill books, the player panel and
// the skill tips read the record through TCDataBase<SSkillInfo>::Get.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "RecordLayout.h"

class CLog;

struct SSkillInfo {
    static constexpr int kMaxFrames = 20;
    static constexpr std::size_t kNameWidth = 15;  // sound, icon and effect frame names

    char m_szName[51];          // the key of LearnSkill, RemoveSkill and skill books
    char m_szDescription[101];
    std::int32_t m_nType;       // 0 heals the user itself, any other value attacks the target
    std::int32_t m_nRange;      // in pixels; 0 means 20
    std::int32_t m_nPower;      // base power
    std::int32_t m_nMaxLevel;
    std::int32_t m_nGrowth;     // percent per level
    char m_szSound[kNameWidth];  // played from "sound\" when the skill hits
    char m_szIcon[kNameWidth];   // entry in the skill graphics package ("skill\%s")
    char m_szFrames[kMaxFrames][kNameWidth];  // effect frames in the skill graphics package
    std::int32_t m_nFrameCount;  // effect frames in use, 0 to 20; 0 means no effect
    std::int32_t m_nMP;          // MP cost of one use
    char m_cKey;                 // the character of the key that selects the skill

    static constexpr std::size_t kFileSize = 516;
    static constexpr std::uint32_t kMagic = 0x736B6C32;  // the bytes "2lks"
    static const char* const kKind;                       // "skill", for log lines

    // Checks a record just read from the file: the frame count is held to 0..20. Every skill
    // record is kept (true).
    static bool Check(SSkillInfo& r, int id, CLog& log);
};

namespace records {

inline constexpr const char* kFrameKeys[SSkillInfo::kMaxFrames] = {
    "frame1",  "frame2",  "frame3",  "frame4",  "frame5",  "frame6",  "frame7",
    "frame8",  "frame9",  "frame10", "frame11", "frame12", "frame13", "frame14",
    "frame15", "frame16", "frame17", "frame18", "frame19", "frame20"};

constexpr std::array<Field, 34> skillFields() {
    std::array<Field, 34> f{};
    std::size_t i = 0;
    f[i++] = text("name", 0, 51, offsetof(SSkillInfo, m_szName));
    f[i++] = text("description", 51, 101, offsetof(SSkillInfo, m_szDescription));
    f[i++] = integer("type", 152, offsetof(SSkillInfo, m_nType));
    f[i++] = integer("range", 156, offsetof(SSkillInfo, m_nRange));
    f[i++] = integer("power", 160, offsetof(SSkillInfo, m_nPower));
    f[i++] = integer("maxlevel", 164, offsetof(SSkillInfo, m_nMaxLevel));
    f[i++] = integer("growth", 168, offsetof(SSkillInfo, m_nGrowth));
    f[i++] = text("sound", 172, 15, offsetof(SSkillInfo, m_szSound));
    f[i++] = text("icon", 187, 15, offsetof(SSkillInfo, m_szIcon));
    for (int k = 0; k < SSkillInfo::kMaxFrames; ++k)
        f[i++] = text(kFrameKeys[k], 202 + 15 * static_cast<std::size_t>(k), 15,
                      offsetof(SSkillInfo, m_szFrames) + SSkillInfo::kNameWidth * static_cast<std::size_t>(k));
    f[i++] = pad(502, 2);
    f[i++] = integer("frames", 504, offsetof(SSkillInfo, m_nFrameCount));
    f[i++] = integer("mp", 508, offsetof(SSkillInfo, m_nMP));
    f[i++] = byte("key", 512, offsetof(SSkillInfo, m_cKey));
    f[i++] = pad(513, 3);
    return f;
}

inline constexpr std::array<Field, 34> kSkillFields = skillFields();
static_assert(tiles(kSkillFields, SSkillInfo::kFileSize));

template <>
struct Layout<SSkillInfo> {
    static constexpr const auto& fields = kSkillFields;
};

}  // namespace records
