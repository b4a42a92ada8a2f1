// Collision meshes: files, the box that survives world updates, segment and
// batch queries against a brute-force search, and the object test.
#include "engine/render/j4CollisionMesh.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4TextGraphStream.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// Both registrations run before each test, so they repeat within one process and have to tolerate
// that. MakeNode and the file readers are used straight after, without further setup.
class CollisionMesh : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
    }
};

// A tolerance of 0 demands exact equality, which suits values that are stored and read back
// without arithmetic. The checks are non-fatal, so one bad vector reports all of its wrong
// components.
void ExpectNear(const Vector3D& got, const Vector3D& want, float tolerance)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// A square of two triangles facing +z, from (x0, y0) to (x1, y1) at z.
Ref<j4CollisionMesh> Square(float x0, float y0, float x1, float y1, float z)
{
    Ref<j4CollisionMesh> mesh = MakeNode<j4CollisionMesh>("square");
    // With x0 < x1 and y0 < y1 the corners run counterclockwise seen from +z, and both triangles
    // share the diagonal 0-2. The check is EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(mesh->SetArrays({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, {0, 1, 2, 0, 2, 3}));
    return mesh;
}

// The text of a set holding just this node. Two meshes are compared by comparing these strings,
// and the refusal cases are made by editing one.
std::string WriteText(j4Base& node)
{
    testkit::NodeSet set;
    set.Add(&node);
    return testkit::GraphText(set);
}

// Reads a graph file holding one collision mesh; null when the read fails.
Ref<j4CollisionMesh> ReadFile(const std::string& bytes, const char* extension)
{
    testkit::TempDir dir;
    testkit::NodeSet in;
    // The node count has to be exactly one, since the cast below is static and does not check the
    // type. Callers must pass bytes that describe a collision mesh.
    if (!testkit::ReadGraphFile(in, dir.Write(std::string("mesh") + extension, bytes)) || in.Nodes().size() != 1) {
        return Ref<j4CollisionMesh>();
    }
    // The node set ends with this function, so the returned handle needs a reference of its own to
    // keep the node alive.
    in.Nodes()[0]->AddRef();
    return Ref<j4CollisionMesh>(static_cast<j4CollisionMesh*>(in.Nodes()[0]));
}

TEST_F(CollisionMesh, FilesKeepTheArraysAndTheBoxIsTheVertices)
{
    Ref<j4CollisionMesh> mesh = MakeNode<j4CollisionMesh>("ramp");
    // Five vertices and nine indices make three faces, and the three normals are one for each
    // face, not one for each vertex. The second normal is not of unit length and must come back as
    // given.
    ASSERT_TRUE(mesh->SetArrays({{0, 0, 0}, {2, 0, 1}, {2, 3, 1}, {-1, 3, 0}, {0, 0, 5}}, {0, 1, 2, 0, 2, 3, 4, 0, 1},
                                {{0, 0, 1}, {0.5f, 0, 1}, {0, -1, 0}}));
    // Active and Visible have to agree: clearing the first must read as zero through the second.
    mesh->Active = false;
    EXPECT_EQ(mesh->Visible, 0);
    EXPECT_EQ(mesh->FindAttribute("Active"), 14);
    for (const char* extension : {".zna", ".znb"}) {
        SCOPED_TRACE(extension);
        testkit::TempDir dir;
        const std::string path = dir.File(std::string("m") + extension);
        {
            // The block ends the output set before the file is read, so the nodes read back come
            // from the file alone.
            testkit::NodeSet out;
            out.Add(mesh.get());
            ASSERT_TRUE(testkit::WriteGraphFile(out, path));
        }
        // A box from the file that does not match the vertices gives way.
        mesh->BoundingBoxMax = {9, 9, 9};
        testkit::NodeSet in;
        ASSERT_TRUE(testkit::ReadGraphFile(in, path));
        auto* back = static_cast<j4CollisionMesh*>(in.Nodes().at(0));
        EXPECT_FALSE(back->Active);
        EXPECT_EQ(back->GetNumberVertices(), 5);
        EXPECT_EQ(back->GetNumberFaces(), 3);
        EXPECT_EQ(back->VertexIndexArray, mesh->VertexIndexArray);
        ExpectNear(back->VertexArray[2], {2, 3, 1}, 0);
        ExpectNear(back->GetNormalArray()[1], {0.5f, 0, 1}, 0);
        // Traced from the five vertices: x runs from -1 (vertex 3) to 2, y from 0 to 3, and z from
        // 0 to 5, where the 5 comes from vertex 4 alone.
        ExpectNear(back->BoundingBoxMin, {-1, 0, 0}, 0);
        ExpectNear(back->BoundingBoxMax, {2, 3, 5}, 0);
        mesh->ComputeBounds();
        EXPECT_EQ(WriteText(*back), WriteText(*mesh));
    }

    // Without normals the winding gives them.
    Ref<j4CollisionMesh> square = Square(0, 0, 1, 1, 0);
    // Face 1 is made of vertices 0, 2, 3, so its edges from vertex 0 are (1, 1, 0) and (0, 1, 0),
    // and their cross product is (0, 0, 1).
    ExpectNear(square->GetNormalArray()[1], {0, 0, 1}, 1e-6f);
    // One vertex allows index 0 only, so the 1 is out of range. The next call fails for another
    // reason: two indices do not make a whole triangle.
    EXPECT_FALSE(square->SetArrays({{0, 0, 0}}, {0, 0, 1}));
    EXPECT_FALSE(square->SetArrays({{0, 0, 0}}, {0, 0}));
    EXPECT_EQ(square->GetNumberFaces(), 2);  // refused arrays change nothing
    EXPECT_EQ(mesh->Clone(nullptr), nullptr);
}

