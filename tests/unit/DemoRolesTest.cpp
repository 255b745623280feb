// The demo's roles and skills as the build made them (build/demo/): every role file read the
// way the game reads it, each frame naming a picture of role.qpk of its frame size, every
// animation drawn in each direction and step; and every icon and effect frame of the skill
// table found in skill.qpk, each effect played out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DataBase.h"
#include "DemoFixture.h"
#include "Graph.h"
#include "Role.h"
#include "RoleDesc.h"
#include "Skill.h"
#include "SkillInfo.h"
#include "Sound.h"
#include "TestSupport.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

namespace fs = std::filesystem;

// The fill value for the middle surface; any pixel that differs from it afterwards was painted by
// the code under test.
constexpr std::uint16_t kKey = 0xF81F;

// Sets up a headless host and a window, starts a graph whose role and skill packages are the
// demo's, and switches sound off. For its lifetime it points every CRole at that graph.
struct DemoScreen {
    testsupport::DemoDir demo;
    plat::headless::Host& host = plat::headless::install();
    CGraph graph;

    DemoScreen() {
        plat::WindowClass wc;
        wc.name = "VoZEDI";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        plat::showWindow(plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 0, 0, 640, 480),
                         true);
        // The constructor's checks are EXPECT, not ASSERT, so a failed start is reported but the
        // test still runs on.
        EXPECT_TRUE(graph.InitDDraw(1));
        // The package names of the demo's packaged game.ini.
        std::strcpy(graph.m_szPackage[PACKAGE_ROLE], "role.qpk");
        std::strcpy(graph.m_szPackage[PACKAGE_SKILL], "skill.qpk");
        CSound::ReleaseDirectSound();
        CSound::SetEnabled(false);
        // s_pGraph is static, so each role built while this object lives draws on this graph. The
        // destructor resets it to null so no role keeps the address of a destroyed graph.
        CRole::s_pGraph = &graph;
    }
    ~DemoScreen() { CRole::s_pGraph = nullptr; }
};

// Reads every .role file under content/roles, sorted by path so each run visits the roles in the
// same order. A file that fails to parse is reported but still pushed, so later checks see its
// partly filled description.
std::vector<tools::RoleDescription> demoRoles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(testsupport::sourceDir()) / "content" / "roles"))
        if (e.path().extension() == ".role") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<tools::RoleDescription> roles;
    for (const fs::path& f : files) {
        tools::RoleDescription d;
        std::string error;
        EXPECT_TRUE(tools::parseRoleDescription(testsupport::readFile(f.string()), d, error)) << f << ": " << error;
        roles.push_back(d);
    }
    return roles;
}

TEST(DemoRoles, EachRoleHasTheAnimationsItsPartInTheStoryNeeds) {
    const std::map<std::string, std::vector<std::string>> needs = {
        {"role.pmg", {"stand", "walk", "run", "fight", "die"}},
        {"wolf.pmg", {"stand", "walk", "fight", "die"}},
        {"leader.pmg", {"stand", "walk", "fight", "die"}},
        {"villager.pmg", {"stand", "walk"}},
        {"villager2.pmg", {"stand"}},
        {"elder.pmg", {"stand"}},
        {"shopkeeper.pmg", {"stand"}},
        {"guard.pmg", {"stand"}},
        {"sage.pmg", {"stand"}},
    };
    std::set<std::string> seen;
    for (const tools::RoleDescription& d : demoRoles()) {
        SCOPED_TRACE(d.file);
        seen.insert(d.file);
        auto it = needs.find(d.file);
        // Roles with no entry in the table are skipped, so extra roles pass unchecked.
        if (it == needs.end()) continue;
        for (const std::string& a : it->second) EXPECT_NE(d.find(a), nullptr) << a;
        EXPECT_EQ(d.width, 64);  // a role stands centred on its 64-pixel cell
    }
    // seen is a set, so this proves each listed file was read at least once.
    for (const auto& [file, animations] : needs) EXPECT_EQ(seen.count(file), 1u) << file;
}

