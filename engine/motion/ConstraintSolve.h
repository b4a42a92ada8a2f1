#pragma once
// The arithmetic of the constraint node: weighted means of target
// positions, orientations and scales, and the aim rotation. Results pass
// through IsUsableResult before they are applied, so a zero weight sum
// (which gives no number or an infinite one) never reaches a transform.
#include "engine/core/Matrix.h"
#include "engine/core/j4Quaternion.h"

// True when every component is a finite number at least floor.
bool IsUsableResult(const Vector3D& v, float floor);
bool IsUsableResult(const j4Quaternion& q, float floor);

// sum(w_i * p_i) / sum(w_i); not a finite number when the weights add up
// to 0.
Vector3D WeightedMean(const Vector3D* points, const float* weights, int count);

// The rotation that turns aimVector onto direction and then, about
// direction, upVector as close as it goes to up. Without an up alignment
// when aimVector and upVector are parallel.
j4Quaternion AimRotation(const Vector3D& aimVector, const Vector3D& upVector, const Vector3D& direction,
                         const Vector3D& up);

// Euler angles applied x first, then y, then z, as a quaternion.
j4Quaternion EulerXYZRotation(const Vector3D& angles);

// The normalised weighted sum of the rotations, component by component (the
// signs of the rotations are not aligned first).
j4Quaternion BlendRotations(const j4Quaternion* rotations, const float* weights, int count);

// The lengths of the first three columns of m's upper 3x3: the scale along
// each axis.
Vector3D AxisScales(const Matrix4D& m);

// The scale a node must have so that, under its parent (parentInverse is
// the inverse of the parent's world matrix) and with its own local matrix's
// rotation, it shows worldScale: the axis scales of
// R^-1 * parentInverse * S(worldScale).
Vector3D ScaleInParentSpace(const Vector3D& worldScale, const Matrix4D& parentInverse, const Matrix4D& local);
