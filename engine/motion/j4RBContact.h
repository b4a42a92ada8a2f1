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

    j4RBContact() = default;

    // The contact at the world point between a's face with normal and b.
    void Init(j4RBBody& a, j4RBBody& b, const Vector3D& point, const Vector3D& normal);

    // (a_B - a_A) . N + 2 (v_B - v_A) . (w_A x N) at the point; a body that
    // is not simulated adds no acceleration.
    void ComputeAccelerationRows(float* rows) override;
    void ApplyTestForce(int k) override;
    void ApplyForces(const float* multipliers) override;
    // (v_B - v_A) . N - TargetVelocity.
    void ComputeVelocityRows(float* rows) override;
    void ApplyTestImpulse(int k) override;
    void ApplyImpulses(const float* multipliers) override;
    bool IsEquality(int) const override { return false; }

    Vector3D LocalA = Vector3D::Zero;
    Vector3D LocalB = Vector3D::Zero;
    float TargetVelocity = 0.0f;
    Vector3D Normal = Vector3D::Zero;
    Vector3D Point = Vector3D::Zero;
};
