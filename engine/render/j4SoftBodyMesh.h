#pragma once
// j4SoftBodyMesh: a mesh whose vertices follow the particles of a particle
// shape. The index map names, for each vertex, the particle it sits on; each
// time step copies the particle positions into the vertices and rebuilds the
// strip normals, so a cloth simulated as particles draws as an ordinary mesh.
// The particle shape is found through its "PositionArray" attribute (with its
// count attribute), so any node offering one can drive the mesh.
#include <cstdint>
#include <vector>

#include "engine/render/j4Mesh.h"

class j4SoftBodyMesh : public j4Mesh {
    J4_NODE_TYPE(j4SoftBodyMesh, j4TypeSoftBodyMesh)

public:
    j4SoftBodyMesh() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Follows the particles, then the mesh's own step. Without a resolved
    // particle shape nothing happens; with an index map that does not fit
    // the particles or the vertices, the vertices stay where they are (with
    // a debugger line).
    void SetTime(float time) override;
    // The mesh's sections, then "SOFT_BODY_ATTRIBUTES".
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    void ResolveConnections(j4NodeLookup* graph) override;
    void ReleaseReferences() override;
    // The particle shape goes ahead of the mesh in the evaluation list, so
    // the vertices take this step's particles whatever order a file gave.
    bool AddToEvaluationList(j4NodeListEntry*& head) override;

    void SetParticleShape(j4Base* node) { ParticleShape.Assign(node); }
    // Copies n map entries; returns n, or 0 when n is below 1 (the map is
    // then empty).
    std::int32_t SetIndexMap(const std::uint32_t* entries, std::int32_t n);

    j4NodeRef ParticleShape;
    std::vector<std::uint32_t> IndexMap;
    std::int32_t NumberIndexEntries = 0;
    // One normal per particle while the normals are averaged.
    std::vector<Vector3D> ScratchNormals;

protected:
    ~j4SoftBodyMesh() override = default;

private:
    // The particle positions and their count; false when the shape offers no
    // counted "PositionArray".
    bool GetParticles(const Vector3D** positions, std::int32_t* count) const;
    // The map fits the vertices and the particles.
    bool MapFits(std::int32_t particles) const;

    bool reported_ = false;  // the last bad map was reported
    bool addingToList_ = false;  // a shape that leads back here ends the walk
};
