// The bull's statistics: weight by ring and complexion, the traits drawn
// from a seeded generator, vigour and what follows from it, the pass series,
// Reset, and the random abort.
#include <gtest/gtest.h>

#include <cmath>

#include "game/bull/GBullStats.h"

namespace {

TEST(GBullStats, RingCategoriesOutsideTheTableAreRefused)
{
    EXPECT_EQ(GBullStats::Create(-1), nullptr);
    EXPECT_EQ(GBullStats::Create(4), nullptr);
    for (int category = 0; category <= 3; ++category) {
        EXPECT_NE(GBullStats::Create(category), nullptr) << category;
    }
}

TEST(GBullStats, InitWeighsTheBullAndDrawsItsCharacter)
{
    struct Case {
        const char* what;
        int category;
        float fraction;
        int level;
        // The rows fit these rules: weight climbs linearly from the category's floor to 700, so
        // category 1 at 0.5 gives 460 + 0.5 * 240 = 580; speed is 1 - 0.25 * fraction; the quality
        // base is 0.55 + 0.15 * level after the level is held to 0..2.
        float weight, baseSpeed, qualityBase;
    } cases[] = {
        {"the default fraction in a first-category ring", 1, 0.5f, 1, 580.0f, 0.875f, 0.70f},
        {"complexion (1, 0): the heaviest", 1, 1.0f, 1, 700.0f, 0.75f, 0.70f},
        {"category 0 has no floor", 0, 0.5f, 1, 350.0f, 0.875f, 0.70f},
        {"the lightest of a third-category ring", 3, 0.0f, 0, 410.0f, 1.0f, 0.55f},
        {"a level above 2 is held at 2", 2, 0.5f, 7, 567.5f, 0.875f, 0.85f},
        {"a level below 0 is held at 0", 2, 0.5f, -1, 567.5f, 0.875f, 0.55f},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed : {1u, 77u, 4242u}) {
            plat::Rand15Generator random(seed);
            // Same seed, same sequence: the twin yields the very numbers Init draws, provided it
            // is read in the same order and nothing else draws in between.
            plat::Rand15Generator twin(seed);
            auto stats = GBullStats::Create(c.category, random);
            stats->Init(c.fraction, c.level);
            EXPECT_FLOAT_EQ(stats->weight, c.weight) << c.what;
            EXPECT_FLOAT_EQ(stats->baseSpeed, c.baseSpeed) << c.what;
            // Quality first, temper second, each base + r * 0.15 / 32767.
            const float quality = c.qualityBase + twin.Next() * 4.5777765e-6f;
            const float temper = c.qualityBase + twin.Next() * 4.5777765e-6f;
            EXPECT_FLOAT_EQ(stats->quality, quality) << c.what;
            EXPECT_FLOAT_EQ(stats->temper, temper) << c.what;
            EXPECT_FLOAT_EQ(stats->aggression, temper) << c.what;
            // The cast drops the fraction before the subtraction: quality 0.70 gives 99 - 12 = 87
            // and 0.84 gives 99 - 6 = 93, the bounds checked for level 1.
            EXPECT_EQ(stats->bravery, 99 - static_cast<int>(40 * (1 - quality))) << c.what;
            EXPECT_EQ(stats->earlyPassLimit, static_cast<int>(quality * 3)) << c.what;
            EXPECT_FLOAT_EQ(stats->speedFactor, 0.75f) << c.what;
            EXPECT_FLOAT_EQ(stats->sightDistance, 30.0f) << c.what;
            EXPECT_FLOAT_EQ(stats->attackDistance, 4.0f) << c.what;
            if (c.level == 1) {
                EXPECT_GE(stats->bravery, 87);
                EXPECT_LE(stats->bravery, 93);
                // At level 1 quality * 3 lies between 2.1 and 2.55, so every draw truncates to 2.
                EXPECT_EQ(stats->earlyPassLimit, 2);
            }
        }
    }
}

TEST(GBullStats, VigourFollowsFatigueAndNeverGoesBelowZero)
{
    plat::Rand15Generator random(9);
    auto stats = GBullStats::Create(1, random);
    stats->Init(0.5f, 1);
    const float baseSpeed = stats->baseSpeed;

    // Standing still: no fatigue, the base fatigue alone.
    stats->Update(100.0f, false);
    EXPECT_FLOAT_EQ(stats->fatigue, 0.0f);
    // Vigour is 1 - 0.45 * (fatigue + baseFatigue), here 1 - 0.45 * 0.1 = 0.955. Speed loses 0.15
    // of what is missing from 1, and sight shrinks in proportion.
    EXPECT_FLOAT_EQ(stats->vigour, 0.955f);
    EXPECT_FLOAT_EQ(stats->speedFactor, baseSpeed - 0.15f * 0.045f);
    EXPECT_FLOAT_EQ(stats->sightDistance, 30.0f * 0.955f);
    EXPECT_FLOAT_EQ(stats->totalTime, 100.0f);
    EXPECT_FLOAT_EQ(stats->movingTime, 0.0f);

    // 450 s of moving: 0.198 (e^0.9 - 1).
    stats->Update(450.0f, true);
    // The 100 s of standing do not count. At the same rate the 1050 s reached after the next
    // update would give 0.198 (e^2.1 - 1), about 1.42, which is why the cap comes into play there.
    EXPECT_NEAR(stats->fatigue, 0.198f * (std::exp(0.9f) - 1), 1e-5f);
    EXPECT_NEAR(stats->aggression, stats->temper * std::exp(stats->vigour - 1), 1e-6f);
    EXPECT_NEAR(stats->headDrop, 13.45f - 0.67f * std::exp(3 * stats->vigour), 1e-4f);
    // Spent: fatigue stops at 1.0.
    stats->Update(600.0f, true);
    EXPECT_FLOAT_EQ(stats->fatigue, 1.0f);
    EXPECT_FLOAT_EQ(stats->vigour, 0.505f);
    // The two losses are truncated separately; the second is 24.75 cut to 24.
    EXPECT_EQ(stats->bravery, 99 - static_cast<int>(40 * (1 - stats->quality)) - static_cast<int>(50 * 0.495f));

    // Five picas and five banderillas on a spent bull would drive the vigour
    // to -0.1 and both distances negative.
    stats->baseFatigue = 0.1f + 0.15f * 5 + 0.12f * 5;
    stats->Update(0.016f, true);
    EXPECT_FLOAT_EQ(stats->vigour, 0.0f);
    EXPECT_FLOAT_EQ(stats->sightDistance, 0.0f);
    EXPECT_FLOAT_EQ(stats->attackDistance, 0.0f);
    EXPECT_FLOAT_EQ(stats->speedFactor, baseSpeed - 0.15f);
}

