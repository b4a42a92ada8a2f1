/*
 * Checks the helpers that compose full transforms and joint transforms, mostly by sending points
 * through the matrices and comparing them with positions worked out by hand. Each full-transform
 * case starts from a neutral set of parts and edits what it is about, so a wrong result points at
 * one pivot, shear or translation. The joint helpers are tried on quarter turns first and then on
 * random frames, where a turned joint must match the world rotation applied in front of the old
 * one. The tests share constants and small helpers but no state.
 */
#include "engine/motion/TransformComposition.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr float kQuarter = 1.5707964f;

void ExpectVector(const Vector3D& v, const Vector3D& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

void ExpectMatrix(const Matrix4D& a, const Matrix4D& b, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
    }
}

// Takes the matrix by value, so the caller's copy keeps its translation, which sits in elements 12
// to 14.
Matrix4D Linear(Matrix4D m)
{
    m.m[12] = m.m[13] = m.m[14] = 0.0f;
    return m;
}

// The values are positional and must follow the field order of j4FullTransformParts. The scale has
// to be one, since a zero scale would collapse the points of every case that does not set it.
j4FullTransformParts Plain()
{
    return {Vector3D::Zero, Vector3D::Zero, Vector3D::Zero, Vector3D::Zero, Vector3D::Zero, Vector3D::Zero,
            Vector3D::One,  Matrix4D::Identity, Matrix4D::Identity};
}

TEST(TransformComposition, FullTransformWithoutPivotsIsThePlainTransform)
{
    j4FullTransformParts p = Plain();
    p.translate = {1.5f, -2, 3};
    p.scale = {2, 0.5f, 3};
    p.rotation = Matrix4D::FromEulerAngles(0.3f, -0.7f, 1.1f, RotateZXY);
    p.rotateAxis = Matrix4D::FromEulerAngles(0, 0, 0, RotateZXY);
    EXPECT_TRUE(Matrix4D::Equals(ComposeFullTransform(p),
                                 Matrix4D::ComposeTRS(1.5f, -2, 3, 2, 0.5f, 3, 0.3f, -0.7f, 1.1f, RotateZXY)));
}

