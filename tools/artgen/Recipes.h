// The recipes of the ui, face and tiles packages' pictures: one function per picture, and the tables
// that name the entry each one becomes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Picture.h"

namespace tools::art {

// Buttons.
enum class Arrow { None, Left, Right, Up, Down };
Picture plankButton(int w, int h, const std::string& caption, bool hover, std::uint32_t seed, double fontSize,
                    Arrow arrow = Arrow::None);
Picture knobButton(int size, Arrow arrow);
Picture closeButton(int size);

// Panels.
Picture menuPanel();
Picture dialogPanel();
Picture savePanel();
Picture tutorialPage(int page);

// Whole screens.
Picture studioCard();
Picture titleScreen();
Picture mainMenuScreen();
Picture bossKeyScreen();
Picture creditsScreen();

// Portraits (face package).
Picture heroPortrait();
Picture villagerPortrait();
Picture elderPortrait();

struct Recipe {
    std::string name;  // entry name in the ui package
    std::function<Picture()> make;
};
std::vector<Recipe> uiRecipes();
std::vector<Recipe> faceRecipes();
// The tiles package: the ground tiles ("1/g1.bmp" ...) and obj.bmp, whose atlas
// (tools/mapwriter/Atlas.h) objectAtlas gives.
std::vector<Recipe> tileRecipes();
std::vector<Recipe> tilesPackageRecipes();
std::string objectAtlas();

}  // namespace tools::art
