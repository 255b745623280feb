// Roles in action, frame by frame: the first update and standing, orders to walk and run,
// steps, arrival and the run cost on the shared counter, blocked roles (bumping into the
// target, detours, random walks), chasing and healing, starting a skill and its refusals, the
// resolution of a blow with its roll, damage, MP, sounds, effect frames and the reaction of the
// NPC aimed at, kills and their experience, dying and the corpse, targets that are dropped
// before their role is deleted, and the accessors.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RoleActionFixtures.h"
#include "RoleRules.h"

namespace {

// 40x60 frames: stand 3 steps per direction, walk 4, run 3, fight 4, die 3.
const char* const kHero =
    "file hero.pmg\nfolder hero\nsize 40 60\n"
    "anim stand 1 1 1\nanim walk 1 1 1 1\nanim run 1 1 1\nanim fight 1 1 1 1\nanim die 1 1 1\n";
// 40x40: stand 2, walk 4, fight 3, die 2.
const char* const kWolf =
    "file wolf.pmg\nfolder wolf\nsize 40 40\n"
    "anim stand 1 1\nanim walk 1 1 1 1\nanim fight 1 1 1\nanim die 1 1\n";
// A walker without "fight", a stone that only stands, and a fighter without "die".
const char* const kMagpie = "file magpie.pmg\nfolder magpie\nsize 20 20\nanim stand 1\nanim walk 1 1\nanim die 1 1\n";
const char* const kStone = "file stone.pmg\nfolder stone\nsize 40 40\nanim stand 1 1\n";
const char* const kGhost = "file ghost.pmg\nfolder ghost\nsize 40 40\nanim stand 1\nanim walk 1 1\nanim fight 1 1\n";

class RoleActions : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* text : {kHero, kWolf, kMagpie, kStone, kGhost})
            for (const auto& [name, value] : s.addRole(text)) colours[name] = value;
        s.pack();
    }

    // The colour of a role picture, "<folder>\<anim><direction>_<pose>.bmp".
    std::uint16_t pic(const std::string& folder, const std::string& anim, int direction, int pose) {
        return colours.at(folder + "\\" + anim + std::to_string(direction) + "_" + std::to_string(pose) + ".bmp");
    }

    // The player and an NPC at their places.
    std::unique_ptr<CRole> hero(int x = 1000, int y = 800, int direction = 5) {
        auto r = std::make_unique<CRole>("hero.pmg", "varlek", 0, 0, 10, 100, 1);
        r->SetPosition(x, y, direction);
        return r;
    }
    std::unique_ptr<TestNpc> npc(const char* file, const char* name, int number, int x, int y, int exp = 0) {
        auto r = std::make_unique<TestNpc>(file, name, number, exp);
        r->SetPosition(x, y, 5);
        return r;
    }

    // Updates a fighting role until its blow resolves; the number of frames that took.
    int resolve(CRole& role) {
        int frames = 0;
        while (std::strcmp(role.GetState(), "fight") == 0 && frames < 50) {
            s.frame(role, 0);
            ++frames;
        }
        return frames;
    }

    ActionScreen s;
    std::map<std::string, std::uint16_t> colours;
    // The effect pictures' 5-6-5 values (frame 0 is 50x50, frames 1 and 2 are 10x10).
    const std::uint16_t fxColour[3] = {
        plat::PixelFormat::rgb565().fromColour(plat::rgb(200, 0, 250)),
        plat::PixelFormat::rgb565().fromColour(plat::rgb(200, 40, 190)),
        plat::PixelFormat::rgb565().fromColour(plat::rgb(200, 80, 130)),
    };
};

TEST_F(RoleActions, TheFirstUpdateStandsAndStandingCyclesThroughItsSteps) {
    auto h = hero();
    EXPECT_STREQ(h->GetState(), "");
    s.frame(*h, 0);
    // Stand, one stand step, then the frame's own stand step.
    EXPECT_STREQ(h->GetState(), "stand");
    EXPECT_EQ(h->m_nStep, 2);
    EXPECT_EQ(s.mid(1000, 800), pic("hero", "stand", 5, 2));
    for (int step : {0, 1, 2, 0}) {
        s.frame(*h, kFree);
        EXPECT_EQ(h->m_nStep, step);
        EXPECT_EQ(s.mid(1000, 800), pic("hero", "stand", 5, step));
    }
    EXPECT_EQ(h->m_nX, 1000);  // standing moves nothing, whatever the flags
    EXPECT_EQ(CRole::s_nWalkCount, 0);

    // A role that has died out does nothing more.
    auto ghost = npc("ghost.pmg", "ghost", 1, 500, 500);
    ghost->SetNowHealth('-', 1000);
    ASSERT_STREQ(ghost->GetState(), "dieout");
    const std::uint64_t before = s.checksum(SURFACE_MIDDLE);
    ghost->Update(kFree);
    EXPECT_STREQ(ghost->GetState(), "dieout");
    EXPECT_EQ(s.checksum(SURFACE_MIDDLE), before);
}

