// Segment, box and sphere tests: cases from the culling and contact code, and
// differential checks against simple references.
#include "engine/core/Intersect.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

const j4BoundingBox kUnit{{-1, -1, -1}, {1, 1, 1}};

TEST(SegmentIntersectsBox, Cases)
{
    struct Case {
        const char* what;
        Vector3D p0, p1;
        bool hit;
    } cases[] = {
        {"both ends inside", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, true},
        {"one end inside", {0, 0, 0}, {5, 0, 0}, true},
        {"through two faces", {-5, 0.2f, 0.3f}, {5, -0.2f, 0.1f}, true},
        {"grazing an edge", {2, 0, 0}, {0, 2, 0}, true},  // meets the edge x = y = 1 at (1, 1, 0)
        {"touching a corner", {-2, 1, 0}, {0, 1, 2}, true},  // at (-1, 1, 1)
        {"along a face", {-3, 1, 0}, {3, 1, 0}, true},
        {"ends beyond one face", {2, -5, 0}, {3, 5, 0}, false},
        {"passing an edge", {2.2f, 0, 0}, {0, 2.2f, 0}, false},
        {"cutting past an edge", {-2, 0, 0}, {0, 0, 3}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentIntersectsBox(c.p0, c.p1, kUnit), c.hit) << c.what;
        EXPECT_EQ(SegmentIntersectsBox(c.p1, c.p0, kUnit), c.hit) << c.what << " (reversed)";
    }
    // Entering through a corner, where the crossing point works out a
    // rounding outside each face it meets; the segment runs on through the
    // inside (found by fuzzing the mesh tests).
    const j4BoundingBox box{{0.01f, 0.01f, 0.01f}, {25.885f, 25.885f, 26.01f}};
    EXPECT_TRUE(SegmentIntersectsBox({-1, -1, -1}, {0.76f, 0.76f, 0.76f}, box));
}

TEST(SegmentIntersectsBox, AgreesWithDenseSampling)
{
    const j4BoundingBox box{{-1, -0.5f, -1.2f}, {1, 0.8f, 0.3f}};
    const j4BoundingBox grown{{-1.003f, -0.503f, -1.203f}, {1.003f, 0.803f, 0.303f}};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    int hits = 0, misses = 0;
    for (int i = 0; i < 2000; ++i) {
        const Vector3D p0{coordinate(rng), coordinate(rng), coordinate(rng)};
        const Vector3D p1{coordinate(rng), coordinate(rng), coordinate(rng)};
        bool sampledInside = false, sampledNear = false;
        for (int k = 0; k <= 8000; ++k) {
            const Vector3D p = Vector3D::Add(p0, Vector3D::Scale(Vector3D::Subtract(p1, p0), k / 8000.0f));
            sampledInside = sampledInside || j4BoundingBox::ContainsPoint(p, box);
            sampledNear = sampledNear || j4BoundingBox::ContainsPoint(p, grown);
        }
        if (sampledInside != sampledNear) {
            continue;  // within sampling distance of the surface: undecided
        }
        EXPECT_EQ(SegmentIntersectsBox(p0, p1, box), sampledInside) << "segment " << i;
        (sampledInside ? hits : misses)++;
    }
    EXPECT_GT(hits, 300);
    EXPECT_GT(misses, 300);
}

TEST(OrientedBoxesIntersect, Cases)
{
    const j4BoundingBox bar{{-3, -0.5f, -0.5f}, {3, 0.5f, 0.5f}};
    const Matrix4D quarterTurn = Matrix4D::FromEulerAngles(0, 0, 1.5707964f, RotateXYZ);
    // Two bars crossing like a plus sign: no corner of either inside the other.
    EXPECT_EQ(OrientedBoxesIntersect(bar, Matrix4D::Identity, bar, quarterTurn), 1);
    // A small box wholly inside a big one, and the other way round.
    const j4BoundingBox small{{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}};
    const Matrix4D tilted = Matrix4D::ComposeTRS(0.5f, 0, 0, 1, 1, 1, 0.3f, 0.6f, 0.9f, RotateXYZ);
    EXPECT_EQ(OrientedBoxesIntersect(small, tilted, kUnit, Matrix4D::Identity), 1);
    EXPECT_EQ(OrientedBoxesIntersect(kUnit, Matrix4D::Identity, small, tilted), 1);
    // Apart, and corner to corner just apart along the diagonal.
    EXPECT_EQ(OrientedBoxesIntersect(kUnit, Matrix4D::Identity, kUnit, Matrix4D::MakeTranslation(2.5f, 0, 0)), 0);
    const Matrix4D diamond = Matrix4D::ComposeTRS(2.75f, 0, 0, 1, 1, 1, 0, 0, 0.7853982f, RotateXYZ);
    EXPECT_EQ(OrientedBoxesIntersect(kUnit, Matrix4D::Identity, kUnit, diamond), 0);  // tip at x = 1.33
    const Matrix4D touching = Matrix4D::ComposeTRS(2.3f, 0, 0, 1, 1, 1, 0, 0, 0.7853982f, RotateXYZ);
    EXPECT_EQ(OrientedBoxesIntersect(kUnit, Matrix4D::Identity, kUnit, touching), 1);  // tip at x = 0.89
}

