/*
 * Turns nails, pins and hinges into scalar rows that a solver drives to zero. For each element,
 * the row functions read the bodies' relative motion, the test functions load the bodies with one
 * unit multiplier, and the apply functions add the solved multipliers. RowJacobians states the
 * same relation in closed form. All of them must agree on points, directions, signs and RowScale,
 * or the solved multipliers would not cancel the rows.
 */
#include "engine/motion/j4RBConstraints.h"

#include <tuple>

#include "engine/core/MatrixKernels.h"
#include "engine/motion/j4RBBody.h"

namespace {

const Vector3D kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

void WriteRows(const Vector3D& v, float* rows)
{
    rows[0] = v.x;
    rows[1] = v.y;
    rows[2] = v.z;
}

// (s0 m0, s1 m1, s2 m2).
Vector3D ScaledVector(const float* scale, const float* m)
{
    return {scale[0] * m[0], scale[1] * m[1], scale[2] * m[2]};
}

}  // namespace

std::pair<Vector3D, Vector3D> MakePerpendicularPair(const Vector3D& d)
{
    // The cross product with x vanishes when d lies along x, so y takes over: d = (1, 0, 0) gives
    // u = (0, 0, -1) and a second vector (0, 1, 0).
    Vector3D u = Vector3D::Cross({1, 0, 0}, d);
    if (Vector3D::ApproxLength(u) < 1e-6f) {
        u = Vector3D::Cross({0, 1, 0}, d);
    }
    u = Vector3D::Normalize(u);
    // This one has the length of d, so the pair is of unit length only if d is.
    return {u, Vector3D::Cross(d, u)};
}

// ---- nail

j4RBNailConstraint::j4RBNailConstraint(j4RBBody& a, const Vector3D& p)
    : LocalPoint(a.WorldToLocal(p)), Anchor(p)
{
    // The point is held twice, in body coordinates and as a world anchor. They coincide now, and
    // their later gap is the drift to correct.
    RowCount = 3;
    BodyA = &a;
}

void j4RBNailConstraint::ComputeAccelerationRows(float* rows)
{
    const j4RBBody& a = *BodyA;
    const Vector3D p = a.LocalToWorld(LocalPoint);
    const Vector3D acc = a.PointAcceleration(p, true);
    const Vector3D v = a.PointVelocity(p, true);
    // A zero row means the point accelerates by the spring and damper correction, not by zero,
    // which closes drift over time. With a gap of 0.1, stiffness 100 and no damping, the point
    // must accelerate by 10.
    WriteRows(acc - ((Anchor - p) * Stiffness + (AnchorVelocity - v) * Damping), rows);
}

void j4RBNailConstraint::ApplyTestForce(int k)
{
    BodyA->SetForceAt(kAxes[k] * RowScale[k], LocalPoint);
}

void j4RBNailConstraint::ApplyForces(const float* m)
{
    // Added, not set, so elements sharing a body don't erase each other's forces.
    BodyA->AddForceAt(ScaledVector(RowScale, m), LocalPoint);
}

void j4RBNailConstraint::SetAnchor(const Vector3D& p)
{
    // The body point is taken anew along with the anchor, so the nail moves without a gap and
    // without pulling the body. Follow moves only the anchor, so the body is dragged after it.
    LocalPoint = BodyA->WorldToLocal(p);
    Anchor = p;
    AnchorVelocity = Vector3D::Zero;
}

void j4RBNailConstraint::ComputeVelocityRows(float* rows)
{
    // Read at the anchor, the same point where the impulses act, so both use one lever even when
    // the body point has drifted.
    WriteRows(BodyA->PointVelocity(Anchor, true) - AnchorVelocity, rows);
}

void j4RBNailConstraint::ApplyTestImpulse(int k)
{
    BodyA->SetImpulseAt(kAxes[k] * RowScale[k], Anchor);
}

void j4RBNailConstraint::ApplyImpulses(const float* m)
{
    BodyA->AddImpulseAt(ScaledVector(RowScale, m), Anchor);
}

bool j4RBNailConstraint::RowJacobians(bool impulse, j4RBRowJacobian* out) const
{
    // Forces act at the nailed point of the body, impulses at the anchor.
    const j4RBBody& a = *BodyA;
    const Vector3D r = impulse ? Anchor - a.Position : kernel::TransformVector(a.Rotation, LocalPoint);
    for (int k = 0; k < 3; ++k) {
        // RowScale multiplies the force alone; the row is read along the bare axis, as the row
        // functions do.
        out[k].Set(0, kAxes[k] * RowScale[k], r, kAxes[k], r);
        out[k].Set(1, Vector3D::Zero, Vector3D::Zero, Vector3D::Zero, Vector3D::Zero);
    }
    return true;
}

