// The animation manager with real clips: timing, blending, fades, loops,
// clip files in their three places, unloading, and the manager's section.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4TextGraphStream.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "testkit/ClipFixture.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphBuilder.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Counted;
using testkit::NewCurve;
using testkit::NewNode;

// A graph with the manager "Hero" over clips known by name (not loaded) and
// outputs that drive the TranslateX of the transforms "joint<i>".
struct Rig {
    // The graph keeps the nodes alive: the manager and the joints are plain pointers to nodes
    // whose creating references end with the statement that adds them, so they must not be used
    // after the graph is gone.
    Counted<j4Graph> graph = NewNode<j4Graph>();
    j4AnimationManager* manager = nullptr;
    std::vector<j4Transform*> joints;

    Rig(std::vector<const char*> clips, int outputs)
    {
        manager = testkit::AddNode(*graph, NewNode<j4AnimationManager>("Hero"));
        // The counts have to be set before ResetArrays, because the loops below write into the
        // arrays it prepares for them.
        manager->NumberClips = static_cast<std::int32_t>(clips.size());
        manager->NumberOutputs = outputs;
        EXPECT_TRUE(manager->ResetArrays());
        for (std::size_t i = 0; i < clips.size(); ++i) {
            // The entry holds just an ID at this point. It becomes a clip when Resolve finds one
            // of that name in the graph, or when the manager loads its file.
            manager->Clips->ClipArray[i].SetFromID(NameToID(clips[i]));
        }
        for (int o = 0; o < outputs; ++o) {
            const std::string name = "joint" + std::to_string(o);
            joints.push_back(testkit::AddNode(*graph, NewNode<j4Transform>(name.c_str())));
            graph->AddChild(joints.back());
            // An output is described by two values, the target node's ID and the attribute to
            // drive. The ID belongs to the manager, the attribute to the Clips object that clones
            // share.
            manager->ConnectedNodeIDs[o] = joints.back()->NodeID;
            manager->Clips->ConnectedAttrArray[o] = testkit::kTranslateX;
        }
    }

    // Puts a clip with its curves into the graph, as a loaded clip file would.
    void AddClip(const Counted<j4Clip>& clip)
    {
        // Call this before Resolve, which looks up the clip by its ID in the graph. The curves go
        // in as nodes of their own, because the clip refers to them by ID as well.
        graph->AddNode(clip.get());
        for (std::int32_t k = 0; k < clip->CurveCount(); ++k) {
            graph->AddNode(clip->AnimationCurveArray[k].Get());
        }
    }

    // Resolves the manager in its graph (connects the outputs).
    void Resolve()
    {
        manager->ResolveConnections(graph.get());
        graph->RebuildLists();
    }
};

// One key is enough for a constant: the curve gives its value at whatever time the clip asks for.
Counted<j4AnimationCurve> Constant(const char* name, float value)
{
    return NewCurve(name, {{0, value, 0, 0}});
}

// value = time over 0 to 100.
Counted<j4AnimationCurve> Ramp(const char* name)
{
    // Because value and time agree, an expected output can be read directly as the clip time at
    // which the curve was evaluated.
    return NewCurve(name, {{0, 0, 1, 1}, {100, 100, 1, 1}});
}

class j4AnimationManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nodes read from clip files are created by type name, so the types must be registered
        // before a test loads anything.
        RegisterMotionNodeTypes();
        RegisterAllNodeTypes();
    }
};

