/*
 * Keeps the nodes of a scene graph and carries them through loading, look-up by id, timed
 * evaluation, copying, saving and teardown. NodeList holds the nodes, and an index by id is kept
 * in step with it as nodes come and go. Reading goes in a fixed order: node records, then
 * hierarchy links, then connections, since the later records name nodes by id; after that
 * references are resolved and the evaluation and special lists are rebuilt from NodeList. SetTime
 * advances the clock and updates the nodes on the evaluation list. A loader node reads a further
 * graph file from inside its own record.
 */
#include "engine/core/j4Graph.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

#include "engine/core/j4BinaryGraphStream.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4TextGraphStream.h"
#include "platform/debug.h"

namespace {

// One per thread, so graphs read on different threads do not replace each other's current graph.
// It holds no reference.
thread_local j4Graph* currentGraph = nullptr;

// Guards graphFolder. GetGraphFolder returns a copy, so no caller keeps a view of the string after
// the lock is gone.
std::mutex folderMutex;
std::string graphFolder;
// Counted without the terminator: the name buffer below has kPathMax + 1 bytes.
constexpr std::size_t kPathMax = 1023;

// Null until a program installs a reader; until then ReadGraph fails on a file that holds a j4PVS
// record.
std::atomic<j4PVSReader> pvsReader{nullptr};

// The scene graph evaluated last (main thread). Atomic: a graph a loader
// worker destroys compares itself with it.
std::atomic<j4Graph*> evaluatedSceneGraph{nullptr};

// Graph loaders read further graph files from inside a node record; a file
// that (through others) loads itself would never end.
constexpr int kMaxLoaderDepth = 16;
// The number of loader reads now running inside one another on this thread.
thread_local int loaderDepth = 0;

// Sets a connection mark for a while and restores the one before.
class MarkScope {
public:
    // before_ is taken in the initialiser list, ahead of the body that overwrites the mark through
    // the reference.
    MarkScope(std::uint32_t& mark, std::uint32_t value) : mark_(mark), before_(mark) { mark_ = value; }
    ~MarkScope() { Restore(); }
    MarkScope(const MarkScope&) = delete;
    MarkScope& operator=(const MarkScope&) = delete;
    // May be called before the scope ends; the destructor then only stores the same value again.
    void Restore() { mark_ = before_; }

private:
    std::uint32_t& mark_;
    std::uint32_t before_;
};

// The factories of the node types one file names, by their spelling in the
// file: a file holds few types and many nodes, and the registry is asked
// (under its lock) once per type instead of once per node.
class FactoryCache {
public:
    // Asks the registry only for a type not yet kept. A type that is unknown, too long or met
    // after the cache is full is not kept, so it is asked for again each time.
    j4NodeFactory Find(const char* type)
    {
        for (std::size_t i = 0; i < count_; ++i) {
            // With last_ 2 and count_ 5 the order is 2, 3, 4, 0, 1. An empty cache never enters
            // the loop, so there is no division by zero.
            const std::size_t k = (last_ + i) % count_;  // the last hit first
            if (std::strcmp(entries_[k].type, type) == 0) {
                last_ = k;
                return entries_[k].factory;
            }
        }
        const j4NodeFactory factory = FindNodeFactory(type);
        const std::size_t length = std::strlen(type);
        // The length must leave room for the terminator: a name of 63 characters is kept, one of
        // 64 is not.
        if (factory && count_ < kEntries && length < sizeof entries_[0].type) {
            std::memcpy(entries_[count_].type, type, length + 1);
            entries_[count_].factory = factory;
            last_ = count_++;
        }
        return factory;
    }

private:
    static constexpr std::size_t kEntries = 32;
    struct Entry {
        char type[64];
        j4NodeFactory factory;
    };
    // Not initialised; only the first count_ entries hold anything.
    Entry entries_[kEntries];
    std::size_t count_ = 0;
    std::size_t last_ = 0;
};

// The records of a graph file's links or connections on their way: each is
// looked up two records after it was read, so that its index slots (asked
// for when it was read) and then its nodes (asked for one record later) are
// in the cache by then. The look-ups keep the records' order.
template <typename Record>
class LookupPipe {
public:
    // Takes the record just read and looks up the one two records back;
    // returns the record whose nodes are to be fetched next, if any.
    template <typename Step>
    const Record* Push(const Record& record, Step&& step)
    {
        // For records A, B, C: pushing A returns null, pushing B returns A so that its nodes can
        // be fetched, and pushing C looks A up, moves B to the front and returns B. The returned
        // pointer holds only until the next Push or Flush.
        if (count_ == 2) {
            step(records_[0]);
            records_[0] = records_[1];
            --count_;
        }
        records_[count_++] = record;
        return count_ == 2 ? &records_[0] : nullptr;
    }
    // Looks up the records still waiting.
    template <typename Step>
    void Flush(Step&& step)
    {
        // At most two records wait, the older one first. Without this call the last two records of
        // a file would never be looked up.
        for (int i = 0; i < count_; ++i) {
            step(records_[i]);
        }
        count_ = 0;
    }

private:
    Record records_[2];
    int count_ = 0;
};

// The fewest bytes a record of each kind takes in the binary form, to bound
// the counts read from a file by what it still holds.
constexpr std::size_t kNodeRecordBytes = 8;
// Two ids of four bytes each, parent and child.
constexpr std::size_t kLinkBytes = 8;
// Eight values of four bytes each: two node ids, two attribute ids, two indices, the attribute
// type and the factor.
constexpr std::size_t kConnectionBytes = 32;

}  // namespace

