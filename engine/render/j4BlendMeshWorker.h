#pragma once
// One blend target's contribution to a mesh: its position and normal offsets,
// scaled by the target's weight, added to (or stored into) the output arrays.
#include <cstdint>

#include "engine/core/Vector.h"
#include "engine/render/j4Worker.h"

class j4BlendMeshWorker : public j4Worker {
public:
    // Nothing for a weight of 0 or not a number; otherwise, for each vertex
    // below Count, output += Weight * target (Accumulate) or output = Weight *
    // target. A null array is left out.
    void Execute() override;

    bool Accumulate = true;
    std::int32_t Count = 0;
    float Weight = 0.0f;
    const Vector3D* TargetPositions = nullptr;
    const Vector3D* TargetNormals = nullptr;
    Vector3D* OutPositions = nullptr;
    Vector3D* OutNormals = nullptr;
};
