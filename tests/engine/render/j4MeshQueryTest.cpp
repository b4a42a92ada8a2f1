// The mesh's batch segment query and its collision test against another
// object's geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/j4Transform.h"
#include "engine/render/j4CollisionMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// Both registrations run before each test, so the node types are in place by the time a test makes
// its first node.
class MeshQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
    }
};

// Two panes facing +z, at z = 0 and z = -1, as two triangle lists (near or
// far first) or as one strip list of two strips, placed at x = 10.
Ref<j4Mesh> Panes(bool strips, bool nearFirst)
{
    Ref<j4Mesh> mesh = MakeNode<j4Mesh>("panes");
    mesh->PrimitiveType = strips ? PrimitiveTriangleStrip : PrimitiveTriangleList;
    mesh->Allocate(6, 0);
    // The flag swaps the two depths and leaves the indices alone: with nearFirst false, vertices
    // 0-2 lie at z = -1 and 3-5 at z = 0, so the far pane comes first in either kind of index
    // list.
    const float nearZ = nearFirst ? 0.0f : -1.0f, farZ = nearFirst ? -1.0f : 0.0f;
    // Each triple runs counter-clockwise seen from +z, which makes +z the front side: (2, 0, 0) x
    // (1, 2, 0) = (0, 0, 4).
    const Vector3D p[6] = {{-1, -1, nearZ}, {1, -1, nearZ}, {0, 1, nearZ}, {-1, -1, farZ}, {1, -1, farZ}, {0, 1, farZ}};
    mesh->SetVertexPositions(p, 6);
    if (strips) {
        mesh->SetIndexListCount(1);
        mesh->AllocateIndexList(6, 0);
        // A strip list holds pairs of first vertex and vertex count, closed by a pair of zeros:
        // here vertices 0-2, then 3-5, then the end.
        const std::uint32_t pairs[] = {0, 3, 3, 3, 0, 0};
        mesh->SetIndexList(pairs, 0, 6);
    } else {
        mesh->SetIndexListCount(2);
        const std::uint32_t first[] = {0, 1, 2}, second[] = {3, 4, 5};
        for (int i = 0; i < 2; ++i) {
            mesh->AllocateIndexList(3, i);
            mesh->SetIndexList(i == 0 ? first : second, i, 3);
        }
    }
    mesh->ComputeBounds();
    // The vertices stay around the origin and only the matrix moves them, so a query that ignored
    // it would find nothing at x = 10.
    mesh->WorldTransformMatrix = Matrix4D::MakeTranslation(10, 0, 0);
    return mesh;
}

TEST_F(MeshQuery, ABatchAnswersEachSegmentAsTheSingleQueryDoes)
{
    // At y = 0 a pane spans local x from -0.5 to 0.5, so x = 10.2 is inside it and x = 13 is not.
    // The first segment ends at z = -0.5, between the panes, and meets the near one at t = 5 /
    // 5.5. The last starts there and meets only the far one, at t = 0.5 / 1.5.
    struct Segment {
        const char* what;
        Vector3D from, to;
    } segments[] = {
        {"front hit", {10.2f, 0, 5}, {10.2f, 0, -0.5f}},
        {"nearest of two", {10, 0, 5}, {10, 0, -5}},
        {"from behind", {10, 0, -5}, {10, 0, 5}},
        {"wholly in front", {10, 0, 5}, {10, 0, 1}},
        {"beside", {13, 0, 5}, {13, 0, -5}},
        {"far pane only", {10, 0, -0.5f}, {10, 0, -2}},
    };
    const int n = sizeof segments / sizeof segments[0];
    std::vector<Vector3D> starts, ends;
    for (const Segment& s : segments) {
        starts.push_back(s.from);
        ends.push_back(s.to);
    }
    for (bool strips : {false, true}) {
        for (bool nearFirst : {true, false}) {
            Ref<j4Mesh> mesh = Panes(strips, nearFirst);
            // Results must start zeroed: one that comes in with hit set counts as an earlier hit
            // that the mesh has to beat.
            std::vector<j4SegmentResult> results(n, j4SegmentResult{});
            results[4].particleIndex = 44;  // a miss leaves the caller's fields alone
            // The return value is true if at least one segment hit. The 7 is the caller's number
            // for this object, stored in the results that hit.
            const bool any = mesh->IntersectTriangles(starts.data(), ends.data(), n, results.data(), 7);
            EXPECT_TRUE(any);
            for (int i = 0; i < n; ++i) {
                const Segment& s = segments[i];
                j4HitRecord single{};
                const bool hit = mesh->IntersectSegment(s.from.x, s.from.y, s.from.z, s.to.x, s.to.y, s.to.z, &single);
                const j4SegmentResult& r = results[i];
                SCOPED_TRACE(std::string(s.what) + (strips ? " strips" : " lists") + (nearFirst ? " near" : " far"));
                ASSERT_EQ(r.hit, hit ? 1 : 0);
                if (!hit) {
                    // Still the zero it started with: a miss must not store the 7.
                    EXPECT_EQ(r.objectIndex, 0u);
                    continue;
                }
                EXPECT_EQ(r.objectIndex, 7u);
                EXPECT_FLOAT_EQ(r.t, single.t);
                EXPECT_FLOAT_EQ(r.hitPoint.x, single.hitPoint.x);
                EXPECT_FLOAT_EQ(r.hitPoint.z, single.hitPoint.z);
                EXPECT_FLOAT_EQ(r.normal.z, 1.0f);
                EXPECT_FLOAT_EQ(single.normal.z, 1.0f);
            }
            EXPECT_EQ(results[4].particleIndex, 44);
            // Segment 1 crosses both panes, at t = 0.5 and t = 0.6, so with the far pane listed
            // first the query has to go on after its first hit.
            EXPECT_NEAR(results[1].hitPoint.z, 0.0f, 1e-6f);  // the near pane, whatever the order
            EXPECT_NEAR(results[5].hitPoint.z, -1.0f, 1e-6f);
        }
    }
}

