// The demo's role, skill and item pictures as the game loads and draws them: every picture a
// role description, the skill database or the item database names is in its package at its
// size, keyed, unclipped and distinct; people stand on the middle of their cell; planted feet
// keep still on the map while a role walks or runs; and contact sheets of every role (each pose
// in the 8 directions), the skill art, the items and the new portraits, drawn with the game's
// keyed blit, match reviewed snapshots.
// VORN_UPDATE_SNAPSHOTS=1 writes the snapshots instead (look at them before committing them); a
// mismatch leaves the sheet drawn in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DataBase.h"
#include "Graph.h"
#include "Humanoid.h"
#include "ItemInfo.h"
#include "Png.h"
#include "RoleDesc.h"
#include "SkillInfo.h"
#include "Snapshot.h"
#include "TestSupport.h"
#include "plat/BmpFormat.h"
#include "plat/bytes.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kBackdrop = 0x4C48;  // a dull green that no picture uses

std::vector<tools::RoleDescription> descriptions() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(testsupport::sourceDir() + "/content/roles"))
        if (e.path().extension() == ".role") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<tools::RoleDescription> out;
    for (const fs::path& f : files) {
        tools::RoleDescription d;
        std::string error;
        EXPECT_TRUE(tools::parseRoleDescription(testsupport::readFile(f.string()), d, error)) << f << ": " << error;
        out.push_back(d);
    }
    return out;
}

// The renderer on the demo's graphics packages, drawing onto its ground layer.
struct Screen {
    testsupport::TempDir dir;
    plat::headless::Host& host = plat::headless::install();
    CGraph graph;

    Screen() {
        plat::WindowClass wc;
        wc.name = "VoZEDI";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        plat::WindowHandle window = plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 0, 0, 640, 480);
        plat::showWindow(window, true);
        EXPECT_TRUE(graph.InitDDraw(1));
        const std::string demo = testsupport::buildDir() + "/demo/";
        const std::pair<int, const char*> packages[] = {
            {PACKAGE_ROLE, "role.qpk"}, {PACKAGE_FACE, "face.qpk"}, {PACKAGE_ITEMS, "items.qpk"}, {PACKAGE_SKILL, "skill.qpk"}};
        for (const auto& [index, name] : packages) {
            fs::create_symlink(demo + name, dir.file(name));
            std::snprintf(graph.m_szPackage[index], sizeof graph.m_szPackage[index], "%s", name);
        }
        fs::create_directories(dir.file("data"));
        for (const char* name : {"items.itm", "skill.skl"}) fs::create_symlink(demo + "data/" + name, dir.file(std::string("data/") + name));
        clear(0, 0, 3200, 1600);
    }

    plat::Surface* ground() { return graph.m_pSurface[SURFACE_GROUND]; }
    void clear(int x, int y, int w, int h) {
        const plat::Rect r{x, y, x + w, y + h};
        ground()->fill(&r, kBackdrop);
    }
    std::uint16_t at(int x, int y) { return ground()->rowPointer(y)[x]; }

    // Draws a picture over the backdrop at (x, y) with the game's keyed blit and returns its
    // size (0 x 0 when the package lacks it).
    bool draw(int package, const std::string& name, int x, int y, int& w, int& h) {
        w = h = 0;
        if (!graph.GetBitmapSize(package, name.c_str(), w, h)) return false;
        clear(x, y, w, h);
        return graph.BltBitmap(package, name.c_str(), SURFACE_GROUND, x, y) == plat::kSurfaceOk;
    }

    testsupport::RgbImage region(int x, int y, int w, int h) {
        plat::Surface* s = ground();
        return testsupport::fromPixels16(s->rowPointer(y) + x, w, h, s->pitchBytes(), s->format().is555());
    }
};

// What a picture drawn at (x, y) covered: its opaque pixels and their bounds.
struct Coverage {
    int opaque = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    double meanX = 0;
    bool cornersKeyed = true;
};

