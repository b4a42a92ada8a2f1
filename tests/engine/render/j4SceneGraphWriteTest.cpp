// Writing a character apart: root-motion curve files, clip files and the
// graph left behind, read back with the engine's own readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SceneGraph.h"
#include "testkit/ClipFixture.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphBuilder.h"
#include "testkit/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testkit::Counted;
using testkit::NewCurve;
using testkit::NewNode;

// The attributes of a transform the channels drive, in channel order.
constexpr std::uint32_t kChannelAttributes[6] = {15, 16, 17, 19, 20, 21};
// Entry k belongs to kChannelAttributes[k] and is also the channel's place in a curve file. A
// curve counts as channel k when its name contains the word.
constexpr const char* kChannelWords[6] = {"translateX", "translateY", "translateZ",
                                          "rotateX",    "rotateY",    "rotateZ"};

// The graph finds nodes by id, so the name is turned into one first. Null means the node is not in
// the graph, which the tests use to tell that it was written out.
j4Base* Find(j4Graph& graph, const char* name)
{
    return graph.FindNode(NameToID(name));
}

// The node records of a file that holds nothing else, read as a clip file
// is read.
std::vector<Counted<j4Base>> ReadRecords(const std::string& path)
{
    // Problems are reported as test failures here, and the records read up to that point are
    // returned. Callers therefore check the size before they index.
    std::vector<Counted<j4Base>> nodes;
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
    if (!reader) {
        ADD_FAILURE() << "cannot open " << path;
        return nodes;
    }
    char type[256] = {};
    // Each record opens with its base section, whose type name decides which node to make. The
    // loop ends when no further section or type name can be read.
    while (reader->BeginSection("BASE_ATTRIBUTES") && reader->ReadText("NodeType", type, sizeof type)) {
        const j4NodeFactory factory = FindNodeFactory(type);
        if (!factory) {
            ADD_FAILURE() << "unknown type " << type << " in " << path;
            break;
        }
        Counted<j4Base> node(factory(0));
        // The attribute table is bound before Read is called on the new node.
        node->BindAttributeTable();
        if (!node->Read(reader.get())) {
            ADD_FAILURE() << "cannot read a " << type << " of " << path;
            break;
        }
        nodes.push_back(node);
    }
    return nodes;
}

// Holds a scene and a temporary folder for each test. Helpers build a node with motion curves in
// the scene, in any connection order, so the tests can tell channel order from connection order.
class SceneGraphWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clip, manager, curve and render types have to be known before a file is read, since
        // nodes are made from the type names found in it.
        RegisterMotionNodeTypes();
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        scene = NewNode<j4SceneGraph>();
    }
    // Writing leaves its graph as the current one; it goes with the test.
    void TearDown() override { SetCurrentGraph(nullptr); }

    // A transform named name under parent (the graph when null) with the
    // curves of names connected in that order; a curve's value is 1 + the
    // channel its name carries (0 for none).
    j4Transform* AddCurvesNode(const char* name, j4HierarchyBase* parent, const std::vector<std::string>& names)
    {
        // The node goes into the graph and also below its parent. The pointer handed back is
        // plain: it is good as long as the graph keeps the node.
        j4Transform* node = testkit::AddNode(*scene, NewNode<j4Transform>(name));
        (parent ? parent : scene.get())->AddChild(node);
        for (std::size_t i = 0; i < names.size(); ++i) {
            float value = 0.0f;
            // Stops at the first word found, as the value is then above 0: "Walk_rotateY" matches
            // at k 4 and gives 5, "Walk_scaleX" matches none and stays 0.
            for (int k = 0; k < 6 && value == 0.0f; ++k) {
                value = names[i].find(kChannelWords[k]) != std::string::npos ? k + 1.0f : 0.0f;
            }
            // A single key at time 0, so evaluating the curve there returns the value and shows
            // which channel it was made for.
            j4AnimationCurve* curve = testkit::AddNode(*scene, NewCurve(names[i].c_str(), {{0.0f, value, 0.0f, 0.0f}}));
            // The attribute follows the place in the list, not the name. In the order 4, 0, ...
            // the curve "Walk_rotateY" drives attribute 15, so only the names tell the channels
            // apart. There are six attributes, so names may hold six entries at most.
            EXPECT_TRUE(node->Connect(curve, testkit::kCurveCurrentValue, kChannelAttributes[i], 0, 0, 1.0f));
        }
        return node;
    }

    // "<prefix><word>" for the channels of order.
    static std::vector<std::string> Channels(const std::string& prefix, const std::vector<int>& order)
    {
        // The prefix "Walk_" with the order 4, 0 gives "Walk_rotateY", "Walk_translateX".
        std::vector<std::string> names;
        for (int k : order) {
            names.push_back(prefix + kChannelWords[k]);
        }
        return names;
    }

    testkit::TempDir dir;
    Counted<j4SceneGraph> scene;
};

