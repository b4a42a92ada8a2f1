// Bezier meshes: edge levels chosen by curvature and distance, each patch's
// cell of the texture square, curvature from the control vertices, files.
#include "engine/render/j4BezierMesh.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::RecordingRenderer;
using testkit::Ref;

// Builds flat grids of cubic patches, renders them through a recording renderer and checks the
// arguments of each patch's draw call, so no picture is needed. Grid supplies a complete mesh, and
// the tests then overwrite its stored curvatures, move a control vertex or change its patch
// counts. Render works from the curvatures stored per patch, so a moved vertex counts only after
// ComputePatchCurvature runs again. The last test sends a mesh through files and shows that
// reading and drawing both refuse patch counts the index list cannot cover.
class BezierMesh : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
    }
};

// A flat grid of nu x nv patches sharing their edge control vertices, evenly
// spaced one apart at depth `depth` in front of the camera.
Ref<j4BezierMesh> Grid(int nu, int nv, float depth)
{
    Ref<j4BezierMesh> mesh = MakeNode<j4BezierMesh>("patches");
    // Neighbours share a row or column of control vertices, so each further patch adds three, not
    // four: 4 x 3 patches take 13 x 10 vertices.
    const int cu = 3 * nu + 1, cv = 3 * nv + 1;
    // EXPECT, because gtest's ASSERT macros return void and cannot be used in a function that
    // returns a mesh.
    EXPECT_TRUE(mesh->Allocate(cu * cv, 0));
    for (int j = 0; j < cv; ++j) {
        for (int i = 0; i < cu; ++i) {
            mesh->Positions[j * cu + i] = {float(i), float(j), -depth};
        }
    }
    EXPECT_TRUE(mesh->SetIndexListCount(1));
    EXPECT_TRUE(mesh->AllocateIndexList(16 * nu * nv, 0));
    for (int r = 0; r < nv; ++r) {
        for (int c = 0; c < nu; ++c) {
            for (int k = 0; k < 16; ++k) {
                // Sixteen indices per patch, u running fastest. In a 2 x 1 grid cu is 7: entry 3
                // of patch 0 and entry 0 of patch 1 both give vertex 3, the shared edge.
                mesh->IndexLists[0][16 * (r * nu + c) + k] =
                    static_cast<std::uint32_t>((3 * r + k / 4) * cu + 3 * c + k % 4);
            }
        }
    }
    mesh->nUPatches = nu;
    mesh->nVPatches = nv;
    mesh->nUCVs = cu;
    mesh->nVCVs = cv;
    // Comes last, once positions, indices and counts are set; callers index PatchCurvatureArray
    // straight afterwards.
    mesh->ComputePatchCurvature();
    return mesh;
}