// LastTime lags one call behind: a step runs from the time of the call before to the new time, and
// is then divided by the clip's scale. The call at 2 steps from 0, so the clip moves by 2 / 2 = 1,
// from 0.5 to 1.5; the call at 3 steps from 1 and again moves it by 1. Repeating 3 steps from 2
// and adds 0.5, and the next repeat finds no step left.
TEST_F(j4AnimationManagerTest, StepsSpanTwoCallsAndScaleDividesThem)
{
    Rig rig({"Walk"}, 1);
    Counted<j4AnimationCurve> curve = Ramp("walk_tx");
    testkit::ClipSettings settings;
    settings.end = 100.0f;
    settings.scale = 2.0f;
    rig.AddClip(testkit::NewClip("Walk", {{curve.get(), 0}}, settings));
    rig.Resolve();
    ASSERT_NE(rig.manager->GetClip(0), nullptr);
    ASSERT_TRUE(rig.manager->ActivateClip(0, false, false));

    const struct {
        float time, clipTime, output;
    } steps[] = {
        {0.0f, 0.0f, 0.0f},  // equal to LastTime: nothing happens
        {1.0f, 0.5f, 0.0f},  // output evaluated before the step
        {2.0f, 1.5f, 0.5f},
        {3.0f, 2.5f, 1.5f},
        {3.0f, 3.0f, 2.5f},  // LastTime is 2 now: a step of 1
        {3.0f, 3.0f, 2.5f},  // and now 3: nothing
    };
    // The order of the rows matters, since each depends on the times left by the rows before. The
    // final output stays 2.5 although the clip time is 3, because a call without a step does not
    // evaluate the curves.
    for (const auto& step : steps) {
        rig.manager->SetTime(step.time);
        EXPECT_FLOAT_EQ(rig.manager->ClipTime[0], step.clipTime) << step.time;
        EXPECT_FLOAT_EQ(rig.manager->OutputArray[0], step.output) << step.time;
    }
    // The output reaches the joint through its connection.
    rig.joints[0]->SetTime(3.0f);
    EXPECT_FLOAT_EQ(rig.joints[0]->Translate.x, 2.5f);
}

TEST_F(j4AnimationManagerTest, PrioritiesBlendLaterClipsOverEarlierOnes)
{
    // Index order and priority order differ on purpose.
    Rig rig({"Over", "Base", "Last", "Add"}, 2);
    Counted<j4AnimationCurve> over = Constant("over", 8.0f);
    Counted<j4AnimationCurve> base = Constant("base", 4.0f);
    Counted<j4AnimationCurve> last = Constant("last", 20.0f);
    Counted<j4AnimationCurve> add = Constant("add", 6.0f);
    testkit::ClipSettings absolute;
    absolute.end = 100.0f;
    testkit::ClipSettings relative = absolute;
    relative.offsetType = j4ClipBase::OffsetRelative;
    rig.AddClip(testkit::NewClip("Over", {{over.get(), 0}}, absolute));
    rig.AddClip(testkit::NewClip("Base", {{base.get(), 0}}, absolute));
    rig.AddClip(testkit::NewClip("Last", {{last.get(), 0}}, absolute));
    rig.AddClip(testkit::NewClip("Add", {{add.get(), 1}}, relative));
    rig.Resolve();
    j4AnimationManager& m = *rig.manager;
    // Base comes second by index but first by priority. In index order Base would be laid over
    // Over at full weight and the first result would be 4 instead of 5.
    m.PriorityArray[0] = 1;
    m.PriorityArray[1] = 0;

    m.ActivateClip(1, false, false);
    m.ActivateClip(0, false, false);
    // The weight is written after ActivateClip, which sets a weight of its own; Base keeps the
    // full weight it got there.
    m.ClipWeightArray[0] = 0.25f;
    m.SetTime(0.1f);
    // Base alone gives 4; Over then takes a quarter of the result, so 3 + 2 = 5.
    EXPECT_FLOAT_EQ(m.OutputArray[0], 0.75f * 4.0f + 0.25f * 8.0f);

    // A negative priority counts as a large one: it blends last.
    m.PriorityArray[2] = -1;
    m.ActivateClip(2, false, false);
    m.ClipWeightArray[2] = 0.5f;
    m.SetTime(0.2f);
    // The blend so far, 5, and the value 20 each count half, giving 12.5. Were -1 the lowest
    // priority, Base at full weight would cover this clip and the result would still be 5.
    EXPECT_FLOAT_EQ(m.OutputArray[0], 0.5f * 5.0f + 0.5f * 20.0f);

    // Alone at weight 0.5: an absolute clip gives half its value, a relative
    // one adds half its value to what the output held at activation.
    m.DeactivateAllClips();
    m.ActivateClip(1, false, false);
    m.ClipWeightArray[1] = 0.5f;
    // Has to be written before the relative clip is activated, because activation captures the
    // output as the base to which the clip adds.
    m.OutputArray[1] = 3.0f;
    m.ActivateClip(3, false, false);
    m.ClipWeightArray[3] = 0.5f;
    m.SetTime(0.3f);
    // The sum starts from zero, not from the 12.5 left by the last call: 0.5 * 4 = 2.
    EXPECT_FLOAT_EQ(m.OutputArray[0], 2.0f);
    EXPECT_FLOAT_EQ(m.OutputArray[1], 3.0f + 3.0f);
}

