/*
 * Evaluates a skeleton joint whose local matrix is the product of three cached factors: a
 * translate side, a rotation and a scale side. SetTime first lets an attached IK handle solve,
 * then compares the fields with cached copies to mark factors dirty, rebuilds the dirty ones and
 * multiplies all three. The handle drives the rotation through SetRotation and ApplyWorldRotation,
 * whose effect reaches TransformMatrix at the next SetTime. A changed scale is passed down to
 * child joints, which marks their translate side dirty.
 */
#include "engine/motion/j4Joint.h"

#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeList.h"
#include "engine/motion/TransformComposition.h"
#include "engine/motion/j4IKHandle.h"

namespace {

template <int Component>
void* PreferredAngleComponent(j4Base& node)
{
    return &(&static_cast<j4Joint&>(node).PreferredAngle.x)[Component];
}

// Exact comparison without a tolerance, so the smallest change counts.
bool Differ(const Vector3D& a, const Vector3D& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

}  // namespace

j4Base* j4Joint::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Joint;
}

void j4Joint::InitAttributeTable(j4AttributeTable& table)
{
    j4Transform::InitAttributeTable(table);
    table.Add("RotateXLocked", AttributeBool, &AttributeField<&j4Joint::RotateXLocked>);
    table.Add("RotateYLocked", AttributeBool, &AttributeField<&j4Joint::RotateYLocked>);
    table.Add("RotateZLocked", AttributeBool, &AttributeField<&j4Joint::RotateZLocked>);
    table.Add("StiffnessX", AttributeFloat, &AttributeField<&j4Joint::StiffnessX>);
    table.Add("StiffnessY", AttributeFloat, &AttributeField<&j4Joint::StiffnessY>);
    table.Add("StiffnessZ", AttributeFloat, &AttributeField<&j4Joint::StiffnessZ>);
    table.Add("PreferredAngleX", AttributeFloat, &PreferredAngleComponent<0>);
    table.Add("PreferredAngleY", AttributeFloat, &PreferredAngleComponent<1>);
    table.Add("PreferredAngleZ", AttributeFloat, &PreferredAngleComponent<2>);
    table.Add("RotateOrient", AttributeVector4D, &AttributeField<&j4Joint::RotateOrient>);
    table.Add("JointOrient", AttributeVector4D, &AttributeField<&j4Joint::JointOrient>);
    table.Add("ParentScaleInverse", AttributeVector3D, &AttributeField<&j4Joint::ParentScaleInverse>);
    table.Add("MotionSelector", AttributeLong, &AttributeField<&j4Joint::MotionSelector>);
}

// The solver reference is typed as a plain node, so its type is tested; anything but an IK handle
// gives null.
j4IKHandle* j4Joint::GetIKHandle() const
{
    j4Base* node = IKSolver.Get();
    return node && node->IsA(j4TypeIKHandle) ? static_cast<j4IKHandle*>(node) : nullptr;
}

