// The shadow scene graph: its planar projections from fake casters, anchors,
// lights, barrier and ground meshes, and the state sequence of its passes on
// the recording renderer with the shadow fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Intersect.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4EnvironmentFog.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4Shader.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/ShadowScene.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// The barrier: a circle of radius R around the ring's centre; a segment
// whose far end lies outside it hits it, at height 0.5, on its way out.
class RingWall : public j4Transform {
public:
    // Only the far end is read: its distance from the ring's centre decides the hit, and the hit
    // point is that end scaled back onto the circle. An end at (8, 0) gives the point (4, 0.5, 0)
    // and the inward normal (-1, 0, 0).
    bool IntersectSegment(float, float, float, float x1, float, float z1, j4HitRecord* hit) override
    {
        const float length = std::sqrt(x1 * x1 + z1 * z1);
        // An end exactly on the circle counts as a hit, which the "exactly at the barrier" case
        // relies on. The early return also keeps a zero length out of the divisions below.
        if (length < radius) {
            return false;
        }
        hit->hit = 1;
        hit->hitPoint = {radius * x1 / length, 0.5f, radius * z1 / length};
        hit->normal = {-x1 / length, 0, -z1 / length};
        return true;
    }
    float radius = 4.0f;
};

// A raised receiver that every probe hits at a chosen point and normal.
class Receiver : public j4Transform {
public:
    bool IntersectSegment(float, float, float, float, float, float, j4HitRecord* hit) override
    {
        // Counted before the answer is looked at, so misses count too. The tests use this to tell
        // a mesh that was probed in vain from one that was never asked.
        ++probes;
        if (!answer) {
            return false;
        }
        hit->hit = 1;
        hit->hitPoint = point;
        hit->normal = normal;
        return true;
    }
    bool answer = true;
    Vector3D point{5, 0.5f, 0};
    Vector3D normal{-1, 0, 0};
    int probes = 0;
};

// Drives RebuildProjections on a graph wired by hand, without a scene file or a renderer. The
// graph's lists are given raw pointers while the fixture's Refs hold the nodes, so a node put into
// the graph has to be held by the fixture or by the test itself.
class Projections : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRenderNodeTypes();
        graph_ = Ref<GJ4ShadowSceneGraph>(new GJ4ShadowSceneGraph);
        graph_->BindAttributeTable();
        caster_ = MakeNode<j4Transform>("caster");
        body_ = MakeNode<j4Transform>("body");
        // A box one unit wide and two high, standing on y = 0. Its upper y is the height that the
        // case table varies to lengthen or shorten the shadow.
        body_->BoundingBoxMin = {-0.5f, 0, -0.5f};
        body_->BoundingBoxMax = {0.5f, 2, 0.5f};
        caster_->AppendChild(body_.get());
        anchor_ = MakeNode<j4Transform>("anchor");
        // Casters and anchors are parallel lists: entry i of one belongs to entry i of the other,
        // so both are filled together.
        graph_->casters.push_back(caster_.get());
        graph_->anchors.push_back(anchor_.get());
    }
    // Undoes the AppendChild of SetUp while the fixture still holds both nodes, before its members
    // are destroyed.
    void TearDown() override { caster_->RemoveChild(body_.get()); }

    // The Ref stays in lights_ until the fixture ends, so the returned pointer remains valid after
    // a test clears shadowLights or adds more lights.
    j4Transform* Light(Vector3D position)
    {
        lights_.push_back(MakeNode<j4Transform>("light"));
        lights_.back()->Translate = position;
        return lights_.back().get();
    }
    void Anchor(float x, float z)
    {
        // Written straight into the world matrix, so the new position counts without a transform
        // update in between.
        anchor_->WorldTransformMatrix = Matrix4D::MakeTranslation(x, 0, z);
    }
    std::vector<std::int32_t> References() const
    {
        std::vector<std::int32_t> refs;
        for (const GJ4ShadowProjection& p : graph_->Projections()) {
            // The fixture has a single caster, so a record naming another node is an error
            // whatever its reference. The references come back in record order, and the
            // comparisons in the tests depend on that order.
            EXPECT_EQ(p.caster, caster_.get());
            refs.push_back(p.reference);
        }
        return refs;
    }

    Ref<GJ4ShadowSceneGraph> graph_;
    Ref<j4Transform> caster_, body_, anchor_;
    std::vector<Ref<j4Transform>> lights_;
    Ref<RingWall> wall_ = MakeNode<RingWall>("wall");
    Ref<Receiver> receiver_ = MakeNode<Receiver>("receiver");
};

