#pragma once
// GJ4Scene: one game scene: a shadow scene graph (the main graph) with
// further graphs attached to it, the folder its files load from and an
// optional clock of its own. The background loader runs SetFolder,
// LoadGraph, LoadGroupGraph, DetachGraph and Update on its worker thread
// while no viewport shows the scene; everything else is main thread only.
//
// Ownership: the scene holds one count on its main graph and one on every
// attached graph, given back when the graph is detached or the scene goes,
// and owns its clock.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/GBase.h"

class GBaseTime;
class GJ4CustomElementsBase;
class GJ4ShadowSceneGraph;
class j4Base;
class j4Camera;
class j4Graph;

class GJ4Scene : public GBase {
public:
    // Takes the clock (may be null: the scene then runs on the engine's frame
    // timer). Registers the engine's node types and samples ramps into 32
    // steps.
    explicit GJ4Scene(GBaseTime* clock = nullptr);
    ~GJ4Scene();
    GJ4Scene(const GJ4Scene&) = delete;
    GJ4Scene& operator=(const GJ4Scene&) = delete;

    // The folder part of a graph file's path (before its last "\" or "/")
    // becomes the program-wide graph folder, and that folder plus
    // "\textures" the texture folder. A path without a separator changes
    // nothing. The result is whether a folder was ever set.
    bool SetFolder(const char* path);
    // Reads "<graph folder>\<file>" into a new shadow scene graph, once: a
    // scene with a main graph returns it unread. Null on failure (missing
    // file, another extension than ".zna", ".znb", ".grf", or a read error),
    // leaving no graph.
    GJ4ShadowSceneGraph* LoadGraph(const char* file);
    // Reads a file into a new graph (kind 0 a plain graph, 1 a scene graph)
    // named after group ("SubGraph" when empty), made unique among the main
    // graph's nodes by appending "_0"; with link the main graph evaluates and
    // draws it. Null when the scene is not loaded, the kind is unknown or the
    // file cannot be read.
    j4Graph* LoadGroupGraph(const char* file, bool link, std::int32_t kind, const char* group);

    // Searches by node id (NameToID of name). With a graph: only that graph;
    // without: the main graph, then each attached graph.
    j4Base* FindNode(const char* name, j4Graph* graph = nullptr);
    // group given: the node named group in the main graph, then name inside
    // it (null when the group is missing); else root given: only root; else
    // main-then-attached.
    j4Base* FindNodeInGroup(const char* name, const char* group, j4Graph* root = nullptr);
    // As FindNodeInGroup without a root.
    j4Base* FindGroupMember(const char* name, const char* group);
    j4Base* FindNodeByName(const char* name);

    // The main graph's active camera; null unless loaded.
    j4Camera* GetCamera();
    // With a loaded main graph, makes camera (null: none) the active one.
    void SetCamera(j4Camera* camera);

    // Empties the collector, then collects from the main graph and each
    // attached graph; the OR of the results.
    bool ForEachGraph(GJ4CustomElementsBase* collector);
    // The Visible flag of graph (null: the main graph); true.
    bool SetGraphVisible(j4Graph* graph, bool visible);
    // The Visible flag of every transform and full transform at or below
    // node. False without a loaded main graph.
    bool SetNodeVisible(j4Base* node, bool visible);
    // Takes graph off the attached list (and with fromMain out of the main
    // graph) and gives back the scene's count. False when not loaded or not
    // attached.
    bool DetachGraph(j4Graph* graph, bool fromMain);
    // Appends graph (the scene takes a count of its own); with link the main
    // graph takes it as a node and the caller's count is released. False when
    // not loaded or already attached.
    bool AttachGraph(j4Graph* graph, bool link);

    // Advances the scene one frame: on the engine's frame timer, or by the
    // clock's milliseconds. Always true.
    bool Update();

    const std::vector<j4Graph*>& AttachedGraphs() const { return attached; }
    bool IsLoaded() const { return loaded; }
    bool IsFolderSet() const { return folderSet; }

    GJ4ShadowSceneGraph* graph = nullptr;
    bool loaded = false;
    bool folderSet = false;
    std::vector<j4Graph*> attached;
    std::unique_ptr<GBaseTime> clock;
    float time = 0.0f;

private:
    // Main graph first, then the attached ones.
    j4Base* FindEverywhere(std::uint32_t id);
    // Reads "<graph folder>\<file>" into graph; false when it cannot.
    static bool ReadInto(j4Graph* graph, const char* file);
};