Coverage coverage(Screen& s, int x, int y, int w, int h) {
    Coverage c;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (s.at(x + i, y + j) == kBackdrop) continue;
            ++c.opaque;
            c.meanX += i;
            c.left = std::min(c.left, i);
            c.right = std::max(c.right, i);
            c.top = std::min(c.top, j);
            c.bottom = std::max(c.bottom, j);
        }
    if (c.opaque) c.meanX /= c.opaque;
    for (const auto& [i, j] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        c.cornersKeyed = c.cornersKeyed && s.at(x + i, y + j) == kBackdrop;
    return c;
}

int differingPixels(Screen& s, int x0, int y0, int x1, int y1, int w, int h) {
    int n = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) n += s.at(x0 + i, y0 + j) != s.at(x1 + i, y1 + j);
    return n;
}

// Opaque pixels of a BMP file that a 5-6-5 surface would read as the key.
int nearKeyPixels(const std::string& bytes) {
    namespace bmp = plat::bmp;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < static_cast<std::size_t>(bmp::kFileHeaderSize + bmp::kInfoHeaderSize)) return -1;
    const unsigned char* info = b + bmp::kFileHeaderSize;
    const std::int32_t w = plat::le::i32(info + bmp::kWidth), h = plat::le::i32(info + bmp::kHeight);
    if (w <= 0 || h <= 0 || plat::le::u16(info + bmp::kBitCount) != 24) return -1;
    const std::uint32_t stride = bmp::rowStride(static_cast<std::uint32_t>(w), 24), off = plat::le::u32(b + bmp::kOffBits);
    if (bytes.size() < off + static_cast<std::size_t>(stride) * h) return -1;
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = b + off + static_cast<std::size_t>(y) * stride + 3 * x;  // B G R
            const bool key = p[2] == 255 && p[1] == 0 && p[0] == 255;
            n += !key && (p[2] >> 3) == 31 && (p[1] >> 2) == 0 && (p[0] >> 3) == 31;
        }
    return n;
}

// --- The role package ------------------------------------------------------------------------

TEST(RolePackage, HoldsExactlyThePicturesTheDescriptionsNameAtTheirFrameSizes) {
    Screen s;
    std::set<std::string> named;
    for (const tools::RoleDescription& d : descriptions()) {
        for (const tools::RoleAnimation& a : d.animations)
            for (int dir = 1; dir <= 8; ++dir)
                for (int p = 0; p < a.poses(); ++p) {
                    const std::string name = d.pictureName(a, dir, p);
                    named.insert(name);
                    int w = 0, h = 0;
                    ASSERT_TRUE(s.graph.GetBitmapSize(PACKAGE_ROLE, name.c_str(), w, h)) << name;
                    EXPECT_EQ(w, d.width) << name;
                    EXPECT_EQ(h, d.height) << name;
                }
        s.graph.ClearBitmapCache(0);
    }
    // role.qpk is packed from this folder: nothing else is in it.
    std::set<std::string> built;
    const std::string folder = testsupport::buildDir() + "/pkgsrc/role";
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) {
            std::string entry = e.path().lexically_relative(folder).generic_string();
            std::replace(entry.begin(), entry.end(), '/', '\\');
            built.insert(entry);
            EXPECT_EQ(nearKeyPixels(testsupport::readFile(e.path().string())), 0) << entry;
        }
    EXPECT_EQ(built, named);
}