TEST_F(Projections, EachCaseGivesItsRecords)
{
    // One row sets the whole input of RebuildProjections and the records it must leave. Reference
    // 8 stands for the ground plane and 16 + 8 * i for ground mesh i; raised is the expected
    // return value, true when a ground mesh received a shadow.
    struct Case {
        const char* name;
        std::vector<Vector3D> lights;
        Vector3D anchor;  // x, -, z
        bool visible, occluder, receiver;
        float top;  // of the caster's first child
        std::vector<std::int32_t> references;
        bool raised;
    };
    // The wall rows rest on similar triangles. With the light at (-10, 10), the anchor at x = 3
    // and a top of 2, the shadow runs 13 * 2 / 8 = 3.25 further and ends at 6.25, past the wall at
    // 4. A top of 0.1 ends it near 3.13, short of the wall. In the row without an occluder the
    // shadow ends at 3.75, yet the receiver still gets its record.
    const Case cases[] = {
        {"on the sand", {{-10, 10, 0}}, {1, 0, 0}, true, false, false, 2, {8}, false},
        {"hidden caster", {{-10, 10, 0}}, {1, 0, 0}, false, true, true, 2, {}, false},
        {"beyond the barrier", {{-10, 10, 0}}, {6, 0, 0}, true, true, false, 2, {}, false},
        {"exactly at the barrier", {{-10, 10, 0}}, {4, 0, 0}, true, true, false, 2, {8}, false},
        {"light on the same side", {{10, 10, 0}}, {3, 0, 0}, true, false, true, 2, {8}, false},
        {"no occluder: every far-side actor", {{-10, 10, 0}}, {1, 0, 0}, true, false, true, 2, {8, 16}, true},
        {"shadow long enough for the wall", {{-10, 10, 0}}, {3, 0, 0}, true, true, true, 2, {8, 16}, true},
        {"shadow too short for the wall", {{-10, 10, 0}}, {3, 0, 0}, true, true, true, 0.1f, {8}, false},
        {"light below the caster's top", {{-10, 1.5f, 0}}, {3, 0, 0}, true, true, true, 2, {8}, false},
        {"two lights", {{-10, 10, 0}, {0, 10, -10}}, {1, 0, 0}, true, false, false, 2, {8, 8}, false},
    };
    for (const Case& c : cases) {
        // The graph is shared by all rows, so each row sets every input again. A value left over,
        // such as the top of 0.1, would change the rows after it.
        graph_->shadowLights.clear();
        for (const Vector3D& l : c.lights) {
            graph_->shadowLights.push_back(Light(l));
        }
        Anchor(c.anchor.x, c.anchor.z);
        caster_->Visible = c.visible ? 1 : 0;
        graph_->occluder = c.occluder ? wall_.get() : nullptr;
        graph_->groundMeshes.clear();
        if (c.receiver) {
            graph_->groundMeshes.push_back(receiver_.get());
        }
        body_->BoundingBoxMax.y = c.top;
        EXPECT_EQ(graph_->RebuildProjections(), c.raised) << c.name;
        EXPECT_EQ(References(), c.references) << c.name;
        // Receiving() must agree with the return value: it is empty exactly when no raised record
        // was made.
        EXPECT_EQ(graph_->Receiving().empty(), !c.raised) << c.name;
    }
}

TEST_F(Projections, TheGroundPlaneMatrixTakesAPointAlongTheLightRayOntoThePlane)
{
    // The plane is (a, b, c, d), here y = 0. From the light at (0, 10, 0) to the point (1, 1, 0)
    // the ray falls 9 while x grows by 1, so it reaches the plane after falling 10, at x = 10 / 9.
    // The result is homogeneous and has to be divided by w before it is compared.
    const float plane[4] = {0, 1, 0, 0};
    const Matrix4D m = GJ4ShadowSceneGraph::PlanarProjection(plane, {0, 10, 0});
    const Vector4D p = Matrix4D::TransformVector4D(m, {1, 1, 0, 1});
    EXPECT_FLOAT_EQ(p.x / p.w, 10.0f / 9.0f);
    EXPECT_FLOAT_EQ(p.y / p.w, 0.0f);
    EXPECT_FLOAT_EQ(p.z / p.w, 0.0f);
    EXPECT_FLOAT_EQ(m.m[15], 0.0f * 0 + 1 * 10.0f);  // a x + b y + c z
}

