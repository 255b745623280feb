// dbwriter ITEMS-TABLE SKILL-TABLE OUT-DIR: writes OUT-DIR/items.itm and OUT-DIR/skill.skl.
// Each file is written whole or not at all; a table that does not fit its records writes
// nothing and ends with a message and exit code 1.
#include <cstdio>
#include <string>
#include <vector>

#include "DataBaseWriter.h"
#include "plat/file.h"

namespace {

bool readText(const char* path, std::string& text) {
    auto bytes = plat::readFile(path);
    if (!bytes) {
        std::fprintf(stderr, "dbwriter: cannot read %s\n", path);
        return false;
    }
    text.assign(bytes->begin(), bytes->end());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: dbwriter ITEMS-TABLE SKILL-TABLE OUT-DIR\n");
        return 2;
    }
    std::string itemText, skillText, error;
    if (!readText(argv[1], itemText) || !readText(argv[2], skillText)) return 1;
    std::vector<SItemInfo> items;
    if (!tools::parseItemTable(itemText, items, error)) {
        std::fprintf(stderr, "dbwriter: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::vector<SSkillInfo> skills;
    if (!tools::parseSkillTable(skillText, skills, error)) {
        std::fprintf(stderr, "dbwriter: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    const std::string dir = argv[3];
    if (!plat::writeFileAtomic(dir + "/items.itm", tools::encodeItemDatabase(items)) ||
        !plat::writeFileAtomic(dir + "/skill.skl", tools::encodeSkillDatabase(skills))) {
        std::fprintf(stderr, "dbwriter: cannot write into %s\n", argv[3]);
        return 1;
    }
    return 0;
}
