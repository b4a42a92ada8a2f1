#pragma once
// The constraint nodes of a rigid-body simulation.
//
// j4RBconstraint joins one or two rigid bodies (j4RBtransform nodes) as a
// nail, pin, spring or hinge. It makes the matching world object once, when
// its connections are resolved, and owns it; the solver's world only refers
// to it. On every evaluation the nail's anchor follows the node's animated
// world position, a one-body hinge its position and z axis, and the spring
// its position and settings.
//
// j4RBcustomConstraint is a placeholder with slots for a spring and a
// constraint object that nothing fills: as loaded it adds nothing.
#include <cstdint>
#include <memory>

#include "engine/core/j4Transform.h"

class j4RBConstraintForce;
class j4RBForceProvider;
class j4RBSpring;
class j4RBtransform;

enum j4RBConstraintType : std::int32_t {
    RBConstraintNail = 0,
    RBConstraintPin = 1,
    RBConstraintSpring = 2,
    RBConstraintHinge = 3,
};
inline constexpr const char* RBConstraintTypeNames[] = {"Nail", "Pin", "Spring", "Hinge", nullptr};

class j4RBconstraint : public j4Transform {
    J4_NODE_TYPE(j4RBconstraint, j4TypeRBconstraint)
    J4_NODE_ATTRIBUTES(j4RBconstraint)

public:
    j4RBconstraint();

    static j4Base* CreateNode(std::uint32_t flags);

    // At a new time: the sources of the connections, the transform's update,
    // then the object placed (on the first evaluation) and moved with the
    // node's world position (and z axis).
    void SetTime(float time) override;
    // The transform's sections, then "RBCONSTRAINT_ATTRIBUTES".
    bool Read(j4GraphReader* reader) override;
    // Resolves the body references in the graph being written first.
    bool Write(j4GraphWriter* writer) override;
    // Resolves the bodies and makes the object for them, once: a nail or
    // hinge needs RigidBody1, a pin both bodies, a spring RigidBody1.
    void ResolveConnections(j4NodeLookup* graph) override;
    // The copy makes its own object when its connections are resolved.
    j4Base* Clone(j4Base* target) override;
    // Lets the bodies go, and the object that refers to their records.
    void ReleaseReferences() override;

    j4RBConstraintForce* GetForceObject() const { return ForceObject.get(); }
    j4RBSpring* GetSpringObject() const { return SpringObject.get(); }

    std::int32_t ConstraintType = RBConstraintNail;  // j4RBConstraintType
    bool Constrain = false;                          // carried through files and clones only
    j4NodeRef RigidBody1;
    j4NodeRef RigidBody2;
    float SpringStiffness = 0.0f;
    float SpringDamping = 0.0f;
    float SpringRestLength = 0.0f;
    Vector3D InitialPosition{0, 0, 0};
    Vector3D HingeAxis{0, 0, 0};
    bool Created = false;
    bool Initialised = false;

protected:
    ~j4RBconstraint() override;

private:
    std::unique_ptr<j4RBConstraintForce> ForceObject;  // nail, pin or hinge
    std::unique_ptr<j4RBSpring> SpringObject;
};

class j4RBcustomConstraint : public j4Base {
    J4_NODE_TYPE(j4RBcustomConstraint, j4TypeRBcustomConstraint)
    J4_NODE_ATTRIBUTES(j4RBcustomConstraint)

public:
    j4RBcustomConstraint() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // The base's update at a new time, then the slots' objects'.
    void SetTime(float time) override;
    // The base section, then "RBCUSTOMCONSTRAINT_ATTRIBUTES".
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;

    bool Constrain = true;
    // Not owned; nothing in the engine fills them.
    j4RBForceProvider* SpringObject = nullptr;
    j4RBConstraintForce* ForceObject = nullptr;

protected:
    ~j4RBcustomConstraint() override = default;
};
