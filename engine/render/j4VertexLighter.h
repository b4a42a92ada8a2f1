#pragma once
// Accumulates one renderer light into per-vertex colours (the software
// lighting path): run once without a light to start from the base colours,
// then once per light.
#include <cstdint>

#include "engine/core/Vector.h"
#include "engine/render/j4RenderTypes.h"

class j4VertexLighter {
public:
    const j4LightRecord* light = nullptr;  // null: start from the base colours
    int vertexCount = 0;
    const Vector3D* positions = nullptr;
    const Vector3D* normals = nullptr;
    const Vector4D* baseColors = nullptr;  // RGBA per vertex, or null
    const uint8_t* enable = nullptr;       // one byte per vertex; 0 skips the vertex
    Vector4D* outColors = nullptr;         // RGB accumulated, alpha untouched by lights

    // Eight material values; the sixth to eighth scale the light's red, green
    // and blue.
    void SetMaterial(float v0, float v1, float v2, float v3, float v4, float v5, float v6, float v7);
    void Execute();

private:
    float material_[8] = {0, 0, 0, 0, 0, 1, 1, 1};
};
