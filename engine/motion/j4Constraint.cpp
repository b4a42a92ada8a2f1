/*
 * Solves a weighted constraint: on each SetTime it gathers its targets' world matrices, combines
 * them and brings the outcome into the driven node's parent space. Three of the four solvers then
 * hand the result to the driven transform and evaluate it at the same time; the scale solver just
 * stores its output. The target and weight arrays are one allocation pair sized by capacity_,
 * while nTargets can change separately, so the solvers loop to GetTargetCount. Node links are read
 * or assigned first and resolved against the graph before a solve can follow them. Read, Write and
 * Clone carry the settings, and Read must take fields in the order Write puts them.
 */
#include "engine/motion/j4Constraint.h"

#include <new>
#include <vector>

#include "engine/core/j4GraphStream.h"
#include "engine/motion/ConstraintSolve.h"
#include "engine/motion/j4FullTransform.h"
#include "engine/motion/j4Joint.h"
#include "platform/debug.h"

namespace {

// A name's position is its j4ConstraintType value, so "Orient" at index 2 is ConstraintTypeOrient.
// Reordering the names would change what Read and Write exchange; the null ends the list.
const char* const kConstraintTypeNames[] = {"Point", "Aim", "Orient", "Scale", nullptr};
// Indexed by j4WorldUpType in the same way: "Vector" is at index 3, the value of
// WorldUpTypeVector.
const char* const kWorldUpTypeNames[] = {"SceneUp", "ObjectUp", "ObjectRotationUp", "Vector", "None", nullptr};

// Results below these are taken for failures, as are non-numbers.
constexpr float kPositionFloor = -1e7f;
constexpr float kRotationFloor = -100000.0f;
constexpr float kSmallestScale = 1e-5f;

// Each member and component pair makes its own plain function, which the table can store as an
// accessor. It indexes from the address of x, so x, y and z must be adjacent floats: component 1
// yields the address of y. The cast is unchecked, so the node must be a j4Constraint.
template <auto Member, int Component>
void* VectorComponent(j4Base& node)
{
    return &(&(static_cast<j4Constraint&>(node).*Member).x)[Component];
}

// Registers one vector under four names that share its storage: writing "AimVectorY" changes the y
// that "AimVector" shows.
template <auto Member>
void AddVector(j4AttributeTable& table, const char* name, const char* x, const char* y, const char* z)
{
    table.Add(name, AttributeVector3D, &AttributeField<Member>);
    table.Add(x, AttributeFloat, &VectorComponent<Member, 0>);
    table.Add(y, AttributeFloat, &VectorComponent<Member, 1>);
    table.Add(z, AttributeFloat, &VectorComponent<Member, 2>);
}

// Translation sits in elements 12 to 14, the fourth row, with the axes in the rows before it.
Vector3D Position(const Matrix4D& m)
{
    return {m.m[12], m.m[13], m.m[14]};
}

// The node's world matrix at time: evaluated (with its ancestors) when it is
// a transform, as last stored otherwise.
Matrix4D WorldAt(j4HierarchyBase* node, float time)
{
    Matrix4D world = node->WorldTransformMatrix;
    if (node->IsA(j4TypeTransform)) {
        static_cast<j4Transform*>(node)->ComputeWorldMatrixAt(&world, time, true);
    }
    return world;
}

}  // namespace

j4Base* j4Constraint::CreateNode(std::uint32_t)
{
    // A failed allocation of the node gives null instead of throwing, so the caller has to test
    // the result.
    return new (std::nothrow) j4Constraint;
}

j4Constraint::~j4Constraint()
{
    FreeTargets();
}

