/*
 * Tests the mesh as storage, as a file record, as something to draw and as a target for segments.
 * Graph files are written and read back, some after an edit to their text that must make the
 * reader refuse them. Drawing goes to a recording renderer, whose list of calls shows the order of
 * state changes and whether the masks let a pass through. The meshes are built by hand in a fixed
 * order: vertex arrays first, then the number of index lists, then each list's size and contents.
 */
#include "engine/render/j4Mesh.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4Texture.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4Shader.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::RecordingRenderer;
using testkit::Ref;

class Mesh : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
    }
};

// A strip mesh of 13 vertices: strips 0-3 (two triangles) and 10-12 (one).
Ref<j4Mesh> StripMesh()
{
    Ref<j4Mesh> mesh = MakeNode<j4Mesh>("strips");
    mesh->PrimitiveType = PrimitiveTriangleStrip;
    EXPECT_TRUE(mesh->Allocate(13, 2));
    EXPECT_TRUE(mesh->SetIndexListCount(1));
    EXPECT_TRUE(mesh->AllocateIndexList(6, 0));
    // Pairs of first vertex and vertex count, ended by a pair of zeros. A strip of n vertices
    // gives n - 2 triangles. Vertices 4-9 belong to no strip but are stored in the file all the
    // same.
    const std::uint32_t pairs[] = {0, 4, 10, 3, 0, 0};
    mesh->SetIndexList(pairs, 0, 6);
    // The values are small whole numbers and binary fractions, which floats hold exactly, so the
    // tests can compare them for equality after a trip through a file.
    for (int i = 0; i < 13; ++i) {
        mesh->Positions[i] = {float(i), float(i % 2), 0};
        mesh->Normals[i] = {0, 0, 1};
        mesh->Colors[i] = {1, 0.5f, 0.25f, 1};
        mesh->TexCoords[1][i] = {0.5f, float(i)};
    }
    mesh->IsBumpMapped = true;
    mesh->AllocateTangents(13);
    mesh->TangentU[12] = {1, 2, 3};
    return mesh;
}

std::string WriteText(j4Base& node)
{
    // The text of the whole node lets two meshes be compared in one go, and gives the refusal
    // cases something to edit.
    testkit::NodeSet set;
    set.Add(&node);
    return testkit::GraphText(set);
}

// Reads a graph file's text holding one mesh; null when the read fails.
Ref<j4Mesh> ReadText(const std::string& text, const char* extension = ".zna")
{
    testkit::TempDir dir;
    testkit::NodeSet in;
    // Exactly one node must come out; an empty file or a second node also counts as a failed read.
    if (!testkit::ReadGraphFile(in, dir.Write(std::string("mesh") + extension, text)) || in.Nodes().size() != 1) {
        return Ref<j4Mesh>();
    }
    // The node set goes away on return, so the mesh needs a reference of its own for the Ref to
    // take over.
    in.Nodes()[0]->AddRef();
    return Ref<j4Mesh>(static_cast<j4Mesh*>(in.Nodes()[0]));
}

TEST_F(Mesh, FilesKeepVerticesStripsTangentsAndCoordinates)
{
    Ref<j4Mesh> mesh = StripMesh();
    // Both file formats must carry the same mesh.
    for (const char* extension : {".zna", ".znb"}) {
        testkit::TempDir dir;
        const std::string path = dir.File(std::string("m") + extension);
        {
            testkit::NodeSet out;
            out.Add(mesh.get());
            ASSERT_TRUE(testkit::WriteGraphFile(out, path));
        }
        testkit::NodeSet in;
        ASSERT_TRUE(testkit::ReadGraphFile(in, path)) << extension;
        auto* back = static_cast<j4Mesh*>(in.Nodes().at(0));
        EXPECT_EQ(back->PrimitiveType, std::uint32_t{PrimitiveTriangleStrip});
        EXPECT_EQ(back->NumberVertices, 13);
        ASSERT_EQ(back->NumberIndexLists, 1);
        EXPECT_EQ(back->NumberIndices[0], 6);
        EXPECT_EQ(back->IndexLists[0], (std::vector<std::uint32_t>{0, 4, 10, 3, 0, 0}));
        EXPECT_EQ(back->TexCoords[1][7].y, 7.0f);
        EXPECT_EQ(back->Colors[3].y, 0.5f);
        // The size is asserted first because the next line reads the last element.
        ASSERT_EQ(back->TangentU.size(), 13u);
        EXPECT_EQ(back->TangentU[12].z, 3.0f);
        // Writing both meshes out again also covers the fields not checked one by one above.
        EXPECT_EQ(WriteText(*back), WriteText(*mesh));
    }
}