TEST_F(CollisionMesh, FilesThatDoNotFitTheMeshAreRefused)
{
    const std::string good = WriteText(*Square(0, 0, 1, 1, 0));
    // The unedited text has to read first; otherwise the refusals below would prove nothing about
    // the edits.
    ASSERT_TRUE(ReadFile(good, ".zna"));
    // Each case makes one edit to the good text, and `line` is the message that must be logged, so
    // a refusal for some other reason fails the test. In the first case four vertices allow
    // indices 0 to 3, which makes 4 the smallest index that is out of range.
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* line;
    } cases[] = {
        {"a face naming a vertex past the last", "VertexIndexArray\n  0\n  1\n  2\n", "VertexIndexArray\n  0\n  1\n  4\n",
         "names vertex 4 of 4"},
        {"a negative vertex count", "NumberVertices 4", "NumberVertices -4", "bad vertex or face count"},
        {"more faces than the file holds", "NumberFaces 2", "NumberFaces 2000000", "bad vertex or face count"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const std::size_t at = text.find(c.from);
        // If the writer's layout changes, the searched text is no longer found and the case stops
        // here, printing the whole file, instead of reading an unedited mesh.
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << good;
        text.replace(at, std::string(c.from).size(), c.to);
        // A capture opened for each case, just before the read, keeps one case's message from
        // satisfying the next.
        testkit::DebugCapture debug;
        EXPECT_FALSE(ReadFile(text, ".zna")) << c.what;
        EXPECT_TRUE(debug.Contains(c.line)) << c.what << ": " << debug.Text();
    }

    // A second read replaces the first one's arrays; a failed one leaves none.
    Ref<j4CollisionMesh> mesh = MakeNode<j4CollisionMesh>("again");
    // Both squares have four vertices, so the count cannot tell which one the mesh holds. The box
    // can: this one starts at (5, 5, 1), the first at (0, 0, 0).
    const std::string small = WriteText(*Square(5, 5, 6, 6, 1));
    j4TextGraphReader reader;
    reader.OpenText(WriteText(*Square(0, 0, 1, 1, 0)));
    ASSERT_TRUE(mesh->Read(&reader));
    reader.OpenText(small);
    ASSERT_TRUE(mesh->Read(&reader));
    EXPECT_EQ(mesh->GetNumberVertices(), 4);
    ExpectNear(mesh->BoundingBoxMin, {5, 5, 1}, 0);
    std::string bad = small;
    // 16 is the length of "NumberVertices 4", so exactly the name and its value are replaced.
    bad.replace(bad.find("NumberVertices 4"), 16, "NumberVertices -1");
    reader.OpenText(bad);
    testkit::DebugCapture debug;
    EXPECT_FALSE(mesh->Read(&reader));
    // The mesh held four vertices and two faces before the failed read, so zero shows that the old
    // arrays were dropped and not kept beside a bad header.
    EXPECT_EQ(mesh->GetNumberVertices(), 0);
    EXPECT_EQ(mesh->GetNumberFaces(), 0);
}