j4Graph* GetCurrentGraph()
{
    return currentGraph;
}

void SetCurrentGraph(j4Graph* graph)
{
    currentGraph = graph;
}

void SetGraphFolder(const char* folder)
{
    std::lock_guard lock(folderMutex);
    // A null folder counts as an empty one; std::string cannot be assigned from null.
    graphFolder = folder ? folder : "";
    if (graphFolder.size() > kPathMax) {
        plat::DebugPrintf("SetGraphFolder: folder longer than %zu characters cut\n", kPathMax);
        graphFolder.resize(kPathMax);
    }
}

std::string GetGraphFolder()
{
    std::lock_guard lock(folderMutex);
    return graphFolder;
}

void SetPVSReader(j4PVSReader reader)
{
    pvsReader.store(reader);
}

// ================================================================ j4Graph

j4Base* j4Graph::CreateNode(std::uint32_t)
{
    // Null when memory runs out, which ReadGraph handles like a type without a factory.
    return new (std::nothrow) j4Graph;
}

j4Graph::~j4Graph()
{
    Clear();
    // A copy, because a failed exchange writes the value it found into its first argument. The
    // exchange clears the pointer only if it still names this graph, so a graph set by another
    // thread meanwhile stays.
    j4Graph* self = this;
    evaluatedSceneGraph.compare_exchange_strong(self, nullptr);
    // Reading and writing leave their graph current; it must not outlive it.
    if (currentGraph == this) {
        currentGraph = nullptr;
    }
}

void j4Graph::SetEvaluatedSceneGraph(j4Graph* graph)
{
    evaluatedSceneGraph.store(graph);
}

// ------------------------------------------------------------ node list

void j4Graph::IndexNode(j4Base* node)
{
    // The table cannot store the zero key, so a node without an id is listed but cannot be found
    // by id.
    if (node->NodeID == 0) {
        return;
    }
    // Nodes may share an id. If A and then B are added with id 7, the one entry has count 2 and
    // newest B, so the node added last is the one found.
    IdEntry& entry = byId_.Insert(node->NodeID, IdEntry{});
    entry.newest = node;
    ++entry.count;
    // The filing is kept in the node itself where possible, which saves a table look-up. A node
    // has room for one graph's filing only; a second graph holding it uses its side table.
    if (!node->filedBy_ || node->filedBy_ == this) {
        node->filedBy_ = this;
        node->filedId_ = node->NodeID;
    } else {
        indexedId_.Insert(node, 0) = node->NodeID;  // filed by another graph too
    }
}

const std::uint32_t* j4Graph::FiledId(const j4Base* node) const
{
    // The id the node was filed under, which differs from NodeID once the node is renamed. Null
    // when this graph has not filed it.
    return node->filedBy_ == this ? &node->filedId_ : indexedId_.Find(node);
}

void j4Graph::ForgetFiling(j4Base* node)
{
    if (node->filedBy_ == this) {
        node->filedBy_ = nullptr;
        node->filedId_ = 0;
    } else {
        indexedId_.Erase(node);
    }
}

// Expects the node's entries to be out of NodeList already, since the scan below must not find it
// again. The second argument is how many there were.
void j4Graph::UnindexNode(j4Base* node, std::int32_t entries)
{
    const std::uint32_t* filed = FiledId(node);
    if (!filed) {
        return;
    }
    // Copied before ForgetFiling, which clears the very field or slot that filed points to.
    const std::uint32_t id = *filed;
    ForgetFiling(node);
    IdEntry* entry = byId_.Find(id);
    if (!entry) {
        return;
    }
    // The count is of list entries, not of nodes: with three entries under an id, two of them this
    // node's, one is left and the id stays indexed.
    entry->count -= entries;
    if (entry->count <= 0) {
        byId_.Erase(id);
    } else if (entry->newest == node) {
        // Another node was filed under the id: the next one in the list takes
        // over, even when renamed since (FindNode checks it; renamed back, it
        // is again the one found).
        entry->newest = ScanForNode(id, false, false);
    }
}

