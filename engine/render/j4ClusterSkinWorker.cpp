#include "engine/render/j4ClusterSkinWorker.h"

void j4ClusterSkinWorker::Execute()
{
    if (SkinMatrices == nullptr || Entries == nullptr || InPositions == nullptr || OutPositions == nullptr) {
        return;
    }
    const bool normals = InNormals != nullptr && OutNormals != nullptr;
    const auto vertexCount = static_cast<std::uint32_t>(VertexCount < 0 ? 0 : VertexCount);
    const auto boneCount = static_cast<std::uint32_t>(BoneCount < 0 ? 0 : BoneCount);
    for (std::uint32_t i = 0; i < NumberDeformedVertices; ++i) {
        const j4ClusterWeightEntry& e = Entries[i];
        const std::uint32_t v = e.VertexIndex;
        if (v >= vertexCount) {
            continue;
        }
        const Vector3D p = InPositions[v];
        const Vector3D n = normals ? InNormals[v] : Vector3D::Zero;
        float px = 0, py = 0, pz = 0, nx = 0, ny = 0, nz = 0;
        bool moved = false;
        for (std::uint32_t k = 0; k < e.Count; ++k) {
            const std::uint32_t t = e.Transforms[k];
            if (t >= boneCount || (BoneUsable != nullptr && BoneUsable[t] == 0)) {
                continue;
            }
            moved = true;
            const float w = e.Weights[k];
            const float* s = SkinMatrices[t].m;
            px += w * (s[0] * p.x + s[4] * p.y + s[8] * p.z + s[12]);
            py += w * (s[1] * p.x + s[5] * p.y + s[9] * p.z + s[13]);
            pz += w * (s[2] * p.x + s[6] * p.y + s[10] * p.z + s[14]);
            nx += w * (s[0] * n.x + s[4] * n.y + s[8] * n.z);
            ny += w * (s[1] * n.x + s[5] * n.y + s[9] * n.z);
            nz += w * (s[2] * n.x + s[6] * n.y + s[10] * n.z);
        }
        if (!moved) {
            // No bone of this vertex can move it: it keeps its input.
            OutPositions[v] = p;
            if (normals) {
                OutNormals[v] = n;
            }
            continue;
        }
        OutPositions[v] = {px, py, pz};
        if (normals) {
            OutNormals[v] = {nx, ny, nz};
        }
    }
}
