#pragma once
// j4ReflectionMesh: a mesh that serves as a planar mirror for stencil
// reflections. At every evaluation step it registers itself with its scene
// graph, which keeps four mirrors and numbers them 1 to 4; the number is the
// stencil value the mirror marks. A reflection pass builds on its two steps:
// MarkStencil (the mirrored scene drawn next appears only inside the mirror)
// and RestoreDepth (the mirror's depth laid back over the reflection). In
// the normal pass it draws like any mesh. Main thread only.
#include <cstdint>

#include "engine/render/j4Mesh.h"

class j4ReflectionMesh : public j4Mesh {
    J4_NODE_TYPE(j4ReflectionMesh, j4TypeReflectionMesh)
    J4_NODE_ATTRIBUTES(j4ReflectionMesh)

public:
    j4ReflectionMesh() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Registers the mirror with the graph (the scene graph keeps four).
    void Prepare(j4Graph* graph) override;
    // Always joins the graph's special nodes, so Prepare runs every step.
    bool CollectSpecialNode(j4NodeListEntry*& head) override;

    // Writes StencilValue where the mirror is seen (no colour, no depth
    // writes), then leaves the stencil test passing only there, colour on.
    void MarkStencil(j4Renderer* renderer, j4Graph* graph);
    // Lays the mirror's depth over its area with the caller's depth state
    // (no colour), then lets the stencil pass everywhere again.
    void RestoreDepth(j4Renderer* renderer, j4Graph* graph);

    // 1 until the scene graph registers the mirror, then its place (1 to 4).
    // Not stored in files.
    std::uint32_t StencilValue = 1;

protected:
    ~j4ReflectionMesh() override = default;
};