void j4Constraint::InitAttributeTable(j4AttributeTable& table)
{
    j4Transform::InitAttributeTable(table);
    table.Add("ConstraintType", AttributeLong, &AttributeField<&j4Constraint::ConstraintType>);
    // The driven transform and the targets are node links under number
    // types: named for scripts, but no connection can write into them.
    table.Add("pConstrainedTransform", AttributeLong, nullptr);
    table.Add("nTargets", AttributeLong, &AttributeField<&j4Constraint::nTargets>);
    table.Add("pTargetArray", AttributeFloat, nullptr, 38);
    table.Add("TargetWeightArray", AttributeFloatPointer, &AttributeField<&j4Constraint::TargetWeightArray>, 38);
    AddVector<&j4Constraint::AimVector>(table, "AimVector", "AimVectorX", "AimVectorY", "AimVectorZ");
    AddVector<&j4Constraint::UpVector>(table, "UpVector", "UpVectorX", "UpVectorY", "UpVectorZ");
    AddVector<&j4Constraint::WorldUpVector>(table, "WorldUpVector", "WorldUpVectorX", "WorldUpVectorY",
                                            "WorldUpVectorZ");
    AddVector<&j4Constraint::ConstraintOffset>(table, "ConstraintOffset", "ConstraintOffsetX", "ConstraintOffsetY",
                                               "ConstraintOffsetZ");
    table.Add("OffsetPolarity", AttributeFloat, &AttributeField<&j4Constraint::OffsetPolarity>);
    AddVector<&j4Constraint::ConstraintTranslate>(table, "ConstraintTranslate", "ConstraintTranslateX",
                                                  "ConstraintTranslateY", "ConstraintTranslateZ");
    AddVector<&j4Constraint::ConstraintRotate>(table, "ConstraintRotate", "ConstraintRotateX", "ConstraintRotateY",
                                               "ConstraintRotateZ");
    AddVector<&j4Constraint::ConstraintScale>(table, "ConstraintScale", "ConstraintScaleX", "ConstraintScaleY",
                                              "ConstraintScaleZ");
}

// ----------------------------------------------------------------- targets

void j4Constraint::FreeTargets()
{
    // Deleting null does nothing, so this also serves a constraint with no arrays. nTargets is
    // left alone, but with capacity_ at 0 GetTargetCount reports 0 whatever it holds.
    delete[] TargetArray;
    delete[] TargetWeightArray;
    TargetArray = nullptr;
    TargetWeightArray = nullptr;
    capacity_ = 0;
}

void j4Constraint::SetTargetCount(std::int32_t count)
{
    // The old targets go even when the new count is the same; nothing is carried over. A negative
    // count is treated as 0 and leaves both arrays null.
    FreeTargets();
    count = count > 0 ? count : 0;
    if (count > 0) {
        TargetArray = new j4NodeRef[static_cast<std::size_t>(count)];
        // The trailing parentheses zero the weights; without them they would hold garbage until
        // SetTarget is called.
        TargetWeightArray = new float[static_cast<std::size_t>(count)]();
    }
    // Stored after both allocations, so if one throws, capacity_ is still 0 and no loop touches a
    // half-built pair.
    capacity_ = count;
    nTargets = count;
}

bool j4Constraint::SetTarget(std::int32_t i, j4Base* node, float weight)
{
    // Checked against the arrays, not nTargets. With 4 entries and nTargets lowered to 2, setting
    // target 3 succeeds but it takes no part in solving.
    if (i < 0 || i >= capacity_) {
        return false;
    }
    TargetArray[i].Assign(node);
    TargetWeightArray[i] = weight;
    return true;
}

std::int32_t j4Constraint::GetTargetCount() const
{
    // Clamps nTargets to 0..capacity_. With 4 entries, 2 gives 2, 9 gives 4 and -1 gives 0, so
    // loops up to this count stay inside the arrays.
    return nTargets < capacity_ ? (nTargets > 0 ? nTargets : 0) : capacity_;
}

j4HierarchyBase* j4Constraint::Target(std::int32_t i) const
{
    // The index is not checked here; callers keep it below GetTargetCount. An empty entry and a
    // node of another kind both come back as null, and callers skip them.
    j4Base* node = TargetArray[i].Get();
    return node && node->IsA(j4TypeHierarchyBase) ? static_cast<j4HierarchyBase*>(node) : nullptr;
}

