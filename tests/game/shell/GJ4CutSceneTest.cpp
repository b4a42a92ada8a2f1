// Cut scenes on the fixture scene with a real sound manager on the null
// sink and the keyboard on the fake input back-end: the load-time commands,
// each timed command's effect, events due by whole seconds (a long frame
// fires what it skipped, once), skipping by a key, Unload undoing the script,
// and scripts that cannot load.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "framework/GSoundManager.h"
#include "framework/win32/GW32DX8SoundRender.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "gamedata/ScriptWriter.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4CutScene.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Viewport.h"
#include "testkit/CutSceneFixture.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakeInputBackend.h"
#include "testkit/FakePlatform.h"
#include "testkit/NullAudio.h"
#include "testkit/TempDir.h"
#include "testkit/WaveBuilder.h"

namespace {

// Plays scripted cut scenes against a small scene written to a temporary folder, then checks what
// each command did to nodes, clips, sounds, the viewport and the recorded actions. The usual path
// is Load, then Play, then FrameAt, which puts the clip at a chosen time and runs one Update, so
// no test waits for a real clock. The cut scene gets the scene only through the viewport it is
// loaded with. The list of cloned graphs belongs to the program and not to one cut scene, so the
// fixture empties it before and after each test.
constexpr plat::WindowId kWindow{7};

// A base class, not a member, because bases are built in the order they are listed: the log must
// exist before FakeWindow receives its address.
struct LogHolder {
    testkit::Log log;
};

// A window with a handle, which the keyboard needs.
class HandleWindow : private LogHolder, public testkit::FakeWindow {
public:
    HandleWindow() : testkit::FakeWindow(&log) {}
    plat::WindowId GetHandle() override { return kWindow; }
};

// Records the actions it is called with.
class RecordingCutScene : public GJ4CutScene {
public:
    // Records first and then forwards, so the inherited handling and its result stay in force.
    bool OnAction(const char* action) override
    {
        actions.emplace_back(action);
        return GJ4CutScene::OnAction(action);
    }
    std::vector<std::string> actions;
};

// Members are destroyed in reverse order of declaration, so the cut scene, declared last, goes
// first, while the scene, viewport, sounds and devices it was loaded with still exist.
class CutSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A name left in the list by an earlier test would keep this test's Load from making its
        // clone.
        GJ4CutScene::ClearClonedGraphs();
        ASSERT_TRUE(testkit::WriteCutSceneFixture(dir.Path().string()));
        script = dir.Write(testkit::kCutSceneScriptFile, testkit::CutSceneScript());
        ASSERT_TRUE(scene.SetFolder(dir.File(testkit::kCutSceneFile).c_str()));
        ASSERT_NE(scene.LoadGraph(testkit::kCutSceneFile), nullptr) << quiet.Text();
        extras = scene.LoadGroupGraph(testkit::kCutSceneExtrasFile, true, 0, "Extras");
        ASSERT_NE(extras, nullptr);
        // Load is given no scene of its own, so this link must be set before any test loads a
        // script.
        viewport.scene = &scene;

