/*
 * Turns a list of node ids from a graph stream into visibility bits. Read gathers the ids, and
 * ResolveConnections looks them up in the graph: listed sets are recorded in this node's
 * VisibleSets, listed transforms are marked with this node's PVSIndex. The ids are only needed
 * until then and are dropped afterwards.
 */
#include "engine/render/j4SetPVSNode.h"

#include <new>
#include <string>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4Transform.h"
#include "platform/debug.h"

j4Base* j4SetPVSNode::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4SetPVSNode;
}

void j4SetPVSNode::AddNodeID(std::uint32_t id)
{
    NodeIDs.push_back(id);
    ++NodeAmount;
}

bool j4SetPVSNode::Read(j4GraphReader* reader)
{
    j4HierarchyBase::Read(reader);
    reader->BeginSection("PVS_NODE_ATTRIBUTES");
    std::uint32_t index = 0;
    reader->Read("PVSIndex", &index, 1);
    // The index later serves as a bit position in VisibleSets and PVSBits, so it must stay below
    // the limit. A refused one leaves PVSIndex unchanged.
    if (index >= j4BitSet::kBitLimit) {
        plat::DebugPrintf("j4SetPVSNode: %s: set number %u is beyond %u\n", reader->GetFileName(), index,
                          j4BitSet::kBitLimit - 1);
        return false;
    }
    PVSIndex = index;
    std::int32_t count = 0;
    if (!reader->ReadCount("NodeAmount", &count, sizeof(std::uint32_t))) {
        return false;
    }
    NodeIDs.reserve(NodeIDs.size() + static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t id = 0;
        if (!reader->Read("NodeID", &id, 1)) {
            plat::DebugPrintf("j4SetPVSNode: %s: id %d of %d cannot be read\n", reader->GetFileName(), i, count);
            return false;
        }
        AddNodeID(id);
    }
    reader->EndSection();
    return true;
}

bool j4SetPVSNode::Write(j4GraphWriter* writer)
{
    bool ok = j4HierarchyBase::Write(writer);
    // Counted from the list itself, so it matches the NodeID records that follow.
    const auto amount = static_cast<std::uint32_t>(NodeIDs.size());
    ok = writer->BeginSection("PVS_NODE_ATTRIBUTES") && ok;
    ok = writer->Write("PVSIndex", &PVSIndex, 1) && ok;
    ok = writer->Write("NodeAmount", &amount, 1) && ok;
    for (const std::uint32_t& id : NodeIDs) {
        ok = writer->Write("NodeID", &id, 1) && ok;
    }
    ok = writer->EndSection() && ok;
    return ok;
}

void j4SetPVSNode::ResolveConnections(j4NodeLookup* graph)
{
    j4Base::ResolveConnections(graph);
    graph_ = graph;
    if (NodeIDs.empty() || !graph) {
        return;
    }
    j4Base* volume = nullptr;
    if (const char* name = NodeName.Text()) {
        // A node named "Hall" adopts "HallVolume" as its child, hidden once AddChild accepts it.
        volume = graph->FindNode(NameToID((std::string(name) + "Volume").c_str()));
        if (volume && volume->IsA(j4TypeHierarchyBase) && AddChild(static_cast<j4HierarchyBase*>(volume))) {
            static_cast<j4HierarchyBase*>(volume)->Visible = 0;
        }
    }
    for (const std::uint32_t id : NodeIDs) {
        j4Base* node = graph->FindNode(id);
        if (!node || node == volume) {
            continue;
        }
        // With PVSIndex 3, a listed set of index 5 sets bit 5 here, while a listed transform gets
        // bit 3 in its own PVSBits.
        if (node->IsA(j4TypeSetPVSNode)) {
            VisibleSets.SetBit(static_cast<j4SetPVSNode*>(node)->PVSIndex);
        } else if (node->IsA(j4TypeTransform)) {
            auto* transform = static_cast<j4Transform*>(node);
            // Created once and then shared, so a transform can belong to several sets.
            if (!transform->PVSBits) {
                transform->PVSBits = std::make_unique<j4BitSet>();
            }
            transform->PVSBits->SetBit(PVSIndex);
        }
    }
    // With the list empty, a repeated call returns early.
    NodeIDs.clear();
    NodeIDs.shrink_to_fit();
    NodeAmount = 0;
}

// Leaves the box untouched and passes no matrix on to children.
bool j4SetPVSNode::UpdateWorldTransform(const Matrix4D&, j4BoundingBox&, bool)
{
    return true;
}
