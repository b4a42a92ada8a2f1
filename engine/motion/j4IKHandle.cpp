/*
 * Poses a joint chain so that its end effector reaches the handle. ResolveConnections turns the
 * stored node references into an array of joints, root end first. Solve resets the two end joints
 * of that array, measures world positions, asks SolveTwoBoneIK for two world rotations and applies
 * them, the lower joint first. Joints call Solve from their own SetTime and Solve evaluates
 * joints, so the solving_ flag breaks that loop; addingToList_ does the same for the evaluation
 * list.
 */
#include "engine/motion/j4IKHandle.h"

#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/motion/IKSolve.h"
#include "engine/motion/j4Joint.h"
#include "platform/debug.h"

namespace {

// Lets the table address one axis as a plain float by stepping Component floats on from x, so 2
// gives z. This relies on x, y and z being adjacent in Vector3D.
template <int Component>
void* PoleVectorComponent(j4Base& node)
{
    return &(&static_cast<j4IKHandle&>(node).PoleVector.x)[Component];
}

// Null both for a null node and for one that is not a joint, so callers need one test.
j4Joint* AsJoint(j4Base* node)
{
    return node && node->IsA(j4TypeJoint) ? static_cast<j4Joint*>(node) : nullptr;
}

Vector3D Position(const Matrix4D& m)
{
    return {m.m[12], m.m[13], m.m[14]};
}

Vector3D Xyz(const Vector4D& v)
{
    return {v.x, v.y, v.z};
}

}  // namespace

j4Base* j4IKHandle::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4IKHandle;
}

void j4IKHandle::InitAttributeTable(j4AttributeTable& table)
{
    j4Transform::InitAttributeTable(table);
    table.Add("PoleVector", AttributeVector3D, &AttributeField<&j4IKHandle::PoleVector>);
    table.Add("PoleVectorX", AttributeFloat, &PoleVectorComponent<0>);
    table.Add("PoleVectorY", AttributeFloat, &PoleVectorComponent<1>);
    table.Add("PoleVectorZ", AttributeFloat, &PoleVectorComponent<2>);
    table.Add("Twist", AttributeFloat, &AttributeField<&j4IKHandle::Twist>);
    table.Add("EndEffectorTranslate", AttributeVector4D, &AttributeField<&j4IKHandle::EndEffectorTranslate>);
    table.Add("SolverEnable", AttributeBool, &AttributeField<&j4IKHandle::SolverEnable>);
}

// The range test matters for an empty chain: Solve then asks for index -1 and gets null.
j4Joint* j4IKHandle::GetChainJoint(int i) const
{
    return i >= 0 && i < chainLength_ ? AsJoint(chain_[i].Get()) : nullptr;
}

void j4IKHandle::SetTime(float time)
{
    Solve(time);
}

void j4IKHandle::Solve(float time)
{
    // Comes before the tests below, so the handle's own transform is evaluated even when no solve
    // follows.
    j4Transform::SetTime(time);
    j4Joint* a = GetChainJoint(0);
    j4Joint* b = GetChainJoint(chainLength_ - 1);
    // Without a chain (no end joint, or one that did not resolve) the handle
    // is a plain transform.
    if (!SolverEnable || solving_ || !a || !b) {
        return;
    }
    // Evaluating the joints below calls their SetTime, which calls Solve again; with the flag set,
    // that inner call stops at the test above.
    solving_ = true;

    // Replaces the matrix rotation that the previous solve left on both joints.
    a->SetRotation(a->PreferredAngle);
    b->SetRotation(b->PreferredAngle);

    // World matrices at this time, each evaluating its node. Joints between
    // a and b keep last frame's world matrices, which a longer chain cannot
    // use: b's ancestors are evaluated again then.
    Matrix4D worldA, worldB, worldHandle;
    a->ComputeWorldMatrixAt(&worldA, time, true);
    // With two joints the flag is false, since b's parent is a, evaluated just above; with three
    // it is true.
    b->ComputeWorldMatrixAt(&worldB, time, chainLength_ > 2);
    ComputeWorldMatrixAt(&worldHandle, time, true);

    const Vector3D goal = Position(worldHandle);
    const Vector3D effector = Xyz(Matrix4D::TransformVector4D(worldB, EndEffectorTranslate));
    const Vector3D pointB = Position(worldB);
    const Vector3D pointA = Position(worldA);

    Vector3D pole;
    if (j4Base* target = PoleVectorTarget.Get(); target && target->IsA(j4TypeHierarchyBase)) {
        // A target that is not a j4Transform supplies its stored world matrix; a transform is
        // evaluated at this time instead.
        Matrix4D targetWorld = static_cast<j4HierarchyBase*>(target)->WorldTransformMatrix;
        if (target->IsA(j4TypeTransform)) {
            static_cast<j4Transform*>(target)->ComputeWorldMatrixAt(&targetWorld, time, true);
        }
        // The target gives a position, so the direction runs from the chain's root joint to it.
        pole = Vector3D::Subtract(Position(targetWorld), pointA);
    } else if (IsTopLevel()) {
        pole = PoleVector;
    } else {
        pole = Matrix4D::RotateDirection(pParent->WorldTransformMatrix, PoleVector);
    }

    const j4TwoBoneRotations r = SolveTwoBoneIK(pointA, pointB, effector, goal, pole, Twist);
    // b first, while a still has its preferred rotation.
    b->ApplyWorldRotation(r.jointB);
    b->SetTime(time);
    a->ApplyWorldRotation(r.jointA);
    a->SetTime(time);

    LastTime = CurrentTime;
    CurrentTime = time;
    solving_ = false;
}

