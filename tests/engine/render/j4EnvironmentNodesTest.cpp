// The specular environment and environment fog nodes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4Graph.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4EnvironmentFog.h"
#include "engine/render/j4RenderTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SpecularEnvNode.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// The parameter is a file extension, which picks the text or binary form. The TEST_F tests on this
// fixture have no parameter, so they must not call RoundTrip, which uses GetParam.
class EnvironmentNodes : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
    }

    // Writes one node as a graph file and reads it back through the registry.
    template <class T>
    Ref<T> RoundTrip(j4Base& node, std::string* text = nullptr)
    {
        testkit::TempDir dir;
        const std::string path = dir.File(std::string("node") + GetParam());
        {
            testkit::NodeSet out;
            out.Add(&node);
            EXPECT_TRUE(testkit::WriteGraphFile(out, path));
        }
        if (text) {
            *text = testkit::ReadBytes(path);
        }
        testkit::NodeSet in;
        EXPECT_TRUE(testkit::ReadGraphFile(in, path));
        // The exact type is checked before the static_cast below; on a mismatch the caller gets an
        // empty Ref and has to test it.
        if (in.Nodes().size() != 1 || !in.Nodes()[0]->IsExactType(T::kTypeId)) {
            ADD_FAILURE() << "node not read back";
            return Ref<T>();
        }
        // Ref takes over a reference without adding one. The node set holds its own and goes away
        // on return, so the caller needs this extra one.
        in.Nodes()[0]->AddRef();
        return Ref<T>(static_cast<T*>(in.Nodes()[0]));
    }
};

// Skipping the first character drops the dot, which a test name may not contain: ".zna" becomes
// "zna".
INSTANTIATE_TEST_SUITE_P(Forms, EnvironmentNodes, ::testing::Values(".zna", ".znb"),
                         [](const auto& info) { return std::string(info.param + 1); });

// The texel at column x, row y of the fog ramp as (alpha, red, green, blue).
std::vector<int> Texel(const j4EnvironmentFog& fog, int x, int y)
{
    // Four bytes a texel, 64 texels a row, stored as blue, green, red, alpha and turned round
    // below. Column 31 of row 17 starts at byte 4 * (17 * 64 + 31) = 4476. Both x and y must lie
    // in 0 to 63.
    const std::uint8_t* t = fog.FogTexture->GetPixelMap(0) + 4 * (y * 64 + x);
    return {t[3], t[2], t[1], t[0]};
}

TEST_P(EnvironmentNodes, FogReadsItsDistancesAndBuildsARampInItsColour)
{
    Ref<j4EnvironmentFog> fog = MakeNode<j4EnvironmentFog>("envFogMaterial");
    fog->Color = {1.0f, 0.5f, 0.0f, 1.0f};
    // The three distances differ from one another, so fields swapped in the file would show.
    fog->SaturationDistance = 3;
    fog->FogNearDistance = 10;
    fog->FogFarDistance = 90;
    EXPECT_EQ(fog->FogTexture, nullptr);  // built by reading only
    Ref<j4EnvironmentFog> back = RoundTrip<j4EnvironmentFog>(*fog);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FogNearDistance, 10.0f);
    EXPECT_EQ(back->FogFarDistance, 90.0f);
    EXPECT_EQ(back->SaturationDistance, 3.0f);
    ASSERT_NE(back->FogTexture, nullptr);
    const j4Texture& texture = *back->FogTexture;
    EXPECT_STREQ(texture.NodeName.Text(), "FogTexture");
    EXPECT_EQ(texture.Format, TextureARGB8888);
    EXPECT_EQ(texture.Width, 64);
    EXPECT_EQ(texture.Height, 64);
    EXPECT_FALSE(texture.IsManaged);
    EXPECT_FALSE(texture.WrapU);
    EXPECT_EQ(texture.MinFilterMode, FilterLinear);
    // Alpha falls along x from 127 through 64 to 0 and is the same in the three rows tried, while
    // the colour stays put. Green 0.5 * 255 = 127.5 is cut to 127, not rounded up.
    for (int y : {0, 17, 63}) {
        EXPECT_EQ(Texel(*back, 0, y), (std::vector<int>{127, 255, 127, 0})) << y;
        EXPECT_EQ(Texel(*back, 31, y), (std::vector<int>{64, 255, 127, 0})) << y;
        EXPECT_EQ(Texel(*back, 63, y), (std::vector<int>{0, 255, 127, 0})) << y;
    }
}

TEST_F(EnvironmentNodes, FogColoursOutsideZeroToOneStayInTheirChannel)
{
    Ref<j4EnvironmentFog> fog = MakeNode<j4EnvironmentFog>("fog");
    // Red 2 is held at 255 and blue 0.5 becomes 127. Green -1 is held at 0 rather than wrapping
    // round or spilling into another channel.
    fog->Color = {2.0f, -1.0f, 0.5f, 1.0f};
    ASSERT_TRUE(fog->BuildFogTexture());
    EXPECT_EQ(Texel(*fog, 0, 0), (std::vector<int>{127, 255, 0, 127}));
}

