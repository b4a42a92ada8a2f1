/*
 * Walks a hierarchy or a graph's node list through static callbacks, which pass each node to Take
 * to keep those of the exact class wanted.
 */
#include "game/shell/GJ4CustomElements.h"

#include "engine/core/j4Graph.h"
#include "engine/core/j4HierarchyBase.h"
#include "platform/debug.h"

bool GJ4CustomElementsCollector::CollectFromNode(j4Base* node)
{
    if (!node) {
        plat::DebugPrintf("GJ4CustomElements: no node to collect from\n");
        return false;
    }
    // The type id is read again for each collection because it is 0 until the node types are
    // registered; Take compares against it, so it must be set before the walk.
    typeId_ = GetTypeId();
    if (node->IsA(j4TypeHierarchyBase)) {
        static_cast<j4HierarchyBase*>(node)->Visit(&VisitNode, this);
    } else {
        // Only hierarchy nodes can be walked, so any other node is tested alone.
        Take(node);
    }
    return true;
}

bool GJ4CustomElementsCollector::CollectFromGraph(j4Graph* graph)
{
    if (!graph) {
        plat::DebugPrintf("GJ4CustomElements: no graph to collect from\n");
        return false;
    }
    typeId_ = GetTypeId();
    graph->ForEachNode(&GraphNode, this);
    return true;
}

bool GJ4CustomElementsCollector::VisitNode(j4HierarchyBase* node, void* self)
{
    static_cast<GJ4CustomElementsCollector*>(self)->Take(node);
    return true;  // the whole subtree is visited
}

void GJ4CustomElementsCollector::GraphNode(j4Base* node, void* self)
{
    static_cast<GJ4CustomElementsCollector*>(self)->Take(node);
}

void GJ4CustomElementsCollector::Take(j4Base* node)
{
    if (node && node->IsExactType(typeId_)) {
        nodes_.push_back(node);
    }
}