// ------------------------------------------------------------------ solving

void j4Constraint::SetTime(float time)
{
    // Inputs come first, because a connection may change the type, weights or vectors that the
    // solve below reads.
    if (PullInputs(time)) {
        Flags |= FlagChanged;
    }
    // CurrentTime must be saved before it is overwritten. The times shift even when there is no
    // driven transform to solve for.
    LastTime = CurrentTime;
    CurrentTime = time;
    j4Base* node = ConstrainedTransform.Get();
    if (!node || !node->IsA(j4TypeTransform)) {
        return;
    }
    auto* driven = static_cast<j4Transform*>(node);
    switch (ConstraintType) {
    case ConstraintTypePoint: SolvePoint(driven, time); break;
    case ConstraintTypeAim: SolveAim(driven, time); break;
    case ConstraintTypeOrient: SolveOrient(driven, time); break;
    case ConstraintTypeScale: SolveScale(driven, time); break;
    default: break;
    }
}

Matrix4D j4Constraint::ParentInverse(j4Transform* driven, float time)
{
    // A top-level node's parent space is world space, so the identity serves and pParent is not
    // followed.
    if (driven->IsTopLevel()) {
        return Matrix4D::Identity;
    }
    return Matrix4D::Inverse(WorldAt(driven->pParent, time));
}

Vector3D j4Constraint::TargetMean(float time) const
{
    // Positions and weights are collected in step, so a skipped target leaves out its weight too.
    // Targets at x = 0 and x = 10 with weights 1 and 3 give a mean x of 7.5.
    std::vector<Vector3D> positions;
    std::vector<float> weights;
    for (std::int32_t i = 0; i < GetTargetCount(); ++i) {
        if (j4HierarchyBase* target = Target(i)) {
            positions.push_back(Position(WorldAt(target, time)));
            weights.push_back(TargetWeightArray[i]);
        }
    }
    return WeightedMean(positions.data(), weights.data(), static_cast<int>(positions.size()));
}

void j4Constraint::SolvePoint(j4Transform* driven, float time)
{
    const Matrix4D parentInverse = ParentInverse(driven, time);
    const Vector3D mean = TargetMean(time);
    // The offset is added before the parent's inverse is applied, so it runs along world axes.
    // With the mean at (4, 0, 0), offset (0, 1, 0) and an unrotated, unscaled parent at (1, 0, 0),
    // the result is (3, 1, 0).
    const Vector3D result = Matrix4D::TransformPoint(parentInverse, Vector3D::Add(mean, ConstraintOffset));
    if (IsUsableResult(result, kPositionFloor)) {
        ConstraintTranslate = result;
    }
    // Set even when the result was rejected: ConstraintTranslate then still holds the last usable
    // one, or (0, 0, 0) if there has been none.
    driven->SetTranslate(ConstraintTranslate);
    // Follows the new translation, so that the driven node is evaluated with it.
    driven->SetTime(time);
}

