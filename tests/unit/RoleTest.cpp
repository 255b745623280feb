// Roles and their animation files: construction with its defaults, the first frame and the
// position it gives, frame numbering, drawing onto the middle layer with the highlight and the
// key, directions and steps outside the file, bounded names, and the bad and missing files
// that leave an inert role.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DataBaseWriter.h"
#include "ItemPack.h"
#include "RoleFixtures.h"
#include "Skill.h"
#include "plat/bytes.h"

namespace {

// A role of 40x60 frames: stand has 6 steps per direction (frames 0..47), walk 6 (48..95).
const char* const kSixAndSix =
    "file role.pmg\nfolder hero\nsize 40 60\n"
    "anim stand 1 1 1 1 1 1\n"
    "anim walk 1 1 1 1 1 1\n";

// Each test starts with a skill database of two skills, written to data/skill.skl and loaded, and
// with the static CRole::s_skillDataBase pointing at it. RoleScreen builds the role files and
// their pictures and holds the middle layer the roles draw on.
class Roles : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<SSkillInfo> skills(2);
        std::strcpy(skills[0].m_szName, "Strike");
        skills[0].m_nType = 1;
        skills[0].m_nMaxLevel = 5;
        std::strcpy(skills[1].m_szName, "Flame");
        // Strike is entry 0 with a maximum level of 5, and Flame keeps its defaults. The role's
        // skill 1 turns out to be Strike, as the construction test shows.
        testsupport::writeFile("data/skill.skl", tools::encodeSkillDatabase(skills));
        ASSERT_TRUE(skillDB.Load("data\\skill.skl", 8, SSkillInfo::kMagic));
        // The pointer is static and shared by every CRole, so it is set before any role is made.
        // It points at this fixture's member, which each new fixture sets again.
        CRole::s_skillDataBase = &skillDB;
    }

    RoleScreen screen;
    TCDataBase<SSkillInfo> skillDB;
};

