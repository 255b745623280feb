// A fight to a death on the demo data, frame by frame: the hero from data\role.pmg and a wolf
// from data\wolf.pmg on the forest path of Whisperwood (map\whisperwood.map), moved as the
// world update moves them (the draw list in order of y, the collision flags of each role's
// next step from the map's walk flags and the roles drawn so far, the middle layer cleared
// around the view), the player's held left button attacking the wolf. The first fight: the
// run, the chase, the swings' frames, the demo skill's damage and effect frames at the wolf,
// MP paid, the wolf biting back, its death counted once, its die frames and corpse in the
// ground layer, the experience and the level-up with its tip and sound. The second: the wolf
// wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Collision.h"
#include "DataBase.h"
#include "DemoFixture.h"
#include "Graph.h"
#include "ItemInfo.h"
#include "Game.h"
#include "ItemPack.h"
#include "Map.h"
#include "Mission.h"
#include "Random.h"
#include "Role.h"
#include "RoleDesc.h"
#include "RoleRules.h"
#include "Skill.h"
#include "SkillInfo.h"
#include "Sound.h"
#include "TestSupport.h"
#include "Tip.h"
#include "plat/file.h"
#include "plat/headless.h"
#include "plat/headless_audio.h"
#include "plat/system.h"
#include "plat/window.h"

namespace {

constexpr std::uint16_t kKey = 0xF81F;

// An NPC, until the NPC role exists: role number and experience value.
class Wolf : public CRole {
public:
    Wolf(plat::Point at, int attack, int hp, int expValue)
        : CRole("wolf.pmg", "wolf", 0, 0, attack, hp, 0), m_nExpValue(expValue) {
        m_nIndex = 1;
        SetPosition(at.x, at.y, 8);
        SetFightSound("wolf_fight.wav");
    }
    int GetExpValue() override { return m_nExpValue; }
    int m_nExpValue;
};

bool Is(const CRole& r, const char* state) { return std::strcmp(r.GetState(), state) == 0; }
bool Dead(const CRole& r) { return Is(r, "die") || Is(r, "dieout"); }

struct Field {
    testsupport::DemoDir demo;
    plat::headless::Host& host = plat::headless::install();
    plat::headless::AudioHost& audio = plat::headless::audio();
    CGraph graph;
    TCDataBase<SItemInfo> items;
    TCDataBase<SSkillInfo> skills;
    std::unique_ptr<CMissionSystem> missions;
    CMap map;
    std::size_t heard = 0;

    Field() {
        missions = std::make_unique<CMissionSystem>();
        missions->AddMission("Wolves of Whisperwood", "Kill five wolves", MK_KILL_ROLE, "wolf", 5, 0, 0);
        plat::WindowClass wc;
        wc.name = "VoZEDI";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        plat::showWindow(plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 0, 0, 640, 480), true);
        EXPECT_TRUE(graph.InitDDraw(1));
        std::strcpy(graph.m_szPackage[PACKAGE_ROLE], "role.qpk");
        std::strcpy(graph.m_szPackage[PACKAGE_SKILL], "skill.qpk");
        std::vector<SNpcPlacement> placements;
        EXPECT_TRUE(map.Load("map\\whisperwood.map", placements));
        EXPECT_TRUE(items.Load("data\\items.itm", 8, SItemInfo::kMagic));
        EXPECT_TRUE(skills.Load("data\\skill.skl", 8, SSkillInfo::kMagic));
        CRole::s_pGraph = &graph;
        CRole::s_dataBase = &items;
        CRole::s_skillDataBase = &skills;
        CRole::s_pMissionSystem = missions.get();
        CItemPack::s_dataBase = &items;
        CSound::ReleaseDirectSound();
        CSound::SetEnabled(false);
        EXPECT_TRUE(CSound::InitDirectSound(nullptr));
        CRole::s_nWalkCount = 0;
        graph.m_pSurface[SURFACE_GROUND]->fill(nullptr, 0x2965);
        graph.m_pSurface[SURFACE_MIDDLE]->fill(nullptr, kKey);
    }
    ~Field() {
        CRole::s_pGraph = nullptr;
        CRole::s_dataBase = nullptr;
        CRole::s_skillDataBase = nullptr;
        CRole::s_pMissionSystem = nullptr;
        CItemPack::s_dataBase = nullptr;
        CSound::ReleaseDirectSound();
        CSound::SetEnabled(false);
    }

