/*
 * Checks how a level-of-detail group picks one child by camera distance, and how its thresholds
 * pass through files and clones. The children are probes that write their names to a shared log,
 * so the log tells which child was drawn or queried. Drawing measures the distance and stores it
 * in the group; segment and box queries use that stored value and do not measure again. The file
 * tests run once for text and once for binary.
 */
#include "engine/render/j4LODGroup.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4GraphStream.h"
#include "testkit/DebugCapture.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"
#include "VisibilityFixture.h"

namespace {

using testkit::Counted;
using testkit::NewNode;
using visibility::NewProbe;

class j4LODGroupTest : public visibility::VisibilityTest {
protected:
    // A group at the origin with children "near", "middle", "far" (as many
    // as asked, in that order) and the given thresholds.
    Counted<j4LODGroup> Group(std::vector<float> thresholds, int children)
    {
        Counted<j4LODGroup> group = NewNode<j4LODGroup>("group");
        // The group is given a pointer and a count; the vector is this call's own, so the
        // thresholds must be copied for later draws to use them.
        group->SetThresholds(thresholds.data(), static_cast<std::int32_t>(thresholds.size()));
        const char* names[] = {"near", "middle", "far"};
        for (int i = 0; i < children; ++i) {
            // The temporary handle is gone after this statement, so the child lives on by the
            // reference that the group takes.
            group->AppendChild(NewProbe(names[i], &log_).get());
        }
        return group;
    }

    // Draws the group with the camera at distance d along z.
    std::vector<std::string> DrawAt(j4LODGroup& group, float d)
    {
        const Matrix4D camera = Matrix4D::MakeTranslation(0, 0, d);
        renderer_.SetCameraMatrix(&camera);
        // Cleared just before the draw, so the returned copy holds this frame's entries and not
        // those of earlier draws or queries.
        log_.clear();
        group.Render(&renderer_, 0, 1);
        return log_;
    }

    std::vector<std::string> log_;
    testkit::RecordingRenderer renderer_;
};

TEST_F(j4LODGroupTest, DrawsTheChildItsDistanceSelects)
{
    // The index is the number of leading thresholds the distance has reached, held to the last
    // child. With {10, 50}, 9.99 gives 0, 10 gives 1 and 50 gives 2; with two children, 2 becomes
    // 1. With {50, 10}, 20 stops at the 50 and gives 0, since the list is not sorted.
    struct Case {
        std::vector<float> thresholds;
        int children;
        float distance;
        const char* drawn;
    } cases[] = {
        {{10, 50}, 3, 0, "draw near"},         {{10, 50}, 3, 9.99f, "draw near"},
        {{10, 50}, 3, 10, "draw middle"},      {{10, 50}, 3, 49, "draw middle"},
        {{10, 50}, 3, 50, "draw far"},         {{10, 50}, 3, 1000, "draw far"},
        {{10, 50}, 2, 10, "draw middle"},      {{10, 50}, 2, 1000, "draw middle"},  // past the last child
        {{}, 3, 1000, "draw near"},            {{10}, 1, 1000, "draw near"},
        {{50, 10}, 3, 20, "draw near"},        {{50, 10}, 3, 60, "draw far"},  // used as stored
    };
    for (const Case& c : cases) {
        Counted<j4LODGroup> group = Group(c.thresholds, c.children);
        EXPECT_EQ(DrawAt(*group, c.distance), std::vector<std::string>{c.drawn}) << c.distance;
        EXPECT_FLOAT_EQ(group->Distance, c.distance);
    }
}

TEST_F(j4LODGroupTest, DrawsUnderItsWorldMatrixWithoutTestingTheView)
{
    Counted<j4LODGroup> group = Group({10, 50}, 3);
    group->WorldTransformMatrix = Matrix4D::MakeTranslation(0, 0, -1000);  // far outside any view
    group->BoundingSphereCentroid = {0, 0, -1000};
    renderer_.ClearCalls();
    EXPECT_EQ(DrawAt(*group, 0), std::vector<std::string>{"draw far"});
    EXPECT_EQ(renderer_.Count("PushModelMatrix"), 1u);
    EXPECT_EQ(renderer_.Count("PopModelMatrix"), 1u);
    // Element 14 is the z translation of the matrix, so the group pushed its world matrix as it
    // stands.
    EXPECT_EQ(renderer_.Last("PushModelMatrix")->args[14], -1000.0);

    // Hidden: nothing drawn and the distance of the last frame kept.
    group->Visible = 0;
    // A hidden group returns before it measures: the camera is now at 5, yet the distance stays at
    // the 1000 of the frame before.
    EXPECT_TRUE(DrawAt(*group, 5).empty());
    EXPECT_FLOAT_EQ(group->Distance, 1000.0f);
}

TEST_F(j4LODGroupTest, QueriesGoToTheChildOfTheLastFrame)
{
    Counted<j4LODGroup> group = Group({10, 50}, 3);
    log_.clear();
    EXPECT_TRUE(group->IntersectSegment(0, 0, 0, 1, 1, 1, nullptr));  // never drawn: the first child
    DrawAt(*group, 20);
    log_.clear();
    // The camera moves away, but no frame has measured it yet.
    const Matrix4D camera = Matrix4D::MakeTranslation(0, 0, 5000);
    // Measured now, the distance would be 5000 and the choice \"far\". The log below must still
    // say \"middle\", from the 20 of the last draw.
    renderer_.SetCameraMatrix(&camera);
    EXPECT_TRUE(group->IntersectSegment(0, 0, 0, 1, 1, 1, nullptr));
    EXPECT_TRUE(group->CollideBox(group.get(), nullptr, nullptr, true));
    EXPECT_EQ(log_, (std::vector<std::string>{"segment middle", "collide middle"}));

    // With no children, holding the index to the last child would give -1, so drawing and both
    // queries must stop before they pick one.
    Counted<j4LODGroup> empty = Group({10}, 0);
    EXPECT_FALSE(empty->IntersectSegment(0, 0, 0, 1, 1, 1, nullptr));
    EXPECT_FALSE(empty->CollideBox(group.get(), nullptr, nullptr, true));
    EXPECT_TRUE(DrawAt(*empty, 0).empty());
}

TEST_F(j4LODGroupTest, AThresholdCountSetFromOutsideNeverReadsPastTheThresholds)
{
    Counted<j4LODGroup> group = Group({10}, 3);
    const std::int32_t nLODs = group->FindAttribute("nLODs");
    ASSERT_EQ(nLODs, 36);
    EXPECT_EQ(group->FindAttribute("LODThresholdArray"), 37);
    EXPECT_EQ(group->FindAttribute("Distance"), 38);
    // Counts belong to the node: the table refuses to raise one.
    EXPECT_FALSE(group->SetLongAttribute(nLODs, 1000));
    // With the count still 1, a distance of 60 passes the single threshold and gives child 1. A
    // count of 1000 would have sent the search past the end of a one-element array.
    EXPECT_EQ(DrawAt(*group, 60), std::vector<std::string>{"draw middle"});
}

class j4LODGroupFileTest : public j4LODGroupTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The parameter is the file extension, which chooses between the text and the binary form.
    std::string Path() const { return dir_.File(std::string("lod") + GetParam()); }

