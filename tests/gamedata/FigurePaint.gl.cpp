// A figure's shape as the game draws it: built by the figure kit, saved into
// a graph archive, read back and drawn through the generic OpenGL renderer
// with lighting on and a lamp before it, as in the ring. The pixels show the
// shape's vertex colour, shaded lighter on top than underneath, whatever
// light falls on it; never the white of a bare texture.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "engine/render/j4Light.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SceneGraph.h"
#include "gamedata/FigureKit.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/SceneKit.h"
#include "testkit/GraphFixture.h"
#include "testkit/HeadlessGL.h"
#include "testkit/TempDir.h"

namespace {

using testkit::ReadPixel;
using testkit::Ref;

constexpr int kWidth = 128;
constexpr int kHeight = 96;
// The overlay camera sees 5.36 units across the plane z = 0.
constexpr float kPixelsPerUnit = kWidth / 5.36f;

// The horse's bay and the rider's jacket blue.
constexpr Vector4D kBay{0.45f, 0.26f, 0.13f, 1.0f};
constexpr Vector4D kBlue{0.16f, 0.27f, 0.59f, 1.0f};

class FigurePaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(surface_.Ok());
        plat::GLDrawable drawable = surface_.Drawable();
        plat::WindowId window = plat::WindowId::None;
        ASSERT_EQ(renderer_.Init(&drawable, &window, kWidth, kHeight, 32, 24, 8, 1, false), RenderOk);
        plat::gl.Disable(GL_DITHER);
        RendererCapabilities = 0;
        renderer_.SetLightingMode(ModeHardware);
        renderer_.SetTransformMode(ModeHardware);
        renderer_.SetTexGenMode(ModeHardware);
        renderer_.DisableLightsFrom(0);
        RegisterMotionNodeTypes();
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
    }
    void TearDown() override
    {
        if (scene_) {
            scene_->Clear();
        }
        SetCurrentGraph(nullptr);
    }

    // A bright white lamp before the plane, as the sun is over the ring, and
    // one blob of the colour at the origin; written and read back as the
    // game's archives are.
    void Load(const std::string& file, Vector4D colour)
    {
        const std::string path = dir_.File(file);
        {
            Ref<j4SceneGraph> built = testkit::MakeNode<j4SceneGraph>();
            gamedata::GraphKit kit(*built);
            kit.OverlayCamera("Camera", "CameraShape");
            built->ActiveCameraName.Assign("CameraShape");
            auto* lamp = kit.Add<j4Light>("LampShape", kit.Transform("Lamp", nullptr, {0, 2, 6}));
            lamp->LightType = LightPoint;
            lamp->Intensity = 1.0f;
            gamedata::FigureKit figure(kit, "Figure_Paint");
            figure.Blob("FigureShape", nullptr, {0, 0, 0}, {1.5f, 1.5f, 1.0f}, colour, nullptr, 10, 6);
            ASSERT_TRUE(gamedata::SaveGraph(*built, path));
            built->Clear();
        }
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
        scene_ = testkit::MakeNode<j4SceneGraph>();
        ASSERT_TRUE(reader && scene_->ReadGraph(reader.get(), 0));
    }

    void DrawFrame()
    {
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

    // The pixel at height y (units) on the blob's middle line.
    testkit::Rgba At(float y) { return ReadPixel(kWidth / 2, static_cast<int>(kHeight / 2 + y * kPixelsPerUnit)); }

    testkit::HeadlessSurface surface_{kWidth, kHeight};
    j4GLRenderer renderer_;
    testkit::TempDir dir_;
    Ref<j4SceneGraph> scene_;
};

// The shade by which the pixel is the vertex colour, or -1 when its channels
// are not in the colour's proportions.
float ShadeOf(const testkit::Rgba& pixel, Vector4D colour)
{
    const float shade = pixel[2] / (colour.z * 255.0f);
    const float channels[3] = {colour.x, colour.y, colour.z};
    for (int c = 0; c < 3; ++c) {
        if (std::abs(pixel[c] - channels[c] * shade * 255.0f) > 4.0f) {
            return -1.0f;
        }
    }
    return shade;
}

TEST_F(FigurePaint, TheBlobShowsItsVertexColourShadedFromAbove)
{
    struct Case {
        const char* file;
        Vector4D colour;
    };
    // An archive each: textures read from a file are shared by its name.
    for (const Case& c : {Case{"bay.grf", kBay}, Case{"blue.grf", kBlue}}) {
        const Vector4D colour = c.colour;
        Load(c.file, colour);
        DrawFrame();
        const float top = ShadeOf(At(1.2f), colour), middle = ShadeOf(At(0.0f), colour),
                    bottom = ShadeOf(At(-1.2f), colour);
        // The vertex colours run from 0.45 of the colour underneath to all of it on top.
        for (float shade : {top, middle, bottom}) {
            EXPECT_GE(shade, 0.44f) << c.file;
            EXPECT_LE(shade, 1.01f) << c.file;
        }
        EXPECT_GT(top, middle + 0.05f) << c.file;
        EXPECT_GT(middle, bottom + 0.05f) << c.file;
        scene_->Clear();
        scene_ = {};
    }
}

}  // namespace