TEST_F(RoleActions, AnOrderToMoveFacesTheDestinationAndStartsItsAnimation) {
    auto h = hero();
    EXPECT_EQ(h->MoveTo(1100, 700, "walk"), 1);
    EXPECT_EQ(h->m_nDestX, 1100);
    EXPECT_EQ(h->m_nDestY, 700);
    EXPECT_EQ(h->m_nDirection, 2);
    EXPECT_STREQ(h->GetState(), "walk");
    EXPECT_EQ(h->m_nStep, 0);
    EXPECT_EQ(s.mid(1000, 800), pic("hero", "walk", 2, 0));
    s.frame(*h, kFree);
    EXPECT_EQ(h->m_nStep, 1);

    // The player keeps its animation going on an order in the state it has: nothing drawn.
    s.middle()->fill(nullptr, kKey);
    const std::uint64_t clear = s.checksum(SURFACE_MIDDLE);
    EXPECT_EQ(h->MoveTo(1100, 900, "walk"), 1);
    EXPECT_EQ(h->m_nDirection, 4);
    EXPECT_EQ(h->m_nStep, 1);
    EXPECT_EQ(s.checksum(SURFACE_MIDDLE), clear);
    // Another state starts from step 0.
    EXPECT_EQ(h->MoveTo(1100, 900, "run"), 1);
    EXPECT_STREQ(h->GetState(), "run");
    EXPECT_EQ(h->m_nStep, 0);
    EXPECT_EQ(s.mid(h->m_nX, h->m_nY), pic("hero", "run", 4, 0));

    // An NPC's animation restarts on every order.
    auto wolf = npc("wolf.pmg", "wolf", 1, 500, 500);
    wolf->MoveTo(600, 500, "walk");
    s.frame(*wolf, kFree);
    s.frame(*wolf, kFree);
    EXPECT_EQ(wolf->m_nStep, 2);
    s.middle()->fill(nullptr, kKey);
    wolf->MoveTo(600, 500, "walk");
    EXPECT_EQ(wolf->m_nStep, 0);
    EXPECT_EQ(s.mid(wolf->m_nX, wolf->m_nY), pic("wolf", "walk", 3, 0));

    // Out of MP the player walks where it was told to run; an NPC runs whatever its MP.
    h->m_nMP = 0;
    h->MoveTo(1200, 900, "run");
    EXPECT_STREQ(h->GetState(), "walk");
    wolf->m_nMP = 0;
    wolf->MoveTo(700, 500, "run");
    EXPECT_STREQ(wolf->GetState(), "run");
    h->m_nMP = 1;
    h->MoveTo(1200, 900, "run");
    EXPECT_STREQ(h->GetState(), "run");

    // Refused while fighting or dying: nothing changes.
    for (const char* state : {"fight", "die", "dieout"}) {
        SCOPED_TRACE(state);
        h->SetAnimation(5, state, 0);
        h->m_nStep = 2;
        EXPECT_EQ(h->MoveTo(300, 300, "walk"), 0);
        EXPECT_STREQ(h->GetState(), state);
        EXPECT_EQ(h->m_nDestX, 1200);
        EXPECT_EQ(h->m_nDestY, 900);
        EXPECT_EQ(h->m_nDirection, 5);
        EXPECT_EQ(h->m_nStep, 2);
    }
    h->Stand();
    EXPECT_EQ(h->MoveTo(300, 300, nullptr), 0);
}

TEST_F(RoleActions, WalkingStepsThreePixelsRunningSixAndThePlayerStandsOnArrival) {
    auto h = hero();
    h->MoveTo(1030, 800, "walk");
    // Nine steps of 3 reach 1027, within a step of 1030: the tenth frame stands there.
    for (int k = 1; k <= 9; ++k) {
        s.frame(*h, kFree);
        EXPECT_EQ(h->m_nX, 1000 + 3 * k);
        EXPECT_EQ(h->m_nY, 800);
        EXPECT_EQ(h->m_nStep, k % 4);
        EXPECT_EQ(s.mid(h->m_nX, 800), pic("hero", "walk", 3, k % 4)) << k;
    }
    EXPECT_EQ(CRole::s_nWalkCount, 9);
    s.host.traces.clear();
    s.frame(*h, kFree);
    EXPECT_STREQ(h->GetState(), "stand");
    EXPECT_EQ(h->m_nX, 1027);
    EXPECT_EQ(s.mid(1027, 800), pic("hero", "stand", 3, 0));
    EXPECT_EQ(std::count(s.host.traces.begin(), s.host.traces.end(), "get there,stand!\n"), 1);
    EXPECT_EQ(CRole::s_nWalkCount, 9);  // the arrival is no step

    // Running: 6 pixels along the line, truncated.
    h->MoveTo(1127, 900, "run");
    s.frame(*h, kFree);
    EXPECT_EQ(h->m_nX, 1031);  // 1027 + 4.24
    EXPECT_EQ(h->m_nY, 804);
    EXPECT_EQ(s.mid(1031, 804), pic("hero", "run", 4, 1));

    // An NPC that arrives walks on to a random point near it: r1, then r2.
    auto wolf = npc("wolf.pmg", "wolf", 1, 500, 500);
    wolf->MoveTo(502, 497, "walk");
    plat::srand(7);
    const int r1 = plat::rand();
    const int r2 = plat::rand();
    const plat::Point expected = rolerules::randomPoint(500, 500, r1, r2);
    plat::srand(7);
    s.frame(*wolf, kFree);
    EXPECT_EQ(wolf->m_nDestX, expected.x);
    EXPECT_EQ(wolf->m_nDestY, expected.y);
    EXPECT_STREQ(wolf->GetState(), "walk");
    EXPECT_EQ(wolf->m_nX, 500);
    EXPECT_EQ(wolf->m_nDirection, rolerules::faceDirection(500, 500, expected.x, expected.y, 2));
}

TEST_F(RoleActions, TheRunningPlayerPaysOneMPAtEveryFortiethStepOfAllRolesAndWalksWhenOut) {
    auto h = hero();
    auto wolf = npc("wolf.pmg", "wolf", 1, 500, 500);
    h->m_nMP = 1;
    CRole::s_nWalkCount = 37;
    h->MoveTo(2000, 800, "run");
    wolf->MoveTo(2000, 500, "run");
    s.frame(*h, kFree);
    EXPECT_EQ(CRole::s_nWalkCount, 38);
    s.frame(*wolf, kFree);  // every role's step counts, and an NPC never pays
    EXPECT_EQ(CRole::s_nWalkCount, 39);
    EXPECT_EQ(wolf->m_nMP, 50);
    EXPECT_EQ(h->m_nMP, 1);
    s.frame(*h, kFree);
    EXPECT_EQ(CRole::s_nWalkCount, 40);
    EXPECT_EQ(h->m_nMP, 0);
    EXPECT_STREQ(h->GetState(), "run");
    // Out of MP the next frame turns the run into a walk, in place.
    const int x = h->m_nX;
    s.frame(*h, kFree);
    EXPECT_STREQ(h->GetState(), "walk");
    EXPECT_EQ(h->m_nX, x);
    EXPECT_EQ(s.mid(x, 800), pic("hero", "walk", 3, 0));
    s.frame(*h, kFree);
    EXPECT_EQ(h->m_nX, x + 3);
    EXPECT_EQ(CRole::s_nWalkCount, 41);
    h->MoveTo(2000, 800, "run");
    EXPECT_STREQ(h->GetState(), "walk");

    // The counter goes back to 40 only when the player pays: a walking player or a running
    // NPC at a multiple of 40 leaves it.
    h->m_nMP = 10;
    CRole::s_nWalkCount = 79;
    s.frame(*h, kFree);
    EXPECT_EQ(CRole::s_nWalkCount, 80);
    EXPECT_EQ(h->m_nMP, 10);
    CRole::s_nWalkCount = 119;
    s.frame(*wolf, kFree);
    EXPECT_EQ(CRole::s_nWalkCount, 120);
    // The player pays again 40 steps after it paid.
    h->MoveTo(2000, 800, "run");
    CRole::s_nWalkCount = 40;
    for (int k = 0; k < 39; ++k) s.frame(*h, kFree);
    EXPECT_EQ(h->m_nMP, 10);
    s.frame(*h, kFree);
    EXPECT_EQ(h->m_nMP, 9);
    EXPECT_EQ(CRole::s_nWalkCount, 40);
    // A counter at the end of the int range stays there.
    CRole::s_nWalkCount = INT_MAX;
    s.frame(*h, kFree);
    EXPECT_EQ(CRole::s_nWalkCount, INT_MAX);
}