TEST(GBullStats, PassesFormSeriesAndResetKeepsTheCharacter)
{
    plat::Rand15Generator random(3);
    auto stats = GBullStats::Create(1, random);
    stats->Init(1.0f, 1);
    struct Step {
        const char* what;
        int phase;
        float t;
        int passesInSeries, seriesCount, totalPasses;
    } steps[] = {
        {"the very first pass only counts, whatever t", 0, 10.0f, 1, 1, 1},
        {"6.0 s apart joins the series", 0, 6.0f, 2, 1, 2},
        {"more than 6 s apart starts a series", 0, 6.5f, 1, 2, 3},
        {"a frame's step joins", 0, 0.084f, 2, 2, 4},
    };
    // One object runs through all rows, so each expectation builds on the row before and the order
    // matters. A gap of exactly 6.0 s still joins; a longer one sets the count in the series back
    // to 1.
    for (const Step& s : steps) {
        stats->phase = s.phase;
        stats->CountPass(s.t);
        EXPECT_EQ(stats->passesInSeries, s.passesInSeries) << s.what;
        EXPECT_EQ(stats->seriesCount, s.seriesCount) << s.what;
        EXPECT_EQ(stats->totalPasses, s.totalPasses) << s.what;
    }

    const float weight = stats->weight, quality = stats->quality, temper = stats->temper;
    // Wears the bull down first, so that the checks on vigour and fatigue after Reset cannot pass
    // on values that never changed.
    stats->Update(500.0f, true);
    stats->picaCount = 2;
    stats->phase = 2;
    stats->alert = 1;
    stats->mayMove = 0;
    stats->Reset();
    EXPECT_FLOAT_EQ(stats->weight, weight);
    EXPECT_FLOAT_EQ(stats->quality, quality);
    EXPECT_FLOAT_EQ(stats->temper, temper);
    EXPECT_EQ(stats->earlyPassLimit, 2);
    EXPECT_EQ(stats->phase, 0);
    EXPECT_EQ(stats->level, 0);
    EXPECT_EQ(stats->picaCount, 0);
    EXPECT_EQ(stats->totalPasses, 0);
    EXPECT_EQ(stats->passesInSeries, 0);
    EXPECT_EQ(stats->seriesCount, 1);
    EXPECT_FLOAT_EQ(stats->attackDistanceBase, 5.0f);  // not the 4.0 of a new bull
    EXPECT_FLOAT_EQ(stats->attackDistance, 5.0f);
    // Set to full outright: the formula seen in Update would give 0.955 with a base fatigue of
    // 0.1. Full vigour goes with speed at baseSpeed and aggression at temper.
    EXPECT_FLOAT_EQ(stats->vigour, 1.0f);
    EXPECT_FLOAT_EQ(stats->fatigue, 0.0f);
    EXPECT_FLOAT_EQ(stats->baseFatigue, 0.1f);
    EXPECT_FLOAT_EQ(stats->speedFactor, stats->baseSpeed);
    EXPECT_FLOAT_EQ(stats->aggression, temper);
    EXPECT_EQ(stats->bravery, 99 - static_cast<int>(40 * (1 - quality)));
    EXPECT_EQ(stats->alert, 0);
    EXPECT_EQ(stats->mayMove, 1);
    // In a later phase the first pass 7 s after nothing opens a series.
    stats->phase = 1;
    stats->CountPass(7.0f);
    EXPECT_EQ(stats->seriesCount, 2);
    EXPECT_EQ(stats->passesInSeries, 1);
}

TEST(GBullStats, OnlyATimidBullAbortsAndThenRarely)
{
    plat::Rand15Generator random(12345);
    plat::Rand15Generator twin(12345);
    auto stats = GBullStats::Create(1, random);
    stats->aggression = 0.61f;
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(stats->ShouldAbort());
    }
    // Equal next numbers show that 100 refusals left the generator untouched. Reading one from
    // each also keeps the two in step for the loop below.
    EXPECT_EQ(random.Next(), twin.Next()) << "an aggressive bull draws nothing";

    stats->aggression = 0.6f;
    int aborts = 0;
    for (int i = 0; i < 20000; ++i) {
        // trunc(r * 1000 / 32767) >= 998 exactly when r >= 32702.
        const bool expected = twin.Next() >= 32702;
        ASSERT_EQ(stats->ShouldAbort(), expected) << i;
        aborts += expected ? 1 : 0;
    }
    // Of the 32768 possible draws 66 reach 32702, so 20000 tries give about 40 aborts, well inside
    // the bounds.
    EXPECT_GT(aborts, 20);
    EXPECT_LT(aborts, 120);
}

}  // namespace