// Walks the list from its head, where AddNode puts new entries, so the latest match wins. It
// compares the filed id; holdsId also demands that the node still bears that id, and skipRemoved
// passes over nodes flagged as removed.
j4Base* j4Graph::ScanForNode(std::uint32_t id, bool skipRemoved, bool holdsId) const
{
    for (j4NodeListEntry* e = NodeList; e; e = e->next) {
        j4Base* node = e->node.Get();
        if (!node || (skipRemoved && (node->Flags & FlagRemoved))) {
            continue;
        }
        const std::uint32_t* filed = FiledId(node);
        if (filed && *filed == id && (!holdsId || node->NodeID == id)) {
            return node;
        }
    }
    return nullptr;
}

bool j4Graph::AddNode(j4Base* node)
{
    if (!node) {
        return false;
    }
    NodeList = new (std::nothrow) j4NodeListEntry(node, NodeList);
    if (!NodeList) {
        return false;
    }
    // Counts entries: a node added twice counts twice, and RemoveNode takes off as many.
    ++nodeCount_;
    IndexNode(node);
    return true;
}

void j4Graph::PrefetchNode(std::uint32_t id) const
{
    // Reads the table slot that was asked for one record earlier. Id 0 and unknown ids find no
    // entry and fetch nothing.
    if (const IdEntry* entry = byId_.Find(id); entry && entry->newest) {
        // The lines FindNode checks and Connect and AddChild read first.
        const char* node = reinterpret_cast<const char*>(entry->newest);
        j4Prefetch(node);
        j4Prefetch(node + 64);
    }
}

j4Base* j4Graph::FindNode(std::uint32_t id)
{
    if (id == 0) {
        return nullptr;
    }
    const IdEntry* entry = byId_.Find(id);
    if (!entry) {
        return nullptr;
    }
    // NodeID can change after filing, so the index is only a hint. A node filed under 7 and
    // renamed 9 is no longer returned for 7: the scan then looks for another node filed under 7
    // that still bears it.
    j4Base* newest = entry->newest;
    if (newest && newest->NodeID == id && !(newest->Flags & FlagRemoved)) {
        return newest;
    }
    // Rare: the newest is being removed, or was renamed; the list decides.
    return ScanForNode(id, true, true);
}

bool j4Graph::RemoveEntries(j4NodeListEntry*& head, j4Base* node)
{
    bool found = false;
    for (j4NodeListEntry* e = head; e;) {
        // Taken first, because e may be deleted below.
        j4NodeListEntry* next = e->next;
        if (e->node.Get() == node) {
            if (e == head) {
                head = next;
            }
            // Deleting a list's head frees the whole list, as Clear does, so an entry has to leave
            // the chain before it is deleted alone.
            e->Unlink();
            delete e;
            found = true;
        }
        e = next;
    }
    return found;
}

// Without a parent the node leaves the graph and its own parent but keeps its children. With one,
// its whole subtree leaves the graph as well. The result tells whether NodeList held the node.
bool j4Graph::RemoveNode(j4Base* node, j4HierarchyBase* parent)
{
    if (!node) {
        return false;
    }
    const j4NodeRef hold(node);  // the lists may hold the last counts
    j4HierarchyBase* hierarchy = node->IsA(j4TypeHierarchyBase) ? static_cast<j4HierarchyBase*>(node) : nullptr;
    j4HierarchyBase* detachFrom = hierarchy ? (parent ? parent : hierarchy->pParent) : nullptr;

    // Counted before the removal, because RemoveEntries reports only whether it found the node,
    // while the node count and the index need the number.
    std::int32_t before = 0;
    for (j4NodeListEntry* e = NodeList; e; e = e->next) {
        before += e->node.Get() == node ? 1 : 0;
    }
    const bool held = RemoveEntries(NodeList, node);
    if (held) {
        nodeCount_ -= before;
        UnindexNode(node, before);
    }
    RemoveEntries(EvaluationList, node);
    RemoveEntries(SpecialList, node);

    if (detachFrom) {
        if (parent) {
            // A held copy: each recursive call takes a child out of the list being walked and may
            // drop its last other reference.
            std::vector<j4NodeRef> children;
            for (j4NodeListEntry* e = hierarchy->pChildListRoot; e; e = e->next) {
                children.emplace_back(e->node.Get());
            }
            for (j4NodeRef& child : children) {
                // Passing this node as the parent is what makes the call go on down to the
                // children's children.
                RemoveNode(child.Get(), hierarchy);
            }
        }
        detachFrom->RemoveChild(hierarchy);
    }
    return held;
}

bool j4Graph::AttachNode(j4HierarchyBase* node)
{
    if (!node) {
        return false;
    }
    // The node joins the evaluation list here, without waiting for a RebuildLists.
    node->AddToEvaluationList(EvaluationList);
    return AddChild(node);
}