void j4Constraint::SolveAim(j4Transform* driven, float time)
{
    const Matrix4D parentInverse = ParentInverse(driven, time);
    const Vector3D mean = TargetMean(time);

    // The driven node's position in its parent's space; a full transform
    // turns about its rotate pivot.
    Vector3D at = Position(driven->TransformMatrix);
    if (driven->IsA(j4TypeFullTransform)) {
        at = Matrix4D::TransformPoint(driven->TransformMatrix, static_cast<j4FullTransform*>(driven)->RotatePivot);
    }
    // Both ends must be in the parent's space, where the driven rotation applies. A mean at (5, 0,
    // 0) seen from (2, 0, 0) gives (3, 0, 0); the length carries the distance.
    const Vector3D direction = Vector3D::Subtract(Matrix4D::TransformPoint(parentInverse, mean), at);

    // Scene up is also the fallback when an object-based type has no hierarchy node to read. The w
    // of 0 marks a direction, so the parent's translation does not enter when it is transformed
    // below.
    Vector4D up{0, 1, 0, 0};
    j4Base* upObject = WorldUpObject.Get();
    const bool hasUpObject = upObject && upObject->IsA(j4TypeHierarchyBase);
    if (WorldUpType == WorldUpTypeObject && hasUpObject) {
        const Matrix4D m = WorldAt(static_cast<j4HierarchyBase*>(upObject), time);
        up = {m.m[4], m.m[5], m.m[6], m.m[7]};
    } else if (WorldUpType == WorldUpTypeObjectRotation && hasUpObject) {
        // A hierarchy node that is no transform has no local matrix to read; the identity's y axis
        // makes the up direction (0, 1, 0).
        const Matrix4D m = upObject->IsA(j4TypeTransform) ? static_cast<j4Transform*>(upObject)->TransformMatrix
                                                           : Matrix4D::Identity;
        up = {m.m[4], m.m[5], m.m[6], m.m[7]};
    } else if (WorldUpType != WorldUpTypeScene && WorldUpType != WorldUpTypeObject &&
               WorldUpType != WorldUpTypeObjectRotation) {
        // Reached by Vector, None and any value outside the enum.
        up = {WorldUpVector.x, WorldUpVector.y, WorldUpVector.z, 0};
    }
    const Vector4D upInParent = Matrix4D::TransformVector4D(parentInverse, up);

    const j4Quaternion q = AimRotation(AimVector, UpVector, direction, {upInParent.x, upInParent.y, upInParent.z});
    // A rejected rotation leaves the driven node's quaternion as it was; the node is still
    // evaluated at the new time below.
    if (IsUsableResult(q, kPositionFloor)) {
        driven->SetQuaternion(q);
    }
    driven->SetTime(time);
}

void j4Constraint::SolveOrient(j4Transform* driven, float time)
{
    // Taken once, since each target's rotation is brought into this same parent space.
    const j4Quaternion parentRotation = j4Quaternion::FromMatrix4D(ParentInverse(driven, time));
    std::vector<j4Quaternion> rotations;
    std::vector<float> weights;
    for (std::int32_t i = 0; i < GetTargetCount(); ++i) {
        j4HierarchyBase* target = Target(i);
        // The cast to j4Transform below needs this test, because Target also returns hierarchy
        // nodes that have no Rotate.
        if (!target || !target->IsA(j4TypeTransform)) {
            continue;
        }
        j4Quaternion base = parentRotation;
        if (!target->IsTopLevel()) {
            // Chains the target's parent to world, then world to the driven node's parent. A
            // top-level target has no parent part, so parentRotation alone is its base.
            base = j4Quaternion::Multiply(parentRotation,
                                          j4Quaternion::FromMatrix4D(WorldAt(target->pParent, time)));
        }
        // The target's own angles, x first; its rotate order, type and
        // quaternion are not consulted.
        rotations.push_back(
            j4Quaternion::Multiply(base, EulerXYZRotation(static_cast<j4Transform*>(target)->Rotate)));
        weights.push_back(TargetWeightArray[i]);
    }
    j4Quaternion q = BlendRotations(rotations.data(), weights.data(), static_cast<int>(rotations.size()));
    if (driven->IsA(j4TypeJoint)) {
        // Leave out the joint's orients, which its matrix applies around the
        // rotation.
        const auto* joint = static_cast<j4Joint*>(driven);
        // The wanted q equals JointOrient * r * RotateOrient, so r is found by undoing one on each
        // side; the order matters as rotations do not commute. About a single axis, a wanted 90
        // degrees with orients of 30 and 10 leaves 50.
        q = j4Quaternion::Multiply(j4Quaternion::Multiply(j4Quaternion::Inverse(joint->JointOrient), q),
                                   j4Quaternion::Inverse(joint->RotateOrient));
    }
    if (IsUsableResult(q, kRotationFloor)) {
        driven->SetQuaternion(q);
    }
    driven->SetTime(time);
}

