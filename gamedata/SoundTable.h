#pragma once
// The game's sound table as the sounds family reads it: the game's own 112
// registrations (id, bare file name in Data\Sounds\) in the order the game
// registers them.
#include <cstdint>
#include <string>
#include <vector>

namespace gamedata {

struct SoundRecord {
    std::uint32_t id;  // category bit << 16 | index
    std::string file;  // "SN_OLE_01.WAV"
};

const std::vector<SoundRecord>& GameSoundTable();
// Every file of the table once, in table order.
std::vector<std::string> GameSoundFiles();

}  // namespace gamedata
