#pragma once
// What a register-combiner programme makes of one fragment, as bytes, from
// the testkit model of the combiners (kept out of the pixel tests' files,
// whose testkit::Rgba is another type).
#include <array>

#include "engine/render/j4RenderTypes.h"

struct CombinerFragment {
    std::array<float, 4> primary{}, texture0{}, texture1{}, constant0{}, constant1{};
};

std::array<int, 4> ExpectedCombinerBytes(const j4CombinerStage* stages, int count, const j4FinalCombiner& final,
                                         const CombinerFragment& fragment);
// The colour a unit vector is stored as in a normal or cube map.
std::array<float, 4> EncodedVector(float x, float y, float z);
