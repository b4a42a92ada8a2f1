// Bezier patch tessellation: vertex and strip counts, levels kept in range,
// normals, texture coordinates, crack-free shared edges and the renderer calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "engine/render/j4BezierTessellator.h"
#include "testkit/RecordingRenderer.h"

namespace {

using Patch = std::array<Vector3D, 16>;

// Control points evenly spaced over a square: the surface is the plane itself,
// with position (x, y) = (u, v) · size.
Patch FlatPatch(float size = 1.0f)
{
    Patch p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p[4 * r + c] = {size * c / 3.0f, size * r / 3.0f, 0.0f};
    return p;
}

// Vertex counts of each strip, in drawing order.
std::vector<uint32_t> StripLengths(const j4BezierTessellator& t)
{
    std::vector<uint32_t> lengths;
    const auto& s = t.Strips();
    for (size_t i = 0; i + 1 < s.size() && s[i + 1] != 0; i += 2)
        lengths.push_back(s[i + 1]);
    return lengths;
}

struct CountCase {
    float e0, e1, e2, e3;
    int grid;                       // interior plus the four edges
    std::vector<uint32_t> strips;   // interior strips, then the four stitches
};

TEST(BezierTessellator, VertexAndStripCountsFollowTheLevels)
{
    const CountCase cases[] = {
        // All four at 4: a 3 x 3 interior, edges of 5, stitches of 2 * 5.
        {4, 4, 4, 4, 9 + 4 * 5, {6, 6, 10, 10, 10, 10}},
        // e0 4, e1 8: the interior uses 8 along u; the v = 0 stitch has 2 * max(5, 7).
        {4, 8, 3, 3, 2 * 7 + 5 + 9 + 4 + 4, {14, 14, 18, 8, 8}},
        // Fractions are truncated.
        {3.9f, 3.2f, 2.99f, 2.0f, 2 * 1 + 4 + 4 + 3 + 3, {8, 8, 6, 6}},
        // Levels below 2 (which would divide by zero) and not-a-number become 2.
        {0, 1, -5, std::numeric_limits<float>::quiet_NaN(), 1 + 4 * 3, {6, 6, 6, 6}},
        // Levels above 31 become 31; the storage grows past a fixed grid.
        {100, 1e9f, 31.5f, 40, 30 * 30 + 4 * 32, {}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.e0 << " " << c.e1 << " " << c.e2 << " " << c.e3);
        j4BezierTessellator t;
        const Patch p = FlatPatch();
        const int vertices = t.Tessellate(p.data(), c.e0, c.e1, c.e2, c.e3, 0, 0, 1, 1);
        EXPECT_EQ(t.GridVertexCount(), c.grid);
        const std::vector<uint32_t> lengths = StripLengths(t);
        if (!c.strips.empty()) {
            EXPECT_EQ(lengths, c.strips);
        } else {
            EXPECT_EQ(lengths.size(), 29u + 4u);
        }
        uint32_t total = 0, first = 0;
        for (size_t i = 0; i < lengths.size(); ++i) {
            EXPECT_EQ(t.Strips()[2 * i], first) << "strips follow one another";
            first += lengths[i];
            total += lengths[i];
        }
        EXPECT_EQ(static_cast<uint32_t>(vertices), total);
        EXPECT_EQ(t.Strips().back(), 0u) << "closed by a record of count 0";
        EXPECT_EQ(t.Positions().size(), total);
        EXPECT_EQ(t.Normals().size(), total);
        EXPECT_EQ(t.TexCoords().size(), total);
    }
}

TEST(BezierTessellator, PlanarPatchHasThePlaneNormalEverywhere)
{
    // The plane z = 0.5 x + 0.2 y + 1 with unevenly spaced control points.
    Patch p;
    const float xs[4] = {0.0f, 0.1f, 0.8f, 1.0f}, ys[4] = {0.0f, 0.5f, 0.6f, 2.0f};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p[4 * r + c] = {xs[c] + 0.1f * r, ys[r], 0.5f * (xs[c] + 0.1f * r) + 0.2f * ys[r] + 1.0f};
    // du runs along +x and dv along +y, so du x dv points to +z.
    const Vector3D expected = Vector3D::Normalize({-0.5f, -0.2f, 1.0f});
    j4BezierTessellator t;
    t.Tessellate(p.data(), 3, 6, 5, 2, 0, 0, 1, 1);
    for (const Vector3D& n : t.Normals()) {
        EXPECT_NEAR(n.x, expected.x, 1e-5f);
        EXPECT_NEAR(n.y, expected.y, 1e-5f);
        EXPECT_NEAR(n.z, expected.z, 1e-5f);
    }
}

TEST(BezierTessellator, TextureCoordinatesSpanTheGivenCell)
{
    // On the flat unit patch the position is (u, v), so every vertex's
    // texture coordinates are origin + range * position; the corners included.
    const Patch p = FlatPatch();
    j4BezierTessellator t;
    t.Tessellate(p.data(), 4, 7, 3, 5, 0.5f, 1.0f / 3.0f, 0.25f, 1.0f / 3.0f);
    std::map<std::pair<float, float>, Vector2D> corners;
    for (size_t i = 0; i < t.Positions().size(); ++i) {
        const Vector3D& q = t.Positions()[i];
        const Vector2D& uv = t.TexCoords()[i];
        EXPECT_NEAR(uv.x, 0.5f + 0.25f * q.x, 1e-6f);
        EXPECT_NEAR(uv.y, 1.0f / 3.0f + q.y / 3.0f, 1e-6f);
        if ((q.x == 0.0f || q.x == 1.0f) && (q.y == 0.0f || q.y == 1.0f))
            corners[{q.x, q.y}] = uv;
    }
    ASSERT_EQ(corners.size(), 4u) << "the corners are drawn exactly";
    auto corner = [&](float x, float y) { return corners[std::make_pair(x, y)]; };
    EXPECT_FLOAT_EQ(corner(0, 0).x, 0.5f);
    EXPECT_FLOAT_EQ(corner(0, 0).y, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(corner(1, 0).x, 0.75f);
    EXPECT_FLOAT_EQ(corner(0, 1).y, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(corner(1, 1).x, 0.75f);
    EXPECT_FLOAT_EQ(corner(1, 1).y, 2.0f / 3.0f);
}

// The positions drawn on one edge, keyed by their texture coordinate along it.
std::map<float, Vector3D> EdgeVertices(const j4BezierTessellator& t, bool alongU, float at)
{
    std::map<float, Vector3D> edge;
    for (size_t i = 0; i < t.Positions().size(); ++i) {
        const Vector2D& uv = t.TexCoords()[i];
        if ((alongU ? uv.y : uv.x) == at)
            edge[alongU ? uv.x : uv.y] = t.Positions()[i];
    }
    return edge;
}

void ExpectBitIdentical(const std::map<float, Vector3D>& a, const std::map<float, Vector3D>& b, size_t count)
{
    ASSERT_EQ(a.size(), count);
    ASSERT_EQ(b.size(), count);
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        EXPECT_EQ(ia->first, ib->first);
        EXPECT_EQ(std::memcmp(&ia->second, &ib->second, sizeof(Vector3D)), 0)
            << ia->second.x << "," << ia->second.y << "," << ia->second.z << " vs " << ib->second.x << ","
            << ib->second.y << "," << ib->second.z;
    }
}

TEST(BezierTessellator, PatchesSharingAnEdgeAtOneLevelDrawItBitIdentically)
{
    // Curved patches: A's last row is B's first row, A's last column C's first.
    Patch a, b, c;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            a[4 * r + k] = {0.37f * k, 0.41f * r, 0.3f * std::sin(1.7f * k + 0.9f * r)};
            b[4 * r + k] = {0.37f * k + 0.05f * r, 0.41f * (r + 3), 0.2f * std::cos(0.7f * k * r)};
            c[4 * r + k] = {0.37f * (k + 3), 0.41f * r + 0.03f * k, 0.25f * std::sin(1.3f * k - r)};
        }
    for (int k = 0; k < 4; ++k) {
        b[k] = a[12 + k];
        c[4 * k] = a[4 * k + 3];
    }
    // Different interiors, the shared edges at one level (7 along v = 1 / v = 0,
    // 5 along u = 1 / u = 0).
    j4BezierTessellator ta, tb, tc;
    ta.Tessellate(a.data(), 3, 7, 2, 5, 0, 0, 1, 1);
    tb.Tessellate(b.data(), 7, 12, 9, 4, 0, 1, 1, 1);
    ExpectBitIdentical(EdgeVertices(ta, true, 1.0f), EdgeVertices(tb, true, 1.0f), 8);
    tc.Tessellate(c.data(), 6, 2, 5, 11, 1, 0, 1, 1);
    ExpectBitIdentical(EdgeVertices(ta, false, 1.0f), EdgeVertices(tc, false, 1.0f), 6);
}

TEST(BezierTessellator, DrawHandsTheStripsToTheRenderer)
{
    testkit::RecordingRenderer renderer;
    j4BezierTessellator t;
    const Patch p = FlatPatch();
    EXPECT_EQ(t.Draw(renderer, p.data(), 4, 4, 4, 4, 0, 0, 1, 1), 0);
    std::vector<std::string> ops = renderer.Ops();
    ops.erase(std::remove_if(ops.begin(), ops.end(), [](const std::string& op) { return op.rfind("Draw", 0) != 0 && op.rfind("Set", 0) != 0; }), ops.end());
    EXPECT_EQ(ops, (std::vector<std::string>{"SetPositions", "SetNormals", "SetColors", "SetTexCoords",
                                             "SetTexCoordArrayCount", "SetIndices", "DrawTriangleStrips"}))
        << renderer.Log();
    EXPECT_EQ(renderer.Last("SetPositions")->args[1], 52.0);  // 2 interior strips of 6, 4 stitches of 10
    EXPECT_EQ(renderer.Last("SetIndices")->args[1], 2.0 * 7);  // 6 strips and the closing record
    EXPECT_EQ(renderer.Last("SetColors")->args[0], 0.0);

    renderer.ClearCalls();
    EXPECT_EQ(t.Draw(renderer, nullptr, 4, 4, 4, 4, 0, 0, 1, 1), 0);
    EXPECT_EQ(renderer.Count("DrawTriangleStrips"), 0u) << "no control points, nothing drawn";
}

}  // namespace
