// The save file of a slot ("saves\%d.sav"): its 17 sections as plain values (SSaveData), the
// encoder that turns them into the file's bytes and the decoder that reads and checks a whole
// file before any of it is used. It knows nothing of the game object: the game collects its
// state into an SSaveData to save and applies a decoded one to load. The save and load panels
// caption their slots from a file's first 126 bytes (Caption).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DataBase.h"
#include "ItemInfo.h"
#include "Mission.h"
#include "NameStore.h"
#include "RecordLayout.h"
#include "SkillInfo.h"
#include "plat/system.h"

// A live NPC of the current map: its role name and its position on the map layers.
struct SSaveNpc {
    std::string m_strName;
    std::int32_t m_nX = 0;
    std::int32_t m_nY = 0;

    bool operator==(const SSaveNpc&) const = default;
};

// The player block: the player's attributes as 17 signed 32-bit values, in file order.
struct SSavePlayer {
    std::int32_t m_nDefence = 0;
    std::int32_t m_nDirection = 1;  // 1 to 8 clockwise from up
    std::int32_t m_nHitRate = 0;
    std::int32_t m_nLevel = 0;
    std::int32_t m_nMoney = 0;
    std::int32_t m_nMoral = 0;
    std::int32_t m_nExp = 0;
    std::int32_t m_nHP = 0;
    std::int32_t m_nMP = 0;
    std::int32_t m_nSkillId = 1;     // the current skill; 1 and 1 when the role has none
    std::int32_t m_nSkillLevel = 1;
    std::int32_t m_nAttack = 0;
    std::int32_t m_nNextExp = 0;     // experience needed for the next level
    std::int32_t m_nMaxHP = 0;
    std::int32_t m_nMaxMP = 0;
    std::int32_t m_nX = 0;           // position on the map layers in pixels
    std::int32_t m_nY = 0;

    static constexpr std::size_t kFileSize = 68;

    bool operator==(const SSavePlayer&) const = default;
};

namespace records {

inline constexpr std::array<Field, 17> kSavePlayerFields = {{
    integer("defence", 0, offsetof(SSavePlayer, m_nDefence)),
    integer("direction", 4, offsetof(SSavePlayer, m_nDirection)),
    integer("hitrate", 8, offsetof(SSavePlayer, m_nHitRate)),
    integer("level", 12, offsetof(SSavePlayer, m_nLevel)),
    integer("money", 16, offsetof(SSavePlayer, m_nMoney)),
    integer("moral", 20, offsetof(SSavePlayer, m_nMoral)),
    integer("exp", 24, offsetof(SSavePlayer, m_nExp)),
    integer("hp", 28, offsetof(SSavePlayer, m_nHP)),
    integer("mp", 32, offsetof(SSavePlayer, m_nMP)),
    integer("skill", 36, offsetof(SSavePlayer, m_nSkillId)),
    integer("skilllevel", 40, offsetof(SSavePlayer, m_nSkillLevel)),
    integer("attack", 44, offsetof(SSavePlayer, m_nAttack)),
    integer("nextexp", 48, offsetof(SSavePlayer, m_nNextExp)),
    integer("maxhp", 52, offsetof(SSavePlayer, m_nMaxHP)),
    integer("maxmp", 56, offsetof(SSavePlayer, m_nMaxMP)),
    integer("x", 60, offsetof(SSavePlayer, m_nX)),
    integer("y", 64, offsetof(SSavePlayer, m_nY)),
}};
static_assert(tiles(kSavePlayerFields, SSavePlayer::kFileSize));

template <>
struct Layout<SSavePlayer> {
    static constexpr const auto& fields = kSavePlayerFields;
};

}  // namespace records

// A known skill and its level.
struct SSaveSkill {
    std::int32_t m_nId = 0;
    std::int32_t m_nLevel = 0;

    bool operator==(const SSaveSkill&) const = default;
};

// One slot of the bag: the item id (0 empty), its stack count, and the contents of the bag
// item it holds (empty: no sub-bag, written as the record -1).
struct SSaveBagSlot {
    std::int32_t m_nItem = 0;
    std::int32_t m_nCount = 1;
    std::vector<std::int32_t> m_subBag;

    bool operator==(const SSaveBagSlot&) const = default;
};

