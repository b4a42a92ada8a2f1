// Ramps: the interpolation kinds, wrapping of the parameter, ramped values,
// sampled tables and the graph-file sections.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4Ramp.h"
#include "engine/core/j4TextGraphStream.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

struct Key {
    float time, value;
};

// Keys are stored in the order given and are not sorted, so list them by rising time. The helper
// returns a value, which rules out ASSERT_TRUE inside it.
Ref<j4Ramp> MakeRamp(std::int32_t interpolation, std::initializer_list<Key> keys, const char* name = "ramp")
{
    Ref<j4Ramp> ramp = MakeNode<j4Ramp>(name);
    ramp->Interpolation = interpolation;
    EXPECT_TRUE(ramp->AllocateKeys(static_cast<std::int32_t>(keys.size())));
    int i = 0;
    for (const Key& k : keys) {
        ramp->KeyTimeArray[i] = k.time;
        ramp->KeyValueArray[i++] = k.value;
    }
    return ramp;
}

Ref<j4ColorRamp> MakeColorRamp(std::initializer_list<std::pair<float, Vector3D>> keys, const char* name = "colors")
{
    Ref<j4ColorRamp> ramp = MakeNode<j4ColorRamp>(name);
    ramp->Interpolation = RampLinear;
    EXPECT_TRUE(ramp->AllocateKeys(static_cast<std::int32_t>(keys.size())));
    int i = 0;
    for (const auto& [time, color] : keys) {
        ramp->KeyTimeArray[i] = time;
        ramp->KeyColorArray[i++] = color;
    }
    return ramp;
}

class j4RampTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterAllNodeTypes(); }
    // The sampling switches are globals. Without this reset, a test that turns them on would make
    // later tests read sampled tables instead of keys.
    void TearDown() override { RampSampleFlag = RampSampleCount = 0; }
};

TEST_F(j4RampTest, InterpolationKindsShapeTheWeight)
{
    const struct {
        std::int32_t kind;
        // The weights at 0.25 are t² = 0.0625 for the upward exponential, 1 - (1 - t)² = 0.4375
        // for the downward one and 3t² - 2t³ = 0.15625 for smooth. Bump and spike choose between
        // the first two by direction: bump takes 0.4375 when the values rise and 0.0625 when they
        // fall, spike the reverse.
        float rising, falling;  // at t = 0.25, keys 0 -> 10 and 10 -> 0
    } cases[] = {
        {RampLinear, 2.5f, 7.5f},
        {RampExponentialUp, 0.625f, 9.375f},
        {RampExponentialDown, 4.375f, 5.625f},
        {RampSmooth, 1.5625f, 8.4375f},
        {RampBump, 4.375f, 9.375f},
        {RampSpike, 0.625f, 5.625f},
        {RampNone, 0.0f, 10.0f},
        {42, 2.5f, 7.5f},  // an unknown kind is linear
    };
    for (const auto& test : cases) {
        EXPECT_FLOAT_EQ(MakeRamp(test.kind, {{0, 0}, {1, 10}})->Evaluate(0.25f), test.rising) << test.kind;
        EXPECT_FLOAT_EQ(MakeRamp(test.kind, {{0, 10}, {1, 0}})->Evaluate(0.25f), test.falling) << test.kind;
    }
}

TEST_F(j4RampTest, ParameterWrapsIntoTheUnitRange)
{
    Ref<j4Ramp> ramp = MakeRamp(RampLinear, {{0, 0}, {1, 10}});
    const struct {
        float t, same;
    } cases[] = {{-0.25f, 0.75f}, {1.5f, 0.5f}, {2.0f, 0.0f}, {-1.0f, 1.0f}};
    for (const auto& test : cases) {
        EXPECT_FLOAT_EQ(ramp->Evaluate(test.t), ramp->Evaluate(test.same)) << test.t;
    }
    // A parameter that is not a number gives 0 and is not passed on into the result.
    EXPECT_FLOAT_EQ(ramp->Evaluate(NAN), 0.0f);

    Ref<j4Ramp> steps = MakeRamp(RampNone, {{0, 1}, {0.5f, 2}, {1, 3}});
    EXPECT_FLOAT_EQ(steps->Evaluate(0.25f), 1.0f);
    EXPECT_FLOAT_EQ(steps->Evaluate(0.75f), 2.0f);
    // A step ramp holds the value of the key before t, but at the very end it must reach the last
    // key.
    EXPECT_FLOAT_EQ(steps->Evaluate(1.0f), 3.0f);

    EXPECT_FLOAT_EQ(MakeNode<j4Ramp>()->Evaluate(0.5f), 0.0f);  // no keys
    // Starts at 9 so that the zeros have to be written by Evaluate.
    Vector3D c{9, 9, 9};
    MakeNode<j4ColorRamp>()->Evaluate(&c, 0.5f);
    EXPECT_EQ(c.x + c.y + c.z, 0.0f);

    // Keys at one time, or a key count the arrays do not hold, read nothing
    // they should not.
    Ref<j4Ramp> flat = MakeRamp(RampSmooth, {{0, 1}, {0.5f, 2}, {0.5f, 4}, {1, 5}});
    // Two keys at 0.5 make an interval without length, where a plain division would be 0 / 0.
    EXPECT_TRUE(std::isfinite(flat->Evaluate(0.5f)));
    flat->nKeys = 1000;
    flat->Interpolation = RampLinear;
    // The arrays hold four keys whatever nKeys claims. The last interval gives 4 + (0.9 - 0.5) /
    // 0.5 = 4.8.
    EXPECT_FLOAT_EQ(flat->Evaluate(0.9f), 4.8f);
}

