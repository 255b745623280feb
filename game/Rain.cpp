// Rain: the drops of the script command Rain, falling down and to the left as short streaks
// over the play frame and the scene snapshots, until the next map entry.
#include <algorithm>
#include <cstdio>

#include "Game.h"
#include "Graph.h"
#include "Random.h"
#include "plat/dc.h"
#include "plat/surface.h"
#include "plat/system.h"

namespace {

// A drop moves 19 pixels left and down each time it is drawn and leaves an 8-pixel streak.
constexpr std::uint16_t kFall = 19;
constexpr int kStreak = 8;

}  // namespace

void CGame::Rain() {
    if (e_brain) return;
    CRandom random;
    random.Seed(0);
    const int count = random.Random(150) + 50;
    m_pRainDrops = std::make_unique<SRainDrop[]>(static_cast<std::size_t>(count));
    m_nRainCount = count;
    for (int i = 0; i < count; ++i) {
        SRainDrop& d = m_pRainDrops[static_cast<std::size_t>(i)];
        d.y = static_cast<std::uint16_t>(plat::rand() % 480);
        d.x = static_cast<std::uint16_t>(plat::rand() % 640);
    }
    e_brain = 1;
    char line[48];
    std::snprintf(line, sizeof line, "start to rain:rain num=%d\n", count);
    plat::trace(line);
}

void CGame::DrawRain(int toTemp) {
    if (!e_brain || !m_pRainDrops) return;
    plat::Surface* target = m_pGraph->m_pSurface[toTemp ? SURFACE_TEMP : SURFACE_BACK];
    if (!target) return;
    plat::DeviceContext* dc = target->getDC();
    if (!dc) return;
    const plat::Pen white{plat::rgb(255, 255, 255)};
    const plat::Pen grey{plat::rgb(200, 200, 200)};
    const plat::Pen* old = dc->selectPen(&white);
    for (int i = 0; i < m_nRainCount; ++i) {
        SRainDrop& d = m_pRainDrops[static_cast<std::size_t>(i)];
        // 16-bit arithmetic: a drop that passes the left edge wraps above 640 and starts
        // again, at the top or at the right edge.
        d.x = static_cast<std::uint16_t>(d.x - kFall);
        if (d.x == 0 || d.x > 640) {
            d.x = static_cast<std::uint16_t>(plat::rand() % 1280);
            if (d.x > 640) {
                d.x = 640;
                d.y = static_cast<std::uint16_t>(plat::rand() % 480);
            } else {
                d.y = 0;
            }
        }
        d.y = static_cast<std::uint16_t>(d.y + kFall);
        if (d.y >= 480) d.y = 0;
        dc->selectPen(plat::rand() % 2 ? &white : &grey);
        dc->moveTo(d.x, d.y);
        dc->lineTo(std::max(d.x - kStreak, 0), std::min(d.y + kStreak, 480));
    }
    dc->selectPen(old);
    target->releaseDC(dc);
}
