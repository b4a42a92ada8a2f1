#pragma once
// Meshes for the exact contact tests (tests, fuzz seeds, benchmarks) and the
// brute-force answers they are checked against: every triangle, or every
// pair of triangles, in world space, with no box test and no walk shared
// with the code under test.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/j4Mesh.h"
#include "testkit/GraphFixture.h"

namespace testkit {

// A mesh over positions with the given index lists (strips: (first, count)
// pairs ended by a count of 0; else three indices a triangle), its box
// computed and its world matrix set. The lists are taken as they stand,
// even when they name vertices the mesh lacks.
Ref<j4Mesh> MeshOf(const std::vector<Vector3D>& positions, const std::vector<std::vector<std::uint32_t>>& lists,
                   bool strips, const Matrix4D& world = Matrix4D::Identity);

// A mesh of about triangles triangles in the cube [-size, size]^3: strips
// of 3 to 12 vertices, or an indexed list, wandering in small steps so that
// neighbours share space as a real surface does.
Ref<j4Mesh> RandomMesh(std::mt19937& random, int triangles, bool strips, float size);
// A rotation by random angles, then a translation within +-offset.
Matrix4D RandomPlacement(std::mt19937& random, float offset);

// The triangles of a mesh in world space, strips in order k, k + 1, k + 2.
std::vector<Vector3D> WorldTriangles(const j4Mesh& mesh);

struct SegmentAnswer {
    bool hit = false;
    Vector3D point{};  // the first hit in strip order
    // (A hit past the end counts only when the segment reaches the mesh's box.)
    // Some triangle lies within the margin of deciding the other way (an
    // edge, the segment's ends, a near-parallel plane): float rounding in
    // another space may answer differently.
    bool nearEdge = false;
};
// A segment in a triangle's plane (along one of its edges included) never
// hits that triangle.
SegmentAnswer ReferenceSegmentHitsMesh(const j4Mesh& mesh, const Vector3D& start, const Vector3D& end,
                                       float tolerance, float margin = 1e-3f);

struct MeshAnswer {
    bool hit = false;
    // Shrinking and growing every triangle by the margin about its centre
    // gives different answers.
    bool nearEdge = false;
    // A triangle without area, or a sliver thinner than 1e-5 of its
    // longest edge: the triangle test has no plane for it (or one that
    // rounding tilts) and may call it touching whatever its projection
    // meets.
    bool degenerate = false;
};
// Mesh a against mesh b (each placed by its world matrix). Contact on an
// edge or at a vertex counts: two meshes that share only one vertex touch.
MeshAnswer ReferenceMeshesIntersect(const j4Mesh& a, const j4Mesh& b, float margin = 1e-3f);

}  // namespace testkit