TEST_F(j4RampTest, TenKeysFindTheIntervalAPlainScanFinds)
{
    Ref<j4Ramp> ramp = MakeNode<j4Ramp>();
    ASSERT_TRUE(ramp->AllocateKeys(10));
    // Spaced unevenly, so that an interval guessed from t alone would often be wrong.
    const float times[10] = {0.0f, 0.02f, 0.05f, 0.3f, 0.31f, 0.5f, 0.77f, 0.8f, 0.95f, 1.0f};
    for (int k = 0; k < 10; ++k) {
        ramp->KeyTimeArray[k] = times[k];
        ramp->KeyValueArray[k] = static_cast<float>(k);  // a step ramp names its interval
    }
    // Both ends are left out; t runs from 0.0025 to 0.9975.
    for (int s = 1; s < 400; ++s) {
        const float t = static_cast<float>(s) / 400.0f;
        int scanned = 0;
        // Stops at interval 8 at the latest, so times[scanned + 1] stays inside the array. For t =
        // 0.4 it passes 0.02, 0.05, 0.3 and 0.31 and ends at 4.
        while (scanned + 1 < 9 && times[scanned + 1] < t) {
            ++scanned;
        }
        // An exact comparison works here: 120 / 400 rounds to the same float as 0.3f.
        if (t == times[scanned + 1]) {
            continue;  // on an inner key either neighbour may come back
        }
        EXPECT_EQ(ramp->Evaluate(t), static_cast<float>(scanned)) << t;
    }
}

TEST_F(j4RampTest, RampedValuesMapTheRampIntoTheirBounds)
{
    testkit::NodeSet graph;
    Ref<j4Ramp> half = MakeRamp(RampLinear, {{0, 0.5f}, {1, 0.5f}}, "half");
    Ref<j4ColorRamp> red = MakeColorRamp({{0, {1, 0, 0.5f}}, {1, {1, 0, 0.5f}}}, "red");
    graph.Add(half.get());
    graph.Add(red.get());

    j4RampedFloat value;
    value.Min = 2;
    value.Max = 4;
    EXPECT_FLOAT_EQ(value.Evaluate(0.3f), 2.0f);
    value.Ramp.SetFromID(half->NodeID);
    // SetFromID records which node is meant; Resolve then looks it up in the graph, so the ramps
    // were added before. The result is 2 + (4 - 2) * 0.5 = 3.
    value.Resolve(&graph);
    EXPECT_FLOAT_EQ(value.Evaluate(0.3f), 3.0f);
    EXPECT_FALSE(half->IsSampled());  // sampling is off

    j4RampedColor color;
    // Without a ramp the three numbers are the colour itself. With one, First and Second become
    // the bounds for all channels and Third is ignored: the ramp colour 1, 0, 0.5 gives 0.6, 0.2,
    // 0.4.
    color.First = 0.2f;
    color.Second = 0.6f;
    color.Third = 0.9f;
    Vector3D c;
    color.Evaluate(&c, 0.1f);
    EXPECT_FLOAT_EQ(c.x, 0.2f);
    EXPECT_FLOAT_EQ(c.y, 0.6f);
    EXPECT_FLOAT_EQ(c.z, 0.9f);
    color.Ramp.SetFromID(red->NodeID);
    color.Resolve(&graph);
    color.Evaluate(&c, 0.1f);
    EXPECT_FLOAT_EQ(c.x, 0.6f);
    EXPECT_FLOAT_EQ(c.y, 0.2f);
    EXPECT_FLOAT_EQ(c.z, 0.4f);

    // A reference to a node that is no ramp counts as none.
    j4RampedFloat wrong;
    wrong.Min = 7;
    wrong.Max = 9;
    wrong.Ramp.SetFromID(red->NodeID);
    wrong.Resolve(&graph);
    // The id does exist in the graph, but it belongs to a colour ramp, so the value falls back to
    // Min.
    EXPECT_FLOAT_EQ(wrong.Evaluate(0.5f), 7.0f);
}

