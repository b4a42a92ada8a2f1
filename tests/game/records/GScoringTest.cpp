// Points of a record, the timing and distance classes, cards and trophies,
// and the book's ear and tail counts.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/GDateTime.h"
#include "game/records/GScoreBook.h"
#include "game/records/GScoreCard.h"
#include "game/records/GScoreTables.h"

namespace {

// One row is a record as the book would store it: an item id, its four class bytes and the points
// they must give. The text in `what` is printed when a row fails, so it also names the rule the
// row stands for.
struct PointsCase {
    const char* what;
    std::uint32_t item;
    std::uint8_t timing, place, count, distance;
    std::int32_t points;
};

// Worked from the factors' exact single-precision values: 0.7f is
// 0.699999988..., 1.3f is 1.29999995..., 0.9f is 0.899999976...; each step
// truncates a double product.
const PointsCase kPoints[] = {
    {"veronica start near: 75, then 97.4999...", 35, 0x10, 0, 0, 0x81, 97},
    {"belmontina first notice: 69.9999... not 70", 36, 0x12, 0, 0, 0x82, 69},
    {"belmontina second notice, no distance", 36, 0x13, 0, 0, 0x80, 75},
    {"gaonera third notice scores nothing", 39, 0x14, 0, 0, 0x81, 0},
    {"farol very far: 139.99999761, a float product gives 140", 43, 0x11, 0, 0, 0x84, 139},
    {"quite near: 64.9999976, a float product gives 65", 47, 0, 0, 0, 0x81, 64},
    {"derechazo far: 67.4999982", 57, 0x10, 0, 0, 0x83, 67},
    {"kill first notice then near: 34, then 44.19...", 70, 0x12, 0, 0, 0x81, 44},
    {"class byte 0 counts 1.0", 35, 0, 0, 0, 0, 75},
    {"unknown class byte counts 1.0", 35, 0x99, 0, 0, 0x7F, 75},
    {"a code of another class still looks its factor up", 35, 0x41, 0, 0, 0, 150},
    {"pica close to the barrier", 48, 0x12, 0x20, 0x41, 0x84, 75},
    {"pica between the lines", 48, 0, 0x21, 0, 0, 0},
    {"pica in the centre", 48, 0, 0x22, 0, 0, 0},
    {"pica without place", 48, 0, 0, 0, 0, 75},
    {"banderillas alto, two", 54, 0, 0, 0x41, 0, 200},
    {"banderillas bajo, one", 52, 0x12, 0x22, 0x40, 0x84, 50},
    {"ring ignores every class", 7, 0x12, 0x22, 0x41, 0x84, 100},
    {"breeder", 31, 0x14, 0, 0, 0, 30},
    {"quality", 34, 0, 0, 0, 0, 60},
    {"item 0", 0, 0, 0, 0, 0, 0},
    {"id 49 is unused", 49, 0, 0, 0, 0, 0},
    {"id 50 is unused", 50, 0x10, 0, 0x41, 0, 0},
    {"id 51 is unused", 51, 0, 0, 0, 0, 0},
    {"unknown id", 71, 0, 0, 0, 0, 0},
};

TEST(GScoreRecord, PointsMultiplyEachClassAndTruncateEachStep)
{
    for (const PointsCase& c : kPoints) {
        // The braces fill the record by position, and the four class bytes share one type, so
        // swapping two of them would still compile and give other points.
        const GScoreRecord r{c.item, c.timing, c.place, c.count, c.distance};
        EXPECT_EQ(r.Points(), c.points) << c.what;
    }
}

TEST(GScoreTables, TimingAndDistanceClassesAtTheirBoundaries)
{
    struct Timing {
        double progress;
        // The tercio selects the limits: a progress of 70.01 is tested in the third, where the
        // classes change at other values than in the first two.
        std::uint32_t tercio;
        std::uint8_t timing;
    };
    // Each upper limit belongs to the lower class. In tercios 1 and 2, 50.0 still gives 0x10 and
    // 50.01 gives 0x11; in tercio 3, 80.0 gives 0x12 and 80.01 gives 0x13. Zero, negative and NaN
    // progress give class 0.
    const Timing timings[] = {
        {0.0, 1, 0},       {-5.0, 3, 0},      {0.01, 1, 0x10},   {50.0, 2, 0x10},   {50.01, 2, 0x11},
        {94.0, 1, 0x11},   {94.01, 1, 0x12},  {99.0, 2, 0x12},   {70.0, 3, 0x11},   {70.01, 3, 0x12},
        {80.0, 3, 0x12},   {80.01, 3, 0x13},  {90.01, 3, 0x14},  {95.0, 3, 0x14},   {NAN, 3, 0},
    };
    for (const Timing& t : timings) {
        EXPECT_EQ(TimingClass(t.progress, t.tercio), t.timing) << t.progress << " in tercio " << t.tercio;
    }
    struct Distance {
        float d;
        std::uint8_t distance;
    };
    // Here a limit belongs to the upper class, the reverse of the timing: 0.999 gives 0x81 but 1.0
    // gives 0x82. A negative distance counts as the nearest class and NaN as the farthest.
    const Distance distances[] = {{-1.0f, 0x80}, {0.0f, 0x80}, {0.049f, 0x80}, {0.05f, 0x81}, {0.999f, 0x81},
                                  {1.0f, 0x82},  {1.999f, 0x82}, {2.0f, 0x83}, {2.999f, 0x83}, {3.0f, 0x84},
                                  {40.0f, 0x84}, {NAN, 0x84}};
    for (const Distance& d : distances) {
        EXPECT_EQ(DistanceClass(d.d), d.distance) << d.d;
    }
}

TEST(GScoreTables, ItemLookUps)
{
    // The name is compared as single-byte text, where 0xF3 is the accented o. The escape ends at
    // the n because that is no hexadecimal digit.
    EXPECT_STREQ(GetItemName(62), "Dobl\xF3n");
    EXPECT_EQ(GetItemIcon(62), 21u);
    EXPECT_EQ(GetItemName(49), nullptr);
    EXPECT_EQ(GetItemIcon(48), 0u);
    EXPECT_EQ(GetItemIcon(0), 0u);
    // Ids 1 to 70 without the unused 49, 50 and 51 make 67 items.
    EXPECT_EQ(ScoreItems().size(), 67u);
}

TEST(GScoreCard, MadeOnlyForRingsWithTrophies)
{
    EXPECT_EQ(CreateScoreCard(0, nullptr), nullptr);
    EXPECT_EQ(CreateScoreCard(24, nullptr), nullptr);
    EXPECT_FALSE(DeleteScoreCard(nullptr));

    GDateTime date;
    date.year = 2026;
    date.month = 12;
    date.day = 17;
    date.hour = 6;
    date.minute = 41;
    date.second = 53;
    auto card = CreateScoreCard(23, &date);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetRing(), 23u);
    // A fresh card already holds one general record, the ring's own, and this alone makes the 300
    // points checked below.
    EXPECT_EQ(card->GetGeneralRecords().Size(), 1u);
    EXPECT_EQ(card->Year(), 2026u);
    EXPECT_EQ(card->Day(), 17);
    EXPECT_EQ(card->Second(), 53);
    // Tercios are numbered from 1, so 0 and 4 lie just outside the range and give null.
    EXPECT_EQ(card->GetTercioScore(0), nullptr);
    EXPECT_EQ(card->GetTercioScore(4), nullptr);
    for (std::uint32_t n = 1; n <= 3; ++n) {
        ASSERT_NE(card->GetTercioScore(n), nullptr);
        EXPECT_EQ(card->GetTercioScore(n)->GetTercio(), n);
    }
    EXPECT_EQ(card->Total(), 300);
    EXPECT_TRUE(DeleteScoreCard(std::move(card)));

