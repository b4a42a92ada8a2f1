// One frame of a generated scene of 2,000 textured meshes under two lights,
// drawn headless through the generic OpenGL renderer: the frame time and the
// OpenGL calls per frame with the renderer's state caches, against the same
// frame drawn by a renderer that forgets its cached textures and colours
// before every draw.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Ratio.h"
#include "engine/core/j4Camera.h"
#include "engine/core/j4PixelMap.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4GLRenderer.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SceneGraph.h"
#include "engine/render/j4Shader.h"
#include "testkit/GLCallCounter.h"
#include "testkit/HeadlessGL.h"

namespace {

constexpr int kMeshes = 2000;
// Each material serves 2000 / 8 = 250 meshes in a row: meshes 0 to 249 take shader 0, mesh 250
// takes shader 1 and mesh 1999 takes shader 7.
constexpr int kMaterials = 8;

// Forgets what it bound and coloured before every draw, so every setting
// reaches OpenGL again.
class ForgetfulRenderer : public j4GLRenderer {
public:
    // Only the textures and the colour are forgotten, so the ratio shows the worth of those two
    // caches and not of any other state the renderer keeps.
    int32_t DrawIndexedMesh(int32_t primitive) override
    {
        ForgetBoundTextures();
        ForgetCurrentColor();
        return j4GLRenderer::DrawIndexedMesh(primitive);
    }
};

// The scene: a camera, two point lights, and 2,000 quads in a grid, each
// with one of eight shaders over eight 4x4 textures.
j4SceneGraph* BuildScene()
{
    // The scene is built anew for each benchmark call, so these registrations run more than once
    // in one program and have to bear it.
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    RendererCapabilities = 0;
    auto* scene = new j4SceneGraph;
    scene->BindAttributeTable();
    auto* camera = new j4Camera;
    camera->BindAttributeTable();
    camera->SetHorizontalFOV(90);
    camera->ZNear = 0.1f;
    camera->ZFar = 1000;
    scene->AddNode(camera);
    scene->AddChild(camera);
    scene->SetActiveCamera(camera);
    // The scene holds the camera by now, so the reference that came with new is given up. The
    // other nodes are handed over in the same way.
    camera->Release();

    std::vector<j4Shader*> shaders;
    for (int m = 0; m < kMaterials; ++m) {
        auto* texture = new j4Texture;
        texture->BindAttributeTable();
        texture->AllocatePixelMaps(1);
        texture->IsManaged = false;
        texture->Format = TextureARGB8888;
        texture->BytesPerPixel = 4;
        texture->Width = texture->Height = 4;
        // 4 x 4 pixels of 4 bytes each make 64 bytes.
        texture->PixelMapArray[0] = AllocatePixelMap(64);
        auto* shader = new j4Shader;
        shader->BindAttributeTable();
        shader->RefractionIndex = 1;
        shader->Color = {0.5f, 0.5f, 0.5f, 1};
        shader->TextureMaps[j4Shader::BaseMap].Texture.Assign(texture);
        shader->Compile(0);
        scene->AddNode(texture);
        scene->AddNode(shader);
        texture->Release();
        // This list holds plain pointers and owns nothing; after the Release below it relies on
        // the scene to keep the shaders alive.
        shaders.push_back(shader);
        shader->Release();
    }
    for (int l = 0; l < 2; ++l) {
        auto* place = new j4Transform;
        place->BindAttributeTable();
        place->Translate = {l == 0 ? -20.0f : 20.0f, 10, -30};
        auto* light = new j4Light;
        light->BindAttributeTable();
        light->LightType = LightPoint;
        light->Color = {0.5f, 0.5f, 0.5f, 1};
        scene->AddNode(place);
        scene->AddNode(light);
        place->AddChild(light);
        scene->AddChild(place);
        place->Release();
        light->Release();
    }
    const Vector3D corners[4] = {{-0.4f, -0.4f, 0}, {0.4f, -0.4f, 0}, {-0.4f, 0.4f, 0}, {0.4f, 0.4f, 0}};
    const Vector2D uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Both triangles run counter-clockwise seen from +z, the side the normals point to, so
    // back-face culling keeps them for a viewer looking along -z.
    const std::uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < kMeshes; ++i) {
        auto* place = new j4Transform;
        place->BindAttributeTable();
        // The meshes fill 50 columns and 40 rows: mesh 1234 is in column 34 and row 24, at x = 9,
        // y = 4. At a distance of 40 the 90 degree view reaches 40 units to either side, so the
        // full width is in sight.
        place->Translate = {static_cast<float>(i % 50) - 25.0f, static_cast<float>(i / 50) - 20.0f, -40};
        auto* mesh = new j4Mesh;
        mesh->BindAttributeTable();
        mesh->Allocate(4, 1);
        mesh->SetVertexPositions(corners, 4);
        mesh->SetTextureCoords(uvs, 0, 4);
        for (int v = 0; v < 4; ++v) {
            mesh->Normals[v] = {0, 0, 1};
            mesh->Colors[v] = {1, 1, 1, 1};
        }
        mesh->ComputeBounds();
        mesh->SetIndexListCount(1);
        mesh->AllocateIndexList(6, 0);
        mesh->SetIndexList(triangles, 0, 6);
        // Neighbours share their material, as the meshes of one object do.
        mesh->Shaders[0].Assign(shaders[static_cast<std::size_t>(i * kMaterials / kMeshes)]);
        scene->AddNode(place);
        scene->AddNode(mesh);
        place->AddChild(mesh);
        scene->AddChild(place);
        place->Release();
        mesh->Release();
    }
    // The lists are rebuilt once, after the last node has been attached, and not for each mesh.
    scene->RebuildLists();
    return scene;
}

