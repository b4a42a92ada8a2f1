// What the player sees of the school: the camera on the generated data, run
// frame by frame through the career's first lesson (the teacher's
// demonstration, then the pupil's practice).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/j4Camera.h"
#include "engine/core/j4Transform.h"
#include "game/shell/GJ4Scene.h"
#include "game/torero/DAvezod.h"
#include "testkit/ActorsInView.h"
#include "tests/game/school/SchoolRig.h"

namespace {

using schooltest::SchoolRig;

template <class Node>
Vector3D WorldOf(const Node* node)
{
    const float* m = node->WorldTransformMatrix.m;
    return {m[12], m[13], m[14]};
}

// Each rendered frame: is the camera within the pupil's body (less than a
// metre from him across the sand), and does it have his chest in view.
struct CameraWatch {
    int run = 0;
    int longestInside = 0;
    int unseen = 0;
    std::string first;

    void Look(SchoolRig& rig, const j4Transform* pupil, float chest, const char* phase)
    {
        j4Camera* camera = rig.P().scene->GetCamera();
        ASSERT_NE(camera, nullptr);
        const Vector3D eye = WorldOf(camera);
        const Vector3D at = WorldOf(pupil);
        const bool inside = std::hypot(eye.x - at.x, eye.z - at.z) < 1.0f;
        const bool seen = testkit::InCameraView(*camera, at + Vector3D{0.0f, chest, 0.0f});
        run = inside ? run + 1 : 0;
        longestInside = std::max(longestInside, run);
        unseen += seen ? 0 : 1;
        if ((inside || !seen) && first.empty()) {
            first = std::string(phase) + ": camera at (" + std::to_string(eye.x) + ", " + std::to_string(eye.y) +
                    ", " + std::to_string(eye.z) + "), pupil at (" + std::to_string(at.x) + ", " +
                    std::to_string(at.z) + ")";
        }
    }
};

// The camera may sweep through the torero on its way round him (the
// follower moves in a straight line), but it must not stay there: a camera
// parked in his head shows one flat colour for the whole lesson.
TEST(SchoolCamera, TheCareersFirstLessonWatchesTheToreroFromOutside)
{
    SchoolRig rig;
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    GEscuelaAI& ai = rig.AI();
    const j4Transform* torero = rig.P().torero->Data().root;
    rig.Frames(5);
    ASSERT_TRUE(rig.school.SetCareerMode(true));
    ASSERT_TRUE(rig.Until([&] { return rig.State() == &ai.toreroScript; }));

    CameraWatch watch;
    // The teacher's demonstration to its end, then six seconds of practice.
    ASSERT_TRUE(rig.Until([&] {
        watch.Look(rig, torero, 1.0f, "demonstration");
        return rig.State() == &ai.capote;
    }, 6000));
    for (int i = 0; i < 360; ++i) {
        rig.Frame();
        watch.Look(rig, torero, 1.0f, "practice");
    }
    EXPECT_LT(watch.longestInside, 15) << "frames in a row inside the torero; first " << watch.first;
    EXPECT_EQ(watch.unseen, 0) << watch.first;
}

}  // namespace
