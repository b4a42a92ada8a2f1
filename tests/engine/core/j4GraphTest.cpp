/*
 * Checks how a graph of nodes is read, evaluated, searched, taken apart and cloned. Graphs are
 * built in memory with the testkit helpers, and several cases write them to text and read them
 * back through FromText, so that damaged input is a matter of replacing a few words. Connections
 * carry values into the node that holds them, links make parents and children, and the evaluation
 * list puts sources before their readers. Node types must be registered before a graph is read,
 * which the fixture does ahead of each case. The graph folder and the current graph outlive a
 * single call and need care between cases.
 */
#include "engine/core/j4Graph.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4TextGraphStream.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphBuilder.h"
#include "testkit/TempDir.h"

namespace {

using testkit::AddNode;
using testkit::Counted;
using testkit::NewCurve;
using testkit::NewNode;

constexpr std::uint32_t kTranslateY = 16;
constexpr std::uint32_t kTranslateZ = 17;

class GraphTest : public ::testing::Test {
protected:
    // Reading a graph makes its nodes by type name, and a type that is not registered stops the
    // read, so this has to come before FromText.
    void SetUp() override { RegisterAllNodeTypes(); }

    // The graph read from text; ok receives ReadGraph's answer.
    static Counted<j4Graph> FromText(const std::string& text, bool* ok = nullptr)
    {
        j4TextGraphReader reader;
        reader.OpenText(text);
        Counted<j4Graph> graph = NewNode<j4Graph>();
        // The graph is returned even after a failed read, with whatever it held by then, so a
        // caller that feeds in damaged text passes ok and looks there.
        const bool read = graph->ReadGraph(&reader, 0);
        if (ok) {
            *ok = read;
        }
        return graph;
    }

    // Follows the entries' next pointers from the head, so the names come in the order of
    // evaluation; an empty list gives an empty vector.
    static std::vector<std::string> EvaluationOrder(j4Graph& graph)
    {
        std::vector<std::string> names;
        for (j4NodeListEntry* e = graph.GetEvaluationList(); e; e = e->next) {
            names.emplace_back(e->node.Get()->NodeName.Text());
        }
        return names;
    }

