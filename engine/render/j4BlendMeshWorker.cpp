/*
 * Scales a target's offsets by a weight and adds them to, or writes them over, the output
 * positions and normals.
 */
#include "engine/render/j4BlendMeshWorker.h"

namespace {

void Apply(bool accumulate, int count, float w, const Vector3D* in, Vector3D* out)
{
    if (in == nullptr || out == nullptr) {
        return;
    }
    if (accumulate) {
        for (int j = 0; j < count; ++j) {
            out[j].x += w * in[j].x;
            out[j].y += w * in[j].y;
            out[j].z += w * in[j].z;
        }
    } else {
        for (int j = 0; j < count; ++j) {
            out[j] = {w * in[j].x, w * in[j].y, w * in[j].z};
        }
    }
}

}  // namespace

void j4BlendMeshWorker::Execute()
{
    // Not-a-number also differs from 0, hence the second test; letting it through would turn the
    // outputs into not-a-number.
    if (!(Weight != 0.0f) || Weight != Weight) {
        return;  // zero-weight targets cost nothing
    }
    Apply(Accumulate, Count, Weight, TargetPositions, OutPositions);
    Apply(Accumulate, Count, Weight, TargetNormals, OutNormals);
}
