// The role writer: the file it makes from a description, read back through the game's field
// tables, and the descriptions and pictures it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PmgFormat.h"
#include "PmgWriter.h"
#include "RenderFixtures.h"
#include "RoleDesc.h"
#include "TestSupport.h"
#include "plat/headless.h"

namespace {

tools::RoleDescription parse(const std::string& text) {
    tools::RoleDescription role;
    std::string error;
    // A failed parse is recorded as a test failure, but the partly filled description is still
    // returned, so the test goes on and may report further mismatches.
    EXPECT_TRUE(tools::parseRoleDescription(text, role, error)) << error;
    return role;
}

// Every picture the description names, at the given size.
tools::PictureSize allPictures(int width, int height) {
    // The lambda copies both sizes and answers true for any name. Every picture the description
    // asks for is then found and matches the frame size, so only the description itself can make
    // encoding fail.
    return [=](const std::string&, int& w, int& h) {
        w = width;
        h = height;
        return true;
    };
}

TEST(PmgWriter, WritesTheAnimationsAndOneFrameRecordPerHeldGameFrame) {
    const auto role = parse(
        "file wolf.pmg\nfolder wolf\nsize 64 48\n"
        "anim stand 3 1\n"       // 4 frames per direction
        "anim fight 1 2 1\n");  // 4 frames per direction, pose 1 twice
    std::string bytes, error;
    ASSERT_TRUE(tools::encodePmg(role, allPictures(64, 48), bytes, error)) << error;
    // Each animation has 4 frames per direction over 8 directions, which gives 32 frame records.
    // Two animations therefore give 64 records after the header and the two animation records.
    ASSERT_EQ(bytes.size(), SPmgHeader::kFileSize + 2 * SPmgAnimation::kFileSize + 64 * SPmgFrame::kFileSize);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());

    SPmgHeader header{};
    records::decode(records::kPmgHeaderFields, p, header);
    EXPECT_EQ(header.m_nMagic, 8077);
    EXPECT_EQ(header.m_nAnimationCount, 2);
    EXPECT_EQ(header.m_nFrameCount, 64);
    const char* names[] = {"stand", "fight"};
    for (int a = 0; a < 2; ++a) {
        SPmgAnimation anim{};
        EXPECT_EQ(records::decode(records::kPmgAnimationFields,
                                  p + SPmgHeader::kFileSize + static_cast<std::size_t>(a) * SPmgAnimation::kFileSize,
                                  anim),
                  0);
        EXPECT_STREQ(anim.m_szName, names[a]);
        EXPECT_EQ(anim.m_nFramesPerDirection, 4);
        // Frames are numbered across animations in order, so stand starts at frame 0 and fight at
        // frame 32.
        EXPECT_EQ(anim.m_nFirstFrame, 32 * a);
    }
    // Frame f of an animation: direction f / 4 + 1, its step's pose by the holds.
    const int standPose[] = {0, 0, 0, 1}, fightPose[] = {0, 1, 1, 2};
    const unsigned char* frames = p + SPmgHeader::kFileSize + 2 * SPmgAnimation::kFileSize;
    for (int f = 0; f < 64; ++f) {
        SPmgFrame frame{};
        ASSERT_EQ(records::decode(records::kPmgFrameFields, frames + static_cast<std::size_t>(f) * SPmgFrame::kFileSize,
                                  frame),
                  0);
        const bool stand = f < 32;
        // Frame 13, for example, lies in stand with direction 13 / 4 + 1 = 4 and step 13 % 4 = 1.
        // That step's pose is 0, so the expected name is wolf\stand4_0.bmp.
        const int d = (f % 32) / 4 + 1, s = f % 4;
        const std::string expect = std::string("wolf\\") + (stand ? "stand" : "fight") + std::to_string(d) + "_" +
                                   std::to_string(stand ? standPose[s] : fightPose[s]) + ".bmp";
        EXPECT_STREQ(frame.m_szBitmap, expect.c_str()) << f;
        EXPECT_EQ(frame.m_nWidth, 64);
        EXPECT_EQ(frame.m_nHeight, 48);
    }
    // What the game does not read is zero: the header after the counts, the animation
    // record's middle, each frame's first word and the rest of every name.
    for (std::size_t i = 32; i < SPmgHeader::kFileSize; ++i) ASSERT_EQ(p[i], 0) << i;
    for (std::size_t i = 60; i < 3184; ++i) ASSERT_EQ(p[SPmgHeader::kFileSize + i], 0) << i;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(frames[i], 0);
    // The first frame's name, wolf\stand1_0.bmp, is 17 bytes. With the name field at byte 12,
    // index 12 + 17 is its terminator and 12 + 31 is further into the padding.
    EXPECT_EQ(frames[12 + 17], 0);
    EXPECT_EQ(frames[12 + 31], 0);
}

