// Map changes: storing a change and fading out, then entering the map in the map-loading
// states (the map, the player with its panels, the new game's empty stores, the map's NPCs, no
// ground items) and fading into play.
#include <cstring>
#include <string>

#include "Game.h"
#include "Graph.h"
#include "Log.h"
#include "Map.h"
#include "Mission.h"
#include "RoleNPC.h"
#include "plat/file.h"
#include "plat/system.h"
#include "plat/window.h"

int CGame::ChangeMap(const char* mapFile, int cellX, int cellY, int direction, int newGame) {
    m_bNewGame = newGame;
    m_strTargetMap = mapFile ? mapFile : "";
    m_nTargetDir = direction;
    m_nTargetX = cellX;
    m_nTargetY = cellY;
    StartFade(1, GS_MAP_LOADING);
    return 1;
}

bool CGame::IsMapName(const char* name) {
    const std::string_view n = name ? name : "";
    return n.size() <= kMaxMapName && plat::isPlainFileName(n);
}

bool CGame::FailEnterMap(const char* text) {
    plat::messageBox(m_hWnd, text, "Error", plat::MB_OK);
    plat::destroyWindow(m_hWnd);
    return false;
}

void CGame::ResetGameStores() {
    m_mapFactionEnmity.clear();
    m_mapVIPInfo.clear();
    m_mapGirlLove.clear();
    m_vecHonour.clear();
    m_vecNotes.clear();
    m_vecFactions.clear();
    m_pMissionSystem->ClearMissions();
    e_killCount = 0;
    m_bWorldClick = 1;
    m_nHeldItem = 0;
}

bool CGame::EnterMap() {
    m_pGraph->ClearBitmapCache(0);
    if (!m_pMap->Cells().empty()) m_pMap->Free();

    // The name comes from scripts, saves and maps.ini: a file of map\ itself, or none.
    const std::string& name = m_strTargetMap;
    const bool plain = IsMapName(name.c_str());
    if (!plain)
        m_pLog->Write("map %s not entered: a map is a file of map\\ named in at most %zu bytes.", name.c_str(),
                      kMaxMapName);
    if (!plain || !LoadMap(("map\\" + name).c_str())) return FailEnterMap("Initializing map failed!");
    m_strMapFile = name;
    m_setRefusedPortals.clear();

    const SMapHeader& h = m_mapHeader;
    if (m_nTargetX < 0 || m_nTargetY < 0) {
        m_nTargetX = h.m_nStartX;
        m_nTargetY = h.m_nStartY;
    } else if (m_nTargetX >= h.m_nSize || m_nTargetY >= h.m_nSize) {
        // A cell off the grid has no place on the layers: the player would stand off the map.
        m_pLog->Write("map %s has no cell (%d, %d); the player enters at its start cell (%d, %d)", name.c_str(),
                      m_nTargetX, m_nTargetY, h.m_nStartX, h.m_nStartY);
        m_nTargetX = h.m_nStartX;
        m_nTargetY = h.m_nStartY;
    }

    // Without a player (a change that starts no game before any game ran) one is made as for a
    // new game, without emptying the stores.
    if (m_bNewGame || !m_pPlayer) {
        if (!CreatePlayer("data\\role.pmg", m_nTargetX, m_nTargetY, m_nTargetDir))
            return FailEnterMap("Initializing role failed!");
        if (!LoadPanels()) {
            plat::messageBox(m_hWnd, "Loading playerpanel.ini or packpanel.ini failed!", "Error", plat::MB_ICONERROR);
            plat::destroyWindow(m_hWnd);
            return false;
        }
        if (m_bNewGame) ResetGameStores();
    } else {
        const plat::Point box = m_pMap->GetCellPos(m_nTargetX, m_nTargetY);
        m_pPlayer->SetPosition(box.x, box.y, m_nTargetDir);
    }

    if (!InitNpcs()) return FailEnterMap("Initializing npc failed!");

    e_brain = 0;
    ClearGroundItems();
    m_nHoverNpc = -1;
    PlayerStand();
    m_bMusicStarted = 0;
    StartFade(1, GS_PLAY);
    m_nRoamFrames = -1;
    return true;
}

bool CGame::CreatePlayer(const char* path, int cellX, int cellY, int direction) {
    // The role is built from the file's name under data\; a file that is missing or not a role
    // file leaves the old player as it was.
    const std::string p = path ? path : "";
    const std::size_t slash = p.find_last_of('\\');
    const std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
    const plat::Point box = m_pMap->GetCellPos(cellX, cellY);
    CRole* player = new CRole(file.c_str(), "varlek", box.x, box.y + 32, 10, 100, 1);
    if (!player->IsLoaded()) {
        delete player;
        return false;
    }
    if (m_pPlayer) {
        ForgetRole(m_pPlayer);
        delete m_pPlayer;
    }
    m_pPlayer = player;
    m_pPlayer->SetDirection(direction);
    CreatePanels();
    return true;
}

void CGame::PlayerStand() {
    if (m_pPlayer) m_pPlayer->Stand();
}