TEST_F(j4AnimationManagerTest, CrossFadeHandsOverWithinTheFadeTime)
{
    Rig rig({"Idle", "Run"}, 1);
    Counted<j4AnimationCurve> idle = Constant("idle", 2.0f);
    Counted<j4AnimationCurve> run = Constant("run", 10.0f);
    testkit::ClipSettings settings;
    settings.end = 100.0f;
    rig.AddClip(testkit::NewClip("Idle", {{idle.get(), 0}}, settings));
    rig.AddClip(testkit::NewClip("Run", {{run.get(), 0}}, settings));
    rig.Resolve();
    j4AnimationManager& m = *rig.manager;
    m.ActivateClip(0, false, false);
    ASSERT_TRUE(m.CrossFadeToClip(1, 0.5f, true));
    EXPECT_FLOAT_EQ(m.ClipWeightArray[1], 0.0f);
    // The rate is weight per unit of time: going from 1 to 0 within 0.5 takes -1 / 0.5 = -2, and
    // the incoming clip rises from 0 over the same time.
    EXPECT_FLOAT_EQ(m.FadeRateArray[0], -2.0f);

    m.SetTime(0.25f);  // a step of 0.25
    EXPECT_FLOAT_EQ(m.ClipWeightArray[0], 0.5f);
    EXPECT_FLOAT_EQ(m.ClipWeightArray[1], 0.5f);
    m.SetTime(0.25f);  // another 0.25: LastTime was 0
    // The output uses the weights from before this step, 0.5 each. They add up to one, so Idle
    // keeps its whole share and the result is 1 + 5 = 6; reducing Idle by half once more would
    // give 5.5.
    EXPECT_FLOAT_EQ(m.OutputArray[0], 0.5f * 2.0f + 0.5f * 10.0f);
    EXPECT_FLOAT_EQ(m.ClipWeightArray[1], 1.0f);
    // On reaching full weight the incoming clip loses its rate, so the weight stops at 1, while
    // the outgoing clip is switched off at 0.
    EXPECT_FLOAT_EQ(m.FadeRateArray[1], 0.0f);
    EXPECT_FALSE(m.ActiveArray[0]);
    EXPECT_FLOAT_EQ(m.ClipWeightArray[0], 0.0f);

    // A fade of no time switches at once; fading out over no time stops.
    m.CrossFadeToClip(0, 0.0f, true);
    EXPECT_TRUE(m.ActiveArray[0]);
    EXPECT_FLOAT_EQ(m.ClipWeightArray[0], 1.0f);
    EXPECT_FALSE(m.ActiveArray[1]);
    m.FadeOutClip(0, 0.0f);
    EXPECT_FALSE(m.ActiveArray[0]);
    // The rig has two clips, so 7 and -1 are both outside the range; such calls answer false.
    EXPECT_FALSE(m.ActivateClip(7, false, false));
    EXPECT_FALSE(m.CrossFadeToClip(-1, 1.0f, true));
}

