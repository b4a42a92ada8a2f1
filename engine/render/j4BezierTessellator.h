#pragma once
// Tessellates one bicubic Bezier patch (16 control points, 4 rows of 4; the
// row goes with v, the column with u) into triangle strips on the processor.
// Each of the four edges has its own level, so two patches sharing an edge
// tessellate it alike while their interiors differ: the interior grid uses the
// larger level of each direction and narrow strips stitch every edge to it.
//
// Levels are truncated and clamped to MinLevel..MaxLevel. Edge vertices are
// evaluated at exact parameters (t = k / n, with t = 0 and t = 1 exact), so a
// shared edge gives bit-identical positions on both patches: no cracks.
//
// The working storage grows to the largest patch seen and is reused; one
// tessellator belongs to one renderer and is not reentrant.
#include <cstdint>
#include <vector>

#include "engine/core/Vector.h"

class j4Renderer;

class j4BezierTessellator {
public:
    static constexpr int MinLevel = 2;
    static constexpr int MaxLevel = 31;

    // Truncates a level and keeps it in MinLevel..MaxLevel (not-a-number gives MinLevel).
    static int ClampLevel(float level);

    // Tessellates the patch: e0 and e1 are the segments along u on the edges
    // v = 0 and v = 1, e2 and e3 those along v on the edges u = 0 and u = 1.
    // Texture coordinates run from the origin to origin + range. Returns the
    // number of strip vertices.
    int Tessellate(const Vector3D* controlPoints, float e0, float e1, float e2, float e3, float uOrigin,
                   float vOrigin, float uRange, float vRange);

    // Tessellates and draws the strips through the renderer's arrays and
    // DrawTriangleStrips. Returns 0.
    int32_t Draw(j4Renderer& renderer, const Vector3D* controlPoints, float e0, float e1, float e2, float e3,
                 float uOrigin, float vOrigin, float uRange, float vRange);

    // The last tessellation: strip vertices in drawing order, and the strip
    // list as pairs {first vertex, vertex count} closed by a pair of count 0.
    const std::vector<Vector3D>& Positions() const { return positions_; }
    const std::vector<Vector3D>& Normals() const { return normals_; }
    const std::vector<Vector2D>& TexCoords() const { return texCoords_; }
    const std::vector<uint32_t>& Strips() const { return strips_; }
    int StripCount() const { return static_cast<int>(strips_.size() / 2) - 1; }
    // Grid vertices of the last tessellation: the interior, then the four edges.
    int GridVertexCount() const { return static_cast<int>(grid_.size()); }

private:
    struct Weights {
        float w[4];   // B(t)
        float dw[4];  // dB(t)
    };
    struct GridVertex {
        Vector3D position, normal;
        Vector2D texCoord;
    };

    static void ComputeBasis(int n, std::vector<Weights>& out);
    // Curves in u at one v: per column, the point and its v derivative.
    void EvaluateColumnCurves(const Vector3D* cp, const Weights& v);
    // Curves in v at one u: per row, the point and its u derivative.
    void EvaluateRowCurves(const Vector3D* cp, const Weights& u);
    void TessellateAlongU(const std::vector<Weights>& u, int first, int last, int n, float uOrigin, float uRange,
                          float v);
    void TessellateAlongV(const std::vector<Weights>& v, int first, int last, int n, float vOrigin, float vRange,
                          float u);
    void EmitStrip(uint32_t first);
    void Emit(int gridIndex);
    void StitchRows(int boundaryLength, int interiorLength, int boundaryStart, int interiorStart, int stride);

    std::vector<Weights> uWeights_, vWeights_;
    Vector3D curves_[4]{}, curveDerivatives_[4]{};
    std::vector<GridVertex> grid_;
    std::vector<Vector3D> positions_, normals_;
    std::vector<Vector2D> texCoords_;
    std::vector<uint32_t> strips_;
};
