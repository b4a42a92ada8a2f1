#pragma once
// j4PVSTree: the program's potentially visible sets. The graph that reads the
// first set of a file makes the tree, keeps it in its node list under the
// name "PVS" and hands it every set it reads. Each frame, before anything is
// drawn, UpdateVisibleSet collects the sets whose Volume holds the camera and
// shows exactly those transforms with set information that one of them lists;
// transforms without set information are left alone.
//
// The tree is owned by the node lists of the graphs that read sets; the
// program's pointer to it holds no count and is cleared when the tree goes.
// Graphs are read on the loader's thread while the main thread draws, so the
// tree's sets are guarded.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/j4BitSet.h"
#include "engine/core/j4HierarchyBase.h"

class j4Graph;
class j4GraphReader;
class j4SetPVSNode;

class j4PVSTree : public j4HierarchyBase {
    // Not in the node registry: files never hold a tree of their own.
    J4_NODE_TYPE(j4PVSTree, j4TypeNone)

public:
    explicit j4PVSTree(bool active);

    // The program's tree, or null.
    static j4PVSTree* Program();
    // Reads a "j4PVS" record of a graph file: a set node, which joins the
    // program's tree (made on the first set, named "PVS"). The tree joins
    // the node list of every graph that reads sets, so that graph resolves
    // its sets. Installed as the graphs' set reader.
    static bool ReadSetRecord(j4Graph* graph, j4GraphReader* reader);

    // Takes a count on the set and appends it. False beyond 65536 sets.
    bool AddSetNode(j4SetPVSNode* set);
    // The base resolution, then every set's in list order.
    void ResolveConnections(j4NodeLookup* graph) override;

    // Marks the sets whose Volume holds the active camera's position, then
    // walks the scene's children from first: every transform with set
    // information becomes Visible exactly when one of its sets is marked.
    // False, with nothing changed, when the tree is inactive or the scene
    // has no active camera.
    bool UpdateVisibleSet(j4Graph* scene, j4Renderer* renderer, j4NodeListEntry* first);

    void SetActive(bool active) { active_ = active; }
    bool IsActive() const { return active_; }
    std::int32_t GetSetCount() const;
    // The set at index in list order, or null.
    j4SetPVSNode* GetSetNode(std::int32_t index) const;
    // The sets marked by the last update.
    const j4BitSet& GetVisibilitySet() const { return visibility_; }

protected:
    ~j4PVSTree() override;

private:
    static bool ApplyPVSVisibility(j4HierarchyBase* node, void* tree);

    mutable std::mutex mutex_;
    std::vector<j4SetPVSNode*> sets_;  // each holds a count
    std::atomic<bool> active_;
    j4BitSet visibility_;
    j4Graph* scene_ = nullptr;  // the scene of the last update, not counted

    static std::atomic<j4PVSTree*> program_;
};