void j4Constraint::SolveScale(j4Transform* driven, float time)
{
    const Matrix4D parentInverse = ParentInverse(driven, time);
    Vector3D sum = Vector3D::Zero;
    float total = 0.0f;
    for (std::int32_t i = 0; i < GetTargetCount(); ++i) {
        if (j4HierarchyBase* target = Target(i)) {
            // Each target's scales are weighted here and divided by the total afterwards: scales 1
            // and 3 with weights 1 and 1 sum to 4, and the mean is 2.
            Vector3D::AddAssign(sum, Vector3D::Scale(AxisScales(WorldAt(target, time)), TargetWeightArray[i]));
            total += TargetWeightArray[i];
        }
    }
    // With no targets, or all weights 0, this is zero times infinity, which is not a number, so
    // the test below keeps the old ConstraintScale.
    const Vector3D mean = Vector3D::Scale(sum, 1.0f / total);
    const Vector3D local = ScaleInParentSpace(mean, parentInverse, driven->TransformMatrix);
    if (IsUsableResult(local, kSmallestScale)) {
        ConstraintScale = local;
    }
}

// ------------------------------------------------------------------- graph

bool j4Constraint::AddToEvaluationList(j4NodeListEntry*& head)
{
    // A target whose own dependencies lead back here would recurse without end; the second entry
    // is refused instead.
    if (addingToList_) {
        return false;
    }
    addingToList_ = true;
    const bool accepted = j4Transform::AddToEvaluationList(head);
    if (accepted) {
        for (std::int32_t i = 0; i < GetTargetCount(); ++i) {
            // Takes the node of any type, not through Target, and ignores its answer: a target
            // that refuses does not make the constraint refuse.
            if (j4Base* target = TargetArray[i].Get()) {
                target->AddToEvaluationList(head);
            }
        }
    }
    // Cleared whether or not the base accepted; left set, it would shut the constraint out of
    // later lists.
    addingToList_ = false;
    return accepted;
}

bool j4Constraint::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    return DrawBaseAttributesText(x, y, device);
}

bool j4Constraint::Read(j4GraphReader* reader)
{
    j4Transform::Read(reader);
    reader->BeginSection("CONSTRAINT_ATTRIBUTES");
    // The reader works on an unsigned value, so the signed field goes through a local. It starts
    // from the current type, so an untouched local changes nothing.
    std::uint32_t type = static_cast<std::uint32_t>(ConstraintType);
    reader->ReadEnum("ConstraintType", &type, kConstraintTypeNames, 1);
    ConstraintType = static_cast<std::int32_t>(type);
    reader->Read("ConstrainedTransform", &ConstrainedTransform, 1);
    std::int32_t count = 0;
    // Each target takes a node id and a weight.
    if (!reader->ReadCount("nTargets", &count, 2 * sizeof(std::uint32_t))) {
        plat::DebugPrintf("j4Constraint: %s has no usable target count\n",
                          NodeName.Text() ? NodeName.Text() : "(unnamed)");
        // Returned before SetTargetCount, so the targets and weights already held stay in place.
        return false;
    }
    // Must precede the two array reads, which fill the storage it allocates.
    SetTargetCount(count);
    if (count > 0) {
        reader->Read("TargetArray", TargetArray, count);
        reader->Read("TargetWeightArray", TargetWeightArray, count);
    }
    std::uint32_t upType = static_cast<std::uint32_t>(WorldUpType);
    reader->ReadEnum("WorldUpType", &upType, kWorldUpTypeNames, 1);
    WorldUpType = static_cast<std::int32_t>(upType);
    reader->Read("WorldUpObject", &WorldUpObject, 1);
    reader->Read("AimVector", &AimVector, 1);
    reader->Read("UpVector", &UpVector, 1);
    reader->Read("WorldUpVector", &WorldUpVector, 1);
    reader->Read("ConstraintOffset", &ConstraintOffset, 1);
    reader->Read("OffsetPolarity", &OffsetPolarity, 1);
    reader->EndSection();
    return true;
}

