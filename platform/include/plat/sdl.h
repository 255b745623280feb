// The SDL2 backend of the real programs. install() must run before any other platform call.
#pragma once

namespace plat::sdl {
void install();
}
