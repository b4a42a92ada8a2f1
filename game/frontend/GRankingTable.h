#pragma once
// The ranking screen's tables: one entry per saved player with the ears and
// tails of the cards of one group of rings, best first, filled up to ten
// rows with ("...", 0, 0).
#include <cstdint>
#include <string>
#include <vector>

class GUserGameData;

struct GRankEntry {
    std::string name;
    std::int32_t ears = 0;
    std::int32_t tails = 0;
};

// More tails, or as many tails and more ears.
bool RankEntryGreater(const GRankEntry& a, const GRankEntry& b);

inline constexpr std::size_t kRankRows = 10;
// The score books' ring filters: rings 1-6 and rings 7-22.
inline constexpr std::uint32_t kRankInternational = 1;
inline constexpr std::uint32_t kRankNational = 2;

// One entry per profile, in list order, counted over the filter's rings,
// sorted (entries that tie come in any order) and filled up to kRankRows. A
// null profile is skipped; a profile without a book counts nothing.
std::vector<GRankEntry> RankPlayers(const std::vector<GUserGameData*>& players, std::uint32_t filter);

// A number right-aligned in six characters ("%6d").
std::string RankNumberText(std::int32_t value);