TEST_F(BezierMesh, EdgeLevelsFollowCurvatureAndDepth)
{
    struct Case {
        const char* name;
        float depth, tolerance, curvature, level;
    };
    // The base is 2.5. With gain 1 and curvature 0.1 the rise is 0.5 at depth 10 and 5 at depth 1,
    // hence 3 and 7.5. Tolerance 6 would give 2.5 - 2 * 0.5 = 1.5, which is raised to 2.
    const Case cases[] = {
        {"no gain: the base level", 10, 4.0f, 0.1f, 2.5f},
        {"gain 1, curvature 0.1 at depth 10", 10, 3.0f, 0.1f, 3.0f},
        {"depth 0.5 counts as 1", 0.5f, 3.0f, 0.1f, 7.5f},
        {"large curvature stops at three times the factor", 10, 3.0f, 100.0f, 15.0f},
        {"a negative gain stops at 2", 10, 6.0f, 0.1f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<j4BezierMesh> mesh = Grid(1, 1, c.depth);
        mesh->CurvatureTolerance = c.tolerance;
        // Replaces the zeros Grid computed; only the first edge is curved, so args[1] varies while
        // args[2] stays at the base.
        mesh->PatchCurvatureArray[0] = {c.curvature, 0, 0, 0};
        RecordingRenderer r;
        mesh->Render(&r, 0, 1);
        const testkit::RenderCall* draw = r.Last("DrawBezierPatches");
        ASSERT_NE(draw, nullptr);
        EXPECT_NEAR(draw->args[1], c.level, 1e-5);
        EXPECT_NEAR(draw->args[2], 2.5, 1e-5) << "curvature 0: the base level";
    }
}

TEST_F(BezierMesh, EachPatchDrawsItsCellAndNeighboursAgreeOnSharedEdges)
{
    Ref<j4BezierMesh> mesh = Grid(4, 3, 10);
    mesh->CurvatureTolerance = 3.0f;
    for (int p = 0; p < 12; ++p) {
        mesh->PatchCurvatureArray[p] = {0.1f, 0.1f, 0.1f, 0.1f};
    }
    RecordingRenderer r;
    mesh->Render(&r, 0, 1);
    const std::vector<testkit::RenderCall> draws = r.CallsOf("DrawBezierPatches");
    ASSERT_EQ(draws.size(), 12u);
    // Patches are drawn row by row, so this is draw 6. Its cell starts at (2/4, 1/3) and measures
    // 1/4 by 1/3.
    const testkit::RenderCall& cell = draws[1 * 4 + 2];  // row 1, column 2
    EXPECT_NEAR(cell.args[5], 0.5, 1e-6);
    EXPECT_NEAR(cell.args[6], 1.0 / 3, 1e-6);
    EXPECT_NEAR(cell.args[7], 0.25, 1e-6);
    EXPECT_NEAR(cell.args[8], 1.0 / 3, 1e-6);
    // The edge u = 1 of one patch is the edge u = 0 of the next.
    EXPECT_EQ(draws[0].args[4], draws[1].args[3]);
    // The edge v = 1 of one patch is the edge v = 0 of the one above.
    EXPECT_EQ(draws[0].args[2], draws[4].args[1]);
    EXPECT_EQ(r.Last("SetCullMode")->args[0], CullNone);
}

TEST_F(BezierMesh, CurvatureMeasuresEachEdgeOfTheControlPolygon)
{
    Ref<j4BezierMesh> mesh = Grid(1, 1, 10);
    EXPECT_NEAR(mesh->PatchCurvatureArray[0].x, 0.0f, 1e-5f) << "flat and evenly spaced";
    // Vertex 1 is no corner, so the other three edges keep their shape.
    mesh->Positions[1].z += 1;  // bulges the edge 0-1-2-3 alone
    mesh->ComputePatchCurvature();
    const Vector4D k = mesh->PatchCurvatureArray[0];
    // The legs become sqrt(2), sqrt(2) and 1 over a chord of 3; the expected value is a leg of
    // sqrt(2) less a third of the chord, about 0.414.
    EXPECT_NEAR(k.x, std::sqrt(2.0f) - 3 * 0.333333f, 1e-5f);
    EXPECT_NEAR(k.y, 0.0f, 1e-5f);
    EXPECT_NEAR(k.z, 0.0f, 1e-5f);
}

TEST_F(BezierMesh, FilesKeepTheSettingsAndRefusePatchesTheIndicesDoNotHold)
{
    Ref<j4BezierMesh> mesh = Grid(2, 1, 10);
    // A flat grid computes zeros, so finding 4 in w after reading shows that the file's values
    // were kept.
    mesh->PatchCurvatureArray[1] = {1, 2, 3, 4};
    mesh->UVDivisionsFactor = {4, 6};
    mesh->CurvatureTolerance = 2.5f;
    mesh->FormInV = 2;
    testkit::TempDir dir;
    for (const char* name : {"bezier.zna", "bezier.znb"}) {
        SCOPED_TRACE(name);
        testkit::NodeSet out;
        out.Add(mesh.get());
        const std::string path = (dir.Path() / name).string();
        ASSERT_TRUE(testkit::WriteGraphFile(out, path));
        testkit::NodeSet in;
        ASSERT_TRUE(testkit::ReadGraphFile(in, path));
        auto* read = static_cast<j4BezierMesh*>(in.Find("patches"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->nUPatches, 2);
        EXPECT_EQ(read->PatchCurvatureArray[1].w, 4.0f);
        EXPECT_EQ(read->UVDivisionsFactor.y, 6.0f);
        EXPECT_EQ(read->CurvatureTolerance, 2.5f);
        EXPECT_EQ(read->FormInV, 2u);
        // Never set here, so this checks that the default degree survives the file.
        EXPECT_EQ(read->BezierDegree, j4BezierMesh::DegreeCubic);
    }

    // Four patches need 64 indices and the list holds 32. Writing still succeeds; the reader is
    // what rejects the file.
    mesh->nVPatches = 2;  // four patches over the indices of two
    testkit::NodeSet out;
    out.Add(mesh.get());
    const std::string path = (dir.Path() / "short.zna").string();
    ASSERT_TRUE(testkit::WriteGraphFile(out, path));
    testkit::NodeSet in;
    // Must exist before the read to catch its message.
    testkit::DebugCapture debug;
    EXPECT_FALSE(testkit::ReadGraphFile(in, path));
    EXPECT_TRUE(debug.Contains("do not fit"));
    // The mesh in memory has the same mismatch, and Render draws none of its patches, not even the
    // two that would fit.
    RecordingRenderer r;
    mesh->Render(&r, 0, 1);
    EXPECT_EQ(r.Count("DrawBezierPatches"), 0u);
}

}  // namespace
