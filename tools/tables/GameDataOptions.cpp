/*
 * Copies the game's sound, ring and clip tables, row by row and in their own order, into the
 * options that MakeGameData receives.
 */
#include "tools/tables/GameDataOptions.h"

#include "game/bull/GBullClipTable.h"
#include "game/records/GBullRingNames.h"
#include "game/shell/GGameSounds.h"

namespace tools {

gamedata::GameTables GameTables()
{
    gamedata::GameTables tables;
    for (const GGameSoundRecord& record : GameSoundTable()) {
        // The id crosses over as its bare number, so renumbering the game's ids changes this table
        // too.
        tables.sounds.push_back({static_cast<std::uint32_t>(record.id), record.file});
    }
    for (std::string_view ring : kBullRingNames) {
        tables.bullRings.emplace_back(ring);
    }
    GBullClipTable clips;
    // Fills the local table, so it must run before the loop below reads it.
    BuildBullClipTable(clips);
    for (const GBullClipEntry& row : clips) {
        // Any nonzero loop value becomes true: 0 gives false, 1 and 2 both give true.
        tables.bullClips.push_back({row.name, row.cycleMotion, row.motionRate, row.loop != 0});
    }
    return tables;
}

gamedata::Options GameDataOptions()
{
    gamedata::Options options;
    options.tables = GameTables();
    return options;
}

}  // namespace tools
