#pragma once
// j4RBBody: the rigid-body world's record of one body. Its node makes and
// owns it; the world, the constraints and the springs only refer to it.
//
// The state of a body is 13 floats: position of the centre of mass (3),
// orientation quaternion x, y, z, w (4), linear momentum (3), angular
// momentum (3). Everything else is derived from the state or summed from
// forces.
//
// Only a body that is Active, with a finite mass above 0 and an inertia
// tensor whose inverse is finite, is simulated. Any other body is
// kinematic: it has infinite mass (forces and impulses do not move it, its
// inverse mass and inertia count as 0) and its velocities are the ones its
// node gives it.
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/j4Quaternion.h"

class j4RBForceProvider;
class j4RBGeometry;

class j4RBBody {
public:
    static constexpr int kStateSize = 13;

    j4RBBody() = default;
    j4RBBody(const j4RBBody&) = delete;
    j4RBBody& operator=(const j4RBBody&) = delete;

    // Sets InertiaBody and its inverse.
    void SetInertiaTensor(const Matrix3D& tensor);

    // Active, with a usable mass and tensor: as found by the last
    // RefreshSimulated (which ComputeDerived, SetInertiaTensor and every
    // world step run; SetState, which only the world's step calls, keeps
    // it).
    bool IsSimulated() const { return simulated_; }
    bool RefreshSimulated();
    // 1 / m of a simulated body, 0 of any other.
    float InverseMass() const { return IsSimulated() ? 1.0f / Mass : 0.0f; }

    // v, R, R^T, I^-1 and omega from the state (a kinematic body keeps its
    // node's velocities and an inverse inertia of 0).
    void ComputeDerived();
    void GetState(float* out) const;
    void SetState(const float* state);
    void Derivative(float* out) const;
    // ExternalForce/Torque from the constant values and the force providers.
    void ComputeExternalForces(float time);
    void SumForces();
    void UpdateAccelerations();

    void ClearConstraintForce();
    // f acting at p, a point in body coordinates (relative to the centre of
    // mass, unrotated).
    void SetForceAt(const Vector3D& f, const Vector3D& p);
    void AddForceAt(const Vector3D& f, const Vector3D& p);

    void ClearImpulse();
    // j acting at the world point p.
    void SetImpulseAt(const Vector3D& j, const Vector3D& p);
    void AddImpulseAt(const Vector3D& j, const Vector3D& p);
    // Velocities as they would be with the accumulated impulse applied.
    void VelocitiesWithImpulse();
    void ApplyImpulse();

    void SetVelocity(const Vector3D& v);
    void SetSpin(const Vector3D& omega);

    Vector3D WorldToLocal(const Vector3D& p) const;
    Vector3D LocalToWorld(const Vector3D& p) const;
    Vector3D PointVelocity(const Vector3D& p, bool world) const;
    Vector3D PointAcceleration(const Vector3D& p, bool world) const;

    // A kinematic body follows its node: the velocities come from the move
    // over 1/invDt seconds.
    void SetPositionKinematic(const Vector3D& p, float invDt);
    void SetOrientationKinematic(const j4Quaternion& q, float invDt);

    void AddForceProvider(j4RBForceProvider* provider) { ForceProviders.push_back(provider); }

    // Whether the "treated as inactive" line was written for this body.
    bool ReportedUnusable = false;

    bool Active = false;
    float Mass = 1.0f;
    Matrix3D InertiaBody = Matrix3D::Identity;
    Matrix3D InverseInertiaBody = Matrix3D::Identity;
    Vector3D CenterOfMass = Vector3D::Zero;
    Vector3D Scale = Vector3D::One;
    float Elasticity = 0.0f;
    Vector3D Position = Vector3D::Zero;
    j4Quaternion Orientation = j4Quaternion::Identity;
    Vector3D LinearMomentum = Vector3D::Zero;
    Vector3D AngularMomentum = Vector3D::Zero;
    Matrix3D InverseInertiaWorld = Matrix3D::Identity;
    Matrix3D Rotation = Matrix3D::Identity;
    Matrix3D RotationTranspose = Matrix3D::Identity;
    Vector3D Velocity = Vector3D::Zero;
    Vector3D AngularVelocity = Vector3D::Zero;
    Vector3D AngularAcceleration = Vector3D::Zero;
    Vector3D LinearAcceleration = Vector3D::Zero;
    Vector3D Force = Vector3D::Zero;
    Vector3D Torque = Vector3D::Zero;
    Vector3D ExternalForce = Vector3D::Zero;
    Vector3D ExternalTorque = Vector3D::Zero;
    Vector3D ConstraintForce = Vector3D::Zero;
    Vector3D ConstraintTorque = Vector3D::Zero;
    Vector3D ConstantForce = Vector3D::Zero;
    Vector3D ConstantTorque = Vector3D::Zero;
    Vector3D Impulse = Vector3D::Zero;
    Vector3D AngularImpulse = Vector3D::Zero;
    std::vector<j4RBForceProvider*> ForceProviders;
    bool ForcesDirty = true;
    bool DerivedDirty = true;
    j4RBGeometry* Geometry = nullptr;

private:
    bool simulated_ = false;

    // R, R^T from the normalised orientation (a zero or broken one becomes
    // the identity).
    void UpdateRotation();
    // ComputeDerived for the body as last found simulated or not.
    void Derive();
};