void j4RBNailConstraint::Follow(const Vector3D& p, float dt)
{
    // Uses the old anchor, so it must precede the assignment. A move of 0.5 in 0.25 seconds gives
    // 2; a zero or negative step gives no velocity.
    AnchorVelocity = dt > 0.0f ? Vector3D::ScaleLeft(1.0f / dt, p - Anchor) : Vector3D::Zero;
    Anchor = p;
}

// ---- pin

j4RBPinConstraint::j4RBPinConstraint(j4RBBody& a, j4RBBody& b, const Vector3D& p)
    : LocalA(a.WorldToLocal(p)), LocalB(b.WorldToLocal(p))
{
    RowCount = 3;
    BodyA = &a;
    BodyB = &b;
}

void j4RBPinConstraint::ComputeAccelerationRows(float* rows)
{
    const j4RBBody& a = *BodyA;
    const j4RBBody& b = *BodyB;
    const Vector3D pa = a.LocalToWorld(LocalA), pb = b.LocalToWorld(LocalB);
    // A kinematic body counts as unaccelerated, yet its velocity still enters the damping below,
    // since its node may be moving it.
    const Vector3D aa = a.IsSimulated() ? a.PointAcceleration(pa, true) : Vector3D::Zero;
    const Vector3D ab = b.IsSimulated() ? b.PointAcceleration(pb, true) : Vector3D::Zero;
    const Vector3D va = a.PointVelocity(pa, true), vb = b.PointVelocity(pb, true);
    // Written as A minus B, so a positive multiplier pushes A along the axis and B against it.
    WriteRows((aa - ab) - ((pb - pa) * Stiffness + (vb - va) * Damping), rows);
}

void j4RBPinConstraint::ApplyTestForce(int k)
{
    const Vector3D f = kAxes[k] * RowScale[k];
    BodyA->SetForceAt(f, LocalA);
    // The opposite force on the partner keeps the pair's total momentum unchanged by the pin.
    BodyB->SetForceAt(Vector3D::Negate(f), LocalB);
}

void j4RBPinConstraint::ApplyForces(const float* m)
{
    const Vector3D f = ScaledVector(RowScale, m);
    BodyA->AddForceAt(f, LocalA);
    BodyB->AddForceAt(Vector3D::Negate(f), LocalB);
}

void j4RBPinConstraint::SetAnchor(const Vector3D& p)
{
    // Both local points are retaken from one world point, which closes any gap between the bodies
    // at once.
    LocalA = BodyA->WorldToLocal(p);
    LocalB = BodyB->WorldToLocal(p);
    AnchorVelocity = Vector3D::Zero;
}

void j4RBPinConstraint::ComputeVelocityRows(float* rows)
{
    const Vector3D pa = BodyA->LocalToWorld(LocalA), pb = BodyB->LocalToWorld(LocalB);
    // Velocity rows carry no drift correction; only the acceleration rows pull the points back
    // together.
    WriteRows(BodyA->PointVelocity(pa, true) - BodyB->PointVelocity(pb, true), rows);
}

void j4RBPinConstraint::ApplyTestImpulse(int k)
{
    const Vector3D j = kAxes[k] * RowScale[k];
    // A kinematic body's velocities ignore impulses, so leaving it out changes no row.
    if (BodyA->IsSimulated()) {
        BodyA->SetImpulseAt(j, BodyA->LocalToWorld(LocalA));
    }
    if (BodyB->IsSimulated()) {
        BodyB->SetImpulseAt(Vector3D::Negate(j), BodyB->LocalToWorld(LocalB));
    }
}

void j4RBPinConstraint::ApplyImpulses(const float* m)
{
    const Vector3D j = ScaledVector(RowScale, m);
    if (BodyA->IsSimulated()) {
        BodyA->AddImpulseAt(j, BodyA->LocalToWorld(LocalA));
    }
    if (BodyB->IsSimulated()) {
        BodyB->AddImpulseAt(Vector3D::Negate(j), BodyB->LocalToWorld(LocalB));
    }
}

bool j4RBPinConstraint::RowJacobians(bool, j4RBRowJacobian* out) const
{
    // Forces and impulses both act at the local points here, so one set of levers serves both
    // levels and the flag is not needed.
    const Vector3D rA = kernel::TransformVector(BodyA->Rotation, LocalA);
    const Vector3D rB = kernel::TransformVector(BodyB->Rotation, LocalB);
    for (int k = 0; k < 3; ++k) {
        const Vector3D f = kAxes[k] * RowScale[k];
        out[k].Set(0, f, rA, kAxes[k], rA);
        // Both the force and the reading direction are negated, because the row subtracts B's
        // motion from A's.
        out[k].Set(1, Vector3D::Negate(f), rB, Vector3D::Negate(kAxes[k]), rB);
    }
    return true;
}

