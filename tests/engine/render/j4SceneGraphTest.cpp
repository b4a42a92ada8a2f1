/*
 * Drives a scene graph in memory and checks its clock, light sprites, camera choice, registrations
 * and occlusion pass. The fixture gives each test a scene that already holds one node recording
 * the times it is evaluated at, so the clock is judged by what that node sees. Drawing goes to a
 * renderer that logs its calls, and the tests check which calls come, with what arguments and in
 * what order. The reading tests write a set of nodes to a temporary file, close it, and read it
 * into a second scene.
 */
#include "engine/render/j4SceneGraph.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4Camera.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4PixelMap.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4GeneralAttributes.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4OcclusionMap.h"
#include "engine/render/j4Shader.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::RecordingRenderer;
using testkit::Ref;

// A node that counts its evaluations.
class Counter : public j4Base {
public:
    // Notes the time first, then passes it to the base class so that the node is still evaluated
    // as a plain one.
    void SetTime(float t) override
    {
        times.push_back(t);
        j4Base::SetTime(t);
    }
    // One entry per evaluation in call order: the size tells how many steps a frame took, the
    // values which graph times they had.
    std::vector<float> times;
};

class SceneGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before each test, so both registrations are repeated within one program run
        // and have to tolerate that.
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        scene = Ref<j4SceneGraph>(new j4SceneGraph);
        scene->BindAttributeTable();
        counter = Ref<Counter>(new Counter);
        scene->AddNode(counter.get());
        // Comes after AddNode so that the rebuilt lists take in the counter, whose evaluations the
        // clock tests count.
        scene->RebuildLists();
    }
    Ref<j4SceneGraph> scene;
    Ref<Counter> counter;
};

TEST_F(SceneGraph, TimeAdvancesInBoundedStepsAndCarriesOvershootAndLongPauses)
{
    // With steps of 0.02 a frame of 0.05 needs three: 0.02, 0.04, 0.06. The graph is then 0.01
    // ahead, which LastTime keeps as -0.01 to be taken off the next frame.
    scene->MaxTimeStep = 0.02f;
    scene->SetTime(0.05f);
    ASSERT_EQ(counter->times.size(), 3u);
    EXPECT_NEAR(counter->times[2], 0.06f, 1e-6f);
    EXPECT_NEAR(scene->LastTime, -0.01f, 1e-6f);
    EXPECT_EQ(j4SceneGraph::Current(), scene.get());

    // A long pause: eight steps now, the rest in the calls that follow.
    counter->times.clear();
    // One more second less the 0.01 already ahead leaves 0.99 to evaluate, 50 steps of 0.02, far
    // above the limit for one call.
    scene->SetTime(1.05f);
    EXPECT_EQ(counter->times.size(), std::size_t{j4SceneGraph::kMaxStepsPerCall});
    counter->times.clear();
    // The same time again, so no new time has passed: these steps come out of the backlog alone
    // and end at 0.06 + 0.32 = 0.38.
    scene->SetTime(1.05f);
    EXPECT_EQ(counter->times.size(), std::size_t{j4SceneGraph::kMaxStepsPerCall});
    EXPECT_NEAR(counter->times.back(), 0.06f + 16 * 0.02f, 1e-4f);

    // Without a maximum step one evaluation covers the frame.
    scene->MaxTimeStep = 0;
    counter->times.clear();
    scene->SetTime(2.0f);
    EXPECT_EQ(counter->times.size(), 1u);
}

TEST_F(SceneGraph, PausedChangesNothingAndFrozenOnlyStoresTheTime)
{
    scene->Paused = true;
    // A paused scene evaluates nothing and keeps its graph time at 0, yet the call still makes it
    // the current scene.
    scene->SetTime(1.0f);
    EXPECT_TRUE(counter->times.empty());
    EXPECT_EQ(scene->CurrentTime, 0.0f);
    EXPECT_EQ(j4SceneGraph::Current(), scene.get());

    scene->Paused = false;
    scene->Frozen = true;
    // Frozen takes 2.0 as the time reached without evaluating, so the later call with 2.5 covers
    // 0.5 and not the whole 2.5.
    scene->SetTime(2.0f);
    EXPECT_TRUE(counter->times.empty());
    scene->Frozen = false;
    scene->SetTime(2.5f);
    ASSERT_EQ(counter->times.size(), 1u);
    EXPECT_NEAR(counter->times[0], 0.5f, 1e-6f);  // from the stored 2.0
}

