/*
 * Turns 16 control vertices and four edge levels into triangle strips. Tessellate evaluates an
 * interior grid at the higher level of each direction, then each edge at its own level, all into
 * grid_. Emit copies vertices from there in strip order into the output arrays, and strips_
 * records a start and a count per strip. Edge positions depend on that edge's level and control
 * vertices alone, which lets neighbouring patches meet without gaps. The vectors are scratch space
 * that each Tessellate refills.
 */
#include "engine/render/j4BezierTessellator.h"

#include <algorithm>
#include <cmath>

#include "engine/render/j4Renderer.h"

namespace {

// The cubic Bezier basis, rows in order: B(t) = (t^3, t^2, t, 1) x basis.
constexpr float kBasis[4][4] = {
    {-1.0f, 3.0f, -3.0f, 1.0f},
    {3.0f, -6.0f, 3.0f, 0.0f},
    {-3.0f, 3.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 0.0f, 0.0f},
};

// Always summed in this order, so that equal inputs give equal bits on both
// patches of a shared edge.
Vector3D Weighted(const Vector3D* p, const float* w, int stride = 1)
{
    // Stride 1 takes a row of the 4 x 4 control grid, stride 4 a column.
    Vector3D r = Vector3D::ScaleLeft(w[0], p[0]);
    for (int i = 1; i < 4; ++i) {
        r = Vector3D::Add(r, Vector3D::ScaleLeft(w[i], p[i * stride]));
    }
    return r;
}

}  // namespace

int j4BezierTessellator::ClampLevel(float level)
{
    // The limits are applied to the float, before the cast, because converting a value outside
    // int's range is undefined.
    if (!(level >= static_cast<float>(MinLevel))) {
        return MinLevel;  // below the minimum, or not a number
    }
    if (level >= static_cast<float>(MaxLevel)) {
        return MaxLevel;
    }
    return static_cast<int>(level);
}

void j4BezierTessellator::ComputeBasis(int n, std::vector<Weights>& out)
{
    out.resize(static_cast<size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) {
        // Exact parameters (not an accumulated step): t = 0 and t = 1 give the
        // unit weights that shared edges rely on.
        const float t = static_cast<float>(k) / static_cast<float>(n);
        const float powers[4] = {t * t * t, t * t, t, 1.0f};
        const float slopes[4] = {3.0f * t * t, 2.0f * t, 1.0f, 0.0f};
        Weights& e = out[static_cast<size_t>(k)];
        for (int c = 0; c < 4; ++c) {
            e.w[c] = 0.0f;
            e.dw[c] = 0.0f;
            for (int r = 0; r < 4; ++r) {
                // At t = 0.5 the weights come to 0.125, 0.375, 0.375, 0.125 and the derivative
                // weights to -0.75, -0.75, 0.75, 0.75.
                e.w[c] += powers[r] * kBasis[r][c];
                e.dw[c] += slopes[r] * kBasis[r][c];
            }
        }
    }
}

// Reduces the patch at one v to the four control points of a curve in u, with their derivatives in
// v beside them. TessellateAlongU needs this call first; EvaluateRowCurves overwrites the same two
// arrays with a curve in v, for TessellateAlongV.
void j4BezierTessellator::EvaluateColumnCurves(const Vector3D* cp, const Weights& v)
{
    for (int c = 0; c < 4; ++c) {
        curves_[c] = Weighted(cp + c, v.w, 4);
        curveDerivatives_[c] = Weighted(cp + c, v.dw, 4);
    }
}

void j4BezierTessellator::EvaluateRowCurves(const Vector3D* cp, const Weights& u)
{
    for (int r = 0; r < 4; ++r) {
        curves_[r] = Weighted(cp + 4 * r, u.w);
        curveDerivatives_[r] = Weighted(cp + 4 * r, u.dw);
    }
}

