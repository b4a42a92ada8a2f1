#pragma once
// Rotation quaternions (x, y, z, w), w last, with their conversions to and
// from matrices and Euler angles.
#include "engine/core/Matrix.h"

struct j4Quaternion {
    float x, y, z, w;

    static const j4Quaternion Identity;  // (0, 0, 0, 1)

    // True when any component differs (exact comparison).
    static bool NotEquals(const j4Quaternion& a, const j4Quaternion& b)
    {
        return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
    }
    static j4Quaternion Add(const j4Quaternion& a, const j4Quaternion& b)
    {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    static j4Quaternion Subtract(const j4Quaternion& a, const j4Quaternion& b)
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    static j4Quaternion ScaleLeft(float s, const j4Quaternion& q) { return {s * q.x, s * q.y, s * q.z, s * q.w}; }
    static j4Quaternion Scale(const j4Quaternion& q, float s) { return ScaleLeft(s, q); }
    // Hamilton product: rotating by a * b rotates by b first.
    static j4Quaternion Multiply(const j4Quaternion& a, const j4Quaternion& b);
    // No zero test: the caller passes a non-zero quaternion.
    static j4Quaternion Normalize(const j4Quaternion& q);
    static j4Quaternion Inverse(const j4Quaternion& q);

    // Rotation matrices; a zero quaternion gives the identity.
    static Matrix3D ToMatrix3D(const j4Quaternion& q);
    static Matrix4D ToMatrix4D(const j4Quaternion& q);
    // Translation t * rotation q * scale s.
    static Matrix4D ToTransformMatrix(const j4Quaternion& q, const Vector3D& t, const Vector3D& s);

    // The rotation part, with any scale divided out of the axis columns.
    static j4Quaternion FromMatrix3D(const Matrix3D& m);
    static j4Quaternion FromMatrix4D(const Matrix4D& m);
    // Through Matrix3D::FromEulerAngles, so the angles are table-quantised.
    static j4Quaternion FromEulerAngles(const Vector3D& angles, int order);
    // Rotation by angle (radians) about (x, y, z), which need not be unit
    // length; an axis shorter than 1e-4 gives the identity.
    static j4Quaternion FromAxisAngle(float x, float y, float z, float angle);

    // Angles for order XYZ: the first solution of Matrix4D::ToEulerAngles.
    static Vector3D ToEulerAngles(const j4Quaternion& q);
    // Angles for order YXZ (the rotation Rz * Rx * Ry).
    static Vector3D ToEulerYXZ(const j4Quaternion& q);
    // The shortest-arc rotation taking direction a to direction b.
    static j4Quaternion RotationBetween(const Vector3D& a, const Vector3D& b);
};

inline constexpr j4Quaternion j4Quaternion::Identity{0.0f, 0.0f, 0.0f, 1.0f};
