#pragma once
// The game's sound table: the 112 registrations (id, bare file name in
// Data\Sounds\) in the order the game registers them. Kept here until the
// game holds the table itself.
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
