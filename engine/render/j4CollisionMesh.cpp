/*
 * Keeps a triangle soup that takes part in collision and segment queries, and moves it between
 * memory and graph streams. The arrays come in through SetArrays or Read, which both check the
 * indices before a query can follow them, and ComputeBounds then derives the box and sphere.
 * UpdateWorldTransform places the mesh in the world. The queries fill the shared j4MeshQuery with
 * that matrix, its cached inverse and the box, and hand it the arrays through Geometry, so the
 * arrays, the bounds and the world matrix have to be current before a query runs.
 */
#include "engine/render/j4CollisionMesh.h"

#include <climits>
#include <new>
#include <utility>

#include "engine/core/j4GraphStream.h"
#include "engine/render/j4Mesh.h"
#include "platform/debug.h"

namespace {

// Stands in an empty string for a null name, because the debug lines print the result with %s.
const char* NameOf(const j4Base& node)
{
    return node.NodeName.Text() ? node.NodeName.Text() : "";
}

// The first index of a face that names no vertex, or -1.
std::int64_t FirstBadIndex(const std::vector<std::uint32_t>& indices, std::size_t vertices)
{
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // With no vertices every index is bad, so a face in a mesh without vertices is reported at
        // position 0.
        if (indices[i] >= vertices) {
            return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

}  // namespace

j4CollisionMesh::j4CollisionMesh()
{
    Visible = 0;
}

j4Base* j4CollisionMesh::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4CollisionMesh;
}

void j4CollisionMesh::InitAttributeTable(j4AttributeTable& table)
{
    j4HierarchyBase::InitAttributeTable(table);
    table.Add("Active", AttributeBool, &AttributeField<&j4CollisionMesh::Active>);
}

void j4CollisionMesh::Clear()
{
    VertexArray.clear();
    NormalArray.clear();
    VertexIndexArray.clear();
    // Runs after the vertices are gone, so the box and sphere collapse to the origin instead of
    // keeping the old extent.
    ComputeBounds();
}

void j4CollisionMesh::ComputeBounds()
{
    if (VertexArray.empty()) {
        BoundingBoxMin = BoundingBoxMax = Vector3D{0, 0, 0};
    } else {
        // Seeded with the first vertex, not with zero, so the origin does not creep into the box:
        // vertices at x = 2 and x = 5 give 2 to 5, not 0 to 5.
        j4BoundingBox box{VertexArray[0], VertexArray[0]};
        for (const Vector3D& v : VertexArray) {
            j4BoundingBox::AddPoint(box, v);
        }
        BoundingBoxMin = box.min;
        BoundingBoxMax = box.max;
    }
    SetSphereFromBox();
}

bool j4CollisionMesh::SetArrays(std::vector<Vector3D> vertices, std::vector<std::uint32_t> indices,
                                std::vector<Vector3D> normals)
{
    // Rounds down, so 7 indices count as 2 faces; the remainder test below then rejects the
    // leftover index. The vertex limit is there because GetNumberVertices and the file format hold
    // the count as a signed 32-bit number.
    const std::size_t faces = indices.size() / 3;
    if (indices.size() % 3 != 0 || FirstBadIndex(indices, vertices.size()) >= 0 ||
        (!normals.empty() && normals.size() != faces) || vertices.size() > INT32_MAX) {
        plat::DebugPrintf("j4CollisionMesh %s: faces that do not fit %zu vertices\n", NameOf(*this),
                          vertices.size());
        return false;
    }
    if (normals.empty()) {
        normals.resize(faces);
        // Reads vertices through the indices, so it relies on the range check above. For a =
        // (0,0,0), b = (1,0,0), c = (0,1,0) the edges are (1,0,0) and (0,1,0) and the normal is
        // (0,0,1), the side from which the winding looks counter-clockwise. Swapping the two edges
        // would turn the normals round.
        for (std::size_t f = 0; f < faces; ++f) {
            const Vector3D& a = vertices[indices[3 * f]];
            const Vector3D& b = vertices[indices[3 * f + 1]];
            const Vector3D& c = vertices[indices[3 * f + 2]];
            normals[f] = Vector3D::Normalize(Vector3D::Cross(b - a, c - a));
        }
    }
    // Nothing in the mesh changes before this point, which is what leaves it intact on a false
    // return. The moves also have to follow the normal loop, since they take the vertices and
    // indices away from the parameters.
    VertexArray = std::move(vertices);
    VertexIndexArray = std::move(indices);
    NormalArray = std::move(normals);
    ComputeBounds();
    return true;
}

// ------------------------------------------------------------------- files

bool j4CollisionMesh::Read(j4GraphReader* reader)
{
    if (!j4HierarchyBase::Read(reader)) {
        return false;
    }
    // Emptied before the counts are read, so a failure on them cannot leave arrays from an earlier
    // read. A failure in the hierarchy's own sections returns before this and keeps the old
    // arrays.
    Clear();
    reader->BeginSection("COLLISION_MESH_ATTRIBUTES");
    reader->Read("Active", &Active, 1);
    std::int32_t vertices = 0;
    std::int32_t faces = 0;
    // A vertex takes 12 bytes in the binary form, a face its normal and its
    // three indices.
    if (!reader->ReadCount("NumberVertices", &vertices, 12) || !reader->ReadCount("NumberFaces", &faces, 24)) {
        plat::DebugPrintf("j4CollisionMesh %s: bad vertex or face count\n", NameOf(*this));
        return false;
    }
    // One of the later resizes can fail after an earlier one has succeeded, so the handler clears
    // all three arrays rather than leave them with sizes that disagree.
    try {
        VertexArray.resize(static_cast<std::size_t>(vertices));
        NormalArray.resize(static_cast<std::size_t>(faces));
        VertexIndexArray.resize(3 * static_cast<std::size_t>(faces));
    } catch (const std::bad_alloc&) {
        plat::DebugPrintf("j4CollisionMesh %s: no memory for %d vertices and %d faces\n", NameOf(*this), vertices,
                          faces);
        Clear();
        return false;
    }
    // Write leaves out the array entries when their count is 0, so they are not asked for here
    // either.
    if (vertices > 0) {
        reader->Read("VertexArray", VertexArray.data(), vertices);
    }
    if (faces > 0) {
        reader->Read("NormalArray", NormalArray.data(), faces);
        // Counted in indices, not faces: 2 faces read 2 normals and 6 indices.
        reader->Read("VertexIndexArray", VertexIndexArray.data(), 3 * faces);
    }
    reader->EndSection();
    // The indices come straight from the file and the queries look vertices up through them, so
    // they are checked before the mesh is accepted. The position found, divided by 3, is the face:
    // position 7 lies in face 2.
    const std::int64_t bad = FirstBadIndex(VertexIndexArray, VertexArray.size());
    if (bad >= 0) {
        plat::DebugPrintf("j4CollisionMesh %s: face %lld names vertex %u of %d\n", NameOf(*this),
                          static_cast<long long>(bad / 3), VertexIndexArray[static_cast<std::size_t>(bad)],
                          vertices);
        // Has to follow the debug line, which still reads the offending index from the array.
        Clear();
        return false;
    }
    ComputeBounds();
    return true;
}

bool j4CollisionMesh::Write(j4GraphWriter* writer)
{
    const std::int32_t vertices = GetNumberVertices();
    const std::int32_t faces = GetNumberFaces();
    // The arrays are public and can be changed separately, so their sizes may disagree. Testing
    // this before the first write means a refusal puts nothing into the stream.
    if (NormalArray.size() != static_cast<std::size_t>(faces)) {
        plat::DebugPrintf("j4CollisionMesh %s: %zu normals for %d faces\n", NameOf(*this), NormalArray.size(),
                          faces);
        return false;
    }
    bool ok = j4HierarchyBase::Write(writer);
    // The call stands to the left of && so that it runs even after an earlier failure; ok only
    // remembers that something failed. The sections therefore stay paired.
    ok = writer->BeginSection("COLLISION_MESH_ATTRIBUTES") && ok;
    ok = writer->Write("Active", &Active, 1) && ok;
    ok = writer->Write("NumberVertices", &vertices, 1) && ok;
    ok = writer->Write("NumberFaces", &faces, 1) && ok;
    if (vertices > 0) {
        ok = writer->Write("VertexArray", VertexArray.data(), vertices) && ok;
    }
    if (faces > 0) {
        ok = writer->Write("NormalArray", NormalArray.data(), faces) && ok;
        ok = writer->Write("VertexIndexArray", VertexIndexArray.data(), 3 * faces) && ok;
    }
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4CollisionMesh::Clone(j4Base*)
{
    return nullptr;
}

// ------------------------------------------------------------ the world

bool j4CollisionMesh::UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force)
{
    const bool changed = (Flags & FlagChanged) != 0 || force;
    if (changed) {
        WorldTransformMatrix = parent;
    }
    // Done on every call, changed or not, because the accumulator needs this mesh's share each
    // time. The stored box stays in the node's own space and only this copy is transformed.
    const j4BoundingBox world = j4BoundingBox::Transform(WorldTransformMatrix, GetBox());
    j4BoundingBox::Merge(accumulator, world.min.x, world.min.y, world.min.z, world.max.x, world.max.y, world.max.z);
    ClearInfluenceNodes();
    Flags &= ~FlagChanged;
    return changed;
}

// ---------------------------------------------------------------- queries

j4MeshGeometry j4CollisionMesh::Geometry() const
{
    // Holds pointers into this mesh's arrays, not copies, so it must be used before the arrays are
    // resized or replaced. All faces go in as a single list of plain triples, not as strips.
    j4MeshGeometry mesh;
    mesh.positions = GetVertexArray();
    mesh.vertexCount = static_cast<std::uint32_t>(VertexArray.size());
    mesh.strips = false;
    mesh.lists = &VertexIndexArray;
    mesh.listCount = 1;
    return mesh;
}

bool j4CollisionMesh::IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit)
{
    if (hit == nullptr) {
        plat::DebugPrintf("j4CollisionMesh %s: segment query without a hit record\n", NameOf(*this));
        return false;
    }
    // The query object is shared, so whatever an earlier query left in it is overwritten here
    // before use.
    j4MeshQuery& query = j4MeshQuery::Shared();
    query.start = {x0, y0, z0};
    query.end = {x1, y1, z1};
    query.world = WorldTransformMatrix;
    query.toLocal = inverseWorld_.Of(WorldTransformMatrix);
    query.box = GetBox();
    query.hit = hit;
    // Needs the world segment and toLocal in place, so it comes after both assignments.
    query.SegmentToLocal();
    const bool found = query.IntersectSegment(Geometry());
    // The record belongs to the caller; the shared query must not go on pointing at it after the
    // return.
    query.hit = nullptr;
    return found;
}

