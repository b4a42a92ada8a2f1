// A three-joint arm with an IK handle that bends it towards a pole target,
// the handle moved by a curve, a ball held between the wrist and the handle
// by a point constraint, and a trigger switching two clips: the pose and the
// clips over several frames, and the whole graph through the text and binary
// files.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/motion/j4Trigger.h"
#include "testkit/MotionRig.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Counted;
using testkit::WorldPosition;

float Distance(const Vector3D& a, const Vector3D& b)
{
    return Vector3D::Length(Vector3D::Subtract(a, b));
}

const char* const kNodes[] = {"shoulder", "elbow", "wrist", "armIK", "ball"};

TEST(ArmRig, TheWristFollowsTheHandleAndTheBallSitsBetween)
{
    Counted<j4Graph> rig = testkit::BuildArmRig();
    const Vector3D shoulder{0, 1, 0};
    const Vector3D poleTarget{1, 1, -4};
    auto* armSwitch = static_cast<j4Trigger*>(rig->FindNode(NameToID("armSwitch")));
    auto* manager = static_cast<j4AnimationManager*>(rig->FindNode(NameToID("armManager")));
    ASSERT_TRUE(armSwitch && manager);
    for (int frame = 0; frame <= 8; ++frame) {
        const float time = 0.25f * static_cast<float>(frame);
        SCOPED_TRACE(testing::Message() << "time " << time);
        // The switch goes on at frame 3 and off at frame 6; the clips
        // follow on the same frame.
        armSwitch->State = frame >= 3 && frame < 6;
        testkit::EvaluateFrame(*rig, time);
        EXPECT_EQ(manager->ActiveArray[0], armSwitch->State);
        EXPECT_EQ(manager->ActiveArray[1], !armSwitch->State);
        const Vector3D goal = WorldPosition(*rig, "armIK");
        EXPECT_NEAR(goal.y, 1.0f, 1e-6f);
        EXPECT_GE(goal.x, 1.0f - 1e-4f);
        EXPECT_LE(goal.x, 3.0f + 1e-4f);
        const Vector3D wrist = WorldPosition(*rig, "wrist");
        EXPECT_LT(Distance(wrist, goal), 1e-3f);
        EXPECT_NEAR(Distance(WorldPosition(*rig, "elbow"), shoulder), 2.0f, 1e-4f);
        // The elbow bends towards the pole target, seen across the line to
        // the goal.
        const Vector3D d = Vector3D::Subtract(goal, shoulder);
        auto across = [&](const Vector3D& v) {
            return Vector3D::Subtract(v, Vector3D::Scale(d, Vector3D::Dot(v, d) / Vector3D::Dot(d, d)));
        };
        EXPECT_GT(Vector3D::Dot(across(Vector3D::Subtract(WorldPosition(*rig, "elbow"), shoulder)),
                                across(Vector3D::Subtract(poleTarget, shoulder))),
                  0.0f);
        // Weights 1 and 3.
        const Vector3D mean = Vector3D::Scale(Vector3D::Add(wrist, Vector3D::Scale(goal, 3)), 0.25f);
        EXPECT_LT(Distance(WorldPosition(*rig, "ball"), mean), 1e-4f);
    }
}

TEST(ArmRig, TextAndBinaryFilesComeBackEqual)
{
    Counted<j4Graph> rig = testkit::BuildArmRig();
    const std::string text = testkit::GraphAsText(*rig);
    const testkit::TempDir dir;
    int files = 0;
    auto cycle = [&](j4Graph& graph, const char* extension) {
        const std::string path = dir.File("arm" + std::to_string(++files) + extension);
        EXPECT_TRUE(testkit::SaveGraph(graph, path));
        Counted<j4Graph> back = testkit::LoadGraph(path);
        EXPECT_TRUE(back) << path;
        return back ? back : testkit::NewNode<j4Graph>();
    };
    for (const char* extension : {".zna", ".znb"}) {
        SCOPED_TRACE(extension);
        // Reading reverses the order of the node records; twice restores it.
        Counted<j4Graph> back = cycle(*cycle(*rig, extension), extension);
        EXPECT_EQ(testkit::GraphAsText(*back), text);

        // Read once, the arm moves as the one built.
        Counted<j4Graph> built = testkit::BuildArmRig();
        Counted<j4Graph> read = cycle(*built, extension);
        for (int frame = 0; frame <= 4; ++frame) {
            const float time = 0.5f * static_cast<float>(frame);
            testkit::EvaluateFrame(*built, time);
            testkit::EvaluateFrame(*read, time);
            for (const char* name : kNodes) {
                EXPECT_LT(Distance(WorldPosition(*read, name), WorldPosition(*built, name)), 1e-5f)
                    << name << " at " << time;
            }
        }
    }
}

}  // namespace
