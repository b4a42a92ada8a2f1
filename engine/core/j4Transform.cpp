/*
 * Places a subtree of the graph: a local matrix is composed from translation, rotation and scale,
 * combined with the parent's into a world matrix, and used to draw the children. FlagChanged
 * drives the work. Setters raise it, SetTime rebuilds the local matrix when it is up, and
 * UpdateWorldTransform carries the change down to the children, gathers their boxes on the way
 * back and clears it, so SetTime has to run before UpdateWorldTransform. Render, IntersectSegment
 * and CollideBox then use the resulting bounds to skip whole subtrees.
 */
#include "engine/core/j4Transform.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeList.h"
#include "engine/render/j4Renderer.h"
#include "platform/debug.h"

namespace {

// Steps from the address of x to the wanted component, which relies on x, y, z and w lying one
// after another as floats: component 3 of Quaternion is w.
template <auto Member, int Component>
void* VectorComponent(j4Base& node)
{
    return &(&(static_cast<j4Transform&>(node).*Member).x)[Component];
}

}  // namespace

j4Base* j4Transform::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Transform;
}

// The vectors and their components are entries for the same memory, so a value set through
// TranslateX also shows in Translate.
void j4Transform::InitAttributeTable(j4AttributeTable& table)
{
    j4HierarchyBase::InitAttributeTable(table);
    table.Add("Translate", AttributeVector3D, &AttributeField<&j4Transform::Translate>);
    table.Add("TranslateX", AttributeFloat, &VectorComponent<&j4Transform::Translate, 0>);
    table.Add("TranslateY", AttributeFloat, &VectorComponent<&j4Transform::Translate, 1>);
    table.Add("TranslateZ", AttributeFloat, &VectorComponent<&j4Transform::Translate, 2>);
    table.Add("Rotate", AttributeVector3D, &AttributeField<&j4Transform::Rotate>);
    table.Add("RotateX", AttributeFloat, &VectorComponent<&j4Transform::Rotate, 0>);
    table.Add("RotateY", AttributeFloat, &VectorComponent<&j4Transform::Rotate, 1>);
    table.Add("RotateZ", AttributeFloat, &VectorComponent<&j4Transform::Rotate, 2>);
    table.Add("Scale", AttributeVector3D, &AttributeField<&j4Transform::Scale>);
    table.Add("ScaleX", AttributeFloat, &VectorComponent<&j4Transform::Scale, 0>);
    table.Add("ScaleY", AttributeFloat, &VectorComponent<&j4Transform::Scale, 1>);
    table.Add("ScaleZ", AttributeFloat, &VectorComponent<&j4Transform::Scale, 2>);
    table.Add("Quaternion", AttributeVector4D, &AttributeField<&j4Transform::Quaternion>);
    table.Add("QuaternionX", AttributeFloat, &VectorComponent<&j4Transform::Quaternion, 0>);
    table.Add("QuaternionY", AttributeFloat, &VectorComponent<&j4Transform::Quaternion, 1>);
    table.Add("QuaternionZ", AttributeFloat, &VectorComponent<&j4Transform::Quaternion, 2>);
    table.Add("QuaternionW", AttributeFloat, &VectorComponent<&j4Transform::Quaternion, 3>);
    table.Add("RotateType", AttributeLong, &AttributeField<&j4Transform::RotateType>);
    table.Add("RotateOrder", AttributeLong, &AttributeField<&j4Transform::RotateOrder>);
    table.Add("TransformMatrix", AttributeMatrix4D, &AttributeField<&j4Transform::TransformMatrix>);
    // The world matrix once more, this time as a matrix; FindAttribute finds
    // the hierarchy's entry first.
    table.Add("WorldTransformMatrix", AttributeMatrix4D, &AttributeField<&j4HierarchyBase::WorldTransformMatrix>);
    table.Add("InheritsTransform", AttributeBool, &AttributeField<&j4Transform::InheritsTransform>);
}

void j4Transform::SetTime(float time)
{
    j4HierarchyBase::SetTime(time);
    // The flag stays up after the rebuild, because UpdateWorldTransform still needs it to pass the
    // change on to the children.
    if (Flags & FlagChanged) {
        UpdateLocalMatrix();
    }
}

