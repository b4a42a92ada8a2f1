// The torero on the generated figure: loading and its failures, his events,
// tercio changes, catches and the neck's return.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4FullTransform.h"
#include "framework/GEvent.h"
#include "framework/GObserver.h"
#include "framework/GSubject.h"
#include "framework/win32/GW32BaseTime.h"
#include "game/corrida/DAvezodParamTable.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/torero/DAvezod.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GBanderillas.h"
#include "game/torero/GTrapo.h"
#include "gamedata/Families.h"
#include "gamedata/Torero.h"
#include "gamedata/Trastos.h"
#include "testkit/FakeClock.h"
#include "testkit/TempDir.h"

namespace {

// Puts a loaded torero on disk and in a scene for the tests below. The generated files go into a
// temporary folder first, because the scene then reads them back from there by name; the options
// decide which node is left out or given another type. A test passes scene and group on to
// DAvezod::Load.
struct ToreroScene {
    // Checks with EXPECT because the ASSERT macros return from the enclosing function, which a
    // constructor can't do. A failed step is therefore reported and the construction goes on, so
    // later failures in the same test may only follow from it.
    explicit ToreroScene(const gamedata::ToreroOptions& options = {})
    {
        gamedata::Options data;
        gamedata::DataSink sink(dir.Path(), data);
        EXPECT_TRUE(gamedata::BuildCameraGraph(sink));
        EXPECT_TRUE(gamedata::WriteTorero(sink, gamedata::kToreroFile, options)) << sink.Reason();
        EXPECT_TRUE(gamedata::BuildCloths(sink));
        // Has to come before the graph loads, whose names, such as Misc\\MO_Camera.GRF, are
        // relative to the generated data.
        scene.SetFolder(dir.File("Data.txt").c_str());
        EXPECT_NE(scene.LoadGraph("Misc\\MO_Camera.GRF"), nullptr);
        group = scene.LoadGroupGraph(gamedata::kToreroFile, true, 0, "RIREZI");
        EXPECT_NE(group, nullptr);
    }
    // Loads a cloth on demand rather than in the constructor, so the tests that need just the
    // figure do without it.
    j4Graph* Cloth(bool muleta)
    {
        return scene.LoadGroupGraph(muleta ? gamedata::kMuletaFile : gamedata::kCapoteFile, true, 0,
                                    muleta ? "MULETA" : "CAPOTE");
    }
    // Declared before the scene so that it is destroyed after it: the folder outlives whatever the
    // scene holds from its files.
    testkit::TempDir dir;
    GJ4Scene scene;
    j4Graph* group = nullptr;
};

// Observes every torero event id.
struct Listener : GObserver {
    Listener()
    {
        // Observe succeeds for an id that has a registered source, so the sum tells how many
        // torero events are on offer at this moment. It is taken once, which is why the tests
        // build a new Listener for each check.
        for (std::uint32_t id : DAvezod::kEventIds) observing += Observe(id) ? 1 : 0;
    }
    void Notify(const GEvent&) override {}
    int observing = 0;
};

// Each case builds its own scene and torero, so a failed load can't affect the next one. Leaving
// out Espada_Aim is tolerated and shows as a null swordAim; the other names are required, and
// Rotate_Neck must also have the right type.
TEST(DAvezod, LoadVariants)
{
    struct Case {
        const char* drop;
        const char* retype;
        bool loads;
    };
    const Case cases[] = {
        {"", "", true},
        {"Espada_Aim", "", true},
        {"Robocollision4", "", false},
        {"", "Rotate_Neck", false},
        {"Matador1_1158", "", false},
        {"montera", "", false},
        {"Rirezi", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.drop) + c.retype);
        ToreroScene fixture({c.drop, c.retype});
        DAvezod torero;
        EXPECT_EQ(torero.Load(&fixture.scene, "RIREZI", fixture.group), c.loads);
        GSubject other;
        // A failed load leaves the ids free for another source.
        EXPECT_EQ(other.RegisterEvent(0x200000), !c.loads);
        if (!c.loads) {
            other.UnregisterEvent(0x200000);
            EXPECT_EQ(torero.Data().root, nullptr);
        } else {
            EXPECT_EQ(torero.Data().collisions.size(), 6u);
            EXPECT_EQ(torero.Data().swordAim == nullptr, std::string(c.drop) == "Espada_Aim");
            const auto& casters = fixture.scene.graph->casters;
            // Counts instead of searching, so a sword listed twice as a shadow caster fails as
            // well as a missing one.
            EXPECT_EQ(std::count(casters.begin(), casters.end(), torero.Data().swordObject->GetNode()), 1);
        }
    }
}

