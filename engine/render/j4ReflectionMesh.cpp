/*
 * Enters a mesh in its graph's special nodes and wraps its plain drawing in the two stencil steps
 * of a mirror, handing the drawing to the stencil helpers as a callback.
 */
#include "engine/render/j4ReflectionMesh.h"

#include <new>

#include "engine/core/j4Graph.h"
#include "engine/core/j4NodeList.h"
#include "engine/render/j4MirrorStencil.h"

namespace {

// The mirror's area is drawn whole: no view-volume test.
constexpr int kCullNone = 2;

}  // namespace

j4Base* j4ReflectionMesh::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4ReflectionMesh;
}

void j4ReflectionMesh::InitAttributeTable(j4AttributeTable& table)
{
    j4Mesh::InitAttributeTable(table);
    table.Add("StencilValue", AttributeLong, &AttributeField<&j4ReflectionMesh::StencilValue>);
}

void j4ReflectionMesh::Prepare(j4Graph* graph)
{
    if (graph) {
        graph->AddReflectionMesh(this);
    }
}

bool j4ReflectionMesh::CollectSpecialNode(j4NodeListEntry*& head)
{
    head = new j4NodeListEntry(this, head);
    return true;
}

void j4ReflectionMesh::MarkStencil(j4Renderer* renderer, j4Graph*)
{
    // The qualified call bypasses virtual dispatch, so the area is drawn by the plain mesh code
    // even for a class derived from this one.
    MarkMirrorStencil(renderer, StencilValue, [&] { j4Mesh::Render(renderer, 0, kCullNone); });
}

void j4ReflectionMesh::RestoreDepth(j4Renderer* renderer, j4Graph*)
{
    RestoreMirrorDepth(renderer, [&] { j4Mesh::Render(renderer, 0, kCullNone); });
}