    // The clock at the first second from now on whose clock-seeded draw is `raw`.
    void rollAt(int raw) {
        for (int tries = 0; tries < 100000; ++tries, ++host.seconds) {
            CRandom r;
            r.Seed(0);
            if (r.Random(100) == raw) return;
        }
        ADD_FAILURE() << "no second draws " << raw;
    }

    // The demo sound files played since the last call, by their bytes.
    std::vector<std::string> sounds() {
        std::vector<std::string> names;
        for (std::size_t i = heard; i < audio.plays.size(); ++i) {
            const int voice = audio.plays[i].voice;
            std::string name = "?";
            for (const auto& load : audio.loads)
                if (load.voice == voice) name = soundNamed(load.bytes);
            names.push_back(name);
        }
        heard = audio.plays.size();
        return names;
    }
    std::string soundNamed(const std::vector<unsigned char>& bytes) {
        static const char* const kNames[] = {"role_fight.wav", "wolf_fight.wav", "hit.wav",  "flame.wav",
                                             "mend.wav",       "level_up.wav",   "death.wav"};
        for (const char* n : kNames) {
            auto file = plat::readFile(std::string("sound\\") + n);
            // The buffer holds the samples from byte 44 on, all but the last 800 bytes of it.
            if (file && file->size() > 44 + 800 && bytes.size() == file->size() - 8 &&
                std::equal(file->begin() + 44, file->end() - 764, bytes.begin()))
                return n;
        }
        return "?";
    }
    std::string tip() {
        STip* t = graph.m_pTip;
        std::string text = t->m_nTimer > 0 ? t->m_szText : "";
        t->m_nTimer = 0;
        t->m_szText[0] = '\0';
        return text;
    }

    // True when every opaque pixel of the picture lies on the surface with its top-left corner
    // at (left, top): the picture was drawn there last.
    bool shows(int surface, int package, const char* name, int left, int top) {
        int w = 0, h = 0;
        if (!graph.GetBitmapSize(package, name, w, h)) return false;
        plat::Surface* scratch = graph.m_pSurface[SURFACE_TEMP];
        scratch->fill(nullptr, kKey);
        if (!graph.LoadAndDrawBitmap(package, name, scratch, 0, 0, package == PACKAGE_ROLE ? 1 : 0)) return false;
        plat::Surface* target = graph.m_pSurface[surface];
        int opaque = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint16_t v = scratch->rowPointer(y)[x];
                if (v == kKey) continue;
                ++opaque;
                if (target->rowPointer(top + y)[left + x] != v) return false;
            }
        return opaque > 0;
    }
    // The role's current frame, drawn centred on it, is on the surface.
    bool showsFrame(const CRole& r, int surface = SURFACE_MIDDLE) {
        const SPmgFrame& f = r.m_vecFrames[static_cast<std::size_t>(r.m_nCurFrame)];
        return shows(surface, PACKAGE_ROLE, f.m_szBitmap, r.m_nX - f.m_nWidth / 2, r.m_nY - f.m_nHeight / 2);
    }
    // The effect frame k of the role's current skill, centred on a point, is on the middle layer.
    bool showsEffect(const CRole& r, int k, int x, int y) {
        const char* name = r.m_pSkill->GetInfo().m_szFrames[k];
        int w = 0, h = 0;
        return graph.GetBitmapSize(PACKAGE_SKILL, name, w, h) &&
               shows(SURFACE_MIDDLE, PACKAGE_SKILL, name, x - w / 2, y - h / 2);
    }

    // The collision flags of each role's next step by the world update's own rule, over the
    // draw list in its order.
    int flagsFor(const CRole& r, const std::vector<CRole*>& list) {
        std::vector<SRoleNode> nodes(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            nodes[i].m_pRole = list[i];
            nodes[i].m_nIndex = list[i]->GetIndex();
            nodes[i].m_pNext = i + 1 < list.size() ? &nodes[i + 1] : nullptr;
        }
        return collision::TestStep(nodes.data(), r, r.GetIndex(), map, graph.m_pSurface[SURFACE_MIDDLE]).flags;
    }
    // One world step: the middle layer cleared around the view, the draw list (the player first,
    // each NPC before the first role lower than it), then each role's update with its flags;
    // `updated` sees each role right after its update, before the next one draws over it.
    void step(CRole& player, const std::vector<CRole*>& npcs, const std::function<void(CRole&)>& updated = {}) {
        const plat::Point view = player.GetViewOrigin();
        graph.ClearMiddleLayer(view.x, view.y);
        std::vector<CRole*> list{&player};
        for (CRole* n : npcs) {
            auto at = std::find_if(list.begin(), list.end(), [&](const CRole* r) { return r->m_nY > n->m_nY; });
            list.insert(at, n);
        }
        for (CRole* r : list) {
            r->Update(flagsFor(*r, list));
            if (updated) updated(*r);
        }
    }
};

