// The bull's action helpers: the ground-plane geometry, the clip helpers on
// a real animation controller (switching, repetitions, root motion, the
// along-boards correction) and the dust under the hooves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4ClipBase.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "game/bull/GBullRecords.h"
#include "game/bull/GFSMBullActions.h"
#include "game/shell/GJ4AnimController.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/MeshReference.h"
#include "testkit/ClipFixture.h"
#include "testkit/GraphBuilder.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

constexpr float kPi = 3.14159265f;
constexpr float kDegree = kPi / 180.0f;

// The world matrix of a top-level node from its Translate and Rotate, as the
// scene's next update would make it.
void Refresh(j4Transform* node)
{
    node->UpdateLocalMatrix();
    node->WorldTransformMatrix = node->TransformMatrix;
}

Counted<j4Transform> NodeAt(float x, float z, float yawDegrees)
{
    Counted<j4Transform> node = NewNode<j4Transform>("node");
    node->SetTranslate({x, 0, z});
    node->SetRotate({0, yawDegrees * kDegree, 0});
    Refresh(node.get());
    return node;
}

TEST(GFSMBullActions, GroundGeometry)
{
    using A = GFSMBullActions;
    const Vector3D ahead{0, 0, 1}, left{1, 0, 0}, right{-1, 0, 0}, behind{0, 0, -1}, none{0, 0, 0};
    const float clampAngle = std::acos(0.9998f);
    struct Angle {
        const char* what;
        float got, expected;
    } angles[] = {
        {"left is positive", A::SignedAngle(ahead, left), kPi / 2},
        {"right is negative", A::SignedAngle(ahead, right), -kPi / 2},
        {"aligned: the clamp's floor", A::SignedAngle(ahead, ahead), clampAngle},
        {"opposite: the clamp's ceiling", A::SignedAngle(ahead, behind), kPi - clampAngle},
        {"no length", A::SignedAngle(ahead, none), 0},
        // The centre to the right of a bull at (19, 0, 0) heading +z.
        {"centre on the right", A::SignedAngleToCentre(NodeAt(19, 0, 0)->WorldTransformMatrix), -kPi / 2},
        {"centre on the left", A::SignedAngleToCentre(NodeAt(10, 0, 180)->WorldTransformMatrix), kPi / 2},
        {"target 60 degrees left, a quarter of the turn",
         A::TurnFraction(NodeAt(0, 0, 0).get(),
                         NodeAt(10 * std::sin(60 * kDegree), 10 * std::cos(60 * kDegree), 0).get(), 0.25f),
         15 * kDegree},
        {"ground distance ignores height", A::GroundDistance(NodeAt(1, 1, 0).get(), NodeAt(4, 5, 0).get()), 5},
    };
    for (const Angle& a : angles) {
        EXPECT_NEAR(a.got, a.expected, 2e-3f) << a.what;
    }

    Counted<j4Transform> bull = NodeAt(0, 0, 0);
    const auto target = [](float degrees, float distance = 10) {
        return NodeAt(distance * std::sin(degrees * kDegree), distance * std::cos(degrees * kDegree), 0);
    };
    struct Turn {
        const char* what;
        float targetDegrees, distance, minDistance, offset;
        float step;
    } turns[] = {
        {"straight ahead: no jitter at the clamp", 0, 10, 0, 0, 0},
        {"inside the dead zone", 0.5f, 10, 0, 0, 0},
        {"just outside it", 2, 10, 0, 0, 2 * kDegree},
        {"clamped to 5 degrees left", 45, 10, 0, 0, 5 * kDegree},
        {"clamped to 5 degrees right", -90, 10, 0, 0, -5 * kDegree},
        {"within the minimum distance", 45, 10, 10, 0, 0},
        {"the offset brings it within", 45, 10, 3, 7.5f, 0},
    };
    for (const Turn& t : turns) {
        EXPECT_NEAR(A::TurnStep(bull.get(), target(t.targetDegrees, t.distance).get(), t.minDistance, t.offset), t.step,
                    1e-3f)
            << t.what;
    }

    EXPECT_EQ(A::TurnSide(bull.get(), target(30).get()), 2);
    EXPECT_EQ(A::TurnSide(bull.get(), target(0).get()), 2);
    EXPECT_EQ(A::TurnSide(bull.get(), target(-30).get()), 1);
    EXPECT_TRUE(A::IsTargetWithinAngle(bull.get(), target(29).get(), 30 * kDegree));
    EXPECT_TRUE(A::IsTargetWithinAngle(bull.get(), target(-29).get(), 30 * kDegree));
    EXPECT_FALSE(A::IsTargetWithinAngle(bull.get(), target(31).get(), 30 * kDegree));
    EXPECT_FALSE(A::IsWithinAngle(ahead, none, kPi));
    // The path from the bull to (0, 10) leaves (-5, 5) on its right; with
    // b = c the bull's heading stands for the path.
    Counted<j4Transform> goal = NodeAt(0, 10, 0), onLeft = NodeAt(5, 5, 0), onRight = NodeAt(-5, 5, 0);
    EXPECT_TRUE(A::SideOfPath(bull.get(), onRight.get(), goal.get()));
    EXPECT_FALSE(A::SideOfPath(bull.get(), onLeft.get(), goal.get()));
    EXPECT_TRUE(A::SideOfPath(bull.get(), onRight.get(), onRight.get()));
    EXPECT_TRUE(A::IsClockwise(ahead, right));
    EXPECT_FALSE(A::IsClockwise(ahead, left));

    // Slerp at its ends gives its ends, also the long way round.
    const j4Quaternion q1 = j4Quaternion::FromAxisAngle(0, 1, 0, 0.3f);
    const j4Quaternion q2 = j4Quaternion::FromAxisAngle(0, 1, 0, 1.2f);
    const j4Quaternion q2Negated{-q2.x, -q2.y, -q2.z, -q2.w};
    j4Quaternion out;
    for (const j4Quaternion& other : {q2, q2Negated}) {
        GFSMBullActions::Slerp(out, q1, other, 0.0f);
        EXPECT_NEAR(out.y, q1.y, 1e-6f);
        EXPECT_NEAR(out.w, q1.w, 1e-6f);
        GFSMBullActions::Slerp(out, q1, other, 1.0f);
        EXPECT_NEAR(std::fabs(out.y), q2.y, 1e-6f);
        EXPECT_NEAR(out.y * out.w, q2.y * q2.w, 1e-6f);
    }
}