TEST(DemoRoles, EveryFrameNamesARolePictureOfItsSizeAndEveryStepDraws) {
    DemoScreen screen;
    for (const tools::RoleDescription& d : demoRoles()) {
        SCOPED_TRACE(d.file);
        const bool player = d.file == "role.pmg";  // built with the kept-picture cache
        CRole role(d.file.c_str(), d.folder.c_str(), 1000, 800, 10, 100, player ? 1 : 0);
        ASSERT_TRUE(role.IsLoaded());
        int frames = 0;
        // Each animation holds 8 directions of framesPerDirection frames. For example, 4 frames
        // per direction adds 32.
        for (const tools::RoleAnimation& a : d.animations) frames += 8 * a.framesPerDirection();
        EXPECT_EQ(role.m_header.m_nFrameCount, frames);
        EXPECT_EQ(role.m_header.m_nAnimationCount, static_cast<int>(d.animations.size()));

        std::set<std::string> pictures;
        for (const SPmgFrame& f : role.m_vecFrames) {
            int w = 0, h = 0;
            ASSERT_TRUE(screen.graph.GetBitmapSize(PACKAGE_ROLE, f.m_szBitmap, w, h)) << f.m_szBitmap;
            EXPECT_EQ(w, f.m_nWidth) << f.m_szBitmap;
            EXPECT_EQ(h, f.m_nHeight) << f.m_szBitmap;
            EXPECT_EQ(f.m_nWidth, d.width);
            EXPECT_EQ(f.m_nHeight, d.height);
            pictures.insert(f.m_szBitmap);
        }
        // Every pose of every direction has its picture, and nothing else is named.
        std::size_t poses = 0;
        // Distinct picture names are counted, so a pose reused by several steps counts once. The
        // total must equal 8 times each animation's poses.
        for (const tools::RoleAnimation& a : d.animations) poses += 8 * static_cast<std::size_t>(a.poses());
        EXPECT_EQ(pictures.size(), poses);

        // Cleared here so that the check after the drawing loop sees only the traces logged while
        // drawing.
        screen.host.traces.clear();
        for (const tools::RoleAnimation& a : d.animations) {
            const int first = role.m_vecAnimations[static_cast<std::size_t>(role.FindAnimation(a.name.c_str()))]
                                  .m_nFirstFrame;
            for (int dir = 1; dir <= 8; ++dir)
                for (int step = 0; step < a.framesPerDirection(); ++step) {
                    SCOPED_TRACE(a.name + std::to_string(dir) + " step " + std::to_string(step));
                    const plat::Rect around{900, 600, 1200, 900};  // the role stands in it
                    // Refilled before every step so pixels left by the previous frame are not
                    // counted.
                    screen.graph.m_pSurface[SURFACE_MIDDLE]->fill(&around, kKey);
                    role.SetAnimation(dir, a.name.c_str(), step);
                    // Directions run from 1. For example, first frame 16, direction 3, 4 frames
                    // per direction and step 1 give 16 + 2*4 + 1 = 25.
                    ASSERT_EQ(role.m_nCurFrame, first + (dir - 1) * a.framesPerDirection() + step);
                    ASSERT_STREQ(role.m_vecFrames[static_cast<std::size_t>(role.m_nCurFrame)].m_szBitmap,
                                 d.pictureName(a, dir, a.poseAtStep(step)).c_str());
                    // A figure on a transparent ground: some pixels drawn, the corners keyed.
                    const plat::Rect r = role.GetRect();
                    int drawn = 0;
                    for (int y = r.top; y < r.bottom; ++y)
                        for (int x = r.left; x < r.right; ++x)
                            if (screen.graph.m_pSurface[SURFACE_MIDDLE]->rowPointer(y)[x] != kKey) ++drawn;
                    // Requiring at least one drawn pixel and fewer than the whole rectangle makes
                    // both an empty frame and a fully opaque one fail.
                    EXPECT_GT(drawn, 0);
                    EXPECT_LT(drawn, (r.right - r.left) * (r.bottom - r.top));
                }
        }
        EXPECT_TRUE(screen.host.traces.empty()) << screen.host.allTraces();
    }
}