TEST_F(j4RampTest, SampledRampsKeepTheirKeys)
{
    // Has to be set before Resolve, which is the step that samples the ramp.
    RampSampleFlag = RampSampleCount = 32;
    testkit::NodeSet graph;
    Ref<j4Ramp> ramp = MakeRamp(RampLinear, {{0, 0}, {1, 10}});
    graph.Add(ramp.get());
    j4RampedFloat first, second;
    first.Max = second.Max = 1;
    first.Ramp.SetFromID(ramp->NodeID);
    second.Ramp.SetFromID(ramp->NodeID);
    first.Resolve(&graph);
    ASSERT_TRUE(ramp->IsSampled());
    // t = 0.5 reads sample 16, taken at t = 16 / 31.
    EXPECT_NEAR(ramp->Evaluate(0.5f), 10.0f * 16.0f / 31.0f, 1e-4f);
    EXPECT_NEAR(ramp->Evaluate(1.0f), 10.0f, 1e-4f);  // the last sample, t accumulated to about 1
    // The second sampling must start from the keys. Sampling the table itself would shift the
    // values, since sample 16 is not taken at exactly 0.5.
    second.Resolve(&graph);  // sampling again gives the same table
    EXPECT_NEAR(second.Evaluate(0.5f), 10.0f * 16.0f / 31.0f, 1e-4f);

    Ref<j4ColorRamp> colors = MakeColorRamp({{0, {0, 0, 0}}, {1, {1, 2, 3}}});
    // Three samples, each multiplied by 2 and raised by 1. The colour at 0.5 is 0.5, 1, 1.5, so x
    // becomes 2 and z becomes 4.
    colors->Resample(3, 2.0f, 1.0f);
    Vector3D c;
    colors->Evaluate(&c, 0.5f);  // sample 1 of 3, at t = 0.5
    EXPECT_FLOAT_EQ(c.x, 2.0f);
    EXPECT_FLOAT_EQ(c.z, 4.0f);

    // Writing the sampled ramps writes the keys they were read with.
    testkit::TempDir dir;
    const std::string path = dir.File("ramps.zna");
    {
        // The inner block ends the writer's life before the same path is opened for reading.
        std::unique_ptr<j4GraphWriter> out(OpenGraphWriter(path.c_str(), 0));
        ASSERT_NE(out, nullptr);
        ASSERT_TRUE(ramp->Write(out.get()));
        ASSERT_TRUE(colors->Write(out.get()));
    }
    std::unique_ptr<j4GraphReader> in(OpenGraphReader(path.c_str(), nullptr));
    ASSERT_NE(in, nullptr);
    char type[32];
    Ref<j4Ramp> ramp2 = MakeNode<j4Ramp>();
    // The section is opened and its NodeType taken here, ahead of Read, which carries on from that
    // point. The ramps are read in the order in which they were written.
    in->BeginSection("BASE_ATTRIBUTES");
    in->ReadText("NodeType", type, sizeof type);
    ASSERT_TRUE(ramp2->Read(in.get()));
    EXPECT_EQ(ramp2->Interpolation, RampLinear);
    EXPECT_EQ(ramp2->nKeys, 2);
    EXPECT_FALSE(ramp2->IsSampled());
    // Exactly 2.5 comes from the keys; a table of 32 would give sample 8, about 2.58. Reading
    // therefore does not sample, even with the switches still on.
    EXPECT_FLOAT_EQ(ramp2->Evaluate(0.25f), 2.5f);
    Ref<j4ColorRamp> colors2 = MakeNode<j4ColorRamp>();
    in->BeginSection("BASE_ATTRIBUTES");
    in->ReadText("NodeType", type, sizeof type);
    ASSERT_TRUE(colors2->Read(in.get()));
    ASSERT_EQ(colors2->nKeys, 2);
    // The key as it was set. The value from the table would be 3 * 2 + 1 = 7.
    EXPECT_FLOAT_EQ(colors2->KeyColorArray[1].z, 3.0f);
}

TEST_F(j4RampTest, KeyCountsBeyondTheFileAreRefused)
{
    j4TextGraphReader reader;
    reader.OpenText("begin_section_BASE_ATTRIBUTES\n  NodeName 1 r\nend_section\n"
                    "begin_section_RAMP\n  Interpolation Smooth\n  NumberKeys 100000\n  KeyTime\n  0.5\nend_section\n");
    reader.BeginSection("BASE_ATTRIBUTES");
    Ref<j4Ramp> ramp = MakeNode<j4Ramp>();
    // The section announces 100000 keys and supplies a single time. The read fails and leaves a
    // ramp without keys, which evaluates to 0.
    EXPECT_FALSE(ramp->Read(&reader));
    EXPECT_EQ(ramp->nKeys, 0);
    EXPECT_FLOAT_EQ(ramp->Evaluate(0.5f), 0.0f);
}

}  // namespace