// A mesh keeps its matrix's inverse between queries: moving or turning it
// must still move every answer with it, whichever query asks first.
TEST_F(MeshQuery, AMovedMeshAnswersWhereItNowStands)
{
    // One mesh serves all places and both rounds, so an inverse left over from the previous matrix
    // would put the hit in the wrong spot or lose it.
    Ref<j4Mesh> mesh = Panes(false, true);
    const float half = 1.5707964f;
    // The turn takes local +z to world +x, so the third segment, coming from x = 8, meets the
    // front of the near pane after 5 / 16 of its length. The last place repeats the first, to
    // check the way back from a turned matrix.
    struct Place {
        Matrix4D world;
        Vector3D from, to, hit;
    } places[] = {
        {Matrix4D::MakeTranslation(10, 0, 0), {10, 0, 5}, {10, 0, -5}, {10, 0, 0}},
        {Matrix4D::MakeTranslation(-4, 2, 0), {-4, 2, 5}, {-4, 2, -5}, {-4, 2, 0}},
        // Turned to face +x: the near pane now stands in the plane x = 3.
        {Matrix4D::ComposeTRS(3, 0, 0, 1, 1, 1, 0, half, 0, 0), {8, 0, 0}, {-8, 0, 0}, {3, 0, 0}},
        {Matrix4D::MakeTranslation(10, 0, 0), {10, 0, 5}, {10, 0, -5}, {10, 0, 0}},
    };
    for (bool batchFirst : {false, true}) {
        for (const Place& p : places) {
            SCOPED_TRACE(std::to_string(p.hit.x) + (batchFirst ? " batch first" : " single first"));
            mesh->WorldTransformMatrix = p.world;
            // Fresh for each place, because a hit kept from the previous one could win over the
            // new one.
            j4SegmentResult batch{};
            j4HitRecord single{};
            bool batchHit = false, singleHit = false;
            for (int ask = 0; ask < 2; ++ask) {
                // With batchFirst true, ask 0 takes this branch and ask 1 the other; with it false
                // the order is reversed. Whichever runs first is the one that meets the changed
                // matrix.
                if ((ask == 0) == batchFirst) {
                    batchHit = mesh->IntersectTriangles(&p.from, &p.to, 1, &batch, 1);
                } else {
                    singleHit = mesh->IntersectSegment(p.from.x, p.from.y, p.from.z, p.to.x, p.to.y, p.to.z, &single);
                }
            }
            ASSERT_TRUE(batchHit);
            ASSERT_TRUE(singleHit);
            for (const Vector3D& at : {batch.hitPoint, single.hitPoint}) {
                EXPECT_NEAR(at.x, p.hit.x, 1e-5f);
                EXPECT_NEAR(at.y, p.hit.y, 1e-5f);
                EXPECT_NEAR(at.z, p.hit.z, 1e-5f);
            }
        }
    }
}

