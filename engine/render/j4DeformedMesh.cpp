/*
 * Draws a mesh it does not own with vertex data rewritten by a deformer chain.
 * UpdateWorldTransform lays out the chain's buffer and takes its bounds; Deform resets the mesh to
 * its stored arrays, describes them to the chain, runs it and points the mesh at the results.
 * Render wraps that around the mesh's own draw and resets the arrays afterwards. The mesh is
 * shared state: between Deform and a reset, whoever uses it sees the deformed data.
 */
#include "engine/render/j4DeformedMesh.h"

#include <new>
#include <vector>

#include "engine/core/j4GraphStream.h"
#include "engine/render/j4DeformerNode.h"
#include "engine/render/j4Mesh.h"

namespace {

// The stored arrays of a mesh whose current arrays were just reset.
struct MeshSource {
    // Its index list pointers lead into the two vectors below, so a MeshSource has to outlive each
    // use of source, and a copy would still point into the original's vectors.
    j4DeformSource source;
    std::vector<const std::uint32_t*> lists;
    std::vector<std::uint32_t> counts;
};

void Describe(const j4Mesh& mesh, std::uint32_t flags, MeshSource* out)
{
    j4DeformSource& s = out->source;
    // A negative count becomes 0 before the cast, which would otherwise turn -1 into 4294967295
    // vertices.
    s.VertexCount = mesh.NumberVertices > 0 ? static_cast<std::uint32_t>(mesh.NumberVertices) : 0u;
    s.Positions = mesh.Positions;
    s.Normals = mesh.Normals;
    s.Colors = mesh.Colors;
    s.TexCoords = mesh.TexCoords[0];
    // The lists are gathered only when a deformer changes indices; otherwise source keeps its
    // default list fields.
    if ((flags & DeformIndices) != 0 && mesh.NumberIndexLists > 0) {
        const std::size_t n = static_cast<std::size_t>(mesh.NumberIndexLists);
        out->lists.resize(n);
        out->counts.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            out->lists[i] = mesh.IndexLists[i].data();
            out->counts[i] = static_cast<std::uint32_t>(mesh.IndexLists[i].size());
        }
        s.IndexLists = out->lists.data();
        s.IndexCounts = out->counts.data();
        s.IndexListCount = static_cast<std::uint32_t>(n);
    }
}

}  // namespace

j4Base* j4DeformedMesh::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4DeformedMesh;
}

void j4DeformedMesh::InitAttributeTable(j4AttributeTable& table)
{
    j4Shape::InitAttributeTable(table);
    table.Add("pOriginalMesh", AttributeBaseNodePointer, &AttributeField<&j4DeformedMesh::OriginalMesh>);
}

bool j4DeformedMesh::Read(j4GraphReader* reader)
{
    bool ok = j4Shape::Read(reader);
    // Each call runs even if an earlier one failed, so the section is opened and closed in step
    // while ok keeps the failure.
    ok = reader->BeginSection("DEFORMED_MESH_ATTRIBUTES") && ok;
    ok = reader->Read("OriginalMesh", &OriginalMesh, 1) && ok;
    ok = reader->EndSection() && ok;
    return ok;
}

