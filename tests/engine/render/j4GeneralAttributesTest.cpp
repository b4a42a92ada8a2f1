/*
 * Creates the general attributes node by its type name and checks its defaults, its attribute
 * table and its way through files and clones. MakeNode registers the types, creates the node and
 * binds its table, in that order, and hands it over in a pointer that releases it. The file test
 * writes a node, reads it into a second one and clones that, once as text and once as binary.
 */
#include "engine/render/j4GeneralAttributes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/j4GraphStream.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/TempDir.h"

namespace {

// Nodes are given up through Release rather than delete, so a plain unique_ptr would not do.
struct Releaser {
    void operator()(j4Base* node) const { node->Release(); }
};
using NodePtr = std::unique_ptr<j4Base, Releaser>;

NodePtr MakeNode()
{
    // Creation by name looks the type up, so both registrations come first. A failed lookup gives
    // null, which the callers assert against.
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    NodePtr node(CreateNodeByTypeName("j4GeneralAttributes", 0));
    if (node)
        node->BindAttributeTable();
    return node;
}

TEST(j4GeneralAttributes, MadeByNameWithItsDefaultsAndTable)
{
    const NodePtr node = MakeNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetTypeId(), 29);
    EXPECT_STREQ(node->GetTypeName(), "j4GeneralAttributes");
    EXPECT_TRUE(node->IsA(j4TypeBase));
    const auto& g = static_cast<const j4GeneralAttributes&>(*node);
    EXPECT_FALSE(g.OcclusionMap);
    EXPECT_FALSE(g.PVS);
    EXPECT_FALSE(g.VertexLightingActive);
    EXPECT_TRUE(g.DynamicLightingActive);
    EXPECT_TRUE(g.ShadowMappingActive);
    EXPECT_EQ(g.ViewerResolutionX, 640);
    EXPECT_EQ(g.ViewerResolutionY, 480);
    EXPECT_EQ(node->GetAttributeTable()->Count(), 10u);
    EXPECT_EQ(node->FindAttribute("OcclusionMapActive"), 8);
    EXPECT_EQ(node->FindAttribute("PVSActive"), 9);
    // Sets the value by its table index, and the next line reads the field itself: the table
    // writes straight into the node.
    EXPECT_TRUE(node->SetBoolAttribute(9, true));
    EXPECT_TRUE(g.PVS);
}

TEST(j4GeneralAttributes, AllSevenValuesSurviveTextAndBinaryFiles)
{
    testkit::TempDir dir;
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        NodePtr written = MakeNode();
        ASSERT_NE(written, nullptr);
        auto& w = static_cast<j4GeneralAttributes&>(*written);
        w.SetName("GeneralAttributes");
        // The five flags and both sizes differ from their defaults, so a value lost on the way
        // would show as the default.
        w.OcclusionMap = true;
        w.PVS = true;
        w.VertexLightingActive = true;
        w.DynamicLightingActive = false;
        w.ShadowMappingActive = false;
        w.ViewerResolutionX = 1280;
        w.ViewerResolutionY = 1024;
        const std::string path = dir.File(binary ? "g.znb" : "g.zna");
        {
            // The extension chooses the form.
            std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
            // The writer lives in this inner block so that the file is finished and closed before
            // the reader opens it.
            ASSERT_TRUE(writer);
            ASSERT_TRUE(written->Write(writer.get()));
        }

        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
        ASSERT_TRUE(reader);
        char type[64] = {};
        // The type name comes first in the file and is taken before Read, since a reader must know
        // which node to make.
        reader->BeginSection("BASE_ATTRIBUTES");
        ASSERT_TRUE(reader->ReadText("NodeType", type, sizeof type));
        EXPECT_STREQ(type, "j4GeneralAttributes");
        NodePtr read = MakeNode();
        ASSERT_TRUE(read->Read(reader.get()));
        const auto& r = static_cast<const j4GeneralAttributes&>(*read);
        EXPECT_STREQ(r.NodeName.Text(), "GeneralAttributes");
        EXPECT_TRUE(r.OcclusionMap);
        EXPECT_TRUE(r.PVS);
        EXPECT_TRUE(r.VertexLightingActive);
        EXPECT_FALSE(r.DynamicLightingActive);
        EXPECT_FALSE(r.ShadowMappingActive);
        EXPECT_EQ(r.ViewerResolutionX, 1280);
        EXPECT_EQ(r.ViewerResolutionY, 1024);

        NodePtr clone(read->Clone(nullptr));
        EXPECT_EQ(static_cast<const j4GeneralAttributes&>(*clone).ViewerResolutionX, 1280);
        EXPECT_STREQ(clone->GetTypeName(), "j4GeneralAttributes");
    }
}

}  // namespace
