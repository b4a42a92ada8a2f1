/*
 * Runs whole occlusion passes against a renderer that records its calls and answers pixel
 * read-backs with one chosen colour. The fixture puts three nodes with the same box in front of
 * the camera, so differences in their results come from node kind and visibility, not from
 * position. A test renders the map over the scene's child list, then looks at the recorded calls,
 * the Occluded flags and a probe hung below one transform. Render has to run before Occluded means
 * anything, and a later Render replaces the result.
 */
#include "engine/render/j4OcclusionMap.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4NodeList.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4LODGroup.h"
#include "testkit/RecordingRenderer.h"
#include "VisibilityFixture.h"

namespace {

using testkit::Counted;
using testkit::NewNode;
using visibility::Scene;

// A recording renderer whose read-back finds every pixel covered by
// geometry at the eye (or nothing, when fill is 0).
class FillingRenderer : public testkit::RecordingRenderer {
public:
    // Fills the caller's buffer before handing the call on, so the read-back is still recorded
    // with its arguments. The default fill has red and green full and a blue byte of 0, which
    // counts as covered at depth 0, nearer than the boxes here.
    int32_t ReadPixels(int32_t buffer, void* pixels, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t a, int32_t b) override
    {
        auto* p = static_cast<std::uint32_t*>(pixels);
        for (int32_t i = 0; i < width * height; ++i) {
            p[i] = fill;
        }
        return RecordingRenderer::ReadPixels(buffer, pixels, x, y, width, height, a, b);
    }
    std::uint32_t fill = 0xFF00FFFFu;
};

// Records whether the renderer was in its occluder pass when drawn.
class PassProbe : public j4HierarchyBase {
public:
    void Render(j4Renderer* renderer, int, int cull) override
    {
        occluderPasses += static_cast<j4Renderer*>(renderer)->IsOccluder() ? 1 : 0;
        lastCull = cull;
    }
    int occluderPasses = 0;
    // Stays at -1 while nothing is drawn; the draws made here carry 1 or 2.
    int lastCull = -1;

protected:
    ~PassProbe() override = default;
};

class j4OcclusionMapTest : public visibility::VisibilityTest {
protected:
    void SetUp() override
    {
        VisibilityTest::SetUp();
        scene_ = Counted<Scene>(new Scene);
        scene_->BindAttributeTable();
        camera_ = testkit::AddNode(*scene_, NewNode<j4Camera>("camera"));
        // 90 degrees and an aspect of 1 give view slopes of 1. At depth 10 the box's edge at 1
        // lies a tenth of the half width from the middle, so on a 64 pixel map it reaches 3.2
        // pixels to each side of 32.
        camera_->SetHorizontalFOV(90);
        camera_->SetAspectRatio(1);
        camera_->ZNear = -1;
        camera_->ZFar = -100;
        scene_->camera = camera_;
        // In front of the camera, which looks down -z from the origin.
        front_ = Transform("front", {-1, -1, -12}, {1, 1, -10});
        lod_ = testkit::AddNode(*scene_, NewNode<j4LODGroup>("lod"));
        lod_->BoundingBoxMin = {-1, -1, -12};
        lod_->BoundingBoxMax = {1, 1, -10};
        scene_->AddChild(lod_);
        hidden_ = Transform("hidden", {-1, -1, -12}, {1, 1, -10});
        hidden_->Visible = 0;
        Counted<PassProbe> probe(new PassProbe);
        // The raw pointer stays good after the local reference ends because front_ takes the probe
        // as its child.
        probe_ = probe.get();
        front_->AddChild(probe_);
        // A viewport unlike the map's 0, 0, 64, 64, so that putting it back shows in the recorded
        // calls.
        renderer_.SetViewport(10, 20, 320, 240);
    }

    j4Transform* Transform(const char* name, Vector3D min, Vector3D max)
    {
        j4Transform* t = testkit::AddNode(*scene_, NewNode<j4Transform>(name));
        t->BoundingBoxMin = min;
        t->BoundingBoxMax = max;
        scene_->AddChild(t);
        return t;
    }

    Counted<Scene> scene_;
    j4Camera* camera_ = nullptr;
    j4Transform* front_ = nullptr;
    j4Transform* hidden_ = nullptr;
    j4LODGroup* lod_ = nullptr;
    PassProbe* probe_ = nullptr;
    FillingRenderer renderer_;
};

TEST_F(j4OcclusionMapTest, ThePassDrawsIntoTheMapWithAShortFarPlaneAndPutsEverythingBack)
{
    Counted<j4OcclusionMap> map(new j4OcclusionMap(scene_.get(), 64, 64, true));
    // Drops the viewport call made by SetUp, which would otherwise be counted with the pass's own
    // two.
    renderer_.ClearCalls();
    ASSERT_TRUE(map->Render(&renderer_, scene_->pChildListRoot));

    const std::vector<std::string> order = renderer_.Ops();
    // Gives the first position of an op, so SetViewport and SetClipDistances, which are recorded
    // twice, count by their setting for the pass and not by the restoring call.
    auto at = [&](const char* op) {
        return std::find(order.begin(), order.end(), op) - order.begin();
    };
    EXPECT_LT(at("SetViewport"), at("ClearAll"));
    EXPECT_LT(at("ClearAll"), at("SetPerspective"));
    EXPECT_LT(at("SetPerspective"), at("SetClipDistances"));
    EXPECT_LT(at("SetClipDistances"), at("SetMaterial"));
    EXPECT_LT(at("SetPassCount"), at("ReadPixels"));
    const std::vector<testkit::RenderCall> viewports = renderer_.CallsOf("SetViewport");
    ASSERT_EQ(viewports.size(), 2u);
    EXPECT_EQ(viewports[0].args, (std::vector<double>{0, 0, 64, 64}));
    EXPECT_EQ(viewports[1].args, (std::vector<double>{10, 20, 320, 240}));
    EXPECT_EQ(renderer_.CallsOf("SetScissor")[1].args, (std::vector<double>{10, 20, 320, 240}));
    EXPECT_EQ(renderer_.Last("ClearAll")->args, (std::vector<double>{0, 0, 0, 0, 1, 0}));
    const std::vector<testkit::RenderCall> clips = renderer_.CallsOf("SetClipDistances");
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].args, (std::vector<double>{-1, 20}));  // a fifth of the far distance
    EXPECT_EQ(clips[1].args, (std::vector<double>{-1, -100}));
    const testkit::RenderCall* read = renderer_.Last("ReadPixels");
    EXPECT_EQ(read->args, (std::vector<double>{1, 1, 0, 0, 64, 64, 0, 0}));

    // The children drew in the occluder pass, tested against the view; the
    // flag and the camera's far extent are back afterwards.
    EXPECT_EQ(probe_->occluderPasses, 1);
    EXPECT_EQ(probe_->lastCull, 1);
    EXPECT_FALSE(renderer_.IsOccluder());
    EXPECT_EQ(camera_->ZFar, -100.0f);
    EXPECT_EQ(camera_->ZNear, -1.0f);
}