bool j4Graph::ForEachNode(NodeCallback callback, void* argument)
{
    // The next entry is read after the call, so the callback must not remove the node it is given.
    for (j4NodeListEntry* e = NodeList; e; e = e->next) {
        callback(e->node.Get(), argument);
    }
    return true;
}

// ------------------------------------------------------------ evaluation

void j4Graph::SetTime(float clockTime)
{
    // Unlike Paused, this leaves LastClockTime as it was, so the first call after thawing adds the
    // whole frozen span to CurrentTime.
    if (Frozen) {
        return;
    }
    // A LastClockTime of zero means that no clock was seen yet, and the first call then adds
    // nothing. Calls with 10.0 and 10.5 advance CurrentTime by 0 and then by 0.5.
    LastTime = LastClockTime != 0.0f ? LastClockTime : clockTime;
    LastClockTime = clockTime;
    if (Paused) {
        return;  // the clock is followed, so resuming causes no jump
    }
    CurrentTime += clockTime - LastTime;
    EvaluateNodes();
}

void j4Graph::EvaluateNodes()
{
    // A node's time update may remove or move other nodes of the list; the
    // walk goes over a held copy of it.
    std::vector<j4Base*> nodes;
    // Only an estimate, since the evaluation list may differ in length from NodeList; the vector
    // grows if need be.
    nodes.reserve(static_cast<std::size_t>(nodeCount_));
    for (j4NodeListEntry* e = EvaluationList; e; e = e->next) {
        if (j4Base* node = e->node.Get()) {
            node->AddRef();
            nodes.push_back(node);
        }
    }
    for (j4Base* node : nodes) {
        node->SetTime(CurrentTime);
        // The flag may have been set by this node's own update or by an earlier one. The node can
        // leave the lists here because the copy still holds it.
        if (node->Flags & FlagRemoved) {
            RemoveNode(node, nullptr);
        }
    }
    // Released only after the whole walk, since an update may remove a node that comes later in
    // the copy.
    for (j4Base* node : nodes) {
        node->Release();
    }
    if (Flags & FlagRebuildLists) {
        RebuildLists();
    }
}

void j4Graph::RebuildLists()
{
    // Cleared first, so that a rebuild requested while the lists are being filled is kept for the
    // next evaluation.
    Flags &= ~FlagRebuildLists;
    delete EvaluationList;
    EvaluationList = nullptr;
    delete SpecialList;
    SpecialList = nullptr;
    {
        // Lives only for the block that fills EvaluationList and is gone before the special nodes
        // are collected.
        const j4NodeListIndex index(&EvaluationList);
        for (j4NodeListEntry* e = NodeList; e; e = e->next) {
            j4Base* node = e->node.Get();
            // Curves enter the list only as sources of the nodes reading them.
            if (node && !node->IsA(j4TypeAnimationCurve)) {
                node->AddToEvaluationList(EvaluationList);
            }
        }
    }
    for (j4NodeListEntry* e = NodeList; e; e = e->next) {
        if (j4Base* node = e->node.Get()) {
            node->CollectSpecialNode(SpecialList);
        }
    }
}

bool j4Graph::Clear()
{
    // The child list and the derived lists go first. NodeList goes last, because the loop below
    // still reaches the nodes through it.
    DeleteChildList();
    delete EvaluationList;
    EvaluationList = nullptr;
    delete SpecialList;
    SpecialList = nullptr;
    // Nodes that refer to each other would keep each other alive.
    for (j4NodeListEntry* e = NodeList; e; e = e->next) {
        if (j4Base* node = e->node.Get()) {
            node->ClearInfluenceNodes();
            node->ReleaseReferences();
            RemoveCyclicInfluences(node);
            // A node held elsewhere can outlive the graph. If it still pointed here, a later graph
            // created at the same address would take it for one of its own filings.
            if (node->filedBy_ == this) {
                node->filedBy_ = nullptr;
                node->filedId_ = 0;
            }
        }
    }
    delete NodeList;
    NodeList = nullptr;
    nodeCount_ = 0;
    byId_.Clear();
    indexedId_.Clear();
    return true;
}

void j4Graph::Prepare(j4Graph* graph)
{
    for (j4NodeListEntry* e = SpecialList; e; e = e->next) {
        // A graph enters special lists itself, so it could meet itself here and call Prepare
        // without end.
        if (j4Base* node = e->node.Get(); node && node != this) {
            node->Prepare(graph);
        }
    }
}

bool j4Graph::CollectSpecialNode(j4NodeListEntry*& head)
{
    // The graph enters itself, not its special nodes; those stay on its own list and are reached
    // through its Prepare.
    head = new j4NodeListEntry(this, head);
    return true;
}

