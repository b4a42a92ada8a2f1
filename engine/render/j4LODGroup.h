#pragma once
// j4LODGroup: a transform whose children are versions of one object from the
// most to the least detailed. Each frame it measures the camera's distance to
// its bounding sphere and draws exactly one child: child k is drawn from
// threshold k - 1 up to threshold k (thresholds ascending), the last child
// reached beyond them. Segment and collision queries go to the child chosen
// by the distance of the last frame.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/j4Transform.h"

class j4LODGroup : public j4Transform {
    J4_NODE_TYPE(j4LODGroup, j4TypeLODGroup)
    J4_NODE_ATTRIBUTES(j4LODGroup)

public:
    // More thresholds than any model needs; a larger count read from a file
    // is refused.
    static constexpr std::int32_t kMaxLODs = 256;

    j4LODGroup() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    // The transform's sections, then "LOD_GROUP_ATTRIBUTES". False for a
    // negative count, one above kMaxLODs or one the file cannot hold.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    j4Base* Clone(j4Base* target) override;
    // Measures Distance and draws the chosen child under the group's world
    // matrix; no view-volume test of its own.
    void Render(j4Renderer* renderer, int pass, int cull) override;
    bool IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit) override;
    bool CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount, bool testOnly) override;

    // Replaces the thresholds (used in the order given).
    void SetThresholds(const float* values, std::int32_t count);
    // The child that Distance selects, or null without children.
    j4HierarchyBase* ChooseChild() const;

    // Attributes "nLODs" and "LODThresholdArray" (counted by nLODs).
    std::int32_t NumberLODs = 0;
    float* LODThresholds = nullptr;  // points into thresholds_, null when none
    // Camera to bounding-sphere centre, measured by the last Render.
    float Distance = 0.0f;

protected:
    ~j4LODGroup() override = default;

private:
    // NumberLODs is an attribute a script may set; never read past the array.
    std::int32_t ThresholdCount() const
    {
        return std::clamp(NumberLODs, 0, static_cast<std::int32_t>(thresholds_.size()));
    }

    std::vector<float> thresholds_;
};