TEST_F(RoleActions, ABlockedRoleBumpsIntoItsTargetStandsOrWalksElsewhere) {
    auto h = hero();
    auto wolf = npc("wolf.pmg", "wolf", 3, 1500, 800);

    // The player blocked by something else stands and keeps its target.
    h->SetTarget(3, wolf.get());
    h->MoveTo(1200, 800, "walk");
    s.host.traces.clear();
    s.frame(*h, kBlocked);
    EXPECT_STREQ(h->GetState(), "stand");
    EXPECT_EQ(s.mid(1000, 800), pic("hero", "stand", 3, 0));
    EXPECT_EQ(h->GetTarget(), wolf.get());
    EXPECT_EQ(h->m_nTargetIndex, 3);
    EXPECT_EQ(std::count(s.host.traces.begin(), s.host.traces.end(), "get block,stand!\n"), 1);
    EXPECT_NE(s.host.allTraces().find("x=1000,y=800,fightRole->x=1500,fightRole->y=800\n"), std::string::npos);

    // Bumping into the target starts the skill.
    h->MoveTo(1200, 800, "walk");
    s.sounds();
    s.frame(*h, flagsOf(3, false));
    EXPECT_STREQ(h->GetState(), "fight");
    EXPECT_EQ(h->m_nStep, 1);
    EXPECT_EQ(s.mid(1000, 800), pic("hero", "fight", 3, 0));
    EXPECT_EQ(s.sounds(), std::vector<std::string>{"role_fight.wav"});
    // A point that is free counts as free whoever stands there.
    h->Stand();
    h->MoveTo(1200, 800, "walk");
    s.frame(*h, flagsOf(3, true));
    EXPECT_STREQ(h->GetState(), "walk");

    // An NPC without a target, or whose target is dying, walks to a random point.
    for (const char* targetState : {"", "die", "dieout"}) {
        SCOPED_TRACE(targetState);
        auto w = npc("wolf.pmg", "wolf", 1, 500, 500);
        if (targetState[0]) {
            h->SetAnimation(5, targetState, 0);
            w->SetTarget(0, h.get());
        }
        w->MoveTo(800, 500, "walk");
        plat::srand(11);
        const int r1 = plat::rand(), r2 = plat::rand();
        const plat::Point expected = rolerules::randomPoint(500, 500, r1, r2);
        plat::srand(11);
        s.frame(*w, kBlocked);
        EXPECT_EQ(w->m_nDestX, expected.x);
        EXPECT_EQ(w->m_nDestY, expected.y);
        EXPECT_EQ(w->m_nX, 500);
        EXPECT_EQ(w->m_nWaitCount, 0);
    }
}

TEST_F(RoleActions, AChasingNpcThatIsBlockedDetoursToTheLeftAndReAimsAfterFourSteps) {
    auto h = hero(1000, 800);
    // The target 300 pixels away in each direction: the NPC faces it, then turns left of it.
    const struct {
        int dx, dy;
        plat::Point detour;
        int detourDirection;
    } rows[] = {
        {0, -1, {900, 800}, 7}, {1, -1, {900, 700}, 8},  {1, 0, {1000, 700}, 1},  {1, 1, {1100, 700}, 2},
        {0, 1, {1100, 800}, 3}, {-1, 1, {1100, 900}, 4}, {-1, 0, {1000, 900}, 5}, {-1, -1, {900, 900}, 6},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.dx << "," << r.dy);
        auto w = npc("wolf.pmg", "wolf", 1, 1000, 800);
        h->SetPosition(1000 + 300 * r.dx, 800 + 300 * r.dy, 5);
        w->SetTarget(0, h.get());
        w->MoveTo(h->m_nX, h->m_nY, "walk");
        s.frame(*w, kBlocked);
        EXPECT_EQ(w->m_nDestX, r.detour.x);
        EXPECT_EQ(w->m_nDestY, r.detour.y);
        EXPECT_EQ(w->m_nDirection, r.detourDirection);
        EXPECT_EQ(w->m_nWaitCount, 4);
        EXPECT_STREQ(w->GetState(), "walk");
        EXPECT_EQ(w->m_nX, 1000);
        EXPECT_EQ(w->m_nY, 800);
    }

    // Four chase steps go on toward the detour; the fifth re-aims at the target.
    h->SetPosition(1300, 800, 5);
    auto w = npc("wolf.pmg", "wolf", 1, 1000, 800);
    w->SetTarget(0, h.get());
    w->MoveTo(1300, 800, "walk");
    s.frame(*w, kBlocked);
    ASSERT_EQ(w->m_nDestY, 700);
    for (int wait = 3; wait >= 0; --wait) {
        s.frame(*w, kFree);
        EXPECT_EQ(w->m_nWaitCount, wait);
        EXPECT_EQ(w->m_nDestX, 1000);
        EXPECT_EQ(w->m_nDestY, 700);
    }
    EXPECT_EQ(w->m_nY, 800 - 12);
    s.frame(*w, kFree);
    EXPECT_EQ(w->m_nDestX, 1300);
    EXPECT_EQ(w->m_nDestY, 800);
    EXPECT_EQ(w->m_nDirection, 3);

    // Blocked again during the wait: a new detour from the heading it has then (up, toward the
    // first detour point), and the wait starts again.
    auto v = npc("wolf.pmg", "wolf", 2, 1000, 800);
    v->SetTarget(0, h.get());
    v->MoveTo(1300, 800, "walk");
    s.frame(*v, kBlocked);
    ASSERT_EQ(v->m_nDirection, 1);
    s.frame(*v, kFree);
    const int x = v->m_nX, y = v->m_nY;
    s.frame(*v, kBlocked);
    EXPECT_EQ(v->m_nDestX, x - 100);
    EXPECT_EQ(v->m_nDestY, y);
    EXPECT_EQ(v->m_nDirection, 7);
    EXPECT_EQ(v->m_nWaitCount, 4);

    // A heading outside 1..8 takes no detour; only the wait is set.
    v->m_nDirection = 0;
    v->m_nWaitCount = 2;
    v->SetDestination(1234, 567);
    s.frame(*v, kBlocked);
    EXPECT_EQ(v->m_nDestX, 1234);
    EXPECT_EQ(v->m_nDestY, 567);
    EXPECT_EQ(v->m_nWaitCount, 4);
}