TEST_F(CollisionMesh, WorldUpdatesKeepTheVerticesBoxSoQueriesStillHit)
{
    Ref<j4Transform> place = MakeNode<j4Transform>("place");
    place->TransformMatrix = Matrix4D::MakeTranslation(10, 0, 0);
    Ref<j4CollisionMesh> floor = Square(-1, -1, 1, 1, 0);
    place->AddChild(floor.get());
    // The box starts inside out, with min above max, so the first box merged into it sets all six
    // values.
    j4BoundingBox world{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    // TransformMatrix was assigned as a plain field, so the changed flag is set by hand before the
    // update.
    place->Flags |= j4Base::FlagChanged;
    place->UpdateWorldTransform(Matrix4D::Identity, world, true);
    // The mesh's own box stays in its own coordinates, -1 to 1, while the accumulated box takes
    // the translation: -1 + 10 = 9 and 1 + 10 = 11.
    ExpectNear(floor->BoundingBoxMin, {-1, -1, 0}, 0);
    ExpectNear(floor->BoundingBoxMax, {1, 1, 0}, 0);
    ExpectNear(world.min, {9, -1, 0}, 1e-6f);
    ExpectNear(world.max, {11, 1, 0}, 1e-6f);
    EXPECT_EQ(floor->WorldTransformMatrix.m[12], 10.0f);

    // Queries take world positions. The first segment, at x = 10.5, lies at 0.5 in the mesh's
    // coordinates and crosses the square. The second lies at -10 and misses, though it would hit
    // if the translation were ignored.
    const Vector3D starts[] = {{10.5f, 0, 1}, {0, 0, 1}};
    const Vector3D ends[] = {{10.5f, 0, -1}, {0, 0, -1}};
    // The results must start cleared, because the batch query reads them too: a hit already held
    // there is kept unless the new one is nearer.
    j4SegmentResult results[2] = {};
    // One hit among the two segments is enough for true. The 7 is handed through to objectIndex of
    // the segment that hit.
    ASSERT_TRUE(floor->IntersectTriangles(starts, ends, 2, results, 7));
    EXPECT_EQ(results[0].hit, 1);
    EXPECT_EQ(results[0].objectIndex, 7u);
    ExpectNear(results[0].hitPoint, {10.5f, 0, 0}, 1e-6f);
    EXPECT_EQ(results[1].hit, 0);
}

// ------------------------------------------------- queries against brute force

struct Crossing {
    // While this is false the other members carry no meaning.
    bool hit = false;
    // Fraction of the way along the segment, 0 at its start and 1 at its end.
    float t = 0;
    Vector3D point{}, normal{};
};

// The nearest crossing of the world segment over the mesh's triangles placed
// by world, each crossed from its front side, worked out in world space.
Crossing BruteForce(const j4CollisionMesh& mesh, const Matrix4D& world, const Vector3D& s, const Vector3D& e)
{
    Crossing best;
    for (int f = 0; f < mesh.GetNumberFaces(); ++f) {
        Vector3D v[3];
        for (int k = 0; k < 3; ++k) {
            // Vertices go out to world space, so this search needs no inverse matrix and shares no
            // such step with a query that works in mesh space.
            v[k] = Matrix4D::TransformPoint(world, mesh.VertexArray[mesh.VertexIndexArray[3 * f + k]]);
        }
        const Vector3D n = Vector3D::Cross(v[1] - v[0], v[2] - v[0]);
        // Signed distances of both ends from the plane, scaled by the length of n. That length
        // cancels in t, so n is normalized only for the result.
        const float sd = Vector3D::Dot(n, s - v[0]);
        const float ed = Vector3D::Dot(n, e - v[0]);
        // The start may lie on the plane, but the end must be strictly behind it. This makes sd -
        // ed positive, so the division below cannot be by zero. A triangle without area has n = 0
        // and is skipped here too.
        if (!(sd >= 0 && ed < 0)) {
            continue;
        }
        // A start 1 above the plane and an end 3 below it give 1 / (1 + 3) = 0.25.
        const float t = sd / (sd - ed);
        const Vector3D p = s + (e - s) * t;
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            // The point is inside when it lies on the inner side of all three edges, and (k + 1) %
            // 3 closes the last one from v[2] to v[0]. Points on an edge count as inside, so no
            // gap opens between neighbouring triangles.
            inside = inside && Vector3D::Dot(Vector3D::Cross(v[(k + 1) % 3] - v[k], p - v[k]), n) >= 0;
        }
        if (inside && (!best.hit || t < best.t)) {
            best = {true, t, p, Vector3D::Normalize(n)};
        }
    }
    return best;
}