void j4Graph::ResolveConnections(j4NodeLookup* graph)
{
    // The graph's own references are resolved in the graph passed in, but those of its nodes in
    // this graph, so a nested graph's ids are looked up among its own nodes.
    j4Base::ResolveConnections(graph);
    for (j4NodeListEntry* e = NodeList; e; e = e->next) {
        if (j4Base* node = e->node.Get()) {
            node->ResolveConnections(this);
        }
    }
}

bool j4Graph::RegisterShadowCaster(j4Base* node)
{
    // Loaded once, so the graph tested is the graph called. The request is passed on to the
    // evaluated scene graph; when that is this graph the answer is false, which also ends the
    // forwarding.
    j4Graph* evaluated = evaluatedSceneGraph.load();
    if (evaluated && evaluated != this) {
        return evaluated->RegisterShadowCaster(node);
    }
    return false;
}

// ------------------------------------------------------------ hierarchy

bool j4Graph::UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force)
{
    // A graph adds no transform of its own: its children get the parent's matrix as it is. A
    // change in the graph forces them all to update, and a change in one child marks the graph as
    // changed.
    const bool forceChildren = (Flags & FlagChanged) || force;
    bool changed = forceChildren;
    if (changed) {
        WorldTransformMatrix = parent;
    }
    j4BoundingBox local = EmptyBox();
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            if (child->UpdateWorldTransform(parent, local, forceChildren)) {
                changed = true;
            }
        }
    }
    // A graph without children keeps its box and merges nothing into the parent's.
    if (changed && pChildListRoot) {
        BoundingBoxMin = local.min;
        BoundingBoxMax = local.max;
        SetSphereFromBox();
        j4BoundingBox::Merge(accumulator, BoundingBoxMin.x, BoundingBoxMin.y, BoundingBoxMin.z, BoundingBoxMax.x,
                             BoundingBoxMax.y, BoundingBoxMax.z);
    }
    ClearInfluenceNodes();
    Flags &= ~FlagChanged;
    return changed;
}

bool j4Graph::CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount, bool testOnly)
{
    // Goes on only if other is a transform whose first child is a mesh.
    j4Base* geometry = other && other->pChildListRoot ? other->pChildListRoot->node.Get() : nullptr;
    if (!geometry || !other->IsA(j4TypeTransform) || !geometry->IsA(j4TypeMesh)) {
        return false;
    }
    bool result = false;
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            // The call stands left of the ||, so every child is tested and can add contacts even
            // after an earlier hit.
            result = child->CollideBox(other, contacts, contactCount, testOnly) || result;
        }
    }
    return result;
}

// ---------------------------------------------------------------- clone

j4Base* j4Graph::Clone(j4Base* target)
{
    // A given target must be a j4Graph or derived from it, because the cast is not checked.
    // Without one a new graph is made, whose reference goes to the caller.
    auto* copy = target ? static_cast<j4Graph*>(target) : new j4Graph;
    j4HierarchyBase::Clone(copy);
    copy->Paused = Paused;
    copy->LastClockTime = LastClockTime;
    copy->ActiveCameraName = ActiveCameraName;
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            CopySubtree(child, copy, copy);
        }
    }
    // Deformers and animation managers are taken from NodeList, since the walk over the child tree
    // copies only tree nodes.
    for (j4NodeListEntry* e = NodeList; e; e = e->next) {
        j4Base* node = e->node.Get();
        if (node && (node->IsA(j4TypeDeformerNode) || node->IsA(j4TypeAnimationManager))) {
            if (j4Base* clone = node->Clone(nullptr)) {
                copy->AddNode(clone);
                clone->Release();
            }
        }
    }
    // References move to the copies of their nodes where there are copies.
    copy->ResolveConnections(copy);
    // Comes after resolving, because curves enter the evaluation list only as sources of the nodes
    // that read them.
    copy->RebuildLists();
    return copy;
}

void j4Graph::CopySubtree(j4HierarchyBase* node, j4HierarchyBase* parent, j4Graph* target)
{
    if (node->IsA(j4TypeGraph)) {
        // Nested graphs are shared, not copied.
        parent->AppendChild(node);
        target->AddNode(node);
        return;
    }
    // Where this yields nothing, the node's children are left out too, since the walk goes down
    // only below a copy.
    j4Base* clone = node->Clone(nullptr);
    if (!clone) {
        return;  // a class that is not copied (meshes)
    }
    if (!clone->IsA(j4TypeHierarchyBase)) {
        clone->Release();
        return;
    }
    auto* copy = static_cast<j4HierarchyBase*>(clone);
    parent->AppendChild(copy);
    target->AddNode(copy);
    // Drops the reference from creation; the parent and the target graph hold the copy from here
    // on.
    copy->Release();
    for (j4NodeListEntry* e = node->pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            CopySubtree(child, copy, target);
        }
    }
}

// ------------------------------------------------------------ graph files

