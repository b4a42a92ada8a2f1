/*
 * Tests, transforms and grows axis-aligned boxes and carries spheres through a matrix. Transform
 * sends the eight corners through GetTransformedCorners and collects them with AddPoint, which is
 * a Merge with a box of no size. Merge and AddPoint change the box they are given, while the other
 * functions leave their inputs alone.
 */
#include "engine/core/j4BoundingBox.h"

bool j4BoundingBox::Overlaps(const j4BoundingBox& a, const j4BoundingBox& b)
{
    const float amin[3] = {a.min.x, a.min.y, a.min.z}, amax[3] = {a.max.x, a.max.y, a.max.z};
    const float bmin[3] = {b.min.x, b.min.y, b.min.z}, bmax[3] = {b.max.x, b.max.y, b.max.z};
    for (int k = 0; k < 3; ++k) {
        // Both directions are needed: for a from 0 to 10 and b from 2 to 3, only b starts inside
        // the other. One axis without a shared stretch separates the boxes.
        const bool aStartsInB = amin[k] >= bmin[k] && amin[k] <= bmax[k];
        const bool bStartsInA = bmin[k] >= amin[k] && bmin[k] <= amax[k];
        if (!aStartsInB && !bStartsInA) {
            return false;
        }
    }
    return true;
}

void j4BoundingBox::GetTransformedCorners(const j4BoundingBox& box, const Matrix4D& m, Vector3D out[8])
{
    const Vector3D& lo = box.min;
    const Vector3D& hi = box.max;
    const Vector3D corners[8] = {
        {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z},
        {hi.x, hi.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z},
    };
    for (int i = 0; i < 8; ++i) {
        out[i] = Matrix4D::TransformPoint(m, corners[i]);
    }
}

j4BoundingBox j4BoundingBox::Transform(const Matrix4D& m, const j4BoundingBox& box)
{
    Vector3D corners[8];
    GetTransformedCorners(box, m, corners);
    // Starts from +-1e9, not from the first corner: bounds beyond that stay clamped.
    j4BoundingBox result{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    for (const Vector3D& c : corners) {
        AddPoint(result, c);
    }
    return result;
}

j4BoundingBox j4BoundingBox::Merge(j4BoundingBox& box, float minx, float miny, float minz, float maxx, float maxy,
                                   float maxz)
{
    // Minimum and maximum are tested independently, because the inverted box Transform starts from
    // needs its first point to move both.
    if (minx < box.min.x) box.min.x = minx;
    if (miny < box.min.y) box.min.y = miny;
    if (minz < box.min.z) box.min.z = minz;
    if (maxx > box.max.x) box.max.x = maxx;
    if (maxy > box.max.y) box.max.y = maxy;
    if (maxz > box.max.z) box.max.z = maxz;
    return box;
}

void j4BoundingBox::AddPoint(j4BoundingBox& box, const Vector3D& p)
{
    Merge(box, p.x, p.y, p.z, p.x, p.y, p.z);
}

j4BoundingSphere TransformBoundingSphere(const Matrix4D& m, const j4BoundingSphere& sphere)
{
    // Each component is about 1 / sqrt(3), which makes the length 1, so a uniform scale of 2 gives
    // a length near 2 and roughly doubles the radius.
    const Vector3D diagonal = Matrix4D::TransformDirection(m, {0.57735f, 0.57735f, 0.57735f});
    return {Matrix4D::TransformPoint(m, sphere.centre), sphere.radius * Vector3D::ApproxLength(diagonal)};
}
