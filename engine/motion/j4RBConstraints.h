#pragma once
// The bilateral constraint kinds of the rigid-body world. A nail holds a
// point of one body at a world point that may move; a pin holds a point of
// two bodies together; a hinge holds two points on an axis together, so that
// the bodies only turn about it (or one body about a world axis).
//
// The rows do not hold the points exactly: each asks for the acceleration
// of a stiff, critically damped spring pulling the points together, so that
// drift in position and velocity dies away instead of growing.
#include <utility>

#include "engine/motion/j4RBConstraintForce.h"

// u = (1, 0, 0) x d (or (0, 1, 0) x d when that is almost zero), normalised,
// and w = d x u, not normalised.
std::pair<Vector3D, Vector3D> MakePerpendicularPair(const Vector3D& d);

class j4RBBilateralConstraint : public j4RBConstraintForce {
public:
    static constexpr float kStiffness = 10000.0f;
    static constexpr float kDamping = 141.4213f;

    bool IsEquality(int) const override { return true; }

    float Stiffness = kStiffness;
    float Damping = kDamping;
};

class j4RBNailConstraint : public j4RBBilateralConstraint {
public:
    // Holds the point of a now at the world point p.
    j4RBNailConstraint(j4RBBody& a, const Vector3D& p);

    void ComputeAccelerationRows(float* rows) override;
    void ApplyTestForce(int k) override;
    void ApplyForces(const float* multipliers) override;
    void SetAnchor(const Vector3D& p) override;
    void ComputeVelocityRows(float* rows) override;
    void ApplyTestImpulse(int k) override;
    void ApplyImpulses(const float* multipliers) override;
    bool RowJacobians(bool impulse, j4RBRowJacobian* out) const override;

    // Moves the anchor to p; its velocity is the move over dt (0 when time
    // did not advance).
    void Follow(const Vector3D& p, float dt);

    Vector3D LocalPoint;
    Vector3D Anchor;
};

class j4RBPinConstraint : public j4RBBilateralConstraint {
public:
    // Holds the points of a and b now at p together.
    j4RBPinConstraint(j4RBBody& a, j4RBBody& b, const Vector3D& p);

    void ComputeAccelerationRows(float* rows) override;
    void ApplyTestForce(int k) override;
    void ApplyForces(const float* multipliers) override;
    void SetAnchor(const Vector3D& p) override;
    void ComputeVelocityRows(float* rows) override;
    void ApplyTestImpulse(int k) override;
    void ApplyImpulses(const float* multipliers) override;
    bool RowJacobians(bool impulse, j4RBRowJacobian* out) const override;

    Vector3D LocalA;
    Vector3D LocalB;
};

class j4RBHingeConstraint : public j4RBBilateralConstraint {
public:
    // The axis through p along d (its points are p + d and p - d), joining
    // a to b, or a to the world without b.
    j4RBHingeConstraint(j4RBBody& a, j4RBBody* b, const Vector3D& p, const Vector3D& d);

    void ComputeAccelerationRows(float* rows) override;
    void ApplyTestForce(int k) override;
    void ApplyForces(const float* multipliers) override;
    void ComputeVelocityRows(float* rows) override;
    void ApplyTestImpulse(int k) override;
    void ApplyImpulses(const float* multipliers) override;
    bool RowJacobians(bool impulse, j4RBRowJacobian* out) const override;

    void SetAxis(const Vector3D& p, const Vector3D& d);
    // A one-body hinge follows a moving world axis; the anchors' velocities
    // are their moves over dt (0 when time did not advance).
    void Follow(const Vector3D& p, const Vector3D& d, float dt);

    Vector3D LocalA1, LocalA2;
    Vector3D LocalB1, LocalB2;
    Vector3D Anchor1, Anchor2;
    Vector3D AnchorVelocity1 = Vector3D::Zero, AnchorVelocity2 = Vector3D::Zero;
    Vector3D Axis;
    Vector3D PerpendicularU, PerpendicularW;

private:
    // The forces at point 1 and point 2 of multipliers m (5 floats).
    void RowForces(const float* m, Vector3D& f1, Vector3D& f2) const;
    // Per point i: position error, partner velocity and acceleration.
    void PointRows(bool acceleration, float* rows) const;
};