TEST_F(Projections, ARaisedReceiverTakesAPlaneThroughItsHitAndOnlyTheFirstHitCounts)
{
    graph_->shadowLights.push_back(Light({-10, 10, 0}));
    Anchor(1, 0);
    Ref<Receiver> second = MakeNode<Receiver>("second");
    graph_->groundMeshes = {receiver_.get(), second.get()};
    // The first mesh now misses, which makes the search go on to the second. The second mesh's
    // reference still comes from its place in the list, not from the number of hits.
    receiver_->answer = false;
    ASSERT_TRUE(graph_->RebuildProjections());
    EXPECT_EQ(References(), (std::vector<std::int32_t>{8, 24}));  // mesh 1: 16 + 8
    EXPECT_EQ(receiver_->probes, 4);                             // four probes missed it
    EXPECT_EQ(second->probes, 1);                                // the first probe hit
    // The plane x = 5 facing -x: the light's ray through (1, 1, 0) meets it.
    const Matrix4D& m = graph_->Projections()[1].matrix;
    // Record 0 is the ground's, so the raised one is record 1. From (-10, 10, 0) through (1, 1, 0)
    // the ray moves 11 in x for 9 down and crosses x = 5 below the ground; the plane is unbounded,
    // so that does not matter here.
    const Vector4D p = Matrix4D::TransformVector4D(m, {1, 1, 0, 1});
    EXPECT_NEAR(p.x / p.w, 5.0f, 1e-4f);

    // Past the thirtieth, ground meshes are left out: their references would
    // not fit the stencil's upper five bits.
    graph_->groundMeshes.assign(31, receiver_.get());
    // Index 29 gets 16 + 29 * 8 = 248, the largest value the upper five bits can hold. Index 30
    // would need 256, so the mesh placed there must never be probed.
    graph_->groundMeshes[30] = second.get();
    second->probes = 0;
    receiver_->probes = 0;
    // False because the first thirty entries are the receiver that still answers with a miss, and
    // the one that would answer with a hit lies past the limit.
    EXPECT_FALSE(graph_->RebuildProjections());
    EXPECT_EQ(second->probes, 0);
}

TEST_F(Projections, RemovingShadowsAndLightsTakesOnlyListedEntries)
{
    Ref<j4Transform> stranger = MakeNode<j4Transform>("stranger");
    // A pair goes only when caster and anchor both match. A listed caster with a foreign anchor
    // leaves the lists alone, which keeps their indices in step.
    graph_->RemoveShadow(caster_.get(), stranger.get());
    EXPECT_EQ(graph_->casters.size(), 1u);
    graph_->RemoveShadow(caster_.get(), anchor_.get());
    EXPECT_TRUE(graph_->casters.empty());
    EXPECT_TRUE(graph_->anchors.empty());
    j4Transform* light = Light({0, 1, 0});
    graph_->shadowLights = {light};
    graph_->RemoveShadowLight(stranger.get());
    // Null is accepted and removes nothing, like a light that is not listed.
    graph_->RemoveShadowLight(nullptr);
    EXPECT_EQ(graph_->shadowLights.size(), 1u);
    graph_->RemoveShadowLight(light);
    EXPECT_TRUE(graph_->shadowLights.empty());

    // Particles are bit 2 of passMask: 8 | 2 gives 10, and taking the bit away leaves 8, the mask
    // the last pass uses in the frames below.
    graph_->EnableParticles();
    EXPECT_EQ(graph_->passMask, 10u);
    graph_->DisableParticles();
    EXPECT_EQ(graph_->passMask, 8u);
}

// ------------------------------------------------------------------ passes

