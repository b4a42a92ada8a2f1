/*
 * Allocates and frees the three parallel arrays of a clip, which share one index per curve and are
 * replaced together.
 */
#include "engine/core/j4ClipBase.h"

#include <memory>
#include <new>

bool j4ClipBase::AllocateCurves(std::int32_t n)
{
    // The old curves go first, so a failure below leaves the clip with none.
    FreeCurves();
    if (n < 0) {
        return false;
    }
    const auto count = static_cast<std::size_t>(n);
    std::unique_ptr<j4NodeRef[]> curves(new (std::nothrow) j4NodeRef[count]);
    std::unique_ptr<float[]> outputs(new (std::nothrow) float[count]());
    std::unique_ptr<std::uint32_t[]> map(new (std::nothrow) std::uint32_t[count]());
    if (!curves || !outputs || !map) {
        return false;
    }
    // Ownership passes to the raw pointers only once all three allocations succeeded; until then a
    // failed one lets the others free themselves.
    AnimationCurveArray = curves.release();
    OutputArray = outputs.release();
    CharacterMapArray = map.release();
    NumberAnimationCurves = allocatedCurves_ = n;
    return true;
}

void j4ClipBase::FreeCurves()
{
    delete[] AnimationCurveArray;
    delete[] OutputArray;
    delete[] CharacterMapArray;
    AnimationCurveArray = nullptr;
    OutputArray = nullptr;
    CharacterMapArray = nullptr;
    // Pointers and counts are reset together, so a second call, such as the destructor's, finds
    // nothing to free.
    NumberAnimationCurves = allocatedCurves_ = 0;
}
