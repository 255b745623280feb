// The screen the tests of roles in action play on: the role screen of RoleFixtures.h with a
// skill and an item database, effect pictures, the mission book, sounds told apart by their
// bytes, the tip box, and a clock that can be set to the second whose clock-seeded draw is a
// wanted roll. An NPC is a role of a number above 0 with an experience value (TestNpc),
// until the NPC role exists.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DataBaseWriter.h"
#include "ItemPack.h"
#include "Mission.h"
#include "Random.h"
#include "RoleFixtures.h"
#include "Skill.h"
#include "Tip.h"
#include "WavWriter.h"
#include "plat/headless_audio.h"
#include "plat/system.h"

namespace plat {
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace plat

namespace {

// A non-player role: its number in the NPC list and the experience that its killer gains.
class TestNpc : public CRole {
public:
    TestNpc(const char* file, const char* name, int number, int expValue, int attack = 10, int hp = 100)
        : CRole(file, name, 0, 0, attack, hp, 0), m_nExpValue(expValue) {
        m_nIndex = number;
    }
    int GetExpValue() override { return m_nExpValue; }
    int m_nExpValue;
};

// A skill record.
inline SSkillInfo skillRecord(const char* name, int type, int range, int power, int growth, int mp, const char* sound,
                              char key, const std::vector<const char*>& frames, int maxLevel = 5) {
    SSkillInfo s{};
    std::strncpy(s.m_szName, name, sizeof s.m_szName - 1);
    s.m_nType = type;
    s.m_nRange = range;
    s.m_nPower = power;
    s.m_nMaxLevel = maxLevel;
    s.m_nGrowth = growth;
    std::strncpy(s.m_szSound, sound, sizeof s.m_szSound - 1);
    for (std::size_t i = 0; i < frames.size(); ++i)
        std::strncpy(s.m_szFrames[i], frames[i], SSkillInfo::kNameWidth - 1);
    s.m_nFrameCount = static_cast<int>(frames.size());
    s.m_nMP = mp;
    s.m_cKey = key;
    return s;
}

// The bonuses of an item record in the database's order.
struct Bonuses {
    int hp = 0, mp = 0, exp = 0, attack = 0, defence = 0, moral = 0, hitRate = 0, maxHP = 0, maxMP = 0;
};
inline SItemInfo itemRecord(const char* name, int type, int level, const Bonuses& b = {}) {
    SItemInfo i{};
    std::strncpy(i.m_szName, name, sizeof i.m_szName - 1);
    i.m_nType = type;
    i.m_nLevel = level;
    i.m_nHP = b.hp;
    i.m_nMP = b.mp;
    i.m_nExp = b.exp;
    i.m_nAttack = b.attack;
    i.m_nDefence = b.defence;
    i.m_nMoral = b.moral;
    i.m_nHitRate = b.hitRate;
    i.m_nMaxHP = b.maxHP;
    i.m_nMaxMP = b.maxMP;
    return i;
}

// The sounds the roles play, each a WAV whose samples hold its own index.
inline const char* const kRoleSounds[] = {
    "role_fight.wav",  "wolf_fight.wav", "hit.wav",   "flame.wav",   "mend.wav", "bite.wav", "level_up.wav",
    "potiondrink.wav", "weapon.wav",     "armor.wav", "baldric.wav", "book.wav", "bag.wav"};

struct ActionScreen : RoleScreen {
    TCDataBase<SSkillInfo> skills;
    TCDataBase<SItemInfo> items;
    std::unique_ptr<CMissionSystem> missions;
    plat::headless::AudioHost& audio = plat::headless::audio();
    std::size_t heard = 0;

    // Skill ids of the database below.
    enum { kStrike = 1, kFlame = 2, kMend = 3, kBite = 4, kDud = 5 };

