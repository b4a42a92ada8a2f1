#pragma once
// Builds the quads of sprite lists: four corners, four texture coordinates,
// four colours and six 16-bit indices (two triangles) per item. The caller
// fills the members, points the outputs at arrays large enough (4 vertices
// and 6 indices per item) and runs one of the three builds.
#include <cstdint>

#include "engine/core/Vector.h"
#include "engine/render/j4Worker.h"

class j4SpriteBuilder : public j4Worker {
public:
    // The 16-bit indices reach 4 * count - 1 at most.
    static constexpr int32_t MaxSprites = 16384;

    int32_t count = 0;
    const Vector3D* positions = nullptr;  // BuildLines: two points per item
    const Vector4D* colors = nullptr;     // or null: defaultColor
    const float* sizes = nullptr;         // or null: defaultSize (BuildRotated: widths)
    const float* heights = nullptr;       // or null: defaultHeight
    const float* angles = nullptr;        // radians, or null: defaultAngle
    // A right vector at basis[0..2] and an up vector at basis[4..6] (the first
    // two columns of a camera matrix), or null: quads in the XY plane.
    const float* basis = nullptr;
    Vector4D defaultColor{1.0f, 1.0f, 1.0f, 1.0f};
    float defaultSize = 1.0f;
    float defaultHeight = 1.0f;
    float defaultAngle = 0.0f;

    int32_t* outVertexCount = nullptr;
    Vector3D* outPositions = nullptr;
    Vector2D* outTexCoords = nullptr;
    Vector4D* outColors = nullptr;
    uint16_t* outIndices = nullptr;
    int32_t* outIndexCount = nullptr;

    // BuildSquares.
    void Execute() override { BuildSquares(); }
    // Squares of half-side sizes[i] around each position.
    void BuildSquares();
    // A band of width sizes[i] along each segment (A, B) in the XY plane.
    void BuildLines();
    // Rectangles of widths[i] by heights[i], turned by angles[i].
    void BuildRotated();

private:
    // Writes the counts, texture coordinates, colours and indices; false (and
    // counts of 0) when count is below 1 or above MaxSprites.
    bool BeginBuild();
    const Vector4D& ColorOf(int32_t i) const { return colors ? colors[i] : defaultColor; }
};
