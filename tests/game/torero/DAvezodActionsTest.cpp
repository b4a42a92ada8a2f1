// The torero's shared actions on small scenes: a wall ahead, a burladero of
// three marks, a bull node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Graph.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "game/corrida/GBurladero.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/DAvezodActions.h"
#include "game/torero/DAvezodData.h"
#include "game/torero/GTrapo.h"
#include "gamedata/SceneKit.h"
#include "testkit/FakeBull.h"
#include "testkit/GraphFixture.h"

namespace {

using A = DAvezodActions;
constexpr float kPi = 3.14159265f;

// A torero at the origin facing +Z; a wall across z = wallZ facing him; a
// burladero whose three marks (each with a marker child) lie along x at
// z = 1.5 from x = 0.2; a bull node.
struct ActionScene : ::testing::Test {
    testkit::Ref<j4Graph> graph = testkit::MakeNode<j4Graph>("Scene");
    gamedata::GraphKit kit{*graph};
    // The torero and the bull node stand outside the graph, so Refresh does not reach them. Tests
    // set their values and call the actions straight away.
    testkit::Ref<j4Transform> root = testkit::MakeNode<j4Transform>("Matador");
    testkit::Ref<j4Transform> bullNode = testkit::MakeNode<j4Transform>("Toro");
    j4Transform* wall = nullptr;
    std::unique_ptr<GJ4ObjBase> wallObject;
    j4Transform* marksGroup = nullptr;
    std::vector<j4Transform*> marks;
    GBurladeroList burladeros;
    testkit::FakeBull bull;
    DAvezodData data;

    ActionScene()
    {
        RegisterAllNodeTypes();  // the burladero list reads node types
        wall = kit.Add<j4Transform>("Wall");
        // Facing -Z, toward the torero: a quad facing +Z turned half round.
        wall->SetRotate(Vector3D{0.0f, kPi, 0.0f});
        kit.Quad("WallShape", wall, -10.0f, -1.0f, 10.0f, 2.0f, 0.0f, {0, 0}, {1, 1}, nullptr);
        wallObject = std::make_unique<GJ4ObjBase>(wall);
        marksGroup = kit.Add<j4Transform>("Burladeros_Marcas");
        auto* shelter = kit.Add<j4Transform>("Burladero_Marcas_1", marksGroup);
        for (int m = 0; m < 3; ++m) {
            const std::string name = "Marca_" + std::to_string(m);
            auto* mark = kit.Add<j4Transform>(name.c_str(), shelter);
            // The marks end up at x = 0.2, 1.2 and 2.2. The first and last are the two ends from
            // which the shelter can be approached, the middle one is the second stop from either
            // side.
            mark->SetTranslate(Vector3D{0.2f + static_cast<float>(m), 0.0f, 1.5f});
            kit.Add<j4Transform>((name + "_Dir").c_str(), mark);
            marks.push_back(mark);
        }
        data.root = root.get();
        data.bull = &bull;
        data.bullNode = bullNode.get();
        // An eighth of a second is exact in binary, so four frames add up to 0.5 and two to 0.25
        // without rounding and the blink changes on a known frame.
        data.frameStep = 0.125f;
        // Comes last because it also refreshes the graph: the wall and the marks need world
        // matrices before an action measures against them.
        PlaceWall(10.0f);
    }

