#include "game/shell/GJ4NodeHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4Transform.h"
#include "game/shell/GJ4CollisionSet.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kSlideFloor = 0.0001f;

Matrix4D WorldMatrix(j4Transform* node, bool recurse)
{
    Matrix4D world = Matrix4D::Identity;
    if (node) {
        node->ComputeWorldMatrixAt(&world, 0.0f, recurse);
    }
    return world;
}

Vector3D Column(const Matrix4D& m, int first)
{
    return {m.m[first], m.m[first + 1], m.m[first + 2]};
}

bool SameVector(const Vector3D& a, const Vector3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

Vector3D Horizontal(const Vector3D& v)
{
    return {v.x, 0.0f, v.z};
}

// The distinct horizontal normals of the hits, in order.
std::vector<Vector3D> DistinctNormals(const GJ4HitList& hits)
{
    std::vector<Vector3D> normals;
    for (const GHitInfo& hit : hits) {
        const Vector3D n = Horizontal(hit.Normal);
        if (std::none_of(normals.begin(), normals.end(), [&](const Vector3D& m) { return SameVector(m, n); })) {
            normals.push_back(n);
        }
    }
    return normals;
}

Vector3D Project(Vector3D r, const Vector3D& n)
{
    const float k = Vector3D::Dot(r, n);
    if (k < 0.0f) {
        r = r - n * k;
    }
    return r;
}

Vector3D Floored(const Vector3D& r)
{
    return Vector3D::Length(r) < kSlideFloor ? Vector3D::Zero : r;
}

// The held wall of SlideAlongHeldHit, shared by every mover on purpose.
struct HeldNormal {
    bool held = false;
    Vector3D normal{0, 0, 0};
};
HeldNormal heldNormal;

// The slide of d along what the set's owner touches, when it touches.
bool SlideIfTouching(GJ4CollisionSet* set, Vector3D& d)
{
    if (!set) {
        return false;
    }
    GJ4HitList hits;
    if (!set->TestOwner(hits)) {
        return false;
    }
    d = SlideAlongHits(d, hits);
    return true;
}

}  // namespace

std::string FormatVector3(const Vector3D& v)
{
    char text[160];
    std::snprintf(text, sizeof text, "(%f, %f, %f)", v.x, v.y, v.z);
    return text;
}

float AngleBetweenVectors(const Vector3D& a, const Vector3D& b)
{
    const float p = Vector3D::Length(a) * Vector3D::Length(b);
    if (!(p > 0.0f)) {
        return 0.0f;
    }
    // Rounding can carry the cosine of (anti)parallel vectors past 1.
    const float c = std::clamp(Vector3D::Dot(a, b) / p, -1.0f, 1.0f);
    return c < 1.0f ? std::acos(c) : 0.0f;
}

Vector3D GetNodePosition(j4Transform* node)
{
    return Column(WorldMatrix(node, true), 12);
}

Vector3D GetNodeAxisX(j4Transform* node)
{
    return Column(WorldMatrix(node, false), 0);
}

Vector3D GetNodeAxisY(j4Transform* node)
{
    return Column(WorldMatrix(node, false), 4);
}

Vector3D GetNodeAxisZ(j4Transform* node)
{
    return Column(WorldMatrix(node, false), 8);
}

Vector3D StepTowardPoint(const Vector3D& from, const Vector3D& to, float speed, float elapsed)
{
    if (speed == 0.0f || SameVector(from, to)) {
        return to;
    }
    const float t = elapsed / (Vector3D::Length(to - from) / speed);
    if (t < 1.0f) {
        return to * t + from * (1.0f - t);
    }
    return to;
}

Vector3D GetAnglesToPoint(j4Transform* node, const Vector3D& point)
{
    const Vector3D d = point - GetNodePosition(node);
    // 0/0 (the point above or at the node) reads as no angle.
    float heading = d.x == 0.0f && d.z == 0.0f ? 0.0f : std::atan(d.x / d.z);
    if (d.z < 0.0f) {
        heading += kPi;
    }
    const float ground = std::sqrt(d.z * d.z + d.x * d.x);
    const float pitch = d.y == 0.0f && ground == 0.0f ? 0.0f : -std::atan(d.y / ground);
    return {pitch, heading, 0.0f};
}

