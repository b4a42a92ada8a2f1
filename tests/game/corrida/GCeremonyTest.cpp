// The five ceremonies on the generated scripts and ring: the words each
// one handles (in any case), what needs the ring, loading twice, finishing
// and loading again, and the script's cues reaching the crowd and the
// president as the clip plays.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/win32/GW32InputDeviceManager.h"
#include "game/corrida/GAudience.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GCeremony.h"
#include "game/corrida/GPresident.h"
#include "game/shell/GJ4AnimController.h"
#include "testkit/FakeInputBackend.h"
#include "CorridaFixture.h"

namespace {

using corridatest::CorridaWorld;

// A fatal assertion in SetUp skips the test body but not TearDown, so Unload(true) also runs on a
// ring that never finished loading. The ring gets its paths, application, viewport, camera and
// sounds before Load is called on it.
class CeremonyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.LoadScene()) << world.quiet.Text();
        ring.SetDataPath(&world.paths);
        ring.SetApplication(&world.app);
        ring.SetCloseUpViewport(&world.closeUp);
        ring.SetCameraObject(world.camera);
        ring.SetSoundManager(&world.sounds);
        ASSERT_TRUE(ring.Load(&world.scene, nullptr, nullptr));
        ASSERT_TRUE(devices.Init(&world.window));
    }
    void TearDown() override { ring.Unload(true); }

    // Members are destroyed in reverse order, so the ring and the devices go before the world
    // whose addresses they were given. Keep the world first.
    CorridaWorld world;
    testkit::FakeInputBackend keys;
    GW32InputDeviceManager devices;
    GBullRing ring;
};

