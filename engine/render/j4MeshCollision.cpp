#include "engine/render/j4MeshCollision.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Intersect.h"
#include "engine/core/j4BoundingBox.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4MeshQuery.h"


namespace {

// A triangle's box, grown by a hair more than the triangle test's own
// epsilon, so that no pair that test would call touching is passed over.
j4BoundingBox TriangleBox(const Vector3D& a, const Vector3D& b, const Vector3D& c)
{
    j4BoundingBox box{{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})},
                      {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})}};
    const float grow = 1e-5f + 1e-5f * std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.min.z),
                                                 std::fabs(box.max.x), std::fabs(box.max.y), std::fabs(box.max.z)});
    box.min = box.min - Vector3D{grow, grow, grow};
    box.max = box.max + Vector3D{grow, grow, grow};
    return box;
}

bool BoxesMeet(const j4BoundingBox& a, const j4BoundingBox& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

}  // namespace

namespace {

// Relative to |e1| |e2|: below it the ray counts as parallel to the plane.
constexpr float kParallel = 1e-5f;

// The ray test on a unit direction d, which the mesh test works out once.
bool RayHitsTriangle(const Vector3D& origin, const Vector3D& d, const Vector3D& p0, const Vector3D& p1,
                     const Vector3D& p2, float* t, float* u, float* v)
{
    const Vector3D e1 = p1 - p0;
    const Vector3D e2 = p2 - p0;
    const Vector3D p = Vector3D::Cross(d, e2);
    const float det = Vector3D::Dot(e1, p);
    // A NaN fails every comparison, so each test is written to let only a
    // finite value through.
    if (!std::isfinite(det) || (det >= -1e-6f && det < 1e-6f)) {
        return false;
    }
    // A ray in the triangle's plane has det 0 but for rounding, which grows
    // with the edges: on a large triangle it can pass the fixed threshold
    // and turn a ray along an edge into a hit.
    if (det * det < kParallel * kParallel * Vector3D::LengthSquared(e1) * Vector3D::LengthSquared(e2)) {
        return false;
    }
    const Vector3D s = origin - p0;
    const float uu = Vector3D::Dot(s, p) / det;
    if (!std::isfinite(uu) || std::signbit(uu) || uu > 1.0f) {
        return false;
    }
    const Vector3D q = Vector3D::Cross(s, e1);
    const float vv = Vector3D::Dot(d, q) / det;
    if (!std::isfinite(vv) || std::signbit(vv) || uu + vv > 1.0f) {
        return false;
    }
    const float tt = Vector3D::Dot(e2, q) / det;
    if (!std::isfinite(tt)) {
        return false;
    }
    *t = tt;
    *u = uu;
    *v = vv;
    return true;
}

}  // namespace

bool SegmentHitsTriangle(const Vector3D& origin, const Vector3D& end, const Vector3D& p0, const Vector3D& p1,
                         const Vector3D& p2, float* t, float* u, float* v)
{
    return RayHitsTriangle(origin, Vector3D::Normalize(end - origin), p0, p1, p2, t, u, v);
}

bool SegmentHitsMesh(j4Mesh* mesh, const Vector3D& start, const Vector3D& end, Vector3D* hit, float tolerance)
{
    if (mesh == nullptr) {
        return false;
    }
    const Matrix4D& world = mesh->WorldTransformMatrix;
    if (!SegmentIntersectsBox(start, end, j4BoundingBox::Transform(world, mesh->GetBox()))) {
        return false;
    }
    const Matrix4D toLocal = Matrix4D::Inverse(world);
    const Vector3D s = Matrix4D::TransformPoint(toLocal, start);
    const Vector3D e = Matrix4D::TransformPoint(toLocal, end);
    const float limit = Vector3D::Length(e - s) + tolerance;
    const Vector3D d = Vector3D::Normalize(e - s);
    const j4MeshGeometry geometry = mesh->Geometry();
    float found = 0.0f;
    const bool hitSomething = j4ForEachTriangle(
        geometry,
        [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            float t = 0.0f;
            float u = 0.0f;
            float v = 0.0f;
            if (RayHitsTriangle(s, d, geometry.positions[a], geometry.positions[b], geometry.positions[c], &t, &u,
                                &v) &&
                t >= 0.0f && t <= limit) {
                found = t;
                return true;
            }
            return false;
        },
        j4TriangleOrder::StripOrder);
    if (hitSomething && hit != nullptr) {
        *hit = Matrix4D::TransformPoint(world, s + d * found);
    }
    return hitSomething;
}

bool MeshesIntersect(j4Mesh* a, j4HierarchyBase* b, bool boxOnly)
{
    if (a == nullptr || b == nullptr) {
        return false;
    }
    j4Mesh* other = nullptr;
    Matrix4D otherMatrix = Matrix4D::Identity;
    for (std::int32_t i = 0, n = b->GetChildCount(); i < n && other == nullptr; ++i) {
        j4HierarchyBase* child = b->GetChild(i);
        if (child == nullptr) {
            continue;
        }
        if (child->IsA(j4TypeMesh)) {
            other = static_cast<j4Mesh*>(child);
            otherMatrix = other->WorldTransformMatrix;
        } else if (child->IsA(j4TypeDeformedMesh)) {
            other = static_cast<j4DeformedMesh*>(child)->GetOriginalMesh();
            if (other == nullptr) {
                return false;  // the first candidate decides, resolved or not
            }
        }
    }
    if (other == nullptr) {
        return false;
    }
    if (OrientedBoxesIntersect(other->GetBox(), otherMatrix, a->GetBox(), a->WorldTransformMatrix) == 0) {
        return false;
    }
    if (boxOnly) {
        return true;
    }
    const j4MeshGeometry ga = a->Geometry();
    const j4MeshGeometry gb = other->Geometry();
    if (ga.positions == nullptr || gb.positions == nullptr) {
        return false;
    }
    // b's triangles in a's space, once, each with its box; a pair whose
    // boxes are apart cannot touch, so only the others are tested, in order.
    const Matrix4D toA = Matrix4D::Multiply(Matrix4D::Inverse(a->WorldTransformMatrix), otherMatrix);
    struct Placed {
        Vector3D p[3];
        j4BoundingBox box;
    };
    thread_local std::vector<Placed> placed;
    placed.clear();
    j4ForEachTriangle(
        gb,
        [&](std::uint32_t b0, std::uint32_t b1, std::uint32_t b2) {
            Placed t;
            t.p[0] = Matrix4D::TransformPoint(toA, gb.positions[b0]);
            t.p[1] = Matrix4D::TransformPoint(toA, gb.positions[b1]);
            t.p[2] = Matrix4D::TransformPoint(toA, gb.positions[b2]);
            t.box = TriangleBox(t.p[0], t.p[1], t.p[2]);
            placed.push_back(t);
        },
        j4TriangleOrder::StripOrder);
    return j4ForEachTriangle(
        ga,
        [&](std::uint32_t a0, std::uint32_t a1, std::uint32_t a2) {
            const Vector3D& p0 = ga.positions[a0];
            const Vector3D& p1 = ga.positions[a1];
            const Vector3D& p2 = ga.positions[a2];
            const j4BoundingBox box = TriangleBox(p0, p1, p2);
            for (const Placed& t : placed) {
                if (BoxesMeet(box, t.box) && TriangleTriangleIntersect(p0, p1, p2, t.p[0], t.p[1], t.p[2]) != 0) {
                    return true;
                }
            }
            return false;
        },
        j4TriangleOrder::StripOrder);
}
