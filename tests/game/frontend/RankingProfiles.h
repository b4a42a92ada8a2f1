#pragma once
// Saved players for the ranking: each profile and its score file written
// into base + "Score\" by the profile writer, with one card per trophy line.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/records/GScoreCard.h"
#include "game/records/GUserGameData.h"

namespace frontendtest {

struct Trophy {
    std::uint32_t ring;
    int ears;   // 0, 1 or 2
    bool tail;  // a tail card also earns two ears
};

// A card of the ring whose total just passes the threshold of its trophy.
inline std::unique_ptr<GScoreCard> TrophyCard(const Trophy& trophy)
{
    auto card = CreateScoreCard(trophy.ring, nullptr);
    EXPECT_NE(card, nullptr) << trophy.ring;
    if (!card) {
        return card;
    }
    const std::uint32_t* th = card->GetThresholds()->threshold;
    const std::int64_t target = trophy.tail ? th[4] : trophy.ears == 2 ? th[3] : trophy.ears == 1 ? th[2] : -1;
    while (card->Total() + 200 <= target) {
        card->GetTercioScore(1)->GetRecords().Add(43, 0x10, 0, 0, 0x82);  // a farol, 200
    }
    while (card->Total() <= target) {
        card->GetGeneralRecords().Add(24, 0, 0, 0, 0);  // 5
    }
    EXPECT_EQ(card->Ears(), trophy.tail ? 2 : trophy.ears) << trophy.ring;
    EXPECT_EQ(card->EarnsTail(), trophy.tail) << trophy.ring;
    return card;
}

// base ends with a separator; "Score\" is made beside Data.
inline void SaveProfile(const std::string& base, const std::string& name, const std::vector<Trophy>& trophies)
{
    GUserGameData profile;
    ASSERT_TRUE(profile.Open(base, name.c_str(), false)) << name;
    for (const Trophy& trophy : trophies) {
        ASSERT_TRUE(profile.GetScoreBook()->AddCard(TrophyCard(trophy))) << name;
    }
    ASSERT_TRUE(profile.Save()) << name;
}

}  // namespace frontendtest
