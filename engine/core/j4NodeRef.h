#pragma once
// A reference from one node to another. Graph files store the referenced
// node's id; after a graph is read every reference is resolved to its node.
// A resolved reference holds one count on its node; an unresolved one holds
// only the id (0 for none). The id and the node are kept in separate fields.
#include <cstdint>

class j4Base;

// What references are resolved against: the nodes of a graph, found by id.
class j4NodeLookup {
public:
    // The node with that id, or null.
    virtual j4Base* FindNode(std::uint32_t id) = 0;

protected:
    ~j4NodeLookup() = default;
};

class j4NodeRef {
public:
    j4NodeRef() = default;
    // Holds node (resolved) or, for null, refers to id 0 unresolved.
    explicit j4NodeRef(j4Base* node) { Assign(node); }
    j4NodeRef(const j4NodeRef& other) { CopyFrom(other); }
    j4NodeRef& operator=(const j4NodeRef& other)
    {
        CopyFrom(other);
        return *this;
    }
    ~j4NodeRef() { Release(); }

    // Drops the held node (the reference keeps nothing, id 0).
    void Release();
    // Holds node; nothing changes when it holds exactly this node already.
    void Assign(j4Base* node);
    // Takes other's node or id and resolved state.
    void CopyFrom(const j4NodeRef& other);
    // Drops a held node and refers to id, unresolved.
    void SetFromID(std::uint32_t id);
    // Looks the id up (the held node's id when resolved) and holds what is
    // found. Nothing found: a held node stays held, an id stays unresolved.
    // The id 0 never resolves. Returns the held node, or null.
    j4Base* Resolve(j4NodeLookup* graph);

    bool IsResolved() const { return node_ != nullptr; }
    // The node, or null while unresolved.
    j4Base* Get() const { return node_; }
    // The node's id when resolved, else the id held.
    std::uint32_t GetID() const;

private:
    j4Base* node_ = nullptr;
    std::uint32_t id_ = 0;
};