// A bull's animation manager holding some of the table's clips, each 1 s
// long (2 s at the controller's scale floor), and the "Bull" transform.
class BullClips : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterMotionNodeTypes();
        BuildBullClipTable(table);
        graph = NewNode<j4Graph>();
        manager = testkit::AddNode(*graph, NewNode<j4AnimationManager>("Bull_Character"));
        const int rows[] = {0, 6, 7, 9, 12, 16, 51};
        manager->NumberClips = static_cast<std::int32_t>(std::size(rows));
        manager->NumberOutputs = 1;
        ASSERT_TRUE(manager->ResetArrays());
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            testkit::ClipSettings settings;
            settings.end = 1.0f;
            Counted<j4Clip> clip = testkit::NewClip(table[rows[i]].name.c_str(), {}, settings);
            graph->AddNode(clip.get());
            manager->Clips->ClipArray[i].Assign(clip.get());
        }
        controller = std::make_unique<GJ4AnimController>(manager, nullptr);
        bull = NewNode<j4Transform>("Bull");
    }
    void TearDown() override { controller.reset(); }

    // What the manager's next evaluation does for clips driven by hand: the
    // clip's time follows the manager's entry.
    void Evaluate()
    {
        for (std::int32_t i = 0; i < manager->NumberClips; ++i) {
            manager->GetClip(i)->EvalTime = manager->ClipTime[i];
        }
    }
    std::int32_t Index(int row) { return manager->FindClip(table[row].name.c_str()); }
    bool Active(int row) { return manager->ActiveArray[Index(row)]; }
    float& Weight(int row) { return manager->ClipWeightArray[Index(row)]; }
    void Place(float x, float z, float yawDegrees)
    {
        bull->SetTranslate({x, 0, z});
        bull->SetRotate({0, yawDegrees * kDegree, 0});
        Refresh(bull.get());
    }

    GBullClipTable table;
    Counted<j4Graph> graph;
    j4AnimationManager* manager = nullptr;
    std::unique_ptr<GJ4AnimController> controller;
    Counted<j4Transform> bull;
};

