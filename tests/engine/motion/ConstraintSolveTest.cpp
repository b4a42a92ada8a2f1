/*
 * Checks the arithmetic behind motion constraints on small cases with known answers: weighted
 * means, aiming, blended rotations and scales. The solving functions hand back a bare vector or
 * quaternion even when the weights give no answer, and IsUsableResult tells such results apart by
 * a lower limit passed in by the caller. Rotations are mostly judged by what they do to a vector,
 * through Rotated and ExpectVector, rather than by their components.
 */
#include "engine/motion/ConstraintSolve.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {

void ExpectVector(const Vector3D& v, const Vector3D& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

Vector3D Rotated(const j4Quaternion& q, const Vector3D& v)
{
    return Matrix4D::TransformDirection(j4Quaternion::ToMatrix4D(q), v);
}

TEST(ConstraintSolve, WeightedMeansAndTheirUsability)
{
    const Vector3D points[] = {{0, 0, 0}, {2, 0, 0}};
    struct Case {
        const char* what;
        float weights[2];
        bool usable;
        Vector3D mean;
    } cases[] = {
        {"weights 1 and 3", {1, 3}, true, {1.5f, 0, 0}},
        {"one weight", {0, 2}, true, {2, 0, 0}},
        {"all weights 0: no number", {0, 0}, false, {}},
        {"weights adding up to 0: infinite", {1, -1}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Weights 1 and 3 give (0 * 1 + 2 * 3) / 4 = 1.5. Weights 1 and -1 give -2 / 0 in x, and
        // two zero weights give 0 / 0, so the result must be tested before use.
        const Vector3D mean = WeightedMean(points, c.weights, 2);
        EXPECT_EQ(IsUsableResult(mean, -1e7f), c.usable);
        if (c.usable) {
            ExpectVector(mean, c.mean);
        }
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Finite, but below the limit of -1e7. The next value is above the limit and refused for being
    // infinite, so both conditions count.
    EXPECT_FALSE(IsUsableResult(Vector3D{0, -2e7f, 0}, -1e7f));
    EXPECT_FALSE(IsUsableResult(Vector3D{inf, 0, 0}, -1e7f));
    EXPECT_FALSE(IsUsableResult(j4Quaternion{0, 0, 0, -inf}, -1e5f));
    EXPECT_TRUE(IsUsableResult(j4Quaternion{-0.5f, 0, 0, 1}, -1e5f));
}

TEST(ConstraintSolve, AimRotationPointsTheAimAndTurnsTheUp)
{
    struct Case {
        const char* what;
        Vector3D aim, up, direction, worldUp;
    } cases[] = {
        {"aim down -z", {1, 0, 0}, {0, 1, 0}, {0, 0, -2}, {0, 1, 0}},
        {"tilted up", {0, 0, 1}, {0, 1, 0}, {3, 1, 1}, {1, 1, 0}},
        {"up exactly opposite: a half turn about the aim", {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}},
        {"up opposite after aiming", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the last two cases the up vector ends up exactly opposite the wanted one after
        // aiming. The half turn that mends this has to be about the aim direction, since another
        // axis would spoil the aim.
        const j4Quaternion q = AimRotation(c.aim, c.up, c.direction, c.worldUp);
        ExpectVector(Rotated(q, c.aim), Vector3D::Normalize(c.direction), 1e-5f);
        // The turned up vector lies in the plane of the aim and the wanted up,
        // on the wanted up's side.
        const Vector3D turnedUp = Rotated(q, c.up);
        const Vector3D d = Vector3D::Normalize(c.direction);
        // Takes from worldUp its part along the aim. For direction (3, 1, 1) and worldUp (1, 1, 0)
        // that part is 4/11 of the direction, which leaves (-1, 7, -4) / 11 before normalising.
        const Vector3D wanted =
            Vector3D::Normalize(Vector3D::Subtract(c.worldUp, Vector3D::Scale(d, Vector3D::Dot(c.worldUp, d))));
        ExpectVector(turnedUp, wanted, 1e-5f);
    }

    // Aim and up vectors parallel: only the aim turn.
    const j4Quaternion parallel = AimRotation({1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // An up vector along the aim stays on the aim line after the turn, so it cannot fix any roll
    // about it.
    const j4Quaternion aimOnly = j4Quaternion::RotationBetween({1, 0, 0}, {0, 1, 0});
    EXPECT_FALSE(j4Quaternion::NotEquals(parallel, aimOnly));
}

TEST(ConstraintSolve, RotationsAndScales)
{
    // Euler angles x first: the same rotation as the XYZ matrix.
    const Vector3D angles{0.4f, -1.2f, 2.0f};
    // Compared as matrices because q and -q are the same rotation with different components.
    const Matrix4D fromQuaternion = j4Quaternion::ToMatrix4D(EulerXYZRotation(angles));
    const Matrix4D fromAngles = Matrix4D::FromEulerAngles(angles.x, angles.y, angles.z, RotateXYZ);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(fromQuaternion.m[i], fromAngles.m[i], 2e-4f) << "element " << i;
    }

    // Identity and a quarter turn about z, equally weighted: an eighth turn.
    const j4Quaternion rotations[] = {j4Quaternion::Identity, {0, 0, 0.70710677f, 0.70710677f}};
    // The weights need not add up to 1: 2 and 2 must give the same halfway turn as 0.5 and 0.5.
    const float weights[] = {2, 2};
    const j4Quaternion blend = BlendRotations(rotations, weights, 2);
    ExpectVector(Rotated(blend, {1, 0, 0}), {0.70710677f, 0.70710677f, 0});
    const float none[] = {0, 0};
    EXPECT_FALSE(IsUsableResult(BlendRotations(rotations, none, 2), -1e5f));

    // Neither the translation nor the rotation may leak into the scales, which come back as 2, 3
    // and 4.
    ExpectVector(AxisScales(Matrix4D::ComposeTRS(1, 2, 3, 2, 3, 4, 0.3f, 0.2f, 0.1f, RotateXYZ)), {2, 3, 4}, 1e-5f);
    const Matrix4D rotatedLocal = Matrix4D::ComposeTRS(5, 0, 0, 1, 1, 1, 0, 0, 1.0f, RotateXYZ);
    // A uniform scale is the same along every direction, so the local turn of 1 radian must leave
    // it alone.
    ExpectVector(ScaleInParentSpace({2, 2, 2}, Matrix4D::Identity, rotatedLocal), {2, 2, 2});
    const Matrix4D halfScaleParentInverse = Matrix4D::MakeScale(0.5f, 0.25f, 1);
    // Axis by axis with nothing rotated: 2 * 0.5 = 1, 2 * 0.25 = 0.5 and 2 * 1 = 2.
    ExpectVector(ScaleInParentSpace({2, 2, 2}, halfScaleParentInverse, Matrix4D::Identity), {1, 0.5f, 2});
}

}  // namespace
