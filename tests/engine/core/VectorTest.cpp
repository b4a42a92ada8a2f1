/*
 * Pins down the numeric conventions of the vector types that callers rely on: how ties, zero
 * lengths and zero divisors come out, and what happens to w. The tests call static functions that
 * return their result, forms that also store it in the first argument, and an array form that may
 * write over its own input. SetPlane and the two distance functions belong together, since the
 * distances are true lengths only for the unit normal that SetPlane stores.
 */
#include "engine/core/Vector.h"

#include <gtest/gtest.h>

namespace {

// The estimate is largest + 0.34375 * middle + 0.25 * smallest magnitude, which needs no square
// root. For (3, 4, 0) it gives 5.03125 against a true length of 5, and the order and signs of the
// components play no part.
TEST(Vector3D, ApproxLengthWeighsSortedMagnitudes)
{
    struct Case {
        Vector3D v;
        float expected;
    } cases[] = {
        {{3, 4, 0}, 4 + 0.34375f * 3},
        {{0, -4, 3}, 4 + 0.34375f * 3},
        {{-1, 2, -3}, 3 + 0.34375f * 2 + 0.25f * 1},
        {{2, 2, 2}, 2 + 0.34375f * 2 + 0.25f * 2},
        {{0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Vector3D::ApproxLength(c.v), c.expected) << c.v.x << ", " << c.v.y << ", " << c.v.z;
    }
}

// Magnitudes are compared, so (-1, 1, 0) is a tie and goes to y. The zero vector ties throughout
// and yields z, which means a valid axis comes back even then.
TEST(Vector3D, MajorAxisGivesTiesToTheLaterAxis)
{
    struct Case {
        Vector3D v;
        int axis;
    } cases[] = {
        {{5, 1, 1}, 0}, {{1, -5, 1}, 1}, {{1, 1, -5}, 2},  // clear winners
        {{1, 1, 0}, 1}, {{1, 0, 1}, 2}, {{0, 1, 1}, 2},    // pairwise ties
        {{2, 2, 2}, 2}, {{-1, 1, 0}, 1}, {{0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vector3D::MajorAxis(c.v), c.axis) << c.v.x << ", " << c.v.y << ", " << c.v.z;
    }
}

TEST(Vector3D, ZeroLengthsAndDivisorsLeaveSafeResults)
{
    const Vector3D zero = Vector3D::Zero;
    const Vector3D n = Vector3D::Normalize(zero);
    const Vector3D a = Vector3D::ApproxNormalize(zero);
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, 0.0f);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_EQ(a.z, 0.0f);

    // A zero divisor returns the vector unchanged instead of infinities.
    const Vector3D d = Vector3D::Divide({1, 2, 3}, 0.0f);
    EXPECT_EQ(d.x, 1.0f);
    EXPECT_EQ(d.y, 2.0f);
    EXPECT_EQ(d.z, 3.0f);

    const Vector3D unit = Vector3D::Normalize({0, 3, 4});
    EXPECT_FLOAT_EQ(unit.y, 0.6f);
    EXPECT_FLOAT_EQ(unit.z, 0.8f);
}

TEST(Vector3D, NormalizeArrayWorksInPlace)
{
    // The zero vector in the middle must stay zero and not disturb its neighbours.
    Vector3D v[3] = {{2, 0, 0}, {0, 0, 0}, {0, -5, 0}};
    Vector3D::NormalizeArray(v, v, 3);
    EXPECT_FLOAT_EQ(v[0].x, 1.0f);
    EXPECT_EQ(Vector3D::Length(v[1]), 0.0f);
    EXPECT_FLOAT_EQ(v[2].y, -1.0f);
    Vector3D::NormalizeArray(v, v, -1);  // nothing to do
}

TEST(Vector3D, AssignFormsStoreAndReturnTheResult)
{
    Vector3D a{1, 2, 3};
    const Vector3D r = Vector3D::AddAssign(a, {1, 1, 1});
    EXPECT_EQ(a.z, 4.0f);
    EXPECT_EQ(r.z, 4.0f);
    Vector3D::SubtractAssign(a, {2, 3, 4});
    Vector3D::ScaleAssign(a, 2.0f);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_EQ(a.z, 0.0f);
}

TEST(Vector4D, ArithmeticCarriesWAsEachOperationStates)
{
    Vector4D a{1, 1, 1, 5};
    const Vector4D r = Vector4D::AddAssign(a, {1, 2, 3, 9});
    EXPECT_EQ(a.x, 2.0f);
    EXPECT_EQ(a.y, 3.0f);
    EXPECT_EQ(a.z, 4.0f);
    EXPECT_EQ(a.w, 9.0f);  // taken from the second operand
    EXPECT_EQ(r.w, 9.0f);

    const Vector4D s = Vector4D::Subtract({5, 5, 5, 7}, {1, 2, 3, 100});
    EXPECT_EQ(s.z, 2.0f);
    EXPECT_EQ(s.w, 7.0f);  // kept from the first

    const Vector4D k = Vector4D::Scale({1, 2, 3, 4}, 10.0f);
    EXPECT_EQ(k.z, 30.0f);
    EXPECT_EQ(k.w, 4.0f);  // never scaled
}

TEST(Vector4D, SetPlaneNormalisesAndMeasuresSignedDistance)
{
    Vector4D plane;
    plane.SetPlane({0, 0, 2}, {3, 0, 2}, {0, 5, 2});  // z = 2, normal +z
    EXPECT_FLOAT_EQ(plane.x, 0.0f);
    EXPECT_FLOAT_EQ(plane.z, 1.0f);
    EXPECT_FLOAT_EQ(plane.w, -2.0f);
    // The distance is the dot product with the normal plus w: 5 - 2 = 3 in front, -1 - 2 = -3
    // behind. The two functions take the point and the plane in opposite order.
    EXPECT_FLOAT_EQ(Vector4D::PlaneDistance(plane, {7, -1, 5}), 3.0f);
    EXPECT_FLOAT_EQ(Vector4D::DistanceToPlane({7, -1, -1}, plane), -3.0f);

    // Collinear points: the zero normal is stored as it is, not divided.
    plane.SetPlane({1, 1, 1}, {2, 2, 2}, {3, 3, 3});
    EXPECT_EQ(plane.x, 0.0f);
    EXPECT_EQ(plane.y, 0.0f);
    EXPECT_EQ(plane.z, 0.0f);
    EXPECT_EQ(plane.w, 0.0f);
}

}  // namespace