TEST_F(RoleActions, AChaserStrikesOnceItsTargetIsInRangeAndAHealerCastsInsteadOfWalking) {
    auto h = hero(1039, 800);
    auto w = npc("wolf.pmg", "wolf", 1, 1000, 800);
    w->SetFightSound("wolf_fight.wav");
    w->SetTarget(0, h.get());
    w->MoveTo(1500, 900, "walk");
    s.sounds();
    // Strike reaches 40 pixels: 39 is in range.
    s.frame(*w, kFree);
    EXPECT_STREQ(w->GetState(), "fight");
    EXPECT_EQ(w->m_nDirection, 3);
    EXPECT_EQ(w->m_nStep, 1);
    EXPECT_EQ(w->m_nX, 1000);
    EXPECT_EQ(s.mid(1000, 800), pic("wolf", "fight", 3, 0));
    EXPECT_EQ(s.sounds(), std::vector<std::string>{"wolf_fight.wav"});

    // 40 is not: the chaser aims at the target and steps toward it.
    h->SetPosition(1040, 800, 5);
    auto v = npc("wolf.pmg", "wolf", 2, 1000, 800);
    v->SetTarget(0, h.get());
    v->MoveTo(1000, 1000, "walk");
    s.frame(*v, kFree);
    EXPECT_STREQ(v->GetState(), "walk");
    EXPECT_EQ(v->m_nDestX, 1040);
    EXPECT_EQ(v->m_nDestY, 800);
    EXPECT_EQ(v->m_nX, 1003);

    // A skill whose record says range 0 reaches 20.
    v->SetCurrentSkill(ActionScreen::kDud, 1);
    h->SetPosition(1023, 800, 5);
    s.frame(*v, kFree);  // 1003 to 1023 is 20
    EXPECT_STREQ(v->GetState(), "walk");
    EXPECT_EQ(v->m_nX, 1006);
    s.frame(*v, kFree);  // 17
    EXPECT_STREQ(v->GetState(), "fight");

    // A dying target is chased no more: the walk goes on to where it was.
    auto u = npc("wolf.pmg", "wolf", 3, 1000, 800);
    u->SetTarget(0, h.get());
    u->MoveTo(1000, 1000, "walk");
    h->SetAnimation(5, "die", 0);
    s.frame(*u, kFree);
    EXPECT_STREQ(u->GetState(), "walk");
    EXPECT_EQ(u->m_nDestX, 1000);
    EXPECT_EQ(u->m_nDestY, 1000);
    EXPECT_EQ(u->m_nY, 803);

    // A current skill that heals is cast instead of walking.
    auto healer = hero(600, 600);
    ASSERT_EQ(healer->SetCurrentSkill(ActionScreen::kMend, 1), 1);
    healer->MoveTo(900, 600, "walk");
    s.frame(*healer, kFree);
    EXPECT_STREQ(healer->GetState(), "fight");
    EXPECT_EQ(healer->m_nX, 600);
}

TEST_F(RoleActions, ASkillIsRefusedBelowItsCostWithoutASkillAndWithoutFightFrames) {
    auto h = hero();
    auto wolf = npc("wolf.pmg", "wolf", 1, 1200, 800);

    // The player below the cost: the tip, the target dropped, standing.
    h->SetCurrentSkill(ActionScreen::kFlame, 1);
    h->m_nMP = 9;
    h->SetTarget(1, wolf.get());
    h->SetStatus(3);
    s.sounds();
    s.middle()->fill(nullptr, kKey);
    h->BeginSkill();
    EXPECT_EQ(s.tip(), "My MP is not enough, I cann't use current skill now.");
    EXPECT_EQ(h->GetTarget(), nullptr);
    EXPECT_EQ(h->m_nTargetIndex, -1);
    EXPECT_EQ(h->GetStatus(), 11);
    EXPECT_STREQ(h->GetState(), "stand");
    EXPECT_EQ(h->m_nStep, 1);
    EXPECT_EQ(s.mid(1000, 800), pic("hero", "stand", 5, 1));
    EXPECT_TRUE(s.sounds().empty());
    EXPECT_EQ(h->m_nMP, 9);

    // An NPC below the cost stands the same way, without a word.
    wolf->SetCurrentSkill(ActionScreen::kBite, 1);
    wolf->m_nMP = 4;
    wolf->SetTarget(0, h.get());
    wolf->BeginSkill();
    EXPECT_EQ(s.tip(), "");
    EXPECT_EQ(wolf->GetTarget(), nullptr);
    EXPECT_STREQ(wolf->GetState(), "stand");
    wolf->m_nMP = 5;
    wolf->BeginSkill();
    EXPECT_STREQ(wolf->GetState(), "fight");

    // Already fighting: nothing more.
    wolf->m_nStep = 2;
    wolf->BeginSkill();
    EXPECT_EQ(wolf->m_nStep, 2);
    EXPECT_TRUE(std::vector<std::string>{"role_fight.wav"} == s.sounds());

    // No skill to use, or no skill object: nothing at all.
    auto idle = hero(400, 400);
    idle->Stand();
    idle->SetCurrentSkill(0, 1);
    idle->BeginSkill();
    EXPECT_STREQ(idle->GetState(), "stand");
    idle->m_pSkill.reset();
    idle->BeginSkill();
    EXPECT_STREQ(idle->GetState(), "stand");
    EXPECT_TRUE(s.sounds().empty());

    // A role without fight frames cannot play a blow out: it stands and drops its target.
    auto magpie = npc("magpie.pmg", "magpie", 2, 700, 700);
    magpie->SetTarget(0, h.get());
    magpie->MoveTo(900, 700, "walk");
    magpie->BeginSkill();
    EXPECT_STREQ(magpie->GetState(), "stand");
    EXPECT_EQ(magpie->GetTarget(), nullptr);
    EXPECT_EQ(magpie->m_nTargetIndex, -1);
    EXPECT_TRUE(s.sounds().empty());
    // Chasing into range does the same, frame after frame, without touching the fight frames.
    magpie->SetTarget(0, h.get());
    h->SetPosition(710, 700, 5);
    magpie->MoveTo(900, 700, "walk");
    s.frame(*magpie, kFree);
    EXPECT_STREQ(magpie->GetState(), "stand");
    s.frame(*magpie, kFree);
    EXPECT_STREQ(magpie->GetState(), "stand");
}

