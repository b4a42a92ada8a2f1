// Collision BSP trees: files with every node kind, what readers refuse, the
// box that survives world updates, and segment and batch queries against a
// brute-force search of the tiles the tree holds.
#include "engine/render/j4CollisionBSP.h"
#include "engine/render/j4CollisionMesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4TextGraphStream.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/CollisionGeometry.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// Each test registers the node types again before it runs, so registration has to tolerate
// repeats. Without it the graph reader would have no factory for the type names in the files.
class CollisionBSP : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
    }
};

void ExpectNear(const Vector3D& got, const Vector3D& want, float tolerance)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Six significant digits go into the text, so trees whose values differ by less than that compare
// equal. A count of 0 adds nothing, which is why an empty polygon shows as its id and count alone.
std::string Describe(const Vector3D* v, int count)
{
    std::string text;
    char buffer[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "(%g %g %g)", v[i].x, v[i].y, v[i].z);
        text += buffer;
    }
    return text;
}

// The tree written out, kind by kind, ids and values included.
std::string Describe(const j4BSPNode* node)
{
    // A missing child is written as a dash, so a lost child changes the text instead of vanishing
    // from it.
    if (node == nullptr) {
        return "-";
    }
    char head[64];
    // The kind alone decides which concrete type the node is cast to; nothing checks the cast.
    switch (node->Kind()) {
    case BSPPlane:
    case BSPPlaneWithIntersect: {
        const auto* p = static_cast<const j4BSPPlaneNode*>(node);
        std::snprintf(head, sizeof head, "%s(%g %g %g %g ", node->Kind() == BSPPlane ? "Plane" : "PlaneX", p->plane.x,
                      p->plane.y, p->plane.z, p->plane.w);
        // The head is copied into a string before the children are described, and each level of
        // the recursion has its own buffer. The recursion goes as deep as the tree.
        std::string text = std::string(head) + "F:" + Describe(p->front) + " B:" + Describe(p->back);
        // The third child is described for this kind only; in a plain plane it takes no part in
        // the comparison.
        if (node->Kind() == BSPPlaneWithIntersect) {
            text += " I:" + Describe(p->intersect);
        }
        return text + ")";
    }
    case BSPTriangle:
        std::snprintf(head, sizeof head, "Tri#%u", node->Id());
        return head + Describe(static_cast<const j4BSPTriangleNode*>(node)->vertices, 3);
    case BSPQuad:
        std::snprintf(head, sizeof head, "Quad#%u", node->Id());
        return head + Describe(static_cast<const j4BSPQuadNode*>(node)->vertices, 4);
    case BSPPolygon: {
        const auto* p = static_cast<const j4BSPPolygonNode*>(node);
        std::snprintf(head, sizeof head, "Poly#%u/%u", node->Id(), p->count);
        return head + Describe(p->vertices, p->count);
    }
    // Any kind not named above lands here and is cast to a polygon list, so a new kind needs its
    // own case.
    default: {
        const auto* list = static_cast<const j4BSPPolygonListNode*>(node);
        std::string text = "List[";
        for (std::uint32_t i = 0; i < list->count; ++i) {
            std::snprintf(head, sizeof head, " #%u/%u", list->entries[i].id, list->entries[i].count);
            text += head + Describe(list->entries[i].vertices, list->entries[i].count);
        }
        return text + "]";
    }
    }
}

// The text form doubles as a comparison: two nodes with equal text agree in their base attributes
// too, which Describe leaves out.
std::string WriteText(j4Base& node)
{
    testkit::NodeSet set;
    set.Add(&node);
    return testkit::GraphText(set);
}

// Reads a graph file holding one BSP; null when the read fails.
Ref<j4CollisionBSP> ReadFile(const std::string& bytes, const char* extension)
{
    testkit::TempDir dir;
    testkit::NodeSet in;
    if (!testkit::ReadGraphFile(in, dir.Write(std::string("bsp") + extension, bytes)) || in.Nodes().size() != 1) {
        return Ref<j4CollisionBSP>();
    }
    // The set drops its references when this function returns. The extra one is taken over by the
    // Ref and keeps the node alive for the caller.
    in.Nodes()[0]->AddRef();
    // The cast is unchecked, so the file must hold a BSP as its one node.
    return Ref<j4CollisionBSP>(static_cast<j4CollisionBSP*>(in.Nodes()[0]));
}

