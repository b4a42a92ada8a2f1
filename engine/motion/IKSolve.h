#pragma once
// The analytic two-bone solver behind the IK handle, and its quaternion
// helpers. All quaternions are (x, y, z, w) and rotate by the Hamilton
// product q * (v, 0) * conjugate(q).
#include "engine/core/Vector.h"
#include "engine/core/j4Quaternion.h"

// The vector part of q * (v, 0) * conjugate(q). q is not normalised first,
// so a non-unit q also scales v by |q|^2.
Vector3D RotateVectorByQuaternion(const Vector3D& v, const j4Quaternion& q);

// Rotation by angle (radians) about axis, which need not be unit length; an
// axis whose squared length is not above 1e-6 gives the identity.
j4Quaternion AxisAngleRotation(const Vector3D& axis, float angle);

// The shortest-arc rotation taking direction u onto direction w; the
// identity when either is (nearly) zero. Opposite directions turn by pi
// about an axis perpendicular to u.
j4Quaternion ShortestArcRotation(const Vector3D& u, const Vector3D& w);

// The two world-space rotations of a two-bone solve: rotating the last
// joint by jointB about its position (pointB), then the first joint by
// jointA about its position (pointA), brings the end effector onto the goal
// when the goal is within reach; out of reach the chain is straightened
// (or folded) and aimed at it.
struct j4TwoBoneRotations {
    j4Quaternion jointA;
    j4Quaternion jointB;
};

// pointA, pointB: the world positions of the first and last joints;
// effector: the end effector; goal: where it must go. pole chooses the
// plane in which the chain bends (a direction in world space); twist turns
// the whole chain about the start-to-goal line (radians). Degenerate
// geometry (zero-length bones, parallel or zero vectors) falls back to
// identity or half-turn rotations, never to non-numbers.
j4TwoBoneRotations SolveTwoBoneIK(const Vector3D& pointA, const Vector3D& pointB, const Vector3D& effector,
                                  const Vector3D& goal, const Vector3D& pole, float twist);