bool j4Graph::Write(j4GraphWriter* writer)
{
    SetCurrentGraph(this);
    bool ok = writer->WriteText("ACTIVE_CAMERA", ActiveCameraName.Text());

    // The counts precede the records in the file, so a first pass adds them up. What a node
    // reports here must match what it writes below, or a reader would lose its place.
    std::int32_t nodes = 0;
    std::int32_t links = 0;
    std::int32_t connections = 0;
    for (j4NodeListEntry* e = NodeList; e; e = e->next) {
        j4Base* node = e->node.Get();
        if (!node) {
            continue;
        }
        ++nodes;
        connections += node->GetConnectionCount();
        links += node->GetHierarchyLinkCount();
    }
    // The graph's direct children are links too, written below with an empty parent.
    links += GetChildCount();

    ok = writer->Write("GRAPH_NODES", &nodes, 1) && ok;
    for (j4NodeListEntry* e = NodeList; e; e = e->next) {
        if (j4Base* node = e->node.Get()) {
            // The call stands left of the && ok, so the remaining nodes are still written after a
            // failure and the result remembers it.
            ok = node->Write(writer) && ok;
        }
    }

    ok = writer->Write("HIERARCHY_LINKS", &links, 1) && ok;
    for (j4NodeListEntry* e = NodeList; e; e = e->next) {
        if (j4Base* node = e->node.Get()) {
            ok = node->WriteHierarchyLinks(writer) && ok;
        }
    }
    // Writes parent id 0, which ReadGraph takes to mean directly under the graph.
    const j4NodeRef none;
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        ok = writer->Write("Parent", &none, 1) && ok;
        ok = writer->Write("Child", &e->node, 1) && ok;
    }

    ok = writer->Write("CONNECTIONS", &connections, 1) && ok;
    for (j4NodeListEntry* e = NodeList; e; e = e->next) {
        if (j4Base* node = e->node.Get()) {
            ok = node->WriteConnections(writer) && ok;
        }
    }
    return ok;
}

