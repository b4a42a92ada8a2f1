#pragma once
// The intersection tests of culling, picking and contact detection. All are
// stateless functions on values: none allocates or reports errors.
#include <cstdint>

#include "engine/core/j4BoundingBox.h"

// The view volume of the sphere test: the side slopes at distance 1 (as for
// Matrix4D::Frustum), then the eye-space z of the near and far planes (both
// negative; points in front have z below nearZ). The renderer's frustum query
// fills these six floats in this order.
struct j4ViewVolume {
    float left, bottom, right, top;
    float nearZ, farZ;
};

// Planes (a, b, c, d); a point is outside a plane where a*x + b*y + c*z + d > 0.
struct j4PlaneList {
    const Vector4D* planes;
    int count;
};

// ---------------------------------------------------------------------------
// Collision BSP trees, as the segment test reads them. The collision geometry
// builds and owns the nodes; these records only describe them. Every node
// starts with a head word: the kind in bits 0-2, a polygon id in bits 3-31.

enum j4BSPNodeKind {
    BSPPlane = 0,               // j4BSPPlaneNode without intersect child
    BSPTriangle = 1,            // j4BSPTriangleNode
    BSPQuad = 2,                // j4BSPQuadNode
    BSPPolygon = 3,             // j4BSPPolygonNode
    BSPPolygonList = 4,         // j4BSPPolygonListNode
    BSPPlaneWithIntersect = 5,  // j4BSPPlaneNode with its intersect child
    // Kinds 6 and 7 carry nothing and are never hit.
};

// A polygon of a collision BSP has 3 to 10 vertices; any other count is a miss.
constexpr int kMaxBSPPolygonVertices = 10;

struct j4BSPNode {
    uint32_t head;

    int Kind() const { return static_cast<int>(head & 7u); }
    uint32_t Id() const { return head >> 3; }
    static uint32_t MakeHead(j4BSPNodeKind kind, uint32_t id) { return (id << 3) | static_cast<uint32_t>(kind); }
};

struct j4BSPPlaneNode : j4BSPNode {
    Vector4D plane;
    j4BSPNode* front = nullptr;      // either child may be missing
    j4BSPNode* back = nullptr;
    j4BSPNode* intersect = nullptr;  // read only for BSPPlaneWithIntersect
};

struct j4BSPTriangleNode : j4BSPNode {
    Vector3D vertices[3];
};

struct j4BSPQuadNode : j4BSPNode {
    Vector3D vertices[4];
};

// The polygon's id is the head's.
struct j4BSPPolygonNode : j4BSPNode {
    const Vector3D* vertices;
    uint16_t count;
};

struct j4BSPPolygonEntry {
    const Vector3D* vertices;
    uint16_t count;
    uint16_t id;
};

struct j4BSPPolygonListNode : j4BSPNode {
    const j4BSPPolygonEntry* entries;
    uint32_t count;
};

// What the BSP segment test finds.
struct j4SegmentHit {
    Vector3D point;       // where the segment crosses the polygon
    Vector3D normal;      // the polygon's plane normal
    float t;              // 0 at the segment's start, 1 at its end
    uint32_t hit;         // 1 when something was hit
    uint32_t polygonId;
};

// The record of the hierarchy's segment queries. Meshes store the segment's
// end point in point; the BSP test stores the hit point in both point and
// hitPoint. The caller clears hit before the query.
struct j4HitRecord {
    Vector3D point;
    Vector3D normal;
    Vector3D hitPoint;
    float t;
    uint8_t hit;
};

// One segment's answer in a batch segment query (the particles' collision
// workspace): the nearest crossing met so far over every object asked. The
// caller clears hit before asking the first object.
struct j4SegmentResult {
    Vector3D hitPoint;      // world space
    Vector3D normal;        // world space, unit length
    float t;                // 0 at the segment's start, 1 at its end
    uint8_t hit;
    int32_t positionIndex;  // the caller's own bookkeeping
    int32_t particleIndex;
    uint32_t objectIndex;   // the tag of the object that was hit
};

// One contact of an object-against-object query, all in world space. The
// caller hands a table and a fill index one past its last entry; each
// contact takes the entry below the index, and entry 0 is never written.
struct j4ContactRecord {
    Vector3D point;     // the reference point: the vertex that went through
    Vector3D normal;    // the normal of the surface it went through
    Vector3D hitPoint;  // where it crossed the surface
    float t;            // along the segment from the object's centre to the vertex
    uint8_t hit;
};

// True when the segment touches the box (faces included).
bool SegmentIntersectsBox(const Vector3D& p0, const Vector3D& p1, const j4BoundingBox& box);

// 1 when the two boxes, each placed by its matrix, intersect, else 0.
int OrientedBoxesIntersect(const j4BoundingBox& boxA, const Matrix4D& matrixA, const j4BoundingBox& boxB,
                           const Matrix4D& matrixB);

// The sphere, carried into eye space by m, against the view volume: 0 outside,
// 1 crossing a boundary (or too small to test), 2 inside. The far plane is
// only used to reject.
int SphereFrustumTest(const j4BoundingSphere& sphere, const j4ViewVolume& view, const Matrix4D& m);

// 0 outside any plane, 1 crossing one, 2 inside all (also for no planes).
int SphereInPlanes(const j4PlaneList& planes, const j4BoundingSphere& sphere);

// True when p lies inside the triangle (edges included), both projected onto
// the coordinate plane that drops the normal's largest component.
bool PointInTriangle(const Vector3D& p, const Vector3D& a, const Vector3D& b, const Vector3D& c,
                     const Vector3D& normal);

// True when the segment crosses the polygon, enlarged by 5 % about its
// centroid and with a further edge tolerance of 0.04; planeOut gets the
// polygon's plane, hitOut and tOut the crossing. Fewer than 3 or more than 10
// vertices are a miss.
bool SegmentIntersectsPolygon(const Vector3D& p0, const Vector3D& p1, const Vector3D* vertices, int count,
                              Vector4D& planeOut, Vector3D& hitOut, float& tOut);

// 1 when the segment hits a polygon of the subtree (the first one found, front
// side first), with hit filled; else 0 and hit unchanged. A null node is a miss.
int SegmentBSPIntersect(const Vector3D& p0, const Vector3D& p1, const j4BSPNode* node, j4SegmentHit& hit);

// SegmentBSPIntersect on a fresh record; on a hit, out gets the point, the
// normal, the point again, t and the flag. A miss leaves out as it was.
int CollideSegmentBSP(const Vector3D& p0, const Vector3D& p1, const j4BSPNode* root, j4HitRecord& out);

// 1 when the triangles intersect (touching counts), else 0: Möller's
// interval-overlap test with its 1e-6 epsilon.
int TriangleTriangleIntersect(const Vector3D& a0, const Vector3D& a1, const Vector3D& a2, const Vector3D& b0,
                              const Vector3D& b1, const Vector3D& b2);
