/*
 * Checks that a curve node evaluates its keys at the right input and survives being written and
 * read back. SetTime first pulls connected values and then evaluates, so a driving curve has to
 * get its own SetTime before the curve that reads it. The remaining tests guard the key arrays:
 * connections may write into existing keys but cannot change their number, and a file with an
 * impossible count is refused.
 */
#include "engine/core/j4AnimationCurve.h"

#include <cstring>

#include <gtest/gtest.h>

#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4TextGraphStream.h"
#include "testkit/GraphBuilder.h"

namespace {

using testkit::Counted;
using testkit::NewCurve;
using testkit::NewNode;

// Attribute ids, which Connect takes in place of names.
constexpr std::uint32_t kInputValue = 8;
constexpr std::uint32_t kKeyValueArray = 12;

// Type tests (IsA) need the registry's signatures.
class j4AnimationCurveTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterAllNodeTypes(); }
};

TEST_F(j4AnimationCurveTest, EvaluatesAtItsTimeOrAtItsConnectedInput)
{
    Counted<j4AnimationCurve> curve = NewCurve("curve", {{0, 0, 0, 0}, {1, 10, 0, 0}});
    curve->SetTime(0.25f);
    // With both slopes zero the segment follows 3s² - 2s³. At s = 0.25 that is 0.15625, times the
    // rise of 10.
    EXPECT_FLOAT_EQ(curve->CurrentValue, 1.5625f);
    EXPECT_EQ(curve->InputValue, 0.25f);
    EXPECT_EQ(curve->CurrentTime, 0.25f);

    // Driven by another curve's value instead of the time.
    Counted<j4AnimationCurve> driver = NewCurve("driver", {{0, 0.5f, 0, 0}});
    // The driver has a single key and so yields 0.5 even at time 7. The curve then evaluates at
    // 0.5 rather than 7, giving 10 * (0.75 - 0.25) = 5.
    curve->UseCurrentTime = false;
    ASSERT_TRUE(curve->Connect(driver.get(), testkit::kCurveCurrentValue, kInputValue, 0, 0, 1.0f));
    driver->SetTime(7.0f);
    curve->SetTime(7.0f);
    EXPECT_EQ(curve->InputValue, 0.5f);
    EXPECT_FLOAT_EQ(curve->CurrentValue, 5.0f);
    EXPECT_EQ(curve->LastTime, 0.25f);
}

TEST_F(j4AnimationCurveTest, KeysWrittenByAConnectionAreSeenAtOnce)
{
    Counted<j4AnimationCurve> curve = NewCurve("curve", {{0, 0, 0, 0}, {1, 10, 0, 0}});
    curve->SetTime(0.25f);  // caches the segment
    // Another node drives the value of key 1.
    Counted<j4AnimationCurve> driver = NewCurve("driver", {{0, 20, 0, 0}});
    ASSERT_TRUE(curve->Connect(driver.get(), testkit::kCurveCurrentValue, kKeyValueArray, 0, 1, 1.0f));
    driver->SetTime(0.0f);
    curve->SetTime(0.25f);
    // The time is the same as before, so a segment kept from the first call would still give
    // 1.5625. With key 1 raised to 20 the result is 20 * 0.15625.
    EXPECT_FLOAT_EQ(curve->CurrentValue, 3.125f);
}

TEST_F(j4AnimationCurveTest, AKeyCountCannotBeDrivenByAConnection)
{
    // Raising "nKeys" above the key arrays would let a later connection write
    // past them.
    Counted<j4AnimationCurve> curve = NewCurve("curve", {{0, 0, 0, 0}, {1, 10, 0, 0}});
    Counted<j4AnimationCurve> driver = NewCurve("driver", {{0, 1000, 0, 0}});
    const std::int32_t nKeys = curve->GetAttributeTable()->Find("nKeys");
    // Checked before the cast below, where a failed lookup would turn into a huge unsigned id.
    ASSERT_GT(nKeys, 0);
    EXPECT_FALSE(curve->Connect(driver.get(), testkit::kCurveCurrentValue, static_cast<std::uint32_t>(nKeys), 0, 0, 1.0f));
    // Two keys exist, so element 2 is the first one past the end.
    EXPECT_FALSE(curve->Connect(driver.get(), testkit::kCurveCurrentValue, kKeyValueArray, 0, 2, 1.0f));
}

TEST_F(j4AnimationCurveTest, FileSectionReadsBackAndRefusesBadCounts)
{
    Counted<j4Graph> graph = NewNode<j4Graph>();
    // The graph keeps the curve alive; this pointer is good only as long as graph is.
    j4AnimationCurve* curve = testkit::AddNode(*graph, NewCurve("curve", {{0, 1, 2, 3}, {4, 5, 6, 7}}));
    curve->Keys.preInfinity = InfinityCycleOffset;
    curve->Keys.postInfinity = InfinityOscillate;
    curve->Keys.interpolate = false;
    curve->UseCurrentTime = false;
    curve->Keys.KeyCount() = 9;  // more than the arrays hold: only the real keys are written
    const std::string text = testkit::GraphAsText(*graph);
    EXPECT_NE(text.find("NumberKeys 2\n"), std::string::npos);

    struct Case {
        const char* from;
        const char* to;
        bool read;
    };
    // A bad count fails the whole graph, because the size of the arrays depends on it. An unknown
    // wrap name is harmless and falls back.
    const Case cases[] = {
        {"", "", true},
        {"NumberKeys 2", "NumberKeys -1", false},
        {"NumberKeys 2", "NumberKeys 99999999", false},
        {"PostInfinityWrap Oscillate", "PostInfinityWrap Spiral", true},  // unknown name: Constant
    };
    for (const Case& c : cases) {
        std::string changed = text;
        if (*c.from) {
            changed.replace(changed.find(c.from), std::strlen(c.from), c.to);
        }
        j4TextGraphReader reader;
        reader.OpenText(changed);
        Counted<j4Graph> read = NewNode<j4Graph>();
        EXPECT_EQ(read->ReadGraph(&reader, 0), c.read) << c.to;
        if (!c.read) {
            continue;
        }
        // The node read back is found under the original's id.
        auto* back = static_cast<j4AnimationCurve*>(read->FindNode(curve->NodeID));
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->Keys.KeyCount(), 2);
        EXPECT_EQ(back->Keys.Times()[1], 4.0f);
        EXPECT_EQ(back->Keys.OutSlopes()[1], 7.0f);
        EXPECT_EQ(back->Keys.preInfinity, InfinityCycleOffset);
        EXPECT_EQ(back->Keys.postInfinity, *c.from ? InfinityConstant : InfinityOscillate);
        EXPECT_FALSE(back->Keys.interpolate);
        EXPECT_FALSE(back->UseCurrentTime);
    }
}

}  // namespace
