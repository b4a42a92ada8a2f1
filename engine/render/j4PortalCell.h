#pragma once
// j4PortalCell: one cell of a scene divided by portals. It draws those of its
// children whose bounding sphere lies at least partly inside its clipping
// planes (all of them while it has none), lists the portals that lead out of
// it, and registers with the program's portal manager when it is read, so a
// traversal through open portals can find every cell and fill its planes and
// its Visible value. A cell is invisible until its file record or another
// writer sets Visible.
#include <cstdint>
#include <vector>

#include "engine/core/j4HierarchyBase.h"

class j4PortalManager;

// The portals of a cell: counted references, growable.
class j4PortalList {
public:
    // n references: shrinking releases those beyond n, growing adds empty
    // ones and keeps the others. A negative n empties the list.
    void SetCount(std::int32_t n);
    // The index of the last reference, -1 when there is none.
    std::int32_t GetLastIndex() const { return static_cast<std::int32_t>(refs_.size()) - 1; }
    std::int32_t Count() const { return static_cast<std::int32_t>(refs_.size()); }
    j4NodeRef& operator[](std::int32_t i) { return refs_[static_cast<std::size_t>(i)]; }
    const j4NodeRef& operator[](std::int32_t i) const { return refs_[static_cast<std::size_t>(i)]; }

private:
    std::vector<j4NodeRef> refs_;
};

class j4PortalCell : public j4HierarchyBase {
    J4_NODE_TYPE(j4PortalCell, j4TypePortalCell)

public:
    // More portals than a cell has; a larger count read from a file is refused.
    static constexpr std::int32_t kMaxPortals = 4096;

    // Invisible, no planes, no portals; holds a reference on the program's
    // portal manager.
    j4PortalCell();

    static j4Base* CreateNode(std::uint32_t flags);

    // The hierarchy part, then "PORTALCELL_ATTRIBUTES"; then the cell joins
    // the manager's list. False for a portal count above kMaxPortals or
    // beyond the file (the cell is then not registered).
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // The base resolution, then each portal reference.
    void ResolveConnections(j4NodeLookup* graph) override;
    // Draws each child whose sphere is not wholly outside a plane, under the
    // child's world matrix. The child's own Visible is left to its Render.
    void Render(j4Renderer* renderer, int pass, int cull) override;

    // Whether the node's bounding sphere, carried by the node's world
    // matrix, is not wholly outside any plane (true without planes). The
    // centre of an exact j4Transform, whose sphere is in world space
    // already, is carried without the translation.
    virtual bool ContainsSphere(j4HierarchyBase* node);

    // Planes (a, b, c, d) with distance a*x + b*y + c*z + d, outside above
    // the radius; the traversal that decides what a cell shows fills them.
    void SetPlanes(const Vector4D* planes, std::int32_t count);
    std::int32_t GetPlaneCount() const { return static_cast<std::int32_t>(planes_.size()); }

    j4PortalList& Portals() { return portals_; }

protected:
    // Leaves the manager's list and releases the manager and the portals.
    ~j4PortalCell() override;

private:
    j4PortalManager* manager_;
    std::vector<Vector4D> planes_;
    j4PortalList portals_;
    bool registered_ = false;
};
