// The game renderer's costs against the plain work they wrap:
// - the shadow projections rebuilt at full load (2 lights, 4 casters, 30
//   ground meshes, 4 probes each) against the same segment tests in a plain
//   loop;
// - a game frame of 2,000 meshes through the shadow scene graph, shadows
//   off, against the engine's plain scene-graph frame;
// - a blended 512 x 512 upload with its mipmaps against a plain copy and one
//   sub-image upload.
#include <benchmark/benchmark.h>

#include <cstring>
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
#include "framework/GImage.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Texture.h"
#include "testkit/HeadlessGL.h"

namespace {

// ------------------------------------------------------------ projections

// A segment test that costs a little arithmetic and misses, as most probes do.
class Missing : public j4Transform {
public:
    bool IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord*) override
    {
        sink += x0 * x1 + y0 * y1 + z0 * z1;
        return false;
    }
    // Keeps the result of the arithmetic in the node, so that the compiler has a reason to do it.
    float sink = 0;
};

// The barrier: a circle of radius 8 hit at height 0.5.
class Ring : public j4Transform {
public:
    // Hits whatever the start and the heights are: the far end is pulled in to radius 8 and the
    // normal points back to the axis. An end at (300, 0.5, 0) gives the hit (8, 0.5, 0) and the
    // normal (-1, 0, 0). The end must not lie on the axis, where length is 0.
    bool IntersectSegment(float, float, float, float x1, float, float z1, j4HitRecord* hit) override
    {
        const float length = std::sqrt(x1 * x1 + z1 * z1);
        hit->hit = 1;
        hit->hitPoint = {8 * x1 / length, 0.5f, 8 * z1 / length};
        hit->normal = {-x1 / length, 0, -z1 / length};
        return true;
    }
};

// The caller owns the node it gets and has to Release it, either in a destructor or as soon as a
// scene has taken the node.
template <class T>
T* New()
{
    T* node = new T;
    node->BindAttributeTable();
    return node;
}

// One rebuild's worth of input: 2 lights * 4 casters * 30 meshes * 4 probes = 960 mesh tests, and
// 2 * 4 * 2 = 16 tests against the barrier. Both projection benchmarks build it anew, so they work
// on equal data.
struct FullLoad {
    FullLoad()
    {
        // The node types are registered before the first New, here as in BuildScene; nodes added
        // later belong below these lines.
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        graph = New<GJ4ShadowSceneGraph>();
        graph->occluder = ring = New<Ring>();
        for (int l = 0; l < 2; ++l) {
            lights.push_back(New<j4Transform>());
            lights.back()->Translate = {l == 0 ? -20.0f : -15.0f, 30, l == 0 ? 5.0f : -5.0f};
            graph->shadowLights.push_back(lights.back());
        }
        for (int c = 0; c < 4; ++c) {
            auto* caster = New<j4Transform>();
            auto* body = New<j4Transform>();
            body->BoundingBoxMin = {-0.5f, 0, -0.5f};
            body->BoundingBoxMax = {0.5f, 2, 0.5f};
            caster->AppendChild(body);
            // The caster's box is copied from its body by hand: 1 wide, 2 high, standing on the
            // ground. Change both together.
            caster->BoundingBoxMin = body->BoundingBoxMin;
            caster->BoundingBoxMax = body->BoundingBoxMax;
            auto* anchor = New<j4Transform>();
            // The world matrix is written directly, as no frame is run here to derive it. The
            // anchors go from (6, 0) to (6.6, 1.5) in x and z, about 6.8 from the axis at most and
            // so inside the barrier's radius of 8.
            anchor->WorldTransformMatrix = Matrix4D::MakeTranslation(6.0f + 0.2f * c, 0, 0.5f * c);
            graph->casters.push_back(caster);
            graph->anchors.push_back(anchor);
            nodes.insert(nodes.end(), {caster, body, anchor});
        }
        for (int m = 0; m < 30; ++m) {
            meshes.push_back(New<Missing>());
            graph->groundMeshes.push_back(meshes.back());
        }
    }
    // Each node made in the constructor is in exactly one of nodes, lights, meshes, ring and
    // graph, and so is released once. A body is in nodes although it is also its caster's child,
    // because the reference from New is still ours.
    ~FullLoad()
    {
        for (j4Base* node : nodes) {
            node->Release();
        }
        for (j4Base* node : lights) {
            node->Release();
        }
        for (j4Base* node : meshes) {
            node->Release();
        }
        ring->Release();
        graph->Release();
    }
    GJ4ShadowSceneGraph* graph;
    Ring* ring;
    std::vector<j4Transform*> lights;
    std::vector<Missing*> meshes;
    std::vector<j4Base*> nodes;
};

