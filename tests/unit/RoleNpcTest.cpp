// NPC roles built from NPC records on the headless screen: what the record gives the role
// (direction, skill, fight style, the cut click script, talk lines), talk by each talk mode,
// display names, the drop by the clock-seeded draw, the fight style changes, and the steps of
// NPCs outside the view (WalkTo, SetStateDir, WanderStep) that draw nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DataBaseWriter.h"
#include "Random.h"
#include "RoleFixtures.h"
#include "RoleNPC.h"
#include "RoleRules.h"
#include "Skill.h"
#include "Talk.h"
#include "plat/system.h"

namespace {

// Stand 2 and walk 4 steps per direction; a stand-only role beside it.
const char* const kWalker =
    "file wolf.pmg\nfolder wolf\nsize 40 60\n"
    "anim stand 1 1\n"
    "anim walk 1 1 1 1\n";
const char* const kStone =
    "file stone.pmg\nfolder stone\nsize 40 60\n"
    "anim stand 1 1\n";

class RoleNpcTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<SSkillInfo> skills(2);
        std::strcpy(skills[0].m_szName, "Strike");
        skills[0].m_nType = 1;
        skills[0].m_nMaxLevel = 5;
        std::strcpy(skills[1].m_szName, "Flame");
        skills[1].m_nType = 1;
        skills[1].m_nMaxLevel = 5;
        testsupport::writeFile("data/skill.skl", tools::encodeSkillDatabase(skills));
        ASSERT_TRUE(skillDB.Load("data\\skill.skl", 8, SSkillInfo::kMagic));
        CRole::s_skillDataBase = &skillDB;
        screen.addRole(kWalker);
        screen.addRole(kStone);
        screen.pack();
    }

    static SNpcRecord Record(const char* name = "Wolf", const char* role = "wolf.pmg") {
        SNpcRecord r{};
        std::strcpy(r.m_szName, name);
        std::strcpy(r.m_szRoleFile, role);
        std::strcpy(r.m_szPortrait, "NULL");
        std::strcpy(r.m_szTalk[0], SNpcRecord::kEndOfTalk);
        r.m_nHP = 60;
        r.m_nAttack = 6;
        r.m_nDirection = 4;
        return r;
    }
    // The record's talk lines, ended by "*/*" when fewer than ten.
    static void Talk(SNpcRecord& r, const std::vector<std::string>& lines) {
        std::memset(r.m_szTalk, 0, sizeof r.m_szTalk);
        for (std::size_t i = 0; i < lines.size(); ++i) std::strcpy(r.m_szTalk[i], lines[i].c_str());
        if (lines.size() < 10) std::strcpy(r.m_szTalk[lines.size()], SNpcRecord::kEndOfTalk);
    }
    // Sets the clock to the first second in which a clock-seeded CRandom draws r from 100.
    void ClockFor(int r) {
        for (screen.host.seconds = 1301418309;; ++screen.host.seconds) {
            CRandom random;
            random.Seed(0);
            if (random.Random(100) == r) return;
        }
    }

    RoleScreen screen;
    TCDataBase<SSkillInfo> skillDB;
};

