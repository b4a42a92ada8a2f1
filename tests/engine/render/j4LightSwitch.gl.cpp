// A lamp switched off and on between frames of a scene drawn through the
// generic OpenGL renderer: each frame must look exactly as the lamp's state
// of that frame says, whatever the frame before it lit.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "GLRendererFixture.h"
#include "engine/core/j4Camera.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4PixelMap.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SceneGraph.h"
#include "engine/render/j4Shader.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::PixelNear;
using testkit::ReadPixel;
using testkit::Ref;

// A white-textured quad filling the middle half of the picture, five units before a
// camera with a 90 degree view, and a point lamp off to its right.
bool WriteScene(const std::string& path, bool on)
{
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    scene->ActiveCameraName.Assign("cam");
    Ref<j4Camera> camera = MakeNode<j4Camera>("cam");
    camera->SetHorizontalFOV(90);
    camera->ZNear = 0.1f;
    camera->ZFar = 100;
    Ref<j4Transform> place = MakeNode<j4Transform>("quadPlace");
    place->Translate = {0, 0, -5};
    Ref<j4Mesh> quad = MakeNode<j4Mesh>("quad");
    quad->Allocate(4, 1);
    const Vector3D corners[4] = {{-2.5f, -2.5f, 0}, {2.5f, -2.5f, 0}, {-2.5f, 2.5f, 0}, {2.5f, 2.5f, 0}};
    const Vector2D uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    quad->SetVertexPositions(corners, 4);
    quad->SetTextureCoords(uvs, 0, 4);
    for (int i = 0; i < 4; ++i) {
        quad->Normals[i] = {0, 0, 1};
        quad->Colors[i] = {0, 0, 0, 1};  // no emission: only the light model shows
    }
    quad->ComputeBounds();
    quad->SetIndexListCount(1);
    quad->AllocateIndexList(6, 0);
    const std::uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    quad->SetIndexList(triangles, 0, 6);
    Ref<j4Texture> texture = MakeNode<j4Texture>("white");
    texture->AllocatePixelMaps(1);
    texture->IsManaged = false;
    texture->Format = TextureARGB8888;
    texture->BytesPerPixel = 4;
    texture->Width = texture->Height = 2;
    texture->PixelMapArray[0] = AllocatePixelMap(16);
    std::fill(texture->PixelMapArray[0], texture->PixelMapArray[0] + 16, std::uint8_t{255});
    Ref<j4Shader> shader = MakeNode<j4Shader>("quadShader");
    shader->RefractionIndex = 1.0f;  // lit textures modulate
    shader->Color = {0.5f, 0.5f, 0.5f, 1};
    shader->TextureMaps[j4Shader::BaseMap].Texture.Assign(texture.get());
    quad->Shaders[0].Assign(shader.get());

    Ref<j4Transform> lampPlace = MakeNode<j4Transform>("lampPlace");
    lampPlace->Translate = {4, 0, -4};
    Ref<j4Light> lamp = MakeNode<j4Light>("lamp");
    lamp->LightType = LightPoint;
    lamp->Color = {1, 1, 1, 1};
    lamp->On = on;

    for (j4Base* node : {static_cast<j4Base*>(camera.get()), static_cast<j4Base*>(place.get()),
                         static_cast<j4Base*>(quad.get()), static_cast<j4Base*>(texture.get()), static_cast<j4Base*>(shader.get()),
                         static_cast<j4Base*>(lampPlace.get()), static_cast<j4Base*>(lamp.get())}) {
        scene->AddNode(node);
    }
    place->AddChild(quad.get());
    lampPlace->AddChild(lamp.get());
    scene->AddChild(camera.get());
    scene->AddChild(place.get());
    scene->AddChild(lampPlace.get());
    std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
    const bool ok = writer && scene->Write(writer.get());
    scene->Clear();
    return ok;
}

