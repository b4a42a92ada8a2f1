/*
 * Checks how visibility sets, read from graph files or built in code, end up as Visible flags on
 * transforms. A set lists node ids and is tied to a box named after it. Resolving turns the ids
 * into bits on the listed transforms, and an update shows a listed transform when the camera is in
 * the box of at least one of its sets. The parameterised tests write a small graph, read it back
 * as a scene and move its camera. Graphs that are read share one tree of sets, reached through
 * j4PVSTree::Program(), so it lasts as long as one of them holds it.
 */
#include "engine/render/j4PVSTree.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4SetPVSNode.h"
#include "testkit/DebugCapture.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"
#include "VisibilityFixture.h"

namespace {

using testkit::Counted;
using testkit::NewNode;
using visibility::Scene;

// A set as graph files carry it: a record of the type "j4PVS".
class SetRecord : public j4SetPVSNode {
public:
    // Only the name differs from j4SetPVSNode; it makes the saved record one that reading turns
    // into a set of the tree.
    const char* GetTypeName() const override { return "j4PVS"; }

protected:
    ~SetRecord() override = default;
};

// Enters the transform both as a node of the graph, where FindNode looks, and as a child, which
// puts it under the child list that updates are given.
j4Transform* AddTransform(j4Graph& graph, const char* name)
{
    j4Transform* t = testkit::AddNode(graph, NewNode<j4Transform>(name));
    graph.AddChild(t);
    return t;
}

// The Volume of a set: a cube of side 10 with its low corner at (x, 0, 0).
j4Transform* AddVolume(j4Graph& graph, const std::string& set, float x)
{
    // The name ties the box to its set: resolving the set "s3" finds "s3Volume".
    j4Transform* volume = AddTransform(graph, (set + "Volume").c_str());
    volume->BoundingBoxMin = {x, 0, 0};
    volume->BoundingBoxMax = {x + 10, 10, 10};
    return volume;
}

class j4PVSTest : public visibility::VisibilityTest, public ::testing::WithParamInterface<const char*> {
protected:
    // A graph file with sets 3 (Volume at x 0..10), 7 (x 5..15) and 40
    // (x 100..110): "wall" is listed by 3 and 40, "bench" by 7; "sky" by
    // none; set 3 also lists its own Volume and a missing node.
    std::string WriteSets(std::uint32_t indexOfSet7 = 7)
    {
        Counted<j4Graph> graph = NewNode<j4Graph>();
        j4Transform* wall = AddTransform(*graph, "wall");
        j4Transform* bench = AddTransform(*graph, "bench");
        AddTransform(*graph, "sky");
        graph->AddChild(testkit::AddNode(*graph, NewNode<j4Camera>("camera")));
        struct Set {
            const char* name;
            std::uint32_t index;
            float x;
            std::vector<std::uint32_t> ids;
        } sets[] = {
            {"s3", 3, 0, {wall->NodeID, NameToID("s3Volume"), NameToID("missing")}},
            {"s7", indexOfSet7, 5, {bench->NodeID}},
            {"s40", 40, 100, {wall->NodeID}},
        };
        // The sets are added as nodes and not as children. Their ids are plain numbers here, so
        // the id of "missing", with no node behind it, is saved like the others.
        for (const Set& s : sets) {
            AddVolume(*graph, s.name, s.x);
            Counted<SetRecord> record(new SetRecord);
            record->BindAttributeTable();
            record->SetName(s.name);
            record->PVSIndex = s.index;
            for (std::uint32_t id : s.ids) {
                record->AddNodeID(id);
            }
            graph->AddNode(record.get());
        }
        const std::string path = dir_.File(std::string("sets") + GetParam());
        EXPECT_TRUE(testkit::SaveGraph(*graph, path));
        return path;
    }

    Counted<Scene> ReadScene(const std::string& path)
    {
        Counted<Scene> scene(new Scene);
        scene->BindAttributeTable();
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
        // Gives an empty reference when the file cannot be opened or read; the half-read scene is
        // released on the way out, with what it holds.
        if (!reader || !scene->ReadGraph(reader.get(), 0)) {
            return {};
        }
        scene->camera = static_cast<j4Camera*>(scene->FindNode(NameToID("camera")));
        return scene;
    }

    j4HierarchyBase* Node(j4Graph& graph, const char* name)
    {
        // The cast is unchecked, so the name must belong to a hierarchy node.
        return static_cast<j4HierarchyBase*>(graph.FindNode(NameToID(name)));
    }

