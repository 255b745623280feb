// The screen that the pack and the player panel targets draw their panels on: a work folder,
// the headless window, the renderer, the packages of the pictures the seeds name, and the item
// database of the target's own records, all made once and kept for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DataBase.h"
#include "FuzzKit.h"
#include "Graph.h"
#include "ItemInfo.h"
#include "plat/headless.h"

namespace fuzz {

// A package the renderer reads: its index (PACKAGE_UI, ...), its file and its pictures.
struct PicturePackage {
    int index;
    const char* file;
    std::vector<std::pair<std::string, std::string>> entries;
};

struct PanelScreen {
    PanelScreen(const char* name, const std::vector<PicturePackage>& packages, const std::vector<SItemInfo>& records);

    // Writes an input as the description file and gives its name; in the work folder.
    const char* WriteDescription(const std::uint8_t* data, std::size_t size);

    WorkFolder folder;
    plat::headless::Host* host = nullptr;
    CGraph graph;
    TCDataBase<SItemInfo> items;
    std::string file;
};

}  // namespace fuzz
