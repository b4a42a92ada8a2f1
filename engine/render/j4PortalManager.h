#pragma once
// j4PortalManager: the program's register of portal cells. Every cell read
// from a graph file adds itself to the list and takes itself out when it is
// destroyed, so a traversal through the portals can start from the cells
// that exist. Cells are read on the loader's thread while the main thread may
// destroy others, so the list is guarded.
#include <cstddef>
#include <list>
#include <mutex>
#include <vector>

#include "engine/core/j4RefClass.h"

class j4PortalCell;

class j4PortalManager : public j4RefClass {
public:
    j4PortalManager() = default;

    // The program-wide manager, made on first use and kept for the life of
    // the program (its own reference is never given back, so cells that go
    // during exit still find it).
    static j4PortalManager* Instance();

    // Appends the cell at the tail.
    void AddCell(j4PortalCell* cell);
    // Unlinks the first entry holding the cell; nothing for a cell not listed.
    void RemoveCell(j4PortalCell* cell);

    // The cells from head to tail (a copy: the list may change meanwhile).
    std::vector<j4PortalCell*> Cells() const;
    std::size_t CellCount() const;

protected:
    ~j4PortalManager() override = default;

private:
    mutable std::mutex mutex_;
    std::list<j4PortalCell*> cells_;
};