struct SSaveData {
    std::string m_strTime;                                // the time stamp (TimeStamp)
    std::array<unsigned char, 92> m_mapHeader{};          // the current map's header, as its file holds it
    std::vector<SSaveNpc> m_npcs;                         // the live NPCs in roster order
    SSavePlayer m_player;
    std::vector<SSaveSkill> m_skills;                     // known skills in learned order
    std::vector<SSaveBagSlot> m_bag;                      // the bag's slots (9)
    std::vector<std::int32_t> m_equipment;                // weapon, armour, two ornaments (4)
    CNameStore m_girlLove;                                // the three stores: key -> value
    CNameStore m_enmity;                                  //   faction enmity
    CNameStore m_vipInfo;
    std::vector<std::string> m_factions;                  // the player's factions
    std::vector<std::string> m_honours;                   // honour lines
    std::vector<std::string> m_notes;
    std::vector<SMissionRecord> m_missions;               // the mission book in its order
    std::int32_t m_nKillCount = 0;
    std::int32_t m_nRain = 0;                             // 1 while it rains

    static constexpr char kMagic[5] = "zsvd";
    static constexpr std::size_t kNameWidth = 30;         // names, keys, factions, the time stamp
    static constexpr std::size_t kLineWidth = 255;        // honour lines and notes
    static constexpr std::size_t kMapHeaderSize = 92;
    static constexpr std::size_t kMapFileName = 4;        // the map header's file name field
    static constexpr std::size_t kMapFileNameWidth = 20;
    static constexpr std::size_t kMapDisplayName = 24;    // its display name field
    static constexpr std::size_t kMapDisplayNameWidth = 32;
    static constexpr std::size_t kHeadSize = 126;         // magic, time stamp, map header
    static constexpr std::size_t kCaptionMax = 49;        // bytes of a slot caption
    static constexpr const char* kEndRecord = "npc over";  // ends the NPC records
    static constexpr int kBagSlots = 9;
    static constexpr int kEquipmentSlots = 4;
    static constexpr std::int32_t kMaxCoordinate = 1 << 24;  // the largest |x| and |y| kept
    static constexpr const char* kNoSavedData = "No Saved Data";
    // The largest file a slot may hold, refused before it is read when longer: the game's own
    // saves take a few KB (a late game of the demo 18 KB); a game of a thousand notes and
    // honour lines and five hundred missions writes some 700 KB.
    static constexpr std::size_t kMaxFileSize = 1 << 20;

    // The whole file. Texts go into their fixed fields with zeros after the NUL; a text too
    // long for its field (names and keys over 29 bytes, lines over 254) is cut on a GBK
    // character boundary, and an NPC named like the end record is left out (it would end the
    // NPC records early). Each such change adds a line for the log to notes when given.
    std::string Encode(std::vector<std::string>* notes = nullptr) const;

    // Reads a whole file into out. Everything is checked before out changes: at most
    // kMaxFileSize bytes; the magic; every count against the bytes left; a NUL in every text
    // field; the NPC records' end record; 9 bag slots and 4 equipment slots; item ids in the
    // item database with 1 to 5 of a consumable and 1 of any other item in a slot; sub-bags
    // only behind bag items, of that bag's size, holding no bag; skill ids in the skill
    // database at levels a role can hold them at (CSkill::IsCurrentLevel,
    // CSkill::IsKnownLevel), no known skill twice; the direction 1 to 8; positions within
    // kMaxCoordinate; the map header's file name a plain file name; the file ending after its
    // last section. False, with out unchanged and the reason in
    // error when given, for a file that fails any of them.
    static bool Decode(const unsigned char* bytes, std::size_t size, const TCDataBase<SItemInfo>& items,
                       const TCDataBase<SSkillInfo>& skills, SSaveData& out, std::string* error = nullptr);

    // A slot caption from the first bytes of a file: "%s(%s)" with the map's display name and
    // the time stamp, at most kCaptionMax bytes (a long display name is cut on a GBK boundary,
    // and cut is set); "No Saved Data" for a missing file (null), one shorter than kHeadSize or
    // one without the magic.
    static std::string Caption(const unsigned char* head, std::size_t size, bool* cut = nullptr);

    // The time stamp "%d/%d/%d-%d:%d:%d" of a UTC time: year, month, day, the hour plus 8
    // without carrying into the day (8 to 31), minute, second, without leading zeros.
    static std::string TimeStamp(const plat::SystemTime& utc);

    // True for a name that may follow "map\": a plain file name without any folder part.
    static bool IsMapFileName(std::string_view name);

    bool operator==(const SSaveData& other) const;
};