TEST_F(Roles, ConstructionGivesTheDefaultsTheSkillTheSoundsAndTheFirstStandFrame) {
    // addRole returns the colour of each picture by its path. Every test packs before it makes a
    // role.
    auto colours = screen.addRole(kSixAndSix);
    screen.pack();
    const std::uint64_t before = screen.checksum(SURFACE_MIDDLE);
    // As the checks below bear out, the arguments are the file, the name, the lower left x and y,
    // the attack, the HP, and a flag of 1 that the cache checks tie to m_mapCache1.
    CRole role("role.pmg", "varlek", 100, 500, 10, 100, 1);

    ASSERT_TRUE(role.IsLoaded());
    EXPECT_EQ(role.m_nWaitCount, 0);
    EXPECT_EQ(role.m_nMPLimit, 50);
    EXPECT_EQ(role.m_nMP, 50);
    EXPECT_EQ(role.m_nNextExp, 100);
    EXPECT_EQ(role.m_nExp, 0);
    EXPECT_EQ(role.m_nMoral, 50);
    EXPECT_EQ(role.m_nMoney, 0);
    EXPECT_EQ(role.m_nLevel, 1);
    ASSERT_NE(role.m_pItemPack, nullptr);
    EXPECT_EQ(role.m_pItemPack->GetSize(), 9);
    ASSERT_NE(role.m_pEquipment, nullptr);
    EXPECT_EQ(role.m_pEquipment->GetSize(), 4);
    EXPECT_EQ(role.m_nDefence, 0);
    EXPECT_STREQ(role.m_szFightSound, "role_fight.wav");
    EXPECT_NE(role.m_pItemSound, nullptr);
    EXPECT_NE(role.m_pLevelUpSound, nullptr);
    EXPECT_NE(role.m_pFightSound, nullptr);
    EXPECT_NE(role.m_pSkillSound, nullptr);
    ASSERT_NE(role.m_pSkill, nullptr);
    EXPECT_EQ(role.m_pSkill->GetID(), 1);
    EXPECT_EQ(role.m_pSkill->GetLevel(), 1);
    EXPECT_STREQ(role.m_pSkill->GetInfo().m_szName, "Strike");
    ASSERT_EQ(role.m_vecSkills.size(), 1u);
    EXPECT_EQ(role.m_vecSkills[0].m_nSkill, 1);
    EXPECT_EQ(role.m_vecSkills[0].m_nLevel, 1);
    EXPECT_EQ(role.m_nIndex, 0);
    EXPECT_EQ(role.m_pTarget, nullptr);
    EXPECT_EQ(role.m_nTargetIndex, -1);
    EXPECT_EQ(role.m_nStep, 0);
    EXPECT_EQ(role.m_nDirection, 5);
    EXPECT_STREQ(role.GetState(), "");
    // The 96 frames are 2 animations times 6 steps times 8 directions.
    EXPECT_EQ(role.m_header.m_nFrameCount, 96);
    EXPECT_EQ(role.m_header.m_nAnimationCount, 2);
    EXPECT_EQ(role.m_nCurFrame, 0);
    EXPECT_EQ(role.m_nHPLimit, 100);
    EXPECT_EQ(role.m_nHP, 100);
    EXPECT_EQ(role.m_nAttack, 10);
    EXPECT_EQ(role.m_nHitRate, 30);
    EXPECT_EQ(role.m_nStatus, 3);
    EXPECT_EQ(role.m_bHighlight, 0);
    EXPECT_STREQ(role.m_szName, "varlek");
    EXPECT_EQ(role.m_nDestX, 0);
    EXPECT_EQ(role.m_nDestY, 0);
    EXPECT_EQ(role.GetExpValue(), 0);

    // The given point is the lower left corner of the first frame.
    EXPECT_EQ(role.m_nX, 120);
    // The centre lies half a frame from the given point: 100 + 40/2 = 120 across and 500 − 60/2 =
    // 470 up, so the rectangle runs from (100, 440) to (140, 500).
    EXPECT_EQ(role.m_nY, 470);
    EXPECT_EQ(role.GetRect(), (plat::Rect{100, 440, 140, 500}));

    // Every picture went into the cache the flag names, and construction drew nothing.
    EXPECT_EQ(screen.graph.m_mapCache1.size(), colours.size());
    EXPECT_EQ(screen.graph.m_mapCache1.count("0hero\\walk8_5.bmp"), 1u);
    EXPECT_TRUE(screen.graph.m_mapCache0.empty());
    EXPECT_EQ(screen.checksum(SURFACE_MIDDLE), before);

    // With a flag of 0 the same pictures go into cache 0.
    CRole npc("role.pmg", "wolf", 100, 500, 10, 100, 0);
    EXPECT_EQ(screen.graph.m_mapCache0.size(), colours.size());
}

// The first frame is stand's first frame when the file has stand, and walk's otherwise, wherever
// in the file they lie. A die of 2 steps takes frames 0..15, so a walk after it starts at 16; a
// stand after a walk of 3 steps starts at 24.
TEST_F(Roles, TheFirstFrameIsStandsElseWalks) {
    const struct {
        const char* what;
        const char* animations;
        int firstFrame;
    } cases[] = {
        {"stand and walk", "anim stand 1 1\nanim walk 1 1 1\n", 0},
        {"walk and die only", "anim walk 1 1 1\nanim die 1 1\n", 0},
        {"walk after die", "anim die 1 1\nanim walk 1 1 1\n", 16},
        {"stand after walk", "anim walk 1 1 1\nanim stand 1 1\n", 24},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = "r" + std::to_string(n++) + ".pmg";
        // The folders use n after its increment, so r0.pmg gets folder f1. Only the file names
        // have to match the second loop.
        screen.addRole("file " + file + "\nfolder f" + std::to_string(n) + "\nsize 40 60\n" + c.animations);
    }
    screen.pack();
    // Restarting n makes the second loop open the same files, r0 to r3, in case order.
    n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRole role(("r" + std::to_string(n++) + ".pmg").c_str(), "r", 100, 500, 1, 1, 0);
        ASSERT_TRUE(role.IsLoaded());
        EXPECT_EQ(role.m_nCurFrame, c.firstFrame);
        EXPECT_EQ(role.GetRect(), (plat::Rect{100, 440, 140, 500}));
    }
}