TEST_F(RoleNpcTest, TheRecordGivesTheRoleItsNumbersDirectionSkillAndScripts) {
    SNpcRecord r = Record();
    r.m_nType = 4;
    r.m_bRoaming = 1;
    r.m_nDrops[0] = 1;
    r.m_nDrops[3] = 14;
    r.m_bVIP = 1;
    r.m_nExp = 35;
    r.m_nFactionEnmity = 25;
    r.m_nTalkMode = 2;
    r.m_nSkill = 2;
    std::strcpy(r.m_szFaction, "North");
    std::strcpy(r.m_szTitle, "Guard");
    std::strcpy(r.m_szPortrait, "guard.bmp");
    std::strcpy(r.m_szFightSound, "wolf_fight.wav");
    std::strcpy(r.m_szDeathScript, "wolfdie.gsp");
    std::strcpy(r.m_szClickScript, "guard.gsp");
    CRoleNPC npc(r, 1000, 800, 3, nullptr);
    ASSERT_TRUE(npc.IsLoaded());
    EXPECT_STREQ(npc.m_szName, "Wolf");
    EXPECT_EQ(npc.m_nIndex, 3);
    EXPECT_EQ(npc.m_nHP, 60);
    EXPECT_EQ(npc.m_nHPLimit, 60);
    EXPECT_EQ(npc.m_nAttack, 6);
    EXPECT_EQ(npc.m_nCacheFlag, 0);  // the scene's picture cache
    EXPECT_EQ(npc.m_nX, 1000 + 20);  // built as every role, on the lower left corner
    EXPECT_EQ(npc.m_nY, 800 - 30);
    EXPECT_EQ(npc.m_nType, 4);
    EXPECT_TRUE(npc.IsRoaming());
    EXPECT_EQ(npc.m_nDrops[0], 1);
    EXPECT_EQ(npc.m_nDrops[3], 14);
    EXPECT_EQ(npc.m_bVIP, 1);
    EXPECT_EQ(npc.GetExpValue(), 35);
    EXPECT_EQ(npc.m_nFactionEnmity, 25);
    EXPECT_EQ(npc.m_nTalkMode, 2);
    EXPECT_STREQ(npc.m_szPortrait, "guard.bmp");
    EXPECT_STREQ(npc.m_szFightSound, "wolf_fight.wav");
    EXPECT_EQ(npc.m_nDirection, 5);
    ASSERT_NE(npc.m_pSkill, nullptr);
    EXPECT_EQ(npc.m_pSkill->GetID(), 2);
    EXPECT_EQ(npc.m_pSkill->GetLevel(), 1);
    EXPECT_EQ(npc.m_pTarget, nullptr);  // fight style 0
    EXPECT_EQ(npc.m_nStatus, 3);
    char script[17] = "untouched";
    EXPECT_TRUE(npc.GetClickScript(script));
    EXPECT_STREQ(script, "guard.gsp");
    EXPECT_TRUE(npc.GetDeathScript(script));
    EXPECT_STREQ(script, "wolfdie.gsp");

    // The record's 0-based direction, and 4 (down) for one the roles cannot face.
    const struct {
        int stored, direction;
    } directions[] = {{0, 1}, {7, 8}, {9, 5}, {-1, 5}};
    for (const auto& d : directions) {
        SNpcRecord t = Record();
        t.m_nDirection = d.stored;
        EXPECT_EQ(CRoleNPC(t, 1000, 800, 1, nullptr).m_nDirection, d.direction) << d.stored;
    }

    // Skill 0: no current skill (it never fights); its attributes report skill 1 at level 1.
    SNpcRecord none = Record();
    none.m_nSkill = 0;
    CRoleNPC calm(none, 1000, 800, 1, nullptr);
    EXPECT_EQ(calm.m_pSkill, nullptr);
    SRoleAttr attr;
    calm.GetAttributes(attr);
    EXPECT_EQ(attr.m_nSkill, 1);
    EXPECT_EQ(attr.m_nSkillLevel, 1);
    EXPECT_FALSE(calm.GetClickScript(script));
    EXPECT_STREQ(script, "wolfdie.gsp");  // nothing copied
    EXPECT_FALSE(calm.GetDeathScript(script));
}

TEST_F(RoleNpcTest, FightStyleOneTargetsThePlayerFromTheStartAndRoamingStaysAsRecorded) {
    CRole player("wolf.pmg", "varlek", 900, 800, 10, 100, 1);
    SNpcRecord r = Record();
    r.m_nFightStyle = 1;
    CRoleNPC wolf(r, 1000, 800, 1, &player);
    EXPECT_EQ(wolf.GetFightStyle(), 1);
    EXPECT_EQ(wolf.m_pTarget, &player);
    EXPECT_EQ(wolf.m_nTargetIndex, 0);
    EXPECT_EQ(wolf.m_nStatus, 11);
    EXPECT_FALSE(wolf.IsRoaming());

    // Style 0 drops the target but keeps its number; style 1 targets and roams; any other
    // style is only stored.
    wolf.SetFightStyle(0, &player);
    EXPECT_EQ(wolf.m_pTarget, nullptr);
    EXPECT_EQ(wolf.m_nTargetIndex, 0);
    EXPECT_EQ(wolf.m_nStatus, 3);
    wolf.SetFightStyle(7, &player);
    EXPECT_EQ(wolf.GetFightStyle(), 7);
    EXPECT_EQ(wolf.m_pTarget, nullptr);
    EXPECT_EQ(wolf.m_nStatus, 3);
    EXPECT_FALSE(wolf.IsRoaming());
    wolf.SetFightStyle(1, &player);
    EXPECT_EQ(wolf.m_pTarget, &player);
    EXPECT_EQ(wolf.m_nStatus, 11);
    EXPECT_TRUE(wolf.IsRoaming());
}

