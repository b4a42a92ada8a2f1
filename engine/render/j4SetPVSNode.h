#pragma once
// j4SetPVSNode: one potentially visible set of a graph file: a box-shaped
// region (its Volume, the node named after the set with "Volume" appended)
// and the transforms that can be seen from inside it. When the graph is
// resolved each listed transform learns this set's number; each frame the
// program's PVS tree shows the transforms of the sets around the camera.
#include <cstdint>
#include <vector>

#include "engine/core/j4BitSet.h"
#include "engine/core/j4HierarchyBase.h"

class j4SetPVSNode : public j4HierarchyBase {
    J4_NODE_TYPE(j4SetPVSNode, j4TypeSetPVSNode)

public:
    j4SetPVSNode() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // A set keeps the coordinates read from its file.
    void SetTime(float) override {}
    // The hierarchy part, then "PVS_NODE_ATTRIBUTES". False for a set
    // number of 65536 or more (set numbers are bit numbers of a j4BitSet)
    // or an id count the file cannot hold.
    bool Read(j4GraphReader* reader) override;
    // Writes the ids still listed: none once resolved.
    bool Write(j4GraphWriter* writer) override;
    // Hangs the Volume under the set (hidden) and turns the listed ids into
    // set numbers: this set's number in each listed transform, the numbers
    // of listed sets in this set's own bits. Then the id list is dropped.
    void ResolveConnections(j4NodeLookup* graph) override;
    // Does nothing and reports a change: the set and its Volume stay where
    // the file put them.
    bool UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force) override;

    void AddNodeID(std::uint32_t id);
    // The Volume, once resolved: the first child.
    j4HierarchyBase* GetVolume() const { return GetChild(0); }

    // The sets visible from this one (built, not used per frame).
    j4BitSet VisibleSets;
    std::vector<std::uint32_t> NodeIDs;
    std::uint32_t NodeAmount = 0;
    std::uint32_t PVSIndex = 0;

protected:
    ~j4SetPVSNode() override = default;

private:
    j4NodeLookup* graph_ = nullptr;
};
