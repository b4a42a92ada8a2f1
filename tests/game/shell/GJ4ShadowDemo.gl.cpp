// The game renderer drawing the shadow fixture through the generic OpenGL
// renderer on a 128 x 128 headless picture: a full viewport looking down on
// the sand and a 25 x 25 inset at the bottom left looking at the sun.
//
// Worked out by hand: the sun is a spot at (0, 1000, -1000), white,
// intensity 1, so every point of the sand sees it at 45 degrees (N.L =
// 0.7071) and the sand (colour 0.8, 0.6, 0.4, no ambient, black emission)
// lights to 255 x (0.4 + 0.7071 x colour) = (246, 210, 174), 0.4 being the
// renderer's front ambient under a white light-model ambient. In the shadow
// the sun is dimmed to 1 %: 255 x (0.4 + 0.007071 x colour) = (103, 103, 103).
// The top-down camera 10 above the origin with a 90 degree view shows the
// ground from -10 to 10: pixel (c, r) sees x = (c + 0.5 - 64) / 6.4 and
// z = (64 - r - 0.5) / 6.4. The cube (2 high, 2 wide) casts toward +z, from
// z = 1 to z = 3 beyond its foot.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/j4Camera.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4Shader.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4GLRenderer.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Renderer.h"
#include "engine/render/j4Shader.h"
#include "framework/GImage.h"
#include "game/shell/GJ4AnimatedTexture.h"
#include "game/shell/GJ4Fader.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Texture.h"
#include "testkit/GraphFixture.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Viewport.h"
#include "gamedata/Families.h"
#include "gamedata/GameData.h"
#include "testkit/FakePlatform.h"
#include "testkit/HeadlessGL.h"
#include "testkit/ShadowScene.h"
#include "testkit/TempDir.h"
#include "RendererFakes.h"

namespace {

using testkit::PixelNear;
using testkit::ReadPixel;
using testkit::Rgba;

constexpr int kSide = 128;

class ShadowDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(surface_.Ok());
        RendererCapabilities = 0;
        window_.Create(nullptr, 0, 0, 0, kSide, kSide, "", false);
        const std::string scenePath = dir_.File("Ring\\shadow.grf");
        std::filesystem::create_directories(dir_.Path() / "Ring");
        ASSERT_TRUE(testkit::WriteShadowScene((dir_.Path() / "Ring" / "shadow.grf").string()));
        // The flare's sprites, as the data set has them.
        gamedata::DataSink sink(dir_.Path() / "Ring", options_);
        ASSERT_TRUE(gamedata::BuildLensFlare(sink)) << sink.Reason();

        renderer_.SetDrawable(surface_.Drawable());
        ASSERT_TRUE(renderer_.Init(&gl_, &window_, &clock_, 32, 24, 8, 1));
        scene_ = renderer_.Scenes().front().get();
        ASSERT_TRUE(scene_->SetFolder(scenePath.c_str()));
        graph_ = scene_->LoadGraph("shadow.grf");
        ASSERT_NE(graph_, nullptr);
        graph_->ground = Find<j4Transform>("sand");
        graph_->casters.push_back(Find<j4HierarchyBase>("cube"));
        graph_->anchors.push_back(Find<j4HierarchyBase>("cubeAnchor"));
        graph_->shadowLights.push_back(Find<j4Transform>("sunLight"));
        graph_->occluder = Find<j4HierarchyBase>("barrier");
        graph_->AddGroundMeshes(graph_->occluder);
        graph_->standsRoot = Find<j4HierarchyBase>("standsRoot");
        graph_->standsMesh = Find<j4Mesh>("standsMesh");
        graph_->standsShader = graph_->standsMesh->GetShader(0);
        graph_->shadowFlags = GJ4ShadowSceneGraph::kObjectShadows;
        graph_->CreateLensFlare((dir_.Path() / "Ring" / "BitMaps").string().c_str());
        ASSERT_TRUE(graph_->IsFlareOn());