        ASSERT_TRUE(sounds.AttachRenderer(&render, kWindow));
        const std::string wave = dir.Write("ole.wav", testkit::WaveBuilder()
                                                          .Pcm(1, 22050, 16)
                                                          .Data(testkit::Samples16(testkit::Ramp16(2000, 1)))
                                                          .Bytes());
        ASSERT_TRUE(sounds.AddSound(testkit::kCutSceneSound, wave.c_str(), false));
        ASSERT_TRUE(devices.Init(&window));
    }
    void TearDown() override
    {
        // Also runs after tests that never loaded this cut scene, so Unload has to accept an empty
        // one.
        cut.Unload();
        GJ4CutScene::ClearClonedGraphs();
    }

    j4Base* Node(const char* name) { return scene.FindNode(name); }
    // The cast is unchecked: the name must belong to a node of this class. The same holds for
    // Manager below.
    j4Transform* Transform(const char* name) { return static_cast<j4Transform*>(Node(name)); }
    j4AnimationManager* Manager(const char* name) { return static_cast<j4AnimationManager*>(Node(name)); }
    // ActiveArray is indexed by clip number. An unknown clip gives a negative index and counts as
    // inactive, while the manager itself must exist because it is dereferenced.
    bool Active(const char* manager, const char* clip)
    {
        j4AnimationManager* m = Manager(manager);
        const std::int32_t i = m->FindClip(clip);
        return i >= 0 && m->ActiveArray[i];
    }
    // One frame at clip time t.
    void FrameAt(float t)
    {
        // The controller is null after Unload, so this helper may be used only while a script is
        // loaded.
        cut.Controller()->SetManagerClipTime("Scene", t);
        cut.Update();
    }
    bool Load() { return cut.Load(&viewport, &sounds, devices.GetInput(), script.c_str()); }
    // Keeps the order of the event list, so comparing the result checks which events have fired
    // and how they are listed, but not the order in which they ran.
    std::vector<float> DoneTimes() const
    {
        std::vector<float> times;
        for (const GCutSceneEvent& e : cut.Events()) {
            if (e.done) {
                times.push_back(e.time);
            }
        }
        return times;
    }

    testkit::DebugCapture quiet;
    testkit::NullAudio null;
    testkit::FakeInputBackend keys;
    testkit::TempDir dir;
    std::string script;
    GJ4Scene scene;
    j4Graph* extras = nullptr;
    GJ4Viewport viewport;
    GW32DX8SoundRender render;
    GSoundManager sounds;
    HandleWindow window;
    GW32InputDeviceManager devices;
    RecordingCutScene cut;
};

TEST_F(CutSceneTest, LoadAppliesTheLoadTimeCommandsAndListsTheTimedOnes)
{
    // Looked up before Load, because the script renames this node and the old name is needed to
    // find it.
    j4Base* renamed = scene.FindNode("Renamed", extras);
    ASSERT_NE(renamed, nullptr);
    ASSERT_TRUE(Load());
    // Only timed commands become events. The clone, the rename and the path follower take effect
    // during Load and are not listed here.
    ASSERT_EQ(cut.Events().size(), std::size(testkit::kScriptEvents));
    for (std::size_t i = 0; i < cut.Events().size(); ++i) {
        EXPECT_EQ(cut.Events()[i].code, testkit::kScriptEvents[i].code) << i;
        EXPECT_FLOAT_EQ(cut.Events()[i].time, testkit::kScriptEvents[i].time) << i;
        EXPECT_FALSE(cut.Events()[i].done);
    }
    // Arguments stay as text, numbers included, after the time and the command have been split
    // off.
    EXPECT_EQ(cut.Events()[6].args, (std::vector<std::string>{"OtherManager", "Spin", "0", "0"}));
    EXPECT_EQ(cut.ClipName(), "Scene");
    EXPECT_FALSE(cut.IsPlaying());

    // The clone joined the scene under its name and the program-wide list.
    EXPECT_TRUE(GJ4CutScene::IsCloned("ExtrasCopy"));
    j4Base* copy = Node("ExtrasCopy");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, extras);
    EXPECT_NE(std::find(scene.AttachedGraphs().begin(), scene.AttachedGraphs().end(), copy),
              scene.AttachedGraphs().end());
    // The node was renamed inside its graph.
    EXPECT_EQ(std::string(renamed->NodeName.Text()), "RenamedNow");

    // Playing ties the follower to where the leader is.
    ASSERT_TRUE(cut.Play(false));
    // The clip overwrites only x, so y = 1 and z = 3 survive the frame and must turn up in the
    // follower. Its x is compared with the actor's current x, not with the 2 set here.
    GJ4ObjBase(Transform("Actor")).SetPosition({2.0f, 1.0f, 3.0f}, true);
    FrameAt(0.1f);
    const Vector3D at = Transform("Follower")->Translate;
    EXPECT_NEAR(at.x, Transform("Actor")->Translate.x, 1e-4f);  // the clip drives x
    EXPECT_NEAR(at.y, 1.0f, 1e-4f);
    EXPECT_NEAR(at.z, 3.0f, 1e-4f);
}

