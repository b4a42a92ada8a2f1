#pragma once
// The scene the scene-graph pixel tests draw, written as a graph file: a
// textured quad spanning x and y from -2.5 to 2.5 at depth 5 before a camera
// with a 90 degree view (the middle half of the 64 x 64 picture), and a point
// lamp a unit before the quad and four to its right. The fixture loads such
// files and draws a frame of them through the generic OpenGL renderer as the
// game's scene driver does.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "GLRendererFixture.h"
#include "engine/core/j4Camera.h"
#include "engine/core/j4GraphStream.h"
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

struct QuadScene {
    // The quad's 2 x 2 texture: blue, green, red, alpha bytes, row by row.
    std::array<std::uint8_t, 16> texels{};
    // Lit, the shader modulates its texture by the light model and the
    // vertex colours (which drive the emission) are black: white would
    // saturate every pixel before the light counts. Unlit, they are white.
    bool lit = false;
    bool lampOn = false;
};

inline bool WriteQuadScene(const std::string& path, const QuadScene& setup)
{
    using testkit::MakeNode;
    using testkit::Ref;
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
        quad->Colors[i] = setup.lit ? Vector4D{0, 0, 0, 1} : Vector4D{1, 1, 1, 1};
    }
    quad->ComputeBounds();
    quad->SetIndexListCount(1);
    quad->AllocateIndexList(6, 0);
    const std::uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    quad->SetIndexList(triangles, 0, 6);

    Ref<j4Texture> texture = MakeNode<j4Texture>("quadTexture");
    texture->AllocatePixelMaps(1);
    texture->IsManaged = false;
    texture->Format = TextureARGB8888;
    texture->BytesPerPixel = 4;
    texture->Width = texture->Height = 2;
    texture->PixelMapArray[0] = AllocatePixelMap(16);
    std::copy(setup.texels.begin(), setup.texels.end(), texture->PixelMapArray[0]);
    Ref<j4Shader> shader = MakeNode<j4Shader>("quadShader");
    shader->RefractionIndex = setup.lit ? 1.0f : 0.0f;  // lit textures modulate
    shader->Color = {0.5f, 0.5f, 0.5f, 1};
    shader->TextureMaps[j4Shader::BaseMap].Texture.Assign(texture.get());
    quad->Shaders[0].Assign(shader.get());

    Ref<j4Transform> lampPlace = MakeNode<j4Transform>("lampPlace");
    lampPlace->Translate = {4, 0, -4};
    Ref<j4Light> lamp = MakeNode<j4Light>("lamp");
    lamp->LightType = LightPoint;
    lamp->Color = {1, 1, 1, 1};
    lamp->On = setup.lampOn;

    for (j4Base* node : {static_cast<j4Base*>(camera.get()), static_cast<j4Base*>(place.get()),
                         static_cast<j4Base*>(quad.get()), static_cast<j4Base*>(texture.get()),
                         static_cast<j4Base*>(shader.get()), static_cast<j4Base*>(lampPlace.get()),
                         static_cast<j4Base*>(lamp.get())}) {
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

class QuadSceneTest : public GLRendererTest {
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        RendererCapabilities = 0;  // the generic renderer's single-texture passes
        // As the game sets its renderer up.
        renderer_.SetLightingMode(ModeHardware);
        renderer_.SetTransformMode(ModeHardware);
        renderer_.SetTexGenMode(ModeHardware);
        renderer_.DisableLightsFrom(0);
        SetTextureFolder((dir_.Path() / "textures").string().c_str());
        std::filesystem::create_directories(dir_.Path() / "textures");
    }
    void TearDown() override { SetTextureFolder(""); }

    testkit::Ref<j4SceneGraph> Load(const std::string& path)
    {
        testkit::Ref<j4SceneGraph> scene(new j4SceneGraph);
        scene->BindAttributeTable();
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
        EXPECT_TRUE(reader && scene->ReadGraph(reader.get(), 0)) << path;
        return scene;
    }

    // One frame in the order the game's scene driver follows.
    void DrawFrame(j4SceneGraph& scene, bool fog = false)
    {
        scene.SetTime(0.04f);
        scene.RunVisibilityPasses(&renderer_);
        auto* camera = static_cast<j4Camera*>(scene.GetActiveCamera());
        ASSERT_NE(camera, nullptr);
        camera->Apply(&renderer_);
        renderer_.GetFrustum(&CurrentViewVolume.left);
        renderer_.GetViewMatrix(&CurrentViewMatrix);
        if (fog) {
            // Linear fog from the eye to 10 units (distances over the far plane).
            renderer_.SetFogColor(0, 1, 0, 1);
            renderer_.SetFog(FogTable, 0, 0, 20.0f / 100.0f, 0);
        }
        renderer_.ClearAll(0, 0, 0, 1, 1, 0);
        renderer_.SetDepthTest(DepthBufferW, CompareLequal, false);
        renderer_.SetPassMask(0xFFFFFFFF);
        for (int i = 0; j4HierarchyBase* child = scene.GetChild(i); ++i) {
            child->Render(&renderer_, 0, 1);
        }
        renderer_.SetDepthTest(DepthBufferW, CompareLequal, true);
        scene.DrawOcclusionDebug(&renderer_);
        renderer_.SetDepthTest(DepthBufferW, CompareLequal, false);
        scene.DrawLightSprites(&renderer_);
        renderer_.SetDepthTest(DepthBufferW, CompareLequal, true);
        renderer_.SetFog(FogNone, 0, 0, 0, 0);
    }

    testkit::TempDir dir_;
};
