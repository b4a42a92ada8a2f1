// The animation controller on the walker fixture: the scale floor, playing
// and restarting, driving clips by hand, loading and unloading, and root
// motion read from "CRV_" files in text, binary and archive form.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4ClipBase.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4Transform.h"
#include "game/shell/GJ4AnimController.h"
#include "testkit/DebugCapture.h"
#include "testkit/TempDir.h"
#include "testkit/WalkerFixture.h"

namespace {

using testkit::Counted;

void ExpectVector(const Vector3D& v, const Vector3D& e, const std::string& what = "")
{
    EXPECT_NEAR(v.x, e.x, 1e-3f) << what;
    EXPECT_NEAR(v.y, e.y, 1e-3f) << what;
    EXPECT_NEAR(v.z, e.z, 1e-3f) << what;
}

// The walker scene of one form, loaded, with a controller over its manager
// that moves "Walker".
struct Walker {
    explicit Walker(const std::string& extension)
    {
        EXPECT_TRUE(testkit::WriteWalkerFixture(dir.Path().string(), extension, files)) << extension;
        scene = testkit::LoadWalkerScene(files.scene);
        if (!scene) {
            ADD_FAILURE() << "cannot read " << files.scene;
            return;
        }
        manager = static_cast<j4AnimationManager*>(scene->FindNode(NameToID("WalkerManager")));
        walker = static_cast<j4Transform*>(scene->FindNode(NameToID("Walker")));
        controller = std::make_unique<GJ4AnimController>(manager, walker);
        controller->SetClipDirectory(files.clipDirectory.c_str());
    }
    ~Walker()
    {
        controller.reset();
        if (scene) {
            scene->Clear();
        }
    }

    std::int32_t Index(const char* name) { return manager->FindClip(name); }
    j4ClipBase* Clip(const char* name) { return manager->GetClip(Index(name)); }

