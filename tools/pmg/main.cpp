// pmgwriter ROLE-FILE PICTURE-ROOT OUT-DIR: writes OUT-DIR/<file> for the role description,
// its frame sizes checked against the pictures under PICTURE-ROOT (the role package's source
// folder). The file is written whole or not at all; a description that breaks the rules writes
// nothing and ends with a message and exit code 1.
#include <cstdio>
#include <string>

#include "PmgWriter.h"
#include "RoleDesc.h"
#include "plat/file.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pmgwriter ROLE-FILE PICTURE-ROOT OUT-DIR\n");
        return 2;
    }
    auto text = plat::readFile(argv[1]);
    if (!text) {
        std::fprintf(stderr, "pmgwriter: cannot read %s\n", argv[1]);
        return 1;
    }
    tools::RoleDescription role;
    std::string error, bytes;
    if (!tools::parseRoleDescription(std::string(text->begin(), text->end()), role, error) ||
        !tools::encodePmg(role, tools::picturesIn(argv[2]), bytes, error)) {
        std::fprintf(stderr, "pmgwriter: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string out = std::string(argv[3]) + "/" + role.file;
    if (!plat::writeFileAtomic(out, bytes)) {
        std::fprintf(stderr, "pmgwriter: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