class LightSwitch : public GLRendererTest {
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        RendererCapabilities = 0;
        renderer_.SetLightingMode(ModeHardware);
        renderer_.SetTransformMode(ModeHardware);
        renderer_.SetTexGenMode(ModeHardware);
        renderer_.DisableLightsFrom(0);
        SetTextureFolder((dir_.Path() / "textures").string().c_str());
        std::filesystem::create_directories(dir_.Path() / "textures");
    }
    void TearDown() override { SetTextureFolder(""); }

    Ref<j4SceneGraph> Load(bool on)
    {
        const std::string path = dir_.File(on ? "on.zna" : "off.zna");
        EXPECT_TRUE(WriteScene(path, on));
        Ref<j4SceneGraph> scene(new j4SceneGraph);
        scene->BindAttributeTable();
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
        EXPECT_TRUE(reader && scene->ReadGraph(reader.get(), 0));
        return scene;
    }

    static j4Light* LampOf(j4SceneGraph& scene)
    {
        for (j4NodeListEntry* e = scene.GetNodeList(); e; e = e->next) {
            if (j4Base* node = e->node.Get(); node && node->IsA(j4TypeLight)) {
                return static_cast<j4Light*>(node);
            }
        }
        return nullptr;
    }

    // One frame as the game's scene driver draws it; returns the pixels in
    // the left and right halves of the quad.
    std::pair<testkit::Rgba, testkit::Rgba> DrawFrame(j4SceneGraph& scene)
    {
        scene.SetTime(0.04f);
        scene.RunVisibilityPasses(&renderer_);
        auto* camera = static_cast<j4Camera*>(scene.GetActiveCamera());
        EXPECT_NE(camera, nullptr);
        if (camera) {
            camera->Apply(&renderer_);
        }
        renderer_.GetFrustum(&CurrentViewVolume.left);
        renderer_.GetViewMatrix(&CurrentViewMatrix);
        renderer_.ClearAll(0, 0, 0, 1, 1, 0);
        renderer_.SetPassMask(0xFFFFFFFF);
        for (int i = 0; j4HierarchyBase* child = scene.GetChild(i); ++i) {
            child->Render(&renderer_, 0, 1);
        }
        return {ReadPixel(20, 32), ReadPixel(44, 32)};
    }

    testkit::TempDir dir_;
};

TEST_F(LightSwitch, EachFrameIsLitAsTheLampIsThen)
{
    // How the quad looks with a lamp that was never on.
    Ref<j4SceneGraph> dark = Load(false);
    const auto unlit = DrawFrame(*dark);
    dark->Clear();

    Ref<j4SceneGraph> scene = Load(true);
    j4Light* lamp = LampOf(*scene);
    ASSERT_NE(lamp, nullptr);
    const auto lit = DrawFrame(*scene);
    // The lamp on the right lights the right half more.
    EXPECT_GT(lit.second[0], unlit.second[0] + 20);
    EXPECT_GT(lit.second[0], lit.first[0] + 10);

    lamp->On = false;
    const auto off = DrawFrame(*scene);
    EXPECT_TRUE(PixelNear(off.first, unlit.first, 1));
    EXPECT_TRUE(PixelNear(off.second, unlit.second, 1));

    lamp->On = true;
    const auto on = DrawFrame(*scene);
    EXPECT_TRUE(PixelNear(on.first, lit.first, 1));
    EXPECT_TRUE(PixelNear(on.second, lit.second, 1));
    scene->Clear();
}

// Loading a light does not count it as in use, so the renderer itself must
// know which OpenGL lights it switched on: each of these leaves one on
// beyond the lights in use, and the call after it must still turn it off.
TEST_F(LightSwitch, TheRendererTurnsOffEveryLightItSwitchedOn)
{
    struct Case {
        const char* what;
        int light;
        void (*leave)(j4GLRenderer&);  // leaves the light on beyond the count
        void (*clear)(j4GLRenderer&);  // must turn it off
    } cases[] = {
        {"Reset clears the count first", 2, [](j4GLRenderer&) {}, [](j4GLRenderer& r) { r.Reset(); }},
        {"none counted, all off", 5, [](j4GLRenderer&) {}, [](j4GLRenderer& r) { r.DisableLightsFrom(0); }},
        {"back to the saved count", 3, [](j4GLRenderer& r) { r.SetSavedLightCount(1); },
         [](j4GLRenderer& r) { r.RestoreLightCount(); }},
        {"all eight in use, then none", 7, [](j4GLRenderer& r) { r.DisableLightsFrom(8); },
         [](j4GLRenderer& r) { r.DisableLightsFrom(0); }},
    };
    for (const Case& c : cases) {
        renderer_.SetPointLight(c.light, 1, 1, 1, 0, 0, 0, 1, FalloffNone);
        c.leave(renderer_);
        ASSERT_TRUE(plat::gl.IsEnabled(GL_LIGHT0 + c.light)) << c.what;
        c.clear(renderer_);
        EXPECT_FALSE(plat::gl.IsEnabled(GL_LIGHT0 + c.light)) << c.what;
    }
}

}  // namespace
