#pragma once
// j4RBConstraintForce: one element of the rigid-body world's constraint
// list (a nail, pin or hinge, or a contact). An element offers a few scalar
// rows; the world measures how every row reacts to a unit force of every
// other row and solves for the row forces. Equality rows are held at zero;
// inequality rows (contacts) may only push.
#include "engine/core/Vector.h"

class j4RBBody;

class j4RBConstraintForce {
public:
    static constexpr int kMaxRows = 6;

    virtual ~j4RBConstraintForce() = default;

    // The element's row values at acceleration level for the bodies' current
    // accelerations (RowCount floats).
    virtual void ComputeAccelerationRows(float* rows) = 0;
    // Replaces the constraint force of the element's bodies with that of a
    // unit multiplier of row k.
    virtual void ApplyTestForce(int k) = 0;
    // Adds the forces of the solved multipliers (RowCount floats).
    virtual void ApplyForces(const float* multipliers) = 0;
    virtual void SetAnchor(const Vector3D&) {}
    virtual void SetTime(float) {}
    // The same three at velocity level, with impulses.
    virtual void ComputeVelocityRows(float* rows) = 0;
    virtual void ApplyTestImpulse(int k) = 0;
    virtual void ApplyImpulses(const float* multipliers) = 0;
    virtual void ComputePositionError() {}
    virtual void AfterImpact(bool) {}
    virtual bool IsEquality(int k) const = 0;

    int RowCount = 0;
    // 1-based number of the element's first row in the current list.
    int FirstRow = 1;
    float RowScale[kMaxRows] = {1, 1, 1, 1, 1, 1};
    j4RBBody* BodyA = nullptr;
    j4RBBody* BodyB = nullptr;
    Vector3D AnchorVelocity = Vector3D::Zero;

protected:
    j4RBConstraintForce() = default;
    j4RBConstraintForce(const j4RBConstraintForce&) = default;
    j4RBConstraintForce& operator=(const j4RBConstraintForce&) = default;
};