TEST(RolePictures, FiguresStandCentredOnTheirCellUnclippedAndEveryPoseMoves) {
    Screen s;
    for (const tools::RoleDescription& d : descriptions()) {
        SCOPED_TRACE(d.folder);
        for (const tools::RoleAnimation& a : d.animations) {
            SCOPED_TRACE(a.name);
            for (int dir = 1; dir <= 8; ++dir)
                for (int p = 0; p < a.poses(); ++p) {
                    const int x = (p % 16) * 200, y = (p / 16) * 800;
                    int w, h;
                    ASSERT_TRUE(s.draw(PACKAGE_ROLE, d.pictureName(a, dir, p), x, y, w, h));
                    const Coverage c = coverage(s, x, y, w, h);
                    // A figure, not a speck; nothing cut off at the frame's edges.
                    EXPECT_GT(c.opaque, w * h / 30) << dir << "_" << p;
                    EXPECT_TRUE(c.left > 0 && c.top > 0 && c.right < w - 1 && c.bottom < h - 1)
                        << dir << "_" << p << ": " << c.left << "," << c.top << " - " << c.right << "," << c.bottom;
                    if (a.name == "stand") {
                        // The feet near the lower middle: the role stands on the middle of its
                        // cell, whose lower corner is the frame's lower edge.
                        EXPECT_NEAR(c.meanX, w / 2.0, 7) << dir << "_" << p;
                        EXPECT_GE(c.bottom, h - 18) << dir << "_" << p;
                        EXPECT_LE(c.bottom, h - 6) << dir << "_" << p;
                    }
                    // Each pose shows a change from the one before it.
                    if (p > 0) {
                        const int before = ((p - 1) % 16) * 200, beforeY = ((p - 1) / 16) * 800;
                        EXPECT_GT(differingPixels(s, x, y, before, beforeY, w, h), 20) << dir << "_" << p;
                    }
                }
            s.graph.ClearBitmapCache(0);
        }
        // The eight directions of the first animation are eight different pictures.
        const tools::RoleAnimation& first = d.animations.front();
        for (int dir = 1; dir <= 8; ++dir) {
            int w, h;
            ASSERT_TRUE(s.draw(PACKAGE_ROLE, d.pictureName(first, dir, 0), dir * 100, 1000, w, h));
        }
        for (int a = 1; a <= 8; ++a)
            for (int b = a + 1; b <= 8; ++b)
                EXPECT_GT(differingPixels(s, a * 100, 1000, b * 100, 1000, d.width, d.height), 100) << a << " and " << b;
        s.graph.ClearBitmapCache(0);
    }
}

TEST(RolePictures, TheLastDiePoseLiesOnTheGround) {
    // A corpse lies lower in its frame than the standing figure and rises less high.
    Screen s;
    for (const tools::RoleDescription& d : descriptions()) {
        const tools::RoleAnimation* die = d.find("die");
        if (!die) continue;
        SCOPED_TRACE(d.folder);
        for (int dir = 1; dir <= 8; ++dir) {
            int w, h;
            ASSERT_TRUE(s.draw(PACKAGE_ROLE, d.pictureName(*d.find("stand"), dir, 0), 0, 0, w, h));
            const Coverage standing = coverage(s, 0, 0, w, h);
            ASSERT_TRUE(s.draw(PACKAGE_ROLE, d.pictureName(*die, dir, die->poses() - 1), 0, 0, w, h));
            const Coverage corpse = coverage(s, 0, 0, w, h);
            EXPECT_LT(corpse.bottom - corpse.top, standing.bottom - standing.top) << dir;
            EXPECT_GT(corpse.top, standing.top + (standing.bottom - standing.top) / 5) << dir;
        }
        s.graph.ClearBitmapCache(0);
    }
}

TEST(RolePoses, PlantedFeetKeepStillOnTheMapWhileTheRoleWalksOrRuns) {
    // A role moves 3 (walk) or 6 (run) screen pixels a game frame toward its direction; a foot
    // on the ground must move back across the frame by exactly that, so that it keeps still on
    // the map. Walk cycles last 16 game frames, run cycles 12 (the demo's descriptions).
    const tools::art::Build b;
    const double s30 = std::sin(M_PI / 6), c30 = std::cos(M_PI / 6);
    const double diagonal = 1 / std::sqrt(5.0);
    const double steps[9][2] = {{0, 0},  {0, -1}, {2 * diagonal, -diagonal}, {1, 0},  {2 * diagonal, diagonal},
                                {0, 1},  {-2 * diagonal, diagonal}, {-1, 0}, {-2 * diagonal, -diagonal}};
    struct Gait {
        const char* name;
        double speed;
        int frames;
    };
    for (const Gait& g : {Gait{"walk", 3, 16}, Gait{"run", 6, 12}}) {
        SCOPED_TRACE(g.name);
        for (int dir = 1; dir <= 8; ++dir) {
            const double stride = g.speed * g.frames * tools::art::groundPerScreen(dir) / tools::art::kPersonScale;
            const tools::art::M3 turn = tools::art::rotY(tools::art::directionYaw(dir));
            auto pose = [&](int frame) {
                const double phase = static_cast<double>(frame) / g.frames;
                return g.speed == 3 ? tools::art::walkPose(b, tools::art::Idle::Plain, phase, stride)
                                    : tools::art::runPose(b, phase, stride);
            };
            int planted = 0;
            for (int f = 0; f < g.frames; ++f) {
                const tools::art::Pose p0 = pose(f), p1 = pose(f + 1);
                const tools::art::Skeleton s0 = tools::art::solve(b, p0), s1 = tools::art::solve(b, p1);
                for (int foot = 0; foot < 2; ++foot) {
                    // On the ground at both frames.
                    if (std::abs(s0.ankle[foot].y - b.ankle) > 1e-9 || std::abs(s1.ankle[foot].y - b.ankle) > 1e-9) continue;
                    const tools::art::V3 a = turn * s0.ankle[foot] * tools::art::kPersonScale,
                                         c = turn * s1.ankle[foot] * tools::art::kPersonScale;
                    const double dx = c.x - a.x, dy = -((c.y - a.y) * c30 - (c.z - a.z) * s30);
                    EXPECT_NEAR(dx, -steps[dir][0] * g.speed, 1e-6) << "direction " << dir << " frame " << f;
                    EXPECT_NEAR(dy, -steps[dir][1] * g.speed, 1e-6) << "direction " << dir << " frame " << f;
                    ++planted;
                }
            }
            EXPECT_GE(planted, g.frames / 3) << "direction " << dir;
        }
    }
}

