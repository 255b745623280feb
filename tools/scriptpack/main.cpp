// scriptpack SOURCE-DIR OUT-DIR [--stamp FILE]: converts the UTF-8 scripts (*.gsp) of
// SOURCE-DIR into the GBK, CR LF scripts of OUT-DIR that the script package is packed from,
// then touches FILE. A script the game could not take ends with a message naming its file and
// line and exit code 1, and OUT-DIR is left as it was.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "ScriptPack.h"

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--stamp") == 0)) {
        std::fprintf(stderr, "usage: scriptpack SOURCE-DIR OUT-DIR [--stamp FILE]\n");
        return 2;
    }
    std::string error;
    if (!tools::convertScripts(argv[1], argv[2], error)) {
        std::fprintf(stderr, "scriptpack: %s\n", error.c_str());
        return 1;
    }
    if (argc == 5) {
        std::ofstream stamp(argv[4], std::ios::trunc);
        if (!stamp) {
            std::fprintf(stderr, "scriptpack: cannot write %s\n", argv[4]);
            return 1;
        }
    }
    return 0;
}
