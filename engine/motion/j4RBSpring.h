#pragma once
// Force providers: objects that add to the external force of the bodies
// they act on, each time the world asks for the forces. The spring pulls two
// bodies (or a body and a world point) towards a rest length, with damping.
#include "engine/core/Vector.h"

class j4RBBody;

class j4RBForceProvider {
public:
    static constexpr int kMaxBodies = 4;

    virtual ~j4RBForceProvider() = default;
    virtual void SetTime(float) {}
    // The force and torque on body.
    virtual void Apply(const j4RBBody& body, Vector3D& force, Vector3D& torque) = 0;

    // Tells each of its bodies that it acts on them.
    void RegisterWithBodies();

    j4RBBody* Bodies[kMaxBodies] = {};

protected:
    j4RBForceProvider() = default;
    j4RBForceProvider(const j4RBForceProvider&) = default;
    j4RBForceProvider& operator=(const j4RBForceProvider&) = default;
};

class j4RBSpring : public j4RBForceProvider {
public:
    // body1 pulled towards body2, or towards anchor without a second body.
    j4RBSpring(j4RBBody& body1, j4RBBody* body2, const Vector3D& anchor);

    // Along the line between the ends: k (|d| - rest) - c (v . n), towards
    // the other end on Body1 and the opposite on Body2; never a torque. Ends
    // that coincide give no force.
    void Apply(const j4RBBody& body, Vector3D& force, Vector3D& torque) override;

    j4RBBody& Body1() const { return *Bodies[0]; }
    j4RBBody* Body2() const { return Bodies[1]; }

    float Stiffness = 0.0f;
    float Damping = 0.0f;
    float RestLength = 0.0f;
    Vector3D Anchor = Vector3D::Zero;
};
