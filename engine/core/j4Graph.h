#pragma once
// j4Graph: the container of a scene or of an animated model. It owns every
// node read from one graph file, is the root of their hierarchy, and
// evaluates its nodes once per frame in an order in which every connected
// input is computed before the node that reads it.
//
// A graph file holds, in this order: "ACTIVE_CAMERA" (the camera's node
// name), "GRAPH_NODES" (a count and the node records), "HIERARCHY_LINKS" (a
// count and "Parent" / "Child" reference pairs; a null Parent hangs the child
// under the graph) and "CONNECTIONS" (a count and eight values per record).
//
// j4GraphLoader is a graph node that loads another graph file into itself
// when it is read.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/j4Array.h"
#include "engine/core/j4FlatTable.h"
#include "engine/core/j4HierarchyBase.h"

class j4Graph;
class j4GraphReader;
class j4GraphWriter;

// The graph being read or written on this thread: node classes that need
// their graph while they read themselves ask for it. Reading and writing set
// it; a graph read inside another's record (a graph loader) restores the
// outer one when it is done.
j4Graph* GetCurrentGraph();
void SetCurrentGraph(j4Graph* graph);

// The folder the game is loading graphs from (at most 1023 characters);
// a graph loader whose file is not found by its name alone looks there.
void SetGraphFolder(const char* folder);
std::string GetGraphFolder();

// Reads a "j4PVS" record of a graph file into the program's potentially
// visible sets; the visibility code installs it. Without it such a record
// cannot be read and stops the graph's reading.
using j4PVSReader = bool (*)(j4Graph* graph, j4GraphReader* reader);
void SetPVSReader(j4PVSReader reader);

class j4Graph : public j4HierarchyBase, public j4NodeLookup {
    J4_NODE_TYPE(j4Graph, j4TypeGraph)

public:
    // Bit of Flags: rebuild the evaluation and special lists after the next
    // evaluation.
    static constexpr std::uint32_t FlagRebuildLists = 1u << 15;

    j4Graph() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Follows the clock: the graph time advances by the clock's step unless
    // paused (a resumed graph does not jump), then the nodes are evaluated.
    // Nothing at all while frozen.
    void SetTime(float clockTime) override;
    // Prepare of every node of the special list.
    void Prepare(j4Graph* graph) override;
    bool CollectSpecialNode(j4NodeListEntry*& head) override;
    // Writes the whole graph content. False when any value failed.
    bool Write(j4GraphWriter* writer) override;
    // Its own connections, then every node's against this graph.
    void ResolveConnections(j4NodeLookup* graph) override;
    // A copy of the hierarchy: hierarchy nodes are cloned, deformers and
    // animation managers too, nested graphs and the other nodes (curves,
    // shaders, textures) are shared with this graph.
    j4Base* Clone(j4Base* target) override;
    bool UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force) override;
    bool CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount, bool testOnly) override;

    // The node of id first in the node list (not removed), or null. Nodes
    // are found by the id they had when they were added.
    j4Base* FindNode(std::uint32_t id) override;

    // ------------------------------------------------------ graph operations
    virtual bool Reserved34(j4Base*) { return false; }
    // Reads a graph file's content into this graph. False when a node record
    // names a class that is not registered or cannot be read, or when a
    // count does not fit the file; what was read before stays in the graph.
    virtual bool ReadGraph(j4GraphReader* reader, std::uint32_t flags);
    virtual j4HierarchyBase* GetActiveCamera() { return nullptr; }
    virtual bool AddReflectionMesh(j4Base*) { return false; }
    virtual bool AddSpecularEnvironment(j4Base*) { return false; }
    // Hands node to the scene graph being evaluated.
    virtual bool RegisterShadowCaster(j4Base* node);

    // The scene graph whose time was set last, for shadow casters; scene
    // graphs set it and clear it when they go.
    static void SetEvaluatedSceneGraph(j4Graph* graph);

    // Puts node first in the node list (the list holds a count).
    bool AddNode(j4Base* node);
    // Takes node out of the node, evaluation and special lists. With parent
    // given, the node's whole subtree leaves the graph too; either way the
    // node is detached from its parent (given, or its own). True when the
    // node list held it.
    bool RemoveNode(j4Base* node, j4HierarchyBase* parent);
    // Evaluates node with the graph and hangs it directly under the graph.
    bool AttachNode(j4HierarchyBase* node);
    using NodeCallback = void (*)(j4Base* node, void* argument);
    bool ForEachNode(NodeCallback callback, void* argument);
    // Evaluates the nodes at the current graph time (and rebuilds the lists
    // when asked).
    void EvaluateNodes();
    // The evaluation list (sources before their readers; curves only as
    // sources) and the special list, from the node list.
    void RebuildLists();
    // Releases every node, first breaking the references that would keep
    // nodes alive among themselves.
    bool Clear();
    bool ReadPVS(j4GraphReader* reader);

    std::int32_t GetNodeCount() const { return nodeCount_; }
    j4NodeListEntry* GetNodeList() const { return NodeList; }
    j4NodeListEntry* GetEvaluationList() const { return EvaluationList; }
    j4NodeListEntry* GetSpecialList() const { return SpecialList; }

    bool Paused = false;   // the graph time stands still; nothing is evaluated
    bool Frozen = false;   // SetTime does nothing at all
    float LastClockTime = 0.0f;
    j4String ActiveCameraName;

