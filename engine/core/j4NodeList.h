#pragma once
// An entry of an intrusive, doubly linked list of nodes: graphs keep their
// node, evaluation and special-node lists in it, hierarchies their children.
// Each entry holds one count on its node.
#include "engine/core/j4FlatTable.h"
#include "engine/core/j4NodeRef.h"
#include "engine/core/j4SlotPool.h"

class j4NodeListEntry {
public:
    // Holds node and links the entry in front of next.
    j4NodeListEntry(j4Base* node, j4NodeListEntry* next);
    // Destroys this entry and every entry after it, releasing their nodes.
    ~j4NodeListEntry();
    j4NodeListEntry(const j4NodeListEntry&) = delete;
    j4NodeListEntry& operator=(const j4NodeListEntry&) = delete;

    // Joins the neighbours, clears the links and releases the node; the
    // entry can then be deleted alone.
    void Unlink();

    // Graphs make and drop entries by the hundred thousand.
    J4_POOLED_CLASS(j4NodeListEntry)

    j4NodeListEntry* next = nullptr;
    j4NodeListEntry* previous = nullptr;
    j4NodeRef node;
};

// The first entry from head whose resolved node is node, or null.
j4NodeListEntry* FindNodeListEntry(j4NodeListEntry* head, const j4Base* node);

// A node -> entry index of one list while a graph builds its evaluation list,
// which moves nodes to the front of a long list again and again: with the
// index active for that list, finding a node's entry costs no walk along the
// list. It is active on its thread while it lives; the list is named by its
// head variable, the one AddToEvaluationList is handed. Each node keeps its
// own entry for the index (no table to miss in), unless an outer index still
// alive on the thread holds that place.
class j4NodeListIndex {
public:
    // Indexes the entries of the list and becomes active for it.
    explicit j4NodeListIndex(j4NodeListEntry** head);
    ~j4NodeListIndex();
    j4NodeListIndex(const j4NodeListIndex&) = delete;
    j4NodeListIndex& operator=(const j4NodeListIndex&) = delete;

    // The active index of the list whose head variable is head, or null.
    static j4NodeListIndex* For(j4NodeListEntry* const* head);

    j4NodeListEntry* Find(const j4Base* node) const;
    void Added(j4NodeListEntry* entry);
    void Removed(const j4Base* node);

private:
    // Files entry for its node: in the node itself unless another live index
    // holds that place, else in entries_.
    void File(j4Base* node, j4NodeListEntry* entry);
    // True when a live index on this thread has mark.
    static bool IsLive(std::uint64_t mark);

    j4NodeListEntry* const* head_;
    j4NodeListIndex* previous_;
    // Unique to this index, so that what an earlier index left in a node
    // never counts.
    std::uint64_t mark_;
    j4FlatTable<const j4Base*, j4NodeListEntry*> entries_;
};
