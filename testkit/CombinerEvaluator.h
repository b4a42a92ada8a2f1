#pragma once
// A software model of GL_NV_register_combiners for tests: runs the general
// combiner stages and the final combiner of a programme (j4Combiner.h) on
// one fragment, so that a test can check what a programme computes rather
// than which words it holds.
#include "engine/render/j4RenderTypes.h"

namespace testkit {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// The registers a fragment starts with. Spare 0's alpha starts as texture
// 0's alpha, as the extension says.
struct CombinerInputs {
    Rgba primary, secondary, texture0, texture1, constant0, constant1;
};

// Runs count general stages (1 or 2), then the final combiner.
Rgba EvaluateCombiners(const j4CombinerStage* stages, int count, const j4FinalCombiner& final,
                       const CombinerInputs& inputs);

// The colour a unit vector is stored as in a normal or cube map.
Rgba EncodeVector(float x, float y, float z, float a = 1.0f);

}  // namespace testkit
