#pragma once
// j4RBConstraintForce: one element of the rigid-body world's constraint
// list (a nail, pin or hinge, or a contact). An element offers a few scalar
// rows; the world measures how every row reacts to a unit force of every
// other row and solves for the row forces. Equality rows are held at zero;
// inequality rows (contacts) may only push.
#include "engine/core/Vector.h"

class j4RBBody;

// How one row of an element meets its two bodies (0: BodyA, 1: BodyB): the
// force (or impulse) and torque that a unit multiplier of the row puts on
// each, and the weights with which the row reads each body's linear and
// angular acceleration (or velocity): a change of those by (da, dw) changes
// the row by Linear . da + Angular . dw. A row touches at most two bodies,
// so the world builds its matrix from these blocks instead of measuring it.
struct j4RBRowJacobian {
    Vector3D Force[2] = {Vector3D::Zero, Vector3D::Zero};
    Vector3D Torque[2] = {Vector3D::Zero, Vector3D::Zero};
    Vector3D Linear[2] = {Vector3D::Zero, Vector3D::Zero};
    Vector3D Angular[2] = {Vector3D::Zero, Vector3D::Zero};

    // Side s: force f at lever r (from the body's centre), read along d at
    // lever q ((alpha x q) . d = alpha . (q x d)).
    void Set(int s, const Vector3D& f, const Vector3D& r, const Vector3D& d, const Vector3D& q)
    {
        Force[s] = f;
        Torque[s] = Vector3D::Cross(r, f);
        Linear[s] = d;
        Angular[s] = Vector3D::Cross(q, d);
    }
};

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
    // The blocks of the element's rows (RowCount of them, in row order) at
    // acceleration level (forces) or, with impulse set, velocity level
    // (impulses), for the bodies' current state; entries of a missing body
    // are zero. False: the element offers none and the world measures its
    // rows with test forces.
    virtual bool RowJacobians(bool, j4RBRowJacobian*) const { return false; }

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
