/*
 * Implements counted references between nodes, the linked lists built on them, and a per-thread
 * index that finds a node's list entry without a walk. A reference carries a node or a bare id,
 * and Resolve turns the id into a held node through the graph. Live indexes form a stack that
 * starts at activeIndex. Each index stamps its mark into the nodes it files and uses its own table
 * where another live index holds the stamp.
 */
#include "engine/core/j4NodeRef.h"

#include <atomic>

#include "engine/core/j4Base.h"
#include "engine/core/j4NodeList.h"

void j4NodeRef::Release()
{
    // The fields are cleared first, so code that runs while the node is released finds this
    // reference already empty.
    j4Base* held = node_;
    node_ = nullptr;
    id_ = 0;
    if (held) {
        held->Release();
    }
}

void j4NodeRef::Assign(j4Base* node)
{
    // Null is let through on purpose: Assign(nullptr) on an unresolved reference has to clear its
    // id.
    if (node_ && node_ == node) {
        return;
    }
    if (node) {
        // The new node is counted before the old one is released, since the old one may hold the
        // last other count on it.
        node->AddRef();
    }
    j4Base* held = node_;
    node_ = node;
    id_ = 0;
    if (held) {
        held->Release();
    }
}

void j4NodeRef::CopyFrom(const j4NodeRef& other)
{
    if (&other == this) {
        return;
    }
    if (other.node_) {
        Assign(other.node_);
    } else {
        SetFromID(other.id_);
    }
}

void j4NodeRef::SetFromID(std::uint32_t id)
{
    Release();
    id_ = id;
}

std::uint32_t j4NodeRef::GetID() const
{
    return node_ ? node_->NodeID : id_;
}

j4Base* j4NodeRef::Resolve(j4NodeLookup* graph)
{
    const std::uint32_t id = GetID();
    if (id == 0 || !graph) {
        return node_;
    }
    // The graph's node replaces a different held node that has the same id.
    if (j4Base* found = graph->FindNode(id)) {
        Assign(found);
    }
    return node_;
}

j4NodeListEntry::j4NodeListEntry(j4Base* held, j4NodeListEntry* nextEntry) : next(nextEntry), node(held)
{
    if (next) {
        next->previous = this;
    }
}

j4NodeListEntry::~j4NodeListEntry()
{
    // The rest of the list goes too, one entry at a time (no recursion, so a
    // long list cannot exhaust the stack).
    j4NodeListEntry* rest = next;
    next = nullptr;
    if (previous && previous->next == this) {
        previous->next = nullptr;
    }
    previous = nullptr;
    while (rest) {
        j4NodeListEntry* after = rest->next;
        // With its links cut, the entry's own destructor finds no rest to delete.
        rest->next = nullptr;
        rest->previous = nullptr;
        delete rest;
        rest = after;
    }
}

void j4NodeListEntry::Unlink()
{
    if (previous) {
        previous->next = next;
    }
    if (next) {
        next->previous = previous;
    }
    next = nullptr;
    previous = nullptr;
    // Released last, when the list is already joined again.
    node.Release();
}

j4NodeListEntry* FindNodeListEntry(j4NodeListEntry* head, const j4Base* node)
{
    for (j4NodeListEntry* e = head; e; e = e->next) {
        if (e->node.Get() == node) {
            return e;
        }
    }
    return nullptr;
}

namespace {
thread_local j4NodeListIndex* activeIndex = nullptr;
// Marks start at 1, so 0 can mean that a node has no filing.
std::atomic<std::uint64_t> lastIndexMark{0};
}  // namespace

j4NodeListIndex::j4NodeListIndex(j4NodeListEntry** head)
    : head_(head), previous_(activeIndex), mark_(lastIndexMark.fetch_add(1, std::memory_order_relaxed) + 1)
{
    for (j4NodeListEntry* e = *head; e; e = e->next) {
        if (e->node.Get() && !Find(e->node.Get())) {
            File(e->node.Get(), e);  // the first entry of a node wins
        }
    }
    activeIndex = this;
}

j4NodeListIndex::~j4NodeListIndex()
{
    // Indexes must end in the reverse order of their making. Marks left in nodes need no clearing,
    // because IsLive no longer finds them.
    activeIndex = previous_;
}

j4NodeListIndex* j4NodeListIndex::For(j4NodeListEntry* const* head)
{
    for (j4NodeListIndex* index = activeIndex; index; index = index->previous_) {
        if (index->head_ == head) {
            return index;
        }
    }
    return nullptr;
}

bool j4NodeListIndex::IsLive(std::uint64_t mark)
{
    if (mark == 0) {
        return false;
    }
    for (j4NodeListIndex* index = activeIndex; index; index = index->previous_) {
        if (index->mark_ == mark) {
            return true;
        }
    }
    return false;
}

void j4NodeListIndex::File(j4Base* node, j4NodeListEntry* entry)
{
    // The place in the node is free when its mark is this index's own, zero, or that of an index
    // that has ended.
    if (node->listMark_ == mark_ || !IsLive(node->listMark_)) {
        node->listMark_ = mark_;
        node->listEntry_ = entry;
        entries_.Erase(node);  // an older filing of the node, if any
    } else {
        entries_.Insert(node, entry) = entry;
    }
}

j4NodeListEntry* j4NodeListIndex::Find(const j4Base* node) const
{
    if (node->listMark_ == mark_) {
        return node->listEntry_;
    }
    j4NodeListEntry* const* entry = entries_.Find(node);
    return entry ? *entry : nullptr;
}

void j4NodeListIndex::Added(j4NodeListEntry* entry)
{
    if (j4Base* node = entry->node.Get()) {
        File(node, entry);
    }
}

void j4NodeListIndex::Removed(const j4Base* node)
{
    // Reads and writes the node, so it must still exist when its removal is reported.
    if (node->listMark_ == mark_) {
        auto* held = const_cast<j4Base*>(node);
        held->listMark_ = 0;
        held->listEntry_ = nullptr;
    }
    entries_.Erase(node);
}