    // Without a row: ring 0, no records, nothing earned.
    GScoreCard none(99, &date);
    EXPECT_EQ(none.GetRing(), 0u);
    EXPECT_EQ(none.Year(), 0u);
    EXPECT_EQ(none.GetTercioScore(1), nullptr);
    // A farol is worth 200 points on a real card; here the total must stay 0.
    none.GetGeneralRecords().Add(43, 0, 0, 0, 0);
    EXPECT_EQ(none.Total(), 0);
    EXPECT_FALSE(none.EarnsLap());
}

// A card of ring 7 (100 points) brought to `total` with farols (200) and
// Ruano Belchite records (5), spread over the lists.
std::unique_ptr<GScoreCard> CardWorth(std::int32_t total, std::uint32_t ring = 7)
{
    auto card = CreateScoreCard(ring, nullptr);
    // The ring's own points are already on the card, so only the rest is filled. For a total of
    // 2305 on ring 7, 2205 are left: eleven farols and one record of 5.
    std::int32_t left = total - card->Total();
    for (std::uint32_t t = 1; left >= 200; t = t % 3 + 1, left -= 200) {
        card->GetTercioScore(t)->GetRecords().Add(43, 0x10, 0, 0, 0x82);
    }
    for (; left >= 5; left -= 5) {
        card->GetGeneralRecords().Add(24, 0, 0, 0, 0);
    }
    card->GetTercioScore(2)->GetRecords().Add(0, 0, 0, 0, 0);  // item 0 counts nothing
    // Records are worth 200 or 5, so a total that cannot be reached in these steps fails here and
    // not in the test that asked for it.
    EXPECT_EQ(card->Total(), total);
    return card;
}

