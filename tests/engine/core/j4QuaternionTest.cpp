/*
 * Checks quaternion arithmetic against the matrix routines and against values worked out by hand.
 * Most cases turn a quaternion into a matrix and compare there, because q and -q describe the same
 * rotation and a matrix does not tell them apart. Where the sign itself counts, as in the
 * conversion from a matrix, the four components are compared directly. Degenerate input (zero
 * quaternion, zero axis, zero vector, opposite directions, a pitch of a quarter turn) has a
 * defined result that is checked too. The cases share no state, so they can run in any order.
 */
#include "engine/core/j4Quaternion.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace {

constexpr float kHalf = 0.70710677f;  // sqrt(1/2)

// Compares the components one by one, so -q fails where q is expected although both turn alike.
void ExpectQuaternion(const j4Quaternion& q, float x, float y, float z, float w, float tolerance = 1e-6f)
{
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

void ExpectNear(const Matrix3D& a, const Matrix3D& b, float tolerance)
{
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
    }
}

TEST(j4Quaternion, FromMatrixTakesTheDocumentedBranchOnTies)
{
    // Exact rotation matrices (column-major) whose diagonal terms tie. The
    // branch decides the sign of the result, which stored data depends on.
    struct Case {
        const char* what;
        Matrix3D m;
        float x, y, z, w;
    } cases[] = {
        {"identity: w", {{1, 0, 0, 0, 1, 0, 0, 0, 1}}, 0, 0, 0, 1},
        {"half turn about z: z", {{-1, 0, 0, 0, -1, 0, 0, 0, 1}}, 0, 0, 1, 0},
        {"half turn about x: x", {{1, 0, 0, 0, -1, 0, 0, 0, -1}}, 1, 0, 0, 0},
        {"half turn about y: y", {{-1, 0, 0, 0, 1, 0, 0, 0, -1}}, 0, 1, 0, 0},
        // -90 degrees about x: tw ties tx, so x is taken and w comes out negative.
        {"tw = tx: x", {{1, 0, 0, 0, 0, -1, 0, 1, 0}}, kHalf, 0, 0, -kHalf},
        // Half turn about (1, -1, 0): tx ties ty, so y is taken (positive).
        {"tx = ty: y", {{0, -1, 0, -1, 0, 0, 0, 0, -1}}, -kHalf, kHalf, 0, 0},
        // Half turn about (0, 1, -1): ty ties tz, so z is taken (positive).
        {"ty = tz: z", {{-1, 0, 0, 0, 0, -1, 0, -1, 0}}, 0, -kHalf, kHalf, 0},
    };
    // The branch goes by the largest of four sums of the diagonal. For -90 degrees about x the
    // diagonal is 1, 0, 0, so 1 + 1 + 0 + 0 for w equals 1 + 1 - 0 - 0 for x, and the order of the
    // comparisons decides.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectQuaternion(j4Quaternion::FromMatrix3D(c.m), c.x, c.y, c.z, c.w);
        // Confirms that the expected quaternion really describes the matrix. It would pass for -q
        // as well, so the sign rests on the check before it.
        ExpectNear(j4Quaternion::ToMatrix3D({c.x, c.y, c.z, c.w}), c.m, 1e-6f);
    }
}

TEST(j4Quaternion, MatrixConversionsRoundTripAndIgnoreScale)
{
    // A fixed seed, so that a failing case number can be run again.
    std::mt19937 rng(3);
    // The scales stay above zero: a zero would wipe out an axis and a negative one would mirror
    // it, and neither can be undone by normalising.
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f), scale(0.2f, 4.0f);
    for (int i = 0; i < 200; ++i) {
        const Matrix4D r = Matrix4D::FromEulerAngles(angle(rng), angle(rng), angle(rng), i % 6);
        // The scale stands on the right and so stretches the columns of r, which normalising the
        // columns takes away again. On the left it would skew the axes against each other.
        const Matrix4D scaled = Matrix4D::Multiply(r, Matrix4D::MakeScale(scale(rng), scale(rng), scale(rng)));
        const j4Quaternion q = j4Quaternion::FromMatrix4D(scaled);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
        // Compared as matrices, since the conversion may return either sign.
        const Matrix4D back = j4Quaternion::ToMatrix4D(q);
        for (int k = 0; k < 16; ++k) {
            EXPECT_NEAR(back.m[k], r.m[k], 2e-5f) << "case " << i << " element " << k;
        }
    }
    // A zero quaternion gives the identity rather than NaNs.
    ExpectNear(j4Quaternion::ToMatrix3D({0, 0, 0, 0}), Matrix3D::Identity, 0.0f);
}

TEST(j4Quaternion, ProductComposesLikeMatrices)
{
    const j4Quaternion a = j4Quaternion::FromAxisAngle(1, 2, 3, 0.7f);
    const j4Quaternion b = j4Quaternion::FromAxisAngle(-2, 0, 1, 2.1f);
    ExpectNear(j4Quaternion::ToMatrix3D(j4Quaternion::Multiply(a, b)),
               Matrix3D::Multiply(j4Quaternion::ToMatrix3D(a), j4Quaternion::ToMatrix3D(b)), 1e-6f);

    // The inverse of a quaternion of any length undoes it.
    const j4Quaternion c{0.5f, -1.0f, 2.0f, 3.0f};
    // The squared length of c is 0.25 + 1 + 4 + 9 = 14.25. The conjugate alone would give w =
    // 14.25 here, so the inverse has to divide by it.
    ExpectQuaternion(j4Quaternion::Multiply(c, j4Quaternion::Inverse(c)), 0, 0, 0, 1);
    const j4Quaternion n = j4Quaternion::Normalize(c);
    EXPECT_NEAR(n.w, 3.0f / std::sqrt(14.25f), 1e-6f);
    EXPECT_FALSE(j4Quaternion::NotEquals(n, n));
    EXPECT_TRUE(j4Quaternion::NotEquals(n, {n.x, n.y, n.z, -n.w}));
}

