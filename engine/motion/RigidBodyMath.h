#pragma once
// The few 3x3 and quaternion products that every derivative evaluation of
// the rigid-body world runs many times, inline where the core's versions
// are calls. Each computes exactly what its namesake in engine/core does, in
// the same order, so results do not depend on which one ran.
#include <cmath>

#include "engine/core/Matrix.h"
#include "engine/core/j4Quaternion.h"

namespace rigid {

// Matrix3D::TransformVector: m v (m column-major).
inline Vector3D Transform(const Matrix3D& m, const Vector3D& v)
{
    return {m.m[0] * v.x + m.m[3] * v.y + m.m[6] * v.z, m.m[1] * v.x + m.m[4] * v.y + m.m[7] * v.z,
            m.m[2] * v.x + m.m[5] * v.y + m.m[8] * v.z};
}

// Matrix3D::Multiply: a b.
inline Matrix3D Multiply(const Matrix3D& a, const Matrix3D& b)
{
    Matrix3D r;
    for (int c = 0; c < 3; ++c) {
        const float b0 = b.m[c * 3], b1 = b.m[c * 3 + 1], b2 = b.m[c * 3 + 2];
        for (int row = 0; row < 3; ++row) {
            r.m[c * 3 + row] = a.m[row] * b0 + a.m[3 + row] * b1 + a.m[6 + row] * b2;
        }
    }
    return r;
}

// j4Quaternion::Multiply: a b.
inline j4Quaternion Multiply(const j4Quaternion& a, const j4Quaternion& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,  //
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,  //
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,  //
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// j4Quaternion::ToMatrix3D (j4Quaternion::Normalize (q)).
inline Matrix3D NormalizedRotation(const j4Quaternion& in)
{
    const float inverse = 1.0f / std::sqrt(in.x * in.x + in.y * in.y + in.z * in.z + in.w * in.w);
    const j4Quaternion q = {inverse * in.x, inverse * in.y, inverse * in.z, inverse * in.w};
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    const float s = n > 0.0f ? 2.0f / n : 0.0f;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
    return {{1.0f - s * (yy + zz), s * (xy + zw), s * (xz - yw),  //
             s * (xy - zw), 1.0f - s * (xx + zz), s * (yz + xw),  //
             s * (xz + yw), s * (yz - xw), 1.0f - s * (xx + yy)}};
}

}  // namespace rigid
