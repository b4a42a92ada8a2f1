/*
 * Places one engine node and runs contact queries on it. The setters write the node's own values,
 * the By variants write the current value plus a difference, and both end in Refresh, which
 * updates the node on request. SnapTo writes the node without that step. Queries give the engine a
 * record or table to fill and copy what comes back into the game's hit type. A node must be set
 * before the setters, getters or queries are called.
 */
#include "game/shell/GJ4ObjBase.h"

#include "engine/core/j4Quaternion.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"

namespace {

// Elements 12 to 14 hold the translation; the axes start at 0, 4 and 8, as MoveAlongAxis reads
// them.
Vector3D Translation(const Matrix4D& m)
{
    return {m.m[12], m.m[13], m.m[14]};
}

}  // namespace

bool GJ4ObjBase::Refresh(bool refresh)
{
    if (refresh) {
        node_->SetTime(0.0f);
    }
    return true;
}

bool GJ4ObjBase::SetPosition(const Vector3D& v, bool refresh)
{
    node_->SetTranslate(v);
    return Refresh(refresh);
}

bool GJ4ObjBase::SetRotation(const Vector3D& v, bool refresh)
{
    node_->SetRotate(v);
    return Refresh(refresh);
}

bool GJ4ObjBase::SetScale(const Vector3D& v, bool refresh)
{
    node_->SetScale(v);
    return Refresh(refresh);
}

bool GJ4ObjBase::MoveBy(const Vector3D& d, bool refresh)
{
    node_->SetTranslate(node_->Translate + d);
    return Refresh(refresh);
}

bool GJ4ObjBase::RotateBy(const Vector3D& d, bool refresh)
{
    node_->SetRotate(node_->Rotate + d);
    return Refresh(refresh);
}

bool GJ4ObjBase::ScaleBy(const Vector3D& d, bool refresh)
{
    node_->SetScale(node_->Scale + d);
    return Refresh(refresh);
}

bool GJ4ObjBase::MoveAlongAxis(float distance, int axis, bool refresh)
{
    // -1 marks an unknown axis code. The codes are 1, 2 and 4, so a sum such as 3 matches no case:
    // the node stays where it is, but a requested refresh still runs.
    int first = -1;
    switch (axis) {
    case kAxisX: first = 0; break;
    case kAxisY: first = 4; break;
    case kAxisZ: first = 8; break;
    default: break;
    }
    if (first >= 0) {
        Matrix4D world;
        node_->ComputeWorldMatrixAt(&world, 0.0f, false);
        const Vector3D direction{world.m[first], world.m[first + 1], world.m[first + 2]};
        node_->SetTranslate(node_->Translate + direction * distance);
    }
    return Refresh(refresh);
}

Vector3D GJ4ObjBase::GetPosition()
{
    return node_->Translate;
}

Vector3D GJ4ObjBase::GetWorldPosition()
{
    return Translation(node_->WorldTransformMatrix);
}

Vector3D GJ4ObjBase::GetRotation()
{
    return node_->Rotate;
}

Vector3D GJ4ObjBase::GetScale()
{
    return node_->Scale;
}

bool GJ4ObjBase::IntersectSegment(const Vector3D& from, const Vector3D& to, GHitInfo& hit)
{
    j4HitRecord record{};
    record.hit = 0;
    if (!node_->IntersectSegment(from.x, from.y, from.z, to.x, to.y, to.z, &record)) {
        hit.Valid = false;
        return false;
    }
    hit.Point = record.point;
    hit.Normal = record.normal;
    hit.HitPoint = record.hitPoint;
    hit.Other = nullptr;
    hit.Valid = true;
    return true;
}

bool GJ4ObjBase::IntersectObject(GJ4ObjBase& other, GJ4HitList& hits)
{
    if (!enabled_ || !other.node_) {
        return false;
    }
    j4ContactRecord table[kMaxContacts];
    for (j4ContactRecord& entry : table) {
        entry.hit = 0;
    }
    // Goes in as the table's capacity and comes back as the index of the lowest filled entry.
    // Three contacts leave 253, and the loop below reads 255, 254 and 253; a value still at 256
    // adds nothing.
    int fill = kMaxContacts;
    if (!node_->CollideBox(other.node_, table, &fill, false)) {
        return false;
    }
    // The engine fills the table from the top down: the first contact found
    // is the last entry. A misbehaving test cannot make us read outside it.
    if (fill < 0) {
        fill = 0;
    }
    for (int i = kMaxContacts - 1; i >= fill; --i) {
        GHitInfo hit;
        hit.Point = table[i].point;
        hit.Normal = table[i].normal;
        hit.HitPoint = table[i].hitPoint;
        hit.Other = &other;
        hit.Valid = true;
        hits.Add(hit);
    }
    return true;
}

bool GJ4ObjBase::SetTransparency(float value)
{
    if (!node_) {
        return false;
    }
    j4HierarchyBase* child = node_->GetChild(0);
    // The type test must come before the cast to j4Mesh below, which checks nothing itself.
    if (!child || !child->IsA(j4TypeMesh)) {
        return false;
    }
    j4Shader* shader = static_cast<j4Mesh*>(child)->GetShader(0);
    if (!shader) {
        return false;
    }
    shader->Transparency = value;
    return true;
}

bool GJ4ObjBase::PlaceAt(GJ4ObjBase& positionSource, GJ4ObjBase& rotationSource)
{
    // Computed here instead of read from the stored matrix, so a source moved without a refresh
    // still gives its current place.
    Matrix4D world;
    positionSource.node_->ComputeWorldMatrixAt(&world, 0.0f, false);
    SetPosition(Translation(world), true);
    SetRotation(rotationSource.GetRotation(), true);
    return true;
}

bool GJ4ObjBase::SnapTo(GJ4ObjBase& other)
{
    Matrix4D world;
    other.node_->ComputeWorldMatrixAt(&world, 0.0f, true);
    node_->SetTranslate(Translation(world));
    node_->SetQuaternion(j4Quaternion::FromMatrix4D(other.node_->WorldTransformMatrix));
    return true;
}