    testkit::TempDir dir_;
};

INSTANTIATE_TEST_SUITE_P(Forms, j4LODGroupFileTest, ::testing::Values(".zna", ".znb"));

TEST_P(j4LODGroupFileTest, ThresholdsGoThroughFilesAndClones)
{
    // 10 and 50.5 are exact in binary floating point, so the values read back can be compared for
    // equality, even from text.
    Counted<j4LODGroup> group = Group({10, 50.5f}, 0);
    group->Distance = 7;
    group->SetTranslate({1, 2, 3});
    {
        std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(Path().c_str(), 0));
        ASSERT_TRUE(group->Write(writer.get()));
    }
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(Path().c_str(), nullptr));
    char type[64] = {};
    ASSERT_TRUE(reader->BeginSection("BASE_ATTRIBUTES"));
    ASSERT_TRUE(reader->ReadText("NodeType", type, sizeof type));
    EXPECT_STREQ(type, "j4LODGroup");
    Counted<j4LODGroup> read = NewNode<j4LODGroup>();
    ASSERT_TRUE(read->Read(reader.get()));
    EXPECT_STREQ(read->NodeName.Text(), "group");
    EXPECT_EQ(read->Translate.z, 3.0f);
    ASSERT_EQ(read->NumberLODs, 2);
    EXPECT_EQ(read->LODThresholds[0], 10.0f);
    EXPECT_EQ(read->LODThresholds[1], 50.5f);

    Counted<j4LODGroup> copy(static_cast<j4LODGroup*>(group->Clone(nullptr)));
    ASSERT_EQ(copy->NumberLODs, 2);
    // The clone must have an array of its own; with a shared one, changing or freeing the
    // thresholds of one group would affect the other.
    EXPECT_NE(copy->LODThresholds, group->LODThresholds);
    EXPECT_EQ(copy->LODThresholds[1], 50.5f);
    // The clone takes over the last measured distance too, so its queries go to the same child
    // before it is first drawn.
    EXPECT_EQ(copy->Distance, 7.0f);
    EXPECT_EQ(copy->Translate.y, 2.0f);
}

TEST_P(j4LODGroupFileTest, RefusesThresholdCountsItCannotHold)
{
    // One count below zero, one just past the limit and one far beyond it.
    for (std::int32_t count : {-1, j4LODGroup::kMaxLODs + 1, 1000000}) {
        {
            // Builds the bad file by hand: a plain transform writes the sections it shares with a
            // group, then the group's own section follows with a false count and a single
            // threshold.
            Counted<j4Transform> transform = NewNode<j4Transform>("bad");
            std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(Path().c_str(), 0));
            ASSERT_TRUE(transform->Write(writer.get()));
            writer->BeginSection("LOD_GROUP_ATTRIBUTES");
            writer->Write("NumberLODs", &count, 1);
            const float one = 1;
            writer->Write("LODThresholds", &one, 1);
            writer->EndSection();
        }
        testkit::DebugCapture debug;
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(Path().c_str(), nullptr));
        char type[64] = {};
        reader->BeginSection("BASE_ATTRIBUTES");
        reader->ReadText("NodeType", type, sizeof type);
        Counted<j4LODGroup> read = NewNode<j4LODGroup>();
        EXPECT_FALSE(read->Read(reader.get())) << count;
        // A refused count must not stay in the node, or a later draw would search thresholds that
        // were never loaded.
        EXPECT_EQ(read->NumberLODs, 0);
        EXPECT_TRUE(debug.Contains("j4LODGroup")) << count;
    }
}

}  // namespace
