// The role animation writer: turns a role description (tools/roledesc) into the bytes of its
// .pmg file through the field tables the game reads with (world/PmgFormat.h). Each animation
// holds 8 directions of frames-per-direction frame records, and a pose held for n game frames
// is n records naming its picture "<folder>\<anim><dir>_<pose>.bmp". Used by the pmgwriter
// command of the demo build and by the tests.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "RoleDesc.h"

namespace tools {

// The size of a picture of the role package by its entry name; false when there is none.
using PictureSize = std::function<bool(const std::string& name, int& width, int& height)>;

// The pictures of a folder tree as the role package is packed from it: the entry "a\b.bmp" is
// the file <root>/a/b.bmp, a BMP file whose header gives the size.
PictureSize picturesIn(const std::filesystem::path& root);

// Checks what the game's animation code relies on, then encodes. Refused, with a message:
// neither "stand" nor "walk"; "fight" or "die" with fewer than 2 frames per direction (a fight
// and a death draw their step 1 before they test for the end); an animation name over 51
// bytes; a picture name over 30 bytes; a frame size outside 1..640; a picture that is missing
// or whose size is not the frame size.
bool encodePmg(const RoleDescription& role, const PictureSize& pictures, std::string& bytes, std::string& error);

}  // namespace tools
