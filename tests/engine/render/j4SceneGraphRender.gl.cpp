// A small scene written as a graph file with its texture, read back into a
// scene graph, ticked and drawn through the generic OpenGL renderer: a
// camera, a textured quad with its shader, a light beside it, and fog.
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
#include "testkit/ZipWriter.h"

namespace {

using testkit::MakeNode;
using testkit::PixelNear;
using testkit::ReadPixel;
using testkit::Ref;

// Builds the scene and writes it to path; its texture goes into the texture
// folder. The quad spans x and y from -2.5 to 2.5 at depth 5 before a camera
// with a 90 degree view: the middle half of the picture. Its texture is red
// on the left and blue on the right.
bool WriteScene(const std::string& path, bool lit)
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
        // Lit, the vertex colours drive the emission: white would saturate
        // every pixel before the light counts.
        quad->Colors[i] = lit ? Vector4D{0, 0, 0, 1} : Vector4D{1, 1, 1, 1};
    }
    quad->ComputeBounds();
    quad->SetIndexListCount(1);
    quad->AllocateIndexList(6, 0);
    const std::uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    quad->SetIndexList(triangles, 0, 6);

    Ref<j4Texture> texture = MakeNode<j4Texture>("checker");
    texture->AllocatePixelMaps(1);
    texture->IsManaged = false;
    texture->Format = TextureARGB8888;
    texture->BytesPerPixel = 4;
    texture->Width = texture->Height = 2;
    // Blue, green, red, alpha bytes: left column red, right column blue.
    const std::uint8_t texels[16] = {0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255};
    texture->PixelMapArray[0] = AllocatePixelMap(16);
    std::copy(std::begin(texels), std::end(texels), texture->PixelMapArray[0]);
    Ref<j4Shader> shader = MakeNode<j4Shader>("quadShader");
    shader->RefractionIndex = lit ? 1.0f : 0.0f;  // lit textures modulate
    shader->Color = {0.5f, 0.5f, 0.5f, 1};
    shader->TextureMaps[j4Shader::BaseMap].Texture.Assign(texture.get());
    quad->Shaders[0].Assign(shader.get());

    Ref<j4Transform> lamp = MakeNode<j4Transform>("lampPlace");
    lamp->Translate = {4, 0, -4};
    Ref<j4Light> light = MakeNode<j4Light>("lamp");
    light->LightType = LightPoint;
    light->Color = {1, 1, 1, 1};
    light->On = lit;

    for (j4Base* node : {static_cast<j4Base*>(camera.get()), static_cast<j4Base*>(place.get()),
                         static_cast<j4Base*>(quad.get()), static_cast<j4Base*>(texture.get()),
                         static_cast<j4Base*>(shader.get()), static_cast<j4Base*>(lamp.get()),
                         static_cast<j4Base*>(light.get())}) {
        scene->AddNode(node);
    }
    place->AddChild(quad.get());
    lamp->AddChild(light.get());
    scene->AddChild(camera.get());
    scene->AddChild(place.get());
    scene->AddChild(lamp.get());
    std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
    const bool ok = writer && scene->Write(writer.get());
    scene->Clear();
    return ok;
}

class SceneRender : public GLRendererTest {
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

    Ref<j4SceneGraph> Load(const std::string& path)
    {
        Ref<j4SceneGraph> scene(new j4SceneGraph);
        scene->BindAttributeTable();
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
        EXPECT_TRUE(reader && scene->ReadGraph(reader.get(), 0)) << path;
        return scene;
    }

    // One frame in the order the game's scene driver follows.
    void DrawFrame(j4SceneGraph& scene, bool fog)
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

    void Release(Ref<j4SceneGraph>& scene)
    {
        scene->Clear();  // the textures go while the renderer is there
        scene = Ref<j4SceneGraph>();
    }

    testkit::TempDir dir_;
};

TEST_F(SceneRender, TheTexturedQuadLandsWhereTheCameraSeesIt)
{
    for (const char* extension : {".zna", ".znb"}) {
        const std::string path = dir_.File(std::string("scene") + extension);
        ASSERT_TRUE(WriteScene(path, false));
        Ref<j4SceneGraph> scene = Load(path);
        DrawFrame(*scene, false);
        EXPECT_TRUE(PixelNear(ReadPixel(20, 32), {255, 0, 0, 255})) << extension;  // left half of the quad
        EXPECT_TRUE(PixelNear(ReadPixel(44, 32), {0, 0, 255, 255})) << extension;  // right half
        EXPECT_TRUE(PixelNear(ReadPixel(8, 32), {0, 0, 0, 255})) << extension;     // beside it
        EXPECT_TRUE(PixelNear(ReadPixel(32, 56), {0, 0, 0, 255})) << extension;    // above it
        Release(scene);
    }
}

TEST_F(SceneRender, AnArchiveCarriesTheSceneWithItsTexture)
{
    const std::string znb = dir_.File("inner.znb");
    ASSERT_TRUE(WriteScene(znb, false));
    std::vector<testkit::ZipEntry> entries{{"scene.znb", testkit::ReadBytes(znb), true, ""}};
    for (const auto& file : std::filesystem::directory_iterator(dir_.Path() / "textures")) {
        entries.push_back({"textures\\" + file.path().filename().string(), testkit::ReadBytes(file.path().string()), true, ""});
    }
    const std::string grf = dir_.File("scene.grf");
    ASSERT_TRUE(testkit::WriteZip(grf, entries));
    std::filesystem::remove_all(dir_.Path() / "textures");  // only the archive has it now
    Ref<j4SceneGraph> scene = Load(grf);
    DrawFrame(*scene, false);
    EXPECT_TRUE(PixelNear(ReadPixel(20, 32), {255, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(44, 32), {0, 0, 255, 255}));
    Release(scene);
}

TEST_F(SceneRender, FogBlendsTheQuadHalfwayToTheFogColour)
{
    const std::string path = dir_.File("fogged.zna");
    ASSERT_TRUE(WriteScene(path, false));
    Ref<j4SceneGraph> scene = Load(path);
    DrawFrame(*scene, true);
    // At depth 5 of a fog reaching 10: half texture, half fog.
    EXPECT_TRUE(PixelNear(ReadPixel(20, 32), {128, 128, 0, 255}, 3));
    EXPECT_TRUE(PixelNear(ReadPixel(44, 32), {0, 128, 128, 255}, 3));
    Release(scene);
}

TEST_F(SceneRender, ThePointLightOnTheRightLightsTheQuadFromTheRight)
{
    const std::string path = dir_.File("lit.zna");
    ASSERT_TRUE(WriteScene(path, true));
    Ref<j4SceneGraph> scene = Load(path);
    DrawFrame(*scene, false);
    // Texture times (ambient 0.4 + diffuse 0.5 * N.L) per vertex: the lamp
    // at x 4, a unit in front of the quad, meets the right half more steeply.
    const testkit::Rgba left = ReadPixel(20, 32);  // red texel
    const testkit::Rgba right = ReadPixel(44, 32);  // blue texel
    EXPECT_TRUE(PixelNear(left, {123, 0, 0, 255}, 4));
    EXPECT_TRUE(PixelNear(right, {0, 0, 141, 255}, 4));
    EXPECT_GT(right[2], left[0] + 10);
    Release(scene);
}

}  // namespace
