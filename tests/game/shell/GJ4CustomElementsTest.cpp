// Collectors of one node class: exact class only, the start node first,
// appending until cleared, and a refused null start.
#include <gtest/gtest.h>

#include "engine/core/j4Graph.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Texture.h"
#include "engine/motion/j4FullTransform.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "game/shell/GJ4CustomElements.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphBuilder.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

class CustomElements : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        RegisterMotionNodeTypes();
        // graph > root (transform) > { full (full transform) > leaf (transform), tex }
        root = testkit::AddNode(*graph, NewNode<j4Transform>("root"));
        full = testkit::AddNode(*graph, NewNode<j4FullTransform>("full"));
        leaf = testkit::AddNode(*graph, NewNode<j4Transform>("leaf"));
        texture = testkit::AddNode(*graph, NewNode<j4Texture>("tex"));
        graph->AddChild(root);
        root->AppendChild(full);
        full->AppendChild(leaf);
    }

    Counted<j4Graph> graph = NewNode<j4Graph>();
    j4Transform* root = nullptr;
    j4FullTransform* full = nullptr;
    j4Transform* leaf = nullptr;
    j4Texture* texture = nullptr;
};

TEST_F(CustomElements, CollectsTheExactClassInVisitingOrder)
{
    GJ4CustomElements<j4Transform> transforms;
    EXPECT_TRUE(transforms.CollectFromNode(root));
    // The start node first; the full transform is not a plain transform.
    EXPECT_EQ(transforms.Found(), (std::vector<j4Transform*>{root, leaf}));

    GJ4CustomElements<j4FullTransform> fulls;
    EXPECT_TRUE(fulls.CollectFromNode(root));
    EXPECT_EQ(fulls.Found(), (std::vector<j4FullTransform*>{full}));

    // A node that is no hierarchy node is tested alone.
    GJ4CustomElements<j4Texture> textures;
    EXPECT_TRUE(textures.CollectFromNode(texture));
    EXPECT_EQ(textures.Count(), 1u);
}

TEST_F(CustomElements, GraphCollectionsAppendUntilCleared)
{
    GJ4CustomElements<j4Texture> textures;
    EXPECT_TRUE(textures.CollectFromGraph(graph.get()));
    EXPECT_TRUE(textures.CollectFromGraph(graph.get()));
    EXPECT_EQ(textures.Found(), (std::vector<j4Texture*>{texture, texture}));
    textures.Clear();
    EXPECT_EQ(textures.Count(), 0u);

    GJ4CustomElements<j4BlendMesh> blends;
    EXPECT_TRUE(blends.CollectFromGraph(graph.get()));
    EXPECT_EQ(blends.Count(), 0u);

    // Through the interface, as a scene runs any collector.
    GJ4CustomElements<j4Transform> transforms;
    GJ4CustomElementsBase& any = transforms;
    EXPECT_TRUE(any.CollectFromGraph(graph.get()));
    EXPECT_EQ(transforms.Count(), 2u);
}

TEST_F(CustomElements, NothingToCollectFromIsRefused)
{
    testkit::DebugCapture debug;
    GJ4CustomElements<j4Transform> transforms;
    EXPECT_FALSE(transforms.CollectFromNode(nullptr));
    EXPECT_FALSE(transforms.CollectFromGraph(nullptr));
    EXPECT_EQ(transforms.Count(), 0u);
}

}  // namespace
