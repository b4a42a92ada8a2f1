/*
 * Keeps a body's momenta, the velocities derived from them and its accelerations in step. For
 * integration, GetState and Derivative write arrays of one layout, and SetState takes such a state
 * back and rederives the rest. Forces are gathered in an external and a constraint part, and two
 * dirty flags put off summing them and finding accelerations until UpdateAccelerations. Impulses
 * collect apart from the momenta, so their effect on the velocities can be tried before
 * ApplyImpulse makes it permanent.
 */
#include "engine/motion/j4RBBody.h"

#include <cmath>

#include "engine/core/MatrixKernels.h"
#include "engine/motion/j4RBSpring.h"

namespace {

bool IsFinite(const Matrix3D& m)
{
    for (float v : m.m) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

// R * m * R^T.
Matrix3D Rotate(const Matrix3D& r, const Matrix3D& rt, const Matrix3D& m)
{
    return kernel::Multiply(kernel::Multiply(r, m), rt);
}

// A momentum from a mass or tensor that is unusable (or a product that
// overflows) is 0: a kinematic body's momentum is never integrated, and a
// state must never hold a non-number.
Vector3D FiniteOrZero(const Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : Vector3D::Zero;
}

Vector3D Momentum(float m, const Vector3D& v)
{
    return FiniteOrZero(Vector3D::ScaleLeft(m, v));
}

}  // namespace

void j4RBBody::SetInertiaTensor(const Matrix3D& tensor)
{
    InertiaBody = tensor;
    InverseInertiaBody = Matrix3D::Inverse(tensor);
    // The world-space inverse is not rebuilt here; it keeps its old value until the state is next
    // derived.
    RefreshSimulated();
}

bool j4RBBody::RefreshSimulated()
{
    // The answer is cached, so a change to Active or Mass has no effect on IsSimulated until this
    // runs again.
    simulated_ =
        Active && std::isfinite(Mass) && Mass > 0.0f && IsFinite(InverseInertiaBody) && IsFinite(InertiaBody);
    return simulated_;
}

void j4RBBody::UpdateRotation()
{
    const j4Quaternion& q = Orientation;
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // The negated comparison also catches a NaN, and the second test a sum that overflowed to
    // infinity.
    if (!(n > 0.0f) || !std::isfinite(n)) {
        Orientation = j4Quaternion::Identity;
    }
    // Only the matrix is built from the normalised quaternion; a usable Orientation keeps its own
    // length.
    Rotation = kernel::ToMatrix3D(kernel::Normalize(Orientation));
    RotationTranspose = Matrix3D::Transpose(Rotation);
}

void j4RBBody::ComputeDerived()
{
    // Must come first, because Derive branches on the flag it sets.
    RefreshSimulated();
    Derive();
}

void j4RBBody::Derive()
{
    UpdateRotation();
    if (simulated_) {
        Velocity = Vector3D::Divide(LinearMomentum, Mass);
        // Needs the rotation refreshed above, and must itself precede the angular velocity, which
        // is read through it.
        InverseInertiaWorld = Rotate(Rotation, RotationTranspose, InverseInertiaBody);
        AngularVelocity = kernel::TransformVector(InverseInertiaWorld, AngularMomentum);
    } else {
        InverseInertiaWorld = Matrix3D::Zero;
    }
    // The accelerations depend on the rotation and the spin, so they are out of date even if no
    // force changed.
    DerivedDirty = true;
}

void j4RBBody::GetState(float* out) const
{
    out[0] = Position.x;
    out[1] = Position.y;
    out[2] = Position.z;
    out[3] = Orientation.x;
    out[4] = Orientation.y;
    out[5] = Orientation.z;
    out[6] = Orientation.w;
    out[7] = LinearMomentum.x;
    out[8] = LinearMomentum.y;
    out[9] = LinearMomentum.z;
    out[10] = AngularMomentum.x;
    out[11] = AngularMomentum.y;
    out[12] = AngularMomentum.z;
}

void j4RBBody::SetState(const float* s)
{
    Position = {s[0], s[1], s[2]};
    Orientation = {s[3], s[4], s[5], s[6]};
    LinearMomentum = {s[7], s[8], s[9]};
    AngularMomentum = {s[10], s[11], s[12]};
    Derive();
}

void j4RBBody::Derivative(float* out) const
{
    // The spin is in world space, so it multiplies from the left, and the quaternion changes at
    // half that product. For the identity orientation and a spin of 2 about z, the z component
    // grows at 1.
    const j4Quaternion spin = kernel::Multiply(
        {AngularVelocity.x, AngularVelocity.y, AngularVelocity.z, 0.0f}, Orientation);
    out[0] = Velocity.x;
    out[1] = Velocity.y;
    out[2] = Velocity.z;
    out[3] = 0.5f * spin.x;
    out[4] = 0.5f * spin.y;
    out[5] = 0.5f * spin.z;
    out[6] = 0.5f * spin.w;
    // Force and Torque are copied as last summed; pending changes must have gone through SumForces
    // before this is called.
    out[7] = Force.x;
    out[8] = Force.y;
    out[9] = Force.z;
    out[10] = Torque.x;
    out[11] = Torque.y;
    out[12] = Torque.z;
}

void j4RBBody::ComputeExternalForces(float)
{
    ExternalForce = ConstantForce;
    ExternalTorque = ConstantTorque;
    for (j4RBForceProvider* provider : ForceProviders) {
        // Each provider starts from zeroed values of its own, so it can't overwrite what the
        // earlier ones added.
        Vector3D f = Vector3D::Zero, t = Vector3D::Zero;
        provider->Apply(*this, f, t);
        Vector3D::AddAssign(ExternalForce, f);
        Vector3D::AddAssign(ExternalTorque, t);
    }
    ForcesDirty = true;
}

void j4RBBody::SumForces()
{
    Force = ExternalForce + ConstraintForce;
    Torque = ExternalTorque + ConstraintTorque;
    ForcesDirty = false;
    DerivedDirty = true;
}

void j4RBBody::UpdateAccelerations()
{
    // Summing comes first because it sets DerivedDirty, which makes the block below recompute the
    // accelerations.
    if (ForcesDirty) {
        SumForces();
    }
    if (DerivedDirty) {
        if (IsSimulated()) {
            const Vector3D gyroscopic = Vector3D::Cross(AngularMomentum, AngularVelocity);
            AngularAcceleration = kernel::TransformVector(InverseInertiaWorld, gyroscopic + Torque);
            LinearAcceleration = Vector3D::ScaleLeft(1.0f / Mass, Force);
        } else {
            AngularAcceleration = Vector3D::Zero;
            LinearAcceleration = Vector3D::Zero;
        }
        DerivedDirty = false;
    }
}

void j4RBBody::ClearConstraintForce()
{
    // Clearing what is already clear leaves the sums as they are: the
    // constraint measurement clears every body for each row and relies on
    // untouched bodies keeping their accelerations without recomputing them.
    const bool clear = ConstraintForce.x == 0.0f && ConstraintForce.y == 0.0f && ConstraintForce.z == 0.0f &&
                       ConstraintTorque.x == 0.0f && ConstraintTorque.y == 0.0f && ConstraintTorque.z == 0.0f;
    if (!clear) {
        ConstraintForce = Vector3D::Zero;
        ConstraintTorque = Vector3D::Zero;
        ForcesDirty = true;
    }
}

void j4RBBody::SetForceAt(const Vector3D& f, const Vector3D& p)
{
    // Replaces the whole constraint load, whereas AddForceAt adds to it. The point is only
    // rotated, because the lever starts at the centre of mass: unrotated, force (0, 1, 0) at (1,
    // 0, 0) gives torque (0, 0, 1).
    ConstraintForce = f;
    ConstraintTorque = Vector3D::Cross(kernel::TransformVector(Rotation, p), f);
    ForcesDirty = true;
}

void j4RBBody::AddForceAt(const Vector3D& f, const Vector3D& p)
{
    Vector3D::AddAssign(ConstraintForce, f);
    Vector3D::AddAssign(ConstraintTorque, Vector3D::Cross(kernel::TransformVector(Rotation, p), f));
    ForcesDirty = true;
}

void j4RBBody::ClearImpulse()
{
    Impulse = Vector3D::Zero;
    AngularImpulse = Vector3D::Zero;
}

void j4RBBody::SetImpulseAt(const Vector3D& j, const Vector3D& p)
{
    Impulse = j;
    // Impulses take a world point, unlike the force functions, so the lever is found by
    // subtracting Position.
    AngularImpulse = Vector3D::Cross(p - Position, j);
}

void j4RBBody::AddImpulseAt(const Vector3D& j, const Vector3D& p)
{
    Vector3D::AddAssign(Impulse, j);
    Vector3D::AddAssign(AngularImpulse, Vector3D::Cross(p - Position, j));
}

void j4RBBody::VelocitiesWithImpulse()
{
    if (!IsSimulated()) {
        return;
    }
    // Starts from the unchanged momenta, so repeated trials don't pile up: with mass 2, momentum 4
    // and impulse 2 the velocity is 3, however often this runs.
    Velocity = Vector3D::Divide(LinearMomentum + Impulse, Mass);
    AngularVelocity = kernel::TransformVector(InverseInertiaWorld, AngularMomentum + AngularImpulse);
}

void j4RBBody::ApplyImpulse()
{
    if (IsSimulated()) {
        Vector3D::AddAssign(LinearMomentum, Impulse);
        Vector3D::AddAssign(AngularMomentum, AngularImpulse);
        Velocity = Vector3D::Divide(LinearMomentum, Mass);
        AngularVelocity = kernel::TransformVector(InverseInertiaWorld, AngularMomentum);
    }
    // A kinematic body drops its impulse too, so nothing carries over to the next round.
    ClearImpulse();
}

void j4RBBody::SetVelocity(const Vector3D& v)
{
    Velocity = v;
    LinearMomentum = Momentum(Mass, v);
}

void j4RBBody::SetSpin(const Vector3D& omega)
{
    // The tensor is turned into world space below, which needs a rotation that matches the current
    // orientation.
    UpdateRotation();
    AngularMomentum =
        FiniteOrZero(kernel::TransformVector(Rotate(Rotation, RotationTranspose, InertiaBody), omega));
    AngularVelocity = omega;
}

Vector3D j4RBBody::WorldToLocal(const Vector3D& p) const
{
    // The transpose of a rotation is its inverse, so this undoes LocalToWorld.
    return kernel::TransformVector(RotationTranspose, p - Position);
}

Vector3D j4RBBody::LocalToWorld(const Vector3D& p) const
{
    return kernel::TransformVector(Rotation, p) + Position;
}

Vector3D j4RBBody::PointVelocity(const Vector3D& p, bool world) const
{
    const Vector3D w = world ? p : LocalToWorld(p);
    return Velocity + Vector3D::Cross(AngularVelocity, w - Position);
}

Vector3D j4RBBody::PointAcceleration(const Vector3D& p, bool world) const
{
    const Vector3D r = (world ? p : LocalToWorld(p)) - Position;
    // Linear, tangential and centripetal parts. A spin of 2 about z at r = (1, 0, 0) contributes
    // (-4, 0, 0), toward the centre.
    return LinearAcceleration + Vector3D::Cross(AngularAcceleration, r) +
           Vector3D::Cross(AngularVelocity, Vector3D::Cross(AngularVelocity, r));
}

void j4RBBody::SetPositionKinematic(const Vector3D& p, float invDt)
{
    // Read before Position is overwritten, or the move would be zero.
    Velocity = (p - Position) * invDt;
    Position = p;
    LinearMomentum = Momentum(Mass, Velocity);
}

void j4RBBody::SetOrientationKinematic(const j4Quaternion& q, float invDt)
{
    // Replaces an unusable old orientation with the identity before it is inverted below.
    UpdateRotation();
    const j4Quaternion rate = j4Quaternion::ScaleLeft(invDt, j4Quaternion::Subtract(q, Orientation));
    // Solves the quaternion rate equation for the spin: omega = 2 q' q^-1, with q' the difference
    // over the step. It needs the old orientation, so it comes before the assignment.
    const j4Quaternion spin =
        j4Quaternion::Multiply(j4Quaternion::ScaleLeft(2.0f, rate), j4Quaternion::Inverse(Orientation));
    AngularVelocity = {spin.x, spin.y, spin.z};
    Orientation = q;
    UpdateRotation();
    // The new rotation and a fresh usability check decide the world inverse, which stays zero for
    // a kinematic body.
    InverseInertiaWorld =
        RefreshSimulated() ? Rotate(Rotation, RotationTranspose, InverseInertiaBody) : Matrix3D::Zero;
    AngularMomentum =
        FiniteOrZero(kernel::TransformVector(Rotate(Rotation, RotationTranspose, InertiaBody), AngularVelocity));
}
