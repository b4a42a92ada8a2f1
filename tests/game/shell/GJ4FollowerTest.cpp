// The follower: arrival at any frame rate, the height floor, a pinned goal,
// the barrier hysteresis as one sequence, hold, the aim transition, sliding
// along obstacles, line placement and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/j4NodeTypes.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "tests/game/shell/ShellFakes.h"

namespace {

using shelltest::ManualClock;
using testkit::MakeNode;
using testkit::Ref;

// Exact comparison with no tolerance: it holds only when the follower ends on the goal's own
// coordinates, not when it merely comes close through summed steps.
bool Same(const Vector3D& a, const Vector3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The follower gets raw pointers to the nodes and the clock, so it is declared after them: members
// are destroyed in reverse order and the follower goes first.
class Follower : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        // The shared state and the held wall outlive a single follower, so without these two
        // resets a test could depend on the one that ran before it.
        GJ4Follower::ResetSharedState();
        ResetHeldHit();
        follower.SetFollowerNode(camera.get(), 0);
        follower.Target = target.get();
        follower.Aim = target.get();
        follower.SetClock(&clock);
    }

    // One frame of ms milliseconds.
    bool Frame(std::uint32_t ms)
    {
        // The clock moves before Update, so the update sees ms as the time since the last reading.
        // This holds for the first frame too: at speed 10 a first Frame(500) moves 5 units.
        clock.ms += ms;
        return follower.Update();
    }

    Ref<j4Transform> target = MakeNode<j4Transform>("target");
    Ref<j4Transform> camera = MakeNode<j4Transform>("camera");
    ManualClock clock;
    GJ4Follower follower;
};

TEST_F(Follower, ArrivesAfterTheSameTimeAtAnyFrameRate)
{
    for (const int fps : {30, 60, 144}) {
        SCOPED_TRACE(fps);
        camera->SetTranslate({0, 1, 5});
        follower.SetOffset({0, 1, -5});  // the goal: (0, 1, -5), 10 units away
        follower.SetMode(GJ4Follower::kFollow);
        follower.MoveSpeed = 8.0f;
        // The clock runs on from the previous round and is never set back, which is why the
        // arrival is measured with the local elapsed.
        follower.SetClock(&clock);
        const Vector3D goal{0, 1, -5};
        std::uint32_t elapsed = 0, arrival = 0, frameMs = 0;
        // The way takes 10 / 8 = 1.25 s; the frames up to 1.4 s show that the camera does not run
        // past the goal or shake around it.
        for (int frame = 1; elapsed < 1400; ++frame) {
            // Each total is rounded from the frame number, not summed from rounded frames, so
            // errors do not build up. At 60 fps the frames last 17, 16 and 17 ms and end exactly
            // on 50.
            const std::uint32_t total = static_cast<std::uint32_t>(std::lround(frame * 1000.0 / fps));
            frameMs = total - elapsed;
            ASSERT_TRUE(Frame(frameMs));
            elapsed = total;
            const bool there = Same(camera->Translate, goal);
            if (there && arrival == 0) {
                arrival = elapsed;
            }
            if (!there) {
                // On the way the position depends on the elapsed time alone: after 500 ms z is 5 -
                // 8 * 0.5 = 1, however many frames that took.
                EXPECT_NEAR(camera->Translate.z, 5.0f - 8.0f * elapsed / 1000.0f, 1e-3f);
            }
        }
        // On the frame that completes 1.25 s, or (when rounding leaves a
        // hair of the way) the next; exactly on the goal and staying there.
        EXPECT_GE(arrival, 1250u);
        // frameMs is the length of the last frame. At 30 fps frame 38 ends at 1267 ms, within 1250
        // + 33.
        EXPECT_LE(arrival, 1250u + frameMs);
        EXPECT_TRUE(Same(camera->Translate, goal));
    }
}

