#pragma once
// j4IKHandle: an inverse-kinematics handle. Its world position is the goal
// that a chain of joints must reach: a two-bone analytic solve turns the
// chain's first and last joints so that the end effector (a point fixed in
// the last joint's frame) lands on the handle. A pole vector, or a pole
// target node, chooses the plane in which the chain bends; Twist turns the
// whole chain about the line to the goal. Every solve starts again from the
// joints' preferred angles, so results never drift from frame to frame.
//
// The solve runs whenever the handle evaluates and whenever a joint of its
// chain evaluates (the joint lets it run first).
#include "engine/core/j4Transform.h"

class j4Joint;

class j4IKHandle : public j4Transform {
    J4_NODE_TYPE(j4IKHandle, j4TypeIKHandle)
    J4_NODE_ATTRIBUTES(j4IKHandle)

public:
    static constexpr int kMaxChainLength = 8;

    j4IKHandle() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Solve.
    void SetTime(float time) override;
    // The handle, then its pole target (so the target comes first).
    bool AddToEvaluationList(j4NodeListEntry*& head) override;
    // The transform's sections, then "IKHANDLE_ATTRIBUTES".
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // Resolves the joints and the pole target, then rebuilds the chain by
    // walking up from EndJoint to StartJoint (or to the top of the
    // skeleton), making this handle the IK solver of every joint on it.
    void ResolveConnections(j4NodeLookup* graph) override;
    j4Base* Clone(j4Base* target) override;
    void ReleaseReferences() override;

    // Evaluates the handle as a transform, then (when enabled and not
    // already solving, with a chain) poses the chain's first and last
    // joints. Joints between them are not moved.
    virtual void Solve(float time);

    std::int32_t GetChainLength() const { return chainLength_; }
    // The i-th joint from the root end of the chain, or null.
    j4Joint* GetChainJoint(int i) const;

    j4NodeRef StartJoint;
    j4NodeRef EndJoint;
    // The end effector in the last joint's frame, a homogeneous point.
    Vector4D EndEffectorTranslate{0, 0, 0, 0};
    // The bend-plane direction in the handle's parent space.
    Vector3D PoleVector{0, 0, 0};
    // When set, its position replaces the pole vector.
    j4NodeRef PoleVectorTarget;
    float Twist = 0.0f;  // radians
    // Off: the handle is a plain transform.
    bool SolverEnable = true;

protected:
    ~j4IKHandle() override = default;

private:
    j4NodeRef chain_[kMaxChainLength];
    std::int32_t chainLength_ = 0;
    bool solving_ = false;
    bool addingToList_ = false;
};