// Rows are the directions, columns every pose of every animation in the description's order.
TEST(RoleSnapshot, EachRoleEveryPoseInTheEightDirections) {
    Screen s;
    for (const tools::RoleDescription& d : descriptions()) {
        SCOPED_TRACE(d.folder);
        int column = 0;
        for (const tools::RoleAnimation& a : d.animations)
            for (int p = 0; p < a.poses(); ++p, ++column)
                for (int dir = 1; dir <= 8; ++dir) {
                    int w, h;
                    ASSERT_TRUE(s.draw(PACKAGE_ROLE, d.pictureName(a, dir, p), column * d.width, (dir - 1) * d.height, w, h));
                }
        testsupport::ExpectSnapshot(s.region(0, 0, column * d.width, 8 * d.height), "role_" + d.folder);
        s.graph.ClearBitmapCache(0);
        s.clear(0, 0, 3200, 1600);
    }
}

// --- The skill package -----------------------------------------------------------------------

TEST(SkillPackage, EveryIconAndEffectFrameOfTheSkillDatabaseIsThere) {
    Screen s;
    TCDataBase<SSkillInfo> skills;
    ASSERT_TRUE(skills.Load("data\\skill.skl", 8, SSkillInfo::kMagic));
    ASSERT_GE(skills.GetMaxID(), 3);
    std::set<std::string> named;
    for (int id = 1; id <= skills.GetMaxID(); ++id) {
        const SSkillInfo skill = skills.Get(id);
        SCOPED_TRACE(skill.m_szName);
        int w, h;
        ASSERT_TRUE(s.draw(PACKAGE_SKILL, skill.m_szIcon, 0, 0, w, h)) << skill.m_szIcon;
        named.insert(skill.m_szIcon);
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 32);
        // The player panel's button shows the whole square.
        EXPECT_EQ(coverage(s, 0, 0, w, h).opaque, w * h);
        ASSERT_GT(skill.m_nFrameCount, 0);
        for (int f = 0; f < skill.m_nFrameCount; ++f) {
            const std::string frame = skill.m_szFrames[f];
            named.insert(frame);
            ASSERT_TRUE(s.draw(PACKAGE_SKILL, frame, 100, 0, w, h)) << frame;
            const Coverage c = coverage(s, 100, 0, w, h);
            // Light over the scene: keyed around it, something to see, nothing cut off.
            EXPECT_TRUE(c.cornersKeyed) << frame;
            EXPECT_GT(c.opaque, 40) << frame;
            EXPECT_TRUE(c.left > 0 && c.top >= 0 && c.right < w - 1 && c.bottom < h - 1) << frame;
        }
    }
    std::set<std::string> built;
    for (const auto& e : fs::directory_iterator(testsupport::buildDir() + "/pkgsrc/skill")) {
        built.insert(e.path().filename().string());
        EXPECT_EQ(nearKeyPixels(testsupport::readFile(e.path().string())), 0) << e.path();
    }
    EXPECT_EQ(built, named);
}

