// npcwriter NPC-LIST DATA-DIR FACE-DIR OUT-FILE: writes the NPC file OUT-FILE from the NPC list,
// checked against the item and skill databases and the role files in DATA-DIR (items.itm,
// skill.skl, *.pmg) and the portraits in FACE-DIR (the face package's source folder). The file
// is written whole or not at all; a list that breaks the rules writes nothing and ends with a
// message and exit code 1.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "NpcWriter.h"
#include "plat/file.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: npcwriter NPC-LIST DATA-DIR FACE-DIR OUT-FILE\n");
        return 2;
    }
    auto text = plat::readFile(argv[1]);
    if (!text) {
        std::fprintf(stderr, "npcwriter: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path data = argv[2], face = argv[3];
    TCDataBase<SItemInfo> items;
    TCDataBase<SSkillInfo> skills;
    if (!items.Load((data / "items.itm").c_str(), 8, SItemInfo::kMagic) ||
        !skills.Load((data / "skill.skl").c_str(), 8, SSkillInfo::kMagic)) {
        std::fprintf(stderr, "npcwriter: cannot read the databases in %s\n", argv[2]);
        return 1;
    }
    tools::npcs::Resources r;
    r.items = &items;
    r.skills = &skills;
    r.roleExists = [&](const std::string& name) { return std::filesystem::is_regular_file(data / name); };
    r.portraitExists = [&](const std::string& name) { return std::filesystem::is_regular_file(face / name); };

    std::vector<tools::npcs::Npc> npcs;
    std::string error;
    if (!tools::npcs::parseNpcList(std::string(text->begin(), text->end()), npcs, error) ||
        !tools::npcs::checkNpcList(npcs, r, error)) {
        std::fprintf(stderr, "npcwriter: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!plat::writeFileAtomic(argv[4], tools::npcs::encodeNpcFile(npcs))) {
        std::fprintf(stderr, "npcwriter: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
