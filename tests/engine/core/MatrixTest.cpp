/*
 * Checks the matrix builders, inverses, Euler extraction, point and direction transforms and
 * projections. Expected values come from a second route: a double-precision reference, separately
 * built factors, a rebuilt matrix or numbers worked out by hand. The engine takes its sines from a
 * table, so the reference first rounds each angle to the table's step, and tests that go through
 * the table twice allow a wider tolerance. Elements are stored column by column: the translation
 * is in 12 to 14 and the bottom row in 3, 7, 11 and 15.
 */
#include "engine/core/Matrix.h"

#include <array>
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/FastTrig.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reference: the angle the tables actually use (quantised to 65535 steps per turn).
double Quantised(float angle) { return TrigTableIndex(angle) * (2 * kPi / 65535); }

using Vec = std::array<double, 3>;

// Rotates v about one axis by the quantised angle, in double precision.
Vec RotateAbout(char axis, double a, const Vec& v)
{
    // Positive angles turn counterclockwise seen from the axis tip: a quarter turn about Z takes
    // (1, 0, 0) to (0, 1, 0). Any letter other than X or Y means Z.
    const double c = std::cos(a), s = std::sin(a);
    switch (axis) {
    case 'X':
        return {v[0], c * v[1] - s * v[2], s * v[1] + c * v[2]};
    case 'Y':
        return {c * v[0] + s * v[2], v[1], -s * v[0] + c * v[2]};
    default:
        return {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]};
    }
}

// Scale, then rotate about the axes in the order's sequence, then translate.
Vec ReferenceTRS(const Vec& p, const Vec& t, const Vec& s, const Vec& angles, const std::string& order)
{
    Vec v{p[0] * s[0], p[1] * s[1], p[2] * s[2]};
    for (char axis : order) {
        // The letter picks its own angle, 'X' giving index 0 and 'Z' index 2, so angles stay in x,
        // y, z layout whatever the order.
        v = RotateAbout(axis, Quantised(static_cast<float>(angles[axis - 'X'])), v);
    }
    return {v[0] + t[0], v[1] + t[1], v[2] + t[2]};
}

void ExpectNear(const Matrix4D& a, const Matrix4D& b, float tolerance, const std::string& what)
{
    // A tolerance of 0 asks for equal values, which some callers use where both sides should take
    // the same arithmetic path.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << what << " element " << i;
    }
}

// The index is the rotate order number handed to the engine, and the letters read from the first
// rotation applied to the last. The two must stay in step.
const char* const kOrders[6] = {"XYZ", "YZX", "ZXY", "XZY", "YXZ", "ZYX"};

TEST(Matrix4D, ComposeTRSMatchesTheExplicitProductForEveryRotateOrder)
{
    const Vec t{1.5, -2.0, 7.25}, s{2.0, 0.5, -3.0}, angles{0.3, -1.2, 2.5};
    for (int order = 0; order < 6; ++order) {
        const Matrix4D composed = Matrix4D::ComposeTRS(1.5f, -2.0f, 7.25f, 2.0f, 0.5f, -3.0f, 0.3f, -1.2f, 2.5f, order);

        // The product of the three factors built separately.
        const Matrix4D rotation = Matrix4D::FromEulerAngles(0.3f, -1.2f, 2.5f, order);
        // The right operand acts first, so this scales, then rotates, then translates. The
        // negative z scale makes the matrix a mirroring one as well.
        const Matrix4D product =
            Matrix4D::Multiply(Matrix4D::MakeTranslation(1.5f, -2.0f, 7.25f),
                               Matrix4D::Multiply(rotation, Matrix4D::MakeScale(2.0f, 0.5f, -3.0f)));
        ExpectNear(composed, product, 1e-6f, kOrders[order]);

        // And the axes acting one after another in the order's sequence.
        const Vec points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, -2, 3}};
        // The origin shows the translation alone, the unit points add one column each, and the
        // last point mixes all three axes.
        for (const Vec& p : points) {
            const Vec r = ReferenceTRS(p, t, s, angles, kOrders[order]);
            const Vector3D q = Matrix4D::TransformPoint(composed, {float(p[0]), float(p[1]), float(p[2])});
            EXPECT_NEAR(q.x, r[0], 1e-5) << kOrders[order];
            EXPECT_NEAR(q.y, r[1], 1e-5) << kOrders[order];
            EXPECT_NEAR(q.z, r[2], 1e-5) << kOrders[order];
        }
        EXPECT_EQ(composed.m[3], 0.0f);
        EXPECT_EQ(composed.m[7], 0.0f);
        EXPECT_EQ(composed.m[11], 0.0f);
        EXPECT_EQ(composed.m[15], 1.0f);

        // The 3x3 builder is the same rotation.
        const Matrix3D r3 = Matrix3D::FromEulerAngles(0.3f, -1.2f, 2.5f, order);
        EXPECT_TRUE(Matrix3D::Equals(r3, Matrix3D::FromMatrix4D(Matrix4D::FromEulerAngles(0.3f, -1.2f, 2.5f, order))));
    }
}