// What the test watches frame by frame.
struct Watch {
    int heroBlows = 0;  // resolutions of the hero's skill
    int wolfBites = 0;
    int runFrames = 0;
    int heroFightFrames = 0;
    int wolfFightFrames = 0;
};

class WhisperwoodFight : public ::testing::Test {
protected:
    void SetUp() override {
        hero = std::make_unique<CRole>("role.pmg", "varlek", 0, 0, 10, 100, 1);
        ASSERT_TRUE(hero->IsLoaded());
        heroAt = centre(6, 24);
        wolfAt = centre(15, 24);
        hero->SetPosition(heroAt.x, heroAt.y, 4);
        f.host.traces.clear();
    }

    // The player's left button held on the wolf: each frame in which the player neither fights
    // nor dies, it takes the wolf as its target and runs to it.
    void attack(CRole& wolf) {
        if (Is(*hero, "fight") || Dead(*hero)) return;
        hero->SetTarget(wolf.GetIndex(), &wolf);
        hero->MoveTo(wolf.m_nX, wolf.m_nY, "run");
    }

    // The pose of each step of a demo animation, from its description.
    std::vector<int> poses(const char* file, const char* animation) {
        tools::RoleDescription d;
        std::string error;
        EXPECT_TRUE(tools::parseRoleDescription(
            testsupport::readFile(testsupport::sourceDir() + "/content/roles/" + file), d, error))
            << error;
        std::vector<int> out;
        const tools::RoleAnimation* a = d.find(animation);
        if (!a) return out;
        for (int s = 0; s < a->framesPerDirection(); ++s) out.push_back(a->poseAtStep(s));
        return out;
    }
    static std::string frameName(const CRole& r) {
        return r.m_vecFrames[static_cast<std::size_t>(r.m_nCurFrame)].m_szBitmap;
    }
    std::string heroFrame(int pose) const {
        return "hero\\fight" + std::to_string(hero->m_nDirection) + "_" + std::to_string(pose) + ".bmp";
    }
    std::string heroDieFrame(int pose) const {
        return "hero\\die" + std::to_string(hero->m_nDirection) + "_" + std::to_string(pose) + ".bmp";
    }
    std::string wolfFrame(const Wolf& wolf, const char* anim, int pose) const {
        return std::string("wolf\\") + anim + std::to_string(wolf.m_nDirection) + "_" + std::to_string(pose) + ".bmp";
    }

    // The middle of a cell of the map.
    plat::Point centre(int x, int y) const {
        const plat::Point box = f.map.GetCellPos(x, y);
        return {box.x + 32, box.y + 16};
    }

    Field f;
    std::unique_ptr<CRole> hero;
    // On the forest path west of the stream, nine cells apart: the way between them is open.
    plat::Point heroAt, wolfAt;
};

