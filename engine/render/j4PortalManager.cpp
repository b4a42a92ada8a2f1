/*
 * Keeps one list of uncounted cell pointers, each list operation holding the mutex for its own
 * duration.
 */
#include "engine/render/j4PortalManager.h"

#include <algorithm>

j4PortalManager* j4PortalManager::Instance()
{
    // C++ initialises a local static once even when several threads arrive together, so
    // simultaneous first calls get the same manager.
    static j4PortalManager* const instance = new j4PortalManager;
    return instance;
}

void j4PortalManager::AddCell(j4PortalCell* cell)
{
    std::lock_guard lock(mutex_);
    cells_.push_back(cell);
}

void j4PortalManager::RemoveCell(j4PortalCell* cell)
{
    std::lock_guard lock(mutex_);
    const auto it = std::find(cells_.begin(), cells_.end(), cell);
    if (it != cells_.end()) {
        cells_.erase(it);
    }
}

std::vector<j4PortalCell*> j4PortalManager::Cells() const
{
    std::lock_guard lock(mutex_);
    return {cells_.begin(), cells_.end()};
}

std::size_t j4PortalManager::CellCount() const
{
    std::lock_guard lock(mutex_);
    return cells_.size();
}
