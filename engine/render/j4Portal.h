#pragma once
// j4Portal: an opening between two portal cells, with its outline polygon
// and an open flag. A traversal through the cells of a partitioned scene
// builds on it; the cells' drawing does not read it. A portal's file record
// has the base section and its own, no hierarchy section.
#include <cstdint>
#include <vector>

#include "engine/core/j4HierarchyBase.h"

class j4Portal : public j4HierarchyBase {
    J4_NODE_TYPE(j4Portal, j4TypePortal)
    J4_NODE_ATTRIBUTES(j4Portal)

public:
    // Far more corners than an opening needs; a larger count read from a
    // file is refused.
    static constexpr std::uint32_t kMaxVertices = 1024;

    j4Portal() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // "BASE_ATTRIBUTES" (no hierarchy section), then "PORTAL_ATTRIBUTES".
    // False for a vertex count above kMaxVertices or beyond the file.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // Checks that the two cells exist in the graph. The cells hold their
    // portals counted, so a portal refers to its cells by id only: counted
    // both ways, a cell and its portal would keep each other alive forever.
    void ResolveConnections(j4NodeLookup* graph) override;

    // Replaces the outline by n zeroed points; false (no outline) for n
    // above kMaxVertices.
    bool AllocatePolygon(std::uint32_t n);
    // The cell of an end (0 for A, 1 for B) in a graph, or null.
    j4Base* FindCell(int end, j4NodeLookup* graph) const;

    bool Open = true;
    // The ids of the cells the portal joins (never held resolved).
    j4NodeRef pPortalCellA;
    j4NodeRef pPortalCellB;
    Vector3D* Polygon = nullptr;  // NumberOfVertices points, or null
    std::uint32_t NumberOfVertices = 0;

protected:
    ~j4Portal() override = default;

private:
    std::vector<Vector3D> polygon_;
};
