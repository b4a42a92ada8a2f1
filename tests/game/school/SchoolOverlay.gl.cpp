// The school's overlay drawn through the generic OpenGL renderer in the
// headless context, from the data set's banner scene: the pase banner takes
// its picture from the banner pack, the score meter's bar scrolls to the
// score and blinks, and the curtain's alpha follows its factor.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/j4Camera.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4GLRenderer.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SceneGraph.h"
#include "game/school/GEscuelaParams.h"
#include "game/shell/GDataPath.h"
#include "gamedata/FramePacks.h"
#include "gamedata/GameData.h"
#include "gamedata/SchoolGraph.h"
#include "testkit/FakePlatform.h"
#include "testkit/GraphFixture.h"
#include "testkit/HeadlessGL.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

using BL = gamedata::SchoolBannerLayout;
using testkit::PixelNear;
using testkit::ReadPixel;
using testkit::Rgba;

// 32 pixels per unit of the overlay's frame (x -4 to 4, y -3 to 3).
constexpr float kScale = 32.0f;
// The frame is 8 by 6 units, so at 32 pixels per unit the target is 256 by 192. Changing the scale
// means changing both sizes with it.
constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr Rgba kBackground{0, 0, 0, 255};

int PixelX(float x) { return static_cast<int>((x + BL::kViewHalfWidth) * kScale); }
// Row 0 is the frame's lower edge, y = -3, so y = 2 gives row 160.
int PixelY(float y) { return static_cast<int>((y + BL::kViewHalfHeight) * kScale); }
// Replaces the layout colour's alpha with 255, the alpha expected when a pixel is read back from
// the target.
Rgba Opaque(const std::array<std::uint8_t, 4>& c) { return {c[0], c[1], c[2], 255}; }

class SchoolOverlay : public ::testing::Test {
protected:
    // Builds the whole chain the tests draw through: surface, renderer, generated data set, scene
    // graph, then the parameters bound to the scene's nodes. A fatal assertion here makes gtest
    // skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(surface_.Ok());
        plat::GLDrawable drawable = surface_.Drawable();
        plat::WindowId window = plat::WindowId::None;
        ASSERT_EQ(renderer_.Init(&drawable, &window, kWidth, kHeight, 32, 24, 8, 1, false), RenderOk);
        // Dithering could shift the colours that the tests compare pixel by pixel.
        plat::gl.Disable(GL_DITHER);
        RendererCapabilities = 0;
        renderer_.SetLightingMode(ModeHardware);
        renderer_.SetTransformMode(ModeHardware);
        renderer_.SetTexGenMode(ModeHardware);
        renderer_.DisableLightsFrom(0);

        const gamedata::Family* school = gamedata::FindFamily("school");
        ASSERT_NE(school, nullptr);
        // Generates the school's files into this test's own temporary folder, which the path
        // object below then serves.
        ASSERT_TRUE(gamedata::BuildFamily(*school, dir_.Path() / "Data", tools::GameDataOptions()).ok);
        system_.folder = dir_.Path().string() + "/";
        paths_ = std::make_unique<GDataPath>(system_);

        // The node types are registered before ReadGraph has to build the banner scene's nodes
        // from the file.
        RegisterMotionNodeTypes();
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        const std::string path = dir_.File("Data/Misc/MO_BANNER_ESCUELA.grf");
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
        scene_ = testkit::MakeNode<j4SceneGraph>();
        ASSERT_TRUE(reader && scene_->ReadGraph(reader.get(), 0));

