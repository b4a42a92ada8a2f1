/*
 * Holds what the deformers share: streaming and cloning of the common fields, registration with
 * the deformed mesh, and the exchange of working and second pointers. Read only brings in the
 * mesh's id; ResolveConnections later turns that id into a node and adds the deformer to it.
 */
#include "engine/render/j4DeformerNode.h"

#include <utility>

#include "engine/core/j4GraphStream.h"
#include "engine/render/j4DeformedMesh.h"

bool j4DeformerNode::Read(j4GraphReader* reader)
{
    // Each call stands before "&& ok", so it still runs after an earlier failure and the section
    // that was begun is also ended.
    bool ok = j4Base::Read(reader);
    ok = reader->BeginSection("DEFORMER_NODE_ATTRIBUTES") && ok;
    ok = reader->Read("OriginalMesh", &OriginalMesh, 1) && ok;
    ok = reader->Read("ProcessOrder", &ProcessOrder, 1) && ok;
    ok = reader->Read("VerticesAmount", &VerticesAmount, 1) && ok;
    ok = reader->EndSection() && ok;
    return ok;
}

bool j4DeformerNode::Write(j4GraphWriter* writer)
{
    bool ok = j4Base::Write(writer);
    ok = writer->BeginSection("DEFORMER_NODE_ATTRIBUTES") && ok;
    ok = writer->Write("OriginalMesh", &OriginalMesh, 1) && ok;
    ok = writer->Write("ProcessOrder", &ProcessOrder, 1) && ok;
    ok = writer->Write("VerticesAmount", &VerticesAmount, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

void j4DeformerNode::ResolveConnections(j4NodeLookup* graph)
{
    j4Base::ResolveConnections(graph);
    // Id 0 stands for no mesh, so no lookup is made.
    if (graph == nullptr || OriginalMesh == 0) {
        return;
    }
    j4Base* node = graph->FindNode(OriginalMesh);
    // The type test must come before the static_cast, which checks nothing itself.
    if (node != nullptr && node->IsA(j4TypeDeformedMesh)) {
        static_cast<j4DeformedMesh*>(node)->AddDeformer(this);
    }
}

j4Base* j4DeformerNode::Clone(j4Base* target)
{
    if (target == nullptr) {
        return nullptr;
    }
    // The array pointers are not copied, because they name another chain's work buffer.
    auto* copy = static_cast<j4DeformerNode*>(target);
    j4Base::Clone(copy);
    copy->ChangeFlags = ChangeFlags;
    copy->CloneWord = CloneWord;
    copy->VerticesAmount = VerticesAmount;
    copy->ProcessOrder = ProcessOrder;
    copy->OriginalMesh = OriginalMesh;
    return copy;
}

void j4DeformerNode::RemapVertices(const std::uint32_t*, std::int32_t) {}

void j4DeformerNode::GetBounds(float box[6])
{
    for (int i = 0; i < 6; ++i) {
        box[i] = 0.0f;
    }
}

void j4DeformerNode::SwapPositionBuffers()
{
    std::swap(Positions[0], Positions[1]);
}

void j4DeformerNode::SwapNormalBuffers()
{
    std::swap(Normals[0], Normals[1]);
}
