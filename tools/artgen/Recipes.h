// The recipes of the graphics packages' pictures: one function per picture, and the tables that
// name the entry each one becomes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Picture.h"

namespace tools {
struct RoleDescription;
}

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
Picture resultScreen();

// Portraits (face package).
Picture heroPortrait();
Picture villagerPortrait();
Picture elderPortrait();
Picture shopkeeperPortrait();
Picture guardPortrait();
Picture sagePortrait();

struct Recipe {
    std::string name;  // entry name in the ui package
    std::function<Picture()> make;
};
std::vector<Recipe> uiRecipes();
// The pack panels' grids (pack_3x3, pack_4x4, pack_5x5) and their close button, part of the ui set.
Picture packPanel(int grid);
std::vector<Recipe> packPanelRecipes();
// The player panel's strip, its five page buttons and the skill slot's frame, part of the ui set.
Picture playerStrip();
Picture pageButton(int page);
Picture skillSlot();
std::vector<Recipe> playerPanelRecipes();
std::vector<Recipe> faceRecipes();
// The skill package: the skills' icons and effect frames.
std::vector<Recipe> skillRecipes();
// The items package: one picture per item of the item table.
std::vector<Recipe> itemRecipes();
// Every pose picture that the role descriptions name, at each description's frame size; false
// with a message when a description names a role or an animation that no figure draws.
bool roleRecipes(const std::vector<RoleDescription>& roles, std::vector<Recipe>& out, std::string& error);
// The tiles package: the ground tiles ("1/g1.bmp" ...) and obj.bmp, whose atlas
// (tools/mapwriter/Atlas.h) objectAtlas gives.
std::vector<Recipe> tileRecipes();
std::vector<Recipe> tilesPackageRecipes();
std::string objectAtlas();

}  // namespace tools::art
