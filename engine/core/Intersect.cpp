#include "engine/core/Intersect.h"

#include <cfloat>
#include <cmath>

namespace {

float Component(const Vector3D& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

}  // namespace

// ---------------------------------------------------------------------------
// Boxes

bool SegmentIntersectsBox(const Vector3D& p0, const Vector3D& p1, const j4BoundingBox& box)
{
    const uint32_t c0 = j4BoundingBox::OutCode(p0, box);
    const uint32_t c1 = j4BoundingBox::OutCode(p1, box);
    if (c0 & c1) {
        return false;  // both ends beyond one face
    }
    if (c0 == 0 || c1 == 0) {
        return true;  // an end inside: the crossing is certain, whatever rounding makes of it
    }
    const uint32_t outside = c0 | c1;
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    // Faces in the order min x, max x, min y, max y, min z, max z: the segment
    // can only enter through a face one of its ends lies beyond.
    for (int face = 0; face < 6; ++face) {
        if (!(outside & (1u << face))) {
            continue;
        }
        const int axis = face / 2;
        const float value = (face & 1) ? hi[axis] : lo[axis];
        const float a = Component(p0, axis);
        const float t = (value - a) / (Component(p1, axis) - a);
        const Vector3D hit = Vector3D::Add(p0, Vector3D::Scale(Vector3D::Subtract(p1, p0), t));
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            // The point is worked out in floats: a segment entering through
            // an edge or a corner can land a few units in the last place
            // outside the face it crosses, and would pass the box by.
            const float slack =
                4.0f * FLT_EPSILON * (std::fabs(Component(p0, k)) + std::fabs(Component(p1, k) - Component(p0, k)));
            if (k != axis && (Component(hit, k) < lo[k] - slack || Component(hit, k) > hi[k] + slack)) {
                inside = false;
            }
        }
        if (inside) {
            return true;
        }
    }
    return false;
}

namespace {

// The twelve edges of a box by corner numbers: four along x, four along y,
// four along z.
constexpr int kBoxEdges[12][2] = {
    {0, 1}, {2, 4}, {3, 5}, {6, 7},  //
    {0, 2}, {1, 4}, {3, 6}, {5, 7},  //
    {0, 3}, {1, 5}, {2, 6}, {4, 7},
};

}  // namespace

