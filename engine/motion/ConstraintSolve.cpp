/*
 * Computes weighted means, blended and aimed rotations, and scales converted into a parent's
 * space. The functions keep no state, and the means do not check their weight sum, so callers test
 * results with IsUsableResult before using them.
 */
#include "engine/motion/ConstraintSolve.h"

#include <cmath>

namespace {

bool Usable(float value, float floor)
{
    // Infinity would pass the floor comparison alone, hence the isfinite test.
    return std::isfinite(value) && value >= floor;
}

}  // namespace

bool IsUsableResult(const Vector3D& v, float floor)
{
    return Usable(v.x, floor) && Usable(v.y, floor) && Usable(v.z, floor);
}

bool IsUsableResult(const j4Quaternion& q, float floor)
{
    return Usable(q.x, floor) && Usable(q.y, floor) && Usable(q.z, floor) && Usable(q.w, floor);
}

Vector3D WeightedMean(const Vector3D* points, const float* weights, int count)
{
    Vector3D sum = Vector3D::Zero;
    float total = 0.0f;
    for (int i = 0; i < count; ++i) {
        Vector3D::AddAssign(sum, Vector3D::Scale(points[i], weights[i]));
        // Weights need not add up to 1: x values 0 and 10 with weights 1 and 3 give 30 / 4 = 7.5.
        total += weights[i];
    }
    // Deliberately no guard: a zero total gives no number, which the
    // caller's IsUsableResult turns away.
    return Vector3D::Scale(sum, 1.0f / total);
}

j4Quaternion AimRotation(const Vector3D& aimVector, const Vector3D& upVector, const Vector3D& direction,
                         const Vector3D& up)
{
    const j4Quaternion aim = j4Quaternion::RotationBetween(aimVector, direction);
    j4Quaternion roll = j4Quaternion::Identity;
    // With parallel vectors the aimed up would lie along direction and leave nothing to project,
    // so roll stays the identity.
    if (Vector3D::Length(Vector3D::Cross(aimVector, upVector)) >= 1e-6f) {
        // Both up directions projected across the aim direction.
        const Vector3D aimedUp = Matrix4D::TransformDirection(j4Quaternion::ToMatrix4D(aim), upVector);
        // (d x v) x d removes the part of v along d: d = (1,0,0) and v = (1,1,0) give (0,1,0).
        const Vector3D from = Vector3D::Cross(Vector3D::Cross(direction, aimedUp), direction);
        const Vector3D to = Vector3D::Cross(Vector3D::Cross(direction, up), direction);
        roll = j4Quaternion::RotationBetween(from, to);
        // A half turn: RotationBetween picks some axis across from, which
        // need not be the aim direction; the turn must be about it. (The w of
        // a float half turn is about 4e-8, not 0.)
        if (std::fabs(roll.w) < 1e-6f) {
            // With w near 0, direction itself serves as the vector part, which makes a unit
            // quaternion only if direction has unit length.
            roll.x = direction.x;
            roll.y = direction.y;
            roll.z = direction.z;
        }
    }
    return j4Quaternion::Multiply(roll, aim);
}

j4Quaternion EulerXYZRotation(const Vector3D& angles)
{
    const j4Quaternion z = j4Quaternion::FromAxisAngle(0, 0, 1, angles.z);
    const j4Quaternion y = j4Quaternion::FromAxisAngle(0, 1, 0, angles.y);
    const j4Quaternion x = j4Quaternion::FromAxisAngle(1, 0, 0, angles.x);
    // The rightmost factor turns a vector first, so the factors cannot be swapped.
    return j4Quaternion::Multiply(j4Quaternion::Multiply(z, y), x);
}

j4Quaternion BlendRotations(const j4Quaternion* rotations, const float* weights, int count)
{
    float total = 0.0f;
    for (int i = 0; i < count; ++i) {
        total += weights[i];
    }
    j4Quaternion sum{0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        sum = j4Quaternion::Add(sum, j4Quaternion::Scale(rotations[i], weights[i] / total));
    }
    // A mean of differing unit quaternions is shorter than 1: the identity and a quarter turn
    // about z, equally weighted, give length 0.924, and normalising yields the 45 degree turn.
    return j4Quaternion::Normalize(sum);
}

Vector3D AxisScales(const Matrix4D& m)
{
    // Lengths carry no sign, so a mirrored axis of scale -2 reads as 2.
    return {Vector3D::Length({m.m[0], m.m[1], m.m[2]}), Vector3D::Length({m.m[4], m.m[5], m.m[6]}),
            Vector3D::Length({m.m[8], m.m[9], m.m[10]})};
}

Vector3D ScaleInParentSpace(const Vector3D& worldScale, const Matrix4D& parentInverse, const Matrix4D& local)
{
    const Matrix4D rotationInverse = Matrix4D::Inverse(Matrix4D::ExtractRotation(local));
    const Matrix4D s = Matrix4D::MakeScale(worldScale.x, worldScale.y, worldScale.z);
    // S on the right stretches each column by its worldScale component. Without rotations, a
    // parent scaled by 2 and a worldScale of 6 give 3.
    return AxisScales(Matrix4D::Multiply(Matrix4D::Multiply(rotationInverse, parentInverse), s));
}
