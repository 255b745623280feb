// The screen the role and skill tests draw on: a headless host, the renderer in window mode
// published to the roles, role files made by the demo's role writer from descriptions given
// as text, and the role and skill packages written with the package writer. Every picture of
// a role has a colour of its own (its number in the order the roles were added), so a drawn
// pixel tells which frame was drawn; its top-right pixel is the key colour.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Graph.h"
#include "Log.h"
#include "PackageWriter.h"
#include "PmgWriter.h"
#include "RenderFixtures.h"
#include "Role.h"
#include "RoleDesc.h"
#include "Sound.h"
#include "TestSupport.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr std::uint16_t kKey = 0xF81F;

// The 5-6-5 value of picture n: red and green carry the number, blue is 10, so no picture
// reads as the key and every picture of a fixture differs from the others.
constexpr std::uint16_t pictureValue(int n) {
    return static_cast<std::uint16_t>(((n & 31) << 11) | (((n >> 5) & 63) << 5) | 10);
}
inline plat::Colour colourOf(std::uint16_t v) { return plat::PixelFormat::rgb565().toColour(v); }

// A picture of one colour whose top-right pixel is the key.
inline std::string solidPicture(int width, int height, std::uint16_t value) {
    return pictureBmp(width, height, [=](int x, int y) {
        return x == width - 1 && y == 0 ? plat::rgb(255, 0, 255) : colourOf(value);
    });
}

struct RoleScreen {
    testsupport::TempDir dir;
    plat::headless::Host& host = plat::headless::install();
    CGraph graph;
    Entries rolePictures;   // role.qpk
    Entries skillPictures;  // skill.qpk
    std::map<std::string, std::pair<int, int>> sizes;  // role picture sizes, for the writer
    int pictures = 0;

    RoleScreen() {
        plat::WindowClass wc;
        wc.name = "VoZEDI";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        plat::showWindow(plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 0, 0, 640, 480),
                         true);
        EXPECT_TRUE(graph.InitDDraw(1));
        std::strcpy(graph.m_szPackage[PACKAGE_ROLE], "role.qpk");
        std::strcpy(graph.m_szPackage[PACKAGE_SKILL], "skill.qpk");
        CSound::ReleaseDirectSound();
        CSound::SetEnabled(false);
        CRole::s_pGraph = &graph;
        std::filesystem::create_directory("data");
        middle()->fill(nullptr, kKey);
    }
    ~RoleScreen() {
        CRole::s_pGraph = nullptr;
        CRole::s_skillDataBase = nullptr;
    }

    plat::Surface* middle() const { return graph.m_pSurface[SURFACE_MIDDLE]; }
    std::uint16_t at(int surface, int x, int y) const { return graph.m_pSurface[surface]->rowPointer(y)[x]; }
    std::uint16_t mid(int x, int y) const { return at(SURFACE_MIDDLE, x, y); }
    std::uint64_t checksum(int surface) const {
        plat::Surface* s = graph.m_pSurface[surface];
        return plat::headless::checksumPixels(s->rowPointer(0), s->width(), s->height(), s->pitchBytes());
    }

    // Lines of GameEngine.log that contain the text.
    int logLines(const std::string& text) const {
        const std::string all = testsupport::readFile(CLog::kFileName);
        int n = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }

    // Parses the description, gives each of its pictures the next colour (or the picture the
    // function makes, when given) and writes data\<file> with the role writer. Returns the
    // picture colours by entry name.
    std::map<std::string, std::uint16_t> addRole(
        const std::string& text, const std::function<std::string(int w, int h, std::uint16_t value)>& make = {}) {
        tools::RoleDescription role;
        std::string error;
        EXPECT_TRUE(tools::parseRoleDescription(text, role, error)) << error;
        std::map<std::string, std::uint16_t> colours;
        for (const tools::RoleAnimation& a : role.animations)
            for (int d = 1; d <= 8; ++d)
                for (int p = 0; p < a.poses(); ++p) {
                    const std::string name = role.pictureName(a, d, p);
                    const std::uint16_t value = pictureValue(++pictures);
                    colours[name] = value;
                    sizes[name] = {role.width, role.height};
                    rolePictures.emplace_back(name, make ? make(role.width, role.height, value)
                                                         : solidPicture(role.width, role.height, value));
                }
        std::string bytes;
        EXPECT_TRUE(tools::encodePmg(role, lookup(), bytes, error)) << error;
        testsupport::writeFile("data/" + role.file, bytes);
        return colours;
    }
    tools::PictureSize lookup() const {
        return [this](const std::string& name, int& w, int& h) {
            auto it = sizes.find(name);
            if (it == sizes.end()) return false;
            w = it->second.first;
            h = it->second.second;
            return true;
        };
    }
    // Writes role.qpk and skill.qpk from the pictures given so far; before the first draw.
    void pack() const {
        testsupport::writeFile("role.qpk", tools::packageBytes(tools::treeFromEntries(rolePictures)));
        testsupport::writeFile("skill.qpk", tools::packageBytes(tools::treeFromEntries(skillPictures)));
    }
};

}  // namespace
