// The fight camera: the rig of the game scene moved by the corrida's
// follower after a torero walking round the ring, the bull across from him,
// so that the heading turns through every direction.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/j4Camera.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "tests/game/corrida/CorridaFixture.h"
#include "testkit/GraphFixture.h"

namespace {

TEST(FightCamera, StaysLevelWhileFollowingRoundTheRing)
{
    corridatest::CorridaWorld world;
    ASSERT_TRUE(world.LoadScene());
    GJ4Follower::ResetSharedState();
    auto* rig = world.Node<j4Transform>("CAMERA");
    auto* view = world.Node<j4Camera>("perspShape");
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(view, nullptr);
    auto toreroRef = testkit::MakeNode<j4Transform>("torero");
    auto neckRef = testkit::MakeNode<j4Transform>("neck");
    auto bullRef = testkit::MakeNode<j4Transform>("bull");
    j4Transform& torero = *toreroRef;
    j4Transform& neck = *neckRef;
    j4Transform& bull = *bullRef;
    neck.Translate = {0.0f, 1.6f, 0.0f};
    torero.AddChild(&neck);
    corridatest::ManualClock clock(&world.now);
    GJ4Follower follower;
    follower.SetClock(&clock);
    follower.SetFollowerNode(rig, 0);
    follower.SetMode(GJ4Follower::kFollow | GJ4Follower::kAim);
    follower.Target = &torero;
    follower.Aim = &neck;
    follower.SecondActor = &bull;
    follower.SetOffset({0.0f, 1.8f, -5.0f});
    follower.MoveSpeed = 8.0f;
    follower.TurnSpeed = 1.0f;
    follower.SetAlongLine(true);
    for (int frame = 0; frame < 600; ++frame) {
        const float a = frame * 0.02f;
        torero.SetTranslate({12.0f * std::sin(a), 0.0f, 12.0f * std::cos(a)});
        torero.SetRotate({0.0f, a + 1.5707964f, 0.0f});
        bull.SetTranslate({6.0f * std::sin(a + 1.0f), 0.0f, 6.0f * std::cos(a + 1.0f)});
        world.Advance(16);
        ASSERT_TRUE(follower.Update());
        world.scene.Update();
        // The view's right axis stays horizontal (no roll), its up axis
        // points up, and it looks toward the torero.
        SCOPED_TRACE(frame);
        const float* m = view->WorldTransformMatrix.m;
        ASSERT_NEAR(m[1], 0.0f, 1e-4f);
        ASSERT_GT(m[5], 0.9f);
        const Vector3D toTorero = Vector3D::Normalize(GetNodePosition(&neck) - GetNodePosition(rig));
        if (frame > 60) {
            ASSERT_GT(-(m[8] * toTorero.x + m[9] * toTorero.y + m[10] * toTorero.z), 0.9f);
        }
    }
}

}  // namespace