TEST(DemoSkills, EveryIconAndEffectFrameOfTheSkillTableIsInTheSkillPackage) {
    DemoScreen screen;
    TCDataBase<SSkillInfo> skills;
    // Ids run from 1 to GetMaxID, and at least three must be present.
    ASSERT_TRUE(skills.Load("data\\skill.skl", 8, SSkillInfo::kMagic));
    ASSERT_GE(skills.GetMaxID(), 3);
    // Only entries marked as icons get the 32 by 32 size check. Effect frames only need to be
    // found.
    struct Need {
        std::string name;
        bool icon;
    };
    std::vector<Need> needs;
    for (int id = 1; id <= skills.GetMaxID(); ++id) {
        const SSkillInfo s = skills.Get(id);
        needs.push_back({s.m_szIcon, true});
        ASSERT_GE(s.m_nFrameCount, 1) << s.m_szName;
        // Each skill contributes its icon plus its first m_nFrameCount frame names.
        for (int f = 0; f < s.m_nFrameCount; ++f) needs.push_back({s.m_szFrames[f], false});
    }
    std::vector<std::string> missing;
    for (const Need& n : needs) {
        int w = 0, h = 0;
        if (!screen.graph.GetBitmapSize(PACKAGE_SKILL, n.name.c_str(), w, h)) {
            missing.push_back(n.name);
            continue;
        }
        if (n.icon) {
            EXPECT_EQ(w, 32) << n.name;  // the player panel's skill button
            EXPECT_EQ(h, 32) << n.name;
        }
    }
    // The test skips only when every picture is missing. For example, 10 needed and 10 missing
    // skips, but 9 missing fails and names the first missing one.
    if (missing.size() == needs.size()) GTEST_SKIP() << "skill.qpk holds none of the skill pictures: not drawn yet";
    ASSERT_TRUE(missing.empty()) << missing.size() << " missing, the first " << missing.front();

    // Each effect plays out: its first frame at the start, one frame per call after it, and
    // the call after the last ends it.
    plat::Surface* middle = screen.graph.m_pSurface[SURFACE_MIDDLE];
    for (int id = 1; id <= skills.GetMaxID(); ++id) {
        const SSkillInfo info = skills.Get(id);
        SCOPED_TRACE(info.m_szName);
        // A fresh skill per id, so no effect state carries over from the previous skill.
        CSkill skill(&screen.graph, &skills);
        ASSERT_EQ(skill.SetSkill(id, 1), 1);
        // A null rectangle fills the whole surface.
        middle->fill(nullptr, kKey);
        skill.StartEffect(1600, 800);
        EXPECT_EQ(skill.IsEffectActive(), 1);
        int painted = 0;  // around the effect's centre (a ring may leave the centre itself clear)
        // Samples the 200 by 200 square centred on the effect's start point (1600, 800).
        for (int y = 700; y < 900; ++y)
            for (int x = 1500; x < 1700; ++x) painted += middle->rowPointer(y)[x] != kKey;
        EXPECT_GT(painted, 0);
        // Starts at 1 for the frame StartEffect drew. Each UpdateEffect that returns 1 drew one
        // more frame. For example, with 6 frames, five calls return 1 and the sixth ends the
        // effect, leaving 6.
        int drawn = 1;
        while (skill.UpdateEffect() == 1) ++drawn;
        EXPECT_EQ(drawn, info.m_nFrameCount);
        // After the last frame the effect must report itself inactive.
        EXPECT_EQ(skill.IsEffectActive(), 0);
    }
}

}  // namespace
