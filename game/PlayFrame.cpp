// The play frame: the map's music, the running script, the camera on the player, the world
// step, the three layers with the rain and the hover labels, the map's name and the player's
// cell, the held mouse buttons, the tutorial panel and the fade-in due after a map entry.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "DIMouse.h"
#include "Game.h"
#include "Graph.h"
#include "Log.h"
#include "Map.h"
#include "MenuPanels.h"
#include "PlayerPanel.h"
#include "Role.h"
#include "Script.h"
#include "plat/file.h"
#include "plat/surface.h"

namespace {

constexpr plat::Colour kMapNameColour = plat::rgb(255, 227, 170);
// The longest music file name after "music\".
constexpr std::size_t kMaxMusicName = 45;

}  // namespace

void CGame::DrawMapNameAndCell() {
    const plat::Point cell = m_pMap->PointToCell(m_pPlayer->m_nX, m_pPlayer->m_nY);
    char where[32];
    std::snprintf(where, sizeof where, "(%d,%d)", cell.x, cell.y);
    // The header's name field may fill its width without an end.
    const std::string name(m_mapHeader.m_szName, ::strnlen(m_mapHeader.m_szName, sizeof m_mapHeader.m_szName));
    const struct {
        const char* text;
        int x, y;
        plat::Point outline[4];
    } lines[] = {
        {name.c_str(), 565, 20, {{564, 21}, {566, 21}, {564, 19}, {566, 19}}},
        {where, 565, 35, {{564, 34}, {566, 34}, {564, 36}, {566, 36}}},
    };
    for (const auto& l : lines) {
        for (const plat::Point& p : l.outline)
            m_pGraph->DrawText(l.text, p.x, p.y, SURFACE_BACK, plat::TA_CENTER, plat::rgb(0, 0, 0));
        m_pGraph->DrawText(l.text, l.x, l.y, SURFACE_BACK, plat::TA_CENTER, kMapNameColour);
    }
}

bool CGame::RunPlayFrame() {
    // 1. The map's music, once per entry. A name from the map file stays inside music\.
    if (!m_bMusicStarted) {
        const std::string_view music(m_mapHeader.m_szMusic, ::strnlen(m_mapHeader.m_szMusic, sizeof m_mapHeader.m_szMusic));
        if (music.size() <= kMaxMusicName && plat::isContainedName(music)) {
            PlayMusicOnce(("music\\" + std::string(music)).c_str());
        } else {
            m_pLog->Write("map %s: music %s not played: music is a file of music\\", m_mapHeader.m_szFileName,
                          std::string(music).c_str());
            m_bMusicStarted = 1;
        }
    }

    // 2. A running script goes on; while it runs the world stands still and the screen keeps
    // the last picture.
    if (m_pScript && m_nFadeRequest == 2 && ContinueScript()) return true;

    plat::Surface* back = m_pGraph->m_pSurface[SURFACE_BACK];
    if (!back) return true;
    // 3. Black.
    back->fill(nullptr, 0);
    // Play without a game (nothing entered a map yet) shows nothing more.
    if (!m_pPlayer) return true;

    // 4, 5. The camera on the player, then the world step.
    const plat::Point origin = m_pPlayer->GetViewOrigin();
    m_nCameraX = origin.x;
    m_nCameraY = origin.y;
    Update();
    // 6. A death, a portal or a script left the play state: this frame is not shown.
    if (m_nState != GS_PLAY) return false;

    // 7, 8. The view of the three layers.
    m_rcView = plat::Rect{m_nCameraX, m_nCameraY, m_nCameraX + 640, m_nCameraY + 480};
    m_pGraph->BltView(*back, m_rcView);

    // 9, 10. Rain and the hover labels.
    DrawRain(0);
    UpdateHover();
    // 11. The player panel.
    if (m_pPlayerPanel) {
        m_pPlayerPanel->UpdateHover();
        m_pPlayerPanel->Draw();
    }

    // 12, 13. The map's name and the player's cell at the upper right.
    DrawMapNameAndCell();

    // 14. The held buttons, while a left-button release has allowed it.
    if (m_bPollMouse && m_pMouse) {
        if (m_pMouse->IsLButtonDown()) ActAtCursor();
        if (m_pMouse->IsRButtonDown()) MovePlayerToCursor();
    }

    // 15. The tutorial panel.
    if (m_pTutorialPanel) m_pTutorialPanel->Draw();

    // 16. The first frame after a map entry fades in; the script that changed the map goes on
    // after it.
    if (m_nFadeRequest != 2) {
        if (m_pScript) m_pScript->SetPaused(0);
        StartDueFadeIn();
        return false;
    }
    return true;
}
