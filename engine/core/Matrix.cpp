/*
 * Builds, combines, inverts and takes apart the 3x3 and 4x4 matrices that place and project
 * geometry. Elements are stored column by column: in a 4x4 matrix 0-2, 4-6 and 8-10 are the axes
 * and 12-14 the translation, and vectors multiply from the right. The affine 4x4 code leans on the
 * 3x3 code: Euler angles become a 3x3 rotation that ComposeTRS scales and places, and the 4x4
 * inverse starts from the 3x3 one. Direction and normal transforms work straight on the axis
 * columns. The FastTrig tables must be filled before any Euler-angle call.
 */
#include "engine/core/Matrix.h"

#include <cmath>

#include "engine/core/FastTrig.h"
#include "engine/core/MatrixKernels.h"

// ---------------------------------------------------------------------------
// Matrix3D

Matrix3D Matrix3D::Multiply(const Matrix3D& a, const Matrix3D& b)
{
    return kernel::Multiply(a, b);
}

Matrix3D Matrix3D::ScaleLeft(float s, const Matrix3D& m)
{
    Matrix3D r;
    for (int i = 0; i < 9; ++i) {
        r.m[i] = s * m.m[i];
    }
    return r;
}

Matrix3D Matrix3D::Transpose(const Matrix3D& m)
{
    return {{m.m[0], m.m[3], m.m[6], m.m[1], m.m[4], m.m[7], m.m[2], m.m[5], m.m[8]}};
}

Matrix3D Matrix3D::Inverse(const Matrix3D& m)
{
    const float* e = m.m;
    // Cofactors, stored transposed (the adjugate).
    const float c0 = e[4] * e[8] - e[7] * e[5];
    const float c1 = e[7] * e[2] - e[1] * e[8];
    const float c2 = e[1] * e[5] - e[4] * e[2];
    const float c3 = e[6] * e[5] - e[3] * e[8];
    const float c4 = e[0] * e[8] - e[6] * e[2];
    const float c5 = e[3] * e[2] - e[0] * e[5];
    const float c6 = e[3] * e[7] - e[6] * e[4];
    const float c7 = e[6] * e[1] - e[0] * e[7];
    const float c8 = e[0] * e[4] - e[3] * e[1];
    // Expanded along the first row (elements 0, 3, 6), so it equals e[0]*c0 + e[3]*c1 + e[6]*c2.
    // The matrix must be invertible: with det 0, as a zero scale gives, the division below
    // produces infinities or NaNs.
    const float det = e[0] * (e[4] * e[8] - e[7] * e[5]) - e[3] * (e[1] * e[8] - e[7] * e[2]) +
                      e[6] * (e[1] * e[5] - e[2] * e[4]);
    const float inv = 1.0f / det;
    return {{c0 * inv, c1 * inv, c2 * inv, c3 * inv, c4 * inv, c5 * inv, c6 * inv, c7 * inv, c8 * inv}};
}

// Exact comparison without tolerance: 0 and -0 are equal, and a NaN element makes a matrix unequal
// even to itself.
bool Matrix3D::Equals(const Matrix3D& a, const Matrix3D& b)
{
    for (int i = 0; i < 9; ++i) {
        if (a.m[i] != b.m[i]) {
            return false;
        }
    }
    return true;
}

Vector3D Matrix3D::TransformVector(const Matrix3D& m, const Vector3D& v)
{
    return kernel::TransformVector(m, v);
}

Matrix3D Matrix3D::FromMatrix4D(const Matrix4D& m)
{
    return {{m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10]}};
}

// The order names the axes as they are applied: RotateYZX turns about y first, then z, then x, so
// the y matrix stands rightmost in the product.
Matrix3D Matrix3D::FromEulerAngles(float x, float y, float z, int order)
{
    // Table values are slightly off at quarter turns: pi/2 maps to 16383.75, truncated to entry
    // 16383, whose cosine is about 7.2e-5 rather than 0.
    const float sx = FastSin(x), cx = FastCos(x);
    const float sy = FastSin(y), cy = FastCos(y);
    const float sz = FastSin(z), cz = FastCos(z);
    if (order == RotateXYZ) {
        // Rz * Ry * Rx written out: the common case of every transform node.
        return {{cz * cy, sz * cy, -sy,                                //
                 cz * sy * sx - sz * cx, sz * sy * sx + cz * cx, cy * sx,  //
                 cz * sy * cx + sz * sx, sz * sy * cx - cz * sx, cy * cx}};
    }
    const Matrix3D rx{{1, 0, 0, 0, cx, sx, 0, -sx, cx}};
    const Matrix3D ry{{cy, 0, -sy, 0, 1, 0, sy, 0, cy}};
    const Matrix3D rz{{cz, sz, 0, -sz, cz, 0, 0, 0, 1}};
    switch (order) {
    case RotateYZX:
        return Multiply(rx, Multiply(rz, ry));
    case RotateZXY:
        return Multiply(ry, Multiply(rx, rz));
    case RotateXZY:
        return Multiply(ry, Multiply(rz, rx));
    case RotateYXZ:
        return Multiply(rz, Multiply(rx, ry));
    case RotateZYX:
        return Multiply(rx, Multiply(ry, rz));
    default:
        return rz;
    }
}

