// The picador model on a graph built in code: binding and its failures, the
// ready test, the second load, unloading, and Salida's way in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4FullTransform.h"
#include "engine/render/j4LODGroup.h"
#include "framework/GObserver.h"
#include "framework/GSoundManager.h"
#include "framework/GSubject.h"
#include "framework/win32/GW32BaseTime.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/torero/GPicador.h"
#include "game/torero/GPicadorAI.h"
#include "testkit/FakeClock.h"
#include "testkit/GraphBuilder.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

// wrongType is read only by the helper that makes plain transforms, so it has no effect on a full
// transform, an animation manager or the LOD group.
struct Options {
    std::string skip;  // a node left out
    std::string wrongType;  // a node made a full transform instead
};

// The picador's group with every node the model binds.
Counted<j4Graph> PicadorGroup(const Options& o = {}) {
    auto group = NewNode<j4Graph>("PICADOR");
    // Each node goes both into the graph's own node set and under the group as a child. The
    // animation managers below skip this helper and get only the first of the two.
    auto add = [&](auto node) {
        testkit::AddNode(*group, node);
        group->AppendChild(node.get());
    };
    // The skip test comes first, so a node named in both fields is left out rather than retyped.
    auto transform = [&](const char* name) {
        if (o.skip == name) return;
        if (o.wrongType == name) add(NewNode<j4FullTransform>(name));
        else add(NewNode<j4Transform>(name));
    };
    auto full = [&](const char* name) {
        if (o.skip != name) add(NewNode<j4FullTransform>(name));
    };
    for (const char* name : {"Picador_Main", "Picador", "Vara_AimX", "Vara_AimY", "Picador_Aim",
                             "Static_Camera_Ref", "Rotate_Vara", "Vara_Target"})
        transform(name);
    full("Picador_Collision_Wide");
    full("Picador_Collision_Narrow");
    for (const char* name : {"Picador_Surface", "Horse_Surface", "Puya", "Sombrero"}) transform(name);
    full("Cazo_izq");
    full("Cazo_der1");
    // The managers are not scene children, so they are added to the graph without AppendChild.
    for (const char* name : {"Picador_Anim_Caballo", "Picador_Anim_Jinete"})
        if (o.skip != name) testkit::AddNode(*group, NewNode<j4AnimationManager>(name));
    for (const char* name : {"Horse_Leg_BL", "Horse_Leg_BR", "Horse_Leg_FL", "Horse_Leg_FR", "Picador300",
                             "Caballo_Picador_400"})
        transform(name);
    if (o.skip != "lodGroup1") add(NewNode<j4LODGroup>("lodGroup1"));
    // Runs once after the last node, so the graph's lists cover the whole set.
    group->RebuildLists();
    return group;
}

// Keeps just the ids in order of arrival and drops the payload, so comparing the vector checks
// which events came, how often, and that no other observed id slipped in.
class Recorder : public GObserver {
public:
    void Notify(const GEvent& event) override { ids.push_back(event.GetId()); }
    std::vector<std::uint32_t> ids;
};

// Members are destroyed in reverse order. The picador is declared last because it is handed the
// addresses of the members above it; a member moved below it would be gone while he still unloads.
struct Rig {
    Rig() { picador.SetClock(&clock); }

    // Everything the ready test asks for beyond the graph.
    void Connect() {
        // The home node is left out here, so that a test can see the ready test fail without it
        // and pass once it is set.
        picador.SetSoundManager(&sounds);
        picador.SetCameraFollower(&follower);
        picador.SetBullNode(bull.get());
        picador.SetBarrierNode(barrier.get());
        // The bare scene has neither a camera nor a scene graph to lend.
        picador.Data().cameraNode = camera.get();
        picador.Data().shadowGraph = shadows.get();
    }

