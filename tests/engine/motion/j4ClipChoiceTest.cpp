// Clip nodes (evaluation and their file section) and choice nodes (the
// selector, the selected curve, the evaluation list).
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4TextGraphStream.h"
#include "engine/motion/j4Choice.h"
#include "engine/motion/j4Clip.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "testkit/ClipFixture.h"
#include "testkit/GraphBuilder.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Counted;
using testkit::NewCurve;
using testkit::NewNode;

// Attribute numbers of j4Choice, passed to Connect as the target; they must match the numbering of
// that class.
constexpr std::uint32_t kInputArray = 9;
constexpr std::uint32_t kSelector = 11;

class j4ClipChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterMotionNodeTypes();
        RegisterAllNodeTypes();
    }
};

TEST_F(j4ClipChoiceTest, ClipEvaluatesItsCurvesAtTheClipTime)
{
    Counted<j4AnimationCurve> rise = NewCurve("rise", {{0, 0, 1, 1}, {10, 10, 1, 1}});
    Counted<j4AnimationCurve> flat = NewCurve("flat", {{0, 7, 0, 0}});
    // The number beside each curve is the manager output it maps to. The clip's own outputs follow
    // the order of the curves, so rise fills output 0 although it maps to 3.
    Counted<j4Clip> clip = testkit::NewClip("Walk", {{rise.get(), 3}, {flat.get(), 0}});
    testkit::NodeSet nodes;
    nodes.Add(rise.get());
    nodes.Add(flat.get());
    // Resolving also turns off UseCurrentTime on the curves, or they would follow the graph's time
    // instead of the clip's.
    clip->ResolveConnections(&nodes);
    EXPECT_FALSE(rise->UseCurrentTime);  // the clip feeds the time now

    clip->Evaluate(2.5f);
    EXPECT_FLOAT_EQ(clip->EvalTime, 2.5f);
    EXPECT_FLOAT_EQ(clip->OutputArray[0], 2.5f);
    EXPECT_FLOAT_EQ(clip->OutputArray[1], 7.0f);
    EXPECT_FLOAT_EQ(rise->InputValue, 2.5f);

    // A reference that names no curve (here the clip itself) is not held.
    Counted<j4Clip> selfish = testkit::NewClip("Selfish", {{nullptr, 0}});
    // The ID does exist in the node set but belongs to a clip. Resolving checks the type, drops
    // the node and keeps the ID.
    selfish->AnimationCurveArray[0].SetFromID(selfish->NodeID);
    testkit::NodeSet withClip;
    withClip.Add(selfish.get());
    selfish->ResolveConnections(&withClip);
    EXPECT_FALSE(selfish->AnimationCurveArray[0].IsResolved());
    EXPECT_EQ(selfish->AnimationCurveArray[0].GetID(), selfish->NodeID);
    // Evaluating must pass over a curve reference that is not resolved.
    selfish->Evaluate(1.0f);

    Counted<j4Clip> empty = testkit::NewClip("Empty", {});
    empty->Evaluate(4.0f);
    EXPECT_FLOAT_EQ(empty->EvalTime, 4.0f);
    EXPECT_EQ(empty->CurveCount(), 0);
}

TEST_F(j4ClipChoiceTest, ClipSectionReadsBackInBothForms)
{
    Counted<j4AnimationCurve> a = NewCurve("a", {{0, 1, 0, 0}});
    Counted<j4AnimationCurve> b = NewCurve("b", {{0, 2, 0, 0}});
    testkit::ClipSettings settings;
    settings.start = 0.5f;
    settings.end = 2.25f;
    settings.offsetType = j4ClipBase::OffsetRelative;
    settings.loop = true;
    settings.scale = 2.0f;
    Counted<j4Clip> clip = testkit::NewClip("Walk", {{a.get(), 4}, {b.get(), 1}}, settings);
    testkit::TempDir dir;
    for (const char* name : {"walk.zna", "walk.znb"}) {
        const std::string path = dir.File(name);
        ASSERT_TRUE(testkit::WriteClipFile(*clip, path));
        if (std::string(name).ends_with(".zna")) {
            // The text form spells the offset type as a word, not as a number.
            EXPECT_NE(testkit::ReadBytes(path).find("OffsetType Relative"), std::string::npos);
        }
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
        ASSERT_NE(reader, nullptr);
        char type[32] = {};
        reader->BeginSection("BASE_ATTRIBUTES");
        ASSERT_TRUE(reader->ReadText("NodeType", type, sizeof type));
        EXPECT_STREQ(type, "j4Clip");
        Counted<j4Clip> read = NewNode<j4Clip>();
        ASSERT_TRUE(read->Read(reader.get()));
        EXPECT_STREQ(read->NodeName.Text(), "Walk");
        ASSERT_EQ(read->CurveCount(), 2);
        // The clip's section stores its curves by ID, so they can be compared without loading the
        // curves themselves.
        EXPECT_EQ(read->AnimationCurveArray[0].GetID(), a->NodeID);
        EXPECT_EQ(read->AnimationCurveArray[1].GetID(), b->NodeID);
        EXPECT_EQ(read->CharacterMapArray[0], 4u);
        EXPECT_EQ(read->CharacterMapArray[1], 1u);
        EXPECT_FLOAT_EQ(read->StartTime, 0.5f);
        EXPECT_FLOAT_EQ(read->EndTime, 2.25f);
        EXPECT_EQ(read->OffsetType, j4ClipBase::OffsetRelative);
        EXPECT_TRUE(read->Loop);
        EXPECT_FLOAT_EQ(read->Scale, 2.0f);
    }

    // A count the file cannot hold is refused.
    j4TextGraphReader reader;
    // The text has no room for 900000 curves, so Read fails and the clip is left with none.
    reader.OpenText("begin_section_CLIP_ATTRIBUTES\n  NumberAnimationCurves 900000\nend_section\n");
    Counted<j4Clip> bad = NewNode<j4Clip>();
    EXPECT_FALSE(bad->Read(&reader));
    EXPECT_EQ(bad->CurveCount(), 0);
}