// ---------------------------------------------------------------------------
// Matrix4D

Matrix4D Matrix4D::ScaleLeft(float s, const Matrix4D& m)
{
    Matrix4D r;
    // Element 15 is scaled too, so a point divided by its w afterwards does not move; MakeScale is
    // the one that resizes geometry.
    for (int i = 0; i < 16; ++i) {
        r.m[i] = s * m.m[i];
    }
    return r;
}

bool Matrix4D::Equals(const Matrix4D& a, const Matrix4D& b)
{
    for (int i = 0; i < 16; ++i) {
        if (a.m[i] != b.m[i]) {
            return false;
        }
    }
    return true;
}

// Inverts an affine matrix: for p' = R*p + t the result is R^-1 with translation -R^-1*t. The
// bottom row is taken to be 0, 0, 0, 1 without being read, so projection matrices such as
// Frustum's must not be passed. Scale and shear are handled, since R gets a full 3x3 inverse.
Matrix4D Matrix4D::Inverse(const Matrix4D& m)
{
    const Matrix3D r = Matrix3D::Inverse(Matrix3D::FromMatrix4D(m));
    const Vector3D t = Matrix3D::TransformVector(r, {m.m[12], m.m[13], m.m[14]});
    return {{r.m[0], r.m[1], r.m[2], 0,  //
             r.m[3], r.m[4], r.m[5], 0,  //
             r.m[6], r.m[7], r.m[8], 0,  //
             -t.x, -t.y, -t.z, 1}};
}

Vector4D Matrix4D::TransformVector4D(const Matrix4D& m, const Vector4D& v)
{
    return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z + m.m[12] * v.w,
            m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z + m.m[13] * v.w,
            m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z + m.m[14] * v.w,
            m.m[3] * v.x + m.m[7] * v.y + m.m[11] * v.z + m.m[15] * v.w};
}

// Each point is read before its own slot is written, so out may be the same array as in.
void Matrix4D::TransformPoints(const Matrix4D& m, const Vector3D* in, Vector3D* out, int count)
{
    for (int i = 0; i < count; ++i) {
        out[i] = TransformPoint(m, in[i]);
    }
}

void Matrix4D::TransformPointsHomogeneous(const Matrix4D& m, const Vector4D* in, Vector4D* out, int count)
{
    for (int i = 0; i < count; ++i) {
        // The input's w is ignored and taken as 1; the output keeps its computed w, with no
        // division.
        out[i] = TransformVector4D(m, {in[i].x, in[i].y, in[i].z, 1.0f});
    }
}

namespace {

// Axis column k of m (elements 4k to 4k+2).
Vector3D Axis(const Matrix4D& m, int k) { return {m.m[4 * k], m.m[4 * k + 1], m.m[4 * k + 2]}; }

// The column divided by divisor unless the divisor is 0 or exactly 1.
Vector3D DivideUnlessUnitOrZero(const Vector3D& column, float divisor)
{
    if (divisor == 1.0f || divisor == 0.0f) {
        return column;
    }
    return Vector3D::ScaleLeft(1.0f / divisor, column);
}

}  // namespace

// Uses the axes at unit length, so scale does not change the result: with x axis (2, 0, 0), the
// direction (3, 0, 0) stays (3, 0, 0).
Vector3D Matrix4D::RotateDirection(const Matrix4D& m, const Vector3D& v)
{
    Vector3D r = Vector3D::Zero;
    const float components[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) {
        const Vector3D axis = Axis(m, k);
        Vector3D::AddAssign(r, Vector3D::Scale(DivideUnlessUnitOrZero(axis, Vector3D::Length(axis)), components[k]));
    }
    return r;
}

Vector3D Matrix4D::TransformNormal(const Matrix4D& m, const Vector3D& n)
{
    Vector3D r = Vector3D::Zero;
    const float components[3] = {n.x, n.y, n.z};
    for (int k = 0; k < 3; ++k) {
        const Vector3D axis = Axis(m, k);
        // For perpendicular axes, column / length² equals the inverse transpose, which keeps
        // normals perpendicular to scaled surfaces. An x axis of (2, 0, 0) becomes (0.5, 0, 0).
        // The result is generally not unit length.
        const Vector3D scaled = DivideUnlessUnitOrZero(axis, Vector3D::LengthSquared(axis));
        Vector3D::AddAssign(r, Vector3D::Scale(scaled, components[k]));
    }
    return r;
}

Matrix4D Matrix4D::ExtractRotation(const Matrix4D& m)
{
    Matrix4D r = Zero;
    for (int k = 0; k < 3; ++k) {
        const Vector3D axis = Axis(m, k);
        // A zero axis stays zero rather than turning into NaNs.
        const Vector3D unit = DivideUnlessUnitOrZero(axis, Vector3D::Length(axis));
        r.m[4 * k] = unit.x;
        r.m[4 * k + 1] = unit.y;
        r.m[4 * k + 2] = unit.z;
        // The bottom row is carried over, but elements 12 to 15 keep Zero's values, so the
        // translation is dropped.
        r.m[4 * k + 3] = m.m[4 * k + 3];
    }
    return r;
}

