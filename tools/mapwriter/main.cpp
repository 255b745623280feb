// mapwriter DESCRIPTION OUT.map --tiles-ini FILE --maps-ini FILE --scripts-ini FILE
//           --tiles-dir DIR --atlas FILE --npc-file FILE
// Writes the map file of a map description (MapWriter.h) against the game's tiles.ini,
// maps.ini and scripts.ini (GBK, as the main package holds them), the tiles package's folder of
// pictures (with obj.bmp), obj.bmp's atlas and the NPC file, which gives placed NPCs their
// record numbers by name. The file is written whole or not at all; a
// description the game could not use writes nothing and ends with a message naming its line
// and exit code 1.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "Ini.h"
#include "MapWriter.h"
#include "NpcFile.h"
#include "plat/dib.h"
#include "plat/file.h"

namespace {

bool readText(const std::string& path, std::string& text) {
    auto bytes = plat::readFile(path);
    if (!bytes) return false;
    text.assign(bytes->begin(), bytes->end());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    bool usage = argc < 3 || (argc - 3) % 2 != 0;
    for (int i = 3; i + 1 < argc && !usage; i += 2) options[argv[i]] = argv[i + 1];
    for (const char* o : {"--tiles-ini", "--maps-ini", "--scripts-ini", "--tiles-dir", "--atlas", "--npc-file"})
        usage = usage || !options.count(o);
    if (usage || options.size() != 6) {
        std::fprintf(stderr,
                     "usage: mapwriter DESCRIPTION OUT.map --tiles-ini FILE --maps-ini FILE --scripts-ini FILE "
                     "--tiles-dir DIR --atlas FILE --npc-file FILE\n");
        return 2;
    }
    const std::string descriptionPath = argv[1];
    std::string text, error;
    if (!readText(descriptionPath, text)) {
        std::fprintf(stderr, "mapwriter: cannot read %s\n", descriptionPath.c_str());
        return 1;
    }
    tools::maps::Description description;
    if (!tools::maps::parseDescription(text, description, error)) {
        std::fprintf(stderr, "mapwriter: %s: %s\n", descriptionPath.c_str(), error.c_str());
        return 1;
    }

    CIni tiles, maps, scripts;
    const std::pair<CIni*, const char*> inis[] = {
        {&tiles, "--tiles-ini"}, {&maps, "--maps-ini"}, {&scripts, "--scripts-ini"}};
    for (const auto& [ini, option] : inis)
        if (!ini->Open(options[option].c_str(), nullptr)) {
            std::fprintf(stderr, "mapwriter: cannot read %s\n", options[option].c_str());
            return 1;
        }
    tools::maps::Resources resources;
    resources.tilesIni = &tiles;
    resources.mapsIni = &maps;
    resources.scriptsIni = &scripts;
    resources.tilesDir = options["--tiles-dir"];
    std::string atlasText;
    if (!readText(options["--atlas"], atlasText) || !tools::maps::parseAtlas(atlasText, resources.atlas, error)) {
        std::fprintf(stderr, "mapwriter: %s: %s\n", options["--atlas"].c_str(),
                     error.empty() ? "cannot be read" : error.c_str());
        return 1;
    }
    const std::string objPath = resources.tilesDir + "/obj.bmp";
    auto obj = plat::readFile(objPath);
    if (!obj || !plat::dibSize(obj->data(), obj->size(), resources.objectWidth, resources.objectHeight)) {
        std::fprintf(stderr, "mapwriter: %s is not a picture\n", objPath.c_str());
        return 1;
    }

    // The NPC file as the game reads it: the first record of each name.
    CNpcFile npcFile;
    if (!npcFile.Open(options["--npc-file"].c_str())) {
        std::fprintf(stderr, "mapwriter: %s is not an NPC file\n", options["--npc-file"].c_str());
        return 1;
    }
    std::map<std::string, int> npcRecords;
    for (int k = 1; k <= npcFile.Count(); ++k) {
        SNpcRecord record{};
        if (npcFile.Read(k, record)) npcRecords.emplace(record.m_szName, k);
    }
    npcFile.Close();
    resources.npcRecord = [&](const std::string& name) {
        auto it = npcRecords.find(name);
        return it == npcRecords.end() ? 0 : it->second;
    };

    // Saved games reload a map by the file name its header holds.
    const std::string outName = std::filesystem::path(argv[2]).filename().string();
    if (outName != description.file) {
        std::fprintf(stderr, "mapwriter: %s: line %d: the map is written as %s but names itself %s\n",
                     descriptionPath.c_str(), description.fileLine, outName.c_str(), description.file.c_str());
        return 1;
    }
    tools::maps::MapFile map;
    if (!tools::maps::buildMap(description, resources, map, error)) {
        std::fprintf(stderr, "mapwriter: %s: %s\n", descriptionPath.c_str(), error.c_str());
        return 1;
    }
    if (!plat::writeFileAtomic(argv[2], tools::maps::encodeMap(map))) {
        std::fprintf(stderr, "mapwriter: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