TEST(j4Quaternion, TransformMatrixIsTranslateRotateScale)
{
    const j4Quaternion q = j4Quaternion::FromAxisAngle(0, 1, 1, 1.2f);
    const Matrix4D m = j4Quaternion::ToTransformMatrix(q, {1, 2, 3}, {2, 3, 4});
    const Matrix4D rotateScale = Matrix4D::Multiply(j4Quaternion::ToMatrix4D(q), Matrix4D::MakeScale(2, 3, 4));
    // Scale acts first, then rotation, then translation, as the vector is multiplied from the
    // right.
    const Matrix4D product = Matrix4D::Multiply(Matrix4D::MakeTranslation(1, 2, 3), rotateScale);
    for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(m.m[k], product.m[k], 1e-6f) << k;
    }
}

TEST(j4Quaternion, AxisAngleNormalisesTheAxis)
{
    // An axis without length gives the identity instead of a division by zero.
    ExpectQuaternion(j4Quaternion::FromAxisAngle(0, 0, 0, 1.0f), 0, 0, 0, 1);
    ExpectQuaternion(j4Quaternion::FromAxisAngle(0, 0, 2, 3.1415927f), 0, 0, 1, std::cos(3.1415927f / 2));
    // The axis has length 5 and becomes 0.6, 0, 0.8; sine and cosine take half the angle.
    ExpectQuaternion(j4Quaternion::FromAxisAngle(3, 0, 4, 1.0f), 0.6f * std::sin(0.5f), 0, 0.8f * std::sin(0.5f),
                     std::cos(0.5f));
}

TEST(j4Quaternion, RotationBetweenTakesTheShortestArc)
{
    // Opposite directions turn half way about an axis perpendicular to a.
    ExpectQuaternion(j4Quaternion::RotationBetween({1, 0, 0}, {-1, 0, 0}), 0, 1, 0, std::cos(3.1415927f / 2));
    // Here y itself cannot serve as the axis. Which perpendicular is chosen is left open, so w and
    // y are the components checked.
    const j4Quaternion flipY = j4Quaternion::RotationBetween({0, 2, 0}, {0, -3, 0});
    EXPECT_NEAR(flipY.w, 0.0f, 1e-6f);
    EXPECT_NEAR(flipY.y, 0.0f, 1e-6f);  // the axis is perpendicular to y

    // The same direction at another length needs no turn, and a zero vector has no direction to
    // turn from; both give the identity.
    ExpectQuaternion(j4Quaternion::RotationBetween({1, 2, 3}, {2, 4, 6}), 0, 0, 0, 1);
    ExpectQuaternion(j4Quaternion::RotationBetween({0, 0, 0}, {1, 0, 0}), 0, 0, 0, 1);

    const Vector3D from{1, 2, -0.5f}, to{-3, 0.5f, 2};
    const j4Quaternion q = j4Quaternion::RotationBetween(from, to);
    // A rotation keeps lengths, so both vectors are brought to length 1 before they are compared.
    const Vector3D moved = Matrix3D::TransformVector(j4Quaternion::ToMatrix3D(q), Vector3D::Normalize(from));
    const Vector3D expected = Vector3D::Normalize(to);
    EXPECT_NEAR(moved.x, expected.x, 1e-5f);
    EXPECT_NEAR(moved.y, expected.y, 1e-5f);
    EXPECT_NEAR(moved.z, expected.z, 1e-5f);
}

TEST(j4Quaternion, EulerAnglesRoundTripForBothOrders)
{
    // The middle angle of an order comes back unambiguously just within a quarter turn: y for XYZ,
    // x for YXZ. New cases must keep both x and y inside ±1.57 and z inside ±3.14.
    const Vector3D cases[] = {{0.3f, -0.8f, 2.0f}, {-1.2f, 0.4f, -2.9f}, {0.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f}};
    // About 0.000096 radians; the checks allow two such steps.
    constexpr float step = 2 * 3.14159265f / 65535;  // the table's quantisation
    for (const Vector3D& a : cases) {
        const Vector3D xyz = j4Quaternion::ToEulerAngles(j4Quaternion::FromEulerAngles(a, RotateXYZ));
        EXPECT_NEAR(xyz.x, a.x, 2 * step);
        EXPECT_NEAR(xyz.y, a.y, 2 * step);
        EXPECT_NEAR(xyz.z, a.z, 2 * step);

        const Vector3D yxz = j4Quaternion::ToEulerYXZ(j4Quaternion::FromEulerAngles(a, RotateYXZ));
        EXPECT_NEAR(yxz.x, a.x, 2 * step);
        EXPECT_NEAR(yxz.y, a.y, 2 * step);
        EXPECT_NEAR(yxz.z, a.z, 2 * step);
    }
    // Straight up or down: the sign of y survives the degenerate case.
    const Vector3D down = j4Quaternion::ToEulerAngles(j4Quaternion::FromAxisAngle(0, 1, 0, -1.5707964f));
    // At a quarter turn about y the x and z angles act about the same line and cannot be told
    // apart, so y alone is checked. The arcsine is steep there, hence the wider tolerance.
    EXPECT_NEAR(down.y, -1.5707964f, 1e-3f);
    const Vector3D up = j4Quaternion::ToEulerAngles(j4Quaternion::FromAxisAngle(0, 1, 0, 1.5707964f));
    EXPECT_NEAR(up.y, 1.5707964f, 1e-3f);
}

}  // namespace
