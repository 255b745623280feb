// SItemInfo: one record of the item database "data\items.itm" (272 bytes in the file), and
// its layout. Items everywhere else are ids into this database; bags, equipment, shops, tips,
// ground items and item use read the record through TCDataBase<SItemInfo>::Get.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "RecordLayout.h"

class CLog;

// Item types (m_nType).
enum EItemType {
    IT_CONSUMABLE = 0,  // the only type that stacks in a bag slot
    IT_WEAPON = 1,      // equipment slot 0
    IT_ARMOUR = 2,      // equipment slot 1
    IT_ORNAMENT = 3,    // equipment slot 2 or 3
    IT_SKILL_BOOK = 4,  // named like the skill it teaches
    IT_BAG_9 = 5,       // a bag of 3x3 slots
    IT_BAG_16 = 6,      // 4x4
    IT_BAG_25 = 7,      // 5x5
};

struct SItemInfo {
    char m_szName[51];         // also the key by which scripts, missions and skill books find it
    std::int32_t m_nPrice;
    char m_szDescription[101];
    char m_szExtra[51];        // a second, coloured tip line; empty for none
    std::int32_t m_nType;      // EItemType, 0 to 7
    char m_szPicture[16];      // entry name in the items graphics package ("items\%s")
    std::int32_t m_nLevel;     // required level to use or equip
    std::int32_t m_nHP;
    std::int32_t m_nMP;
    std::int32_t m_nExp;
    std::int32_t m_nAttack;
    std::int32_t m_nDefence;
    std::int32_t m_nMoral;
    std::int32_t m_nHitRate;
    std::int32_t m_nMaxHP;
    std::int32_t m_nMaxMP;

    static constexpr std::size_t kFileSize = 272;
    static constexpr std::uint32_t kMagic = 0x69746532;  // the bytes "2eti"
    static const char* const kKind;                       // "item", for log lines

    // Checks a record just read from the file; a record that cannot be used is replaced by
    // the empty record and false comes back: it is left out, no item (TCDataBase::IsLeftOut).
    // The id is for the log line.
    static bool Check(SItemInfo& r, int id, CLog& log);
};

namespace records {

inline constexpr std::array<Field, 18> kItemFields = {{
    text("name", 0, 51, offsetof(SItemInfo, m_szName)),
    pad(51, 1),
    integer("price", 52, offsetof(SItemInfo, m_nPrice)),
    text("description", 56, 101, offsetof(SItemInfo, m_szDescription)),
    text("extra", 157, 51, offsetof(SItemInfo, m_szExtra)),
    integer("type", 208, offsetof(SItemInfo, m_nType)),
    pad(212, 4),
    text("picture", 216, 16, offsetof(SItemInfo, m_szPicture)),
    integer("level", 232, offsetof(SItemInfo, m_nLevel)),
    integer("hp", 236, offsetof(SItemInfo, m_nHP)),
    integer("mp", 240, offsetof(SItemInfo, m_nMP)),
    integer("exp", 244, offsetof(SItemInfo, m_nExp)),
    integer("attack", 248, offsetof(SItemInfo, m_nAttack)),
    integer("defence", 252, offsetof(SItemInfo, m_nDefence)),
    integer("moral", 256, offsetof(SItemInfo, m_nMoral)),
    integer("hitrate", 260, offsetof(SItemInfo, m_nHitRate)),
    integer("maxhp", 264, offsetof(SItemInfo, m_nMaxHP)),
    integer("maxmp", 268, offsetof(SItemInfo, m_nMaxMP)),
}};
static_assert(tiles(kItemFields, SItemInfo::kFileSize));

template <>
struct Layout<SItemInfo> {
    static constexpr const auto& fields = kItemFields;
};

}  // namespace records
