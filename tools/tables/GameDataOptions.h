#pragma once
// The data set's options with the game's own tables handed in: the sound
// registrations, the ring files and the bull's clip table. It sits above
// both the game and gamedata, for the tool and the tests.
#include "gamedata/GameData.h"

namespace tools {

gamedata::GameTables GameTables();
gamedata::Options GameDataOptions();

}  // namespace tools
