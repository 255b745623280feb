// Loading a map into the layers: the map file, the tiles of tiles.ini type by type, obj.bmp on
// the object surface and the objects.
#include <cstring>
#include <string>

#include "Game.h"
#include "Graph.h"
#include "Ini.h"
#include "Log.h"
#include "Map.h"

namespace {

// Returns a copy of the value and frees the returned buffer with delete[]; a null value gives an
// empty string.
std::string IniString(CIni& ini, const char* section, const char* key) {
    char* value = ini.GetString(section, key);
    std::string s = value ? value : "";
    delete[] value;
    return s;
}

}  // namespace

// The order matters: Load fills m_pPlacements and the cells, tiles are drawn on the ground,
// obj.bmp goes on the object surface at (0, 0), and the objects are then drawn across the top,
// object and ground surfaces. Only a failed map load returns false.
bool CGame::LoadMap(const char* path) {
    m_pLog->Write("%s", "Start to load map...");
    if (!m_pMap->Load(path, m_pPlacements)) return false;
    m_pLog->Write("%s", "Load map over,start to draw map...");
    LoadTiles();
    m_pGraph->DrawBitmapOnSurface(PACKAGE_TILES, "obj.bmp", SURFACE_OBJECT, 0, 0, 1);
    m_pMap->DrawObjects(m_pGraph->m_pSurface[SURFACE_TOP], m_pGraph->m_pSurface[SURFACE_OBJECT],
                        m_pGraph->m_pSurface[SURFACE_GROUND], m_pGraph->GetPixelMask());
    m_mapHeader = m_pMap->GetHeader();
    m_pLog->Write("%s", "Draw map over!");
    return true;
}

// For each type t, from 1 upward, the type's pictures are drawn on the tile surface, and the map
// then copies its cells of type t from there onto the ground.
void CGame::LoadTiles() {
    m_pLog->Write("%s", "start to show tiles");
    CIni ini;
    if (ini.Open("tiles.ini", m_szMainPack)) {
        plat::Surface* ground = m_pGraph->m_pSurface[SURFACE_GROUND];
        plat::Surface* tiles = m_pGraph->m_pSurface[SURFACE_TILE];
        // A cell names its type in one byte: more types than 255 could never be drawn.
        int types = ini.GetInt("typecount", "count");
        // A count of -3 draws no types; one above the limit draws just the limit.
        if (types < 0 || types > mapfile::kMaxTileTypes) {
            const int held = types < 0 ? 0 : mapfile::kMaxTileTypes;
            m_pLog->Write("tiles.ini [typecount] count %d is outside 0..%d; %d types are drawn", types,
                          mapfile::kMaxTileTypes, held);
            types = held;
        }
        // The ground is cleared once, before all the types, so each type's cells add to those
        // already drawn.
        if (ground) ground->fill(nullptr, 0);
        for (int t = 1; t <= types; ++t) {
            const std::string section = std::to_string(t);
            int count = ini.GetInt(section.c_str(), "piccount");
            // A missing or negative piccount draws no pictures for that type.
            if (count > mapfile::kMaxTilePictures) count = mapfile::kMaxTilePictures;
            if (count < 0) count = 0;
            const std::string prefix = IniString(ini, section.c_str(), mapfile::kTileKeyPrefix);
            const int first = ini.GetInt(section.c_str(), mapfile::kTileKeyFirst);
            const int last = ini.GetInt(section.c_str(), mapfile::kTileKeyLast);
            const bool pad = IniString(ini, section.c_str(), mapfile::kTileKeyPad) == "true";
            // Cleared for each type, so one type's pictures never show through in the next type's
            // cells.
            if (tiles) tiles->fill(nullptr, 0);
            for (int j = 0; j < count; ++j) {
                const std::string name = mapfile::tilePictureName(t, prefix, first, last, pad, j);
                m_pGraph->DrawBitmapOnSurface(PACKAGE_TILES, name.c_str(), SURFACE_TILE, mapfile::tilePlaceX(j),
                                              mapfile::tilePlaceY(j), 1);
            }
            m_pMap->DrawTiles(ground, tiles, t);
        }
    }
    // Close runs even when Open failed.
    ini.Close();
    m_pLog->Write("%s", "show tiles end");
}