bool IsNodeOnPositiveSide(j4Transform* node, j4Transform* other)
{
    if (!node || !other) {
        return false;
    }
    const Vector3D d = other->Translate - node->Translate;
    return Vector3D::Cross(d, GetNodeAxisZ(node)).y > 0.0f;
}

std::unique_ptr<j4GraphReader> LoadGraphByExtension(const char* path, const char* entry)
{
    if (!path || !std::strchr(path, '.')) {
        return nullptr;
    }
    return std::unique_ptr<j4GraphReader>(OpenGraphReader(path, entry));
}

void Vector3Copy(Vector3D& dst, const Vector3D& src)
{
    dst = src;
}

Vector3D& Vector3Assign(Vector3D& dst, const Vector3D& src)
{
    dst = src;
    return dst;
}

Vector3D SlideAlongHits(const Vector3D& d, const GJ4HitList& hits)
{
    Vector3D r = Horizontal(d);
    for (const Vector3D& n : DistinctNormals(hits)) {
        r = Project(r, n);
    }
    return Floored(r);
}

Vector3D SlideAlongHeldHit(const Vector3D& d, const GJ4HitList& hits)
{
    const Vector3D r = Horizontal(d);
    const std::vector<Vector3D> normals = DistinctNormals(hits);
    Vector3D n = hits.Empty() ? r : Horizontal(hits[hits.Size() - 1].Normal);
    if (normals.size() < 2) {
        heldNormal.held = false;
    } else if (heldNormal.held) {
        n = heldNormal.normal;
    } else {
        heldNormal.held = true;
        for (const Vector3D& m : normals) {
            if (!SameVector(m, heldNormal.normal)) {
                n = m;
                break;
            }
        }
        heldNormal.normal = n;
    }
    return Floored(Project(r, n));
}

void ResetHeldHit()
{
    heldNormal = HeldNormal{};
}

bool MoveNodeWithCollisions(j4Transform* node, const Vector3D& d, GJ4CollisionSet* setA, GJ4CollisionSet* setB)
{
    Vector3D move = d;
    const bool touched = SlideIfTouching(setA, move) || SlideIfTouching(setB, move);
    node->SetTranslate(node->Translate + move);
    return touched;
}

void MoveNodeAlongAxisClamped(j4Transform* node, GJ4CollisionSet* setA, float& speed, float step, float limit,
                              int axis, bool increase, float elapsed, GJ4CollisionSet* setB)
{
    Vector3D direction = Vector3D::Zero;
    switch (axis) {
    case 1: direction = GetNodeAxisX(node); break;
    case 2: direction = GetNodeAxisY(node); break;
    case 4: direction = GetNodeAxisZ(node); break;
    default: break;
    }
    speed = increase ? std::min(speed + step, limit) : std::max(speed - step, -limit);
    Vector3D d = direction * speed;
    if (!SlideIfTouching(setA, d)) {
        SlideIfTouching(setB, d);
    }
    node->SetTranslate(node->Translate + d * (elapsed * 25.0f));
}

void RotateNodeDamped(j4Transform* node, float& rate, float step, float limit, int, bool increase, float elapsed)
{
    rate = increase ? std::min(rate + step, limit) : std::max(rate - step, -limit);
    rate = rate * elapsed * 25.0f;
    Vector3D rotate = node->Rotate;
    rotate.y += rate;
    node->SetRotate(rotate);
}

bool PickHalfOfList(std::int32_t id, const std::vector<std::int32_t>& list, std::vector<std::int32_t>& out)
{
    out.clear();
    if (list.empty()) {
        return false;
    }
    const std::size_t half = list.size() / 2;
    if (std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(half) + 1, id) !=
        list.begin() + static_cast<std::ptrdiff_t>(half) + 1) {
        out.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(half) + 1);
        return true;
    }
    for (std::size_t i = list.size(); i-- > half;) {
        out.push_back(list[i]);
    }
    return false;
}