    testkit::TempDir dir;
    testkit::WalkerFiles files;
    Counted<j4SceneGraph> scene;
    j4AnimationManager* manager = nullptr;
    j4Transform* walker = nullptr;
    std::unique_ptr<GJ4AnimController> controller;
};

TEST(GJ4AnimController, StartingAndPlayingRaiseTheScaleAndRewind)
{
    Walker w(".znb");
    ASSERT_TRUE(w.controller);
    GJ4AnimController& c = *w.controller;
    EXPECT_EQ(c.GetManager(), w.manager);

    c.StartClip("Walk", false);
    EXPECT_FLOAT_EQ(w.Clip("Walk")->Scale, 2.0f);
    EXPECT_FALSE(w.Clip("Walk")->Loop);
    EXPECT_FLOAT_EQ(c.GetClipLength("Walk"), 2.0f);
    w.Clip("Step")->Scale = 3.0f;
    c.StartClip("Step", true);
    EXPECT_FLOAT_EQ(w.Clip("Step")->Scale, 3.0f);
    EXPECT_FLOAT_EQ(c.GetClipLength("Step"), 6.0f);
    EXPECT_TRUE(w.manager->ActiveArray[w.Index("Step")]);

    // An active clip without a from clip plays on; with an active from clip
    // it restarts and fades in again.
    c.SetManagerClipTime("Walk", 0.5f);
    c.PlayClip("Walk", nullptr, true, false);
    EXPECT_FLOAT_EQ(c.GetManagerClipTime("Walk"), 0.5f);
    EXPECT_FLOAT_EQ(c.GetClipTime("Walk"), 0.5f);
    c.PlayClip("Walk", "Step", true, true);
    EXPECT_FLOAT_EQ(c.GetManagerClipTime("Walk"), 0.0f);
    EXPECT_FLOAT_EQ(w.manager->ClipWeightArray[w.Index("Walk")], 0.0f);
    EXPECT_TRUE(w.Clip("Walk")->Loop);
    EXPECT_LT(w.manager->FadeRateArray[w.Index("Step")], 0.0f);  // exclusive: faded out

    // On and off with fades; nothing when already so.
    c.SetClipActive("Turn", true, false, false);
    EXPECT_EQ(w.Clip("Turn")->OffsetType, j4ClipBase::OffsetRelative);
    EXPECT_FLOAT_EQ(w.Clip("Turn")->Scale, 2.0f);
    c.SetManagerClipTime("Turn", 0.3f);
    c.SetClipActive("Turn", true, false, true);
    EXPECT_FLOAT_EQ(c.GetManagerClipTime("Turn"), 0.3f);
    w.manager->ClipWeightArray[w.Index("Turn")] = 1.0f;
    c.SetClipActive("Turn", false, false, false);
    EXPECT_LT(w.manager->FadeRateArray[w.Index("Turn")], 0.0f);

    // Unknown names do nothing and answer 0.
    c.StartClip("Nobody", true);
    c.PlayClip("Nobody", "Walk", true, true);
    EXPECT_EQ(c.GetClipLength("Nobody"), 0.0f);
    EXPECT_EQ(c.GetClipTime("Nobody"), 0.0f);
    EXPECT_EQ(c.GetManagerClipTime(nullptr), 0.0f);
}

TEST(GJ4AnimController, AdvanceClipWrapsClampsAndReportsTheFraction)
{
    Walker w(".zna");
    ASSERT_TRUE(w.controller);
    GJ4AnimController& c = *w.controller;
    const struct {
        const char* what;
        bool loop;
        float from, step, fraction;
        bool result;
        float managerTime, evalTime, mark;
    } cases[] = {
        {"a loop wraps", true, 0.9f, 0.2f, 0.8f, true, 0.1f, 0.9f, 0.1f},
        {"no loop stops at the end", false, 0.9f, 0.2f, 0.8f, true, 1.0f, 0.9f, 0.1f},
        {"beyond a whole length clamps even a loop", true, 0.9f, 1.2f, 0.8f, true, 1.0f, 0.9f, 1.1f},
        {"at StartTime it never wraps", true, 0.0f, 5.0f, 0.8f, false, 5.0f, 5.0f, 0.0f},
        {"below the fraction", false, 0.3f, 0.1f, 0.5f, false, 0.4f, 0.4f, 0.3f},
        {"past the fraction", false, 0.6f, 0.1f, 0.5f, true, 0.7f, 0.7f, 0.0f},
    };
    for (const auto& k : cases) {
        c.StartClip("Walk", k.loop);
        c.SetManagerClipTime("Walk", k.from);
        EXPECT_EQ(c.AdvanceClip("Walk", k.step, k.fraction), k.result) << k.what;
        EXPECT_NEAR(c.GetManagerClipTime("Walk"), k.managerTime, 1e-6f) << k.what;
        EXPECT_NEAR(c.GetClipTime("Walk"), k.evalTime, 1e-6f) << k.what;
        EXPECT_NEAR(c.GetProgressMark("Walk"), k.mark, 1e-6f) << k.what;
    }
    EXPECT_TRUE(c.AdvanceClip("Nobody", 0.1f, 0.5f));
}

TEST(GJ4AnimController, LoadsAndUnloadsClipsWithTheirMarks)
{
    Walker w(".grf");
    ASSERT_TRUE(w.controller);
    GJ4AnimController& c = *w.controller;
    EXPECT_EQ(w.manager->GetClip(2), nullptr);  // not loaded yet
    EXPECT_TRUE(c.LoadClip("Step"));
    EXPECT_NE(w.manager->GetClip(2), nullptr);
    EXPECT_TRUE(c.LoadClip("Step"));  // loaded already
    EXPECT_FALSE(c.LoadClip("Nobody"));
    c.ResetClipProgress();
    EXPECT_EQ(c.GetProgressMark("Walk"), 0.0f);

    c.StartClip("Step", false);
    ASSERT_TRUE(c.LoadRootMotionCurves("Step"));
    EXPECT_NE(c.GetRootMotion("Step"), nullptr);
    EXPECT_TRUE(c.UnloadClip("Step"));
    EXPECT_EQ(w.manager->GetClip(2), nullptr);
    EXPECT_EQ(c.GetRootMotion("Step"), nullptr);
    EXPECT_TRUE(c.UnloadClip("Nobody"));  // nothing to unload

    c.StartClip("Walk", true);
    c.ApplyRootMotion(nullptr, false);
    EXPECT_NE(c.GetRootMotion("Walk"), nullptr);
    EXPECT_TRUE(c.UnloadAllClips());
    EXPECT_EQ(c.GetRootMotion("Walk"), nullptr);
    EXPECT_EQ(w.manager->GetClip(0), nullptr);
}

TEST(GJ4AnimController, RootMotionPlacesTheNodeWhereTheCurvesPutIt)
{
    const float quarter = 1.5707964f;
    for (const char* form : {".zna", ".znb", ".grf"}) {
        SCOPED_TRACE(form);
        Walker w(form);
        ASSERT_TRUE(w.controller);
        GJ4AnimController& c = *w.controller;
        // Facing +x: the side axis is -z.
        w.walker->SetTranslate({1, 0, 2});
        w.walker->SetRotate({0, quarter, 0});
        c.StartClip("Step", false);
        c.SetManagerClipTime("Step", 1.0f);

        // The first application re-bases on the node and places it at the
        // curves' start.
        c.ApplyRootMotion("Step", false);
        ASSERT_NE(c.GetRootMotion("Step"), nullptr);
        ASSERT_TRUE(c.GetRootMotion("Step")->IsLoaded());
        ExpectVector(w.walker->Translate, {1, 0, 2}, "restart");
        c.ApplyRootMotion("Step", false);
        const float side = testkit::kStepSide / 2, forward = testkit::kStepForward / 2;
        ExpectVector(w.walker->Translate, {1 + forward, 0, 2 - side}, "half way");
        ExpectVector(w.walker->Rotate, {0, quarter + testkit::kStepTurn / 2, 0}, "turned");

        // A restart re-bases on the pose reached; the curves start at 0.
        const Vector3D reached = w.walker->Translate;
        c.ResetRootMotion("Step", true, 0.0f, false);
        ExpectVector(w.walker->Translate, reached, "re-based");
        // An offset past the end carries the motion over the cycle: at end +
        // half a second the curves stand at 1.25 of their end value.
        c.ResetRootMotion("Step", true, 0.5f, false);
        const float heading = quarter + testkit::kStepTurn / 2;
        const Vector3D fwd{std::sin(heading), 0, std::cos(heading)};
        const Vector3D sideAxis{std::cos(heading), 0, -std::sin(heading)};
        const Vector3D expected = reached + fwd * (1.25f * testkit::kStepForward) +
                                  sideAxis * (1.25f * testkit::kStepSide);
        ExpectVector(w.walker->Translate, expected, "cycled past the end");
        EXPECT_NEAR(w.walker->Rotate.y, heading + 1.25f * testkit::kStepTurn, 1e-3f);

        // Snapping keeps the ground position and heading (the height and the
        // other turns end at 0 over the base).
        const Vector3D before = w.walker->Translate;
        c.ResetRootMotion(nullptr, false, 0.0f, true);
        ExpectVector(w.walker->Translate, before, "snapped");
    }
}

TEST(GJ4AnimController, BlendedRootMotionAddsTheOtherClipsUnlessAtFullWeight)
{
    Walker w(".znb");
    ASSERT_TRUE(w.controller);
    GJ4AnimController& c = *w.controller;
    c.StartClip("Walk", true);
    c.StartClip("Step", false);
    c.ApplyRootMotion("Walk", false);  // makes the Walk set at time 0
    c.SetManagerClipTime("Step", 1.0f);
    c.ApplyRootMotion("Step", false);  // makes the Step set at the origin
    c.SetManagerClipTime("Walk", 0.4f);

    // Weight exactly 1: the other clips are ignored.
    c.ApplyRootMotion("Step", true);
    ExpectVector(w.walker->Translate, {testkit::kStepSide / 2, 0, testkit::kStepForward / 2}, "full weight");

    // Below full weight the clip moves by its share and Walk adds what it
    // moved since its last evaluation, times its weight.
    w.manager->ClipWeightArray[w.Index("Step")] = 0.5f;
    w.manager->ClipWeightArray[w.Index("Walk")] = 0.8f;
    c.ApplyRootMotion("Step", true);
    const float walked = 0.4f * testkit::kWalkForwardPerSecond * 0.8f;
    ExpectVector(w.walker->Translate, {testkit::kStepSide / 4, 0, testkit::kStepForward / 4 + walked}, "blended");
    // An inactive clip moves nothing.
    const Vector3D still = w.walker->Translate;
    c.ApplyRootMotion("Turn", true);
    ExpectVector(w.walker->Translate, still, "inactive");
}

TEST(GJ4AnimController, AMissingCurveFileIsLookedForOnce)
{
    Walker w(".znb");
    ASSERT_TRUE(w.controller);
    GJ4AnimController& c = *w.controller;
    c.StartClip("Turn", false);
    c.ApplyRootMotion("Turn", false);
    EXPECT_EQ(c.GetRootMotion("Turn"), nullptr);

    // The file appears: it stays unseen until the directory is set again.
    const std::filesystem::path folder = w.dir.Path();
    std::filesystem::copy_file(folder / "CRV_Step.znb", folder / "CRV_Turn.znb");
    c.ApplyRootMotion("Turn", false);
    c.ApplyRootMotion(nullptr, false);
    EXPECT_EQ(c.GetRootMotion("Turn"), nullptr);
    c.SetClipDirectory(w.files.clipDirectory.c_str());
    c.ApplyRootMotion("Turn", false);
    EXPECT_NE(c.GetRootMotion("Turn"), nullptr);

    // The plain folder form reads the same files.
    c.UnloadAllClips();
    c.SetClipDirectory(folder.string().c_str());
    c.StartClip("Step", false);
    EXPECT_TRUE(c.LoadRootMotionCurves("Step"));
    // Names that cannot be file names are refused.
    testkit::DebugCapture debug;
    EXPECT_FALSE(c.LoadRootMotionCurves("..\\Step"));
    EXPECT_FALSE(c.LoadRootMotionCurves(nullptr));
}

TEST(GJ4AnimController, DestructionStopsTheClipsUnlessToldNot)
{
    Walker w(".znb");
    ASSERT_TRUE(w.controller);
    w.controller->StartClip("Walk", true);
    w.controller.reset();
    EXPECT_FALSE(w.manager->ActiveArray[w.Index("Walk")]);

    auto kept = std::make_unique<GJ4AnimController>(w.manager, nullptr);
    kept->StopClipsOnDestruction = false;
    kept->StartClip("Walk", true);
    kept.reset();
    EXPECT_TRUE(w.manager->ActiveArray[w.Index("Walk")]);
}

}  // namespace