// A second call while the first is still running, as when the pole target's own dependencies lead
// back here, returns false and ends the cycle. The target is added once the base has accepted the
// handle, and its own answer is ignored.
bool j4IKHandle::AddToEvaluationList(j4NodeListEntry*& head)
{
    if (addingToList_) {
        return false;
    }
    addingToList_ = true;
    const bool accepted = j4Transform::AddToEvaluationList(head);
    if (accepted) {
        if (j4Base* target = PoleVectorTarget.Get()) {
            target->AddToEvaluationList(head);
        }
    }
    addingToList_ = false;
    return accepted;
}

bool j4IKHandle::Read(j4GraphReader* reader)
{
    j4Transform::Read(reader);
    reader->BeginSection("IKHANDLE_ATTRIBUTES");
    // The chain itself is not stored: ResolveConnections rebuilds it from the joint references.
    reader->Read("StartJoint", &StartJoint, 1);
    reader->Read("EndJoint", &EndJoint, 1);
    reader->Read("PoleVector", &PoleVector, 1);
    reader->Read("PoleVectorTarget", &PoleVectorTarget, 1);
    reader->Read("Twist", &Twist, 1);
    reader->Read("EndEffectorTranslate", &EndEffectorTranslate, 1);
    reader->Read("SolverEnable", &SolverEnable, 1);
    reader->EndSection();
    return true;
}

bool j4IKHandle::Write(j4GraphWriter* writer)
{
    bool ok = j4Transform::Write(writer);
    ok = writer->BeginSection("IKHANDLE_ATTRIBUTES") && ok;
    ok = writer->Write("StartJoint", &StartJoint, 1) && ok;
    ok = writer->Write("EndJoint", &EndJoint, 1) && ok;
    ok = writer->Write("PoleVector", &PoleVector, 1) && ok;
    ok = writer->Write("PoleVectorTarget", &PoleVectorTarget, 1) && ok;
    ok = writer->Write("Twist", &Twist, 1) && ok;
    ok = writer->Write("EndEffectorTranslate", &EndEffectorTranslate, 1) && ok;
    ok = writer->Write("SolverEnable", &SolverEnable, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

void j4IKHandle::ResolveConnections(j4NodeLookup* graph)
{
    j4Transform::ResolveConnections(graph);
    StartJoint.Resolve(graph);
    EndJoint.Resolve(graph);
    PoleVectorTarget.Resolve(graph);

    // Old links go first, so resolving again to a shorter chain leaves no stale joints behind.
    for (j4NodeRef& link : chain_) {
        link.Release();
    }
    chainLength_ = 0;
    j4Joint* found[kMaxChainLength];
    int count = 0;
    const j4Base* start = StartJoint.Get();
    // Collects from the end joint upwards. For a wrist below an elbow below a shoulder that is
    // StartJoint, found holds wrist, elbow, shoulder and count is 3; the copy loop then puts
    // found[2], the shoulder, in chain_[0].
    for (j4Joint* j = AsJoint(EndJoint.Get()); j;) {
        if (count == kMaxChainLength) {
            plat::DebugPrintf("j4IKHandle: the chain of %s is longer than %d joints; its upper end is left out\n",
                              NodeName.Text() ? NodeName.Text() : "(unnamed)", kMaxChainLength);
            break;
        }
        j->IKSolver.Assign(this);
        found[count++] = j;
        // The walk also ends where the skeleton does: at the top, or below
        // a node that is not a joint.
        if (j == start || j->IsTopLevel()) {
            break;
        }
        j = AsJoint(j->pParent);
    }
    // The root end first.
    for (int i = 0; i < count; ++i) {
        chain_[i].Assign(found[count - 1 - i]);
    }
    chainLength_ = count;
}

void j4IKHandle::ReleaseReferences()
{
    j4Transform::ReleaseReferences();
    StartJoint.Release();
    EndJoint.Release();
    PoleVectorTarget.Release();
    for (j4NodeRef& link : chain_) {
        link.Release();
    }
    // A length of zero makes GetChainJoint return null, so a later Solve stops after the plain
    // transform.
    chainLength_ = 0;
}

j4Base* j4IKHandle::Clone(j4Base* target)
{
    // solving_ and addingToList_ are not copied: they describe a call in progress, not the node.
    auto* copy = target ? static_cast<j4IKHandle*>(target) : new j4IKHandle;
    j4Transform::Clone(copy);
    copy->StartJoint.CopyFrom(StartJoint);
    copy->EndJoint.CopyFrom(EndJoint);
    copy->EndEffectorTranslate = EndEffectorTranslate;
    for (int i = 0; i < kMaxChainLength; ++i) {
        copy->chain_[i].CopyFrom(chain_[i]);
    }
    copy->chainLength_ = chainLength_;
    copy->PoleVector = PoleVector;
    copy->PoleVectorTarget.CopyFrom(PoleVectorTarget);
    copy->Twist = Twist;
    copy->SolverEnable = SolverEnable;
    return copy;
}