TEST_F(Roles, FramesAreNumberedByDirectionAndStepAndDrawnCentredOnThePosition) {
    auto colours = screen.addRole(kSixAndSix);
    // Held poses: fight's pose 1 is held for 2 game frames, so steps 1 and 2 show one picture.
    auto wolf = screen.addRole("file wolf.pmg\nfolder wolf\nsize 41 61\nanim stand 1\nanim fight 1 2 1\n");
    screen.pack();
    CRole role("role.pmg", "varlek", 100, 500, 10, 100, 1);
    // This is set to a step the cases never use, to show that SetAnimation leaves it alone.
    role.m_nStep = 4;

    // A frame number is the animation's first frame, plus (direction − 1) × steps per direction,
    // plus the step. Walk in direction 3 at step 2 is 48 + 12 + 2 = 62.
    const struct {
        int direction;
        const char* animation;
        int step;
        int frame;
        const char* picture;
    } cases[] = {
        {3, "walk", 2, 62, "hero\\walk3_2.bmp"},  // 48 + 2 x 6 + 2
        {1, "stand", 0, 0, "hero\\stand1_0.bmp"},
        {8, "stand", 5, 47, "hero\\stand8_5.bmp"},
        {5, "walk", 5, 77, "hero\\walk5_5.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        screen.middle()->fill(nullptr, kKey);
        role.SetAnimation(c.direction, c.animation, c.step);
        EXPECT_EQ(role.m_nCurFrame, c.frame);
        EXPECT_STREQ(role.GetState(), c.animation);
        EXPECT_EQ(role.m_nDirection, c.direction);
        EXPECT_EQ(role.m_nStep, 4);  // the step counter is the caller's
        // The frame covers (100, 440)-(139, 499); its top-right pixel is the key.
        EXPECT_EQ(screen.mid(100, 440), colours[c.picture]);
        EXPECT_EQ(screen.mid(139, 499), colours[c.picture]);
        EXPECT_EQ(screen.mid(139, 440), kKey);
        EXPECT_EQ(screen.mid(99, 470), kKey);
        EXPECT_EQ(screen.mid(140, 470), kKey);
        EXPECT_EQ(screen.mid(120, 439), kKey);
        EXPECT_EQ(screen.mid(120, 500), kKey);
    }
    // DrawFrame takes the state's animation and the direction now set.
    role.DrawFrame(3);
    EXPECT_EQ(role.m_nCurFrame, 48 + 4 * 6 + 3);
    EXPECT_EQ(screen.mid(120, 470), colours["hero\\walk5_3.bmp"]);

    // An odd width of 41 at position x 120 starts at 100 (41 / 2 truncates to 20) and ends at
    // 140; an odd height of 61 at y 470 spans 440..500.
    CRole w("wolf.pmg", "wolf", 100, 500, 5, 50, 0);
    EXPECT_EQ(w.m_nX, 120);
    EXPECT_EQ(w.m_nY, 470);
    EXPECT_EQ(w.GetRect(), (plat::Rect{100, 440, 140, 500}));
    screen.middle()->fill(nullptr, kKey);
    w.SetAnimation(2, "fight", 0);
    // Direction 2 at step 0 gives 8 + (2 − 1) × 4 + 0 = 12.
    EXPECT_EQ(w.m_nCurFrame, 8 + 4);
    EXPECT_EQ(screen.mid(100, 470), wolf["wolf\\fight2_0.bmp"]);
    EXPECT_EQ(screen.mid(140, 470), wolf["wolf\\fight2_0.bmp"]);
    EXPECT_EQ(screen.mid(99, 470), kKey);
    EXPECT_EQ(screen.mid(141, 470), kKey);
    EXPECT_EQ(screen.mid(120, 440), wolf["wolf\\fight2_0.bmp"]);
    EXPECT_EQ(screen.mid(120, 500), wolf["wolf\\fight2_0.bmp"]);
    EXPECT_EQ(screen.mid(120, 501), kKey);
    // Steps 1 and 2 both show the pose that is held for two game frames.
    const char* held[] = {"wolf\\fight2_0.bmp", "wolf\\fight2_1.bmp", "wolf\\fight2_1.bmp", "wolf\\fight2_2.bmp"};
    for (int step = 0; step < 4; ++step) {
        w.DrawFrame(step);
        EXPECT_EQ(w.m_nCurFrame, 8 + 4 + step);
        EXPECT_EQ(screen.mid(120, 470), wolf[held[step]]) << step;
    }
}

TEST_F(Roles, TheHighlightBrightensEveryPixelButTheKeyExceptInDie) {
    // Pixels (r, g, b) in 5-6-5 fields, and what the highlight makes of them.
    struct Pixel {
        int r, g, b;
        int br, bg, bb;
    };
    // Each entry is a 5-6-5 pixel and its highlighted form. The highlight adds 7 to red and blue
    // and 14 to green, each capped at the top of its field: red 30 becomes 31, and blue 20 becomes
    // 27.
    const Pixel pixels[] = {
        {30, 60, 20, 31, 63, 27}, {0, 0, 0, 7, 14, 7}, {31, 63, 31, 31, 63, 31},
        {24, 49, 24, 31, 63, 31}, {10, 20, 5, 17, 34, 12}, {31, 0, 30, 31, 14, 31},
    };
    const int n = static_cast<int>(std::size(pixels));
    // Packs r, g and b into one 16-bit 5-6-5 value.
    auto value = [](int r, int g, int b) { return static_cast<std::uint16_t>((r << 11) | (g << 5) | b); };
    // Column x of a 40x60 frame: pixel x % (n + 1), where the last one is the key.
    screen.addRole("file role.pmg\nfolder hero\nsize 40 60\nanim stand 1\nanim walk 1\nanim die 1 1\n",
                   [&](int w, int h, std::uint16_t) {
                       // Column x of each frame gets pixel x % 7, where index 6 is the magenta
                       // key.
                       return pictureBmp(w, h, [&](int x, int) {
                           const int i = x % (n + 1);
                           if (i == n) return plat::rgb(255, 0, 255);
                           return colourOf(value(pixels[i].r, pixels[i].g, pixels[i].b));
                       });
                   });
    screen.pack();
    CRole role("role.pmg", "varlek", 100, 500, 10, 100, 1);
    role.m_bHighlight = 1;
    // The key columns have to read as this fill after every draw.
    constexpr std::uint16_t kBehind = 0x4208;
    for (const char* state : {"walk", "stand", "die"}) {
        SCOPED_TRACE(state);
        // Only die is drawn without the highlight.
        const bool bright = std::strcmp(state, "die") != 0;
        screen.middle()->fill(nullptr, kBehind);
        role.SetAnimation(4, state, 0);
        for (int x = 0; x < 40; ++x) {
            const int i = x % (n + 1);
            const std::uint16_t expect =
                i == n ? kBehind
                       : bright ? value(pixels[i].br, pixels[i].bg, pixels[i].bb)
                                : value(pixels[i].r, pixels[i].g, pixels[i].b);
            EXPECT_EQ(screen.mid(100 + x, 470), expect) << x;
        }
    }
    // Without the highlight the frame is drawn as it is.
    role.m_bHighlight = 0;
    screen.middle()->fill(nullptr, kBehind);
    role.SetAnimation(4, "walk", 0);
    EXPECT_EQ(screen.mid(100, 470), value(30, 60, 20));
}

TEST_F(Roles, DirectionsStepsAndAnimationsOutsideTheFileDrawNothing) {
    auto colours = screen.addRole(kSixAndSix);
    screen.pack();
    CRole role("role.pmg", "varlek", 100, 500, 10, 100, 1);
    role.SetDirection(3);
    EXPECT_EQ(role.m_nDirection, 3);

    // A direction outside 1..8 keeps the current one, with a line in the log.
    const int directions[] = {-1, 0, 9, INT_MIN, INT_MAX};
    // Each bad direction is logged once, together with the current direction it keeps.
    for (int d : directions) {
        SCOPED_TRACE(d);
        role.SetDirection(d);
        EXPECT_EQ(role.m_nDirection, 3);
        EXPECT_EQ(screen.logLines("role varlek: direction " + std::to_string(d) + " is not 1..8, keeps 3"), 1);
        screen.middle()->fill(nullptr, kKey);
        // SetAnimation with a bad direction falls back on direction 3, so walk step 1 is 48 + 2 ×
        // 6 + 1 = 61.
        role.SetAnimation(d, "walk", 1);
        EXPECT_EQ(role.m_nDirection, 3);
        EXPECT_EQ(role.m_nCurFrame, 48 + 2 * 6 + 1);
        EXPECT_EQ(screen.mid(120, 470), colours["hero\\walk3_1.bmp"]);
    }

    // A step outside the animation, or an animation the file lacks, draws nothing and keeps
    // the current frame.
    const struct {
        const char* animation;
        int step;
    } nothing[] = {{"walk", -1}, {"walk", 6}, {"walk", INT_MAX}, {"stand", INT_MIN}, {"run", 0}, {"", 0},
                   {"fight", 1}};
    // Steps run 0..5, and fight and run are not in the file. In each case the state name still
    // changes to the requested one, although nothing is drawn and the frame stays 61.
    for (const auto& c : nothing) {
        SCOPED_TRACE(std::string(c.animation) + " " + std::to_string(c.step));
        screen.middle()->fill(nullptr, kKey);
        const std::uint64_t before = screen.checksum(SURFACE_MIDDLE);
        role.SetAnimation(3, c.animation, c.step);
        role.DrawFrame(c.step);
        EXPECT_EQ(screen.checksum(SURFACE_MIDDLE), before);
        EXPECT_EQ(role.m_nCurFrame, 48 + 2 * 6 + 1);
        EXPECT_STREQ(role.GetState(), c.animation);
    }
    EXPECT_EQ(role.GetRect(), (plat::Rect{100, 440, 140, 500}));

    // A frame whose rectangle leaves the layer is not drawn at all.
    role.m_nX = 3190;
    screen.middle()->fill(nullptr, kKey);
    const std::uint64_t before = screen.checksum(SURFACE_MIDDLE);
    role.SetAnimation(3, "walk", 0);
    EXPECT_EQ(role.m_nCurFrame, 48 + 12);
    EXPECT_EQ(screen.checksum(SURFACE_MIDDLE), before);
}

TEST_F(Roles, NamesAndStateNamesAreCutOnACharacterBoundary) {
    screen.addRole(kSixAndSix);
    screen.pack();
    // A name keeps at most 19 bytes before its end. A byte pair that would take bytes 19 and 20 is
    // dropped whole, while one at bytes 18 and 19 is kept. A null name becomes an empty one.
    const struct {
        const char* given;
        const char* kept;
    } names[] = {
        {"varlek", "varlek"},
        {"abcdefghijklmnopqrs", "abcdefghijklmnopqrs"},    // 19 bytes
        {"abcdefghijklmnopqrst", "abcdefghijklmnopqrs"},   // 20 cut to 19
        {"abcdefghijklmnopqr\xD6\xD0", "abcdefghijklmnopqr"},  // the pair would end at byte 20
        {"abcdefghijklmnopq\xD6\xD0", "abcdefghijklmnopq\xD6\xD0"},
        {nullptr, ""},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.kept);
        CRole role("role.pmg", c.given, 100, 500, 10, 100, 1);
        EXPECT_STREQ(role.m_szName, c.kept);
    }
    // A fight sound keeps at most 15 bytes under the same rule.
    const struct {
        const char* given;
        const char* kept;
    } sounds[] = {
        {"wolf_bite.wav", "wolf_bite.wav"},
        {"abcdefghijk.wav", "abcdefghijk.wav"},      // 15 bytes
        {"abcdefghijkl.wav", "abcdefghijkl.wa"},     // 16 cut to 15
        {"abcdefghijklmn\xD6\xD0", "abcdefghijklmn"},  // the pair would end at byte 16
        {nullptr, ""},
    };
    CRole role("role.pmg", "varlek", 100, 500, 10, 100, 1);
    for (const auto& c : sounds) {
        SCOPED_TRACE(c.kept);
        role.SetFightSound(c.given);
        EXPECT_STREQ(role.m_szFightSound, c.kept);
    }
    // The state name: the animation name, cut to 19 bytes; CopyStateName hands out all 20.
    role.SetAnimation(5, "a-state-name-longer-than-nineteen", 0);
    EXPECT_STREQ(role.GetState(), "a-state-name-longer");
    char out[20];
    // Filling the buffer with x means the check passes only if CopyStateName writes the
    // terminator.
    std::memset(out, 'x', sizeof out);
    role.SetAnimation(5, "walk", 0);
    role.CopyStateName(out);
    EXPECT_STREQ(out, "walk");
}