TEST_F(RoleNpcTest, TalkModesCycleAdvancePickAtRandomOrNeverTalk) {
    CTalk talk;
    // The line each talk shows: the current line before it.
    auto shown = [&](CRoleNPC& npc, int talks) {
        std::string seen;
        for (int i = 0; i < talks; ++i) {
            const std::string line = npc.m_itCurLine == npc.m_listTalk.end() ? "-" : *npc.m_itCurLine;
            EXPECT_EQ(npc.ShowTalk(0, 0, &talk), 1);
            seen += line;
        }
        return seen;
    };
    const struct {
        int mode;
        const char* seen;
    } modes[] = {{0, "12312312"}, {1, "12333333"}, {5, "11111111"}};
    for (const auto& m : modes) {
        SNpcRecord r = Record();
        Talk(r, {"1", "2", "3"});
        r.m_nTalkMode = m.mode;
        CRoleNPC npc(r, 1000, 800, 1, nullptr);
        ASSERT_EQ(npc.m_listTalk.size(), 3u);
        EXPECT_EQ(shown(npc, 8), m.seen) << "mode " << m.mode;
    }

    // Mode 2: the first line, then the line numbered rand() mod 3 after each talk.
    plat::srand(7);
    std::string expected = "1";
    for (int i = 0; i < 7; ++i) expected += std::to_string(plat::rand() % 3 + 1);
    SNpcRecord random = Record();
    Talk(random, {"1", "2", "3"});
    random.m_nTalkMode = 2;
    CRoleNPC npc(random, 1000, 800, 1, nullptr);
    plat::srand(7);
    EXPECT_EQ(shown(npc, 8), expected);

    // Never talks: mode 3, or a first line "*/*".
    SNpcRecord mute = Record();
    Talk(mute, {"1", "2"});
    mute.m_nTalkMode = 3;
    EXPECT_EQ(CRoleNPC(mute, 1000, 800, 1, nullptr).ShowTalk(0, 0, &talk), 0);
    SNpcRecord ended = Record();
    Talk(ended, {"*/*", "2"});
    CRoleNPC silent(ended, 1000, 800, 1, nullptr);
    EXPECT_TRUE(silent.m_listTalk.empty());
    EXPECT_EQ(silent.ShowTalk(0, 0, &talk), 0);

    // Ten lines without the end are all kept; the end after three keeps three, empty lines
    // before it included.
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i) ten.push_back("line " + std::to_string(i));
    SNpcRecord full = Record();
    Talk(full, ten);
    CRoleNPC talker(full, 1000, 800, 1, nullptr);
    EXPECT_EQ(talker.m_listTalk.size(), 10u);
    EXPECT_EQ(talker.m_listTalk.back(), "line 9");
    SNpcRecord gaps = Record();
    Talk(gaps, {"a", "", "c"});
    EXPECT_EQ(CRoleNPC(gaps, 1000, 800, 1, nullptr).m_listTalk, (std::list<std::string>{"a", "", "c"}));

    // The talk screen is drawn into the temp surface.
    const std::uint64_t before = screen.checksum(SURFACE_TEMP);
    CRoleNPC(full, 1000, 800, 1, nullptr).ShowTalk(0, 0, &talk);
    EXPECT_NE(screen.checksum(SURFACE_TEMP), before);
}

TEST_F(RoleNpcTest, DisplayNamesShowFactionAndTitleInBrackets) {
    const struct {
        const char* name;
        const char* faction;
        const char* title;
        bool withFaction;
        const char* shown;
    } cases[] = {
        {"Orin", "North", "Guard", true, "Orin(NorthGuard)"},
        {"Orin", "North", "Guard", false, "Orin"},
        {"Orin", "", "Guard", true, "Orin"},
        {"Orin", "North", "", true, "Orin(North)"},
        {"Orin", "\xB1\xB1\xBE\xB3", "\xCA\xD8\xCE\xC0", true, "Orin(\xB1\xB1\xBE\xB3\xCA\xD8\xCE\xC0)"},  // 北境守卫
    };
    for (const auto& c : cases) {
        SNpcRecord r = Record(c.name);
        std::strcpy(r.m_szFaction, c.faction);
        std::strcpy(r.m_szTitle, c.title);
        char out[CRoleNPC::kDisplayNameSize];
        CRoleNPC(r, 1000, 800, 1, nullptr).GetDisplayName(out, c.withFaction);
        EXPECT_STREQ(out, c.shown);
    }
    // The three fields at their widths fit the 62 bytes.
    SNpcRecord r = Record(std::string(19, 'n').c_str());
    std::memset(r.m_szFaction, 'f', 20);
    std::memset(r.m_szTitle, 't', 20);
    char out[CRoleNPC::kDisplayNameSize];
    CRoleNPC(r, 1000, 800, 1, nullptr).GetDisplayName(out, true);
    EXPECT_EQ(std::string(out), std::string(19, 'n') + "(" + std::string(20, 'f') + std::string(20, 't') + ")");
}

