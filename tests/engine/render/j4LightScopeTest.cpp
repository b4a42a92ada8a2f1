// Which lights are in use when a shape draws: only those that reach it this
// frame, through its ancestors or itself; never one loaded for another
// subtree, for an earlier shape or in an earlier frame.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4Shape.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"

namespace {

using testkit::MakeNode;
using testkit::RecordingRenderer;
using testkit::Ref;

// A shape that notes the lights in use (and the kind of light 0) when it
// draws.
class Probe : public j4Shape {
public:
    void Render(j4Renderer* renderer, int pass, int cull) override
    {
        BeginRender(renderer, pass, cull);
        lightsInUse.push_back(renderer->GetLightCount());
        firstKind.push_back(renderer->GetLightCount() > 0 ? renderer->GetInfoBlock()->lights[0].kind : 0);
    }
    std::vector<int> lightsInUse;
    std::vector<std::uint32_t> firstKind;

protected:
    ~Probe() override = default;
};

class LightScope : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        graph_ = Ref<j4Graph>(new j4Graph);
        graph_->BindAttributeTable();
    }

    void Append(j4HierarchyBase* parent, j4HierarchyBase* child)
    {
        graph_->AddNode(child);
        parent->AppendChild(child);
    }

    static Ref<j4Light> Lamp(std::uint32_t type)
    {
        Ref<j4Light> lamp = MakeNode<j4Light>("lamp");
        lamp->LightType = type;
        lamp->Color = {1, 1, 1, 1};
        return lamp;
    }

    // A frame as the scene graph runs it: the world update (which clears the
    // influence nodes), the lights' Prepare, then drawing from the root.
    void Frame(const std::vector<j4Light*>& lamps)
    {
        j4BoundingBox bounds{{1e10f, 1e10f, 1e10f}, {-1e10f, -1e10f, -1e10f}};
        graph_->UpdateWorldTransform(Matrix4D::Identity, bounds, true);
        for (j4Light* lamp : lamps) {
            lamp->Prepare(graph_.get());
        }
        graph_->Render(&renderer_, 0, 2);
    }

    Ref<j4Graph> graph_;
    RecordingRenderer renderer_;
};

TEST_F(LightScope, ALampSwitchedOffLightsNothingInTheNextFrame)
{
    Ref<j4Transform> place = MakeNode<j4Transform>("place");
    Ref<Probe> quad = MakeNode<Probe>("quad");
    Ref<j4Light> lamp = Lamp(LightPoint);
    Append(graph_.get(), place.get());
    Append(place.get(), quad.get());
    Append(graph_.get(), lamp.get());

    for (const bool on : {true, false, true, false}) {
        lamp->On = on;
        Frame({lamp.get()});
    }
    EXPECT_EQ(quad->lightsInUse, (std::vector<int>{1, 0, 1, 0}));
    // Nothing is left on for whatever is drawn next.
    EXPECT_EQ(renderer_.GetLightCount(), 0);
    EXPECT_EQ(renderer_.GetSavedLightCount(), 0);
}

TEST_F(LightScope, LightsHoldForTheSubtreeThatTheyReach)
{
    // root ── outer [A] ── p1, inner [B] ── p2, p3
    //      └─ plain ── own (its own lights: one off, one on), bare
    Ref<j4Transform> outer = MakeNode<j4Transform>("outer");
    Ref<j4Transform> inner = MakeNode<j4Transform>("inner");
    Ref<j4Transform> plain = MakeNode<j4Transform>("plain");
    Ref<Probe> p1 = MakeNode<Probe>("p1");
    Ref<Probe> p2 = MakeNode<Probe>("p2");
    Ref<Probe> p3 = MakeNode<Probe>("p3");
    Ref<Probe> own = MakeNode<Probe>("own");
    Ref<Probe> bare = MakeNode<Probe>("bare");
    Append(graph_.get(), outer.get());
    Append(outer.get(), p1.get());
    Append(outer.get(), inner.get());
    Append(inner.get(), p2.get());
    Append(outer.get(), p3.get());
    Append(graph_.get(), plain.get());
    Append(plain.get(), own.get());
    Append(plain.get(), bare.get());

    // Lamps tied to a node light that node's parent and what is under it.
    Ref<j4Light> a = Lamp(LightPoint);
    Ref<j4Light> b = Lamp(LightDirectional);
    for (auto [lamp, node] : {std::pair{a.get(), p1.get()}, std::pair{b.get(), p2.get()}}) {
        lamp->AllocateLinkedNodes(1);
        lamp->LinkedNodes[0].Assign(node);
        lamp->nLinkedNodes = 1;
    }
    // A shadow caster reaches shapes even while off; it must not take a
    // light index, nor leave the one it would have taken as it was.
    Ref<j4Light> shadow = Lamp(LightSpot);
    shadow->CastsShadow = true;
    shadow->On = false;
    Ref<j4Light> spot = Lamp(LightSpot);

    j4BoundingBox bounds{{1e10f, 1e10f, 1e10f}, {-1e10f, -1e10f, -1e10f}};
    graph_->UpdateWorldTransform(Matrix4D::Identity, bounds, true);
    a->Prepare(graph_.get());
    b->Prepare(graph_.get());
    own->AddInfluenceNode(shadow.get());
    own->AddInfluenceNode(spot.get());
    graph_->Render(&renderer_, 0, 2);

    struct Case {
        const Probe* probe;
        int lights;
        std::uint32_t firstKind;
    } cases[] = {{p1.get(), 1, LightPoint}, {p2.get(), 2, LightPoint}, {p3.get(), 1, LightPoint},
                 {own.get(), 1, LightSpot}, {bare.get(), 0, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(c.probe->lightsInUse.size(), 1u) << c.probe->NodeName.Text();
        EXPECT_EQ(c.probe->lightsInUse[0], c.lights) << c.probe->NodeName.Text();
        EXPECT_EQ(c.probe->firstKind[0], c.firstKind) << c.probe->NodeName.Text();
    }
    // The inner lamp joined the outer one rather than replacing it.
    EXPECT_EQ(renderer_.CallsOf("SetDirectionalLight")[0].args[0], 1);
}

}  // namespace