class ShadowPasses : public ::testing::Test {
protected:
    // Writes a scene file, loads it through GJ4Scene and then fills the graph's lists and pointers
    // by node name. The shadow flags are left alone, so each test chooses the kind of shadow it
    // draws.
    void SetUp() override
    {
        std::filesystem::create_directories(dir_.Path() / "Ring");
        const std::string path = (dir_.Path() / "Ring" / "shadow.grf").string();
        ASSERT_TRUE(testkit::WriteShadowScene(path, {true}));
        ASSERT_TRUE(scene_.SetFolder(path.c_str()));
        graph_ = scene_.LoadGraph("shadow.grf");
        ASSERT_NE(graph_, nullptr);
        graph_->ground = Find<j4Transform>("sand");
        graph_->casters.push_back(Find<j4HierarchyBase>("cube"));
        graph_->anchors.push_back(Find<j4HierarchyBase>("cubeAnchor"));
        graph_->shadowLights.push_back(Find<j4Transform>("sunLight"));
        graph_->occluder = Find<j4HierarchyBase>("barrier");
        // The barrier serves twice: as the occluder that bounds the casters, and through its
        // meshes as raised receivers. Its four walls take the references 16 to 40.
        graph_->AddGroundMeshes(graph_->occluder);
        graph_->standsRoot = Find<j4HierarchyBase>("standsRoot");
        graph_->standsMesh = Find<j4Mesh>("standsMesh");
        graph_->standsShader = graph_->standsMesh->GetShader(0);
        scene_.Update();
    }
    template <class T>
    T* Find(const char* name)
    {
        // The cast is unchecked, so the caller has to ask for the type the named node really has.
        return static_cast<T*>(scene_.FindNode(name));
    }
    // The stencil, depth, pass-mask, colour-mask and light-intensity calls of
    // one frame, as "Op(args)" lines.
    std::vector<std::string> StateCalls()
    {
        // Drops the calls of earlier frames, so the lines describe just the frame rendered next.
        // Draw calls are filtered out below; the expected lists therefore fix the order of state
        // changes, not what is drawn between them.
        renderer_.ClearCalls();
        graph_->Render(&renderer_);
        std::vector<std::string> lines;
        for (const testkit::RenderCall& call : renderer_.Calls()) {
            if (call.op == "SetStencilTest" || call.op == "SetStencilWriteMask" || call.op == "SetPassMask" ||
                call.op == "SetColorMask" || call.op == "SetLightIntensity" || call.op == "ClearAll" ||
                call.op == "SetFog") {
                std::string line = call.op + "(";
                for (std::size_t i = 0; i < call.args.size(); ++i) {
                    char number[32];
                    const double v = call.args[i];
                    // Whole values are printed without decimals and in full, because %.6g would
                    // turn a mask such as 4294967295 into 4.29497e+09. Fractions such as 0.01 take
                    // the short form.
                    std::snprintf(number, sizeof number, v == std::floor(v) ? "%s%.0f" : "%s%.6g", i ? ", " : "", v);
                    line += number;
                }
                lines.push_back(line + ")");
            }
        }
        return lines;
    }

    testkit::TempDir dir_;
    GJ4Scene scene_;
    GJ4ShadowSceneGraph* graph_ = nullptr;
    testkit::RecordingRenderer renderer_{128, 128};
};

// Without shadow flags no stencil test is set. 4294967285 is all bits except 2 and 8, so the first
// pass leaves out what those bits select; the second pass draws with 8 alone, and then the full
// mask and the fog are put back.
TEST_F(ShadowPasses, ThePlainFrameFogsClearsAndDrawsTwoPasses)
{
    EXPECT_EQ(StateCalls(), (std::vector<std::string>{
                                "SetStencilWriteMask(255)", "SetFog(1, 1, 0, 1, 1)", "ClearAll(0.2, 0.4, 0.6, 1, 1, 0)",
                                "SetFog(1, 1, 0, 1, 1)", "SetPassMask(4294967285)", "SetPassMask(8)",
                                "SetPassMask(4294967295)", "SetFog(0, 0, 0, 0, 1)"}));
    EXPECT_EQ(graph_->ground->Visible, 1);
    // The fog node's ramp reaches the renderer with its colour.
    const auto* fog = Find<j4EnvironmentFog>("envFogMaterial");
    ASSERT_NE(fog, nullptr);
    ASSERT_NE(fog->FogTexture, nullptr);
    EXPECT_EQ(renderer_.State().fogTexture, fog->FogTexture);
}

