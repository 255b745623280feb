// The role figures that are not people: the wolf of Whisperwood, the magpie of the watchtower
// and the village's rune stone, each built of puppet shapes and posed for its own animations.
#pragma once

#include <string>
#include <vector>

#include "Picture.h"

namespace tools::art {

struct Creature {
    std::vector<std::string> animations;
    // time: 0..1 over a cycle (stand, walk, run) or from the first to the last pose (fight,
    // die); stride: the ground covered in figure space during one cycle.
    Picture (*draw)(const std::string& animation, int direction, double time, double stride, int width, int height);
    bool has(const std::string& animation) const;
};

// The figure of a role folder, or null.
const Creature* findCreature(const std::string& folder);

}  // namespace tools::art