TEST_F(Roles, AMissingPictureIsTracedAndTheStepGoesOn) {
    screen.addRole(kSixAndSix);
    // Clearing the pictures before pack leaves a package without any of the role's pictures, while
    // the role file itself still loads.
    screen.rolePictures.clear();  // the package lacks every picture of the role
    screen.pack();
    CRole role("role.pmg", "varlek", 100, 500, 10, 100, 1);
    ASSERT_TRUE(role.IsLoaded());
    EXPECT_GE(screen.logLines("can not find (bmp:)hero\\stand1_0.bmp in (epk:)role.qpk"), 1);
    screen.host.traces.clear();
    // The frame number still advances, to 48 + (2 − 1) × 6 + 1 = 55, and the failed draw adds
    // exactly one trace line.
    role.SetAnimation(2, "walk", 1);
    EXPECT_EQ(role.m_nCurFrame, 48 + 6 + 1);
    EXPECT_EQ(std::count(screen.host.traces.begin(), screen.host.traces.end(), "loadmdbitmap failed.\n"), 1);
}

// The bytes of a role file with stand and walk, 2 steps per direction each: 2 animations and
// 32 frames, stand from frame 0 and walk from frame 16.
class BadRoleFiles : public Roles {
protected:
    // The offset of the animation table, right after the header.
    static constexpr std::size_t kAnim = SPmgHeader::kFileSize;
    // The offset of the frame table, after both animation records.
    static constexpr std::size_t kFrames = kAnim + 2 * SPmgAnimation::kFileSize;

