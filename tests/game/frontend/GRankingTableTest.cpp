// The ranking's tables from saved profiles: order, the two groups of rings,
// filling and the numbers' text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/frontend/GRankingTable.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "testkit/FakePlatform.h"
#include "testkit/TempDir.h"
#include "tests/game/frontend/RankingProfiles.h"

namespace {

using frontendtest::SaveProfile;
using frontendtest::Trophy;

TEST(RankingTable, TailsRankFirstThenEars)
{
    struct Case {
        GRankEntry a, b;
        bool greater;
    };
    // One tail outranks six ears, and ears decide when the tails are equal. Two equal entries give
    // false in either order, as a sort's comparison must.
    const Case kCases[] = {
        {{"tail", 0, 1}, {"ears", 6, 0}, true},
        {{"ears", 6, 0}, {"tail", 0, 1}, false},
        {{"more", 3, 1}, {"less", 2, 1}, true},
        {{"same", 2, 1}, {"same", 2, 1}, false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(RankEntryGreater(c.a, c.b), c.greater) << c.a.name << " against " << c.b.name;
    }
    // Numbers are padded on the left to six characters, and a minus sign takes one of them.
    EXPECT_EQ(RankNumberText(0), "     0");
    EXPECT_EQ(RankNumberText(12), "    12");
    EXPECT_EQ(RankNumberText(-3), "    -3");
}

// The members are built in the order they are declared, and each needs the one before: the folder,
// the system that names it, the paths over that system, then the configuration.
class RankingProfiles : public ::testing::Test {
protected:
    std::string Base() const { return dir.Path().string() + "/"; }

    testkit::TempDir dir;
    // The lambda runs while the fixture is being built and calls Base(), so dir must be declared
    // above it.
    testkit::FakeSystem system = [this] {
        testkit::FakeSystem s;
        s.folder = Base();
        return s;
    }();
    GDataPath paths{system};
    GGameConfig config{&paths};
};

TEST_F(RankingProfiles, NoPlayersGiveTenEmptyRows)
{
    for (std::uint32_t filter : {kRankInternational, kRankNational}) {
        const std::vector<GRankEntry> table = RankPlayers(config.ListUserProfiles(), filter);
        // Ten is the least a table holds; the missing players are made up with rows named "..."
        // and zeros.
        ASSERT_EQ(table.size(), 10u);
        for (const GRankEntry& entry : table) {
            EXPECT_EQ(entry.name, "...");
            EXPECT_EQ(entry.ears, 0);
            EXPECT_EQ(entry.tails, 0);
        }
    }
}

TEST_F(RankingProfiles, EachTableCountsItsOwnRings)
{
    // Madrid-like ring 7 and ring 22 are national, 1 and 6 international,
    // 23 (the school) neither.
    SaveProfile(Base(), "Ana", {{7, 2, false}, {22, 0, true}, {23, 0, true}});
    SaveProfile(Base(), "Blas", {{1, 1, false}, {6, 2, false}, {7, 1, false}});
    SaveProfile(Base(), "Cruz", {{1, 0, true}});
    struct Row {
        const char* name;
        int ears, tails;
    };
    // Ana's national row is 2 ears from ring 7 plus a tail in ring 22, which adds 2 ears: 4 and 1.
    // Her tail in ring 23 counts in neither table. Blas is split, with 1 ear here and 1 + 2 = 3 in
    // the international table.
    const std::vector<Row> kNational = {{"Ana", 4, 1}, {"Blas", 1, 0}, {"Cruz", 0, 0}};
    const std::vector<Row> kInternational = {{"Cruz", 2, 1}, {"Blas", 3, 0}, {"Ana", 0, 0}};
    for (const auto& [filter, rows] : {std::pair{kRankNational, kNational}, std::pair{kRankInternational, kInternational}}) {
        const std::vector<GRankEntry> table = RankPlayers(config.ListUserProfiles(), filter);
        ASSERT_EQ(table.size(), 10u);
        // A player with nothing in the table's rings still comes before the filler rows, as Cruz
        // does in the national table and Ana in the international one.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(table[i].name, rows[i].name) << filter << " row " << i;
            EXPECT_EQ(table[i].ears, rows[i].ears) << filter << " row " << i;
            EXPECT_EQ(table[i].tails, rows[i].tails) << filter << " row " << i;
        }
        for (std::size_t i = rows.size(); i < 10; ++i) {
            EXPECT_EQ(table[i].name, "...") << filter << " row " << i;
        }
    }
}

TEST_F(RankingProfiles, TwelvePlayersAreAllRankedInOrder)
{
    for (int i = 0; i < 12; ++i) {
        std::vector<Trophy> trophies;
        // P0 gets no card and P11 eleven of one ear each, so the ears alone settle every place.
        for (int card = 0; card < i; ++card) {
            trophies.push_back({7, 1, false});
        }
        SaveProfile(Base(), "P" + std::to_string(i), trophies);
    }
    const std::vector<GRankEntry> table = RankPlayers(config.ListUserProfiles(), kRankNational);
    // Ten is no upper limit: the table keeps all twelve, and showing ten of them is left to the
    // screen.
    ASSERT_EQ(table.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(table[static_cast<std::size_t>(i)].name, "P" + std::to_string(11 - i));
        EXPECT_EQ(table[static_cast<std::size_t>(i)].ears, 11 - i);
    }
    // A list holding one null profile gives the same filler row as an empty list.
    EXPECT_EQ(RankPlayers({nullptr}, kRankNational).front().name, "...") << "a null profile is skipped";
}

}  // namespace
