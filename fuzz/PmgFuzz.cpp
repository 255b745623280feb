// Arbitrary bytes as a role animation file: the role is built from them on the headless
// backend, then every animation it holds (and one it does not) is shown in every direction
// (the first also in those outside 1..8), at the steps around both ends (up to 12) and one step
// past, plain and highlighted, onto the middle and the ground layer. The role package holds the
// pictures of the demo's hero and no others, so that the seeds draw found pictures and missing
// ones. Nothing may be read or written outside the tables or the surfaces, and a loaded role's
// current frame is always a frame. The renderer is made once; VORN_FUZZ_CHECK=1 checks that an
// input shows the same frames twice (fuzz/FuzzKit.h).
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzKit.h"
#include "Graph.h"
#include "PackageWriter.h"
#include "Role.h"
#include "Sound.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

fuzz::WorkFolder* g_folder = nullptr;
CGraph* g_graph = nullptr;
plat::headless::Host* g_host = nullptr;
std::string g_result;  // the frames shown, while the check runs

// A 24-bit BMP of w x h: a shaded body on a magenta ground, its shade from the seed.
std::string picture(int w, int h, int seed) {
    return fuzz::bmp(w, h, [&](int x, int y, unsigned char* px) {
        const bool body = (x - w / 2) * (x - w / 2) * 4 + (y - h / 2) * (y - h / 2) < w * w;
        px[0] = body ? static_cast<unsigned char>(seed * 7 + x) : 255;
        px[1] = body ? static_cast<unsigned char>(seed * 3 + y) : 0;
        px[2] = body ? static_cast<unsigned char>(seed * 5) : 255;
    });
}

void setUp() {
    g_host = &plat::headless::install();
    g_host->display.syntheticFont = true;
    // The role's log and the renderer's go to a folder of their own; the role file is read
    // from its data folder.
    g_folder = new fuzz::WorkFolder("pmg");
    const fuzz::InFolder in(*g_folder);
    if (::mkdir("data", 0700) != 0) std::abort();

    std::vector<std::pair<std::string, std::string>> entries;
    int seed = 0;
    // The demo hero's animations, those of the other roles missing; the pictures are smaller
    // than its frames, as the reader never compares the two, so that packing them stays quick.
    const struct {
        const char* name;
        int poses;
    } anims[] = {{"stand", 4}, {"walk", 8}, {"run", 6}, {"fight", 6}, {"die", 6}};
    for (const auto& a : anims)
        for (int d = 1; d <= 8; ++d)
            for (int pose = 0; pose < a.poses; ++pose)
                entries.emplace_back(std::string("hero\\") + a.name + std::to_string(d) + "_" + std::to_string(pose) +
                                         ".bmp",
                                     picture(16, 16, ++seed));
    fuzz::writeFile("role.qpk", tools::packageBytes(tools::treeFromEntries(entries)));

    fuzz::openGameWindow();
    CSound::SetEnabled(false);
    g_graph = new CGraph();
    if (!g_graph->InitDDraw(1)) std::abort();
    std::strcpy(g_graph->m_szPackage[PACKAGE_ROLE], "role.qpk");
    CRole::s_pGraph = g_graph;
}

void checkCurrentFrame(const CRole& role) {
    if (!role.IsLoaded()) {
        if (role.m_nCurFrame != -1 || role.m_pSkill || !role.m_vecAnimations.empty()) std::abort();
        return;
    }
    if (role.m_nCurFrame < 0 || role.m_nCurFrame >= static_cast<int>(role.m_vecFrames.size())) std::abort();
    const plat::Rect r = role.GetRect();
    if (r.right - r.left > 640 || r.bottom - r.top > 640 || r.right < r.left || r.bottom < r.top) std::abort();
}

void runInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeFile("data/fuzz.pmg", std::string_view(reinterpret_cast<const char*>(data), size));
    const int cache = size & 1;
    // Near the layer's corner half of the time, so that some frames reach over its edges.
    const int x = size & 2 ? 3180 : 1000, y = size & 2 ? 20 : 800;
    CRole role("fuzz.pmg", "fuzz", x, y, 10, 100, cache);
    checkCurrentFrame(role);

    std::vector<std::string> names;
    for (std::size_t i = 0; i < role.m_vecAnimations.size() && i < 8; ++i) names.push_back(role.m_vecAnimations[i].m_szName);
    names.push_back("dieout");
    // Each direction at the steps around both ends (-1, 0, 1, the last two and one past):
    // even steps through SetAnimation, odd ones through DrawFrame of the state that it left.
    // The frames of step 0 and the last step are drawn on the layer, odd directions
    // highlighted; the others are looked up with the role far off the layer, where their blit
    // is refused, as drawing every frame was most of a run's time.
    for (std::size_t n = 0; n < names.size(); ++n) {
        const std::string& name = names[n];
        const int a = role.FindAnimation(name.c_str());
        const int steps = a < 0 ? 1 : role.m_vecAnimations[static_cast<std::size_t>(a)].m_nFramesPerDirection;
        const int last = steps < 12 ? steps : 12;
        // The directions outside 1 to 8 (-1, 0 and 9) with the first animation only: the role
        // refuses them with a log line and keeps its direction, whatever the animation.
        for (int d = n == 0 ? -1 : 1; d <= (n == 0 ? 9 : 8); ++d) {
            role.SetDirection(d);
            for (int s = -1; s <= last; ++s) {
                if (s > 1 && s < last - 1) s = last - 1;
                const bool drawn = s == 0 || s == last - 1;
                role.m_nX = drawn ? x : -100000;
                role.m_bHighlight = drawn && (d & 1);
                if (s & 1)
                    role.DrawFrame(s);
                else
                    role.SetAnimation(d, name.c_str(), s);
                checkCurrentFrame(role);
                if (fuzz::checking()) g_result += " " + std::to_string(role.m_nCurFrame);
            }
        }
        role.m_nX = x;
        if (role.IsLoaded()) {
            const SPmgFrame& f = role.m_vecFrames[static_cast<std::size_t>(role.m_nCurFrame)];
            role.BlitFrame(SURFACE_GROUND, f.m_szBitmap, role.m_nX - f.m_nWidth / 2, role.m_nY - f.m_nHeight / 2,
                           f.m_nWidth, f.m_nHeight);
        }
    }
    char state[20];
    role.CopyStateName(state);
    if (::strnlen(state, sizeof state) >= sizeof state) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::InFolder in(*g_folder);
    fuzz::runInput([&] { runInput(data, size); },
                   [] {
                       g_result.clear();
                       fuzz::clearRecords(*g_host);  // the missing pictures' traces would pile up
                   },
                   [] { return g_result + "\n"; });
    return 0;
}