        GJ4Viewport* main = renderer_.Viewports().front().get();
        EXPECT_EQ(main->width, kSide);
        inset_ = renderer_.AddViewport();
        inset_->scene = scene_;
        inset_->width = inset_->height = kSide / 5;  // W / 5: 25
        inset_->camera = Find<j4Camera>("skyCamShape");
        renderer_.swapBuffers = false;  // one buffer to read back
    }
    void TearDown() override { renderer_.Release(); }

    template <class T>
    T* Find(const char* name)
    {
        auto* node = static_cast<T*>(scene_->FindNode(name));
        EXPECT_NE(node, nullptr) << name;
        return node;
    }

    testkit::HeadlessSurface surface_{kSide, kSide};
    testkit::TempDir dir_;
    gamedata::Options options_;
    testkit::Log log_;
    testkit::FakeWindow window_{&log_};
    std::uint32_t ms_ = 1000;
    shelltest::SharedClock clock_{&ms_};
    j4GLRenderer gl_;
    GJ4Renderer renderer_;
    GJ4Scene* scene_ = nullptr;
    GJ4ShadowSceneGraph* graph_ = nullptr;
    GJ4Viewport* inset_ = nullptr;
};

const Rgba kLitSand{246, 210, 174, 255};
const Rgba kShadow{103, 103, 103, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kClear{161, 161, 161, 255};
constexpr int kShadowCol = 64, kShadowRow = 51;  // ground (0.08, 1.95)
constexpr int kLitCol = 83, kLitRow = 83;        // ground (3.05, -3.05)

TEST_F(ShadowDemo, TheCubesShadowDarkensTheSandAndTheFlareShowsInTheInset)
{
    renderer_.Render();
    EXPECT_TRUE(PixelNear(ReadPixel(kLitCol, kLitRow), kLitSand));
    EXPECT_TRUE(PixelNear(ReadPixel(kShadowCol, kShadowRow), kShadow));
    EXPECT_TRUE(PixelNear(ReadPixel(kShadowCol, 40), kLitSand));  // beyond the shadow's end (z = 3.67)
    // The inset looks at the sun: the shines add up to white at its centre;
    // its corner shows the grey clear colour.
    EXPECT_TRUE(PixelNear(ReadPixel(12, 12), kWhite));
    EXPECT_TRUE(PixelNear(ReadPixel(1, 23), kClear));

    // Without object shadows the sand is lit everywhere.
    graph_->shadowFlags = 0;
    renderer_.Render();
    EXPECT_TRUE(PixelNear(ReadPixel(kShadowCol, kShadowRow), kLitSand));
}

TEST_F(ShadowDemo, TheStandsHideTheFlareOnceTheyStandBetweenCameraAndSun)
{
    renderer_.Render();
    EXPECT_TRUE(PixelNear(ReadPixel(12, 12), kWhite));
    // From (0, 2.5, 0), above the cube, the line to the sun crosses the
    // stands at (0, 5, -2.5).
    Find<j4Transform>("skyCam")->SetTranslate({0, 2.5f, 0});
    renderer_.Render();
    EXPECT_FALSE(PixelNear(ReadPixel(12, 12), kWhite));
    EXPECT_TRUE(PixelNear(ReadPixel(12, 12), kClear));
}

TEST_F(ShadowDemo, AFadeToBlackDarkensFourFramesByAQuarterEach)
{
    ASSERT_TRUE(renderer_.GetFader()->Start(GJ4Fader::kFadeToBlack, 25));
    for (int frame = 0; frame < 4; ++frame) {
        renderer_.Render();
        const double keep = 1.0 - 0.25 * frame;
        const Rgba expected{static_cast<int>(246 * keep + 0.5), static_cast<int>(210 * keep + 0.5),
                            static_cast<int>(174 * keep + 0.5), 255};
        EXPECT_TRUE(PixelNear(ReadPixel(kLitCol, kLitRow), expected)) << "frame " << frame;
    }
    EXPECT_FALSE(renderer_.GetFader()->IsActive());
    renderer_.Render();
    EXPECT_TRUE(PixelNear(ReadPixel(kLitCol, kLitRow), kLitSand));
}

TEST_F(ShadowDemo, AnAnimatedTextureStepsItsFramesIntoTheBoard)
{
    // The board (x, z from 2 to 4) at pixel (83, 45) shows its blue texels
    // until the first frame is drawn; then the frames replace them.
    renderer_.Render();
    EXPECT_TRUE(PixelNear(ReadPixel(83, 45), {0, 0, 255, 255}));
    std::vector<std::unique_ptr<GImage>> owned;
    std::vector<GImage*> frames;
    for (std::uint32_t rgba : {0xFF0000FFu, 0x00FF00FFu}) {
        auto image = std::make_unique<GImage>();
        image->Create(4, 4, 4, false);
        for (int i = 0; i < 16; ++i) {
            image->SetPixel(i % 4, i / 4, (rgba >> 24) | ((rgba >> 8) & 0xFF00) | ((rgba << 8) & 0xFF0000) | 0xFF000000u);
        }
        frames.push_back(image.get());
        owned.push_back(std::move(image));
    }
    GJ4AnimatedTextureSet set;
    ASSERT_TRUE(set.AddSequenceFromImages(frames, Find<j4Mesh>("board"), &clock_, 0, 0, 1, false, 100, false, 0));
    ASSERT_TRUE(set.Play());
    const Rgba colours[2] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
    for (int step = 0; step < 2; ++step) {
        // The first reading after a change is 0 (the clock was reset); the
        // next one, 100 ms later, reaches the period.
        EXPECT_TRUE(set.Update());
        ms_ += 100;
        EXPECT_TRUE(set.Update());
        renderer_.Render();
        EXPECT_TRUE(PixelNear(ReadPixel(83, 45), colours[step])) << "step " << step;
    }
    EXPECT_FALSE(set.Update());  // one loop done: the set ends on its last frame
    EXPECT_FALSE(set.IsPlaying());
    renderer_.Render();
    EXPECT_TRUE(PixelNear(ReadPixel(83, 45), colours[1]));
}

}  // namespace