    ActionScreen() {
        // The mission book empties GameEngine.log: it comes first.
        missions = std::make_unique<CMissionSystem>();
        missions->AddMission("deaths", "Count every death", MK_KILL_ANY, "", 1000, 0, 0);
        CRole::s_pMissionSystem = missions.get();

        // Effect frames of two sizes: frame 0 a 50x50 square, the later ones 10x10, so that a
        // frame drawn over an earlier one still leaves the earlier one's edge in view, below
        // a 40x40 role standing on the same point.
        for (int k = 0; k < 3; ++k) {
            const int side = k == 0 ? 50 : 10;
            const plat::Colour c = plat::rgb(200, 40 * k, 250 - 60 * k);
            skillPictures.emplace_back("fx" + std::to_string(k) + ".bmp",
                                       pictureBmp(side, side, [=](int, int) { return c; }));
        }
        std::vector<SSkillInfo> records = {
            skillRecord("Strike", 1, 40, 10, 10, 0, "hit.wav", 'A', {"fx0.bmp", "fx1.bmp", "fx2.bmp"}),
            skillRecord("Flame Strike", 1, 80, 30, 20, 10, "flame.wav", 'Q', {"fx0.bmp", "fx1.bmp"}),
            skillRecord("Mending Light", 0, 0, 40, 25, 15, "mend.wav", 'W', {"fx0.bmp", "fx1.bmp"}),
            skillRecord("Bite", 1, 30, 8, 10, 5, "bite.wav", 'B', {}, 2),
            skillRecord("Dud", 1, 0, -20, 0, 0, "", 'D', {}),
        };
        testsupport::writeFile("data/skill.skl", tools::encodeSkillDatabase(records));
        EXPECT_TRUE(skills.Load("data\\skill.skl", 8, SSkillInfo::kMagic));
        CRole::s_skillDataBase = &skills;

        // Sounds on: each one a WAV of its own bytes.
        EXPECT_TRUE(CSound::InitDirectSound(nullptr));
        std::filesystem::create_directories("sound");
        const plat::wav::Format format{plat::wav::kPcm, 1, 11025, 11025, 1, 8};
        for (std::size_t i = 0; i < std::size(kRoleSounds); ++i)
            testsupport::writeFile(std::string("sound/") + kRoleSounds[i],
                                   tools::writeWav(format, std::string(2000, static_cast<char>(0x40 + i))));
        CRole::s_nWalkCount = 0;
        plat::srand(1);
    }
    ~ActionScreen() {
        CRole::s_pMissionSystem = nullptr;
        CRole::s_dataBase = nullptr;
        CItemPack::s_dataBase = nullptr;
        CSound::ReleaseDirectSound();
        CSound::SetEnabled(false);
    }

    void loadItems(const std::vector<SItemInfo>& records) {
        testsupport::writeFile("data/items.itm", tools::encodeItemDatabase(records));
        EXPECT_TRUE(items.Load("data\\items.itm", 8, SItemInfo::kMagic));
        CRole::s_dataBase = &items;
        CItemPack::s_dataBase = &items;
    }

    // Sets the clock to the first second from now on whose clock-seeded CRandom draws `raw`
    // from Random(100) first: the roll of every skill resolved within that second.
    void rollAt(int raw) {
        for (int tries = 0; tries < 100000; ++tries, ++host.seconds) {
            CRandom r;
            r.Seed(0);
            if (r.Random(100) == raw) return;
        }
        ADD_FAILURE() << "no second draws " << raw;
    }

    // The names of the sounds played since the last call.
    std::vector<std::string> sounds() {
        std::map<int, std::string> voices;
        for (const auto& load : audio.loads)
            if (!load.bytes.empty() && load.bytes[0] >= 0x40 && load.bytes[0] < 0x40 + std::size(kRoleSounds))
                voices[load.voice] = kRoleSounds[load.bytes[0] - 0x40];
        std::vector<std::string> names;
        for (std::size_t i = heard; i < audio.plays.size(); ++i) names.push_back(voices[audio.plays[i].voice]);
        heard = audio.plays.size();
        return names;
    }
    // The tip shown since the last call, "" for none.
    std::string tip() {
        STip* t = graph.m_pTip;
        std::string text = t->m_nTimer > 0 ? t->m_szText : "";
        t->m_nTimer = 0;
        t->m_szText[0] = '\0';
        return text;
    }
    int beeps() {
        const int n = host.beeps;
        host.beeps = 0;
        return n;
    }
    int deaths() const { return missions->GetProgress("deaths"); }

    // One play frame of a role as the game gives it: the middle layer cleared, then the update.
    void frame(CRole& role, int flags) {
        middle()->fill(nullptr, kKey);
        role.Update(flags);
    }
};

// Collision flags as the game makes them: the role found at the step point (-1 none) in the
// high half, 1 when the point may be entered.
constexpr int flagsOf(int found, bool free) {
    return static_cast<int>((static_cast<unsigned>(found) << 16) | (free ? 1u : 0u));
}
inline constexpr int kFree = flagsOf(-1, true);
inline constexpr int kBlocked = flagsOf(-1, false);

}  // namespace