TEST_F(MeshQuery, ABatchKeepsANearerHitFromAnotherObjectAndRefusesBadArguments)
{
    Ref<j4Mesh> mesh = Panes(false, true);
    const Vector3D start{10, 0, 5}, end{10, 0, -5};
    j4SegmentResult result{};
    // The near pane lies at t = 0.5 on this segment. A hit at 0.25 from object 3 is nearer, so the
    // call returns false and leaves the result alone; one at 0.75 is farther and gets replaced.
    result.hit = 1;
    result.t = 0.25f;
    result.objectIndex = 3;
    EXPECT_FALSE(mesh->IntersectTriangles(&start, &end, 1, &result, 7));
    EXPECT_EQ(result.objectIndex, 3u);
    result.t = 0.75f;
    EXPECT_TRUE(mesh->IntersectTriangles(&start, &end, 1, &result, 7));
    EXPECT_FLOAT_EQ(result.t, 0.5f);

    // Null arrays and counts below one are refused with false, and at least one of these calls
    // must leave a debug message.
    testkit::DebugCapture debug;
    EXPECT_FALSE(mesh->IntersectTriangles(nullptr, &end, 1, &result, 7));
    EXPECT_FALSE(mesh->IntersectTriangles(&start, &end, 1, nullptr, 7));
    EXPECT_FALSE(mesh->IntersectTriangles(&start, &end, 0, &result, 7));
    EXPECT_FALSE(mesh->IntersectTriangles(&start, &end, -3, &result, 7));
    EXPECT_FALSE(debug.Text().empty());
}

// A flat floor of two triangles facing +z, 4 by 4, under a transform at
// x = 10: its box has no thickness.
struct Floor {
    Ref<j4Transform> place = MakeNode<j4Transform>("floorPlace");
    Ref<j4Mesh> mesh = MakeNode<j4Mesh>("floor");

    Floor()
    {
        mesh->Allocate(4, 0);
        const Vector3D p[4] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
        mesh->SetVertexPositions(p, 4);
        mesh->SetIndexListCount(1);
        mesh->AllocateIndexList(6, 0);
        // The two triangles share the diagonal from vertex 0 to vertex 2, and both run
        // counter-clockwise seen from +z.
        const std::uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        mesh->SetIndexList(indices, 0, 6);
        mesh->ComputeBounds();
        place->AddChild(mesh.get());
        // Only the transform gets the position, after the mesh was added, so CollideBox has to
        // place the floor by its parent's matrix.
        place->WorldTransformMatrix = Matrix4D::MakeTranslation(10, 0, 0);
    }
};

// The eight corners of a unit cube about the origin.
std::vector<Vector3D> CubeCorners()
{
    std::vector<Vector3D> corners;
    // Bits 0, 1 and 2 of i pick the sign of x, y and z: i = 5 gives (0.5, -0.5, 0.5). Corners 0-3
    // are therefore the lower four.
    for (int i = 0; i < 8; ++i) {
        corners.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    }
    return corners;
}

// A transform at (10, 0, height) whose first child is a cube, as a mesh or
// as a collision mesh.
Ref<j4Transform> Cube(float height, bool collisionMesh)
{
    Ref<j4Transform> place = MakeNode<j4Transform>("cubePlace");
    const std::vector<Vector3D> corners = CubeCorners();
    // The two kinds differ in where vertices and box come from: the collision mesh has both filled
    // in by hand, the mesh computes its box from the copied vertices. CollideBox must give the
    // same answers for either.
    if (collisionMesh) {
        Ref<j4CollisionMesh> cube = MakeNode<j4CollisionMesh>("cube");
        cube->VertexArray = corners;
        cube->BoundingBoxMin = {-0.5f, -0.5f, -0.5f};
        cube->BoundingBoxMax = {0.5f, 0.5f, 0.5f};
        place->AddChild(cube.get());
    } else {
        Ref<j4Mesh> cube = MakeNode<j4Mesh>("cube");
        // No index lists are set: as the other object, the cube contributes only its vertices and
        // its box.
        cube->Allocate(8, 0);
        cube->SetVertexPositions(corners.data(), 8);
        cube->ComputeBounds();
        place->AddChild(cube.get());
    }
    place->WorldTransformMatrix = Matrix4D::MakeTranslation(10, 0, height);
    return place;
}

constexpr int kTable = 8;

// A table whose entries all hold a mark, so that a write shows.
std::vector<j4ContactRecord> MarkedTable()
{
    // The checks read t back: an entry that still holds -7 was not written.
    j4ContactRecord mark{};
    mark.t = -7;
    return std::vector<j4ContactRecord>(kTable, mark);
}