    // Builds good.pmg from a description and returns its bytes for the cases to damage.
    std::string goodFile() {
        screen.addRole("file good.pmg\nfolder hero\nsize 40 60\nanim stand 1 1\nanim walk 1 1\n");
        screen.pack();
        return testsupport::readFile("data/good.pmg");
    }
    // Writes v as four little-endian bytes at byte offset at.
    static void put(std::string& bytes, std::size_t at, std::int32_t v) {
        plat::le::put32(reinterpret_cast<unsigned char*>(bytes.data()) + at, static_cast<std::uint32_t>(v));
    }
};

TEST_F(BadRoleFiles, AMissingOrBadFileLeavesAnInertRoleThatDrawsNothing) {
    const std::string good = goodFile();
    // The file holds the header, two animation records and 32 frame records, and nothing more.
    ASSERT_EQ(good.size(), kFrames + 32 * SPmgFrame::kFileSize);
    using Damage = void (*)(std::string&);
    // The messages tie the offsets to fields. In the header, 24 and 28 are the frame and animation
    // counts. In an animation record, 56 and 3184 are its frames per direction and first frame. In
    // a frame record, 4, 8 and 12 are its width, height and bitmap name, and 44 serves as the
    // frame record stride.
    const struct {
        const char* what;
        Damage damage;  // null: no file at all
        const char* why;
    } cases[] = {
        {"no file", nullptr, "cannot be opened"},
        {"magic 8076", [](std::string& b) { put(b, 0, 8076); }, "magic 8076 is not 8077"},
        {"shorter than its header", [](std::string& b) { b.resize(100); }, "shorter than its header"},
        {"the header alone", [](std::string& b) { b.resize(SPmgHeader::kFileSize); },
         "2 animations and 32 frames run past the end of the file"},
        {"a frame count of -1", [](std::string& b) { put(b, 24, -1); }, "2 animations and -1 frames"},
        {"an animation count of -1", [](std::string& b) { put(b, 28, -1); }, "-1 animations and 32 frames"},
        {"one frame more than the file holds", [](std::string& b) { put(b, 24, 33); },
         "2 animations and 33 frames run past the end of the file"},
        {"an animation more than the file holds", [](std::string& b) { put(b, 28, 3); },
         "3 animations and 32 frames run past the end of the file"},
        {"counts far past the end", [](std::string& b) { put(b, 24, INT_MAX); put(b, 28, INT_MAX); },
         "2147483647 animations and 2147483647 frames run past the end of the file"},
        {"0 frames per direction", [](std::string& b) { put(b, kAnim + 56, 0); }, "animation stand has 0 frames per direction"},
        {"-3 frames per direction", [](std::string& b) { put(b, kAnim + 56, -3); },
         "animation stand has -3 frames per direction"},
        {"a first frame of -1", [](std::string& b) { put(b, kAnim + 3184, -1); }, "animation stand lies outside the 32 frames"},
        {"a first frame + 8 x 2 past the table",
         [](std::string& b) { put(b, kAnim + SPmgAnimation::kFileSize + 3184, 17); },
         "animation walk lies outside the 32 frames"},
        {"3 frames per direction past the table",
         [](std::string& b) { put(b, kAnim + SPmgAnimation::kFileSize + 56, 3); }, "animation walk lies outside the 32 frames"},
        {"frames per direction that overflow an int",
         [](std::string& b) { put(b, kAnim + SPmgAnimation::kFileSize + 56, INT_MAX); },
         "animation walk lies outside the 32 frames"},
        {"an animation name without its NUL",
         [](std::string& b) { std::memset(b.data() + kAnim + 4, 'a', SPmgAnimation::kNameWidth); },
         "animation 0 has a name without its end"},
        {"a bitmap name without its NUL",
         [](std::string& b) { std::memset(b.data() + kFrames + 5 * 44 + 12, 'b', SPmgFrame::kNameWidth); },
         "frame 5 has a bitmap name without its end"},
        {"a frame 0 wide", [](std::string& b) { put(b, kFrames + 4, 0); }, "frame 0 is 0x60, outside 1..640"},
        {"a frame 641 wide", [](std::string& b) { put(b, kFrames + 31 * 44 + 4, 641); },
         "frame 31 is 641x60, outside 1..640"},
        {"a frame -5 wide", [](std::string& b) { put(b, kFrames + 4, -5); }, "frame 0 is -5x60, outside 1..640"},
        {"a frame 0 high", [](std::string& b) { put(b, kFrames + 8, 0); }, "frame 0 is 40x0, outside 1..640"},
        {"a frame 641 high", [](std::string& b) { put(b, kFrames + 8, 641); }, "frame 0 is 40x641, outside 1..640"},
        {"neither stand nor walk",
         [](std::string& b) {
             std::memcpy(b.data() + kAnim + 4, "fight", 6);
             std::memcpy(b.data() + kAnim + SPmgAnimation::kFileSize + 4, "die", 4);
         },
         "neither \"stand\" nor \"walk\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's file, so that the no-file case finds none.
        std::remove("data/bad.pmg");
        if (c.damage) {
            std::string bytes = good;
            c.damage(bytes);
            testsupport::writeFile("data/bad.pmg", bytes);
        }
        screen.middle()->fill(nullptr, kKey);
        const std::uint64_t before = screen.checksum(SURFACE_MIDDLE);
        // Counts the matching log lines first, so that each construction is seen to add exactly
        // one.
        const int lines = screen.logLines(std::string("role file data\\bad.pmg: ") + c.why);
        CRole role("bad.pmg", "wolf", 100, 500, 7, 80, 0);
        EXPECT_EQ(screen.logLines(std::string("role file data\\bad.pmg: ") + c.why), lines + 1);
        EXPECT_FALSE(role.IsLoaded());
        EXPECT_TRUE(role.m_vecAnimations.empty());
        EXPECT_TRUE(role.m_vecFrames.empty());
        // An inert role has frame −1 and no skill or sounds, yet keeps the numbers it was given.
        EXPECT_EQ(role.m_nCurFrame, -1);
        EXPECT_EQ(role.m_pSkill, nullptr);
        EXPECT_TRUE(role.m_vecSkills.empty());
        EXPECT_EQ(role.m_pItemSound, nullptr);
        EXPECT_EQ(role.m_pLevelUpSound, nullptr);
        EXPECT_EQ(role.m_pFightSound, nullptr);
        EXPECT_EQ(role.m_pSkillSound, nullptr);
        // Its attributes, bag and equipment are there.
        EXPECT_EQ(role.m_nHP, 80);
        EXPECT_EQ(role.m_nAttack, 7);
        EXPECT_STREQ(role.m_szName, "wolf");
        ASSERT_NE(role.m_pItemPack, nullptr);
        ASSERT_NE(role.m_pEquipment, nullptr);
        // Every operation is safe and draws nothing.
        EXPECT_EQ(role.FindAnimation("stand"), -1);
        EXPECT_EQ(role.FindAnimation("walk"), -1);
        role.m_bHighlight = 1;
        // Directions 0..9 and steps −1..2 include values that would be bad even for a good file.
        for (int d = 0; d <= 9; ++d) {
            role.SetDirection(d);
            role.SetAnimation(d, "stand", 0);
            role.SetAnimation(d, "walk", 1);
            for (int s = -1; s < 3; ++s) role.DrawFrame(s);
        }
        EXPECT_EQ(screen.checksum(SURFACE_MIDDLE), before);
        const plat::Rect r = role.GetRect();
        // The rectangle has no area, rather than a frame's size.
        EXPECT_TRUE(r.right <= r.left && r.bottom <= r.top);
    }
    // The undamaged file loads.
    testsupport::writeFile("data/bad.pmg", good);
    CRole role("bad.pmg", "wolf", 100, 500, 7, 80, 0);
    EXPECT_TRUE(role.IsLoaded());
    // A frame 640 wide and high is still inside the scratch surface.
    std::string big = good;
    put(big, kFrames + 4, 640);
    put(big, kFrames + 8, 640);
    testsupport::writeFile("data/bad.pmg", big);
    CRole wide("bad.pmg", "wolf", 400, 700, 7, 80, 0);
    EXPECT_TRUE(wide.IsLoaded());
    // A 640-pixel frame at (400, 700) spans 400..1040 across and reaches up to 700 − 640 = 60.
    EXPECT_EQ(wide.GetRect(), (plat::Rect{400, 60, 1040, 700}));
}

}  // namespace