TEST_F(BullClips, SwitchingFadesCrossfadesOrCutsByTheOldClipsEnd)
{
    Place(0, 0, 90);
    // The same clip: nothing, not even the frame.
    GFSMBullActions::SwitchClip(*controller, table, bull.get(), 9, 9);
    EXPECT_FALSE(Active(9));
    EXPECT_FLOAT_EQ(table[9].frame[2].z, 1.0f);

    struct Case {
        const char* what;
        int oldClip, newClip;
        bool oldStillActive;  // fading out with the cross-fade
    } cases[] = {
        {"from a clip that ends early: a cross-fade", 12, 9, true},
        {"from a clip that plays to its end: cut", 51, 9, false},
        {"from the neutral clip: cut", 0, 9, false},
    };
    for (const Case& c : cases) {
        manager->DeactivateAllClips();
        controller->StartClip(table[c.oldClip].name.c_str(), true);
        Weight(c.oldClip) = 1.0f;
        GFSMBullActions::SwitchClip(*controller, table, bull.get(), c.newClip, c.oldClip);
        EXPECT_TRUE(Active(c.newClip)) << c.what;
        // Over the new row's fade time (0.5 s).
        EXPECT_FLOAT_EQ(manager->FadeRateArray[Index(c.newClip)], 1.0f / 0.5f) << c.what;
        EXPECT_EQ(Active(c.oldClip), c.oldStillActive) << c.what;
        if (c.oldStillActive) {
            EXPECT_LT(manager->FadeRateArray[Index(c.oldClip)], 0.0f) << c.what;
        }
        EXPECT_FLOAT_EQ(controller->FadeTime, 1.0f) << c.what;
        // Re-anchored on the bull turned 90 degrees left: forward is +x.
        EXPECT_NEAR(table[c.newClip].frame[2].x, 1.0f, 1e-4f) << c.what;
        EXPECT_NEAR(table[c.newClip].frame[0].z, -1.0f, 1e-4f) << c.what;
    }
}

TEST_F(BullClips, RepetitionsCountDownAndTheLastOneEndsTheRun)
{
    struct Case {
        const char* what;
        int row;
        int repetitions;
        // Frames of 0.1 s from one counted repetition to the next (the first
        // from the start): a looping clip plays whole (1 s), a clip that
        // does not loop only to its end fraction.
        std::vector<int> beats;
    } cases[] = {
        {"three whole plays of a looping clip", 9, 3, {10, 10, 10}},
        {"a clip that does not loop ends at its end fraction (0.8)", 12, 1, {9}},
    };
    for (const Case& c : cases) {
        manager->DeactivateAllClips();
        controller->StartClip(table[c.row].name.c_str(), table[c.row].loop != 0);
        Weight(c.row) = 1.0f;
        int repetitions = c.repetitions;
        std::vector<int> beats;
        bool done = false;
        for (int frame = 1, last = 0; frame <= 200 && !done; ++frame) {
            const int before = repetitions;
            done = GFSMBullActions::AdvanceRepeated(*controller, table, bull.get(), c.row, 0, 0.1f, repetitions, 0.0f);
            Evaluate();
            if (repetitions != before) {
                EXPECT_EQ(repetitions, before - 1) << c.what;
                beats.push_back(frame - last);
                last = frame;
            }
            EXPECT_EQ(done, repetitions == 0 && before == 1) << c.what << " frame " << frame;
        }
        EXPECT_TRUE(done) << c.what;
        EXPECT_EQ(beats, c.beats) << c.what;
    }
}

TEST_F(BullClips, SinglePlaysAndRunsAlongTheBoardsEndWhereTheirCountsSay)
{
    struct Case {
        const char* what;
        int row;
        int repetitions;     // -1: a single play up to the end fraction
        float lastFraction;  // for the runs
        std::vector<int> beats;
    } cases[] = {
        // Past half the length: the frame after 0.5 s has played.
        {"a single play to half its length", 9, -1, 0.5f, {7}},
        {"two whole runs", 9, 2, 1.0f, {10, 10}},
        // The last fraction counts only once the count is below 0.
        {"one run, then a whole last run", 9, 1, 0.5f, {10, 10}},
        {"only the part run", 9, -1, 0.5f, {7}},
    };
    for (const Case& c : cases) {
        manager->DeactivateAllClips();
        controller->StartClip(table[c.row].name.c_str(), true);
        Weight(c.row) = 1.0f;
        int repetitions = c.repetitions;
        std::vector<int> beats;
        bool done = false;
        const bool single = std::string(c.what).rfind("a single", 0) == 0;
        for (int frame = 1, last = 0; frame <= 200 && !done; ++frame) {
            const int before = repetitions;
            if (single) {
                done = GFSMBullActions::AdvanceOnce(*controller, table, bull.get(), c.row, 0, 0.1f, c.lastFraction);
                if (done) {
                    beats.push_back(frame);
                }
            } else {
                done = GFSMBullActions::AdvanceRepeatedAlongBoards(*controller, table, bull.get(), c.row, 0, 0.1f,
                                                                   repetitions, c.lastFraction, false);
                if (repetitions != before) {
                    beats.push_back(frame - last);
                    last = frame;
                }
            }
            Evaluate();
        }
        EXPECT_TRUE(done) << c.what;
        EXPECT_EQ(beats, c.beats) << c.what;
    }
}