TEST_F(MeshQuery, VerticesThatWentThroughTheMeshAreContactsInWorldSpace)
{
    for (bool collisionMesh : {false, true}) {
        SCOPED_TRACE(collisionMesh ? "collision mesh" : "mesh");
        Floor floor;
        // The cube's lower corners 0.2 below the floor, its centre above it.
        Ref<j4Transform> cube = Cube(0.3f, collisionMesh);
        std::vector<j4ContactRecord> table = MarkedTable();
        // The table fills from the top down: fill is the index just above the next free entry and
        // drops by one per contact, so four contacts take entries 7 to 4 and leave fill at 4.
        int fill = kTable;
        ASSERT_TRUE(floor.mesh->CollideBox(cube.get(), table.data(), &fill, false));
        ASSERT_EQ(fill, kTable - 4);
        for (int i = fill; i < kTable; ++i) {
            const j4ContactRecord& c = table[i];
            EXPECT_EQ(c.hit, 1);
            // The order of the four corners is left open, so the check takes distances from the
            // centre: x is 9.5 or 10.5, y is -0.5 or 0.5.
            EXPECT_NEAR(std::fabs(c.point.x - 10), 0.5f, 1e-5f);
            EXPECT_NEAR(std::fabs(c.point.y), 0.5f, 1e-5f);
            EXPECT_NEAR(c.point.z, -0.2f, 1e-5f);
            EXPECT_NEAR(c.hitPoint.z, 0.0f, 1e-5f);
            EXPECT_NEAR(c.normal.z, 1.0f, 1e-6f);
        }
        EXPECT_EQ(table[fill - 1].t, -7);

        // Only the boxes with test only: the table is not touched.
        table = MarkedTable();
        fill = kTable;
        EXPECT_TRUE(floor.mesh->CollideBox(cube.get(), table.data(), &fill, true));
        EXPECT_TRUE(floor.mesh->CollideBox(cube.get(), nullptr, nullptr, true));
        EXPECT_EQ(fill, kTable);
        EXPECT_EQ(table[kTable - 1].t, -7);

        // At height -0.3 the cube spans z from -0.8 to 0.2, so the boxes overlap, but its centre
        // is behind the floor and the corners that stick out came through the back: no contact.
        // Only this case gives different answers with and without test only.
        struct Case {
            const char* what;
            float height;
            bool boxes;
        } apart[] = {{"above, boxes apart", 3, false}, {"through from behind", -0.3f, true}, {"below", -3, false}};
        for (const Case& c : apart) {
            Ref<j4Transform> other = Cube(c.height, collisionMesh);
            fill = kTable;
            EXPECT_FALSE(floor.mesh->CollideBox(other.get(), table.data(), &fill, false)) << c.what;
            EXPECT_EQ(floor.mesh->CollideBox(other.get(), nullptr, nullptr, true), c.boxes) << c.what;
            EXPECT_EQ(fill, kTable) << c.what;
        }
    }
}

TEST_F(MeshQuery, AFullTableIsNeverWrittenPastAndEntryZeroStaysFree)
{
    Floor floor;
    Ref<j4Transform> cube = Cube(0.3f, false);
    std::vector<j4ContactRecord> table = MarkedTable();
    int fill = 3;  // room for entries 2 and 1 of the four contacts
    EXPECT_TRUE(floor.mesh->CollideBox(cube.get(), table.data(), &fill, false));
    // Two contacts are stored and the other two dropped, yet the call still returns true. The
    // third would have needed entry 0, so a fill of 1 already means full.
    EXPECT_EQ(fill, 1);
    EXPECT_EQ(table[0].t, -7);
    EXPECT_EQ(table[1].hit, 1);
    EXPECT_EQ(table[2].hit, 1);
    // The starting fill itself is not a free entry: the first write goes to fill - 1.
    EXPECT_EQ(table[3].t, -7);

    // A full table, no table, no other node, a transform without a child.
    testkit::DebugCapture debug;
    fill = 1;
    EXPECT_FALSE(floor.mesh->CollideBox(cube.get(), table.data(), &fill, false));
    EXPECT_EQ(fill, 1);
    fill = 0;
    EXPECT_FALSE(floor.mesh->CollideBox(cube.get(), table.data(), &fill, false));
    EXPECT_FALSE(floor.mesh->CollideBox(cube.get(), nullptr, &fill, false));
    EXPECT_FALSE(floor.mesh->CollideBox(cube.get(), table.data(), nullptr, false));
    EXPECT_FALSE(floor.mesh->CollideBox(nullptr, table.data(), &fill, false));
    EXPECT_FALSE(debug.Text().empty());
    // Even with test only, a transform without a child has no box to compare, so the answer is
    // false.
    Ref<j4Transform> empty = MakeNode<j4Transform>("empty");
    fill = kTable;
    EXPECT_FALSE(floor.mesh->CollideBox(empty.get(), table.data(), &fill, true));
    EXPECT_EQ(table[0].t, -7);
}

}  // namespace
