// The loading screen as the game shows it: the GUI scene's root with the
// progress group linked under it, drawn through the generic OpenGL renderer
// in the headless context. The first bar is empty at texture offset 0, fills
// from the left as the offset grows and is full at 0.5.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/j4Camera.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Texture.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4GLRenderer.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SceneGraph.h"
#include "engine/render/j4Shader.h"
#include "gamedata/GameData.h"
#include "gamedata/LoadingScreenLayout.h"
#include "testkit/GraphFixture.h"
#include "testkit/HeadlessGL.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

using L = gamedata::LoadingScreenLayout;
using testkit::PixelNear;
using testkit::ReadPixel;
using testkit::Ref;

// 32 pixels per unit of the GUI plane (x 0 to 8, y -6 to 0).
constexpr float kScale = 32.0f;
// The plane is 8 units wide and 6 high, so 8 x 32 = 256 and 6 x 32 = 192 pixels cover it exactly.
// Change these together with kScale, or the pixel positions below no longer match what is drawn.
constexpr int kWidth = 256;
constexpr int kHeight = 192;

// The cast drops the fraction: x = 0.5 gives column 16 and x = 4 gives column 128. The plane's
// right edge, x = 8, would give 256, one past the last column.
int PixelX(float x) { return static_cast<int>(x * kScale); }
// Adding 6 puts the plane's lower edge, y = -6, on row 0, so rows count upwards: y = -3 gives row
// 96.
int PixelY(float y) { return static_cast<int>((y + 6.0f) * kScale); }

testkit::Rgba Opaque(const L::Colour& c) { return {c[0], c[1], c[2], 255}; }

// Each test gets its own surface, renderer, freshly built files and graphs. SetUp links the
// progress group into the scene; the tests then move a bar with SetBarOffset, draw with DrawFrame
// and compare single pixels.
class LoadingScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here leaves SetUp at once, and GoogleTest then skips the test body
        // but still runs TearDown.
        ASSERT_TRUE(surface_.Ok());
        plat::GLDrawable drawable = surface_.Drawable();
        plat::WindowId window = plat::WindowId::None;
        ASSERT_EQ(renderer_.Init(&drawable, &window, kWidth, kHeight, 32, 24, 8, 1, false), RenderOk);
        // Dithering could shift a colour by a step, and the tests compare pixels with the layout's
        // colours.
        plat::gl.Disable(GL_DITHER);
        RendererCapabilities = 0;
        renderer_.SetLightingMode(ModeHardware);
        renderer_.SetTransformMode(ModeHardware);
        renderer_.SetTexGenMode(ModeHardware);
        renderer_.DisableLightsFrom(0);

        const gamedata::Family* loading = gamedata::FindFamily("loading");
        ASSERT_NE(loading, nullptr);
        // The files go into the test's temporary folder, and Read looks up its relative paths
        // there.
        ASSERT_TRUE(gamedata::BuildFamily(*loading, dir_.Path(), tools::GameDataOptions()).ok);
        scene_ = Read<j4SceneGraph>("Interface/MO_GUI#initial_setup.GRF");
        progress_ = Read<j4Graph>("Interface/MO_GUI#026.GRF");
        ASSERT_TRUE(scene_ && progress_);
        // As the game links a group graph into its scene.
        ASSERT_TRUE(scene_->AppendChild(progress_.get()));
    }
    void TearDown() override
    {
        // Either graph may be empty here when SetUp stopped early. The link is undone before the
        // scene is cleared, so each graph is cleared by its own call.
        if (scene_) {
            scene_->RemoveChild(progress_.get());
            scene_->Clear();
        }
        if (progress_) {
            progress_->Clear();
        }
        // The current graph is global and outlives the fixture, so it must not keep naming a graph
        // of this test.
        SetCurrentGraph(nullptr);
    }

    // Reads one graph file of the built data. It reports trouble with ADD_FAILURE and returns an
    // empty reference, because GoogleTest's ASSERT macros work only in functions that return void;
    // SetUp checks the result.
    template <class G>
    Ref<G> Read(const std::string& file)
    {
        RegisterMotionNodeTypes();
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        const std::string path = dir_.File(file);
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
        Ref<G> graph = testkit::MakeNode<G>();
        if (!reader || !graph->ReadGraph(reader.get(), 0)) {
            ADD_FAILURE() << "cannot read " << file;
            return {};
        }
        return graph;
    }

    // The game loader's bar step: the shape's first texture gets the offset.
    void SetBarOffset(const char* shape, float u)
    {
        // The casts are unchecked, so the name has to belong to a mesh whose first shader has a
        // texture in slot 0.
        auto* mesh = static_cast<j4Mesh*>(progress_->FindNode(NameToID(shape)));
        ASSERT_NE(mesh, nullptr);
        auto* texture =
            static_cast<j4Texture*>(static_cast<j4Shader*>(mesh->Shaders[0].Get())->TextureMaps[0].Texture.Get());
        texture->UVOffset = {u, 0.0f};
        // The offset is written straight into the field, so the matrix that depends on it has to
        // be marked as out of date by hand.
        texture->MatrixDirty = true;
    }

    void DrawFrame()
    {
        scene_->SetTime(0.04f);
        progress_->SetTime(0.04f);
        auto* camera = static_cast<j4Camera*>(scene_->GetActiveCamera());
        ASSERT_NE(camera, nullptr);
        camera->Apply(&renderer_);
        // Both calls read back what the camera has just applied, so they must follow Apply.
        // GetFrustum gets the address of the first member and fills the ones behind it.
        renderer_.GetFrustum(&CurrentViewVolume.left);
        renderer_.GetViewMatrix(&CurrentViewMatrix);
        renderer_.ClearAll(0, 0, 0, 1, 1, 0);
        renderer_.SetDepthTest(DepthBufferW, CompareLequal, false);
        renderer_.SetPassMask(0xFFFFFFFF);
        // The loop ends at the first null child. The progress group is among the children since
        // SetUp linked it, so it needs no draw call of its own.
        for (int i = 0; j4HierarchyBase* child = scene_->GetChild(i); ++i) {
            child->Render(&renderer_, 0, 1);
        }
        // Puts back the last argument, so that the next DrawFrame starts its clear in the same
        // state as this one.
        renderer_.SetDepthTest(DepthBufferW, CompareLequal, true);
    }

    testkit::HeadlessSurface surface_{kWidth, kHeight};
    j4GLRenderer renderer_;
    testkit::TempDir dir_;
    Ref<j4SceneGraph> scene_;
    Ref<j4Graph> progress_;
};

