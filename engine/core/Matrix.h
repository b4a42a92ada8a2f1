#pragma once
// The engine's matrix value types. Matrices are column-major and act on column
// vectors: element index = column * rows + row, and A * B applied to a vector
// applies B first. A Matrix4D is laid out as OpenGL loads it, with the
// translation in elements 12, 13 and 14.
#include "engine/core/Vector.h"

// Rotate orders of the Euler-angle builders: the name lists the axes in the
// order they act (XYZ: x first, so the matrix is Rz * Ry * Rx).
enum j4RotateOrder {
    RotateXYZ = 0,
    RotateYZX = 1,
    RotateZXY = 2,
    RotateXZY = 3,
    RotateYXZ = 4,
    RotateZYX = 5,
};

struct Matrix2D {
    float m[4];

    static const Matrix2D Zero;
    static const Matrix2D Identity;
};

struct Matrix3x2 {
    float m[6];

    static const Matrix3x2 Zero;
    static const Matrix3x2 Identity;
};

struct Matrix4x3 {
    float m[12];

    static const Matrix4x3 Zero;
    static const Matrix4x3 Identity;
};

struct Matrix4D;

struct Matrix3D {
    float m[9];

    static const Matrix3D Zero;
    static const Matrix3D Identity;

    static Matrix3D Multiply(const Matrix3D& a, const Matrix3D& b);
    static Matrix3D ScaleLeft(float s, const Matrix3D& m);
    static Matrix3D Transpose(const Matrix3D& m);
    // Adjugate over determinant; the caller passes an invertible matrix.
    static Matrix3D Inverse(const Matrix3D& m);
    static bool Equals(const Matrix3D& a, const Matrix3D& b);
    static Vector3D TransformVector(const Matrix3D& m, const Vector3D& v);
    // The upper-left 3x3 of m.
    static Matrix3D FromMatrix4D(const Matrix4D& m);
    // Rotation from table sines and cosines; an order above 5 gives Rz alone.
    static Matrix3D FromEulerAngles(float x, float y, float z, int order);
};

struct Matrix4D {
    float m[16];

    static const Matrix4D Zero;
    static const Matrix4D Identity;

    // Inline: the hierarchy multiplies a matrix per node per frame.
    static Matrix4D Multiply(const Matrix4D& a, const Matrix4D& b)
    {
        // Column c of the result is a's columns weighted by column c of b.
        // Working on copies tells the compiler that the result aliases
        // neither operand, so the columns stay in vector registers.
        const Matrix4D x = a, y = b;
        Matrix4D r;
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) {
                r.m[c * 4 + row] = x.m[row] * y.m[c * 4] + x.m[4 + row] * y.m[c * 4 + 1] +
                                   x.m[8 + row] * y.m[c * 4 + 2] + x.m[12 + row] * y.m[c * 4 + 3];
            }
        }
        return r;
    }
    static Matrix4D ScaleLeft(float s, const Matrix4D& m);
    static bool Equals(const Matrix4D& a, const Matrix4D& b);
    // Affine inverse: the upper 3x3 inverted, translation -(R^-1 t), bottom row
    // (0, 0, 0, 1). Elements 3, 7, 11 and 15 of m are not read.
    static Matrix4D Inverse(const Matrix4D& m);

    static Vector3D TransformPoint(const Matrix4D& m, const Vector3D& p)
    {
        return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12],
                m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
                m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
    }
    // The upper 3x3 times v, without the translation.
    static Vector3D TransformDirection(const Matrix4D& m, const Vector3D& v)
    {
        return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z,
                m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
                m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z};
    }
    // TransformDirection under the name the collision code uses.
    static Vector3D RotateVector(const Matrix4D& m, const Vector3D& v) { return TransformDirection(m, v); }
    static Vector4D TransformVector4D(const Matrix4D& m, const Vector4D& v);
    static void TransformPoints(const Matrix4D& m, const Vector3D* in, Vector3D* out, int count);
    // out[i] = m * (in[i].x, in[i].y, in[i].z, 1); the input w is not read.
    static void TransformPointsHomogeneous(const Matrix4D& m, const Vector4D* in, Vector4D* out, int count);

    // v through the axis columns of m, each divided by its length (scale
    // removed); a column of length 0 or exactly 1 is used as it stands.
    static Vector3D RotateDirection(const Matrix4D& m, const Vector3D& v);
    // n through the axis columns each divided by its squared length: the
    // inverse transpose of a rotation-and-scale matrix, for normals.
    static Vector3D TransformNormal(const Matrix4D& m, const Vector3D& n);
    // Axis columns normalised (their fourth elements kept), elements 12 to 15
    // all 0: element 15 is 0, not 1, which callers rely on.
    static Matrix4D ExtractRotation(const Matrix4D& m);

    static Matrix4D MakeScale(float sx, float sy, float sz);
    static Matrix4D MakeTranslation(float tx, float ty, float tz);
    static Matrix4D FromEulerAngles(float x, float y, float z, int order);
    // Translation * rotation * scale: the local matrix of a transform node.
    static Matrix4D ComposeTRS(float tx, float ty, float tz, float sx, float sy, float sz, float x, float y, float z,
                               int order);
    // The two Euler-angle solutions (x, y, z, x2, y2, z2) of the rotation in m
    // for order XYZ. False at gimbal lock (y = +-pi/2), where only the first
    // solution is written, with z = 0.
    static bool ToEulerAngles(const Matrix4D& m, float out[6]);

    // Perspective projection for a window given as slopes at distance 1;
    // near and far are the eye-space z of the planes (negative in front).
    static Matrix4D Frustum(float xmin, float xmax, float ymin, float ymax, float nearZ, float farZ);
    // Frustum for full field-of-view angles in radians.
    static Matrix4D PerspectiveFOV(float fovX, float fovY, float nearZ, float farZ);
    static Matrix4D Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
};

inline constexpr Matrix2D Matrix2D::Zero{};
inline constexpr Matrix2D Matrix2D::Identity{{1, 0, 0, 1}};
inline constexpr Matrix3x2 Matrix3x2::Zero{};
inline constexpr Matrix3x2 Matrix3x2::Identity{{1, 0, 0, 1, 0, 0}};
inline constexpr Matrix4x3 Matrix4x3::Zero{};
inline constexpr Matrix4x3 Matrix4x3::Identity{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
inline constexpr Matrix3D Matrix3D::Zero{};
inline constexpr Matrix3D Matrix3D::Identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
inline constexpr Matrix4D Matrix4D::Zero{};
inline constexpr Matrix4D Matrix4D::Identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
