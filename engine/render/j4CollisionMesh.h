#pragma once
// j4CollisionMesh: a triangle mesh that is never drawn, only collided with.
// So far it carries the vertices that a mesh's object test reads (in the
// collision mesh's own space); its faces, file section and queries of its
// own come with the collision code.
#include <cstdint>
#include <vector>

#include "engine/core/j4HierarchyBase.h"

class j4CollisionMesh : public j4HierarchyBase {
    J4_NODE_TYPE(j4CollisionMesh, j4TypeCollisionMesh)

public:
    j4CollisionMesh() = default;

    std::int32_t GetNumberVertices() const { return static_cast<std::int32_t>(VertexArray.size()); }
    // Null while there are no vertices.
    const Vector3D* GetVertexArray() const { return VertexArray.empty() ? nullptr : VertexArray.data(); }

    std::vector<Vector3D> VertexArray;

protected:
    ~j4CollisionMesh() override = default;
};