TEST_F(j4AnimationManagerTest, ClipsEndOrLoopAtTheirEndTime)
{
    Rig rig({"Once", "Cycle"}, 2);
    Counted<j4AnimationCurve> once = Ramp("once");
    Counted<j4AnimationCurve> step = Constant("step", 1.0f);
    testkit::ClipSettings settings;
    settings.start = 1.0f;
    settings.end = 2.0f;
    rig.AddClip(testkit::NewClip("Once", {{once.get(), 0}}, settings));
    // The same settings are changed between the two clips: Once was built absolute and without a
    // loop, Cycle is relative and loops.
    settings.loop = true;
    settings.offsetType = j4ClipBase::OffsetRelative;
    rig.AddClip(testkit::NewClip("Cycle", {{step.get(), 1}}, settings));
    rig.Resolve();
    j4AnimationManager& m = *rig.manager;
    m.ActivateClip(0, false, false);
    m.ActivateClip(1, false, false);
    m.ClipWeightArray[1] = 1.0f;
    // With a rate of zero the weight stays at 1, so the output shows the offsets alone.
    m.FadeRateArray[1] = 0.0f;

    m.SetTime(0.6f);  // clip times 1.6
    EXPECT_FLOAT_EQ(m.OutputArray[1], 1.0f);
    // LastTime is still 0, so this is a second step of 0.6, from 1.6 to 2.2, and both clips pass
    // their end of 2.
    m.SetTime(0.6f);  // 2.2: past the end
    EXPECT_FALSE(m.ActiveArray[0]);
    EXPECT_FLOAT_EQ(m.ClipWeightArray[0], 0.0f);
    EXPECT_TRUE(m.ActiveArray[1]);
    EXPECT_FLOAT_EQ(m.ClipTime[1], 1.0f);  // exactly the start, the overshoot dropped
    EXPECT_FLOAT_EQ(m.ClipWeightArray[1], 1.0f);
    // The restart captured the output again: the offsets add up.
    m.SetTime(0.7f);
    // Cycle first added 1 to an output of 0. Its restart took that 1 as the new base, so the next
    // evaluation gives 1 + 1 = 2.
    EXPECT_FLOAT_EQ(m.OutputArray[1], 2.0f);
}