TEST_F(BullClips, RootMotionMovesByTheRatesInTheClipsFrame)
{
    const auto expectAt = [&](float x, float z, const char* what) {
        EXPECT_NEAR(bull->Translate.x, x, 1e-3f) << what;
        EXPECT_NEAR(bull->Translate.z, z, 1e-3f) << what;
    };
    // Fully weighted, 1 s: side -0.173, forward 1.468, yaw 2.31, the frame
    // anchored on a bull at (3, 4) turned 90 degrees left.
    Place(3, 4, 90);
    GFSMBullActions::StartClip(*controller, table, bull.get(), 16);
    Weight(16) = 1.0f;
    GFSMBullActions::ApplyRootMotion(*controller, table, bull.get(), 16, 0, 1.0f, false, 0.0f);
    expectAt(3 + 1.468f, 4 + 0.173f, "fully weighted");
    EXPECT_NEAR(bull->Rotate.y, 90 * kDegree + 2.31f, 1e-4f);

    // A cross-fade: each clip weighs its blend weight over half its length
    // (1 s here), the old one, anchored on a bull heading +z, in its own
    // frame; shares adding up past one clip at full weight are scaled back
    // to it (the bull never runs faster than its clips).
    struct Fade {
        const char* what;
        float newWeight, oldWeight;
        float newShare, oldShare;
    };
    for (const Fade& f : {Fade{"cross-fade", 0.1f, 0.3f, 0.2f, 0.6f},
                          Fade{"cross-fade scaled back to full weight", 0.25f, 0.75f, 0.25f, 0.75f}}) {
        Place(0, 0, 0);
        GFSMBullActions::StartClip(*controller, table, bull.get(), 7);
        Place(0, 0, 90);
        GFSMBullActions::StartClip(*controller, table, bull.get(), 9);
        Weight(9) = f.newWeight;
        Weight(7) = f.oldWeight;
        GFSMBullActions::ApplyRootMotion(*controller, table, bull.get(), 9, 7, 0.1f, false, 0.0f);
        expectAt(10.78f * f.newShare * 0.1f, 4.171f * f.oldShare * 0.1f, f.what);
    }

    // A row whose clip the manager lacks moves nothing, as the new clip or
    // the old one (row 5 has motion but no clip here).
    Place(1, 1, 0);
    GFSMBullActions::ApplyRootMotion(*controller, table, bull.get(), 5, 0, 1.0f, false, 0.0f);
    expectAt(1, 1, "missing clip");
    EXPECT_FLOAT_EQ(bull->Rotate.y, 0.0f);
    Weight(9) = 0.5f;
    GFSMBullActions::ApplyRootMotion(*controller, table, bull.get(), 9, 5, 0.1f, false, 0.0f);
    EXPECT_NEAR(bull->Translate.x, 1 + 10.78f * 0.1f, 1e-3f) << "missing previous clip";
    EXPECT_TRUE(std::isfinite(bull->Translate.z));
}

TEST_F(BullClips, AlongTheBoardsTheCentreTurnsSquareToTheSide)
{
    // At (40, 0), the centre 100 degrees to the left (heading 170 degrees),
    // walking at 2.333 a second.
    Place(40, 0, 170);
    GFSMBullActions::StartClip(*controller, table, bull.get(), 6);
    Weight(6) = 1.0f;
    float angle = GFSMBullActions::SignedAngleToCentre(bull->WorldTransformMatrix);
    ASSERT_NEAR(angle, 100 * kDegree, 1e-3f);
    for (int frame = 0; frame < 60; ++frame) {
        GFSMBullActions::ApplyRootMotion(*controller, table, bull.get(), 6, 0, 0.1f, true, 0.0f);
        Refresh(bull.get());
        const float now = GFSMBullActions::SignedAngleToCentre(bull->WorldTransformMatrix);
        // Never away; once square it stays within the 5-degree band.
        EXPECT_LE(now, std::max(angle, 90.5f * kDegree)) << "turned away at frame " << frame;
        EXPECT_GE(now, 90 * kDegree - 1 * kDegree) << frame;
        angle = now;
    }
    EXPECT_LT(angle, 91 * kDegree);
}