TEST_F(SceneGraphWrite, CurveFilesHoldTheSixChannelsInOrderWhateverTheConnections)
{
    for (const char* extension : {".zna", ".znb"}) {
        // Both passes use the same scene and the same names. That works because a successful write
        // takes the node and its curves out of the graph.
        j4Transform* node = AddCurvesNode("Walk_Curves", nullptr, Channels("Walk_", {4, 0, 5, 2, 1, 3}));
        const std::string path = dir.File(std::string("CRV_Walk") + extension);
        // The write function is static and is given no graph, so the scene is made the current one
        // beforehand.
        SetCurrentGraph(scene.get());
        ASSERT_TRUE(j4SceneGraph::WriteMotionCurveFile(node, path.c_str())) << extension;

        const std::vector<Counted<j4Base>> records = ReadRecords(path);
        ASSERT_EQ(records.size(), 6u) << extension;
        for (int k = 0; k < 6; ++k) {
            // The type is checked before the cast below, which does no check of its own.
            ASSERT_TRUE(records[k]->IsA(j4TypeAnimationCurve));
            EXPECT_EQ(std::string(records[k]->NodeName.Text()), std::string("Walk_") + kChannelWords[k]);
            // Connected in the order 4, 0, 5, 2, 1, 3, the curves must still come out with the
            // values 1 to 6, which proves that the file is sorted by channel.
            EXPECT_FLOAT_EQ(static_cast<j4AnimationCurve*>(records[k].get())->Evaluate(0.0f), k + 1.0f);
        }
        // The curves and their node now live in the file only.
        EXPECT_EQ(Find(*scene, "Walk_Curves"), nullptr);
        EXPECT_EQ(Find(*scene, "Walk_rotateY"), nullptr);
        // The curves node was the scene's one child, so it has to leave the hierarchy as well as
        // the node list.
        EXPECT_EQ(scene->GetChildCount(), 0);
    }
}

TEST_F(SceneGraphWrite, CurvesThatDoNotNameEachChannelOnceAreNotWritten)
{
    const std::vector<std::string> five = Channels("Walk_", {0, 1, 2, 3, 4});
    // The last two cases have six connections, so counting them is not enough: the names must
    // cover the six channels once each.
    const struct {
        const char* what;
        std::string sixth;  // empty: none
    } cases[] = {
        {"five connections", ""},
        {"a channel twice", "Walk_translateX"},
        {"a curve naming no channel", "Walk_scaleX"},
    };
    for (const auto& c : cases) {
        // A new scene for each case, because a refused write leaves its nodes behind.
        scene = NewNode<j4SceneGraph>();
        j4Transform* motion = testkit::AddNode(*scene, NewNode<j4Transform>("Motion"));
        scene->AddChild(motion);
        std::vector<std::string> names = five;
        if (!c.sixth.empty()) {
            names.push_back(c.sixth);
        }
        j4Transform* node = AddCurvesNode("Walk_Curves", motion, names);

        // This is also the name WriteMotionCurves would derive from "Walk_Curves", so one check
        // for the file covers both calls below.
        const std::string path = dir.File("CRV_Walk.zna");
        SetCurrentGraph(scene.get());
        EXPECT_FALSE(j4SceneGraph::WriteMotionCurveFile(node, path.c_str())) << c.what;
        // Goes through the children of "Motion" and picks the file name itself, where the call
        // above was given the node and the path.
        EXPECT_FALSE(scene->WriteMotionCurves("Motion", dir.Path().string().c_str(), false)) << c.what;
        EXPECT_FALSE(fs::exists(path)) << c.what;
        // Nothing leaves the graph.
        EXPECT_EQ(Find(*scene, "Motion"), motion) << c.what;
        EXPECT_EQ(Find(*scene, "Walk_Curves"), node) << c.what;
        EXPECT_NE(Find(*scene, "Walk_rotateX"), nullptr) << c.what;
        // Five connections in the first case, six in the others: a refusal must not undo any of
        // them.
        EXPECT_EQ(node->GetConnectionCount(), static_cast<std::int32_t>(names.size())) << c.what;
    }
}

