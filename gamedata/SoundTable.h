#pragma once
// The sound files of the game's sound table.
#include <string>
#include <vector>

#include "gamedata/GameTables.h"

namespace gamedata {

// Every file of the table once, in table order.
std::vector<std::string> GameSoundFiles(const std::vector<SoundRecord>& table);

}  // namespace gamedata
