#pragma once
// Vertex-list animation arithmetic: which two stored lists a frame falls
// between, and the linear interpolation of their positions and normals.
#include <cstdint>

#include "engine/core/Vector.h"
#include "engine/render/j4Worker.h"

struct j4VertexListChoice {
    std::uint32_t ListA = 0;
    std::uint32_t ListB = 0;
    float Fraction = 0.0f;
    // The frame lies before the first list: the caller resets its frame to 0.
    bool BeforeStart = false;
};

// Lists are stored every frameIncrement frames from startFrame (an increment
// of 0 counts as 1). The last interval runs from the last list back to list
// 0; past it, and before the start, both lists are list 0. With no lists at
// all both are 0 and the caller has nothing to show.
j4VertexListChoice ChooseVertexLists(float frame, std::int32_t startFrame, std::int32_t frameIncrement,
                                     std::uint32_t listCount);

class j4AnimVertexWorker : public j4Worker {
public:
    // For each vertex below Count, with t = Fraction: output = A + (B - A) t
    // (Accumulate clear) or output += (B - A) t (Accumulate set). Normals are
    // interpolated the same way and not normalised; null normals are skipped.
    void Execute() override;

    bool Accumulate = false;
    std::int32_t Count = 0;
    const Vector3D* PositionsA = nullptr;
    const Vector3D* NormalsA = nullptr;
    const Vector3D* PositionsB = nullptr;
    const Vector3D* NormalsB = nullptr;
    Vector3D* OutPositions = nullptr;
    Vector3D* OutNormals = nullptr;
    float Fraction = 0.0f;
};