TEST_F(Follower, TheGoalStaysAboveTheFloor)
{
    // With no height in the offset and the target at y = 0 the goal would lie at 0; the floor
    // lifts it to 0.05 and leaves z alone.
    follower.SetOffset({0, 0, -5});
    follower.SetMode(GJ4Follower::kFollow);
    follower.MoveSpeed = 0.0f;  // lands at once
    ASSERT_TRUE(Frame(16));
    EXPECT_FLOAT_EQ(camera->Translate.y, 0.05f);
    EXPECT_FLOAT_EQ(camera->Translate.z, -5.0f);

    // Along the line from the second actor through the target.
    Ref<j4Transform> bull = MakeNode<j4Transform>("bull");
    bull->SetTranslate({3, 0, 4});
    follower.SecondActor = bull.get();
    follower.SetAlongLine(true);
    follower.SetOffset({0, 2, -5});
    ASSERT_TRUE(Frame(16));
    // The unit direction from (3, 0, 4) to the origin is (-0.6, 0, -0.8). Five units further on
    // that gives x = -3 and z = -4, while the height still comes from the offset.
    EXPECT_NEAR(camera->Translate.x, -3.0f, 1e-5f);
    EXPECT_NEAR(camera->Translate.y, 2.0f, 1e-5f);
    EXPECT_NEAR(camera->Translate.z, -4.0f, 1e-5f);
}

TEST_F(Follower, APinnedGoalIsReachedThenFollowingResumes)
{
    follower.SetOffset({0, 1, -5});
    follower.SetMode(GJ4Follower::kFollow);
    follower.MoveSpeed = 10.0f;
    // The camera starts on its follow goal, so any movement in the next frames is due to the pin
    // alone.
    camera->SetTranslate({0, 1, -5});
    follower.SetGoal({10, 1, -5}, true);
    ASSERT_TRUE(Frame(500));
    EXPECT_NEAR(camera->Translate.x, 5.0f, 1e-4f);  // on its way to the pinned point
    EXPECT_TRUE(follower.IsGoalPinned());
    ASSERT_TRUE(Frame(500));
    EXPECT_TRUE(Same(camera->Translate, {10, 1, -5}));
    // The pin ends in the frame that reaches the point, so the next frame already heads for the
    // follow goal.
    EXPECT_FALSE(follower.IsGoalPinned());
    // Two seconds would allow 20 units for a way of 10, so the step has to stop on the goal.
    ASSERT_TRUE(Frame(2000));
    EXPECT_TRUE(Same(camera->Translate, {0, 1, -5}));  // back behind the target

    // Without pin the node is put there at once.
    follower.SetGoal({7, 7, 7}, false);
    // No frame ran since SetGoal, so the node was written by the call itself; the same goes for
    // SnapToTarget below.
    EXPECT_TRUE(Same(camera->Translate, {7, 7, 7}));
    follower.SnapToTarget();
    EXPECT_TRUE(Same(camera->Translate, {0, 1, -5}));
}