// ---- hinge

j4RBHingeConstraint::j4RBHingeConstraint(j4RBBody& a, j4RBBody* b, const Vector3D& p, const Vector3D& d)
{
    // Five rows leave one of six relative freedoms, the turn about the axis.
    RowCount = 5;
    BodyA = &a;
    BodyB = b;
    // Needs both body pointers set, since it converts the points for each body.
    SetAxis(p, d);
}

void j4RBHingeConstraint::SetAxis(const Vector3D& p, const Vector3D& d)
{
    const j4RBBody& a = *BodyA;
    // Two points on the axis hold its direction as well as its place. They lie twice the length of
    // d apart.
    const Vector3D p1 = p + d, p2 = p - d;
    LocalA1 = a.WorldToLocal(p1);
    LocalA2 = a.WorldToLocal(p2);
    Axis = d;
    std::tie(PerpendicularU, PerpendicularW) = MakePerpendicularPair(d);
    if (BodyB) {
        LocalB1 = BodyB->WorldToLocal(p1);
        LocalB2 = BodyB->WorldToLocal(p2);
    } else {
        // Taking the anchors back through the body gives them the same rounding as the points they
        // are compared with, so the hinge starts without a gap.
        Anchor1 = a.LocalToWorld(LocalA1);
        Anchor2 = a.LocalToWorld(LocalA2);
    }
}

void j4RBHingeConstraint::Follow(const Vector3D& p, const Vector3D& d, float dt)
{
    // A hinge between two bodies has no world anchors to move.
    if (BodyB) {
        return;
    }
    Axis = d;
    std::tie(PerpendicularU, PerpendicularW) = MakePerpendicularPair(d);
    const Vector3D p1 = p + d, p2 = p - d;
    // Time running back (or standing) gives the anchors no velocity.
    const float rate = dt > 0.0f ? 1.0f / dt : 0.0f;
    // Both velocities need the previous anchors, so the anchors are replaced afterwards. The
    // body's local points stay, which makes the body follow.
    AnchorVelocity1 = (p1 - Anchor1) * rate;
    AnchorVelocity2 = (p2 - Anchor2) * rate;
    Anchor1 = p1;
    Anchor2 = p2;
}

void j4RBHingeConstraint::PointRows(bool acceleration, float* rows) const
{
    const j4RBBody& a = *BodyA;
    const Vector3D pa[2] = {a.LocalToWorld(LocalA1), a.LocalToWorld(LocalA2)};
    Vector3D e[2];
    for (int i = 0; i < 2; ++i) {
        Vector3D q, vq, aq = Vector3D::Zero;
        if (BodyB) {
            q = BodyB->LocalToWorld(i == 0 ? LocalB1 : LocalB2);
            vq = BodyB->PointVelocity(q, true);
            if (acceleration) {
                aq = BodyB->PointAcceleration(q, true);
            }
        } else {
            q = i == 0 ? Anchor1 : Anchor2;
            vq = i == 0 ? AnchorVelocity1 : AnchorVelocity2;
        }
        const Vector3D va = a.PointVelocity(pa[i], true);
        if (acceleration) {
            // The target's lead in position and velocity becomes the acceleration wanted of A's
            // point relative to it, as for the pin.
            const Vector3D correction = (q - pa[i]) * Stiffness + (vq - va) * Damping;
            e[i] = (a.PointAcceleration(pa[i], true) - aq) - correction;
        } else {
            e[i] = va - vq;
        }
    }
    rows[0] = Vector3D::Dot(e[0], Axis);
    rows[1] = Vector3D::Dot(e[0], PerpendicularU);
    rows[2] = Vector3D::Dot(e[0], PerpendicularW);
    // Point 2 has no row along the axis: the body is rigid, so point 1 already stops sliding and a
    // sixth row would only repeat that.
    rows[3] = Vector3D::Dot(e[1], PerpendicularU);
    rows[4] = Vector3D::Dot(e[1], PerpendicularW);
}

void j4RBHingeConstraint::ComputeAccelerationRows(float* rows)
{
    PointRows(true, rows);
}

void j4RBHingeConstraint::ComputeVelocityRows(float* rows)
{
    PointRows(false, rows);
}