TEST_F(Mesh, FilesThatDescribeNoMeshTheyHoldAreRefused)
{
    const std::string good = WriteText(*StripMesh());
    // The untouched text has to load, or the refusals below would prove nothing.
    ASSERT_TRUE(ReadText(good));
    // Each case replaces one piece of the good text. The strip 10-12 moved to start at 11 would
    // need vertex 13, while the last is 12; an end pair of 1 and 1 no longer closes the list.
    struct Case {
        const char* what;
        const char* from;
        const char* to;
    } cases[] = {
        {"nine texture-coordinate arrays", "NumberTextureCoordArrays 2", "NumberTextureCoordArrays 9"},
        {"a strip past the last vertex", "IndexList_0\n  0\n  4\n  10\n", "IndexList_0\n  0\n  4\n  11\n"},
        {"a strip list without its end pair", "  3\n  0\n  0\n", "  3\n  1\n  1\n"},
        {"a negative vertex count", "NumberVertices 13", "NumberVertices -13"},
        {"a negative index count", "NumberIndices 6", "NumberIndices -6"},
        {"more vertices than the file holds", "NumberVertices 13", "NumberVertices 130000"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const std::size_t at = text.find(c.from);
        // If the writer's layout changes and the piece is not found, the test stops here instead
        // of loading an unedited file.
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << good;
        text.replace(at, std::string(c.from).size(), c.to);
        testkit::DebugCapture debug;
        EXPECT_FALSE(ReadText(text)) << c.what;
    }
    // A triangle list naming a vertex it does not have.
    Ref<j4Mesh> triangles = MakeNode<j4Mesh>("tri");
    triangles->Allocate(3, 0);
    triangles->SetIndexListCount(1);
    triangles->AllocateIndexList(3, 0);
    // Three vertices allow indices 0 to 2. The 3 goes in through SetIndexList and is reported on
    // the way through the file.
    const std::uint32_t bad[] = {0, 1, 3};
    triangles->SetIndexList(bad, 0, 3);
    testkit::DebugCapture debug;
    EXPECT_FALSE(ReadText(WriteText(*triangles)));
    EXPECT_TRUE(debug.Contains("vertex 3 of 3"));
}

TEST_F(Mesh, CopiesIntoTheArraysStopAtTheVertexCount)
{
    Ref<j4Mesh> mesh = MakeNode<j4Mesh>("m");
    mesh->Allocate(2, 1);
    const Vector3D three[3] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    // Returns how many were copied: the third position has no place and is left out.
    EXPECT_EQ(mesh->SetVertexPositions(three, 3), 2);
    EXPECT_EQ(mesh->Positions[1].x, 2.0f);
    const Vector2D coords[3] = {};
    EXPECT_EQ(mesh->SetTextureCoords(coords, 1, 3), 0);  // no second array
    // Only x = 1 and x = 2 count, giving a centre of 1.5 and a radius of 0.5. Had the third
    // position got in, the box would reach 3.
    mesh->ComputeBounds();
    EXPECT_EQ(mesh->BoundingBoxMin.x, 1.0f);
    EXPECT_EQ(mesh->BoundingBoxMax.x, 2.0f);
    EXPECT_EQ(mesh->BoundingSphereRadius, 0.5f);
    // Nine coordinate arrays are too many, and the failed call also gives up the arrays the mesh
    // already had.
    EXPECT_FALSE(mesh->Allocate(4, 9));
    EXPECT_EQ(mesh->Positions, nullptr);
}

TEST_F(Mesh, RenderHandsTheArraysOverAppliesTheShaderAndDrawsEachList)
{
    RecordingRenderer r;
    Ref<j4Mesh> mesh = StripMesh();
    Ref<j4Shader> shader = MakeNode<j4Shader>("shader");
    mesh->Shaders[0].Assign(shader.get());
    mesh->CullMode = CullBackface;
    mesh->Render(&r, 0, 1);
    const std::vector<std::string> expected = {
        "ApplyModelView", "SetCullMode",  "SetPositions",       "SetNormals",      "SetColors",
        "SetTexCoords",   "SetTexCoords", "SetTangents",        "SetTexCoordArrayCount", "SetCullMode",
        "EnableClientArrays", "SetIndices", "SetMaterial",     "SetPassCount",    "DrawTriangleStrips"};
    std::vector<std::string> ops;
    // Queries and the two calls that only prepare the arrays are left out, so the list holds just
    // the state changes and the draw, in order.
    for (const std::string& op : r.Ops()) {
        if (op.rfind("Get", 0) != 0 && op != "PrepareVertices" && op != "ApplyVertexArrays") {
            ops.push_back(op);
        }
    }
    EXPECT_EQ(ops, expected) << r.Log();
    EXPECT_EQ(r.Last("SetPositions")->args[1], 13);
    // The count takes in the closing pair of zeros: two strips and the end make 6 numbers.
    EXPECT_EQ(r.Last("SetIndices")->args[1], 6);
    EXPECT_EQ(r.Last("SetCullMode")->args[0], CullBackface);
}

TEST_F(Mesh, RenderMasksChooseWhichPassesAndCamerasDrawTheMesh)
{
    RecordingRenderer r;
    Ref<j4Mesh> mesh = StripMesh();
    Ref<j4Shader> shader = MakeNode<j4Shader>("glass");
    shader->HasTransparency = true;
    mesh->Shaders[0].Assign(shader.get());
    testkit::NodeSet graph;
    graph.Add(shader.get());
    // The mesh takes its mask from its shader here: a transparent one moves it to the pass with
    // bit 8.
    mesh->ResolveConnections(&graph);
    EXPECT_EQ(mesh->RenderMask, 8u);

    // A pass draws the mesh if its mask shares a bit with RenderMask: 4 & 8 is 0, so the first
    // case draws nothing. A camera mask of 0 does not restrict; otherwise it must match the mesh
    // too, which 1 does and 2 does not.
    struct Case {
        std::uint32_t passMask;
        std::uint32_t cameraMask;
        bool drawn;
    } cases[] = {{4, 0, false}, {8, 0, true}, {0xFFFFFFFF, 0, true}, {8, 2, false}, {8, 1, true}};
    for (const Case& c : cases) {
        r.ClearCalls();
        r.SetPassMask(c.passMask);
        r.SetRenderMask(c.cameraMask);
        r.ClearCalls();
        mesh->Render(&r, 0, 1);
        EXPECT_EQ(r.Count("DrawTriangleStrips"), c.drawn ? 1u : 0u) << c.passMask << " " << c.cameraMask;
    }
}

// Two triangles facing +z, at z = 0 and z = -1, in two lists.
Ref<j4Mesh> TwoPanes(bool nearFirst)
{
    Ref<j4Mesh> mesh = MakeNode<j4Mesh>("panes");
    mesh->Allocate(6, 0);
    const Vector3D p[6] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {-1, -1, -1}, {1, -1, -1}, {0, 1, -1}};
    mesh->SetVertexPositions(p, 6);
    mesh->SetIndexListCount(2);
    const std::uint32_t nearPane[] = {0, 1, 2}, farPane[] = {3, 4, 5};
    for (int i = 0; i < 2; ++i) {
        mesh->AllocateIndexList(3, i);
        // Here the vertices stay put and the lists trade places: with nearFirst false, list 0 gets
        // the far pane and list 1 the near one.
        mesh->SetIndexList((i == 0) == nearFirst ? nearPane : farPane, i, 3);
    }
    mesh->WorldTransformMatrix = Matrix4D::MakeTranslation(10, 0, 0);
    return mesh;
}