bool j4CollisionMesh::IntersectTriangles(const Vector3D* starts, const Vector3D* ends, int count,
                                         j4SegmentResult* results, std::uint32_t tag)
{
    if (starts == nullptr || ends == nullptr || results == nullptr || count <= 0) {
        plat::DebugPrintf("j4CollisionMesh %s: batch segment query without segments or results (%d)\n",
                          NameOf(*this), count);
        return false;
    }
    j4MeshQuery& query = j4MeshQuery::Shared();
    query.world = WorldTransformMatrix;
    query.toLocal = inverseWorld_.Of(WorldTransformMatrix);
    query.box = GetBox();
    // The batch runs only if SelectSegments returns true; otherwise the answer is false without
    // the faces being tested.
    return query.SelectSegments(starts, ends, count, results, tag) && query.IntersectSegmentBatch(Geometry());
}

bool j4CollisionMesh::CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount,
                                 bool testOnly)
{
    // The pointer tests come before *contactCount is read. A count of 1 already fails and 2 is the
    // smallest accepted; testOnly needs neither argument.
    if (other == nullptr || (!testOnly && (contacts == nullptr || contactCount == nullptr || *contactCount <= 1))) {
        plat::DebugPrintf("j4CollisionMesh %s: collision query without another node or room for a contact\n",
                          NameOf(*this));
        return false;
    }
    const j4HierarchyBase* child = other->GetChild(0);
    if (child == nullptr) {
        return false;
    }
    // The geometry has no transform of its own: it stands where its
    // transform places it, even before the next world update.
    const Matrix4D& childWorld = other->WorldTransformMatrix;
    // A cheap rejection before any vertex work. The child's box is placed by the matrix of other,
    // its parent, not by the child's own.
    if (!OrientedBoxesIntersect(child->GetBox(), childWorld, GetBox(), WorldTransformMatrix)) {
        return false;
    }
    // Answers for the boxes alone: true here does not mean that a face was touched.
    if (testOnly) {
        return true;
    }

    j4MeshQuery& query = j4MeshQuery::Shared();
    query.world = WorldTransformMatrix;
    query.toLocal = inverseWorld_.Of(WorldTransformMatrix);
    query.box = GetBox();
    // The test goes one way: vertices of the child against faces of this mesh, in this mesh's
    // space.
    return query.SelectGeometryVertices(child, childWorld) && query.IntersectMesh(Geometry(), contacts, contactCount);
}
