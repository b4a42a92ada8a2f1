/*
 * Computes one texture coordinate per vertex from positions, normals, a reflection or another
 * coordinate set, as kind selects. Generate is the entry point and writes to output; Map applies
 * the 2D part of the texture matrix, unless skipMatrix is set, for the kinds that go through it.
 * Vertices for which Skips is true keep their old output in the generating loops, and a missing
 * source set leaves the whole output alone. The emboss case shifts an existing set towards the
 * light.
 */
#include "engine/render/j4TexCoordGenerator.h"

#include <algorithm>
#include <cmath>

#include "engine/render/j4RenderTypes.h"

namespace {

constexpr float kInverseTwoPi = 0.15915494f;

// The matrix is stored by columns, so the translation is at m[12] and m[13]; only the first two
// rows are used.
Vector2D Planar(const float* m, const Vector3D& p)
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]};
}

// Longitude and latitude of a unit direction, each mapped to [0, 1].
Vector2D Spherical(const Vector3D& n)
{
    // The direction (0, 0, 1) gives u = 0.5 and (1, 0, 0) gives 0.75. v is linear in height, not
    // in angle: y = 0.5 gives 0.75.
    return {std::atan2(n.x, n.z) * kInverseTwoPi + 0.5f, (n.y + 1.0f) * 0.5f};
}

}  // namespace

Vector2D j4TexCoordGenerator::Map(float u, float v) const
{
    if (skipMatrix) {
        return {u, v};
    }
    const float* m = textureMatrix.m;
    return {m[0] * u + m[4] * v + m[12], m[1] * u + m[5] * v + m[13]};
}

const Vector2D* j4TexCoordGenerator::Source(int32_t index) const
{
    return sources != nullptr && index >= 0 && index < TexCoordSets ? sources[index] : nullptr;
}

void j4TexCoordGenerator::Generate()
{
    const float* m = textureMatrix.m;
    // The matrix kinds follow one another, one per coordinate set, so the difference from the
    // first is the set's index.
    if (kind >= TexGenMatrixTexCoord0 && kind < TexGenMatrixTexCoord0 + TexCoordSets) {
        const Vector2D* source = Source(kind - TexGenMatrixTexCoord0);
        if (source == nullptr) {
            return;
        }
        for (int32_t i = 0; i < vertexCount; ++i) {
            if (!Skips(i)) {
                // Always mapped, whatever skipMatrix says.
                output[i] = {m[0] * source[i].x + m[4] * source[i].y + m[12],
                             m[1] * source[i].x + m[5] * source[i].y + m[13]};
            }
        }
        return;
    }

    switch (kind) {
    case TexGenMatrixPos:
    case TexGenMatrixNorm: {
        // Normals go through the same formula as positions, translation included.
        const Vector3D* from = kind == TexGenMatrixPos ? positions : normals;
        for (int32_t i = 0; i < vertexCount; ++i) {
            if (!Skips(i)) {
                output[i] = Planar(m, from[i]);
            }
        }
        break;
    }
    case TexGenPerspectiveProjection:
        for (int32_t i = 0; i < vertexCount; ++i) {
            if (Skips(i)) {
                continue;
            }
            const Vector3D& p = positions[i];
            // The fourth row gives the divisor, which has to be nonzero for the vertices used.
            // With w = 2, (1, 0.5) becomes (0.5, 0.25).
            const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
            const Vector2D uv = Planar(m, p);
            output[i] = {uv.x / w, uv.y / w};
        }
        break;
    case TexGenSphereReflectionMap:
    case TexGenCubeReflectionMap: {
        // The eye direction is read from positions[0], so an empty mesh has to leave first.
        if (vertexCount < 1) {
            break;
        }
        // One eye direction for the whole mesh, from its first vertex.
        const Vector3D e = Vector3D::Scale(Vector3D::ApproxNormalize(positions[0]), -0.95f);
        for (int32_t i = 0; i < vertexCount; ++i) {
            if (Skips(i)) {
                continue;
            }
            const Vector3D& n = normals[i];
            // Mirrors e about the normal. With unit normals r keeps a length of about 0.95, so
            // sphere coordinates stay between about 0.025 and 0.975 before Map.
            const Vector3D r = Vector3D::Subtract(e, Vector3D::Scale(n, 2.0f * Vector3D::Dot(n, e)));
            if (kind == TexGenSphereReflectionMap) {
                output[i] = Map((r.x + 1.0f) * 0.5f, (r.y + 1.0f) * 0.5f);
                continue;
            }
            const float ax = std::fabs(r.x), ay = std::fabs(r.y), az = std::fabs(r.z);
            // The largest component picks the face and the other two become the coordinates,
            // signed and without Map. For r = (0.8, 0.3, -0.4) the output is (-0.4, 0.3).
            if (ax > ay && ax > az) {
                output[i] = r.x > 0.0f ? Vector2D{r.z, r.y} : Vector2D{-r.z, r.y};
            } else if (ay > ax && ay > az) {
                output[i] = r.y > 0.0f ? Vector2D{r.x, r.z} : Vector2D{r.x, -r.z};
            } else if (az > ax && az > ay) {
                output[i] = r.z > 0.0f ? Vector2D{-r.x, r.y} : Vector2D{r.x, r.y};
            }
            // No strictly largest axis: the output stays as it was.
        }
        break;
    }
    case TexGenCylindricalPos:
        for (int32_t i = 0; i < vertexCount; ++i) {
            if (!Skips(i)) {
                const Vector3D& p = positions[i];
                output[i] = Map(std::atan2(p.x, p.z) * kInverseTwoPi + 0.5f, p.y * m[5] + m[7]);
            }
        }
        break;
    case TexGenCylindricalNorm:
    case TexGenSphericalNorm:
    case TexGenSphericalPos:
        for (int32_t i = 0; i < vertexCount; ++i) {
            if (Skips(i)) {
                continue;
            }
            // Positions are normalised here, but normals are taken as they are and need unit
            // length to keep v within [0, 1].
            const Vector3D n = kind == TexGenSphericalPos ? Vector3D::ApproxNormalize(positions[i]) : normals[i];
            const Vector2D uv = Spherical(n);
            output[i] = Map(uv.x, uv.y);
        }
        break;
    case TexGenEmbossBumpOffset:
        EmbossBumpOffset(0, 0.03125f, 0.03125f);
        break;
    default:
        // UseTexCoord0 to 7 read the mesh's own sets; the light maps are
        // generated elsewhere.
        break;
    }
}