// A bumpy 7 x 7 sheet with a few loose triangles above it, some facing down.
Ref<j4CollisionMesh> Terrain(std::mt19937& random)
{
    // The generator comes in by reference, and the caller goes on drawing its segments from it.
    // One draw more or fewer here changes all the segments that follow.
    std::uniform_real_distribution<float> height(-0.4f, 0.4f);
    std::vector<Vector3D> vertices;
    std::vector<std::uint32_t> indices;
    constexpr int kSide = 7;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            vertices.push_back({float(x), float(y), height(random)});
        }
    }
    for (std::uint32_t y = 0; y + 1 < kSide; ++y) {
        for (std::uint32_t x = 0; x + 1 < kSide; ++x) {
            // For x = 1, y = 2 this is 2 * 7 + 1 = 15, and the cell's triangles are 15, 16, 23 and
            // 15, 23, 22, both facing up. The sheet has 6 * 6 * 2 = 72 triangles.
            const std::uint32_t i = y * kSide + x;
            indices.insert(indices.end(), {i, i + 1, i + kSide + 1, i, i + kSide + 1, i + kSide});
        }
    }
    std::uniform_real_distribution<float> spot(0.0f, 6.0f);
    for (int k = 0; k < 8; ++k) {
        // Taken before the insert, so it is the index of the first of the three new vertices.
        const auto first = static_cast<std::uint32_t>(vertices.size());
        // The base heights run from 1.0 to 2.4, clear of the sheet's 0.4, so a falling segment can
        // meet several front faces and the nearest one has to win.
        const Vector3D at{spot(random), spot(random), 1.0f + 0.2f * float(k)};
        vertices.insert(vertices.end(), {at, at + Vector3D{1.5f, 0, 0.1f}, at + Vector3D{0, 1.5f, -0.1f}});
        // Swapping the last two indices turns a triangle over. Even ones face up and are hit by
        // falling segments, odd ones face down and are hit by rising ones.
        if (k % 2 == 0) {
            indices.insert(indices.end(), {first, first + 1, first + 2});
        } else {
            indices.insert(indices.end(), {first, first + 2, first + 1});
        }
    }
    Ref<j4CollisionMesh> mesh = MakeNode<j4CollisionMesh>("terrain");
    EXPECT_TRUE(mesh->SetArrays(std::move(vertices), std::move(indices)));
    return mesh;
}