protected:
    ~j4Graph() override;

    j4NodeListEntry* NodeList = nullptr;  // newest first
    j4NodeListEntry* SpecialList = nullptr;
    j4NodeListEntry* EvaluationList = nullptr;

private:
    // Copies N's subtree (nested graphs shared) under parent.
    void CopySubtree(j4HierarchyBase* node, j4HierarchyBase* parent, j4Graph* target);
    void IndexNode(j4Base* node);
    // Starts bringing the node filed under id into the cache, for FindNode
    // soon after (the id's slot should be in the cache already).
    void PrefetchNode(std::uint32_t id) const;
    // The id node was filed under by this graph's index, or null.
    const std::uint32_t* FiledId(const j4Base* node) const;
    void ForgetFiling(j4Base* node);
    // Forgets entries entries of node.
    void UnindexNode(j4Base* node, std::int32_t entries);
    // Deletes every entry of node from a list; true when there was one.
    static bool RemoveEntries(j4NodeListEntry*& head, j4Base* node);

    std::int32_t nodeCount_ = 0;
    // FindNode's index: per id the newest node filed under it and how many
    // entries of the node list were filed under it; per node the id it was
    // filed under (a node's id may change later), kept in the node itself
    // and, for nodes another graph filed first, in indexedId_.
    // Packed, so that an id's slot in the index takes 16 bytes, not 24.
#pragma pack(push, 4)
    struct IdEntry {
        j4Base* newest = nullptr;
        std::int32_t count = 0;
    };
#pragma pack(pop)
    j4FlatTable<std::uint32_t, IdEntry> byId_;
    j4FlatTable<const j4Base*, std::uint32_t> indexedId_;
    // The first node of the list filed under id (and not removed, and still
    // holding the id, as asked): the search the index stands in for.
    j4Base* ScanForNode(std::uint32_t id, bool skipRemoved, bool holdsId) const;
};

// Dependency walks along connection sources (the cycle checks of graphs).
// True when a walk from node comes back to a node on path (or on its own way
// there), counting each such return in counter. Every node is walked once.
bool CollectDependencies(j4Base* node, j4Array<j4Base>& path, int& counter);
// Disconnects every connection of node whose source depends, directly or
// through other connections, on node itself or one of its ancestors.
void RemoveCyclicInfluences(j4Base* node);

class j4GraphLoader : public j4Graph {
    J4_NODE_TYPE(j4GraphLoader, j4TypeGraphLoader)

public:
    j4GraphLoader() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // "BASE_ATTRIBUTES", then "GRAPH_LOADER_ATTRIBUTES" with "Filename";
    // loads the named ".zna" or ".znb" file (by its name, or in the graph
    // folder) into this graph. False when the file cannot be opened or read
    // or has neither extension.
    bool Read(j4GraphReader* reader) override;
    // The base section and the file name, not the loaded content.
    bool Write(j4GraphWriter* writer) override;

    std::string Filename;

protected:
    ~j4GraphLoader() override = default;
};
