#pragma once
// What a register-combiner programme makes of one fragment, as bytes, from
// the model of the combiners (CombinerEvaluator.h), for pixel tests: this
// header keeps that model's colour type out of files that use HeadlessGL.h.
#include <array>

#include "engine/render/j4RenderTypes.h"

namespace testkit {

struct CombinerFragment {
    std::array<float, 4> primary{}, secondary{}, texture0{}, texture1{}, constant0{}, constant1{};
};

std::array<int, 4> ExpectedCombinerBytes(const j4CombinerStage* stages, int count, const j4FinalCombiner& final,
                                         const CombinerFragment& fragment);
// The colour a unit vector is stored as in a normal or cube map.
std::array<float, 4> EncodedVector(float x, float y, float z);

}  // namespace testkit
