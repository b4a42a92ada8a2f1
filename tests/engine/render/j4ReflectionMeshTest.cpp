/*
 * Checks how a mirror mesh marks and clears its area in the stencil buffer, how a scene hands out
 * stencil values, and what a mirror keeps when written to a file and read back. The fixture
 * registers the node types before each test, and a shared helper builds the one-triangle mesh the
 * tests work on. The drawing test reads both the recorded calls and the state they leave, since
 * the order of the calls matters as much as the final state.
 */
#include "engine/render/j4ReflectionMesh.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SceneGraph.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

class ReflectionMesh : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
    }
};

// A one-triangle mirror.
Ref<j4ReflectionMesh> Mirror(const char* name)
{
    Ref<j4ReflectionMesh> mirror = MakeNode<j4ReflectionMesh>(name);
    EXPECT_TRUE(mirror->Allocate(3, 0));
    EXPECT_TRUE(mirror->SetIndexListCount(1));
    const std::uint32_t triangle[] = {0, 1, 2};
    mirror->SetIndexList(triangle, 0, 3);
    // Only vertices 1 and 2 are written; vertex 0 keeps what Allocate gave it, and no test here
    // reads it.
    mirror->Positions[1] = {1, 0, 0};
    mirror->Positions[2] = {0, 1, 0};
    return mirror;
}

TEST_F(ReflectionMesh, MarkAndRestoreDrawTheMirrorBetweenTheStencilStates)
{
    Ref<j4ReflectionMesh> mirror = Mirror("mirror");
    mirror->StencilValue = 3;
    testkit::RecordingRenderer r;
    r.SetPassMask(0xFFFFFFFF);
    const std::vector<std::string> watched{"SetDepthTest", "SetColorMask", "SetStencilTest", "DrawIndexedMesh"};
    // Reads the log afresh at each call, so after ClearCalls it lists only the newer operations.
    // Unwatched operations are dropped and the order of the rest is kept.
    auto sequence = [&] {
        std::vector<std::string> out;
        for (const std::string& op : r.Ops()) {
            if (std::find(watched.begin(), watched.end(), op) != watched.end()) {
                out.push_back(op);
            }
        }
        return out;
    };
    // Recorded arguments are doubles, which hold this 32-bit mask exactly.
    const double all = 0xFFFFFFFFu;

    mirror->MarkStencil(&r, nullptr);
    EXPECT_EQ(sequence(), (std::vector<std::string>{"SetDepthTest", "SetColorMask", "SetStencilTest", "DrawIndexedMesh",
                                                    "SetStencilTest", "SetDepthTest", "SetColorMask"}))
        << r.Log();
    const std::vector<testkit::RenderCall> stencil = r.CallsOf("SetStencilTest");
    // The first state writes 3 wherever the mirror is drawn; the second, set after the draw,
    // passes only where the buffer holds 3 and changes nothing.
    EXPECT_EQ(stencil[0].args, (std::vector<double>{CompareAlways, StencilReplace, StencilReplace, StencilReplace, 3, all}));
    EXPECT_EQ(stencil[1].args, (std::vector<double>{CompareEqual, StencilKeep, StencilKeep, StencilKeep, 3, all}));
    // Left for the mirrored scene: colour on, drawing only where the mirror is.
    EXPECT_EQ(r.State().colorMask[0], 1);
    EXPECT_EQ(r.State().stencilCompare, CompareEqual);
    EXPECT_EQ(r.State().stencilReference, 3);

    // Without this the next sequence would begin with the seven calls of MarkStencil.
    r.ClearCalls();
    mirror->RestoreDepth(&r, nullptr);
    EXPECT_EQ(sequence(), (std::vector<std::string>{"SetColorMask", "DrawIndexedMesh", "SetStencilTest", "SetColorMask"}))
        << r.Log();
    // The stencil test ends up passing everywhere with reference 0, so later drawing is no longer
    // confined to the mirror.
    EXPECT_EQ(r.Last("SetStencilTest")->args,
              (std::vector<double>{CompareAlways, StencilKeep, StencilKeep, StencilKeep, 0, all}));
    EXPECT_EQ(r.State().colorMask[3], 1);
}

// Each evaluation step registers every mirror again, until four places are taken.
TEST_F(ReflectionMesh, EveryStepRegistersTheMirrorsUntilFourPlacesAreTaken)
{
    struct Case {
        int mirrors;
        int steps;
        std::vector<std::uint32_t> stencil;  // per mirror, after the steps
        int registered;
    } cases[] = {
        {1, 1, {1}, 1},
        {1, 4, {4}, 4},
        {1, 6, {4}, 4},  // the fifth registration is refused and changes nothing
        {2, 2, {0, 0}, 4},  // 3 and 4, in the order of the special-node list
    };
    for (const Case& c : cases) {
        Ref<j4SceneGraph> scene(new j4SceneGraph);
        scene->BindAttributeTable();
        std::vector<Ref<j4ReflectionMesh>> mirrors;
        for (int i = 0; i < c.mirrors; ++i) {
            mirrors.push_back(Mirror(i == 0 ? "first" : "second"));
            scene->AddNode(mirrors.back().get());
        }
        scene->RebuildLists();
        for (int s = 1; s <= c.steps; ++s) {
            scene->SetTime(0.1f * static_cast<float>(s));
        }
        // The count is of registrations, not of distinct mirrors: one mirror after four steps
        // gives 4.
        EXPECT_EQ(scene->ReflectionMeshCount(), c.registered) << c.mirrors << " mirrors, " << c.steps << " steps";
        if (c.mirrors == 1) {
            EXPECT_EQ(mirrors[0]->StencilValue, c.stencil[0]) << c.steps << " steps";
        } else {
            // Step one hands out 1 and 2, step two 3 and 4. Sorting leaves open which mirror comes
            // first, and the zeros in the table are not read for this case.
            std::vector<std::uint32_t> values{mirrors[0]->StencilValue, mirrors[1]->StencilValue};
            std::sort(values.begin(), values.end());
            EXPECT_EQ(values, (std::vector<std::uint32_t>{3, 4}));
        }
    }
}

TEST_F(ReflectionMesh, FilesKeepTheMeshAndTheClass)
{
    Ref<j4ReflectionMesh> mirror = Mirror("mirror");
    // Differs from the 1 expected after reading, so a stored value would show up.
    mirror->StencilValue = 2;
    testkit::TempDir dir;
    const std::string path = dir.File("mirror.znb");
    {
        testkit::NodeSet out;
        out.Add(mirror.get());
        ASSERT_TRUE(testkit::WriteGraphFile(out, path));
    }
    testkit::NodeSet in;
    ASSERT_TRUE(testkit::ReadGraphFile(in, path));
    ASSERT_EQ(in.Nodes().size(), 1u);
    // The cast below is valid only once the type is confirmed, hence the fatal check.
    ASSERT_TRUE(in.Nodes()[0]->IsA(j4TypeReflectionMesh));
    auto* back = static_cast<j4ReflectionMesh*>(in.Nodes()[0]);
    EXPECT_EQ(back->NumberVertices, 3);
    EXPECT_EQ(back->Positions[2].y, 1.0f);
    EXPECT_EQ(back->StencilValue, 1u);  // not stored: a read mirror waits for its place
    EXPECT_STREQ(back->GetTypeName(), "j4ReflectionMesh");
}

}  // namespace