TEST(PmgWriter, RefusesWhatTheGameCannotDraw) {
    // The same every-name-found lookup, but with a size chosen per case, so one case can report
    // pictures that differ from the frame size.
    auto sized = [](int w, int h) { return allPictures(w, h); };
    const struct {
        const char* what;
        std::string text;
        tools::PictureSize pictures;
        const char* message;
    } cases[] = {
        {"neither stand nor walk", "anim run 1 1\nanim fight 1 1\n", sized(40, 60), "neither \"stand\" nor \"walk\""},
        {"a fight of 1 frame", "anim stand 1\nanim fight 1\n", sized(40, 60),
         "animation 'fight' has 1 frames per direction"},
        {"a death of 1 frame", "anim walk 1\nanim die 1\n", sized(40, 60), "animation 'die' has 1 frames per direction"},
        {"a picture of another size", "anim stand 1 1\n", sized(40, 61),
         "picture 'hero\\stand1_0.bmp' is 40x61, the frames 40x60"},
        {"a missing picture", "anim stand 1 1\nanim walk 1 1\n",
         [](const std::string& name, int& w, int& h) {
             w = 40;
             h = 60;
             // Every picture is found except direction 7, pose 1 of walk. This checks that the
             // writer looks up each direction and pose, not just the first.
             return name != "hero\\walk7_1.bmp";
         },
         "picture 'hero\\walk7_1.bmp' is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto role = parse("file role.pmg\nfolder hero\nsize 40 60\n" + c.text);
        // The output starts with a known value, so the test can check that a refused description
        // writes nothing into it.
        std::string bytes = "untouched", error;
        EXPECT_FALSE(tools::encodePmg(role, c.pictures, bytes, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(bytes, "untouched");
    }
    // The shortest fight and death it takes: 2 frames per direction, from one pose or two.
    std::string bytes, error;
    // A fight held from a single pose for 2 steps, and a death of two poses, are each accepted at
    // 2 frames per direction.
    EXPECT_TRUE(tools::encodePmg(parse("file r.pmg\nfolder r\nsize 8 8\nanim walk 1\nanim fight 2\nanim die 1 1\n"),
                                 sized(8, 8), bytes, error))
        << error;

    // Descriptions the parser would not give, made in code.
    tools::RoleDescription role = parse("file role.pmg\nfolder hero\nsize 40 60\nanim stand 1\n");
    // Each change breaks exactly one rule. For example, the 18-letter folder plus "\stand1_0.bmp"
    // makes a picture name of 31 bytes, one over the limit.
    const struct {
        const char* what;
        void (*change)(tools::RoleDescription&);
        const char* message;
    } made[] = {
        {"a picture name of 31 bytes", [](tools::RoleDescription& r) { r.folder = "abcdefghijklmnopqr"; },
         "picture name 'abcdefghijklmnopqr\\stand1_0.bmp' is over 30 bytes"},
        {"an animation name of 52 bytes", [](tools::RoleDescription& r) { r.animations[0].name.assign(52, 'a'); },
         "is empty or over 51 bytes"},
        {"an empty animation name", [](tools::RoleDescription& r) { r.animations[0].name.clear(); },
         "is empty or over 51 bytes"},
        {"a frame 641 wide", [](tools::RoleDescription& r) { r.width = 641; }, "frame size 641x60 outside 1..640"},
        {"a frame 0 high", [](tools::RoleDescription& r) { r.height = 0; }, "frame size 40x0 outside 1..640"},
        {"no pose", [](tools::RoleDescription& r) { r.animations[0].holds.clear(); },
         "animation 'stand' has 0 frames per direction"},
    };
    for (const auto& m : made) {
        SCOPED_TRACE(m.what);
        // Each change is applied to a fresh copy, so the cases do not build on one another.
        tools::RoleDescription r = role;
        m.change(r);
        // An added walk animation keeps the "stand or walk" rule met even when the stand name is
        // cleared. Without it, the case would fail with that rule's message instead of the
        // expected one.
        r.animations.push_back(tools::RoleAnimation{"walk", {1}});
        // The lookup follows the changed size, so a picture-size mismatch cannot hide the expected
        // message.
        EXPECT_FALSE(tools::encodePmg(r, allPictures(r.width, r.height), bytes, error));
        EXPECT_NE(error.find(m.message), std::string::npos) << error;
    }
}

TEST(PmgWriter, PicturesAreLookedUpInTheFolderThePackageIsMadeFrom) {
    testsupport::TempDir dir;
    plat::headless::install();
    std::filesystem::create_directories("role/hero");
    testsupport::writeFile("role/hero/stand1_0.bmp", pictureBmp(24, 36, [](int, int) { return plat::rgb(1, 2, 3); }));
    testsupport::writeFile("role/hero/broken.bmp", "BM not a picture");
    // Names use backslashes and are resolved under the given folder, so "hero\stand1_0.bmp" is
    // read from role/hero.
    const tools::PictureSize pictures = tools::picturesIn("role");
    int w = 0, h = 0;
    EXPECT_TRUE(pictures("hero\\stand1_0.bmp", w, h));
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 36);
    EXPECT_FALSE(pictures("hero\\stand1_1.bmp", w, h));
    // A file that starts with BM but does not decode as a picture is reported as not found, the
    // same as a missing file.
    EXPECT_FALSE(pictures("hero\\broken.bmp", w, h));
}

}  // namespace
