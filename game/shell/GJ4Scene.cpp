/*
 * Loads one main graph and any number of further graphs from a shared folder, finds nodes across
 * them and advances the main graph's time. SetFolder has to succeed before LoadGraph, and
 * LoadGraph before graphs can be added, because the later calls test the flags the earlier ones
 * set. A graph added by LoadGroupGraph or AttachGraph lands in the attached list, which stands for
 * one reference count per entry. Searches and collectors go through the main graph first and then
 * that list in order.
 */
#include "game/shell/GJ4Scene.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4MELInterpreter.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Ramp.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4FullTransform.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/core/j4Camera.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "framework/GBaseTime.h"
#include "game/shell/GJ4CustomElements.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "platform/debug.h"

GJ4Scene::GJ4Scene(GBaseTime* sceneClock) : clock(sceneClock)
{
    RegisterMotionNodeTypes();
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    RampSampleFlag = 32;
    RampSampleCount = 32;
}

// Each list entry stands for one count, so one Release per entry balances LoadGroupGraph and
// AttachGraph. The attached graphs are given back before the main graph, which may hold some of
// them as nodes.
GJ4Scene::~GJ4Scene()
{
    for (j4Graph* g : attached) {
        g->Release();
    }
    attached.clear();
    if (graph) {
        graph->Release();
        graph = nullptr;
    }
}

bool GJ4Scene::SetFolder(const char* path)
{
    if (path == nullptr || *path == '\0') {
        return folderSet;
    }
    const char* back = std::strrchr(path, '\\');
    const char* slash = std::strrchr(path, '/');
    const char* cut = std::max(back, slash);  // either may be null
    if (cut == nullptr) {
        return folderSet;
    }
    // The cut is at whichever separator comes last, so "data\levels/arena.znb" gives the folder
    // "data\levels". The separator itself is dropped, because ReadInto adds its own.
    const std::string folder(path, static_cast<std::size_t>(cut - path));
    SetGraphFolder(folder.c_str());
    SetTextureFolder((folder + "\\textures").c_str());
    folderSet = true;
    return folderSet;
}

// A failed read may leave target partly filled, so both callers clear and release it. The reader
// is destroyed on return, after ReadGraph has finished with it.
bool GJ4Scene::ReadInto(j4Graph* target, const char* file)
{
    if (file == nullptr || *file == '\0') {
        return false;
    }
    const std::string path = GetGraphFolder() + "\\" + file;
    std::unique_ptr<j4GraphReader> reader = LoadGraphByExtension(path.c_str(), nullptr);
    if (!reader) {
        plat::DebugPrintf("GJ4Scene: cannot open %s\n", path.c_str());
        return false;
    }
    const bool ok = target->ReadGraph(reader.get(), 0);
    if (!ok) {
        plat::DebugPrintf("GJ4Scene: cannot read %s\n", path.c_str());
    }
    return ok;
}

GJ4ShadowSceneGraph* GJ4Scene::LoadGraph(const char* file)
{
    // Without a folder this returns null, as graph is still unset; with a main graph it returns
    // that one and ignores file.
    if (graph || !folderSet || loaded) {
        return graph;
    }
    auto* fresh = new GJ4ShadowSceneGraph;
    fresh->BindAttributeTable();
    // Scripts in the file create and find their nodes in the new graph.
    j4MELInterpreter::Get().SetGraph(fresh);
    loaded = ReadInto(fresh, file);
    if (!loaded) {
        // The interpreter must not stay pointed at a graph that is about to be released. As loaded
        // is false again, a later call may try another file.
        j4MELInterpreter::Get().SetGraph(nullptr);
        fresh->Clear();
        fresh->Release();
        return nullptr;
    }
    graph = fresh;
    return graph;
}

j4Graph* GJ4Scene::LoadGroupGraph(const char* file, bool link, std::int32_t kind, const char* group)
{
    if (!loaded || graph == nullptr) {
        return nullptr;
    }
    j4Graph* fresh = nullptr;
    if (kind == 0) {
        fresh = new j4Graph;
    } else if (kind == 1) {
        fresh = new j4SceneGraph;
    } else {
        return nullptr;
    }
    fresh->BindAttributeTable();
    // Unbounded: a fixed buffer would stop growing and the loop never end.
    std::string name = (group && *group) ? group : "SubGraph";
    // With "SubGraph" taken the next tries are "SubGraph_0" and then "SubGraph_0_0". The name is
    // settled before the file is read and before the graph joins the main graph, so it cannot find
    // itself.
    while (graph->FindNode(NameToID(name.c_str())) != nullptr) {
        name += "_0";
    }
    fresh->SetName(name.c_str());
    if (!ReadInto(fresh, file)) {
        fresh->Clear();
        fresh->Release();
        return nullptr;
    }
    if (link) {
        graph->AddNode(fresh);
        graph->AttachNode(fresh);
    }
    attached.push_back(fresh);  // the creator's count is the scene's
    return fresh;
}

// When an id occurs in several graphs the main graph wins, then the graph attached earliest.
// Without a main graph the attached list is not searched.
j4Base* GJ4Scene::FindEverywhere(std::uint32_t id)
{
    if (graph == nullptr) {
        return nullptr;
    }
    if (j4Base* node = graph->FindNode(id)) {
        return node;
    }
    for (j4Graph* g : attached) {
        if (j4Base* node = g->FindNode(id)) {
            return node;
        }
    }
    return nullptr;
}

j4Base* GJ4Scene::FindNode(const char* name, j4Graph* in)
{
    if (name == nullptr) {
        return nullptr;
    }
    const std::uint32_t id = NameToID(name);
    return in ? in->FindNode(id) : FindEverywhere(id);
}