TEST_F(CutSceneTest, EachTimedCommandTakesEffectInItsSecond)
{
    ASSERT_TRUE(Load());
    ASSERT_TRUE(cut.Play(false));
    EXPECT_TRUE(Active("SceneManager", "Scene"));
    GJ4ShadowSceneGraph* graph = scene.graph;

    // Second 0 is due at Play: "Shown" and its child are visible.
    EXPECT_EQ(Transform("Shown")->Visible, 1);
    EXPECT_EQ(Transform("ShownChild")->Visible, 1);
    // No frame has run yet. The event at 0.5 falls in second 0, which Play has already reached.
    EXPECT_EQ(DoneTimes(), (std::vector<float>{0.5f}));

    // Clip time 1.9 is still second 1: the event at 1.2 fires, while those from 2.0 on wait, so
    // the extras remain visible.
    FrameAt(1.9f);
    EXPECT_EQ(Transform("Hidden")->Visible, 0);
    EXPECT_EQ(Transform("HiddenChild")->Visible, 0);
    EXPECT_EQ(extras->Visible, 1);

    FrameAt(2.0f);  // 2.0, 2.5 and 2.9 share the second
    EXPECT_EQ(extras->Visible, 0);
    // Casters and anchors are parallel lists: the entry at one index of each forms a pair.
    ASSERT_EQ(graph->casters.size(), 1u);
    EXPECT_EQ(graph->casters[0], Node("Caster"));
    EXPECT_EQ(graph->anchors[0], Node("Anchor"));
    // The clip stands at exactly 2.0, yet 2.9 is done too, since both drop to whole second 2. The
    // events of second 3 are still open.
    EXPECT_EQ(DoneTimes(), (std::vector<float>{0.5f, 1.2f, 2.0f, 2.5f, 2.9f}));
    EXPECT_FALSE(Active("OtherManager", "Wave"));

    FrameAt(3.0f);
    EXPECT_TRUE(Active("OtherManager", "Wave"));
    EXPECT_TRUE(Active("OtherManager", "Spin"));  // blended in beside it
    EXPECT_TRUE(Active("SceneManager", "Scene"));  // another manager's clips only
    EXPECT_EQ(cut.TrackedSounds(), (std::vector<std::int32_t>{testkit::kCutSceneSound}));
    EXPECT_TRUE(sounds.IsPlaying(testkit::kCutSceneSound));
    EXPECT_EQ(cut.actions, (std::vector<std::string>{"FINALE"}));
    EXPECT_FALSE(viewport.IsVisible());

    // Every event fires once per Load.
    viewport.SetVisible(true);
    // The viewport was shown by hand just before, so a repeated hide command would be noticed
    // here.
    FrameAt(3.0f);
    EXPECT_TRUE(viewport.IsVisible());
    EXPECT_EQ(cut.actions.size(), 1u);
    EXPECT_EQ(graph->casters.size(), 1u);

    // A finished sound is let go.
    sounds.StopSound(testkit::kCutSceneSound);
    // Update notices that the tracked sound no longer plays, then drops its id and releases its
    // buffer.
    FrameAt(3.2f);
    EXPECT_TRUE(cut.TrackedSounds().empty());
    EXPECT_EQ(sounds.Buffer(testkit::kCutSceneSound), nullptr);
}

TEST_F(CutSceneTest, ALongFrameFiresTheSecondsItSkippedOnceInScriptOrder)
{
    ASSERT_TRUE(Load());
    ASSERT_TRUE(cut.Play(false));
    FrameAt(1.2f);
    EXPECT_EQ(DoneTimes(), (std::vector<float>{0.5f, 1.2f}));
    // Jumps from second 1 to second 3, so the events of second 2 must be caught up in this single
    // Update.
    FrameAt(3.5f);
    EXPECT_EQ(cut.Events().size(), DoneTimes().size());
    EXPECT_EQ(extras->Visible, 0);
    EXPECT_EQ(scene.graph->casters.size(), 1u);
    EXPECT_EQ(cut.actions, (std::vector<std::string>{"FINALE"}));
    // 3.9 is still second 3, whose events are done, so the action is not repeated.
    FrameAt(3.9f);
    EXPECT_EQ(cut.actions.size(), 1u);

}