TEST_F(Follower, TheBarrierSwitchesOnlyAcrossTheWholeBand)
{
    Ref<shelltest::WallNode> wall = MakeNode<shelltest::WallNode>("wall");
    Ref<j4Transform> corners[4] = {MakeNode<j4Transform>("c0"), MakeNode<j4Transform>("c1"),
                                   MakeNode<j4Transform>("c2"), MakeNode<j4Transform>("c3")};
    const Vector3D cornerAt[4] = {{6, 3, 6}, {-6, 3, 6}, {-6, 3, -6}, {6, 3, -6}};
    for (int i = 0; i < 4; ++i) {
        corners[i]->SetTranslate(cornerAt[i]);
        EXPECT_TRUE(follower.SetCornerNode(i, corners[i].get()));
    }
    // Corner indices run from 0 to 3; an index outside is refused with false.
    EXPECT_FALSE(follower.SetCornerNode(4, corners[0].get()));
    follower.SetReferenceNode(wall.get(), 0);
    follower.SetOffset({0, 1, -5});
    follower.SetMode(GJ4Follower::kFollow | GJ4Follower::kAim);
    follower.MoveSpeed = 0.0f;

    // The wall stands at x = 10; probes reach 2.5 (near) and 3.5 (far) from
    // the target along its axes.
    const struct {
        // State 3 means that neither probe reaches the wall, 2 only the far one, 1 the near one as
        // well. At x = 7 they end at 9.5 and 10.5, at x = 8 the near one ends at 10.5. Mode 3 is
        // follow and aim, mode 2 aim only.
        const char* what;
        float x;
        bool hold;
        int state;
        bool switched;
        std::uint32_t mode;
    } steps[] = {
        {"first probe seeds the memory", 0, false, 3, true, 3},
        {"approaching", 7, false, 2, false, 3},
        {"near: aim only", 8, false, 1, true, 2},
        {"backing off changes nothing", 7, false, 2, false, 2},
        {"a wobble back to near does not switch", 8, false, 1, false, 2},
        {"approaching again", 7, false, 2, false, 2},
        {"free again: following", 0, false, 3, true, 3},
        {"a jump over the band does not switch", 8, false, 1, false, 3},
        {"back to free", 0, false, 3, false, 3},
        {"hold: no probe", 8, true, 3, false, 3},
        {"hold: no probe (2)", 7, true, 3, false, 3},
        {"released", 7, false, 2, false, 3},
        {"near", 8, false, 1, true, 2},
    };
    // The rows are one run and cannot be reordered: a switch needs the steps 3, 2, 1 or 1, 2, 3 in
    // turn, so each result rests on the states before it. A held row reports 3 without probing and
    // keeps the mode.
    for (const auto& s : steps) {
        target->SetTranslate({s.x, 0, 0});
        follower.SetHold(s.hold);
        ASSERT_TRUE(Frame(16)) << s.what;
        EXPECT_EQ(follower.GetAvoidState(), s.state) << s.what;
        EXPECT_EQ(follower.HasSwitched(), s.switched) << s.what;
        EXPECT_EQ(follower.GetMode(), s.mode) << s.what;
        if (s.mode == GJ4Follower::kAim && s.state == 1) {
            // The goal is the corner nearest to where the follower stood.
            const Vector3D& goal = follower.GetGoal();
            bool isCorner = false;
            for (const Vector3D& c : cornerAt) {
                isCorner = isCorner || Same(goal, c);
            }
            EXPECT_TRUE(isCorner) << s.what << " " << FormatVector3(goal);
        }
    }
    // Locked: no probes and no switching.
    follower.SetLocked(true);
    // A probe from here would give state 3, so the kept 1 shows that none ran. The mode alone
    // would not show it, since a jump from 1 to 3 does not switch either.
    target->SetTranslate({0, 0, 0});
    ASSERT_TRUE(Frame(16));
    EXPECT_EQ(follower.GetAvoidState(), 1);
    EXPECT_EQ(follower.GetMode(), GJ4Follower::kAim);
}

TEST_F(Follower, WhileTheAimTransitionRunsTheFollowerOnlyTurns)
{
    camera->SetTranslate({0, 0, -5});
    target->SetTranslate({5, 0, -5});  // to the camera's right (+x)
    follower.SetOffset({0, 1, -5});
    follower.SetMode(GJ4Follower::kFollow | GJ4Follower::kAim);
    // Fast enough that a single frame of following would show clearly; the camera must stand still
    // all the same.
    follower.MoveSpeed = 100.0f;
    follower.TurnSpeed = 1.0f;
    follower.StartAimTransition();
    ASSERT_TRUE(follower.IsAimTransition());
    // The angle is known before any frame has run, so the nodes must be in place when the
    // transition starts.
    EXPECT_NEAR(follower.GetAimRotation().y, 1.5707964f, 1e-3f);
    ASSERT_TRUE(Frame(500));
    EXPECT_TRUE(Same(camera->Translate, {0, 0, -5}));
    EXPECT_NEAR(camera->Rotate.y, 0.5f, 1e-4f);
    // About 1.07 rad are left at 0.5 per frame, so three frames suffice. The bound keeps a
    // transition that never ends from hanging the test.
    for (int i = 0; i < 3 && follower.IsAimTransition(); ++i) {
        Frame(500);
    }
    EXPECT_FALSE(follower.IsAimTransition());
    EXPECT_NEAR(camera->Rotate.y, 1.5707964f, 1e-3f);
    Frame(16);  // following again
    EXPECT_FALSE(Same(camera->Translate, {0, 0, -5}));

    // Frozen: nothing moves.
    const Vector3D at = camera->Translate;
    follower.Freeze();
    target->SetTranslate({50, 0, 0});
    // A frozen follower still returns true from Update; it just leaves the node where it is,
    // though 100 ms would allow 10 units.
    ASSERT_TRUE(Frame(100));
    EXPECT_TRUE(Same(camera->Translate, at));
    follower.Unfreeze();
}

