#pragma once
// Cluster skinning arithmetic: every weighted vertex becomes the weighted sum
// of its bones' skin matrices applied to its input position (and, without
// their translation, to its input normal).
#include <cstdint>
#include <memory>

#include "engine/core/Matrix.h"
#include "engine/core/Vector.h"
#include "engine/render/j4Worker.h"

// One weighted vertex: the bones that move it and their weights.
struct j4ClusterWeightEntry {
    std::uint32_t VertexIndex = 0;
    std::uint32_t Count = 0;
    std::unique_ptr<float[]> Weights;
    std::unique_ptr<std::uint32_t[]> Transforms;  // bone indices
};

class j4ClusterSkinWorker : public j4Worker {
public:
    // For each entry e (vertex v = e.VertexIndex): out position[v] = sum over
    // k of e.Weights[k] * S[t] applied to in position[v] with t =
    // e.Transforms[k], and out normal[v] the same with S[t]'s upper 3x3.
    // Weights are used as stored (not normalised); the normals are not
    // normalised here. Entries naming a vertex at or past VertexCount are
    // skipped, and so are bones at or past BoneCount or whose BoneUsable byte
    // is 0 (a bone that did not resolve moves nothing); a vertex none of whose
    // bones is usable keeps its input.
    void Execute() override;

    std::int32_t VertexCount = 0;
    std::uint32_t NumberDeformedVertices = 0;
    std::int32_t BoneCount = 0;
    const Matrix4D* SkinMatrices = nullptr;
    const std::uint8_t* BoneUsable = nullptr;  // null: every bone is usable
    const Vector3D* InPositions = nullptr;
    const Vector3D* InNormals = nullptr;
    const j4ClusterWeightEntry* Entries = nullptr;
    Vector3D* OutPositions = nullptr;
    Vector3D* OutNormals = nullptr;
};