TEST(Matrix4D, AnUnknownRotateOrderRotatesAboutZAlone)
{
    // 6 is one past the last valid order. The x and y angles are nonzero so that the test would
    // notice if either were applied.
    const Matrix4D m = Matrix4D::FromEulerAngles(0.7f, 0.4f, 1.1f, 6);
    ExpectNear(m, Matrix4D::FromEulerAngles(0.0f, 0.0f, 1.1f, RotateXYZ), 0.0f, "order 6");
}

TEST(Matrix4D, MultiplyAppliesTheRightOperandFirst)
{
    const Matrix4D t = Matrix4D::MakeTranslation(10, 0, 0);
    const Matrix4D s = Matrix4D::MakeScale(2, 2, 2);
    const Vector3D p = Matrix4D::TransformPoint(Matrix4D::Multiply(t, s), {1, 1, 1});
    EXPECT_EQ(p.x, 12.0f);  // scaled, then moved
    EXPECT_EQ(p.y, 2.0f);
    const Vector3D q = Matrix4D::TransformPoint(Matrix4D::Multiply(s, t), {1, 1, 1});
    EXPECT_EQ(q.x, 22.0f);  // moved, then scaled
}

TEST(Matrix4D, InverseUndoesAffineMatrices)
{
    std::mt19937 rng(7);
    // Scales start at 0.3, which keeps the determinant at 0.027 or more and every matrix
    // invertible. The seed is fixed, but C++ leaves the evaluation order of the arguments below
    // open, so compilers may build different matrices.
    std::uniform_real_distribution<float> angle(-3.0f, 3.0f), scale(0.3f, 3.0f), move(-50.0f, 50.0f);
    for (int i = 0; i < 50; ++i) {
        const Matrix4D m = Matrix4D::ComposeTRS(move(rng), move(rng), move(rng), scale(rng), scale(rng), scale(rng),
                                                angle(rng), angle(rng), angle(rng), i % 6);
        // Translations of up to 50 enlarge the rounding error, hence a looser bound than for the
        // 3x3 part below, which has no translation.
        ExpectNear(Matrix4D::Multiply(m, Matrix4D::Inverse(m)), Matrix4D::Identity, 2e-4f, "M * M^-1");

        const Matrix3D m3 = Matrix3D::FromMatrix4D(m);
        const Matrix3D product = Matrix3D::Multiply(Matrix3D::Inverse(m3), m3);
        for (int k = 0; k < 9; ++k) {
            EXPECT_NEAR(product.m[k], Matrix3D::Identity.m[k], 1e-5f);
        }
    }
    // The bottom row of the input is not read.
    Matrix4D odd = Matrix4D::MakeTranslation(1, 2, 3);
    odd.m[3] = 5;
    odd.m[15] = 9;
    ExpectNear(Matrix4D::Inverse(odd), Matrix4D::MakeTranslation(-1, -2, -3), 0.0f, "bottom row ignored");
}