    void PlaceWall(float z)
    {
        wall->SetTranslate(Vector3D{0.0f, 0.0f, z});
        Refresh();
    }
    // Local matrices from the nodes' values, then the world pass.
    void Refresh()
    {
        graph->Visit(
            [](j4HierarchyBase* node, void*) {
                // Children are visited too, and the matrix is updated on transforms alone, as the
                // graph also holds shapes that have none of their own.
                if (node->IsA(j4TypeTransform)) static_cast<j4Transform*>(node)->UpdateLocalMatrix();
                return true;
            },
            nullptr);
        // Starts inside out, with the minimum above the maximum, so that the first point added
        // sets both corners.
        j4BoundingBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        graph->UpdateWorldTransform(Matrix4D::Identity, box, true);
    }
    void UseWall()
    {
        // The wall is entered twice: as the ring obstacle for distance tests and in the collision
        // set. A test may clear the first and leave the second.
        data.ringObstacle = wallObject.get();
        data.collisionSet.AddObstacle(wallObject.get());
    }
    void UseBurladero()
    {
        ASSERT_TRUE(burladeros.Build(marksGroup));
        data.burladeros = &burladeros;
    }
    // Child 0 is the "_Dir" node that the constructor puts under each mark.
    j4HierarchyBase* Marker(std::size_t m) const { return marks[m]->GetChild(0); }
};

TEST_F(ActionScene, BurladeroOfferedAheadBlinksItsNearerEnd)
{
    UseBurladero();
    A::UpdateShelterTest(data);
    EXPECT_EQ(data.shelterResult, A::kShelterBurladero);
    EXPECT_EQ(data.approachSide, 0);
    EXPECT_EQ(data.markPath, (std::vector<j4Transform*>{marks[0], marks[1]}));
    // 0.125 s frames: shown for 0.5 s, hidden for 0.25 s.
    const int expected[] = {1, 1, 1, 0, 0, 1, 1, 1, 1, 0};
    for (std::size_t frame = 1; frame < std::size(expected); ++frame) {
        A::UpdateShelterTest(data);
        EXPECT_EQ(Marker(0)->Visible, expected[frame]) << "frame " << frame;
        // While the near end shows, the far end is dark.
        if (Marker(0)->Visible) {
            EXPECT_EQ(Marker(2)->Visible, 0);
        }
    }
    // Walking out of range puts the blinking marker out.
    data.root->SetTranslate(Vector3D{0.0f, 0.0f, -3.0f});
    // The blink left the marker dark at frame 9. It is lit by hand so that the check below proves
    // the action put it out.
    Marker(0)->Visible = 1;
    A::UpdateShelterTest(data);
    EXPECT_EQ(data.shelterResult, A::kNoShelter);
    EXPECT_EQ(Marker(0)->Visible, 0);
    EXPECT_EQ(data.blinkMarker, nullptr);
}

TEST_F(ActionScene, ApproachFromTheLastEndTakesTheOtherSide)
{
    UseBurladero();
    // Level with the last mark, so marks[2] is now the nearer end and the path runs from it to the
    // middle one.
    data.root->SetTranslate(Vector3D{2.2f, 0.0f, 0.0f});
    A::UpdateShelterTest(data);
    EXPECT_EQ(data.shelterResult, A::kShelterBurladero);
    EXPECT_EQ(data.approachSide, 1);
    EXPECT_EQ(data.markPath, (std::vector<j4Transform*>{marks[2], marks[1]}));
}

TEST_F(ActionScene, NoBurladeroOfferWhenFullFarWideOrFacingAway)
{
    UseBurladero();
    struct Case {
        const char* what;
        Vector3D at, rotate;
        bool full, marksTurned;
    };
    // The rows after the first change one thing in a pose that is otherwise accepted. At z = -0.6
    // the near mark is 2.1 ahead instead of 1.5. The yaw of -0.6 adds to the mark's bearing of
    // atan(0.2 / 1.5) = 0.13, which puts it about 0.73 rad off his facing.
    const Case cases[] = {
        {"full", {0, 0, 0}, {0, 0, 0}, true, false},
        {"too far", {0, 0, -0.6f}, {0, 0, 0}, false, false},
        {"too wide", {0, 0, 0}, {0, -0.6f, 0}, false, false},
        {"the marks face him", {0, 0, 0}, {0, 0, 0}, false, true},
    };
    struct Occupant : GBurladeroNotifier {
        void OnBurladeroNotice(std::int32_t, std::int32_t) override {}
    } occupants[2];
    for (const Case& c : cases) {
        data.root->SetTranslate(c.at);
        data.root->SetRotate(c.rotate);
        // Set in both directions for each case, so a turn does not carry over to the next row; the
        // refresh below takes it into the world matrices.
        for (j4Transform* mark : marks) mark->SetRotate(Vector3D{0.0f, c.marksTurned ? kPi : 0.0f, 0.0f});
        Refresh();
        if (c.full) {
            // Two occupants fill the shelter.
            for (Occupant& o : occupants) burladeros.At(0)->AddOccupant(&o);
        }
        A::UpdateShelterTest(data);
        EXPECT_EQ(data.shelterResult, A::kNoShelter) << c.what;
        // Emptied after each case, or the full shelter of the first row would explain the refusals
        // of the others.
        burladeros.At(0)->occupants.clear();
    }
}

TEST_F(ActionScene, BarreraOfferedOnlyWhenCloseAndSquare)
{
    UseWall();
    data.barreraTest = 1;
    struct Case {
        float wallZ, yaw;
        std::int32_t expected;
    };
    const Case cases[] = {{1.0f, 0.0f, A::kShelterBarrera},
                          {1.0f, 0.3f, A::kShelterBarrera},
                          {1.0f, 0.5f, A::kNoShelter},   // beyond BARRERA_ANGLE
                          {2.0f, 0.0f, A::kNoShelter}};  // beyond BARRERA_MINDIST
    for (const Case& c : cases) {
        PlaceWall(c.wallZ);
        data.root->SetRotate(Vector3D{0.0f, c.yaw, 0.0f});
        A::UpdateShelterTest(data);
        EXPECT_EQ(data.shelterResult, c.expected) << c.wallZ << " " << c.yaw;
    }
    // The pose is the close and square one accepted in the first row, so the refusal comes from
    // the switch alone.
    data.barreraTest = 0;
    PlaceWall(1.0f);
    data.root->SetRotate(Vector3D{0.0f, 0.0f, 0.0f});
    A::UpdateShelterTest(data);
    EXPECT_EQ(data.shelterResult, A::kNoShelter);
}

TEST_F(ActionScene, RetargetsOnlyWithTheBarreraAtLeastOneAhead)
{
    // Facing the wall at 0.5 or 5, or turned to open sand (nothing ahead:
    // the bull is told, or no cite could call it in the open ring); without a
    // ring obstacle it always is.
    struct Case {
        bool obstacle;
        float wallZ;
        float yaw;
        float distance;
        bool retargets;
    };
    // The last row has a distance of 0 because there is no obstacle to measure, yet the bull is
    // told. The missing obstacle must therefore be tested first, or 0 would be read as a barrier
    // closer than 1.
    const Case cases[] = {
        {true, 0.5f, 0.0f, 0.5f, false},
        {true, 5.0f, 0.0f, 5.0f, true},
        {true, 5.0f, kPi, std::numeric_limits<float>::infinity(), true},
        {false, 0.5f, 0.0f, 0.0f, true},
    };
    UseWall();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.obstacle << " " << c.wallZ << " " << c.yaw);
        data.ringObstacle = c.obstacle ? wallObject.get() : nullptr;
        data.root->SetRotate(Vector3D{0.0f, c.yaw, 0.0f});
        PlaceWall(c.wallZ);
        bull.targets.clear();
        const float distance = A::BarreraDistanceAhead(data);
        // Infinity needs its own check: the difference of two infinities is not a number and
        // EXPECT_NEAR would fail on it.
        if (std::isinf(c.distance)) {
            EXPECT_TRUE(std::isinf(distance)) << distance;
        } else {
            EXPECT_NEAR(distance, c.distance, 1e-5f);
        }
        A::RetargetBull(data, 4);
        EXPECT_EQ(bull.targets, c.retargets ? std::vector<int>{4} : std::vector<int>{});
    }
}

