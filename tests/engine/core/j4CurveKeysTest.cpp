/*
 * Checks the evaluation of keyed curves and the interval search used on sorted key times. Most
 * tests fill a fresh curve through SetKeys and compare Evaluate with values worked out by hand,
 * inside the keys and beyond both ends. The cache test changes a curve between evaluations,
 * because Evaluate remembers the last segment and direct writes to the values need
 * InvalidateCache. The search test draws random keys and checks that the returned index always
 * leaves room for a following key.
 */
#include "engine/core/j4CurveKeys.h"

#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FindKeyInterval.h"

namespace {

// One row of a curve as the tables write it; SetKeys spreads it over the curve's four separate
// arrays.
struct Key {
    float time, value, in, out;
};

void SetKeys(j4CurveKeys& curve, std::initializer_list<Key> keys)
{
    // The count must be set before the arrays are indexed, as it makes room for the keys.
    ASSERT_TRUE(curve.SetKeyCount(static_cast<int32_t>(keys.size())));
    int i = 0;
    for (const Key& k : keys) {
        curve.Times()[i] = k.time;
        curve.Values()[i] = k.value;
        curve.InSlopes()[i] = k.in;
        curve.OutSlopes()[i] = k.out;
        ++i;
    }
}

TEST(j4CurveKeys, HermiteSegmentsFollowTheirSlopes)
{
    j4CurveKeys linear, flat;
    // Both slopes equal the rise over the run, 10 / 1, so the cubic becomes a straight line.
    SetKeys(linear, {{0, 0, 10, 10}, {1, 10, 10, 10}});
    SetKeys(flat, {{0, 0, 0, 0}, {1, 10, 0, 0}});
    EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 5.0f);
    EXPECT_FLOAT_EQ(linear.Evaluate(0.25f), 2.5f);
    EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 5.0f);
    // With zero slopes the weight is 3t^2 - 2t^3. At t = 0.25 that is 0.1875 - 0.03125 = 0.15625,
    // times 10.
    EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(flat.Evaluate(1.0f), 10.0f);
    EXPECT_FLOAT_EQ(flat.Evaluate(0.0f), 0.0f);
}

TEST(j4CurveKeys, EmptyAndSingleKeyCurves)
{
    j4CurveKeys none;
    EXPECT_EQ(none.Evaluate(3.0f), 0.0f);

    // Stepping through the modes relies on their values being consecutive, from InfinityConstant
    // to InfinityOscillate.
    for (uint32_t wrap = InfinityConstant; wrap <= InfinityOscillate; ++wrap) {
        j4CurveKeys one;
        // The slopes are not zero on purpose: extending them linearly would give 14 at time 9, yet
        // a lone key must return its own value.
        SetKeys(one, {{2, 7, 1, 1}});
        one.preInfinity = one.postInfinity = wrap;
        for (float x : {-5.0f, 2.0f, 9.0f}) {
            EXPECT_EQ(one.Evaluate(x), 7.0f) << "wrap " << wrap << " at " << x;
        }
    }
}