TEST_F(Mesh, SegmentsHitTheNearestFrontFaceInWorldSpace)
{
    for (bool nearFirst : {true, false}) {
        Ref<j4Mesh> mesh = TwoPanes(nearFirst);
        j4HitRecord hit{};
        // From z = 5 to z = -5 the near pane is met at t = 0.5 and the far one at 0.6, so 0.5 must
        // win in both list orders.
        ASSERT_TRUE(mesh->IntersectSegment(10, 0, 5, 10, 0, -5, &hit));
        EXPECT_EQ(hit.hit, 1);
        EXPECT_NEAR(hit.t, 0.5f, 1e-6f);
        EXPECT_NEAR(hit.hitPoint.x, 10.0f, 1e-5f);
        EXPECT_NEAR(hit.hitPoint.z, 0.0f, 1e-5f);
        EXPECT_NEAR(hit.normal.z, 1.0f, 1e-6f);
    }
    Ref<j4Mesh> mesh = TwoPanes(true);
    // The segment that stops at z = 1 would reach the near pane only at t = 1.25, past its end.
    // The one from behind crosses both panes, but through their backs.
    struct Case {
        const char* what;
        Vector3D from, to;
    } misses[] = {{"from behind", {10, 0, -5}, {10, 0, 5}},
                  {"wholly in front", {10, 0, 5}, {10, 0, 1}},
                  {"beside the panes", {13, 0, 5}, {13, 0, -5}}};
    for (const Case& c : misses) {
        j4HitRecord hit{};
        EXPECT_FALSE(mesh->IntersectSegment(c.from.x, c.from.y, c.from.z, c.to.x, c.to.y, c.to.z, &hit)) << c.what;
        EXPECT_EQ(hit.hit, 0) << c.what;
    }
}

}  // namespace