    testkit::FakeClock fake{1000};
    GW32BaseTime clock;
    GJ4Scene scene;
    GSoundManager sounds;
    GJ4Follower follower;
    Counted<j4Transform> bull = NewNode<j4Transform>("Bull");
    Counted<j4Transform> barrier = NewNode<j4Transform>("Barreras_Collision");
    Counted<j4Transform> home = NewNode<j4Transform>("Home");
    Counted<j4Camera> camera = NewNode<j4Camera>("Camera");
    Counted<GJ4ShadowSceneGraph> shadows = NewNode<GJ4ShadowSceneGraph>();
    Counted<j4Graph> group;  // outlives the picador, who unloads first
    GPicador picador;
};

TEST(GPicador, LoadsBindsAndASecondLoadOnlyFreezes) {
    Rig rig;
    // The group is stored in the rig and not in a local: a local declared after the rig would be
    // released before the picador that is bound to it.
    auto& group = rig.group = PicadorGroup();
    ASSERT_TRUE(rig.picador.Load(&rig.scene, "PICADOR", group.get()));
    auto* aim = static_cast<j4Transform*>(rig.scene.FindNode("Picador_Aim", group.get()));
    ASSERT_NE(aim, nullptr);
    // The node starts at x 0, so the -0.5 comes from Load. The same value after the second load
    // shows that the offset is not added twice, which would give -1.0.
    EXPECT_FLOAT_EQ(aim->Translate.x, -0.5f);
    EXPECT_TRUE(rig.picador.IsFrozen());
    EXPECT_STREQ(rig.picador.GetController()->GetCurrentState()->GetName(), "NoMove");
    EXPECT_EQ(rig.picador.GetHorseLegNode(3), rig.scene.FindNode("Horse_Leg_FR", group.get()));
    // Leg indices run from 0 to 3; one past the end gives null.
    EXPECT_EQ(rig.picador.GetHorseLegNode(4), nullptr);

    rig.picador.Unfreeze();
    // Kept to compare after the second load, which must leave the running controller in place and
    // not build a new one.
    GPicadorAI* controller = rig.picador.GetController();
    EXPECT_TRUE(rig.picador.Load(&rig.scene, "PICADOR", group.get()));
    EXPECT_TRUE(rig.picador.IsFrozen());
    EXPECT_EQ(rig.picador.GetController(), controller);
    EXPECT_FLOAT_EQ(aim->Translate.x, -0.5f);

    // Unloading gives the aim node its offset back, so the next load on the
    // kept scene finds it where it was.
    rig.picador.Unload();
    EXPECT_FLOAT_EQ(aim->Translate.x, 0.0f);
    EXPECT_EQ(rig.picador.GetController(), nullptr);
    // A full load again, since Unload dropped the controller. The aim node goes from 0 to -0.5;
    // without the restored offset it would end at -1.0.
    ASSERT_TRUE(rig.picador.Load(&rig.scene, "PICADOR", group.get()));
    EXPECT_FLOAT_EQ(aim->Translate.x, -0.5f);
}

TEST(GPicador, RequiredNodesAndTheirTypes) {
    // The first four cases leave out two transforms, an animation manager and the LOD group. The
    // last keeps the name Vara_Target but changes the node's type, so finding the name alone is
    // not enough to bind.
    for (const Options& o : {Options{"Picador_Main", ""}, Options{"Puya", ""}, Options{"Picador_Anim_Jinete", ""},
                             Options{"lodGroup1", ""}, Options{"", "Vara_Target"}}) {
        SCOPED_TRACE(o.skip + o.wrongType);
        // Declared before the rig, so the incomplete group is still there when the rig's picador
        // is destroyed.
        auto group = PicadorGroup(o);
        Rig rig;
        EXPECT_FALSE(rig.picador.Load(&rig.scene, "PICADOR", group.get()));
        EXPECT_FALSE(rig.picador.IsLoaded());
        EXPECT_EQ(rig.picador.GetController(), nullptr);
        // Nothing stays registered: a retry on a whole graph works.
        rig.group = PicadorGroup();
        EXPECT_TRUE(rig.picador.Load(&rig.scene, "PICADOR", rig.group.get()));
    }
}