TEST(Matrix4D, ToEulerAnglesGivesTwoSolutionsThatRebuildTheMatrix)
{
    const float cases[][3] = {{0.3f, -0.8f, 2.0f}, {-2.9f, 1.2f, -0.4f}, {1.0f, 0.0f, 3.0f}, {0.0f, -1.5f, 0.0f}};
    // The matrices are compared, not the angles, because several angle triples describe one
    // rotation. The second solution is of the form (x + pi, pi - y, z + pi).
    for (const auto& a : cases) {
        const Matrix4D m = Matrix4D::FromEulerAngles(a[0], a[1], a[2], RotateXYZ);
        float out[6];
        // A fatal check, since a false return may leave part of out unset.
        ASSERT_TRUE(Matrix4D::ToEulerAngles(m, out));
        // Rebuilding goes through the table quantisation again: a step each way.
        ExpectNear(Matrix4D::FromEulerAngles(out[0], out[1], out[2], RotateXYZ), m, 5e-4f, "first solution");
        ExpectNear(Matrix4D::FromEulerAngles(out[3], out[4], out[5], RotateXYZ), m, 5e-4f, "second solution");
    }

    float out[6];
    ASSERT_TRUE(Matrix4D::ToEulerAngles(Matrix4D::Identity, out));
    const float expected[6] = {0, 0, 0, 3.1415927f, 3.1415927f, 3.1415927f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    }
}

TEST(Matrix4D, ToEulerAnglesAtGimbalLockKeepsTheSignOfY)
{
    // With y at +-pi/2 only x -+ z is defined; the answer puts it all in x.
    for (float y : {1.5707964f, -1.5707964f}) {
        const Matrix4D m = Matrix4D::FromEulerAngles(0.9f, y, 0.2f, RotateXYZ);
        // The sevens are markers that show which elements the call has written.
        float out[6] = {7, 7, 7, 7, 7, 7};
        Matrix4D exact = m;
        // These two elements are cos y cos z and cos y sin z. For y = pi/2 the table index is
        // 16383, three quarters of a step short of a true quarter turn, so cos y is about 7e-5
        // instead of 0. Clearing them gives an exact lock.
        exact.m[0] = exact.m[1] = 0.0f;  // table sines leave tiny remainders
        EXPECT_FALSE(Matrix4D::ToEulerAngles(exact, out)) << y;
        EXPECT_FLOAT_EQ(out[1], y);
        EXPECT_EQ(out[2], 0.0f);
        EXPECT_EQ(out[3], 7.0f);  // the second solution is left alone
        // With z reported as 0, x has to carry both turns: about 0.9 - 0.2 = 0.7 for positive y
        // and 0.9 + 0.2 = 1.1 for negative y.
        ExpectNear(Matrix4D::FromEulerAngles(out[0], out[1], out[2], RotateXYZ), m, 5e-4f, "gimbal rebuild");
    }

    // The zero matrix also has both elements at 0 and so counts as locked; with no sign to go by,
    // y comes out as +pi/2.
    float out[6];
    EXPECT_FALSE(Matrix4D::ToEulerAngles(Matrix4D::Zero, out));
    EXPECT_FLOAT_EQ(out[1], 1.5707964f);
    EXPECT_EQ(out[2], 0.0f);
}

TEST(Matrix4D, AxisNormalisingTransformsRemoveScale)
{
    const Matrix4D rs = Matrix4D::ComposeTRS(5, 6, 7, 2, 3, 0.5f, 0.4f, 1.0f, -0.3f, RotateXYZ);
    const Matrix4D r = Matrix4D::FromEulerAngles(0.4f, 1.0f, -0.3f, RotateXYZ);
    const Vector3D v{0.3f, -1.0f, 2.0f};

    // Scaling comes before rotation, so the columns of rs have lengths 2, 3 and 0.5. Dividing
    // those out must leave r, while v keeps its own length.
    const Vector3D rotated = Matrix4D::RotateDirection(rs, v);
    const Vector3D expected = Matrix4D::TransformDirection(r, v);
    EXPECT_NEAR(rotated.x, expected.x, 1e-5f);
    EXPECT_NEAR(rotated.y, expected.y, 1e-5f);
    EXPECT_NEAR(rotated.z, expected.z, 1e-5f);

    const Matrix4D extracted = Matrix4D::ExtractRotation(rs);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(extracted.m[i], r.m[i], 1e-5f) << i;  // unit axes, bottom row kept (0)
    }
    for (int i = 12; i < 16; ++i) {
        EXPECT_EQ(extracted.m[i], 0.0f) << i;  // element 15 too
    }

    // A normal stays perpendicular to a surface under non-uniform scale.
    const Vector3D tangent{1, 1, 0}, normal{1, -1, 0};
    const Vector3D movedTangent = Matrix4D::TransformDirection(rs, tangent);
    const Vector3D movedNormal = Matrix4D::TransformNormal(rs, normal);
    EXPECT_NEAR(Vector3D::Dot(movedTangent, movedNormal), 0.0f, 1e-5f);
}

