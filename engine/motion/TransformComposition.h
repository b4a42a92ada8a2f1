#pragma once
// The local matrices of the transforms exported from animation packages:
// the full transform with pivots, shear and rotate axis, and the pieces of a
// joint's matrix. Products follow Matrix4D::Multiply: the right-hand matrix
// acts first on a point.
#include "engine/core/Matrix.h"
#include "engine/core/j4Quaternion.h"

// The pieces of a full transform's local matrix. rotation is the transform's
// own rotation (from its angles or its quaternion), rotateAxis the extra
// rotation applied before it.
struct j4FullTransformParts {
    Vector3D translate;
    Vector3D rotatePivot;
    Vector3D rotatePivotTranslate;
    Vector3D scalePivot;
    Vector3D scalePivotTranslate;
    Vector3D shear;  // (xy, xz, yz)
    Vector3D scale;
    Matrix4D rotation;
    Matrix4D rotateAxis;
};

// x' = x + xy*y + xz*z, y' = y + yz*z.
Matrix4D ShearMatrix(const Vector3D& shear);

// T(translate) T(rotatePivotTranslate) T(rotatePivot) R Ra T(rotatePivot)^-1
// T(scalePivotTranslate) T(scalePivot) Sh S(scale) T(scalePivot)^-1: scale
// and shear act about the scale pivot, the rotations about the rotate pivot.
Matrix4D ComposeFullTransform(const j4FullTransformParts& parts);

// A joint's local matrix is translate side * rotation * scale side.
// Translate side: T(translate) S(parentScaleInverse) R(jointOrient).
Matrix4D JointTranslateSide(const Vector3D& translate, const Vector3D& parentScaleInverse,
                            const j4Quaternion& jointOrient);
// Scale side: R(rotateOrient) S(scale).
Matrix4D JointScaleSide(const j4Quaternion& rotateOrient, const Vector3D& scale);

// (1/x, 1/y, 1/z); a zero component gives 0, so a parent scaled to nothing
// hides its children instead of sending them to infinity.
Vector3D InverseScale(const Vector3D& scale);

// The rotation matrix that turns a joint by q given in world space about
// its own position, its parent's world matrix being parentWorld: the joint's
// world rotation afterwards is q times the one it had.
Matrix4D RotateJointInWorld(const Matrix4D& rotation, const Matrix4D& parentWorld, const Matrix4D& translateSide,
                            const j4Quaternion& q);
