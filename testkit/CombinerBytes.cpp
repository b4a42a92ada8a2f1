/*
 * Turns the float colour the combiner model computes for a fragment into four bytes in red, green,
 * blue, alpha order, and passes encoded vectors on as plain arrays.
 */
#include "testkit/CombinerBytes.h"

#include <algorithm>
#include <cmath>

#include "testkit/CombinerEvaluator.h"

namespace testkit {

namespace {

Rgba Color(const std::array<float, 4>& c)
{
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace

std::array<int, 4> ExpectedCombinerBytes(const j4CombinerStage* stages, int count, const j4FinalCombiner& final,
                                         const CombinerFragment& f)
{
    CombinerInputs in;
    in.primary = Color(f.primary);
    in.secondary = Color(f.secondary);
    in.texture0 = Color(f.texture0);
    in.texture1 = Color(f.texture1);
    in.constant0 = Color(f.constant0);
    in.constant1 = Color(f.constant1);
    const Rgba out = EvaluateCombiners(stages, count, final, in);
    // Clamping comes first, so the result stays within 0 to 255. lround takes halves away from
    // zero, so 0.5 gives 127.5 and then 128.
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(out.r), b(out.g), b(out.b), b(out.a)};
}

std::array<float, 4> EncodedVector(float x, float y, float z)
{
    const Rgba c = EncodeVector(x, y, z);
    return {c.r, c.g, c.b, c.a};
}

}  // namespace testkit
