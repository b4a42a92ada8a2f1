#pragma once
// j4CollisionMesh: a triangle mesh that is never drawn, only collided with.
// Vertices are in the node's own space; each face is three vertex indices
// with a normal. Segment, batch-segment and object queries go through the
// engine's mesh query, which takes the index triples as one triangle list:
// a segment counts from a face's front side (the counter-clockwise winding
// faces it) and the normal it reports comes from the winding. The stored
// normals serve emission from the surface.
//
// The node has no local transform: its world matrix is its parent's. Its box
// is the box of its vertices in its own space, set when the vertices are,
// and world updates only carry it into their accumulator, so a collision
// mesh keeps its box without children.
#include <cstdint>
#include <vector>

#include "engine/core/j4HierarchyBase.h"
#include "engine/render/j4MeshQuery.h"

class j4CollisionMesh : public j4HierarchyBase {
    J4_NODE_TYPE(j4CollisionMesh, j4TypeCollisionMesh)
    J4_NODE_ATTRIBUTES(j4CollisionMesh)

public:
    j4CollisionMesh();

    static j4Base* CreateNode(std::uint32_t flags);

    // The hierarchy's sections, then "COLLISION_MESH_ATTRIBUTES". Counts
    // that the file cannot hold, or a face naming a vertex that does not
    // exist, fail the read (with a debugger line) and leave the mesh empty.
    // A read replaces the arrays of the one before.
    bool Read(j4GraphReader* reader) override;
    // False, writing no arrays, when the normals do not match the faces.
    bool Write(j4GraphWriter* writer) override;
    // Collision meshes are not cloned: null.
    j4Base* Clone(j4Base* target) override;
    // The parent's matrix when changed; the box carried into world space
    // joins the accumulator. There are no children to visit.
    bool UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force) override;
    // The nearest crossing of the world segment, when nearer than the one
    // the record holds; true when one was recorded.
    bool IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit) override;
    // A batch of world segments: results[i] takes segment i's crossing when
    // nearer than the one it holds (tag as its object index). True when any
    // was taken; false for null arrays or a count below 1.
    bool IntersectTriangles(const Vector3D* starts, const Vector3D* ends, int count, j4SegmentResult* results,
                            std::uint32_t tag) override;
    // other is a transform whose first child carries geometry (a mesh or a
    // collision mesh). False when there is no child or the two boxes, each
    // placed by its world matrix, do not meet; with testOnly, true as soon
    // as they meet. Otherwise each of the child's vertices that went through
    // a face from its front side, along the segment from the child's centre,
    // is a contact, stored below *contactCount while it is above 1. True when
    // any contact was found. Without testOnly, no table or a count below 2
    // fails at once.
    bool CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount, bool testOnly) override;

    // Replaces the arrays: three indices a face, each below the vertex
    // count; normals one a face, or none to take them from the winding. Sets
    // the box. False (the mesh unchanged) when the arrays do not fit.
    bool SetArrays(std::vector<Vector3D> vertices, std::vector<std::uint32_t> indices,
                   std::vector<Vector3D> normals = {});
    // The box and sphere of the vertices (a point at the origin for none).
    void ComputeBounds();

    std::int32_t GetNumberVertices() const { return static_cast<std::int32_t>(VertexArray.size()); }
    std::int32_t GetNumberFaces() const { return static_cast<std::int32_t>(VertexIndexArray.size() / 3); }
    // Each null while empty.
    const Vector3D* GetVertexArray() const { return VertexArray.empty() ? nullptr : VertexArray.data(); }
    const Vector3D* GetNormalArray() const { return NormalArray.empty() ? nullptr : NormalArray.data(); }
    const std::uint32_t* GetVertexIndexArray() const
    {
        return VertexIndexArray.empty() ? nullptr : VertexIndexArray.data();
    }

    bool Active = true;
    std::vector<Vector3D> VertexArray;
    std::vector<Vector3D> NormalArray;              // one a face
    std::vector<std::uint32_t> VertexIndexArray;    // three a face

protected:
    ~j4CollisionMesh() override = default;

private:
    j4MeshGeometry Geometry() const;
    void Clear();

    j4InverseWorldCache inverseWorld_;  // for the queries
};
