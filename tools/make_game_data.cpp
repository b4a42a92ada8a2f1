// make_game_data DIR: writes the game's data set into DIR/Data and makes
// DIR/Score beside it when missing. The new set is built in DIR/Data.new and
// put in place only when complete; the player's RIREZI.CFG is carried over.
#include <cstdio>

#include "gamedata/GameData.h"
#include "tools/tables/GameDataOptions.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n  writes DIR/Data (the game's data set) and makes DIR/Score\n",
                     argc > 0 ? argv[0] : "make_game_data");
        return 2;
    }
    const gamedata::Result result = gamedata::MakeGameData(argv[1], tools::GameDataOptions());
    if (!result.ok) {
        std::fprintf(stderr, "make_game_data: %s\n", result.Message().c_str());
        return 1;
    }
    return 0;
}
