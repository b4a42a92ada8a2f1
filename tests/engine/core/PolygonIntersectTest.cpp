// Point in triangle, segment against polygons and collision BSP trees, and
// triangle against triangle.
#include <array>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "engine/core/Intersect.h"

namespace {

// One table serves three orientations, so whichever coordinate the test drops must lead to the
// same answer. The last row shows what projecting means: (1, 1, 9) counts as inside although it
// lies nine units off the plane, so a caller that needs the point on the plane has to check that
// separately.
TEST(PointInTriangle, ProjectsAlongTheNormalsLargestAxisAndIncludesEdges)
{
    struct Case {
        const char* what;
        Vector3D p;
        bool inside;
    } cases[] = {
        {"interior", {1, 1, 0}, true},
        {"on a slanted edge", {2, 2, 0}, true},
        {"on a vertical edge", {0, 2, 0}, true},
        {"on the horizontal edge", {2, 0, 0}, true},
        {"a vertex", {4, 0, 0}, true},
        {"past the slanted edge", {2.1f, 2, 0}, false},
        {"left of it", {-0.1f, 1, 0}, false},
        {"below it", {1, -1, 0}, false},
        {"above every vertex", {0, 5, 0}, false},
        {"off the plane, projected inside", {1, 1, 9}, true},
    };
    const Vector3D a{0, 0, 0}, b{4, 0, 0}, c{0, 4, 0};
    for (const Case& k : cases) {
        // The normal's largest component is z, so only x and y are compared. For (2, 2) the
        // slanted edge x + y = 4 is met exactly and counts as inside; (2.1, 2) sums to 4.1 and
        // falls out.
        EXPECT_EQ(PointInTriangle(k.p, a, b, c, {0, 0, 1}), k.inside) << k.what;
        // The same triangle laid into the other coordinate planes.
        EXPECT_EQ(PointInTriangle({k.p.x, k.p.z, k.p.y}, {a.x, a.z, a.y}, {b.x, b.z, b.y}, {c.x, c.z, c.y}, {0, -1, 0}),
                  k.inside)
            << k.what << " (xz)";
        // This normal has length 2 and the one for the xz layout is negative: only the size of the
        // components relative to each other picks the axis, not the length or the sign.
        EXPECT_EQ(PointInTriangle({k.p.z, k.p.x, k.p.y}, {a.z, a.x, a.y}, {b.z, b.x, b.y}, {c.z, c.x, c.y}, {2, 0, 0}),
                  k.inside)
            << k.what << " (yz)";
    }
    // A tilted normal still drops its largest axis (here z).
    EXPECT_TRUE(PointInTriangle({1, 1, 0}, a, b, c, {0.3f, -0.4f, 0.8f}));
}

// A 2 x 2 square in the plane z = 0.
const Vector3D kSquare[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

TEST(SegmentIntersectsPolygon, HitsWithinTheEnlargedOutline)
{
    struct Case {
        const char* what;
        Vector3D p0, p1;
        bool hit;
        // Read for hits only; the rows that miss carry a filler 0.
        float t;
    } cases[] = {
        {"through the middle", {1, 1, 1}, {1, 1, -3}, true, 0.25f},
        {"upwards", {0.5f, 1.5f, -1}, {0.5f, 1.5f, 1}, true, 0.5f},
        {"an end on the plane", {1, 1, 0}, {1, 1, -1}, true, 0.0f},
        {"5 % outside the outline", {2.05f, 1, 1}, {2.05f, 1, -1}, true, 0.5f},
        {"within the edge tolerance beyond that", {2.065f, 1, 1}, {2.065f, 1, -1}, true, 0.5f},
        {"beyond both", {2.1f, 1, 1}, {2.1f, 1, -1}, false, 0},
        {"beyond a corner", {-0.1f, -0.1f, 1}, {-0.1f, -0.1f, -1}, false, 0},
        {"both ends above", {1, 1, 1}, {1, 1, 0.5f}, false, 0},
        {"lying in the plane", {-1, 1, 0}, {3, 1, 0}, false, 0},
    };
    for (const Case& c : cases) {
        Vector4D plane;
        Vector3D hit;
        // No row expects -1, so a hit that failed to write t would show up.
        float t = -1;
        EXPECT_EQ(SegmentIntersectsPolygon(c.p0, c.p1, kSquare, 4, plane, hit, t), c.hit) << c.what;
        // The outputs are compared after a hit alone. The plane's z is +1 for the segment coming
        // from below as well, so the normal follows the order of the vertices and is not turned
        // towards the segment.
        if (c.hit) {
            EXPECT_FLOAT_EQ(t, c.t) << c.what;
            EXPECT_NEAR(hit.z, 0.0f, 1e-6f) << c.what;
            EXPECT_FLOAT_EQ(plane.z, 1.0f) << c.what;  // normalised, from the winding
        }
    }
}

// The count is the only thing that varies between the calls; the segment passes through the middle
// of the ring each time.
TEST(SegmentIntersectsPolygon, RefusesVertexCountsOutsideThreeToTen)
{
    // Eleven points evenly spaced on the unit circle. The first ten still enclose the origin,
    // since leaving one out only cuts a corner off the outline, so both ten and eleven vertices
    // would be hit on geometry alone and the refusal of eleven must come from the limit.
    Vector3D ring[11];
    for (int i = 0; i < 11; ++i) {
        const float a = i * 2 * 3.14159265f / 11;
        ring[i] = {std::cos(a), std::sin(a), 0};
    }
    Vector4D plane;
    Vector3D hit;
    float t;
    const Vector3D above{0, 0, 1}, below{0, 0, -1};
    EXPECT_TRUE(SegmentIntersectsPolygon(above, below, ring, 10, plane, hit, t));
    EXPECT_FALSE(SegmentIntersectsPolygon(above, below, ring, 11, plane, hit, t));
    EXPECT_FALSE(SegmentIntersectsPolygon(above, below, ring, 2, plane, hit, t));
    EXPECT_FALSE(SegmentIntersectsPolygon(above, below, ring, 0, plane, hit, t));
}

// Square polygons of side 2 in the plane x = at, centred on the x axis.
std::array<Vector3D, 4> SquareAtX(float at) { return {{{at, -1, -1}, {at, 1, -1}, {at, 1, 1}, {at, -1, 1}}}; }

// Collision BSP fixtures.
struct BSPFixture {
    // Tree 1: plane x = 0; in front a triangle at x = 1 (id 7), behind a list
    // of squares at x = -1 (id 21) and x = -2 (id 22).
    j4BSPTriangleNode triangle;
    // Initialised before the constructor body runs, so the body can take the address of these
    // vertices.
    std::array<Vector3D, 4> back1 = SquareAtX(-1), back2 = SquareAtX(-2);
    j4BSPPolygonEntry backEntries[2];
    j4BSPPolygonListNode backList;
    j4BSPPlaneNode root;

    // Tree 2: plane x = 0, in front squares filed at x = -0.03 (id 41, within
    // the plane's tolerance) and x = -0.5 (id 42, beyond it).
    std::array<Vector3D, 4> near = SquareAtX(-0.03f), misfiled = SquareAtX(-0.5f);
    j4BSPPolygonEntry frontEntries[2];
    j4BSPPolygonListNode frontList;
    j4BSPPlaneNode tolerant;

    // Tree 3: plane z = 5 with an intersect child; in front a node of kind 6,
    // behind nothing, and as intersect child a polygon at x = 3 (id 33).
    j4BSPNode empty;
    std::array<Vector3D, 4> side = SquareAtX(3);
    j4BSPPolygonNode polygon;
    j4BSPPlaneNode withIntersect;

    // The nodes are linked by the addresses of sibling members. A copy of the fixture would
    // therefore still point into the object it was copied from, which is why the tests build one
    // in place and keep it alive for as long as they walk its trees.
    BSPFixture()
    {
        triangle.head = j4BSPNode::MakeHead(BSPTriangle, 7);
        triangle.vertices[0] = {1, -1, -1};
        triangle.vertices[1] = {1, 1, -1};
        triangle.vertices[2] = {1, 0, 1};
        // An entry carries its vertices, their count and its own id.
        backEntries[0] = {back1.data(), 4, 21};
        backEntries[1] = {back2.data(), 4, 22};
        // The list's head gets 0 because a hit in a list reports the id of the entry, 21 or 22
        // here. The triangle and the single polygon have no entries and report the id given to
        // MakeHead.
        backList.head = j4BSPNode::MakeHead(BSPPolygonList, 0);
        backList.entries = backEntries;
        backList.count = 2;
        root.head = j4BSPNode::MakeHead(BSPPlane, 0);
        root.plane = {1, 0, 0, 0};
        root.front = &triangle;
        root.back = &backList;

        // Both squares lie behind the plane although they hang on its front side. That makes them
        // reachable only if the walk enters the front for a segment that is itself slightly behind
        // the plane.
        frontEntries[0] = {near.data(), 4, 41};
        frontEntries[1] = {misfiled.data(), 4, 42};
        frontList.head = j4BSPNode::MakeHead(BSPPolygonList, 0);
        frontList.entries = frontEntries;
        frontList.count = 2;
        tolerant.head = j4BSPNode::MakeHead(BSPPlane, 0);
        tolerant.plane = {1, 0, 0, 0};
        tolerant.front = &frontList;

        empty.head = 6;
        polygon.head = j4BSPNode::MakeHead(BSPPolygon, 33);
        polygon.vertices = side.data();
        polygon.count = 4;
        withIntersect.head = j4BSPNode::MakeHead(BSPPlaneWithIntersect, 0);
        // The segment for this tree runs at z = 0, where the signed distance is 0 - 5 = -5. That
        // is the side without a child, so polygon 33 can be found through the intersect child
        // alone.
        withIntersect.plane = {0, 0, 1, -5};
        withIntersect.front = &empty;
        withIntersect.intersect = &polygon;
    }
};

// The result is the first hit in walking order, not the nearest one. From x = -1.5 to 1.5 the
// segment meets the square at x = -1 after 1/6 of its length and the triangle at x = 1 after 5/6,
// yet the triangle is reported because the front side is searched first and ends the search. Code
// that needs the closest polygon cannot take this result for it.
TEST(SegmentBSPIntersect, FindsTheFirstPolygonFrontSideFirst)
{
    const BSPFixture f;
    struct Case {
        const char* what;
        const j4BSPNode* tree;
        Vector3D p0, p1;
        int result;
        uint32_t id;
        float t;
    } cases[] = {
        {"front triangle", &f.root, {0.5f, 0, 0}, {1.5f, 0, 0}, 1, 7, 0.5f},
        {"back list, first entry crossed", &f.root, {-0.5f, 0, 0}, {-3, 0, 0}, 1, 21, 0.2f},
        {"back list, second entry", &f.root, {-1.5f, 0, 0}, {-2.5f, 0, 0}, 1, 22, 0.5f},
        {"front side tried first", &f.root, {-1.5f, 0.1f, 0}, {1.5f, 0.1f, 0}, 1, 7, 5 / 6.0f},
        {"nothing crossed", &f.root, {0.2f, 0, 0}, {0.8f, 0, 0}, 0, 0, 0},
        {"beside the polygons", &f.root, {-3, 5, 0}, {3, 5, 0}, 0, 0, 0},
        {"within the plane's tolerance", &f.tolerant, {-0.02f, 0, 0}, {-0.04f, 0, 0}, 1, 41, 0.5f},
        {"behind it: the front is skipped", &f.tolerant, {-0.4f, 0, 0}, {-0.6f, 0, 0}, 0, 0, 0},
        {"intersect child", &f.withIntersect, {2, 0, 0}, {4, 0, 0}, 1, 33, 0.5f},
        {"null tree", nullptr, {2, 0, 0}, {4, 0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        j4SegmentHit hit{};
        EXPECT_EQ(SegmentBSPIntersect(c.p0, c.p1, c.tree, hit), c.result) << c.what;
        // The record's own flag has to agree with the return value on a miss too.
        EXPECT_EQ(hit.hit, static_cast<uint32_t>(c.result)) << c.what;
        if (c.result) {
            EXPECT_EQ(hit.polygonId, c.id) << c.what;
            EXPECT_NEAR(hit.t, c.t, 1e-5f) << c.what;
            // The fixture's polygons that get hit here all lie in planes of constant x, so the
            // normal is the x axis; the sign is left open.
            EXPECT_NEAR(std::fabs(hit.normal.x), 1.0f, 1e-6f) << c.what;
        }
    }
}

// A polygon with an unusable count is passed over like a miss, without an error result.
TEST(SegmentBSPIntersect, SkipsPolygonsWithBadVertexCounts)
{
    // Points around the unit circle in the plane x = 0, with 0.571 close to a full turn divided by
    // eleven. The segment along the x axis goes through the centre.
    std::array<Vector3D, 11> many{};
    for (int i = 0; i < 11; ++i) {
        many[i] = {0, std::cos(i * 0.571f), std::sin(i * 0.571f)};
    }
    j4BSPPolygonNode polygon;
    polygon.head = j4BSPNode::MakeHead(BSPPolygon, 1);
    polygon.vertices = many.data();
    j4SegmentHit hit{};
    // The last value is the largest a uint16_t can hold, while only eleven vertices exist. The
    // count must be rejected before any vertex is read, or the walk would run far past the array.
    for (uint16_t count : {0, 2, 11, 65535}) {
        polygon.count = count;
        EXPECT_EQ(SegmentBSPIntersect({-1, 0, 0}, {1, 0, 0}, &polygon, hit), 0) << count;
    }
    // The same vertices with an allowed count are hit, which shows that the refusals above were
    // due to the count and not to the position of the segment.
    polygon.count = 10;
    EXPECT_EQ(SegmentBSPIntersect({-1, 0, 0}, {1, 0, 0}, &polygon, hit), 1);
}

TEST(CollideSegmentBSP, CopiesAHitAndLeavesTheRecordAloneOnAMiss)
{
    const BSPFixture f;
    // The nines are markers: a miss must leave them as they are, so a caller can keep an earlier
    // result in the record across calls that find nothing.
    j4HitRecord out{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, 9, 0};
    EXPECT_EQ(CollideSegmentBSP({0.2f, 0, 0}, {0.8f, 0, 0}, &f.root, out), 0);
    EXPECT_EQ(out.point.x, 9.0f);
    EXPECT_EQ(out.t, 9.0f);
    EXPECT_EQ(out.hit, 0);

    // Halfway from x = 0.5 to 1.5 lies the triangle's plane, so the point is (1, 0.2, 0.1) and t
    // is 0.5. The position is stored twice, in point and in hitPoint.
    EXPECT_EQ(CollideSegmentBSP({0.5f, 0.2f, 0.1f}, {1.5f, 0.2f, 0.1f}, &f.root, out), 1);
    EXPECT_FLOAT_EQ(out.point.x, 1.0f);
    EXPECT_FLOAT_EQ(out.point.y, 0.2f);
    EXPECT_EQ(out.hitPoint.x, out.point.x);
    EXPECT_EQ(out.hitPoint.z, out.point.z);
    EXPECT_NEAR(std::fabs(out.normal.x), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(out.t, 0.5f);
    EXPECT_EQ(out.hit, 1);
}

// For crossing planes the outcome depends on the stretches the two triangles cover on the common
// line. With the second triangle in x = 0 that line is the y axis, where flat covers -1 to 1: a
// stretch of 0.5 to 3 overlaps it, one of 5 to 6 does not. Coplanar pairs have no such line and
// need a test within the plane, and mere touching counts as meeting.
TEST(TriangleTriangleIntersect, Cases)
{
    using T = std::array<Vector3D, 3>;
    const T flat{{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}};
    auto shifted = [](const T& t, float dx, float dy, float dz) {
        T r = t;
        for (Vector3D& v : r) {
            v = Vector3D::Add(v, {dx, dy, dz});
        }
        return r;
    };
    struct Case {
        const char* what;
        T a, b;
        int result;
    } cases[] = {
        {"parallel planes one unit apart", flat, shifted(flat, 0.2f, 0.1f, 1), 0},
        {"through each other's interiors", flat, {{{0, -0.5f, -1}, {0, -0.5f, 1}, {0, 0.5f, 0}}}, 1},
        {"a vertex touching the interior", flat, {{{0, -0.5f, 0}, {1, 0, 1}, {-1, 0, 1}}}, 1},
        {"crossing planes, apart on their line", flat, {{{0, 5, -1}, {0, 5, 1}, {0, 6, 0}}}, 0},
        {"piercing an edge only", flat, {{{0, 0.5f, -1}, {0, 0.5f, 1}, {0, 3, 0}}}, 1},
        {"coplanar, overlapping", flat, shifted(flat, 0.5f, 0, 0), 1},
        {"coplanar, one inside the other", flat, {{{-0.1f, -0.5f, 0}, {0.1f, -0.5f, 0}, {0, -0.3f, 0}}}, 1},
        {"coplanar, apart", flat, shifted(flat, 5, 0, 0), 0},
        {"coplanar, sharing a vertex", flat, {{{1, -1, 0}, {3, -1, 0}, {2, 1, 0}}}, 1},
    };
    // Each case again in a tilted frame, where rounding leaves coplanar
    // vertices a hair off each other's planes.
    const Matrix4D tilt = Matrix4D::ComposeTRS(0.3f, -0.2f, 0.7f, 1, 1, 1, 0.3f, 0.7f, 1.1f, RotateXYZ);
    auto tilted = [&](const T& t) {
        T r;
        Matrix4D::TransformPoints(tilt, t.data(), r.data(), 3);
        return r;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TriangleTriangleIntersect(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]), c.result) << c.what;
        // Exchanging the triangles and starting each at another vertex must not change the answer;
        // the winding stays the same.
        EXPECT_EQ(TriangleTriangleIntersect(c.b[2], c.b[0], c.b[1], c.a[1], c.a[2], c.a[0]), c.result)
            << c.what << " (swapped)";
        // The expected result carries over because one invertible transform applied to both
        // triangles cannot make them meet or part.
        const T a = tilted(c.a), b = tilted(c.b);
        EXPECT_EQ(TriangleTriangleIntersect(a[0], a[1], a[2], b[0], b[1], b[2]), c.result) << c.what << " (tilted)";
    }
}

// Reference for triangles in general position: they meet exactly when an edge
// of one meets the other. Computed in double with a tolerance that widens
// (slack > 0) or narrows (slack < 0) the triangles.
using DVec = std::array<double, 3>;

DVec D(const Vector3D& v) { return {v.x, v.y, v.z}; }
DVec Sub(const DVec& a, const DVec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
DVec CrossD(const DVec& a, const DVec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double DotD(const DVec& a, const DVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Solves p + along * dir = t[0] + u * e1 + v * e2 by Cramer's rule. The point is in the triangle
// when u and v are not negative and their sum is at most 1, and on the segment when along is
// between 0 and 1.
bool SegmentMeetsTriangle(const DVec& p, const DVec& q, const DVec t[3], double slack)
{
    const DVec e1 = Sub(t[1], t[0]), e2 = Sub(t[2], t[0]), dir = Sub(q, p);
    const DVec h = CrossD(dir, e2);
    const double det = DotD(e1, h);
    // A zero determinant means the segment runs parallel to the triangle or one of them is
    // degenerate. Coplanar overlaps are therefore never seen here, so this reference suits random
    // triangles but not the coplanar rows above.
    if (std::fabs(det) < 1e-12) {
        return false;
    }
    const DVec s = Sub(p, t[0]);
    const double u = DotD(s, h) / det;
    const DVec k = CrossD(s, e1);
    const double v = DotD(dir, k) / det;
    const double along = DotD(e2, k) / det;
    // With u = -0.00005, a slack of 1e-4 accepts the point and a slack of -1e-4 rejects it.
    return u >= -slack && v >= -slack && u + v <= 1 + slack && along >= -slack && along <= 1 + slack;
}

bool TrianglesMeet(const Vector3D a[3], const Vector3D b[3], double slack)
{
    const DVec da[3] = {D(a[0]), D(a[1]), D(a[2])}, db[3] = {D(b[0]), D(b[1]), D(b[2])};
    for (int i = 0; i < 3; ++i) {
        // The remainder closes the outline: edge 2 runs from vertex 2 back to vertex 0.
        if (SegmentMeetsTriangle(da[i], da[(i + 1) % 3], db, slack) ||
            SegmentMeetsTriangle(db[i], db[(i + 1) % 3], da, slack)) {
            return true;
        }
    }
    return false;
}

TEST(TriangleTriangleIntersect, AgreesWithEdgeCrossingsInGeneralPosition)
{
    // A fixed seed repeats the same triangles on each run with a given standard library; the
    // distribution's output may differ between libraries.
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    int meeting = 0, apart = 0;
    for (int i = 0; i < 5000; ++i) {
        Vector3D a[3], b[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = {coordinate(rng), coordinate(rng), coordinate(rng)};
            // The offset of 0.5 along x pulls the two clouds apart a little.
            b[k] = {coordinate(rng) + 0.5f, coordinate(rng), coordinate(rng)};
        }
        // If widened and narrowed triangles disagree, the pair is within the tolerance of just
        // touching and either answer of the float code is acceptable.
        const bool wide = TrianglesMeet(a, b, 1e-4), narrow = TrianglesMeet(a, b, -1e-4);
        if (wide != narrow) {
            continue;  // touching within rounding
        }
        EXPECT_EQ(TriangleTriangleIntersect(a[0], a[1], a[2], b[0], b[1], b[2]), wide ? 1 : 0) << "case " << i;
        (wide ? meeting : apart)++;
    }
    // Guards the test itself: were nearly all pairs skipped or of one kind, the loop would pass
    // while proving little.
    EXPECT_GT(meeting, 500);
    EXPECT_GT(apart, 500);
}

}  // namespace