TEST_F(ShadowPasses, ObjectShadowsMarkTheGroundThenZeroItUnderTheCastersAndRedrawItDimmed)
{
    // Object shadows use the stencil bits in 248, the upper five, and the stands' volume uses
    // those in 7, the lower three. The two sets do not overlap, and 8 is the smallest reference
    // that fits the upper one.
    graph_->shadowFlags = GJ4ShadowSceneGraph::kObjectShadows;
    const std::vector<std::string> expected{
        "SetStencilWriteMask(255)", "SetFog(1, 1, 0, 1, 1)", "ClearAll(0.2, 0.4, 0.6, 1, 1, 0)",
        "SetFog(1, 1, 0, 1, 1)",
        // first pass: everything but the receivers, then the ground marked 8
        "SetPassMask(4294967285)", "SetStencilTest(7, 0, 0, 2, 8, 248)", "SetStencilWriteMask(248)",
        // the four barrier walls marked 16, 24, 32, 40
        "SetStencilTest(7, 0, 0, 2, 16, 248)", "SetStencilWriteMask(248)", "SetStencilTest(7, 0, 0, 2, 24, 248)",
        "SetStencilWriteMask(248)", "SetStencilTest(7, 0, 0, 2, 32, 248)", "SetStencilWriteMask(248)",
        "SetStencilTest(7, 0, 0, 2, 40, 248)", "SetStencilWriteMask(248)",
        // the cube's shadow zeroes the ground's mark, without colour
        "SetPassMask(4)", "SetColorMask(0, 0, 0, 0)", "SetStencilTest(5, 0, 0, 1, 8, 248)",
        "SetStencilWriteMask(248)", "SetColorMask(1, 1, 1, 1)", "SetPassMask(4294967295)",
        // the ground again with the sun at 1 % where the mark is gone
        "SetLightIntensity(0, 0.01)", "SetStencilTest(6, 0, 0, 0, 8, 248)", "SetStencilWriteMask(248)",
        "SetLightIntensity(0, 1)",
        // back to no stencil, then the last pass
        "SetStencilTest(7, 0, 0, 0, 0, 0)", "SetStencilWriteMask(4294967295)", "SetPassMask(8)",
        "SetPassMask(4294967295)", "SetFog(0, 0, 0, 0, 1)"};
    const std::vector<std::string> calls = StateCalls();
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(graph_->ground->Visible, 0);  // drawn by the shadow pass, not the last one
    // One caster, one light and the ground give a single record. The walls were marked in the
    // stencil, but the cube's shadow reaches none of them.
    ASSERT_EQ(graph_->Projections().size(), 1u);
    EXPECT_EQ(graph_->Projections()[0].reference, 8);
    EXPECT_FLOAT_EQ(Find<j4Light>("sunLightShape")->Intensity, 1.0f);  // put back
}

// Counting on depth failure leaves 1 on a surface inside the volume: the back face behind it fails
// and adds one, while the front face passes and adds nothing. A surface in front of the volume
// gets +1 and -1, one behind it gets neither, so both end at 0 and keep their full light.
TEST_F(ShadowPasses, TheStandsVolumeCountsInTheLowBitsAndRedrawsItsInsideDimmed)
{
    graph_->shadowFlags = GJ4ShadowSceneGraph::kBullringShadows;
    const std::vector<std::string> expected{
        "SetStencilWriteMask(255)", "SetFog(1, 1, 0, 1, 1)", "ClearAll(0.2, 0.4, 0.6, 1, 1, 0)",
        "SetFog(1, 1, 0, 1, 1)", "SetPassMask(4294967285)",
        // the volume: back faces count up where they fail the depth test, front faces down
        "SetColorMask(0, 0, 0, 0)", "SetStencilWriteMask(7)", "SetStencilTest(7, 0, 3, 0, 0, 7)",
        "SetStencilTest(7, 0, 4, 0, 0, 7)", "SetColorMask(1, 1, 1, 1)",
        // inside the volume the opaque scene again, the sun dimmed
        "SetStencilTest(6, 0, 0, 0, 0, 7)", "SetLightIntensity(0, 0.01)", "SetPassMask(4294967285)",
        "SetLightIntensity(0, 1)", "SetStencilTest(7, 0, 0, 0, 0, 0)", "SetStencilWriteMask(4294967295)",
        "SetPassMask(8)", "SetPassMask(4294967295)", "SetFog(0, 0, 0, 0, 1)"};
    EXPECT_EQ(StateCalls(), expected);
    EXPECT_EQ(graph_->standsRoot->Visible, 0);
    // The volume is drawn without colour, so the shader's write masks have to be back at 1 in all
    // passes afterwards, or the stands would stay invisible in later frames.
    for (int pass = 0; pass < j4Shader::kMaxPasses; ++pass) {
        EXPECT_EQ(graph_->standsShader->ColorWriteMask[pass][0], 1) << pass;  // put back
    }
}

TEST_F(ShadowPasses, WithoutDepthTestOnlyTheLastPassDropsIt)
{
    graph_->depthTest = false;
    renderer_.ClearCalls();
    graph_->Render(&renderer_);
    std::vector<std::vector<double>> depth;
    for (const testkit::RenderCall& call : renderer_.CallsOf("SetDepthTest")) {
        depth.push_back(call.args);
    }
    ASSERT_FALSE(depth.empty());
    // Exactly one call may carry these arguments. A count of zero would mean that the flag had no
    // effect, and a higher one that an earlier pass had lost its depth test as well.
    EXPECT_EQ(std::count(depth.begin(), depth.end(), std::vector<double>{2, CompareAlways, 0}), 1);
    // The same graph renders a second frame, this time with the clear switched off as well.
    graph_->clearBackground = false;
    renderer_.ClearCalls();
    graph_->Render(&renderer_);
    EXPECT_EQ(renderer_.Count("ClearAll"), 0u);
}

}  // namespace