// RotateType chooses the source of the rotation. In quaternion mode RotateOrder has no part in the
// matrix; in angle mode Quaternion is left as it is and GetQuaternion derives it on demand.
void j4Transform::UpdateLocalMatrix()
{
    if (RotateType == RotateByQuaternion) {
        TransformMatrix = j4Quaternion::ToTransformMatrix(Quaternion, Translate, Scale);
        // Rotate keeps describing the current rotation.
        Rotate = j4Quaternion::ToEulerAngles(Quaternion);
    } else {
        TransformMatrix = Matrix4D::ComposeTRS(Translate.x, Translate.y, Translate.z, Scale.x, Scale.y, Scale.z,
                                               Rotate.x, Rotate.y, Rotate.z, static_cast<int>(RotateOrder));
    }
}

void j4Transform::Prepare(j4Graph* graph)
{
    // Without a graph there is nowhere to register, so the call does nothing.
    if (GenerateShadowMap && graph) {
        graph->RegisterShadowCaster(this);
    }
}

bool j4Transform::CollectSpecialNode(j4NodeListEntry*& head)
{
    if (GenerateShadowMap) {
        // The new entry goes in front, so nodes end up in the list in the reverse of the order in
        // which they were visited.
        head = new j4NodeListEntry(this, head);
    }
    return true;
}

bool j4Transform::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    j4HierarchyBase::DrawAttributesText(x, y, device);
    char text[160];
    DrawTextLine(x, y, device, "TRANSFORM_ATTRIBUTES", nullptr);
    std::snprintf(text, sizeof text, "%.8f, %.8f, %.8f", Translate.x, Translate.y, Translate.z);
    DrawTextLine(x, y, device, "Translate", text);
    std::snprintf(text, sizeof text, "%.8f, %.8f, %.8f", Rotate.x, Rotate.y, Rotate.z);
    DrawTextLine(x, y, device, "Rotate", text);
    std::snprintf(text, sizeof text, "%.8f, %.8f, %.8f", Scale.x, Scale.y, Scale.z);
    DrawTextLine(x, y, device, "Scale", text);
    std::snprintf(text, sizeof text, "%.8f, %.8f, %.8f, %.8f", Quaternion.x, Quaternion.y, Quaternion.z,
                  Quaternion.w);
    DrawTextLine(x, y, device, "Quaternion", text);
    // Both numbers are unsigned, so one upper bound is enough to keep the index inside the name
    // table.
    DrawTextLine(x, y, device, "RotateType", RotateType < 2 ? RotateTypeNames[RotateType] : "");
    DrawTextLine(x, y, device, "RotateOrder", RotateOrder < 6 ? RotateOrderNames[RotateOrder] : "");
    std::snprintf(text, sizeof text, "%u", InheritsTransform ? 1u : 0u);
    DrawTextLine(x, y, device, "InheritsTransform", text);
    return true;
}

bool j4Transform::Read(j4GraphReader* reader)
{
    j4HierarchyBase::Read(reader);
    // Write uses this same section name, and the two must stay equal. The heading in
    // DrawAttributesText differs but is only displayed.
    reader->BeginSection("TRANSLATE_ATTRIBUTES");
    reader->Read("Translate", &Translate, 1);
    reader->Read("Rotate", &Rotate, 1);
    reader->Read("Scale", &Scale, 1);
    reader->Read("Quaternion", &Quaternion, 1);
    reader->ReadEnum("RotateType", &RotateType, RotateTypeNames, 1);
    reader->ReadEnum("RotateOrder", &RotateOrder, RotateOrderNames, 1);
    reader->Read("InheritsTransform", &InheritsTransform, 1);
    reader->Read("GenerateShadowMap", &GenerateShadowMap, 1);
    reader->EndSection();
    // A single NaN would spread through the matrix into the world matrices of the children, so the
    // whole quaternion is replaced by the identity.
    if (std::isnan(Quaternion.x) || std::isnan(Quaternion.y) || std::isnan(Quaternion.z) ||
        std::isnan(Quaternion.w)) {
        Quaternion = j4Quaternion::Identity;
    }
    // The message comes before the correction, so it shows the numbers as they were read. Each
    // value is then corrected by itself: a bad order does not discard a good rotate type.
    if (RotateType > RotateByQuaternion || RotateOrder > RotateZYX) {
        plat::DebugPrintf("j4Transform: %s has rotate type %u and order %u; angles in XYZ order used\n",
                          NodeName.Text() ? NodeName.Text() : "(unnamed)", RotateType, RotateOrder);
        if (RotateType > RotateByQuaternion) {
            RotateType = RotateByAngles;
        }
        if (RotateOrder > RotateZYX) {
            RotateOrder = RotateXYZ;
        }
    }
    return true;
}