// One blow from BeginSkill to its resolution.
struct Blow {
    const char* what;
    bool byNpc;  // the wolf strikes the player; else the player strikes the wolf
    int skill;
    int hitRate;
    int raw;       // the clock-seeded draw
    bool target;   // the attacker has a target
    int hpBefore;  // of the one struck, or of the attacker for a heal
    int hpAfter;
    int mpAfter;  // of the attacker, from 50
    bool hit;     // the skill's sound plays and its effect starts
    const char* after;
};

TEST_F(RoleActions, ABlowResolvesAfterTheLastFightFrameByTheRollDamageAndCost) {
    const Blow blows[] = {
        {"player misses at 90 with 91", false, ActionScreen::kFlame, 90, 91, true, 100, 100, 45, false, "stand"},
        {"player misses at 90 with 99", false, ActionScreen::kFlame, 90, 99, true, 100, 100, 45, false, "stand"},
        {"player at 91 never misses: 99 is half", false, ActionScreen::kFlame, 91, 99, true, 100, 75, 40, true,
         "stand"},
        {"player at 30 with 30: full", false, ActionScreen::kFlame, 30, 30, true, 100, 60, 40, true, "stand"},
        {"player at 30 with 31: half", false, ActionScreen::kFlame, 30, 31, true, 100, 75, 40, true, "stand"},
        {"npc at 90 with 14 (96) misses", true, ActionScreen::kFlame, 90, 14, true, 100, 100, 50, false, "walk"},
        {"npc at 90 with 36 (96) misses", true, ActionScreen::kFlame, 90, 36, true, 100, 100, 50, false, "walk"},
        {"npc at 90 with 64 (96) misses", true, ActionScreen::kFlame, 90, 64, true, 100, 100, 50, false, "walk"},
        {"npc at 90 with 86 (96) misses", true, ActionScreen::kFlame, 90, 86, true, 100, 100, 50, false, "walk"},
        {"npc at 90 with 91 (81) hits", true, ActionScreen::kFlame, 90, 91, true, 100, 60, 50, true, "walk"},
        {"npc at 30 with 6 (36): half", true, ActionScreen::kFlame, 30, 6, true, 100, 75, 50, true, "walk"},
        {"npc at 30 with 5 (25): full", true, ActionScreen::kFlame, 30, 5, true, 100, 60, 50, true, "walk"},
        {"a heal", false, ActionScreen::kMend, 30, 10, false, 50, 90, 35, true, "stand"},
        {"a heal up to the limit", false, ActionScreen::kMend, 30, 10, false, 80, 100, 35, true, "stand"},
        {"a heal at half power", false, ActionScreen::kMend, 30, 50, false, 50, 70, 35, true, "stand"},
        {"a heal that misses", false, ActionScreen::kMend, 30, 95, false, 50, 50, 43, false, "stand"},
        {"a blow without a target", false, ActionScreen::kFlame, 30, 10, false, 100, 100, 50, true, "stand"},
        {"a blow of negative power", false, ActionScreen::kDud, 30, 10, true, 100, 100, 50, true, "stand"},
        {"a blow of no cost", false, ActionScreen::kStrike, 30, 10, true, 100, 80, 50, true, "stand"},
    };
    const char* const skillSound[] = {"", "hit.wav", "flame.wav", "mend.wav", "bite.wav", ""};
    for (const Blow& b : blows) {
        SCOPED_TRACE(b.what);
        auto h = hero(1000, 800, 3);
        auto w = npc("wolf.pmg", "wolf", 1, 1030, 800);
        CRole& attacker = b.byNpc ? static_cast<CRole&>(*w) : *h;
        CRole& struck = b.byNpc ? *h : static_cast<CRole&>(*w);
        if (b.byNpc) {
            w->SetPosition(1000, 800, 3);
            h->SetPosition(1030, 800, 7);
        }
        const bool heal = b.skill == ActionScreen::kMend;
        CRole& measured = heal ? attacker : struck;
        measured.m_nHP = b.hpBefore;
        ASSERT_EQ(attacker.SetCurrentSkill(b.skill, 1), 1);
        attacker.m_nHitRate = b.hitRate;
        attacker.Stand();
        if (b.target) attacker.SetTarget(b.byNpc ? 0 : 1, &struck);
        s.rollAt(b.raw);
        s.sounds();
        attacker.BeginSkill();
        EXPECT_EQ(resolve(attacker), b.byNpc ? 2 : 3);  // the fight frames after the first
        EXPECT_EQ(measured.m_nHP, b.hpAfter);
        EXPECT_EQ(attacker.m_nMP, b.mpAfter);
        EXPECT_STREQ(attacker.GetState(), b.after);
        std::vector<std::string> heard = {"role_fight.wav"};
        if (b.hit && skillSound[b.skill][0]) heard.push_back(skillSound[b.skill]);
        EXPECT_EQ(s.sounds(), heard);
        // Effect frames 0 and 1 show in the frame the blow lands, where it lands: frame 0, the
        // larger, shows below the frame the one struck turns in; frame 1 lies over its middle.
        const bool effect = b.hit && (heal || b.target) && b.skill != ActionScreen::kDud;
        const int ex = heal ? 1000 : 1030;
        EXPECT_EQ(s.mid(ex, 800) == fxColour[1], effect);
        EXPECT_EQ(s.mid(ex, 822) == fxColour[0], effect);
        EXPECT_EQ(attacker.m_pSkill->IsEffectActive(), effect ? 1 : 0);
        // The player's blow ends its fight and its target; an NPC walks on after its target.
        if (!b.byNpc) {
            EXPECT_EQ(attacker.GetTarget(), nullptr);
            EXPECT_EQ(attacker.m_nTargetIndex, -1);
        } else {
            EXPECT_EQ(attacker.GetTarget(), &struck);
        }
        EXPECT_EQ(s.deaths(), 0);
    }
}

