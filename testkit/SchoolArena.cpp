/*
 * Builds eight families of generated game data in one temporary folder on the first call and
 * returns that same folder afterwards, or an empty path if a family fails.
 */
#include "testkit/SchoolArena.h"

#include "gamedata/GameData.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace testkit {

const fs::path& SchoolDataBase()
{
    static TempDir dir;
    static const fs::path none;
    // Runs once and stops at the first family that fails; the result is kept, so a failure is not
    // retried.
    static const bool made = [] {
        for (const char* family : {"startup", "sounds", "loading", "camera", "torero", "cloths", "picador", "school"}) {
            if (!gamedata::BuildFamily(*gamedata::FindFamily(family), dir.Path() / "Data", tools::GameDataOptions()).ok) {
                return false;
            }
        }
        return true;
    }();
    return made ? dir.Path() : none;
}

}  // namespace testkit
