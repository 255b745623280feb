// The map writer: turns a map description of content/maps/ into a map file of the game's folder
// "map\", through the record layouts the game's reader walks (game/MapFormat.h).
//
// A description is UTF-8 text, one statement per line; '#' starts a comment. Cells are X Y,
// X the column and Y the row of the grid (on the screen X runs down to the right, Y down to the
// left from the grid's top corner).
//   size N                 cells per side, 1 to 49 (every cell's box then lies on the layers)
//   file NAME              the map's file name under "map\", at most 19 bytes
//   name TEXT              display name (the rest of the line), at most 26 bytes in GBK
//   music NAME             music file under "music\", at most 15 bytes
//   start X Y              start cell: inside the grid and walkable
//   grid                   followed by N lines of N terrain letters (tools/mapwriter/Terrain.h)
//   object NAME X Y        an object of the atlas with its origin cell at (X, Y)
//   walk X Y 0|1           the cell's walk flag, over what terrain and objects give
//   portal ID X Y          link id (a key of maps.ini [name]) of a cell
//   script ID X Y          script id (a key of scripts.ini [name]) of a cell
//   npc X Y NAME           an NPC placement at a walkable cell: the NPC of the NPC file with
//                          that name (the rest of the line), placed by its record number
// Each cell's tile is picked from its terrain and which neighbours it does not join (its
// edges), the variant by a fixed hash of the cell; water and the cells objects stand on are
// blocked, those an object makes walkable (a bridge) are not. Objects are written in drawing
// order: an object whose cells lie behind another's on either grid axis comes first.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Atlas.h"
#include "MapFormat.h"

class CIni;

namespace tools::maps {

// A map file as records. encodeMap writes the header as it stands (its counts included), then
// the lists; buildMap sets the counts from the lists.
struct MapFile {
    SMapHeader header{};
    std::vector<SMapCell> cells;  // cell (X, Y) at N * X + Y
    std::vector<SMapObject> objects;
    std::vector<SNpcPlacement> placements;
};
std::string encodeMap(const MapFile& map);

struct Description {
    struct At {
        int x = 0, y = 0;
        int value = 0;  // walk flag, link id or script id
        std::string name;  // object or NPC (UTF-8)
        int line = 0;
    };
    int size = 0;
    std::string file, name, music;  // name in UTF-8
    At start;
    std::vector<std::string> grid;  // size rows of size letters, row Y
    std::vector<At> objects, walks, portals, scripts, npcs;
    int sizeLine = 0, fileLine = 0, nameLine = 0, musicLine = 0, gridLine = 0;
};

// Reads a description; false with "line N: ..." for a statement it cannot read.
bool parseDescription(std::string_view text, Description& out, std::string& error);

// What a map is built against: the game's tiles.ini, maps.ini and scripts.ini (GBK, as the main
// package holds them), the folder of the tiles package's pictures, the object atlas, the size
// of obj.bmp, and the NPC file's record numbers by name (GBK; 0 for a name it lacks).
struct Resources {
    CIni* tilesIni = nullptr;
    CIni* mapsIni = nullptr;
    CIni* scriptsIni = nullptr;
    std::string tilesDir;
    Atlas atlas;
    int objectWidth = 0;
    int objectHeight = 0;
    std::function<int(const std::string& gbkName)> npcRecord;
};

// Builds the map; false with a message naming the description's line for a map the game could
// not use as described, or with a message for one past what the game's map reader takes (the
// mapfile::kMax limits on objects, their pieces and pixels, and NPC placements).
bool buildMap(const Description& d, const Resources& r, MapFile& out, std::string& error);

}  // namespace tools::maps
