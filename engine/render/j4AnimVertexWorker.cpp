/*
 * Picks the two stored vertex lists around a frame (ChooseVertexLists) and blends two such lists
 * into output arrays (Execute), with Fraction as the weight of the second.
 */
#include "engine/render/j4AnimVertexWorker.h"

#include <cmath>

j4VertexListChoice ChooseVertexLists(float frame, std::int32_t startFrame, std::int32_t frameIncrement,
                                     std::uint32_t listCount)
{
    j4VertexListChoice choice;
    // An increment of 0 would make the inverse infinite; files with it show
    // one list a frame.
    const auto increment = static_cast<std::uint32_t>(frameIncrement);
    const float inverse = 1.0f / static_cast<float>(increment == 0 ? 1u : increment);
    if (!std::isfinite(frame)) {
        choice.BeforeStart = true;
        return choice;
    }
    const double d = std::trunc(static_cast<double>(frame)) - startFrame;
    if (d < 0.0) {
        choice.BeforeStart = true;
        return choice;
    }
    // With start 10, increment 5 and 4 lists, frame 18 gives 8 * 0.2 = 1.6: lists 1 and 2,
    // Fraction 0.6. Frame 26 gives 3.2: list 3 blended back towards list 0.
    const double kd = std::trunc(d * inverse);
    // Frames far past the lists only need to be known to be past them.
    const std::uint32_t k = kd >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(kd);
    choice.Fraction = static_cast<float>((static_cast<double>(frame) - startFrame) * inverse - kd);
    choice.ListA = k < listCount ? k : 0;
    // At the capped value k + 1 would wrap to 0, so that case is tested first.
    choice.ListB = k != 0xFFFFFFFFu && k + 1 < listCount ? k + 1 : 0;
    return choice;
}

void j4AnimVertexWorker::Execute()
{
    const float t = Fraction;
    auto run = [&](const Vector3D* a, const Vector3D* b, Vector3D* out) {
        if (a == nullptr || b == nullptr || out == nullptr) {
            return;
        }
        for (int j = 0; j < Count; ++j) {
            const Vector3D step = {(b[j].x - a[j].x) * t, (b[j].y - a[j].y) * t, (b[j].z - a[j].z) * t};
            if (Accumulate) {
                // Only the step is added, so the output must already hold the pose it builds on: A
                // = 2, B = 6 and t = 0.25 add 1.
                out[j] = {out[j].x + step.x, out[j].y + step.y, out[j].z + step.z};
            } else {
                out[j] = {a[j].x + step.x, a[j].y + step.y, a[j].z + step.z};
            }
        }
    };
    run(PositionsA, PositionsB, OutPositions);
    run(NormalsA, NormalsB, OutNormals);
}