TEST(GPicador, ReadyTestWantsAHomeOrRingAndExitAndAllFourLegs) {
    {
        Rig rig;
        auto& group = rig.group = PicadorGroup();
        ASSERT_TRUE(rig.picador.Load(&rig.scene, "PICADOR", group.get()));
        rig.Connect();
        // Load has succeeded, yet he is not ready: Load answers for binding the graph, IsLoaded
        // also for the objects he was given and for a place to stand.
        EXPECT_FALSE(rig.picador.IsLoaded());
        rig.picador.SetHomeNode(rig.home.get());
        EXPECT_TRUE(rig.picador.IsLoaded());
    }
    {
        Rig rig;
        auto& group = rig.group = PicadorGroup({"Horse_Leg_BR", ""});
        // A missing leg does not stop the load, unlike a missing Puya. It leaves a null at its
        // index, here 1, and only the ready test turns him down.
        ASSERT_TRUE(rig.picador.Load(&rig.scene, "PICADOR", group.get()));
        rig.Connect();
        rig.picador.SetHomeNode(rig.home.get());
        EXPECT_EQ(rig.picador.GetHorseLegNode(1), nullptr);
        EXPECT_FALSE(rig.picador.IsLoaded());
    }
}

TEST(GPicador, SalidaFromHomeReportsDoneAndUnloadSilencesHim) {
    Rig rig;
    auto& group = rig.group = PicadorGroup();
    ASSERT_TRUE(rig.picador.Load(&rig.scene, "PICADOR", group.get()));
    Recorder recorder;
    // Counts through the ids, so it relies on them being consecutive. It has to follow Load,
    // because observing fails when no source has registered the id, as the last check of this test
    // shows.
    for (std::uint32_t id = PICADOR_SALIDA_DONE; id <= PICADOR_PICA_MISSED; ++id) EXPECT_TRUE(recorder.Observe(id));
    // The height of 7 differs from the picador's own 0, so copying the whole position would show
    // up in the y check.
    rig.home->SetTranslate(Vector3D{3.0f, 7.0f, -2.0f});
    rig.picador.SetHomeNode(rig.home.get());
    rig.picador.StartSalida();
    // StartSalida lifts the freeze left by Load and places him at home at once; the position
    // checks below run before the first Update.
    EXPECT_FALSE(rig.picador.IsFrozen());
    auto* main = static_cast<j4Transform*>(rig.scene.FindNode("Picador_Main", group.get()));
    // Home keeps the picador's own height.
    EXPECT_FLOAT_EQ(main->Translate.x, 3.0f);
    EXPECT_FLOAT_EQ(main->Translate.y, 0.0f);
    EXPECT_FLOAT_EQ(main->Translate.z, -2.0f);
    // From home no first path runs: the first frame starts the second (empty
    // here), the next one arrives.
    rig.picador.GetController()->Update();
    EXPECT_TRUE(recorder.ids.empty());
    rig.picador.GetController()->Update();
    EXPECT_EQ(recorder.ids, std::vector<std::uint32_t>{PICADOR_SALIDA_DONE});
    EXPECT_STREQ(rig.picador.GetController()->GetCurrentState()->GetName(), "NoMove");
    rig.picador.Unload();
    EXPECT_FALSE(recorder.Observe(PICADOR_SALIDA_DONE + 0));  // the source is gone
}

}  // namespace