void BM_ProjectionRebuild(benchmark::State& state)
{
    FullLoad load;
    for (auto _ : state) {
        benchmark::DoNotOptimize(load.graph->RebuildProjections());
    }
}

// The same segment tests: per light and caster the barrier twice, then four
// probes against each of the thirty meshes.
void BM_ProjectionSegmentsOnly(benchmark::State& state)
{
    FullLoad load;
    for (auto _ : state) {
        for (j4Transform* light : load.lights) {
            const Vector3D p = light->Translate;
            for (std::size_t c = 0; c < load.graph->casters.size(); ++c) {
                const Matrix4D& a = load.graph->anchors[c]->WorldTransformMatrix;
                for (int twice = 0; twice < 2; ++twice) {
                    j4HitRecord hit{};
                    // The segment runs from the axis through the anchor to fifty times its
                    // distance; m[12] and m[14] are the anchor's x and z. For the second caster,
                    // at (6.2, 0.5), it ends at (310, 25), and Ring answers with about (7.97,
                    // 0.64).
                    load.graph->occluder->IntersectSegment(0, 0.5f, 0, 50 * a.m[12], 0.5f, 50 * a.m[14], &hit);
                    benchmark::DoNotOptimize(hit);
                }
                float box[6];
                load.graph->casters[c]->GetBoundingBox(box);
                // Through the base, as the graph sees its ground meshes.
                for (j4HierarchyBase* mesh : load.graph->groundMeshes) {
                    for (int probe = 0; probe < 4; ++probe) {
                        j4HitRecord hit{};
                        // The four probes take the corners of one side of the box: probes 0 and 1
                        // use box[4], 2 and 3 use box[1], even ones box[0] and odd ones box[3],
                        // with box[5] throughout.
                        mesh->IntersectSegment(p.x, p.y, p.z, 100 * (box[probe % 2 ? 3 : 0] - p.x),
                                               100 * (box[probe < 2 ? 4 : 1] - p.y), 100 * (box[5] - p.z), &hit);
                    }
                }
            }
        }
        // Makes the compiler treat the sums in the meshes as read, so the probes of a pass cannot
        // be dropped or merged with the next.
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_ProjectionRebuild)->Name("Projections/rebuild");
BENCHMARK(BM_ProjectionSegmentsOnly)->Name("Projections/segments");

// ------------------------------------------------------------------ frames

constexpr int kMeshes = 2000;

// Builds the same scene for either graph type, so the two frame benchmarks differ only in how the
// graph draws it. No shadow lights or casters are filled in.
template <class Graph>
Graph* BuildScene()
{
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    // Set anew for each scene, after the renderer's Init and before the shaders compile, so both
    // frame benchmarks build under the same value.
    RendererCapabilities = 0;
    Graph* scene = New<Graph>();
    auto* camera = New<j4Camera>();
    camera->SetHorizontalFOV(90);
    camera->ZNear = 0.1f;
    camera->ZFar = 1000;
    scene->AddNode(camera);
    scene->AddChild(camera);
    scene->SetActiveCamera(camera);
    // Our reference goes once the scene has the camera. PlainFrame still gets it from
    // GetActiveCamera, so the scene's hold is what keeps it alive from here on.
    camera->Release();
    std::vector<j4Shader*> shaders;
    for (int m = 0; m < 8; ++m) {
        auto* texture = New<j4Texture>();
        texture->AllocatePixelMaps(1);
        texture->IsManaged = false;
        texture->Format = TextureARGB8888;
        texture->BytesPerPixel = 4;
        texture->Width = texture->Height = 4;
        // 4 * 4 texels of 4 bytes are 64 bytes; this has to follow the size and format set above.
        texture->PixelMapArray[0] = AllocatePixelMap(64);
        auto* shader = New<j4Shader>();
        shader->RefractionIndex = 1;
        shader->Color = {0.5f, 0.5f, 0.5f, 1};
        shader->TextureMaps[j4Shader::BaseMap].Texture.Assign(texture);
        shader->Compile(0);
        scene->AddNode(texture);
        scene->AddNode(shader);
        texture->Release();
        // The list keeps bare pointers beyond the Release below; they stay good because AddNode
        // has put the shaders into the scene.
        shaders.push_back(shader);
        shader->Release();
    }
    const Vector3D corners[4] = {{-0.4f, -0.4f, 0}, {0.4f, -0.4f, 0}, {-0.4f, 0.4f, 0}, {0.4f, 0.4f, 0}};
    const Vector2D uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Two triangles share the edge between corners 1 and 2, and both run counter-clockwise seen
    // from +z, the side the normals point to.
    const std::uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < kMeshes; ++i) {
        auto* place = New<j4Transform>();
        // A grid of 50 columns and 40 rows: mesh 1234 is in column 34 and row 24, so at x = 9, y =
        // 4. From the origin, a 90 degree view reaches 40 units to either side at this depth, so
        // all columns fit in.
        place->Translate = {static_cast<float>(i % 50) - 25.0f, static_cast<float>(i / 50) - 20.0f, -40};
        auto* mesh = New<j4Mesh>();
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
        // Neighbours share a shader in runs of 250: meshes 0 to 249 use the first, and mesh 1234
        // gets 9872 / 2000 = 4. The 8 has to match the number of shaders made above.
        mesh->Shaders[0].Assign(shaders[static_cast<std::size_t>(i * 8 / kMeshes)]);
        scene->AddNode(place);
        scene->AddNode(mesh);
        place->AddChild(mesh);
        scene->AddChild(place);
        place->Release();
        mesh->Release();
    }
    // Comes last, when all nodes and children are in the scene.
    scene->RebuildLists();
    return scene;
}