TEST_F(EnvironmentNodes, ARebuiltFogTextureReplacesTheOldAndClonesHaveNone)
{
    Ref<j4EnvironmentFog> fog = MakeNode<j4EnvironmentFog>("fog");
    fog->Color = {0.2f, 0.4f, 0.6f, 1};
    fog->FogFarDistance = 50;
    ASSERT_TRUE(fog->BuildFogTexture());
    Ref<j4Texture> first(fog->FogTexture);
    // The extra reference keeps the old texture alive through the rebuild. Otherwise the new one
    // could be given the same address and the comparison below would mean nothing.
    first->AddRef();
    ASSERT_TRUE(fog->BuildFogTexture());
    EXPECT_NE(fog->FogTexture, first.get());
    EXPECT_EQ(first->GetRefCount(), 1);  // the node let go of it

    Ref<j4EnvironmentFog> copy(static_cast<j4EnvironmentFog*>(fog->Clone(nullptr)));
    EXPECT_EQ(copy->FogFarDistance, 50.0f);
    EXPECT_EQ(copy->Color.z, 0.6f);
    // A clone copies the settings but has to build its own texture.
    EXPECT_EQ(copy->FogTexture, nullptr);
}

TEST_P(EnvironmentNodes, SpecularPairsAreReadWrittenAndResolved)
{
    Ref<j4SpecularEnvNode> node = MakeNode<j4SpecularEnvNode>("spec");
    // Makes both arrays, so it has to come before they are indexed.
    ASSERT_TRUE(node->AllocateSpecularShaders(2));
    Ref<j4Base> named[4] = {MakeNode<j4Base>("shaderA"), MakeNode<j4Base>("shaderB"), MakeNode<j4Base>("highA"),
                            MakeNode<j4Base>("highB")};
    node->SpecularShaders[0].Assign(named[0].get());
    node->SpecularShaders[1].Assign(named[1].get());
    node->SpecularHighlightTextures[0].Assign(named[2].get());
    node->SpecularHighlightTextures[1].Assign(named[3].get());
    node->Default = true;
    Ref<j4SpecularEnvNode> back = RoundTrip<j4SpecularEnvNode>(*node);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->NumberSpecularShaders, 2);
    // The file holds this one node and not the four it refers to, so the references can be checked
    // by the ID made from the name but not by pointer.
    EXPECT_EQ(back->SpecularShaders[1].GetID(), NameToID("shaderB"));
    EXPECT_EQ(back->SpecularHighlightTextures[0].GetID(), NameToID("highA"));
    EXPECT_TRUE(back->Default);

    // No pairs: the count, two empty lists and the flag.
    Ref<j4SpecularEnvNode> empty = MakeNode<j4SpecularEnvNode>("none");
    std::string text;
    Ref<j4SpecularEnvNode> emptyBack = RoundTrip<j4SpecularEnvNode>(*empty, &text);
    ASSERT_TRUE(emptyBack);
    EXPECT_EQ(emptyBack->NumberSpecularShaders, 0);
    EXPECT_FALSE(emptyBack->Default);
}

// A graph that keeps what registers with it.
class RecordingGraph : public j4Graph {
public:
    // Keeps duplicates, so that repeated registration can be counted. The pointers are borrowed
    // and add no reference.
    bool AddSpecularEnvironment(j4Base* node) override
    {
        registered.push_back(node);
        return true;
    }
    std::vector<j4Base*> registered;
};

TEST_F(EnvironmentNodes, SpecularEnvironmentsRegisterEveryStepAndCloneTheirPairs)
{
    Ref<j4SpecularEnvNode> node = MakeNode<j4SpecularEnvNode>("spec");
    node->AllocateSpecularShaders(1);
    // A bare ID is enough here, as the clone check below compares IDs.
    node->SpecularShaders[0].SetFromID(77);
    // Passed by reference: the call hangs a new list entry on it, which the caller then owns and
    // must delete.
    j4NodeListEntry* special = nullptr;
    EXPECT_TRUE(node->CollectSpecialNode(special));
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->node.Get(), node.get());
    delete special;

    Ref<RecordingGraph> graph(new RecordingGraph);
    node->Prepare(graph.get());
    // The second call has to register again: a node that remembered having done so would drop out
    // of a graph that collects its environments anew at each step.
    node->Prepare(graph.get());
    EXPECT_EQ(graph->registered.size(), 2u);

    Ref<j4SpecularEnvNode> copy(static_cast<j4SpecularEnvNode*>(node->Clone(nullptr)));
    ASSERT_EQ(copy->NumberSpecularShaders, 1);
    EXPECT_EQ(copy->SpecularShaders[0].GetID(), 77u);
}

TEST_F(EnvironmentNodes, ANegativePairCountIsRefused)
{
    Ref<j4SpecularEnvNode> node = MakeNode<j4SpecularEnvNode>("spec");
    testkit::TempDir dir;
    const std::string path = dir.File("spec.zna");
    {
        // The node has no pairs, so the file is sure to carry a count of 0 for the edit below. The
        // text form is used because the count can be replaced there as plain characters.
        testkit::NodeSet out;
        out.Add(node.get());
        ASSERT_TRUE(testkit::WriteGraphFile(out, path));
    }
    std::string text = testkit::ReadBytes(path);
    const std::size_t at = text.find("NumberSpecularShaders 0");
    ASSERT_NE(at, std::string::npos);
    // 23 is the length of the text found: 21 letters, a space and the 0.
    text.replace(at, 23, "NumberSpecularShaders -3");
    testkit::NodeSet in;
    testkit::DebugCapture debug;
    EXPECT_FALSE(testkit::ReadGraphFile(in, dir.Write("bad.zna", text)));
    // The same refusal when called directly, without a file.
    EXPECT_FALSE(node->AllocateSpecularShaders(-1));
}

}  // namespace