void j4Joint::SetTime(float time)
{
    // The solve sets this joint's rotation and evaluates it (through this
    // very operation, which the handle's own guard keeps from recursing).
    if (j4IKHandle* handle = GetIKHandle()) {
        handle->Solve(time);
    }
    if (PullInputs(time)) {
        Flags |= FlagChanged;
    }
    if (Flags & FlagChanged) {
        // FlagChanged alone marks no factor dirty: a value must also differ from its cached copy,
        // so an input that delivers the same value again causes no rebuild.
        if (Differ(Rotate, rotateCache_) || j4Quaternion::NotEquals(Quaternion, quaternionCache_)) {
            rotateCache_ = Rotate;
            quaternionCache_ = Quaternion;
            rotationDirty_ = true;
        }
        if (Differ(Translate, translateCache_)) {
            translateCache_ = Translate;
            translateDirty_ = true;
        }
        if (Differ(Scale, scaleCache_)) {
            scaleCache_ = Scale;
            scaleDirty_ = true;
            PassScaleToChildJoints();
        }
    }
    LastTime = CurrentTime;
    CurrentTime = time;

    // Dirty flags can also come from SetRotation, ApplyWorldRotation, Read or a parent's scale, so
    // they are tested apart from FlagChanged.
    if (!rotationDirty_ && !translateDirty_ && !scaleDirty_) {
        return;
    }
    if (rotationDirty_) {
        // With RotateByMatrix neither branch runs, which keeps the matrix that ApplyWorldRotation
        // stored.
        if (RotateType == RotateByQuaternion) {
            rotationMatrix_ = j4Quaternion::ToMatrix4D(Quaternion);
            Rotate = j4Quaternion::ToEulerAngles(Quaternion);
            rotateCache_ = Rotate;  // describes the rotation just built
        } else if (RotateType != RotateByMatrix) {
            rotationMatrix_ = Matrix4D::FromEulerAngles(Rotate.x, Rotate.y, Rotate.z, static_cast<int>(RotateOrder));
        }
    }
    if (translateDirty_) {
        translateSideMatrix_ = JointTranslateSide(Translate, ParentScaleInverse, JointOrient);
    }
    if (scaleDirty_) {
        scaleSideMatrix_ = JointScaleSide(RotateOrient, Scale);
    }
    // Clean factors are reused: a joint that just turns rebuilds rotationMatrix_ and multiplies it
    // between the two stored sides.
    TransformMatrix = Matrix4D::Multiply(Matrix4D::Multiply(translateSideMatrix_, rotationMatrix_), scaleSideMatrix_);
    rotationDirty_ = translateDirty_ = scaleDirty_ = false;
    // Covers rebuilds that began with a dirty flag alone, such as a new ParentScaleInverse from
    // the parent.
    Flags |= FlagChanged;
}

void j4Joint::PassScaleToChildJoints()
{
    const Vector3D inverse = InverseScale(Scale);
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        j4Base* child = e->node.Get();
        // The exact test leaves out classes derived from j4Joint.
        if (child && child->IsExactType(j4TypeJoint)) {
            auto* joint = static_cast<j4Joint*>(child);
            joint->ParentScaleInverse = inverse;
            // The inverse scale is part of the child's translate side. The flag stays set until
            // the child's next SetTime, so the change is kept even if the child was evaluated
            // before its parent.
            joint->translateDirty_ = true;
        }
    }
}

void j4Joint::SetRotation(const Vector3D& angles)
{
    Rotate = angles;
    Quaternion = j4Quaternion::FromEulerAngles(angles, RotateXYZ);
    RotateType = RotateByAngles;
    // Set here because the cache test in SetTime could miss it: a handle passes the same preferred
    // angles at each solve, while rotationMatrix_ still holds the last solved pose.
    rotationDirty_ = true;
    Flags |= FlagChanged;
}

// Turns the joint by a rotation given in world space. It starts from rotationMatrix_, so after
// SetRotation the joint must be evaluated before this call; Solve does that through
// ComputeWorldMatrixAt.
void j4Joint::ApplyWorldRotation(const j4Quaternion& q)
{
    // The calculation needs a current translate side. translateDirty_ stays set, so SetTime builds
    // it once more.
    if (translateDirty_) {
        translateSideMatrix_ = JointTranslateSide(Translate, ParentScaleInverse, JointOrient);
    }
    rotationMatrix_ = RotateJointInWorld(rotationMatrix_, GetParentWorldMatrix(), translateSideMatrix_, q);
    // Keeps SetTime from overwriting the matrix with one built from Rotate or Quaternion.
    RotateType = RotateByMatrix;
    rotationDirty_ = true;
    Flags |= FlagChanged;
}

// The guard ends a cycle such as a handle whose pole target is a joint that the same handle
// solves. The solver is added after the joint, and not at all if the base refused the joint.
bool j4Joint::AddToEvaluationList(j4NodeListEntry*& head)
{
    if (addingToList_) {
        return false;
    }
    addingToList_ = true;
    const bool accepted = j4Transform::AddToEvaluationList(head);
    if (accepted) {
        if (j4Base* solver = IKSolver.Get()) {
            solver->AddToEvaluationList(head);
        }
    }
    addingToList_ = false;
    return accepted;
}