TEST(DAvezod, UnloadWithdrawsEventsAndLoadRegistersAgain)
{
    ToreroScene fixture;
    DAvezod torero;
    ASSERT_TRUE(torero.Load(&fixture.scene, "RIREZI", fixture.group));
    EXPECT_EQ(Listener().observing, 8);
    torero.Unload();
    EXPECT_EQ(Listener().observing, 0);
    ASSERT_TRUE(torero.Load(&fixture.scene, "RIREZI", fixture.group));
    EXPECT_EQ(Listener().observing, 8);
}

// One taken id makes the load fail, and whatever it had registered before reaching that id has to
// be given back. The same torero object is then loaded again, without an Unload in between.
TEST(DAvezod, TakenEventIdFailsLoadAndRetryWorks)
{
    ToreroScene fixture;
    DAvezod torero;
    GSubject other;
    ASSERT_TRUE(other.RegisterEvent(0x200005));
    EXPECT_FALSE(torero.Load(&fixture.scene, "RIREZI", fixture.group));
    EXPECT_EQ(Listener().observing, 1);  // only the other source's id
    EXPECT_TRUE(fixture.scene.graph->casters.empty());
    other.UnregisterEvent(0x200005);
    ASSERT_TRUE(torero.Load(&fixture.scene, "RIREZI", fixture.group));
    // Six again, as after a first load: entries left over from the failed attempt would make the
    // count larger.
    EXPECT_EQ(torero.Data().collisions.size(), 6u);
    EXPECT_EQ(Listener().observing, 8);
}

