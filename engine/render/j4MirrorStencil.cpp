/*
 * Brackets the drawing of a mirrored scene: the caller draws it between the two calls, under the
 * equal test that MarkMirrorStencil leaves set. Both functions run draw with colour writes off and
 * turn them on again.
 */
#include "engine/render/j4MirrorStencil.h"

#include "engine/render/j4Renderer.h"

namespace {

constexpr std::uint32_t kAllBits = 0xFFFFFFFFu;

}  // namespace

void MarkMirrorStencil(j4Renderer* renderer, std::uint32_t stencilValue, const std::function<void()>& draw)
{
    const auto reference = static_cast<std::int32_t>(stencilValue);
    renderer->SetDepthTest(DepthBufferW, CompareLequal, false);
    renderer->SetColorMask(false, false, false, false);
    renderer->SetStencilTest(CompareAlways, StencilReplace, StencilReplace, StencilReplace, reference, kAllBits);
    draw();
    renderer->SetStencilTest(CompareEqual, StencilKeep, StencilKeep, StencilKeep, reference, kAllBits);
    renderer->SetDepthTest(DepthBufferW, CompareLequal, false);
    renderer->SetColorMask(true, true, true, true);
}

void RestoreMirrorDepth(j4Renderer* renderer, const std::function<void()>& draw)
{
    renderer->SetColorMask(false, false, false, false);
    draw();
    // Changed only after draw, which therefore still runs under the stencil test in force on
    // entry.
    renderer->SetStencilTest(CompareAlways, StencilKeep, StencilKeep, StencilKeep, 0, kAllBits);
    renderer->SetColorMask(true, true, true, true);
}
