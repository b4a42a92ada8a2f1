#pragma once
// The figures' shapes: low-polygon solids (limbs and rounded bodies) whose
// light is baked into their vertex colours, brighter on top and darker
// underneath, so that they keep their form under an unlit shader and under
// any turn about the vertical. Every mesh is given a shader: a mesh without
// one would draw with whatever texture was bound before it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Vector.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

class FigureKit {
public:
    // paintName: the name of the shader (and, with "_tex", of its white
    // texture) that draws the vertex colours as they are; made on first use.
    FigureKit(GraphKit& kit, std::string paintName) : kit_(kit), paintName_(std::move(paintName)) {}

    j4Shader* Paint();

    // A tapered cylinder from `from` (radius r0) to `to` (radius r1; 0 makes
    // a cone), closed at both ends.
    j4Mesh* Limb(const char* name, j4HierarchyBase* parent, Vector3D from, Vector3D to, float r0, float r1,
                 Vector4D colour, j4Shader* shader = nullptr, int sides = 6);
    // An ellipsoid around centre with the given radii.
    j4Mesh* Blob(const char* name, j4HierarchyBase* parent, Vector3D centre, Vector3D radii, Vector4D colour,
                 j4Shader* shader = nullptr, int sides = 10, int rings = 6);

    // The triangles made so far.
    int Triangles() const { return triangles_; }

private:
    struct Vertex {
        Vector3D at;
        Vector3D normal;
        Vector2D uv;
    };
    // Writes the mesh, each triangle wound to face away from `inside`.
    j4Mesh* Solid(const char* name, j4HierarchyBase* parent, const std::vector<Vertex>& vertices,
                  std::vector<std::uint32_t> triangles, Vector3D inside, Vector4D colour, j4Shader* shader);

    GraphKit& kit_;
    std::string paintName_;
    j4Shader* paint_ = nullptr;
    int triangles_ = 0;
};

}  // namespace gamedata