// A camera looking down -z from the origin, active in the scene.
Ref<j4Camera> ActivateCamera(j4SceneGraph& scene)
{
    // The camera is not added to the graph: SetActiveCamera takes it as it is and sets its Active
    // flag. The caller keeps the returned reference while the scene uses the camera.
    Ref<j4Camera> camera = MakeNode<j4Camera>("cam");
    EXPECT_TRUE(scene.SetActiveCamera(camera.get()));
    EXPECT_TRUE(camera->Active);
    return camera;
}

TEST_F(SceneGraph, GlowsFadeAlongTheViewAndTurnIntoHotSpotsFacingIt)
{
    // Glows are shaped by the view direction, so without an active camera the sprite is refused
    // and takes no place in the list.
    EXPECT_FALSE(scene->AddGlowSprite(0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1));  // no camera
    Ref<j4Camera> camera = ActivateCamera(*scene);
    // The camera moved away: only its axis counts.
    camera->WorldTransformMatrix = Matrix4D::MakeTranslation(100, 50, 20);
    // The axes along the view and across it have length 2, while the expected factors stay at 0 or
    // 1: the axis counts by its direction, not its length.
    struct Case {
        Vector3D axis;
        float glow;     // colour factor kept by the glow
        float hotspot;  // size and colour factor of the hot spot, 0 for none
    } cases[] = {{{0, 0, -2}, 0, 1}, {{0, 0, 2}, 0, 0}, {{2, 0, 0}, 1, 0}};
    for (const Case& c : cases) {
        // A new scene per case keeps the sprite of this case at index 0 and the hot spot count
        // free of earlier cases.
        Ref<j4SceneGraph> fresh(new j4SceneGraph);
        fresh->SetActiveCamera(camera.get());
        ASSERT_TRUE(fresh->AddGlowSprite(1, 2, 3, c.axis.x, c.axis.y, c.axis.z, 4, 1, 0.5f, 0.25f, 1));
        EXPECT_NEAR(fresh->GlowColor(0).y, 0.5f * c.glow, 1e-5f);
        EXPECT_EQ(fresh->HotspotCount(), c.hotspot > 0 ? 1 : 0);
        if (c.hotspot > 0) {
            // The size goes with the square of the factor and the colour with the factor itself.
            // The one case that gets here has factor 1, so size 4 stays 4.
            EXPECT_NEAR(fresh->HotspotSize(0), 4 * c.hotspot * c.hotspot, 1e-5f);
            EXPECT_NEAR(fresh->HotspotColor(0).x, c.hotspot, 1e-5f);
        }
    }
    // The glow's triangle: apex at P, the base spread across the view.
    scene->AddGlowSprite(0, 0, 0, 1, 0, 0, 2, 1, 1, 1, 1);
    // For a glow of size 2 along +x, the base lies at x -1, on the side away from the axis, and
    // its corners are 4 apart in y, twice the size.
    const Vector3D* t = scene->GlowTriangle(0);
    EXPECT_EQ(t[0].x, 0.0f);
    EXPECT_NEAR(t[1].x, -1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(t[1].y - t[2].y), 4.0f, 1e-5f);
    // Three more glows fill the list to four, so the fifth below is refused.
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(scene->AddGlowSprite(0, 0, 0, 1, 0, 0, 2, 1, 1, 1, 1));
    }
    EXPECT_FALSE(scene->AddGlowSprite(0, 0, 0, 1, 0, 0, 2, 1, 1, 1, 1));
}

Ref<j4Texture> OneTexelTexture(const char* name)
{
    Ref<j4Texture> texture = MakeNode<j4Texture>(name);
    texture->AllocatePixelMaps(1);
    texture->IsManaged = false;
    // One texel of four bytes, matching the width, height and bytes per pixel set below. Its
    // content is left unset, as the tests look at draw calls and not at pixels.
    texture->PixelMapArray[0] = AllocatePixelMap(4);
    texture->Width = texture->Height = 1;
    texture->Format = TextureARGB8888;
    texture->BytesPerPixel = 4;
    return texture;
}