TEST_F(WhisperwoodFight, TheHeroKillsAWolfAndLevelsUp) {
    // The hero fights with the demo's Flame Strike from its book.
    ASSERT_EQ(hero->LearnSkill("Flame Strike"), 1);
    int chosen = 0;
    ASSERT_EQ(hero->SelectSkillByKey('Q', chosen), 1);
    const SSkillInfo& flame = hero->m_pSkill->GetInfo();
    const int heroDamage = hero->m_nAttack + hero->m_pSkill->GetPower();  // against defence 0
    auto wolf = std::make_unique<Wolf>(wolfAt, 5, 150, 100);
    const int wolfDamage = wolf->m_nAttack + wolf->m_pSkill->GetPower();
    ASSERT_STREQ(wolf->m_pSkill->GetInfo().m_szName, "Strike");
    // Every blow of this second: the hero rolls 10 (full power at 30), the wolf 10 x 10 mod 100.
    f.rollAt(10);
    f.sounds();

    const std::vector<int> heroPoses = poses("hero.role", "fight");
    const std::vector<int> wolfPoses = poses("wolf.role", "fight");
    const std::vector<int> diePoses = poses("wolf.role", "die");
    ASSERT_FALSE(heroPoses.empty());
    ASSERT_FALSE(wolfPoses.empty());
    ASSERT_FALSE(diePoses.empty());
    Watch w;
    bool polling = true;  // the mouse acts until a dying NPC stops it
    int levelUps = 0;
    bool corpse = false;
    attack(*wolf);  // the click on the wolf
    for (int frame = 0; frame < 600 && !corpse; ++frame) {
        SCOPED_TRACE(frame);
        // The roster's part of the world step: a wolf that has died out is ended (its corpse
        // stays in the ground layer); a dying one stops the mouse and the player stands.
        if (Is(*wolf, "dieout")) {
            EXPECT_EQ(frameName(*wolf), wolfFrame(*wolf, "die", diePoses.back()));
            EXPECT_TRUE(f.showsFrame(*wolf, SURFACE_GROUND));
            hero->ForgetTarget(wolf.get());
            wolf.reset();
            corpse = true;
            break;
        }
        if (Is(*wolf, "die")) {
            hero->Stand();
            polling = false;
        }

        const int heroX = hero->m_nX, heroY = hero->m_nY, heroHP = hero->m_nHP, heroMP = hero->m_nMP;
        const int wolfHP = wolf->m_nHP;
        const std::string heroBefore = hero->GetState(), wolfBefore = wolf->GetState();
        // What each role drew, before the other draws over it.
        bool heroDrawn = false, heroEffect = false, wolfEffect = false;
        f.step(*hero, {wolf.get()}, [&](CRole& r) {
            if (&r == hero.get()) {
                heroDrawn = f.showsFrame(*hero);
                heroEffect = f.showsEffect(*hero, 1, wolf->m_nX, wolf->m_nY);
            } else {
                wolfEffect = f.showsEffect(*wolf, 1, hero->m_nX, hero->m_nY);
            }
        });
        const std::vector<std::string> heard = f.sounds();
        auto sounded = [&](const char* name) { return std::find(heard.begin(), heard.end(), name) != heard.end(); };

        if (heroBefore == "run" && Is(*hero, "run")) {
            // The run and chase: 6 pixels a frame toward the wolf, down the path, in run frames.
            ++w.runFrames;
            EXPECT_EQ(hero->m_nDestX, wolf->m_nX);
            EXPECT_EQ(hero->m_nDestY, wolf->m_nY);
            EXPECT_EQ((plat::Point{hero->m_nX, hero->m_nY}),
                      rolerules::stepToward(heroX, heroY, wolf->m_nX, wolf->m_nY, rolerules::kRunStep));
            EXPECT_EQ(frameName(*hero).rfind("hero\\run4_", 0), 0u) << frameName(*hero);
            EXPECT_TRUE(heroDrawn);
        }
        if (Is(*hero, "fight")) {
            // The swing: fight frames in the order of their poses, from the first.
            if (heroBefore != "fight") {
                EXPECT_TRUE(sounded("role_fight.wav"));
            }
            EXPECT_EQ(frameName(*hero), heroFrame(heroPoses[static_cast<std::size_t>(hero->m_nStep - 1)]));
            // (The last blow's flames, still burning, may lie over it.)
            if (!hero->m_pSkill->IsEffectActive()) {
                EXPECT_TRUE(heroDrawn);
            }
            ++w.heroFightFrames;
        }
        if (heroBefore == "fight" && !Is(*hero, "fight")) {
            // The blow lands after the last swing frame: the demo skill's damage, its cost, its
            // sound and its first two effect frames on the wolf.
            ++w.heroBlows;
            EXPECT_EQ(frameName(*hero), heroFrame(heroPoses.back()));
            EXPECT_EQ(wolf->m_nHP, std::max(wolfHP - heroDamage, 0));
            EXPECT_TRUE(sounded("flame.wav"));
            EXPECT_TRUE(heroEffect);
            EXPECT_EQ(hero->m_pSkill->IsEffectActive(), 1);
            EXPECT_STREQ(hero->GetState(), "stand");
            EXPECT_EQ(hero->GetTarget(), nullptr);
            if (wolf->m_nHP > 0) {
                // The wolf turns on the hero.
                EXPECT_EQ(wolf->GetTarget(), hero.get());
                EXPECT_EQ(hero->m_nMP, heroMP - flame.m_nMP);
            } else {
                // The kill: counted once, the experience and one level-up, which refills the MP
                // before the blow is paid.
                EXPECT_EQ(f.missions->GetProgress("Wolves of Whisperwood"), 1);
                EXPECT_STREQ(wolf->GetState(), "die");
                EXPECT_EQ(hero->m_nLevel, 2);
                EXPECT_EQ(hero->m_nExp, 0);
                EXPECT_EQ(hero->m_nNextExp, 280);
                EXPECT_EQ(hero->m_nMP, hero->m_nMPLimit - flame.m_nMP);
                EXPECT_EQ(f.tip(), "Level Up!");
                EXPECT_TRUE(sounded("level_up.wav"));
                ++levelUps;
            }
        }
        if (Is(*wolf, "fight")) {
            if (wolfBefore != "fight") {
                EXPECT_TRUE(sounded("wolf_fight.wav"));
            }
            EXPECT_EQ(frameName(*wolf),
                      wolfFrame(*wolf, "fight", wolfPoses[static_cast<std::size_t>(wolf->m_nStep - 1)]));
            ++w.wolfFightFrames;
        }
        if (wolfBefore == "fight" && !Is(*wolf, "fight") && !Dead(*wolf)) {
            // The bite lands: the hero loses the wolf's attack and skill power; the wolf walks on
            // after it and pays nothing.
            ++w.wolfBites;
            EXPECT_EQ(frameName(*wolf), wolfFrame(*wolf, "fight", wolfPoses.back()));
            EXPECT_EQ(hero->m_nHP, heroHP - wolfDamage);
            EXPECT_TRUE(sounded("hit.wav"));
            EXPECT_TRUE(wolfEffect);
            EXPECT_STREQ(wolf->GetState(), "walk");
            EXPECT_EQ(wolf->m_nMP, 50);
        }
        if (Dead(*wolf)) {
            // Dying: one die frame a frame, in the order of their poses, the last one kept.
            const int pose =
                Is(*wolf, "dieout") ? diePoses.back() : diePoses[static_cast<std::size_t>(wolf->m_nStep - 1)];
            EXPECT_EQ(frameName(*wolf), wolfFrame(*wolf, "die", pose));
            EXPECT_TRUE(f.showsFrame(*wolf));
            EXPECT_EQ(f.missions->GetProgress("Wolves of Whisperwood"), 1);
        }

        if (polling) attack(*wolf);  // the held button, after the world step
    }
    EXPECT_TRUE(corpse) << "the wolf did not die out";
    EXPECT_GT(w.runFrames, 20);
    EXPECT_EQ(w.heroBlows, (150 + heroDamage - 1) / heroDamage);
    EXPECT_GE(w.wolfBites, 1);
    EXPECT_GE(w.wolfFightFrames, static_cast<int>(wolfPoses.size()) - 1);
    EXPECT_EQ(levelUps, 1);
    EXPECT_EQ(hero->m_nHP, hero->m_nHPLimit);  // refilled by the level-up
    EXPECT_EQ(f.missions->GetProgress("Wolves of Whisperwood"), 1);
    EXPECT_STREQ(hero->GetState(), "stand");
}

