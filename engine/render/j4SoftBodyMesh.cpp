/*
 * Drives a mesh from the particles of another node. The index map comes from SetIndexMap or a
 * file, and ResolveConnections turns the stored reference into a node. On each SetTime,
 * GetParticles finds the positions through the node's attribute table, MapFits checks the map
 * against them, and only then are vertices and normals rewritten. The evaluation list has to run
 * the particle node first, or the mesh would show the previous step.
 */
#include "engine/render/j4SoftBodyMesh.h"

#include <algorithm>
#include <new>

#include "engine/core/j4GraphStream.h"
#include "platform/debug.h"

j4Base* j4SoftBodyMesh::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4SoftBodyMesh;
}

std::int32_t j4SoftBodyMesh::SetIndexMap(const std::uint32_t* entries, std::int32_t n)
{
    IndexMap.clear();
    NumberIndexEntries = 0;
    // A new map gets its own report if it turns out not to fit.
    reported_ = false;
    if (n < 1 || entries == nullptr) {
        return 0;
    }
    IndexMap.assign(entries, entries + n);
    NumberIndexEntries = n;
    return n;
}

bool j4SoftBodyMesh::Read(j4GraphReader* reader)
{
    if (!j4Mesh::Read(reader)) {
        return false;
    }
    reader->BeginSection("SOFT_BODY_ATTRIBUTES");
    reader->Read("ParticleShape", &ParticleShape, 1);
    std::int32_t entries = 0;
    // The 4 is the size in bytes of one map entry; a refused count ends the read before the map is
    // resized.
    if (!reader->ReadCount("NumberIndexEntries", &entries, 4)) {
        plat::DebugPrintf("j4SoftBodyMesh: bad index map size\n");
        return false;
    }
    IndexMap.assign(static_cast<std::size_t>(entries), 0);
    NumberIndexEntries = entries;
    reported_ = false;
    if (entries > 0) {
        reader->Read("IndexMap", IndexMap.data(), entries);
    }
    reader->EndSection();
    return true;
}

bool j4SoftBodyMesh::Write(j4GraphWriter* writer)
{
    bool ok = j4Mesh::Write(writer);
    ok = writer->BeginSection("SOFT_BODY_ATTRIBUTES") && ok;
    ok = writer->Write("ParticleShape", &ParticleShape, 1) && ok;
    ok = writer->Write("NumberIndexEntries", &NumberIndexEntries, 1) && ok;
    if (NumberIndexEntries > 0) {
        ok = writer->Write("IndexMap", IndexMap.data(), NumberIndexEntries) && ok;
    }
    ok = writer->EndSection() && ok;
    return ok;
}

void j4SoftBodyMesh::ResolveConnections(j4NodeLookup* graph)
{
    j4Mesh::ResolveConnections(graph);
    ParticleShape.Resolve(graph);
}

bool j4SoftBodyMesh::AddToEvaluationList(j4NodeListEntry*& head)
{
    // If the particle shape leads back to this mesh, the nested call stops here instead of
    // recursing without end.
    if (addingToList_) {
        return false;
    }
    addingToList_ = true;
    const bool accepted = j4Mesh::AddToEvaluationList(head);
    if (accepted) {
        if (j4Base* shape = ParticleShape.Get()) {
            // Added after the mesh because entries go in at the head, which puts the shape in
            // front. Its own answer does not change the result.
            shape->AddToEvaluationList(head);
        }
    }
    addingToList_ = false;
    return accepted;
}

void j4SoftBodyMesh::ReleaseReferences()
{
    j4Mesh::ReleaseReferences();
    ParticleShape.Release();
}

bool j4SoftBodyMesh::GetParticles(const Vector3D** positions, std::int32_t* count) const
{
    j4Base* shape = ParticleShape.Get();
    const std::int32_t index = shape ? shape->FindAttribute("PositionArray") : -1;
    const j4AttributeEntry* entry = index >= 0 ? shape->GetAttributeTable()->Entry(static_cast<std::uint32_t>(index))
                                               : nullptr;
    // A countAttribute of 0 means that the array has no counter, and such an array is refused
    // since its length is unknown.
    const j4AttributeEntry* counter =
        entry && entry->countAttribute != 0 ? shape->GetAttributeTable()->Entry(entry->countAttribute) : nullptr;
    if (entry == nullptr || entry->type != AttributeVector3DPointer || counter == nullptr ||
        counter->type != AttributeLong) {
        return false;
    }
    *positions = *static_cast<Vector3D* const*>(entry->access(*shape));
    *count = *static_cast<const std::int32_t*>(counter->access(*shape));
    // A null array is accepted only together with a count of 0, the state of a shape that has no
    // particles yet.
    return *positions != nullptr || *count == 0;
}

bool j4SoftBodyMesh::MapFits(std::int32_t particles) const
{
    // The map may be shorter than the vertex array; vertices past its end are not moved by it.
    if (NumberIndexEntries < 0 || NumberIndexEntries > NumberVertices ||
        static_cast<std::size_t>(NumberIndexEntries) > IndexMap.size()) {
        return false;
    }
    // With 4 particles the map 0, 3, 3 fits, as vertices may share a particle, while 0, 4 does
    // not. The max keeps a negative count from turning into a huge unsigned limit.
    return std::all_of(IndexMap.begin(), IndexMap.begin() + NumberIndexEntries,
                       [particles](std::uint32_t p) { return p < static_cast<std::uint32_t>(std::max(0, particles)); });
}

void j4SoftBodyMesh::SetTime(float time)
{
    if (ParticleShape.Get() == nullptr) {
        return;
    }
    const Vector3D* particles = nullptr;
    std::int32_t count = 0;
    const bool found = GetParticles(&particles, &count);
    if (!found || !MapFits(count)) {
        if (!reported_) {
            plat::DebugPrintf("j4SoftBodyMesh %s: %s\n", NodeName.Text() ? NodeName.Text() : "",
                              found ? "the index map does not fit the particles or the vertices"
                                    : "the particle shape offers no position array");
            reported_ = true;
        }
    } else {
        // After a good step a later failure is reported again; while failures last, only the first
        // one prints.
        reported_ = false;
        for (std::int32_t i = 0; i < NumberIndexEntries; ++i) {
            Positions[i] = particles[IndexMap[static_cast<std::size_t>(i)]];
        }
        // One entry per particle: the normals are averaged per particle.
        ScratchNormals.resize(static_cast<std::size_t>(count));
        // Needs the new positions, so it follows the copy loop. Passing the map lets strip
        // vertices on the same particle share one normal.
        ComputeStripNormals(IndexMap.data(), NumberIndexEntries, ScratchNormals.data(), count);
    }
    // Runs after a failed check too, so the mesh's own step goes on with the old vertices.
    j4Mesh::SetTime(time);
}
