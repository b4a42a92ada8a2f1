// The walker on its path, headless: a clip point moves it by the root motion
// of its "CRV_" curves, two walk points take it to the barrier and back, and
// a follower camera trails it, switching to aim only at the nearest corner
// near the barrier and back to following after the band. Time comes from a
// fake clock, one frame at a time at 60 frames a second.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4MD4Hasher.h"
#include "framework/win32/GW32BaseTime.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4PathFollower.h"
#include "testkit/FakeClock.h"
#include "testkit/MotionRig.h"
#include "testkit/TempDir.h"
#include "testkit/WalkerFixture.h"

namespace {

bool Same(const Vector3D& a, const Vector3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(WalkerDemo, WalksThePathWhileTheCameraAvoidsTheBarrier)
{
    GJ4Follower::ResetSharedState();
    ResetHeldHit();
    testkit::FakeClock time(1000);
    testkit::TempDir dir;
    testkit::WalkerFiles files;
    ASSERT_TRUE(testkit::WriteWalkerFixture(dir.Path().string(), ".grf", files));
    testkit::Counted<j4SceneGraph> scene = testkit::LoadWalkerScene(files.scene);
    ASSERT_TRUE(scene);
    auto node = [&](const char* name) { return static_cast<j4Transform*>(scene->FindNode(NameToID(name))); };
    j4Transform* walker = node("Walker");
    j4Transform* camera = node("CameraRig");
    auto* manager = static_cast<j4AnimationManager*>(scene->FindNode(NameToID("WalkerManager")));
    ASSERT_TRUE(walker && camera && manager && node("Barrier"));

    {
        GJ4AnimController controller(manager, walker);
        controller.SetClipDirectory(files.clipDirectory.c_str());
        GW32BaseTime pathClock, cameraClock;

        GJ4PathFollower path;
        path.ActorNode = walker;
        path.AddPoint("Step");
        j4Transform* marks[2] = {node(testkit::kWalkerMarks[0].name), node(testkit::kWalkerMarks[1].name)};
        for (j4Transform* mark : marks) {
            path.AddPointWithClip(mark, "Walk", "Turn", 1, 1, 2.0f, 3.0f, 0.1f, false);
        }

        GJ4Follower follower;
        follower.SetFollowerNode(camera, 0);
        follower.Target = walker;
        follower.Aim = walker;
        follower.MoveSpeed = 6.0f;
        follower.SetOffset({0, 1.8f, -5});
        follower.SetMode(GJ4Follower::kFollow | GJ4Follower::kAim);
        follower.SetReferenceNode(node("Barrier"), 0);
        for (int i = 0; i < 4; ++i) {
            follower.SetCornerNode(i, node(("Corner" + std::to_string(i)).c_str()));
        }
        follower.SetClock(&cameraClock);

        testkit::EvaluateFrame(*scene, 0.0f);
        ASSERT_TRUE(path.Start(&pathClock, &controller, nullptr, nullptr, nullptr, nullptr));

        std::vector<int> states;
        std::vector<std::uint32_t> modes;
        bool stepChecked = false, cornerChecked = false;
        std::uint32_t ms = 0;
        for (int frame = 0; frame < 60 * 30 && path.IsRunning(); ++frame) {
            const std::uint32_t next = static_cast<std::uint32_t>((frame + 1) * 1000 / 60);
            time.Advance(next - ms);
            ms = next;
            const std::size_t point = path.GetCurrentIndex();
            path.Update();
            if (point == 0 && path.GetCurrentIndex() == 1) {
                // The clip point ended past four fifths of the Step clip, the
                // walker where its curves put it: side, forward and turn in
                // the curves' proportions.
                const float share = walker->Translate.z / testkit::kStepForward;
                EXPECT_GT(share, 0.8f);
                EXPECT_LT(share, 0.85f);
                EXPECT_NEAR(walker->Translate.x, testkit::kStepSide * share, 1e-4f);
                EXPECT_NEAR(walker->Rotate.y, testkit::kStepTurn * share, 1e-4f);
                EXPECT_EQ(walker->Translate.y, 0.0f);
                stepChecked = true;
            }
            const Vector3D cameraBefore = camera->Translate;
            ASSERT_TRUE(follower.Update());
            testkit::EvaluateFrame(*scene, static_cast<float>(ms) * 0.001f);

            if (states.empty() || states.back() != follower.GetAvoidState()) {
                states.push_back(follower.GetAvoidState());
            }
            if (modes.empty() || modes.back() != follower.GetMode()) {
                modes.push_back(follower.GetMode());
                if (follower.GetMode() == GJ4Follower::kAim) {
                    // Aim only: the goal is the corner nearest to the camera.
                    float best = 1e9f;
                    Vector3D nearest{};
                    for (const Vector3D& corner : testkit::kWalkerCorners) {
                        const float d = Vector3D::Length(corner - cameraBefore);
                        if (d < best) {
                            best = d;
                            nearest = corner;
                        }
                    }
                    EXPECT_TRUE(Same(follower.GetGoal(), nearest)) << FormatVector3(follower.GetGoal());
                    cornerChecked = true;
                }
            }
        }
        EXPECT_TRUE(stepChecked);
        EXPECT_TRUE(cornerChecked);
        EXPECT_FALSE(path.IsRunning());
        // The walk ended within its arrival distance of the last mark.
        const Vector3D end = testkit::kWalkerMarks[1].position;
        EXPECT_LE(std::hypot(walker->Translate.x - end.x, walker->Translate.z - end.z), 0.1f + 1e-4f);
        // Free, approaching, near the barrier, ... free again. While the
        // walker turns at the barrier and walks back the probes wobble
        // through the band; the camera switches once each way all the same.
        ASSERT_GE(states.size(), 5u);
        EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + 3), (std::vector<int>{3, 2, 1}));
        EXPECT_EQ(states.back(), 3);
        EXPECT_EQ(modes, (std::vector<std::uint32_t>{3, 2, 3}));
        // Following again: the camera heads back behind the walker.
        EXPECT_LT(camera->Translate.y, 2.0f);
    }
    scene->Clear();
}

}  // namespace