// The engine's own frame, as its scene driver draws it.
void PlainFrame(j4SceneGraph& scene, j4Renderer& renderer)
{
    scene.SetTime(scene.CurrentTime + 0.02f);
    scene.RunVisibilityPasses(&renderer);
    // The camera is applied first, because the next two calls read the frustum and view matrix
    // back from the renderer into the globals.
    static_cast<j4Camera*>(scene.GetActiveCamera())->Apply(&renderer);
    renderer.GetFrustum(&CurrentViewVolume.left);
    renderer.GetViewMatrix(&CurrentViewMatrix);
    renderer.ClearAll(0.63f, 0.63f, 0.63f, 1, 1, 0);
    renderer.SetDepthTest(DepthBufferW, CompareLequal, false);
    renderer.SetPassMask(0xFFFFFFFF);
    // GetChild returns null past the last child, which ends the loop.
    for (int i = 0; j4HierarchyBase* child = scene.GetChild(i); ++i) {
        child->Render(&renderer, 0, 1);
    }
    renderer.SetDepthTest(DepthBufferW, CompareLequal, true);
    scene.DrawOcclusionDebug(&renderer);
    renderer.SetDepthTest(DepthBufferW, CompareLequal, false);
    scene.DrawLightSprites(&renderer);
    // Sets the state back to true, so that the next frame's ClearAll does not run with the false
    // used for the light sprites.
    renderer.SetDepthTest(DepthBufferW, CompareLequal, true);
}

// The surface is declared before the renderer and so is destroyed after it. The benchmarks declare
// this object first for the same reason: scene and textures are released while it still exists.
struct Headless {
    Headless() : surface(256, 256)
    {
        plat::GLDrawable drawable = surface.Drawable();
        plat::WindowId window = plat::WindowId::None;
        // Init is tried only on a working surface; ok stays false otherwise, and the benchmarks
        // then skip themselves.
        ok = surface.Ok() && renderer.Init(&drawable, &window, 256, 256, 32, 24, 8, 1, false) == RenderOk;
        renderer.SetLightingMode(ModeHardware);
        renderer.SetTransformMode(ModeHardware);
        renderer.SetTexGenMode(ModeHardware);
    }
    testkit::HeadlessSurface surface;
    j4GLRenderer renderer;
    bool ok = false;
};