bool j4Transform::Write(j4GraphWriter* writer)
{
    bool ok = j4HierarchyBase::Write(writer);
    // Each call stands before "&& ok", so the later fields are still written after one has failed.
    ok = writer->BeginSection("TRANSLATE_ATTRIBUTES") && ok;
    ok = writer->Write("Translate", &Translate, 1) && ok;
    ok = writer->Write("Rotate", &Rotate, 1) && ok;
    ok = writer->Write("Scale", &Scale, 1) && ok;
    ok = writer->Write("Quaternion", &Quaternion, 1) && ok;
    ok = writer->WriteEnum("RotateType", &RotateType, RotateTypeNames, 1) && ok;
    ok = writer->WriteEnum("RotateOrder", &RotateOrder, RotateOrderNames, 1) && ok;
    ok = writer->Write("InheritsTransform", &InheritsTransform, 1) && ok;
    ok = writer->Write("GenerateShadowMap", &GenerateShadowMap, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4Transform::Clone(j4Base* target)
{
    // A derived node passes in its own copy to have this part filled. The cast is unchecked, so
    // target must be a j4Transform or derived from it.
    auto* copy = target ? static_cast<j4Transform*>(target) : new j4Transform;
    j4HierarchyBase::Clone(copy);
    copy->Translate = Translate;
    copy->Rotate = Rotate;
    copy->Scale = Scale;
    copy->Quaternion = Quaternion;
    copy->RotateType = RotateType;
    copy->RotateOrder = RotateOrder;
    copy->TransformMatrix = TransformMatrix;
    copy->InheritsTransform = InheritsTransform;
    copy->GenerateShadowMap = GenerateShadowMap;
    return copy;
}

// Returns true when this node or anything below it changed, so that the ancestors refresh their
// boxes as well. The matrix goes down before the children are visited; the boxes come back up
// after.
bool j4Transform::UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force)
{
    // Only a change here or above forces the children. A change in one child sets "changed" alone,
    // which refreshes the box without making its siblings recompute.
    const bool forceChildren = (Flags & FlagChanged) || force;
    bool changed = forceChildren;
    if (changed) {
        // With the parent moved 10 along x and a local translation of 5, the node stands at 15; if
        // it does not inherit, it stays at 5.
        WorldTransformMatrix = InheritsTransform ? Matrix4D::Multiply(parent, TransformMatrix) : TransformMatrix;
    }
    j4BoundingBox local = EmptyBox();
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            // Every child is called even when nothing changed, because the call also adds its box
            // to "local".
            if (child->UpdateWorldTransform(WorldTransformMatrix, local, forceChildren)) {
                changed = true;
            }
        }
    }
    if (changed) {
        // A leaf keeps the box it was given (from its file or its geometry).
        if (pChildListRoot) {
            BoundingBoxMin = local.min;
            BoundingBoxMax = local.max;
        }
        // Follows the box in every case, since Render culls by the sphere.
        SetSphereFromBox();
    }
    // Done even when nothing changed: the parent starts each pass from an empty box and would
    // otherwise lose this subtree. A node without children adds nothing.
    if (pChildListRoot) {
        j4BoundingBox::Merge(accumulator, BoundingBoxMin.x, BoundingBoxMin.y, BoundingBoxMin.z, BoundingBoxMax.x,
                             BoundingBoxMax.y, BoundingBoxMax.z);
    }
    ClearInfluenceNodes();
    // Cleared last, once the children have been told of the change.
    Flags &= ~FlagChanged;
    return changed;
}

