// wavsynth RECIPE OUT.wav: synthesises one sound effect or music track of the demo content.
#include <cstdio>
#include <string>

#include "WavSynth.h"
#include "plat/file.h"

// Exit codes are 2 for a wrong argument count, 1 for an unreadable or unparsable recipe or an
// unwritable output, and 0 on success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wavsynth RECIPE OUT.wav\n");
        return 2;
    }
    auto text = plat::readFile(argv[1]);
    if (!text) {
        std::fprintf(stderr, "wavsynth: cannot read %s\n", argv[1]);
        return 1;
    }
    tools::Recipe recipe;
    std::string error;
    // A parse error stops here, so no output file is written.
    if (!tools::parseRecipe(std::string(text->begin(), text->end()), recipe, error)) {
        std::fprintf(stderr, "wavsynth: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The whole WAV is built in memory and handed to a single write.
    if (!plat::writeFileAtomic(argv[2], tools::synthesizeWav(recipe))) {
        std::fprintf(stderr, "wavsynth: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