namespace {

TEST(GPicador, EntradaWalksAtOnceWhenFacingAndReportsEveryFrameFromFourSeconds) {
    Rig rig;
    rig.group = PicadorGroup();
    ASSERT_TRUE(rig.picador.Load(&rig.scene, "PICADOR", rig.group.get()));
    auto exit = NewNode<j4Transform>("Salida_Picador");
    auto way = NewNode<j4Transform>("Way");
    exit->AppendChild(way.get());
    std::vector<Counted<j4Transform>> marks;
    // The marks all lie straight ahead on +z, so whichever he heads for first, he already faces it
    // and the turn is skipped.
    for (float z : {20.0f, 15.0f, 10.0f}) {
        marks.push_back(NewNode<j4Transform>("Mark"));
        marks.back()->SetTranslate(Vector3D{0.0f, 0.0f, z});
        way->AppendChild(marks.back().get());
    }
    rig.picador.SetExitNode(exit.get());
    rig.picador.Unfreeze();
    Recorder recorder;
    ASSERT_TRUE(recorder.Observe(PICADOR_ENTRADA));
    // This only leaves a request. The NoMove state takes it up in the next Update, which is why
    // the state is first checked after frame 1.
    rig.picador.RequestEntrada();
    GPicadorAI& ai = *rig.picador.GetController();
    auto* main = static_cast<j4Transform*>(rig.scene.FindNode("Picador_Main", rig.group.get()));

    int first = -1;
    for (int frame = 1; frame <= 150; ++frame) {
        // The clock and the frame step have to advance together: 40 ms and 0.04 s. The 150 frames
        // make 6 s, well past the four seconds after which he reports.
        rig.fake.Advance(40);
        rig.picador.Data().frameStep = 0.04f;
        ai.Update();
        if (frame == 1) {
            EXPECT_STREQ(ai.GetCurrentState()->GetName(), "Entrada");
            EXPECT_TRUE(ai.entrada.IsRunning());  // facing the mark: no turn first
        }
        if (first < 0 && !recorder.ids.empty()) first = frame;
    }
    // Four seconds at 40 ms are 100 frames. The range of 100 to 102 leaves room for the frame in
    // which the state starts and for rounding.
    EXPECT_GE(first, 100);
    EXPECT_LE(first, 102);
    // One event for each frame from the first on, counting both ends: a first report in frame 101
    // gives 150 - 101 + 1 = 50.
    EXPECT_EQ(recorder.ids.size(), static_cast<std::size_t>(150 - first + 1));
    EXPECT_GT(main->Translate.z, 1.0f);
    EXPECT_STREQ(ai.GetCurrentState()->GetName(), "Entrada");

    // Leaving early still hides and freezes him.
    ai.ChangeState(&ai.noMove);
    // A request still set would make NoMove send him into Entrada again on the next Update.
    EXPECT_EQ(rig.picador.Data().enterRingRequest, 0);
    EXPECT_TRUE(rig.group->Frozen);
    EXPECT_EQ(rig.picador.GetPuya()->GetNode()->Visible, 0);
    // The exit node and its marks are locals declared after the rig and so go first; he is
    // unloaded while they still exist.
    rig.picador.Unload();
    exit->RemoveChild(way.get());
}

TEST(GPicador, MissingPathNodesEndTheWaysAtOnce) {
    Rig rig;
    rig.group = PicadorGroup();
    ASSERT_TRUE(rig.picador.Load(&rig.scene, "PICADOR", rig.group.get()));
    auto exit = NewNode<j4Transform>("Salida_Picador");  // no children
    rig.picador.SetExitNode(exit.get());
    Recorder recorder;
    for (std::uint32_t id : {PICADOR_SALIDA_DONE, PICADOR_ENTRADA}) ASSERT_TRUE(recorder.Observe(id));
    rig.picador.StartSalida();
    GPicadorAI& ai = *rig.picador.GetController();
    // Stops at the first event and allows three frames at most, so the test does not depend on the
    // exact frame in which the empty way ends.
    for (int i = 0; i < 3 && recorder.ids.empty(); ++i) ai.Update();
    EXPECT_EQ(recorder.ids, std::vector<std::uint32_t>{PICADOR_SALIDA_DONE});
    rig.picador.RequestEntrada();
    ai.Update();  // NoMove hands over to Entrada
    ai.Update();  // nothing to walk: over, hidden and frozen
    EXPECT_STREQ(ai.GetCurrentState()->GetName(), "NoMove");
    EXPECT_EQ(rig.picador.Data().enterRingRequest, 0);
    EXPECT_TRUE(rig.group->Frozen);
}

}  // namespace
