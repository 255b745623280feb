// vorn: the game program. The command line is joined back into one string, as the game reads
// only whether "action=play" stands in it.
#include <string>

#include "WinMain.h"
#include "plat/sdl.h"

int main(int argc, char** argv) {
    plat::sdl::install();
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return WinMain(nullptr, nullptr, line.c_str(), 1);
}