TEST_F(ActionScene, CollisionRestoreKeepsTheHeight)
{
    data.root->SetTranslate(Vector3D{1.0f, 0.7f, 2.0f});
    A::RestorePositionOnCollision(data, Vector3D{0.0f, 0.0f, 0.0f});  // touching nothing
    EXPECT_EQ(data.root->Translate.x, 1.0f);
    EXPECT_EQ(data.colliding, 0);
    data.colliding = 1;
    // The height passed in is 5, but his own 0.7 stays: x and z alone are put back, so a restore
    // cannot lift or drop him.
    A::RestorePositionOnCollision(data, Vector3D{-1.0f, 5.0f, -2.0f});
    EXPECT_EQ(data.root->Translate.x, -1.0f);
    EXPECT_EQ(data.root->Translate.y, 0.7f);
    EXPECT_EQ(data.root->Translate.z, -2.0f);
    // The restore reads the flag and leaves it set.
    EXPECT_EQ(data.colliding, 1);
}

TEST_F(ActionScene, CogidaSideByTheBullsHeading)
{
    struct Case {
        float angle;  // of the bull's heading from the torero's, toward +X
        std::int32_t expected;
    };
    const float q = kPi / 4.0f, e = 0.01f;
    // Four sectors of a quarter turn. Up to 45 degrees either way gives 3 and beyond 135 degrees
    // gives 2; between them the sign decides, 0 toward +X and 1 toward -X. The rows lie 0.01 rad
    // beside the borders, where rounding cannot tip the result.
    const Case cases[] = {{0.0f, 3},       {q - e, 3},       {q + e, 0},  {-(q + e), 1},
                          {3 * q - e, 0},  {-(3 * q - e), 1}, {3 * q + e, 2}, {kPi, 2}};
    for (const Case& c : cases) {
        const Vector3D heading{std::sin(c.angle), 0.0f, std::cos(c.angle)};
        EXPECT_EQ(A::GetCogidaSide(data, heading), c.expected) << c.angle;
    }
}

