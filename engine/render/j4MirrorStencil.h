#pragma once
// The two stencil steps of a planar mirror (a reflection mesh), apart from
// the mesh that draws the mirror's area:
//  - MarkMirrorStencil writes the mirror's stencil value where the mirror
//    is seen (no colour, no depth), then leaves the stencil test passing
//    only there, with colour writes on, so the mirrored scene the caller
//    draws next appears only inside the mirror;
//  - RestoreMirrorDepth lays the mirror's depth back over its area (no
//    colour) with the caller's depth state and lets the stencil pass
//    everywhere again.
// draw draws the mirror's area.
#include <cstdint>
#include <functional>

class j4Renderer;

void MarkMirrorStencil(j4Renderer* renderer, std::uint32_t stencilValue, const std::function<void()>& draw);
void RestoreMirrorDepth(j4Renderer* renderer, const std::function<void()>& draw);