// The three places a clip file can be, for the manager "Hero" and clip "Walk".
TEST_F(j4AnimationManagerTest, ClipFilesAreFoundInTheirThreeForms)
{
    std::string path, entry;
    // Working out file names needs the manager's name and its directory but no clip entries, so
    // the rig is empty.
    Rig names({}, 0);
    const struct {
        const char* directory;
        const char* path;
        const char* entry;
    } forms[] = {
        {"DATA\\CHAR.zna", "DATA\\CLP_Hero_Walk.zna", ""},
        {"DATA\\CHAR.ZNB", "DATA\\CLP_Hero_Walk.znb", ""},
        {"DATA\\CLIPS", "DATA\\CLIPS\\CLP_Hero_Walk.znb", ""},
        {"DATA\\CLIPS\\", "DATA\\CLIPS\\CLP_Hero_Walk.znb", ""},
        {"DATA\\CHAR.grf", "DATA\\CHAR.grf", "CLIPS\\CLP_Hero_Walk.znb"},
        {"", "CLP_Hero_Walk.znb", ""},  // the current folder, never the root
        {"CHAR.zna", "CLP_Hero_Walk.zna", ""},
    };
    // The extension picks the form, whatever its case: a .zna or .znb file puts the clip beside it
    // in the same format, a .grf archive holds it as an entry under CLIPS, and anything else
    // counts as a folder of .znb files, with or without a closing backslash.
    for (const auto& form : forms) {
        names.manager->SetClipDirectory(form.directory);
        ASSERT_TRUE(names.manager->ClipFileOf("Walk", path, entry)) << form.directory;
        EXPECT_EQ(path, form.path);
        EXPECT_EQ(entry, form.entry);
    }
    // A clip name becomes part of a file name, so one that holds a path step, or nothing at all,
    // is refused.
    EXPECT_FALSE(names.manager->ClipFileOf("..\\Walk", path, entry));
    EXPECT_FALSE(names.manager->ClipFileOf("", path, entry));

    testkit::TempDir dir;
    Counted<j4AnimationCurve> curve = Ramp("walk_tx");
    Counted<j4Clip> clip = testkit::NewClip("Walk", {{curve.get(), 0}});
    ASSERT_TRUE(testkit::WriteClipFile(*clip, dir.File("CLP_Hero_Walk.zna")));
    std::filesystem::create_directory(dir.Path() / "clips");
    ASSERT_TRUE(testkit::WriteClipFile(*clip, dir.File("clips/CLP_Hero_Walk.znb")));
    ASSERT_TRUE(testkit::AddClipToArchive(*clip, dir.File("Hero.grf"), "CLIPS\\CLP_Hero_Walk.znb"));
    // The last spelling names the same archive in capitals and has to find it too.
    for (const std::string& directory :
         {dir.File("Hero.zna"), dir.File("clips"), dir.File("Hero.grf"), dir.File("HERO.GRF")}) {
        // Walk is the second entry, so the index 1 returned below cannot be mistaken for a default
        // of 0.
        Rig rig({"Run", "Walk"}, 1);
        rig.Resolve();
        rig.manager->SetClipDirectory(directory.c_str());
        // FindClip loads the file on demand, which is why GetClip has a clip to return right after
        // it.
        EXPECT_EQ(rig.manager->FindClip("Walk"), 1) << directory;
        j4ClipBase* loaded = rig.manager->GetClip(1);
        ASSERT_NE(loaded, nullptr);
        // The curve from the file joins the graph, and the clip refers to that very node, not to a
        // second copy.
        EXPECT_EQ(rig.graph->FindNode(NameToID("walk_tx")), loaded->AnimationCurveArray[0].Get());
        EXPECT_EQ(rig.manager->FindClip("Run"), -1);  // no such file
        rig.manager->ActivateClip(1, false, false);
        rig.manager->SetTime(0.5f);
        // Outputs are evaluated before the clip moves: the first call reads the ramp at 0, and
        // this one reads it at 0.5.
        rig.manager->SetTime(0.5f);
        EXPECT_FLOAT_EQ(rig.manager->OutputArray[0], 0.5f);
    }
}

TEST_F(j4AnimationManagerTest, UnloadedClipsLeaveTheGraphAndLoadAgain)
{
    testkit::TempDir dir;
    Counted<j4AnimationCurve> curve = Ramp("walk_tx");
    ASSERT_TRUE(testkit::WriteClipFile(*testkit::NewClip("Walk", {{curve.get(), 0}}), dir.File("CLP_Hero_Walk.znb")));
    Rig rig({"Walk"}, 1);
    rig.Resolve();
    rig.manager->SetClipDirectory(dir.Path().string().c_str());
    ASSERT_EQ(rig.manager->FindClip("Walk"), 0);
    // Counted after loading, so the number includes the clip and its curve.
    const std::int32_t nodes = rig.graph->GetNodeCount();
    EXPECT_TRUE(rig.manager->LoadClip("Walk"));  // loaded already: nothing is read
    EXPECT_EQ(rig.graph->GetNodeCount(), nodes);
    // The clip is made active so that unloading has something to stop; an active entry without a
    // clip must not remain.
    rig.manager->ActivateClip(0, false, false);

    EXPECT_TRUE(rig.manager->UnloadClip(0));
    EXPECT_EQ(rig.manager->GetClip(0), nullptr);
    EXPECT_FALSE(rig.manager->ActiveArray[0]);
    EXPECT_EQ(rig.graph->FindNode(NameToID("Walk")), nullptr);
    EXPECT_EQ(rig.graph->FindNode(NameToID("walk_tx")), nullptr);
    // Two nodes go, the clip and the one curve it brought along.
    EXPECT_EQ(rig.graph->GetNodeCount(), nodes - 2);
    EXPECT_TRUE(rig.manager->UnloadClip(0));  // not loaded: nothing happens

    // The entry keeps its ID after unloading, so the clip can be found by name and read from its
    // file again.
    ASSERT_EQ(rig.manager->FindClip("Walk"), 0);
    ASSERT_NE(rig.manager->GetClip(0), nullptr);
    EXPECT_EQ(rig.graph->GetNodeCount(), nodes);
}

