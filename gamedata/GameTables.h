#pragma once
// The game's own tables that some families write files for: which sounds the
// game registers, which ring graphs it opens, which clips the bull plays.
// The game keeps them; the builders sit below it and are handed them (see
// tools/tables), so a family never reaches into the game.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Vector.h"

namespace gamedata {

struct SoundRecord {
    std::uint32_t id;  // category bit << 16 | index
    std::string file;  // "SN_OLE_01.WAV"
};

// One clip of the bull's clip table, as far as its file needs it.
struct BullClipRecord {
    std::string name;
    Vector3D cycleMotion{0.0f, 0.0f, 0.0f};  // side, forward, yaw over one play
    Vector3D motionRate{0.0f, 0.0f, 0.0f};   // side, forward, yaw per second
    bool loop = true;
};

struct GameTables {
    std::vector<SoundRecord> sounds;        // the registrations, in the game's order
    std::vector<std::string> bullRings;     // the ring graph files
    std::vector<BullClipRecord> bullClips;  // by clip id
};

}  // namespace gamedata
