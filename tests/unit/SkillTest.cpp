// Skills: setting one with its refusals and level cap, the record's numbers with and without a
// skill, the power by level with its growth and its bounds, and the effect animation drawn
// frame by frame onto the middle layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DataBaseWriter.h"
#include "RoleFixtures.h"
#include "Skill.h"

namespace {

class Skills : public ::testing::Test {
protected:
    // Writes the records as data\skill.skl (record 1 first) and loads them.
    void load(const std::vector<SSkillInfo>& records) {
        testsupport::writeFile("data/skill.skl", tools::encodeSkillDatabase(records));
        ASSERT_TRUE(db.Load("data\\skill.skl", 8, SSkillInfo::kMagic));
    }
    static SSkillInfo record(const char* name, int type, int range, int power, int maxLevel, int growth, int mp,
                             const char* sound, std::vector<const char*> frames = {}) {
        SSkillInfo r{};
        std::strcpy(r.m_szName, name);
        r.m_nType = type;
        r.m_nRange = range;
        r.m_nPower = power;
        r.m_nMaxLevel = maxLevel;
        r.m_nGrowth = growth;
        r.m_nMP = mp;
        std::strcpy(r.m_szSound, sound);
        for (std::size_t i = 0; i < frames.size(); ++i) std::strcpy(r.m_szFrames[i], frames[i]);
        r.m_nFrameCount = static_cast<int>(frames.size());
        return r;
    }
    // Every field zero. The padding between and after the fields is left out: it holds what the
    // memory held before, even in a record initialised with {}.
    static bool isZero(const SSkillInfo& r) {
        const auto zeros = [](const char* field, std::size_t size) {
            return std::all_of(field, field + size, [](char c) { return c == 0; });
        };
        return zeros(r.m_szName, sizeof r.m_szName) && zeros(r.m_szDescription, sizeof r.m_szDescription) &&
               r.m_nType == 0 && r.m_nRange == 0 && r.m_nPower == 0 && r.m_nMaxLevel == 0 && r.m_nGrowth == 0 &&
               zeros(r.m_szSound, sizeof r.m_szSound) && zeros(r.m_szIcon, sizeof r.m_szIcon) &&
               zeros(&r.m_szFrames[0][0], sizeof r.m_szFrames) && r.m_nFrameCount == 0 && r.m_nMP == 0 &&
               r.m_cKey == 0;
    }

    RoleScreen screen;
    TCDataBase<SSkillInfo> db;
};

TEST_F(Skills, SetSkillCopiesTheRecordCapsTheLevelAndRefusesUnknownIds) {
    load({record("Strike", 1, 40, 10, 5, 10, 0, "hit.wav"), record("Flame", 1, 80, 30, 1, 20, 10, "flame.wav"),
          record("Mend", 0, 0, 40, 5, 25, 15, "mend.wav")});
    CSkill skill(&screen.graph, &db);
    // Before any SetSkill: skill 1 at level 1, no effect, an empty record.
    EXPECT_EQ(skill.GetID(), 1);
    EXPECT_EQ(skill.GetLevel(), 1);
    EXPECT_EQ(skill.IsEffectActive(), 0);
    EXPECT_TRUE(isZero(skill.GetInfo()));

    const struct {
        int id, level;
        int result;
        int id_after, level_after;
        const char* name_after;
    } steps[] = {
        {3, 99, 1, 3, 5, "Mend"},          // capped at the maximum level 5
        {4, 1, 0, 3, 5, "Mend"},           // one above the highest id: nothing changes
        {INT_MAX, 2, 0, 3, 5, "Mend"},
        {2, 3, 1, 2, 1, "Flame"},          // maximum level 1
        {1, 0, 1, 1, 0, "Strike"},         // a level below 1 is kept
        {1, -4, 1, 1, -4, "Strike"},
        {1, 5, 1, 1, 5, "Strike"},
        {0, 7, 0, 0, 1, "Strike"},         // cleared: level 1, the record stays
        {-5, 3, 0, -5, 1, "Strike"},
        {INT_MIN, 3, 0, INT_MIN, 1, "Strike"},
        {2, 1, 1, 2, 1, "Flame"},          // and a skill can be set again
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.id) + " " + std::to_string(s.level));
        EXPECT_EQ(skill.SetSkill(s.id, s.level), s.result);
        EXPECT_EQ(skill.GetID(), s.id_after);
        EXPECT_EQ(skill.GetLevel(), s.level_after);
        EXPECT_STREQ(skill.GetInfo().m_szName, s.name_after);
    }

    // Without skill 1 in the database (or without a database) the record stays empty.
    TCDataBase<SSkillInfo> empty;
    for (TCDataBase<SSkillInfo>* base : {&empty, static_cast<TCDataBase<SSkillInfo>*>(nullptr)}) {
        CSkill none(&screen.graph, base);
        EXPECT_EQ(none.SetSkill(1, 1), 0);
        EXPECT_EQ(none.GetID(), 1);
        EXPECT_TRUE(isZero(none.GetInfo()));
        EXPECT_EQ(none.GetPower(), 0);
        EXPECT_EQ(none.GetRange(), 20);
    }
}

