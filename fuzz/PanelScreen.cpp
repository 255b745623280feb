/*
 * Builds, once, the screen that the panel targets share: a headless host with a synthetic font,
 * the game window and the renderer, each picture package written and named in its renderer slot,
 * and the item database written, loaded and made the one item packs read. WriteDescription
 * overwrites a single file with each input.
 */
#include "PanelScreen.h"

#include <cstdio>
#include <cstdlib>

#include "DataBaseWriter.h"
#include "ItemPack.h"
#include "PackageWriter.h"
#include "Panel.h"

namespace fuzz {

PanelScreen::PanelScreen(const char* name, const std::vector<PicturePackage>& packages,
                         const std::vector<SItemInfo>& records)
    : folder(name), file(std::string(name) + ".ini") {
    host = &plat::headless::install();
    host->display.syntheticFont = true;
    const InFolder in(folder);
    openGameWindow();
    if (!graph.InitDDraw(1)) std::abort();
    CPanel::s_pGraph = &graph;
    CButton::s_pGraph = &graph;
    for (const PicturePackage& p : packages) {
        writeFile(p.file, tools::packageBytes(tools::treeFromEntries(p.entries)));
        // snprintf cuts off a file name that is longer than the slot.
        std::snprintf(graph.m_szPackage[p.index], sizeof graph.m_szPackage[p.index], "%s", p.file);
    }
    writeFile("items.itm", tools::encodeItemDatabase(records));
    if (!items.Load("items.itm", 8, SItemInfo::kMagic)) std::abort();
    CItemPack::s_dataBase = &items;
}

const char* PanelScreen::WriteDescription(const std::uint8_t* data, std::size_t size) {
    writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    // The member is never reassigned, so this pointer stays valid across every input.
    return file.c_str();
}

}  // namespace fuzz
