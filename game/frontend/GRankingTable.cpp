/*
 * Turns the profiles' score books into a sorted table of at least ten rows, and formats its
 * numbers for the text fields.
 */
#include "game/frontend/GRankingTable.h"

#include <algorithm>
#include <cstdio>

#include "game/records/GScoreBook.h"
#include "game/records/GUserGameData.h"

bool RankEntryGreater(const GRankEntry& a, const GRankEntry& b)
{
    // Two tails and no ears beat one tail and nine ears. Equal entries give false both ways, as
    // std::sort requires.
    return a.tails > b.tails || (a.tails == b.tails && a.ears > b.ears);
}

std::vector<GRankEntry> RankPlayers(const std::vector<GUserGameData*>& players, std::uint32_t filter)
{
    std::vector<GRankEntry> table;
    table.reserve(std::max(players.size(), kRankRows));
    for (const GUserGameData* player : players) {
        if (!player) {
            continue;
        }
        GRankEntry entry;
        entry.name = player->GetName();
        if (const GScoreBook* book = player->GetScoreBook()) {
            entry.ears = static_cast<std::int32_t>(book->CountEars(filter));
            entry.tails = static_cast<std::int32_t>(book->CountTails(filter));
        }
        table.push_back(std::move(entry));
    }
    // Sorting comes before filling, so a real player with no trophies stays above the "..." rows.
    std::sort(table.begin(), table.end(), RankEntryGreater);
    while (table.size() < kRankRows) {
        table.push_back(GRankEntry{"...", 0, 0});
    }
    return table;
}

std::string RankNumberText(std::int32_t value)
{
    // Even the lowest 32-bit value takes 11 characters and the terminator, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%6d", static_cast<int>(value));
    return text;
}
