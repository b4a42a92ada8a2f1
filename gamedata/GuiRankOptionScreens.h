#pragma once
// The tables of the rankings (screen 3, 37 widgets) and the options
// (screen 8, 74 widgets).
#include <vector>

#include "gamedata/GuiScreens.h"

namespace gamedata {

GuiScreen RankingScreen();
GuiScreen OptionsScreen();
// Both, for the list of every screen.
std::vector<GuiScreen> RankingAndOptionsScreens();

}  // namespace gamedata