void j4BezierTessellator::TessellateAlongU(const std::vector<Weights>& u, int first, int last, int n, float uOrigin,
                                           float uRange, float v)
{
    for (int k = first; k <= last; ++k) {
        const Weights& e = u[static_cast<size_t>(k)];
        GridVertex g;
        g.position = Weighted(curves_, e.w);
        const Vector3D du = Weighted(curves_, e.dw);
        const Vector3D dv = Weighted(curveDerivatives_, e.w);
        g.normal = Vector3D::Normalize(Vector3D::Cross(du, dv));
        g.texCoord = {uOrigin + uRange * (static_cast<float>(k) / static_cast<float>(n)), v};
        grid_.push_back(g);
    }
}

void j4BezierTessellator::TessellateAlongV(const std::vector<Weights>& v, int first, int last, int n, float vOrigin,
                                           float vRange, float u)
{
    for (int k = first; k <= last; ++k) {
        const Weights& e = v[static_cast<size_t>(k)];
        GridVertex g;
        g.position = Weighted(curves_, e.w);
        // Here curves_ runs along v, so the two arrays swap roles; the cross product stays du x
        // dv, which keeps these normals on the same side as those of TessellateAlongU.
        const Vector3D du = Weighted(curveDerivatives_, e.w);
        const Vector3D dv = Weighted(curves_, e.dw);
        g.normal = Vector3D::Normalize(Vector3D::Cross(du, dv));
        g.texCoord = {u, vOrigin + vRange * (static_cast<float>(k) / static_cast<float>(n))};
        grid_.push_back(g);
    }
}

void j4BezierTessellator::Emit(int gridIndex)
{
    const GridVertex& g = grid_[static_cast<size_t>(gridIndex)];
    positions_.push_back(g.position);
    normals_.push_back(g.normal);
    texCoords_.push_back(g.texCoord);
}

void j4BezierTessellator::EmitStrip(uint32_t first)
{
    strips_.push_back(first);
    strips_.push_back(static_cast<uint32_t>(positions_.size()) - first);
}

void j4BezierTessellator::StitchRows(int boundaryLength, int interiorLength, int boundaryStart, int interiorStart,
                                     int stride)
{
    const auto first = static_cast<uint32_t>(positions_.size());
    // The shorter side repeats vertices: 5 boundary and 3 interior vertices give interior steps 0,
    // 0, 1, 1, 2. Both lengths count vertices, not levels.
    const int count = std::max(boundaryLength, interiorLength);
    for (int k = 0; k < count; ++k) {
        // Integer fractions: both ends land exactly on the first and last vertex.
        Emit(interiorStart + (k * interiorLength / count) * stride);
        Emit(boundaryStart + k * boundaryLength / count);
    }
    EmitStrip(first);
}