// On false, the nodes and links read so far stay in the graph; the caller decides what becomes of
// them.
bool j4Graph::ReadGraph(j4GraphReader* reader, std::uint32_t flags)
{
    SetCurrentGraph(this);
    const char* file = reader->GetFileName();

    char camera[kGraphFileNameMax + 1] = {};
    if (reader->ReadText("ACTIVE_CAMERA", camera, sizeof camera)) {
        ActiveCameraName.Assign(camera[0] ? camera : nullptr);
    }

    FactoryCache factories;
    std::int32_t count = 0;
    if (!reader->ReadCount("GRAPH_NODES", &count, kNodeRecordBytes)) {
        plat::DebugPrintf("j4Graph: %s has no readable node count\n", file);
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        char type[kGraphFileNameMax + 1];
        type[0] = '\0';
        // The type is read here because it selects the factory; the node then reads the rest of
        // its record itself.
        if (!reader->BeginSection("BASE_ATTRIBUTES") || !reader->ReadText("NodeType", type, sizeof type)) {
            plat::DebugPrintf("j4Graph: %s: node record %d of %d cannot be read\n", file, i, count);
            return false;
        }
        // Counted among the node records but handed to the installed reader, with no node made
        // here.
        if (std::strcmp(type, "j4PVS") == 0) {
            if (!ReadPVS(reader)) {
                return false;
            }
            continue;
        }
        const j4NodeFactory factory = factories.Find(type);
        j4Base* node = factory ? factory(flags) : nullptr;
        if (!node) {
            plat::DebugPrintf("j4Graph: %s: node type \"%s\" is not registered\n", file, type);
            return false;
        }
        node->BindAttributeTable();
        if (!node->Read(reader)) {
            plat::DebugPrintf("j4Graph: %s: a %s cannot be read\n", file, type);
            node->Release();
            return false;
        }
        // Files the node under the id it has now, so it comes after Read. The list takes its own
        // reference, and the one from creation is released next.
        AddNode(node);
        node->Release();
    }

    if (!reader->ReadCount("HIERARCHY_LINKS", &count, kLinkBytes)) {
        plat::DebugPrintf("j4Graph: %s has no readable link count\n", file);
        return false;
    }
    // Each record's nodes are looked up two records later: its index slots
    // and then its nodes are on their way into the cache meanwhile.
    struct Link {
        std::uint32_t parent = 0, child = 0;
    };
    auto hang = [this](const Link& link) {
        // The graph holds its nodes: a look-up is all a reference needs here.
        j4Base* parent = link.parent ? FindNode(link.parent) : nullptr;
        j4Base* child = link.child ? FindNode(link.child) : nullptr;
        // An id that names no node ends up here just as id 0 does, so a child whose parent is
        // unknown still joins the tree.
        if (!parent) {
            parent = this;  // hangs directly under the graph
        }
        if (!child || !child->IsA(j4TypeHierarchyBase) || !parent->IsA(j4TypeHierarchyBase)) {
            return;  // nothing to hang, or not a tree node
        }
        static_cast<j4HierarchyBase*>(parent)->AddChild(static_cast<j4HierarchyBase*>(child));
    };
    LookupPipe<Link> links;
    for (std::int32_t i = 0; i < count; ++i) {
        j4NodeRef parentRef;
        j4NodeRef childRef;
        if (!reader->Read("Parent", &parentRef, 1) || !reader->Read("Child", &childRef, 1)) {
            // The links read before the broken one still take effect.
            links.Flush(hang);
            plat::DebugPrintf("j4Graph: %s: link %d of %d cannot be read\n", file, i, count);
            return false;
        }
        const Link link{parentRef.GetID(), childRef.GetID()};
        byId_.Prefetch(link.parent);
        byId_.Prefetch(link.child);
        if (const Link* nodesDue = links.Push(link, hang)) {
            PrefetchNode(nodesDue->parent);
            PrefetchNode(nodesDue->child);
        }
    }
    links.Flush(hang);

    if (!reader->ReadCount("CONNECTIONS", &count, kConnectionBytes)) {
        plat::DebugPrintf("j4Graph: %s has no readable connection count\n", file);
        return false;
    }
    const std::uint32_t mark = j4ConnectionMarks::Next();
    MarkScope connecting(j4ConnectionMarks::connecting, mark);
    struct Record {
        std::uint32_t input = 0, output = 0;
        std::uint32_t inputAttribute = 0, inputIndex = 0, outputAttribute = 0, outputIndex = 0;
        float factor = 1.0f;
    };
    // The output node is the receiving side and gets the input node as its source. A record with
    // either end missing is skipped.
    auto connect = [this](const Record& r) {
        j4Base* input = r.input ? FindNode(r.input) : nullptr;
        j4Base* output = r.output ? FindNode(r.output) : nullptr;
        if (input && output) {
            output->Connect(input, r.inputAttribute, r.outputAttribute, r.inputIndex, r.outputIndex, r.factor);
        }
    };
    LookupPipe<Record> records;
    for (std::int32_t i = 0; i < count; ++i) {
        j4NodeRef inputRef;
        j4NodeRef outputRef;
        Record r;
        std::uint32_t type = 0;
        // Read in the order of the file, stopping at the first failure. The attribute type must be
        // read to get past it, but Connect is not given it.
        const bool read = reader->Read("InputNode", &inputRef, 1) &&
                          reader->Read("InputAttributeID", &r.inputAttribute, 1) &&
                          reader->Read("InputIndex", &r.inputIndex, 1) && reader->Read("OutputNode", &outputRef, 1) &&
                          reader->Read("OutputAttributeID", &r.outputAttribute, 1) &&
                          reader->Read("OutputIndex", &r.outputIndex, 1) &&
                          reader->ReadEnum("AttributeType", &type, j4AttributeTypeNames, 1) &&
                          reader->Read("ConversionFactor", &r.factor, 1);
        if (!read) {
            records.Flush(connect);
            plat::DebugPrintf("j4Graph: %s: connection %d of %d cannot be read\n", file, i, count);
            return false;
        }
        r.input = inputRef.GetID();
        r.output = outputRef.GetID();
        byId_.Prefetch(r.input);
        byId_.Prefetch(r.output);
        if (const Record* nodesDue = records.Push(r, connect)) {
            PrefetchNode(nodesDue->input);
            PrefetchNode(nodesDue->output);
        }
    }
    records.Flush(connect);

    // The connecting mark ends here, so that resolving does not run under it.
    connecting.Restore();
    {
        // The sources Connect holds were found by this graph a moment ago.
        MarkScope resolving(j4ConnectionMarks::resolving, mark);
        for (j4NodeListEntry* e = NodeList; e; e = e->next) {
            if (j4Base* node = e->node.Get()) {
                node->ResolveConnections(this);
            }
        }
    }
    RebuildLists();
    BindAttributeTable();
    return true;
}

bool j4Graph::ReadPVS(j4GraphReader* reader)
{
    // Loaded once, so the reader tested for null is the one called.
    const j4PVSReader read = pvsReader.load();
    if (!read) {
        plat::DebugPrintf("j4Graph: %s holds visibility sets, which this program cannot read\n",
                          reader->GetFileName());
        return false;
    }
    return read(this, reader);
}

// ---------------------------------------------------------- cycle checks