TEST_F(LoadingScreen, TheBarFillsFromEmptyAtOffsetZeroToFullAtOneHalf)
{
    // The samples lie halfway up the bar, at a quarter and three quarters of its length, so a
    // half-filled bar shows a different colour at each.
    const int row = PixelY((L::kBar1.y0 + L::kBar1.y1) / 2);
    const int left = PixelX(L::kBar1.x0 + (L::kBar1.x1 - L::kBar1.x0) * 0.25f);
    const int right = PixelX(L::kBar1.x0 + (L::kBar1.x1 - L::kBar1.x0) * 0.75f);

    SetBarOffset("PROGRESS_BAR1Shape", 0.0f);
    DrawFrame();
    EXPECT_TRUE(PixelNear(ReadPixel(left, row), Opaque(L::kBarEmpty)));
    EXPECT_TRUE(PixelNear(ReadPixel(right, row), Opaque(L::kBarEmpty)));
    EXPECT_TRUE(PixelNear(ReadPixel(PixelX(0.5f), row), {0, 0, 0, 255}));  // beside the bar

    // Half of the full offset puts the edge of the fill at the bar's middle, between the two
    // samples.
    SetBarOffset("PROGRESS_BAR1Shape", 0.25f);  // half done
    DrawFrame();
    EXPECT_TRUE(PixelNear(ReadPixel(left, row), Opaque(L::kBarFull)));
    EXPECT_TRUE(PixelNear(ReadPixel(right, row), Opaque(L::kBarEmpty)));

    SetBarOffset("PROGRESS_BAR1Shape", 0.5f);
    DrawFrame();
    EXPECT_TRUE(PixelNear(ReadPixel(left, row), Opaque(L::kBarFull)));
    EXPECT_TRUE(PixelNear(ReadPixel(right, row), Opaque(L::kBarFull)));
}

TEST_F(LoadingScreen, TheRunningBarsShowTheirOwnColours)
{
    // Only the second bar is moved; the third keeps the offset from its file and so shows the
    // empty colour.
    SetBarOffset("PROGRESS_BARShape2", 0.5f);
    DrawFrame();
    const int middle = PixelX(4.0f);
    EXPECT_TRUE(PixelNear(ReadPixel(middle, PixelY((L::kBar2.y0 + L::kBar2.y1) / 2)), Opaque(L::kRunnerColour)));
    EXPECT_TRUE(PixelNear(ReadPixel(middle, PixelY((L::kBar3.y0 + L::kBar3.y1) / 2)), Opaque(L::kBarEmpty)));
}

TEST_F(LoadingScreen, TheCaptionReadsUpright)
{
    DrawFrame();
    // The caption's texture is 128 x 32 texels over the caption's quad; the
    // "L" starts at texel 23 with its foot on rows 21 and 22 from the top.
    const float width = L::kCaption.x1 - L::kCaption.x0;
    const float height = L::kCaption.y1 - L::kCaption.y0;
    // Turns a texel position into a pixel. Rows count down from the caption's top while y grows
    // upwards, hence the subtraction: row 16 of 32 is halfway down.
    auto at = [&](float u, float rowFromTop) {
        return ReadPixel(PixelX(L::kCaption.x0 + width * u / 128.0f),
                         PixelY(L::kCaption.y1 - height * rowFromTop / 32.0f));
    };
    // Rows 22 and 10 mirror each other in a height of 32, so an upside-down caption would swap ink
    // and panel and fail both checks.
    EXPECT_TRUE(PixelNear(at(28.5f, 22.0f), Opaque(L::kCaptionInk)));    // the foot of the L
    EXPECT_TRUE(PixelNear(at(28.5f, 10.0f), Opaque(L::kCaptionPanel)));  // nothing above it
    EXPECT_TRUE(PixelNear(at(24.0f, 10.0f), Opaque(L::kCaptionInk)));    // its stem
}

}  // namespace
