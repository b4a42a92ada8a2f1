#include "gamedata/SoundTable.h"

#include <algorithm>

#include "game/shell/GGameSounds.h"

namespace gamedata {

const std::vector<SoundRecord>& GameSoundTable()
{
    static const std::vector<SoundRecord> table = [] {
        std::vector<SoundRecord> rows;
        for (const GGameSoundRecord& record : ::GameSoundTable()) {
            rows.push_back({static_cast<std::uint32_t>(record.id), record.file});
        }
        return rows;
    }();
    return table;
}

std::vector<std::string> GameSoundFiles()
{
    std::vector<std::string> files;
    for (const SoundRecord& record : GameSoundTable()) {
        if (std::find(files.begin(), files.end(), record.file) == files.end()) {
            files.push_back(record.file);
        }
    }
    return files;
}

}  // namespace gamedata