TEST_F(WhisperwoodFight, AStrongerWolfKillsTheHero) {
    ASSERT_EQ(hero->LearnSkill("Flame Strike"), 1);
    int chosen = 0;
    ASSERT_EQ(hero->SelectSkillByKey('Q', chosen), 1);
    auto wolf = std::make_unique<Wolf>(wolfAt, 40, 150, 100);
    const int wolfDamage = wolf->m_nAttack + wolf->m_pSkill->GetPower();
    // This second the hero rolls 95 (a miss at 30), the wolf 95 x 95 mod 100 = 25 (a full bite).
    f.rollAt(95);
    f.sounds();
    const std::vector<int> diePoses = poses("hero.role", "die");
    int misses = 0, bites = 0;
    attack(*wolf);
    for (int frame = 0; frame < 600 && !Is(*hero, "dieout"); ++frame) {
        SCOPED_TRACE(frame);
        const int heroHP = hero->m_nHP, heroMP = hero->m_nMP;
        const std::string heroBefore = hero->GetState(), wolfBefore = wolf->GetState();
        f.step(*hero, {wolf.get()});
        const std::vector<std::string> heard = f.sounds();
        if (heroBefore == "fight" && !Is(*hero, "fight") && !Dead(*hero)) {
            // Each swing misses: nothing to the wolf, half the cost paid, no sound of the skill.
            ++misses;
            EXPECT_EQ(wolf->m_nHP, 150);
            EXPECT_EQ(hero->m_nMP, heroMP - hero->m_pSkill->GetMPCost() / 2);
            EXPECT_TRUE(std::find(heard.begin(), heard.end(), "flame.wav") == heard.end());
            // The wolf, missed, turns on the hero all the same.
            EXPECT_EQ(wolf->GetTarget(), hero.get());
        }
        if (wolfBefore == "fight" && !Is(*wolf, "fight")) {
            ++bites;
            EXPECT_EQ(hero->m_nHP, std::max(heroHP - wolfDamage, 0));
        }
        if (Dead(*hero)) {
            const int pose =
                Is(*hero, "dieout") ? diePoses.back() : diePoses[static_cast<std::size_t>(hero->m_nStep - 1)];
            EXPECT_EQ(frameName(*hero), heroDieFrame(pose));
            // The wolf bites the dying no more.
            EXPECT_FALSE(Is(*wolf, "fight"));
        }
        attack(*wolf);
    }
    ASSERT_STREQ(hero->GetState(), "dieout") << "the hero did not die out";
    EXPECT_EQ(hero->m_nHP, 0);
    EXPECT_EQ(bites, (100 + wolfDamage - 1) / wolfDamage);
    EXPECT_GE(misses, 1);
    EXPECT_EQ(frameName(*hero), heroDieFrame(diePoses.back()));
    EXPECT_TRUE(f.showsFrame(*hero, SURFACE_GROUND));
    EXPECT_EQ(wolf->CRole::m_nExp, 0);
    EXPECT_EQ(wolf->m_nHP, 150);
    EXPECT_EQ(f.missions->GetProgress("Wolves of Whisperwood"), 0);
}

TEST(RoleSounds, EverySoundARolePlaysIsADemoSound) {
    testsupport::DemoDir demo;
    // A role's own sounds: the blow, the level-up, and using an item of each type.
    std::vector<std::string> names = {"role_fight.wav", "level_up.wav", "potiondrink.wav", "weapon.wav",    "armor.wav",
                                      "baldric.wav",    "book.wav",     "bag.wav",         "wolf_fight.wav"};
    // Each skill's sound when it hits.
    TCDataBase<SSkillInfo> skills;
    ASSERT_TRUE(skills.Load("data\\skill.skl", 8, SSkillInfo::kMagic));
    ASSERT_GE(skills.GetMaxID(), 3);
    for (int id = 1; id <= skills.GetMaxID(); ++id) names.push_back(skills.Get(id).m_szSound);
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        ASSERT_FALSE(n.empty());
        // A canonical WAV long enough for the effect loader, which leaves its last 800 bytes.
        const long long size = plat::fileSize("sound\\" + n);
        EXPECT_GT(size, 44 + 800);
    }
}

}  // namespace