TEST_F(Follower, ADirectionTransitionSwingsAboutTheTarget)
{
    // The camera stands to the target's right; its place behind the target
    // is at -z. The swing starts where the camera stands.
    camera->SetTranslate({5, 0, 0});
    follower.SetOffset({0, 0, -5});
    follower.SetMode(GJ4Follower::kFollow);
    follower.MoveSpeed = 0.0f;
    follower.TurnSpeed = 1.0f;
    follower.StartDirectionTransition();
    ASSERT_TRUE(follower.IsDirectionTransition());
    // Only the size of the quarter turn is checked, not its sign.
    EXPECT_NEAR(std::fabs(follower.GetDirection().y), 1.5707964f, 1e-3f);
    // One millisecond turns at most 0.001 rad, which at a distance of 5 shifts the camera by
    // 0.005, inside the tolerance of 0.01.
    ASSERT_TRUE(Frame(1));
    EXPECT_NEAR(camera->Translate.x, 5.0f, 1e-2f);
    EXPECT_NEAR(camera->Translate.z, 0.0f, 1e-2f);
    // It eases back at the turn speed and ends behind the target.
    for (int i = 0; i < 4 && follower.IsDirectionTransition(); ++i) {
        // Nearly 1.57 rad at 0.5 per frame takes four frames, the last one covering only the small
        // rest.
        Frame(500);
    }
    EXPECT_FALSE(follower.IsDirectionTransition());
    EXPECT_NEAR(camera->Translate.x, 0.0f, 1e-3f);
    EXPECT_NEAR(camera->Translate.z, -5.0f, 1e-3f);
}

TEST_F(Follower, ObstaclesSlideTheWayToTheGoal)
{
    Ref<shelltest::ContactNode> wallNode = shelltest::NewContactNode("wall");
    wallNode->answer = true;
    wallNode->contacts = {shelltest::Contact({}, {-1, 0, 0}, {})};
    GJ4ObjBase wall(wallNode.get());
    Ref<j4Transform> body = MakeNode<j4Transform>("body");
    // The obstacles are tested against this node instead of the camera, as lastOther confirms at
    // the end.
    follower.SetCollisionNode(body.get());
    EXPECT_TRUE(follower.AddObstacle(&wall));
    EXPECT_FALSE(follower.AddObstacle(&wall));

    camera->SetTranslate({0, 1, 0});
    target->SetTranslate({5, 0, 10});
    follower.SetOffset({0, 1.8f, -5});  // the goal: (5, 1.8, 5)
    follower.SetMode(GJ4Follower::kFollow);
    follower.MoveSpeed = 0.0f;
    ASSERT_TRUE(Frame(16));
    EXPECT_TRUE(follower.HasCollided());
    // The full move is (5, 0.8, 5). The wall's normal takes away x, and the slide drops the
    // height, so only z = 5 remains.
    EXPECT_TRUE(Same(camera->Translate, {0, 1, 5}));  // along the wall, height kept
    EXPECT_EQ(wallNode->lastOther, body.get());
}

TEST_F(Follower, RefusesToRunWithoutItsNodesAndDumpsItsPlaces)
{
    // A follower of its own, because the fixture's already has its nodes and clock.
    GJ4Follower idle;
    EXPECT_FALSE(idle.Update());
    idle.SetFollowerNode(camera.get(), 0);
    idle.Target = target.get();
    idle.Aim = target.get();
    EXPECT_FALSE(idle.Update());  // no clock
    EXPECT_FALSE(idle.CheckObstacleSide(false));  // no barrier

    camera->SetTranslate({1, 2, 3});
    follower.SetDirection({0, 0.5f, 0});
    std::string text;
    follower.Dump(text);
    // The whole text is compared, so spacing, labels and the six decimals are all fixed. No frame
    // has run: the places come straight from the nodes and the direction from SetDirection.
    EXPECT_EQ(text,
              "  Follower: (1.000000, 2.000000, 3.000000)  FollowerDir: (0.000000, 0.500000, 0.000000)"
              "  Target: (0.000000, 0.000000, 0.000000)  Aim: (0.000000, 0.000000, 0.000000)");
}

}  // namespace