TEST(DAvezod, SetTercioSwapsControllerToolAndVisibility)
{
    ToreroScene fixture;
    DAvezod torero;
    ASSERT_TRUE(torero.Load(&fixture.scene, "RIREZI", fixture.group));
    DAvezodData& d = torero.Data();
    struct Case {
        int phase;
        bool result, controller;
        bool esclavina, sword, banderillas, hat;
    };
    // The order matters, since one torero goes through the whole list. Phase 2 comes twice to show
    // that repeating a tercio doesn't list the shadow pairs again; phase 1 follows 4, so there are
    // pairs for it to leave alone. The refused phase 5 still takes controller and tool away and
    // hides all the checked parts, and phase 0 shows them all again.
    const Case cases[] = {
        {2, true, true, false, false, false, true},   {2, true, true, false, false, false, true},
        {3, true, true, false, false, true, true},    {4, true, true, false, true, false, false},
        {1, true, false, true, false, false, true},    {5, false, false, false, false, false, false},
        {0, true, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        EXPECT_EQ(torero.SetTercio(c.phase), c.result);
        EXPECT_EQ(torero.GetController() != nullptr, c.controller);
        EXPECT_EQ(d.esclavina->Visible != 0, c.esclavina);
        EXPECT_EQ(d.swordObject->GetNode()->Visible != 0, c.sword);
        EXPECT_EQ(d.banderillaRight->Visible != 0, c.banderillas);
        EXPECT_EQ(d.banderillaLeft->Visible != 0, c.banderillas);
        EXPECT_EQ(d.hat->Visible != 0, c.hat);
        GTrasto* tool = torero.GetTrasto();
        switch (c.phase) {
        case 2: EXPECT_NE(dynamic_cast<GCapote*>(tool), nullptr); break;
        case 3: EXPECT_NE(dynamic_cast<GBanderillas*>(tool), nullptr); break;
        case 4: EXPECT_NE(dynamic_cast<GMuleta*>(tool), nullptr); break;
        default: EXPECT_EQ(tool, nullptr); break;
        }
        if (c.controller) {
            // A new controller starts in the idle state that SetTercio has just made current, so
            // this also checks that the two were switched in the right order.
            EXPECT_EQ(torero.GetController()->GetState(), d.states->currentIdle);
            EXPECT_EQ(d.citeAllowed, 1);
            EXPECT_EQ(tool->GetAnchor(), d.root);
        }
        // The figure's shadow pairs are listed once while he holds a tool;
        // waiting (phase 1) leaves them as they were.
        const auto& casters = fixture.scene.graph->casters;
        const long body = std::count(casters.begin(), casters.end(), d.swordObject->GetNode());
        EXPECT_EQ(body, c.phase >= 1 && c.phase <= 4 ? 1 : 0);
    }
}

TEST(DAvezod, CatchesWithoutControllerAndLife)
{
    ToreroScene fixture;
    DAvezod torero;
    ASSERT_TRUE(torero.Load(&fixture.scene, "RIREZI", fixture.group));
    torero.ApplyParams(DAvezodParamTable{}, 0, 140);
    EXPECT_EQ(torero.TakeHit(), 0);  // no tercio: nothing changes
    EXPECT_EQ(torero.GetLife(), 100);
    ASSERT_TRUE(torero.SetTercio(2));
    // A catch costs 16: life goes from 100 to 84 here and to 68 with the next one.
    EXPECT_EQ(torero.TakeHit(), 16);
    EXPECT_EQ(torero.GetController()->GetState(), &torero.Data().states->cogida);
    torero.TakeHit();
    EXPECT_EQ(torero.GetLife(), 68);
    // Five more catches would take 80 from the remaining 68; life stops at 0 instead of going
    // negative.
    for (int i = 0; i < 5; ++i) torero.TakeHit();
    EXPECT_EQ(torero.GetLife(), 0);
}

TEST(DAvezod, FrameStepNeckReturnAndFollowDistance)
{
    // The fake time is set up before the clock that reads it, so the first frame is measured from
    // 1000 ms.
    testkit::FakeClock fake(1000);
    GW32BaseTime clock;
    ToreroScene fixture;
    DAvezod torero;
    ASSERT_TRUE(torero.Load(&fixture.scene, "RIREZI", fixture.group));
    DAvezodParamTable table;
    table.SetValue(DAvezodParamTable::kEstabilizeSpeed, "0.5");
    torero.ApplyParams(table, 0, 140);
    torero.SetClock(&clock);
    GJ4Follower camera;
    camera.MoveSpeed = 8.0f;
    torero.SetCameraFollower(&camera);
    ASSERT_TRUE(torero.SetTercio(2));
    j4Transform* neck = torero.Data().neckObject->GetNode();
    neck->SetRotate({0.0f, 0.3f, 0.0f});
    torero.Data().neckReturning = 1;
    fake.Set(1200);  // 0.2 s at 0.5 rad/s: 0.1 rad
    torero.Update();
    EXPECT_NEAR(neck->Rotate.y, 0.2f, 1e-5f);
    EXPECT_EQ(torero.Data().neckReturning, 1);
    EXPECT_EQ(camera.MoveSpeed, 15.0f);  // the follow distance, every frame
    // A full second allows 0.5 rad while 0.2 is left. The return stops at the target instead of
    // swinging past it, so the angle can be compared with exactly 0 and the flag is cleared.
    fake.Set(2200);
    torero.Update();
    EXPECT_EQ(neck->Rotate.y, 0.0f);
    EXPECT_EQ(torero.Data().neckReturning, 0);
    // A time scale of 0 counts as 1; 5 gives slow motion.
    torero.SetTimeScale(0.0f);
    fake.Set(2300);
    torero.Update();
    EXPECT_NEAR(torero.Data().frameStep, 0.1f, 1e-6f);
    // The scale divides the elapsed time: 0.1 s / 5 = 0.02 s.
    torero.SetTimeScale(5.0f);
    fake.Set(2400);
    torero.Update();
    EXPECT_NEAR(torero.Data().frameStep, 0.02f, 1e-6f);
}

TEST(DAvezod, CapoteFollowsHimAndTrailsTheHands)
{
    ToreroScene fixture;
    DAvezod torero;
    ASSERT_TRUE(torero.Load(&fixture.scene, "RIREZI", fixture.group));
    torero.ApplyParams(DAvezodParamTable{}, 0, 140);
    ASSERT_TRUE(torero.SetTercio(2));
    j4Graph* capote = fixture.Cloth(false);
    // Needs SetTercio(2) first, because the graph is loaded into the tool which that call created.
    ASSERT_TRUE(torero.LoadTrastoInto(&fixture.scene, "CAPOTE", capote, 0));
    auto* trapo = static_cast<GTrapo*>(torero.GetTrasto());
    EXPECT_TRUE(trapo->IsVisible());
    j4Transform* locator = trapo->GetLocator()->GetNode();
    // Outside a pase the cloth's locator takes over the root's position in Update, so moving the
    // root is enough to move the cloth.
    torero.Data().root->SetTranslate({3.0f, 0.0f, -2.0f});
    torero.Update();
    EXPECT_FLOAT_EQ(locator->Translate.x, 3.0f);
    EXPECT_FLOAT_EQ(locator->Translate.z, -2.0f);
    torero.Data().paseInProgress = 1;
    torero.Data().frameStep = 0.0f;  // no clock: the locator stays put
    torero.Update();
    EXPECT_FLOAT_EQ(locator->Translate.x, 3.0f);
}

}  // namespace