namespace {

// name inside the subtree of group: a graph answers by its own index,
// anything else by a walk of its hierarchy.
j4Base* FindInside(j4Base* groupNode, std::uint32_t id)
{
    // The graph test comes first, so a graph answers from its index even if it would also pass the
    // hierarchy test below.
    if (groupNode->IsA(j4TypeGraph)) {
        return static_cast<j4Graph*>(groupNode)->FindNode(id);
    }
    if (!groupNode->IsA(j4TypeHierarchyBase)) {
        return nullptr;
    }
    struct Search {
        std::uint32_t id;
        j4Base* found;
    } search{id, nullptr};
    // The callback captures nothing and gets its state through the void pointer. Returning false
    // asks the walk to stop, and the null test keeps the first match should another node still be
    // visited.
    static_cast<j4HierarchyBase*>(groupNode)->Visit(
        [](j4HierarchyBase* node, void* argument) {
            auto* s = static_cast<Search*>(argument);
            if (s->found == nullptr && node->NodeID == s->id) {
                s->found = node;
            }
            return s->found == nullptr;
        },
        &search);
    return search.found;
}

}  // namespace

j4Base* GJ4Scene::FindNodeInGroup(const char* name, const char* group, j4Graph* root)
{
    if (name == nullptr) {
        return nullptr;
    }
    const std::uint32_t id = NameToID(name);
    if (group != nullptr) {
        if (graph == nullptr) {
            return nullptr;
        }
        j4Base* groupNode = graph->FindNode(NameToID(group));
        // A group that lacks the name gives null; the search does not widen to the rest of the
        // scene.
        return groupNode ? FindInside(groupNode, id) : nullptr;
    }
    return root ? root->FindNode(id) : FindEverywhere(id);
}

j4Base* GJ4Scene::FindGroupMember(const char* name, const char* group)
{
    return FindNodeInGroup(name, group, nullptr);
}

j4Base* GJ4Scene::FindNodeByName(const char* name)
{
    return name ? FindEverywhere(NameToID(name)) : nullptr;
}

j4Camera* GJ4Scene::GetCamera()
{
    if (graph == nullptr || !loaded) {
        return nullptr;
    }
    j4HierarchyBase* camera = graph->GetActiveCamera();
    // The active camera is kept as a plain hierarchy node, so its type is tested before the cast;
    // a node of another type counts as no camera.
    return camera && camera->IsA(j4TypeCamera) ? static_cast<j4Camera*>(camera) : nullptr;
}

void GJ4Scene::SetCamera(j4Camera* camera)
{
    if (graph != nullptr && loaded) {
        graph->SetActiveCamera(camera);
    }
}

bool GJ4Scene::ForEachGraph(GJ4CustomElementsBase* collector)
{
    if (collector == nullptr) {
        return false;
    }
    collector->Clear();
    bool any = collector->CollectFromGraph(graph);
    for (j4Graph* g : attached) {
        // The collector call stands left of the or, so it still runs once any is true; the other
        // way round the remaining graphs would be skipped.
        any = collector->CollectFromGraph(g) || any;
    }
    return any;
}

bool GJ4Scene::SetGraphVisible(j4Graph* target, bool visible)
{
    if (target == nullptr) {
        target = graph;
    }
    if (target) {
        target->Visible = visible ? 1 : 0;
    }
    return true;
}

// The flag is written on each node found, not just on the top one, so showing a subtree again also
// shows parts that had been hidden on their own before.
bool GJ4Scene::SetNodeVisible(j4Base* node, bool visible)
{
    if (graph == nullptr || !loaded) {
        return false;
    }
    GJ4CustomElements<j4Transform> transforms;
    transforms.CollectFromNode(node);
    for (j4Transform* t : transforms.Found()) {
        t->Visible = visible ? 1 : 0;
    }
    GJ4CustomElements<j4FullTransform> fullTransforms;
    fullTransforms.CollectFromNode(node);
    for (j4FullTransform* t : fullTransforms.Found()) {
        t->Visible = visible ? 1 : 0;
    }
    return true;
}

bool GJ4Scene::DetachGraph(j4Graph* target, bool fromMain)
{
    if (graph == nullptr || !loaded) {
        return false;
    }
    const auto it = std::find(attached.begin(), attached.end(), target);
    if (it == attached.end()) {
        return false;
    }
    // The entry leaves the list first and the count is given back last, since Release may destroy
    // target and RemoveNode still needs it. The caller should not use target afterwards unless it
    // holds a count of its own.
    attached.erase(it);
    if (fromMain) {
        graph->RemoveNode(target, nullptr);
    }
    target->Release();
    return true;
}

bool GJ4Scene::AttachGraph(j4Graph* target, bool link)
{
    // A graph listed twice would be released twice, so a duplicate is refused here.
    if (graph == nullptr || !loaded || target == nullptr ||
        std::find(attached.begin(), attached.end(), target) != attached.end()) {
        return false;
    }
    // The scene's count is taken before the caller's is given up, so target stays alive
    // throughout. Without link the caller keeps its count and must still release it.
    target->AddRef();
    attached.push_back(target);
    if (link) {
        graph->AddNode(target);
        target->Release();  // the caller's: the main graph keeps it alive
    }
    return true;
}

bool GJ4Scene::Update()
{
    if (graph == nullptr) {
        return true;
    }
    if (clock == nullptr) {
        graph->Tick();
    } else {
        // The clock counts milliseconds and graph time runs in seconds: an elapsed 20 adds 0.02.
        // The sum is kept here, so the scene's time starts from 0 whatever the engine's timer
        // says.
        time += static_cast<float>(clock->GetElapsed()) * 0.001f;
        graph->SetTime(time);
    }
    return true;
}