int OrientedBoxesIntersect(const j4BoundingBox& boxA, const Matrix4D& matrixA, const j4BoundingBox& boxB,
                           const Matrix4D& matrixB)
{
    Vector3D aInB[8], bInA[8];
    j4BoundingBox::GetTransformedCorners(boxA, Matrix4D::Multiply(Matrix4D::Inverse(matrixB), matrixA), aInB);
    j4BoundingBox::GetTransformedCorners(boxB, Matrix4D::Multiply(Matrix4D::Inverse(matrixA), matrixB), bInA);

    // Corners: all beyond one face of the other box rejects; all inside accepts.
    const Vector3D* corners[2] = {aInB, bInA};
    const j4BoundingBox* boxes[2] = {&boxB, &boxA};
    for (int pass = 0; pass < 2; ++pass) {
        uint32_t shared = ~0u, any = 0;
        for (int i = 0; i < 8; ++i) {
            const uint32_t code = j4BoundingBox::OutCode(corners[pass][i], *boxes[pass]);
            shared &= code;
            any |= code;
        }
        if (shared) {
            return 0;
        }
        if (!any) {
            return 1;
        }
    }

    // Edges of each box against the other.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& edge : kBoxEdges) {
            if (SegmentIntersectsBox(corners[pass][edge[0]], corners[pass][edge[1]], *boxes[pass])) {
                return 1;
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Spheres

int SphereFrustumTest(const j4BoundingSphere& sphere, const j4ViewVolume& view, const Matrix4D& m)
{
    const float r = sphere.radius;
    if (r < 1e-5f) {
        return 1;
    }
    const Vector3D c = Matrix4D::TransformPoint(m, sphere.centre);
    // Near and far first: the cheapest and most common rejections.
    if (c.z - r > view.nearZ || c.z + r < view.farZ) {
        return 0;
    }
    if (c.z + r >= view.nearZ) {
        return 1;
    }
    // The sides at the sphere's farthest depth, where the volume is widest.
    const float zf = c.z - r;
    const float left = -zf * view.left;
    const float right = -zf * view.right;
    const float bottom = -zf * view.bottom;
    const float top = -zf * view.top;
    if (c.x - r > right || c.x + r < left || c.y - r > top || c.y + r < bottom) {
        return 0;
    }
    if (c.x + r >= right || c.x - r <= left || c.y + r >= top || c.y - r <= bottom) {
        return 1;
    }
    return 2;
}

int SphereInPlanes(const j4PlaneList& planes, const j4BoundingSphere& sphere)
{
    int result = 2;
    for (int i = 0; i < planes.count; ++i) {
        const float d = Vector4D::PlaneDistance(planes.planes[i], sphere.centre);
        if (d > sphere.radius) {
            return 0;
        }
        if (d > -sphere.radius) {
            result = 1;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Polygons

namespace {

struct Point2 {
    float u, v;
};

// Where the horizontal line at height v crosses the edge x-y. A horizontal
// edge at that height is met along its whole length; its start stands for it.
float Crossing(const Point2& x, const Point2& y, float v)
{
    if (y.v == x.v) {
        return x.u;
    }
    return x.u + (v - x.v) * (y.u - x.u) / (y.v - x.v);
}

}  // namespace

bool PointInTriangle(const Vector3D& p, const Vector3D& a, const Vector3D& b, const Vector3D& c,
                     const Vector3D& normal)
{
    const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    int iu, iv;
    if (nz > nx && nz > ny) {
        iu = 0, iv = 1;
    } else if (ny > nx) {
        iu = 0, iv = 2;
    } else {
        iu = 1, iv = 2;
    }
    const Point2 A{Component(a, iu), Component(a, iv)};
    const Point2 B{Component(b, iu), Component(b, iv)};
    const Point2 C{Component(c, iu), Component(c, iv)};
    const float u = Component(p, iu), v = Component(p, iv);

    // The two edges the line at height v crosses; the first case that holds.
    float first, second;
    if (B.v <= v && v <= A.v) {
        first = Crossing(A, B, v);
        second = v > C.v ? Crossing(A, C, v) : Crossing(B, C, v);
    } else if (A.v <= v && v <= B.v) {
        first = Crossing(A, B, v);
        second = v <= C.v ? Crossing(A, C, v) : Crossing(B, C, v);
    } else if (B.v <= v && v <= C.v) {
        first = Crossing(B, C, v);
        second = v > A.v ? Crossing(A, C, v) : Crossing(A, B, v);
    } else if (C.v <= v && v <= B.v) {
        first = Crossing(B, C, v);
        second = v <= A.v ? Crossing(A, C, v) : Crossing(A, B, v);
    } else if (C.v <= v && v <= A.v) {
        first = Crossing(A, C, v);
        second = v > B.v ? Crossing(A, B, v) : Crossing(B, C, v);
    } else if (A.v <= v && v <= C.v) {
        first = Crossing(A, C, v);
        second = v <= B.v ? Crossing(A, B, v) : Crossing(B, C, v);
    } else {
        return false;
    }
    return first <= second ? (first <= u && u <= second) : (second <= u && u <= first);
}

bool SegmentIntersectsPolygon(const Vector3D& p0, const Vector3D& p1, const Vector3D* vertices, int count,
                              Vector4D& planeOut, Vector3D& hitOut, float& tOut)
{
    if (count < 3 || count > kMaxBSPPolygonVertices) {
        return false;
    }
    // An enlarged copy: each vertex 5 % further from the centroid.
    Vector3D centroid = Vector3D::Zero;
    for (int i = 0; i < count; ++i) {
        Vector3D::AddAssign(centroid, vertices[i]);
    }
    centroid = Vector3D::Scale(centroid, 1.0f / static_cast<float>(count));
    Vector3D enlarged[kMaxBSPPolygonVertices];
    for (int i = 0; i < count; ++i) {
        enlarged[i] = Vector3D::Add(centroid, Vector3D::Scale(Vector3D::Subtract(vertices[i], centroid), 1.05f));
    }

    planeOut.SetPlane(enlarged[0], enlarged[1], enlarged[2]);
    const float d0 = Vector4D::DistanceToPlane(p0, planeOut);
    const float d1 = Vector4D::DistanceToPlane(p1, planeOut);
    if ((d0 > 0.0f && d1 > 0.0f) || (d0 < 0.0f && d1 < 0.0f)) {
        return false;  // both ends on one side; an end on the plane passes
    }
    if (d1 - d0 == 0.0f) {
        return false;  // lying in the plane
    }
    const float t = -d0 / (d1 - d0);
    const Vector3D hit = Vector3D::Add(p0, Vector3D::Scale(Vector3D::Subtract(p1, p0), t));
    hitOut = hit;
    tOut = t;

    const Vector3D n{planeOut.x, planeOut.y, planeOut.z};
    for (int i = 0; i < count; ++i) {
        const Vector3D& from = enlarged[i];
        const Vector3D& to = enlarged[(i + 1) % count];
        const Vector3D e = Vector3D::Subtract(to, from);
        if (Vector3D::Dot(Vector3D::Subtract(hit, from), Vector3D::Cross(n, e)) < -0.04f &&
            Vector3D::Dot(Vector3D::Subtract(hit, to), Vector3D::Cross(e, n)) > 0.04f) {
            return false;  // beyond this edge
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Collision BSP

namespace {

bool HitPolygon(const Vector3D& p0, const Vector3D& p1, const Vector3D* vertices, int count, uint32_t id,
                j4SegmentHit& hit)
{
    Vector4D plane;
    Vector3D point;
    float t;
    if (!SegmentIntersectsPolygon(p0, p1, vertices, count, plane, point, t)) {
        return false;
    }
    hit.point = point;
    hit.normal = {plane.x, plane.y, plane.z};
    hit.t = t;
    hit.hit = 1;
    hit.polygonId = id;
    return true;
}

}  // namespace

int SegmentBSPIntersect(const Vector3D& p0, const Vector3D& p1, const j4BSPNode* node, j4SegmentHit& hit)
{
    if (!node) {
        return 0;
    }
    switch (node->Kind()) {
    case BSPPlane:
    case BSPPlaneWithIntersect: {
        const auto* plane = static_cast<const j4BSPPlaneNode*>(node);
        const float d0 = Vector4D::DistanceToPlane(p0, plane->plane);
        const float d1 = Vector4D::DistanceToPlane(p1, plane->plane);
        // A segment within 0.05 of the plane is searched on both sides.
        const bool searchFront = !(d0 < -0.05f && d1 < -0.05f);
        const bool searchBack = !(d0 > 0.05f && d1 > 0.05f);
        if (searchFront && SegmentBSPIntersect(p0, p1, plane->front, hit)) {
            return 1;
        }
        if (node->Kind() == BSPPlane) {
            return searchBack ? SegmentBSPIntersect(p0, p1, plane->back, hit) : 0;
        }
        if (searchBack && SegmentBSPIntersect(p0, p1, plane->back, hit)) {
            return 1;
        }
        return SegmentBSPIntersect(p0, p1, plane->intersect, hit);
    }
    case BSPTriangle:
        return HitPolygon(p0, p1, static_cast<const j4BSPTriangleNode*>(node)->vertices, 3, node->Id(), hit);
    case BSPQuad:
        return HitPolygon(p0, p1, static_cast<const j4BSPQuadNode*>(node)->vertices, 4, node->Id(), hit);
    case BSPPolygon: {
        const auto* polygon = static_cast<const j4BSPPolygonNode*>(node);
        return HitPolygon(p0, p1, polygon->vertices, polygon->count, node->Id(), hit);
    }
    case BSPPolygonList: {
        const auto* list = static_cast<const j4BSPPolygonListNode*>(node);
        for (uint32_t i = 0; i < list->count; ++i) {
            const j4BSPPolygonEntry& entry = list->entries[i];
            if (HitPolygon(p0, p1, entry.vertices, entry.count, entry.id, hit)) {
                return 1;
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

int CollideSegmentBSP(const Vector3D& p0, const Vector3D& p1, const j4BSPNode* root, j4HitRecord& out)
{
    j4SegmentHit hit{};
    const int result = SegmentBSPIntersect(p0, p1, root, hit);
    if (result) {
        out.point = hit.point;
        out.normal = hit.normal;
        out.hitPoint = hit.point;
        out.t = hit.t;
        out.hit = static_cast<uint8_t>(hit.hit);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Triangle against triangle (T. Möller, "A Fast Triangle-Triangle
// Intersection Test", 1997), epsilon form.

namespace {

constexpr float kCoplanarEpsilon = 1e-6f;

// The interval where a triangle crosses the line of the two planes: vv are
// the vertices projected onto the line, d their distances from the other
// plane; vertex 0 here is the one alone on its side.
void Isect(float vv0, float vv1, float vv2, float d0, float d1, float d2, float& i0, float& i1)
{
    i0 = vv0 + (vv1 - vv0) * d0 / (d0 - d1);
    i1 = vv0 + (vv2 - vv0) * d0 / (d0 - d2);
}

// False when all three distances are 0 (the planes coincide).
bool ComputeInterval(const float vv[3], const float d[3], float& i0, float& i1)
{
    const float d0d1 = d[0] * d[1], d0d2 = d[0] * d[2];
    if (d0d1 > 0.0f) {
        Isect(vv[2], vv[0], vv[1], d[2], d[0], d[1], i0, i1);
    } else if (d0d2 > 0.0f) {
        Isect(vv[1], vv[0], vv[2], d[1], d[0], d[2], i0, i1);
    } else if (d[1] * d[2] > 0.0f || d[0] != 0.0f) {
        Isect(vv[0], vv[1], vv[2], d[0], d[1], d[2], i0, i1);
    } else if (d[1] != 0.0f) {
        Isect(vv[1], vv[0], vv[2], d[1], d[0], d[2], i0, i1);
    } else if (d[2] != 0.0f) {
        Isect(vv[2], vv[0], vv[1], d[2], d[0], d[1], i0, i1);
    } else {
        return false;
    }
    if (i0 > i1) {
        const float t = i0;
        i0 = i1;
        i1 = t;
    }
    return true;
}

struct Projected {
    float u, v;
};

// Does the edge p0-p1 cross any edge of triangle q (all in the projection plane)?
bool EdgeAgainstTriangleEdges(const Projected& p0, const Projected& p1, const Projected q[3])
{
    const float ax = p1.u - p0.u, ay = p1.v - p0.v;
    for (int k = 0; k < 3; ++k) {
        const Projected& q0 = q[k];
        const Projected& q1 = q[(k + 1) % 3];
        const float bx = q0.u - q1.u, by = q0.v - q1.v;
        const float cx = p0.u - q0.u, cy = p0.v - q0.v;
        const float f = ay * bx - ax * by;
        const float d = by * cx - bx * cy;
        if ((f > 0.0f && d >= 0.0f && d <= f) || (f < 0.0f && d <= 0.0f && d >= f)) {
            const float e = ax * cy - ay * cx;
            if (f > 0.0f ? (e >= 0.0f && e <= f) : (e <= 0.0f && e >= f)) {
                return true;
            }
        }
    }
    return false;
}

// Is p inside triangle q: on the same side of all three edge lines?
bool PointInProjectedTriangle(const Projected& p, const Projected q[3])
{
    float d[3];
    for (int k = 0; k < 3; ++k) {
        const Projected& q0 = q[k];
        const Projected& q1 = q[(k + 1) % 3];
        const float a = q1.v - q0.v;
        const float b = -(q1.u - q0.u);
        const float c = -a * q0.u - b * q0.v;
        d[k] = a * p.u + b * p.v + c;
    }
    return d[0] * d[1] > 0.0f && d[0] * d[2] > 0.0f;
}

int CoplanarTrianglesIntersect(const Vector3D& n, const Vector3D a[3], const Vector3D b[3])
{
    // Project onto the coordinate plane that drops n's largest component.
    const float nx = std::fabs(n.x), ny = std::fabs(n.y), nz = std::fabs(n.z);
    int i0, i1;
    if (nx > ny) {
        if (nx > nz) {
            i0 = 1, i1 = 2;
        } else {
            i0 = 0, i1 = 1;
        }
    } else if (nz > ny) {
        i0 = 0, i1 = 1;
    } else {
        i0 = 0, i1 = 2;
    }
    Projected pa[3], pb[3];
    for (int k = 0; k < 3; ++k) {
        pa[k] = {Component(a[k], i0), Component(a[k], i1)};
        pb[k] = {Component(b[k], i0), Component(b[k], i1)};
    }
    for (int k = 0; k < 3; ++k) {
        if (EdgeAgainstTriangleEdges(pa[k], pa[(k + 1) % 3], pb)) {
            return 1;
        }
    }
    // No edges cross: one triangle may still hold the other.
    return PointInProjectedTriangle(pa[0], pb) || PointInProjectedTriangle(pb[0], pa) ? 1 : 0;
}

// Distances of the three points from the plane (n, d), snapped to 0 when tiny.
void PlaneDistances(const Vector3D& n, float d, const Vector3D p[3], float out[3])
{
    for (int k = 0; k < 3; ++k) {
        out[k] = Vector3D::Dot(n, p[k]) + d;
        if (std::fabs(out[k]) < kCoplanarEpsilon) {
            out[k] = 0.0f;
        }
    }
}

}  // namespace

int TriangleTriangleIntersect(const Vector3D& a0, const Vector3D& a1, const Vector3D& a2, const Vector3D& b0,
                              const Vector3D& b1, const Vector3D& b2)
{
    const Vector3D a[3] = {a0, a1, a2};
    const Vector3D b[3] = {b0, b1, b2};

    // b against a's plane: all on one side means no intersection.
    const Vector3D na = Vector3D::Cross(Vector3D::Subtract(a1, a0), Vector3D::Subtract(a2, a0));
    float db[3];
    PlaneDistances(na, -Vector3D::Dot(na, a0), b, db);
    if (db[0] * db[1] > 0.0f && db[0] * db[2] > 0.0f) {
        return 0;
    }
    // And a against b's plane.
    const Vector3D nb = Vector3D::Cross(Vector3D::Subtract(b1, b0), Vector3D::Subtract(b2, b0));
    float da[3];
    PlaneDistances(nb, -Vector3D::Dot(nb, b0), a, da);
    if (da[0] * da[1] > 0.0f && da[0] * da[2] > 0.0f) {
        return 0;
    }

    // Project onto the line where the planes meet, along its largest component.
    const Vector3D line = Vector3D::Cross(na, nb);
    int axis = 0;
    float largest = std::fabs(line.x);
    if (std::fabs(line.y) > largest) {
        largest = std::fabs(line.y);
        axis = 1;
    }
    if (std::fabs(line.z) > largest) {
        axis = 2;
    }
    const float va[3] = {Component(a0, axis), Component(a1, axis), Component(a2, axis)};
    const float vb[3] = {Component(b0, axis), Component(b1, axis), Component(b2, axis)};

    float a_lo, a_hi, b_lo, b_hi;
    if (!ComputeInterval(va, da, a_lo, a_hi) || !ComputeInterval(vb, db, b_lo, b_hi)) {
        return CoplanarTrianglesIntersect(na, a, b);
    }
    return (a_hi < b_lo || b_hi < a_lo) ? 0 : 1;
}