// A character: "joint" driven by the manager "Hero" with the loaded clips
// "Walk" and "Run", and the node "Motion" whose child "Walk_Curves" holds
// the root motion of the walk.
struct Character {
    // Plain pointers to nodes held by the scene, good while they stay in its graph.
    j4AnimationManager* manager = nullptr;
    j4Transform* joint = nullptr;
};

Character AddCharacter(j4SceneGraph& scene)
{
    Character c;
    c.joint = testkit::AddNode(scene, NewNode<j4Transform>("joint"));
    scene.AddChild(c.joint);
    c.manager = testkit::AddNode(scene, NewNode<j4AnimationManager>("Hero"));
    // The counts are set before ResetArrays, and the arrays are filled after it.
    c.manager->NumberClips = 2;
    c.manager->NumberOutputs = 1;
    EXPECT_TRUE(c.manager->ResetArrays());
    // The manager names the joint by its id, so the joint is added to the graph first and
    // ResolveConnections is called after the clips are in place.
    c.manager->ConnectedNodeIDs[0] = c.joint->NodeID;
    c.manager->Clips->ConnectedAttrArray[0] = testkit::kTranslateX;
    const char* clips[2] = {"Walk", "Run"};
    for (int i = 0; i < 2; ++i) {
        const std::string name = clips[i];
        // The four curves get different values, Walk 1 and 5, Run 2 and 6, so a clip or curve read
        // back in the wrong place shows.
        j4AnimationCurve* a = testkit::AddNode(scene, NewCurve((name + "_a").c_str(), {{0, i + 1.0f, 0, 0}}));
        j4AnimationCurve* b = testkit::AddNode(scene, NewCurve((name + "_b").c_str(), {{0, i + 5.0f, 0, 0}}));
        Counted<j4Clip> clip = testkit::NewClip(name.c_str(), {{a, 0}, {b, 0}});
        scene.AddNode(clip.get());
        c.manager->Clips->ClipArray[i].Assign(clip.get());
    }
    c.manager->ResolveConnections(&scene);
    scene.RebuildLists();
    return c;
}