TEST_F(CollisionMesh, SegmentAndBatchQueriesFindTheNearestFrontCrossing)
{
    // The fixed seed repeats the same terrain and segments on each run, so a failing index can be
    // traced again.
    std::mt19937 random(26);
    Ref<j4CollisionMesh> mesh = Terrain(random);
    // Turned, uniformly scaled and moved: normals keep their directions.
    const Matrix4D world = Matrix4D::ComposeTRS(3, -2, 5, 2, 2, 2, 0.3f, -0.7f, 1.1f, 0);
    mesh->WorldTransformMatrix = world;

    // The sheet spans 0 to 6, so the extra unit on both sides lets some segments pass it by.
    std::uniform_real_distribution<float> across(-1.0f, 7.0f);
    std::uniform_real_distribution<float> up(-2.0f, 3.0f);
    constexpr int kCount = 600;
    std::vector<Vector3D> starts, ends;
    for (int i = 0; i < kCount; ++i) {
        // Mostly falling through the sheet, some rising, some sideways.
        Vector3D s{across(random), across(random), 2.5f};
        Vector3D e{across(random), across(random), -1.5f};
        if (i % 3 == 1) {
            std::swap(s, e);
        } else if (i % 3 == 2) {
            s.z = up(random);
            e.z = up(random);
        }
        // Segments are laid out in mesh coordinates, where the sheet's place is known, then moved
        // to world space, which both queries expect.
        starts.push_back(Matrix4D::TransformPoint(world, s));
        ends.push_back(Matrix4D::TransformPoint(world, e));
    }

    // Every fourth result already holds a hit at t = 0.3, which only a
    // nearer crossing replaces.
    std::vector<j4SegmentResult> batch(kCount);
    for (int i = 0; i < kCount; i += 4) {
        batch[i].hit = 1;
        batch[i].t = 0.3f;
        batch[i].objectIndex = 99;
    }
    EXPECT_TRUE(mesh->IntersectTriangles(starts.data(), ends.data(), kCount, batch.data(), 5));

    int hits = 0;
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        const Crossing want = BruteForce(*mesh, world, starts[i], ends[i]);
        j4HitRecord hit{};
        const bool found = mesh->IntersectSegment(starts[i].x, starts[i].y, starts[i].z, ends[i].x, ends[i].y,
                                                  ends[i].z, &hit);
        // Fatal, because the comparisons below mean nothing once the two searches disagree about a
        // hit.
        ASSERT_EQ(found, want.hit);
        // Must match the step of 4 with which the batch was filled above.
        const bool held = i % 4 == 0;
        const j4SegmentResult& r = batch[i];
        if (!want.hit) {
            // Without a crossing, a result filled beforehand keeps its hit and an empty one stays
            // empty.
            EXPECT_EQ(r.hit, held ? 1 : 0);
            continue;
        }
        ++hits;
        EXPECT_NEAR(hit.t, want.t, 1e-4f);
        // An error in t is multiplied by the segment's length in the point, so the point is
        // allowed a larger one.
        ExpectNear(hit.hitPoint, want.point, 1e-3f);
        ExpectNear(hit.normal, want.normal, 1e-4f);
        // `point` is the far end of the segment, while `hitPoint` is the crossing itself.
        ExpectNear(hit.point, ends[i], 1e-3f);
        // A crossing at 0.5 leaves the held result as it was, down to the exact t, and one at 0.2
        // replaces all of it, including the object index.
        if (held && want.t >= 0.3f) {
            EXPECT_EQ(r.objectIndex, 99u);
            EXPECT_EQ(r.t, 0.3f);
        } else {
            EXPECT_EQ(r.hit, 1);
            EXPECT_EQ(r.objectIndex, 5u);
            EXPECT_NEAR(r.t, want.t, 1e-4f);
            ExpectNear(r.hitPoint, want.point, 1e-3f);
            ExpectNear(r.normal, want.normal, 1e-4f);
        }
    }
    // More than 150 of the 600 segments must hit, or the comparisons above would have run on too
    // few cases to mean much.
    EXPECT_GT(hits, kCount / 4);

    testkit::DebugCapture debug;
    // A count of zero and a missing hit record both come back as false.
    EXPECT_FALSE(mesh->IntersectTriangles(starts.data(), ends.data(), 0, batch.data(), 5));
    EXPECT_FALSE(mesh->IntersectSegment(0, 0, 0, 1, 1, 1, nullptr));
}

// ------------------------------------------------------------ object test