void j4TexCoordGenerator::EmbossBumpOffset(int32_t sourceIndex, float uScale, float vScale)
{
    const Vector2D* source = Source(sourceIndex);
    if (source == nullptr) {
        return;
    }
    // Without light or tangents the set is copied unshifted, without Map or Skips; a negative
    // vertexCount copies nothing.
    if (lightPosition == nullptr || tangentU == nullptr || tangentV == nullptr) {
        std::copy(source, source + std::max(vertexCount, 0), output);
        return;
    }
    const Vector3D lz = Vector3D::Normalize(lightDirection);
    // A light position of exactly (0, 0, 0) selects lightDirection for every vertex; any other
    // position gives each vertex its own direction.
    const bool fromPosition = !(lightPosition->x == 0.0f && lightPosition->y == 0.0f && lightPosition->z == 0.0f);
    for (int32_t i = 0; i < vertexCount; ++i) {
        if (Skips(i)) {
            continue;
        }
        const Vector3D l =
            fromPosition ? Vector3D::Normalize(Vector3D::Subtract(*lightPosition, positions[i])) : lz;
        const float du = Vector3D::Dot(tangentU[i], l);
        const float dv = Vector3D::Dot(tangentV[i], l);
        const float lengthSquared = du * du + dv * dv;
        // At most 4: a light nearly along the normal shifts little, not wildly.
        const float f = lengthSquared > 0.0f ? std::min(1.0f / std::sqrt(lengthSquared), 4.0f) : 4.0f;
        // The shift is at most one scale unit, 1/32 of the texture from Generate. A projected
        // length of 0.5 is stretched to 1, while 0.1 reaches only 0.4. Map comes last, so the
        // matrix also transforms the shift.
        output[i] = Map(f * du * uScale + source[i].x, f * dv * vScale + source[i].y);
    }
}
