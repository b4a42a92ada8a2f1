/*
 * Builds the solid parts of figures as indexed meshes with a fixed light from above baked in. Limb
 * and Blob work out positions, normals and texture coordinates and pass a triangle list, in no
 * particular winding, to Solid. Solid turns the faces outward, fills the mesh and gives it the
 * caller's shader or one from Paint. Paint keeps its shaders by colour, so parts of the same
 * colour on one kit share a texture. The same Shade formula feeds the vertex colours and the paint
 * rows, so a change to it reaches both.
 */
#include "gamedata/FigureKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"

namespace gamedata {

namespace {

constexpr float kTwoPi = 6.28318531f;

Vector3D Sub(Vector3D a, Vector3D b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3D Add(Vector3D a, Vector3D b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3D Scale(Vector3D a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vector3D a, Vector3D b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3D Cross(Vector3D a, Vector3D b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector yields straight up instead of a division by zero; Limb thus still gets an axis
// when its two ends coincide.
Vector3D Unit(Vector3D a)
{
    const float l = std::sqrt(Dot(a, a));
    return l > 0 ? Scale(a, 1 / l) : Vector3D{0, 1, 0};
}

// Light from above: full on top, 0.45 underneath.
float Shade(Vector3D normal) { return 0.725f + 0.275f * normal.y; }

// Only the colour is dimmed; alpha passes through. A sideways normal gives a factor of 0.725.
Vector4D Lit(Vector4D colour, Vector3D normal)
{
    const float shade = Shade(normal);
    return {colour.x * shade, colour.y * shade, colour.z * shade, colour.w};
}

std::uint8_t Byte(float channel) { return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)); }

// The rows of a paint texture, from the top (normal up) down.
constexpr int kShadeRows = 8;

// The texture row whose shade is nearest a vertex's, at its centre.
Vector2D ShadeCoord(Vector3D normal)
{
    // Row 0 faces up and row 7 down. A level normal gives 3.5, which rounds to row 4 and v =
    // 0.5625. Aiming at the row's centre keeps filtering from mixing in its neighbours.
    const int row = std::clamp(static_cast<int>(std::lround((1 - normal.y) / 2 * (kShadeRows - 1))), 0, kShadeRows - 1);
    return {0.5f, (static_cast<float>(row) + 0.5f) / kShadeRows};
}

}  // namespace

// Returns the shader for a colour, making it on first use. The key is the colour rounded to bytes,
// so colours that differ by less than a byte step may share one.
j4Shader* FigureKit::Paint(Vector4D colour)
{
    const std::uint8_t r = Byte(colour.x), g = Byte(colour.y), b = Byte(colour.z), a = Byte(colour.w);
    const std::uint32_t key = (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | a;
    j4Shader*& paint = paints_[key];
    if (paint == nullptr) {
        std::vector<std::uint8_t> texels;
        for (int row = 0; row < kShadeRows; ++row) {
            // The reverse of ShadeCoord: row 0 stands for a normal of y = 1, row 7 for y = -1, in
            // even steps. Both must use kShadeRows in the same way or the shading would shift.
            const float shade = Shade({0, 1 - 2 * static_cast<float>(row) / (kShadeRows - 1), 0});
            for (int column = 0; column < 2; ++column) {
                texels.insert(texels.end(), {Byte(colour.z * shade), Byte(colour.y * shade), Byte(colour.x * shade), a});
            }
        }
        // Eight hex digits and the terminator. Red 1, green 0.5, blue 0 and alpha 1 give FF8000FF,
        // which keeps the names of different paints apart.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(key));
        const std::string name = paintName_ + "_" + hex;
        paint = kit_.UnlitShader(name.c_str(), kit_.Texture((name + "_tex").c_str(), 2, kShadeRows, texels));
    }
    return paint;
}

// The triangles come by value because their order is changed here. The inside point must lie
// behind each face, which holds for convex shapes, and the indices must be valid for the vertices.
j4Mesh* FigureKit::Solid(const char* name, j4HierarchyBase* parent, const std::vector<Vertex>& vertices,
                         std::vector<std::uint32_t> triangles, Vector3D inside, Vector4D colour, j4Shader* shader)
{
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Vector3D a = vertices[triangles[t]].at, b = vertices[triangles[t + 1]].at,
                       c = vertices[triangles[t + 2]].at;
        const Vector3D centroid = Scale(Add(Add(a, b), c), 1.0f / 3);
        // The face's normal is compared with the direction from the inside point to its centre. If
        // they oppose, swapping two corners turns the face. A triangle without area gives 0 and is
        // left alone.
        if (Dot(Cross(Sub(b, a), Sub(c, a)), Sub(centroid, inside)) < 0) {
            std::swap(triangles[t + 1], triangles[t + 2]);
        }
    }
    auto* mesh = kit_.Add<j4Mesh>(name, parent);
    const auto n = static_cast<std::int32_t>(vertices.size());
    mesh->Allocate(n, 1);
    std::vector<Vector3D> at(vertices.size());
    std::vector<Vector2D> uv(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        at[i] = vertices[i].at;
        // The paint's rows carry the light; a shader of the caller's maps as it is.
        uv[i] = shader != nullptr ? vertices[i].uv : ShadeCoord(vertices[i].normal);
        mesh->Normals[i] = vertices[i].normal;
        mesh->Colors[i] = Lit(colour, vertices[i].normal);
    }
    mesh->SetVertexPositions(at.data(), n);
    mesh->SetTextureCoords(uv.data(), 0, n);
    mesh->ComputeBounds();
    mesh->SetIndexListCount(1);
    mesh->AllocateIndexList(static_cast<std::int32_t>(triangles.size()), 0);
    mesh->SetIndexList(triangles.data(), 0, static_cast<std::int32_t>(triangles.size()));
    mesh->Shaders[0].Assign(shader != nullptr ? shader : Paint(colour));
    triangles_ += static_cast<int>(triangles.size() / 3);
    return mesh;
}

// The radius r0 belongs to the start and r1 to the end; either may be 0 for a cone. At least three
// sides are needed to enclose a volume.
j4Mesh* FigureKit::Limb(const char* name, j4HierarchyBase* parent, Vector3D from, Vector3D to, float r0, float r1,
                        Vector4D colour, j4Shader* shader, int sides)
{
    const Vector3D axis = Unit(Sub(to, from));
    // The helper direction must not be near parallel to the axis. For an upright limb the cross
    // product with y would vanish and the ring would collapse, so x is used there.
    const Vector3D u = Unit(std::fabs(axis.y) < 0.9f ? Cross(axis, {0, 1, 0}) : Cross(axis, {1, 0, 0}));
    const Vector3D v = Cross(axis, u);
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> triangles;
    // The side's slope tilts the normals toward the narrow end.
    const float slope = (r0 - r1) / std::max(1e-4f, std::sqrt(Dot(Sub(to, from), Sub(to, from))));
    for (int end = 0; end < 2; ++end) {
        const float r = end == 0 ? r0 : r1;
        const Vector3D base = end == 0 ? from : to;
        for (int i = 0; i < sides; ++i) {
            const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(sides);
            const Vector3D radial = Add(Scale(u, std::cos(a)), Scale(v, std::sin(a)));
            // With radii 0.1 and 0.05 over a length of 0.5 the slope is 0.1, so the normals lean
            // slightly toward the end. Equal radii give purely radial normals.
            vertices.push_back({Add(base, Scale(radial, r)), Unit(Add(radial, Scale(axis, slope))),
                                {static_cast<float>(i) / static_cast<float>(sides), static_cast<float>(end)}});
        }
    }
    const auto s = static_cast<std::uint32_t>(sides);
    for (std::uint32_t i = 0; i < s; ++i) {
        const std::uint32_t j = (i + 1) % s;
        // The first ring holds indices 0 to s - 1, the second s to 2s - 1. The modulo closes the
        // tube: with 8 sides, the last strip joins 7 and 15 to 0 and 8.
        triangles.insert(triangles.end(), {i, j, s + i, j, s + j, s + i});
    }
    // The ends, as fans; a cone's point needs none.
    for (int end = 0; end < 2; ++end) {
        if ((end == 0 ? r0 : r1) <= 0) continue;
        const auto centre = static_cast<std::uint32_t>(vertices.size());
        // Only the centre gets the cap's own normal; the rim vertices are shared with the side and
        // keep its normals.
        vertices.push_back({end == 0 ? from : to, end == 0 ? Scale(axis, -1) : axis, {0.5f, 0.5f}});
        const std::uint32_t ring = end == 0 ? 0 : s;
        for (std::uint32_t i = 0; i < s; ++i) {
            triangles.insert(triangles.end(), {centre, ring + i, ring + (i + 1) % s});
        }
    }
    return Solid(name, parent, vertices, std::move(triangles), Scale(Add(from, to), 0.5f), colour, shader);
}

// An ellipsoid of two poles and rings - 1 circles between them: 8 sides and 6 rings make 42
// vertices and 80 triangles. It needs at least two rings, and radii above zero, since the normals
// divide by them.
j4Mesh* FigureKit::Blob(const char* name, j4HierarchyBase* parent, Vector3D centre, Vector3D radii, Vector4D colour,
                        j4Shader* shader, int sides, int rings)
{
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> triangles;
    vertices.push_back({Add(centre, {0, -radii.y, 0}), {0, -1, 0}, {0.5f, 1}});
    for (int k = 1; k < rings; ++k) {
        const float lat = -kTwoPi / 4 + kTwoPi / 2 * static_cast<float>(k) / static_cast<float>(rings);
        for (int i = 0; i < sides; ++i) {
            const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(sides);
            const Vector3D p{std::cos(lat) * std::sin(a), std::sin(lat), std::cos(lat) * std::cos(a)};
            vertices.push_back({Add(centre, {p.x * radii.x, p.y * radii.y, p.z * radii.z}),
                                Unit({p.x / radii.x, p.y / radii.y, p.z / radii.z}),
                                {static_cast<float>(i) / static_cast<float>(sides),
                                 1 - static_cast<float>(k) / static_cast<float>(rings)}});
        }
    }
    const auto top = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({Add(centre, {0, radii.y, 0}), {0, 1, 0}, {0.5f, 0}});
    const auto s = static_cast<std::uint32_t>(sides);
    // Index 0 is the lower pole, so the circles start at 1; with 8 sides the second starts at 9.
    const auto ringStart = [&](int k) { return 1 + static_cast<std::uint32_t>(k - 1) * s; };
    for (std::uint32_t i = 0; i < s; ++i) {
        const std::uint32_t j = (i + 1) % s;
        triangles.insert(triangles.end(), {0, ringStart(1) + i, ringStart(1) + j});
        triangles.insert(triangles.end(), {top, ringStart(rings - 1) + j, ringStart(rings - 1) + i});
        // Joins neighbouring circles with two triangles a side; with two rings there is one circle
        // and only the pole fans remain.
        for (int k = 1; k + 1 < rings; ++k) {
            const std::uint32_t a = ringStart(k), b = ringStart(k + 1);
            triangles.insert(triangles.end(), {a + i, b + i, a + j, a + j, b + i, b + j});
        }
    }
    return Solid(name, parent, vertices, std::move(triangles), centre, colour, shader);
}

}  // namespace gamedata
