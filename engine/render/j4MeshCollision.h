#pragma once
// Exact contact tests on the engine's meshes, for actors that must know
// whether two bodies really touch (horns against a torero, a lance against a
// bull) or whether a straight path crosses a wall. They walk the triangles
// with the mesh queries' walk, strips as strips (k, k + 1, k + 2) and lists
// as lists, and take the first hit in that order, not the nearest.
#include "engine/core/Vector.h"

class j4HierarchyBase;
class j4Mesh;

// Whether mesh a touches the mesh of node b: b's first child that is a mesh
// (placed by its world matrix) or a deformed mesh (its resolved original,
// with the identity matrix). False when b has neither. The two boxes are
// tested first; with boxOnly their overlap is the answer, else the
// triangles of b are brought into a's space and tested pair by pair.
bool MeshesIntersect(j4Mesh* a, j4HierarchyBase* b, bool boxOnly);

// Whether the world segment from start to end meets a triangle of mesh (a
// crossing up to tolerance past the end still counts). The first hit in
// strip order is reported in hit (world space) when given.
bool SegmentHitsMesh(j4Mesh* mesh, const Vector3D& start, const Vector3D& end, Vector3D* hit = nullptr,
                     float tolerance = 0.0f);

// The ray from origin towards end (both sides of the triangle) against the
// triangle p0, p1, p2: on a hit, t is the distance along the unit direction
// and u, v the barycentric weights of p1 and p2. A crossing on the edge
// u + v = 1 counts; a weight of -0 does not. Nearly parallel rays (|det|
// below 1e-6, or below 1e-5 |e1| |e2|, where rounding alone separates a
// ray lying in the plane from a parallel one) and anything not finite are
// misses: a ray in the triangle's plane, along an edge included, never hits.
bool SegmentHitsTriangle(const Vector3D& origin, const Vector3D& end, const Vector3D& p0, const Vector3D& p1,
                         const Vector3D& p2, float* t, float* u, float* v);