TEST_F(SceneGraphWrite, ACharacterWrittenApartLeavesItsClipsAndCurvesInFilesThatReadBack)
{
    // The scene is built anew for each format, as writing apart empties part of it. The folder is
    // shared, and the extension keeps the two sets of files from meeting.
    for (const bool binary : {false, true}) {
        Counted<j4SceneGraph> fresh = NewNode<j4SceneGraph>();
        scene = fresh;
        const Character hero = AddCharacter(*scene);
        j4Transform* motion = testkit::AddNode(*scene, NewNode<j4Transform>("Motion"));
        scene->AddChild(motion);
        // Connected in reverse channel order, so the check of the curve file at the end also
        // covers sorting.
        AddCurvesNode("Walk_Curves", motion, Channels("Walk_", {5, 4, 3, 2, 1, 0}));

        const char* extension = binary ? ".znb" : ".zna";
        const std::string graphPath = dir.File(std::string("Hero") + extension);
        j4GraphWriter* writer = OpenGraphWriter(graphPath.c_str(), 0);
        ASSERT_NE(writer, nullptr);
        // Writes the clips and curves below the given folder and what is left of the graph through
        // the writer. The writer stays with the caller.
        EXPECT_TRUE(scene->WriteWithClips(dir.Path().string().c_str(), (std::string("Hero") + extension).c_str(),
                                          binary, writer, "Motion"));
        // Closes the graph file before it is opened for reading.
        delete writer;

        // The folder below CLIPS takes its name from the file name without its extension.
        const fs::path apart = dir.Path() / "CLIPS" / "Hero";
        for (const char* file : {"CRV_Walk", "CLP_Hero_Walk", "CLP_Hero_Run"}) {
            EXPECT_TRUE(fs::exists(apart / (std::string(file) + extension))) << file << extension;
        }
        // What was written apart has left the graph; the rest stays.
        for (const char* name : {"Motion", "Walk_Curves", "Walk_translateX", "Walk", "Walk_a", "Run", "Run_b"}) {
            EXPECT_EQ(Find(*scene, name), nullptr) << name;
        }
        // The same pointers as before the write: the manager and joint are kept, not made again.
        EXPECT_EQ(Find(*scene, "Hero"), hero.manager);
        EXPECT_EQ(Find(*scene, "joint"), hero.joint);

        // The graph reads back without the written nodes, and its manager
        // loads its clips from the files written beside it.
        Counted<j4SceneGraph> read = NewNode<j4SceneGraph>();
        {
            std::unique_ptr<j4GraphReader> reader(OpenGraphReader(graphPath.c_str(), nullptr));
            ASSERT_NE(reader, nullptr);
            ASSERT_TRUE(read->ReadGraph(reader.get(), 0)) << extension;
        }
        EXPECT_EQ(Find(*read, "Walk_a"), nullptr);
        EXPECT_EQ(Find(*read, "Motion"), nullptr);
        j4Base* manager = Find(*read, "Hero");
        ASSERT_NE(manager, nullptr);
        auto* readManager = static_cast<j4AnimationManager*>(manager);
        // The two formats try both ways to name the place, the folder itself or a file path inside
        // it. The clips must be found either way.
        readManager->SetClipDirectory(binary ? apart.string().c_str() : (apart / "Hero.zna").string().c_str());
        for (int i = 0; i < 2; ++i) {
            const char* name = i == 0 ? "Walk" : "Run";
            // The clips keep their places, so index i still means Walk for 0 and Run for 1
            // although they are no longer in the graph file.
            ASSERT_EQ(readManager->FindClip(name), i) << name << extension;
            j4ClipBase* clip = readManager->GetClip(i);
            ASSERT_NE(clip, nullptr);
            ASSERT_EQ(clip->CurveCount(), 2);
            j4Base* curve = clip->AnimationCurveArray[1].Get();
            ASSERT_NE(curve, nullptr);
            // The second curve of each clip: 5 for Walk, 6 for Run.
            EXPECT_FLOAT_EQ(static_cast<j4AnimationCurve*>(curve)->Evaluate(0.0f), i + 5.0f);
        }
        const std::vector<Counted<j4Base>> curves =
            ReadRecords((apart / (std::string("CRV_Walk") + extension)).string());
        ASSERT_EQ(curves.size(), 6u);
        EXPECT_STREQ(curves[0]->NodeName.Text(), "Walk_translateX");
        EXPECT_STREQ(curves[5]->NodeName.Text(), "Walk_rotateZ");
    }
}

