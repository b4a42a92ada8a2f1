/*
 * Checks lights from their own fields out to their effects: the reach they compute, the nodes they
 * attach to, the renderer slots they are loaded into, what files and clones keep of them, and the
 * glow sprites they queue. Attachment is read back from the InfluenceNodeArray of the nodes after
 * Prepare, and loading from the calls that a RecordingRenderer keeps, so no OpenGL device is
 * needed. Fields are set directly on fresh nodes, so SetTime has to follow wherever a derived
 * value such as FalloffDistance is checked.
 */
#include "engine/render/j4Light.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SceneGraph.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::RecordingRenderer;
using testkit::Ref;

class Light : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so both registrations are repeated within one process
    // and have to tolerate that.
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
    }
};

TEST_F(Light, TheReachFollowsTheIntensityAndTheFalloff)
{
    // The linear and inverse rows fit twenty times the intensity (5 gives 100, 2 gives 40), and
    // the inverse squared row fits the square root of that (the root of 100 is 10). Without
    // falloff the reach is the fixed 1e10, whatever the intensity.
    struct Case {
        std::uint32_t falloff;
        float intensity;
        float reach;
    } cases[] = {{FalloffNone, 5, 1e10f}, {FalloffLinear, 5, 100}, {FalloffInverse, 2, 40},
                 {FalloffInverseSquared, 5, 10}, {FalloffExponential2x, 0.05f, 1}};
    for (const Case& c : cases) {
        Ref<j4Light> light = MakeNode<j4Light>("l");
        light->FalloffType = c.falloff;
        light->Intensity = c.intensity;
        // The fields above are plain assignments; FalloffDistance follows them only once SetTime
        // has run.
        light->SetTime(0);
        EXPECT_FLOAT_EQ(light->FalloffDistance, c.reach) << c.falloff;
        j4BoundingBox unused{};
        light->UpdateWorldTransform(Matrix4D::MakeTranslation(1, 2, 3), unused, false);
        // The box stays in the light's own space: its x maximum is the bare reach, not the reach
        // plus the translation of 1. The placement shows only in the world matrix, whose element
        // 13 is the y translation.
        EXPECT_FLOAT_EQ(light->BoundingBoxMax.x, c.reach);
        EXPECT_EQ(light->WorldTransformMatrix.m[13], 2.0f);
    }
}

// A graph: transform T (holding mesh M1) and mesh M2 at the top, and a light.
struct LitGraph {
    // The node members have initializers, so they already exist when this body runs. All three
    // nodes are registered with AddNode, but M1 is a child of T alone, which is what separates
    // "top level" from "every shape" in the test below. World transforms are updated last, once
    // the hierarchy is complete.
    LitGraph()
    {
        graph = Ref<j4Graph>(new j4Graph);
        graph->BindAttributeTable();
        for (j4Base* node : {static_cast<j4Base*>(transform.get()), static_cast<j4Base*>(inner.get()),
                             static_cast<j4Base*>(outer.get())}) {
            graph->AddNode(node);
        }
        transform->AddChild(inner.get());
        graph->AddChild(transform.get());
        graph->AddChild(outer.get());
        j4BoundingBox box{};
        graph->UpdateWorldTransform(Matrix4D::Identity, box, true);
    }
    Ref<j4Graph> graph;
    Ref<j4Transform> transform = MakeNode<j4Transform>("T");
    Ref<j4Mesh> inner = MakeNode<j4Mesh>("M1");
    Ref<j4Mesh> outer = MakeNode<j4Mesh>("M2");
};

// Compares by identity and looks only at the first nInfluenceNodes entries, the part of the array
// that is in use.
bool Holds(const j4Base& node, const j4Base* light)
{
    for (int i = 0; i < node.nInfluenceNodes; ++i) {
        if (node.InfluenceNodeArray[i].Get() == light) {
            return true;
        }
    }
    return false;
}

