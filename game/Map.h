// CMap: the current map of the game. It reads a map file of the folder "map\" (header, N x N
// isometric cells, objects; the NPC placements go to a list the caller owns), draws the tiles
// and the objects into the renderer's layers, turns layer points into cells, and answers what
// the world update asks of a cell: its walk flag, its script, the map a portal leads to and that
// map's description, from scripts.ini and maps.ini, which it reads once at start-up. The game
// object owns the one map (CGame::m_pMap); each map load replaces its contents.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MapFormat.h"
#include "plat/base.h"
#include "plat/surface.h"

class CIni;
class CLog;

class CMap {
public:
    CMap();
    ~CMap();
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    // Opens scripts.ini and maps.ini in the main package and reads maps.ini's comment list
    // ([count] count, held to 0..255, then [comment] 1 to count). A file that cannot be opened
    // leaves its reader absent. Called once at start-up.
    void LoadLists(const char* mainPack);

    // Reads a map file. A file that cannot be opened: false, nothing changed, nothing shown.
    // A file that is not a whole map (wrong magic, a header under 92 bytes, a negative size or
    // count, a start cell off its grid, fewer bytes than its counts ask for, a cell whose box
    // has no pixel on the 3200x1600 layers) or one past what a map may hold (the mapfile::kMax
    // limits: cells a side, objects, their pieces and pixels, NPC placements): the wrong-map box
    // and log line with a line saying why, false, and the
    // header, cells, objects and placements stay those of the previous map. On success the
    // header, cells and objects are the new map's and `placements` holds its placements.
    bool Load(const char* path, std::vector<SNpcPlacement>& placements);
    // Whether Load would take the file, found by a map of its own that shows no box, writes
    // no log line and leaves the current map alone: false, with the reason in why, for a file
    // that Load refuses or cannot open. header, when given, receives the file's header.
    static bool Check(const char* path, std::string& why, SMapHeader* header = nullptr);
    const SMapHeader& GetHeader() const { return m_header; }
    // The header's 92 bytes as the file holds them (its texts uncut), for the save files.
    const std::array<unsigned char, SMapHeader::kFileSize>& GetHeaderBytes() const { return m_headerBytes; }
    // Releases the cells and the objects (the header stays).
    void Free();

    // Copies the tile of every cell of this type from the tile surface to its box on the
    // target, keyed. Tiles are not clipped: a box not wholly on the target is not drawn, nor
    // is a tile whose source rectangle leaves the tile surface.
    bool DrawTiles(plat::Surface* target, plat::Surface* tiles, int type);
    // Fills the top layer with the key of the pixel format (CGraph::GetPixelMask: 0x07E0F81F is
    // 5-6-5, anything else 5-5-5), then draws every object in file order onto it, clipped to
    // the layer, and its pieces onto the ground layer, each piece's place on the top layer
    // filled with the key again (so a piece punches a hole into earlier objects).
    bool DrawObjects(plat::Surface* top, plat::Surface* objects, plat::Surface* ground, std::uint32_t pixelFormat);

    // The stored box position of cell (X, Y); (-1, -1) outside the grid.
    plat::Point GetCellPos(int x, int y) const;
    // The cell under a layer point, from the grid's geometry alone (it may lie outside the
    // grid): each axis in double precision, truncated to whole pixels along the axis, then to
    // whole cell edges, less one for points before the origin.
    plat::Point PointToCell(int x, int y) const;
    // The walk flag of the cell under a point; 0 for x = -1 (no point) and outside the grid.
    int GetCellFlag(int x, int y) const;
    // The script file of the cell under a point (scripts.ini [name] of its script id), or none
    // (a negative coordinate, outside the grid, id 0, no scripts.ini). A missing key gives an
    // empty name. Traces "script id:" and the id for a cell with a script id.
    std::optional<std::string> GetScriptName(int x, int y) const;
    // The map file that the portal under a point leads to (maps.ini [name] of its link id).
    std::optional<std::string> GetLinkMapName(int x, int y) const;
    // The description of that map (the comment list's entry link id - 1); none as well for a
    // link id past the comment list.
    std::optional<std::string> GetLinkMapComment(int x, int y) const;

    // What the map holds, for tests and tools.
    const std::vector<SMapCell>& Cells() const { return m_cells; }
    const std::vector<SMapObject>& Objects() const { return m_objects; }
    const std::vector<std::string>& Comments() const { return m_comments; }

private:
    // A map that only checks files: no box, and its log has no file.
    struct SQuiet {};
    explicit CMap(SQuiet);

    // The cell record under a layer point; null outside the grid.
    const SMapCell* CellUnder(int x, int y) const;
    bool Reject(const SMapHeader& kept, const char* path, const char* why);

    SMapHeader m_header{};
    std::array<unsigned char, SMapHeader::kFileSize> m_headerBytes{};
    std::vector<SMapCell> m_cells;
    std::vector<SMapObject> m_objects;
    std::unique_ptr<CIni> m_pScripts;
    std::unique_ptr<CIni> m_pMaps;
    std::vector<std::string> m_comments;
    plat::Point m_ptOrigin{mapfile::kOriginX, mapfile::kOriginY};
    bool m_bQuiet = false;
    std::string m_strRefusal;  // why the last Load refused its file
    std::unique_ptr<CLog> m_pLog;
};

// Copies a width x height rectangle of source at (sourceX, sourceY) to (x, y) of target with the
// given fast-blit flags, after clipping it against [0, targetWidth) x [0, targetHeight) (the clip
// of CGraph::BltClipped). Returns the blit's status.
plat::SurfaceStatus BltFastClipped(plat::Surface* target, int targetWidth, int targetHeight, plat::Surface* source,
                                   unsigned flags, int x, int y, int sourceX, int sourceY, int width, int height);