        params_.dataPath = paths_.get();
        params_.bannerNode = Node<j4HierarchyBase>("Banner_Pase");
        params_.bannerShape = Node<j4Mesh>("Banner_PaseShape");
        params_.meterNode = Node<j4HierarchyBase>("POWER");
        params_.meterShape = Node<j4Mesh>("POWERShape");
        params_.curtainNode = Node<j4HierarchyBase>("Telon");
        params_.curtainShape = Node<j4Mesh>("TelonShape");
        // Stops here if a mesh or the meter's node was not found, before a test draws or loads
        // through a null pointer.
        ASSERT_TRUE(params_.bannerShape && params_.meterShape && params_.curtainShape && params_.meterNode);
    }
    // gtest calls this even when SetUp stopped early, so the scene may still be null. The current
    // graph is global and is reset so that it doesn't outlive this test's scene.
    void TearDown() override
    {
        if (scene_) {
            scene_->Clear();
        }
        SetCurrentGraph(nullptr);
    }

    template <class T>
    T* Node(const char* name)
    {
        // The cast is unchecked: the caller must ask for the type the named node really has.
        return static_cast<T*>(scene_->FindNode(NameToID(name)));
    }

    // Renders one frame for ReadPixel. The camera is applied first because the global view volume
    // and view matrix are then copied back from the renderer. A failed assertion here leaves only
    // this function, not the calling test.
    void DrawFrame()
    {
        // The time is the same for every frame, so a difference between two frames comes from what
        // the test did through the parameters.
        scene_->SetTime(0.04f);
        auto* camera = static_cast<j4Camera*>(scene_->GetActiveCamera());
        ASSERT_NE(camera, nullptr);
        camera->Apply(&renderer_);
        renderer_.GetFrustum(&CurrentViewVolume.left);
        renderer_.GetViewMatrix(&CurrentViewMatrix);
        renderer_.ClearAll(0, 0, 0, 1, 1, 0);
        renderer_.SetDepthTest(DepthBufferW, CompareLequal, false);
        renderer_.SetPassMask(0xFFFFFFFF);
        for (int i = 0; j4HierarchyBase* child = scene_->GetChild(i); ++i) {
            child->Render(&renderer_, 0, 1);
        }
        renderer_.SetDepthTest(DepthBufferW, CompareLequal, true);
    }

    // Samples pixel (128, 160), which lies on the banner.
    Rgba Banner() { return ReadPixel(PixelX(0.0f), PixelY(2.0f)); }
    // The meter's middle row at a fraction of its length from the left.
    Rgba Meter(float fraction)
    {
        // Interpolates between the meter's left and right edges, so a fraction compares directly
        // with score / 100. The row is (3 - 2.25) * 32 = 24.
        return ReadPixel(PixelX(BL::kMeter[0] + (BL::kMeter[2] - BL::kMeter[0]) * fraction), PixelY(-2.25f));
    }
    Rgba Corner() { return ReadPixel(PixelX(-3.5f), PixelY(0.0f)); }

    // Members are destroyed in reverse order, so the surface outlives the renderer and the scene,
    // and the fake system outlives the paths built on it.
    testkit::HeadlessSurface surface_{kWidth, kHeight};
    j4GLRenderer renderer_;
    testkit::TempDir dir_;
    testkit::FakeSystem system_;
    std::unique_ptr<GDataPath> paths_;
    testkit::Ref<j4SceneGraph> scene_;
    GEscuelaParams params_;
};

TEST_F(SchoolOverlay, TheBannerTakesItsPictureFromThePack)
{
    DrawFrame();   // the banner's texture now lives in GL
    EXPECT_TRUE(PixelNear(Banner(), Opaque(BL::kBannerStart)));

    params_.bannerIndex = 7;
    EXPECT_TRUE(params_.LoadBanner());
    DrawFrame();
    EXPECT_TRUE(PixelNear(Banner(), Opaque(gamedata::BannerColour(7))));

    params_.bannerIndex = 31;   // no pase: nothing loads, nothing fails
    EXPECT_TRUE(params_.LoadBanner());
    DrawFrame();
    EXPECT_TRUE(PixelNear(Banner(), Opaque(gamedata::BannerColour(7))));

    EXPECT_TRUE(params_.LoadBlankBanner());   // transparent: the view shows through
    DrawFrame();
    EXPECT_TRUE(PixelNear(Banner(), kBackground));
}

// Separates two outcomes: an entry absent from an existing pack still returns true and leaves the
// picture alone, while an absent pack returns false.
TEST_F(SchoolOverlay, AMissingEntryKeepsTheBannerAndAMissingPackFails)
{
    // A pack that holds only banner 2.
    testkit::TempDir other;
    std::filesystem::create_directories(other.Path() / "Data" / "BitMaps");
    const std::string pack = (other.Path() / "Data" / "BitMaps" / "BannerPases.grf").string();
    gamedata::FrameImage image{BL::kBannerWidth, BL::kBannerHeight, {}};
    for (int i = 0; i < BL::kBannerWidth * BL::kBannerHeight; ++i) {
        image.rgba.insert(image.rgba.end(), {10, 200, 10, 255});
    }
    // The entry name carries the index in three digits, so index 2 finds it and index 5 does not.
    ASSERT_TRUE(gamedata::AddTgaEntry(pack, "T_Banner_002.tga", image));
    testkit::FakeSystem otherSystem;
    otherSystem.folder = other.Path().string() + "/";
    GDataPath otherPaths(otherSystem);
    params_.dataPath = &otherPaths;

    DrawFrame();
    params_.bannerIndex = 5;
    EXPECT_TRUE(params_.LoadBanner());
    DrawFrame();
    EXPECT_TRUE(PixelNear(Banner(), Opaque(BL::kBannerStart)));
    params_.bannerIndex = 2;
    EXPECT_TRUE(params_.LoadBanner());
    DrawFrame();
    EXPECT_TRUE(PixelNear(Banner(), {10, 200, 10, 255}));

    GEscuelaParams nowhere;   // a data folder without the pack
    testkit::TempDir empty;
    testkit::FakeSystem emptySystem;
    emptySystem.folder = empty.Path().string() + "/";
    GDataPath emptyPaths(emptySystem);
    nowhere.dataPath = &emptyPaths;
    // Shares the mesh already showing banner 2, so the last draw would reveal a failed load that
    // had altered its texture.
    nowhere.bannerShape = params_.bannerShape;
    nowhere.bannerIndex = 7;
    EXPECT_FALSE(nowhere.LoadBanner());
    EXPECT_FALSE(nowhere.LoadBlankBanner());
    DrawFrame();
    EXPECT_TRUE(PixelNear(Banner(), {10, 200, 10, 255}));
}