bool CollectDependencies(j4Base* node, j4Array<j4Base>& path, int& counter)
{
    if (!node) {
        return false;
    }
    // The node may be on the path itself, which settles the matter without a walk.
    if (path.Contains(node)) {
        ++counter;
        return true;
    }
    if (!node->GetConnections()) {
        return false;
    }
    // Depth-first along the sources without recursion; a node walked once is
    // not walked again, so diamond-shaped graphs cost no more than trees.
    struct Step {
        j4Base* node;
        j4Connection* next;
    };
    // Each step keeps the next connection to follow, so the walk resumes there once the source
    // above it is finished.
    std::vector<Step> stack{{node, node->GetConnections()}};
    std::unordered_set<j4Base*> onStack{node};
    std::unordered_set<j4Base*> done;
    bool found = false;
    while (!stack.empty()) {
        Step& top = stack.back();
        if (!top.next) {
            onStack.erase(top.node);
            done.insert(top.node);
            stack.pop_back();
            continue;
        }
        j4Base* source = top.next->Source.Get();
        // Advanced before the push below, which may move the vector's storage and leave top
        // dangling.
        top.next = top.next->Next;
        if (!source) {
            continue;  // an unresolved record names no node
        }
        // A circle beside the path counts as well. With A on the path and B as its source, if B
        // reads C and C reads B, then B is met again while still on the stack, and
        // RemoveCyclicInfluences cuts A's connection to B.
        if (path.Contains(source) || onStack.count(source)) {
            ++counter;
            found = true;
            continue;
        }
        // Comes after the path test, so a source without connections that lies on the path is
        // still found.
        if (done.count(source) || !source->GetConnections()) {
            continue;
        }
        onStack.insert(source);
        stack.push_back({source, source->GetConnections()});
    }
    return found;
}

void RemoveCyclicInfluences(j4Base* node)
{
    if (!node) {
        return;
    }
    j4Array<j4Base> path;
    path.Push(node);
    if (node->IsA(j4TypeHierarchyBase)) {
        // The ancestors join the path, so a source that leads back to a parent is cut too. The
        // Contains test ends the climb if the parent chain runs in a circle.
        for (j4HierarchyBase* p = static_cast<j4HierarchyBase*>(node)->pParent; p && !path.Contains(p);
             p = p->pParent) {
            path.Push(p);
        }
    }
    for (j4Connection* c = node->GetConnections(); c;) {
        // Taken first, since Disconnect takes c out of the chain.
        j4Connection* next = c->Next;
        int counter = 0;
        if (CollectDependencies(c->Source.Get(), path, counter)) {
            node->Disconnect(c);
        }
        c = next;
    }
}

// ========================================================= j4GraphLoader

j4Base* j4GraphLoader::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4GraphLoader;
}

bool j4GraphLoader::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("GRAPH_LOADER_ATTRIBUTES");
    char name[kPathMax + 1] = {};
    reader->ReadText("Filename", name, sizeof name);
    reader->EndSection();
    // Stored before anything can fail, so Write can save the name even if the file was not loaded.
    Filename = name;

    // The ending with its dot takes four characters: \".zna\" alone loads nothing, \"a.zna\" is
    // tried.
    if (Filename.size() <= 4) {
        return true;  // no file to load
    }
    // The last three characters, compared with case, so a name ending in ZNB is refused.
    const std::string_view kind = std::string_view(Filename).substr(Filename.size() - 3);
    std::unique_ptr<j4GraphReader> file;
    if (kind == "zna") {
        file = std::make_unique<j4TextGraphReader>();
    } else if (kind == "znb") {
        file = std::make_unique<j4BinaryGraphReader>();
    } else {
        plat::DebugPrintf("j4GraphLoader: %s is neither a .zna nor a .znb file\n", name);
        return false;
    }
    // The outermost loader runs at depth 0, so sixteen reads may nest and the seventeenth is
    // refused.
    if (loaderDepth >= kMaxLoaderDepth) {
        plat::DebugPrintf("j4GraphLoader: %s nests graph files deeper than %d\n", name, kMaxLoaderDepth);
        return false;
    }
    if (!file->Open(name, nullptr)) {
        // The name is tried as it stands first, then below the graph folder.
        const std::string folder = GetGraphFolder();
        const std::string path = folder + "\\" + Filename;
        if (path.size() > kPathMax || !file->Open(path.c_str(), nullptr)) {
            plat::DebugPrintf("j4GraphLoader: cannot open %s, nor in %s\n", name, folder.c_str());
            return false;
        }
    }

    // ReadGraph makes the graph it fills the current one. The outer graph is put back afterwards,
    // on failure too, because its own file may still be in the middle of being read.
    j4Graph* outer = GetCurrentGraph();
    ++loaderDepth;
    const bool ok = ReadGraph(file.get(), 0);
    --loaderDepth;
    SetCurrentGraph(outer);
    return ok;
}

bool j4GraphLoader::Write(j4GraphWriter* writer)
{
    // Calls the base class's Write directly and adds only the file name, so the nodes loaded from
    // that file are not written into this one.
    bool ok = j4Base::Write(writer);
    ok = writer->BeginSection("GRAPH_LOADER_ATTRIBUTES") && ok;
    ok = writer->WriteText("Filename", Filename.c_str()) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}