TEST_F(ActionScene, KillApproachReachesItsPointExactly)
{
    // The bull 6 ahead, facing the torero.
    bullNode->SetTranslate(Vector3D{0.0f, 0.0f, 6.0f});
    bullNode->SetRotate(Vector3D{0.0f, kPi, 0.0f});
    data.muerteRadius = 0.5f;
    data.muerteAngle = 0.5f;
    data.root->SetTranslate(Vector3D{0.3f, 0.2f, 1.5f});
    data.root->SetRotate(Vector3D{0.0f, 0.1f, 0.0f});
    DAvezodKillApproach approach;
    // Fills the target and both in-range flags; the steps below rely on them, so this has to run
    // first.
    A::ComputeKillApproach(data, approach);
    ASSERT_EQ(approach.inRadius, 1);
    ASSERT_EQ(approach.inAngle, 1);
    EXPECT_EQ(approach.targetPoint.y, 0.2f);  // his own height
    // The point lies 4.33 from the bull, 0.122 rad off the line straight ahead of it: 6 - 4.33 x
    // 0.9926 = 1.702, a little in front of his start at 1.5.
    EXPECT_NEAR(approach.targetPoint.z, 6.0f - 4.33f * std::cos(0.122f), 1e-4f);
    data.frameStep = 1.0f / 60.0f;
    // The cap of 600 frames, ten seconds at this step, turns an approach that does not arrive into
    // a failure instead of an endless loop.
    int frames = 0;
    while (!A::StepToKillPoint(data, approach) && frames < 600) ++frames;
    EXPECT_LT(frames, 600);
    // Compared exactly: the last step has to land on the target, not stop close to it, and the
    // same holds for the turn.
    EXPECT_EQ(data.root->Translate.x, approach.targetPoint.x);
    EXPECT_EQ(data.root->Translate.z, approach.targetPoint.z);
    EXPECT_EQ(data.root->Rotate.y, approach.targetRotation.y);

    // Too far: nothing moves.
    data.root->SetTranslate(Vector3D{3.0f, 0.0f, 0.0f});
    // Computed again because the flags describe the place he stood at before; the step goes by
    // them and refuses when he is out of the radius.
    A::ComputeKillApproach(data, approach);
    EXPECT_EQ(approach.inRadius, 0);
    EXPECT_FALSE(A::StepToKillPoint(data, approach));
    EXPECT_EQ(data.root->Translate.x, 3.0f);
}