// A choice over three inputs; input 1 and 2 fed by curves.
struct ChoiceRig {
    Counted<j4Choice> choice = NewNode<j4Choice>("choice");
    Counted<j4AnimationCurve> one = NewCurve("one", {{0, 10, 1, 1}, {10, 20, 1, 1}});
    Counted<j4AnimationCurve> two = NewCurve("two", {{0, 100, 0, 0}});

    ChoiceRig()
    {
        // The inputs must exist before they are set or connected. Input 0 has no curve and keeps
        // its constant 5.
        choice->AllocateInputs(3);
        choice->InputArray[0] = 5.0f;
        EXPECT_TRUE(choice->Connect(one.get(), testkit::kCurveCurrentValue, kInputArray, 0, 1, 1.0f));
        EXPECT_TRUE(choice->Connect(two.get(), testkit::kCurveCurrentValue, kInputArray, 0, 2, 1.0f));
    }
};

TEST_F(j4ClipChoiceTest, SelectorPicksTheNearestInput)
{
    const struct {
        float selector;
        float output;  // starting from -1
    } cases[] = {
        {0.0f, 5.0f}, {0.49f, 5.0f}, {-0.4f, 5.0f}, {1.49f, 12.0f}, {1.5f, 100.0f},
        {2.5f, -1.0f}, {3.0f, -1.0f}, {-0.6f, 5.0f}, {-1.6f, -1.0f}, {1e30f, -1.0f},
    };
    for (const auto& test : cases) {
        ChoiceRig rig;
        // No input can give -1, so finding it afterwards shows that a selector out of range, even
        // one as large as 1e30, leaves the output as it was.
        rig.choice->Output = -1.0f;
        rig.choice->Selector = test.selector;
        rig.choice->SetTime(2.0f);
        EXPECT_FLOAT_EQ(rig.choice->Output, test.output) << test.selector;
    }
}

TEST_F(j4ClipChoiceTest, OnlyTheSelectedCurveIsEvaluatedAndItsValueIsCurrent)
{
    ChoiceRig rig;
    rig.choice->Selector = 1.0f;
    // The choice passes its time on to the selected curve before it reads the input, so the output
    // is 10 + 1 = 11 in the same call.
    rig.choice->SetTime(1.0f);
    EXPECT_FLOAT_EQ(rig.choice->Output, 11.0f);
    EXPECT_FLOAT_EQ(rig.one->CurrentTime, 1.0f);
    EXPECT_FLOAT_EQ(rig.two->CurrentTime, 0.0f);  // not selected: not evaluated

    rig.choice->SetTime(4.0f);
    EXPECT_FLOAT_EQ(rig.choice->Output, 14.0f);  // this frame's value, not the last one

    rig.choice->Selector = 2.0f;
    rig.choice->SetTime(5.0f);
    EXPECT_FLOAT_EQ(rig.choice->Output, 100.0f);
    // The curve stays at time 4, the last moment it was selected, although the choice has moved on
    // to 5.
    EXPECT_FLOAT_EQ(rig.one->CurrentTime, 4.0f);
}

TEST_F(j4ClipChoiceTest, InputCurvesStayOffTheEvaluationList)
{
    ChoiceRig rig;
    Counted<j4AnimationCurve> selector = NewCurve("selector", {{0, 1, 0, 0}});
    ASSERT_TRUE(rig.choice->Connect(selector.get(), testkit::kCurveCurrentValue, kSelector, 0, 0, 1.0f));
    j4NodeListEntry* head = nullptr;
    ASSERT_TRUE(rig.choice->AddToEvaluationList(head));
    std::vector<j4Base*> listed;
    for (j4NodeListEntry* e = head; e; e = e->next) {
        listed.push_back(e->node.Get());
    }
    // The selector's curve comes first because the choice needs its value to pick an input. The
    // curves one and two are missing from the list since the choice evaluates the selected one
    // itself; listing them would run both on every frame.
    EXPECT_EQ(listed, (std::vector<j4Base*>{selector.get(), rig.choice.get()}));
    delete head;
}

}  // namespace