TEST_F(RoleActions, TheEffectEndsTheFrameAfterItsLastPicture) {
    auto h = hero(1000, 800, 3);
    auto w = npc("wolf.pmg", "wolf", 1, 1030, 800);
    h->m_nHitRate = 100;
    h->SetTarget(1, w.get());
    h->BeginSkill();  // Strike: three effect frames
    resolve(*h);
    EXPECT_EQ(s.mid(1030, 800), fxColour[1]);
    EXPECT_EQ(s.mid(1030, 822), fxColour[0]);
    s.frame(*h, 0);
    EXPECT_EQ(s.mid(1030, 800), fxColour[2]);
    EXPECT_EQ(s.mid(1030, 822), kKey);
    EXPECT_EQ(h->m_pSkill->IsEffectActive(), 1);
    s.frame(*h, 0);
    EXPECT_EQ(s.mid(1030, 800), kKey);
    EXPECT_EQ(h->m_pSkill->IsEffectActive(), 0);
}

TEST_F(RoleActions, DamageGoesThroughTheDefenceAndALethalBlowKillsOnce) {
    const struct {
        char sign;
        int amount, defence, hpBefore, hpAfter;
    } cases[] = {
        {'-', 5, 10, 100, 95}, {'-', 8, 10, 100, 95},  {'-', 20, 3, 100, 83}, {'-', 3, 1000, 100, 97},
        {'-', 6, 0, 100, 94},  {'-', -4, 0, 100, 100}, {'+', 30, 0, 50, 80},  {'+', 30, 0, 90, 100},
        {'+', 1, 0, 120, 100}, {'+', -30, 0, 50, 50},  {'x', 30, 0, 50, 50},  {'\0', 30, 0, 50, 50},
    };
    auto w = npc("wolf.pmg", "wolf", 1, 1000, 800);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sign << c.amount << " against " << c.defence);
        w->m_nHP = c.hpBefore;
        w->m_nDefence = c.defence;
        w->SetNowHealth(c.sign, c.amount);
        EXPECT_EQ(w->m_nHP, c.hpAfter);
    }
    EXPECT_EQ(s.deaths(), 0);

    // To 0 exactly, or below: HP 0, one death for the missions, the first die frame.
    for (int amount : {5, 50}) {
        auto v = npc("wolf.pmg", "wolf", 1, 1000, 800);
        v->SetDirection(6);
        v->Stand();
        v->m_nHP = 5;
        const int before = s.deaths();
        s.middle()->fill(nullptr, kKey);
        v->SetNowHealth('-', amount);
        EXPECT_EQ(v->m_nHP, 0);
        EXPECT_EQ(s.deaths(), before + 1);
        EXPECT_STREQ(v->GetState(), "die");
        EXPECT_EQ(v->m_nStep, 1);
        EXPECT_EQ(s.mid(1000, 800), pic("wolf", "die", 6, 0));
        // The dead take no more: no second death, nothing drawn, the step kept.
        s.middle()->fill(nullptr, kKey);
        v->SetNowHealth('-', 50);
        EXPECT_EQ(v->m_nHP, 0);
        EXPECT_EQ(s.deaths(), before + 1);
        EXPECT_EQ(v->m_nStep, 1);
        EXPECT_EQ(s.mid(1000, 800), kKey);
    }
    // Without a "die" animation the role dies out at once, and stays so.
    auto ghost = npc("ghost.pmg", "ghost", 2, 600, 600);
    ghost->SetNowHealth('-', 500);
    EXPECT_STREQ(ghost->GetState(), "dieout");
    EXPECT_EQ(s.deaths(), 3);
    s.frame(*ghost, 0);
    EXPECT_STREQ(ghost->GetState(), "dieout");
}

TEST_F(RoleActions, TheDyingPlayTheirDieFramesAndLeaveTheLastOnTheGroundLayer) {
    constexpr std::uint16_t kGrass = 0x2444;
    s.graph.m_pSurface[SURFACE_GROUND]->fill(nullptr, kGrass);
    auto h = hero(1000, 800, 2);
    h->m_bHighlight = 1;  // the dying are drawn plain
    h->SetNowHealth('-', 500);
    s.frame(*h, 0);
    EXPECT_STREQ(h->GetState(), "die");
    EXPECT_EQ(s.mid(1000, 800), pic("hero", "die", 2, 1));
    EXPECT_EQ(s.at(SURFACE_GROUND, 1000, 800), kGrass);
    s.frame(*h, 0);
    EXPECT_STREQ(h->GetState(), "dieout");
    EXPECT_EQ(h->m_nStep, 2);
    EXPECT_EQ(h->m_bHighlight, 0);
    EXPECT_EQ(s.mid(1000, 800), pic("hero", "die", 2, 2));
    // The corpse in the ground layer: the frame's rectangle, keyed.
    EXPECT_EQ(s.at(SURFACE_GROUND, 1000, 800), pic("hero", "die", 2, 2));
    EXPECT_EQ(s.at(SURFACE_GROUND, 980, 770), pic("hero", "die", 2, 2));
    EXPECT_EQ(s.at(SURFACE_GROUND, 1019, 770), kGrass);  // the picture's key pixel
    EXPECT_EQ(s.at(SURFACE_GROUND, 979, 800), kGrass);
    EXPECT_EQ(s.at(SURFACE_GROUND, 1000, 830), kGrass);

    // Each later update paints the last frame again, on the cleared middle layer and the
    // ground, and leaves the role in "dieout".
    s.graph.m_pSurface[SURFACE_GROUND]->fill(nullptr, kGrass);
    for (int k = 0; k < 3; ++k) {
        s.frame(*h, kFree);
        EXPECT_STREQ(h->GetState(), "dieout");
        EXPECT_EQ(h->m_nStep, 2);
        EXPECT_EQ(s.mid(1000, 800), pic("hero", "die", 2, 2));
        EXPECT_EQ(s.at(SURFACE_GROUND, 1000, 800), pic("hero", "die", 2, 2));
    }
    EXPECT_EQ(h->MoveTo(1200, 800, "walk"), 0);
    EXPECT_EQ(s.deaths(), 1);
}

