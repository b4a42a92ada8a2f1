#pragma once
// The 3x3 and quaternion products behind Matrix3D and j4Quaternion, inline
// for the code that runs them many times a frame (the rigid-body world's
// derivative evaluations); the types' own functions are these.
#include <cmath>

#include "engine/core/Matrix.h"
#include "engine/core/j4Quaternion.h"

namespace kernel {

// m v (m column-major).
inline Vector3D TransformVector(const Matrix3D& m, const Vector3D& v)
{
    return {m.m[0] * v.x + m.m[3] * v.y + m.m[6] * v.z, m.m[1] * v.x + m.m[4] * v.y + m.m[7] * v.z,
            m.m[2] * v.x + m.m[5] * v.y + m.m[8] * v.z};
}

// a b.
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

// The Hamilton product a b.
inline j4Quaternion Multiply(const j4Quaternion& a, const j4Quaternion& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,  //
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,  //
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,  //
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline j4Quaternion Normalize(const j4Quaternion& q)
{
    return j4Quaternion::ScaleLeft(1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w), q);
}

// The rotation matrix; a zero quaternion gives the identity.
inline Matrix3D ToMatrix3D(const j4Quaternion& q)
{
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    const float s = n > 0.0f ? 2.0f / n : 0.0f;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
    return {{1.0f - s * (yy + zz), s * (xy + zw), s * (xz - yw),  //
             s * (xy - zw), 1.0f - s * (xx + zz), s * (yz + xw),  //
             s * (xz + yw), s * (yz - xw), 1.0f - s * (xx + yy)}};
}

}  // namespace kernel
