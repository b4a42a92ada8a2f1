#pragma once
// j4MeshQuery: the geometric queries of triangle meshes: one segment against
// the triangles (picking), a batch of segments (particles) and another
// object's vertices (collision). The record carries a query's arguments and
// keeps its scratch arrays from one query to the next, so queries repeated
// every frame allocate nothing once the arrays have grown. There is one
// record per thread (Shared), so a loader thread's query never disturbs the
// main thread's.
//
// A segment counts against a triangle only when it starts on or in front of
// the triangle's plane and ends strictly behind it (the front side is the
// one the counter-clockwise winding faces), and the crossing lies inside the
// triangle. The nearest crossing wins; of two at the same distance the first
// one found stays.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/Intersect.h"

class j4HierarchyBase;

// The triangles of a mesh, in the mesh's own space. Each list holds three
// vertex indices a triangle or, with strips, (first vertex, vertex count)
// pairs, each a strip over consecutive vertices, ended by a count of 0.
// Triangles that name vertices outside the positions are skipped.
struct j4MeshGeometry {
    const Vector3D* positions = nullptr;
    std::uint32_t vertexCount = 0;
    bool strips = false;
    const std::vector<std::uint32_t>* lists = nullptr;
    std::int32_t listCount = 0;
};

// The triangle order of j4ForEachTriangle for strips: Facing alternates
// the winding so that every triangle faces the same side; StripOrder names
// strip vertices k, k + 1, k + 2 as they stand.
enum class j4TriangleOrder { Facing, StripOrder };

// Calls f(a, b, c) with the vertex indices of each triangle of the mesh whose
// vertices exist, list by list and in list order. A strip that runs past the
// vertices is skipped whole (the reader refuses these). When f returns bool,
// true stops the walk, and the walk answers whether it was stopped.
template <class F>
bool j4ForEachTriangle(const j4MeshGeometry& mesh, F&& f, j4TriangleOrder order = j4TriangleOrder::Facing)
{
    const auto visit = [&f](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if constexpr (std::is_same_v<std::invoke_result_t<F&, std::uint32_t, std::uint32_t, std::uint32_t>, bool>) {
            return f(a, b, c);
        } else {
            f(a, b, c);
            return false;
        }
    };
    if (mesh.positions == nullptr || mesh.lists == nullptr) {
        return false;
    }
    const std::uint64_t vertices = mesh.vertexCount;
    for (std::int32_t l = 0; l < mesh.listCount; ++l) {
        const std::vector<std::uint32_t>& list = mesh.lists[l];
        if (!mesh.strips) {
            for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
                if (list[i] < vertices && list[i + 1] < vertices && list[i + 2] < vertices &&
                    visit(list[i], list[i + 1], list[i + 2])) {
                    return true;
                }
            }
            continue;
        }
        for (std::size_t p = 0; p + 1 < list.size() && list[p + 1] != 0; p += 2) {
            const std::uint32_t first = list[p];
            const std::uint32_t count = list[p + 1];
            if (std::uint64_t{first} + count > vertices) {
                continue;
            }
            for (std::uint32_t k = 2; k < count; ++k) {
                const std::uint32_t v = first + k;
                const bool stop = (k % 2 == 0 || order == j4TriangleOrder::StripOrder) ? visit(v - 2, v - 1, v)
                                                                                       : visit(v - 1, v - 2, v);
                if (stop) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The inverse of a node's world matrix, worked out again only when the
// matrix has changed (compared bit for bit), so that a mesh asked every
// frame from a still node inverts its matrix once.
class j4InverseWorldCache {
public:
    const Matrix4D& Of(const Matrix4D& world);

private:
    Matrix4D world_ = Matrix4D::Identity;
    Matrix4D inverse_ = Matrix4D::Identity;
    bool valid_ = false;
};

class j4MeshQuery {
public:
    // This thread's record.
    static j4MeshQuery& Shared();

    // ------------------------------------------------------ the arguments
    // Every query answers in the world space of this matrix (the mesh's).
    Matrix4D world = Matrix4D::Identity;
    // Its inverse, which takes world points into the mesh's space.
    Matrix4D toLocal = Matrix4D::Identity;
    // The mesh's box in its own space.
    j4BoundingBox box{};

    // ------------------------------------------------------- one segment
    // The segment: in world space until SegmentToLocal moves it into the
    // mesh's space (by toLocal).
    Vector3D start{};
    Vector3D end{};
    // Receives the nearest hit; a record that already holds a hit only
    // takes a nearer one.
    j4HitRecord* hit = nullptr;

    void SegmentToLocal();
    // The local segment against the mesh's triangles; true when a hit was
    // recorded (point = the segment's end, the face normal, the crossing, t).
    bool IntersectSegment(const j4MeshGeometry& mesh);

    // --------------------------------------------------- a batch of segments
    // Keeps the world segments that touch the mesh's box and moves them into
    // its space; results[i] answers segment i. Returns whether any was kept.
    bool SelectSegments(const Vector3D* starts, const Vector3D* ends, int count, j4SegmentResult* results,
                        std::uint32_t tag);
    // The kept segments against the triangles: a crossing nearer than the
    // one its result holds fills the hit point, the unit normal (both
    // world), t, the hit flag and the tag. True when any result was filled.
    bool IntersectSegmentBatch(const j4MeshGeometry& mesh);

    // ------------------------------------------------- an object's vertices
    // Moves another object's vertices (placed by otherWorld) into the mesh's
    // space; each is tested along the segment from the object's centre (its
    // own space) to the vertex, and kept when that segment touches the box.
    // Returns whether any vertex was kept.
    bool SelectVertices(const Vector3D* vertices, int count, const Matrix4D& otherWorld, const Vector3D& centre);
    // SelectVertices over another object's geometry (a j4Mesh or a
    // j4CollisionMesh; anything else has no vertices), seen from the centre
    // of its box.
    bool SelectGeometryVertices(const j4HierarchyBase* geometry, const Matrix4D& geometryWorld);
    // The kept vertices against the triangles: each vertex that went through
    // the surface from its front side is a contact (its nearest crossing).
    // Contacts are stored below *fillIndex, which each one decrements, while
    // the index is above 1 (entry 0 stays free). True when any contact was
    // found, stored or not.
    bool IntersectMesh(const j4MeshGeometry& mesh, j4ContactRecord* contacts, int* fillIndex);

private:
    struct Crossing {
        float t;
        Vector3D normal;  // local, unit length
        Vector3D point;   // local
    };
    // The nearest crossing of (s, e) over the triangles, nearer than limit
    // when one is held; false when there is none.
    static bool NearestCrossing(const j4MeshGeometry& mesh, const Vector3D& s, const Vector3D& e, bool limited,
                                float limit, Crossing* out);
    Vector3D WorldNormal(const Vector3D& local) const;

    // Scratch of the batch and object queries (they grow, never shrink).
    std::vector<Vector3D> localStarts_;
    std::vector<Vector3D> localEnds_;
    std::vector<int> kept_;  // batch indices of the kept segments or vertices
    int keptCount_ = 0;
    j4SegmentResult* results_ = nullptr;
    std::uint32_t tag_ = 0;
};
