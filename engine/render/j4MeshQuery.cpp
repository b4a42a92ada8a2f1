#include "engine/render/j4MeshQuery.h"

#include <cstring>
#include <new>

#include "engine/render/j4CollisionMesh.h"
#include "engine/render/j4Mesh.h"

namespace {

// The segment from s to e against the triangle (a, b, c): a crossing from on
// or in front of its plane to strictly behind it, inside the triangle. When
// bounded, a crossing at or beyond bound loses before its inside test (a
// wall of coplanar triangles then costs one plane test each).
bool CrossTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& s, const Vector3D& e,
                   bool bounded, float bound, float* t, Vector3D* normal)
{
    const Vector3D n = Vector3D::Cross(b - a, c - a);
    const float length = Vector3D::Length(n);
    if (!(length > 0.0f)) {
        return false;  // degenerate: no plane to cross
    }
    const Vector3D unit = n * (1.0f / length);
    const float d = -Vector3D::Dot(unit, a);
    const float sd = Vector3D::Dot(unit, s) + d;
    const float ed = Vector3D::Dot(unit, e) + d;
    if (!(sd >= 0.0f) || !(ed < 0.0f)) {
        return false;
    }
    // sd >= 0 > ed, so the divisor is negative, never 0.
    const float along = -sd / Vector3D::Dot(unit, e - s);
    if (bounded && bound <= along) {
        return false;
    }
    const Vector3D p = s + (e - s) * along;
    // Inside: on the inner side of each edge (edges included).
    if (Vector3D::Dot(Vector3D::Cross(b - a, p - a), unit) < 0.0f ||
        Vector3D::Dot(Vector3D::Cross(c - b, p - b), unit) < 0.0f ||
        Vector3D::Dot(Vector3D::Cross(a - c, p - c), unit) < 0.0f) {
        return false;
    }
    *t = along;
    *normal = unit;
    return true;
}

}  // namespace

const Matrix4D& j4InverseWorldCache::Of(const Matrix4D& world)
{
    if (!valid_ || std::memcmp(world_.m, world.m, sizeof world_.m) != 0) {
        world_ = world;
        inverse_ = Matrix4D::Inverse(world);
        valid_ = true;
    }
    return inverse_;
}

j4MeshQuery& j4MeshQuery::Shared()
{
    thread_local j4MeshQuery query;
    return query;
}

Vector3D j4MeshQuery::WorldNormal(const Vector3D& local) const
{
    return Vector3D::Normalize(Matrix4D::RotateVector(world, local));
}

bool j4MeshQuery::NearestCrossing(const j4MeshGeometry& mesh, const Vector3D& s, const Vector3D& e, bool limited,
                                  float limit, Crossing* out)
{
    bool found = false;
    j4ForEachTriangle(mesh, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        float t = 0.0f;
        Vector3D normal;
        // The nearest crossing wins; ties keep the first.
        if (!CrossTriangle(mesh.positions[a], mesh.positions[b], mesh.positions[c], s, e, found || limited,
                           found ? out->t : limit, &t, &normal)) {
            return;
        }
        out->t = t;
        out->normal = normal;
        out->point = s + (e - s) * t;
        found = true;
    });
    return found;
}

// ------------------------------------------------------------- one segment

void j4MeshQuery::SegmentToLocal()
{
    start = Matrix4D::TransformPoint(toLocal, start);
    end = Matrix4D::TransformPoint(toLocal, end);
}

bool j4MeshQuery::IntersectSegment(const j4MeshGeometry& mesh)
{
    if (hit == nullptr) {
        return false;
    }
    Crossing crossing;
    if (!NearestCrossing(mesh, start, end, hit->hit != 0, hit->t, &crossing)) {
        return false;
    }
    hit->point = Matrix4D::TransformPoint(world, end);
    hit->normal = WorldNormal(crossing.normal);
    hit->hitPoint = Matrix4D::TransformPoint(world, crossing.point);
    hit->t = crossing.t;
    hit->hit = 1;
    return true;
}

// ------------------------------------------------------ a batch of segments