void j4Transform::Render(j4Renderer* renderer, int pass, int cull)
{
    if (Visible == 0 || Occluded) {
        return;
    }
    // Only a value of 1 asks for a test. The result replaces it for the children, so they test
    // again only if it is 1 once more, and 0 drops the whole subtree. The sphere must be current,
    // so UpdateWorldTransform comes first.
    if (cull == 1) {
        cull = SphereFrustumTest(GetBoundingSphere(), CurrentViewVolume, CurrentViewMatrix);
        if (cull == 0) {
            return;
        }
    }
    // Both early returns lie above this push, so every push is matched by the pop below.
    renderer->PushModelMatrix(&WorldTransformMatrix);
    j4HierarchyBase::Render(renderer, pass, cull);
    renderer->PopModelMatrix();
}

bool j4Transform::IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit)
{
    // The box encloses the children, so a segment that misses it cannot hit any of them and the
    // subtree is skipped.
    if (!SegmentIntersectsBox({x0, y0, z0}, {x1, y1, z1}, GetBox())) {
        return false;
    }
    bool result = false;
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            // A child shared by several parents answers in this one's frame.
            child->pParent = this;
            // The child is called before "|| result" is evaluated, so the remaining children are
            // still tested after a hit.
            result = child->IntersectSegment(x0, y0, z0, x1, y1, z1, hit) || result;
        }
    }
    return result;
}

bool j4Transform::CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount, bool testOnly)
{
    // Two boxes that do not overlap rule out contact with every child. A null partner counts as no
    // contact.
    if (!other || !j4BoundingBox::Overlaps(GetBox(), other->GetBox())) {
        return false;
    }
    bool result = false;
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            // As in IntersectSegment, a shared child must point to the parent through which it was
            // reached.
            child->pParent = this;
            result = child->CollideBox(other, contacts, contactCount, testOnly) || result;
        }
    }
    return result;
}

// Gives the world matrix for a chosen time without a pass over the whole graph. The node, and with
// recurse its transform ancestors too, are left at that time with their stored world matrices
// overwritten.
Matrix4D* j4Transform::ComputeWorldMatrixAt(Matrix4D* out, float time, bool recurse)
{
    SetTime(time);
    if (IsTopLevel()) {
        WorldTransformMatrix = TransformMatrix;
    } else {
        // The parent's stored matrix is the starting value. It is used as it stands without
        // recurse, or when the parent is no transform and the climb ends there.
        Matrix4D parentWorld = pParent->WorldTransformMatrix;
        if (recurse && pParent->IsA(j4TypeTransform)) {
            static_cast<j4Transform*>(pParent)->ComputeWorldMatrixAt(&parentWorld, time, recurse);
        }
        WorldTransformMatrix = Matrix4D::Multiply(parentWorld, TransformMatrix);
    }
    *out = WorldTransformMatrix;
    return out;
}

// Only records the value: the matrices follow with the next SetTime and UpdateWorldTransform.
void j4Transform::SetTranslate(const Vector3D& value)
{
    Translate = value;
    Flags |= FlagChanged;
}

void j4Transform::SetScale(const Vector3D& value)
{
    Scale = value;
    Flags |= FlagChanged;
}

void j4Transform::SetRotate(const Vector3D& value)
{
    Rotate = value;
    // Switches to angles; in quaternion mode UpdateLocalMatrix would ignore the new angles and
    // overwrite them.
    RotateType = RotateByAngles;
    Flags |= FlagChanged;
}

void j4Transform::SetQuaternion(const j4Quaternion& value)
{
    Quaternion = value;
    // Without the switch the angles would go on driving the matrix. Rotate catches up at the next
    // UpdateLocalMatrix.
    RotateType = RotateByQuaternion;
    Flags |= FlagChanged;
}

// In angle mode the stored quaternion may be out of date, so it is derived from Rotate and kept in
// the member, while RotateType stays unchanged. In quaternion mode the member is already the
// source.
j4Quaternion j4Transform::GetQuaternion()
{
    if (RotateType == RotateByAngles) {
        Quaternion = j4Quaternion::FromEulerAngles(Rotate, RotateXYZ);
    }
    return Quaternion;
}