TEST_F(RoleActions, AKillGivesThePlayerTheTargetsExperienceWithOneLevelUpAtMost) {
    const struct {
        int exp;  // the wolf's
        int level, playerExp, nextExp;
        bool levelUp;
    } kills[] = {{50, 1, 50, 100, false}, {100, 2, 0, 280, true}, {400, 2, 0, 280, true}, {0, 1, 0, 100, false}};
    for (const auto& k : kills) {
        SCOPED_TRACE(k.exp);
        auto h = hero(1000, 800, 3);
        auto w = npc("wolf.pmg", "wolf", 1, 1030, 800, k.exp);
        w->m_nHP = 20;
        w->SetDestination(55, 66);
        h->SetCurrentSkill(ActionScreen::kFlame, 1);
        h->m_nHitRate = 100;
        h->SetTarget(1, w.get());
        const int deaths = s.deaths();
        s.sounds();
        s.tip();
        h->BeginSkill();
        resolve(*h);
        EXPECT_EQ(w->m_nHP, 0);
        EXPECT_STREQ(w->GetState(), "die");
        EXPECT_EQ(s.deaths(), deaths + 1);
        EXPECT_EQ(h->m_nLevel, k.level);
        EXPECT_EQ(h->m_nExp, k.playerExp);
        EXPECT_EQ(h->m_nNextExp, k.nextExp);
        EXPECT_EQ(s.tip(), k.levelUp ? "Level Up!" : "");
        std::vector<std::string> heard = {"role_fight.wav", "flame.wav"};
        if (k.levelUp) heard.push_back("level_up.wav");
        EXPECT_EQ(s.sounds(), heard);
        // The dead do not answer the blow: no target, no walk.
        EXPECT_EQ(w->GetTarget(), nullptr);
        EXPECT_EQ(w->m_nDestX, 55);
        EXPECT_EQ(w->m_nDestY, 66);
        EXPECT_STREQ(w->GetState(), "die");

        // A blow at the corpse: no damage, no death, no experience.
        const int exp = h->m_nExp;
        h->SetTarget(1, w.get());
        h->BeginSkill();
        resolve(*h);
        EXPECT_EQ(h->m_nExp, exp);
        EXPECT_EQ(s.deaths(), deaths + 1);
    }

    // An NPC that kills gains nothing.
    auto h = hero(1030, 800);
    auto w = npc("wolf.pmg", "wolf", 1, 1000, 800);
    h->m_nHP = 5;
    w->m_nHitRate = 100;
    w->SetTarget(0, h.get());
    w->BeginSkill();
    resolve(*w);
    EXPECT_EQ(h->m_nHP, 0);
    EXPECT_STREQ(h->GetState(), "die");
    EXPECT_EQ(w->m_nExp, 0);
    EXPECT_EQ(w->m_nLevel, 1);
}

TEST_F(RoleActions, TheNpcAimedAtTurnsOnTheAttackerFleesOrDoesNothing) {
    auto h = hero(1000, 800, 3);
    h->m_nHitRate = 100;
    auto strike = [&](CRole& target) {
        h->Stand();
        h->SetTarget(target.GetIndex(), &target);
        h->BeginSkill();
        resolve(*h);
    };

    // A fighter takes the attacker as its target and walks toward it.
    auto wolf = npc("wolf.pmg", "wolf", 4, 1030, 800);
    wolf->SetStatus(3);
    strike(*wolf);
    EXPECT_EQ(wolf->m_nHP, 80);
    EXPECT_EQ(wolf->GetTarget(), h.get());
    EXPECT_EQ(wolf->m_nTargetIndex, 0);
    EXPECT_EQ(wolf->GetStatus(), 11);
    EXPECT_STREQ(wolf->GetState(), "walk");
    EXPECT_EQ(wolf->m_nDestX, 1000);
    EXPECT_EQ(wolf->m_nDestY, 800);
    EXPECT_EQ(wolf->m_nDirection, 7);
    // One that already targets the attacker is left to its chase.
    wolf->SetDestination(1500, 1500);
    strike(*wolf);
    EXPECT_EQ(wolf->m_nHP, 60);
    EXPECT_EQ(wolf->m_nDestX, 1500);
    // A fighter that is fighting keeps its blow, and still takes the attacker as its target.
    auto other = npc("wolf.pmg", "wolf", 5, 1030, 800);
    other->SetAnimation(5, "fight", 0);
    strike(*other);
    EXPECT_EQ(other->GetTarget(), h.get());
    EXPECT_STREQ(other->GetState(), "fight");

    // A walker without fight frames flees to a random point: r1, then r2.
    auto magpie = npc("magpie.pmg", "magpie", 6, 1030, 800);
    plat::srand(21);
    const int r1 = plat::rand(), r2 = plat::rand();
    const plat::Point away = rolerules::randomPoint(1030, 800, r1, r2);
    plat::srand(21);
    strike(*magpie);
    EXPECT_EQ(magpie->m_nDestX, away.x);
    EXPECT_EQ(magpie->m_nDestY, away.y);
    EXPECT_STREQ(magpie->GetState(), "walk");
    EXPECT_EQ(magpie->GetTarget(), nullptr);

    // A role that only stands does nothing.
    auto stone = npc("stone.pmg", "stone", 7, 1030, 800);
    stone->Stand();
    stone->SetDestination(3, 4);
    strike(*stone);
    EXPECT_EQ(stone->m_nHP, 80);
    EXPECT_STREQ(stone->GetState(), "stand");
    EXPECT_EQ(stone->m_nDestX, 3);
    EXPECT_EQ(stone->GetTarget(), nullptr);
}