TEST_F(Skills, TheLevelsARoleHoldsASkillAtFollowItsMaximumLevel) {
    // For each maximum: the levels a known skill lies in (learned at 1, raised by books while
    // below the maximum) and the levels the current skill lies in (a known level set, capped).
    const struct {
        int maxLevel;
        int knownLow, knownHigh;
        int currentLow, currentHigh;
    } cases[] = {
        {5, 1, 5, 1, 5},
        {1, 1, 1, 1, 1},
        {0, 1, 1, 0, 0},
        {-3, 1, 1, -3, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("maximum level " + std::to_string(c.maxLevel));
        const SSkillInfo info = record("Strike", 1, 40, 10, c.maxLevel, 10, 0, "hit.wav");
        testsupport::writeFile("data/skill.skl", tools::encodeSkillDatabase({info}));
        TCDataBase<SSkillInfo> one;
        ASSERT_TRUE(one.Load("data\\skill.skl", 8, SSkillInfo::kMagic));
        for (int level = -5; level <= 7; ++level) {
            EXPECT_EQ(CSkill::IsKnownLevel(info, level), level >= c.knownLow && level <= c.knownHigh) << level;
            EXPECT_EQ(CSkill::IsCurrentLevel(info, level), level >= c.currentLow && level <= c.currentHigh) << level;
        }
        // What setting a known level gives is a current level, and setting that again keeps it.
        for (int known = c.knownLow; known <= c.knownHigh; ++known) {
            CSkill skill(&screen.graph, &one);
            ASSERT_EQ(skill.SetSkill(1, known), 1);
            EXPECT_TRUE(CSkill::IsCurrentLevel(info, skill.GetLevel())) << known;
            EXPECT_EQ(skill.GetLevel(), CSkill::CappedLevel(info, known));
            const int held = skill.GetLevel();
            ASSERT_EQ(skill.SetSkill(1, held), 1);
            EXPECT_EQ(skill.GetLevel(), held);
        }
    }
}

TEST_F(Skills, TheRecordsNumbersWithAndWithoutASkill) {
    load({record("Strike", 1, 40, 10, 5, 10, 0, "hit.wav"), record("Mend", 0, 0, 40, 5, 25, 15, "mend.wav")});
    const struct {
        int id;
        int type, power, range, mp;
        const char* sound;
    } cases[] = {
        {1, 1, 10, 40, 0, "hit.wav"},
        {2, 0, 40, 20, 15, "mend.wav"},  // range 0 means 20
        {0, -1, 0, 0, 0, ""},            // no skill
        {-1, -1, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CSkill skill(&screen.graph, &db);
        skill.SetSkill(2, 1);  // a record is held even after clearing
        skill.SetSkill(c.id, 1);
        EXPECT_EQ(skill.GetType(), c.type);
        EXPECT_EQ(skill.GetPower(), c.power);
        EXPECT_EQ(skill.GetRange(), c.range);
        EXPECT_EQ(skill.GetMPCost(), c.mp);
        EXPECT_STREQ(skill.GetSoundName(), c.sound);
    }
}

TEST_F(Skills, PowerGrowsStepByStepAndIsHeldToTheIntRange) {
    const int bases[] = {0, 1, 7, 30, -30, 1000, 2000000000, -2000000000};
    const int growths[] = {0, 1, 20, 100, 150, -1, -50, -99, -100, -150, -200, -300, INT_MAX, INT_MIN};
    std::vector<SSkillInfo> records;
    for (int base : bases)
        for (int growth : growths) records.push_back(record("S", 1, 0, base, INT_MAX, growth, 0, ""));
    load(records);
    CSkill skill(&screen.graph, &db);

    // The rule as written: level - 1 steps of x (100 + growth) / 100 in double, truncated,
    // beyond the int range its nearest end.
    auto expected = [](int base, int growth, int level) {
        double p = base;
        for (int i = 1; i < level; ++i) p = p * (100.0 + growth) / 100.0;
        if (p >= static_cast<double>(INT_MAX)) return INT_MAX;
        if (p <= static_cast<double>(INT_MIN)) return INT_MIN;
        return static_cast<int>(p);
    };
    int id = 0;
    for (int base : bases)
        for (int growth : growths) {
            ++id;
            for (int level : {-2, 0, 1, 2, 3, 5, 10, 33, 100, 301, 1200}) {
                SCOPED_TRACE(std::to_string(base) + " " + std::to_string(growth) + " " + std::to_string(level));
                ASSERT_EQ(skill.SetSkill(id, level), 1);
                EXPECT_EQ(skill.GetPower(), expected(base, growth, level));
            }
        }

    // Worked values, and levels far beyond any loop: the result is settled after a few
    // thousand steps at most.
    const struct {
        int base, growth, level, power;
    } worked[] = {
        {30, 20, 3, 43},            // 30 x 1.2 x 1.2 = 43.2
        {30, 20, 1, 30},
        {30, 20, 0, 30},
        {10, 10, 5, 14},            // 14.641
        {100, -50, 3, 25},
        {7, -200, 2, -7},
        {7, -200, 3, 7},
        {7, -200, INT_MAX, 7},      // INT_MAX - 1 steps: an even number of turns
        {7, 0, INT_MAX, 7},
        {0, 20, INT_MAX, 0},
        {30, 20, INT_MAX, INT_MAX},
        {-30, 20, INT_MAX, INT_MIN},
        {1000, -300, 100, INT_MIN},  // beyond the range after 22 steps, 77 more turns
        {1000, -300, 101, INT_MAX},
        {2000000000, -1, INT_MAX, 0},
        {2000000000, -50, INT_MAX, 0},
    };
    std::vector<SSkillInfo> more;
    for (const auto& w : worked) more.push_back(record("W", 1, 0, w.base, INT_MAX, w.growth, 0, ""));
    TCDataBase<SSkillInfo> second;
    testsupport::writeFile("data/more.skl", tools::encodeSkillDatabase(more));
    ASSERT_TRUE(second.Load("data\\more.skl", 8, SSkillInfo::kMagic));
    CSkill big(&screen.graph, &second);
    for (std::size_t i = 0; i < std::size(worked); ++i) {
        const auto& w = worked[i];
        SCOPED_TRACE(std::to_string(w.base) + " " + std::to_string(w.growth) + " " + std::to_string(w.level));
        ASSERT_EQ(big.SetSkill(static_cast<int>(i) + 1, w.level), 1);
        EXPECT_EQ(big.GetPower(), w.power);
    }
}

class SkillEffects : public Skills {
protected:
    static constexpr std::uint16_t kBehind = 0x4208;

    void SetUp() override {
        // Pictures of odd and even sizes, each with its top-right pixel keyed.
        screen.skillPictures = {{"a.bmp", solidPicture(20, 10, pictureValue(1))},
                                {"b.bmp", solidPicture(31, 15, pictureValue(2))},
                                {"c.bmp", solidPicture(8, 9, pictureValue(3))}};
        screen.pack();
        load({record("Blow", 1, 40, 10, 5, 10, 0, "hit.wav", {"a.bmp", "b.bmp", "c.bmp"}),
              record("Plain", 1, 40, 10, 5, 10, 0, "hit.wav"),
              record("Gap", 1, 40, 10, 5, 10, 0, "hit.wav", {"a.bmp", "missing.bmp", "c.bmp"})});
        screen.middle()->fill(nullptr, kBehind);
    }
    // True when the picture of w x h and that value lies with its top-left corner at (x, y):
    // all of it but its keyed top-right pixel, and nothing around it.
    bool drawnAt(int x, int y, int w, int h, std::uint16_t value) const {
        for (int j = -1; j <= h; ++j)
            for (int i = -1; i <= w; ++i) {
                const bool inside = i >= 0 && i < w && j >= 0 && j < h && !(i == w - 1 && j == 0);
                if (screen.mid(x + i, y + j) != (inside ? value : kBehind)) return false;
            }
        return true;
    }
    void clear() { screen.graph.m_pSurface[SURFACE_MIDDLE]->fill(nullptr, kBehind); }
};

TEST_F(SkillEffects, EachFrameIsDrawnCentredOnThePointAndTheCallAfterTheLastEndsIt) {
    CSkill skill(&screen.graph, &db);
    ASSERT_EQ(skill.SetSkill(1, 1), 1);
    skill.StartEffect(1000, 700);
    EXPECT_EQ(skill.IsEffectActive(), 1);
    EXPECT_TRUE(drawnAt(990, 695, 20, 10, pictureValue(1)));

    clear();
    EXPECT_EQ(skill.UpdateEffect(), 1);
    EXPECT_TRUE(drawnAt(985, 693, 31, 15, pictureValue(2)));  // 31 / 2 = 15, 15 / 2 = 7
    clear();
    EXPECT_EQ(skill.UpdateEffect(), 1);
    EXPECT_TRUE(drawnAt(996, 696, 8, 9, pictureValue(3)));
    EXPECT_EQ(skill.IsEffectActive(), 1);

    clear();
    const std::uint64_t before = screen.checksum(SURFACE_MIDDLE);
    EXPECT_EQ(skill.UpdateEffect(), 0);
    EXPECT_EQ(skill.IsEffectActive(), 0);
    EXPECT_EQ(screen.checksum(SURFACE_MIDDLE), before);

    // Started again, it begins at its first frame at the new point.
    skill.StartEffect(400, 300);
    EXPECT_TRUE(drawnAt(390, 295, 20, 10, pictureValue(1)));
}

TEST_F(SkillEffects, NoFramesOrNoSkillStartNothingAndAMissingPictureSkipsOnlyItsFrame) {
    CSkill skill(&screen.graph, &db);
    const std::uint64_t before = screen.checksum(SURFACE_MIDDLE);
    ASSERT_EQ(skill.SetSkill(2, 1), 1);  // a record without effect frames
    skill.StartEffect(1000, 700);
    EXPECT_EQ(skill.IsEffectActive(), 0);
    skill.SetSkill(0, 1);
    skill.StartEffect(1000, 700);
    EXPECT_EQ(skill.IsEffectActive(), 0);
    EXPECT_EQ(skill.UpdateEffect(), 0);
    EXPECT_EQ(screen.checksum(SURFACE_MIDDLE), before);

    ASSERT_EQ(skill.SetSkill(3, 1), 1);
    skill.StartEffect(1000, 700);
    EXPECT_TRUE(drawnAt(990, 695, 20, 10, pictureValue(1)));
    clear();
    const std::uint64_t cleared = screen.checksum(SURFACE_MIDDLE);
    EXPECT_EQ(skill.UpdateEffect(), 0);  // missing.bmp: nothing drawn, the effect goes on
    EXPECT_EQ(skill.IsEffectActive(), 1);
    EXPECT_EQ(screen.checksum(SURFACE_MIDDLE), cleared);
    EXPECT_EQ(skill.UpdateEffect(), 1);
    EXPECT_TRUE(drawnAt(996, 696, 8, 9, pictureValue(3)));
    EXPECT_EQ(skill.UpdateEffect(), 0);
    EXPECT_EQ(skill.IsEffectActive(), 0);
}

TEST_F(SkillEffects, ARunningEffectRefusesAnotherSkillButClearingEndsIt) {
    CSkill skill(&screen.graph, &db);
    ASSERT_EQ(skill.SetSkill(1, 2), 1);
    skill.StartEffect(1000, 700);
    ASSERT_EQ(skill.IsEffectActive(), 1);
    EXPECT_EQ(skill.SetSkill(2, 1), 0);
    EXPECT_EQ(skill.SetSkill(1, 3), 0);
    EXPECT_EQ(skill.GetID(), 1);
    EXPECT_EQ(skill.GetLevel(), 2);
    EXPECT_EQ(skill.IsEffectActive(), 1);

    EXPECT_EQ(skill.SetSkill(0, 1), 0);
    EXPECT_EQ(skill.IsEffectActive(), 0);
    clear();
    const std::uint64_t before = screen.checksum(SURFACE_MIDDLE);
    EXPECT_EQ(skill.UpdateEffect(), 0);
    EXPECT_EQ(screen.checksum(SURFACE_MIDDLE), before);
    EXPECT_EQ(skill.SetSkill(2, 1), 1);
    EXPECT_EQ(skill.GetID(), 2);
}

}  // namespace