namespace {

TEST_F(ShadowDemo, ABlendedFrameKeepsTheBoardWhereItIsClearAndResidencyIsReported)
{
    renderer_.Render();
    // Left half clear, right half red at 128 / 255.
    auto frame = std::make_unique<GImage>();
    frame->Create(4, 4, 4, false);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            frame->SetPixel(x, y, x < 2 ? 0x000000FFu : 0x800000FFu);
        }
    }
    GJ4AnimatedTexture sequence(clock_.CreateClock());
    sequence.BorrowFrames({frame.get()});
    sequence.Setup(Find<j4Mesh>("board"), 0, 0, 1, false, 0, true, 0);
    ASSERT_TRUE(sequence.ShowFrame(0));
    renderer_.Render();
    EXPECT_TRUE(PixelNear(ReadPixel(79, 45), {0, 0, 255, 255}));    // x = 2.4: the board's blue
    EXPECT_TRUE(PixelNear(ReadPixel(87, 45), {128, 0, 127, 255}));  // x = 3.6: half red over blue

    testkit::Ref<GJ4Texture> shine(new GJ4Texture);
    ASSERT_TRUE(shine->LoadFromFile((dir_.Path() / "Ring" / "BitMaps" / "flare.grf").string().c_str(), "Shine_0.tga",
                                    5, 1));
    EXPECT_EQ(shine->GetResidency(), 1);  // never drawn
    shine->Bind(&gl_, 0, 0);
    EXPECT_EQ(shine->GetResidency(), 2);
}

}  // namespace
