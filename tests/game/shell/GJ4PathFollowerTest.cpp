// The path follower: mark names, building from a path node with spread
// turns, walk points (arrival distance, horizontal walk, moving marks, walking
// ahead), the speed factor, and a clip point of the walker ending at 0.8 of
// its clip with the next clip starting in the same frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4ClipBase.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4PathFollower.h"
#include "tests/game/shell/ShellFakes.h"
#include "testkit/DebugCapture.h"
#include "testkit/TempDir.h"
#include "testkit/WalkerFixture.h"

namespace {

using shelltest::ManualClock;
using testkit::MakeNode;
using testkit::Ref;

constexpr float kPi = std::numbers::pi_v<float>;

TEST(GJ4PathFollowerNames, MarksNameTheirClipAndNumbers)
{
    const struct {
        const char* name;
        const char* clip;
        float turn, move;
    } cases[] = {
        {"Point_C_Walk_R_1.2_M_0.8_3", "Walk", 1.2f, 0.8f},
        {"Point_3", "Idle", 0.7f, 0.7f},
        {"Point", "Idle", 0.7f, 0.7f},
        {"Mark_C_Turn_3", "Turn", 0.7f, 0.7f},
        {"Mark_R_2_3", "Idle", 2.0f, 0.7f},
        {"Mark_M_0.5_1", "Idle", 0.7f, 0.5f},
        {"Mark_C_Run_M_4_1", "Run", 0.7f, 4.0f},
        // Malformed: a marker whose text was cut away reads 0, nothing is
        // read past the name.
        {"NUM_3", "Idle", 0.7f, 0.0f},
        {"Point_M_0.8", "Idle", 0.7f, 0.0f},
        {"Point_R_", "Idle", 0.0f, 0.7f},
        {"M_1.5_R_2_0", "Idle", 0.0f, 1.5f},
        {"Point_C__3", "Idle", 0.7f, 0.7f},
        {"Point_R_x_M_-1_2", "Idle", 0.0f, -1.0f},
        {"", "Idle", 0.7f, 0.7f},
        {nullptr, "Idle", 0.7f, 0.7f},
    };
    for (const auto& c : cases) {
        GPointNameData data;
        EXPECT_TRUE(GJ4PathFollower::ParsePointName(c.name, data, "Idle"));
        const char* name = c.name ? c.name : "(null)";
        EXPECT_EQ(data.clipName, c.clip) << name;
        EXPECT_FLOAT_EQ(data.turnNumber, c.turn) << name;
        EXPECT_FLOAT_EQ(data.moveNumber, c.move) << name;
    }
}

class PathFollower : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        manager = MakeNode<j4AnimationManager>("nobody");
        controller = std::make_unique<GJ4AnimController>(manager.get(), nullptr);
        path.ActorNode = actor.get();
    }

    j4Transform* Mark(const Vector3D& at, float heading = 0.0f, const char* name = "mark")
    {
        marks.push_back(MakeNode<j4Transform>(name));
        marks.back()->SetTranslate(at);
        marks.back()->SetRotate({0, heading, 0});
        return marks.back().get();
    }

    // Frames of ms until the path ends (at most limit); the frames run.
    int RunFrames(std::uint32_t ms, int limit)
    {
        int frames = 0;
        while (frames < limit) {
            clock.ms += ms;
            ++frames;
            if (!path.Update()) {
                break;
            }
        }
        return frames;
    }

    Ref<j4Transform> actor = MakeNode<j4Transform>("actor");
    Ref<j4AnimationManager> manager;
    std::unique_ptr<GJ4AnimController> controller;
    std::vector<Ref<j4Transform>> marks;
    ManualClock clock;
    GJ4PathFollower path;
};