std::string WriteFile(j4Base& node, const char* extension)
{
    testkit::TempDir dir;
    testkit::NodeSet out;
    out.Add(&node);
    const std::string path = dir.File(std::string("bsp") + extension);
    // A failed write comes back as an empty string, which the depth test below relies on.
    return testkit::WriteGraphFile(out, path) ? testkit::ReadBytes(path) : std::string();
}

TEST_F(CollisionBSP, FilesKeepEveryNodeKind)
{
    Ref<j4CollisionBSP> bsp = testkit::EveryKindBSP();
    // Active is changed here so that both the round trip and the clone have to carry it along.
    bsp->Active = false;
    const std::string tree = Describe(bsp->GetRoot());
    // Triangles keep 13 bits of their id, polygons 16.
    EXPECT_NE(tree.find("Tri#808("), std::string::npos) << tree;
    // Thirteen bits end at 8191, so 40000 and 65535 survive only where the full 16 bits are kept.
    EXPECT_NE(tree.find("Poly#40000/0"), std::string::npos) << tree;
    EXPECT_NE(tree.find("#65535/0"), std::string::npos) << tree;
    for (const char* extension : {".zna", ".znb"}) {
        SCOPED_TRACE(extension);
        Ref<j4CollisionBSP> back = ReadFile(WriteFile(*bsp, extension), extension);
        ASSERT_TRUE(back);
        EXPECT_FALSE(back->Active);
        EXPECT_EQ(Describe(back->GetRoot()), tree);
        ExpectNear(back->BoundingBoxMax, {2, 2, 1}, 0);
        EXPECT_EQ(WriteText(*back), WriteText(*bsp));
    }

    // A plane with only a Back child names it and ends.
    const std::string text = WriteText(*bsp);
    const std::size_t backOnly = text.find("PlaneNormal 0.000000000000, 1.000000000000, 0.000000000000");
    ASSERT_NE(backOnly, std::string::npos) << text;
    // The plane has no Front: after its constant comes Back, which is itself a plane with a
    // triangle in front and a polygon behind. The first End closes that inner plane and the second
    // the outer one. The Back and Quad after it belong to the plane above.
    std::vector<std::string> words;
    for (const char* word : {"PlaneConstant", "Direction Back", "Type Plane", "Direction Front", "Type Triangle",
                             "Direction Back", "Type Polygon", "Direction End", "Direction End", "Direction Back",
                             "Type Quad"}) {
        words.push_back(word);
    }
    // Each search starts where the last match ended. That proves the order of the words while
    // allowing numbers and vertices between them.
    std::size_t at = backOnly;
    for (const std::string& word : words) {
        const std::size_t next = text.find(word, at);
        ASSERT_NE(next, std::string::npos) << word << " after " << at << "\n" << text;
        at = next + word.size();
    }

    // Active is entry 8, a Bool, right after the base node's entries.
    ASSERT_EQ(bsp->FindAttribute("Active"), 8);
    EXPECT_EQ(bsp->GetAttributeTable()->Entry(8)->type, std::uint32_t{AttributeBool});
    // A clone is a BSP without the tree.
    Ref<j4CollisionBSP> clone(static_cast<j4CollisionBSP*>(bsp->Clone(nullptr)));
    // The clone gets its own attribute table before its fields and type name are looked at.
    clone->BindAttributeTable();
    EXPECT_FALSE(clone->Active);
    EXPECT_EQ(clone->GetRoot(), nullptr);
    EXPECT_STREQ(clone->GetTypeName(), "j4CollisionBSP");
}

