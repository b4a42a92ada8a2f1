// Graph files can make nodes refer to each other in a ring (a shader naming
// itself as its texture, a light tied to the node it hangs under, two meshes
// drawing each other). Clearing the graph must let every such node go.
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4Shader.h"
#include "testkit/GraphFixture.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

TEST(ReferenceCycles, ClearingTheGraphLetsNodesThatReferToEachOtherGo)
{
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    struct Case {
        const char* what;
        // Builds the ring in graph and returns one of its nodes.
        std::function<Ref<j4Base>(j4Graph&)> build;
    } cases[] = {
        {"a shader naming itself as its texture",
         [](j4Graph& graph) {
             Ref<j4Shader> shader = MakeNode<j4Shader>("s");
             graph.AddNode(shader.get());
             shader->TextureMaps[j4Shader::BaseMap].Texture.Assign(shader.get());
             shader->HighlightTexture.Assign(shader.get());
             shader->AddRef();  // the test's own count
             return Ref<j4Base>(shader.get());
         }},
        {"a light tied to the transform it hangs under",
         [](j4Graph& graph) {
             Ref<j4Transform> place = MakeNode<j4Transform>("place");
             Ref<j4Light> light = MakeNode<j4Light>("lamp");
             graph.AddNode(place.get());
             graph.AddNode(light.get());
             place->AddChild(light.get());
             light->AllocateLinkedNodes(1);
             light->LinkedNodes[0].Assign(place.get());
             light->nLinkedNodes = 1;
             light->GlowTexture.Assign(light.get());
             light->AddRef();  // the test's own count
             return Ref<j4Base>(light.get());
         }},
        {"a mesh whose shader slot names a deformed mesh drawing it",
         [](j4Graph& graph) {
             Ref<j4Mesh> mesh = MakeNode<j4Mesh>("m");
             Ref<j4DeformedMesh> deformed = MakeNode<j4DeformedMesh>("d");
             graph.AddNode(mesh.get());
             graph.AddNode(deformed.get());
             mesh->SetIndexListCount(1);
             mesh->Shaders[0].Assign(deformed.get());
             deformed->OriginalMesh.Assign(mesh.get());
             mesh->AddRef();  // the test's own count
             return Ref<j4Base>(mesh.get());
         }},
    };
    for (const Case& c : cases) {
        Ref<j4Graph> graph = MakeNode<j4Graph>();
        Ref<j4Base> member = c.build(*graph);
        graph->Clear();
        EXPECT_EQ(member->GetRefCount(), 1) << c.what << ": only this test holds it";
    }
}

}  // namespace