TEST_F(SceneGraphWrite, NamesThatWouldLeaveTheFolderAreRefused)
{
    AddCharacter(*scene);
    // The names are empty, nothing but an extension, or contain a folder separator of either kind.
    // None of them gives a plain folder name below CLIPS.
    for (const char* name : {"", ".zna", "../Hero.zna", "a/b.zna", "a\\b.zna"}) {
        // A new capture for each name, so that a message from an earlier name cannot satisfy the
        // check.
        testkit::DebugCapture debug;
        const std::string graphPath = dir.File("Hero.zna");
        j4GraphWriter* writer = OpenGraphWriter(graphPath.c_str(), 0);
        ASSERT_NE(writer, nullptr);
        // Returns false, but the graph is still written through the writer with the clips inside
        // it, so nothing is lost by the refusal.
        EXPECT_FALSE(scene->WriteWithClips(dir.Path().string().c_str(), name, false, writer, nullptr)) << name;
        delete writer;
        EXPECT_TRUE(debug.Contains("cannot write a character apart")) << name;
        EXPECT_FALSE(fs::exists(dir.Path() / "CLIPS")) << name;
        // The clip must stay in the scene too, and the next name in the loop relies on it.
        EXPECT_NE(Find(*scene, "Walk"), nullptr) << name;
        // The graph file holds the whole character.
        Counted<j4SceneGraph> read = NewNode<j4SceneGraph>();
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(graphPath.c_str(), nullptr));
        ASSERT_NE(reader, nullptr);
        ASSERT_TRUE(read->ReadGraph(reader.get(), 0)) << name;
        EXPECT_NE(Find(*read, "Walk_b"), nullptr) << name;
    }

    // A curves node whose name would put its file elsewhere.
    j4Transform* motion = testkit::AddNode(*scene, NewNode<j4Transform>("Motion"));
    scene->AddChild(motion);
    // All six channels are present once, so the node's name is the one reason left for the
    // refusal.
    AddCurvesNode("../../Walk_Curves", motion, Channels("Walk_", {0, 1, 2, 3, 4, 5}));
    testkit::DebugCapture debug;
    // The target is a subfolder, and the check below looks in the folder above it.
    EXPECT_FALSE(scene->WriteMotionCurves("Motion", (dir.Path() / "sub").string().c_str(), false));
    EXPECT_TRUE(debug.Contains("no motion curve file")) << debug.Text();
    EXPECT_FALSE(fs::exists(dir.Path() / "CRV_Walk.zna"));
    // As with bad channels, a refused curve stays in the graph.
    EXPECT_NE(Find(*scene, "Walk_rotateZ"), nullptr);
}

TEST_F(SceneGraphWrite, FilesThatCannotBeWrittenLeaveTheirNodesInTheGraphFile)
{
    AddCharacter(*scene);
    j4Transform* motion = testkit::AddNode(*scene, NewNode<j4Transform>("Motion"));
    scene->AddChild(motion);
    AddCurvesNode("Walk_Curves", motion, Channels("Walk_", {0, 1, 2, 3, 4, 5}));
    // A file where the clip folder would go.
    const std::string blocked = dir.Write("blocked", "x");

    // The graph file itself goes to a folder that can be written. What fails is the clip folder,
    // whose parent is a plain file.
    const std::string graphPath = dir.File("Hero.znb");
    j4GraphWriter* writer = OpenGraphWriter(graphPath.c_str(), 0);
    ASSERT_NE(writer, nullptr);
    // The result is not checked here: what counts is that the nodes that could not go to their own
    // files are in the graph file.
    scene->WriteWithClips(blocked.c_str(), "Hero.znb", true, writer, "Motion");
    delete writer;

    Counted<j4SceneGraph> read = NewNode<j4SceneGraph>();
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(graphPath.c_str(), nullptr));
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(read->ReadGraph(reader.get(), 0));
    // One node of each kind that would have been written apart: the motion node, its curves node,
    // a curve, a clip and a clip's curve.
    for (const char* name : {"Motion", "Walk_Curves", "Walk_rotateZ", "Walk", "Run_a"}) {
        EXPECT_NE(Find(*read, name), nullptr) << name;
    }
}

}  // namespace