TEST_F(BullClips, AGallopTakingOverFromATurnRunsWhereTheBullNowHeads)
{
    // The turn (16) fades out under the gallop (9): the turn still brings
    // the bull round, and every step of the blend must go along the heading
    // the bull has then, not the one it had at the switch (that ran a
    // galloping bull straight through the boards while it came round).
    Place(0, 0, 0);
    controller->StartClip(table[16].name.c_str(), true);
    Weight(16) = 1.0f;
    GFSMBullActions::SwitchClip(*controller, table, bull.get(), 9, 16);
    ASSERT_TRUE(Active(16));
    int repetitions = 3;
    float worst = 0.0f;
    for (int frame = 0; frame < 16; ++frame) {
        Weight(9) = 0.5f;
        Weight(16) = 0.5f;
        const Matrix4D before = bull->WorldTransformMatrix;
        GFSMBullActions::AdvanceRepeatedAlongBoards(*controller, table, bull.get(), 9, 16, 0.05f, repetitions, 1.0f,
                                                    true);
        Evaluate();
        Refresh(bull.get());
        const Vector3D moved{bull->Translate.x - before.m[12], 0.0f, bull->Translate.z - before.m[14]};
        const Vector3D heading{before.m[8], 0.0f, before.m[10]};
        worst = std::max(worst, std::fabs(GFSMBullActions::SignedAngle(heading, moved)));
    }
    ASSERT_GT(bull->Rotate.y, 45 * kDegree) << "the fading turn brought the bull round";
    EXPECT_LT(worst, 3 * kDegree);
}

// A particle emitter's two values the dust writes.
class TestEmitter : public j4Base {
    J4_NODE_TYPE(TestEmitter, j4TypeEmitter)
    J4_NODE_ATTRIBUTES(TestEmitter)

public:
    float Rate = 0.0f;
    float Speed = 0.0f;
};

void TestEmitter::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("Rate", AttributeFloat, &AttributeField<&TestEmitter::Rate>);
    table.Add("Speed", AttributeFloat, &AttributeField<&TestEmitter::Speed>);
}

TEST(GFSMBullActionsDust, OnePuffPerTouchdown)
{
    RegisterAllNodeTypes();
    Counted<TestEmitter> emitters[3] = {NewNode<TestEmitter>("smoke0"), NewNode<TestEmitter>("smoke1"),
                                        NewNode<TestEmitter>("smoke2")};
    Counted<j4Transform> notAnEmitter = NewNode<j4Transform>("lod");
    Counted<j4Transform> feet[4] = {NewNode<j4Transform>("Footprint_BL"), NewNode<j4Transform>("Footprint_BR"),
                                    NewNode<j4Transform>("Footprint_FL"), NewNode<j4Transform>("Footprint_FR")};
    GBullFootprint prints[4];
    for (int k = 0; k < 4; ++k) {
        prints[k].emitter = k < 3 ? static_cast<j4Base*>(emitters[k].get()) : notAnEmitter.get();
        prints[k].footprint = feet[k].get();
        prints[k].savedRate = 10.0f;
        prints[k].savedSpeed = 3.0f;
    }
    std::uint8_t touchdown[4] = {0, 0, 0, 0};
    const auto frame = [&](float height, int clip) {
        for (auto& f : feet) {
            f->WorldTransformMatrix.m[13] = height;
        }
        GFSMBullActions::UpdateDust(prints, touchdown, clip);
    };

    frame(0.5f, 9);  // galloping (factor 2), hooves in the air
    EXPECT_EQ(emitters[0]->Rate, 0.0f);
    frame(0.02f, 9);  // touchdown
    EXPECT_EQ(emitters[0]->Rate, 20.0f);
    EXPECT_EQ(emitters[0]->Speed, 3.0f);
    EXPECT_EQ(touchdown[0], 1);
    emitters[0]->Rate = 7.0f;  // the emitter's own doing
    frame(0.0f, 9);            // still on the ground: no second puff
    EXPECT_EQ(emitters[0]->Rate, 7.0f);
    frame(0.019f, 9);
    EXPECT_EQ(emitters[0]->Rate, 7.0f);
    frame(0.02f, 9);  // lifts
    EXPECT_EQ(emitters[0]->Rate, 0.0f);
    EXPECT_EQ(touchdown[0], 0);
    frame(0.0f, 29);  // a jump (factor 0.75)
    EXPECT_EQ(emitters[1]->Rate, 7.5f);
    // The foot without an emitter never raises dust or a flag.
    EXPECT_EQ(touchdown[3], 0);

    // The neutral clip clears the flags and leaves the emitters be.
    frame(0.0f, 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(touchdown[k], 0) << k;
    }
    EXPECT_EQ(emitters[1]->Rate, 7.5f);
}

