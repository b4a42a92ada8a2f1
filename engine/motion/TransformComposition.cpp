/*
 * Builds local matrices by chaining elementary translations, scales, shears and rotations, mostly
 * through Product. The two joint functions give the factors that stand on either side of a joint's
 * own rotation. RotateJointInWorld takes the translate side as an argument, so that side has to be
 * built first.
 */
#include "engine/motion/TransformComposition.h"

#include <initializer_list>

namespace {

Matrix4D Translation(const Vector3D& v)
{
    return Matrix4D::MakeTranslation(v.x, v.y, v.z);
}

Matrix4D InverseTranslation(const Vector3D& v)
{
    return Matrix4D::MakeTranslation(-v.x, -v.y, -v.z);
}

// Each factor is multiplied on at the right, so the last one listed acts first on a point; an
// empty list gives the identity.
Matrix4D Product(std::initializer_list<Matrix4D> factors)
{
    Matrix4D r = Matrix4D::Identity;
    for (const Matrix4D& f : factors) {
        r = Matrix4D::Multiply(r, f);
    }
    return r;
}

}  // namespace

Matrix4D ShearMatrix(const Vector3D& shear)
{
    // Storage is by columns, so m[4] is row 0 of column 1: shear (2, 0, 0) takes the point (1, 3,
    // 0) to (7, 3, 0).
    Matrix4D m = Matrix4D::Identity;
    m.m[4] = shear.x;
    m.m[8] = shear.y;
    m.m[9] = shear.z;
    return m;
}

Matrix4D ComposeFullTransform(const j4FullTransformParts& p)
{
    return Product({Translation(p.translate), Translation(p.rotatePivotTranslate), Translation(p.rotatePivot),
                    p.rotation, p.rotateAxis, InverseTranslation(p.rotatePivot),
                    Translation(p.scalePivotTranslate), Translation(p.scalePivot), ShearMatrix(p.shear),
                    Matrix4D::MakeScale(p.scale.x, p.scale.y, p.scale.z), InverseTranslation(p.scalePivot)});
}

Matrix4D JointTranslateSide(const Vector3D& translate, const Vector3D& parentScaleInverse,
                            const j4Quaternion& jointOrient)
{
    return Product({Translation(translate),
                    Matrix4D::MakeScale(parentScaleInverse.x, parentScaleInverse.y, parentScaleInverse.z),
                    j4Quaternion::ToMatrix4D(jointOrient)});
}

Matrix4D JointScaleSide(const j4Quaternion& rotateOrient, const Vector3D& scale)
{
    return Matrix4D::Multiply(j4Quaternion::ToMatrix4D(rotateOrient), Matrix4D::MakeScale(scale.x, scale.y, scale.z));
}

Vector3D InverseScale(const Vector3D& scale)
{
    auto inverse = [](float s) { return s != 0.0f ? 1.0f / s : 0.0f; };
    return {inverse(scale.x), inverse(scale.y), inverse(scale.z)};
}

Matrix4D RotateJointInWorld(const Matrix4D& rotation, const Matrix4D& parentWorld, const Matrix4D& translateSide,
                            const j4Quaternion& q)
{
    // X carries the joint's rotation frame into world directions. The world
    // rotation is X * rotation; making it q * X * rotation needs
    // X^-1 * q * X in front of the rotation (behind it, it would turn about
    // axes that the rotation itself has already moved).
    Matrix4D x = Matrix4D::Multiply(parentWorld, translateSide);
    // Only the directions of X are wanted. With its translation left in, X^-1 * q * X would also
    // move the joint's origin instead of purely turning it.
    x.m[12] = x.m[13] = x.m[14] = 0.0f;
    return Product({Matrix4D::Inverse(x), j4Quaternion::ToMatrix4D(q), x, rotation});
}