TEST_F(RoleNpcTest, AClickScriptOverSixteenBytesIsCutOnACharacterBoundary) {
    const struct {
        std::string stored, used;
    } cases[] = {
        {std::string(16, 'c'), std::string(16, 'c')},
        {std::string(17, 'c'), std::string(16, 'c')},
        {std::string(15, 'c') + "\xB1\xB1", std::string(15, 'c')},  // a GBK pair across byte 16
    };
    for (const auto& c : cases) {
        SNpcRecord r = Record();
        std::strcpy(r.m_szClickScript, c.stored.c_str());
        char out[17];
        ASSERT_TRUE(CRoleNPC(r, 1000, 800, 1, nullptr).GetClickScript(out));
        EXPECT_EQ(std::string(out), c.used);
    }
}

TEST_F(RoleNpcTest, TheDropComesFromTheSlotOfTheClockSeededDraw) {
    SNpcRecord r = Record();
    for (int i = 0; i < 4; ++i) r.m_nDrops[i] = 101 + i;
    const struct {
        int draw, drop;
    } cases[] = {{10, 101}, {11, 102}, {29, 102}, {30, 103}, {59, 103}, {60, 104}, {0, 101}, {99, 104}};
    for (const auto& c : cases) {
        ClockFor(c.draw);
        CRoleNPC npc(r, 1000, 800, 1, nullptr);
        EXPECT_EQ(npc.ChooseDrop(), c.drop) << c.draw;
        // Another NPC dying in the same second drops from the same slot.
        EXPECT_EQ(CRoleNPC(r, 1000, 800, 2, nullptr).ChooseDrop(), c.drop) << c.draw;
    }
}

TEST_F(RoleNpcTest, WalkToAndSetStateDirSetOutWithoutDrawing) {
    CRoleNPC npc(Record(), 1000, 800, 1, nullptr);
    const std::uint64_t before = screen.checksum(SURFACE_MIDDLE);
    npc.m_nStep = 1;
    // The current frame: walk's first in the direction it had (down, 5), then it faces the
    // point up-right of it.
    const int walk = npc.FindAnimation("walk");
    const int firstDown = npc.m_vecAnimations[static_cast<std::size_t>(walk)].m_nFirstFrame + 4 * 4;
    npc.WalkTo(npc.m_nX + 300, npc.m_nY - 200, "walk");
    EXPECT_EQ(npc.m_nDestX, 1020 + 300);
    EXPECT_EQ(npc.m_nDestY, 770 - 200);
    EXPECT_EQ(npc.m_nCurFrame, firstDown);
    EXPECT_EQ(npc.m_nDirection, 2);
    EXPECT_STREQ(npc.GetState(), "walk");
    EXPECT_EQ(npc.m_nStep, 0);

    npc.SetStateDir(7, "stand");
    EXPECT_EQ(npc.m_nDirection, 7);
    EXPECT_STREQ(npc.GetState(), "stand");
    EXPECT_EQ(screen.checksum(SURFACE_MIDDLE), before);

    // An animation the role lacks: it keeps standing where it is, its frames untouched.
    CRoleNPC stone(Record("Stone", "stone.pmg"), 1000, 800, 2, nullptr);
    stone.SetStateDir(5, "stand");
    const int frame = stone.m_nCurFrame;
    stone.WalkTo(2000, 900, "walk");
    stone.SetStateDir(3, "run");
    EXPECT_STREQ(stone.GetState(), "stand");
    EXPECT_EQ(stone.m_nCurFrame, frame);
    EXPECT_EQ(stone.m_nDestX, 0);
    EXPECT_EQ(stone.m_nDirection, 3);
    stone.UpdateOffscreen(true);
    EXPECT_EQ(stone.m_nX, 1020);
    EXPECT_EQ(screen.checksum(SURFACE_MIDDLE), before);
}

