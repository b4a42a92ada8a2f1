#pragma once
// Generates texture coordinates from geometry in software: matrix-mapped
// coordinate sets, planar, reflection, cylindrical and spherical mappings and
// the emboss bump offset. The caller fills the members and runs Generate.
#include <cstdint>

#include "engine/core/Matrix.h"
#include "engine/core/Vector.h"

class j4TexCoordGenerator {
public:
    int32_t kind = 0;  // j4TexCoordGenFn
    Matrix4D textureMatrix = Matrix4D::Identity;
    int32_t vertexCount = 0;
    const Vector3D* positions = nullptr;
    const Vector3D* normals = nullptr;
    const Vector2D* const* sources = nullptr;  // eight coordinate sets (entries may be null)
    // Vertex i is generated unless firstVertex + i is 0.
    int32_t firstVertex = 0;
    const Vector3D* tangentU = nullptr;
    const Vector3D* tangentV = nullptr;
    const Vector3D* lightPosition = nullptr;  // or null
    Vector3D lightDirection{0.0f, 0.0f, 0.0f};
    bool skipMatrix = false;  // leave the generated (u, v) unmapped
    Vector2D* output = nullptr;

    void Generate();
    // Shifts source set sourceIndex along the light's direction projected on
    // each vertex's tangents (emboss bump mapping).
    void EmbossBumpOffset(int32_t sourceIndex, float uScale, float vScale);

private:
    bool Skips(int32_t i) const { return firstVertex + i == 0; }
    // (m0 u + m4 v + m12, m1 u + m5 v + m13), or (u, v) with skipMatrix.
    Vector2D Map(float u, float v) const;
    const Vector2D* Source(int32_t index) const;
};