TEST_F(CollisionBSP, ABSPWithoutATreeWritesAnEmptyPlaneAndFindsNothing)
{
    Ref<j4CollisionBSP> none = MakeNode<j4CollisionBSP>("none");
    j4HitRecord hit{};
    // A query on a node that never had a tree has to answer false rather than follow a null root.
    EXPECT_FALSE(none->IntersectSegment(0, 0, 1, 0, 0, -1, &hit));
    for (const char* extension : {".zna", ".znb"}) {
        SCOPED_TRACE(extension);
        Ref<j4CollisionBSP> back = ReadFile(WriteFile(*none, extension), extension);
        ASSERT_TRUE(back);
        // The file needs a root, so the missing tree is written as a plane with a zero normal and
        // no children. Read back it is a real node, yet it finds nothing and writes the same text
        // again.
        EXPECT_EQ(Describe(back->GetRoot()), "Plane(0 0 0 0 F:- B:-)");
        const Vector3D start{0, 0, 1}, end{0, 0, -1};
        j4SegmentResult result{};
        EXPECT_FALSE(back->IntersectTriangles(&start, &end, 1, &result, 1));
        EXPECT_FALSE(back->IntersectSegment(0, 0, 1, 0, 0, -1, &hit));
        EXPECT_EQ(WriteText(*back), WriteText(*none));
    }
}