TEST_F(j4OcclusionMapTest, OnlyVisiblePlainTransformsAreTestedAndTheResultIsKeptApartFromVisible)
{
    Counted<j4OcclusionMap> map(new j4OcclusionMap(scene_.get(), 64, 64, true));
    ASSERT_TRUE(map->Render(&renderer_, scene_->pChildListRoot));
    EXPECT_TRUE(front_->Occluded);  // every pixel covered at the eye
    EXPECT_EQ(front_->Visible, 1);
    // hidden_ and lod_ have front_'s box under the same covered pixels, so a test of either would
    // have set its flag.
    EXPECT_FALSE(hidden_->Occluded);
    EXPECT_FALSE(lod_->Occluded);

    // An occluded transform draws nothing of its subtree.
    probe_->occluderPasses = 0;
    probe_->lastCull = -1;
    // The cull value 2 differs from the reset -1, so a draw that got through to the probe would
    // show.
    front_->Render(&renderer_, 0, 2);
    EXPECT_EQ(probe_->lastCull, -1);

    // Uncovered in the next pass, it comes back.
    renderer_.fill = 0;
    // The pass tests front_ although it is occluded at this point; passing over occluded nodes
    // would leave the flag set for good.
    ASSERT_TRUE(map->Render(&renderer_, scene_->pChildListRoot));
    EXPECT_FALSE(front_->Occluded);
}

TEST_F(j4OcclusionMapTest, ASkippedPassDrawsNothingAndLeavesNothingOccluded)
{
    Counted<j4OcclusionMap> map(new j4OcclusionMap(scene_.get(), 64, 64, true));
    ASSERT_TRUE(map->Render(&renderer_, scene_->pChildListRoot));
    ASSERT_TRUE(front_->Occluded);

    struct Case {
        const char* what;
        bool active;
        bool camera;
    } cases[] = {{"inactive", false, true}, {"no active camera", true, false}};
    for (const Case& c : cases) {
        // Turns everything back on and occludes front_ again, since a finished round leaves the
        // map or the camera switched off and the flag cleared.
        map->SetActive(true);
        scene_->camera = camera_;
        ASSERT_TRUE(map->Render(&renderer_, scene_->pChildListRoot));
        ASSERT_TRUE(front_->Occluded);
        map->SetActive(c.active);
        scene_->camera = c.camera ? camera_ : nullptr;
        renderer_.ClearCalls();
        // Skipping counts as success. The flag must still be cleared, or front_ would stay undrawn
        // while no pass runs to bring it back.
        EXPECT_TRUE(map->Render(&renderer_, scene_->pChildListRoot)) << c.what;
        EXPECT_TRUE(renderer_.Calls().empty()) << c.what;
        EXPECT_FALSE(front_->Occluded) << c.what;
    }
    map->SetActive(true);
    // The last round left the scene without a camera, which by itself gives true; a null child
    // list fails even then.
    EXPECT_FALSE(map->Render(&renderer_, nullptr));
}

TEST_F(j4OcclusionMapTest, TheDebugViewShowsTheMapWhenActive)
{
    // The last constructor argument is the starting active state, so this map draws nothing until
    // SetActive.
    Counted<j4OcclusionMap> map(new j4OcclusionMap(scene_.get(), 64, 64, false));
    EXPECT_TRUE(map->DrawDebug(&renderer_));
    EXPECT_EQ(renderer_.Count("DrawPixels"), 0u);
    map->SetActive(true);
    EXPECT_TRUE(map->DrawDebug(&renderer_));
    EXPECT_EQ(renderer_.Last("DrawPixels")->args, (std::vector<double>{128, 0, 64, 64, 1}));

    // Unequal width and height show that the drawn size follows the map, in the right order, while
    // the place 128, 0 stays the same.
    Counted<j4OcclusionMap> small(new j4OcclusionMap(scene_.get(), 16, 8, true));
    small->DrawDebug(&renderer_);
    EXPECT_EQ(renderer_.Last("DrawPixels")->args, (std::vector<double>{128, 0, 16, 8, 1}));
}

}  // namespace