namespace {

template <class T>
bool Grow(std::vector<T>& v, std::size_t n)
{
    try {
        if (v.size() < n) {
            v.resize(n);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

bool j4MeshQuery::SelectSegments(const Vector3D* starts, const Vector3D* ends, int count, j4SegmentResult* results,
                                 std::uint32_t tag)
{
    keptCount_ = 0;
    results_ = results;
    tag_ = tag;
    if (starts == nullptr || ends == nullptr || results == nullptr || count <= 0) {
        return false;
    }
    const auto n = static_cast<std::size_t>(count);
    if (!Grow(localStarts_, n) || !Grow(localEnds_, n) || !Grow(kept_, n)) {
        return false;
    }
    // In the mesh's own space the box test is exact, where the world box
    // around a rotated mesh would keep segments that miss it.
    for (int i = 0; i < count; ++i) {
        const Vector3D s = Matrix4D::TransformPoint(toLocal, starts[i]);
        const Vector3D e = Matrix4D::TransformPoint(toLocal, ends[i]);
        if (SegmentIntersectsBox(s, e, box)) {
            localStarts_[static_cast<std::size_t>(keptCount_)] = s;
            localEnds_[static_cast<std::size_t>(keptCount_)] = e;
            kept_[static_cast<std::size_t>(keptCount_)] = i;
            ++keptCount_;
        }
    }
    return keptCount_ > 0;
}

bool j4MeshQuery::IntersectSegmentBatch(const j4MeshGeometry& mesh)
{
    bool found = false;
    for (int k = 0; k < keptCount_ && results_ != nullptr; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        j4SegmentResult& result = results_[kept_[slot]];
        Crossing crossing;
        if (!NearestCrossing(mesh, localStarts_[slot], localEnds_[slot], result.hit != 0, result.t, &crossing)) {
            continue;
        }
        result.hitPoint = Matrix4D::TransformPoint(world, crossing.point);
        result.normal = WorldNormal(crossing.normal);
        result.t = crossing.t;
        result.hit = 1;
        result.objectIndex = tag_;
        found = true;
    }
    return found;
}

// --------------------------------------------------- an object's vertices

bool j4MeshQuery::SelectGeometryVertices(const j4HierarchyBase* geometry, const Matrix4D& geometryWorld)
{
    const Vector3D* vertices = nullptr;
    std::int32_t vertexCount = 0;
    if (geometry->IsA(j4TypeCollisionMesh)) {
        const auto* mesh = static_cast<const j4CollisionMesh*>(geometry);
        vertices = mesh->GetVertexArray();
        vertexCount = mesh->GetNumberVertices();
    } else if (geometry->IsA(j4TypeMesh)) {
        const auto* mesh = static_cast<const j4Mesh*>(geometry);
        vertices = mesh->Positions;
        vertexCount = mesh->NumberVertices;
    }
    const j4BoundingBox box = geometry->GetBox();
    return SelectVertices(vertices, vertexCount, geometryWorld, (box.min + box.max) * 0.5f);
}

bool j4MeshQuery::SelectVertices(const Vector3D* vertices, int count, const Matrix4D& otherWorld,
                                 const Vector3D& centre)
{
    keptCount_ = 0;
    if (vertices == nullptr || count <= 0) {
        return false;
    }
    const auto n = static_cast<std::size_t>(count);
    if (!Grow(localStarts_, 1) || !Grow(localEnds_, n) || !Grow(kept_, n)) {
        return false;
    }
    const Matrix4D toMesh = Matrix4D::Multiply(toLocal, otherWorld);
    localStarts_[0] = Matrix4D::TransformPoint(toMesh, centre);
    for (int i = 0; i < count; ++i) {
        const Vector3D v = Matrix4D::TransformPoint(toMesh, vertices[i]);
        // Every crossing lies on the segment and in the box, so this keeps
        // all that can cross; a vertex that went right through a thin mesh
        // (a floor's box has no height) lies outside the box.
        if (SegmentIntersectsBox(localStarts_[0], v, box)) {
            localEnds_[static_cast<std::size_t>(keptCount_)] = v;
            kept_[static_cast<std::size_t>(keptCount_)] = i;
            ++keptCount_;
        }
    }
    return keptCount_ > 0;
}

bool j4MeshQuery::IntersectMesh(const j4MeshGeometry& mesh, j4ContactRecord* contacts, int* fillIndex)
{
    bool found = false;
    for (int k = 0; k < keptCount_; ++k) {
        const Vector3D& vertex = localEnds_[static_cast<std::size_t>(k)];
        Crossing crossing;
        if (!NearestCrossing(mesh, localStarts_[0], vertex, false, 0.0f, &crossing)) {
            continue;
        }
        found = true;
        if (contacts == nullptr || fillIndex == nullptr || *fillIndex <= 1) {
            continue;  // no room: the answer still counts the contact
        }
        j4ContactRecord& contact = contacts[--*fillIndex];
        contact.point = Matrix4D::TransformPoint(world, vertex);
        contact.normal = WorldNormal(crossing.normal);
        contact.hitPoint = Matrix4D::TransformPoint(world, crossing.point);
        contact.t = crossing.t;
        contact.hit = 1;
    }
    return found;
}