// A chain of planes, each the Front child of the one before, ending in a
// triangle: levels counts the triangle.
Ref<j4CollisionBSP> Chain(int levels)
{
    Ref<j4CollisionBSP> bsp = MakeNode<j4CollisionBSP>("chain");
    // The chain grows from the leaf upwards and the last plane made becomes the root. Chain(256)
    // therefore has 255 planes over one triangle, and Chain(1) is the triangle alone. The nodes
    // come from the BSP's own Tree.
    j4BSPNode* node = bsp->Tree.NewTriangle(1, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    for (int i = 1; i < levels; ++i) {
        j4BSPPlaneNode* plane = bsp->Tree.NewPlane({0, 0, 1}, -float(i));
        plane->front = node;
        node = plane;
    }
    bsp->Tree.Root = node;
    return bsp;
}

// Only the first occurrence is replaced. If the searched text is missing, the test fails and the
// text comes back unchanged, so a case cannot pass by testing an unaltered file.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from << "\n" << text;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST_F(CollisionBSP, ReadersRefuseWhatDoesNotFitAndAcceptDirectionsInAnyOrder)
{
    // 256 levels read; a 257th is refused, and cannot be written either.
    const std::string deepest = WriteText(*Chain(256));
    ASSERT_TRUE(ReadFile(deepest, ".zna"));
    {
        testkit::DebugCapture debug;
        EXPECT_EQ(WriteFile(*Chain(257), ".zna"), "");
        EXPECT_TRUE(debug.Contains("deeper than 256"));
    }
    // The fragment opens a plane and stops after naming its Front child, so it needs a child
    // behind it and one more Direction End further on.
    const std::string plane = "Type Plane\n PlaneNormal\n 0, 0, 1\n PlaneConstant 0\n Direction Front\n";
    // The new plane goes in right above the triangle, the deepest place in the chain, and the
    // first Direction End is doubled to close it. That makes 256 planes over a triangle, 257
    // levels. Built as text, it reaches the reader although the writer would refuse it.
    const std::string tooDeep =
        Replaced(Replaced(deepest, "Type Triangle", plane + "Type Triangle"), "Direction End", "Direction End\n"
                                                                                               " Direction End");

    const std::string polygons = WriteText(*testkit::EveryKindBSP());
    // The counts probe different limits. 65536 is one more than 16 bits hold. 60000 would fit in
    // 16 bits, so it has to be measured against what is left of the file. 4000000000 still fits an
    // unsigned 32 bit count but would turn negative in a signed one.
    struct Case {
        const char* what;
        std::string text;
        // The wanted part of the debug message, so that a file refused for some other reason still
        // fails its case.
        const char* line;
    } cases[] = {
        {"a tree of 257 levels", tooDeep, "deeper than 256"},
        {"a polygon of 65536 vertices", Replaced(polygons, "NumberVertices 0", "NumberVertices 65536"),
         "65536 vertices does not fit"},
        {"more vertices than the file holds", Replaced(polygons, "NumberVertices 5", "NumberVertices 60000"),
         "60000 vertices does not fit"},
        {"more polygons than the file holds", Replaced(polygons, "NumberPolygons 2", "NumberPolygons 4000000000"),
         "4000000000 polygons does not fit"},
        {"a plane without its end", Replaced(deepest, "Direction End", "Dir End"), "without its end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::DebugCapture debug;
        EXPECT_FALSE(ReadFile(c.text, ".zna"));
        EXPECT_TRUE(debug.Contains(c.line)) << debug.Text();
    }

    // In the binary form a kind past PlaneWithIntersect is refused: the
    // root's kind stands right before its normal.
    {
        // The root is found by the 16 raw bytes of its normal and constant, and its kind is the
        // four bytes before them. Searching and patching this way takes the file's numbers to be
        // in the byte order of the machine running the test.
        std::string bytes = WriteFile(*testkit::EveryKindBSP(), ".znb");
        const float normal[3] = {1, 0, 0};
        const float constant = -0.5f;
        std::string pattern(reinterpret_cast<const char*>(normal), 12);
        pattern.append(reinterpret_cast<const char*>(&constant), 4);
        const std::size_t at = bytes.find(pattern);
        ASSERT_NE(at, std::string::npos);
        ASSERT_GE(at, 4u);
        const std::uint32_t kind = 6;
        std::memcpy(&bytes[at - 4], &kind, 4);
        testkit::DebugCapture debug;
        EXPECT_FALSE(ReadFile(bytes, ".znb"));
        EXPECT_TRUE(debug.Contains("unknown node kind")) << debug.Text();
    }

    // Back before Front, and an Intersect entry of a plain plane followed by
    // no child, read as the writer's order does.
    Ref<j4CollisionBSP> split = MakeNode<j4CollisionBSP>("split");
    // A single plane with two leaf children has exactly one Direction End, so the three positions
    // found below cut the text cleanly into its parts.
    j4BSPPlaneNode* root = split->Tree.NewPlane({0, 0, 1}, 0);
    root->front = split->Tree.NewTriangle(1, {0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    root->back = split->Tree.NewQuad(2, {0, 0, -1}, {1, 0, -1}, {1, 1, -1}, {0, 1, -1});
    split->Tree.Root = root;
    const std::string text = WriteText(*split);
    const std::size_t front = text.find("Direction Front");
    const std::size_t back = text.find("Direction Back");
    const std::size_t end = text.find("Direction End");
    ASSERT_TRUE(front < back && back < end);
    // The pieces are what precedes Front, a lone Intersect entry, the Back child, the Front child,
    // and the rest from End on. Each child moves together with its Direction line, so the file
    // stays well formed.
    const std::string swapped = text.substr(0, front) + "Direction Intersect\n" + text.substr(back, end - back) +
                                text.substr(front, back - front) + text.substr(end);
    Ref<j4CollisionBSP> read = ReadFile(swapped, ".zna");
    ASSERT_TRUE(read);
    EXPECT_EQ(Describe(read->GetRoot()), Describe(split->GetRoot()));

    // A read replaces the tree of the one before; a failed one leaves none.
    j4TextGraphReader reader;
    reader.OpenText(polygons);
    // The node still holds the split tree at this point, so the comparison shows that the old tree
    // is replaced and not added to.
    ASSERT_TRUE(read->Read(&reader));
    EXPECT_EQ(Describe(read->GetRoot()), Describe(testkit::EveryKindBSP()->GetRoot()));
    reader.OpenText(tooDeep);
    testkit::DebugCapture debug;
    EXPECT_FALSE(read->Read(&reader));
    // The root is null after the failure: neither the polygon tree read just before nor the part
    // of the deep chain read so far stays reachable.
    EXPECT_EQ(read->GetRoot(), nullptr);
}

TEST_F(CollisionBSP, EveryCutOfAFileReadsOrFailsCleanly)
{
    // Whatever a file loses at its end, the readers stop at its end.
    Ref<j4CollisionMesh> floor = MakeNode<j4CollisionMesh>("floor");
    ASSERT_TRUE(floor->SetArrays({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}));
    Ref<j4CollisionBSP> bsp = testkit::EveryKindBSP();
    // The BSP and the mesh both read counts and arrays, so both go through the same cuts.
    for (j4Base* node : {static_cast<j4Base*>(bsp.get()), static_cast<j4Base*>(floor.get())}) {
        for (const char* extension : {".znb", ".zna"}) {
            SCOPED_TRACE(std::string(node->GetTypeName()) + extension);
            const std::string whole = WriteFile(*node, extension);
            ASSERT_FALSE(whole.empty());
            testkit::DebugCapture debug;
            // The binary form is cut at each byte and the text form at each seventh.
            for (std::size_t cut = 0; cut < whole.size(); cut += std::string(extension) == ".zna" ? 7 : 1) {
                testkit::TempDir dir;
                testkit::NodeSet in;
                // The result is left unused on purpose, since some cuts may still read. The test
                // fails through a crash or a hang, not through an expectation.
                testkit::ReadGraphFile(in, dir.Write(std::string("cut") + extension, whole.substr(0, cut)));
            }
        }
    }
}

// ---------------------------------------------- queries against brute force

TEST_F(CollisionBSP, SegmentAndBatchQueriesFindTheTileTheSegmentCrosses)
{
    testkit::TileGrid grid;
    grid.side = 4;
    Ref<j4CollisionBSP> bsp = testkit::TileBSP(&grid);

    // Placed under a turned, unevenly scaled transform by a world update:
    // the node follows its parent and keeps its own box.
    Ref<j4Transform> place = MakeNode<j4Transform>("place");
    // The tiles are tilted before the uneven scale, so their normal turns.
    const Matrix4D world = Matrix4D::Multiply(Matrix4D::ComposeTRS(3, -2, 5, 1, 2, 0.5f, 0.4f, -0.6f, 0.9f, 0),
                                              Matrix4D::FromEulerAngles(0.5f, 0.3f, 0, 0));
    place->TransformMatrix = world;
    place->AddChild(bsp.get());
    // The box starts inside out, with its minimum above its maximum, so the first box merged into
    // it replaces it entirely.
    j4BoundingBox bounds{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    // The matrix was assigned directly, so the change has to be flagged by hand before the update.
    place->Flags |= j4Base::FlagChanged;
    place->UpdateWorldTransform(Matrix4D::Identity, bounds, true);
    // The node's own box stays in tree space, up to (4, 4, 0), while the bounds passed up are that
    // box taken through the world matrix.
    ExpectNear(bsp->BoundingBoxMax, {4, 4, 0}, 0);
    EXPECT_TRUE(Matrix4D::Equals(bsp->WorldTransformMatrix, world));
    const j4BoundingBox worldBox = j4BoundingBox::Transform(world, bsp->GetBox());
    ExpectNear(bounds.min, worldBox.min, 1e-6f);
    ExpectNear(bounds.max, worldBox.max, 1e-6f);

    // The normal of the tiles' plane in world space.
    const Matrix4D inverse = Matrix4D::Inverse(world);
    // Normals go through the inverse transpose. For the local normal (0, 0, 1) that is the third
    // row of the inverse, elements 2, 6 and 10, scaled back to length 1. The world matrix's own z
    // column would be wrong under an uneven scale.
    const Vector3D up = Vector3D::Normalize({inverse.m[2], inverse.m[6], inverse.m[10]});

    // A fixed seed gives the same segments on each run, so a failing index can be looked into
    // again.
    std::mt19937 random(26);
    // The range reaches half a unit past the 4 by 4 grid on each side, so some segments cross the
    // plane beside all tiles.
    std::uniform_real_distribution<float> across(-0.5f, 4.5f);
    // Heights start at 0.2, which keeps the segment ends off the tiles' plane.
    std::uniform_real_distribution<float> above(0.2f, 3.0f);
    constexpr int kCount = 800;
    std::vector<Vector3D> starts, ends, crossings;
    for (int i = 0; i < kCount; ++i) {
        Vector3D s{across(random), across(random), above(random)};
        Vector3D e{across(random), across(random), -above(random)};
        if (i % 3 == 1) {
            std::swap(s, e);  // from below: the tiles answer from both sides
        } else if (i % 3 == 2) {
            e.z = above(random);  // never reaches the tiles
        }
        // The fraction of the way at which z reaches 0: from z = 2 down to z = -1 it is 2 / 3. For
        // segments with both ends above the plane the value means nothing, and the check below
        // does not let it decide.
        const float t = s.z / (s.z - e.z);
        crossings.push_back(s + (e - s) * t);
        // Segments are made in tile space but handed over in world space. An affine map keeps the
        // fraction along a segment, so t can be compared in either.
        starts.push_back(Matrix4D::TransformPoint(world, s));
        ends.push_back(Matrix4D::TransformPoint(world, e));
    }
    std::vector<j4SegmentResult> batch(kCount);
    // Each fourth result already holds a hit halfway along from object 99, as if another object
    // had been tested before. The step of 4 against the step of 3 above pairs held results with
    // all three kinds of segment.
    for (int i = 0; i < kCount; i += 4) {
        batch[i].hit = 1;
        batch[i].t = 0.5f;
        batch[i].objectIndex = 99;
    }
    EXPECT_TRUE(bsp->IntersectTriangles(starts.data(), ends.data(), kCount, batch.data(), 3));

    int hits = 0, misses = 0;
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        // The tile under the crossing decides, away from the edges' slack.
        bool crosses = i % 3 != 2;
        const Vector3D& p = crossings[i];
        // Tiles are unit cells stored row by row: a crossing at (2.3, 1.6) falls into column 2 of
        // row 1, index 1 * 4 + 2 = 6. Rounding down rather than towards zero sends -0.3 to -1,
        // outside the grid, instead of into column 0.
        const int ti = static_cast<int>(std::floor(p.x)), tj = static_cast<int>(std::floor(p.y));
        if (crosses && ti >= 0 && tj >= 0 && ti < grid.side && tj < grid.side) {
            const float outside = testkit::DistanceOutside(grid.tiles[tj * grid.side + ti], p);
            // The distance is negative inside a tile. Crossings from just inside the edge to 0.16
            // outside are skipped, because there the query's own slack decides and the plain
            // geometry cannot say which answer is right.
            if (outside > -0.01f && outside < 0.16f) {
                continue;
            }
            crosses = outside < 0;
        } else {
            crosses = false;
        }
        j4HitRecord hit{};
        ASSERT_EQ(bsp->IntersectSegment(starts[i].x, starts[i].y, starts[i].z, ends[i].x, ends[i].y, ends[i].z, &hit),
                  crosses);
        const j4SegmentResult& r = batch[i];
        const bool held = i % 4 == 0;
        if (!crosses) {
            ++misses;
            // A miss leaves the result as it was: an earlier hit stays and an empty result stays
            // empty.
            EXPECT_EQ(r.hit, held ? 1 : 0);
            continue;
        }
        ++hits;
        const Vector3D point = Matrix4D::TransformPoint(world, p);
        // The expected fraction is worked out from the world space points taken back through the
        // inverse, the same points the query received, so the rounding of that trip is part of
        // both sides.
        const Vector3D s = Matrix4D::TransformPoint(inverse, starts[i]);
        const Vector3D e = Matrix4D::TransformPoint(inverse, ends[i]);
        const float along = s.z / (s.z - e.z);
        EXPECT_EQ(hit.hit, 1);
        EXPECT_NEAR(hit.t, along, 1e-4f);
        ExpectNear(hit.point, point, 1e-3f);
        ExpectNear(hit.hitPoint, point, 1e-3f);
        // The normal points up for segments from below as well; it is not turned towards the
        // start.
        ExpectNear(hit.normal, up, 1e-4f);
        // A batch keeps the nearer hit. With 0.5 held, a tile at 0.3 replaces object 99 by 3,
        // while one at 0.6 or at exactly 0.5 changes nothing.
        if (held && along >= 0.5f) {
            EXPECT_EQ(r.objectIndex, 99u);
            EXPECT_EQ(r.t, 0.5f);
        } else {
            EXPECT_EQ(r.hit, 1);
            EXPECT_EQ(r.objectIndex, 3u);
            EXPECT_NEAR(r.t, along, 1e-4f);
            ExpectNear(r.hitPoint, point, 1e-3f);
            ExpectNear(r.normal, up, 1e-4f);
        }
    }
    // More than 160 of the 800 segments must hit and as many miss, so skipped crossings cannot
    // hollow out the test unnoticed.
    EXPECT_GT(hits, kCount / 5);
    EXPECT_GT(misses, kCount / 5);

    testkit::DebugCapture debug;
    // A negative count and a null hit record are refused with false, before anything is searched
    // for or written.
    EXPECT_FALSE(bsp->IntersectTriangles(starts.data(), ends.data(), -1, batch.data(), 3));
    EXPECT_FALSE(bsp->IntersectSegment(0, 0, 0, 1, 1, 1, nullptr));
    EXPECT_TRUE(debug.Contains("without"));
}

}  // namespace