Matrix4D Matrix4D::MakeScale(float sx, float sy, float sz)
{
    Matrix4D r = Zero;
    r.m[0] = sx;
    r.m[5] = sy;
    r.m[10] = sz;
    r.m[15] = 1.0f;
    return r;
}

Matrix4D Matrix4D::MakeTranslation(float tx, float ty, float tz)
{
    Matrix4D r = Identity;
    r.m[12] = tx;
    r.m[13] = ty;
    r.m[14] = tz;
    return r;
}

Matrix4D Matrix4D::FromEulerAngles(float x, float y, float z, int order)
{
    return ComposeTRS(0, 0, 0, 1, 1, 1, x, y, z, order);
}

// Translation * rotation * scale: each scale factor multiplies a whole column, so points are
// scaled along their own axes first, then rotated, then moved.
Matrix4D Matrix4D::ComposeTRS(float tx, float ty, float tz, float sx, float sy, float sz, float x, float y, float z,
                              int order)
{
    const Matrix3D r = Matrix3D::FromEulerAngles(x, y, z, order);
    return {{r.m[0] * sx, r.m[1] * sx, r.m[2] * sx, 0,  //
             r.m[3] * sy, r.m[4] * sy, r.m[5] * sy, 0,  //
             r.m[6] * sz, r.m[7] * sz, r.m[8] * sz, 0,  //
             tx, ty, tz, 1}};
}

// Undoes the RotateXYZ order only, and expects unit axes, so scale has to be removed first. True
// means out holds two equivalent angle triples; false means only out[0] to out[2] were written.
bool Matrix4D::ToEulerAngles(const Matrix4D& m, float out[6])
{
    constexpr float pi = 3.1415927f;
    constexpr float halfPi = 1.5707964f;
    // Equals |cos y|, because m0 = cos z * cos y and m1 = sin z * cos y.
    const float c = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1]);
    if (c > 1e-8f) {
        const float x = std::atan2(m.m[6] / c, m.m[10] / c);
        const float y = std::atan2(-m.m[2], c);
        const float z = std::atan2(m.m[1] / c, m.m[0] / c);
        out[0] = x;
        out[1] = y;
        out[2] = z;
        // The second triple is (x ± pi, pi - y, z ± pi), the same rotation: (0, 0.5, 0) also comes
        // back as about (3.14, 2.64, 3.14).
        out[3] = x < pi ? x + pi : x - pi;
        out[4] = y > -pi ? pi - y : -pi - y;
        out[5] = z < pi ? z + pi : z - pi;
        return true;
    }
    // Gimbal lock: the x axis maps onto -+z (m2 = -sin y = -+1), and only x -+ z
    // is defined; z is taken as 0. The sign of m2 tells +pi/2 from -pi/2.
    if (m.m[2] > 0.0f) {
        out[0] = std::atan2(-m.m[4], m.m[5]);
        out[1] = -halfPi;
    } else {
        out[0] = std::atan2(m.m[4], m.m[5]);
        out[1] = halfPi;
    }
    out[2] = 0.0f;
    return false;
}

// nearZ and farZ are eye-space z values, negative in front of the eye, and the x and y limits are
// slopes at distance 1. With -1 and -3, m10 = -2 and m14 = -3: z = -1 gives -1/1 = -1 and z = -3
// gives 3/3 = 1 after division by w = -z.
Matrix4D Matrix4D::Frustum(float xmin, float xmax, float ymin, float ymax, float nearZ, float farZ)
{
    Matrix4D r = Zero;
    r.m[0] = 2.0f / (xmax - xmin);
    r.m[5] = 2.0f / (ymax - ymin);
    r.m[8] = (xmax + xmin) / (xmax - xmin);
    r.m[9] = (ymax + ymin) / (ymax - ymin);
    r.m[10] = -(farZ + nearZ) / (farZ - nearZ);
    r.m[11] = -1.0f;
    r.m[14] = 2.0f * nearZ * farZ / (farZ - nearZ);
    return r;
}

Matrix4D Matrix4D::PerspectiveFOV(float fovX, float fovY, float nearZ, float farZ)
{
    // Half of the full angle in radians gives the slope at distance 1 that Frustum expects: a fovX
    // of pi/2 gives tx = 1.
    const float tx = std::tan(fovX * 0.5f);
    const float ty = std::tan(fovY * 0.5f);
    return Frustum(-tx, tx, -ty, ty, nearZ, farZ);
}

// Unlike in Frustum, nearZ and farZ are distances in front of the eye. With 1 and 3, m10 = -1 and
// m14 = -2, so z = -1 maps to -1 and z = -3 to 1.
Matrix4D Matrix4D::Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    Matrix4D r = Zero;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (farZ - nearZ);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(farZ + nearZ) / (farZ - nearZ);
    r.m[15] = 1.0f;
    return r;
}
