#include "engine/motion/IKSolve.h"

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

Vector3D RotateVectorByQuaternion(const Vector3D& v, const j4Quaternion& q)
{
    const j4Quaternion conjugate{-q.x, -q.y, -q.z, q.w};
    const j4Quaternion r = j4Quaternion::Multiply(j4Quaternion::Multiply(q, {v.x, v.y, v.z, 0.0f}), conjugate);
    return {r.x, r.y, r.z};
}

j4Quaternion AxisAngleRotation(const Vector3D& axis, float angle)
{
    const float s = Vector3D::LengthSquared(axis);
    if (!(s > 1e-6f)) {
        return j4Quaternion::Identity;
    }
    const float half = angle * 0.5f;
    float k = std::sin(half);
    if (std::fabs(s - 1.0f) >= 1e-6f) {
        k /= std::sqrt(s);
    }
    return {k * axis.x, k * axis.y, k * axis.z, std::cos(half)};
}

j4Quaternion ShortestArcRotation(const Vector3D& u, const Vector3D& w)
{
    const float l = Vector3D::Length(u) * Vector3D::Length(w);
    if (!(l > 1e-6f)) {
        return j4Quaternion::Identity;
    }
    const float c = Clamp(Vector3D::Dot(u, w) / l, -1.0f, 1.0f);
    Vector3D axis = Vector3D::Cross(u, w);
    // Opposite (or nearly opposite) directions have no usable cross product:
    // any axis perpendicular to u does. The test matches the threshold under
    // which AxisAngleRotation would give up, so a near half turn never
    // collapses into no turn at all.
    if (c < 0.0f && !(Vector3D::LengthSquared(axis) > 1e-6f)) {
        const float uv[3] = {u.x, u.y, u.z};
        const int i = Vector3D::MajorAxis(u);
        float perpendicular[3];
        perpendicular[i] = -uv[(i + 1) % 3];
        perpendicular[(i + 1) % 3] = uv[i];
        perpendicular[(i + 2) % 3] = 0.0f;
        axis = {perpendicular[0], perpendicular[1], perpendicular[2]};
    }
    return AxisAngleRotation(axis, std::acos(c));
}

j4TwoBoneRotations SolveTwoBoneIK(const Vector3D& pointA, const Vector3D& pointB, const Vector3D& effector,
                                  const Vector3D& goal, const Vector3D& pole, float twist)
{
    const Vector3D a = Vector3D::Subtract(pointB, pointA);    // upper bone
    const Vector3D b = Vector3D::Subtract(effector, pointB);  // lower bone
    const Vector3D d = Vector3D::Subtract(goal, pointA);      // start to goal
    const Vector3D e = Vector3D::Subtract(effector, pointA);  // start to effector
    const float la = Vector3D::Length(a);
    const float lb = Vector3D::Length(b);
    const float ld2 = Vector3D::LengthSquared(d);

    // The present bend direction: a across the start-to-effector line.
    const float ee = Vector3D::Dot(e, e);
    const Vector3D p = ee != 0.0f ? Vector3D::Subtract(a, Vector3D::Scale(e, Vector3D::Dot(a, e) / ee)) : a;

    // Present and wanted angles between the bones (law of cosines).
    const float c = Vector3D::Dot(Vector3D::Normalize(a), Vector3D::Normalize(b));
    const float theta = c >= 1.0f ? 0.0f : (c <= -1.0f ? kPi : std::acos(c));
    const Vector3D n = Vector3D::Cross(a, b);
    float k = (ld2 - la * la - lb * lb) / (2.0f * la * lb);
    k = std::isnan(k) ? -1.0f : Clamp(k, -1.0f, 1.0f);
    const j4Quaternion qB = AxisAngleRotation(n, std::acos(k) - theta);

    // Aim the bent chain at the goal.
    const Vector3D bentB = RotateVectorByQuaternion(b, qB);
    const Vector3D bentE = Vector3D::Add(a, bentB);
    const j4Quaternion qAim = ShortestArcRotation(bentE, d);

    // Turn the bend plane about the start-to-goal line towards the pole.
    Vector3D aimedA = RotateVectorByQuaternion(a, qAim);
    if (std::fabs(Vector3D::Dot(Vector3D::Normalize(aimedA), Vector3D::Normalize(d)) - 1.0f) < 1e-6f) {
        // The upper bone points straight at the goal: its direction says
        // nothing about the bend plane, the present bend direction does.
        aimedA = RotateVectorByQuaternion(p, qAim);
    }
    j4Quaternion qPole = j4Quaternion::Identity;
    if (std::fabs(Vector3D::Dot(Vector3D::Normalize(pole), Vector3D::Normalize(d)) - 1.0f) >= 1e-6f && ld2 != 0.0f) {
        const Vector3D u = Vector3D::Subtract(aimedA, Vector3D::Scale(d, Vector3D::Dot(aimedA, d) / ld2));
        const Vector3D w = Vector3D::Subtract(pole, Vector3D::Scale(d, Vector3D::Dot(pole, d) / ld2));
        const float lengths = Vector3D::Length(u) * Vector3D::Length(w);
        if (lengths != 0.0f && std::fabs(Vector3D::Dot(u, w) / lengths + 1.0f) >= 1e-6f) {
            qPole = ShortestArcRotation(u, w);
        } else {
            qPole = AxisAngleRotation(d, kPi);
        }
    }
    const j4Quaternion qTwist = AxisAngleRotation(d, twist);

    // Aim first, then the pole turn, then the twist.
    return {j4Quaternion::Multiply(j4Quaternion::Multiply(qTwist, qPole), qAim), qB};
}
