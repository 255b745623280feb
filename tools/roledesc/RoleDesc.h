// Role descriptions: the text files of content/roles/ that say what a role's animation file
// holds. The .pmg writer (tools/pmg) turns one into data\<file>, and the art generator draws
// exactly the pictures it names, so names, sizes and counts cannot drift between the two.
//
// A description is ASCII text, one statement per line; '#' starts a comment, blank lines are
// skipped, words are separated by blanks:
//
//   file role.pmg            the animation file under data\ (a plain file name)
//   folder hero              the picture folder in the role package (a plain name)
//   size 64 96               width and height of every frame, 1..640
//   anim stand 6 6 6 6       an animation: its name, then for each pose how many game frames
//                            the pose is held (each at least 1)
//
// "file", "folder" and "size" appear once each, before the first "anim"; an animation name
// appears once. Pose p (0-based) of direction d (1..8) of animation a is the picture
// "<folder>\<a><d>_<p>.bmp". Frames per direction is the sum of an animation's holds; its
// frame records repeat a pose's picture name once per game frame the pose is held.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct RoleAnimation {
    std::string name;
    std::vector<int> holds;  // one per pose, game frames the pose is held

    int poses() const { return static_cast<int>(holds.size()); }
    int framesPerDirection() const;
    // The pose shown at step s (0-based) of a direction.
    int poseAtStep(int step) const;
};

struct RoleDescription {
    std::string file;    // e.g. "role.pmg"
    std::string folder;  // e.g. "hero"
    int width = 0;
    int height = 0;
    std::vector<RoleAnimation> animations;

    const RoleAnimation* find(std::string_view name) const;
    // "<folder>\<anim><dir>_<pose>.bmp", the entry name in the role package.
    std::string pictureName(const RoleAnimation& anim, int direction, int pose) const;
};

// Parses a description. False with a message "line N: ..." when the text breaks the rules
// above (unknown statement, missing or repeated statement, bad number, name not plain, a
// picture name over 30 bytes, an animation name over 51 bytes).
bool parseRoleDescription(std::string_view text, RoleDescription& out, std::string& error);

}  // namespace tools