TEST_F(SchoolOverlay, TheMeterScrollsToTheScore)
{
    DrawFrame();
    EXPECT_TRUE(PixelNear(Meter(0.5f), kBackground));   // hidden until a score
    struct Case {
        int score;
        float fraction;
        bool full;
    };
    // A sample is full when it lies left of score / 100: for 30, 0.2 is full and 0.4 is empty.
    // Score 0 must still show the meter, in its empty colour and not the background. The scores go
    // down as well as up, so the bar must scroll both ways.
    const Case cases[] = {
        {30, 0.2f, true}, {30, 0.4f, false}, {0, 0.05f, false}, {0, 0.95f, false},
        {75, 0.7f, true}, {75, 0.8f, false}, {100, 0.95f, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(params_.ShowScore(c.score));
        EXPECT_EQ(params_.meterBlinking, c.score > 0);
        DrawFrame();
        EXPECT_TRUE(PixelNear(Meter(c.fraction), Opaque(c.full ? BL::kMeterFull : BL::kMeterEmpty)))
            << c.score << " at " << c.fraction;
    }

    GEscuelaParams bare;   // no meter: nothing to show
    EXPECT_FALSE(bare.ShowScore(50));
}

TEST_F(SchoolOverlay, TheMeterBlinksAfterATenthOfASecond)
{
    // 1/32 is exact in binary, so the sum has no rounding: three calls give 0.09375 s, still under
    // a tenth, and the fourth gives 0.125 s.
    params_.frameTime = 1.0f / 32.0f;
    ASSERT_TRUE(params_.ShowScore(50));
    const Rgba full = Opaque(BL::kMeterFull);
    // Four frames make 0.125 s; from then on each call flips the meter.
    const bool shown[] = {true, true, true, true, false, true, false};
    for (bool expected : shown) {
        params_.UpdateScoreBlink();
        DrawFrame();
        EXPECT_TRUE(PixelNear(Meter(0.25f), expected ? full : kBackground));
    }
    // The seventh call left the meter hidden, so one more flip would show it. Background after
    // another update therefore proves that HideScore also ended the blinking.
    params_.HideScore();
    params_.UpdateScoreBlink();
    DrawFrame();
    EXPECT_TRUE(PixelNear(Meter(0.25f), kBackground));
}

TEST_F(SchoolOverlay, TheCurtainFollowsItsAlphaFactor)
{
    ASSERT_TRUE(params_.InitCurtain());   // reads the picture only
    EXPECT_EQ(params_.CurtainAlpha(), 0);
    // The call fails but the factor is kept, as the next line checks. The draw that follows puts
    // the texture into GL, and from then on the same call succeeds.
    EXPECT_FALSE(params_.SetCurtainAlpha(1));   // never drawn: nothing to upload into
    EXPECT_EQ(params_.CurtainAlpha(), 1);
    DrawFrame();
    EXPECT_TRUE(PixelNear(Corner(), kBackground));

    EXPECT_TRUE(params_.SetCurtainAlpha(1));
    DrawFrame();
    EXPECT_TRUE(PixelNear(Corner(), Opaque(BL::kCurtain)));
    EXPECT_TRUE(params_.SetCurtainAlpha(0));   // what the school uses
    DrawFrame();
    EXPECT_TRUE(PixelNear(Corner(), kBackground));

    GEscuelaParams nowhere;
    EXPECT_FALSE(nowhere.InitCurtain());
    EXPECT_FALSE(nowhere.SetCurtainAlpha(0));
}

}  // namespace