TEST_F(RoleActions, AFightingRoleWithoutASkillObjectStands) {
    auto w = npc("wolf.pmg", "wolf", 1, 1000, 800);
    auto h = hero(1030, 800);
    w->SetTarget(0, h.get());
    w->SetAnimation(3, "fight", 0);
    w->m_pSkill.reset();
    w->m_nStep = 1;
    EXPECT_EQ(resolve(*w), 2);
    EXPECT_STREQ(w->GetState(), "stand");
    EXPECT_EQ(w->GetTarget(), nullptr);
    EXPECT_EQ(w->m_nTargetIndex, -1);
    EXPECT_EQ(h->m_nHP, 100);
    EXPECT_EQ(s.logLines("the fighting npc has no skill."), 1);
}

TEST_F(RoleActions, ATargetDroppedBeforeItsRoleIsDeletedLeavesLaterUpdatesClean) {
    auto h = hero(1000, 800);
    auto* wolf = new TestNpc("wolf.pmg", "wolf", 1, 0);
    wolf->SetPosition(1300, 800, 5);
    auto other = npc("wolf.pmg", "wolf", 2, 700, 800);
    h->SetTarget(1, wolf);
    other->SetTarget(0, h.get());
    wolf->SetTarget(0, h.get());
    h->SetStatus(3);

    // The drop call leaves a target that is another role.
    h->ForgetTarget(other.get());
    other->ForgetTarget(wolf);
    EXPECT_EQ(h->GetTarget(), wolf);
    EXPECT_EQ(h->GetStatus(), 3);
    EXPECT_EQ(other->GetTarget(), h.get());
    h->ForgetTarget(nullptr);
    EXPECT_EQ(h->GetTarget(), wolf);

    // The roster drops every pointer to the wolf before it deletes it.
    h->ForgetTarget(wolf);
    other->ForgetTarget(wolf);
    EXPECT_EQ(h->GetTarget(), nullptr);
    EXPECT_EQ(h->m_nTargetIndex, -1);
    EXPECT_EQ(h->GetStatus(), 11);
    delete wolf;
    h->MoveTo(1300, 800, "run");
    for (int k = 0; k < 10; ++k) s.frame(*h, kFree);
    EXPECT_EQ(h->m_nX, 1060);
    EXPECT_EQ(h->GetTarget(), nullptr);
    // A blow resolving after the drop has no target: nothing to reach.
    h->BeginSkill();
    resolve(*h);
    EXPECT_STREQ(h->GetState(), "stand");
}

TEST_F(RoleActions, TargetsRatiosStepPointsAndTheViewOrigin) {
    auto h = hero(1000, 800);
    EXPECT_EQ(h->SetTarget(-1, nullptr), -1);
    EXPECT_EQ(h->GetStatus(), 11);  // even for none
    h->SetStatus(3);
    EXPECT_EQ(h->GetStatus(), 3);
    EXPECT_EQ(h->GetIndex(), 0);
    auto w = npc("wolf.pmg", "wolf", 9, 0, 0);
    EXPECT_EQ(w->GetIndex(), 9);
    EXPECT_EQ(h->SetTarget(9, w.get()), 9);
    EXPECT_EQ(h->GetTarget(), w.get());

    const struct {
        int hp, limit;
        float ratio;
    } ratios[] = {{50, 100, 0.5f}, {0, 100, 0.0f}, {100, 100, 1.0f}, {150, 100, 1.5f}, {10, 0, 0.0f}, {10, -5, 0.0f}};
    for (const auto& r : ratios) {
        h->m_nHP = r.hp;
        h->m_nHPLimit = r.limit;
        EXPECT_FLOAT_EQ(h->GetHPRatio(), r.ratio) << r.hp << "/" << r.limit;
    }

    h->SetDestination(1100, 800);
    EXPECT_EQ(h->GetNextStepPoint("walk"), (plat::Point{1006, 832}));
    EXPECT_EQ(h->GetNextStepPoint("run"), (plat::Point{1006, 832}));
    for (const char* state : {"stand", "fight", "die", "", "Walk"})
        EXPECT_EQ(h->GetNextStepPoint(state), (plat::Point{-1, -1})) << state;
    EXPECT_EQ(h->GetNextStepPoint(nullptr), (plat::Point{-1, -1}));
    h->SetDestination(1000, 800);
    EXPECT_EQ(h->GetNextStepPoint("walk"), (plat::Point{1000, 832}));

    h->SetPosition(100, 100, 5);
    EXPECT_EQ(h->GetViewOrigin(), (plat::Point{0, 0}));
    h->SetPosition(3100, 1550, 5);
    EXPECT_EQ(h->GetViewOrigin(), (plat::Point{2560, 1120}));
    h->SetPosition(1000, 800, 5);
    EXPECT_EQ(h->GetViewOrigin(), (plat::Point{680, 560}));
}

TEST_F(RoleActions, ADirectionOutsideOneToEightKeepsTheCurrentOneAndDrawsInsideTheFrameTable) {
    auto h = hero(1000, 800, 6);
    for (int d : {0, 9, -3, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(d);
        h->SetPosition(1010, 810, d);
        EXPECT_EQ(h->m_nX, 1010);
        EXPECT_EQ(h->m_nY, 810);
        EXPECT_EQ(h->m_nDirection, 6);
        EXPECT_EQ(s.logLines("role varlek: direction " + std::to_string(d) + " is not 1..8, keeps 6"), 1);
        s.frame(*h, 0);
        EXPECT_GE(h->m_nCurFrame, 0);
        EXPECT_LT(h->m_nCurFrame, static_cast<int>(h->m_vecFrames.size()));
        EXPECT_EQ(s.mid(1010, 810), pic("hero", "stand", 6, h->m_nStep));
    }
}

}  // namespace