void j4RBHingeConstraint::RowForces(const float* m, Vector3D& f1, Vector3D& f2) const
{
    const float* s = RowScale;
    // The reverse of PointRows: each multiplier pushes along the direction in which its row is
    // read, rows 0 to 2 at point 1 and the others at point 2.
    f1 = Axis * (s[0] * m[0]) + PerpendicularU * (s[1] * m[1]) + PerpendicularW * (s[2] * m[2]);
    f2 = PerpendicularU * (s[3] * m[3]) + PerpendicularW * (s[4] * m[4]);
}

void j4RBHingeConstraint::ApplyTestForce(int k)
{
    float unit[5] = {};
    unit[k] = 1.0f;
    // The unit multiplier goes through RowForces too, so test and solved forces can't differ in
    // direction or scale.
    Vector3D f1, f2;
    RowForces(unit, f1, f2);
    // Set comes first to drop the previous load, then Add brings in the second point. The other
    // way round, f2 would be lost.
    BodyA->SetForceAt(f1, LocalA1);
    BodyA->AddForceAt(f2, LocalA2);
    if (BodyB) {
        BodyB->SetForceAt(Vector3D::Negate(f1), LocalB1);
        BodyB->AddForceAt(Vector3D::Negate(f2), LocalB2);
    }
}

void j4RBHingeConstraint::ApplyForces(const float* m)
{
    Vector3D f1, f2;
    RowForces(m, f1, f2);
    BodyA->AddForceAt(f1, LocalA1);
    BodyA->AddForceAt(f2, LocalA2);
    if (BodyB) {
        BodyB->AddForceAt(Vector3D::Negate(f1), LocalB1);
        BodyB->AddForceAt(Vector3D::Negate(f2), LocalB2);
    }
}

void j4RBHingeConstraint::ApplyTestImpulse(int k)
{
    float unit[5] = {};
    unit[k] = 1.0f;
    Vector3D j1, j2;
    RowForces(unit, j1, j2);
    // Same order as for test forces, but the impulse functions expect world points, so the local
    // ones are converted.
    BodyA->SetImpulseAt(j1, BodyA->LocalToWorld(LocalA1));
    BodyA->AddImpulseAt(j2, BodyA->LocalToWorld(LocalA2));
    if (BodyB) {
        BodyB->SetImpulseAt(Vector3D::Negate(j1), BodyB->LocalToWorld(LocalB1));
        BodyB->AddImpulseAt(Vector3D::Negate(j2), BodyB->LocalToWorld(LocalB2));
    }
}

void j4RBHingeConstraint::ApplyImpulses(const float* m)
{
    Vector3D j1, j2;
    RowForces(m, j1, j2);
    BodyA->AddImpulseAt(j1, BodyA->LocalToWorld(LocalA1));
    BodyA->AddImpulseAt(j2, BodyA->LocalToWorld(LocalA2));
    if (BodyB) {
        BodyB->AddImpulseAt(Vector3D::Negate(j1), BodyB->LocalToWorld(LocalB1));
        BodyB->AddImpulseAt(Vector3D::Negate(j2), BodyB->LocalToWorld(LocalB2));
    }
}

bool j4RBHingeConstraint::RowJacobians(bool, j4RBRowJacobian* out) const
{
    // Rows 0 to 2 hold point 1 along the axis and its two perpendiculars,
    // rows 3 and 4 point 2 along the perpendiculars.
    const Vector3D* directions[5] = {&Axis, &PerpendicularU, &PerpendicularW, &PerpendicularU, &PerpendicularW};
    const Vector3D rA[2] = {kernel::TransformVector(BodyA->Rotation, LocalA1),
                            kernel::TransformVector(BodyA->Rotation, LocalA2)};
    Vector3D rB[2] = {Vector3D::Zero, Vector3D::Zero};
    if (BodyB) {
        rB[0] = kernel::TransformVector(BodyB->Rotation, LocalB1);
        rB[1] = kernel::TransformVector(BodyB->Rotation, LocalB2);
    }
    for (int k = 0; k < 5; ++k) {
        const Vector3D& d = *directions[k];
        // Picks the lever: the first three rows act at point 1, the last two at point 2.
        const int point = k < 3 ? 0 : 1;
        const Vector3D f = d * RowScale[k];
        out[k].Set(0, f, rA[point], d, rA[point]);
        if (BodyB) {
            out[k].Set(1, Vector3D::Negate(f), rB[point], Vector3D::Negate(d), rB[point]);
        } else {
            // Without a second body its side is written as zeros, so nothing left in the caller's
            // array enters the matrix.
            out[k].Set(1, Vector3D::Zero, Vector3D::Zero, Vector3D::Zero, Vector3D::Zero);
        }
    }
    return true;
}
