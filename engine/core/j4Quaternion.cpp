/*
 * Builds rotation quaternions from matrices, axis and angle, Euler angles or a pair of directions,
 * and turns them back into matrices and angles. Both matrix readers hand their three axis columns
 * to FromAxes, and Euler angles reach it by way of a matrix. RotationBetween ends in
 * FromAxisAngle, whose identity result for a vanishing axis also serves parallel directions. The
 * functions share no state and return their results by value.
 */
#include "engine/core/j4Quaternion.h"

#include <cmath>

#include "engine/core/MatrixKernels.h"

j4Quaternion j4Quaternion::Multiply(const j4Quaternion& a, const j4Quaternion& b)
{
    return kernel::Multiply(a, b);
}

j4Quaternion j4Quaternion::Normalize(const j4Quaternion& q)
{
    return kernel::Normalize(q);
}

j4Quaternion j4Quaternion::Inverse(const j4Quaternion& q)
{
    // The conjugate divided by the squared length, so q need not be unit length but must not be
    // zero: (0, 0, 0, 2) gives a factor of 0.25 and w = 0.5.
    const float inv = 1.0f / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv};
}

Matrix3D j4Quaternion::ToMatrix3D(const j4Quaternion& q)
{
    return kernel::ToMatrix3D(q);
}

Matrix4D j4Quaternion::ToMatrix4D(const j4Quaternion& q)
{
    return ToTransformMatrix(q, Vector3D::Zero, Vector3D::One);
}

Matrix4D j4Quaternion::ToTransformMatrix(const j4Quaternion& q, const Vector3D& t, const Vector3D& s)
{
    const Matrix3D r = ToMatrix3D(q);
    // Each scale factor multiplies a whole axis column, so scaling acts along the axes before the
    // rotation; translation fills the last column.
    return {{r.m[0] * s.x, r.m[1] * s.x, r.m[2] * s.x, 0,  //
             r.m[3] * s.y, r.m[4] * s.y, r.m[5] * s.y, 0,  //
             r.m[6] * s.z, r.m[7] * s.z, r.m[8] * s.z, 0,  //
             t.x, t.y, t.z, 1}};
}

namespace {

// Quaternion of a rotation given as three axis columns (scale not yet removed).
// A column of length 0 yields non-finite values; callers never pass one.
j4Quaternion FromAxes(Vector3D c0, Vector3D c1, Vector3D c2)
{
    Vector3D* columns[3] = {&c0, &c1, &c2};
    for (Vector3D* c : columns) {
        const float length = Vector3D::Length(*c);
        // A column of length exactly 1 is left alone, so its components take no extra rounding.
        if (length != 1.0f) {
            *c = Vector3D::ScaleLeft(1.0f / length, *c);
        }
    }
    // Mrc: row r, column c of the normalised matrix.
    const float m00 = c0.x, m10 = c0.y, m20 = c0.z;
    const float m01 = c1.x, m11 = c1.y, m21 = c1.z;
    const float m02 = c2.x, m12 = c2.y, m22 = c2.z;
    // For a pure rotation these four are the squares of x, y, z and w and add up to 1. The largest
    // is then at least 0.25, so dividing by four times its root stays well conditioned.
    const float tx = (1.0f + m00 - m11 - m22) * 0.25f;
    const float ty = (1.0f - m00 + m11 - m22) * 0.25f;
    const float tz = (1.0f - m00 - m11 + m22) * 0.25f;
    const float tw = (1.0f + m00 + m11 + m22) * 0.25f;
    // Strict comparisons throughout: ties never choose w, never choose x over
    // y or z, and choose z over y. Stored animation data was made this way.
    if (tw > tx && tw > ty && tw > tz) {
        // The remaining components come from off-diagonal pairs; m21 - m12, for instance, equals
        // 4xw.
        const float w = std::sqrt(tw), d = 4.0f * w;
        return {(m21 - m12) / d, (m02 - m20) / d, (m10 - m01) / d, w};
    }
    if (tx > ty && tx > tz) {
        const float x = std::sqrt(tx), d = 4.0f * x;
        return {x, (m01 + m10) / d, (m20 + m02) / d, (m21 - m12) / d};
    }
    if (!(ty > tz)) {
        // A quarter turn about z lands here: tz and tw tie at 0.5, z is 0.7071, d is 2.828 and w
        // is (1 + 1) / 2.828 = 0.7071.
        const float z = std::sqrt(tz), d = 4.0f * z;
        return {(m20 + m02) / d, (m12 + m21) / d, z, (m10 - m01) / d};
    }
    const float y = std::sqrt(ty), d = 4.0f * y;
    return {(m01 + m10) / d, y, (m12 + m21) / d, (m02 - m20) / d};
}

}  // namespace

