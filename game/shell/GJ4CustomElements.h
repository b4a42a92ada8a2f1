#pragma once
// GJ4CustomElements: collects every node of one engine class found below a
// node or in a graph (all transforms below an object to hide it, all
// textures of the scenes, the full transforms or blend meshes of a ring).
// Matching is by exact class: a derived class does not match its base.
// Collections append until Clear. The nodes are not owned.
#include <cstdint>
#include <vector>

#include "engine/core/j4Base.h"
#include "framework/GBase.h"

class j4Graph;
class j4HierarchyBase;

class GJ4CustomElementsBase : public GBase {
public:
    virtual ~GJ4CustomElementsBase() = default;

    // node and everything below it in hierarchy order; false for null.
    virtual bool CollectFromNode(j4Base* node) = 0;
    // Every node of the graph's node list; false for null.
    virtual bool CollectFromGraph(j4Graph* graph) = 0;
    virtual void Clear() = 0;
};

// The shared collecting code over untyped nodes.
class GJ4CustomElementsCollector : public GJ4CustomElementsBase {
public:
    bool CollectFromNode(j4Base* node) override;
    bool CollectFromGraph(j4Graph* graph) override;
    void Clear() override { nodes_.clear(); }

    // The registered type id of the class collected (0 before the node
    // types are registered).
    std::uint8_t GetTypeId() const { return NodeTypeSignature(classId_)[0]; }

protected:
    // classId: the class's row of the engine's type table.
    explicit GJ4CustomElementsCollector(std::uint8_t classId) : classId_(classId) {}

    std::uint8_t classId_;
    std::vector<j4Base*> nodes_;

private:
    static bool VisitNode(j4HierarchyBase* node, void* self);
    static void GraphNode(j4Base* node, void* self);
    void Take(j4Base* node);

    std::uint8_t typeId_ = 0;  // of the collection running
};

template <class T>
class GJ4CustomElements : public GJ4CustomElementsCollector {
public:
    GJ4CustomElements() : GJ4CustomElementsCollector(T::kTypeId) {}

    // The nodes found, in visiting order.
    std::vector<T*> Found() const
    {
        std::vector<T*> found;
        found.reserve(nodes_.size());
        for (j4Base* node : nodes_) {
            found.push_back(static_cast<T*>(node));
        }
        return found;
    }
    std::size_t Count() const { return nodes_.size(); }
    T* operator[](std::size_t i) const { return static_cast<T*>(nodes_[i]); }
};