void DrawFrame(j4SceneGraph& scene, j4Renderer& renderer)
{
    // Time moves on by 0.02 per frame, so successive frames are not drawn for the same moment.
    scene.SetTime(scene.CurrentTime + 0.02f);
    renderer.SetCullMode(CullBackface);
    // Apply has to come first: the frustum and view matrix are then read back from the renderer
    // into globals, before any child is rendered.
    static_cast<j4Camera*>(scene.GetActiveCamera())->Apply(&renderer);
    renderer.GetFrustum(&CurrentViewVolume.left);
    renderer.GetViewMatrix(&CurrentViewMatrix);
    renderer.ClearAll(0, 0, 0, 1, 1, 0);
    renderer.SetDepthTest(DepthBufferW, CompareLequal, true);
    // The loop ends at the first null child, so it needs no count but relies on GetChild giving
    // null past the end.
    for (int i = 0; j4HierarchyBase* child = scene.GetChild(i); ++i) {
        child->Render(&renderer, 0, 1);
    }
    scene.DrawLightSprites(&renderer);
}

// The two benchmarks differ only in the renderer type, so scene, settings and frame are the same
// on both sides.
template <class Renderer>
void BM_SceneFrame(benchmark::State& state)
{
    // Declared before the renderer, so the OpenGL context outlives it.
    testkit::HeadlessSurface surface(256, 256);
    Renderer renderer;
    plat::GLDrawable drawable = surface.Drawable();
    plat::WindowId window = plat::WindowId::None;
    if (!surface.Ok() || renderer.Init(&drawable, &window, 256, 256, 32, 24, 8, 1, false) != RenderOk) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    renderer.SetLightingMode(ModeHardware);
    renderer.SetTransformMode(ModeHardware);
    renderer.SetTexGenMode(ModeHardware);
    j4SceneGraph* scene = BuildScene();
    DrawFrame(*scene, renderer);  // uploads the textures
    // The counter starts after the warm-up frame, which keeps the texture uploads out of the calls
    // per frame.
    testkit::GLCallCounter counter;
    int frames = 0;
    for (auto _ : state) {
        DrawFrame(*scene, renderer);
        plat::gl.Finish();
        ++frames;
    }
    // The guard avoids dividing by zero when the loop ran no frame.
    state.counters["gl_calls_per_frame"] = frames ? static_cast<double>(counter.Total()) / frames : 0.0;
    // The scene is emptied and released while the renderer and its context still exist.
    scene->Clear();
    scene->Release();
}

BENCHMARK(BM_SceneFrame<j4GLRenderer>)->Name("SceneFrame/cached")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFrame<ForgetfulRenderer>)->Name("SceneFrame/uncached")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The ratio is cached over uncached, so a value below 1 is the share of the frame time left
    // when the caches are in use.
    return bench::RunWithRatios(argc, argv, {{"scene frame, cached / uncached", "SceneFrame/cached",
                                              "SceneFrame/uncached"}});
}
