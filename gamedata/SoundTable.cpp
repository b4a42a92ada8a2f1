/*
 * Collects names by searching the result so far, so a repeated file keeps its first place; names
 * compare exactly, case included.
 */
#include "gamedata/SoundTable.h"

#include <algorithm>

namespace gamedata {

std::vector<std::string> GameSoundFiles(const std::vector<SoundRecord>& table)
{
    std::vector<std::string> files;
    for (const SoundRecord& record : table) {
        if (std::find(files.begin(), files.end(), record.file) == files.end()) {
            files.push_back(record.file);
        }
    }
    return files;
}

}  // namespace gamedata