TEST(TransformComposition, FullTransformPivotsShearAndRotateAxis)
{
    struct Case {
        const char* what;
        j4FullTransformParts parts;
        Vector3D point, expected;
    };
    std::vector<Case> cases;
    // Each case gets a fresh copy of the neutral parts, so no edit leaks into the next case.
    auto add = [&](const char* what, auto edit, Vector3D point, Vector3D expected) {
        j4FullTransformParts p = Plain();
        edit(p);
        cases.push_back({what, p, point, expected});
    };
    // The point (2, 0, 0) lies (1, 0, 0) from the pivot; the quarter turn makes that (0, 1, 0),
    // and adding the pivot back gives (1, 1, 0).
    auto quarterZ = [](j4FullTransformParts& p) {
        p.rotatePivot = {1, 0, 0};
        p.rotation = Matrix4D::FromEulerAngles(0, 0, kQuarter, RotateXYZ);
    };
    add("the rotate pivot stays put", quarterZ, {1, 0, 0}, {1, 0, 0});
    add("points turn about the rotate pivot", quarterZ, {2, 0, 0}, {1, 1, 0});
    // The point (2, 1, 0) lies (1, 0, 0) from the pivot; doubled and added back, that gives (3, 1,
    // 0).
    auto doubleAboutPivot = [](j4FullTransformParts& p) {
        p.scalePivot = {1, 1, 0};
        p.scale = {2, 2, 2};
    };
    add("the scale pivot stays put", doubleAboutPivot, {1, 1, 0}, {1, 1, 0});
    add("points scale away from the scale pivot", doubleAboutPivot, {2, 1, 0}, {3, 1, 0});
    add("xy shear", [](j4FullTransformParts& p) { p.shear = {0.5f, 0, 0}; }, {0, 2, 0}, {1, 2, 0});
    // Both shears read z: x gains 0.5 * 1 and y gains 2 * 1.
    add("xz and yz shear", [](j4FullTransformParts& p) { p.shear = {0, 0.5f, 2}; }, {0, 0, 1}, {0.5f, 2, 1});
    // The turn about z takes (1, 0, 0) to (0, 1, 0), and the turn about x takes that to (0, 0, 1).
    // In the other order the result would be (0, 1, 0).
    add(
        "the rotate axis acts before the rotation",
        [](j4FullTransformParts& p) {
            p.rotateAxis = Matrix4D::FromEulerAngles(0, 0, kQuarter, RotateXYZ);
            p.rotation = Matrix4D::FromEulerAngles(kQuarter, 0, 0, RotateXYZ);
        },
        {1, 0, 0}, {0, 0, 1});
    add(
        "translations add up",
        [](j4FullTransformParts& p) {
            p.translate = {1, 0, 0};
            p.rotatePivotTranslate = {0, 2, 0};
            p.scalePivotTranslate = {0, 0, 3};
        },
        {0, 0, 0}, {1, 2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectVector(Matrix4D::TransformPoint(ComposeFullTransform(c.parts), c.point), c.expected, 1e-3f);
    }
}

TEST(TransformComposition, JointPieces)
{
    // Quarter turns about z as joint and rotate orients.
    const j4Quaternion quarterZ{0, 0, 0.70710677f, 0.70710677f};
    // The second argument multiplies as it is, so it must already be inverted: (0, 2, 0) turns to
    // (-2, 0, 0), x times 0.5 is -1, and the offset of 5 makes it 4.
    const Matrix4D translateSide = JointTranslateSide({5, 0, 0}, {0.5f, 1, 1}, quarterZ);
    ExpectVector(Matrix4D::TransformPoint(translateSide, {2, 0, 0}), {5, 2, 0});  // orient, then 1/scale
    ExpectVector(Matrix4D::TransformPoint(translateSide, {0, 2, 0}), {4, 0, 0});
    const Matrix4D scaleSide = JointScaleSide(quarterZ, {3, 1, 1});
    ExpectVector(Matrix4D::TransformPoint(scaleSide, {1, 0, 0}), {0, 3, 0});  // scale, then orient

    ExpectVector(InverseScale({2, 4, 0.5f}), {0.5f, 0.25f, 2});
    // A zero scale has no reciprocal; it gives 0, which keeps infinity out of the matrices.
    ExpectVector(InverseScale({0, -2, 1}), {0, -0.5f, 1});
}

TEST(TransformComposition, RotateJointInWorldTurnsTheWorldRotation)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> angle(-3.0f, 3.0f), scale(0.5f, 2.0f), offset(-4.0f, 4.0f);
    for (int i = 0; i < 50; ++i) {
        // Scales from 0.5 to 2 keep the parent invertible, and i % 6 walks through the rotation
        // orders.
        const Matrix4D parentWorld = Matrix4D::ComposeTRS(offset(rng), offset(rng), offset(rng), scale(rng),
                                                          scale(rng), scale(rng), angle(rng), angle(rng),
                                                          angle(rng), i % 6);
        const j4Quaternion jointOrient =
            j4Quaternion::FromEulerAngles({angle(rng), angle(rng), angle(rng)}, RotateXYZ);
        const Matrix4D translateSide =
            JointTranslateSide({offset(rng), offset(rng), offset(rng)}, {scale(rng), scale(rng), scale(rng)},
                               jointOrient);
        const Matrix4D rotation = Matrix4D::FromEulerAngles(angle(rng), angle(rng), angle(rng), RotateXYZ);
        const j4Quaternion q = j4Quaternion::FromEulerAngles({angle(rng), angle(rng), angle(rng)}, RotateXYZ);

        const Matrix4D turned = RotateJointInWorld(rotation, parentWorld, translateSide, q);
        const Matrix4D frame = Matrix4D::Multiply(parentWorld, translateSide);
        // Only the linear parts are compared, because the turn concerns orientation and not
        // position. The rotation q stands on the left, so it acts in world space after the joint's
        // old rotation.
        ExpectMatrix(Linear(Matrix4D::Multiply(frame, turned)),
                     Linear(Matrix4D::Multiply(j4Quaternion::ToMatrix4D(q), Matrix4D::Multiply(frame, rotation))),
                     2e-4f);
    }
}

}  // namespace