TEST_F(j4AnimationManagerTest, FilesThatLackTheClipOrHoldUnknownNodes)
{
    testkit::TempDir dir;
    Counted<j4AnimationCurve> curve = Ramp("run_tx");
    // The file of "Run" holds a clip of another name.
    ASSERT_TRUE(testkit::WriteClipFile(*testkit::NewClip("Other", {{curve.get(), 0}}), dir.File("CLP_Hero_Run.zna")));
    // The file of "Jump": a curve, then a node type nobody registered.
    Counted<j4AnimationCurve> jump = Ramp("jump_tx");
    {
        // The inner block ends the writer's life, so the file is complete before the manager reads
        // it.
        std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(dir.File("CLP_Hero_Jump.zna").c_str(), 0));
        ASSERT_TRUE(jump->Write(writer.get()));
        writer->BeginSection("BASE_ATTRIBUTES");
        writer->WriteText("NodeType", "j4Mystery");
        writer->EndSection();
    }
    Rig rig({"Run", "Jump"}, 1);
    rig.Resolve();
    rig.manager->SetClipDirectory(dir.File("Hero.zna").c_str());
    testkit::DebugCapture debug;
    EXPECT_EQ(rig.manager->FindClip("Run"), -1);
    EXPECT_EQ(rig.manager->GetClip(0), nullptr);
    // True means that the file was read, not that the entry now has a clip: this file holds none.
    // The curve ahead of the unknown type is kept, and the type's name goes to the debug output.
    EXPECT_TRUE(rig.manager->LoadClip("Jump"));
    EXPECT_NE(rig.graph->FindNode(NameToID("jump_tx")), nullptr);
    EXPECT_TRUE(debug.Contains("j4Mystery"));
}