    // Moves the camera to p and updates the program's visibility sets.
    bool Update(Scene& scene, Vector3D p)
    {
        // Writes the world matrix directly, so the new position needs no transform update first.
        // The scene must have a camera.
        scene.camera->WorldTransformMatrix = Matrix4D::MakeTranslation(p.x, p.y, p.z);
        return j4PVSTree::Program()->UpdateVisibleSet(&scene, &renderer_, scene.pChildListRoot);
    }

    testkit::TempDir dir_;
    testkit::RecordingRenderer renderer_;
};

INSTANTIATE_TEST_SUITE_P(Forms, j4PVSTest, ::testing::Values(".zna", ".znb"));

TEST_P(j4PVSTest, TransformsLearnTheirSetsWhenTheGraphIsRead)
{
    const std::string path = WriteSets();
    Counted<Scene> scene = ReadScene(path);
    ASSERT_TRUE(scene);
    j4PVSTree* tree = j4PVSTree::Program();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(scene->FindNode(NameToID("PVS")), tree);
    EXPECT_TRUE(tree->IsActive());
    ASSERT_EQ(tree->GetSetCount(), 3);

    const auto* wall = static_cast<j4Transform*>(Node(*scene, "wall"));
    ASSERT_TRUE(wall->PVSBits);
    EXPECT_EQ(wall->PVSBits->FirstBit(), 3u);
    EXPECT_EQ(wall->PVSBits->LastBit(), 40u);
    // Bit 40 falls in the second 32-bit word, as 40 / 32 is 1, so two words are held.
    EXPECT_EQ(wall->PVSBits->DWordAmount(), 2u);
    // No set lists sky, so it has no bits at all, which sets it apart from a listed transform
    // whose sets are all out of view.
    EXPECT_FALSE(static_cast<j4Transform*>(Node(*scene, "sky"))->PVSBits);

    // Each set holds its Volume, hidden, as its child; the ids are gone.
    for (std::int32_t i = 0; i < 3; ++i) {
        j4SetPVSNode* set = tree->GetSetNode(i);
        // The Volume is looked up by the set's own name, so the loop does not rely on the order of
        // the sets.
        const std::string volume = std::string(set->NodeName.Text()) + "Volume";
        EXPECT_EQ(set->GetVolume(), Node(*scene, volume.c_str()));
        EXPECT_EQ(set->GetVolume()->Visible, 0);
        EXPECT_EQ(set->NodeAmount, 0u);
        EXPECT_TRUE(set->NodeIDs.empty());
    }
}

TEST_P(j4PVSTest, TheCamerasSetsDecideWhatIsVisible)
{
    Counted<Scene> scene = ReadScene(WriteSets());
    ASSERT_TRUE(scene);
    j4HierarchyBase* wall = Node(*scene, "wall");
    j4HierarchyBase* bench = Node(*scene, "bench");
    j4HierarchyBase* sky = Node(*scene, "sky");
    // Hidden beforehand, so an update that showed unlisted transforms would be noticed.
    sky->Visible = 0;
    struct Case {
        const char* where;
        Vector3D camera;
        int wall, bench;
    } cases[] = {
        {"set 3 only", {2, 5, 5}, 1, 0},
        {"sets 3 and 7", {7, 5, 5}, 1, 1},
        {"set 7 only", {12, 5, 5}, 0, 1},
        {"set 40", {105, 5, 5}, 1, 0},
        {"on set 40's face", {100, 10, 0}, 1, 0},
        {"no set", {50, 5, 5}, 0, 0},
    };
    // One matching set is enough: at x 7 the camera is in 0..10 and 5..15, which shows wall
    // through set 3 and bench through set 7; at x 12 it is in 5..15 alone, and wall is hidden
    // again. The bounds count as inside, as (100, 10, 0) on a corner of set 40's box shows.
    for (const Case& c : cases) {
        ASSERT_TRUE(Update(*scene, c.camera)) << c.where;
        EXPECT_EQ(wall->Visible, c.wall) << c.where;
        EXPECT_EQ(bench->Visible, c.bench) << c.where;
        EXPECT_EQ(sky->Visible, 0) << c.where;  // never listed: left alone
    }

    // Inactive, or without a camera, the update changes nothing.
    j4PVSTree* tree = j4PVSTree::Program();
    // The last case left wall hidden, and (2, 5, 5) would show it, so a flag still at 0 means the
    // update did nothing.
    tree->SetActive(false);
    EXPECT_FALSE(Update(*scene, {2, 5, 5}));
    EXPECT_EQ(wall->Visible, 0);
    tree->SetActive(true);
    j4Camera* camera = scene->camera;
    scene->camera = nullptr;
    // Called on the tree itself because the Update helper goes through the scene's camera, which
    // is null here.
    EXPECT_FALSE(tree->UpdateVisibleSet(scene.get(), &renderer_, scene->pChildListRoot));
    EXPECT_EQ(wall->Visible, 0);
    scene->camera = camera;
}

TEST_P(j4PVSTest, TheTreeLastsWhileAGraphHoldsIt)
{
    const std::string path = WriteSets();
    Counted<Scene> first = ReadScene(path);
    Counted<Scene> second = ReadScene(path);
    ASSERT_TRUE(first && second);
    j4PVSTree* tree = j4PVSTree::Program();
    // Both reads add to the one tree, 3 sets from each, although their names and numbers are the
    // same.
    EXPECT_EQ(tree->GetSetCount(), 6);
    // The second graph's sets were resolved in the second graph.
    EXPECT_TRUE(static_cast<j4Transform*>(Node(*second, "wall"))->PVSBits);
    EXPECT_EQ(second->FindNode(NameToID("PVS")), tree);
    // The second scene still holds the tree, and its own sets must keep working once the first
    // scene is gone.
    first = Counted<Scene>();
    EXPECT_EQ(j4PVSTree::Program(), tree);
    ASSERT_TRUE(Update(*second, {105, 5, 5}));
    EXPECT_EQ(Node(*second, "wall")->Visible, 1);
    second = Counted<Scene>();
    // Program() does not keep the tree alive: with the last graph gone it gives null.
    EXPECT_EQ(j4PVSTree::Program(), nullptr);
}

TEST_P(j4PVSTest, ASetNumberBeyondSixteenBitsStopsTheGraphsReading)
{
    // 65536 is one more than sixteen bits can hold.
    const std::string path = WriteSets(65536);
    // The capture has to start before the reading, whose message names the refused number.
    testkit::DebugCapture debug;
    EXPECT_FALSE(ReadScene(path));
    EXPECT_TRUE(debug.Contains("65536"));
    EXPECT_EQ(j4PVSTree::Program(), nullptr);
}

class j4PVSTreeTest : public visibility::VisibilityTest {};

TEST_F(j4PVSTreeTest, TheThirtyThirdSetAndSetsWithoutVolumesInATreeBuiltInCode)
{
    Counted<Scene> scene(new Scene);
    scene->BindAttributeTable();
    j4Camera* camera = testkit::AddNode(*scene, NewNode<j4Camera>("camera"));
    scene->camera = camera;
    Counted<j4PVSTree> tree(new j4PVSTree(true));
    std::vector<j4Transform*> shown;
    // The boxes are 10 wide and start 20 apart, so the camera is in one at most; box 32 covers x
    // 640 to 650. Set 32 is the thirty-third, and its bit is the first of the second 32-bit word.
    for (int i = 0; i < 34; ++i) {
        const std::string name = "set" + std::to_string(i);
        j4Transform* t = AddTransform(*scene, ("t" + std::to_string(i)).c_str());
        Counted<j4SetPVSNode> set = NewNode<j4SetPVSNode>(name.c_str());
        set->PVSIndex = static_cast<std::uint32_t>(i);
        set->AddNodeID(t->NodeID);
        if (i != 33) {  // the last set has no Volume
            AddVolume(*scene, name, 20.0f * static_cast<float>(i));
        }
        ASSERT_TRUE(tree->AddSetNode(set.get()));
        shown.push_back(t);
    }
    // Runs after the loop because it looks up the listed ids and the Volumes in the scene, so
    // those nodes must be there by then.
    tree->ResolveConnections(scene.get());
    ASSERT_EQ(tree->GetSetNode(32)->PVSIndex, 32u);
    EXPECT_EQ(tree->GetSetNode(33)->GetVolume(), nullptr);

    camera->WorldTransformMatrix = Matrix4D::MakeTranslation(20.0f * 32 + 1, 1, 1);
    // The camera is at x 641, inside box 32. The update takes a null renderer.
    ASSERT_TRUE(tree->UpdateVisibleSet(scene.get(), nullptr, scene->pChildListRoot));
    EXPECT_TRUE(tree->GetVisibilitySet().TestBit(32));
    for (int i = 0; i < 34; ++i) {
        // t33 is hidden too: a set without a Volume never holds the camera, yet the node it lists
        // still counts as listed.
        EXPECT_EQ(shown[i]->Visible, i == 32 ? 1 : 0) << i;
    }
}

}  // namespace