TEST_F(PathFollower, StartNeedsAClockAControllerAndPoints)
{
    EXPECT_FALSE(path.Start(&clock, controller.get(), nullptr, nullptr, nullptr, nullptr));  // no points
    path.AddPoint("Step");
    EXPECT_FALSE(path.Start(nullptr, controller.get(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(path.Start(&clock, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(path.IsRunning());
    EXPECT_FALSE(path.Update());
    // An unknown clip counts as ended: the clip point ends in its first frame.
    EXPECT_TRUE(path.Start(&clock, controller.get(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(RunFrames(16, 5), 1);
    path.ClearPoints();
    EXPECT_TRUE(path.GetPoints().empty());

    // Clearing a running walk stops it: nothing is left to follow.
    path.AddPointWithClip(Mark({0, 0, 30}), "Walk", "", 0, 1, 1.0f, 0.0f, 0.5f, true);
    ASSERT_TRUE(path.Start(&clock, controller.get(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(RunFrames(16, 2), 2);
    path.ClearPoints();
    EXPECT_FALSE(path.IsRunning());
    EXPECT_FALSE(path.Update());
}

TEST_F(PathFollower, AWalkEndsWithinItsArrivalDistanceOnTheGroundPlane)
{
    // Steps of 0.125 toward a mark 3 ahead and 2 up.
    actor->SetTranslate({0, 0, 0});
    path.AddPointWithClip(Mark({0, 2, 3}), "Walk", "", 0, 1, 1.0f, 0.0f, 0.55f, true);
    ASSERT_TRUE(path.Start(&clock, controller.get(), nullptr, nullptr, nullptr, nullptr));
    // 0.5 away before the 21st move: the walk ends, that move still made.
    EXPECT_EQ(RunFrames(125, 40), 21);
    EXPECT_FALSE(path.IsRunning());
    EXPECT_NEAR(actor->Translate.z, 2.625f, 1e-5f);
    EXPECT_EQ(actor->Translate.y, 0.0f);  // the walk never changes the height

    // Arrival distance 0: the walk ends on the move that lands exactly on
    // the mark, not before.
    actor->SetTranslate({0, 0, 0});
    path.ClearPoints();
    path.AddPointWithClip(Mark({0, 2, 3}), "Walk", "", 0, 1, 1.0f, 0.0f, 0.0f, true);
    ASSERT_TRUE(path.Start(&clock, controller.get(), nullptr, nullptr, nullptr, nullptr));
    for (int frame = 0; frame < 40 && path.IsRunning(); ++frame) {
        EXPECT_NE(actor->Translate.z, 3.0f) << frame;
        clock.ms += 125;
        path.Update();
    }
    EXPECT_FALSE(path.IsRunning());
    EXPECT_EQ(actor->Translate.x, 0.0f);
    EXPECT_EQ(actor->Translate.y, 0.0f);
    EXPECT_EQ(actor->Translate.z, 3.0f);
}

TEST_F(PathFollower, AMovingMarkIsFollowedAndWalkingAheadStepsByTheAxis)
{
    j4Transform* mark = Mark({0, 0, 2});
    path.AddPointWithClip(mark, "Walk", "", 0, 1, 1.0f, 0.0f, 0.0f, false);
    ASSERT_TRUE(path.Start(&clock, controller.get(), nullptr, nullptr, nullptr, nullptr));
    RunFrames(125, 4);
    mark->SetTranslate({2, 0, 0.5f});
    RunFrames(125, 100);
    EXPECT_NEAR(actor->Translate.x, 2.0f, 1e-5f);
    EXPECT_NEAR(actor->Translate.z, 0.5f, 1e-5f);

    // Move mode 2: a whole Z axis a frame while farther than the move speed.
    actor->SetTranslate({0, 0, 0});
    actor->SetRotate({0, 0, 0});
    path.ClearPoints();
    path.AddPointWithClip(Mark({0, 0, 10}), "Walk", "", 0, 2, 2.0f, 0.0f, 0.0f, false);
    ASSERT_TRUE(path.Start(&clock, controller.get(), nullptr, nullptr, nullptr, nullptr));
    RunFrames(5, 1);
    EXPECT_NEAR(actor->Translate.z, 1.0f, 1e-5f);
    RunFrames(125, 100);
    EXPECT_NEAR(actor->Translate.z, 10.0f, 1e-5f);
}

TEST_F(PathFollower, TheSpeedFactorSlowsWalkingAndTurning)
{
    const struct {
        float factor, moved, turned;
    } cases[] = {{1.0f, 0.5f, 0.5f}, {2.0f, 0.25f, 0.25f}, {0.0f, 0.5f, 0.5f}};
    for (const auto& c : cases) {
        actor->SetTranslate({0, 0, 0});
        actor->SetRotate({0, 0, 0});
        path.ClearPoints();
        // Walk onto a mark 4 ahead and face its direction (+x).
        path.AddPointWithClip(Mark({0, 0, 4}, kPi / 2), "Walk", "", 2, 1, 1.0f, 1.0f, 0.0f, false);
        path.SpeedFactor = c.factor;
        ASSERT_TRUE(path.Start(&clock, controller.get(), nullptr, nullptr, nullptr, nullptr));
        RunFrames(125, 4);
        EXPECT_NEAR(actor->Translate.z, c.moved, 1e-5f) << c.factor;
        EXPECT_NEAR(actor->Rotate.y, c.turned, 1e-4f) << c.factor;
    }
}

TEST_F(PathFollower, BuildingFromAPathSpreadsTurnsOverTheWalks)
{
    Ref<j4Transform> pathNode = MakeNode<j4Transform>("path");
    pathNode->AppendChild(Mark({0, 0, 0}, 0.0f, "A_C_Walk_R_1.5_M_2_1"));
    pathNode->AppendChild(Mark({4, 0, 0}, kPi / 2, "B_M_0_2"));
    pathNode->AppendChild(Mark({4, 1, 4}, kPi / 2, "C_Turn_3"));
    const struct {
        bool spread;
        float turns[3];
    } cases[] = {
        {false, {1.5f, 1.5f, 0.7f}},
        // 90 degrees over 4 units at 2 a second: pi/4; a move number of 0
        // gives 1; the first point keeps its own number.
        {true, {1.5f, kPi / 4, 1.0f}},
    };
    for (const auto& c : cases) {
        path.ClearPoints();
        path.BuildFromNode(pathNode.get(), "Idle", c.spread);
        const std::vector<GPathPoint>& points = path.GetPoints();
        ASSERT_EQ(points.size(), 3u);
        const char* clips[3] = {"Walk", "Walk", "Idle"};
        const float moves[3] = {2.0f, 2.0f, 0.0f};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(points[i].turnSpeed, c.turns[i], 1e-3f) << i << (c.spread ? " spread" : "");
            EXPECT_FLOAT_EQ(points[i].moveSpeed, moves[i]) << i;
            EXPECT_EQ(points[i].clipName, clips[i]) << i;
            EXPECT_EQ(points[i].turnClipName, clips[i]) << i;
            EXPECT_EQ(points[i].node, marks[i].get());
            EXPECT_EQ(points[i].turnMode, 2);
            EXPECT_EQ(points[i].moveMode, 1);
            EXPECT_TRUE(points[i].collide);
        }
    }
}

TEST_F(PathFollower, AMarkNamingANegativeSpeedStillLeadsToIt)
{
    Ref<j4Transform> pathNode = MakeNode<j4Transform>("path");
    pathNode->AppendChild(Mark({0, 0, 1}, 0.0f, "A_R_-1_M_-2_1"));
    testkit::DebugCapture debug;
    path.BuildFromNode(pathNode.get(), "Idle", false);
    ASSERT_EQ(path.GetPoints().size(), 1u);
    EXPECT_FLOAT_EQ(path.GetPoints()[0].moveSpeed, 2.0f);
    EXPECT_FLOAT_EQ(path.GetPoints()[0].turnSpeed, 1.0f);
    EXPECT_TRUE(debug.Contains("negative speed"));
    ASSERT_TRUE(path.Start(&clock, controller.get(), nullptr, nullptr, nullptr, nullptr));
    RunFrames(100, 50);
    EXPECT_FALSE(path.IsRunning());
    EXPECT_NEAR(actor->Translate.z, 1.0f, 1e-5f);
}

TEST(GJ4PathFollowerClips, AClipPointEndsAtFourFifthsOfItsClip)
{
    testkit::TempDir dir;
    testkit::WalkerFiles files;
    ASSERT_TRUE(testkit::WriteWalkerFixture(dir.Path().string(), ".znb", files));
    testkit::Counted<j4SceneGraph> scene = testkit::LoadWalkerScene(files.scene);
    ASSERT_TRUE(scene);
    auto* manager = static_cast<j4AnimationManager*>(scene->FindNode(NameToID("WalkerManager")));
    auto* walker = static_cast<j4Transform*>(scene->FindNode(NameToID("Walker")));
    {
        GJ4AnimController controller(manager, walker);
        controller.SetClipDirectory(files.clipDirectory.c_str());
        ManualClock clock;
        GJ4PathFollower path;
        path.ActorNode = walker;
        path.AddPoint("Step");
        path.AddPoint("Walk");
        ASSERT_TRUE(path.Start(&clock, &controller, nullptr, nullptr, nullptr, nullptr));
        const std::int32_t step = manager->FindClip("Step"), walk = manager->FindClip("Walk");
        EXPECT_TRUE(manager->ActiveArray[step]);
        int frame = 0;
        while (path.GetCurrentIndex() == 0 && frame < 40) {
            EXPECT_FALSE(manager->ActiveArray[walk]);
            clock.ms += 125;
            ++frame;
            path.Update();
        }
        // The clip had passed 1.6 of its 2 seconds when the frame began; the
        // next point's clip fades in in the same frame.
        EXPECT_EQ(frame, 14);
        EXPECT_TRUE(manager->ActiveArray[walk]);
        // The root motion of the last frame applied put the walker where
        // the curves stand at 1.625.
        const float share = 1.625f / testkit::kStepLength;
        EXPECT_NEAR(walker->Translate.x, testkit::kStepSide * share, 1e-4f);
        EXPECT_NEAR(walker->Translate.z, testkit::kStepForward * share, 1e-4f);
        EXPECT_NEAR(walker->Rotate.y, testkit::kStepTurn * share, 1e-4f);
    }
    scene->Clear();
}

}  // namespace
