#include "Recipes.h"
namespace tools::art {
std::vector<Recipe> tilesPackageRecipes() { return tileRecipes(); }
std::string objectAtlas() { return ""; }
}