// A clip whose file is missing is not looked for on every call; setting the
// directory, connecting the manager again or unloading the entry gives it
// another chance.
TEST_F(j4AnimationManagerTest, AFailedClipIsTriedAgainOnlyWhenItMayBeFound)
{
    const struct {
        const char* what;
        // Plain function pointers hold no captures, so each retry gets the rig and the directory
        // as arguments.
        void (*retry)(Rig& rig, const std::string& directory);
    } cases[] = {
        {"directory set", [](Rig& rig, const std::string& directory) {
             rig.manager->SetClipDirectory(directory.c_str());
         }},
        {"connected again", [](Rig& rig, const std::string&) { rig.Resolve(); }},
        {"entry unloaded", [](Rig& rig, const std::string&) { EXPECT_TRUE(rig.manager->UnloadClip(1)); }},
    };
    Counted<j4AnimationCurve> curve = Ramp("walk_tx");
    Counted<j4Clip> clip = testkit::NewClip("Walk", {{curve.get(), 0}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new folder and a new rig, or the file and the remembered failure of
        // the case before would decide the result.
        testkit::TempDir dir;
        const std::string directory = dir.Path().string();
        Rig rig({"Run", "Walk"}, 1);
        rig.Resolve();
        rig.manager->SetClipDirectory(directory.c_str());
        // This first failure is the one the manager remembers; the file is written only
        // afterwards.
        EXPECT_EQ(rig.manager->FindClip("Walk"), -1);

        ASSERT_TRUE(testkit::WriteClipFile(*clip, dir.File("CLP_Hero_Walk.znb")));
        EXPECT_EQ(rig.manager->FindClip("Walk"), -1);  // remembered, not read again
        // Without this step the search would go on answering -1 although the file is now there.
        // Unloading clears the remembered failure even though the entry holds no clip.
        c.retry(rig, directory);
        EXPECT_EQ(rig.manager->FindClip("Walk"), 1);
        EXPECT_NE(rig.manager->GetClip(1), nullptr);
    }
}

TEST_F(j4AnimationManagerTest, SectionReadsBackAndClonesShareTheClips)
{
    Rig rig({"Walk", "Run"}, 2);
    rig.manager->PriorityArray[1] = 3;
    rig.manager->Clips->DefaultOutputArray[1] = 1.5f;
    // The ID is kept although no node answers to it, so it survives writing and could still be
    // connected in a graph that has such a node.
    rig.manager->ConnectedNodeIDs[1] = NameToID("nobody");  // stays unconnected
    Counted<j4AnimationCurve> curve = Ramp("walk_tx");
    // The manager has two outputs, 0 and 1, so an index of 7 must be skipped and not written past
    // the end of the array.
    rig.AddClip(testkit::NewClip("Walk", {{curve.get(), 7}}));  // maps to no output
    rig.Resolve();
    EXPECT_EQ(rig.manager->ConnectedNodes[0], rig.joints[0]);
    EXPECT_EQ(rig.manager->ConnectedNodes[1], nullptr);
    rig.manager->ActivateClip(0, false, false);
    rig.manager->SetTime(0.5f);  // the clip's output has no manager output: skipped

    testkit::TempDir dir;
    const std::string path = dir.File("hero.znb");
    {
        std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
        ASSERT_TRUE(rig.manager->Write(writer.get()));
    }
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
    char type[32];
    // The node type stands at the head of the section and has to be read first; Read then carries
    // on from there.
    reader->BeginSection("BASE_ATTRIBUTES");
    reader->ReadText("NodeType", type, sizeof type);
    Counted<j4AnimationManager> read = NewNode<j4AnimationManager>();
    ASSERT_TRUE(read->Read(reader.get()));
    EXPECT_EQ(read->NumberClips, 2);
    EXPECT_EQ(read->NumberOutputs, 2);
    EXPECT_EQ(read->Clips->ClipArray[0].GetID(), NameToID("Walk"));
    EXPECT_EQ(read->Clips->ClipArray[1].GetID(), NameToID("Run"));
    // Reading restores IDs alone: this manager belongs to no graph, so its clips stay unresolved.
    EXPECT_FALSE(read->Clips->ClipArray[0].IsResolved());
    EXPECT_EQ(read->PriorityArray[1], 3);
    EXPECT_EQ(read->ConnectedNodeIDs[0], rig.joints[0]->NodeID);
    EXPECT_EQ(read->ConnectedNodeIDs[1], NameToID("nobody"));
    EXPECT_EQ(read->Clips->ConnectedAttrArray[1], testkit::kTranslateX);
    // An output starts at its default from the shared Clips object, which was set to 1.5 above.
    EXPECT_FLOAT_EQ(read->OutputArray[1], 1.5f);

    // A clone shares the Clips object but has its own playing state: priorities and target IDs are
    // copied, while active flags and connected nodes start empty, so it must be resolved before it
    // can drive anything.
    Counted<j4AnimationManager> clone(static_cast<j4AnimationManager*>(rig.manager->Clone(nullptr)));
    EXPECT_EQ(clone->Clips, rig.manager->Clips);
    EXPECT_EQ(clone->PriorityArray[1], 3);
    EXPECT_FALSE(clone->ActiveArray[0]);
    EXPECT_EQ(clone->ConnectedNodes[0], nullptr);
    EXPECT_EQ(clone->ConnectedNodeIDs[0], rig.joints[0]->NodeID);

    // Counts a file cannot hold are refused.
    j4TextGraphReader bad;
    bad.OpenText("begin_section_ANIMATION_MANAGER_ATTRIBUTES\n  NumberClips 70000\n  NumberOutputs 1\nend_section\n");
    Counted<j4AnimationManager> refused = NewNode<j4AnimationManager>();
    EXPECT_FALSE(refused->Read(&bad));
    EXPECT_EQ(refused->GetClip(0), nullptr);
}

}  // namespace
