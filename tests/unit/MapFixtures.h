// Map files for the map tests, made with the map writer's encoder: a grid of cells whose boxes
// follow the grid, objects and placements added by the test, and a headless screen with a
// window (the wrong-map box is owned by the active window).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Log.h"
#include "MapWriter.h"
#include "TestSupport.h"
#include "plat/headless.h"
#include "plat/window.h"

namespace {

// An N x N map named `name`: every cell walkable, of tile type 1, its tile at (0, 0) of the
// tile surface and its box where the grid puts it.
inline tools::maps::MapFile gridMap(int n, const char* name = "Test map") {
    tools::maps::MapFile m;
    m.header.m_dwMagic = SMapHeader::kMagic;
    std::strncpy(m.header.m_szFileName, "test.map", sizeof m.header.m_szFileName - 1);
    std::strncpy(m.header.m_szName, name, sizeof m.header.m_szName - 1);
    std::strncpy(m.header.m_szMusic, "field.wav", sizeof m.header.m_szMusic - 1);
    m.header.m_nSize = n;
    m.cells.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            SMapCell& c = m.cells[static_cast<std::size_t>(n * x + y)];
            c.m_nX = mapfile::boxX(x, y);
            c.m_nY = mapfile::boxY(x, y);
            c.m_nWalk = 1;
            c.m_byType = 1;
        }
    return m;
}

inline SMapCell& cellOf(tools::maps::MapFile& m, int x, int y) {
    return m.cells[static_cast<std::size_t>(m.header.m_nSize * x + y)];
}

// The map's bytes with the header's counts taken from its lists.
inline std::string mapBytes(tools::maps::MapFile m) {
    m.header.m_nObjectCount = static_cast<int>(m.objects.size());
    m.header.m_nPlacementCount = static_cast<int>(m.placements.size());
    return tools::maps::encodeMap(m);
}

// The centre of cell (X, Y)'s diamond on the layers.
inline plat::Point centreOf(int x, int y) { return {mapfile::boxX(x, y) + 32, mapfile::boxY(x, y) + 16}; }

struct MapScreen {
    testsupport::TempDir dir;
    plat::headless::Host& host = plat::headless::install();
    plat::WindowHandle window = nullptr;

    MapScreen() {
        plat::WindowClass wc;
        wc.name = "VoZEDI";
        wc.proc = &plat::defWindowProc;
        plat::registerWindowClass(wc);
        window = plat::createWindow("VoZEDI", "Kestrune", plat::WindowStyle::Overlapped, 0, 0, 640, 480);
        plat::showWindow(window, true);
    }
    std::string log() const { return testsupport::readFile(dir.file(CLog::kFileName)); }
    int logLines(const std::string& text) const {
        const std::string all = log(), needle = "----->" + text + "\r\n";
        int n = 0;
        for (std::size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
        return n;
    }
    bool logHas(const std::string& text) const { return log().find(text) != std::string::npos; }
};

}  // namespace