bool j4DeformedMesh::Write(j4GraphWriter* writer)
{
    bool ok = j4Shape::Write(writer);
    ok = writer->BeginSection("DEFORMED_MESH_ATTRIBUTES") && ok;
    ok = writer->Write("OriginalMesh", &OriginalMesh, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

void j4DeformedMesh::ResolveConnections(j4NodeLookup* graph)
{
    j4Shape::ResolveConnections(graph);
    OriginalMesh.Resolve(graph);
}

void j4DeformedMesh::ReleaseReferences()
{
    j4Shape::ReleaseReferences();
    OriginalMesh.Release();
}

j4Base* j4DeformedMesh::Clone(j4Base* target)
{
    auto* copy = target ? static_cast<j4DeformedMesh*>(target) : new (std::nothrow) j4DeformedMesh;
    if (copy == nullptr) {
        return nullptr;
    }
    j4Shape::Clone(copy);
    copy->OriginalMesh.CopyFrom(OriginalMesh);
    return copy;
}

j4Mesh* j4DeformedMesh::GetOriginalMesh() const
{
    j4Base* node = OriginalMesh.Get();
    // The reference can name a node of any type, so the type is tested before the cast; the other
    // methods treat a wrong type like an unresolved one.
    return node != nullptr && node->IsA(j4TypeMesh) ? static_cast<j4Mesh*>(node) : nullptr;
}

bool j4DeformedMesh::UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force)
{
    j4Mesh* mesh = GetOriginalMesh();
    if (mesh == nullptr) {
        return false;
    }
    if (!chain_.Empty()) {
        // Lays the buffer out on the first update, and again only when a
        // deformer registered later needs more parts. Only the counts matter
        // here: the mesh's arrays stay as they are (the game may be reading
        // deformed data).
        MeshSource source;
        Describe(*mesh, chain_.Flags(), &source);
        chain_.Prepare(source.source);
    }
    j4BoundingBox box;
    // Given parent directly, since WorldTransformMatrix is only brought up to date further down.
    // If no deformer has bounds, the previous box stays and is what gets merged.
    if (chain_.Bounds(parent, &box)) {
        BoundingBoxMin = box.min;
        BoundingBoxMax = box.max;
    }
    // Merged without a transform: the chain's bounds already come out in world space.
    j4BoundingBox::Merge(accumulator, BoundingBoxMin.x, BoundingBoxMin.y, BoundingBoxMin.z, BoundingBoxMax.x,
                         BoundingBoxMax.y, BoundingBoxMax.z);
    if (force || (Flags & FlagChanged) != 0) {
        WorldTransformMatrix = parent;
    }
    SetSphereFromBox();
    ClearInfluenceNodes();
    Flags &= ~FlagChanged;
    return true;
}

bool j4DeformedMesh::Deform()
{
    j4Mesh* mesh = GetOriginalMesh();
    if (mesh == nullptr || chain_.Empty()) {
        return false;
    }
    // Must come before Describe. After an earlier Deform without a reset, the mesh's current
    // arrays still point into the chain's work buffer, and the chain would take its own output as
    // its source.
    mesh->ResetArrays();
    MeshSource source;
    Describe(*mesh, chain_.Flags(), &source);
    j4DeformResult result;
    // Prepare goes first because Run refuses a buffer whose layout does not fit the source. If
    // either fails, the mesh has already been reset and stays on its stored arrays.
    if (!chain_.Prepare(source.source) || !chain_.Run(source.source, &result)) {
        return false;
    }
    // A null result means that no deformer changes this kind of data, so the mesh keeps its stored
    // array for it. The arrays set here belong to the chain's buffer, not to the mesh.
    if (result.Positions != nullptr) {
        mesh->SetExternalPositions(result.Positions);
    }
    if (result.Normals != nullptr) {
        mesh->SetExternalNormals(result.Normals);
    }
    if (result.Colors != nullptr) {
        mesh->SetExternalColors(result.Colors);
    }
    if (result.TexCoords != nullptr) {
        mesh->SetExternalTextureCoords(result.TexCoords, 0);
    }
    if (result.Skinned) {
        // Skinned vertices are in world space: the mesh draws and bounds
        // them as the deformed mesh does.
        mesh->WorldTransformMatrix = WorldTransformMatrix;
        mesh->BoundingBoxMin = BoundingBoxMin;
        mesh->BoundingBoxMax = BoundingBoxMax;
        mesh->BoundingSphereCentroid = BoundingSphereCentroid;
        mesh->BoundingSphereRadius = BoundingSphereRadius;
    }
    return true;
}

void j4DeformedMesh::ResetOutputArrays()
{
    if (j4Mesh* mesh = GetOriginalMesh()) {
        mesh->ResetArrays();
    }
}

void j4DeformedMesh::Render(j4Renderer* renderer, int pass, int cull)
{
    j4Mesh* mesh = GetOriginalMesh();
    if (mesh == nullptr) {
        return;
    }
    // The result can be ignored: when nothing was deformed, no array was redirected and the mesh
    // is drawn all the same.
    Deform();
    mesh->Render(renderer, pass, cull);
    // Only after the draw, which reads the deformed arrays. Leaving it out would keep the mesh
    // pointing into a buffer that a later Prepare may replace.
    mesh->ResetArrays();
}

bool j4DeformedMesh::IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit)
{
    j4Mesh* mesh = GetOriginalMesh();
    return mesh != nullptr && mesh->IntersectSegment(x0, y0, z0, x1, y1, z1, hit);
}

bool j4DeformedMesh::CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount, bool testOnly)
{
    j4Mesh* mesh = GetOriginalMesh();
    return mesh != nullptr && mesh->CollideBox(other, contacts, contactCount, testOnly);
}