bool j4Joint::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    return DrawBaseAttributesText(x, y, device);
}

bool j4Joint::Read(j4GraphReader* reader)
{
    j4Transform::Read(reader);
    reader->BeginSection("JOINT_ATTRIBUTES");
    reader->Read("RotateOrient", &RotateOrient, 1);
    reader->Read("JointOrient", &JointOrient, 1);
    reader->Read("ParentScaleInverse", &ParentScaleInverse, 1);
    reader->Read("PreferredAngle", &PreferredAngle, 1);
    reader->Read("MotionSelector", &MotionSelector, 1);
    reader->Read("IKSolver", &IKSolver, 1);
    reader->EndSection();
    // The orients and the inverse scale are not among the cached values.
    rotationDirty_ = translateDirty_ = scaleDirty_ = true;
    return true;
}

bool j4Joint::Write(j4GraphWriter* writer)
{
    // Files know no rotate type for a matrix set directly; its quaternion
    // gives the same rotation.
    const std::uint32_t rotateType = RotateType;
    // The transform's writer works from the members, so type and quaternion are swapped for that
    // call and put back right after it, whether or not it succeeded.
    const j4Quaternion quaternion = Quaternion;
    if (RotateType == RotateByMatrix) {
        RotateType = RotateByQuaternion;
        Quaternion = j4Quaternion::FromMatrix4D(rotationMatrix_);
    }
    bool ok = j4Transform::Write(writer);
    RotateType = rotateType;
    Quaternion = quaternion;

    ok = writer->BeginSection("JOINT_ATTRIBUTES") && ok;
    ok = writer->Write("RotateOrient", &RotateOrient, 1) && ok;
    ok = writer->Write("JointOrient", &JointOrient, 1) && ok;
    ok = writer->Write("ParentScaleInverse", &ParentScaleInverse, 1) && ok;
    ok = writer->Write("PreferredAngle", &PreferredAngle, 1) && ok;
    ok = writer->Write("MotionSelector", &MotionSelector, 1) && ok;
    ok = writer->Write("IKSolver", &IKSolver, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

void j4Joint::ResolveConnections(j4NodeLookup* graph)
{
    j4Transform::ResolveConnections(graph);
    IKSolver.Resolve(graph);
}

// The handle's chain refers to this joint and IKSolver refers back, so each side drops its own
// references.
void j4Joint::ReleaseReferences()
{
    j4Transform::ReleaseReferences();
    IKSolver.Release();
}

j4Base* j4Joint::Clone(j4Base* target)
{
    auto* copy = target ? static_cast<j4Joint*>(target) : new j4Joint;
    j4Transform::Clone(copy);
    copy->RotateXLocked = RotateXLocked;
    copy->RotateYLocked = RotateYLocked;
    copy->RotateZLocked = RotateZLocked;
    copy->StiffnessX = StiffnessX;
    copy->StiffnessY = StiffnessY;
    copy->StiffnessZ = StiffnessZ;
    copy->PreferredAngle = PreferredAngle;
    copy->RotateOrient = RotateOrient;
    copy->JointOrient = JointOrient;
    copy->ParentScaleInverse = ParentScaleInverse;
    copy->MotionSelector = MotionSelector;
    // The matrices travel with the cached values they were built from. With the caches alone,
    // SetTime would see no difference and multiply matrices that do not match the fields.
    copy->scaleSideMatrix_ = scaleSideMatrix_;
    copy->translateSideMatrix_ = translateSideMatrix_;
    copy->rotationMatrix_ = rotationMatrix_;
    copy->rotateCache_ = rotateCache_;
    copy->quaternionCache_ = quaternionCache_;
    copy->translateCache_ = translateCache_;
    copy->scaleCache_ = scaleCache_;
    // A rebuild still pending here is carried out by the copy at its own SetTime.
    copy->scaleDirty_ = scaleDirty_;
    copy->translateDirty_ = translateDirty_;
    copy->rotationDirty_ = rotationDirty_;
    return copy;
}