TEST_F(CeremonyTest, WordsMoveTheCrowdAndThePresident)
{
    // Each row holds a factory, not a ceremony, so every word is tried on a fresh object and
    // nothing carries over from the row before.
    struct Case {
        std::function<std::unique_ptr<GCeremony>(GDataPath*)> make;
        const char* word;
        std::int32_t reaction;  // 0: the crowd is left alone
        std::int32_t share;
        std::int32_t president;  // the president's request, 0 none
    };
    auto paseillo = [](GDataPath* p) { return std::make_unique<GPaseillo>(p); };
    auto vuelta = [](GDataPath* p) { return std::make_unique<GVueltaRuedo>(p); };
    auto premios = [](GDataPath* p) { return std::make_unique<GEntregaPremios>(p); };
    auto mulillas = [](GDataPath* p) { return std::make_unique<GSalidaMulillas>(p); };
    auto hombros = [](GDataPath* p) { return std::make_unique<GSalidaHombros>(p); };
    // The same word can mean different things: MOREAPPLAUSE asks for a share of 50 in the
    // paseillo, 95 in the vuelta, and nothing in the mulillas. A word the ceremony has no use for
    // still returns true and leaves both requests at 0.
    const Case cases[] = {
        {paseillo, "MOREAPPLAUSE", 4, 50, 0},
        {paseillo, "moreApplause", 4, 50, 0},
        {paseillo, "WELCOME", 5, 90, 0},
        {paseillo, "REVERENCE", 0, 0, 4},
        {paseillo, "CAMPANILLAS", 0, 0, 0},
        {paseillo, "MOREHISSING", 0, 0, 0},
        {vuelta, "moreapplause", 4, 95, 0},
        {vuelta, "WELCOME", 0, 0, 0},
        {premios, "MOREAPPLAUSE", 4, 95, 0},
        {hombros, "MOREAPPLAUSE", 4, 95, 0},
        {mulillas, "MoreHissing", 7, 95, 0},
        {mulillas, "MOREAPPLAUSE", 0, 0, 0},
        {mulillas, "CAMPANILLAS", 0, 0, 0},
        {mulillas, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto ceremony = c.make(&world.paths);
        // The ring is shared by all rows, so both requests are cleared first. Otherwise the 5 left
        // by WELCOME would still be pending when the REVERENCE row expects 0.
        ring.GetAudience()->SetReaction(0, 0);
        ring.GetPresident()->SetRequest(0);
        // A null ring is refused, and the refusal must not stop the valid ring from being accepted
        // right after.
        EXPECT_FALSE(ceremony->SetBullRing(nullptr));
        ASSERT_TRUE(ceremony->SetBullRing(&ring));
        // The word is copied into a buffer of its own, so that a change of case made in place
        // would show against the untouched literal.
        std::string word = c.word;
        EXPECT_TRUE(ceremony->OnAction(word.c_str())) << c.word;
        EXPECT_EQ(word, c.word);  // the caller's text stays as it was
        EXPECT_EQ(ring.GetAudience()->PendingEvent(), c.reaction) << ceremony->ScriptFile() << " " << c.word;
        // The share is compared only when a reaction is expected; a row with reaction 0 makes no
        // claim about it.
        if (c.reaction != 0) {
            EXPECT_EQ(ring.GetAudience()->Share(), c.share);
        }
        EXPECT_EQ(ring.GetPresident()->PendingEvent(), c.president) << c.word;
    }
    // Without a ring the crowd's and the president's words fail; the bells
    // do not need it.
    GPaseillo alone(&world.paths);
    EXPECT_FALSE(alone.OnAction("WELCOME"));
    EXPECT_FALSE(alone.OnAction("REVERENCE"));
    EXPECT_TRUE(alone.OnAction("NOTHING"));
    GSalidaMulillas mules(&world.paths);
    EXPECT_FALSE(mules.OnAction("MOREHISSING"));
    EXPECT_TRUE(mules.OnAction("CAMPANILLAS"));
}

TEST_F(CeremonyTest, LoadsOnceUntilFinished)
{
    GPaseillo paseillo(&world.paths);
    EXPECT_FALSE(paseillo.HasFinished());
    // Two refusals come first, a null viewport and one that was given no scene. Neither may leave
    // the object half loaded, because the same ceremony has to load properly just below.
    EXPECT_FALSE(paseillo.Load(nullptr, &world.sounds, devices.GetInput()));
    GJ4Viewport empty;
    EXPECT_FALSE(paseillo.Load(&empty, &world.sounds, devices.GetInput()));
    ASSERT_TRUE(paseillo.Load(&world.game, &world.sounds, devices.GetInput())) << world.quiet.Text();
    // A second Load is refused while the first is in force, and the ceremony stays loaded.
    EXPECT_FALSE(paseillo.Load(&world.game, &world.sounds, devices.GetInput()));
    EXPECT_TRUE(paseillo.IsLoaded());
    // The ring is set before Play, since the crowd's and the president's words fail without one.
    ASSERT_TRUE(paseillo.SetBullRing(&ring));
    ASSERT_TRUE(paseillo.Play());
    EXPECT_FALSE(paseillo.HasFinished());

    // The clip carries the script: its cues reach the crowd and the
    // president as they fall due.
    bool welcomed = false;
    bool bowed = false;
    // The limit of 1000 frames keeps a clip that never ends from hanging the test. The HasFinished
    // call that ends the loop also uses up the report, which is why the same call returns false
    // further down.
    for (int f = 0; f < 1000 && !paseillo.HasFinished(); ++f) {
        world.Frame(20);
        paseillo.Update();
        // The requests are read between the ceremony's update, which fires the cues, and the
        // ring's update, so a cue is seen even if the ring takes it in the same frame. The flags
        // accumulate because the two cues need not fall in one frame.
        welcomed = welcomed || ring.GetAudience()->PendingEvent() == GAudience::kApplauseUp;
        bowed = bowed || ring.GetPresident()->PendingEvent() == 4;
        ring.Update();
    }
    EXPECT_TRUE(welcomed);
    EXPECT_TRUE(bowed);
    EXPECT_FALSE(paseillo.IsLoaded());
    EXPECT_FALSE(paseillo.HasFinished());  // once
    // Finished, it loads again.
    EXPECT_TRUE(paseillo.Load(&world.game, &world.sounds, devices.GetInput()));

    // A missing script leaves the ceremony unloaded.
    corridatest::DirectorySystem nowhere("/nonexistent-folder");
    GDataPath elsewhere(nowhere);
    GVueltaRuedo lost(&elsewhere);
    EXPECT_FALSE(lost.Load(&world.game, &world.sounds, devices.GetInput()));
    // A ceremony that failed to load must not report an end, or a caller waiting for one would
    // move on.
    EXPECT_FALSE(lost.HasFinished());
}

TEST_F(CeremonyTest, EveryScriptLoadsOnTheRing)
{
    GVueltaRuedo vuelta(&world.paths);
    GEntregaPremios premios(&world.paths);
    GSalidaMulillas mulillas(&world.paths);
    GSalidaHombros hombros(&world.paths);
    // No ring is set here: Load works without one. All four use the same viewport, so each is
    // unloaded before the next is loaded.
    for (GCeremony* ceremony : std::initializer_list<GCeremony*>{&vuelta, &premios, &mulillas, &hombros}) {
        EXPECT_TRUE(ceremony->Load(&world.game, &world.sounds, devices.GetInput())) << ceremony->ScriptFile();
        EXPECT_FALSE(ceremony->Events().empty());
        ceremony->Unload();
    }
}

}  // namespace