// Reference: separating-axis test over the 15 candidate axes of two
// parallelepipeds. Returns the largest gap found (> 0: apart, < 0: overlapping).
float SeparatingGap(const j4BoundingBox& a, const Matrix4D& ma, const j4BoundingBox& b, const Matrix4D& mb)
{
    Vector3D ca[8], cb[8];
    j4BoundingBox::GetTransformedCorners(a, ma, ca);
    j4BoundingBox::GetTransformedCorners(b, mb, cb);
    Vector3D ea[3], eb[3];  // the edge directions: corners 1, 2, 3 from corner 0
    for (int i = 0; i < 3; ++i) {
        ea[i] = Vector3D::Subtract(ca[i + 1], ca[0]);
        eb[i] = Vector3D::Subtract(cb[i + 1], cb[0]);
    }
    std::vector<Vector3D> axes;
    for (int i = 0; i < 3; ++i) {
        axes.push_back(Vector3D::Cross(ea[i], ea[(i + 1) % 3]));
        axes.push_back(Vector3D::Cross(eb[i], eb[(i + 1) % 3]));
        for (int j = 0; j < 3; ++j) {
            axes.push_back(Vector3D::Cross(ea[i], eb[j]));
        }
    }
    float gap = -1e30f;
    for (const Vector3D& raw : axes) {
        if (Vector3D::Length(raw) < 1e-6f) {
            continue;
        }
        const Vector3D axis = Vector3D::Normalize(raw);
        float loA = 1e30f, hiA = -1e30f, loB = 1e30f, hiB = -1e30f;
        for (int k = 0; k < 8; ++k) {
            loA = std::min(loA, Vector3D::Dot(axis, ca[k]));
            hiA = std::max(hiA, Vector3D::Dot(axis, ca[k]));
            loB = std::min(loB, Vector3D::Dot(axis, cb[k]));
            hiB = std::max(hiB, Vector3D::Dot(axis, cb[k]));
        }
        gap = std::max(gap, std::max(loB - hiA, loA - hiB));
    }
    return gap;
}

TEST(OrientedBoxesIntersect, AgreesWithASeparatingAxisTest)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> half(0.2f, 1.5f), angle(-3.1f, 3.1f), move(-3.0f, 3.0f), scale(0.5f, 2.0f);
    auto randomBox = [&] {
        const float x = half(rng), y = half(rng), z = half(rng);
        return j4BoundingBox{{-x, -y, -z}, {x, y, z * 0.5f}};
    };
    auto randomPlacement = [&] {
        return Matrix4D::ComposeTRS(move(rng), move(rng), move(rng), scale(rng), scale(rng), scale(rng), angle(rng),
                                    angle(rng), angle(rng), static_cast<int>(rng() % 6));
    };
    int together = 0, apart = 0;
    for (int i = 0; i < 3000; ++i) {
        const j4BoundingBox a = randomBox(), b = randomBox();
        const Matrix4D ma = randomPlacement(), mb = randomPlacement();
        const float gap = SeparatingGap(a, ma, b, mb);
        if (std::fabs(gap) < 1e-3f) {
            continue;  // touching within rounding: either answer is right
        }
        EXPECT_EQ(OrientedBoxesIntersect(a, ma, b, mb), gap < 0 ? 1 : 0) << "case " << i << " gap " << gap;
        (gap < 0 ? together : apart)++;
    }
    EXPECT_GT(together, 500);
    EXPECT_GT(apart, 500);
}

TEST(SphereFrustumTest, Cases)
{
    // 90-degree view (slopes +-1), near plane at z = -1, far at z = -100.
    const j4ViewVolume view{-1, -1, 1, 1, -1, -100};
    struct Case {
        const char* what;
        j4BoundingSphere sphere;
        int result;
    } cases[] = {
        {"radius 0, even behind the viewer", {{0, 0, 50}, 0}, 1},
        {"well inside", {{0, 0, -10}, 1}, 2},
        {"touching the near plane", {{0, 0, -3}, 2}, 1},
        {"in front of the near plane", {{0, 0, 0}, 0.5f}, 0},
        {"beyond the far plane", {{0, 0, -102}, 1}, 0},
        {"crossing the far plane (not tested)", {{0, 0, -99.5f}, 1}, 2},
        {"beyond the right side", {{12.5f, 0, -10}, 1}, 0},
        {"crossing the left side", {{-10.5f, 0, -10}, 1}, 1},
        {"crossing the top", {{0, 10.5f, -10}, 1}, 1},
        {"below the bottom", {{0, -13, -10}, 1}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SphereFrustumTest(c.sphere, view, Matrix4D::Identity), c.result) << c.what;
    }
    // The matrix carries the sphere into eye space first.
    EXPECT_EQ(SphereFrustumTest({{0, 0, 0}, 1}, view, Matrix4D::MakeTranslation(0, 0, -10)), 2);
    EXPECT_EQ(SphereFrustumTest({{0, 0, 0}, 1}, view, Matrix4D::MakeTranslation(30, 0, -10)), 0);
}

TEST(SphereInPlanes, Cases)
{
    // A unit cube's six planes, normals pointing out.
    const Vector4D cube[6] = {{1, 0, 0, -1}, {-1, 0, 0, -1}, {0, 1, 0, -1},
                              {0, -1, 0, -1}, {0, 0, 1, -1}, {0, 0, -1, -1}};
    const j4PlaneList planes{cube, 6};
    EXPECT_EQ(SphereInPlanes(planes, {{0, 0, 0}, 0.5f}), 2);
    EXPECT_EQ(SphereInPlanes(planes, {{0.8f, 0, 0}, 0.5f}), 1);
    EXPECT_EQ(SphereInPlanes(planes, {{0, 0, -1.6f}, 0.5f}), 0);
    EXPECT_EQ(SphereInPlanes(planes, {{0.8f, 0, -1.6f}, 0.5f}), 0);  // crossing one, outside a later one
    EXPECT_EQ(SphereInPlanes({cube, 0}, {{100, 0, 0}, 1}), 2);      // no planes: inside
}

}  // namespace
