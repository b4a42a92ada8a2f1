#pragma once
// The figures' shapes: low-polygon solids (limbs and rounded bodies) whose
// light is baked in, brighter on top and darker underneath, so that they keep
// their form under an unlit shader and under any turn about the vertical.
// An unlit shader shows its texture alone, never the vertex colours, so each
// colour is painted by a shader of its own over a column of that colour's
// shades, and each vertex picks its shade by its normal. Every mesh is given
// a shader: a mesh without one would draw with whatever texture was bound
// before it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Vector.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

class FigureKit {
public:
    // paintName: the stem of the paint shaders' names (each followed by its
    // colour's hex digits, and by "_tex" for its texture); made on first use.
    FigureKit(GraphKit& kit, std::string paintName) : kit_(kit), paintName_(std::move(paintName)) {}

    // The unlit shader that paints `colour`, shaded by the texture's rows
    // from full light (v = 0, a normal straight up) to 0.45 (v = 1, straight
    // down). A shape of the kit without a shader of its own gets its colour's.
    j4Shader* Paint(Vector4D colour = {1, 1, 1, 1});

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
    std::map<std::uint32_t, j4Shader*> paints_;  // by the colour's RGBA bytes
    int triangles_ = 0;
};

}  // namespace gamedata