TEST_F(SceneGraph, SpritesWaitForTheGlowTextureAndGlowsNeedTheConeTexture)
{
    // Declared first, so destroyed last of the locals. The fixture's scene lives longer still,
    // which is why its two texture references are released by hand at the end.
    RecordingRenderer r;  // outlives the textures
    Ref<j4Camera> camera = ActivateCamera(*scene);
    scene->AddHotspotSprite(0, 0, 0, 1, 1, 1, 1, 1);
    // The axis lies across the view, so this glow adds no hot spot of its own and the count stays
    // at one.
    scene->AddGlowSprite(0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1);
    // Without the glow texture nothing is drawn and nothing is dropped: the sprites stay queued
    // for a later draw.
    scene->DrawLightSprites(&r);
    EXPECT_TRUE(r.Calls().empty());
    EXPECT_EQ(scene->HotspotCount(), 1);

    Ref<j4Texture> glow = OneTexelTexture("GlowTexture");
    scene->GlowTexture.Assign(glow.get());
    scene->DrawLightSprites(&r);
    EXPECT_EQ(r.Count("DrawSprites"), 1u);
    EXPECT_EQ(r.Count("DrawFadeTriangles"), 0u);  // no cone texture: glows dropped
    EXPECT_EQ(scene->HotspotCount(), 0);
    EXPECT_EQ(scene->GlowCount(), 0);
    EXPECT_EQ(r.Last("SetDepthTest")->args[2], 1);

    Ref<j4Texture> cone = OneTexelTexture("SpotConeTexture");
    scene->SpotConeTexture.Assign(cone.get());
    scene->AddGlowSprite(0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1);
    // Forgets the first draw, so the counts below belong to the draw with both textures.
    r.ClearCalls();
    scene->DrawLightSprites(&r);
    EXPECT_EQ(r.Count("DrawFadeTriangles"), 1u);
    EXPECT_EQ(r.CallsOf("SetPassFrameBufferBlend").back().args[0], OpSrcXSrcAlphaPlusDst);
    // The textures go before the renderer that holds their ids.
    scene->GlowTexture.Release();
    scene->SpotConeTexture.Release();
}

TEST_F(SceneGraph, RegistrationsStopAtFour)
{
    // The same nodes go to both lists, and each list takes four: a node in one does not use up a
    // place in the other.
    Ref<j4Base> nodes[5];
    for (int i = 0; i < 5; ++i) {
        nodes[i] = MakeNode<j4Base>("n");
        EXPECT_EQ(scene->AddSpecularEnvironment(nodes[i].get()), i < 4);
        EXPECT_EQ(scene->AddReflectionMesh(nodes[i].get()), i < 4);
    }
    EXPECT_EQ(scene->SpecularEnvironmentCount(), 4);
}

// Reads a scene graph from a file written from nodes with an active camera name.
Ref<j4SceneGraph> ReadScene(testkit::NodeSet& nodes, const std::string& camera, const char* extension)
{
    testkit::TempDir dir;
    nodes.activeCamera = camera;
    const std::string path = dir.File(std::string("scene") + extension);
    {
        // The writer lives in its own block so that the file is closed before the reader opens it.
        std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
        EXPECT_TRUE(writer && nodes.Write(*writer));
        // The nodes are followed by a count of zero cross graph connections.
        const std::int32_t none = 0;
        EXPECT_TRUE(writer->Write("CROSS_GRAPH_CONNECTIONS", &none, 1));
    }
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    // Declared after the directory and so destroyed before it: the file is closed by the time the
    // temporary folder goes.
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
    EXPECT_TRUE(reader && scene->ReadGraph(reader.get(), 0));
    return scene;
}

TEST_F(SceneGraph, ReadingFindsTheActiveCameraOrPerspShape)
{
    // An empty or unknown name falls back to perspShape. A name that finds a node which is no
    // camera, as "plain" does, gives no camera at all, even though perspShape is there.
    struct Case {
        const char* name;
        const char* expected;  // null: no camera
    } cases[] = {{"cam2", "cam2"}, {"", "perspShape"}, {"unknown", "perspShape"}, {"plain", nullptr}};
    for (const Case& c : cases) {
        testkit::NodeSet nodes;
        Ref<j4Camera> cam2 = MakeNode<j4Camera>("cam2");
        Ref<j4Camera> persp = MakeNode<j4Camera>("perspShape");
        Ref<j4Transform> plain = MakeNode<j4Transform>("plain");
        nodes.Add(cam2.get());
        nodes.Add(persp.get());
        nodes.Add(plain.get());
        for (const char* extension : {".zna", ".znb"}) {
            Ref<j4SceneGraph> read = ReadScene(nodes, c.name, extension);
            j4HierarchyBase* active = read->GetActiveCamera();
            // Two null pointers compare equal here, which is how the case without a camera passes.
            EXPECT_STREQ(active ? active->NodeName.Text() : nullptr, c.expected) << c.name;
        }
    }
    // With no nodes in the file the fallback finds nothing either, and reading still succeeds.
    testkit::NodeSet empty;
    Ref<j4SceneGraph> none = ReadScene(empty, "cam", ".zna");
    EXPECT_EQ(none->GetActiveCamera(), nullptr);
}

