/*
 * Checks axis-aligned boxes and bounding spheres against values worked out by hand. The point and
 * overlap tests run tables of cases against one shared constant box, while the merge test works on
 * a copy of it. Transforms are checked through the corners they move, and growing a box is checked
 * from both a real box and an inverted, empty one. The sphere test compares its centre with a
 * plainly transformed point and allows an error in the radius.
 */
#include "engine/core/j4BoundingBox.h"

#include <gtest/gtest.h>

namespace {

// Spans x -1 to 1, y 0 to 3 and z 2 to 4; the expected numbers in the tables below depend on these
// limits.
const j4BoundingBox kBox{{-1, 0, 2}, {1, 3, 4}};

TEST(j4BoundingBox, ContainmentIncludesFacesAndOutCodesAreStrict)
{
    // In each row, contained is true exactly when the code is 0, so the two functions must agree
    // about points on a face. The last row lies outside on three axes and combines three bits.
    struct Case {
        Vector3D p;
        bool contained;
        uint32_t code;
    } cases[] = {
        {{0, 1, 3}, true, 0},
        {{1, 3, 4}, true, 0},   // a corner
        {{-1, 1, 3}, true, 0},  // on a face: no bit
        {{-1.5f, 1, 3}, false, OutBelowMinX},
        {{2, 1, 3}, false, OutAboveMaxX},
        {{0, -1, 3}, false, OutBelowMinY},
        {{0, 5, 3}, false, OutAboveMaxY},
        {{0, 1, 1}, false, OutBelowMinZ},
        {{0, 1, 9}, false, OutAboveMaxZ},
        {{5, -5, 5}, false, OutAboveMaxX | OutBelowMinY | OutAboveMaxZ},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(j4BoundingBox::ContainsPoint(c.p, kBox), c.contained) << c.p.x << ", " << c.p.y << ", " << c.p.z;
        EXPECT_EQ(j4BoundingBox::OutCode(c.p, kBox), c.code) << c.p.x << ", " << c.p.y << ", " << c.p.z;
    }
}

TEST(j4BoundingBox, OverlapsCountsTouchingBoxes)
{
    struct Case {
        j4BoundingBox other;
        bool overlaps;
    } cases[] = {
        {{{0, 1, 3}, {5, 5, 5}}, true},     // corner region shared
        {{{1, 3, 4}, {2, 4, 5}}, true},     // touching at a corner
        {{{-0.5f, 1, 2.5f}, {0.5f, 2, 3}}, true},  // inside
        {{{-5, -5, -5}, {5, 5, 10}}, true},        // around
        {{{1.01f, 0, 2}, {2, 3, 4}}, false},       // apart in x only
        {{{-1, 0, 4.5f}, {1, 3, 6}}, false},       // apart in z only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(j4BoundingBox::Overlaps(kBox, c.other), c.overlaps);
        // Overlap must not depend on which box comes first, even when one encloses the other.
        EXPECT_EQ(j4BoundingBox::Overlaps(c.other, kBox), c.overlaps);
    }
}

TEST(j4BoundingBox, TransformBoundsTheMovedCorners)
{
    // A quarter turn about z then a move: x and y extents swap.
    const Matrix4D m = Matrix4D::Multiply(Matrix4D::MakeTranslation(10, 0, 0),
                                          Matrix4D::FromEulerAngles(0, 0, 1.5707964f, RotateXYZ));
    Vector3D corners[8];
    // The identity matrix leaves the corners in place, so this pins their numbering. 5 is 101 in
    // binary, which fits bit 0 for x, bit 1 for y and bit 2 for z.
    j4BoundingBox::GetTransformedCorners(kBox, Matrix4D::Identity, corners);
    EXPECT_EQ(corners[5].x, 1.0f);  // corner 5: max x, min y, max z
    EXPECT_EQ(corners[5].y, 0.0f);
    EXPECT_EQ(corners[5].z, 4.0f);

    const j4BoundingBox t = j4BoundingBox::Transform(m, kBox);
    // The turn takes (x, y) to (-y, x). So y from 0 to 3 becomes x from -3 to 0, and the move by
    // 10 makes that 7 to 10, while the old x range becomes the new y range.
    EXPECT_NEAR(t.min.x, 7.0f, 1e-3f);
    EXPECT_NEAR(t.max.x, 10.0f, 1e-3f);
    EXPECT_NEAR(t.min.y, -1.0f, 1e-3f);
    EXPECT_NEAR(t.max.y, 1.0f, 1e-3f);
    // The turn about z leaves z alone, so it is compared exactly; x and y carry the rounding of
    // the angle.
    EXPECT_EQ(t.min.z, 2.0f);
    EXPECT_EQ(t.max.z, 4.0f);

    // The bounds start at +-1e9, so a box wholly beyond that keeps the start value.
    const j4BoundingBox far{{-5e9f, 0, 0}, {-3e9f, 1, 1}};
    // The largest corner x is -3e9, which is below the starting maximum of -1e9 and so never
    // replaces it.
    EXPECT_EQ(j4BoundingBox::Transform(Matrix4D::Identity, far).max.x, -1e9f);
}

TEST(j4BoundingBox, MergeAndAddPointOnlyWiden)
{
    j4BoundingBox box = kBox;
    // Merge changes its first argument and also returns the result. The numbers are a minimum (0,
    // -2, 3) and a maximum (0, 1, 8), so only min y and max z move; the other limits already reach
    // further.
    const j4BoundingBox copy = j4BoundingBox::Merge(box, 0, -2, 3, 0, 1, 8);
    EXPECT_EQ(box.min.x, -1.0f);
    EXPECT_EQ(box.min.y, -2.0f);
    EXPECT_EQ(box.max.y, 3.0f);
    EXPECT_EQ(box.max.z, 8.0f);
    EXPECT_EQ(copy.min.y, -2.0f);

    // The minimum starts above the maximum, so the first point replaces both and no special case
    // for an empty box is needed.
    j4BoundingBox accumulator{Vector3D::Huge, Vector3D::MinusHuge};  // empty
    j4BoundingBox::AddPoint(accumulator, {1, 2, 3});
    j4BoundingBox::AddPoint(accumulator, {-1, 5, 3});
    EXPECT_EQ(accumulator.min.x, -1.0f);
    EXPECT_EQ(accumulator.max.x, 1.0f);
    EXPECT_EQ(accumulator.min.y, 2.0f);
    EXPECT_EQ(accumulator.max.y, 5.0f);
    // Both points have z 3, so the box is flat on that axis, which is allowed.
    EXPECT_EQ(accumulator.min.z, 3.0f);
    EXPECT_EQ(accumulator.max.z, 3.0f);
}

TEST(j4BoundingSphere, TransformMovesTheCentreAndScalesTheRadius)
{
    // The scale is the same on the three axes, so the expected radius is plainly 1.5 * 2 = 3.
    const Matrix4D m = Matrix4D::ComposeTRS(1, 2, 3, 2, 2, 2, 0.5f, 0.2f, -1.0f, RotateXYZ);
    const j4BoundingSphere s = TransformBoundingSphere(m, {{1, 0, 0}, 1.5f});
    const Vector3D expected = Matrix4D::TransformPoint(m, {1, 0, 0});
    // Exact equality demands the same arithmetic for the centre as TransformPoint uses; the
    // tolerance below is for the radius alone.
    EXPECT_EQ(s.centre.x, expected.x);
    EXPECT_EQ(s.centre.y, expected.y);
    EXPECT_EQ(s.centre.z, expected.z);
    // Doubled, within the length estimate's error.
    EXPECT_NEAR(s.radius, 3.0f, 3.0f * 0.09f);
}

}  // namespace