TEST(GScoreCard, TrophiesNeedMoreThanEachThreshold)
{
    struct Case {
        std::int32_t total;
        bool lap;
        int ears;
        bool tail;
    };
    // Each threshold is tried at its exact value and at 5 more, the smallest step CardWorth can
    // make. The tail comes on top of the two ears and adds no third.
    const Case cases[] = {
        {2000, false, 0, false}, {2005, true, 0, false}, {2300, true, 0, false}, {2305, true, 1, false},
        {3000, true, 1, false},  {3005, true, 2, false}, {3500, true, 2, false}, {3505, true, 2, true},
    };
    for (const Case& c : cases) {
        const auto card = CardWorth(c.total);
        EXPECT_EQ(card->EarnsLap(), c.lap) << c.total;
        EXPECT_EQ(card->Ears(), c.ears) << c.total;
        EXPECT_EQ(card->EarnsTail(), c.tail) << c.total;
    }
}

TEST(GScoreBook, CountsEarsAndTailsOfTheCardsTheFilterPasses)
{
    GScoreBook book("Ana");
    EXPECT_EQ(book.CountEars(0), 0u);
    EXPECT_FALSE(book.Clear());
    EXPECT_FALSE(book.AddCard(nullptr));
    EXPECT_FALSE(book.AddCard(std::make_unique<GScoreCard>(0, nullptr)));  // could never be read back
    ASSERT_TRUE(book.AddCard(CardWorth(3100, 7)));   // national, two ears
    ASSERT_TRUE(book.AddCard(CardWorth(2400, 1)));   // international, one ear
    ASSERT_TRUE(book.AddCard(CardWorth(3600, 22)));  // national, two ears and the tail
    ASSERT_TRUE(book.AddCard(CardWorth(3600, 23)));  // the school, only filter 0
    ASSERT_TRUE(book.AddCard(CardWorth(3600, 6)));   // international, tail

    struct Case {
        std::uint32_t filter, ears, tails;
    };
    // Filter 0 adds the ears of all five cards, 2+1+2+2+2. Filter 1 takes rings 1 and 6, so 1+2
    // ears; filter 2 takes rings 7 and 22, so 2+2; filter 3 matches none of the cards.
    for (const Case& c : {Case{0, 9, 3}, Case{1, 3, 1}, Case{2, 4, 1}, Case{3, 0, 0}}) {
        EXPECT_EQ(book.CountEars(c.filter), c.ears) << c.filter;
        EXPECT_EQ(book.CountTails(c.filter), c.tails) << c.filter;
    }
    EXPECT_TRUE(book.Clear());
    EXPECT_EQ(book.Cards().size(), 0u);
}

}  // namespace
