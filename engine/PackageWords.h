// The six graphics packages: their indices in the renderer (its package names and the keys of
// its picture caches) and the word that names each, both in the packaged game.ini ([MDfile]
// role, ui, ...) and in a picture reference ("ui/bosskey.bmp"). The game, the panels and the
// art generator, which draws one package's pictures per word, read them from here.
#pragma once

enum { PACKAGE_ROLE = 0, PACKAGE_UI = 1, PACKAGE_FACE = 2, PACKAGE_ITEMS = 3, PACKAGE_SKILL = 4, PACKAGE_TILES = 5,
       PACKAGE_COUNT = 6 };

// The word of each package, by index.
inline constexpr const char* kPackageWords[PACKAGE_COUNT] = {"role", "ui", "face", "items", "skill", "tiles"};