void BM_GameFrame(benchmark::State& state)
{
    Headless gl;
    if (!gl.ok) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    GJ4ShadowSceneGraph* scene = BuildScene<GJ4ShadowSceneGraph>();
    auto frame = [&] {
        scene->SetTime(scene->CurrentTime + 0.02f);
        scene->Render(&gl.renderer);
    };
    // One frame outside the loop takes the work that only a first frame has.
    frame();
    for (auto _ : state) {
        frame();
        // Finish waits until OpenGL has carried out the frame's commands, so a pass holds the
        // drawing and not just the queueing.
        plat::gl.Finish();
    }
    scene->Clear();
    scene->Release();
}

void BM_PlainFrame(benchmark::State& state)
{
    Headless gl;
    if (!gl.ok) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    j4SceneGraph* scene = BuildScene<j4SceneGraph>();
    PlainFrame(*scene, gl.renderer);
    for (auto _ : state) {
        PlainFrame(*scene, gl.renderer);
        plat::gl.Finish();
    }
    scene->Clear();
    scene->Release();
}

BENCHMARK(BM_GameFrame)->Name("Frame/game")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFrame)->Name("Frame/plain")->Unit(benchmark::kMillisecond);

// ----------------------------------------------------------------- uploads

constexpr int kSide = 512;

struct UploadTarget {
    UploadTarget()
    {
        texture = New<GJ4Texture>();
        texture->AllocatePixelMaps(1);
        texture->IsManaged = false;
        texture->Format = TextureARGB8888;
        texture->BytesPerPixel = 4;
        texture->Width = texture->Height = kSide;
        texture->MinFilterMode = 5;
        // Room for the whole mipmap chain, of which the memset below fills only the full-size
        // level: 512 * 512 * 4 = 1,048,576 bytes.
        texture->PixelMapArray[0] = AllocatePixelMap(MipmapChainBytes(kSide, kSide));
        std::memset(texture->PixelMapArray[0], 0x40, static_cast<std::size_t>(kSide) * kSide * 4);
        frame.Create(kSide, kSide, 4, false);
        for (int i = 0; i < kSide * kSide; ++i) {
            std::uint8_t* p = frame.GetPixels() + i * 4;
            p[0] = static_cast<std::uint8_t>(i);
            p[1] = 200;
            p[2] = 30;
            // The fourth byte grows by one every 8 pixels and wraps after 2,048, which is four
            // rows, so the image holds each value from 0 to 255.
            p[3] = static_cast<std::uint8_t>(i >> 3);
        }
    }
    ~UploadTarget() { texture->Release(); }
    GJ4Texture* texture;
    GImage frame;
};

void BM_BlendedUpload(benchmark::State& state)
{
    Headless gl;
    if (!gl.ok) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    UploadTarget target;
    // Bound once before the loop, so the cost of the first bind is in no pass.
    target.texture->Bind(&gl.renderer, 0, 0);
    for (auto _ : state) {
        target.texture->UploadImage(0, 0, &target.frame, true);
        plat::gl.Finish();
    }
}

void BM_PlainUpload(benchmark::State& state)
{
    Headless gl;
    if (!gl.ok) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    UploadTarget target;
    target.texture->Bind(&gl.renderer, 0, 0);
    // Allocated once, so a pass pays for the copy alone. The memcpy takes copy.size() bytes from
    // the frame, whose pixels lie 4 bytes apart without gaps.
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        std::memcpy(copy.data(), target.frame.GetPixels(), copy.size());
        // The handle is read after the Bind above; keep that order.
        gl.renderer.UpdateTextureRegion(target.texture->PixelMapHandleArray[0], 0, 0, 0, kSide, kSide,
                                        TextureABGR8888, copy.data());
        plat::gl.Finish();
    }
}

BENCHMARK(BM_BlendedUpload)->Name("Upload/blended")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainUpload)->Name("Upload/plain")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // These are the names given with Name() at the registrations, not those of the functions.
    return bench::RunWithRatios(argc, argv,
                                {{"projection rebuild / its segment tests (target <= 1.2)", "Projections/rebuild",
                                  "Projections/segments"},
                                 {"game frame / plain scene-graph frame (target <= 1.1)", "Frame/game", "Frame/plain"},
                                 {"blended upload with mipmaps / copy and sub-image (target <= 2)", "Upload/blended",
                                  "Upload/plain"}});
}
