// A stack of boxes in a graph file, run headless: a solver, a kinematic
// floor and three unit boxes falling onto it under a gravity field settle
// upright, the same from text and binary files.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4MD4Hasher.h"
#include "engine/motion/j4CollisionCache.h"
#include "engine/motion/j4RBSimulator.h"
#include "engine/motion/j4RBsolver.h"
#include "platform/debug.h"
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

// Stacks of every height come to rest on the floor and stay there: from 3 s
// on no box moves faster than 1 cm/s and none sinks into the box below (or
// the floor) deeper than a contact may be, and the resting stack is
// integrated in whole slices rather than halved and pushed apart for ever.
TEST(BoxStack, StacksOfEveryHeightComeToRest)
{
    constexpr float kSpeed = 0.01f;
    constexpr float kContactDepth = j4CollisionCache::kContactDepth;
    plat::SetDebugSink([](std::string_view) {});  // the solver's notes
    for (const int boxes : {1, 3, 5, 10}) {
        SCOPED_TRACE(boxes);
        testkit::BoxStack stack;
        stack.boxes = boxes;
        Counted<j4Graph> graph = testkit::BuildBoxStack(stack);
        ASSERT_TRUE(graph);
        auto* solver = static_cast<j4RBsolver*>(graph->FindNode(NameToID("stackSolver")));
        ASSERT_TRUE(solver);
        std::vector<j4RBBody*> bodies;
        for (int i = 0; i < boxes; ++i) {
            j4RBtransform* box = Box(*graph, i);
            ASSERT_TRUE(box && box->Body) << i;
            bodies.push_back(box->Body.get());
        }
        float fastest = 0.0f, deepest = 0.0f;
        std::int64_t settledCalls = 0;
        for (int frame = 0; frame <= 300; ++frame) {
            testkit::EvaluateFrame(*graph, static_cast<float>(frame) / 60.0f);
            if (frame == 180) {
                settledCalls = solver->GetSimulator()->DerivativeCalls();
            }
            if (frame < 180) {
                continue;
            }
            float support = 0.0f;  // the floor's top
            for (const j4RBBody* body : bodies) {
                EXPECT_TRUE(Finite(body->Position) && Finite(body->Velocity));
                fastest = std::max(fastest, Vector3D::Length(body->Velocity));
                deepest = std::max(deepest, support - (body->Position.y - 0.5f));
                support = body->Position.y + 0.5f;
            }
        }
        EXPECT_LT(fastest, kSpeed);
        EXPECT_LE(deepest, kContactDepth);
        for (int i = 0; i < boxes; ++i) {
            SCOPED_TRACE(i);
            const j4RBBody& body = *bodies[static_cast<std::size_t>(i)];
            EXPECT_LT(Vector3D::Length(body.AngularVelocity), kSpeed);
            EXPECT_NEAR(body.Position.x, 0.0f, 0.01f);
            EXPECT_NEAR(body.Position.z, 0.0f, 0.01f);
            EXPECT_GT(body.Rotation.m[4], 0.999f);
        }
        // Resting, the last 2 s take a handful of evaluations a slice.
        EXPECT_LT(solver->GetSimulator()->DerivativeCalls() - settledCalls, 120 * 30);
    }
    plat::SetDebugSink({});
}

}  // namespace