TEST(DAvezodActions, TurningAgainstTheTurnStaysBoundedOnSlowFrames)
{
    testkit::Ref<j4Transform> root = testkit::MakeNode<j4Transform>("Matador");
    DAvezodData data;
    data.root = root.get();
    // Points into the same object, so data must stay where it is while the actions run.
    data.turnRecords = &data.records.turn;
    data.frameStep = 0.5f;  // a hitch: twelve and a half 1/25 s frames
    const float top = std::max(data.records.turn[0].f2, data.records.turn[1].f2);
    // Builds up speed to the right first, so that the left turns in the loop work against it.
    A::TurnRight(data);
    for (int frame = 0; frame < 40; ++frame) {
        A::TurnLeft(data);
        A::TurnBy(data, 0.3f, frame % 2 == 0);
        ASSERT_TRUE(std::isfinite(root->Rotate.y)) << frame;
        // The bound is the larger of top and the 0.3 given to TurnBy, times the 12.5 short frames
        // in one step, so at least 3.75. It holds for every frame, which rules out a speed that
        // grows from one reversal to the next.
        ASSERT_LE(std::fabs(data.turnSpeed), std::max(top, 0.3f) * 12.5f + 1e-4f) << frame;
    }
}

TEST(DAvezodActions, PaseIds)
{
    // The id is 35 plus the index up to 12, giving 47. An index outside the range, on either side,
    // falls back to 35.
    for (const auto& [index, id] : std::vector<std::pair<int, int>>{{0, 35}, {12, 47}, {13, 35}, {-1, 35}}) {
        EXPECT_EQ(A::CapotePaseId(index), id) << index;
    }
    // Classes 0 to 2 give 52 plus the class; 3 lies outside and comes back unchanged.
    for (const auto& [cls, id] : std::vector<std::pair<int, int>>{{0, 52}, {1, 53}, {2, 54}, {3, 3}}) {
        EXPECT_EQ(A::BanderillasPaseId(cls), id) << cls;
    }
    struct Case {
        std::int32_t cls;
        bool left;
        std::int32_t index, id;
    };
    // The hand can change the id for the same index: front 2 is 57, or 58 with the left. An index
    // without an entry comes back as it is, as in front 6 and left side 2.
    const Case cases[] = {{A::kFront, false, 0, 55}, {A::kFront, false, 2, 57}, {A::kFront, true, 2, 58},
                          {A::kFront, false, 5, 69}, {A::kFront, false, 6, 6},   {A::kSide, false, 1, 62},
                          {A::kSide, true, 2, 2},    {A::kBack, false, 0, 63},   {A::kBack, true, 5, 68}};
    DAvezodData data;
    for (const Case& c : cases) {
        // A new muleta for each row, since the toggle flips its state and would carry over.
        GMuleta muleta;
        if (c.left) muleta.ToggleChanged();
        data.tool = &muleta;
        data.muletaClass = c.cls;
        EXPECT_EQ(A::MuletaPaseId(data, c.index), c.id) << c.cls << " " << c.left << " " << c.index;
        // Cleared before the muleta goes out of scope at the end of the pass.
        data.tool = nullptr;
    }
}

TEST(DAvezodActions, AdornoCountsOncePerCredit)
{
    DAvezodData data;
    data.adornoCredit = 1;  // a Derechazo scored
    // Pase 57 counts without using the credit, so the first 64 can still take it. After that the
    // second 64 and the 55 are refused, while 70 needs no credit and counts even with none left.
    EXPECT_TRUE(A::TakeAdornoCredit(data, 57));
    EXPECT_TRUE(A::TakeAdornoCredit(data, 64));
    EXPECT_FALSE(A::TakeAdornoCredit(data, 64));
    EXPECT_FALSE(A::TakeAdornoCredit(data, 55));
    EXPECT_TRUE(A::TakeAdornoCredit(data, 70));
}

}  // namespace