TEST_F(SceneGraph, GeneralAttributesSwitchTheOcclusionMap)
{
    EXPECT_FALSE(scene->GetOcclusionMap()->IsActive());
    EXPECT_STREQ(scene->GetOcclusionMap()->NodeName.Text(), "OcclusionMap");
    // Each value is read into a new scene, so the second pass does not inherit the map switched on
    // by the first.
    for (bool on : {true, false}) {
        testkit::NodeSet nodes;
        Ref<j4GeneralAttributes> general = MakeNode<j4GeneralAttributes>("GeneralAttributes");
        general->OcclusionMap = on;
        nodes.Add(general.get());
        Ref<j4SceneGraph> read = ReadScene(nodes, "", ".zna");
        EXPECT_EQ(read->GetOcclusionMap()->IsActive(), on);
    }
}

TEST_F(SceneGraph, TheFrameCullsBackFacesThenRunsTheOcclusionPassWithoutShaders)
{
    Ref<j4Camera> camera = MakeNode<j4Camera>("camera");
    scene->AddNode(camera.get());
    ASSERT_TRUE(scene->SetActiveCamera(camera.get()));
    Ref<j4Mesh> mesh = MakeNode<j4Mesh>("mesh");
    ASSERT_TRUE(mesh->Allocate(3, 0));
    ASSERT_TRUE(mesh->SetIndexListCount(1));
    const std::uint32_t triangle[] = {0, 1, 2};
    mesh->SetIndexList(triangle, 0, 3);
    Ref<j4Shader> shader = MakeNode<j4Shader>("shader");
    mesh->Shaders[0].Assign(shader.get());
    scene->AddNode(mesh.get());
    // AddNode puts the mesh into the graph and AddChild into the hierarchy below the scene. The
    // test does both before the passes run.
    scene->AddChild(mesh.get());

    RecordingRenderer r;
    r.SetPassMask(0xFFFFFFFF);
    // Drops the mask call made just above, so that the log holds the visibility passes alone.
    r.ClearCalls();
    // Switched off, only the culling is set.
    scene->RunVisibilityPasses(&r);
    EXPECT_EQ(r.Ops(), (std::vector<std::string>{"SetCullMode"})) << r.Log();

    scene->GetOcclusionMap()->SetActive(true);
    r.ClearCalls();
    scene->RunVisibilityPasses(&r);
    const std::vector<std::string> ops = r.Ops();
    // Gives the place of an operation's first call in the log, or the log's length when it was not
    // called.
    auto first = [&](const char* op) { return std::find(ops.begin(), ops.end(), op) - ops.begin(); };
    // Culling first; then the map's viewport, cleared, drawn with the pass's
    // own material only (the mesh's shader stays out), read back, and the
    // viewport restored.
    EXPECT_EQ(r.Calls()[0].op, "SetCullMode");
    EXPECT_EQ(r.Calls()[0].args, (std::vector<double>{CullBackface}));
    EXPECT_EQ(r.CallsOf("SetViewport").front().args, (std::vector<double>{0, 0, 64, 64}));
    EXPECT_LT(first("SetViewport"), first("ClearAll"));
    EXPECT_LT(first("ClearAll"), first("DrawIndexedMesh"));
    EXPECT_LT(first("DrawIndexedMesh"), first("ReadPixels"));
    EXPECT_EQ(r.Count("SetMaterial"), 1u) << r.Log();
    EXPECT_EQ(r.Count("DrawIndexedMesh"), 1u);
    EXPECT_EQ(r.CallsOf("SetViewport").back().args, (std::vector<double>{0, 0, 640, 480}));
    // The renderer must not stay in occluder mode once the passes are over.
    EXPECT_FALSE(r.IsOccluder());
}

}  // namespace