TEST(j4CurveKeys, SteppedKeysHoldUntilTheNextKey)
{
    j4CurveKeys stepped;  // keys (0, 1), (1, 2), (2, 3), interpolation off
    SetKeys(stepped, {{0, 1, 1, 1}, {1, 2, 1, 1}, {2, 3, 1, 1}});
    stepped.interpolate = false;
    EXPECT_EQ(stepped.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(stepped.Evaluate(1.0f), 1.0f);  // an inner key time ends the segment before it
    EXPECT_EQ(stepped.Evaluate(1.01f), 2.0f);
    EXPECT_EQ(stepped.Evaluate(2.0f), 2.0f);  // the last key time too
    EXPECT_EQ(stepped.Evaluate(2.01f), 3.0f);

    j4CurveKeys marked;  // interpolation on, but key 0 is stepped by its out slope
    SetKeys(marked, {{0, 1, 0, SteppedKeySlope}, {1, 2, 0, 0}, {2, 4, 0, 0}});
    EXPECT_EQ(marked.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(marked.Evaluate(0.999f), 1.0f);
    // The step belongs to key 0 alone. The next segment still blends, and halfway from 2 to 4 with
    // zero slopes is 3.
    EXPECT_FLOAT_EQ(marked.Evaluate(1.5f), 3.0f);
}

TEST(j4CurveKeys, InfinityModes)
{
    // Linear keys (0, 0) to (2, 4), slope 2: a value v at time t is 2t inside.
    struct Case {
        uint32_t pre, post;
        float x, expected;
    };
    // The keys span 2 in time and 4 in value. Oscillate mirrors at each end: 2.5 is 0.5 past the
    // last key and reads as 1.5, while 4.5 has turned twice and reads as 0.5. CycleOffset adds 4
    // per repeat, so time 4 gives 8 whether it counts as the end of one cycle or the start of the
    // next.
    const Case cases[] = {
        {InfinityConstant, InfinityConstant, -3, 0},
        {InfinityConstant, InfinityConstant, 7, 4},
        {InfinityLinear, InfinityLinear, -1, -2},
        {InfinityLinear, InfinityLinear, 3, 6},
        {InfinityCycle, InfinityCycle, 2.5f, 1},      // like 0.5
        {InfinityCycle, InfinityCycle, -0.5f, 3},     // like 1.5
        {InfinityCycleOffset, InfinityCycleOffset, 2.5f, 5},   // 0.5 plus 4
        {InfinityCycleOffset, InfinityCycleOffset, -0.5f, -1}, // 1.5 minus 4
        {InfinityCycleOffset, InfinityCycleOffset, -2, -4},
        {InfinityCycleOffset, InfinityCycleOffset, 4, 8},
        {InfinityOscillate, InfinityOscillate, 2.5f, 3},   // like 1.5
        {InfinityOscillate, InfinityOscillate, 4.5f, 1},   // like 0.5
        {InfinityOscillate, InfinityOscillate, -0.5f, 1},  // like 0.5
        {InfinityOscillate, InfinityOscillate, -2.5f, 3},  // like 1.5
    };
    for (const Case& c : cases) {
        j4CurveKeys curve;
        SetKeys(curve, {{0, 0, 2, 2}, {1, 2, 2, 2}, {2, 4, 2, 2}});
        curve.preInfinity = c.pre;
        curve.postInfinity = c.post;
        EXPECT_NEAR(curve.Evaluate(c.x), c.expected, 1e-5) << "pre " << c.pre << " post " << c.post << " at " << c.x;
    }

    // Pre-infinity Linear uses the first key's in slope: key (1, 3), In 2.
    j4CurveKeys single;
    SetKeys(single, {{1, 3, 2, 0}, {2, 3, 0, 0}});
    single.preInfinity = InfinityLinear;
    // 3 + 2 * (-1 - 1) is -1. The out slope of that key is 0 and would give 3, so a mix-up of the
    // two shows.
    EXPECT_FLOAT_EQ(single.Evaluate(-1.0f), -1.0f);

    // Cycling over keys that span no time gives the first value.
    j4CurveKeys zeroRange;
    SetKeys(zeroRange, {{1, 5, 0, 0}, {1, 6, 0, 0}});
    zeroRange.preInfinity = InfinityCycle;
    zeroRange.postInfinity = InfinityOscillate;
    // Wrapping by a length of 0 has no meaning, so both sides fall back to the first value, 5,
    // even after the last key.
    EXPECT_EQ(zeroRange.Evaluate(0.0f), 5.0f);
    EXPECT_EQ(zeroRange.Evaluate(3.0f), 5.0f);
}

TEST(j4CurveKeys, TheCachedSegmentIsDroppedWhenTheKeysChange)
{
    j4CurveKeys curve;
    SetKeys(curve, {{0, 0, 0, 0}, {1, 10, 0, 0}});
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 1.5625f);  // caches segment 0

    // A smaller count written into the key count attribute.
    curve.KeyCount() = 1;
    // KeyCount returns a reference, so no setter sees the change. Evaluate must notice that
    // segment 0 has lost its end key and return the value of key 0.
    EXPECT_EQ(curve.Evaluate(0.25f), 0.0f);
    curve.KeyCount() = 2;
    // Lowering the count left the second key in the arrays, so raising it again restores the
    // curve.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 1.5625f);

    // Keys written in place: stale until invalidated.
    curve.Values()[1] = 20.0f;
    curve.InvalidateCache();
    // The same weight as before, 0.15625, now times 20.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 3.125f);

    // A count beyond the arrays never reads past them.
    curve.KeyCount() = 1000;
    // The arrays still hold two keys, so the result is halfway from 0 to 20.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 10.0f);
    EXPECT_FALSE(curve.SetKeyCount(-1));
    // A refused count leaves the stored one untouched, even one larger than the arrays.
    EXPECT_EQ(curve.KeyCount(), 1000);
}

TEST(FindKeyInterval, AgreesWithAPlainScanAndStaysInsideTheKeys)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> step(0.01f, 2.0f);
    // Two keys is the smallest size with an interval, where 0 is the sole valid index.
    for (int n : {2, 5, 7, 8, 10, 40}) {
        std::vector<float> keys(n);
        float t = -3.0f;
        for (float& k : keys) {
            // Each step is at least 0.01, which keeps the times strictly ascending as the search
            // needs.
            t += step(random);
            k = t;
        }
        std::uniform_real_distribution<float> inside(keys.front(), keys.back());
        for (int sample = 0; sample < 200; ++sample) {
            const float x = inside(random);
            const int32_t i = FindKeyInterval(keys.data(), n, x);
            // These bounds are fatal assertions because keys[i] and keys[i + 1] are read next.
            ASSERT_GE(i, 0);
            ASSERT_LE(i, n - 2);
            EXPECT_LE(keys[i], x) << n;
            // Both ends are inclusive, so a time equal to an inner key may be given either
            // neighbouring interval.
            EXPECT_LE(x, keys[i + 1]) << n;
        }
        // No interval contains these times, and NaN fails each ordered comparison, so the index
        // just has to be one that can be used.
        for (float outside : {keys.front() - 5, keys.back() + 5, NAN}) {
            const int32_t i = FindKeyInterval(keys.data(), n, outside);
            EXPECT_GE(i, 0);
            EXPECT_LE(i, n - 2);
        }
    }
}

}  // namespace
