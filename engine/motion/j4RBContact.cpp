/*
 * Turns one touch between two bodies into a single row that the simulator's solver can drive. Init
 * freezes the geometry and the rebound speed from the bodies' state at that moment, so it has to
 * run before an impact changes their velocities. The solver then reads the row, learns how it
 * responds to a unit multiplier, and hands the solved multiplier back to be applied as equal and
 * opposite forces or impulses.
 */
#include "engine/motion/j4RBContact.h"

#include <cmath>

#include "engine/core/MatrixKernels.h"
#include "engine/motion/j4RBBody.h"

void j4RBContact::Init(j4RBBody& a, j4RBBody& b, const Vector3D& point, const Vector3D& normal, float separation)
{
    RowCount = 1;
    BodyA = &a;
    BodyB = &b;
    Normal = normal;
    Point = point;
    LocalA = a.WorldToLocal(point);
    LocalB = b.WorldToLocal(point);
    // Sliding the point back by its signed distance puts it on the face: at separation -0.01 it
    // moves 0.01 along the normal.
    PlaneA = a.WorldToLocal(point - normal * separation);
    NormalA = kernel::TransformVector(a.RotationTranspose, normal);
    // Negative while the bodies close in, so the target below comes out positive.
    const float approach = Vector3D::Dot(b.PointVelocity(point, true) - a.PointVelocity(point, true), normal);
    TargetVelocity = -a.Elasticity * approach;
    // With elasticity 0.5, closing at 4 gives a target of 2, which is kept; closing at 2 gives 1,
    // which becomes 0. The negated test also turns NaN into 0.
    if (!(std::fabs(TargetVelocity) >= kSlowestRebound)) {
        TargetVelocity = 0.0f;
    }
}

void j4RBContact::ComputeAccelerationRows(float* rows)
{
    const Vector3D aA = BodyA->IsSimulated() ? BodyA->PointAcceleration(Point, true) : Vector3D::Zero;
    const Vector3D aB = BodyB->IsSimulated() ? BodyB->PointAcceleration(Point, true) : Vector3D::Zero;
    const Vector3D vA = BodyA->PointVelocity(Point, true);
    const Vector3D vB = BodyB->PointVelocity(Point, true);
    // The normal turns with A's face.
    const Vector3D normalRate = Vector3D::Cross(BodyA->AngularVelocity, Normal);
    rows[0] = Vector3D::Dot(aB - aA, Normal) + 2.0f * Vector3D::Dot(vB - vA, normalRate);
    // Drift: where the vertex is now against where A's face is now.
    const Vector3D vertex = BodyB->LocalToWorld(LocalB);
    const Vector3D normal = kernel::TransformVector(BodyA->Rotation, NormalA);
    const float s = Vector3D::Dot(vertex - BodyA->LocalToWorld(PlaneA), normal);
    const float v = Vector3D::Dot(BodyB->PointVelocity(vertex, true) - BodyA->PointVelocity(vertex, true), normal);
    // At rest with s = 0 this adds 100 * 0.002 = 0.2, so the vertex may still sink; at s = -0.002
    // it adds nothing, and deeper it demands outward acceleration.
    rows[0] += 2.0f * kDriftRate * v + kDriftRate * kDriftRate * (s + kSettleDepth);
}

void j4RBContact::ApplyTestForce(int k)
{
    const Vector3D f = Normal * RowScale[k];
    BodyA->SetForceAt(Vector3D::Negate(f), LocalA);
    BodyB->SetForceAt(f, LocalB);
}

void j4RBContact::ApplyForces(const float* multipliers)
{
    const Vector3D f = Normal * (RowScale[0] * multipliers[0]);
    BodyA->AddForceAt(Vector3D::Negate(f), LocalA);
    BodyB->AddForceAt(f, LocalB);
}

void j4RBContact::ComputeVelocityRows(float* rows)
{
    const Vector3D vA = BodyA->PointVelocity(Point, true);
    const Vector3D vB = BodyB->PointVelocity(Point, true);
    rows[0] = Vector3D::Dot(vB - vA, Normal) - TargetVelocity;
}

void j4RBContact::ApplyTestImpulse(int k)
{
    const Vector3D j = Normal * RowScale[k];
    if (BodyA->IsSimulated()) {
        BodyA->SetImpulseAt(Vector3D::Negate(j), Point);
    }
    if (BodyB->IsSimulated()) {
        BodyB->SetImpulseAt(j, Point);
    }
}

void j4RBContact::ApplyImpulses(const float* multipliers)
{
    const Vector3D j = Normal * (RowScale[0] * multipliers[0]);
    if (BodyA->IsSimulated()) {
        BodyA->AddImpulseAt(Vector3D::Negate(j), Point);
    }
    if (BodyB->IsSimulated()) {
        BodyB->AddImpulseAt(j, Point);
    }
}

bool j4RBContact::RowJacobians(bool impulse, j4RBRowJacobian* rows) const
{
    // Forces act at the contact's points as they move with each body,
    // impulses at the contact point; both rows read the contact point.
    j4RBRowJacobian& out = rows[0];
    // Must match what the test force or impulse applies, scale included, since the matrix is built
    // from these values instead of being measured. The reading side stays unscaled, as in the row
    // functions.
    const Vector3D f = Normal * RowScale[0];
    const Vector3D qA = Point - BodyA->Position, qB = Point - BodyB->Position;
    const Vector3D rA = impulse ? qA : kernel::TransformVector(BodyA->Rotation, LocalA);
    const Vector3D rB = impulse ? qB : kernel::TransformVector(BodyB->Rotation, LocalB);
    out.Set(0, Vector3D::Negate(f), rA, Vector3D::Negate(Normal), qA);
    out.Set(1, f, rB, Normal, qB);
    return true;
}
