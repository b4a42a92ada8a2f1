/*
 * Gathers the visibility sets read from graph files into one tree and switches transforms on or
 * off by where the camera stands. ReadSetRecord creates the tree on the first set and links it
 * into each graph that brings sets; ResolveConnections passes the lookup on to the sets, whose
 * volumes UpdateVisibleSet then tests. The marks in visibility_ link that test to
 * ApplyPVSVisibility, which runs per node. mutex_ guards sets_ across these steps.
 */
#include "engine/render/j4PVSTree.h"

#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4SetPVSNode.h"
#include "platform/debug.h"

std::atomic<j4PVSTree*> j4PVSTree::program_{nullptr};

namespace {

constexpr std::size_t kMaxSets = j4BitSet::kBitLimit;

}  // namespace

j4PVSTree::j4PVSTree(bool active) : active_(active) {}

j4PVSTree::~j4PVSTree()
{
    // A failed exchange overwrites its first argument, so a local copy of this is passed. The
    // program's pointer is cleared only if it still names this tree.
    j4PVSTree* self = this;
    program_.compare_exchange_strong(self, nullptr);
    for (j4SetPVSNode* set : sets_) {
        set->Release();
    }
}

j4PVSTree* j4PVSTree::Program()
{
    return program_.load();
}

bool j4PVSTree::ReadSetRecord(j4Graph* graph, j4GraphReader* reader)
{
    auto* set = new j4SetPVSNode;
    set->BindAttributeTable();
    if (!set->Read(reader)) {
        plat::DebugPrintf("j4PVSTree: %s: a visibility set cannot be read\n", reader->GetFileName());
        set->Release();
        return false;
    }
    j4PVSTree* tree = program_.load();
    if (!tree) {
        tree = new j4PVSTree(true);
        tree->BindAttributeTable();
        tree->SetName("PVS");
        program_.store(tree);
        graph->AddNode(tree);
        tree->Release();  // the graph's list holds the tree
    } else if (graph->FindNode(tree->NodeID) != tree) {
        graph->AddNode(tree);
    }
    const bool added = tree->AddSetNode(set);
    // Drops the creating count: an accepted set lives on by the tree's count, a refused one has
    // none left from here.
    set->Release();
    return added;
}

bool j4PVSTree::AddSetNode(j4SetPVSNode* set)
{
    std::lock_guard lock(mutex_);
    if (!set || sets_.size() >= kMaxSets) {
        plat::DebugPrintf("j4PVSTree::AddSetNode: no room for another set\n");
        return false;
    }
    set->AddRef();
    sets_.push_back(set);
    return true;
}

std::int32_t j4PVSTree::GetSetCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::int32_t>(sets_.size());
}

j4SetPVSNode* j4PVSTree::GetSetNode(std::int32_t index) const
{
    std::lock_guard lock(mutex_);
    // No count is taken for the caller; the pointer relies on the tree's own.
    return index >= 0 && static_cast<std::size_t>(index) < sets_.size() ? sets_[static_cast<std::size_t>(index)]
                                                                         : nullptr;
}

void j4PVSTree::ResolveConnections(j4NodeLookup* graph)
{
    j4HierarchyBase::ResolveConnections(graph);
    // Held while the sets resolve, and std::mutex is not recursive, so nothing called from here
    // may use the tree's locking methods.
    std::lock_guard lock(mutex_);
    for (j4SetPVSNode* set : sets_) {
        set->ResolveConnections(graph);
    }
}

bool j4PVSTree::UpdateVisibleSet(j4Graph* scene, j4Renderer*, j4NodeListEntry* first)
{
    if (!active_) {
        return false;
    }
    j4HierarchyBase* camera = scene ? scene->GetActiveCamera() : nullptr;
    if (!camera) {
        return false;
    }
    std::lock_guard lock(mutex_);
    scene_ = scene;
    // If no volume holds the eye, no bit is set and every transform with PVSBits gets hidden.
    visibility_.ClearBits();
    const Matrix4D& m = camera->WorldTransformMatrix;
    const Vector3D eye{m.m[12], m.m[13], m.m[14]};
    for (j4SetPVSNode* set : sets_) {
        j4HierarchyBase* volume = set->GetVolume();
        if (!volume) {
            continue;
        }
        float box[6];
        volume->GetBoundingBox(box);
        if (j4BoundingBox::ContainsPoint(eye, {{box[0], box[1], box[2]}, {box[3], box[4], box[5]}})) {
            // Marked by PVSIndex, not by position in sets_. With only bit 5 marked, a transform
            // listing sets 2 and 5 is shown and one listing just 2 is hidden.
            visibility_.SetBit(set->PVSIndex);
        }
    }
    for (j4NodeListEntry* e = first; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            child->Visit(&ApplyPVSVisibility, this);
        }
    }
    return true;
}

bool j4PVSTree::ApplyPVSVisibility(j4HierarchyBase* node, void* tree)
{
    if (node->IsA(j4TypeTransform)) {
        const auto* transform = static_cast<j4Transform*>(node);
        if (transform->PVSBits) {
            node->Visible = j4BitSet::Intersects(*transform->PVSBits, static_cast<j4PVSTree*>(tree)->visibility_);
        }
    }
    return true;
}