TEST_F(CutSceneTest, AKeyHeldBeforePlayDoesNotSkipOneHeldAfterDoes)
{
    ASSERT_TRUE(Load());
    // The fake key state reaches the input data through Poll, so each change of a button is
    // followed by one.
    keys.SetButton("SPACE", true);
    devices.Poll();
    ASSERT_TRUE(devices.GetInput()->GetInputData()->AnyButtonActive());
    ASSERT_TRUE(cut.Play(true));
    FrameAt(0.2f);
    EXPECT_FALSE(cut.IsSkipped());
    EXPECT_FALSE(cut.IsFinished());

    // The old key is released and polled first, so that ESCAPE counts as a fresh press after Play.
    keys.SetButton("SPACE", false);
    devices.Poll();
    keys.SetButton("ESCAPE", true);
    devices.Poll();
    FrameAt(0.3f);
    EXPECT_TRUE(cut.IsSkipped());
    EXPECT_TRUE(cut.IsFinished());
    EXPECT_FALSE(cut.IsPlaying());
    EXPECT_FALSE(Active("SceneManager", "Scene"));
    // ESCAPE is still down in the back-end, so this shows that skipping cleared the input data and
    // later readers do not see the same press.
    EXPECT_FALSE(devices.GetInput()->GetInputData()->AnyButtonActive());
    EXPECT_FALSE(cut.Update());

    // Not skippable: a held key changes nothing; Stop finishes the scene.
    ASSERT_TRUE(cut.Play(false));
    // Brings the held ESCAPE back into the input data; without this poll the frame would prove
    // nothing about unskippable scenes.
    devices.Poll();
    FrameAt(0.4f);
    EXPECT_FALSE(cut.IsFinished());
    cut.Stop();
    EXPECT_TRUE(cut.IsFinished());
    EXPECT_FALSE(cut.IsSkipped());
}

TEST_F(CutSceneTest, UnloadUndoesTheScript)
{
    ASSERT_TRUE(Load());
    ASSERT_TRUE(cut.Play(false));
    // One late frame fires every event, which gives Unload casters, a sound and a running clip to
    // undo.
    FrameAt(3.5f);
    ASSERT_EQ(scene.graph->casters.size(), 1u);
    ASSERT_FALSE(cut.TrackedSounds().empty());

    EXPECT_TRUE(cut.Unload());
    EXPECT_TRUE(scene.graph->casters.empty());
    EXPECT_TRUE(scene.graph->anchors.empty());
    EXPECT_EQ(sounds.Buffer(testkit::kCutSceneSound), nullptr);
    EXPECT_TRUE(cut.TrackedSounds().empty());
    EXPECT_TRUE(cut.Events().empty());
    EXPECT_EQ(cut.Controller(), nullptr);
    EXPECT_FALSE(Active("SceneManager", "Scene"));
    // The follower is free again.
    const Vector3D before = Transform("Follower")->Translate;
    Transform("Actor")->SetTranslate({-7, 0, 0});
    // Update is called directly because FrameAt needs the controller, which is gone. It returns
    // false and leaves the follower where it was.
    EXPECT_FALSE(cut.Update());
    EXPECT_FLOAT_EQ(Transform("Follower")->Translate.x, before.x);

    // The clone of the first load is not made again by a second scene.
    const std::size_t attached = scene.AttachedGraphs().size();
    // The clone's name outlives the Unload of the first cut scene, so this Load finds it listed
    // and the number of attached graphs stays the same.
    RecordingCutScene second;
    ASSERT_TRUE(second.Load(&viewport, &sounds, devices.GetInput(), script.c_str()));
    EXPECT_EQ(scene.AttachedGraphs().size(), attached);
    second.Unload();
}