j4Quaternion j4Quaternion::FromMatrix3D(const Matrix3D& m)
{
    return FromAxes({m.m[0], m.m[1], m.m[2]}, {m.m[3], m.m[4], m.m[5]}, {m.m[6], m.m[7], m.m[8]});
}

j4Quaternion j4Quaternion::FromMatrix4D(const Matrix4D& m)
{
    // Columns are four floats apart here; the fourth row and the translation are skipped.
    return FromAxes({m.m[0], m.m[1], m.m[2]}, {m.m[4], m.m[5], m.m[6]}, {m.m[8], m.m[9], m.m[10]});
}

j4Quaternion j4Quaternion::FromEulerAngles(const Vector3D& angles, int order)
{
    return FromMatrix3D(Matrix3D::FromEulerAngles(angles.x, angles.y, angles.z, order));
}

j4Quaternion j4Quaternion::FromAxisAngle(float x, float y, float z, float angle)
{
    const float lengthSquared = x * x + y * y + z * z;
    if (lengthSquared < 1e-8f) {
        return Identity;
    }
    const double half = static_cast<double>(angle) * 0.5;
    float s = static_cast<float>(std::sin(half));
    // The axis length is folded into the sine, leaving the cosine untouched. Axis (0, 0, 2) with
    // angle pi gives s = 0.5 and so z = 1.
    if (lengthSquared != 1.0f) {
        s /= std::sqrt(lengthSquared);
    }
    return {s * x, s * y, s * z, static_cast<float>(std::cos(half))};
}

Vector3D j4Quaternion::ToEulerAngles(const j4Quaternion& q)
{
    float angles[6];
    Matrix4D::ToEulerAngles(ToMatrix4D(q), angles);
    return {angles[0], angles[1], angles[2]};
}

Vector3D j4Quaternion::ToEulerYXZ(const j4Quaternion& q)
{
    // Only the five matrix entries the angles need, by formulas that assume a unit quaternion.
    const float m01 = 2.0f * (q.x * q.y - q.z * q.w);
    const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    const float m21 = 2.0f * (q.y * q.z + q.x * q.w);
    const float m20 = 2.0f * (q.x * q.z - q.y * q.w);
    const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    // The root is never negative, which keeps the x angle within a quarter turn either way. For
    // (0.5, 0, 0, 0.866), m21 is 0.866 and m11 is 0.5, giving 60 degrees.
    return {std::atan2(m21, std::sqrt(m11 * m11 + m01 * m01)), -std::atan2(m20, m22), -std::atan2(m01, m11)};
}

j4Quaternion j4Quaternion::RotationBetween(const Vector3D& a, const Vector3D& b)
{
    const float p = Vector3D::Length(a) * Vector3D::Length(b);
    if (std::fabs(p) <= 1e-9f) {
        return Identity;
    }
    float c = Vector3D::Dot(a, b) / p;
    // Rounding can push the cosine just past 1 in magnitude, where acos would return NaN.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    const float angle = std::acos(c);
    Vector3D axis = Vector3D::Cross(a, b);
    if (c < 0.0f && Vector3D::Length(axis) < 1e-9f) {
        // Opposite directions: any axis perpendicular to a will do; take one
        // in the plane of a's major axis and the next.
        const float av[3] = {a.x, a.y, a.z};
        float perpendicular[3];
        const int k = Vector3D::MajorAxis(a);
        // Swapping two components and negating one makes the dot product with a zero, and the
        // major component keeps the axis from vanishing: (3, 1, 0) gives (-1, 3, 0).
        perpendicular[k] = -av[(k + 1) % 3];
        perpendicular[(k + 1) % 3] = av[k];
        perpendicular[(k + 2) % 3] = 0.0f;
        axis = {perpendicular[0], perpendicular[1], perpendicular[2]};
    }
    return FromAxisAngle(axis.x, axis.y, axis.z, angle);
}