TEST_F(Light, PlainLightsAttachToTopLevelNodesAndProjectorsToEveryShape)
{
    LitGraph g;
    Ref<j4Light> plain = MakeNode<j4Light>("plain");
    plain->LightType = LightPoint;
    plain->SetTime(0);
    plain->Prepare(g.graph.get());
    EXPECT_TRUE(Holds(*g.transform, plain.get()));
    EXPECT_TRUE(Holds(*g.outer, plain.get()));
    EXPECT_FALSE(Holds(*g.inner, plain.get()));

    // Differs from the plain light only in HasProjectionTexture, yet T and M1 swap roles: the mesh
    // inside T is attached and T itself is not. M2 is both a top-level node and a shape, so it
    // takes both lights.
    Ref<j4Light> projector = MakeNode<j4Light>("projector");
    projector->LightType = LightPoint;
    projector->HasProjectionTexture = true;
    projector->SetTime(0);
    projector->Prepare(g.graph.get());
    EXPECT_TRUE(Holds(*g.inner, projector.get()));
    EXPECT_TRUE(Holds(*g.outer, projector.get()));
    EXPECT_FALSE(Holds(*g.transform, projector.get()));

    // Off, or too dark: nothing.
    Ref<j4Light> off = MakeNode<j4Light>("off");
    off->On = false;
    off->Prepare(g.graph.get());
    EXPECT_FALSE(Holds(*g.outer, off.get()));

    // A node holds three lights at most.
    Ref<j4Light> more[2] = {MakeNode<j4Light>("a"), MakeNode<j4Light>("b")};
    // M2 already holds the plain light and the projector, so "a" takes the third place and "b" is
    // turned away, leaving the count at 3.
    for (auto& light : more) {
        light->Prepare(g.graph.get());
    }
    EXPECT_EQ(g.outer->nInfluenceNodes, 3);
    EXPECT_FALSE(Holds(*g.outer, more[1].get()));
}

TEST_F(Light, ShapesLoadTheirLightsAfterTheSavedOnes)
{
    // Lights are numbered on from the saved count: from 0 they take 0, 1 and 2, and those from 3
    // up are disabled. From 6 the first two take 6 and 7, and the third is held at 7, the last of
    // the eight, so disabling starts at 8 and touches none.
    struct Case {
        std::int32_t saved;
        std::vector<double> indices;
        double disableFrom;
    } cases[] = {{0, {0, 1, 2}, 3}, {6, {6, 7, 7}, 8}};  // all eight in use
    for (const Case& c : cases) {
        RecordingRenderer r;
        Ref<j4Mesh> mesh = MakeNode<j4Mesh>("m");
        Ref<j4Light> lights[3] = {MakeNode<j4Light>("l0"), MakeNode<j4Light>("l1"), MakeNode<j4Light>("l2")};
        for (auto& light : lights) {
            light->LightType = LightPoint;
            mesh->AddInfluenceNode(light.get());
        }
        r.SetSavedLightCount(c.saved);
        // Drops whatever was recorded during setup, so that only the calls made by BeginRender are
        // counted.
        r.ClearCalls();
        mesh->BeginRender(&r, 0, 1);
        std::vector<double> indices;
        for (const auto& call : r.CallsOf("SetPointLight")) {
            indices.push_back(call.args[0]);
        }
        EXPECT_EQ(indices, c.indices);
        EXPECT_EQ(r.Last("DisableLightsFrom")->args[0], c.disableFrom);
        mesh->ClearInfluenceNodes();
    }
}

TEST_F(Light, LightsReachTheRendererByTheirType)
{
    RecordingRenderer r;
    Ref<j4Light> light = MakeNode<j4Light>("l");
    light->Color = {0.5f, 0.25f, 1, 0.3f};
    light->Intensity = 3;
    light->WorldTransformMatrix = Matrix4D::MakeTranslation(1, 2, 3);
    light->LightType = LightAmbient;
    light->ApplyToRenderer(&r, 2);
    // Neither the intensity of 3 nor the fourth colour component of 0.3 appears in an ambient
    // light's arguments: the colour passes through unscaled after the index.
    EXPECT_EQ(r.Last("SetAmbientLight")->args, (std::vector<double>{2, 0.5, 0.25, 1}));
    light->LightType = LightSpot;
    light->SpotConeAngle = 1.0f;
    light->SpotPenumbraAngle = 0.5f;
    light->ApplyToRenderer(&r, 1);
    const auto& spot = r.Last("SetSpotLight")->args;
    EXPECT_EQ(spot[4], 1);                          // position x
    // The angles are stored in radians and passed on in degrees: 1 radian is 57.29578 and 0.5 is
    // 28.64789.
    EXPECT_NEAR(spot[12], 57.29578, 1e-4);  // the full cone, in degrees
    EXPECT_NEAR(spot[13], 28.64789, 1e-4);
    // Zero intensity makes no renderer call at all, not even one to switch the slot off.
    light->Intensity = 0;
    r.ClearCalls();
    light->ApplyToRenderer(&r, 0);
    EXPECT_TRUE(r.Calls().empty());
}

