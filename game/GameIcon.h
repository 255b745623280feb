// The game's own icon, built into the program (the window class's icon resource): the rune stone
// of the demo, lit again, drawn once in code when the window class is made.
#pragma once

#include "plat/window.h"

// The icon, 64x64; it lives until the process ends.
const plat::Icon& GameIcon();