    // Goes by the id made from the name, so the answer follows FindNode's rule: the newest live
    // node of that name, or null.
    static j4Base* Find(j4Graph& graph, const char* name) { return graph.FindNode(NameToID(name)); }
};

TEST_F(GraphTest, SourcesAreEvaluatedBeforeTheirReadersWhateverTheFileOrder)
{
    // c1 and c2 drive t1; t1 drives t2. The nodes are written in every order.
    std::array<int, 4> order{0, 1, 2, 3};
    // next_permutation goes through all 24 orders only because the array starts sorted; after the
    // last one it returns false and ends the loop.
    do {
        Counted<j4Graph> built = NewNode<j4Graph>();
        Counted<j4AnimationCurve> c1 = NewCurve("c1", {{0, 1, 0, 0}});
        Counted<j4AnimationCurve> c2 = NewCurve("c2", {{0, 2, 0, 0}});
        Counted<j4Transform> t1 = NewNode<j4Transform>("t1");
        Counted<j4Transform> t2 = NewNode<j4Transform>("t2");
        t1->Connect(c1.get(), testkit::kCurveCurrentValue, testkit::kTranslateX, 0, 0, 1.0f);
        t1->Connect(c2.get(), testkit::kCurveCurrentValue, kTranslateY, 0, 0, 1.0f);
        // Connect is called on the node that receives the value. Translate.x of t1 takes 1 from
        // c1, its y takes 2 from c2, and z of t2 takes the 1 on from t1.
        t2->Connect(t1.get(), testkit::kTranslateX, kTranslateZ, 0, 0, 1.0f);
        j4Base* nodes[4] = {c1.get(), c2.get(), t1.get(), t2.get()};
        for (int i : order) {
            built->AddNode(nodes[i]);
        }

        Counted<j4Graph> graph = FromText(testkit::GraphAsText(*built));
        const std::vector<std::string> names = EvaluationOrder(*graph);
        ASSERT_EQ(names.size(), 4u);
        // c1 and c2 do not depend on each other, so either may come first; the transforms have
        // only one valid order.
        EXPECT_EQ(names[0][0], 'c');
        EXPECT_EQ(names[1][0], 'c');
        EXPECT_EQ(names[2], "t1");
        EXPECT_EQ(names[3], "t2");

        graph->SetTime(0.0f);  // starts the clock; evaluates at time 0
        auto* second = static_cast<j4Transform*>(Find(*graph, "t2"));
        EXPECT_EQ(second->Translate.z, 1.0f);  // c1's value, through t1, in the same frame
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(GraphTest, TheGraphTimeFollowsTheClockUnlessPausedOrFrozen)
{
    struct Step {
        float clock;
        bool paused, frozen;
        float time;  // the graph time after the step
    };
    // The first step only starts the clock, so 10.0 gives graph time 0. In the second run the
    // paused step still moves the clock on, and 11.0 adds just the last 0.5. In the third the
    // clock stays at 10.0, and 11.0 adds the full 1.
    const std::vector<std::vector<Step>> runs = {
        {{10.0f, false, false, 0.0f}, {10.5f, false, false, 0.5f}, {11.0f, false, false, 1.0f}},
        {{10.0f, false, false, 0.0f}, {10.5f, true, false, 0.0f}, {11.0f, false, false, 0.5f}},
        // Frozen, the clock is not even followed: the next step jumps.
        {{10.0f, false, false, 0.0f}, {10.5f, false, true, 0.0f}, {11.0f, false, false, 1.0f}},
    };
    for (const std::vector<Step>& run : runs) {
        Counted<j4Graph> graph = testkit::BuildCameraRig();
        auto* rig = static_cast<j4Transform*>(Find(*graph, "rig"));
        for (const Step& step : run) {
            graph->Paused = step.paused;
            graph->Frozen = step.frozen;
            graph->SetTime(step.clock);
            EXPECT_FLOAT_EQ(graph->CurrentTime, step.time) << "clock " << step.clock;
        }
        // The rig's curve rises by 10 a second, so the runs end at 10, 5 and 10.
        EXPECT_FLOAT_EQ(rig->Translate.x, 10.0f * run.back().time);  // the curve at the graph time
    }
}

TEST_F(GraphTest, BadRecordsAreDroppedOrStopTheRead)
{
    const std::string good = testkit::GraphAsText(*testkit::BuildCameraRig());
    struct Case {
        const char* what;
        std::string from, to;
        bool read;          // ReadGraph's answer
        int connections;    // on rig
        bool cameraUnderRig;
    };
    // A connection or link whose node is absent or of the wrong kind is dropped, and the read goes
    // on. A type that cannot be made or a count that cannot be right ends it, but what came before
    // stays: with nine links announced the two real ones are set, so the camera is under rig,
    // while the connections behind them are not reached. j4Unknow has 8 letters like j4Camera, so
    // the length before it still fits.
    const Case cases[] = {
        {"the file as written", "", "", true, 1, true},
        {"a connection into a node not in the file", "OutputNode rig", "OutputNode missing", true, 0, true},
        {"a connection from a node not in the file", "InputNode rigCurve", "InputNode missing", true, 0, true},
        {"a link whose child is not in the file", "Child rigCamera", "Child missing", true, 1, false},
        {"a link to a child that is no tree node", "Child rigCamera", "Child rigCurve", true, 1, false},
        {"a link under a parent that is no tree node", "Parent rig", "Parent rigCurve", true, 1, false},
        {"an unregistered node type", "NodeType 8 j4Camera", "NodeType 8 j4Unknow", false, 0, false},
        {"a negative node count", "GRAPH_NODES 3", "GRAPH_NODES -3", false, 0, false},
        {"more nodes than the file holds", "GRAPH_NODES 3", "GRAPH_NODES 900000", false, 0, false},
        {"more links than the file holds", "HIERARCHY_LINKS 2", "HIERARCHY_LINKS 9", false, 0, true},
        {"a curve with a negative key count", "NumberKeys 2", "NumberKeys -2", false, 0, false},
        {"visibility sets nothing can read", "NodeType 8 j4Camera", "NodeType 5 j4PVS", false, 0, false},
    };
    for (const Case& c : cases) {
        std::string text = good;
        if (!c.from.empty()) {
            const std::size_t at = text.find(c.from);
            // Stops if the words to be replaced are not in the text; otherwise an undamaged file
            // would be read under this case's name.
            ASSERT_NE(at, std::string::npos) << c.what;
            text.replace(at, c.from.size(), c.to);
        }
        testkit::DebugCapture debug;
        bool ok = false;
        Counted<j4Graph> graph = FromText(text, &ok);
        EXPECT_EQ(ok, c.read) << c.what;
        // A message is expected exactly when the read fails; dropped records are silent.
        EXPECT_EQ(!ok, !debug.Text().empty()) << c.what << ": " << debug.Text();
        auto* rig = static_cast<j4Transform*>(Find(*graph, "rig"));
        auto* camera = static_cast<j4HierarchyBase*>(Find(*graph, "rigCamera"));
        EXPECT_EQ(rig ? rig->GetConnectionCount() : 0, c.connections) << c.what;
        // A read that stopped early may have left out rig or the camera, so both are checked
        // before the child is looked at.
        EXPECT_EQ(rig && camera && rig->GetChild(0) == camera, c.cameraUnderRig) << c.what;
        if (camera && !c.cameraUnderRig) {
            EXPECT_EQ(camera->pParent, nullptr) << c.what;
        }
    }
}

TEST_F(GraphTest, RemovingANodeWithOrWithoutItsSubtree)
{
    for (const bool withParent : {false, true}) {
        Counted<j4Graph> graph = testkit::BuildCameraRig();
        auto* rig = static_cast<j4Transform*>(Find(*graph, "rig"));
        auto* camera = static_cast<j4Camera*>(Find(*graph, "rigCamera"));
        const Counted<j4Transform> keep(rig);
        // The checks after the removal still use rig, so it needs a reference that does not belong
        // to the graph.
        rig->AddRef();

        // The second argument decides how far the removal goes. Null takes out rig alone and
        // leaves the camera under it and in the graph; the parent takes the subtree along. Of
        // three nodes, two remain in the first case and only the curve in the second.
        EXPECT_TRUE(graph->RemoveNode(rig, withParent ? graph.get() : nullptr));
        EXPECT_EQ(Find(*graph, "rig"), nullptr);
        EXPECT_EQ(graph->GetChildCount(), 0);  // detached either way
        EXPECT_EQ(rig->pParent, nullptr);
        if (withParent) {
            // The whole subtree leaves the graph and is taken apart.
            EXPECT_EQ(Find(*graph, "rigCamera"), nullptr);
            EXPECT_EQ(rig->GetChildCount(), 0);
            EXPECT_EQ(graph->GetNodeCount(), 1);
        } else {
            EXPECT_EQ(Find(*graph, "rigCamera"), camera);
            EXPECT_EQ(rig->GetChild(0), camera);
            EXPECT_EQ(graph->GetNodeCount(), 2);
        }
        const std::vector<std::string> order = EvaluationOrder(*graph);
        EXPECT_EQ(std::count(order.begin(), order.end(), "rig"), 0);
        // Not in the graph any more: false.
        EXPECT_FALSE(graph->RemoveNode(rig, nullptr));
    }
}

// A node that, when evaluated, removes another node of its graph: the walk
// over the evaluation list must survive the list changing under it.
class Remover : public j4Base {
public:
    // Plain pointers that hold no reference. The case keeps the graph alive, and victim is cleared
    // right after the removal, since the node may be gone by then and a later SetTime must not
    // pass it on again.
    j4Graph* graph = nullptr;
    j4Base* victim = nullptr;
    void SetTime(float time) override
    {
        j4Base::SetTime(time);
        if (victim) {
            graph->RemoveNode(victim, nullptr);
            victim = nullptr;
        }
    }
};

TEST_F(GraphTest, NodesMayRemoveNodesWhileTheGraphIsEvaluated)
{
    Counted<j4Graph> graph = NewNode<j4Graph>();
    AddNode(*graph, NewNode<j4Base>("last"));
    auto* remover = AddNode(*graph, NewNode<Remover>("remover"));
    auto* doomed = AddNode(*graph, NewNode<j4Base>("doomed"));
    auto* self = AddNode(*graph, NewNode<j4Base>("self"));
    graph->RebuildLists();  // oldest first: last, remover, doomed, self
    remover->graph = graph.get();
    // doomed stands directly behind remover, so the entry the walk would go to next disappears
    // during this step.
    remover->victim = doomed;
    // Marked but still listed: evaluating the graph also takes out nodes with this flag, which is
    // why two of the four remain.
    self->Flags |= j4Base::FlagRemoved;

    graph->SetTime(1.0f);
    EXPECT_EQ(EvaluationOrder(*graph), (std::vector<std::string>{"last", "remover"}));
    EXPECT_EQ(graph->GetNodeCount(), 2);
}

TEST_F(GraphTest, FindNodeAnswersTheNewestLiveNodeOfAnId)
{
    Counted<j4Graph> graph = NewNode<j4Graph>();
    auto* older = AddNode(*graph, NewNode<j4Base>("twin"));
    auto* newer = AddNode(*graph, NewNode<j4Base>("twin"));
    AddNode(*graph, NewNode<j4Base>());  // unnamed: id 0 is never found
    EXPECT_EQ(Find(*graph, "twin"), newer);
    // A flagged node is skipped while it is still in the graph, and the older twin shows through.
    // Once older is removed as well, only the flagged one is left and the answer is null.
    newer->Flags |= j4Base::FlagRemoved;
    EXPECT_EQ(Find(*graph, "twin"), older);
    EXPECT_EQ(graph->FindNode(0), nullptr);
    graph->RemoveNode(older, nullptr);
    EXPECT_EQ(Find(*graph, "twin"), nullptr);
}

TEST_F(GraphTest, FindNodeFollowsTheListThroughAddsRemovalsAndRenames)
{
    // Random work on a graph, against the rule itself: the first node of the
    // list, not removed, whose id is the one asked for and the one it was
    // added under. Few names, so ids are shared and the index's runs of
    // neighbouring slots fill up, empty and grow.
    Counted<j4Graph> graph = NewNode<j4Graph>();
    // filedId is the id at the time of AddNode. Renaming changes NodeID only, so a renamed node is
    // found under neither name until it gets its first one back.
    struct Held {
        Counted<j4Base> node;
        std::uint32_t filedId;
    };
    std::vector<Held> list;  // newest first, as the graph's list
    // A fixed seed repeats the same steps in each run, so the step number in a failure can be gone
    // back to. Unsigned overflow wraps, and the low 8 bits are shifted out because they repeat
    // with a short period.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    auto name = [](std::uint32_t k) { return "n" + std::to_string(k); };
    auto expected = [&list](std::uint32_t id) -> j4Base* {
        for (const Held& h : list) {
            if (h.filedId == id && h.node->NodeID == id && !(h.node->Flags & j4Base::FlagRemoved)) {
                return h.node.get();
            }
        }
        return nullptr;
    };
    for (int step = 0; step < 4000; ++step) {
        // Of ten steps about five add, three remove, one flips the removed flag and one renames.
        // The graph thus grows by roughly one node in five steps, to around 800, which share 60
        // names. An empty list forces an add, which also keeps next from dividing by zero.
        const std::uint32_t op = next(10);
        if (op < 5 || list.empty()) {
            Counted<j4Base> node = NewNode<j4Base>(name(next(60)).c_str());
            graph->AddNode(node.get());
            list.insert(list.begin(), {node, node->NodeID});
        } else if (op < 8) {
            const std::size_t at = next(static_cast<std::uint32_t>(list.size()));
            j4Base* gone = list[at].node.get();
            // list still holds its reference here, so the node outlives the call even after the
            // graph has let it go.
            EXPECT_TRUE(graph->RemoveNode(gone, nullptr));
            std::erase_if(list, [gone](const Held& h) { return h.node.get() == gone; });
        } else if (op < 9) {
            list[next(static_cast<std::uint32_t>(list.size()))].node->Flags ^= j4Base::FlagRemoved;
        } else {
            list[next(static_cast<std::uint32_t>(list.size()))].node->SetName(name(next(60)).c_str());
        }
        // The id is drawn from all 60 names, in use or not, so misses are compared as well as
        // hits.
        const std::uint32_t id = NameToID(name(next(60)).c_str());
        ASSERT_EQ(graph->FindNode(id), expected(id)) << "step " << step;
    }
    for (std::uint32_t k = 0; k < 60; ++k) {
        const std::uint32_t id = NameToID(name(k).c_str());
        EXPECT_EQ(graph->FindNode(id), expected(id)) << name(k);
    }
}

TEST_F(GraphTest, ConnectionsReadHoldTheNewestNodeOfTheirSourcesName)
{
    // NodeID is 0 in each record, yet the nodes are found by name below, so the id in use is made
    // from NodeName. StartTime is what tells the two nodes called a apart.
    const char* base = "begin_section_BASE_ATTRIBUTES\n  NodeType 6 j4Base\n  NodeID 0\n  NodeName 1 %c\n"
                       "  StartTime %d\n  EndTime 0\nend_section\n";
    std::string text = "ACTIVE_CAMERA 0 \nGRAPH_NODES 3\n";
    char record[256];
    for (const auto& [letter, start] : {std::pair{'a', 1}, {'a', 2}, {'b', 3}}) {
        std::snprintf(record, sizeof record, base, letter, start);
        text += record;
    }
    // The connection gives its source as a name, and it stands after the nodes, so both nodes
    // called a exist when it is resolved.
    text += "HIERARCHY_LINKS 0\nCONNECTIONS 1\n"
            "InputNode a\nInputAttributeID 6\nInputIndex 0\nOutputNode b\nOutputAttributeID 7\n"
            "OutputIndex 0\nAttributeType Float\nConversionFactor 1\n";
    bool ok = false;
    Counted<j4Graph> graph = FromText(text, &ok);
    ASSERT_TRUE(ok);
    j4Base* b = Find(*graph, "b");
    ASSERT_TRUE(b && b->GetConnectionCount() == 1);
    j4Base* source = b->GetConnection(0)->Source.Get();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source, Find(*graph, "a"));
    EXPECT_EQ(source->StartTime, 2.0f);  // the second "a" read is the newest

    // Resolving again later looks the sources up again.
    auto* newer = AddNode(*graph, NewNode<j4Base>("a"));
    // The first resolution does not fix the source for good: with a third a in the graph, the
    // connection moves to that one.
    graph->ResolveConnections(graph.get());
    EXPECT_EQ(b->GetConnection(0)->Source.Get(), newer);
}

TEST_F(GraphTest, CyclesOfConnectionsAreFoundAndBrokenWhenTheGraphGoes)
{
    Counted<j4Graph> graph = NewNode<j4Graph>();
    auto* c = AddNode(*graph, NewNode<j4Transform>("c"));
    auto* a = AddNode(*graph, NewNode<j4Transform>("a"));
    auto* b = AddNode(*graph, NewNode<j4Transform>("b"));
    a->Connect(b, testkit::kTranslateX, testkit::kTranslateX, 0, 0, 1.0f);
    b->Connect(a, testkit::kTranslateX, kTranslateY, 0, 0, 1.0f);
    EXPECT_NE(HasInfluenceCycle(a), 0);
    EXPECT_EQ(HasInfluenceCycle(c), 0);

    graph->RebuildLists();
    const std::vector<std::string> before = EvaluationOrder(*graph);
    // The call below is about a node behind the head of the list, so a must not be the head.
    ASSERT_NE(before.front(), "a");
    j4NodeListEntry* list = graph->GetEvaluationList();
    EXPECT_FALSE(a->AddToEvaluationList(list));  // behind the head, on a cycle: stays put
    EXPECT_EQ(EvaluationOrder(*graph), before);

    // A child reading its parent, and a parent reading its child.
    a->AddChild(c);
    c->Connect(a, testkit::kTranslateX, kTranslateZ, 0, 0, 1.0f);
    a->Connect(c, testkit::kTranslateX, kTranslateZ, 0, 0, 1.0f);
    // c goes first. Once its connection from a is gone it reads nothing, so when a's turn comes
    // the connection from c closes no circle and stays. The other way round, the two would still
    // read each other.
    RemoveCyclicInfluences(c);
    EXPECT_EQ(c->GetConnectionCount(), 0);  // its source is its own ancestor
    RemoveCyclicInfluences(a);
    EXPECT_EQ(a->GetConnectionCount(), 1);  // b read a: cyclic; c did not
    EXPECT_EQ(a->GetConnection(0)->Source.Get(), c);
    // What is left is freed with the graph (the leak checker would tell).
}

TEST_F(GraphTest, DependencyWalksStayLinearOnDiamonds)
{
    // 60 layers of diamonds: a walk without memory would take 2^60 steps.
    Counted<j4Graph> graph = NewNode<j4Graph>();
    j4Transform* top = AddNode(*graph, NewNode<j4Transform>("top"));
    // Each layer adds two nodes that read top and a new top that reads both, 1 + 60 * 3 = 181
    // nodes in all, while the number of paths down to the first top doubles with each layer.
    for (int layer = 0; layer < 60; ++layer) {
        j4Transform* left = AddNode(*graph, NewNode<j4Transform>());
        j4Transform* right = AddNode(*graph, NewNode<j4Transform>());
        left->Connect(top, testkit::kTranslateX, testkit::kTranslateX, 0, 0, 1.0f);
        right->Connect(top, testkit::kTranslateX, testkit::kTranslateX, 0, 0, 1.0f);
        top = AddNode(*graph, NewNode<j4Transform>());
        top->Connect(left, testkit::kTranslateX, testkit::kTranslateX, 0, 0, 1.0f);
        top->Connect(right, testkit::kTranslateX, kTranslateY, 0, 0, 1.0f);
    }
    j4Array<j4Base> path;
    // The path starts with the node whose source is followed. No connection leads back to it, so
    // the answer is false and counter keeps its 0.
    path.Push(top);
    int counter = 0;
    EXPECT_FALSE(CollectDependencies(top->GetConnection(0)->Source.Get(), path, counter));
    EXPECT_EQ(counter, 0);
}

TEST_F(GraphTest, ALoaderReadsItsFileByNameOrFromTheGraphFolder)
{
    testkit::TempDir dir;
    ASSERT_TRUE(testkit::SaveGraph(*testkit::BuildCameraRig(), dir.File("rig.znb")));

    struct Case {
        std::string filename, folder;
        bool read;
        int nodes;
    };
    // A file that cannot be found, or whose extension names no form, fails the whole outer read
    // and not just the loader. A name as short as a.b counts as none, so the read succeeds with an
    // empty loader.
    const Case cases[] = {
        {dir.File("rig.znb"), "", true, 3},
        {"rig.znb", dir.Path().string(), true, 3},  // only in the graph folder
        {"rig.znb", "", false, 0},
        {dir.File("rig.txt"), "", false, 0},
        {"a.b", "", true, 0},  // too short to name a file: nothing to load
    };
    for (const Case& c : cases) {
        Counted<j4Graph> outer = NewNode<j4Graph>();
        Counted<j4GraphLoader> loader = NewNode<j4GraphLoader>("loader");
        outer->AddNode(loader.get());
        loader->Filename = c.filename;
        const std::string text = testkit::GraphAsText(*outer);
        // The folder stays set after the read, so each case sets its own, if only to an empty one,
        // and the last line clears it for the cases that follow.
        SetGraphFolder(c.folder.c_str());

        testkit::DebugCapture debug;
        bool ok = false;
        Counted<j4Graph> read = FromText(text, &ok);
        EXPECT_EQ(ok, c.read) << c.filename;
        // The outer graph must be the current one again whether or not the nested file could be
        // read.
        EXPECT_EQ(GetCurrentGraph(), read.get()) << "restored after the nested read";
        if (ok) {
            auto* copy = static_cast<j4GraphLoader*>(Find(*read, "loader"));
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->GetNodeCount(), c.nodes) << c.filename;
            EXPECT_EQ(copy->Filename, c.filename);
        }
    }
    SetGraphFolder("");
}

TEST_F(GraphTest, ADestroyedGraphIsNoLongerCurrent)
{
    testkit::TempDir dir;
    {
        Counted<j4Graph> graph = NewNode<j4Graph>();
        ASSERT_TRUE(testkit::SaveGraph(*graph, dir.File("g.zna")));
        // Saving has made the graph current; its destruction has to undo this, or GetCurrentGraph
        // would answer with a dangling pointer.
        EXPECT_EQ(GetCurrentGraph(), graph.get());
    }
    EXPECT_EQ(GetCurrentGraph(), nullptr);
}

TEST_F(GraphTest, ALoaderThatLoadsItselfStops)
{
    testkit::TempDir dir;
    const std::string path = dir.File("self.zna");
    Counted<j4Graph> outer = NewNode<j4Graph>();
    Counted<j4GraphLoader> loader = NewNode<j4GraphLoader>("loader");
    outer->AddNode(loader.get());
    // Saved under the path it names, the file asks for itself. Each read opens it again one level
    // deeper, until the limit on nesting fails the load as a whole.
    loader->Filename = path;
    ASSERT_TRUE(testkit::SaveGraph(*outer, path));
    testkit::DebugCapture debug;
    EXPECT_FALSE(testkit::LoadGraph(path));
    EXPECT_TRUE(debug.Contains("nests graph files deeper than"));
}

TEST_F(GraphTest, ACloneCopiesTheTreeAndSharesNestedGraphsAndCurves)
{
    Counted<j4Graph> graph = testkit::BuildCameraRig();
    auto* rig = static_cast<j4Transform*>(Find(*graph, "rig"));
    Counted<j4Graph> nested = NewNode<j4Graph>("nested");
    graph->AddNode(nested.get());
    // AddNode enters nested in the node list and AppendChild in the tree, behind rig, which makes
    // it child 1 there and in the clone.
    graph->AppendChild(nested.get());

    Counted<j4Graph> clone(static_cast<j4Graph*>(graph->Clone(nullptr)));
    ASSERT_EQ(clone->GetChildCount(), 2);
    auto* rigCopy = static_cast<j4Transform*>(clone->GetChild(0));
    EXPECT_NE(rigCopy, rig);
    EXPECT_STREQ(rigCopy->NodeName.Text(), "rig");
    EXPECT_NE(rigCopy->GetChild(0), rig->GetChild(0));  // the camera copied too
    EXPECT_EQ(clone->GetChild(1), nested.get());        // shared
    EXPECT_EQ(Find(*clone, "nested"), nested.get());
    EXPECT_EQ(Find(*clone, "rigCurve"), nullptr);  // not copied ...
    ASSERT_EQ(rigCopy->GetConnectionCount(), 1);
    EXPECT_EQ(rigCopy->GetConnection(0)->Source.Get(), Find(*graph, "rigCurve"));  // ... but read
    EXPECT_STREQ(clone->ActiveCameraName.Text(), "rigCamera");

    // The copy animates on its own.
    clone->SetTime(2.0f);
    clone->SetTime(2.5f);
    EXPECT_FLOAT_EQ(rigCopy->Translate.x, 5.0f);
    EXPECT_FLOAT_EQ(rig->Translate.x, 0.0f);

    // Going away first, the clone leaves the shared graph with its first parent.
    clone = Counted<j4Graph>();
    EXPECT_EQ(nested->pParent, nullptr);  // it was re-parented to the clone
    EXPECT_EQ(graph->GetChild(1), nested.get());
}

TEST_F(GraphTest, HierarchyCyclesAreRefused)
{
    Counted<j4Graph> graph = testkit::BuildCameraRig();
    auto* rig = static_cast<j4Transform*>(Find(*graph, "rig"));
    auto* camera = static_cast<j4Camera*>(Find(*graph, "rigCamera"));
    testkit::DebugCapture debug;
    // Three of these calls would put a node below itself: rig is the camera's parent, then rig is
    // given to itself, and the graph is above both. A null child is refused as well.
    EXPECT_FALSE(camera->AddChild(rig));
    EXPECT_FALSE(rig->AppendChild(rig));
    EXPECT_FALSE(camera->AddChild(graph.get()));
    EXPECT_FALSE(rig->AddChild(nullptr));
    EXPECT_EQ(camera->GetChildCount(), 0);
    EXPECT_TRUE(debug.Contains("(a cycle)"));
}

}  // namespace