TEST(Matrix4D, PointTransformsHandleTranslationAndW)
{
    const Matrix4D m = Matrix4D::ComposeTRS(1, 2, 3, 1, 1, 1, 0, 0, 1.5707964f, RotateXYZ);
    Vector3D points[2] = {{1, 0, 0}, {0, 0, 0}};
    // Source and destination are the same array, so each point must be read in full before it is
    // overwritten. The quarter turn takes (1, 0, 0) to (0, 1, 0), and the translation moves that
    // to (1, 3, 3).
    Matrix4D::TransformPoints(m, points, points, 2);
    EXPECT_NEAR(points[0].x, 1.0f, 1e-4f);
    EXPECT_NEAR(points[0].y, 3.0f, 1e-4f);
    EXPECT_EQ(points[1].z, 3.0f);

    Matrix4D projective = Matrix4D::Identity;
    projective.m[3] = 2;  // w' = 2x + 1
    const Vector4D in[1] = {{3, 0, 0, 100}};
    Vector4D out[1];
    Matrix4D::TransformPointsHomogeneous(projective, in, out, 1);
    EXPECT_EQ(out[0].x, 3.0f);
    EXPECT_EQ(out[0].w, 7.0f);  // the input w is taken as 1
    // Here the input w does count: 2 * 3 + 100 = 106.
    EXPECT_EQ(Matrix4D::TransformVector4D(projective, in[0]).w, 106.0f);
}

// Depth after the perspective division of eye-space z on the axis.
float Depth(const Matrix4D& p, float z)
{
    // TransformVector4D leaves w undivided, so the division is done here.
    const Vector4D clip = Matrix4D::TransformVector4D(p, {0, 0, z, 1});
    return clip.z / clip.w;
}

TEST(Matrix4D, ProjectionsMapTheirVolumeToTheUnitCube)
{
    // Near and far are given as eye-space z, negative in front of the viewer, and map to -1 and
    // +1.
    const Matrix4D f = Matrix4D::Frustum(-1, 1, -1, 1, -1, -100);
    EXPECT_NEAR(Depth(f, -1), -1.0f, 1e-5f);
    EXPECT_NEAR(Depth(f, -100), 1.0f, 1e-5f);

    // An off-centre window: its corners at distance 2 land on the cube's edges.
    const Matrix4D g = Matrix4D::Frustum(-0.5f, 1.5f, -1, 0.25f, -2, -50);
    // The window is measured at distance 1, so its corner (1.5, 0.25) lies at (3, 0.5) on the near
    // plane.
    const Vector4D corner = Matrix4D::TransformVector4D(g, {1.5f * 2, 0.25f * 2, -2, 1});
    EXPECT_NEAR(corner.x / corner.w, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y / corner.w, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.z / corner.w, -1.0f, 1e-5f);

    // Both leading arguments are full view angles in radians, not an angle and an aspect ratio: 1
    // / tan(pi/4) = 1 across and 1 / tan(0.5) upward.
    const Matrix4D p = Matrix4D::PerspectiveFOV(1.5707964f, 1.0f, -1, -10);
    EXPECT_NEAR(p.m[0], 1.0f, 1e-6f);
    EXPECT_NEAR(p.m[5], 1.0f / std::tan(0.5f), 1e-6f);
    EXPECT_EQ(p.m[8], 0.0f);

    // Unlike Frustum, this takes near and far as positive distances, so 0.5 and 10 stand for z =
    // -0.5 and z = -10.
    const Matrix4D o = Matrix4D::Orthographic(-2, 6, 1, 3, 0.5f, 10);
    const Vector3D low = Matrix4D::TransformPoint(o, {-2, 1, -0.5f});
    const Vector3D high = Matrix4D::TransformPoint(o, {6, 3, -10});
    EXPECT_NEAR(low.x, -1.0f, 1e-6f);
    EXPECT_NEAR(low.y, -1.0f, 1e-6f);
    EXPECT_NEAR(low.z, -1.0f, 1e-6f);
    EXPECT_NEAR(high.x, 1.0f, 1e-6f);
    EXPECT_NEAR(high.y, 1.0f, 1e-6f);
    EXPECT_NEAR(high.z, 1.0f, 1e-6f);
    EXPECT_EQ(o.m[15], 1.0f);
}

}  // namespace