TEST_F(RoleNpcTest, OffscreenNpcsStepTowardTheirDestinationWithoutDrawing) {
    CRoleNPC npc(Record(), 1000, 800, 1, nullptr);
    const std::uint64_t before = screen.checksum(SURFACE_MIDDLE);
    const int x0 = npc.m_nX, y0 = npc.m_nY;
    // Walking 3 pixels a step along (3, 4): (1.8, 2.4) truncated; the step wraps after 4.
    npc.WalkTo(x0 + 300, y0 + 400, "walk");
    const int steps[] = {1, 2, 3, 0, 1};
    for (int i = 0; i < 5; ++i) {
        npc.UpdateOffscreen(true);
        EXPECT_EQ(npc.m_nStep, steps[i]) << i;
    }
    EXPECT_EQ(npc.m_nX, x0 + 5);  // 1 each step: 1.8 truncated
    EXPECT_EQ(npc.m_nY, y0 + 10);
    // Running 6: (3.6, 4.8) -> (3, 4).
    npc.WalkTo(npc.m_nX + 300, npc.m_nY + 400, "walk");
    std::strcpy(npc.m_szState, "run");  // as a chase leaves it
    const int rx = npc.m_nX, ry = npc.m_nY;
    npc.UpdateOffscreen(true);
    EXPECT_EQ(npc.m_nX, rx + 3);
    EXPECT_EQ(npc.m_nY, ry + 4);
    // Standing: nothing.
    std::strcpy(npc.m_szState, "stand");
    npc.UpdateOffscreen(false);
    EXPECT_EQ(npc.m_nX, rx + 3);

    // Arrived within the step on both axes: it stands, facing as it was.
    npc.WalkTo(npc.m_nX + 3, npc.m_nY - 3, "walk");
    const int facing = npc.m_nDirection;
    npc.UpdateOffscreen(true);
    EXPECT_STREQ(npc.GetState(), "stand");
    EXPECT_EQ(npc.m_nDirection, facing);
    EXPECT_EQ(npc.m_nX, rx + 3);

    // Blocked: a new random destination from r1 then r2 of the C library's generator, r2 for x.
    npc.WalkTo(npc.m_nX + 500, npc.m_nY, "walk");
    plat::srand(11);
    const int r1 = plat::rand(), r2 = plat::rand();
    plat::srand(11);
    const int bx = npc.m_nX, by = npc.m_nY;
    npc.UpdateOffscreen(false);
    EXPECT_EQ(npc.m_nDestX, bx + r2 % 1400 - 200);
    EXPECT_EQ(npc.m_nDestY, by - r1 % 1400 + 200);
    EXPECT_EQ(npc.m_nX, bx);
    EXPECT_STREQ(npc.GetState(), "walk");
    EXPECT_EQ(screen.checksum(SURFACE_MIDDLE), before);
}

TEST_F(RoleNpcTest, ARoleFileThatIsNotAPlainFileNameIsMissing) {
    // The file exists under that path, but a record names files of data\ only.
    testsupport::writeFile("data/sub/wolf.pmg", testsupport::readFile("data/wolf.pmg"));
    for (const char* file : {"sub\\wolf.pmg", "sub/wolf.pmg", "..\\data\\wolf.pmg", "./wolf.pmg"}) {
        CRoleNPC npc(Record("Wolf", file), 1000, 800, 1, nullptr);
        EXPECT_FALSE(npc.IsLoaded()) << file;
        EXPECT_EQ(npc.m_pSkill, nullptr) << file;
    }
    EXPECT_EQ(screen.logLines("cannot be opened, not a plain file name"), 4);
    EXPECT_TRUE(CRoleNPC(Record(), 1000, 800, 1, nullptr).IsLoaded());
}

TEST_F(RoleNpcTest, TheDestructorTracesItsStartAndEnd) {
    {
        CRoleNPC npc(Record(), 1000, 800, 1, nullptr);
        screen.host.traces.clear();
    }
    EXPECT_EQ(screen.host.traces, (std::vector<std::string>{"~CRoleNPC() \n", "~CRoleNPC() over\n"}));
}

}  // namespace