TEST_F(Light, FilesKeepTheLightAndDropLinkedNodesBeyondTheirRoom)
{
    Ref<j4Light> light = MakeNode<j4Light>("spot");
    light->LightType = LightSpot;
    light->FalloffType = FalloffInverse;
    light->Color = {1, 0.5f, 0.25f, 1};
    light->SpotConeAngle = 0.7f;
    light->HasGlow = true;
    light->On = false;
    Ref<j4Base> targets[3] = {MakeNode<j4Base>("n0"), MakeNode<j4Base>("n1"), MakeNode<j4Base>("n2")};
    light->AllocateLinkedNodes(3);
    for (int i = 0; i < 3; ++i) {
        light->LinkedNodes[i].Assign(targets[i].get());
    }
    light->nLinkedNodes = 3;
    testkit::TempDir dir;
    std::string text;
    {
        testkit::NodeSet out;
        // Only the light goes into the set, not its targets, so the links can be checked by id
        // alone after reading.
        out.Add(light.get());
        text = testkit::GraphText(out);
    }
    // A file whose count exceeds its room.
    const std::size_t at = text.find("nMaxLinkedNodes 3");
    ASSERT_NE(at, std::string::npos);
    // Old and new text are both 17 characters long, so only the digit changes. The file still
    // states three linked nodes against room for two, and reading must cut the count to 2 while
    // keeping the first two ids.
    text.replace(at, 17, "nMaxLinkedNodes 2");
    testkit::NodeSet in;
    testkit::DebugCapture debug;
    ASSERT_TRUE(testkit::ReadGraphFile(in, dir.Write("light.zna", text)));
    auto* back = static_cast<j4Light*>(in.Nodes().at(0));
    EXPECT_EQ(back->LightType, std::uint32_t{LightSpot});
    EXPECT_EQ(back->FalloffType, std::uint32_t{FalloffInverse});
    EXPECT_EQ(back->SpotConeAngle, 0.7f);
    EXPECT_TRUE(back->HasGlow);
    EXPECT_FALSE(back->On);
    EXPECT_EQ(back->nMaxLinkedNodes, 2);
    EXPECT_EQ(back->nLinkedNodes, 2);
    EXPECT_EQ(back->LinkedNodes[1].GetID(), targets[1]->NodeID);

    // A clone names its linked nodes by id, to be resolved in its own graph.
    light->ResolveConnections(nullptr);
    // Cloned from the light in memory, not from the one read back, so all three links are
    // expected.
    Ref<j4Light> copy(static_cast<j4Light*>(light->Clone(nullptr)));
    ASSERT_EQ(copy->nLinkedNodes, 3);
    EXPECT_FALSE(copy->LinkedNodes[2].IsResolved());
    EXPECT_EQ(copy->LinkedNodes[2].GetID(), targets[2]->NodeID);
}

TEST_F(Light, GlowingLightsQueueTheirSpritesWithTheSceneGraph)
{
    RecordingRenderer r;
    r.SetScaleValue(2);
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    scene->SetTime(0);  // the current scene graph
    Ref<j4Light> light = MakeNode<j4Light>("glow");
    light->LightType = LightPoint;
    light->HasGlow = true;
    light->Intensity = 0;  // still queued
    light->Color = {1, 1, 1, 0.5f};
    // Render is given no scene graph, so the sprite can only reach this one because SetTime made
    // it current beforehand. The queued size matches the renderer's scale value of 2, and the
    // alpha comes out as 1 although the light's colour has 0.5.
    light->Render(&r, 0, 1);
    ASSERT_EQ(scene->HotspotCount(), 1);
    EXPECT_EQ(scene->HotspotSize(0), 2.0f);
    EXPECT_EQ(scene->HotspotColor(0).w, 1.0f);
}

}  // namespace
