#include "engine/render/j4ClusterSkinWorker.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Each vertex first blends the matrices of its usable bones (the sum of w *
// S over its influences, twelve products per bone) and then transforms its
// position and normal once by the blend: by linearity the same sum as
// transforming by every bone and adding the weighted results, for about a
// third of the work. The normal uses the blend's upper 3x3, which is the
// weighted sum of the bones' 3x3 parts (their translations left out).

namespace {

#if defined(__SSE2__)

// The blend's columns (x, y, z axes and translation) sit in four registers,
// x, y, z in the first three lanes; the fourth lane is never stored.
inline void StoreVector(Vector3D& out, __m128 v)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    out = {lanes[0], lanes[1], lanes[2]};
}

#endif

}  // namespace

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
#if defined(__SSE2__)
        __m128 c0 = _mm_setzero_ps();
        __m128 c1 = _mm_setzero_ps();
        __m128 c2 = _mm_setzero_ps();
        __m128 c3 = _mm_setzero_ps();
#else
        float m[12] = {};
#endif
        bool moved = false;
        for (std::uint32_t k = 0; k < e.Count; ++k) {
            const std::uint32_t t = e.Transforms[k];
            if (t >= boneCount || (BoneUsable != nullptr && BoneUsable[t] == 0)) {
                continue;
            }
            moved = true;
            const float* s = SkinMatrices[t].m;
#if defined(__SSE2__)
            const __m128 w = _mm_set1_ps(e.Weights[k]);
            c0 = _mm_add_ps(c0, _mm_mul_ps(w, _mm_loadu_ps(s + 0)));
            c1 = _mm_add_ps(c1, _mm_mul_ps(w, _mm_loadu_ps(s + 4)));
            c2 = _mm_add_ps(c2, _mm_mul_ps(w, _mm_loadu_ps(s + 8)));
            c3 = _mm_add_ps(c3, _mm_mul_ps(w, _mm_loadu_ps(s + 12)));
#else
            const float w = e.Weights[k];
            for (int r = 0; r < 3; ++r) {
                m[r] += w * s[r];
                m[3 + r] += w * s[4 + r];
                m[6 + r] += w * s[8 + r];
                m[9 + r] += w * s[12 + r];
            }
#endif
        }
        if (!moved) {
            // No bone of this vertex can move it: it keeps its input.
            OutPositions[v] = p;
            if (normals) {
                OutNormals[v] = n;
            }
            continue;
        }
#if defined(__SSE2__)
        const __m128 axes = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(p.x)), _mm_mul_ps(c1, _mm_set1_ps(p.y))),
                                       _mm_mul_ps(c2, _mm_set1_ps(p.z)));
        StoreVector(OutPositions[v], _mm_add_ps(axes, c3));
        if (normals) {
            StoreVector(OutNormals[v],
                        _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(n.x)), _mm_mul_ps(c1, _mm_set1_ps(n.y))),
                                   _mm_mul_ps(c2, _mm_set1_ps(n.z))));
        }
#else
        OutPositions[v] = {m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9], m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10],
                           m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11]};
        if (normals) {
            OutNormals[v] = {m[0] * n.x + m[3] * n.y + m[6] * n.z, m[1] * n.x + m[4] * n.y + m[7] * n.z,
                             m[2] * n.x + m[5] * n.y + m[8] * n.z};
        }
#endif
    }
}