TEST_F(CutSceneTest, ScriptsThatCannotLoad)
{
    // The cases fail at different points: missing header entries, a manager that cannot be found
    // or is of the wrong class, and load-time commands whose nodes do not fit.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no manager", "[MAIN]\r\nCLIPNAME=Scene\r\n"},
        {"no clip", "[MAIN]\r\nANIMATORMANAGER=SceneManager\r\n"},
        {"manager not in the scene", gamedata::ScriptWriter("NoManager", "Scene").Text()},
        {"a node that is no manager", gamedata::ScriptWriter("Actor", "Scene").Text()},
        {"path follower without its node",
         gamedata::ScriptWriter("SceneManager", "Scene").Command("PATHFOLLOWER", {"Actor", "Nobody"}).Text()},
        {"clone of no graph",
         gamedata::ScriptWriter("SceneManager", "Scene").Command("CLONEGRAPH", {"Nothing", "Copy"}).Text()},
        {"clone of a node that is no graph",
         gamedata::ScriptWriter("SceneManager", "Scene").Command("CLONEGRAPH", {"Actor", "Copy"}).Text()},
    };
    for (const auto& c : cases) {
        RecordingCutScene bad;
        const std::string path = dir.Write("BAD.SCP", c.text);
        EXPECT_FALSE(bad.Load(&viewport, &sounds, devices.GetInput(), path.c_str())) << c.what;
        // Unload must also cope with a Load that stopped halfway.
        bad.Unload();
    }
    RecordingCutScene none;
    EXPECT_FALSE(none.Load(&viewport, &sounds, nullptr, dir.File("MISSING.SCP").c_str()));
    EXPECT_FALSE(none.Load(nullptr, &sounds, nullptr, script.c_str()));
    // Neither failed clone command may leave its target name in the program-wide list.
    EXPECT_FALSE(GJ4CutScene::IsCloned("Copy"));
}

TEST_F(CutSceneTest, TokensAndSoundIds)
{
    // At most eight tokens, empty ones dropped, none cut to a width.
    const std::string longName(300, 'N');
    // The limit of eight applies after empty tokens are dropped: nine remain here, so only "h" is
    // lost. Had the empty one counted, "g" would be missing too.
    EXPECT_EQ(GJ4CutScene::SplitTokens("1,,a,b,c,d,e,f,g,h"),
              (std::vector<std::string>{"1", "a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_EQ(GJ4CutScene::SplitTokens("2.5," + longName), (std::vector<std::string>{"2.5", longName}));
    EXPECT_TRUE(GJ4CutScene::SplitTokens("").empty());

    // Sound ids that are no 32-bit decimal play nothing; unknown commands and
    // arguments that are missing do nothing.
    gamedata::ScriptWriter writer("SceneManager", "Scene");
    for (const char* id : {"abc", "99999999999", "65536x", "", "0x10000"}) {
        writer.At(0.0f, "PLAYSOUND", {id, "1"});
    }
    writer.At(0.0f, "VISIBLE", {"Actor"}).At(0.0f, "VISIBLEGRAPH", {"Nothing", "0"}).At(0.0f, "SHADOW", {"ShadowGroup"});
    writer.At(0.0f, "PLAYCLIP", {"Actor", "Wave"}).Raw("PLAYSOUND=").Raw("=0,ACTION");
    const std::string path = dir.Write("ODD.SCP", writer.Text());
    // Bad timed commands do not fail the load, unlike the load-time commands of the previous test.
    ASSERT_TRUE(cut.Load(&viewport, &sounds, devices.GetInput(), path.c_str()));
    // Everything in this script is timed at second 0, so Play alone makes it due and no frame is
    // needed.
    ASSERT_TRUE(cut.Play(false));
    EXPECT_TRUE(cut.TrackedSounds().empty());
    EXPECT_EQ(sounds.Buffer(testkit::kCutSceneSound), nullptr);
    EXPECT_TRUE(scene.graph->casters.empty());
    EXPECT_EQ(scene.graph->Visible, 1);
    // "Shown" starts hidden and this script has no command for it, so it must stay hidden.
    EXPECT_EQ(Transform("Shown")->Visible, 0);
    EXPECT_TRUE(cut.actions.empty());
}

}  // namespace
