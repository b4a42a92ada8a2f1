// A stack of boxes in a graph file, run headless: a solver, a kinematic
// floor and three unit boxes falling onto it under a gravity field settle
// upright, the same from text and binary files.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4MD4Hasher.h"
#include "engine/motion/j4RBSimulator.h"
#include "testkit/MotionRig.h"
#include "testkit/RigidBodyScenes.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Counted;

constexpr int kBoxes = 3;

j4RBtransform* Box(j4Graph& graph, int i)
{
    return static_cast<j4RBtransform*>(graph.FindNode(NameToID(("box" + std::to_string(i)).c_str())));
}

bool Finite(const Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every box's world position after each frame, to compare two runs.
using StackRun = std::vector<Vector3D>;

// Five seconds at 60 Hz through the graph's evaluation, then the stack is
// checked: upright over its start, at rest, no deeper in the floor or in
// each other than a contact may be.
StackRun RunStack(j4Graph& graph)
{
    std::vector<j4RBtransform*> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        boxes.push_back(Box(graph, i));
        EXPECT_TRUE(boxes.back() && boxes.back()->Body) << i;
        if (!boxes.back() || !boxes.back()->Body) {
            return {};
        }
    }
    const Vector3D start = boxes.back()->Body->Position;
    StackRun run;
    for (int frame = 0; frame <= 300; ++frame) {
        testkit::EvaluateFrame(graph, static_cast<float>(frame) / 60.0f);
        for (j4RBtransform* box : boxes) {
            const Vector3D at{box->WorldTransformMatrix.m[12], box->WorldTransformMatrix.m[13],
                              box->WorldTransformMatrix.m[14]};
            EXPECT_TRUE(Finite(at) && Finite(box->Body->Velocity)) << frame;
            run.push_back(at);
        }
    }
    const float kEps = 1e-3f;
    const Vector3D top = boxes.back()->Body->Position;
    EXPECT_NEAR(top.x, start.x, 0.05f);
    EXPECT_NEAR(top.z, start.z, 0.05f);
    for (int i = 0; i < kBoxes; ++i) {
        SCOPED_TRACE(i);
        const j4RBBody& body = *boxes[static_cast<std::size_t>(i)]->Body;
        EXPECT_LT(Vector3D::Length(body.Velocity), 0.05f);
        EXPECT_LT(Vector3D::Length(body.AngularVelocity), 0.05f);
        // Resting on what is below: the floor's top at 0, each box 1 high.
        EXPECT_GE(body.Position.y, 0.5f + static_cast<float>(i) - (i + 1) * (0.01f + kEps));
        EXPECT_LE(body.Position.y, 0.5f + static_cast<float>(i) + kEps);
        // Upright: its y axis still up.
        EXPECT_GT(body.Rotation.m[4], 0.999f);
    }
    return run;
}

TEST(BoxStack, SettlesUprightFromTextAndBinaryFilesAlike)
{
    const testkit::TempDir dir;
    Counted<j4Graph> built = testkit::BuildBoxStack();
    std::vector<std::string> texts;
    std::vector<StackRun> runs;
    for (const char* name : {"stack.zna", "stack.znb"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        ASSERT_TRUE(testkit::SaveGraph(*built, path));
        Counted<j4Graph> loaded = testkit::LoadGraph(path);
        ASSERT_TRUE(loaded);
        texts.push_back(testkit::GraphAsText(*loaded));
        runs.push_back(RunStack(*loaded));
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(runs[0].size(), runs[1].size());
    for (std::size_t i = 0; i < std::min(runs[0].size(), runs[1].size()); ++i) {
        ASSERT_EQ(runs[0][i].x, runs[1][i].x) << i;
        ASSERT_EQ(runs[0][i].y, runs[1][i].y) << i;
        ASSERT_EQ(runs[0][i].z, runs[1][i].z) << i;
    }
}

}  // namespace