// A wall 10 ahead of the origin across the z axis (x -5 to 5, y -1 to 2),
// facing the origin, held by a transform as the ring holds its boards.
struct Boards {
    Boards()
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        mesh = testkit::MeshOf({{-5, -1, 10}, {-5, 2, 10}, {5, -1, 10}, {5, 2, 10}}, {{0, 4, 0, 0}}, true);
        ring = testkit::MakeNode<j4Transform>("ring");
        ring->AddChild(mesh.get());
        ring->BoundingBoxMin = {-5, -1, 10};
        ring->BoundingBoxMax = {5, 2, 10};
    }
    testkit::Ref<j4Mesh> mesh;
    testkit::Ref<j4Transform> ring;
};

TEST(GFSMBullActionsObstacles, TheBoardsAheadAndBetween)
{
    Boards boards;
    const Counted<j4Transform> bull = NodeAt(1, 0, 0);
    EXPECT_NEAR(GFSMBullActions::DistanceToObstacleAhead(boards.ring.get(), bull->WorldTransformMatrix, false), 10,
                1e-4f);
    EXPECT_EQ(GFSMBullActions::DistanceToObstacleAhead(boards.ring.get(), NodeAt(1, 0, 180)->WorldTransformMatrix,
                                                       false),
              0.0f);

    // The segment between two nodes against the meshes of the obstacles,
    // a deformed mesh through its original.
    Counted<j4Transform> outside = NodeAt(1, 12, 0);
    Counted<j4Transform> inside = NodeAt(-1, 5, 0);
    testkit::Ref<j4DeformedMesh> deformed = testkit::MakeNode<j4DeformedMesh>("deformed");
    deformed->OriginalMesh.Assign(boards.mesh.get());
    testkit::Ref<j4Transform> gate = testkit::MakeNode<j4Transform>("gate");
    gate->AddChild(deformed.get());
    testkit::Ref<j4Transform> bare = testkit::MakeNode<j4Transform>("bare");
    const std::vector<j4Transform*> rings{bare.get(), boards.ring.get()};
    const std::vector<j4Transform*> gates{gate.get()};
    EXPECT_TRUE(GFSMBullActions::SegmentHitsObstacles(bull.get(), outside.get(), rings));
    EXPECT_TRUE(GFSMBullActions::SegmentHitsObstacles(outside.get(), bull.get(), gates));
    EXPECT_FALSE(GFSMBullActions::SegmentHitsObstacles(bull.get(), inside.get(), rings));
    EXPECT_FALSE(GFSMBullActions::SegmentHitsObstacles(bull.get(), outside.get(), {bare.get()}));

    // A bull facing the boards with its target behind them: the boards
    // stand between, and the distance shrinks to the hit's.
    float distance = 100;
    EXPECT_TRUE(GFSMBullActions::ObstacleBetween(boards.ring.get(), bull->WorldTransformMatrix,
                                                 outside->WorldTransformMatrix, distance));
    EXPECT_NEAR(distance, std::sqrt(0.5f * 0.5f + 2.0f * 2.0f), 0.05f);
    // Facing the centre, never.
    distance = 100;
    EXPECT_FALSE(GFSMBullActions::ObstacleBetween(boards.ring.get(), NodeAt(1, 5, 180)->WorldTransformMatrix,
                                                  outside->WorldTransformMatrix, distance));
    EXPECT_EQ(distance, 100.0f);
}

}  // namespace