int j4BezierTessellator::Tessellate(const Vector3D* cp, float e0f, float e1f, float e2f, float e3f, float uOrigin,
                                    float vOrigin, float uRange, float vRange)
{
    const int e0 = ClampLevel(e0f), e1 = ClampLevel(e1f), e2 = ClampLevel(e2f), e3 = ClampLevel(e3f);
    const int n = std::max(e0, e1);  // interior level along u
    const int m = std::max(e2, e3);  // interior level along v
    grid_.clear();
    positions_.clear();
    normals_.clear();
    texCoords_.clear();
    strips_.clear();
    if (cp == nullptr) {
        strips_.assign({0, 0});
        return 0;
    }

    // Interior grid, row by row: (m - 1) rows of (n - 1) vertices.
    ComputeBasis(n, uWeights_);
    ComputeBasis(m, vWeights_);
    for (int j = 1; j < m; ++j) {
        EvaluateColumnCurves(cp, vWeights_[static_cast<size_t>(j)]);
        const float v = vOrigin + vRange * (static_cast<float>(j) / static_cast<float>(m));
        TessellateAlongU(uWeights_, 1, n - 1, n, uOrigin, uRange, v);
    }
    // With levels 2, 4, 3, 3, n is 4 and m is 3: 6 interior vertices, then the edges starting at
    // 6, 9, 14 and 18.
    const int interiorEnd = (m - 1) * (n - 1);

    // The four edges at their own levels.
    const int edge0 = interiorEnd;
    // The interior is done, so uWeights_ can be refilled at the edge's level; the front and back
    // of vWeights_ are t = 0 and t = 1 whatever its level.
    ComputeBasis(e0, uWeights_);
    EvaluateColumnCurves(cp, vWeights_.front());
    TessellateAlongU(uWeights_, 0, e0, e0, uOrigin, uRange, vOrigin);
    const int edge1 = edge0 + e0 + 1;
    ComputeBasis(e1, uWeights_);
    EvaluateColumnCurves(cp, vWeights_.back());
    TessellateAlongU(uWeights_, 0, e1, e1, uOrigin, uRange, vOrigin + vRange);
    const int edge2 = edge1 + e1 + 1;
    ComputeBasis(n, uWeights_);
    ComputeBasis(e2, vWeights_);
    EvaluateRowCurves(cp, uWeights_.front());
    TessellateAlongV(vWeights_, 0, e2, e2, vOrigin, vRange, uOrigin);
    const int edge3 = edge2 + e2 + 1;
    ComputeBasis(e3, vWeights_);
    EvaluateRowCurves(cp, uWeights_.back());
    TessellateAlongV(vWeights_, 0, e3, e3, vOrigin, vRange, uOrigin + uRange);

    // Interior strips: row j + 1 and row j alternately, column by column.
    const int rowLength = n - 1;
    // The m - 1 interior rows make m - 2 strips, none when m is 2.
    for (int j = 0; j + 2 < m; ++j) {
        const auto first = static_cast<uint32_t>(positions_.size());
        for (int i = 0; i < rowLength; ++i) {
            Emit((j + 1) * rowLength + i);
            Emit(j * rowLength + i);
        }
        EmitStrip(first);
    }

    // Every edge stitched to the interior row or column beside it.
    StitchRows(e0 + 1, n - 1, edge0, 0, 1);
    // The last interior row starts at (m - 2) * rowLength. Stitching needs an interior vertex, so
    // n and m must be at least 2. With the interior vertex first in each pair, the strips at v = 0
    // and v = 1 wind opposite ways and need culling off, as j4BezierMesh::Render sets it.
    StitchRows(e1 + 1, n - 1, edge1, (m - 2) * rowLength, 1);
    StitchRows(e2 + 1, m - 1, edge2, 0, rowLength);
    StitchRows(e3 + 1, m - 1, edge3, n - 2, rowLength);
    // A pair of zeros ends the list. Levels 2, 4, 3, 3 give the strips (0, 6), (6, 6), (12, 10),
    // (22, 8) and (30, 8), 38 vertices in all.
    strips_.push_back(0);
    strips_.push_back(0);
    return static_cast<int>(positions_.size());
}

int32_t j4BezierTessellator::Draw(j4Renderer& renderer, const Vector3D* cp, float e0, float e1, float e2, float e3,
                                  float uOrigin, float vOrigin, float uRange, float vRange)
{
    const int count = Tessellate(cp, e0, e1, e2, e3, uOrigin, vOrigin, uRange, vRange);
    if (count == 0) {
        return 0;
    }
    // These arrays belong to the tessellator and change with the next Tessellate, so the strips
    // are drawn before this call returns.
    renderer.SetPositions(positions_.data(), count);
    renderer.SetNormals(normals_.data());
    renderer.SetColors(nullptr);
    renderer.SetTexCoords(texCoords_.data(), 0);
    renderer.SetTexCoordArrayCount(1);
    renderer.SetIndices(strips_.data(), static_cast<int32_t>(strips_.size()));
    renderer.DrawTriangleStrips();
    return 0;
}