// A transform at `at` whose first child is a unit cube about the origin, as a
// mesh or as a collision mesh.
Ref<j4Transform> Cube(const Vector3D& at, bool collisionMesh)
{
    Ref<j4Transform> place = MakeNode<j4Transform>("cubePlace");
    std::vector<Vector3D> corners;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the sign of x, y and z: i = 5 gives (0.5, -0.5, 0.5).
        // Corners 0 to 3 are the lower ones.
        corners.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    }
    if (collisionMesh) {
        Ref<j4CollisionMesh> cube = MakeNode<j4CollisionMesh>("cube");
        // An empty index list is accepted. The object test needs vertices and a box from the cube,
        // not faces.
        EXPECT_TRUE(cube->SetArrays(corners, {}));
        place->AddChild(cube.get());
    } else {
        Ref<j4Mesh> cube = MakeNode<j4Mesh>("cube");
        cube->Allocate(8, 0);
        cube->SetVertexPositions(corners.data(), 8);
        cube->ComputeBounds();
        place->AddChild(cube.get());
    }
    // Just the transform gets a world matrix and no world update runs, so the cube's place comes
    // from its parent here.
    place->WorldTransformMatrix = Matrix4D::MakeTranslation(at.x, at.y, at.z);
    return place;
}

TEST_F(CollisionMesh, ObjectTestFindsVerticesThroughTheFacesAndBoxOnlyStopsAtTheBoxes)
{
    // One triangle, (0, 0) (4, 0) (0, 4) at z = 0 facing up, moved to x = 10.
    Ref<j4CollisionMesh> floor = MakeNode<j4CollisionMesh>("floor");
    ASSERT_TRUE(floor->SetArrays({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {0, 1, 2}));
    floor->WorldTransformMatrix = Matrix4D::MakeTranslation(10, 0, 0);

    // `boxes` is the answer expected of the box-only call, and `contacts` the number of vertices
    // expected to be reported. In the first case the corners lie at 0.5 to 1.5 in the floor's x
    // and y, where x + y is at most 3 and so inside the long edge at 4. In the second they start
    // at 3.1, inside the floor's box, but x + y is at least 6.2.
    struct Case {
        const char* what;
        Vector3D at;
        bool boxes;
        int contacts;
    } cases[] = {
        {"lower corners through the face", {11, 1, 0.3f}, true, 4},
        {"boxes meet beyond the long edge", {13.6f, 3.6f, 0.3f}, true, 0},
        {"above", {11, 1, 3}, false, 0},
        {"beside", {20, 1, 0.3f}, false, 0},
    };
    for (bool collisionMesh : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (collisionMesh ? ", collision mesh" : ", mesh"));
            Ref<j4Transform> cube = Cube(c.at, collisionMesh);
            // The box-only form writes no contacts, so it takes null for the table and its fill.
            EXPECT_EQ(floor->CollideBox(cube.get(), nullptr, nullptr, true), c.boxes);
            j4ContactRecord table[8] = {};
            // The table fills from its end downwards and `fill` is the lowest slot used. From 8,
            // four contacts leave it at 4, with the records in slots 4 to 7.
            int fill = 8;
            EXPECT_EQ(floor->CollideBox(cube.get(), table, &fill, false), c.contacts > 0);
            ASSERT_EQ(fill, 8 - c.contacts);
            for (int i = fill; i < 8; ++i) {
                EXPECT_EQ(table[i].hit, 1);
                // `point` is the cube's vertex, at 0.3 - 0.5 = -0.2, and `hitPoint` is where it
                // went through the face at z = 0.
                EXPECT_NEAR(table[i].point.z, c.at.z - 0.5f, 1e-5f);
                EXPECT_NEAR(table[i].hitPoint.z, 0, 1e-5f);
                ExpectNear(table[i].normal, {0, 0, 1}, 1e-6f);
            }
        }
    }

    // A transform without a child has nothing to test against, even by boxes.
    Ref<j4Transform> empty = MakeNode<j4Transform>("empty");
    EXPECT_FALSE(floor->CollideBox(empty.get(), nullptr, nullptr, true));
    testkit::DebugCapture debug;
    // This placement gave four contacts above, and the table now has room for one. The call
    // reports the shortage in the log and returns false.
    int one = 1;
    j4ContactRecord table[1];
    EXPECT_FALSE(floor->CollideBox(Cube({11, 1, 0.3f}, true).get(), table, &one, false));
    EXPECT_TRUE(debug.Contains("room for a contact"));
}

}  // namespace