TEST(SkillSnapshot, IconsAndEffectFrames) {
    Screen s;
    TCDataBase<SSkillInfo> skills;
    ASSERT_TRUE(skills.Load("data\\skill.skl", 8, SSkillInfo::kMagic));
    // One row per skill: the icon, then the frames in order.
    int width = 0, y = 0;
    for (int id = 1; id <= skills.GetMaxID(); ++id) {
        const SSkillInfo skill = skills.Get(id);
        int x = 0, w, h, rowH = 32;
        ASSERT_TRUE(s.draw(PACKAGE_SKILL, skill.m_szIcon, x, y, w, h));
        x += w + 4;
        for (int f = 0; f < skill.m_nFrameCount; ++f) {
            ASSERT_TRUE(s.draw(PACKAGE_SKILL, skill.m_szFrames[f], x, y, w, h));
            x += w + 4;
            rowH = std::max(rowH, h);
        }
        width = std::max(width, x);
        y += rowH + 4;
    }
    testsupport::ExpectSnapshot(s.region(0, 0, width, y), "skill_art");
}

// --- The items package -----------------------------------------------------------------------

TEST(ItemPackage, EveryItemOfTheItemDatabaseHasItsOwnPicture) {
    Screen s;
    TCDataBase<SItemInfo> items;
    ASSERT_TRUE(items.Load("data\\items.itm", 8, SItemInfo::kMagic));
    ASSERT_GE(items.GetMaxID(), 14);
    std::set<std::string> named;
    for (int id = 1; id <= items.GetMaxID(); ++id) {
        const SItemInfo item = items.Get(id);
        SCOPED_TRACE(item.m_szName);
        EXPECT_TRUE(named.insert(item.m_szPicture).second) << "shares its picture";
        int w, h;
        ASSERT_TRUE(s.draw(PACKAGE_ITEMS, item.m_szPicture, id * 40, 0, w, h)) << item.m_szPicture;
        // The 32x32 box that ground items, bags and shops show.
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 32);
        const Coverage c = coverage(s, id * 40, 0, w, h);
        EXPECT_TRUE(c.cornersKeyed);
        EXPECT_GT(c.opaque, 100);
        for (int other = 1; other < id; ++other)
            EXPECT_GT(differingPixels(s, id * 40, 0, other * 40, 0, 32, 32), 150) << "looks like item " << other;
    }
    std::set<std::string> built;
    for (const auto& e : fs::directory_iterator(testsupport::buildDir() + "/pkgsrc/items")) {
        built.insert(e.path().filename().string());
        EXPECT_EQ(nearKeyPixels(testsupport::readFile(e.path().string())), 0) << e.path();
    }
    EXPECT_EQ(built, named);
}

TEST(ItemSnapshot, EveryItemInIdOrder) {
    Screen s;
    TCDataBase<SItemInfo> items;
    ASSERT_TRUE(items.Load("data\\items.itm", 8, SItemInfo::kMagic));
    const int n = items.GetMaxID();
    for (int id = 1; id <= n; ++id) {
        int w, h;
        ASSERT_TRUE(s.draw(PACKAGE_ITEMS, items.Get(id).m_szPicture, ((id - 1) % 7) * 36, ((id - 1) / 7) * 36, w, h));
    }
    testsupport::ExpectSnapshot(s.region(0, 0, 7 * 36, ((n + 6) / 7) * 36), "items");
}

// --- Portraits ---------------------------------------------------------------------------------

TEST(PortraitSnapshot, TheShopkeeperTheGuardAndTheSage) {
    Screen s;
    int x = 0;
    for (const char* name : {"shopkeeper.bmp", "guard.bmp", "sage.bmp"}) {
        int w, h;
        ASSERT_TRUE(s.draw(PACKAGE_FACE, name, x, 0, w, h)) << name;
        x += w + 4;
    }
    testsupport::ExpectSnapshot(s.region(0, 0, x, 80), "portraits_market_guard_sage");
}

}  // namespace
