#pragma once
// An entry of an intrusive, doubly linked list of nodes: graphs keep their
// node, evaluation and special-node lists in it, hierarchies their children.
// Each entry holds one count on its node.
#include "engine/core/j4NodeRef.h"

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

    j4NodeListEntry* next = nullptr;
    j4NodeListEntry* previous = nullptr;
    j4NodeRef node;
};

// The first entry from head whose resolved node is node, or null.
j4NodeListEntry* FindNodeListEntry(j4NodeListEntry* head, const j4Base* node);
