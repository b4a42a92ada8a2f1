// The exact contact tests: one triangle against a ray, a segment against a
// mesh (first hit in strip order), a mesh against another node's mesh; then
// seeded random meshes against the brute force over every triangle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/j4Transform.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4MeshCollision.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/GraphFixture.h"
#include "testkit/MeshReference.h"

namespace {

using testkit::MakeNode;
using testkit::MeshOf;
using testkit::Ref;

class MeshCollision : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
    }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(MeshCollision, RayAgainstOneTriangle)
{
    const Vector3D p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0};
    struct Case {
        const char* what;
        Vector3D origin, end;
        bool hit;
        float t;
    } cases[] = {
        {"straight through", {0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, true, 1},
        {"from behind: both sides count", {0.25f, 0.25f, -2}, {0.25f, 0.25f, 1}, true, 2},
        {"parallel to the plane", {-1, 0.25f, 0}, {2, 0.25f, 0}, false, 0},
        {"nearly parallel (|det| < 1e-6)", {-1, 0.25f, 1e-7f}, {2, 0.25f, 0}, false, 0},
        {"on the edge u + v = 1", {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, true, 1},
        {"u = +0 on the edge x = 0 counts", {0, 0.5f, 1}, {0, 0.5f, -1}, true, 1},
        {"the same edge from the other side gives u = -0", {0, 0.5f, -1}, {0, 0.5f, 1}, false, 0},
        {"outside past u + v = 1", {0.6f, 0.6f, 1}, {0.6f, 0.6f, -1}, false, 0},
        {"behind the origin: a hit with t < 0", {0.25f, 0.25f, 1}, {0.25f, 0.25f, 2}, true, -1},
        {"no direction", {0.25f, 0.25f, 1}, {0.25f, 0.25f, 1}, false, 0},
        {"NaN in the origin", {kNaN, 0.25f, 1}, {0.25f, 0.25f, -1}, false, 0},
        {"NaN in the end", {0.25f, 0.25f, 1}, {0.25f, kNaN, -1}, false, 0},
    };
    for (const Case& c : cases) {
        float t = -99, u = -99, v = -99;
        EXPECT_EQ(SegmentHitsTriangle(c.origin, c.end, p0, p1, p2, &t, &u, &v), c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-5f) << c.what;
            EXPECT_GE(u + v, 0.0f) << c.what;
        }
    }
    // A NaN vertex is a miss, not a hit that passed every test.
    float t, u, v;
    EXPECT_FALSE(SegmentHitsTriangle({0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, {kNaN, 0, 0}, p1, p2, &t, &u, &v));
}

// Unit triangles facing z at the given depths, one strip each (x in [0, 1],
// y in [0, 1]), placed by world.
Ref<j4Mesh> Panes(const std::vector<float>& depths, bool strips, const Matrix4D& world = Matrix4D::Identity)
{
    std::vector<Vector3D> p;
    std::vector<std::uint32_t> list;
    for (float z : depths) {
        const std::uint32_t first = static_cast<std::uint32_t>(p.size());
        p.insert(p.end(), {{0, 0, z}, {1, 0, z}, {0, 1, z}});
        if (strips) {
            list.insert(list.end(), {first, 3});
        } else {
            list.insert(list.end(), {first, first + 1, first + 2});
        }
    }
    if (strips) {
        list.insert(list.end(), {0, 0});
    }
    return MeshOf(p, {list}, strips, world);
}

TEST_F(MeshCollision, SegmentAgainstAMesh)
{
    const Matrix4D moved = Matrix4D::MakeTranslation(10, 0, 0);
    struct Case {
        const char* what;
        Ref<j4Mesh> mesh;
        Vector3D start, end;
        float tolerance;
        bool hit;
        Vector3D point;
    } cases[] = {
        {"a strip mesh", Panes({0}, true), {0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, 0, true, {0.2f, 0.2f, 0}},
        {"a list mesh", Panes({0}, false), {0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, 0, true, {0.2f, 0.2f, 0}},
        {"placed by its world matrix", Panes({0}, true, moved), {10.2f, 0.2f, 1}, {10.2f, 0.2f, -1}, 0, true,
         {10.2f, 0.2f, 0}},
        {"the unplaced spot misses the placed mesh", Panes({0}, true, moved), {0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, 0,
         false, {}},
        {"first in strip order, not the nearest", Panes({-3, -1}, true), {0.2f, 0.2f, 0}, {0.2f, 0.2f, -5}, 0, true,
         {0.2f, 0.2f, -3}},
        {"behind the start: on to the next triangle", Panes({1, -1}, true), {0.2f, 0.2f, 0}, {0.2f, 0.2f, -5}, 0,
         true, {0.2f, 0.2f, -1}},
        {"only behind the start", Panes({1}, true), {0.2f, 0.2f, 0}, {0.2f, 0.2f, -5}, 0, false, {}},
        // The pane at 0.5 behind the start stretches the box over the segment.
        {"short of the end by 0.5, tolerance 0.4", Panes({0.5f, -1.5f}, true), {0.2f, 0.2f, 0}, {0.2f, 0.2f, -1},
         0.4f, false, {}},
        {"short by 0.5, tolerance 0.6", Panes({0.5f, -1.5f, -1.2f}, true), {0.2f, 0.2f, 0}, {0.2f, 0.2f, -1}, 0.6f,
         true, {0.2f, 0.2f, -1.5f}},
        {"tolerance cannot reach past a box the segment misses", Panes({-1.5f}, true), {0.2f, 0.2f, 0},
         {0.2f, 0.2f, -1}, 0.6f, false, {}},
    };
    for (const Case& c : cases) {
        Vector3D point{-99, -99, -99};
        EXPECT_EQ(SegmentHitsMesh(c.mesh.get(), c.start, c.end, &point, c.tolerance), c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(point.x, c.point.x, 1e-4f) << c.what;
            EXPECT_NEAR(point.y, c.point.y, 1e-4f) << c.what;
            EXPECT_NEAR(point.z, c.point.z, 1e-4f) << c.what;
        }
        EXPECT_EQ(SegmentHitsMesh(c.mesh.get(), c.start, c.end, nullptr, c.tolerance), c.hit) << c.what;
    }

    // A strip running past the vertices is skipped, the rest still answer.
    Ref<j4Mesh> broken = MeshOf({{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {0, 0, -2}, {1, 0, -2}, {0, 1, -2}},
                                {{0, 3, 4, 3, 0, 0}}, true);
    Vector3D point;
    ASSERT_TRUE(SegmentHitsMesh(broken.get(), {0.2f, 0.2f, 0}, {0.2f, 0.2f, -5}, &point));
    EXPECT_NEAR(point.z, -1, 1e-5f);
    Ref<j4Mesh> onlyBroken = MeshOf({{0, 0, -1}, {1, 0, -1}, {0, 1, -1}}, {{1, 3, 0, 0}}, true);
    EXPECT_FALSE(SegmentHitsMesh(onlyBroken.get(), {0.2f, 0.2f, 0}, {0.2f, 0.2f, -5}));
    // NaN everywhere and no mesh: misses.
    Ref<j4Mesh> nan = MeshOf({{kNaN, 0, 0}, {1, kNaN, 0}, {0, 1, kNaN}}, {{0, 3, 0, 0}}, true);
    EXPECT_FALSE(SegmentHitsMesh(nan.get(), {0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}));
    EXPECT_FALSE(SegmentHitsMesh(nullptr, {0, 0, 1}, {0, 0, -1}));
}

// A transform holding the given child.
Ref<j4Transform> Holder(j4HierarchyBase* child)
{
    Ref<j4Transform> node = MakeNode<j4Transform>("holder");
    if (child != nullptr) {
        node->AddChild(child);
    }
    return node;
}

TEST_F(MeshCollision, MeshAgainstANodesMesh)
{
    // A pane at z = 0 and a crossing pane standing in the plane x = 0.3.
    Ref<j4Mesh> pane = Panes({0}, true);
    const auto crossing = [](float x) {
        return MeshOf({{x, 0.1f, -1}, {x, 0.1f, 1}, {x, 0.4f, 0}}, {{0, 3, 0, 0}}, true);
    };
    Ref<j4Mesh> through = crossing(0.3f);
    // Inside the pane's box (x up to 1) but past its slanted edge.
    Ref<j4Mesh> boxOnly = MeshOf({{0.9f, 0.8f, -1}, {0.9f, 0.8f, 1}, {0.95f, 0.9f, 0}}, {{0, 3, 0, 0}}, true);
    Ref<j4Mesh> far = crossing(5.0f);

    Ref<j4DeformedMesh> deformed = MakeNode<j4DeformedMesh>("deformed");
    deformed->OriginalMesh.Assign(through.get());
    Ref<j4DeformedMesh> unresolved = MakeNode<j4DeformedMesh>("unresolved");
    // The deformed mesh's original is taken with the identity matrix: moving
    // it by its own world matrix changes nothing.
    Ref<j4Mesh> movedOriginal = crossing(0.3f);
    movedOriginal->WorldTransformMatrix = Matrix4D::MakeTranslation(50, 0, 0);
    Ref<j4DeformedMesh> deformedMoved = MakeNode<j4DeformedMesh>("deformedMoved");
    deformedMoved->OriginalMesh.Assign(movedOriginal.get());
    Ref<j4Transform> empty = MakeNode<j4Transform>("empty");

    struct Case {
        const char* what;
        Ref<j4Transform> node;
        bool exact, boxes;
    } cases[] = {
        {"crossing triangles", Holder(through.get()), true, true},
        {"boxes overlap, triangles apart", Holder(boxOnly.get()), false, true},
        {"far apart", Holder(far.get()), false, false},
        {"a deformed mesh through its original", Holder(deformed.get()), true, true},
        {"the original's own placement is ignored", Holder(deformedMoved.get()), true, true},
        {"an unresolved original", Holder(unresolved.get()), false, false},
        {"no mesh child", Holder(empty.get()), false, false},
        {"no child", Holder(nullptr), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeshesIntersect(pane.get(), c.node.get(), false), c.exact) << c.what;
        EXPECT_EQ(MeshesIntersect(pane.get(), c.node.get(), true), c.boxes) << c.what;
    }
    // Both placed: the pane moved along z away from the crossing pane, then
    // the crossing pane moved after it.
    pane->WorldTransformMatrix = Matrix4D::MakeTranslation(0, 0, 3);
    Ref<j4Transform> node = Holder(through.get());
    EXPECT_FALSE(MeshesIntersect(pane.get(), node.get(), false));
    through->WorldTransformMatrix = Matrix4D::MakeTranslation(0, 0, 3.5f);
    EXPECT_TRUE(MeshesIntersect(pane.get(), node.get(), false));
    EXPECT_FALSE(MeshesIntersect(nullptr, node.get(), false));

    // A triangle without area (a line from z -2.7 to 7.1) passing well clear
    // of a triangle: the pair test has no plane for it and calls them
    // touching; the triangles' boxes are apart.
    Ref<j4Mesh> line = MeshOf({{0.125f, -0.3125f, -2.6875f}, {0.25f, 0.25f, 7.125f}, {0.25f, 0.25f, 7.125f}},
                              {{0, 3, 0, 0}}, true);
    Ref<j4Mesh> clear = MeshOf({{-0.4375f, -0.4375f, 0.25f}, {0.75f, -0.5625f, 1.3125f}, {0.125f, -2, 0.8125f},
                                {0.2f, 0, -2}, {0.21f, 0, -2}, {0.2f, 0.01f, -2}},
                               {{0, 3, 3, 3, 0, 0}}, true);
    ASSERT_TRUE(testkit::ReferenceMeshesIntersect(*line, *clear, 0).hit) << "the pair test's own answer";
    Ref<j4Transform> clearNode = Holder(clear.get());
    EXPECT_TRUE(MeshesIntersect(line.get(), clearNode.get(), true));
    EXPECT_FALSE(MeshesIntersect(line.get(), clearNode.get(), false));
    EXPECT_FALSE(MeshesIntersect(pane.get(), nullptr, false));
}

// The rule at edges and vertices, held by the tests and the brute force
// alike: meshes that share only a vertex touch; a segment lying in a
// triangle's plane along its edge does not hit it, even where rounding
// leaves the ray test a determinant well past its fixed threshold.
TEST_F(MeshCollision, ContactOnAVertexOrAlongAnEdge)
{
    // Two triangles meeting only at v, on opposite sides of it.
    const Vector3D v{2.98687458f, -1.77036142f, -2.04211712f};
    Ref<j4Mesh> a = MeshOf({v, {-1.55657804f, 1.91725254f, 1.96717691f}, {-1.18501031f, 2.79136896f, -2.36446953f}},
                           {{0, 1, 2}}, false);
    Ref<j4Mesh> b = MeshOf({v, {7.64961338f, -5.58619308f, -6.06191301f}, {7.28692245f, -6.45986176f, -1.8767029f}},
                           {{0, 1, 2}}, false);
    EXPECT_TRUE(MeshesIntersect(a.get(), Holder(b.get()).get(), false));
    EXPECT_TRUE(testkit::ReferenceMeshesIntersect(*a, *b, 0).hit);

    // A large triangle and a segment along its edge p0-p1, a quarter past
    // each end (the ray test's determinant comes out -0.0117).
    const Vector3D p0{128.508545f, 198.532532f, -161.203766f}, p1{-175.644806f, -43.0924072f, 231.423462f},
        p2{-222.300369f, -317.419189f, -341.308655f};
    const Vector3D start{204.546875f, 258.938782f, -259.360565f}, end{-251.683136f, -103.498642f, 329.580261f};
    float t, u, w;
    EXPECT_FALSE(SegmentHitsTriangle(start, end, p0, p1, p2, &t, &u, &w));
    Ref<j4Mesh> large = MeshOf({p0, p1, p2}, {{0, 1, 2}}, false);
    EXPECT_FALSE(SegmentHitsMesh(large.get(), start, end, nullptr, 0));
    const testkit::SegmentAnswer expected = testkit::ReferenceSegmentHitsMesh(*large, start, end, 0);
    EXPECT_FALSE(expected.hit);
    EXPECT_FALSE(expected.nearEdge);
}

TEST_F(MeshCollision, RandomMeshesAgreeWithTheBruteForce)
{
    std::mt19937 random(20261217);
    std::uniform_real_distribution<float> coordinate(-3, 3);
    int segmentHits = 0, segmentsCompared = 0, meshHits = 0, meshesCompared = 0;
    for (int round = 0; round < 60; ++round) {
        const bool strips = round % 2 == 0;
        Ref<j4Mesh> a = testkit::RandomMesh(random, 30, strips, 1.0f);
        Ref<j4Mesh> b = testkit::RandomMesh(random, 20, !strips, 1.0f);
        a->WorldTransformMatrix = testkit::RandomPlacement(random, 1.0f);
        b->WorldTransformMatrix = testkit::RandomPlacement(random, 1.0f);
        for (int s = 0; s < 20; ++s) {
            // Aimed near the mesh, stopping short of it or running past.
            const Vector3D start{coordinate(random), coordinate(random), coordinate(random)};
            const Vector3D vertex = a->Positions[random() % static_cast<unsigned>(a->NumberVertices)];
            const Vector3D aim = Matrix4D::TransformPoint(
                a->WorldTransformMatrix,
                {vertex.x + coordinate(random) * 0.1f, vertex.y + coordinate(random) * 0.1f,
                 vertex.z + coordinate(random) * 0.1f});
            const Vector3D end = start + (aim - start) * (0.3f + std::fabs(coordinate(random)) * 0.45f);
            const float tolerance = s % 3 == 0 ? 0.5f : 0.0f;
            const testkit::SegmentAnswer expected = testkit::ReferenceSegmentHitsMesh(*a, start, end, tolerance);
            if (expected.nearEdge) {
                continue;
            }
            ++segmentsCompared;
            Vector3D point;
            const bool hit = SegmentHitsMesh(a.get(), start, end, &point, tolerance);
            ASSERT_EQ(hit, expected.hit) << "round " << round << " segment " << s;
            if (hit) {
                ++segmentHits;
                EXPECT_NEAR(point.x, expected.point.x, 1e-3f);
                EXPECT_NEAR(point.y, expected.point.y, 1e-3f);
                EXPECT_NEAR(point.z, expected.point.z, 1e-3f);
            }
        }
        const testkit::MeshAnswer expected = testkit::ReferenceMeshesIntersect(*a, *b);
        if (!expected.nearEdge) {
            ++meshesCompared;
            Ref<j4Transform> holder = Holder(b.get());
            ASSERT_EQ(MeshesIntersect(a.get(), holder.get(), false), expected.hit) << "round " << round;
            meshHits += expected.hit ? 1 : 0;
        }
    }
    // The draws must exercise both answers.
    EXPECT_GT(segmentsCompared, 900);
    EXPECT_GT(segmentHits, 50);
    EXPECT_GT(segmentsCompared - segmentHits, 50);
    EXPECT_GT(meshesCompared, 50);
    EXPECT_GT(meshHits, 5);
    EXPECT_GT(meshesCompared - meshHits, 5);
}

}  // namespace
