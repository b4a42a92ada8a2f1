#include "engine/render/j4MeshCollision.h"

#include <cmath>
#include <vector>

#include "engine/core/Intersect.h"
#include "engine/core/j4BoundingBox.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4MeshQuery.h"


bool SegmentHitsTriangle(const Vector3D& origin, const Vector3D& end, const Vector3D& p0, const Vector3D& p1,
                         const Vector3D& p2, float* t, float* u, float* v)
{
    const Vector3D d = Vector3D::Normalize(end - origin);
    const Vector3D e1 = p1 - p0;
    const Vector3D e2 = p2 - p0;
    const Vector3D p = Vector3D::Cross(d, e2);
    const float det = Vector3D::Dot(e1, p);
    // A NaN fails every comparison, so each test is written to let only a
    // finite value through.
    if (!std::isfinite(det) || (det >= -1e-6f && det < 1e-6f)) {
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
    const j4MeshGeometry geometry = mesh->Geometry();
    float found = 0.0f;
    const bool hitSomething = j4ForEachTriangle(
        geometry,
        [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            float t = 0.0f;
            float u = 0.0f;
            float v = 0.0f;
            if (SegmentHitsTriangle(s, e, geometry.positions[a], geometry.positions[b], geometry.positions[c], &t,
                                    &u, &v) &&
                t >= 0.0f && t <= limit) {
                found = t;
                return true;
            }
            return false;
        },
        j4TriangleOrder::StripOrder);
    if (hitSomething && hit != nullptr) {
        *hit = Matrix4D::TransformPoint(world, s + Vector3D::Normalize(e - s) * found);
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
    // b's vertices in a's space, once; the walk then tests pairs in order.
    const Matrix4D toA = Matrix4D::Multiply(Matrix4D::Inverse(a->WorldTransformMatrix), otherMatrix);
    const j4MeshGeometry ga = a->Geometry();
    const j4MeshGeometry gb = other->Geometry();
    if (ga.positions == nullptr || gb.positions == nullptr) {
        return false;
    }
    thread_local std::vector<Vector3D> moved;
    moved.resize(gb.vertexCount);
    Matrix4D::TransformPoints(toA, gb.positions, moved.data(), static_cast<int>(gb.vertexCount));
    return j4ForEachTriangle(
        ga,
        [&](std::uint32_t a0, std::uint32_t a1, std::uint32_t a2) {
            const Vector3D& p0 = ga.positions[a0];
            const Vector3D& p1 = ga.positions[a1];
            const Vector3D& p2 = ga.positions[a2];
            return j4ForEachTriangle(
                gb,
                [&](std::uint32_t b0, std::uint32_t b1, std::uint32_t b2) {
                    return TriangleTriangleIntersect(p0, p1, p2, moved[b0], moved[b1], moved[b2]) != 0;
                },
                j4TriangleOrder::StripOrder);
        },
        j4TriangleOrder::StripOrder);
}
