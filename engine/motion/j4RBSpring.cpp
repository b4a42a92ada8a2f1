/*
 * Computes the damped pull between two bodies, or between a body and the anchor, and registers a
 * provider with the bodies it acts on. Apply changes only its two outputs, so each end is asked
 * separately.
 */
#include "engine/motion/j4RBSpring.h"

#include "engine/motion/j4RBBody.h"

void j4RBForceProvider::RegisterWithBodies()
{
    for (j4RBBody* body : Bodies) {
        if (body) {
            body->AddForceProvider(this);
        }
    }
}

j4RBSpring::j4RBSpring(j4RBBody& body1, j4RBBody* body2, const Vector3D& anchor) : Anchor(anchor)
{
    Bodies[0] = &body1;
    Bodies[1] = body2;
}

void j4RBSpring::Apply(const j4RBBody& body, Vector3D& force, Vector3D& torque)
{
    const j4RBBody& one = Body1();
    const j4RBBody* two = Body2();
    // The ends are the points whose body coordinates are the bodies'
    // centre-of-mass values.
    const Vector3D p1 = one.LocalToWorld(one.CenterOfMass);
    const Vector3D p2 = two ? two->LocalToWorld(two->CenterOfMass) : Anchor;
    const Vector3D v = two ? one.Velocity - two->Velocity : one.Velocity;
    const Vector3D d = p2 - p1;
    const Vector3D n = Vector3D::Normalize(d);
    // v . n is the closing speed, so damping weakens the pull while the ends approach: stiffness
    // 10, length 3, rest 2, damping 2 and closing speed 0.5 give 10 - 1 = 9.
    const float f = Stiffness * (Vector3D::Length(d) - RestLength) - Damping * Vector3D::Dot(v, n);
    force = Vector3D::ScaleLeft(&body == two ? -f : f, n);
    torque = Vector3D::Zero;
}
