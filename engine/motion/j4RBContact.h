#pragma once
// j4RBContact: one touching point between two bodies as an element of the
// world's constraint list, with one inequality row along the normal of the
// face that is touched. BodyA is the body of that face, BodyB the body whose
// vertex touches it; the normal points from A towards B. Resting contacts
// get forces that only push; at an impact the row asks for a separating
// speed of at least TargetVelocity (Newton restitution with A's
// elasticity, or a dead stop for slow impacts).
#include "engine/motion/j4RBConstraintForce.h"

class j4RBContact final : public j4RBConstraintForce {
public:
    // Impacts whose rebound would be slower than this stop dead.
    static constexpr float kSlowestRebound = 1.5f;

    // How stiffly a resting contact is held at its depth: the drift term of
    // the acceleration row is 2 k v + k^2 (s - s0), critically damped.
    static constexpr float kDriftRate = 10.0f;
    // The depth s0 at which a resting vertex settles behind the face: deep
    // enough that it stays a contact, far from a penetration.
    static constexpr float kSettleDepth = 0.002f;

    j4RBContact() = default;

    // The contact at the world point between a's face with normal and b;
    // separation is the point's signed distance from the face's plane
    // (0 or less: on it or behind it).
    void Init(j4RBBody& a, j4RBBody& b, const Vector3D& point, const Vector3D& normal, float separation = 0.0f);

    // (a_B - a_A) . N + 2 (v_B - v_A) . (w_A x N) at the point (a body that
    // is not simulated adds no acceleration), plus the drift term: with s
    // the vertex's current distance from the face's plane and v its normal
    // speed away from it, 2 k v + k^2 (s + kSettleDepth). Without it the
    // errors of each step add up and resting bodies sink into each other
    // until a penetration halves the step and pushes them apart: a stack
    // would jitter for ever. The term depends on the state only, so the
    // matrix is unchanged.
    void ComputeAccelerationRows(float* rows) override;
    void ApplyTestForce(int k) override;
    void ApplyForces(const float* multipliers) override;
    // (v_B - v_A) . N - TargetVelocity.
    void ComputeVelocityRows(float* rows) override;
    void ApplyTestImpulse(int k) override;
    void ApplyImpulses(const float* multipliers) override;
    bool IsEquality(int) const override { return false; }
    bool RowJacobians(bool impulse, j4RBRowJacobian* out) const override;

    Vector3D LocalA = Vector3D::Zero;
    Vector3D LocalB = Vector3D::Zero;
    float TargetVelocity = 0.0f;
    Vector3D Normal = Vector3D::Zero;
    Vector3D Point = Vector3D::Zero;
    // The face's plane in A's coordinates: a point of it and its normal.
    Vector3D PlaneA = Vector3D::Zero;
    Vector3D NormalA = Vector3D::Zero;
};