bool j4Constraint::Write(j4GraphWriter* writer)
{
    // Each call stands to the left of "&& ok", so it runs even after an earlier failure, while one
    // failure is enough to make the final answer false.
    bool ok = j4Transform::Write(writer);
    // The clamped count is written, not nTargets, so that it matches the entries that follow: with
    // 4 entries and nTargets at 9, the file says 4.
    const std::int32_t count = GetTargetCount();
    const auto type = static_cast<std::uint32_t>(ConstraintType);
    const auto upType = static_cast<std::uint32_t>(WorldUpType);
    ok = writer->BeginSection("CONSTRAINT_ATTRIBUTES") && ok;
    ok = writer->WriteEnum("ConstraintType", &type, kConstraintTypeNames, 1) && ok;
    ok = writer->Write("ConstrainedTransform", &ConstrainedTransform, 1) && ok;
    ok = writer->Write("nTargets", &count, 1) && ok;
    if (count > 0) {
        ok = writer->Write("TargetArray", TargetArray, count) && ok;
        ok = writer->Write("TargetWeightArray", TargetWeightArray, count) && ok;
    }
    ok = writer->WriteEnum("WorldUpType", &upType, kWorldUpTypeNames, 1) && ok;
    ok = writer->Write("WorldUpObject", &WorldUpObject, 1) && ok;
    ok = writer->Write("AimVector", &AimVector, 1) && ok;
    ok = writer->Write("UpVector", &UpVector, 1) && ok;
    ok = writer->Write("WorldUpVector", &WorldUpVector, 1) && ok;
    ok = writer->Write("ConstraintOffset", &ConstraintOffset, 1) && ok;
    ok = writer->Write("OffsetPolarity", &OffsetPolarity, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

void j4Constraint::ResolveConnections(j4NodeLookup* graph)
{
    j4Transform::ResolveConnections(graph);
    ConstrainedTransform.Resolve(graph);
    // Runs over the whole capacity, so entries beyond a lowered nTargets are linked too and work
    // if the count is raised again.
    for (std::int32_t i = 0; i < capacity_; ++i) {
        TargetArray[i].Resolve(graph);
    }
    WorldUpObject.Resolve(graph);
}

void j4Constraint::ReleaseReferences()
{
    j4Transform::ReleaseReferences();
    ConstrainedTransform.Release();
    // Uses capacity_ as well; stopping at nTargets would leave references held by entries beyond
    // it.
    for (std::int32_t i = 0; i < capacity_; ++i) {
        TargetArray[i].Release();
    }
    WorldUpObject.Release();
}

j4Base* j4Constraint::Clone(j4Base* target)
{
    // A given target must really be a j4Constraint, as the cast is unchecked, and must not be this
    // node, whose arrays would be freed below before they are copied.
    auto* copy = target ? static_cast<j4Constraint*>(target) : new j4Constraint;
    j4Transform::Clone(copy);
    copy->ConstraintType = ConstraintType;
    copy->ConstrainedTransform.CopyFrom(ConstrainedTransform);
    const std::int32_t count = GetTargetCount();
    // Gives the copy arrays of its own in place of any it had; sharing the pointers would free
    // them twice. Entries beyond the clamped count are not cloned.
    copy->SetTargetCount(count);
    for (std::int32_t i = 0; i < count; ++i) {
        copy->TargetArray[i].CopyFrom(TargetArray[i]);
        copy->TargetWeightArray[i] = TargetWeightArray[i];
    }
    copy->WorldUpType = WorldUpType;
    copy->WorldUpObject.CopyFrom(WorldUpObject);
    copy->AimVector = AimVector;
    copy->UpVector = UpVector;
    copy->WorldUpVector = WorldUpVector;
    copy->ConstraintOffset = ConstraintOffset;
    copy->OffsetPolarity = OffsetPolarity;
    // The outputs go along so that a clone whose first solve is rejected falls back on the same
    // values as its source.
    copy->ConstraintTranslate = ConstraintTranslate;
    copy->ConstraintRotate = ConstraintRotate;
    copy->ConstraintScale = ConstraintScale;
    return copy;
}
